// The stock wizard driven through its pages by clicks and typed values: the record the stock
// builder stores (read back from the part), the dropped holes, the fresh pages after Back, the
// pages' first values and defaults, and the items shown for each stock shape.
#include <cmath>
#include <string>
#include <vector>

#include "geometry/workgroups.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "platform/settings.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "ui/tests/wizards/stock/stock_fixture.h"

namespace stockwiz {
namespace {

// Boxes as the record keeps them: largest X, Y, Z, then smallest X, Y, Z.
using Box = std::vector<double>;
Box Outer(const StockRecord& r) { return Box(r.outer, r.outer + 6); }
Box Inner(const StockRecord& r) { return Box(r.inner, r.inner + 6); }

StockRecord Stored() {
  StockRecord r;
  EXPECT_TRUE(GetStockRecord(&r));
  return r;
}

int StockWorkgroups() {
  int n = 0;
  for (int16_t i = 1; i <= GetWGListCount(); ++i)
    if (IsStockWorkgroup(GetWGListEntry(i))) ++n;
  return n;
}

class StockWizard : public StockWizardTest {
 protected:
  void Open() {
    DoWizardCommand(2);
    ASSERT_TRUE(IsWizardOpen(kStockWizard));
    ASSERT_TRUE(Visible(kStockShapeWindow));
  }
  // Page 1's choice (8 block, 9 cylinder), which moves on to page 2.
  void ChooseShape(int16_t item) {
    Hit(kStockShapeWindow, item);
    ASSERT_EQ(GetWizardPageIndex(kStockWizard), 1);
  }
  // From page 2 on to page 3 and page 3's choice (8 rectangular, 9 round), to page 4.
  void ChooseHole(int16_t item) {
    Hit(CurrentWindow(), kWizNextItem);
    ASSERT_EQ(GetWizardPageIndex(kStockWizard), 2);
    Hit(CurrentWindow(), item);
    ASSERT_EQ(GetWizardPageIndex(kStockWizard), 3);
  }
  void Finish() {
    Hit(CurrentWindow(), kWizFinishItem);
    EXPECT_FALSE(IsWizardOpen(kStockWizard));
  }
};

TEST_F(StockWizard, ACylinderOfRadius2AtCentre1And1MakesItsBoundingBoxWithTheWorkPiecesZ) {
  Open();
  ChooseShape(9);
  EXPECT_TRUE(Visible(kCylinderStockWindow));
  EXPECT_FALSE(Visible(kStockShapeWindow));
  Type(kCylinderStockWindow, 12, "2");
  Type(kCylinderStockWindow, 18, "1");
  Type(kCylinderStockWindow, 21, "1");
  Finish();
  const StockRecord r = Stored();
  EXPECT_EQ(r.outerShape, 1);
  EXPECT_EQ(r.hasInner, 0);
  EXPECT_EQ(Outer(r), (Box{3, 3, 0, -1, -1, -5}));
  // The builder widened the work piece's box to hold it and drew it in one stock workgroup.
  CBox3d box;
  ASSERT_TRUE(GetWPStockBox(1, 0, box));
  EXPECT_DOUBLE_EQ(box.min.y, -1);
  EXPECT_DOUBLE_EQ(box.min.x, -20);
  EXPECT_EQ(StockWorkgroups(), 1);
}

TEST_F(StockWizard, ABlockTakesTheTypedXAndYAndTheWorkPiecesZ) {
  Open();
  ChooseShape(8);
  Type(kCubeStockWindow, 8, "30");
  Type(kCubeStockWindow, 10, "-30");
  Type(kCubeStockWindow, 12, "25.5");
  Type(kCubeStockWindow, 14, "0");
  Finish();
  const StockRecord r = Stored();
  EXPECT_EQ(r.outerShape, 0);
  EXPECT_EQ(r.hasInner, 0);
  EXPECT_EQ(Outer(r), (Box{30, 25.5, 0, -30, 0, -5}));
}

struct HoleCase {
  const char* name;
  int16_t shape;  // page 1's item
  int16_t hole;   // page 3's item
  std::vector<std::pair<int16_t, const char*>> typed;  // page 4's items
  bool kept;
  Box inner;  // when kept
};

class StockHoles : public StockWizard, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(StockHoles, TheHoleIsStoredOrDropped) {
  const HoleCase& c = GetParam();
  Open();
  ChooseShape(c.shape);
  ChooseHole(c.hole);
  const int16_t w = CurrentWindow();
  for (const auto& [item, text] : c.typed) Type(w, item, text);
  Finish();
  const StockRecord r = Stored();
  EXPECT_EQ(r.hasInner, c.kept ? 1 : 0);
  EXPECT_EQ(r.innerShape, c.hole == 8 ? 0 : 1);
  if (c.kept) {
    EXPECT_EQ(Inner(r), c.inner);
  }
}

// The block's stock top is 0 (work piece 1's); a cylinder page 2 keeps its first values, so its
// top is 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StockHoles,
    ::testing::Values(
        HoleCase{"RectangularFirstValues", 8, 8, {}, true, {2, 2, 0, -2, -2, -1}},
        HoleCase{"RectangularBottomAtTheTop", 8, 8, {{20, "0"}}, false, {}},
        HoleCase{"RectangularBottomAboveTheTop", 8, 8, {{20, "0.5"}}, false, {}},
        HoleCase{"RectangularAllZero", 8, 8, {{8, "0"}, {11, "0"}, {14, "0"}, {17, "0"}}, false, {}},
        HoleCase{"RectangularOneNonZeroStays", 8, 8, {{8, "1"}, {11, "1"}, {14, "0"}, {17, "0"}}, true,
                 {1, 0, 0, 1, 0, -1}},
        HoleCase{"RectangularUnderACylinderReadsItsOwnBottom", 9, 8, {{24, "-3"}}, true, {2, 2, 0, -2, -2, -3}},
        HoleCase{"RoundRadiusZero", 9, 9, {{22, "0"}}, false, {}},
        HoleCase{"RoundTyped", 9, 9, {{22, "1"}, {8, "0.5"}, {11, "0"}, {15, "-2"}}, true, {1.5, 1, 0, -0.5, -1, -2}},
        HoleCase{"RoundUnderABlock", 8, 9, {{17, "0.25"}}, true, {0.25, 0.25, 0, -0.25, -0.25, -0.5}},
        HoleCase{"RoundBottomAtTheTop", 8, 9, {{15, "0"}}, false, {}}),
    [](const ::testing::TestParamInfo<HoleCase>& i) { return std::string(i.param.name); });

TEST_F(StockWizard, FinishOnPage2NeverAddsAHoleWhateverAnEarlierRunChose) {
  Open();
  ChooseShape(8);
  ChooseHole(8);
  Finish();
  ASSERT_EQ(Stored().hasInner, 1);
  Open();
  ChooseShape(8);
  Finish();
  EXPECT_EQ(Stored().hasInner, 0);
  // Each finish replaced the stock workgroup's flag: one stock workgroup is left.
  EXPECT_EQ(StockWorkgroups(), 1);
  // The shared record carries the shape over to the next run, and the shape only.
  EXPECT_EQ(SharedStockRecord().hasInner, 0);
}

TEST_F(StockWizard, BackToPage2AndForwardAgainMakesFreshPages3And4) {
  Open();
  ChooseShape(8);
  ChooseHole(8);
  ASSERT_NE(dynamic_cast<CCubeHole*>(GetWizardPage(kStockWizard, 3)), nullptr);
  Hit(kCubeHoleWindow, kWizBackItem);
  Hit(kCubeWithHoleWindow, kWizBackItem);
  ASSERT_EQ(GetWizardPageIndex(kStockWizard), 1);
  Hit(kCubeStockWindow, kWizNextItem);
  // A fresh page 3: no choice made, Next off until one is.
  EXPECT_EQ(TKGetItemValue(kCubeWithHoleWindow, 8), 0);
  EXPECT_FALSE(TKIsItemEnabled(kCubeWithHoleWindow, kWizNextItem));
  Hit(kCubeWithHoleWindow, 9);
  EXPECT_NE(dynamic_cast<CCylinderHole*>(GetWizardPage(kStockWizard, 3)), nullptr);
  EXPECT_EQ(GetWindowOfNumber(kCubeHoleWindow), nullptr);
  EXPECT_TRUE(Visible(kCylinderHoleWindow));

  // Back to page 1 with the other shape: page 2 of that shape replaces the old one.
  Hit(kCylinderHoleWindow, kWizBackItem);
  Hit(kCubeWithHoleWindow, kWizBackItem);
  Hit(kCubeStockWindow, kWizBackItem);
  ChooseShape(9);
  EXPECT_EQ(GetWindowOfNumber(kCubeStockWindow), nullptr);
  EXPECT_TRUE(Visible(kCylinderStockWindow));
  Hit(kCylinderStockWindow, kWizNextItem);
  EXPECT_NE(dynamic_cast<CCylinderWithHole*>(GetWizardPage(kStockWizard, 2)), nullptr);
}

TEST_F(StockWizard, ThePagesButtonsFollowTheirPlaceInTheRow) {
  Open();
  struct Buttons {
    int16_t window;
    bool next, cancel, finish, back;
  };
  auto check = [](const Buttons& b) {
    EXPECT_EQ(TKIsItemEnabled(b.window, kWizNextItem), b.next) << b.window;
    EXPECT_EQ(TKIsItemEnabled(b.window, kWizCancelItem), b.cancel) << b.window;
    EXPECT_EQ(TKIsItemEnabled(b.window, kWizFinishItem), b.finish) << b.window;
    EXPECT_EQ(TKIsItemEnabled(b.window, kWizBackItem), b.back) << b.window;
  };
  check({kStockShapeWindow, false, true, false, false});
  ChooseShape(8);
  check({kStockShapeWindow, true, true, false, false});
  check({kCubeStockWindow, true, true, true, true});
  Hit(kCubeStockWindow, kWizNextItem);
  check({kCubeWithHoleWindow, false, true, false, true});
  Hit(kCubeWithHoleWindow, 8);
  check({kCubeHoleWindow, false, true, true, true});
}

TEST_F(StockWizard, Page2StartsFromTheWorkPieceAndThenFromWhatWasTypedLast) {
  Open();
  ChooseShape(8);
  const int16_t w = kCubeStockWindow;
  EXPECT_DOUBLE_EQ(GetItemReal(w, 8), 80);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 10), -20);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 12), 50);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 14), 10);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 16), -5);  // bottom Z
  EXPECT_DOUBLE_EQ(GetItemReal(w, 18), 0);   // top Z
  Type(w, 8, "12.5");
  Hit(w, kWizCancelItem);
  EXPECT_FALSE(IsWizardOpen(kStockWizard));
  // Cancel stores nothing: the part has no stock record yet.
  EXPECT_FALSE(GetStockRecord(nullptr));
  // The cylinder's first radius is the box's X width; its values are kept by Next.
  Open();
  ChooseShape(9);
  EXPECT_DOUBLE_EQ(GetItemReal(kCylinderStockWindow, 12), 100);
  EXPECT_DOUBLE_EQ(GetItemReal(kCylinderStockWindow, 18), 0);
  EXPECT_DOUBLE_EQ(GetItemReal(kCylinderStockWindow, 21), 0);
  Type(kCylinderStockWindow, 12, "7");
  Hit(kCylinderStockWindow, kWizNextItem);
  Hit(CurrentWindow(), kWizCancelItem);
  Open();
  ChooseShape(9);
  EXPECT_DOUBLE_EQ(GetItemReal(kCylinderStockWindow, 12), 7);
  // The block page shows the work piece again: nothing of it was saved by Cancel.
  Hit(kCylinderStockWindow, kWizBackItem);
  ChooseShape(8);
  EXPECT_DOUBLE_EQ(GetItemReal(kCubeStockWindow, 8), 80);
}

