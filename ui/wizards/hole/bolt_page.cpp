/*
 * Edits a hole for a bolt, whose sizes come from a table the page owns. Choosing a size or head
 * style copies the row's dimensions into the items; typing a dimension works the other way and
 * selects the row that matches, or a custom row added at the table's end when none does. The
 * constructor loads the table, builds the items and fills them from built-in values, saved
 * defaults or a loaded hole. Later changes pass through ItemHit, then StoreHoleValues for the hole
 * and defaults, then ShowHoleSteps for the step checks.
 */
#include "ui/wizards/hole/bolt_page.h"

#include <cmath>
#include <cstdio>

#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/drill_page.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/tap_page.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kHeadPopup = 8, kHeadText = 9, kSizePopup = 10, kSizeText = 11, kTipText = 40;
// Pairs of check item and hole step. The steps are not consecutive: check 14 is step 3 and check
// 15 is step 7.
constexpr int16_t kSteps[4][2] = {{12, 0}, {13, 1}, {14, 3}, {15, 7}};
constexpr int16_t kCbDiameter = 16, kWidth = 18, kOuter = 20, kCbDepth = 22, kDiameter = 24, kFullDepth = 26;
constexpr int16_t kChamferPopup = 28, kTableButton = 34, kCheckButton = 35, kPointDepth = 37, kTipPopup = 39;
constexpr int16_t kFullRadio = 42, kPointRadio = 43, kPicture = 44;
constexpr int16_t kTitleText = 17, kHeadLabelText = 40, kSizeLabelText = 39, kTipNoteText = 38;
constexpr int16_t kFullPict = 18622, kPointPict = 18722;
constexpr double kTol = 5e-5;

// An edit item, the item passed along as its unit, and whether the item gets LiveItem as its
// callback.
struct Numeric {
  int16_t item, unit;
  bool live;
};
constexpr Numeric kNumerics[] = {{kCbDiameter, 17, true}, {kWidth, 19, true},      {kOuter, 21, true},
                                 {kCbDepth, 23, false},   {kDiameter, 25, true},   {kFullDepth, 27, false},
                                 {kPointDepth, 38, false}};

// Sends a made-up key event to the dialog's ItemHit, so a live edit takes the same path as any
// other hit. It is handed over as a void pointer, so the compiler will not notice if its signature
// stops fitting the toolkit's call.
void LiveItem(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) {
    EventRecord e{};
    e.what = keyDown;
    d->ItemHit(item, e);
  }
}

// Looks the angle up by its text. The %g format drops trailing zeros, so 45.0 is sought as "45"
// and 82.5 as "82.5". An angle not in the list selects entry 1 and returns false, which lets the
// caller report it.
bool ChooseAngle(int16_t window, int16_t item, double angle) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", angle);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(window, item, text, true, &found);
  TKSetPopUpValue(window, item, found ? entry : int16_t(1), false);
  return found;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kTol; }
// These two tests decide which fields are visible, not which are zero: style 3 shows both groups
// although FillFromRow sets them to 0.
bool CounterboreApplies(int16_t s) { return s != 2 && s != 7; }
bool ChamferApplies(int16_t s) { return s != 5 && s != 6; }
double StockHeight() { return GetWPStockMax(1, 2) - GetWPStockMin(1, 2); }

// The empty frame shown where a counterbore or chamfer item does not apply.
void DrawEmptyFrame(DialogPtr dialog, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dialog, item, &type, &h, &box);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(dialog));
  InsetRect(&box, 2, 2);
  FrameRect(&box);
  SetPort(saved);
}

}  // namespace

// The step flags and fullDiameter stay 0, so a page with no saved defaults starts with the point
// radio selected.
BoltPageDefaults BoltPageBuiltInDefaults(bool metric) {
  BoltPageDefaults d{};
  d.headStyle = 1;
  d.counterboreDiameter = metric ? 11 : 0.422;
  d.chamferSize = metric ? 0.4 : 0.006;
  d.counterboreDepth = metric ? 6 : 0.25;
  d.diameter = metric ? 6 : 0.266;
  d.depth = StockHeight();
  d.lastChamferItem = kOuter;
  d.lastDepthItem = kFullDepth;
  return d;
}

