/*
 * Runs the wizard page for a tapped hole and keeps its dialog items, the thread table behind the
 * size popup and the current hole in step. The constructor loads the table, builds the items and
 * fills them from the defaults or a recorded hole. After that ItemHit drives the page: choosing a
 * size copies its row into the fields, and values that fit no row bring up an extra custom row.
 * Where values are passed on, StoreHoleValues runs before ShowHoleSteps. The flag custom_ tells
 * the row arithmetic whether the last table row is the extra one.
 */
#include "ui/wizards/hole/tap_page.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/plane_geom.h"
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
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kSizePopup = 8, kSizeText = 9, kPitch = 10, kMetricLabel = 12, kInchLabel = 35;
// Pairs of check item and step index, in the order spot, drill, chamfer, tap. The step indexes
// skip 2, so item 15 stands for step 3; the arrays called checks below must keep this same order.
constexpr int16_t kSteps[4][2] = {{13, 0}, {14, 1}, {15, 3}, {16, 4}};
constexpr int16_t kTapCheck = 16, kRigidCheck = 17;
constexpr int16_t kMajor = 18, kChamfer = 20, kThreadDepth = 22, kFullDepth = 24, kPointDepth = 26, kDiameter = 28;
constexpr int16_t kTipPopup = 30, kTipText = 31, kChamferPopup = 32, kTableButton = 34, kCheckButton = 36;
constexpr int16_t kFullRadio = 39, kPointRadio = 40, kPicture = 41;
// These are wizard text indexes, not dialog items, though the numbers overlap: 39 is the size
// label text here and the full-diameter radio as an item.
constexpr int16_t kTitleText = 15, kSizeLabelText = 39, kTipNoteText = 38;
constexpr int16_t kFullPict = 18229, kPointPict = 18329;
// With kTol a major diameter of 6.00004 still matches a row of 6, while 6.0001 does not. The
// tighter kDepthTol is for the depth comparison alone.
constexpr double kTol = 5e-5, kDepthTol = 2.6e-7;

// Fields marked live get LiveItem as their callback; the others reach the page through ordinary
// item hits.
struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kPitch, 11, false},      {kMajor, 19, false},      {kChamfer, 21, true},
                                 {kThreadDepth, 23, false}, {kFullDepth, 25, false}, {kPointDepth, 27, false},
                                 {kDiameter, 29, true}};

// Hands the edit to the page as if it were a key press in the item. For the two live fields
// ItemHit then ends in its default case, which stores the hole values and refreshes the steps. If
// the window has no dialog object the call does nothing.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

// Looks the angle up by its text, so %g matters: 45.0 becomes "45" and 82.5 stays "82.5", without
// trailing zeros. If the list has no such entry, the first one is selected and false tells the
// caller to report it.
bool ChooseAngle(int16_t window, int16_t item, double angle) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", angle);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(window, item, text, true, &found);
  TKSetPopUpValue(window, item, found ? entry : int16_t(1), false);
  return found;
}

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

bool AutomaticWithTools() {
  const AutoWizOptions o = GetAutoWizOptions();
  return o.automatic != 0 && o.createTools != 0;
}

}  // namespace

TapPageDefaults TapPageBuiltInDefaults(bool metric) {
  TapPageDefaults d{};
  if (metric) {
    d = TapPageDefaults{6, 5, 13.5, 0.35, 1, 13, 0, 0, 0, 1, 0, 0, kFullDepth};
  } else {
    d = TapPageDefaults{0.25, 0.201, 0.55, 0.025, 20, 0.5, 0, 0, 0, 1, 0, 0, kFullDepth};
  }
  return d;
}

CWizDlog* MakeTapPage() { return new CTap; }

