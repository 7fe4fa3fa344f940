/*
 * Reacts to item hits in the lathe drilling, threading and roughing options windows, and keeps
 * their items shown, enabled and labelled to match the choices made. A hit routine sets the
 * control first and then hands the item to the window's On... routine, so that routine finds the
 * new state. Rules that depend on the stored record, such as those of the drill cycle, run after
 * that call. The state lies in the dialog controls and the process record, and the public routines
 * do nothing of substance while their window is closed.
 */
#include "app/lathedlg/lathe_dialog_hooks.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "app/lathedlg/thread_drill_dialogs.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/keys/tool_info.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/framework/machine_popups.h"

namespace {

constexpr int16_t W = kLatheDrillWindow;
// No dialog to refresh after a work-piece choice.
constexpr int16_t kNoDialogWindow = 374;
constexpr OpInfoField<int32_t> kLatheDrillCycle{437};
constexpr int16_t kLabels = 55;
// The mill kinds that are no special drill for the drilling rules: bits 0, 1, 2, 9 and 12.
constexpr uint32_t kPlainDrillKinds = 4615;

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
bool On(int16_t item) { return TKGetItemValue(W, item) != 0; }
void Show(int16_t item, bool shown) { TKSetItemVisible(W, item, shown); }
void Enable(int16_t item, bool on) { TKEnableItem(W, item, on); }
void Select(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(W)) SelectDialogItemText(w, item, 0, 32767);
}

// Reads the stored record, not the radios, so callers ask again after OnLatheDrillItem to get the
// new cycle. Gives 0 when the record cannot be read.
int32_t Cycle() {
  trOpInfo info;
  return ReadLatheDialogRecord(info) ? info.get(kLatheDrillCycle) : 0;
}

int16_t MenuEntry() { return TKItemRec(W, 8) ? TKGetPopUpValue(W, 8) : int16_t(0); }

// The custom cycle's data follow the cycle: the menu's entry for a custom cycle, none when the
// custom cycle was left.
void CustomCycleStep(int32_t before) {
  // Must run after the new cycle is stored, with the cycle read beforehand passed in. Going from
  // 14 to 4 clears the data with entry 0 and hides item 75; staying on 14 sends the menu's present
  // entry again.
  const DrillDialogCycleHooks& cdc = GetDrillDialogCycleHooks();
  const int16_t process = LatheDialogProcess();
  if (Cycle() == 14) {
    if (cdc.changeProcessData) cdc.changeProcessData(process, MenuEntry());
    Show(75, true);
    return;
  }
  if (before == 14 && cdc.changeProcessData) cdc.changeProcessData(process, 0);
  Show(75, false);
}

// Radios 3 and 4 show their own values.
void RefreshCycleRadioItems() {
  const bool three = On(3), four = On(4);
  Show(43, three);
  Show(45, three || four);
  Show(56, four);
  Show(57, four);
  for (int16_t item : {40, 59, 42, 47}) Show(item, !three && !four);
}

void TurnOffAndCommit(int16_t window, int16_t item) {
  // An item already off is left alone, so a refresh does not store the record needlessly.
  if (TKGetItemValue(window, item) == 0) return;
  TKSetItemValue(window, item, 0, true);
  if (window == W) OnLatheDrillItem(item);
  else OnLatheProcessItem(item);
}

}  // namespace

void ApplyLatheDrillCycleRules(int32_t t) {
  // Cycle 10 takes label strings 1 and 2, the other cycles 3 and 4.
  const int16_t first = t == 10 ? 1 : 3;
  char text[256] = {};
  // The labels are plain texts of the window (the dialog sets them up as no item kind).
  getlocalresstr(text, kLabels, first);
  TKSetItemText(W, 27, text);
  getlocalresstr(text, kLabels, int16_t(first + 1));
  TKSetItemText(W, 30, text);
  bool clearance = false, peck = false, retract = false;
  if (t == 5) peck = retract = true;
  else if (t == 6) retract = true;
  else if (t == 4 || t == 10) clearance = peck = true;
  else if (t == 14) {
    const DrillDialogCycleHooks& cdc = GetDrillDialogCycleHooks();
    // The hook is given the menu's entry before the three questions are asked, so keep this order.
    // A hook that is not set leaves its items disabled.
    if (cdc.menuItemFlags) cdc.menuItemFlags(1, MenuEntry());
    peck = cdc.peck && cdc.peck() != 0;
    clearance = cdc.clearance && cdc.clearance() != 0;
    retract = cdc.retract && cdc.retract() != 0;
  }
  Enable(25, clearance);
  Enable(27, clearance);
  Enable(28, peck);
  Enable(30, peck);
  Enable(31, retract);
  Enable(33, retract);
  // Cycles 10 and 14 enable items too but leave the text selection where it is.
  if (t == 4) Select(25);
  else if (t == 5) Select(28);
  else if (t == 6) Select(31);
}

