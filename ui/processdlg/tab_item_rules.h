#pragma once
// The rules that keep the items of process tabs and palettes consistent with their settings and
// the machine: which items are enabled or shown.
#include <cstdint>

constexpr int16_t kWGSettingsWindow = 58;

// Window 58 (the workgroup settings palette) for the work piece wp: the stock choice (item 4 on)
// enables items 6, 7, 13, 14 and the axis choice 8 to 10, which a lathe work piece does not show;
// the wrap check (11) is enabled only without the stock choice, on a machine with rotary wrap or
// for a lathe work piece on a machine with a rotary axis.
void SetTab58Items(int32_t wp);
