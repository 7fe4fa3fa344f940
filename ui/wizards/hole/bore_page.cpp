/*
 * Runs the bore page of the hole wizard, carrying values between the dialog items, the current
 * hole and the saved page defaults. The constructor fills the items from the defaults, or from the
 * hole when it came from a record, and holds storing_ set so that nothing is stored from
 * half-filled items. After that, a change goes through ItemHit, which updates dependent items,
 * stores all values into the hole and the defaults, and then shows the steps the hole now calls
 * for. Chamfer and tip values are linked pairs kept by the base class, so only one of each pair is
 * stored.
 */
#include "ui/wizards/hole/bore_page.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/drill_page.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kOuter = 8, kWidth = 10, kPointDepth = 12, kPreDrillDepth = 14, kDepth = 16, kDiameter = 18;
constexpr int16_t kPreHole = 20, kPicture = 22, kPassesPopup = 23, kChamferPopup = 25, kTipPopup = 27, kTipText = 28;
// The nine step checks take items 29 to 37, right up to the check button at 38; a tenth would
// collide with it.
constexpr int16_t kFirstStepCheck = 29, kCheckButton = 38;
constexpr int32_t kStepCount = 9;
// Maps a check's position to the hole's step number: the third check, item 31, stands for step 8.
constexpr int32_t kSteps[kStepCount] = {0, 1, 8, 9, 10, 11, 12, 13, 14};
// kTipNoteText is a wizard string number and has nothing to do with item 38, the check button.
constexpr int16_t kTitleText = 19, kTipNoteText = 38, kPagePict = 18650;

// A live item gets LiveItem as its callback; the others are set up without one.
struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kOuter, 9, true},          {kWidth, 11, true}, {kPointDepth, 13, false},
                                 {kPreDrillDepth, 15, false}, {kDepth, 17, false}, {kDiameter, 19, true},
                                 {kPreHole, 21, true}};

// Passes an edit on to the page's ItemHit as a key event, so it takes the same path as other hits.
// The page is found by window number because the callback is a plain function; with no dialog
// there, nothing happens.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

// The popup entry whose text is the angle; false when none is (the first entry is then chosen).
bool ChooseAngle(int16_t window, int16_t item, double angle) {
  // The match is by text, not by number: 82.0 is looked up as "82", and %g keeps six significant
  // digits.
  char text[32];
  std::snprintf(text, sizeof text, "%g", angle);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(window, item, text, true, &found);
  TKSetPopUpValue(window, item, found ? entry : int16_t(1), false);
  return found;
}

}  // namespace

// The pre-drill depth is 10 percent over the bore depth, 0.75 * 1.1 = 0.825. For metric, the five
// lengths are passed through RoundMetricDefault, while the steps stay zero in both cases.
BorePageDefaults BorePageBuiltInDefaults(bool metric) {
  BorePageDefaults d{};
  d.diameter = 1.25;
  d.depth = 0.75;
  d.chamferSize = 0.03;
  d.preHoleDiameter = 1.218;
  d.preDrillDepth = 0.825;
  if (metric)
    for (double* v : {&d.diameter, &d.depth, &d.chamferSize, &d.preHoleDiameter, &d.preDrillDepth}) {
      double x = *v;
      RoundMetricDefault(x);
      *v = x;
    }
  d.passes = 1;
  d.lastChamferItem = kOuter;
  d.lastDepthItem = kPreDrillDepth;
  return d;
}

CBore::CBore() : CHoleDlog(kBorePageDialog, kBorePageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Blocks StoreHoleValues until all items hold their values; otherwise a callback during setup
  // could overwrite the hole with unfinished ones.
  storing_ = true;
  TKInitButton(true, n, kCheckButton, 0);
  for (int i = 0; i < kStepCount; ++i)
    TKInitCheck(true, GetStepWanted(kSteps[i]) == 1, n, int16_t(kFirstStepCheck + i), 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kBorePassesMenu, 1, n, kPassesPopup, 0, true);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TKInitPopUp(true, kTipAngleMenu, 1, n, kTipPopup, 0, true);
  TextStyleBlock style;
  TKInitUserText(true, n, kTipText, MakeTextItemStyle(&style, GetWizardString0(kTipNoteText, nullptr)), 0);
  for (int16_t label : {24, 26}) TKInitStaticText(true, n, label, 0);
  // The pairs and the diameters they depend on are named before SetUpLinkedItems links them.
  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  SetTipItems(kPreDrillDepth, kPointDepth, kTipPopup);
  SetTipDiameterItem(kPreHole);
  EnableFinish(false);
  SetUpLinkedItems();

  // The built-in values go in first, so they stand wherever Load fills nothing in. Three decimals
  // on the page mean metric.
  BorePageDefaults rec = BorePageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  // A hole from a record overrides the defaults, except for the last-edited items, which still
  // come from them.
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.depth = GetDepth();
    rec.chamferSize = GetChamferSize();
    rec.preHoleDiameter = GetSecondDiameter();
    rec.preDrillDepth = GetSecondDepth();
    rec.passes = GetBorePasses();
    for (int i = 0; i < kStepCount; ++i) rec.steps[i] = GetStepWanted(kSteps[i]);
  }
  if (CWizHole* hole = CurrentWizHole()) {
    bool reported = false;
    // ChooseAngle stands first in the test so that the popup is set in every case. An angle of
    // zero or less falls back to the first entry without a report.
    if (!ChooseAngle(n, kChamferPopup, hole->chamferAngle) && hole->chamferAngle > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      ReportAngleNotInList(0, hole->chamferAngle, true);
      RefreshChecker(kWizardCheckerWindow);
      reported = true;
    }
    const double tip = GetTipAngle();
    if (!ChooseAngle(n, kTipPopup, tip) && tip > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      // The last argument is true only for the first report made here: if the chamfer angle was
      // reported already, the tip angle passes false.
      ReportAngleNotInList(1, tip, !reported);
      RefreshChecker(kWizardCheckerWindow);
    }
  }
  const int16_t decimals = HolePageDecimals();
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kDepth, rec.depth, decimals);
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  SetItemRealPrec(n, kPreHole, rec.preHoleDiameter, decimals);
  SetItemRealPrec(n, kPreDrillDepth, rec.preDrillDepth, decimals);
  TKSetPopUpValue(n, kPassesPopup, rec.passes, false);
  for (int i = 0; i < kStepCount; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), rec.steps[i] ? 1 : 0, false);
  // The outer diameter is not saved but worked out: 2 * 0.03 + 1.25 = 1.31 with the built-in inch
  // values.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  // Uses the tip angle chosen in the popup above, so this must come after ChooseAngle.
  SetItemRealPrec(n, kPointDepth, PointDepth(rec.preDrillDepth, rec.preHoleDiameter, SelectedTipAngle()), decimals);
  // The saved item is checked against the pair, so a value from elsewhere in the defaults cannot
  // enter the order.
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  if (TipOrder() && (rec.lastDepthItem == kPreDrillDepth || rec.lastDepthItem == kPointDepth))
    TipOrder()->MoveToFront(rec.lastDepthItem);
  storing_ = false;
  UpdateNextButton();
  // A recorded hole keeps its own steps, and the flag is cleared so they are taken over once;
  // otherwise the steps are worked out afresh.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