void RefreshLatheDrillItems() {
  if (!IsOpen(W)) return;
  const bool option = AutoLatheClearancesOn();
  Enable(74, option);
  // Comes before the test below, so that losing the option also makes item 53 available again.
  if (!option && On(74)) TKSetItemValue(W, 74, 0, true);
  if (On(74)) {
    TurnOffAndCommit(W, 53);
    Enable(53, false);
  } else {
    Enable(53, true);
  }
  const int32_t t = GetMTlType(GetProcessTool(LatheDialogProcess()));
  // The range test keeps the shift valid and makes kinds outside 0 to 12 special. Kind 9 is plain,
  // as 4615 >> 9 is 9, an odd number; kind 3 is special, as 4615 >> 3 is 576, an even one.
  const bool special = !(t >= 0 && t <= 12 && ((kPlainDrillKinds >> t) & 1u) != 0);
  const bool c = On(60);
  // Automatic clearances hide the items 10, 12, 64 and 66, whichever of the radios 60 and 61 is
  // on.
  const bool auto74 = option && On(74);
  Show(22, special && c);
  Show(23, !special && c);
  Show(20, special && c);
  Show(18, c);
  Show(14, special || c);
  Show(62, special && !c);
  Show(63, !special && !c);
  Show(68, special && !c);
  Show(70, !c);
  Show(16, special || !c);
  Show(10, c && !auto74);
  Show(12, c && !auto74);
  Show(64, !c && !auto74);
  Show(66, !c && !auto74);
}

void LatheDrillItemHit(int16_t item) {
  if (item < 1 || item > 75 || !IsOpen(W)) return;
  // Read before any control or record changes; afterwards there is no telling whether a custom
  // cycle was left.
  const int32_t before = Cycle();
  switch (item) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      TKSetRadio(W, item);
      RefreshCycleRadioItems();
      if (TKItemRec(W, 7)) TKSetItemValue(W, 7, 0, true);
      Enable(8, On(7));
      OnLatheDrillItem(item);
      ApplyLatheDrillCycleRules(Cycle());
      Show(75, false);
      if (before == 14) {
        const DrillDialogCycleHooks& cdc = GetDrillDialogCycleHooks();
        if (cdc.changeProcessData) cdc.changeProcessData(LatheDialogProcess(), 0);
      }
      break;
    case 7:
      // The menu's cycle stands in for the radios' cycle.
      TKSetItemValue(W, 7, 1, true);
      // The radios go off before the refresh, which then shows the items for neither radio 3 nor
      // 4.
      for (int16_t r = 1; r <= 6; ++r) TKSetItemValue(W, r, 0, true);
      RefreshCycleRadioItems();
      Enable(8, true);
      OnLatheDrillItem(7);
      ApplyLatheDrillCycleRules(Cycle());
      CustomCycleStep(before);
      break;
    case 8: {
      int16_t menu = 0;
      const int16_t chosen = TKTrackPopUp(W, 8, true, &menu);
      // With nothing chosen the menu keeps its entry, but the steps below still run.
      if (chosen > 0) TKSetPopUpValue(W, 8, chosen, true);
      OnLatheDrillItem(8);
      ApplyLatheDrillCycleRules(Cycle());
      CustomCycleStep(before);
      break;
    }
    case 51:
      TKToggleCheck(W, 51);
      Enable(52, On(51));
      OnLatheDrillItem(51);
      break;
    case 52: {
      int16_t menu = 0;
      const int16_t chosen = TKTrackPopUp(W, 52, true, &menu);
      if (chosen > 0) TKSetPopUpValue(W, 52, chosen, true);
      OnLatheDrillItem(52);
      break;
    }
    case 53:
      TKToggleCheck(W, 53);
      OnLatheDrillItem(53);
      break;
    case 60:
    case 61:
      TKSetRadio(W, item);
      OnLatheDrillItem(item);
      RefreshLatheDrillItems();
      break;
    case 74:
      TKToggleCheck(W, 74);
      // The refresh comes first because it can change the outcome: it switches 74 back off without
      // the option, and with 74 on it turns off and commits item 53. Item 74 is then committed in
      // its final state.
      RefreshLatheDrillItems();
      OnLatheDrillItem(74);
      break;
    case 39:
    case 42: HandleMaterialLookupItem(item); break;
    case 54: ToggleLatheMaterialSwitch(W, 54); break;
    case 72: TrackWorkPiecePopUp(W, 72, kNoDialogWindow, kNoDialogWindow); break;
    case 75: {
      NamedCallbackProc proc = nullptr;
      char macro[64] = {};
      const int16_t entry = MenuEntry();
      if (qv_GetNamedCallback("cbCustomDrillCycleDialog", &proc) != 0 || !proc) break;
      // The dialog opens only for a menu entry that maps to the custom cycle and has a macro name.
      if (entry < 1 || DrillCycleMenuToType(entry) != 14 || !GetDrillCycleMacroName(entry, macro) || !macro[0]) break;
      using DialogProc = int32_t (*)(int32_t process, int32_t context, const char* macro);
      // The cast bypasses type checking, so whatever is registered under this name must have
      // exactly the DialogProc signature.
      reinterpret_cast<DialogProc>(proc)(LatheDialogProcess(), 1, macro);
      break;
    }
    default:
      break;
  }
}