CWizDlog* MakeBoltPage() { return new CBolt; }

// The table is loaded before the window test and before the size popup, which is filled from its
// rows. The linked groups are named before SetUpLinkedItems is called.
CBolt::CBolt() : CHoleDlog(kBoltPageDialog, kBoltPageWindow, 2, kTitleText) {
  LoadBoltTable();
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Blocks StoreHoleValues until the items are complete, so a partly filled page cannot overwrite
  // the hole or the saved defaults.
  storing_ = true;
  TKInitButton(true, n, kTableButton, 0);
  TKInitButton(true, n, kCheckButton, 0);
  for (const auto& s : kSteps) TKInitCheck(true, GetStepWanted(s[1]) == 1, n, s[0], 0);
  TKInitRadio(true, 1, true, n, kFullRadio, 0);
  TKInitRadio(true, 1, false, n, kPointRadio, 0);
  for (const Numeric& x : kNumerics)
    TKInitNumericEditText(true, n, x.item, x.unit, 0, 0, 0, 0, 0, x.live ? reinterpret_cast<void*>(&LiveItem) : nullptr,
                          nullptr, nullptr);
  TKInitUserDraw(true, n, kPicture, 0, DrawPictureItem);
  TKInitPopUp(true, kHeadStyleMenu, 1, n, kHeadPopup, 0, true);
  TKInitPopUp(true, kTableSizesMenu, 1, n, kSizePopup, 0, true);
  TKInitPopUp(true, kChamferAngleMenu, 1, n, kChamferPopup, 0, true);
  TKInitPopUp(true, kTipAngleMenu, 1, n, kTipPopup, 0, true);
  TextStyleBlock style;
  TKInitUserText(true, n, kHeadText, MakeTextItemStyle(&style, GetWizardString0(kHeadLabelText, nullptr)), 0);
  TKInitUserText(true, n, kSizeText, MakeTextItemStyle(&style, GetWizardString0(kSizeLabelText, nullptr)), 0);
  TKInitUserText(true, n, kTipText, MakeTextItemStyle(&style, GetWizardString0(kTipNoteText, nullptr)), 0);
  for (int16_t label : {int16_t(29), int16_t(36), int16_t(41)}) TKInitStaticText(true, n, label, 0);
  for (int16_t frame : {int16_t(30), int16_t(31), int16_t(32), int16_t(33)}) TKInitUserDraw(true, n, frame, 0, DrawEmptyFrame);
  SetChamferItems(kOuter, kWidth, kChamferPopup);
  SetHoleDiameterItem(kDiameter);
  SetTipItems(kFullDepth, kPointDepth, kTipPopup);
  SetTipDiameterItem(kDiameter);
  FillBoltSizePopup();
  EnableFinish(false);
  SetUpLinkedItems();

  // Later sources overwrite earlier ones: built-in values, then the saved defaults, then the hole
  // itself if it was loaded.
  BoltPageDefaults rec = BoltPageBuiltInDefaults(HolePageDecimals() == 3);
  Defaults()->Load(&rec, sizeof rec);
  const bool fromRecord = IsFromRecord() != 0;
  if (fromRecord) {
    rec.headStyle = int16_t(GetHeadStyle());
    rec.counterboreDiameter = GetSecondDiameter();
    rec.chamferSize = GetChamferSize();
    rec.counterboreDepth = GetSecondDepth();
    rec.diameter = GetDiameter();
    rec.depth = GetDepth();
    rec.spot = GetStepWanted(0);
    rec.drill = GetStepWanted(1);
    rec.chamfer = GetStepWanted(3);
    rec.fullDiameter = GetDepthToFullDiameter();
    // A hole as wide as its counterbore has no counterbore step to show.
    rec.counterbore = rec.diameter >= rec.counterboreDiameter ? 0 : GetStepWanted(7);
  }
  // An angle of a hole that the popup does not offer is reported in the checker, while 0 quietly
  // shows entry 1. The last argument of the report is true for the first message and false for a
  // second one.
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
  TKSetPopUpValue(n, kHeadPopup, rec.headStyle, false);
  SetItemRealPrec(n, kCbDiameter, rec.counterboreDiameter, decimals);
  SetItemRealPrec(n, kWidth, rec.chamferSize, decimals);
  SetItemRealPrec(n, kCbDepth, rec.counterboreDepth, decimals);
  SetItemRealPrec(n, kDiameter, rec.diameter, decimals);
  SetItemRealPrec(n, kFullDepth, rec.depth, decimals);
  const int32_t checks[4] = {rec.spot, rec.drill, rec.chamfer, rec.counterbore};
  for (int i = 0; i < 4; ++i) TKSetItemValue(n, kSteps[i][0], checks[i] ? 1 : 0, false);
  TKSetRadio(n, rec.fullDiameter ? kFullRadio : kPointRadio);
  // The size is found again by name, with entry 1 as the fallback. SelectMatchingRow below then
  // corrects the choice from the dimensions.
  char size[64] = "";
  GetSizeName(size);
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(n, kSizePopup, size, true, &found);
  TKSetPopUpValue(n, kSizePopup, found ? entry : int16_t(1), false);
  // The outer diameter is not among the saved values but derived: a chamfer of 0.006 on a 0.266
  // hole gives 2 * 0.006 + 0.266 = 0.278. The point depth is derived in the same way from the full
  // depth, diameter and tip angle.
  SetItemRealPrec(n, kOuter, 2 * rec.chamferSize + rec.diameter, decimals);
  SetItemRealPrec(n, kPointDepth, PointDepth(rec.depth, rec.diameter, SelectedTipAngle()), decimals);
  // Restores which item of each linked pair was edited last. The saved number is checked first, so
  // a value that names neither item leaves the order alone.
  if (ChamferOrder() && (rec.lastChamferItem == kOuter || rec.lastChamferItem == kWidth))
    ChamferOrder()->MoveToFront(rec.lastChamferItem);
  if (TipOrder() && (rec.lastDepthItem == kFullDepth || rec.lastDepthItem == kPointDepth))
    TipOrder()->MoveToFront(rec.lastDepthItem);
  storing_ = false;
  ApplyTipGroupRule();
  UpdateNextButton();
  if (fromRecord) SetFromRecord(0);
  // This comes after the values are in place, since the row is chosen by comparing them. The
  // constructor does not call ShowHoleSteps, so the checks keep the values of rec.
  SelectMatchingRow();
  ShowItemsForHeadStyle();
}