// The table is loaded before the window test because the popup is filled from it later; without a
// window the page keeps just the table, which the destructor frees.
CTap::CTap() : CHoleDlog(kTapPageDialog, kTapPageWindow, 2, kTitleText) {
  LoadThreadTable();
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Stays set until the fields hold their final values. StoreHoleValues returns at once while it
  // is set, so a half-filled page can't overwrite the hole.
  storing_ = true;
  TKInitButton(true, n, kTableButton, 0);
  TKInitButton(true, n, kCheckButton, 0);
  for (const auto& s : kSteps) TKInitCheck(true, GetStepWanted(s[1]) == 1, n, s[0], 0);
  TKInitCheck(true, GetRigidTap() != 0, n, kRigidCheck, 0);
  TKInitRadio(true, 1, true, n, kFullRadio, 0);
  TKInitRadio(true, 1, false, n, kPointRadio, 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kTableSizesMenu, 1, n, kSizePopup, 0, true);
  TKInitPopUp(true, kTipAngleMenu, 1, n, kTipPopup, 0, true);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TextStyleBlock style;
  TKInitUserText(true, n, kSizeText, MakeTextItemStyle(&style, GetWizardString0(kSizeLabelText, nullptr)), 0);
  TKInitUserText(true, n, kTipText, MakeTextItemStyle(&style, GetWizardString0(kTipNoteText, nullptr)), 0);
  for (int16_t label : {kMetricLabel, kInchLabel, int16_t(33), int16_t(37), int16_t(38)}) TKInitStaticText(true, n, label, 0);
  const bool metric = HolePageDecimals() == 3;
  TKSetItemVisible(n, kMetricLabel, metric);
  TKSetItemVisible(n, kInchLabel, !metric);
  SetChamferItems(-1, -1, kChamferPopup);
  SetTipItems(kFullDepth, kPointDepth, kTipPopup);
  SetTipDiameterItem(kDiameter);
  FillThreadPopup();
  EnableFinish(false);
  SetUpLinkedItems();

  // Values are layered: built-in ones first, then the saved defaults, then the hole's own if it
  // comes from a record. The last edited depth item has no counterpart in the hole, so it keeps
  // its value from the defaults.
  TapPageDefaults rec = TapPageBuiltInDefaults(metric);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.majorDiameter = GetMajorDiameter();
    rec.drillDiameter = GetDiameter();
    rec.depth = GetDepth();
    rec.chamferSize = GetChamferSize();
    rec.pitch = GetPitch();
    rec.threadDepth = GetSecondDepth();
    rec.spot = GetStepWanted(0);
    rec.drill = GetStepWanted(1);
    rec.chamfer = GetStepWanted(3);
    rec.tap = GetStepWanted(4);
    rec.rigid = GetRigidTap();
    rec.fullDiameter = GetDepthToFullDiameter();
  }
  // An angle missing from its popup is reported in the checker, but one of zero or less counts as
  // not given. The variable reported makes the last argument true for just the first report, even
  // when both angles are missing.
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
  SetItemRealPrec(n, kMajor, rec.majorDiameter, decimals);
  SetItemRealPrec(n, kDiameter, rec.drillDiameter, decimals);
  SetItemRealPrec(n, kFullDepth, rec.depth, decimals);
  SetItemRealPrec(n, kChamfer, rec.chamferSize, decimals);
  SetItemRealPrec(n, kPitch, rec.pitch, decimals);
  SetItemRealPrec(n, kThreadDepth, rec.threadDepth, decimals);
  const int32_t checks[4] = {rec.spot, rec.drill, rec.chamfer, rec.tap};
  for (int i = 0; i < 4; ++i) TKSetItemValue(n, kSteps[i][0], checks[i] ? 1 : 0, false);
  TKSetItemValue(n, kRigidCheck, rec.rigid ? 1 : 0, false);
  TKSetRadio(n, rec.fullDiameter ? kFullRadio : kPointRadio);
  char size[64] = "";
  GetSizeName(size);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(n, kSizePopup, size, true, &found);
  TKSetPopUpValue(n, kSizePopup, found ? entry : int16_t(1), false);
  // The depth to the point is not in the defaults record. It is derived here, after the tip popup
  // has been set, since SelectedTipAngle depends on it.
  SetItemRealPrec(n, kPointDepth, PointDepth(rec.depth, rec.drillDiameter, SelectedTipAngle()), decimals);
  // The saved item number is used only if it names one of the two depth fields; another value
  // leaves the order as it is.
  if (TipOrder() && (rec.lastDepthItem == kFullDepth || rec.lastDepthItem == kPointDepth))
    TipOrder()->MoveToFront(rec.lastDepthItem);
  // From here on the page may store. The rules run after the checks and radios are set because
  // they read them back, and the row search comes last because it compares the filled fields.
  storing_ = false;
  ApplyRigidRule();
  ApplyTipGroupRule();
  UpdateNextButton();
  if (fromRecord) SetFromRecord(0);
  SelectMatchingRow();
}

