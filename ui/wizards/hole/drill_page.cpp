/*
 * Runs the drill page: it loads the hole's values into the items, keeps the depth items in step
 * with the radio pair, and stores edits back. The constructor fills everything while storing_ is
 * set, then applies the radio rule and shows the steps. Later edits go from ItemHit to
 * StoreHoleValues, which updates the hole and the saved defaults, and on to ShowHoleSteps, which
 * resets the checks from the default steps. Checks and radio buttons change only the page when
 * hit; their state reaches the hole with the next store.
 */
#include "ui/wizards/hole/drill_page.h"

#include <cstdio>
#include <cstring>

#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "tools/part/tool_table.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kSpotCheck = 8, kDrillCheck = 9, kChamferCheck = 10;
constexpr int16_t kOuter = 11, kWidth = 13, kFullDepth = 15, kPointDepth = 17, kDiameter = 19;
constexpr int16_t kTipPopup = 21, kTipText = 22, kChamferPopup = 23, kCheckButton = 25;
constexpr int16_t kFullRadio = 28, kPointRadio = 29, kPicture = 30;
constexpr int16_t kTitleText = 14, kTipNoteText = 38;
constexpr int16_t kFullPict = 18419, kPointPict = 18519;

struct Numeric {
  int16_t item, unit;
  bool live;
};
// The second number is the item's unit label, here always the item number plus one. Live items
// report changes through LiveItem; the two depths do not.
constexpr Numeric kNumerics[] = {{kOuter, 12, true}, {kWidth, 14, true}, {kFullDepth, 16, false},
                                 {kPointDepth, 18, false}, {kDiameter, 20, true}};

// Every change of a live item goes to the page at once.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

bool MetricPart() { return HolePageDecimals() == 3; }

// Selects the entry whose text equals the value printed with %g, so 118.0 matches "118". Without a
// match it selects entry 1 and leaves found false for the caller to report; found must not be
// null.
void ChoosePopupByText(int16_t window, int16_t item, double value, bool* found) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  const int16_t entry = TKFindPopUpEntry(window, item, text, true, found);
  TKSetPopUpValue(window, item, *found ? entry : int16_t(1), false);
}

}  // namespace

TextStyleBlock* MakeTextItemStyle(TextStyleBlock* block, const char* text) {
  std::memset(block, 0, sizeof *block);
  const size_t n = std::min<size_t>(text ? std::strlen(text) : 0, 255);
  // The text is stored with its length in byte 0 and the characters after it. One byte can count
  // no further than 255, so longer text is cut there, and null text gives length 0.
  block->text[0] = uint8_t(n);
  if (n) std::memcpy(block->text + 1, text, n);
  block->font = 0;
  block->size = 12;
  block->style = 1;
  return block;
}

// Starts from a zeroed record, so the three step flags are off and the unused field has a fixed
// value when saved.
DrillPageDefaults DrillPageBuiltInDefaults(bool metric) {
  DrillPageDefaults d{};
  d.diameter = 0.25;
  d.depth = 1.0;
  d.chamferSize = 0.02;
  d.fullDiameter = 1;
  d.lastChamferItem = kOuter;
  d.lastDepthItem = kFullDepth;
  if (metric) {
    RoundMetricDefault(d.diameter);
    RoundMetricDefault(d.depth);
    RoundMetricDefault(d.chamferSize);
  }
  return d;
}

