/*
 * Fills the through-bore page from a loaded hole or from saved defaults, and writes edits back
 * into the current wizard hole. The constructor sets up the items and places the values while
 * storing_ blocks StoreHoleValues. After that an edit runs through ItemHit to StoreHoleValues,
 * which copies the items into the hole and saves them as defaults, and then to ShowHoleSteps,
 * which ticks the checks from the hole's wanted steps. Both the store and the save take their
 * values from ReadItems, so a new field of the defaults must be read there.
 */
#include "ui/wizards/hole/bore_thru_page.h"

#include <cstdio>

#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kOuter = 8, kWidth = 10, kThrough = 12, kPreHole = 14, kDiameter = 16, kClearance = 18;
constexpr int16_t kPicture = 20, kChamferPopup = 21, kPassesPopup = 23, kFirstStepCheck = 25, kCheckButton = 34;
constexpr int32_t kStepCount = 9;
// Maps the check at position i, item 25 + i, to a hole step: position 2 is item 27 and step 8. The
// saved steps array uses the same positions, so reordering this table changes the meaning of saved
// defaults.
constexpr int32_t kSteps[kStepCount] = {0, 1, 8, 9, 10, 11, 12, 13, 14};
constexpr int16_t kTitleText = 20, kPagePict = 18682;

struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kOuter, 9, true},     {kWidth, 11, true},    {kThrough, 13, false},
                                 {kPreHole, 15, true},  {kDiameter, 17, true}, {kClearance, 19, false}};

// Callback of the live number items. It finds the page by window number and passes the item on as
// a key press, so typing takes the same path as other hits; a window without a dialog is ignored.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

double StockHeight() { return GetWPStockMax(1, 2) - GetWPStockMin(1, 2); }

}  // namespace

BoreThruPageDefaults BoreThruPageBuiltInDefaults(bool metric) {
  BoreThruPageDefaults d{};
  d.diameter = 1.25;
  d.chamferSize = 0.03;
  d.preHoleDiameter = 1.218;
  if (metric) {
    RoundMetricDefault(d.diameter);
    RoundMetricDefault(d.chamferSize);
    RoundMetricDefault(d.preHoleDiameter);
  }
  d.throughDepth = StockHeight();  // already in the part's units
  d.passes = 1;
  d.lastChamferItem = kOuter;
  return d;
}

CBoreThru::CBoreThru() : CHoleDlog(kBoreThruPageDialog, kBoreThruPageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Blocks StoreHoleValues until the items are filled, so that half-set items cannot overwrite the
  // hole or the saved defaults.
  storing_ = true;
  TKInitButton(true, n, kCheckButton, 0);
  for (int i = 0; i < kStepCount; ++i)
    TKInitCheck(true, GetStepWanted(kSteps[i]) == 1, n, int16_t(kFirstStepCheck + i), 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TKInitPopUp(true, kBorePassesMenu, 1, n, kPassesPopup, 0, true);
  for (int16_t label : {22, 24}) TKInitStaticText(true, n, label, 0);
  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  EnableFinish(false);
  SetUpLinkedItems();

  // Later sources overwrite earlier ones: built-in values, then saved defaults, then the hole
  // itself when it comes from a record. The last edited chamfer item is not taken from the hole
  // and stays as the defaults left it.
  BoreThruPageDefaults rec = BoreThruPageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.chamferSize = GetChamferSize();
    rec.preHoleDiameter = GetSecondDiameter();
    rec.throughDepth = GetThroughDepth();
    rec.passes = GetBorePasses();
    for (int i = 0; i < kStepCount; ++i) rec.steps[i] = GetStepWanted(kSteps[i]);
  }
  if (CWizHole* hole = CurrentWizHole()) {
    char text[32];
    // The angle is looked up by its text, so 45.0 searches for "45". An angle that is not found
    // selects entry 1 and, when above zero, is reported in the checker.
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
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  SetItemRealPrec(n, kPreHole, rec.preHoleDiameter, decimals);
  SetItemRealPrec(n, kThrough, rec.throughDepth, decimals);
  // The bottom clearance is the hole's own once loaded, else the preference's.
  SetItemRealPrec(n, kClearance, fromRecord ? GetBottomClearance() : HolePrefs::BoreThruClearance(), decimals);
  TKSetPopUpValue(n, kPassesPopup, rec.passes, false);
  for (int i = 0; i < kStepCount; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), rec.steps[i] ? 1 : 0, false);
  // Derived, because the defaults hold only the width: with the inch defaults 2 * 0.03 + 1.25
  // gives 1.31.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  storing_ = false;
  UpdateNextButton();
  // A loaded hole keeps the steps it came with, and the flag is cleared once they are shown.
  // Otherwise ShowHoleSteps replaces the ticks with the default steps.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

BoreThruPageDefaults CBoreThru::ReadItems() const {
  const int16_t n = GetWindowNumber();
  BoreThruPageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.chamferSize = GetItemReal(n, kWidth);
  d.preHoleDiameter = GetItemReal(n, kPreHole);
  d.throughDepth = GetItemReal(n, kThrough);
  for (int i = 0; i < kStepCount; ++i) d.steps[i] = TKGetItemValue(n, int16_t(kFirstStepCheck + i)) ? 1 : 0;
  d.passes = TKGetPopUpValue(n, kPassesPopup);
  d.lastChamferItem = LastEditedChamferItem();
  return d;
}

void CBoreThru::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const BoreThruPageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetChamferSize(d.chamferSize);
  SetSecondDiameter(d.preHoleDiameter);
  SetBottomClearance(GetItemReal(n, kClearance));
  SetBorePasses(d.passes);
  // Popup entries count from 1 and the angle list from 0, so entry 1 reads index 0.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetThroughDepth(d.throughDepth);
  for (int i = 0; i < kStepCount; ++i) SetStepWanted(kSteps[i], d.steps[i]);
  SaveValues();
}

void CBoreThru::SaveValues() {
  if (!HasWindow()) return;
  const BoreThruPageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

void CBoreThru::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  // Must run before the checks are set, because the loop below shows the wanted flags as they
  // stand after it.
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (int i = 0; i < kStepCount; ++i)
    TKSetItemValue(n, int16_t(kFirstStepCheck + i), GetStepWanted(kSteps[i]) == 1, true);
  UpdateNextButton();
}

int16_t CBoreThru::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

int16_t CBoreThru::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  if (index == 18821) return 18223;
  if (index == 18834) return 18225;
  return index;
}

void CBoreThru::Open() {
  DisposeItemPictures();
  AddItemPicture(kPicture, kPagePict);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

void CBoreThru::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  // A step check only flips its own tick. Going on to ShowHoleSteps would run DefaultSteps and
  // rewrite all nine checks.
  if (item >= kFirstStepCheck && item < kFirstStepCheck + kStepCount) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
    UpdateNextButton();
    return;
  }
  if (item == kCheckButton) {
    CheckHole(false);
    return;
  }
  if (item == kPassesPopup) TKTrackPopUp(n, item, true, nullptr);
  StoreHoleValues();
  ShowHoleSteps();
}