// The page owns the table: DestroyHoleTable takes down its contents, then the object itself is
// deleted.
CBolt::~CBolt() {
  if (table_) {
    DestroyHoleTable(table_);
    delete table_;
  }
}

int16_t CBolt::HeadStyle() const { return TKGetPopUpValue(GetWindowNumber(), kHeadPopup); }

// Replaces the whole table, so a custom row in the old one is lost while custom_ keeps its value;
// HoleTablesChanged depends on that. Rows of the other unit system are merged in after the part's
// own, and just when a table folder is known.
void CBolt::LoadBoltTable() {
  if (table_) {
    DestroyHoleTable(table_);
    delete table_;
  }
  table_ = new HoleTable;
  const bool inch = PartUnitsInches();
  char own[16], other[16];
  MakeHoleTable(table_, kBoltTable, inch ? 1 : 0, HoleTableFileName(kBoltTable, inch, own));
  LoadHoleTable(table_);
  const std::string folder = HoleTableFolder();
  if (!folder.empty())
    MergeConvertedHoleTable(table_, !inch, (folder + HoleTableFileName(kBoltTable, !inch, other)).c_str());
}

// Appends without clearing, so the popup must be new. Row r becomes entry r + 1, which
// SelectMatchingRow relies on. An empty table gets a single entry with a text saying so.
void CBolt::FillBoltSizePopup() {
  const int16_t n = GetWindowNumber();
  if (!table_ || table_->count == 0) {
    TKAppendPopUpItem(n, kSizePopup, GetWizardString0(kNoSizesText, nullptr));
    return;
  }
  for (int16_t r = 0; r < table_->count; ++r) {
    char name[16];
    TKAppendPopUpItem(n, kSizePopup, GetHoleTableName(table_, r, name));
  }
}

