/*
 * Edits a mode, four choices, a pop-up choice and a switch that live in the current process's
 * record. The tab keeps no copy of them: its methods fetch the record afresh when they need it.
 * ItemHit changes just the control, StoreItem carries the control's value into the record, and
 * ApplyRules then derives from the stored record which items are free.
 */
#include "ui/processdlg/dt_tab.h"

#include "document/op_info.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/tab_marks.h"

namespace {

using namespace OpInfoDT;

// The index here is the c of ChoiceRadio and the column of kPresets, so the three must keep the
// same order.
constexpr OpInfoField<int32_t> kChoices[4] = {kChoice1, kChoice2, kChoice3, kChoice4};
constexpr int16_t kModeRadios[4] = {20, 21, 22, 23};
constexpr int16_t kPopUp = 25;
constexpr int16_t kSwitchCheck = 26;
constexpr int16_t kFrameWindow = 131;

// The presets of modes 0 to 2 (mode 3 keeps the choices).
constexpr int32_t kPresets[3][4] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {2, 2, 0, 0}};

// Radio of choice c (0 to 3) for value v (0 to 2): 5 to 8, 9 to 12, 13 to 16; its group c + 2.
int16_t ChoiceRadio(int c, int32_t v) { return int16_t(5 + c + 4 * v); }

// On false *r is left untouched, so callers leave before using it.
bool Current(trOpInfo* r) {
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  *r = ProcessOpInfo(p);
  return true;
}

bool PopUpFree(const trOpInfo& r) { return r.get(kChoice3) == 1 || r.get(kChoice4) == 1; }

}  // namespace

DTTab::DTTab(int16_t windowNumber) : CDlog(kDTTabDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(kFrameWindow, true);
    // The tab takes its size from window 131 less fixed margins; a result that is not positive
    // keeps the present size.
    const int16_t w = int16_t(full.right - full.left - 20), h = int16_t(full.bottom - full.top - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  // The items must exist before the rules run, since ApplyRules reads the switch's check and
  // enables items by number.
  SetUpItems();
  ApplyRules();
}

DTTab::~DTTab() = default;

void DTTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  if (!Current(&r)) return;
  const int32_t mode = r.get(kMode);
  for (int m = 0; m < 4; ++m) TKInitRadio(true, 1, mode == m, s, kModeRadios[m], 0);
  for (int c = 0; c < 4; ++c)
    for (int32_t v = 0; v <= 2; ++v) TKInitRadio(true, int16_t(c + 2), r.get(kChoices[c]) == v, s, ChoiceRadio(c, v), 0);
  const int32_t menuChoice = r.get(kMenuChoice);
  // Pop-up entries count from 1 and the recorded choice from 0, hence the + 1 that StoreItem takes
  // off again.
  TKInitPopUp(PopUpFree(r), kDTTabMenu, int16_t(menuChoice + 1), s, kPopUp, 0, true);
  TKInitStaticText(true, s, 24, 0);
  // The check is the inverse of the record: checked means kSwitch is 0.
  TKInitCheck(true, r.get(kSwitch) == 0 ? 1 : 0, s, kSwitchCheck, 0);
}

void DTTab::ApplyRules() {
  const int16_t s = GetWindowNumber();
  UpdateProcDlogItems();
  trOpInfo r;
  if (!Current(&r)) return;
  const int32_t mode = r.get(kMode);
  // A mode outside 0 to 3 is taken as the custom mode: its choices are free.
  const bool custom = mode < 0 || mode > 2;
  for (int16_t item = 5; item <= 16; ++item) TKEnableItem(s, item, custom);
  TKEnableItem(s, kPopUp, PopUpFree(r));
  bool anyChoice = false;
  for (const auto& f : kChoices) anyChoice = anyChoice || r.get(f) != 0;
  if (mode != 0 && (!custom || anyChoice)) {
    if (TKGetItemValue(s, kSwitchCheck) != 0) {
      EventRecord e{};
      // ItemHit only toggles the control, so the matching value is set in r here and reaches the
      // process with the store at the end.
      ItemHit(kSwitchCheck, e);
      r.set(kSwitch, uint8_t(1));
    }
    TKEnableItem(s, kSwitchCheck, false);
  } else {
    TKEnableItem(s, kSwitchCheck, true);
  }
  SetProcessOpInfo(GetCurrentProcess(), r);
}

void DTTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  if ((item >= 5 && item <= 16) || (item >= 20 && item <= 23)) TKSetRadio(s, item);
  else if (item == kSwitchCheck) TKToggleCheck(s, item);
}

int16_t DTTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  if (!Current(&r)) return 0;
  if (item >= 5 && item <= 16) {
    // Reverses ChoiceRadio: item 10 gives (10 - 5) % 4 = 1 and (10 - 5) / 4 = 1, so the second
    // choice takes value 1.
    const int c = (item - 5) % 4;
    r.set(kChoices[c], int32_t((item - 5) / 4));
  } else if (item >= 20 && item <= 22) {
    const int m = item - 20;
    r.set(kMode, int32_t(m));
    // Record and radios take the preset together; otherwise the tab would show choices the record
    // no longer holds.
    for (int c = 0; c < 4; ++c) {
      r.set(kChoices[c], kPresets[m][c]);
      TKSetRadioInGroup(s, ChoiceRadio(c, kPresets[m][c]), int16_t(c + 2));
    }
  } else if (item == 23) {
    r.set(kMode, int32_t(3));
  } else if (item == kPopUp) {
    int16_t menu = 0;
    const int16_t entry = TKTrackPopUp(s, kPopUp, true, &menu);
    // 32 bits: bytes 3790 and 3791 stay zero for every entry the menu has.
    if (entry > 0) r.set(kMenuChoice, int32_t(entry - 1));
  } else if (item == kSwitchCheck) {
    r.set(kSwitch, uint8_t(TKGetItemValue(s, kSwitchCheck) == 0 ? 1 : 0));
  } else {
    return 0;
  }
  // The store has to come first, because ApplyRules fetches the record again and would work from
  // the old values.
  SetProcessOpInfo(GetCurrentProcess(), r);
  ApplyRules();
  return 1;
}

int16_t DTTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // Item 25 answers 31925, item 100 answers -31900.
  return item < 100 ? int16_t(31900 + item) : int16_t(-(31800 + item));
}

bool OpenDTTab(int16_t window) { return OpenNewDialog(new DTTab(window)); }
void DTTabShown(int16_t window) { (void)window; }
