#pragma once
// The CAD palette's place in the program: the actions palette's item 2 and the window-open
// command make it, the window table's tear-down steps redraw and refresh it, its current
// sub-palette is the shell's palette tool kind, and its sub-palette images live in the shell's
// palette ports.
#include <cstdint>

void WireCADPalette();

// The off-screen images of the sub-palettes (palette ports 4 to 8, 51 and 117), sized to the
// palette's dialog 14001. False when the dialog's resource cannot be read (no port is opened).
bool MakeCADPalImages();
void DisposeCADPalImages();

// Start-up, once the shell's windows are made: the palette images above, then the playback
// dialog (DLOG 23) opened without a window slot and closed again at once, so that its
// resources are loaded before its window first opens. False when either cannot be made (the
// log names which).
bool PreloadDlog23();
// The palette images, when they were made (their flag is cleared); nothing otherwise.
void DisposeOffscreenPorts();
