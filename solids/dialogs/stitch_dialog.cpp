/*
 * Runs the window that knits sheets, checks faces and sets edge tolerances, and keeps the switch
 * that tells the solid drawing whether to show all edges. One static record, gStitch, is shared by
 * the dialog and its outside readers: it is filled at start-up, loaded again by the constructor
 * and updated from the items by SaveValues. IsStitchShowAll reads that record and not the check
 * box, so a change must pass through SaveValues before the view is redrawn. The action buttons
 * instead take their tolerances straight from the edit items.
 */
#include "solids/dialogs/stitch_dialog.h"

#include "document/partio/dlog_defaults.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "services/callback_lists.h"
#include "platform/window_slots.h"
#include "solids/build/sheets.h"
#include "solids/exchange/body_checks.h"
#include "solids/table/screen_boxes.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kOptionGroup = 1;
constexpr int16_t kSurfacePaletteWindow = 116, kStitchPaletteItem = 8;
constexpr int16_t kDecimals = 10;

StitchDefaults gStitch;

void RedrawEdges() {
  // Nothing is refreshed while item 11 of the display bar is off, or when no refresh hook is
  // installed.
  if (!SolidDisplayBarItem11On()) return;
  if (const SolidViewHooks& v = GetSolidViewHooks(); v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
}

}  // namespace

int16_t GetStitchDialogId() { return kStitchDialogId; }

const StitchDefaults& GetStitchDefaults() { return gStitch; }

void InitStitchDefaults() {
  gStitch = StitchDefaults{};
  DlogDefaults stored(kStitchDialogSlot);
  stored.Load(&gStitch, sizeof gStitch);
}

bool IsStitchShowAll() { return !OpenStitchUtils() || gStitch.showAll != 0; }

CStitchUtils::CStitchUtils() : CDlog(kStitchDialogId, kStitchDialogSlot, false) {
  const int16_t s = GetWindowNumber();
  for (int16_t b = kStitchKnit; b <= kStitchSetEdgeTolerance; ++b) TKInitButton(true, s, b, 0);
  TKInitNumericEditText(true, s, kStitchEdgeTolerance, 5, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(false, s, 6, 0);
  TKInitStaticText(false, s, 13, 0);
  // The record is reset and loaded before the check box and radios are made, because they take
  // their first state from it.
  gStitch = StitchDefaults{};
  if (defaults) defaults->Load(&gStitch, sizeof gStitch);
  TKInitCheck(true, gStitch.showAll ? 1 : 0, s, kStitchShowAll, 0);
  for (int16_t r = kStitchOptionFirst; r <= kStitchOptionLast; ++r)
    TKInitRadio(true, kOptionGroup, gStitch.option == r, s, r, 0);
  TKInitNumericEditText(true, s, kStitchTolerance, 12, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SetItemRealPrec(s, kStitchEdgeTolerance, gStitch.edgeTolerance, kDecimals);
  SetItemRealPrec(s, kStitchTolerance, gStitch.tolerance, kDecimals);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kStitchEdgeTolerance, 0, 32767);
  SetDefaultItem(kStitchKnit);
  if (HasWindow()) NoteSolidPaletteWindow(kStitchDialogSlot, true);
}

CStitchUtils::~CStitchUtils() {
  // Comes first so that the show-all test at the end sees the state the user left in the window.
  SaveValues();
  if (HasWindow()) NoteSolidPaletteWindow(kStitchDialogSlot, false);
  // The call toggles the palette item, so it is made only while the item is down; otherwise
  // closing would press it.
  if (DialogObjectOf(kSurfacePaletteWindow) && TKGetItemValue(kSurfacePaletteWindow, kStitchPaletteItem))
    TKTogglePictItem(kSurfacePaletteWindow, kStitchPaletteItem);
  // Closed, the dialog no longer hides the inner edges: the view asks for them again.
  if (!gStitch.showAll) RedrawEdges();
}

void CStitchUtils::SaveValues() {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  gStitch.showAll = TKGetItemValue(s, kStitchShowAll) ? 1 : 0;
  const int16_t choice = TKGetRadioGroupChoice(s, kOptionGroup);
  // With no radio on, the earlier option is kept, so that the record does not lose its item
  // number.
  if (choice > 0) gStitch.option = choice;
  gStitch.edgeTolerance = GetItemReal(s, kStitchEdgeTolerance);
  gStitch.tolerance = GetItemReal(s, kStitchTolerance);
  if (defaults) defaults->Save(&gStitch, sizeof gStitch);
}

void CStitchUtils::ItemHit(int16_t item, EventRecord& event) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    // The outer two radios are passed as separate flags; the middle one, item 9, is told by both
    // being 0. The tolerance is the one in the window at the click, saved or not.
    case kStitchKnit:
      // Without the option key the stitched sheets leave the view.
      StitchSheets(!EventHasOptionKey(&event), TKGetItemValue(s, kStitchOptionFirst),
                   TKGetItemValue(s, kStitchOptionLast), GetItemReal(s, kStitchTolerance), false);
      return;
    case kStitchCheckFaces:
      CheckSelectedFaces(0);
      return;
    case kStitchSetEdgeTolerance:
      SetBoundaryEdgeTolerance(GetItemReal(s, kStitchEdgeTolerance));
      return;
    case kStitchShowAll:
      TKToggleCheck(s, item);
      // Saving comes before the redraw, since the drawing reads the switch from the record.
      SaveValues();
      RedrawEdges();
      return;
    default:
      if (item >= kStitchOptionFirst && item <= kStitchOptionLast) {
        TKSetRadio(s, item);
        SaveValues();
      }
      return;
  }
}

CStitchUtils* OpenStitchUtils() { return dynamic_cast<CStitchUtils*>(SlotDialog(kStitchDialogSlot, kStitchDialogId)); }

void OpenStitchDialog(bool open) {
  if (open) {
    if (OpenStitchUtils()) {
      SelectSlot(kStitchDialogSlot, 1);
      return;
    }
    // The constructor loads the stored switch, so the test that follows is meaningful only after
    // the dialog has been opened.
    OpenNewDialog(new CStitchUtils());
    // Off, the switch leaves only the open edges drawn.
    if (!IsStitchShowAll()) RedrawEdges();
    return;
  }
  CloseSlotDialog(kStitchDialogSlot);
}