// The choice is carried over by its text, because a row can have another position after the table
// changes. A name that is gone falls back to entry 1.
void CBolt::RebuildBoltSizePopup() {
  const int16_t n = GetWindowNumber();
  char remembered[256] = "";
  TKGetPopUpEntryTextC(n, kSizePopup, remembered);
  TKDisposePopUp(n, kSizePopup);
  TKInitPopUp(true, kTableSizesMenu, 1, n, kSizePopup, 0, true);
  FillBoltSizePopup();
  bool found = false;
  const int16_t entry = TKFindPopUpEntry(n, kSizePopup, remembered, true, &found);
  TKSetPopUpValue(n, kSizePopup, found ? entry : int16_t(1), true);
}

// Goes by the entry's text rather than its number, so the placeholder entry of an empty table is
// not simply taken for row 0.
int16_t CBolt::SelectedRow() const {
  char text[256] = "";
  TKGetPopUpEntryTextC(GetWindowNumber(), kSizePopup, text);
  return FindHoleTableRow(table_, text);
}

// Table columns used here are 0 counterbore diameter, 1 counterbore depth, 2 hole diameter and 3
// outer chamfer diameter. No row (-1) counts as not differing, so it does not lead to a custom
// row.
bool CBolt::RowDiffers(int16_t r) const {
  if (r == -1 || !table_) return false;
  // With a custom row this is the last index: 11 rows give 10. It always differs, so a real row is
  // preferred as soon as one fits. Without a custom row it is one past the end.
  if (r == table_->count - custom_) return true;
  const int16_t n = GetWindowNumber();
  const int16_t s = HeadStyle();
  if (!Near(GetItemReal(n, kDiameter), GetHoleTableValue(table_, r, 2)) || s < 1 || s > 7) return true;
  const bool counterbore = Near(GetItemReal(n, kCbDiameter), GetHoleTableValue(table_, r, 0)) &&
                           Near(GetItemReal(n, kCbDepth), GetHoleTableValue(table_, r, 1));
  const bool chamfer = Near(GetItemReal(n, kOuter), GetHoleTableValue(table_, r, 3));
  // The hole diameter has matched by now. Styles 2, 3, 5 and 6 need nothing more, so their hidden
  // or zeroed fields cannot rule a row out.
  switch (s) {
    case 1: return !(counterbore && chamfer);
    case 7: return !chamfer;
    case 4: return !counterbore;
    default: return false;
  }
}

// The selected row is tried first, so among rows with equal dimensions the user's choice stays.
// The search leaves out the custom row. When nothing fits, the result is the index the custom row
// has or would get.
int16_t CBolt::FindMatchingRow(bool* notFound) const {
  *notFound = false;
  if (!table_) return -1;
  const int16_t r = SelectedRow();
  if (!RowDiffers(r)) return r;
  for (int16_t i = 0; i < table_->count - custom_; ++i)
    if (!RowDiffers(i)) return i;
  *notFound = true;
  return int16_t(table_->count - custom_);
}

