#include "solids/profiles/outline_dialog.h"

#include "document/partio/dlog_defaults.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "platform/dialog_items.h"
#include "platform/memory.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "solids/profiles/clear_region.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/solid_list.h"

namespace {

constexpr int16_t kEditFontRecord = 8;
constexpr int16_t kApplyFontRecord = 20;
constexpr int32_t kOutlineUndoKind = 10;

OutlineDialogHooks gHooks;

// The dialog's record is kept under its window number.
DlogDefaults Record() { return DlogDefaults(kOutlineDialogSlot); }

std::string Text(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

}  // namespace

void SetOutlineDialogHooks(const OutlineDialogHooks& hooks) { gHooks = hooks; }

double GetOutlineDepthMax() { return GetOutlineDepthLimits().maximum; }
double GetOutlineDepthMin() { return GetOutlineDepthLimits().minimum; }
int32_t GetUseOutlineDepthMax() { return GetOutlineDepthLimits().useMaximum; }
int32_t GetUseOutlineDepthMin() { return GetOutlineDepthLimits().useMinimum; }
void SetOutlineDepthMax(double depth) { GetOutlineDepthLimits().maximum = depth; }
void SetOutlineDepthMin(double depth) { GetOutlineDepthLimits().minimum = depth; }
void SetUseOutlineDepthMax(int32_t on) { GetOutlineDepthLimits().useMaximum = uint8_t(on & 0xFF); }
void SetUseOutlineDepthMin(int32_t on) { GetOutlineDepthLimits().useMinimum = uint8_t(on & 0xFF); }

COutline::COutline() : CDlog(kOutlineDialogId, kOutlineDialogSlot, false) {
  const int16_t s = Slot();
  TKResetWindowItems(s);
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit);
  TKInitStaticText(s, kOutlineToleranceLabel, "");
  TKInitNumericEditText(s, kOutlineTolerance, 0, nullptr);
  TKInitCheck(s, kOutlineUseMaximum, false);
  TKInitStaticText(s, kOutlineMaximumLabel, "");
  TKInitNumericEditText(s, kOutlineMaximum, 0, nullptr);
  TKInitCheck(s, kOutlineUseMinimum, false);
  TKInitStaticText(s, kOutlineMinimumLabel, "");
  TKInitNumericEditText(s, kOutlineMinimum, 0, nullptr);
  TKInitTextPictCOCO(s, kOutlineApply, Text(25, 9), kApplyFontRecord, false);

  // The program-wide settings are the values until the dialog has a record of its own; a record
  // of another size is not ours to read and gives way to them.
  OutlineDefaults d;
  const OutlineDepthLimits& limits = GetOutlineDepthLimits();
  d.useMaximum = limits.useMaximum;
  d.maximum = limits.maximum;
  d.useMinimum = limits.useMinimum;
  d.minimum = limits.minimum;
  if (refnums.defaultRefNum >= 1) {
    Handle stored = GetDefaultRes(Record().CurrentType(), kOutlineDialogSlot);
    if (stored && GetHandleSize(stored) != Size(sizeof d)) Record().Delete();
  }
  Record().Load(&d, sizeof d);
  SetItemRealValue(s, kOutlineTolerance, d.tolerance);
  SetItemRealValue(s, kOutlineMaximum, d.maximum);
  SetItemRealValue(s, kOutlineMinimum, d.minimum);
  TKSetItemValue(s, kOutlineUseMaximum, d.useMaximum ? 1 : 0);
  TKSetItemValue(s, kOutlineUseMinimum, d.useMinimum ? 1 : 0);
  SetDefaultItem(kOutlineApply);
  Open();
}

COutline::~COutline() {
  if (gHooks.paletteButtonOn && gHooks.paletteButtonOn() && gHooks.paletteButtonOff) gHooks.paletteButtonOff();
  SaveDefaults();
}

void COutline::SaveDefaults() {
  const int16_t s = Slot();
  OutlineDefaults d;
  d.tolerance = GetItemReal(s, kOutlineTolerance);
  d.useMaximum = uint8_t(TKGetItemValue(s, kOutlineUseMaximum) != 0);
  d.maximum = GetItemReal(s, kOutlineMaximum);
  d.useMinimum = uint8_t(TKGetItemValue(s, kOutlineUseMinimum) != 0);
  d.minimum = GetItemReal(s, kOutlineMinimum);
  Record().Save(&d, sizeof d);
}

void COutline::DoItem(int16_t item, const EventRecord*) {
  const int16_t s = Slot();
  switch (item) {
    case kOutlineApply: {
      if (!TKTrackDrawnButton(s, kOutlineApply)) return;
      if (GetSolidSelectList().Count(kSolidListAny) < 1) return;
      PushUndoState(kOutlineUndoKind);
      OutlineDepthLimits& limits = GetOutlineDepthLimits();
      limits.useMaximum = uint8_t(TKGetItemValue(s, kOutlineUseMaximum) != 0);
      limits.maximum = GetItemReal(s, kOutlineMaximum);
      limits.useMinimum = uint8_t(TKGetItemValue(s, kOutlineUseMinimum) != 0);
      limits.minimum = GetItemReal(s, kOutlineMinimum);
      ClearRgnToGeometry(GetItemReal(s, kOutlineTolerance));
      return;
    }
    case kOutlineUseMaximum:
    case kOutlineUseMinimum:
      TKToggleCheck(s, item);
      return;
    default:
      return;
  }
}

COutline* OpenOutlineDialog() {
  CDlog* d = DialogOfSlot(kOutlineDialogSlot);
  return d && d->DialogId() == kOutlineDialogId ? static_cast<COutline*>(d) : nullptr;
}

void OutlinePaletteButton(bool nowOn) {
  if (nowOn) {
    if (OpenOutlineDialog()) SelectSlot(kOutlineDialogSlot, 1);
    else new COutline();  // the window slot holds it until it is closed
    return;
  }
  COutline* d = OpenOutlineDialog();
  CloseSlot(kOutlineDialogSlot);
  if (d && OpenOutlineDialog() == d) delete d;  // no shell took the window down
}
