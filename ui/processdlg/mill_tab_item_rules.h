#pragma once
// The rules that keep the items of the mill process tabs and dialogs consistent with their
// settings: which items are enabled or shown for the current choices.
#include <cstdint>

constexpr int16_t kProcessMainTabWindow = 132;
constexpr int16_t kBoreTabWindow = 134;
constexpr int16_t kEntryOptionsWindow = 63;
constexpr int16_t kWallsWindow = 90;

// Enables the item when the dialog's item levels permit it. The levels of a dialog are looked up
// through the check below; a dialog without a level table alerts "Allow:" "Level Deity does not
// exist for this dialog!" and leaves the item as it is. Without a check installed every level
// permits every item: the item is enabled as asked.
using ItemLevelCheck = bool (*)(int16_t window, int16_t item, bool* permitted);  // false: no table
void SetItemLevelCheck(ItemLevelCheck check);
void Allow(int16_t window, int16_t item, bool on);

// Window 63: items 23, 25, 26 and 28 (group 1) and 29 and 31 (group 2).
void EnableTab63Group1(bool on);
void EnableTab63Group2(bool on);
// Window 63: on enables 17 and 18, off 12 and 14 (the others disabled); the groups follow their
// checks (21, 22) while on; the text of 18 (on) or 12 (off) is selected.
void SetTab63Mode(bool on);
// Window 90: enables items 20 to 23 and hides 22 and 23.
void SetTab90Items(bool on);

// Window 132: the contour main tab's items 75 and 53, the pocket main tab's 93 and 79.
void AllowContourMainItems();
void AllowPocketMainItems();

// Window 134, the drilling dialog's bore tab, by the current process's cycle (+3109), allowance
// mode (+3374) and pass style (+3403): the helix bore (15) shows its own items, the rough mill
// bore (12) its step-over; the radios and the value items follow the mode and the style.
void SetBoreTabItems();
