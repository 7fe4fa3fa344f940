/*
 * Checks how a work piece's stock limits become a stored outline path, and which key that path
 * gets. The fixture sets up a lathe, a part, fresh path tables and an operation list before each
 * test and takes them down in reverse. Each test then drives the path store through that shared
 * state, so a path stored by one step is still there for the next.
 */
#include <gtest/gtest.h>

#include "document/op_persist.h"
#include "document/operations.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace {

using namespace wp_test;


class WPStockOutline : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    Use(SpindleLathe());
    OpenPart();
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
  }
  void TearDown() override {
    DisposeOpList();
    ResetPathTables();
    MachineTablesTest::TearDown();
  }
  // A stored path of one line at (kind, index).
  static void StoreLine(int16_t kind, int16_t index) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kind, index, false, 1, 0));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_end({1, 0, 0});
    p.append(f);
    ASSERT_TRUE(p.close());
  }
};

TEST_F(WPStockOutline, KeysFollowTheStoredIndexRule) {
  // The index is three times the work piece number less one: 2 gives 3 and 10923 gives 32766. For
  // 10924 the result would be 32769, past the int16_t limit of 32767, so it is -1, as for zero and
  // negative numbers.
  struct Case {
    int32_t w, index;
  } cases[] = {{1, 0}, {2, 3}, {10923, 32766}, {10924, -1}, {0, -1}, {-4, -1}};
  for (const Case& c : cases) EXPECT_EQ(WPStockOutlineIndex(c.w), c.index) << c.w;
}

TEST_F(WPStockOutline, BarBoxBecomesOneShapeAndOldStockGoes) {
  ASSERT_TRUE(SetWPStockMax(1, 0, 2.5));  // the bar's radius
  ASSERT_TRUE(SetWPStockMin(1, 2, -40));
  ASSERT_TRUE(SetWPStockMax(1, 2, 2));
  ASSERT_TRUE(NewOp(1));
  SetOpStatus(1, 2);
  const int16_t after = int16_t(OpSlotPathIndex(5, GetOpDataIndex(1)));
  StoreLine(5, after);

  ASSERT_TRUE(EnsureWPStockOutline(1));
  EXPECT_FALSE(StoredPathExists(5, after));
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, 0, 0, false);
  ASSERT_EQ(RgnContainerCount(c), 1);
  CPathRgn& bar = *c->regions[0];
  ASSERT_EQ(bar.shape_count(), 1);
  EXPECT_TRUE(bar.shapes()[0].closed);
  EXPECT_TRUE(bar.shapes()[0].outer);
  EXPECT_EQ(bar.direction(), 1);
  const CBox3d b = bar.bbox();
  // The outline is a half profile: its X runs along the bar from -40 to 2, and its Y is the radius
  // from the centre line at 0 out to 2.5.
  EXPECT_DOUBLE_EQ(b.min.x, -40);
  EXPECT_DOUBLE_EQ(b.max.x, 2);
  EXPECT_DOUBLE_EQ(b.min.y, 0);
  EXPECT_DOUBLE_EQ(b.max.y, 2.5);
  CloseRgnPath(&c);

  // Asked again: the outline is there, so a newer stock-after path stays.
  StoreLine(5, after);
  ASSERT_TRUE(EnsureWPStockOutline(1));
  EXPECT_TRUE(StoredPathExists(5, after));
}

TEST_F(WPStockOutline, NothingWithoutAPartOrAWorkPiece) {
  EXPECT_FALSE(EnsureWPStockOutline(7));  // no such work piece
  // 18 is the key work piece 7 would have, (7 - 1) * 3, so a refused call must leave no path
  // there.
  EXPECT_FALSE(StoredPathExists(5, 18));
  ClosePart();
  EXPECT_FALSE(EnsureWPStockOutline(1));
}

}  // namespace
