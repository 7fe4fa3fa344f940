/*
 * Runs the unit dialog of a SAT import and holds its two answers, the scale and the convert flag,
 * for the caller to read after the modal loop. The constructor readies the items, fills them from
 * the display record and shows the window; ItemHit then changes the field or ends the dialog, and
 * the destructor saves the field as a later default. The display record is held by pointer, so it
 * must outlive the dialog.
 */
#include "solids/exchange/sat_import_dialog.h"

#include <cmath>

#include "document/partio/dlog_defaults.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "platform/toolbox_util.h"
#include "toolkit/wind/cwind.h"

namespace {
enum : int16_t { kOk = 1, kCancel = 2, kScale = 30, kInch = 33, kMm = 34, kFieldFrame = 47, kConvert = 48 };

// A stored value that is not a finite number above 0 gives way to 1.0, which is millimetres.
double StoredScale() {
  double scale = 1.0;
  DlogDefaults(kSatImportWindow).Load(&scale, sizeof scale);
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}
}  // namespace

double SatImportStartScale(const SatImportDisplay& display, double unit) {
  if (unit > 0) return unit;
  if (display.fileUnit >= 0) return display.fileUnit;
  return StoredScale();
}

CSATImport::CSATImport(const SatImportDisplay& display, double unit, uint8_t convert)
    : CDlog(kSatImportDialog, kSatImportWindow, false), display_(&display), flag_(convert ? 1 : 0) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  for (int16_t item : {kOk, kCancel, kInch, kMm}) TKInitButton(true, w, item, 0);
  for (int16_t item = 3; item <= 8; ++item) TKInitStaticText(true, w, item, 0);
  for (int16_t item = 16; item <= 21; ++item) TKInitStaticText(true, w, item, 0);
  for (int16_t item : {28, 41, 42, 43}) TKInitStaticText(true, w, item, 0);
  for (int16_t item = 35; item <= 40; ++item) TKInitStaticFrame(false, w, item, -1);
  TKInitNumericEditText(true, w, kScale, kFieldFrame, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitCheck(true, flag_, w, kConvert, 0);
  ShowSatImportDisplay(window, *display_, SatImportStartScale(*display_, unit));
  SelectDialogItemTextSlot(w, kScale);
  SetDefaultItem(kOk);
  Show();
}

CSATImport::~CSATImport() {
  // SaveValues reads the field from the window, so it has to run here, before the base class
  // destructor.
  if (HasWindow()) SaveValues();
}

void CSATImport::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const double scale = GetItemReal(GetWindowNumber(), kScale);
  // A field the user emptied or zeroed keeps the last good default.
  if (std::isfinite(scale) && scale > 0) defaults->Save(&scale, sizeof scale);
}

void CSATImport::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  switch (item) {
    // The two unit buttons only fill the field; scale_ changes on OK or Cancel.
    case kInch: SetItemReal(w, kScale, 25.4); break;
    case kMm: SetItemReal(w, kScale, 1.0); break;
    case kConvert:
      flag_ = flag_ ? 0 : 1;
      TKSetItemValue(w, kConvert, flag_, true);
      break;
    case kOk: {
      const double scale = GetItemReal(w, kScale);
      // An empty, zero or negative field leaves scale_ at -1, and the dialog beeps and stays open.
      scale_ = std::isfinite(scale) && scale > 0 ? scale : -1;
      // The field needs a scale above 0 before the dialog can end.
      if (scale_ > 0) SetModalDone(true);
      else SysBeep(1);
      break;
    }
    default:
      // Cancel, or the modal loop ending with no item (the window closed).
      if (item == kCancel || item <= 0) {
        scale_ = -1;
        SetModalDone(true);
      }
      break;
  }
}
