/*
 * Sets which items of several process dialog tabs are shown, enabled or checked. Main tab items
 * pass through an optional level check, the entry options and walls tabs follow a flag from the
 * caller, and the bore tab follows the current process's record. Data runs one way, from record to
 * items, so the bore tab must be set again after its record changes.
 */
#include "ui/processdlg/mill_tab_item_rules.h"

#include "document/op_info.h"
#include "document/processes.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

ItemLevelCheck gLevelCheck = nullptr;

constexpr OpInfoField<uint8_t> kBoreFlag1{3364};
constexpr OpInfoField<uint8_t> kBoreFlag2{3365};

void Enable(int16_t window, std::initializer_list<int16_t> items, bool on) {
  for (int16_t item : items) TKEnableItem(window, item, on);
}
void Show(int16_t window, std::initializer_list<int16_t> items, bool on) {
  for (int16_t item : items) TKSetItemVisible(window, item, on);
}
void Check(int16_t window, int16_t item, bool on) { TKSetItemValue(window, item, on ? 1 : 0, true); }

}  // namespace

void SetItemLevelCheck(ItemLevelCheck check) { gLevelCheck = check; }

// The level check can only restrict: an item is enabled when the caller asks for it and the check
// leaves `permitted` true. With no check installed the caller's wish stands. A check returning
// false raises the alert and leaves the item as it was.
void Allow(int16_t window, int16_t item, bool on) {
  bool permitted = true;
  if (gLevelCheck && !gLevelCheck(window, item, &permitted)) {
    OK_Alert("Allow:", "Level Deity does not exist for this dialog!");
    return;
  }
  TKEnableItem(window, item, on && permitted);
}

void EnableTab63Group1(bool on) { Enable(kEntryOptionsWindow, {23, 25, 26, 28}, on); }
void EnableTab63Group2(bool on) { Enable(kEntryOptionsWindow, {29, 31}, on); }

void SetTab63Mode(bool on) {
  constexpr int16_t w = kEntryOptionsWindow;
  Enable(w, {17, 18}, on);
  Enable(w, {12, 14}, !on);
  // Items 21 and 22 are read at this moment, so their values must be set before the call.
  EnableTab63Group1(on && TKGetItemValue(w, 21) != 0);
  EnableTab63Group2(on && TKGetItemValue(w, 22) != 0);
  SelectDialogItemTextSlot(w, on ? 18 : 12);
}

void SetTab90Items(bool on) {
  Enable(kWallsWindow, {20, 21, 22, 23}, on);
  Show(kWallsWindow, {22, 23}, false);
}

void AllowContourMainItems() {
  Allow(kProcessMainTabWindow, 75, true);
  Allow(kProcessMainTabWindow, 53, true);
}

void AllowPocketMainItems() {
  Allow(kProcessMainTabWindow, 93, true);
  Allow(kProcessMainTabWindow, 79, true);
}

void SetBoreTabItems() {
  constexpr int16_t w = kBoreTabWindow;
  const int16_t n = GetCurrentProcess();
  // Process numbers start at 1, so zero or less returns before a record is read.
  if (n <= 0 || GetProcessStatus(n) == 0 || !GetWindowOfNumber(w)) return;
  const trOpInfo info = ProcessOpInfo(n);
  const int32_t k = info.get(OpInfoDrill::kCycle);
  const int32_t m = info.get(OpInfoDrill::kAllowanceMode);
  const int32_t s = info.get(OpInfoDrill::kAltAllowanceMode);
  const bool helix = k == 15;
  // 1. What the cycle shows.
  Show(w, {10}, !helix);
  // Cycle 15 swaps item 10 for these three; cycle 12 keeps item 10 and adds 50 and 51.
  Show(w, {11, 21, 22}, helix);
  Show(w, {50, 51}, k == 12);
  Show(w, {4, 5, 7, 8, 20}, true);
  Show(w, {53, 54, 14, 15, 16, 17, 18}, !helix);
  // 2. The flags, and the number of passes where the cycle has them.
  Check(w, 20, info.get(kBoreFlag1) != 0);
  if (helix) {
    const bool second = info.get(kBoreFlag2) != 0;
    Check(w, 21, second);
    TKEnableItem(w, 22, second);
  } else {
    SetItemRealValue(w, 18, info.get(OpInfoDrill::kBoreZLevels));
  }
  // 3. The allowance mode's radios and values.
  const bool pair = m == 2;
  // Any mode but 2 selects 26: mode 0 clears 25, enables 34 and disables 28 and 31.
  Check(w, pair ? 25 : 26, true);
  Check(w, pair ? 26 : 25, false);
  Enable(w, {28, 31}, pair);
  TKEnableItem(w, 34, !pair);
  // 4. The pass style: 3 has no passes of its own, 2 the paired values, others the single one.
  if (s == 3) {
    // Items 38 and 39 keep their old checks while disabled; the other branch sets them again.
    Check(w, 37, false);
    Enable(w, {38, 39, 40, 41, 43, 44}, false);
  } else {
    Check(w, 37, true);
    TKEnableItem(w, 38, true);
    Check(w, 38, s == 2);
    Enable(w, {40, 43}, true);
    Enable(w, {41, 44}, s == 2);
    TKEnableItem(w, 39, true);
    Check(w, 39, s != 2);
  }
  // 5. The items every pass style but 3 (and 2) has.
  Enable(w, {46, 49}, s != 3);
  // Style 2 leaves 46 and 49 enabled but disables 47; style 3 disables all three.
  TKEnableItem(w, 47, s != 3 && s != 2);
}
