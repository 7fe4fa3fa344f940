/*
 * Shows three tool-relative values of the current pocket process as lengths and stores them back
 * as fractions. The constructor sizes the window, sets the items up and then loads them, in that
 * order because loading writes into items that must exist. A click on any item runs SaveValues,
 * which reads the items and writes the record. Loading and saving both take the scale from
 * Diameter, so a value shown and stored with the same tool comes back unchanged apart from
 * rounding.
 */
#include "ui/processdlg/pocket_cam_tab.h"

#include <cmath>

#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "document/process_cnt_values.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"

namespace {

constexpr OpInfoField<double> kToolShare{3350};
constexpr int16_t kPocketDefaults = 2;
constexpr int16_t kFrameWindow = 131;

// The range is tested first, so GetProcessStatus is not asked about a number outside 1 to
// kMaxProcesses.
bool InUse(int16_t p) { return p >= 1 && p <= kMaxProcesses && GetProcessStatus(p) != 0; }

// The diameter the record's fractions scale: 0 (no scaling) for a tool that is not a mill tool
// or has no radius.
double Diameter(int16_t p) {
  const int16_t tool = GetProcessTool(p);
  if (tool < 1 || GetToolType(tool) != 0) return 0.0;
  const double r = GetMTlRad(tool);
  // The comparison turns away zero, negative and NaN radii, and isfinite turns away infinity, so
  // callers can divide by any result above 0.
  return r > 0 && std::isfinite(r) ? 2 * r : 0.0;
}

}  // namespace

CPktCamTab::CPktCamTab(int16_t windowNumber) : CDlog(kPktCamTabDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(kFrameWindow, true);
    // A margin is taken off the frame window's size: a frame 620 wide and 437 high gives a page of
    // 600 by 400. A result of 0 or less leaves the window at its own size.
    const int16_t w = int16_t(full.right - full.left - 20), h = int16_t(full.bottom - full.top - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  SetUpItems();
  LoadValues();
}

CPktCamTab::~CPktCamTab() = default;

void CPktCamTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  for (int16_t item : {10, 11}) TKInitCheck(true, 0, s, item, 0);
  // Each numeric item has its static companion at the next number: 8 with 9, 5 with 6, 2 with 3.
  for (int16_t item : {8, 5, 2}) {
    TKInitNumericEditText(true, s, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(true, s, int16_t(item + 1), 0);
  }
  for (int16_t item : {1, 4, 7}) TKInitStaticText(true, s, item, 0);
  if (WindowPtr w = GetWindow(); w && IsDialog(w)) SelectDialogItemText(w, 2, 0, 32767);
  for (int16_t item : {10, 11}) TKSetItemVisible(s, item, false);
}

void CPktCamTab::LoadValues() {
  const int16_t s = GetWindowNumber();
  const int16_t p = GetCurrentProcess();
  SetItemReal(s, 5, PocketToolRelativeValues::GetA(p));
  SetItemReal(s, 8, PocketToolRelativeValues::GetB(p));
  double share = 0.0;
  if (InUse(p)) {
    const double d = Diameter(p);
    const double f = ProcessOpInfo(p).get(kToolShare);
    // With a diameter of 0.5 a stored fraction of 0.6 shows as 0.3; without a usable diameter the
    // stored number is shown as it is.
    share = d > 0 ? f * d : f;
  }
  SetItemReal(s, 2, share);
  for (int16_t item : {10, 11}) TKSetItemValue(s, item, 0, true);
}

void CPktCamTab::SaveValues() {
  const int16_t s = GetWindowNumber();
  const int16_t p = GetCurrentProcess();
  if (!InUse(p)) return;
  const double a = GetItemReal(s, 5), b = GetItemReal(s, 8), share = GetItemReal(s, 2);
  // The setters store nothing for a process or tool the values do not apply to.
  if (std::isfinite(a)) PocketToolRelativeValues::SetA(p, a);
  if (std::isfinite(b)) PocketToolRelativeValues::SetB(p, b);
  if (!std::isfinite(share)) return;
  // The record is read only after SetA and SetB have run. Reading it earlier would let the write
  // below put the old values of those two back.
  trOpInfo r = ProcessOpInfo(p);
  const double d = Diameter(p);
  r.set(kToolShare, d > 0 ? share / d : share);
  SetProcessOpInfo(p, r);
  SaveProcessDefaults(r, kPocketDefaults);
}

void CPktCamTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  if (item == 10 || item == 11) TKToggleCheck(GetWindowNumber(), item);
  SaveValues();
}

int16_t CPktCamTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // Item 2 gives 28102, while item 120 gives -28120: numbers from 100 up use the negative range.
  return item < 100 ? int16_t(28100 + item) : int16_t(-(28000 + item));
}

bool OpenPktCamTab(int16_t window) { return OpenNewDialog(new CPktCamTab(window)); }
