#pragma once
// The shell's side of the window registry and layout (toolkit/layout/window_registry.h): the
// collapse and close it builds on, the zoom box of the event loop, the registry states the loop
// and the toolbox hook set, the start-up and display-change steps, and the Window submenu hung
// at the end of the Windows menu (13). Run once after WireToolkit, whose zoom routing it takes
// over.
#include <cstdint>

void WireWindowLayout();

// The Windows menu's item 1 (close all) and the Window submenu's items; false for any other
// menu choice (menu << 16 | item).
bool RunWindowLayoutMenuItem(int32_t menuChoice);
