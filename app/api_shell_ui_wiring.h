#pragma once
// Fills the plug-in exports' hooks into the tile lists, the actions palette and balloon help.
void WireApiShellUi();
