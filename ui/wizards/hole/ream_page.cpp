/*
 * Runs the ream page, keeping its fields, the current hole and the saved defaults in step. The
 * constructor fills the items while storing_ blocks writes to the hole. After that an edit reaches
 * ItemHit, which adjusts dependent fields, stores the page through StoreHoleValues and has
 * ShowHoleSteps work out the step checks again. ReadItems is the one reader of the items, shared
 * by the store into the hole and the save of the defaults.
 */
#include "ui/wizards/hole/ream_page.h"

#include <cmath>
#include <cstdio>

#include "document/op_services.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "tools/keys/tool_info.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/drill_page.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

// Pairs of check item and step number. The step numbers have gaps, so item 10 is step 3 and cannot
// be found by subtracting 8.
constexpr int16_t kSteps[5][2] = {{8, 0}, {9, 1}, {10, 3}, {11, 5}, {12, 6}};
constexpr int16_t kOuter = 13, kWidth = 15, kReamDepth = 17, kFullDepth = 19, kPointDepth = 21, kDiameter = 23;
constexpr int16_t kPreDrill = 25, kTipPopup = 27, kTipText = 28, kChamferPopup = 29, kCheckButton = 31;
constexpr int16_t kFullRadio = 34, kPointRadio = 35, kPicture = 36;
constexpr int16_t kTitleText = 16, kTipNoteText = 38, kFullPict = 18455, kPointPict = 18555;
constexpr double kTol = 5e-5;

// A live field gets LiveItem as its callback. The three depth fields do not, so their handling in
// ItemHit is not started from there.
struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kOuter, 14, true},     {kWidth, 16, true},      {kReamDepth, 18, false},
                                 {kFullDepth, 20, false}, {kPointDepth, 22, false}, {kDiameter, 24, true},
                                 {kPreDrill, 26, true}};

// Passes the field's change to the dialog as an ItemHit with a made-up keyDown event, so typing
// takes the same path as other hits. A window without a dialog object is ignored.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

// The angle is matched as text: %g drops trailing zeros, so 118.0 looks for "118". Without a match
// the popup falls back to entry 1 and false is returned, which lets the caller report the angle.
bool ChooseAngle(int16_t window, int16_t item, double angle) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", angle);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(window, item, text, true, &found);
  TKSetPopUpValue(window, item, found ? entry : int16_t(1), false);
  return found;
}

}  // namespace

// The values are in inches and are rounded to metric ones on request. The step checks stay 0 here;
// defaults, the record or ShowHoleSteps set them later.
ReamPageDefaults ReamPageBuiltInDefaults(bool metric) {
  ReamPageDefaults d{};
  d.diameter = 0.25;
  d.depth = 0.75;
  d.chamferSize = 0.02;
  d.reamDepth = 0.7;
  d.preDrillDiameter = 0.234;
  if (metric)
    for (double* v : {&d.diameter, &d.depth, &d.chamferSize, &d.reamDepth, &d.preDrillDiameter}) {
      double x = *v;
      RoundMetricDefault(x);
      *v = x;
    }
  d.fullDiameter = 1;
  d.lastChamferItem = kOuter;
  d.lastDepthItem = kFullDepth;
  return d;
}

// Works from the values stored in the hole, not from the page's items, so StoreHoleValues must run
// first. A drill fits when its radius lies between the ream's radius less the most stock and less
// the least stock, within kTol. For a 0.25 ream with stock limits of 0.005 and 0.01, that is a
// radius of 0.115 to 0.12.
int32_t CReam::FindPreDrill() {
  const double half = GetDiameter() / 2, preLength = GetPreDrillLength(), tip = GetTipAngle();
  int32_t best = 0;
  for (int32_t t = 1; t <= 999; ++t) {
    if (GetToolStatus(t) != 2 || GetToolType(t) != 0 || GetMTlType(t) != 6) continue;
    const double r = GetMTlRad(t), length = GetMTlLen(t);
    const bool fits = half - HolePrefs::ReamStockLeast() > r - kTol && r > half - HolePrefs::ReamStockMost() - kTol &&
                      length > preLength && std::fabs(GetMTlTipAngle(t) - tip) <= kTol;
    // Among the fitting drills, the one whose length passes the pre-drill's least.
    if (fits && (best == 0 || length - preLength < GetMTlLen(best) - preLength)) best = t;
  }
  return best;
}

