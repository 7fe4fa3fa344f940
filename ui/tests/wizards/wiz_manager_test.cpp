// The wizard manager and the page base: opening the hole wizard, moving between the pages, the
// close of a page window, the pictures of a page's items, the remembered place and the drawn
// items' centred text.
#include <string>
#include <vector>

#include "toolkit/layout/window_registry.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/wizards/wizard_fixture.h"

namespace wiztest {
namespace {

using holetest::HoleTest;

// A wizard of four test pages in windows 180 to 183, none shown yet; `missing` leaves a slot empty.
void MakeRow(int16_t missing = -1) {
  CreateWizard(kHoleWizard, kWizardPageCount);
  for (int16_t i = 0; i < kWizardPageCount; ++i)
    if (i != missing) SetWizardPage(kHoleWizard, i, new TestPage(int16_t(180 + i), int16_t(i + 1)));
  StartWizard(kHoleWizard);
}

TEST_F(WizardTest, TheMenuOpensTheHoleKindPageOnceAndRestoresIt) {
  DoWizardCommand(1);
  ASSERT_TRUE(IsWizardOpen(kHoleWizard));
  CWizDlog* page = GetWizardPage(kHoleWizard, 0);
  ASSERT_NE(dynamic_cast<CHoleShape*>(page), nullptr);
  EXPECT_EQ(page->GetWindowNumber(), kHoleShapeWindow);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 0);
  EXPECT_TRUE(Visible(kHoleShapeWindow));
  EXPECT_STREQ(page->Title(), "0:5");
  EXPECT_STREQ(page->PageNumberText(), "1");
  // No kind chosen yet: Next waits for one; there is nothing to finish or go back to.
  EXPECT_FALSE(TKIsItemEnabled(kHoleShapeWindow, kWizNextItem));
  EXPECT_TRUE(TKIsItemEnabled(kHoleShapeWindow, kWizCancelItem));
  EXPECT_FALSE(TKIsItemEnabled(kHoleShapeWindow, kWizFinishItem));
  EXPECT_FALSE(TKIsItemEnabled(kHoleShapeWindow, kWizBackItem));
  for (int16_t item = 5; item <= 7; ++item) EXPECT_EQ(TKGetItemKind(kHoleShapeWindow, item), kTKUserDraw) << item;
  // The menu again: the same wizard, its page brought back from the park row (the window
  // layer's collapse is a flag here).
  static bool collapsed;
  collapsed = false;
  ToolkitHooks saved = GetToolkitHooks(), h = saved;
  h.isWindowCollapsed = [](int16_t n) { return n == kHoleShapeWindow && collapsed; };
  h.toggleCollapseWindow = [](int16_t n, int16_t width) {
    if (n == kHoleShapeWindow) collapsed = width >= 0;
  };
  SetToolkitHooks(h);
  ParkWindow(kHoleShapeWindow, false);
  ASSERT_TRUE(IsWindowParked(kHoleShapeWindow));
  DoWizardCommand(1);
  EXPECT_EQ(GetWizardPage(kHoleWizard, 0), page);
  EXPECT_FALSE(IsWindowParked(kHoleShapeWindow));
  EXPECT_FALSE(collapsed);
  SetToolkitHooks(saved);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizardTest, WithoutThePreferencesFileNothingOpens) {
  refnums.prefsRefNum = -1;
  DoWizardCommand(1);
  EXPECT_FALSE(IsWizardOpen(kHoleWizard));
  EXPECT_EQ(GetWindowOfNumber(kHoleShapeWindow), nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:11"});
}

TEST_F(WizardTest, NextAndBackMoveOnePageAndStopAtTheEnds) {
  MakeRow();
  EXPECT_EQ(gPageCalls, std::vector<std::string>{"open 180"});
  gPageCalls.clear();
  // Back on the first page does nothing, not even the page hook's wizard move.
  Hit(180, kWizBackItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 0);
  EXPECT_EQ(gPageCalls, std::vector<std::string>{"back 180"});
  gPageCalls.clear();
  Hit(180, kWizNextItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 1);
  EXPECT_EQ(gPageCalls, (std::vector<std::string>{"next 180", "open 181"}));
  EXPECT_TRUE(Visible(181));
  EXPECT_FALSE(Visible(180));
  ASSERT_NE(GetWindowOfNumber(180), nullptr);  // hidden, not closed
  EXPECT_EQ(TopLeft(181).h, TopLeft(180).h);
  EXPECT_EQ(TopLeft(181).v, TopLeft(180).v);
  Hit(181, kWizNextItem);
  Hit(182, kWizNextItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 3);
  gPageCalls.clear();
  Hit(183, kWizNextItem);  // the last page: nothing more
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 3);
  EXPECT_EQ(gPageCalls, std::vector<std::string>{"next 183"});
  Hit(183, kWizBackItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 2);
  EXPECT_TRUE(Visible(182));
  EXPECT_FALSE(Visible(183));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizardTest, AMissingPageAlertsAndTheWizardStays) {
  MakeRow(2);
  Hit(180, kWizNextItem);
  Hit(181, kWizNextItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 1);
  EXPECT_TRUE(Visible(181));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:5"});
  // GetWizardPageCk alerts only for an open wizard.
  CloseHoleWizard();
  EXPECT_EQ(GetWizardPageCk(kHoleWizard, 2), nullptr);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizardTest, ClosingAPageWindowCancelsTheWizardButTheCheckerDoesNot) {
  MakeRow();
  Hit(180, kWizNextItem);
  ASSERT_TRUE(OpenChecker(kWizardCheckerWindow, true));
  EXPECT_FALSE(CloseWizardOfWindow(kWizardCheckerWindow));
  EXPECT_FALSE(CloseWizardOfWindow(4));
  EXPECT_TRUE(IsWizardOpen(kHoleWizard));
  gPageCalls.clear();
  EXPECT_TRUE(CloseWizardOfWindow(182));  // a hidden page of the row is as good as the shown one
  EXPECT_FALSE(IsWizardOpen(kHoleWizard));
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), -1);
  for (int w : {180, 181, 182, 183, int(kWizardCheckerWindow)}) EXPECT_EQ(GetWindowOfNumber(int16_t(w)), nullptr) << w;
  EXPECT_TRUE(gPageCalls.empty());  // the manager's cancel, not a page's
}