// Leaves out the outer diameter and the point depth, which follow from other items, and the two
// angles, which the defaults do not hold.
BorePageDefaults CBore::ReadItems() const {
  const int16_t n = GetWindowNumber();
  BorePageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kDepth);
  d.chamferSize = GetItemReal(n, kWidth);
  d.preHoleDiameter = GetItemReal(n, kPreHole);
  d.preDrillDepth = GetItemReal(n, kPreDrillDepth);
  for (int i = 0; i < kStepCount; ++i) d.steps[i] = TKGetItemValue(n, int16_t(kFirstStepCheck + i)) ? 1 : 0;
  d.passes = TKGetPopUpValue(n, kPassesPopup);
  d.lastChamferItem = LastEditedChamferItem();
  d.lastDepthItem = LastEditedTipItem();
  return d;
}

// Does nothing during construction, without a window or without a current hole. The angle popups
// count from 1 and the angle lists from 0, hence the - 1.
void CBore::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const BorePageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetDepth(d.depth);
  SetChamferSize(d.chamferSize);
  SetSecondDiameter(d.preHoleDiameter);
  SetBorePasses(d.passes);
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetTipAngle(TipAngleAt(TKGetPopUpValue(n, kTipPopup) - 1));
  SetSecondDepth(d.preDrillDepth);
  for (int i = 0; i < kStepCount; ++i) SetStepWanted(kSteps[i], d.steps[i]);
  SaveValues();
}

// Needs no current hole, unlike StoreHoleValues, which ends by calling it.
void CBore::SaveValues() {
  if (!HasWindow()) return;
  const BorePageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// DefaultSteps runs first and the checks then show its result, so earlier check settings may be
// replaced. Only a step value of exactly 1 shows as checked.
void CBore::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (int i = 0; i < kStepCount; ++i)
    TKSetItemValue(n, int16_t(kFirstStepCheck + i), GetStepWanted(kSteps[i]) == 1, true);
  UpdateNextButton();
}

int16_t CBore::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

// Replaces three of the base class's help indexes with this page's own and passes the rest
// through.
int16_t CBore::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  if (index == 18725) return 18223;
  if (index == 18727) return 18221;
  if (index == 18738) return 18225;
  return index;
}

void CBore::Open() {
  // Old pictures go first, so opening the page again does not add the picture twice.
  DisposeItemPictures();
  AddItemPicture(kPicture, kPagePict);
  // The range 0 to 32767 selects the whole text, so typing replaces it.
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

void CBore::ItemHit(int16_t item, EventRecord& event) {
  // The base class sees each hit first; items below 8 need nothing more from this page.
  CHoleDlog::ItemHit(item, event);
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  // Returns before ShowHoleSteps, whose DefaultSteps could undo the user's choice. The new setting
  // reaches the hole with the next StoreHoleValues.
  if (item >= kFirstStepCheck && item < kFirstStepCheck + kStepCount) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
    UpdateNextButton();
    return;
  }
  if (item == kCheckButton) {
    CheckHole(false);
    return;
  }
  if (item == kDepth) {
    // The pre-drill goes the preference's percentage deeper than the bore.
    const double x = GetItemReal(n, kDepth);
    // At 10 percent, a bore depth of 0.75 gives a pre-drill depth of 0.825.
    ShowLength(kPreDrillDepth, x + x * HolePrefs::BorePreDrillPercent() / 100);
    // Marked as the recent one before the refresh, so that the pair is brought into line from the
    // new pre-drill depth and not from the old point depth.
    MakeTipItemRecent(kPreDrillDepth);
    RefreshTipPair();
  } else if (item == kPassesPopup) {
    TKTrackPopUp(n, item, true, nullptr);
  }
  // Storing must come first, because ShowHoleSteps takes the steps from the hole and not from the
  // items.
  StoreHoleValues();
  ShowHoleSteps();
}
