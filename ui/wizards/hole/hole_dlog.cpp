/*
 * Keeps the paired size fields of a hole page consistent and runs the checks behind the wizard's
 * checker window. Two edit orders, one for the chamfer pair and one for the tip pair, remember
 * which field was typed last; that field stays as typed and its partner is computed from it. A
 * page registers its item numbers first, then SetUpLinkedItems fills the popups and creates the
 * orders. From then on ItemHit moves the typed item to the front, saves the order and computes the
 * partner. Page values go into the current hole through StoreHoleValues before a check reads them.
 */
#include "ui/wizards/hole/hole_dlog.h"

#include <cstring>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "toolpaths/holes/drill_tip_geometry.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/step_tools.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kChecker = kWizardCheckerWindow;

// The checker shows what the page lacks: the heading and one line.
void ShowAngleNote(int16_t text) {
  OpenChecker(kChecker, true);
  ClearChecker(kChecker);
  AddCheckerLine(kChecker, GetWizardString0(91, nullptr), 1);
  AddCheckerLine(kChecker, GetWizardString0(text, nullptr), 0);
  RefreshChecker(kChecker);
}

// Whether the frame round the order's most recent item (its rectangle grown by 4) meets the
// window's update region.
bool FrameInUpdate(int16_t window, const RecentItemList* order) {
  WindowPtr w = GetWindowOfNumber(window);
  // Item numbers start at 1, so an order without a valid front item has no frame to test.
  if (!order || !w || order->First() <= 0) return false;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, order->First(), &type, &h, &box);
  // Negative insets grow the rectangle: top 10, left 10, bottom 20, right 50 becomes 6, 6, 24, 54.
  InsetRect(&box, -4, -4);
  RgnHandle update = NewRgn();
  GetWindowUpdateRgn(w, update);
  const bool meets = RectInRgn(&box, update);
  // The region was allocated here and has to be released here, so no return may come between
  // NewRgn and this line.
  DisposeRgn(update);
  return meets;
}

}  // namespace

int16_t HolePageDecimals() { return int16_t(TKFormatDecimals(0)); }

CHoleDlog::CHoleDlog(int16_t dlogId, int16_t window, int16_t pageNumber, int16_t titleIndex)
    : CWizDlog(kHoleWizard, dlogId, window, pageNumber, titleIndex) {}

// The page owns both orders; either may still be null if its pair was never set up.
CHoleDlog::~CHoleDlog() {
  delete chamferOrder_;
  delete tipOrder_;
}

void CHoleDlog::UpdatePhase(bool before) {
  const int16_t n = GetWindowNumber();
  if (before) {
    chamferFrameDue_ = FrameInUpdate(n, chamferOrder_);
    tipFrameDue_ = FrameInUpdate(n, tipOrder_);
    return;
  }
  if (chamferFrameDue_ && chamferOrder_) chamferOrder_->DrawFirstMark(chamferOrder_->First());
  if (tipFrameDue_ && tipOrder_) tipOrder_->DrawFirstMark(tipOrder_->First());
  // Cleared after use, so an after phase without a new before phase draws no frame.
  chamferFrameDue_ = tipFrameDue_ = false;
}

// A popup of -1 registers the pair alone: the popup flag stays off, and the fill, hit and refill
// code then skips the chamfer angle.
void CHoleDlog::SetChamferItems(int16_t outer, int16_t width, int16_t popup) {
  chamferOuterItem_ = outer;
  chamferWidthItem_ = width;
  if (popup != -1) {
    chamferAngleItem_ = popup;
    hasChamferPopup_ = 1;
  }
}

// There is no -1 case here: the popup flag goes on whatever number is passed, so the page must
// have a real tip-angle item.
void CHoleDlog::SetTipItems(int16_t full, int16_t point, int16_t popup) {
  fullDepthItem_ = full;
  pointDepthItem_ = point;
  tipAngleItem_ = popup;
  hasTipPopup_ = 1;
}

// Call it after SetChamferItems and SetTipItems, because a pair still at -1 gets no order. The
// tables are loaded first since the popups are filled from them. An order that exists is kept,
// along with its sequence of edits.
void CHoleDlog::SetUpLinkedItems() {
  LoadAngleTables();
  const int16_t n = GetWindowNumber();
  if (hasChamferPopup_) FillChamferAnglePopup(n, chamferAngleItem_);
  if (hasTipPopup_) FillTipAnglePopup(n, tipAngleItem_);
  if (chamferOuterItem_ > 0 && chamferWidthItem_ > 0 && !chamferOrder_) {
    chamferOrder_ = new RecentItemList(n, true);
    const int16_t items[2] = {chamferOuterItem_, chamferWidthItem_};
    // The last argument is false for the chamfer order and true for the tip order, and the
    // matching SaveRecentItemList calls pass the same values. Keep load and save in step.
    LoadOrResetRecentItemList(n, chamferOrder_, items, 2, true, false);
  }
  if (fullDepthItem_ > 0 && pointDepthItem_ > 0 && !tipOrder_) {
    tipOrder_ = new RecentItemList(n, true);
    const int16_t items[2] = {fullDepthItem_, pointDepthItem_};
    LoadOrResetRecentItemList(n, tipOrder_, items, 2, true, true);
  }
}

