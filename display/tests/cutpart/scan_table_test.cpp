#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/cutpart/scan_table.h"

namespace {

class ScanTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitScanTable(table_, Rect{0, 0, 10, 100}));
    ClearHorizontalEdges();
    SetOutlinedFacet(false);
  }
  void TearDown() override {
    FreeScanTable(table_);
    ClearHorizontalEdges();
    SetOutlinedFacet(false);
  }
  std::vector<int> RowsTouched() const {
    std::vector<int> rows;
    for (int r = 0; r < table_.height; ++r)
      if (!ScanRows(table_)[r].slot[0].free) rows.push_back(r);
    return rows;
  }
  const ScanCrossing& At(int row, int slot) const { return ScanRows(table_)[row].slot[slot]; }
  CPRScanTable table_;
};

TEST_F(ScanTableTest, AnEdgeCoversTheRowsWhoseRoundedStartItReaches) {
  AddScanEdge(table_, {10, 2.5, 0}, {10, 5.5, 0}, 1, 1, false, false);
  EXPECT_EQ(RowsTouched(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(table_.minRow, 3);
  EXPECT_EQ(table_.maxRow, 6);
  // Vertical: x0 exactly on every row; constant colour.
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(At(r, 0).x, 10 * 4096);
    EXPECT_EQ(At(r, 0).colour, 4096);
  }
  // Listed order of the ends does not matter.
  ResetScanTable(table_);
  AddScanEdge(table_, {10, 5.5, 0}, {10, 2.5, 0}, 1, 1, false, false);
  EXPECT_EQ(RowsTouched(), (std::vector<int>{3, 4, 5}));
}

TEST_F(ScanTableTest, AnEdgeCrossingNoRowCentreGoesToTheHorizontalRecordOfAnOutlinedFacet) {
  AddScanEdge(table_, {30, 2.2, 0}, {10, 2.4, 0}, 7, 9, true, false);
  EXPECT_TRUE(RowsTouched().empty());
  EXPECT_EQ(GetHorizontalEdges().count, 0);  // not an outlined facet
  SetOutlinedFacet(true);
  AddScanEdge(table_, {30, 2.2, 0}, {10, 2.4, 0}, 7, 9, true, false);
  const HorizontalEdgeRecord& h = GetHorizontalEdges();
  ASSERT_EQ(h.count, 1);
  EXPECT_EQ(h.entry[0].row, 2);
  EXPECT_DOUBLE_EQ(h.entry[0].length, 20.0);
  EXPECT_EQ(h.entry[0].leftColour, 9);  // the end at x 10
  EXPECT_EQ(h.entry[0].rightColour, 7);
  // A lower edge goes to entry 1, a higher one then takes entry 0, a middle one is ignored.
  AddScanEdge(table_, {0, 8.1, 0}, {5, 8.2, 0}, 1, 1, true, false);
  AddScanEdge(table_, {0, 1.1, 0}, {5, 1.2, 0}, 2, 2, true, false);
  EXPECT_EQ(h.count, 2);
  EXPECT_EQ(h.entry[0].row, 1);
  EXPECT_EQ(h.entry[1].row, 8);
  AddScanEdge(table_, {0, 0.6, 0}, {9, 0.9, 0}, 3, 3, true, false);  // row 1 again, longer
  EXPECT_EQ(h.entry[0].leftColour, 3);
  AddScanEdge(table_, {0, 5.1, 0}, {1, 5.2, 0}, 4, 4, true, false);  // below entry 0: entry 1
  EXPECT_EQ(h.entry[1].row, 5);
  AddScanEdge(table_, {0, 1.1, 0}, {1, 1.2, 0}, 6, 6, true, false);  // row 1, shorter: ignored
  EXPECT_EQ(h.entry[0].leftColour, 3);
  EXPECT_EQ(h.entry[1].leftColour, 4);
  EXPECT_TRUE(RowsTouched().empty());
}

TEST_F(ScanTableTest, WalksFollowTheEdgeToWithinOneStepOfFraction) {
  // x from 3 at y 0.7 to 60 at y 9.3; depth from -1000 to 2500; colour 100 to 40.
  const TPt3d a{3, 0.7, -1000};
  const TPt3d b{60, 9.3, 2500};
  AddScanEdge(table_, a, b, 100, 40, false, false);
  const double dy = b.y - a.y;
  for (int r = 1; r <= 8; ++r) {
    SCOPED_TRACE(r);
    const double t = (r + 0.5 - a.y) / dy;
    EXPECT_NEAR(At(r, 0).x / 4096.0, a.x + (b.x - a.x) * t, 2.0 / 4096);
    EXPECT_NEAR(At(r, 0).depth / 4096.0, a.z + (b.z - a.z) * t, 2.0 / 4096);
    EXPECT_NEAR(At(r, 0).colour / 4096.0, 100 + (40 - 100) * t, 8.0 / 4096);
  }
  EXPECT_EQ(RowsTouched(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ScanTableTest, EdgesReachingOutsideTheRowsAreClipped) {
  // From 10 rows above the table to 5 rows below it: every row, with the edge's own values.
  const TPt3d a{0, -10, 0};
  const TPt3d b{50, 15, 500};
  AddScanEdge(table_, a, b, 0, 250, false, false);
  EXPECT_EQ(RowsTouched().size(), 10u);
  for (int r = 0; r < 10; ++r) {
    const double t = (r + 0.5 - a.y) / (b.y - a.y);
    EXPECT_NEAR(At(r, 0).x / 4096.0, 50 * t, 2.0 / 4096) << r;
    EXPECT_NEAR(At(r, 0).depth / 4096.0, 500 * t, 2.0 / 4096) << r;
    EXPECT_NEAR(At(r, 0).colour / 4096.0, 250 * t, 1.0) << r;
  }
  // The same edge passed as unclipped starts its walks 10 rows early and steps into row 0.
  CPRScanTable other;
  ASSERT_TRUE(InitScanTable(other, Rect{0, 0, 10, 100}));
  AddScanEdge(other, a, b, 0, 250, false, true);
  EXPECT_EQ(other.minRow, 0);
  EXPECT_EQ(other.maxRow, 10);
  for (int r = 0; r < 10; ++r) {
    const double t = (r + 0.5 - a.y) / (b.y - a.y);
    EXPECT_NEAR(ScanRows(other)[r].slot[0].x / 4096.0, 50 * t, 20.0 / 4096) << r;
  }
  FreeScanTable(other);
  // Wholly above or below: nothing.
  ResetScanTable(table_);
  AddScanEdge(table_, {0, -5, 0}, {9, -1, 0}, 0, 0, false, false);
  AddScanEdge(table_, {0, 10, 0}, {9, 20, 0}, 0, 0, false, false);
  EXPECT_TRUE(RowsTouched().empty());
}

TEST_F(ScanTableTest, ClipMovesTheOutsideEndsToTheBoundaries) {
  TPt3d p0{0, -10, 0};
  TPt3d p1{40, 30, 400};
  int32_t c0 = 0;
  int32_t c1 = 400;
  ASSERT_TRUE(ClipEdgeToRows(p0, p1, c0, c1, table_));
  EXPECT_DOUBLE_EQ(p0.y, 0);
  EXPECT_DOUBLE_EQ(p0.x, 10);
  EXPECT_DOUBLE_EQ(p0.z, 100);
  EXPECT_EQ(c0, 100);
  EXPECT_DOUBLE_EQ(p1.y, 10);
  EXPECT_DOUBLE_EQ(p1.x, 20);
  EXPECT_EQ(c1, 200);
  TPt3d q0{0, 12, 0};
  TPt3d q1{0, 10, 0};
  EXPECT_FALSE(ClipEdgeToRows(q0, q1, c0, c1, table_));  // at or below the bottom
}

TEST_F(ScanTableTest, CrossingsAreKeptInAscendingX) {
  AddScanEdge(table_, {50, 0, 0}, {50, 5, 0}, 0, 0, false, false);
  AddScanEdge(table_, {10, 0, 0}, {10, 5, 0}, 0, 0, false, false);
  AddScanEdge(table_, {30, 0, 0}, {30, 5, 0}, 0, 0, false, false);
  EXPECT_EQ(At(2, 0).x, 10 * 4096);
  EXPECT_EQ(At(2, 1).x, 30 * 4096);
  EXPECT_EQ(At(2, 2).x, 50 * 4096);
  EXPECT_NE(At(2, 3).free, 0);
  // A fourth fills slot 3 in order; a fifth overwrites the highest.
  AddScanEdge(table_, {20, 0, 0}, {20, 5, 0}, 0, 0, false, false);
  AddScanEdge(table_, {40, 0, 0}, {40, 5, 0}, 0, 0, false, false);
  EXPECT_EQ(At(2, 0).x, 10 * 4096);
  EXPECT_EQ(At(2, 1).x, 20 * 4096);
  EXPECT_EQ(At(2, 2).x, 30 * 4096);
  EXPECT_EQ(At(2, 3).x, 40 * 4096);
}

TEST_F(ScanTableTest, ASteepSlopeDropsTheEdge) {
  // 600,000 pixels across 0.6 rows that still cross a row centre: slope above 524,288 per row.
  AddScanEdge(table_, {-300000, 2.45, 0}, {300000, 3.05, 0}, 0, 0, false, false);
  EXPECT_TRUE(RowsTouched().empty());
  AddScanEdge(table_, {0, 2.45, 0}, {300000, 3.05, 0}, 0, 0, false, false);  // 500,000 a row
  EXPECT_EQ(RowsTouched(), (std::vector<int>{2}));
}

TEST(FixedPoint, ConversionsAndRounding) {
  struct Case {
    double v;
    int32_t pixel;
  } cases[] = {{10.4, 10}, {13.6, 14}, {10.5, 11}, {-0.4, 0}, {-0.6, -1}, {0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FixedToPixel(ToFixed(c.v)), c.pixel) << c.v;
  EXPECT_EQ(ToFixed(1e9), ToFixed(kFixedMax));
  EXPECT_EQ(ToFixed(-1e9), -524288 * 4096);
}

}  // namespace