// ---- Window 70, lathe threading ---------------------------------------------------------------

namespace {

constexpr int16_t T = kLatheThreadWindow;
constexpr int16_t kThreadLabels = 22;

bool ThreadOn(int16_t item) { return TKGetItemValue(T, item) != 0; }
void ThreadSelect(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(T)) SelectDialogItemText(w, item, 0, 32767);
}
void PopUpAndCommit(int16_t item) {
  int16_t menu = 0;
  const int16_t chosen = TKTrackPopUp(T, item, true, &menu);
  if (chosen > 0) TKSetPopUpValue(T, item, chosen, true);
  OnLatheThreadItem(item);
}

// The depth radios 62 and 63 take their values; the finish pass's values need check 64 too.
void RefreshThreadDepthItems() {
  // With radio 61 on, all of these are disabled, items 65 and 67 included, even if check 64 is
  // still set.
  const bool depth = ThreadOn(62) || ThreadOn(63);
  for (int16_t item : {57, 59, 60, 64}) TKEnableItem(T, item, depth);
  if (depth) ThreadSelect(57);
  for (int16_t item : {65, 67}) TKEnableItem(T, item, depth && ThreadOn(64));
}

// Radio 94 (the profile from the tool) takes its own values in place of the thread's.
void RefreshThreadProfileItems() {
  const bool profile = ThreadOn(94);
  TKEnableItem(T, 96, profile);
  TKEnableItem(T, 98, profile);
  for (int16_t item : {35, 37, 48, 50, 51, 53, 42, 44, 1, 2, 18, 20}) TKEnableItem(T, item, !profile);
}

}  // namespace

void RefreshLatheThreadItems() {
  if (!IsOpen(T)) return;
  const bool option = AutoLatheClearancesOn();
  TKEnableItem(T, 90, option);
  if (!option && ThreadOn(90)) TKSetItemValue(T, 90, 0, true);
  const bool automatic = option && ThreadOn(90);
  PresentLatheDialogPicture(T, 28);
  TKSetItemVisible(T, 12, !automatic);
  TKSetItemVisible(T, 26, !automatic);
  // Item 12 is hidden in the automatic case, so the selection moves to 14. Check 75 is not
  // available here or with radio 94; if set, it is cleared and committed before it is disabled.
  if (automatic || ThreadOn(94)) {
    ThreadSelect(14);
    if (ThreadOn(75)) {
      TKSetItemValue(T, 75, 0, true);
      OnLatheThreadItem(75);
    }
    TKEnableItem(T, 75, false);
  } else {
    ThreadSelect(12);
    TKEnableItem(T, 75, true);
  }
}

