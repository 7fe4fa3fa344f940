#pragma once
// The solid modeller's start-up and shutdown steps and the initialiser of the graphics
// preferences. Run once before start-up, after the solid table is installed.
void WireSolids();