// Gives -1 when the page has no chamfer order; the optional out receives the same value.
int16_t CHoleDlog::LastEditedChamferItem(int16_t* out) const {
  const int16_t item = chamferOrder_ ? chamferOrder_->First() : int16_t(-1);
  if (out) *out = item;
  return item;
}

int16_t CHoleDlog::LastEditedTipItem(int16_t* out) const {
  const int16_t item = tipOrder_ ? tipOrder_->First() : int16_t(-1);
  if (out) *out = item;
  return item;
}

void CHoleDlog::MakeChamferItemRecent(int16_t item) {
  // Items outside the pair are refused, so they can't get to the front and mislead
  // RefreshChamferPair.
  if (!chamferOrder_ || (item != chamferOuterItem_ && item != chamferWidthItem_)) return;
  chamferOrder_->MoveToFront(item);
  SaveRecentItemList(GetWindowNumber(), *chamferOrder_, false);
}

void CHoleDlog::MakeTipItemRecent(int16_t item) {
  if (!tipOrder_ || (item != fullDepthItem_ && item != pointDepthItem_)) return;
  tipOrder_->MoveToFront(item);
  SaveRecentItemList(GetWindowNumber(), *tipOrder_, true);
}

void CHoleDlog::ShowLength(int16_t item, double value) const {
  SetItemRealPrec(GetWindowNumber(), item, value, HolePageDecimals());
}

double CHoleDlog::SelectedTipAngle() const {
  // Popup values count from 1 and list entries from 0, so value 1 reads entry 0. With an empty
  // list the popup's single placeholder reads as 118.
  return TipAngleAt(TKGetPopUpValue(GetWindowNumber(), tipAngleItem_) - 1);
}

// The width is measured on one side: an outer diameter of 0.75 on a 0.5 hole gives 0.125. Nothing
// is clamped, so an outer diameter below the hole's shows a negative width.
void CHoleDlog::ComputeWidth() {
  const int16_t n = GetWindowNumber();
  ShowLength(chamferWidthItem_, (GetItemReal(n, chamferOuterItem_) - GetItemReal(n, holeDiameterItem_)) / 2);
}

// The inverse of ComputeWidth: a width of 0.125 on a 0.5 hole gives 0.75.
void CHoleDlog::ComputeOuter() {
  const int16_t n = GetWindowNumber();
  ShowLength(chamferOuterItem_, 2 * GetItemReal(n, chamferWidthItem_) + GetItemReal(n, holeDiameterItem_));
}

// The point lies deeper than the full diameter by the length of the tip cone. ConeLength takes
// half the tip angle, so 118 is passed as 59.
void CHoleDlog::ComputePoint() {
  const int16_t n = GetWindowNumber();
  ShowLength(pointDepthItem_,
             GetItemReal(n, fullDepthItem_) + ConeLength(SelectedTipAngle() / 2, GetItemReal(n, tipDiameterItem_)));
}

// Subtracts the same cone length that ComputePoint adds; change both together or the two depths
// will drift apart.
void CHoleDlog::ComputeFull() {
  const int16_t n = GetWindowNumber();
  ShowLength(fullDepthItem_,
             GetItemReal(n, pointDepthItem_) - ConeLength(SelectedTipAngle() / 2, GetItemReal(n, tipDiameterItem_)));
}

void CHoleDlog::RefreshChamferPair() {
  if (!chamferOrder_) return;
  // The older of the pair follows the one typed last.
  if (chamferOrder_->First() == chamferWidthItem_) ComputeOuter();
  else ComputeWidth();
}

void CHoleDlog::RefreshTipPair() {
  if (!tipOrder_) return;
  if (tipOrder_->First() == pointDepthItem_) ComputeFull();
  else ComputePoint();
}