TEST_F(StockWizard, Page4ShowsTheItemsAndPictureOfTheStockShape) {
  struct Case {
    int16_t shape, hole, window;
    int16_t shown, hidden;
    int16_t picture, pictureItem;
  };
  const Case cases[] = {
      {8, 8, kCubeHoleWindow, 20, 24, 19209, 23},
      {9, 8, kCubeHoleWindow, 24, 20, 19211, 23},
      {8, 9, kCylinderHoleWindow, 17, 22, 19208, 21},
      {9, 9, kCylinderHoleWindow, 22, 17, 19210, 21},
  };
  for (const Case& c : cases) {
    Open();
    ChooseShape(c.shape);
    ChooseHole(c.hole);
    EXPECT_TRUE(TKIsItemVisible(c.window, c.shown)) << c.shape << c.hole;
    EXPECT_FALSE(TKIsItemVisible(c.window, c.hidden)) << c.shape << c.hole;
    CWizDlog* page = GetWizardPage(kStockWizard, 3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FindItemPicture(c.pictureItem), c.picture) << c.shape << c.hole;
    Hit(c.window, kWizCancelItem);
  }
}

TEST_F(StockWizard, TheChoicesShowTheirPicturesAndTheChosenLook) {
  Open();
  CDlog* first = DialogObjectOf(kStockShapeWindow);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetItemPictID(8, 0), 19200);
  EXPECT_EQ(first->GetItemPictID(9, 1), 19301);
  ChooseShape(9);
  EXPECT_EQ(TKGetItemValue(kStockShapeWindow, 9), 1);
  EXPECT_EQ(TKGetItemValue(kStockShapeWindow, 8), 0);
  Hit(kCylinderStockWindow, kWizNextItem);
  CDlog* third = DialogObjectOf(kCylinderWithHoleWindow);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetItemPictID(8, 0), 19206);
  EXPECT_EQ(third->GetItemPictID(9, 1), 19307);
}

}  // namespace
}  // namespace stockwiz

namespace stockwiz {
namespace {

TEST_F(StockWizard, TheToursVisitShowsEveryPageKindAndLeavesThePartAsItWas) {
  RunStockWizardTour();
  EXPECT_FALSE(IsWizardOpen(kStockWizard));
  // It came back to page 1 and chose the cylinder the second time.
  EXPECT_EQ(SharedStockRecord().outerShape, 1);
  EXPECT_EQ(GetWindowOfNumber(kCylinderHoleWindow), nullptr);  // closed with the wizard
  // Cancel built nothing.
  EXPECT_FALSE(GetStockRecord(nullptr));
  EXPECT_EQ(StockWorkgroups(), 0);
}

}  // namespace
}  // namespace stockwiz
