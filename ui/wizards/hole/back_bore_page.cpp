/*
 * Keeps three places in step for one hole: the dialog items, the current hole and the page's saved
 * defaults. The constructor fills the items from built-in values, then the saved defaults and, for
 * a loaded hole, the hole itself. After that an edited length or pass count goes from ItemHit
 * through StoreHoleValues, which writes the hole and then the defaults, to ShowHoleSteps, which
 * reads the steps back. storing_ holds off the store while the constructor is still filling the
 * items.
 */
#include "ui/wizards/hole/back_bore_page.h"

#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kPreHole = 8, kThrough = 10, kDiameter = 12, kDepth = 14, kClearance = 16;
constexpr int16_t kPicture = 18, kPassesPopup = 19, kFirstStepCheck = 21, kCheckButton = 26;
// Entry i belongs to check 21 + i, so check 23 stands for step 15. The saved steps array uses the
// same order, so reordering this list would change what existing defaults mean.
constexpr int32_t kSteps[5] = {0, 1, 15, 16, 17};
constexpr int16_t kTitleText = 21, kPagePict = 18824;
constexpr int16_t kNumerics[][2] = {{kPreHole, 9}, {kThrough, 11}, {kDiameter, 13}, {kDepth, 15}, {kClearance, 17}};

double StockHeight() { return GetWPStockMax(1, 2) - GetWPStockMin(1, 2); }

}  // namespace

// The step flags stay 0 from the empty initialiser.
BackBorePageDefaults BackBorePageBuiltInDefaults(bool metric) {
  BackBorePageDefaults d{};
  d.diameter = 1.25;
  d.preHoleDiameter = 1.0;
  d.depth = 0.25;
  d.bottomClearance = 0.05;
  if (metric) {
    RoundMetricDefault(d.diameter);
    RoundMetricDefault(d.preHoleDiameter);
    RoundMetricDefault(d.depth);
    RoundMetricDefault(d.bottomClearance);
  }
  d.throughDepth = StockHeight();  // already in the part's units
  d.passes = 1;
  return d;
}

CBackBore::CBackBore() : CHoleDlog(kBackBorePageDialog, kBackBorePageWindow, 2, kTitleText) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // From here until the items are complete StoreHoleValues returns at once, so half-filled items
  // cannot reach the hole or the defaults.
  storing_ = true;
  TKInitButton(true, n, kCheckButton, 0);
  for (int i = 0; i < 5; ++i) TKInitCheck(true, GetStepWanted(kSteps[i]) == 1, n, int16_t(kFirstStepCheck + i), 0);
  for (const auto& x : kNumerics)
    TKInitNumericEditText(true, n, x[0], x[1], 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kBorePassesMenu, 1, n, kPassesPopup, 0, true);
  TKInitStaticText(true, n, 20, 0);
  EnableFinish(false);
  SetUpLinkedItems();

  // Three decimals are taken as the sign of a metric part. The built-in values go in first, so
  // whatever Load leaves untouched still has a usable value.
  BackBorePageDefaults rec = BackBorePageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.diameter = GetDiameter();
    rec.preHoleDiameter = GetSecondDiameter();
    rec.depth = GetDepth();
    rec.throughDepth = GetThroughDepth();
    rec.passes = GetBorePasses();
    for (int i = 0; i < 5; ++i) rec.steps[i] = GetStepWanted(kSteps[i]);
  }
  const int16_t decimals = HolePageDecimals();
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kPreHole, rec.preHoleDiameter, decimals);
  SetItemRealPrec(n, kDepth, rec.depth, decimals);
  SetItemRealPrec(n, kThrough, rec.throughDepth, decimals);
  // The bottom clearance is the hole's own once loaded, else the preference's.
  SetItemRealPrec(n, kClearance, fromRecord ? GetBottomClearance() : HolePrefs::BackBoreClearance(), decimals);
  TKSetPopUpValue(n, kPassesPopup, rec.passes, false);
  for (int i = 0; i < 5; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), rec.steps[i] ? 1 : 0, false);
  storing_ = false;
  UpdateNextButton();
  // A loaded hole keeps its own steps, and the flag is used up here. A new hole has its steps
  // worked out by ShowHoleSteps.
  if (fromRecord) SetFromRecord(0);
  else ShowHoleSteps();
}

BackBorePageDefaults CBackBore::ReadItems() const {
  const int16_t n = GetWindowNumber();
  BackBorePageDefaults d{};
  d.diameter = GetItemReal(n, kDiameter);
  d.preHoleDiameter = GetItemReal(n, kPreHole);
  d.depth = GetItemReal(n, kDepth);
  d.bottomClearance = GetItemReal(n, kClearance);
  d.throughDepth = GetItemReal(n, kThrough);
  for (int i = 0; i < 5; ++i) d.steps[i] = TKGetItemValue(n, int16_t(kFirstStepCheck + i)) ? 1 : 0;
  d.passes = TKGetPopUpValue(n, kPassesPopup);
  return d;
}

// Does nothing without a current hole, so the defaults are not saved through this path either.
void CBackBore::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const BackBorePageDefaults d = ReadItems();
  SetDiameter(d.diameter);
  SetSecondDiameter(d.preHoleDiameter);
  SetDepth(d.depth);
  SetBottomClearance(d.bottomClearance);
  SetBorePasses(d.passes);
  SetThroughDepth(d.throughDepth);
  for (int i = 0; i < 5; ++i) SetStepWanted(kSteps[i], d.steps[i]);
  SaveValues();
}

void CBackBore::SaveValues() {
  if (!HasWindow()) return;
  const BackBorePageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// DefaultSteps runs before the checks are read, so they show what it left in the hole. A step
// counts as wanted just when its value is exactly 1.
void CBackBore::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (int i = 0; i < 5; ++i) TKSetItemValue(n, int16_t(kFirstStepCheck + i), GetStepWanted(kSteps[i]) == 1, true);
  UpdateNextButton();
}

int16_t CBackBore::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

int16_t CBackBore::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  return index == 18926 ? int16_t(18225) : index;
}

// The picture table is emptied first because AddItemPicture appends, and opening the page again
// would otherwise add a second entry.
void CBackBore::Open() {
  DisposeItemPictures();
  AddItemPicture(kPicture, kPagePict);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kPreHole, 0, 32767);
  Show();
}

void CBackBore::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  // A step check returns before ShowHoleSteps, which would run DefaultSteps and set all five
  // checks again from the hole.
  if (item >= kFirstStepCheck && item < kFirstStepCheck + 5) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
    UpdateNextButton();
    return;
  }
  if (item == kCheckButton) {
    CheckHole(false);
    return;
  }
  // The popup is tracked before the store, so the store reads the new pass count.
  if (item == kPassesPopup) TKTrackPopUp(n, item, true, nullptr);
  StoreHoleValues();
  ShowHoleSteps();
}