CTap::~CTap() {
  if (table_) {
    DestroyHoleTable(table_);
    delete table_;
  }
}

// Replaces the table as a whole, so row numbers taken earlier no longer hold. A custom row is lost
// with the old table while custom_ stays set, which HoleTablesChanged uses to put it back. Without
// a table folder the sizes of the other units are left out.
void CTap::LoadThreadTable() {
  if (table_) {
    DestroyHoleTable(table_);
    delete table_;
  }
  table_ = new HoleTable;
  const bool inch = PartUnitsInches();
  char own[16], other[16];
  MakeHoleTable(table_, kThreadTable, inch ? 1 : 0, HoleTableFileName(kThreadTable, inch, own));
  LoadHoleTable(table_);
  const std::string folder = HoleTableFolder();
  if (!folder.empty())
    MergeConvertedHoleTable(table_, !inch, (folder + HoleTableFileName(kThreadTable, !inch, other)).c_str());
}

void CTap::FillThreadPopup() {
  const int16_t n = GetWindowNumber();
  if (!table_ || table_->count == 0) {
    TKAppendPopUpItem(n, kSizePopup, GetWizardString0(kNoSizesText, nullptr));
    return;
  }
  // Entries are added in row order, so row r is popup entry r + 1. SelectMatchingRow depends on
  // this.
  for (int16_t r = 0; r < table_->count; ++r) {
    char name[16];
    TKAppendPopUpItem(n, kSizePopup, GetHoleTableName(table_, r, name));
  }
}

// Remembers the selection by its text, since positions can shift when rows come or go. If the text
// is gone, the first entry is selected.
void CTap::RebuildThreadPopup() {
  const int16_t n = GetWindowNumber();
  char remembered[256] = "";
  TKGetPopUpEntryTextC(n, kSizePopup, remembered);
  TKDisposePopUp(n, kSizePopup);
  TKInitPopUp(true, kTableSizesMenu, 1, n, kSizePopup, 0, true);
  FillThreadPopup();
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(n, kSizePopup, remembered, true, &found);
  TKSetPopUpValue(n, kSizePopup, found ? entry : int16_t(1), true);
}

int16_t CTap::SelectedRow() const {
  char text[256] = "";
  TKGetPopUpEntryTextC(GetWindowNumber(), kSizePopup, text);
  return FindHoleTableRow(table_, text);
}

// Tells whether the fields have moved away from a row. The custom row counts as different: with 21
// rows and custom_ at 1, that is row 20. Column 4 is what the full depth adds to the thread depth,
// so a thread depth of 13 and a value of 0.5 match a full depth of 13.5. Row -1 counts as not
// different.
bool CTap::RowDiffers(int16_t r) const {
  if (r == -1 || !table_) return false;
  if (r == table_->count - custom_) return true;
  const int16_t n = GetWindowNumber();
  return !(Near(GetItemReal(n, kMajor), GetHoleTableValue(table_, r, 0), kTol) &&
           Near(GetItemReal(n, kPitch), GetHoleTableValue(table_, r, 1), kTol) &&
           Near(GetItemReal(n, kDiameter), GetHoleTableValue(table_, r, 2), kTol) &&
           Near(GetItemReal(n, kChamfer), GetHoleTableValue(table_, r, 3), kTol) &&
           Near(GetItemReal(n, kFullDepth), GetItemReal(n, kThreadDepth) + GetHoleTableValue(table_, r, 4), kDepthTol));
}

int16_t CTap::FindMatchingRow(bool* notFound) const {
  *notFound = false;
  if (!table_) return -1;
  // The selected row is tried first, so the choice stays put when several rows hold the same
  // values. An unknown selection gives -1, which comes back unchanged and makes SelectMatchingRow
  // leave the popup alone.
  const int16_t r = SelectedRow();
  if (!RowDiffers(r)) return r;
  const int16_t n = GetWindowNumber();
  const bool automatic = AutomaticWithTools();
  for (int16_t i = 0; i < table_->count - custom_; ++i) {
    // When tools are made automatically, the major and tap drill diameters are enough for a match;
    // otherwise all five columns must agree.
    const bool matches = automatic ? Near(GetItemReal(n, kMajor), GetHoleTableValue(table_, i, 0), kTol) &&
                                         Near(GetItemReal(n, kDiameter), GetHoleTableValue(table_, i, 2), kTol)
                                   : !RowDiffers(i);
    if (matches) return i;
  }
  *notFound = true;
  return int16_t(table_->count - custom_);
}