CReam::CReam() : CHoleDlog(kReamPageDialog, kReamPageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Keeps StoreHoleValues from writing half-filled items over the hole, should a set-up call reach
  // it.
  storing_ = true;
  TKInitButton(true, n, kCheckButton, 0);
  for (const auto& s : kSteps) TKInitCheck(true, GetStepWanted(s[1]) == 1, n, s[0], 0);
  TKInitRadio(true, 1, true, n, kFullRadio, 0);
  TKInitRadio(true, 1, false, n, kPointRadio, 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kTipAngleMenu, 1, n, kTipPopup, 0, true);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TextStyleBlock style;
  TKInitUserText(true, n, kTipText, MakeTextItemStyle(&style, GetWizardString0(kTipNoteText, nullptr)), 0);
  for (int16_t label : {30, 32, 33}) TKInitStaticText(true, n, label, 0);
  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  SetTipItems(kFullDepth, kPointDepth, kTipPopup);
  SetTipDiameterItem(kPreDrill);
  EnableFinish(false);
  SetUpLinkedItems();

  ReamPageDefaults rec = ReamPageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  // The record replaces the lengths and steps but not the two last-edited items, which still come
  // from the defaults.
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.depth = GetDepth();
    rec.chamferSize = GetChamferSize();
    rec.reamDepth = GetSecondDepth();
    rec.preDrillDiameter = GetSecondDiameter();
    rec.spot = GetStepWanted(0);
    rec.drill = GetStepWanted(1);
    rec.chamfer = GetStepWanted(3);
    rec.ream = GetStepWanted(5);
    rec.preDrill = GetStepWanted(6);
    rec.fullDiameter = GetDepthToFullDiameter();
  }
  // An angle missing from its popup is reported in the checker, unless it is zero or less. The
  // last argument of the report is true just for the first one, so a missing tip angle after a
  // missing chamfer angle passes false.
  if (CWizHole* hole = CurrentWizHole()) {
    bool reported = false;
    if (!ChooseAngle(n, kChamferPopup, hole->chamferAngle) && hole->chamferAngle > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      ReportAngleNotInList(0, hole->chamferAngle, true);
      RefreshChecker(kWizardCheckerWindow);
      reported = true;
    }
    const double tip = GetTipAngle();
    if (!ChooseAngle(n, kTipPopup, tip) && tip > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      ReportAngleNotInList(1, tip, !reported);
      RefreshChecker(kWizardCheckerWindow);
    }
  }
  const int16_t decimals = HolePageDecimals();
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kFullDepth, rec.depth, decimals);
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  SetItemRealPrec(n, kReamDepth, rec.reamDepth, decimals);
  SetItemRealPrec(n, kPreDrill, rec.preDrillDiameter, decimals);
  // The order must follow kSteps, which differs from the order of the fields in ReamPageDefaults.
  const int32_t checks[5] = {rec.spot, rec.drill, rec.chamfer, rec.ream, rec.preDrill};
  for (int i = 0; i < 5; ++i) TKSetItemValue(n, kSteps[i][0], checks[i] ? 1 : 0, false);
  TKSetRadio(n, rec.fullDiameter ? kFullRadio : kPointRadio);
  // Outer diameter and point depth are not saved but derived: a 0.25 ream with a 0.02 chamfer
  // shows 0.29. The point depth uses the selected tip angle, so the popup has to be set before
  // this.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  SetItemRealPrec(n, kPointDepth, PointDepth(rec.depth, rec.preDrillDiameter, SelectedTipAngle()), decimals);
  // The saved item numbers are checked before use, so an unknown value leaves the order as it was
  // set up.
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  if (TipOrder() && (rec.lastDepthItem == kFullDepth || rec.lastDepthItem == kPointDepth))
    TipOrder()->MoveToFront(rec.lastDepthItem);
  storing_ = false;
  ApplyTipGroupRule();
  UpdateNextButton();
  // A hole from a record keeps its own steps, and the flag is cleared so that they are taken over
  // once. Otherwise the default steps are worked out.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

// With depth to the point, the tip popup, its note and the point depth are disabled, and the
// full-depth item is made the recent one of the pair so that a disabled field does not lead.
void CReam::ApplyTipGroupRule() {
  const int16_t n = GetWindowNumber();
  const bool a = TKGetItemValue(n, kFullRadio) != 0;
  for (int16_t item : {kTipPopup, kTipText, kPointDepth}) TKEnableItem(n, item, a);
  if (!a && TipOrder()) MakeTipItemRecent(kFullDepth);
  SetItemPicture(kPicture, a ? kFullPict : kPointPict);
}

