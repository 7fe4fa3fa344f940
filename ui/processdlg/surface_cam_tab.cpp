/*
 * Builds and runs a tab page with four radio choices and three value edits, working on a copy of
 * the current process's record. The constructor fits the page to the frame window, makes the
 * items, loads the record and applies the enabling rules, in that order, because the rules read
 * the radios. A click sets its radio, applies the rules again and then stores the page. The class
 * holds no data of its own, so each step fetches the record anew.
 */
#include "ui/processdlg/surface_cam_tab.h"

#include <cmath>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/user_text_rec.h"

namespace {

using namespace OpInfoSurfaceCam;

constexpr int16_t kSurfaceDefaults = 17;
constexpr int16_t kFrameWindow = 131;
constexpr int16_t kGroup = 2;

// The record is copied into r before its kind is tested, so r may hold a record of another kind
// when the result is false. Callers must test the result before they use r.
bool Current(trOpInfo* r) {
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  *r = ProcessOpInfo(p);
  return r->machineType() == 0 && r->kind() == 4;
}

// Strategies 1 and 3, and 2 with at most two steps, have no use for the choice; strategy 0 and
// 2 with more steps show it. Strategies outside 0 to 3 are not the tab's: hidden.
bool ChoiceShown(const trOpInfo& r) {
  switch (r.get(kStrategy)) {
    case 0: return true;
    case 2: return r.get(kStepCount) > 2;
    default: return false;
  }
}

void SelectAll(int16_t window, int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

}  // namespace

CSrfCamTab::CSrfCamTab(int16_t windowNumber) : CDlog(kSrfCamTabDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(kFrameWindow, true);
    // The page is 20 narrower and 37 lower than the frame, so a frame of 620 by 437 gives 600 by
    // 400. A frame too small for that leaves the window at its created size.
    const int16_t w = int16_t(full.right - full.left - 20), h = int16_t(full.bottom - full.top - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  SetUpItems();
  LoadValues();
  ApplyRules();
}

CSrfCamTab::~CSrfCamTab() = default;

void CSrfCamTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  // Item 1 starts switched on so that the group has a choice even when LoadValues finds no usable
  // record or an option outside 0 to 3.
  for (int16_t item = 1; item <= 4; ++item) TKInitRadio(true, kGroup, item == 1, s, item, 0);
  for (int16_t item : {7, 9, 12}) {
    TKInitNumericEditText(true, s, item, 0, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(true, s, int16_t(item + 1), 0);
  }
  // Item 5 shows its own text of the dialog as a user text.
  TextStyleBlock note{};
  TKInitUserText(true, s, 5, MakeUserTextRec(&note, s, 5, 0), 0);
  for (int16_t item : {6, 11, 14}) TKInitStaticText(true, s, item, 0);
}

void CSrfCamTab::LoadValues() {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  if (!Current(&r)) return;
  const int32_t option = r.get(kOption);
  // Options 0 to 3 stand for items 1 to 4, so option 2 switches item 3 on. Another number leaves
  // the radios as they are.
  if (option >= 0 && option <= 3) TKSetRadioInGroup(s, int16_t(option + 1), kGroup);
  SetItemReal(s, 7, r.get(kValue1));
  SetItemReal(s, 9, r.get(kValue2));
  SetItemReal(s, 12, r.get(kValue3));
}

bool CSrfCamTab::IsActive() {
  trOpInfo r;
  if (!Current(&r) || r.get(kStrategy) != 0) return false;
  const int16_t tool = GetProcessTool(GetCurrentProcess());
  if (tool < 1 || GetToolType(tool) != 0) return false;
  return std::fabs(GetMTlRad(tool) - GetMTlCornerRad(tool)) <= xAccuracy;
}

void CSrfCamTab::ApplyRules() {
  const int16_t s = GetWindowNumber();
  const bool active = IsActive();
  for (int16_t item = 1; item <= 5; ++item) TKEnableItem(s, item, active);
  if (active) {
    const int16_t on = TKGetRadioGroupChoice(s, kGroup);
    const bool v1 = on == 2, v2 = on == 3, v3 = on == 4;
    TKEnableItem(s, 7, v1);
    TKEnableItem(s, 6, v1);
    TKEnableItem(s, 9, v2);
    TKEnableItem(s, 11, v2);
    TKEnableItem(s, 12, v3);
    TKEnableItem(s, 14, v3);
    // Choice 1 has no value edit, so nothing is selected for it.
    if (v3) SelectAll(s, 12);
    else if (v2) SelectAll(s, 9);
    else if (v1) SelectAll(s, 7);
  } else {
    for (int16_t item : {6, 7, 9, 11, 12, 14}) TKEnableItem(s, item, false);
  }
  trOpInfo r;
  if (!Current(&r)) return;
  // Showing and enabling follow different rules. Strategy 2 with three steps shows the choice,
  // while IsActive, which asks for strategy 0, keeps it disabled.
  const bool shown = ChoiceShown(r);
  for (int16_t item : {1, 2, 3, 4, 5, 6, 11, 14}) TKSetItemVisible(s, item, shown);
}

void CSrfCamTab::Commit() {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  if (!Current(&r)) return;
  r.set(kEdited, uint8_t(1));
  bool ok = true;
  // Only the chosen option's edit is read, so the other two values stay as stored. A value that is
  // not finite drops the whole commit, the option and the edited mark included, because r is still
  // a local copy.
  auto take = [&](OpInfoField<double> f, int16_t item) {
    const double v = GetItemReal(s, item);
    if (std::isfinite(v)) r.set(f, v);
    else ok = false;
  };
  switch (TKGetRadioGroupChoice(s, kGroup)) {
    case 1: r.set(kOption, int32_t(0)); break;
    case 2: r.set(kOption, int32_t(1)); take(kValue1, 7); break;
    case 3: r.set(kOption, int32_t(2)); take(kValue2, 9); break;
    case 4: r.set(kOption, int32_t(3)); take(kValue3, 12); break;
    default: return;
  }
  if (!ok) return;
  SetProcessOpInfo(GetCurrentProcess(), r);
  SaveProcessDefaults(r, kSurfaceDefaults);
}

void CSrfCamTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  if (item >= 1 && item <= 4) {
    TKSetRadio(GetWindowNumber(), item);
    ApplyRules();
  }
  Commit();
}

int16_t CSrfCamTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // Item 7 gives 32207 and item 120 gives -32220; both fit in 16 bits.
  return item < 100 ? int16_t(32200 + item) : int16_t(-(32100 + item));
}

bool OpenSrfCamTab(int16_t window) { return OpenNewDialog(new CSrfCamTab(window)); }