// Called after each hit to bring the size popup in line with the dimensions. Dropping the custom
// row removes the last row, so an index found before it stays valid.
void CBolt::SelectMatchingRow() {
  if (!HasWindow() || !table_) return;
  bool notFound = false;
  int16_t r = FindMatchingRow(&notFound);
  if (notFound) {
    AddCustomRow();
    r = int16_t(table_->count - 1);
  } else {
    DropCustomRow(true);
  }
  // Entries count from 1, so 32766 is the largest row whose entry still fits in 16 bits. A row of
  // -1 leaves the popup as it is.
  if (r >= 0 && r <= 32766) TKSetPopUpValue(GetWindowNumber(), kSizePopup, int16_t(r + 1), true);
}

// Naming the row just past the end adds it to the table. It gets a name but no dimensions here,
// which is why FillFromRow refuses to copy from it. A second call does nothing.
void CBolt::AddCustomRow() {
  if (custom_ || !table_) return;
  SetHoleTableName(table_, table_->count, GetWizardString0(kCustomSizeText, nullptr));
  RebuildBoltSizePopup();
  custom_ = 1;
}

// Without a rebuild the row goes but custom_ stays set and the popup is untouched;
// HoleTablesChanged later sees the flag and puts the row back.
void CBolt::DropCustomRow(bool rebuild) {
  if (!custom_ || !table_) return;
  RemoveLastHoleTableRow(table_);
  if (rebuild) {
    custom_ = 0;
    RebuildBoltSizePopup();
  }
}

// Each field that does not apply is swapped for an empty frame: 30 for the counterbore diameter,
// 31 and 32 for the chamfer pair, 33 for the counterbore depth.
void CBolt::ShowItemsForHeadStyle() {
  const int16_t n = GetWindowNumber();
  const int16_t s = HeadStyle();
  const bool cb = CounterboreApplies(s), ch = ChamferApplies(s);
  TKSetItemVisible(n, kCbDiameter, cb);
  TKSetItemVisible(n, 30, !cb);
  TKInvalItem(n, kWidth, -4, -4);
  TKInvalItem(n, kOuter, -4, -4);
  TKSetItemVisible(n, kWidth, ch);
  TKSetItemVisible(n, kOuter, ch);
  TKSetItemVisible(n, 31, !ch);
  TKSetItemVisible(n, 32, !ch);
  TKSetItemVisible(n, kCbDepth, cb);
  TKSetItemVisible(n, 33, !cb);
}

// Copies the selected row into the items that the head style uses and zeroes others. The store at
// the top saves the values from before the copy, so callers must store again afterwards.
void CBolt::FillFromRow() {
  StoreHoleValues();
  const int16_t r = SelectedRow();
  const bool usable = table_ && r >= 0 && r != table_->count - custom_;
  const int16_t n = GetWindowNumber();
  // The hole diameter goes in first because the chamfer widths below are worked out from it: an
  // outer diameter of 0.278 over a 0.266 hole gives (0.278 - 0.266) / 2 = 0.006.
  if (usable) ShowLength(kDiameter, GetHoleTableValue(table_, r, 2));
  const double hole = GetItemReal(n, kDiameter);
  const int16_t s = HeadStyle();
  switch (s) {
    case 1:
      if (usable) {
        ShowLength(kCbDiameter, GetHoleTableValue(table_, r, 0));
        ShowLength(kCbDepth, GetHoleTableValue(table_, r, 1));
        ShowLength(kWidth, (GetHoleTableValue(table_, r, 3) - hole) / 2);
      }
      break;
    case 7:
      if (usable) ShowLength(kWidth, (GetHoleTableValue(table_, r, 3) - hole) / 2);
      break;
    // The zeroing does not depend on a usable row, so it also happens with the custom size
    // selected.
    case 3:
      ShowLength(kCbDiameter, 0);
      ShowLength(kCbDepth, 0);
      ShowLength(kWidth, 0);
      break;
    case 4:
      if (usable) {
        ShowLength(kCbDiameter, GetHoleTableValue(table_, r, 0));
        ShowLength(kCbDepth, GetHoleTableValue(table_, r, 1));
      }
      ShowLength(kWidth, 0);
      break;
    case 2: ShowLength(kWidth, 0); break;
    case 5:
    case 6:
      ShowLength(kCbDiameter, 0);
      ShowLength(kCbDepth, 0);
      break;
    default: break;
  }
  // Column 4 is halved before the lookup, so 90 in the table selects "45". An angle the popup does
  // not have leaves the current choice.
  if (usable && ChamferAngleCount() > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", GetHoleTableValue(table_, r, 4) / 2);
    bool found = false;
    const int16_t entry = TKFindPopUpEntry(n, kChamferPopup, text, true, &found);
    if (found) TKSetPopUpValue(n, kChamferPopup, entry, true);
  }
  // The width is marked as the latest edit because the outer diameter is now computed from it.
  // Styles 5 and 6 have no chamfer and skip this.
  if (s != 5 && s != 6) {
    MakeChamferItemRecent(kWidth);
    ShowLength(kOuter, 2 * GetItemReal(n, kWidth) + GetItemReal(n, kDiameter));
  }
}