void LatheThreadItemHit(int16_t item) {
  if (!IsOpen(T)) return;
  switch (item) {
    case 1:
    case 2: {
      TKSetRadio(T, item);
      // The two labels trade places: radio 1 gives string 3 to item 29 and string 4 to item 30,
      // radio 2 the reverse.
      const bool first = ThreadOn(1);
      char text[256] = {};
      getlocalresstr(text, kThreadLabels, first ? 3 : 4);
      TKSetItemText(T, 29, text);
      getlocalresstr(text, kThreadLabels, first ? 4 : 3);
      TKSetItemText(T, 30, text);
      OnLatheThreadItem(item);
      break;
    }
    case 4:
    case 5:
      TKSetRadio(T, item);
      // May clear and commit check 75 before the radio itself is committed.
      RefreshLatheThreadItems();
      OnLatheThreadItem(item);
      break;
    case 6:
    case 7:
      TKSetRadio(T, item);
      TKEnableItem(T, 8, ThreadOn(7));
      TKEnableItem(T, 10, ThreadOn(7));
      if (ThreadOn(7)) ThreadSelect(8);
      OnLatheThreadItem(item);
      break;
    case 10: case 72: case 75: case 89:
      TKToggleCheck(T, item);
      OnLatheThreadItem(item);
      break;
    case 16:
    case 22: OnLatheThreadItem(item); break;
    case 33:
    case 74: PopUpAndCommit(item); break;
    case 61: case 62: case 63:
      TKSetRadio(T, item);
      RefreshThreadDepthItems();
      OnLatheThreadItem(item);
      break;
    case 64: {
      TKToggleCheck(T, 64);
      // Check 64 alone is not enough; a depth radio must be on too, the same rule as in
      // RefreshThreadDepthItems.
      const bool on = ThreadOn(64) && (ThreadOn(62) || ThreadOn(63));
      TKEnableItem(T, 65, on);
      TKEnableItem(T, 67, on);
      if (ThreadOn(64)) ThreadSelect(65);
      OnLatheThreadItem(64);
      break;
    }
    case 73:
      TKToggleCheck(T, 73);
      TKEnableItem(T, 74, ThreadOn(73));
      OnLatheThreadItem(73);
      break;
    case 76: ToggleLatheMaterialSwitch(T, 76); break;
    case 84: HandleMaterialLookupItem(84); break;
    case 85: TrackWorkPiecePopUp(T, 85, kNoDialogWindow, kNoDialogWindow); break;
    case 87:
      TKToggleCheck(T, 87);
      OnLatheThreadItem(87);
      SetXSideTitle(T, 87, 88);
      break;
    case 90:
      TKToggleCheck(T, 90);
      OnLatheThreadItem(90);
      RefreshLatheThreadItems();
      break;
    case 94:
    case 95:
      TKSetRadio(T, item);
      RefreshThreadProfileItems();
      // Reads radio 94 as well, so the radio has to be set before both refreshes.
      RefreshLatheThreadItems();
      OnLatheThreadItem(item);
      break;
    default:
      break;
  }
}

// ---- Window 77, roughing options ---------------------------------------------------------------

void RefreshLatheRoughLevelItems() {
  if (!IsOpen(kLatheRoughWindow)) return;
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  // Mode 1 disables items 36 and 38, mode 2 lets byte 437 decide, and any other mode enables them.
  // The drilling code above reads the same field number as an int32, so the type depends on the
  // kind of process.
  const int32_t mode = info.get(OpInfoField<int32_t>{483});
  bool on = true;
  if (mode == 1) on = false;
  else if (mode == 2) on = info.get(OpInfoField<uint8_t>{437}) != 0;
  TKEnableItem(kLatheRoughWindow, 36, on);
  TKEnableItem(kLatheRoughWindow, 38, on);
}

void LatheRoughOptionsItemHit(int16_t item) {
  if (!IsOpen(kRoughSubWindow) || (item != 14 && item != 18)) return;
  TKToggleCheck(kRoughSubWindow, item);
  OnRoughSubItem(item);
  // Follows the commit because the refresh reads the stored record; it does nothing if the
  // roughing window is closed.
  if (item == 18) RefreshLatheRoughLevelItems();
}
