#pragma once
// What the user sees, for plug-ins: the display settings behind the display-options toolbar and
// window 2, and whether their governing items are enabled.
#include <cstdint>

// Whether the item that governs a setting takes part: an open window answers through the dialog
// toolkit; a window not open keeps its items' start state, which counts as enabled.
bool ApiDisplayItemEnabled(int16_t window, int16_t item);
