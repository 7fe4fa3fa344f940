#pragma once
// The Edit menu's Cut, Copy and Paste of geometry, the Geometry menu's Duplicate and the
// workgroup list's duplicate, through the geometry clipboard. Run once before start-up.
void WireEditCommands();