ReamPageDefaults CReam::ReadItems() const {
  const int16_t n = GetWindowNumber();
  ReamPageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kFullDepth);
  d.chamferSize = GetItemReal(n, kWidth);
  d.reamDepth = GetItemReal(n, kReamDepth);
  d.preDrillDiameter = GetItemReal(n, kPreDrill);
  d.spot = TKGetItemValue(n, 8) ? 1 : 0;
  d.drill = TKGetItemValue(n, 9) ? 1 : 0;
  d.chamfer = TKGetItemValue(n, 10) ? 1 : 0;
  d.ream = TKGetItemValue(n, 11) ? 1 : 0;
  d.preDrill = TKGetItemValue(n, 12) ? 1 : 0;
  d.fullDiameter = TKGetItemValue(n, kFullRadio) ? 1 : 0;
  d.lastChamferItem = LastEditedChamferItem();
  d.lastDepthItem = LastEditedTipItem();
  return d;
}

// Does nothing while the constructor fills the page or when there is no current hole. Each store
// also saves the page's defaults.
void CReam::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const ReamPageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetDepth(d.depth);
  SetChamferSize(d.chamferSize);
  SetSecondDepth(d.reamDepth);
  SetSecondDiameter(d.preDrillDiameter);
  // Popup entries count from 1 and the angle tables from 0, hence the subtraction here and for the
  // tip angle.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetTipAngle(TipAngleAt(TKGetPopUpValue(n, kTipPopup) - 1));
  SetPreDrillLength(GetItemReal(n, kPointDepth));
  SetDepthToFullDiameter(d.fullDiameter);
  const int32_t checks[5] = {d.spot, d.drill, d.chamfer, d.ream, d.preDrill};
  for (int i = 0; i < 5; ++i) SetStepWanted(kSteps[i][1], checks[i]);
  SaveValues();
}

void CReam::SaveValues() {
  if (!HasWindow()) return;
  const ReamPageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// DefaultSteps renews the hole's wanted steps, and the checks are then set from them, so ticks
// made by hand can be replaced after any edit that ends here.
void CReam::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (const auto& s : kSteps) TKSetItemValue(n, s[0], GetStepWanted(s[1]) == 1, true);
  UpdateNextButton();
}

int16_t CReam::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

// Five items share help texts with other pages: the base class's index is swapped when it is in
// the table and passed on unchanged otherwise.
int16_t CReam::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  static const int16_t kMap[][2] = {{18427, 18221}, {18429, 18223}, {18431, 18225}, {18434, 18228}, {18435, 18229}};
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  for (const auto& m : kMap)
    if (index == m[0]) return m[1];
  return index;
}

void CReam::Open() {
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

void CReam::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  // Items below 8 are left to the base class, and the page's state is not touched after them.
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  // Returns before the common ending, because ShowHoleSteps rewrites the five checks and could
  // undo the click.
  if (item >= 8 && item <= 12) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
    UpdateNextButton();
    return;
  }
  if (item == kCheckButton) {
    CheckHole(false);
    return;
  }
  if (item == kFullRadio || item == kPointRadio) {
    TKSetRadio(n, item);
    ApplyTipGroupRule();
    return;
  }
  if (item == kReamDepth) {
    // The pre-drill goes the preference's percentage deeper than the ream.
    StoreHoleValues();
    // With a ream depth of 0.7 and a preference of 10 percent, the full depth becomes 0.77. It is
    // made the recent item before the pair is refreshed, so that the point depth follows it.
    const double x = GetItemReal(n, kReamDepth);
    ShowLength(kFullDepth, x + x * HolePrefs::ReamPreDrillPercent() / 100);
    MakeTipItemRecent(kFullDepth);
    RefreshTipPair();
  } else if (item == kDiameter) {
    // The new diameter has to be in the hole before FindPreDrill reads it. When no drill fits, the
    // pre-drill field keeps its value.
    StoreHoleValues();
    if (const int32_t tool = FindPreDrill()) {
      ShowLength(kPreDrill, 2 * GetMTlRad(tool));
      ClickItem(kPreDrill);
    }
  }
  // Stores again, since the branches above may have changed other fields after their own store.
  StoreHoleValues();
  ShowHoleSteps();
}