TEST_F(WizardTest, CancelAndFinishRunThePageHookAndCloseTheRow) {
  for (int16_t button : {kWizCancelItem, kWizFinishItem}) {
    MakeRow();
    gPageCalls.clear();
    Hit(180, button);
    EXPECT_EQ(gPageCalls, std::vector<std::string>{button == kWizCancelItem ? "cancel 180" : "finish 180"});
    EXPECT_FALSE(IsWizardOpen(kHoleWizard));
    EXPECT_EQ(GetWindowOfNumber(180), nullptr);
  }
}

TEST_F(WizardTest, APageClosedBehindTheWizardsBackLeavesAnEmptySlot) {
  MakeRow();
  CloseSlotWindow(182);
  EXPECT_EQ(GetWizardPage(kHoleWizard, 2), nullptr);
  EXPECT_FALSE(WizardOwnsWindow(kHoleWizard, 182));
  EXPECT_TRUE(WizardOwnsWindow(kHoleWizard, 183));
  EXPECT_EQ(FindWizardPage(kHoleWizard, GetWizardPage(kHoleWizard, 3)), 3);
  EXPECT_EQ(FindWizardPage(kHoleWizard, nullptr), -1);
  Hit(180, kWizNextItem);
  Hit(181, kWizNextItem);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:5"});
}

TEST_F(WizardTest, ActivationAndRefreshReachTheHolePage) {
  MakeRow();
  CWizDlog* holePage = GetWizardPage(kHoleWizard, 1);
  gPageCalls.clear();
  RequestHolePageRefresh(0);
  EXPECT_TRUE(holePage->RefreshWanted());
  EXPECT_FALSE(GetWizardPage(kHoleWizard, 2)->RefreshWanted());
  WizardWindowActivated(181);
  EXPECT_FALSE(holePage->RefreshWanted());
  WizardWindowActivated(4);  // no page's window
  RefreshHolePage();
  EXPECT_EQ(gPageCalls, (std::vector<std::string>{"activate 181", "activate 181"}));
}

TEST_F(WizardTest, TheItemPictureTable) {
  MakeRow();
  CWizDlog* page = GetWizardPage(kHoleWizard, 0);
  EXPECT_EQ(page->CountItemPictures(), 0);
  page->AddItemPicture(20, 18478);
  page->AddItemPicture(30, 18419);
  ASSERT_EQ(page->CountItemPictures(), 2);
  const WizItemPicture e = page->GetItemPicture(1);
  EXPECT_EQ(e.window, 180);
  EXPECT_EQ(e.item, 30);
  EXPECT_EQ(e.picture, 18419);
  EXPECT_EQ(page->FindItemPicture(20), 18478);
  EXPECT_EQ(page->FindItemPicture(21), -1);
  EXPECT_TRUE(Alerts().empty());
  for (int16_t bad : {-1, 2}) {
    const WizItemPicture none = page->GetItemPicture(bad);
    EXPECT_EQ(none.picture, -1) << bad;
    EXPECT_EQ(none.item, 0) << bad;
    EXPECT_EQ(Alerts(), std::vector<std::string>{"1:2"}) << bad;
  }
  page->SetItemPicture(30, 18519);
  ASSERT_EQ(page->CountItemPictures(), 1);
  EXPECT_EQ(page->FindItemPicture(30), 18519);
  EXPECT_EQ(page->FindItemPicture(20), -1);
  page->DisposeItemPictures();
  EXPECT_EQ(page->CountItemPictures(), 0);
}

