// The stock of a lathe work piece at an operation: which operations count, in the timeline's
// order, how a part move carries the initial outline and the cuts made before it, and how a
// cut-off is subtracted.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

using namespace timingtest;

namespace {

CFeature PartMoveEl(int32_t from, int32_t to, const TPt3d& origin) {
  CFeature f;
  f.set_type(kFeatPartMove);
  f.u.part_move.a = from;
  f.u.part_move.b = to;
  const double v[3][3] = {{origin.x, origin.y, origin.z}, {0, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.u.part_move.p[i][j] = v[i][j];
  return f;
}

double Area(CPathRgn& r) { return std::fabs(lathetest::RegionArea(r)); }

class StockAtOp : public stocktest::StockTimelineTest {
 protected:
  // The region op removed: a rectangle in the lathe plane.
  static void StoreCut(int16_t op, double x0, double y0, double x1, double y1) {
    CPathRgn cut(1, 0);
    lathetest::AddRect(cut, x0, y0, x1, y1);
    ASSERT_TRUE(StoreRegion(cut, 4, OpSlotPathIndex(4, GetOpDataIndex(op)), 0));
  }
  static std::vector<int16_t> ChainOps(int32_t w, int16_t o, bool atStart, bool* ok = nullptr) {
    std::vector<StockChainEntry> chain;
    int32_t start = 0;
    const bool built = CollectStockChain(w, o, atStart, false, GetLatheOpEvents(), chain, start);
    if (ok) *ok = built;
    std::vector<int16_t> ops;
    for (const StockChainEntry& e : chain) ops.push_back(e.op);
    return ops;
  }
};

TEST_F(StockAtOp, OnOneWorkPieceTheChainIsEveryOperationEndedBeforeTheMoment) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 2);
  Replay(ThreeOps());
  struct Case {
    int16_t op;
    bool atStart;
    std::vector<int16_t> chain;
  };
  const Case cases[] = {
      {1, true, {}}, {1, false, {1}}, {2, true, {1}}, {2, false, {1, 2}}, {3, true, {1, 2}}, {3, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(ChainOps(1, c.op, c.atStart, &ok), c.chain) << c.op << (c.atStart ? " start" : " end");
    EXPECT_TRUE(ok);
  }
  // The work piece holds its own stock: the moment 0 is its initial outline.
  bool ok = false;
  EXPECT_TRUE(ChainOps(1, 0, false, &ok).empty());
  EXPECT_TRUE(ok);
  // No operation brings the part to work piece 2, and it holds no stock of its own.
  ChainOps(2, 0, false, &ok);
  EXPECT_FALSE(ok);
  // An operation the timeline does not hold has no stock.
  ChainOps(1, 9, false, &ok);
  EXPECT_FALSE(ok);
  CPathRgn none(1, 0);
  EXPECT_FALSE(GetLatheStockAtOp(1, 9, false, none));
  EXPECT_EQ(none.shape_count(), 0);
}

TEST_F(StockAtOp, EachOperationsCutComesOffInTurn) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 2);
  StoreCut(1, -3, 4, 1, 6);    // 3 of the bar; cuts reach past its edges
  StoreCut(2, -11, 4, -6, 6);  // 4
  Replay(ThreeOps());
  struct Case {
    int16_t op;
    bool atStart;
    double area;
  };
  for (const Case& c : {Case{1, true, 50}, Case{1, false, 47}, Case{2, true, 47}, Case{2, false, 43}}) {
    CPathRgn stock(1, 0);
    ASSERT_TRUE(GetLatheStockAtOp(1, c.op, c.atStart, stock)) << c.op;
    EXPECT_NEAR(Area(stock), c.area, 1e-6) << c.op << (c.atStart ? " start" : " end");
    EXPECT_EQ(stock.z(), 0.0);
  }
}

TEST_F(StockAtOp, AnOperationWithoutToolpathStartsFromThePreviousOperationOfItsFlow) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 2);
  StoreCut(1, -3, 4, 1, 6);
  StoreCut(3, -11, -1, -9, 6);  // flow 2's cut comes after op 2 starts, so it never counts here
  Replay(ThreeOps());
  SetOpStatus(2, 1);
  CPathRgn stock(1, 0);
  ASSERT_TRUE(GetLatheStockAtOp(1, 2, true, stock));
  EXPECT_NEAR(Area(stock), 47, 1e-6);
}