// When visible is false just the table and popup are renewed and the dimensions stay. Otherwise
// the selected row's new dimensions are copied in and stored.
void CBolt::HoleTablesChanged(bool visible) {
  if (!HasWindow()) return;
  LoadBoltTable();
  // The reload has already removed the custom row. The flag must be cleared first, or AddCustomRow
  // would return without adding it again.
  if (custom_) {
    custom_ = 0;
    AddCustomRow();
  }
  RebuildBoltSizePopup();
  if (visible) {
    FillFromRow();
    StoreHoleValues();
    ShowHoleSteps();
  }
}

// With the point radio the tip items are disabled and the full depth becomes the leading one of
// the depth pair. The page picture follows the radio; since it is set here, Open does not have to
// add it.
void CBolt::ApplyTipGroupRule() {
  const int16_t n = GetWindowNumber();
  const bool a = TKGetItemValue(n, kFullRadio) != 0;
  for (int16_t item : {kTipPopup, kTipText, kPointDepth}) TKEnableItem(n, item, a);
  if (!a && TipOrder()) MakeTipItemRecent(kFullDepth);
  SetItemPicture(kPicture, a ? kFullPict : kPointPict);
}

// The two last-edited items are read along with the values so that the next page can restore the
// order of its linked pairs.
BoltPageDefaults CBolt::ReadItems() const {
  const int16_t n = GetWindowNumber();
  BoltPageDefaults d{};
  d.headStyle = HeadStyle();
  d.counterboreDiameter = GetItemReal(n, kCbDiameter);
  d.chamferSize = GetItemReal(n, kWidth);
  d.counterboreDepth = GetItemReal(n, kCbDepth);
  d.diameter = GetItemReal(n, kDiameter);
  d.depth = GetItemReal(n, kFullDepth);
  d.spot = TKGetItemValue(n, 12) ? 1 : 0;
  d.drill = TKGetItemValue(n, 13) ? 1 : 0;
  d.chamfer = TKGetItemValue(n, 14) ? 1 : 0;
  d.fullDiameter = TKGetItemValue(n, kFullRadio) ? 1 : 0;
  d.counterbore = TKGetItemValue(n, 15) ? 1 : 0;
  d.lastChamferItem = LastEditedChamferItem();
  d.lastDepthItem = LastEditedTipItem();
  return d;
}