CDrill::CDrill() : CHoleDlog(kDrillPageDialog, kDrillPageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  storing_ = true;  // nothing is stored into the hole while the page fills itself
  TKInitButton(true, n, kCheckButton, 0);
  // The page's three checks stand for steps 0, 1 and 3, not three numbers in a row; ReadItems,
  // StoreHoleValues and ShowHoleSteps rely on the same pairing.
  TKInitCheck(true, GetStepWanted(0) == 1, n, kSpotCheck, 0);
  TKInitCheck(true, GetStepWanted(1) == 1, n, kDrillCheck, 0);
  TKInitCheck(true, GetStepWanted(3) == 1, n, kChamferCheck, 0);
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
  for (int16_t label : {24, 26, 27}) TKInitStaticText(true, n, label, 0);

  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  SetTipItems(kFullDepth, kPointDepth, kTipPopup);
  SetTipDiameterItem(kDiameter);
  EnableFinish(false);
  SetUpLinkedItems();

  // Built-in values are overwritten by saved defaults, and those by the hole when it comes from a
  // record. The last edited items are not part of the hole, so they keep the value from the
  // defaults.
  DrillPageDefaults rec = DrillPageBuiltInDefaults(MetricPart());
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.depth = GetDepth();
    rec.chamferSize = GetChamferSize();
    rec.spot = GetStepWanted(0);
    rec.drill = GetStepWanted(1);
    rec.chamfer = GetStepWanted(3);
    rec.fullDiameter = GetDepthToFullDiameter();
  }

  // The stored angles, when the lists no longer offer them, are reported once each.
  if (CWizHole* hole = CurrentWizHole()) {
    bool found = true, reported = false;
    ChoosePopupByText(n, kChamferPopup, hole->chamferAngle, &found);
    if (!found && hole->chamferAngle > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      ReportAngleNotInList(0, hole->chamferAngle, true);
      RefreshChecker(kWizardCheckerWindow);
      reported = true;
    }
    const double tip = GetTipAngle();
    ChoosePopupByText(n, kTipPopup, tip, &found);
    if (!found && tip > 0) {
      OpenChecker(kWizardCheckerWindow, true);
      // The last argument asks for the heading line, which is wanted only if the chamfer angle has
      // not already printed it.
      ReportAngleNotInList(1, tip, !reported);
      RefreshChecker(kWizardCheckerWindow);
    }
  }

  const int16_t decimals = HolePageDecimals();
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kFullDepth, rec.depth, decimals);
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  TKSetItemValue(n, kSpotCheck, rec.spot ? 1 : 0, false);
  TKSetItemValue(n, kDrillCheck, rec.drill ? 1 : 0, false);
  TKSetItemValue(n, kChamferCheck, rec.chamfer ? 1 : 0, false);
  TKSetRadio(n, rec.fullDiameter ? kFullRadio : kPointRadio);

  // The outer diameter and the point depth are derived, not saved. With the inch defaults the
  // outer diameter is 2 * 0.02 + 0.25 = 0.29. The point depth uses the selected tip angle, so the
  // tip popup has to be set before this.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  SetItemRealPrec(n, kPointDepth, PointDepth(rec.depth, rec.diameter, SelectedTipAngle()), decimals);
  // Saved item numbers are accepted only if they name one of the linked items; anything else
  // leaves the order unchanged.
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  if (TipOrder() && (rec.lastDepthItem == kFullDepth || rec.lastDepthItem == kPointDepth))
    TipOrder()->MoveToFront(rec.lastDepthItem);

  storing_ = false;
  ApplyTipGroupRule();
  UpdateNextButton();
  // A loaded hole keeps its own steps; for a new one the ticks set above are replaced by the
  // default steps.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

// With the full-diameter radio on, the tip popup, its text and the point depth can be used. With
// it off they are disabled, and the full depth is made the recent depth item, so a disabled item
// does not stay the last one edited.
void CDrill::ApplyTipGroupRule() {
  const int16_t n = GetWindowNumber();
  const bool a = TKGetItemValue(n, kFullRadio) != 0;
  for (int16_t item : {kTipPopup, kTipText, kPointDepth}) TKEnableItem(n, item, a);
  if (!a && TipOrder()) MakeTipItemRecent(kFullDepth);
  SetItemPicture(kPicture, a ? kFullPict : kPointPict);
}

DrillPageDefaults CDrill::ReadItems() const {
  const int16_t n = GetWindowNumber();
  DrillPageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kFullDepth);
  d.chamferSize = GetItemReal(n, kWidth);
  d.spot = TKGetItemValue(n, kSpotCheck) ? 1 : 0;
  d.drill = TKGetItemValue(n, kDrillCheck) ? 1 : 0;
  d.chamfer = TKGetItemValue(n, kChamferCheck) ? 1 : 0;
  d.fullDiameter = TKGetItemValue(n, kFullRadio) ? 1 : 0;
  d.lastChamferItem = LastEditedChamferItem();
  d.lastDepthItem = LastEditedTipItem();
  return d;
}

// Does nothing while the constructor fills the page, without a window, or without a current hole.
// Otherwise it copies the items into the hole and saves the same values as defaults.
void CDrill::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const DrillPageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetDepth(d.depth);
  SetChamferSize(d.chamferSize);
  // Popup entries count from 1 while the angle lists count from 0. If a list is empty the lookup
  // returns its fallback, 45 for the chamfer and 118 for the tip.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetTipAngle(TipAngleAt(TKGetPopUpValue(n, kTipPopup) - 1));
  SetDepthToFullDiameter(d.fullDiameter);
  SetStepWanted(0, d.spot);
  SetStepWanted(1, d.drill);
  SetStepWanted(3, d.chamfer);
  SaveValues();
}

void CDrill::SaveValues() {
  if (!HasWindow()) return;
  const DrillPageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

void CDrill::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  // Comes before the reads below, so the checks show the wanted flags it leaves behind.
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  TKSetItemValue(n, kSpotCheck, GetStepWanted(0) == 1, true);
  TKSetItemValue(n, kDrillCheck, GetStepWanted(1) == 1, true);
  TKSetItemValue(n, kChamferCheck, GetStepWanted(3) == 1, true);
  UpdateNextButton();
}

int16_t CDrill::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

void CDrill::Open() {
  // The range 0 to 32767 selects the whole text, so the first key typed replaces it.
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

void CDrill::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  switch (item) {
    case kSpotCheck: case kDrillCheck: case kChamferCheck:
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      UpdateNextButton();
      // Returns before ShowHoleSteps, which would run DefaultSteps and rewrite the tick just
      // flipped.
      return;
    case kCheckButton: CheckHole(false); return;
    case kFullRadio: case kPointRadio:
      TKSetRadio(n, item);
      ApplyTipGroupRule();
      return;
    case kChamferPopup: return;
    default:
      // The hole must hold the new values before ShowHoleSteps runs DefaultSteps on it.
      StoreHoleValues();
      ShowHoleSteps();
      return;
  }
}