void CTap::SelectMatchingRow() {
  if (!HasWindow() || !table_) return;
  bool notFound = false;
  int16_t r = FindMatchingRow(&notFound);
  if (notFound) {
    AddCustomRow();
    r = int16_t(table_->count - 1);
  } else {
    DropCustomRow(true);
  }
  // Popup entries count from 1, and the upper limit keeps r + 1 within int16_t, whose largest
  // value is 32767.
  if (r >= 0 && r <= 32766) TKSetPopUpValue(GetWindowNumber(), kSizePopup, int16_t(r + 1), true);
}

// Writes the name just past the last row and then rebuilds the popup, which is filled from the
// table and would otherwise lack the entry. A second call does nothing while the flag is set.
void CTap::AddCustomRow() {
  if (custom_ || !table_) return;
  SetHoleTableName(table_, table_->count, GetWizardString0(kCustomSizeText, nullptr));
  RebuildThreadPopup();
  custom_ = 1;
}

// With rebuild false the row goes but the flag stays set, as a note that the row has to come back
// after the next table reload.
void CTap::DropCustomRow(bool rebuild) {
  if (!custom_ || !table_) return;
  RemoveLastHoleTableRow(table_);
  if (rebuild) {
    // The flag goes first: a popup rebuilt without the row must not look for it.
    custom_ = 0;
    RebuildThreadPopup();
  }
}

// The custom row has no values to give, so it and an unknown selection leave the fields alone. The
// thread depth is kept, and the full depth follows from it. The point depth comes last because it
// reads back the full depth and diameter just shown.
void CTap::FillFromRow() {
  const int16_t r = SelectedRow();
  if (r == -1 || !table_ || r == table_->count - custom_) return;
  const int16_t n = GetWindowNumber();
  ShowLength(kMajor, GetHoleTableValue(table_, r, 0));
  ShowLength(kPitch, GetHoleTableValue(table_, r, 1));
  ShowLength(kDiameter, GetHoleTableValue(table_, r, 2));
  ShowLength(kChamfer, GetHoleTableValue(table_, r, 3));
  ShowLength(kFullDepth, GetItemReal(n, kThreadDepth) + GetHoleTableValue(table_, r, 4));
  ShowLength(kPointDepth, PointDepth(GetItemReal(n, kFullDepth), GetItemReal(n, kDiameter), SelectedTipAngle()));
}

void CTap::HoleTablesChanged(bool visible) {
  if (!HasWindow()) return;
  LoadThreadTable();
  // The reloaded table has no custom row, but the flag may still be set from the old one. It is
  // cleared first, since AddCustomRow returns early while it is set.
  if (custom_) {
    custom_ = 0;
    AddCustomRow();
  }
  RebuildThreadPopup();
  if (visible) {
    FillFromRow();
    StoreHoleValues();
    ShowHoleSteps();
  }
}

// Clears the rigid check before disabling it, so no hidden choice stays behind. Turning the tap
// step on again enables the check but does not restore it.
void CTap::ApplyRigidRule() {
  const int16_t n = GetWindowNumber();
  const bool tap = TKGetItemValue(n, kTapCheck) != 0;
  if (!tap) TKSetItemValue(n, kRigidCheck, 0, true);
  TKEnableItem(n, kRigidCheck, tap);
}

// The tip angle and point depth can be used just with the full-diameter radio. With the other
// radio the full depth is marked as the recent tip item.
void CTap::ApplyTipGroupRule() {
  const int16_t n = GetWindowNumber();
  const bool a = TKGetItemValue(n, kFullRadio) != 0;
  for (int16_t item : {kTipPopup, kTipText, kPointDepth}) TKEnableItem(n, item, a);
  if (!a && TipOrder()) MakeTipItemRecent(kFullDepth);
  SetItemPicture(kPicture, a ? kFullPict : kPointPict);
}

