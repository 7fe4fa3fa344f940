// The icon grid: cell size from the icon, the visible range, the free-cell search (growing a row
// first, bounded by the table), placing a dropped icon and the alerts of bad cells.
#include <gtest/gtest.h>

#include "platform/os.h"
#include "solids/dialogs/icon_grid.h"

namespace {

class IconGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKClearMessageBoxLog();
    grid.SetIconRect(Rect{100, 200, 132, 232});  // a 32 x 32 icon somewhere
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& r : OSKMessageBoxLog()) out.push_back(r.text);
    return out;
  }
  void Fill(int rows, int columns) {
    int16_t n = 0;
    for (int16_t r = 0; r < rows; ++r)
      for (int16_t c = 0; c < columns; ++c) grid.SetOccupant({r, c}, n++);
  }
  CGrid grid;
};

TEST_F(IconGridTest, ACellIsTheIconWideAndThirtyTwoHigherAndStartsEmpty) {
  EXPECT_EQ(grid.GetBaseIconRect().right, 32);
  EXPECT_EQ(grid.GetBaseIconRect().bottom, 32);
  const Rect r = grid.CellRect({2, 3});
  EXPECT_EQ(r.left, 3 * 32);
  EXPECT_EQ(r.top, 2 * 64);
  EXPECT_EQ(r.right, 3 * 32 + 32);
  EXPECT_EQ(r.bottom, 2 * 64 + 32);
  EXPECT_EQ(grid.PointToCell({127, 95}), (GridCell{1, 2}));
  EXPECT_EQ(grid.RectToCell(Rect{60, 60, 70, 70}), (GridCell{1, 2}));  // its centre (65, 65)
  EXPECT_EQ(grid.GetOccupant({99, 99}), -1);
  EXPECT_EQ(grid.FindOccupant(0), (GridCell{-1, -1}));
}

TEST_F(IconGridTest, TheVisibleRangeCountsCellsPlusOneAndFollowsTheOrigin) {
  grid.SetVisibleRange(Rect{0, 0, 130, 100}, Point{0, 0});  // 2.03 rows, 3.1 columns
  EXPECT_EQ(grid.GetVisibleRange().top, 0);
  EXPECT_EQ(grid.GetVisibleRange().left, 0);
  EXPECT_EQ(grid.GetVisibleRange().bottom, 3);
  EXPECT_EQ(grid.GetVisibleRange().right, 4);
  // Scrolled by two rows and one column (plus half a cell): the range moves by that cell.
  grid.SetVisibleRange(Rect{0, 0, 130, 100}, Point{int16_t(2 * 64 + 32), int16_t(32 + 16)});
  EXPECT_EQ(grid.GetVisibleRange().top, -2);
  EXPECT_EQ(grid.GetVisibleRange().left, -1);
  EXPECT_EQ(grid.GetVisibleRange().bottom, 1);
  EXPECT_EQ(grid.GetVisibleRange().right, 3);
}

TEST_F(IconGridTest, AFullVisibleRangeGrowsByARowFirst) {
  grid.SetVisibleRange(Rect{0, 0, 130, 100}, Point{0, 0});  // cells rows 0-1, columns 0-2
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{0, 0}));
  Fill(2, 3);
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{2, 0}));  // row bottom - 1, column left
  // That row taken too: the next growth is a column.
  for (int16_t c = 0; c < 3; ++c) grid.SetOccupant({2, c}, int16_t(100 + c));
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{0, 3}));
  EXPECT_EQ(grid.GetVisibleRange().bottom, 3);  // the stored range never changes
  EXPECT_TRUE(grid.IsOccupantVisible(1));    // (0, 1)
  EXPECT_FALSE(grid.IsOccupantVisible(101));  // row 2: below bottom - 1
}

TEST_F(IconGridTest, AFullGridHasNoFreeCell) {
  grid.SetVisibleRange(Rect{0, 0, 130, 100}, Point{0, 0});
  Fill(100, 100);
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{-1, -1}));
  grid.RemoveOccupant(0);
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{0, 0}));
  // A range scrolled past the free cell still finds it, scanning past its own rows last.
  grid.SetVisibleRange(Rect{0, 0, 130, 100}, Point{int16_t(5 * 64 + 32), int16_t(5 * 32 + 16)});
  EXPECT_EQ(grid.FindFreeCell(), (GridCell{0, 0}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(IconGridTest, ADroppedIconSnapsToItsCellOrGoesUnderTheFallback) {
  Rect icon{70, 70, 102, 102};  // centre (86, 86): cell (1, 2)
  grid.PlaceIcon(icon, 5, Rect{0, 0, 32, 32});
  EXPECT_EQ(grid.FindOccupant(5), (GridCell{1, 2}));
  EXPECT_EQ(icon.top, 64);
  EXPECT_EQ(icon.left, 64);
  // Dropped on the occupied cell: into the cell under the fallback rectangle.
  Rect second{70, 70, 102, 102};
  grid.PlaceIcon(second, 6, Rect{0, 100, 32, 132});  // centre (16, 116): cell (0, 3)
  EXPECT_EQ(grid.FindOccupant(6), (GridCell{0, 3}));
  EXPECT_EQ(second.left, 96);
  EXPECT_EQ(second.top, 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The fallback's cell taken too: the occupied-cell alert, the not-found alert, an empty rect.
  Rect third{70, 70, 102, 102};
  grid.PlaceIcon(third, 7, Rect{0, 100, 32, 132});
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"CGrid::SetOccupant - This location is already occupied",
                                               "CGrid::GetIconRect - Problem finding occupant."}));
  EXPECT_EQ(third.top, 0);
  EXPECT_EQ(third.bottom, 0);
  EXPECT_EQ(third.right, 0);
  EXPECT_EQ(grid.FindOccupant(7), (GridCell{-1, -1}));
}

TEST_F(IconGridTest, IllegalCellsAlertAndRemovingFreesTheCell) {
  EXPECT_EQ(grid.GetOccupant({-1, 4}), -1);
  grid.SetOccupant({3, -1}, 2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"CGrid::GetOccupant - Illegal Cell", "CGrid::SetOccupant - Illegal Cell"}));
  grid.SetOccupant({4, 4}, 9);
  EXPECT_EQ(grid.GetOccupant({4, 4}), 9);
  grid.RemoveOccupant(9);
  EXPECT_EQ(grid.GetOccupant({4, 4}), -1);
  grid.RemoveOccupant(9);  // none left: nothing
  grid.SetTag(1);
  EXPECT_EQ(grid.GetTag(), 1);
}

}  // namespace
