#pragma once
// Gives the plug-ins' geometry editing the shell's deletes: a list window's selection with its
// undo, and the current coordinate system without asking.
void WireApiGeoEdit();
