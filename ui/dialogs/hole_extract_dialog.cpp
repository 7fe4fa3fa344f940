/*
 * Runs a small modeless palette whose button hands the tolerance typed in its edit field to the
 * hole extraction. The constructor loads the stored tolerance before the window is shown, and the
 * destructor stores it again through SaveValues, so the value outlives the window. The window and
 * its switch on the CAD palette follow each other, so the destructor and the toggle function both
 * look at what is still open before they act.
 */
#include "ui/dialogs/hole_extract_dialog.h"

#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "solids/build/solid_history.h"
#include "solids/windows/palette_dialog_kit.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "toolpaths/holes/hole_extract.h"
#include "ui/dialogs/cad_palette.h"

namespace {

constexpr int16_t kDoIt = 1, kTolerance = 2;
constexpr int16_t kToleranceDecimals = 10;
constexpr int16_t kDoItPicture = 30080, kDoItEditingPicture = 30081;

// The defaults record: the tolerance alone.
struct HoleExtractDefaults {
  double tolerance = kHoleExtractDefaultTolerance;
};
// The record is loaded and saved as raw bytes, so its size is part of the stored format.
static_assert(sizeof(HoleExtractDefaults) == 8);

bool PaletteSwitchOn() {
  return GetWindowOfNumber(kCADPalWindow) && TKGetItemValue(kCADPalWindow, kHoleExtractPaletteItem) != 0;
}

}  // namespace

CHoleExtract::CHoleExtract() : CDlog(kHoleExtractDialog, kHoleExtractWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  solidpalettes::SetEditFont(w);
  solidpalettes::InitActionButton(w);
  TKInitNumericEditText(true, w, kTolerance, 0, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, w, 3, 0);
  SelectDialogItemText(GetWindow(), kTolerance, 0, 32767);
  HoleExtractDefaults d;
  // Without a defaults store the field shows the 0.01 that d starts with.
  if (defaults) defaults->Load(&d, sizeof d);
  SetItemRealPrec(w, kTolerance, d.tolerance, kToleranceDecimals);
  SetDefaultItem(kDoIt);
  Open();
  ShowWindowSlot(w, true);
}

CHoleExtract::~CHoleExtract() {
  // Closed by its own window: the palette's switch comes up. Closed from the palette, the
  // switch is off already and is not flipped a second time.
  if (PaletteSwitchOn()) TKSetItemValue(kCADPalWindow, kHoleExtractPaletteItem, 0, true);
  if (HasWindow()) SaveValues();
}

void CHoleExtract::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow() || item != kDoIt) return;
  const int16_t w = GetWindowNumber();
  if (!TKTrackDrawnButton(w, kDoIt)) return;
  ExtractHoles(GetItemReal(w, kTolerance));
}

void CHoleExtract::SaveValues() {
  if (!HasWindow() || !defaults) return;
  HoleExtractDefaults d;
  d.tolerance = GetItemReal(GetWindowNumber(), kTolerance);
  defaults->Save(&d, sizeof d);
}

int16_t CHoleExtract::GetItemPictID(int16_t item, int16_t variant) {
  if (item != kDoIt) return 0;
  const int16_t id = IsEditing() ? kDoItEditingPicture : kDoItPicture;
  // Variant 1 adds 100: 30080 becomes 30180, and 30081 becomes 30181 while editing.
  return int16_t(variant == 1 ? id + 100 : id);
}

void ToggleHoleExtractDialog(bool on) {
  if (!on) {
    if (GetWindowOfNumber(kHoleExtractWindow)) CloseSlotWindow(kHoleExtractWindow);
    return;
  }
  if (dynamic_cast<CHoleExtract*>(DialogObjectOf(kHoleExtractWindow))) {
    SelectSlot(kHoleExtractWindow, 1);
    return;
  }
  // The pointer is not kept here; later calls find the dialog through its window number.
  OpenNewDialog(new CHoleExtract());
}

