/*
 * Runs the spot-face page, whose fields, step checks and chamfer angle mirror the current hole.
 * The constructor fills the items from built-in values, saved defaults or the record, then lets
 * edits through by clearing storing_. From then on ItemHit stores the page into the hole, which
 * also saves the defaults, and shows the steps that follow from the new values.
 */
#include "ui/wizards/hole/spot_face_page.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kFirstStepCheck = 8;
// Step numbers in the order of the checks: item 8 + i stands for kSteps[i], so item 11 is step 7.
// The array and rec.steps share this index.
constexpr int32_t kSteps[4] = {0, 1, 3, 7};
constexpr int16_t kOuter = 12, kWidth = 14, kDepth = 16, kDiameter = 18, kPicture = 20, kChamferPopup = 21;
// kTitleText is the title number given to the base class; that it equals the item number kDiameter
// has no meaning.
constexpr int16_t kCheckButton = 23, kTitleText = 18, kPagePict = 18478;

// The depth is the one field that is not live, as the outer diameter, width and hole diameter
// depend on each other and the depth does not.
struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kOuter, 13, true}, {kWidth, 15, true}, {kDepth, 17, false}, {kDiameter, 19, true}};

// Turns a change in a live field into an ItemHit with a keyDown event, so that it is stored and
// the steps are renewed like after any other hit.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

}  // namespace

// Inch values, rounded for a metric page. The steps remain 0 until defaults, a record or
// ShowHoleSteps supply them.
SpotFacePageDefaults SpotFacePageBuiltInDefaults(bool metric) {
  SpotFacePageDefaults d{};
  d.diameter = 0.266;
  d.depth = 0.25;
  d.chamferSize = 0.139;
  d.lastChamferItem = kOuter;
  if (metric) {
    RoundMetricDefault(d.diameter);
    RoundMetricDefault(d.depth);
    RoundMetricDefault(d.chamferSize);
  }
  return d;
}

CSpotFace::CSpotFace() : CHoleDlog(kSpotFacePageDialog, kSpotFacePageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  storing_ = true;  // nothing is stored into the hole while the page fills itself
  TKInitButton(true, n, kCheckButton, 0);
  for (int i = 0; i < 4; ++i) TKInitCheck(true, GetStepWanted(kSteps[i]) == 1, n, int16_t(kFirstStepCheck + i), 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TKInitStaticText(true, n, 22, 0);
  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  EnableFinish(false);
  SetUpLinkedItems();

  // Built-in values come first so that the record is complete before the saved defaults are loaded
  // over it. A hole from a record then overrides the lengths and steps, but not the last-edited
  // chamfer item.
  SpotFacePageDefaults rec = SpotFacePageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.depth = GetDepth();
    rec.chamferSize = GetChamferSize();
    for (int i = 0; i < 4; ++i) rec.steps[i] = GetStepWanted(kSteps[i]);
  }
  if (CWizHole* hole = CurrentWizHole()) {
    char text[32];
    // The popup is searched by text, and %g writes 90.0 as "90". An angle that is not listed shows
    // entry 1 and, if above zero, is reported in the checker.
    std::snprintf(text, sizeof text, "%g", hole->chamferAngle);
    bool found = false;
    const int16_t entry = TKFindPopUpEntry(n, kChamferPopup, text, true, &found);
    TKSetPopUpValue(n, kChamferPopup, found ? entry : int16_t(1), false);
    if (!found && hole->chamferAngle > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      ReportAngleNotInList(0, hole->chamferAngle, true);
      RefreshChecker(kWizardCheckerWindow);
    }
  }
  const int16_t decimals = HolePageDecimals();
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kDepth, rec.depth, decimals);
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  for (int i = 0; i < 4; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), rec.steps[i] ? 1 : 0, false);
  // Derived from the two values shown, since it is not saved itself: 2 * 0.139 + 0.266 gives 0.544
  // for the built-in inch values.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  // Restores which of the two chamfer fields was edited last; a saved number that is neither is
  // ignored.
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  storing_ = false;
  UpdateNextButton();
  // Steps from a record are kept, and the flag is cleared so that this happens once. In the other
  // case ShowHoleSteps replaces the checks with the default steps.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

// Checks are reduced to 0 or 1, the form in which steps are stored in the hole and the defaults.
SpotFacePageDefaults CSpotFace::ReadItems() const {
  const int16_t n = GetWindowNumber();
  SpotFacePageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kDepth);
  d.chamferSize = GetItemReal(n, kWidth);
  for (int i = 0; i < 4; ++i) d.steps[i] = TKGetItemValue(n, int16_t(kFirstStepCheck + i)) ? 1 : 0;
  d.lastChamferItem = LastEditedChamferItem();
  return d;
}

void CSpotFace::StoreHoleValues() {
  // Without a current hole nothing is written, and the defaults are not saved by this path either.
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const SpotFacePageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetDepth(d.depth);
  SetChamferSize(d.chamferSize);
  // The popup counts from 1, the angle table from 0.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(GetWindowNumber(), kChamferPopup) - 1));
  for (int i = 0; i < 4; ++i) SetStepWanted(kSteps[i], d.steps[i]);
  SaveValues();
}

void CSpotFace::SaveValues() {
  if (!HasWindow()) return;
  const SpotFacePageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// The hole's steps are renewed first and then copied to the checks, so the page shows what the
// hole holds.
void CSpotFace::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (int i = 0; i < 4; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), GetStepWanted(kSteps[i]) == 1, true);
  UpdateNextButton();
}

int16_t CSpotFace::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

int16_t CSpotFace::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  // The popup and the check button share the help of the other pages' own.
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  if (index == 18621) return 18223;
  if (index == 18623) return 18225;
  return index;
}

// Pictures are released before the page picture is added, so opening the page again does not add
// it to the earlier one.
void CSpotFace::Open() {
  DisposeItemPictures();
  AddItemPicture(kPicture, kPagePict);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

void CSpotFace::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  // Lower items belong to the base class, which has already handled them.
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  // A click flips the check and stops here; going on to ShowHoleSteps would rewrite the four
  // checks from the default steps.
  if (item >= kFirstStepCheck && item < kFirstStepCheck + 4) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
    UpdateNextButton();
    return;
  }
  if (item == kCheckButton) {
    CheckHole(false);
    return;
  }
  // The order matters: the hole must hold the new values before the steps are worked out from it.
  StoreHoleValues();
  ShowHoleSteps();
}
