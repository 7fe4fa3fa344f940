/*
 * Runs the page where the user sets the clearance and top Z shared by the holes and starts the
 * geometry palette's constructions. The constructor fills the two fields from built-in values,
 * saved defaults and, when the hole came from a record, the hole itself. A click on a construction
 * button reopens the palette and hides the page. OnNext writes the fields to the current hole,
 * saves them as defaults and then checks the selected geometry.
 */
#include "ui/wizards/hole/pattern_page.h"

#include <cstdio>

#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_dlog.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kFirstConstruction = 8, kLastConstruction = 15;
constexpr int16_t kOffsetText = 16, kHeightsFrame = 17, kClearance = 18, kClearanceFrame = 19;
constexpr int16_t kTopZ = 20, kTopZFrame = 21, kPatternPicture = 22, kHolePicture = 23;
constexpr int16_t kPatternPict = 18267, kTitleText = 24;
constexpr int32_t kWorkPiece = 1, kZ = 2;

// The shell hook flips the palette item, so it may be called only while the palette is showing;
// without the two tests this close would open it.
void CloseGeoPaletteIfOpen() {
  const WizardShellHooks& h = GetWizardShellHooks();
  if (GetWindowOfNumber(kGeoPaletteWindow) && TKGetItemValue(kActionsPaletteWindow, kActionsGeoPaletteItem) != 0 &&
      h.toggleActionsItem)
    h.toggleActionsItem(kActionsGeoPaletteItem);
}

}  // namespace

// Slot 0 of both tables is padding because hole kinds count from 1. Kinds 1 to 4 have separate
// pictures for depth to the full diameter and to the point, while 5 to 8 share one: kind 1 gives
// 18903 or 19003, kind 6 gives 18906 either way.
int16_t PatternHolePicture() {
  static const int16_t kFull[9] = {0, 18903, 18902, 18904, 18905, 18906, 18907, 18908, 18909};
  static const int16_t kPoint[9] = {0, 19003, 19002, 19004, 19005, 18906, 18907, 18908, 18909};
  if (!CurrentWizHole()) return 0;
  const int32_t kind = GetHoleKind();
  if (kind < 1 || kind > 8) return 0;
  return UsesFullDiameterDepth() ? kFull[kind] : kPoint[kind];
}

void ResetGeoPaletteMode() {
  if (const WizardShellHooks& h = GetWizardShellHooks(); h.resetGeoPaletteMode) h.resetGeoPaletteMode();
}

CPattern::CPattern() : CWizDlog(kHoleWizard, kPatternPageDialog, kPatternWindow, 3, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  for (int16_t item = kFirstConstruction; item <= kLastConstruction; ++item) TKInitButton(true, n, item, 0);
  TKInitStaticText(true, n, kOffsetText, 0);
  TKInitStaticFrame(true, n, kHeightsFrame, 0);
  TKInitNumericEditText(true, n, kClearance, kClearanceFrame, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, n, kTopZ, kTopZFrame, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticFrame(true, n, kTopZFrame, 0);
  TKInitUserDraw(true, n, kPatternPicture, 0, DrawPictureItem);
  TKInitUserDraw(true, n, kHolePicture, 0, DrawPictureItem);
  EnableFinish(false);

  // Later sources override earlier ones: built-in values, saved defaults, then the hole's own
  // values if it came from a record. Three decimals mark a metric page, and only the clearance is
  // rounded, since the stock top comes from the work piece.
  PatternPageDefaults rec{0.1, GetWPStockMax(kWorkPiece, kZ)};
  if (HolePageDecimals() == 3) RoundMetricDefault(rec.clearance);
  Defaults()->Load(&rec, sizeof rec);
  if (IsFromRecord()) {
    rec.clearance = GetClearance();
    rec.topZ = GetTopZ();
  }
  SetItemRealPrec(n, kClearance, rec.clearance, HolePageDecimals());
  SetItemRealPrec(n, kTopZ, rec.topZ, HolePageDecimals());
  RecomputeOffsetText();
}

// Works from the Z as shown in the field, so the field must be set first. With a part offset of 2
// and a top of 0.5 the text shows 1.5.
void CPattern::RecomputeOffsetText() {
  const int16_t n = GetWindowNumber();
  SetItemRealPrec(n, kOffsetText, GetWPPartOffsetCoord(kWorkPiece, kZ) - GetItemReal(n, kTopZ), HolePageDecimals());
}

void CPattern::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  if (item >= kWizNextItem && item <= kWizBackItem) return;  // the wizard may be gone
  if (item >= kFirstConstruction && item <= kLastConstruction) {
    // The palette starts afresh on the construction, whatever it showed before. The page is
    // hidden after the palette's close, which brings a current pattern page back.
    const WizardShellHooks& h = GetWizardShellHooks();
    // Closing first makes the next toggle an opening one. A lone toggle on an open palette would
    // just close it.
    CloseGeoPaletteIfOpen();
    if (h.toggleActionsItem) h.toggleActionsItem(kActionsGeoPaletteItem);
    ShowPatternPage(true);
    // Buttons 8 to 15 become constructions 1 to 8, so button 10 starts construction 3.
    if (h.startPointConstruction) h.startPointConstruction(int16_t(item - kFirstConstruction + 1));
    return;
  }
  if (item == kTopZ) RecomputeOffsetText();
}

void CPattern::SaveValues() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const PatternPageDefaults rec{GetItemReal(n, kClearance), GetItemReal(n, kTopZ)};
  Defaults()->Save(&rec, sizeof rec);
}

// Returns -1 for items without a picture, and the offset of 100 for variant 1 is added only to
// real ids. Button 8 gives 29601, or 29701 as variant 1.
int16_t CPattern::GetItemPictID(int16_t item, int16_t variant) {
  int16_t id = -1;
  if (item >= kFirstConstruction && item <= kLastConstruction) id = int16_t(29593 + item);
  else if (item == kPatternPicture) id = kPatternPict;
  else if (item == kHolePicture) id = 18215;
  if (id == -1) return -1;
  return int16_t(id + (variant == 1 ? 100 : 0));
}

// The old pictures are dropped first because the page can be opened again, and the hole picture
// depends on the kind and depth mode current at that moment.
void CPattern::Open() {
  DisposeItemPictures();
  AddItemPicture(kPatternPicture, kPatternPict);
  AddItemPicture(kHolePicture, PatternHolePicture());
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kClearance, 0, 32767);
  Show();
}

void CPattern::OnNext() {
  const int16_t n = GetWindowNumber();
  if (CurrentWizHole()) {
    SetClearance(GetItemReal(n, kClearance));
    SetTopZ(GetItemReal(n, kTopZ));
  }
  SaveValues();
  CloseGeoPaletteIfOpen();
  // Must be read before OpenChecker, which would make the answer true. A checker that was already
  // up keeps its earlier reports and stays open; one opened just for this test is cleared first
  // and closed again when nothing is reported.
  const bool wasOpen = GetWindowOfNumber(kWizardCheckerWindow) != nullptr;
  OpenChecker(kWizardCheckerWindow, false);
  if (!wasOpen) ClearChecker(kWizardCheckerWindow);
  if (ReportNoGeometry() > 0) RefreshChecker(kWizardCheckerWindow);
  else if (!wasOpen) CloseSlotWindow(kWizardCheckerWindow);
}