TEST_F(WizardTest, ADraggedLaterPageMovesTheFirstPageAndTheNextRunOpensThere) {
  std::vector<std::pair<int16_t, int16_t>> aligned;
  static std::vector<std::pair<int16_t, int16_t>>* seen;
  seen = &aligned;
  WizardShellHooks hooks;
  hooks.alignDialogResource = [](int16_t from, int16_t to) { seen->emplace_back(from, to); };
  SetWizardShellHooks(hooks);
  MakeRow();
  Hit(180, kWizNextItem);
  Hit(181, kWizNextItem);
  Hit(182, kWizNextItem);
  CWizDlog* last = GetWizardPage(kHoleWizard, 3);
  MoveWindow(last->GetWindow(), 140, 90, false);
  QueueMouseState(Point{100, 100}, false);  // the button is up where the drag began: no move
  last->Drag(Point{100, 100});
  EXPECT_EQ(aligned, (std::vector<std::pair<int16_t, int16_t>>{{kHoleShapeDialog, kHoleShapeDialog}}));
  Rect place{};
  ASSERT_TRUE(GetWizardPlace(kHoleWizard, &place));
  EXPECT_EQ(place.left, 140);
  EXPECT_EQ(place.top, 90);
  EXPECT_FALSE(GetWizardPlace(kStockWizard, &place));
  // Page 0 dragged: no resource moves, the place follows.
  aligned.clear();
  Hit(183, kWizBackItem);
  Hit(182, kWizBackItem);
  Hit(181, kWizBackItem);
  CWizDlog* first = GetWizardPage(kHoleWizard, 0);
  MoveWindow(first->GetWindow(), 150, 95, false);
  QueueMouseState(Point{100, 100}, false);
  first->Drag(Point{100, 100});
  EXPECT_TRUE(aligned.empty());
  CloseHoleWizard();
  DoWizardCommand(1);
  ASSERT_NE(GetWindowOfNumber(kHoleShapeWindow), nullptr);
  EXPECT_EQ(TopLeft(kHoleShapeWindow).h, 150);
  EXPECT_EQ(TopLeft(kHoleShapeWindow).v, 95);
}

TEST_F(WizardTest, AdvanceRunsEachPagesNextBeforeTheMove) {
  MakeRow();
  gPageCalls.clear();
  AdvanceWizard(kHoleWizard, 3);
  EXPECT_EQ(gPageCalls, (std::vector<std::string>{"next 180", "open 181", "next 181", "open 182"}));
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 2);
}

TEST_F(WizardTest, TheStockWizardOpensNothingWithoutItsFirstPage) {
  // A maker that makes no page stands for a first page whose dialog could not be made.
  SetWizardPageMaker(kStockWizard, 0, [] { return static_cast<CWizDlog*>(nullptr); });
  DoWizardCommand(2);
  EXPECT_FALSE(IsWizardOpen(kStockWizard));
  SetWizardPageMaker(kStockWizard, 0, [] { return static_cast<CWizDlog*>(new TestPage(192, 1)); });
  DoWizardCommand(2);
  EXPECT_TRUE(IsWizardOpen(kStockWizard));
  EXPECT_TRUE(WizardOwnsWindow(kStockWizard, 192));
  EXPECT_FALSE(WizardOwnsWindow(kHoleWizard, 192));
  DoWizardCommand(2);  // open already: the same page
  EXPECT_TRUE(CloseWizardOfWindow(192));
  EXPECT_FALSE(IsWizardOpen(kStockWizard));
  SetWizardPageMaker(kStockWizard, 0, nullptr);
}

struct PenCase {
  int16_t width, ascent, descent;
  Rect r;
  int16_t dh, dv;
  int16_t h, v;
};

TEST(WizardCentredText, PenPositions) {
  const PenCase cases[] = {
      {40, 9, 3, {10, 20, 30, 120}, 0, 0, 50, 22},   // x = 20 + 50 - 20, y = 10 + 4 + 9 - 1
      {41, 9, 3, {10, 20, 30, 120}, 0, 0, 50, 22},   // 41 / 2 truncates to 20
      {40, 9, 3, {10, 20, 31, 121}, 0, 0, 50, 22},   // (21 - 12) / 2 = 4, 101 / 2 = 50
      {40, 12, 8, {10, 20, 30, 120}, 0, 0, 50, 21},  // as tall as the rectangle: y = top
      {40, 9, 3, {10, 20, 30, 120}, 3, -2, 53, 20},  // moved by (dh, dv)
      {150, 9, 3, {10, 20, 30, 120}, 0, 0, -5, 22},  // wider than the rectangle
  };
  for (const PenCase& c : cases) {
    const Point p = CentredTextPen(c.width, c.ascent, c.descent, c.r, c.dh, c.dv);
    EXPECT_EQ(p.h, c.h) << c.width << " " << c.ascent;
    EXPECT_EQ(p.v, c.v) << c.width << " " << c.ascent;
  }
}

}  // namespace
}  // namespace wiztest
