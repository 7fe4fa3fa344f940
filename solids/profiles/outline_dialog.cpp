/*
 * Runs the outline dialog over three sets of values: the items on screen, the dialog's stored
 * record and the program-wide depth limits. Opening fills the items from the record, with the
 * limits standing in for a missing one. Apply copies the depth items into the limits and then
 * makes the geometry. Closing writes the items to the record but not to the limits, so values
 * typed and never applied return at the next opening without having changed the program-wide
 * settings.
 */
#include "solids/profiles/outline_dialog.h"

#include "document/partio/dlog_defaults.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "solids/profiles/clear_region.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/solid_list.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"

namespace {

constexpr int16_t kEditFontRecord = 8;
constexpr int16_t kApplyFontRecord = 20;
constexpr int32_t kOutlineUndoKind = 10;

OutlineDialogHooks gHooks;

// The dialog's record is kept under its window number.
DlogDefaults Record() { return DlogDefaults(kOutlineDialogSlot); }

std::string Text(int16_t list, int16_t item) {
  // The buffer starts zeroed, so a lookup that writes nothing yields an empty string.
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
// Only the low byte is stored: 1 stays 1, 300 becomes 44 and 256 becomes 0.
void SetUseOutlineDepthMax(int32_t on) { GetOutlineDepthLimits().useMaximum = uint8_t(on & 0xFF); }
void SetUseOutlineDepthMin(int32_t on) { GetOutlineDepthLimits().useMinimum = uint8_t(on & 0xFF); }

COutline::COutline() : CDlog(kOutlineDialogId, kOutlineDialogSlot, false) {
  const int16_t s = GetWindowNumber();
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit.font, edit.size, false);
  TKInitStaticText(true, s, kOutlineToleranceLabel, 0);
  TKInitNumericEditText(true, s, kOutlineTolerance, kOutlineToleranceUnits, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitCheck(true, 0, s, kOutlineUseMaximum, 0);
  TKInitStaticText(true, s, kOutlineMaximumLabel, 0);
  TKInitNumericEditText(true, s, kOutlineMaximum, kOutlineMaximumUnits, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitCheck(true, 0, s, kOutlineUseMinimum, 0);
  TKInitStaticText(true, s, kOutlineMinimumLabel, 0);
  TKInitNumericEditText(true, s, kOutlineMinimum, kOutlineMinimumUnits, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  FontRec apply{0, 0};
  GetFontRes(&apply, kApplyFontRecord);
  const TextStyleBlock applyText = TKTextStyle(Text(25, 9).c_str(), apply.font, apply.size);
  TKInitTextPictButton(true, false, s, kOutlineApply, &applyText, 0);

  // The program-wide settings are the values until the dialog has a record of its own; a record
  // of another size is not ours to read and gives way to them.
  OutlineDefaults d;
  // The tolerance has no program-wide counterpart; without a record it stays at the struct's own
  // 0.001.
  const OutlineDepthLimits& limits = GetOutlineDepthLimits();
  d.useMaximum = limits.useMaximum;
  d.maximum = limits.maximum;
  d.useMinimum = limits.useMinimum;
  d.minimum = limits.minimum;
  // The size is checked before the load because the record goes straight into the packed 26-byte
  // struct. A record of 24 bytes, say, would put its fields at the wrong offsets, so it is deleted
  // here.
  if (refnums.defaultRefNum >= 1) {
    Handle stored = GetDefaultRes(Record().CurrentType(), kOutlineDialogSlot);
    if (stored && GetHandleSize(stored) != Size(sizeof d)) Record().Delete();
  }
  // Has to follow the copying of the limits into d; the other way round they would overwrite the
  // stored values.
  Record().Load(&d, sizeof d);
  // Inches need the finer display: with three places a value of 0.0004 would show as 0.000 and be
  // lost.
  const int16_t decimals = PartUnitsInches() ? 5 : 3;
  SetItemRealPrec(s, kOutlineTolerance, d.tolerance, decimals);
  SetItemRealPrec(s, kOutlineMaximum, d.maximum, decimals);
  SetItemRealPrec(s, kOutlineMinimum, d.minimum, decimals);
  // Any nonzero stored byte counts as checked, so the item gets exactly 0 or 1.
  TKSetItemValue(s, kOutlineUseMaximum, d.useMaximum ? 1 : 0, false);
  TKSetItemValue(s, kOutlineUseMinimum, d.useMinimum ? 1 : 0, false);
  // The range 0 to 32767 selects the whole text, so the first key typed replaces the tolerance.
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOutlineTolerance, 0, 32767);
  SetDefaultItem(kOutlineApply);
}

COutline::~COutline() {
  // The button is switched off only while it is still on. When the palette itself closes the
  // dialog, its button has flipped already and is left alone.
  if (gHooks.paletteButtonOn && gHooks.paletteButtonOn() && gHooks.paletteButtonOff) gHooks.paletteButtonOff();
  // The items must still exist here: the base class is destroyed after this body. Called from a
  // destructor, this runs COutline's own SaveValues, not an override of a derived class.
  SaveValues();
}

void COutline::SaveValues() {
  // Without a window there are no items to read; returning keeps the stored record as it is.
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  OutlineDefaults d;
  d.tolerance = GetItemReal(s, kOutlineTolerance);
  d.useMaximum = uint8_t(TKGetItemValue(s, kOutlineUseMaximum) != 0);
  d.maximum = GetItemReal(s, kOutlineMaximum);
  d.useMinimum = uint8_t(TKGetItemValue(s, kOutlineUseMinimum) != 0);
  d.minimum = GetItemReal(s, kOutlineMinimum);
  Record().Save(&d, sizeof d);
}

void COutline::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case kOutlineApply: {
      if (!TKTrackDrawnButton(s, kOutlineApply)) return;
      // Both early returns come before the undo push, so a press that is not completed or finds no
      // solid chosen leaves no undo step and no changed limit.
      if (GetSolidSelectList().Count(kSolidListAny) < 1) return;
      // Pushed ahead of the limits and the geometry, so the saved state is the one from before
      // Apply.
      PushUndoState(kOutlineUndoKind);
      // The limits have to be written before the call below, which is handed the tolerance alone
      // and none of the depths.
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
      // Flips the check on screen only; the program-wide flag follows at the next Apply.
      TKToggleCheck(s, item);
      return;
    default:
      return;
  }
}

// The cast also gives null when the slot holds a dialog of another class.
COutline* OpenOutlineDialog() { return dynamic_cast<COutline*>(SlotDialog(kOutlineDialogSlot, kOutlineDialogId)); }

void OutlinePaletteButton(bool nowOn) {
  if (nowOn) {
    // A dialog already open is brought forward, so slot 336 never gets a second one from here.
    if (OpenOutlineDialog()) {
      SelectSlot(kOutlineDialogSlot, 1);
      return;
    }
    OpenNewDialog(new COutline());
    return;
  }
  CloseSlotDialog(kOutlineDialogSlot);
}
