#pragma once
// The CAM palette object's hooks: its item hits to the shell's handler, its creation and
// placement from the actions palette, and the palette's answers to the shapes and the shell.
void WireCAMPalette();