// Ignored while the constructor fills the items and when there is no current hole. The size is
// stored as the popup's text, so a custom size is stored under the custom row's name.
void CBolt::StoreHoleValues() {
  if (storing_ || !HasWindow() || !CurrentWizHole()) return;
  const int16_t n = GetWindowNumber();
  const BoltPageDefaults d = ReadItems();
  char size[256] = "";
  TKGetPopUpEntryTextC(n, kSizePopup, size);
  SetSizeName(size);
  SetSecondDiameter(d.counterboreDiameter);
  SetChamferSize(d.chamferSize);
  SetSecondDepth(d.counterboreDepth);
  SetDiameter(d.diameter);
  SetHeadStyle(d.headStyle);
  // Popup entries count from 1 and the angle lists from 0.
  SetChamferAngle(ChamferAngleAt(TKGetPopUpValue(n, kChamferPopup) - 1));
  SetTipAngle(TipAngleAt(TKGetPopUpValue(n, kTipPopup) - 1));
  SetDepth(d.depth);
  SetDepthToFullDiameter(d.fullDiameter);
  const int32_t checks[4] = {d.spot, d.drill, d.chamfer, d.counterbore};
  for (int i = 0; i < 4; ++i) SetStepWanted(kSteps[i][1], checks[i]);
  SaveValues();
}

void CBolt::SaveValues() {
  if (!HasWindow()) return;
  const BoltPageDefaults d = ReadItems();
  Defaults()->Save(&d, sizeof d);
}

// The checks are read after DefaultSteps, so they show the hole's steps as it left them and may
// replace a choice made by hand.
void CBolt::ShowHoleSteps() {
  if (!CurrentWizHole()) return;
  DefaultSteps();
  const int16_t n = GetWindowNumber();
  for (const auto& s : kSteps) TKSetItemValue(n, s[0], GetStepWanted(s[1]) == 1, true);
  UpdateNextButton();
}

int16_t CBolt::GetItemPictID(int16_t item, int16_t variant) {
  if (item == kTableButton) return variant == 1 ? 19154 : 19054;
  if (item == kCheckButton) return variant == 1 ? 19150 : 19050;
  return -1;
}

// Replaces some of the base class's help numbers, for example 18528 by 18223; a number not in the
// list is returned unchanged.
int16_t CBolt::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  static const int16_t kMap[][2] = {{18528, 18223}, {18535, 18225}, {18539, 18221}, {18542, 18228}, {18543, 18229}};
  const int16_t index = CHoleDlog::GetHelpIndex(item, defaultIndex);
  for (const auto& m : kMap)
    if (index == m[0]) return m[1];
  return index;
}

void CBolt::Open() {
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kOuter, 0, 32767);
  Show();
}

// The row is matched again before the item is handled, so a typed dimension moves the size popup
// at once, and this also happens for items below 8.
void CBolt::ItemHit(int16_t item, EventRecord& event) {
  CHoleDlog::ItemHit(item, event);
  if (!HasWindow()) return;
  SelectMatchingRow();
  if (item < 8) return;
  const int16_t n = GetWindowNumber();
  switch (item) {
    // Tracking comes first because both calls after it read the new style from the popup. The
    // second store is needed since FillFromRow changes items after its own.
    case kHeadPopup:
      TKTrackPopUp(n, kHeadPopup, true, nullptr);
      ShowItemsForHeadStyle();
      FillFromRow();
      StoreHoleValues();
      ShowHoleSteps();
      return;
    case kSizePopup:
      TKTrackPopUp(n, kSizePopup, true, nullptr);
      FillFromRow();
      StoreHoleValues();
      ShowHoleSteps();
      return;
    case 12:
    case 13:
    case 14:
    case 15:
      // A check is flipped without ShowHoleSteps, which would set all four checks from the hole
      // again.
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      UpdateNextButton();
      return;
    case kTableButton:
      DropCustomRow(false);
      ShowBoltTable();
      return;
    case kCheckButton:
      CheckHole(false);
      return;
    case kFullRadio:
    case kPointRadio:
      TKSetRadio(n, item);
      ApplyTipGroupRule();
      return;
    // Edited lengths end here, including the key events from LiveItem.
    default:
      StoreHoleValues();
      ShowHoleSteps();
      return;
  }
}