TEST_F(StockAtOp, ATransferCarriesTheOutlineAndTheCutsMadeBefore) {
  LatheOp(1, 1);
  LatheOp(2, 1, {}, 4);  // the utility operation moving the part
  LatheOp(3, 2);
  StoreCut(1, -3, 4, 1, 6);
  const TPt3d origin{7, 0, 0};
  Script one;
  one.In(0, 1, 1).R().M(kStart).In(1, 2, 1).C().M(kEnd).R().M(kStart).In(2, 0, 1).Add(PartMoveEl(1, 2, origin)).M(kEnd);
  Script two;
  two.In(0, 3, 2);
  for (int i = 0; i < 12; ++i) two.R();
  two.M(kStart).In(3, 0, 2).C().M(kEnd);
  Replay({one.els, two.els});
  ASSERT_EQ(GetUtilityOpToWP(2), 2);

  // Work piece 2's chain starts from work piece 1.
  std::vector<StockChainEntry> chain;
  int32_t start = 0;
  ASSERT_TRUE(CollectStockChain(2, 3, true, false, GetLatheOpEvents(), chain, start));
  EXPECT_EQ(start, 1);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].op, 1);
  EXPECT_EQ(chain[0].move, nullptr);
  EXPECT_EQ(chain[1].op, 2);
  ASSERT_NE(chain[1].move, nullptr);
  // With the stop flag the walk ends where the part came onto work piece 2.
  ASSERT_TRUE(CollectStockChain(2, 3, true, true, GetLatheOpEvents(), chain, start));
  EXPECT_TRUE(chain.empty());

  trMatrix m;
  std::vector<StockCutRecord> records;
  ASSERT_TRUE(BuildStockChain(2, 3, true, false, start, m, &records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].op, 1);
  EXPECT_EQ(records[0].workpiece, 2);  // the cut now sits on work piece 2
  trMatrix placed = m;
  NormaliseTransferMatrix(placed);

  CPathRgn stock(1, 0);
  ASSERT_TRUE(GetLatheStockAtOp(2, 3, true, stock));
  EXPECT_NEAR(Area(stock), 47, 1e-6);
  CPathRgn expected(1, 0);
  lathetest::AddRect(expected, -10, 0, 0, 5);
  CBox3d want = expected.bbox();
  TransformBBox(want, placed);
  const CBox3d got = stock.bbox();
  EXPECT_NEAR(got.min.x, want.min.x, 1e-9);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-9);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-9);
}

TEST_F(StockAtOp, CutOffModeFollowsTheTransfersTurn) {
  trOpInfo info = Info(1, 0);
  info.set(OpInfoLathe::kCutOff, uint8_t(1));
  MakeOp(1, info, 1);
  LatheOp(2, 1);
  struct Case {
    int16_t op;
    double m00;
    int32_t mode;
  };
  for (const Case& c : {Case{1, 1.0, 1}, Case{1, 0.99999975, 1}, Case{1, 0.99999974, 2}, Case{1, -1.0, 2},
                        Case{2, -1.0, 0}}) {
    trMatrix m;
    m.m[0][0] = c.m00;
    EXPECT_EQ(CutOffMode(c.op, m), c.mode) << c.op << " " << c.m00;
  }
}

TEST_F(StockAtOp, CutOffZIsTheLastAxisHitOfTheCutOffRegion) {
  double z = 123;
  LatheOp(1, 1);
  StoreCut(1, -3, 0, -2, 5);
  EXPECT_FALSE(GetCutOffZ(z));  // no operation cuts the part off
  EXPECT_EQ(z, 123);
  trOpInfo info = Info(1, 0);
  info.set(OpInfoLathe::kCutOff, uint8_t(1));
  MakeOp(2, info, 1);
  StoreCut(2, -4, -1, -2.5, 5);
  ASSERT_TRUE(GetCutOffZ(z));
  EXPECT_NEAR(z, -4, 1e-9);  // the probe runs from +50000 towards -50000
}

TEST_F(StockAtOp, XRangeWhereAPathCrossesALevel) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(lathetest::L({0, 0, 0}, {10, 10, 0}));
  path.append(lathetest::L({10, 10, 0}, {20, 0, 0}));
  path.append(lathetest::L({20, 0, 0}, {0, 0, 0}));  // level: never a crossing
  struct Case {
    double level;
    bool found;
    double lo, hi;
  };
  for (const Case& c : {Case{5, true, 5, 15}, Case{10, true, 10, 10}, Case{0, true, 0, 0}, Case{11, false, 3.4e38, -3.4e38}}) {
    double range[2] = {1, 2};
    EXPECT_EQ(PathXRangeAtLevel(path, c.level, range), c.found) << c.level;
    EXPECT_DOUBLE_EQ(range[0], c.lo) << c.level;
    EXPECT_DOUBLE_EQ(range[1], c.hi) << c.level;
  }
}

}  // namespace