// Gives StoreHoleValues and SaveValues the same reading of the page, with checks reduced to 0 or
// 1.
TapPageDefaults CTap::ReadItems() const {
  const int16_t n = GetWindowNumber();
  TapPageDefaults d{};
  d.majorDiameter = GetItemReal(n, kMajor);
  d.drillDiameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kFullDepth);
  d.chamferSize = GetItemReal(n, kChamfer);
  d.pitch = GetItemReal(n, kPitch);
  d.threadDepth = GetItemReal(n, kThreadDepth);
  d.spot = TKGetItemValue(n, 13) ? 1 : 0;
  d.drill = TKGetItemValue(n, 14) ? 1 : 0;
  d.chamfer = TKGetItemValue(n, 15) ? 1 : 0;
  d.fullDiameter = TKGetItemValue(n, kFullRadio) ? 1 : 0;
  d.tap = TKGetItemValue(n, kTapCheck) ? 1 : 0;
  d.rigid = TKGetItemValue(n, kRigidCheck) ? 1 : 0;
  d.lastDepthItem = LastEditedTipItem();
  return d;
}

void CTap::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const TapPageDefaults d = ReadItems();
  SetMajorDiameter(d.majorDiameter);
  SetDiameter(d.drillDiameter);
  SetDepth(d.depth);
  SetChamferSize(d.chamferSize);
  char size[256] = "";
  TKGetPopUpEntryTextC(n, kSizePopup, size);
  SetSizeName(size);
  SetPitch(d.pitch);
  SetRigidTap(d.rigid);
  SetSecondDepth(d.threadDepth);
  // Popup entries count from 1 and the angle lists from 0, so entry 1 reads angle 0.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetTipAngle(TipAngleAt(TKGetPopUpValue(n, kTipPopup) - 1));
  SetDepthToFullDiameter(d.fullDiameter);
  const int32_t checks[4] = {d.spot, d.drill, d.chamfer, d.tap};
  for (int i = 0; i < 4; ++i) SetStepWanted(kSteps[i][1], checks[i]);
  SaveValues();
}

void CTap::SaveValues() {
  if (!HasWindow()) return;
  const TapPageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// Expects the hole to hold the page's values already, which is why callers store first. The rigid
// rule runs at the end because the tap check may just have changed.
void CTap::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (const auto& s : kSteps) TKSetItemValue(n, s[0], GetStepWanted(s[1]) == 1, true);
  UpdateNextButton();
  ApplyRigidRule();
}

int16_t CTap::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kTableButton) return variant == 1 ? 19154 : 19054;
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

int16_t CTap::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  static const int16_t kMap[][2] = {{18330, 18221}, {18332, 18223}, {18336, 18225}, {18339, 18228}, {18340, 18229}};
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  for (const auto& m : kMap)
    if (index == m[0]) return m[1];
  return index;
}

void CTap::Open() {
  // Selects the whole pitch text before the page shows, so that typing replaces it.
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kPitch, 0, 32767);
  Show();
}

void CTap::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  // The base class handles the hit first and may leave the page without a window, so this is
  // tested again before items are touched. Items up to 7 need nothing more than the row search.
  if (!HasWindow()) return;
  SelectMatchingRow();
  if (item <= 7) return;
  const int16_t n = GetWindowNumber();
  switch (item) {
    case kSizePopup:
      // The new selection exists only after tracking, so the row is read, stored and shown in that
      // order.
      TKTrackPopUp(n, kSizePopup, true, nullptr);
      FillFromRow();
      StoreHoleValues();
      ShowHoleSteps();
      return;
    // These edits aren't passed on at once; they reach the hole with the next StoreHoleValues.
    case kPitch:
    case kThreadDepth:
    case kChamferPopup:
      return;
    case 13:
    case 14:
    case 15:
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      UpdateNextButton();
      return;
    case kTapCheck:
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      ApplyRigidRule();
      UpdateNextButton();
      return;
    case kRigidCheck:
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      return;
    case kTableButton:
      // Takes the custom row out of the table before the table dialog opens, leaving the flag set
      // for the reload.
      DropCustomRow(false);
      ShowThreadTable();
      return;
    case kCheckButton:
      CheckHole(false);
      return;
    case kFullRadio:
    case kPointRadio:
      TKSetRadio(n, item);
      ApplyTipGroupRule();
      return;
    default:
      StoreHoleValues();
      ShowHoleSteps();
      return;
  }
}
