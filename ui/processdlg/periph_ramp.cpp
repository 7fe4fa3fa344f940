/*
 * Edits the ramp length and slope of the current process, with the angle as a second view of the
 * slope. The constructor sets up the items and loads them from the record, a hit on the slope or
 * the angle rewrites the other, and the destructor writes length and slope back. The angle itself
 * is never stored, so an angle typed by the user counts only through the slope computed from it.
 */
#include "ui/processdlg/periph_ramp.h"

#include <cmath>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/drill_rules.h"

namespace {

constexpr int16_t kRampDefaults = 25;

// Writes p even when it returns false; the number may be used only after true.
bool CurrentProcess(int16_t* p) {
  *p = GetCurrentProcess();
  return *p >= 1 && *p <= kMaxProcesses && GetProcessStatus(*p) != 0;
}

}  // namespace

PeriphRamp::PeriphRamp() : CDlog(kPeriphRampDialog, kPeriphRampWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitGenericItem(true, s, 1, 0);
  for (int16_t item : {2, 5, 9})
    TKInitNumericEditText(true, s, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {3, 4, 6, 7, 8, 10, 11, 12}) TKInitStaticText(true, s, item, 0);
  char unit[256] = {};
  // The unit name depends on the part's units, so the text reads as Z per inch or per the other
  // unit.
  getlocalresstr(unit, 5, PartUnitsInches() ? 20 : 21);
  TKSetItemTitle(s, 8, (std::string("Z/") + unit).c_str());
  LoadValues();
  if (WindowPtr w = GetWindow(); w && IsDialog(w)) SelectDialogItemText(w, 2, 0, 32767);
}

// The save has to happen here: once this destructor has finished, the base class can no longer
// reach this override. Without a window there are no items to read.
PeriphRamp::~PeriphRamp() {
  if (HasWindow()) PeriphRamp::SaveValues();
}

void PeriphRamp::LoadValues() {
  const int16_t s = GetWindowNumber();
  int16_t p = 0;
  if (!CurrentProcess(&p)) return;
  const trOpInfo r = ProcessOpInfo(p);
  SetItemReal(s, 2, r.get(OpInfoPeriphRamp::kLength));
  SetItemReal(s, 5, r.get(OpInfoPeriphRamp::kSlope));
  // Derived from the slope, so a slope of 1 shows as 45 degrees.
  SetItemReal(s, 9, AtanDegrees(r.get(OpInfoPeriphRamp::kSlope)));
}

void PeriphRamp::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  if (item == 5) {
    const double slope = GetItemReal(s, 5);
    // Writes only the partner item, and a number that is not finite leaves it unchanged.
    if (std::isfinite(slope)) SetItemReal(s, 9, AtanDegrees(slope));
  } else if (item == 9) {
    const double angle = GetItemReal(s, 9);
    // Exactly 90 degrees gives slope 0 (TanDegrees).
    if (std::isfinite(angle)) SetItemReal(s, 5, TanDegrees(angle));
  }
}

void PeriphRamp::SaveValues() {
  const int16_t s = GetWindowNumber();
  int16_t p = 0;
  if (!CurrentProcess(&p)) return;
  const double length = GetItemReal(s, 2), slope = GetItemReal(s, 5);
  // Both numbers must be usable or neither is stored.
  if (!std::isfinite(length) || !std::isfinite(slope)) return;
  // The record is read again rather than kept from the loading, so other fields changed while the
  // dialog was open survive.
  trOpInfo r = ProcessOpInfo(p);
  r.set(OpInfoPeriphRamp::kLength, length);
  r.set(OpInfoPeriphRamp::kSlope, slope);
  SetProcessOpInfo(p, r);
  SaveProcessDefaults(r, kRampDefaults);
}

bool OpenPeriphRamp() {
  // Keeps to one dialog at a time: an open one comes to the front with its unsaved entries intact.
  if (WindowPtr w = GetWindowOfNumber(kPeriphRampWindow)) {
    BringToFront(w);
    return true;
  }
  if (!OpenNewDialog(new PeriphRamp())) return false;
  ShowWindowSlot(kPeriphRampWindow, true);
  return true;
}