void CHoleDlog::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  // The navigation buttons may have closed the wizard, and this page with it.
  if (item >= kWizNextItem && item <= kWizBackItem) return;
  // Character 9 is Tab. The base class has already handled it; going on would count it as an edit,
  // reorder the pair and overwrite the partner.
  if ((event.what == keyDown || event.what == autoKey) && (event.message & charCodeMask) == 9) return;
  const int16_t n = GetWindowNumber();
  if (hasChamferPopup_ && item == chamferAngleItem_) {
    TKTrackPopUp(n, item, true, nullptr);
    // The chamfer angle enters neither pair formula, so no field is recomputed here, unlike for
    // the tip angle below.
    if (ChamferAngleCount() == 0) ShowAngleNote(95);
    return;
  }
  if (hasTipPopup_ && item == tipAngleItem_) {
    TKTrackPopUp(n, item, true, nullptr);
    RefreshTipPair();
    if (TipAngleCount() == 0) ShowAngleNote(94);
    return;
  }
  if (chamferOrder_ && item == chamferOuterItem_) {
    // The order changes before the partner is computed, so later refreshes keep the value just
    // typed.
    MakeChamferItemRecent(item);
    ComputeWidth();
  } else if (chamferOrder_ && item == chamferWidthItem_) {
    MakeChamferItemRecent(item);
    ComputeOuter();
  }
  if (tipOrder_ && item == fullDepthItem_) {
    MakeTipItemRecent(item);
    ComputePoint();
  } else if (tipOrder_ && item == pointDepthItem_) {
    MakeTipItemRecent(item);
    ComputeFull();
  }
  // These are separate tests, not an else chain, so a page may use one item as both tip and hole
  // diameter and have both pairs refreshed.
  if (item == tipDiameterItem_) RefreshTipPair();
  if (item == holeDiameterItem_) RefreshChamferPair();
}

void CHoleDlog::OnNext() {
  CWizHole* hole = CurrentWizHole();
  // With the checker already open, Next only refreshes the full report. Otherwise the checks run
  // below, and the checker stays open only if they find something.
  if (GetWindowOfNumber(kChecker)) {
    CheckHole(true);
    return;
  }
  StoreHoleValues();
  OpenChecker(kChecker, false);
  ClearChecker(kChecker);
  if (!hole) return;
  // Its result isn't counted: missing angles add their lines but don't by themselves keep the
  // checker open.
  ReportAngleLists(*hole);
  const int32_t c = ReportStepConflicts(*hole);
  const int32_t d = MatchStepTools(*hole);
  if (c + d < 1) {
    CloseSlotWindow(kChecker);
    return;
  }
  ShowWizardNote(4);
  RefreshChecker(kChecker);
}

void CHoleDlog::OnBack() { StoreHoleValues(); }

void CHoleDlog::OnActivate() {
  if (RefreshWanted()) RefillAnglePopups();
  CWizDlog::OnActivate();
}

void CHoleDlog::RefillAnglePopups() {
  LoadAngleTables();
  const int16_t n = GetWindowNumber();
  struct Popup {
    bool present;
    int16_t item, menu;
    void (*fill)(int16_t, int16_t);
  };
  const Popup popups[2] = {{hasChamferPopup_ != 0, chamferAngleItem_, kChamferAngleMenu, FillChamferAnglePopup},
                           {hasTipPopup_ != 0, tipAngleItem_, kTipAngleMenu, FillTipAnglePopup}};
  for (const Popup& p : popups) {
    if (!p.present) continue;
    char selected[256] = {};
    // The choice is remembered by text because positions shift in a sorted list: when 135 joins
    // 118 and 180, 180 moves from entry 2 to entry 3.
    TKGetPopUpEntryTextC(n, p.item, selected);
    TKDisposePopUp(n, p.item);
    TKInitPopUp(true, p.menu, 1, n, p.item, 0, true);
    p.fill(n, p.item);
    bool found = false;
    const int16_t entry = TKFindPopUpEntry(n, p.item, selected, true, &found);
    // An angle no longer in the list falls back to the first entry.
    TKSetPopUpValue(n, p.item, found ? entry : int16_t(1), true);
  }
}

void CHoleDlog::CheckHole(bool withSummary) {
  // Values are stored first because the reports below read the hole, not the page's fields. Notes
  // 0, 1 and 2 each stand in for a check that found nothing, while step conflicts have no such
  // note.
  StoreHoleValues();
  OpenChecker(kChecker, true);
  ClearChecker(kChecker);
  CWizHole* hole = CurrentWizHole();
  if (hole) {
    const int32_t a = ReportAngleLists(*hole);
    const int32_t b = CheckSteps();
    ReportStepConflicts(*hole);
    const int32_t d = MatchStepTools(*hole);
    if (a == 0) ShowWizardNote(0);
    if (b == 0) ShowWizardNote(1);
    if (d == 0) ShowWizardNote(2);
    ShowWizardNote(3);
    if (withSummary && d > 0) ShowWizardNote(4);
  }
  RefreshChecker(kChecker);
}

void CHoleDlog::UpdateNextButton() {
  // The step flags are read from the hole, so the page has to be stored first. Without a current
  // hole Next is turned off.
  StoreHoleValues();
  bool any = false;
  CWizHole* hole = CurrentWizHole();
  for (int32_t s = 0; hole && s < kHoleStepCount; ++s) any = any || hole->stepWanted[s] != 0;
  EnableNext(any);
}

void CHoleDlog::ClickItem(int16_t item) {
  EventRecord e{};
  // A mouse-down gets past the Tab test in ItemHit, and the virtual call reaches the page's own
  // override.
  e.what = mouseDown;
  ItemHit(item, e);
}
