// Where material lies along the spindle axis at an operation, and mill drilling on that axis:
// a drill whose first point is on the axis (within 5e-5) takes its hole out of the lathe stock,
// one just off it does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"
#include "tools/tests/tool_test_support.h"

using namespace timingtest;

namespace {

constexpr double kOpen = -3.4e38;

class StockSpans : public stocktest::StockTimelineTest {
 protected:
  void TearDown() override {
    SetStockAtOpHooks(StockAtOpHooks{});
    StockTimelineTest::TearDown();
  }
  static void StoreCut(int16_t op, double x0, double y0, double x1, double y1) {
    CPathRgn cut(1, 0);
    lathetest::AddRect(cut, x0, y0, x1, y1);
    ASSERT_TRUE(StoreRegion(cut, 4, OpSlotPathIndex(4, GetOpDataIndex(op)), 0));
  }
  // Flow 1 runs operations 1, 2 and 3 in turn.
  static void RunThree() {
    Script one;
    one.In(0, 1, 1).M(kStart).In(1, 2, 1).C().M(kEnd).R().M(kStart).In(2, 3, 1).C().M(kEnd).R();
    one.M(kStart).In(3, 0, 1).C().M(kEnd);
    Replay({one.els, {}});
  }
  static std::vector<double> Spans(int16_t op, bool atStart, bool* ok = nullptr) {
    std::vector<double> s;
    const bool r = GetStockSpansAlongAxis(1, op, atStart, s);
    if (ok) *ok = r;
    return s;
  }
};

TEST_F(StockSpans, CutsThatReachTheAxisTakeTheirStretchAway) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 1);
  StoreCut(1, -3, -1, 1, 6);    // faces 3 off the end, through the axis
  StoreCut(2, -5, 2, -4, 6);    // a groove that stays above the axis
  StoreCut(3, -8, -1, -6, 6);   // parts through to the axis
  RunThree();
  struct Case {
    int16_t op;
    bool atStart;
    std::vector<double> spans;
  };
  const Case cases[] = {
      {1, true, {kOpen, 0}},
      {1, false, {kOpen, -3}},
      {2, false, {kOpen, -3}},
      {3, false, {kOpen, -8, -6, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << (c.atStart ? " start" : " end"));
    bool ok = false;
    const std::vector<double> s = Spans(c.op, c.atStart, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(s.size(), c.spans.size());
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], c.spans[i], 1e-9) << i;
  }
  // The work piece's axial offset moves every stretch.
  StockAtOpHooks h;
  h.axialOffset = [](int32_t) { return 2.5; };
  SetStockAtOpHooks(h);
  const std::vector<double> moved = Spans(3, false);
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_LT(moved[0], -1e38);
  EXPECT_NEAR(moved[1], -5.5, 1e-9);
  EXPECT_NEAR(moved[2], -3.5, 1e-9);
  EXPECT_NEAR(moved[3], -0.5, 1e-9);
}

TEST_F(StockSpans, WithoutAChainTheStretchRunsToTheLowestStockZ) {
  LatheOp(1, 1);
  RunThree();
  bool ok = true;
  const std::vector<double> s = Spans(9, false, &ok);  // not in the timeline
  EXPECT_FALSE(ok);
  const std::vector<double> want = {kOpen, GetWPStockMin(1, 2)};
  EXPECT_EQ(s, want);
}

TEST(RegionSpans, CrossingsOfTheLevelAsStretches) {
  struct Case {
    const char* name;
    std::vector<std::vector<TPt3d>> shapes;
    double level;
    std::vector<double> spans;
  };
  const std::vector<TPt3d> bar = {{-10, 0, 0}, {0, 0, 0}, {0, 5, 0}, {-10, 5, 0}};
  const Case cases[] = {
      {"a bar lying on the level", {bar}, 0, {-10, 0}},
      {"a bar crossed inside", {bar}, 1, {-10, 0}},
      {"two pieces",
       {{{-10, 0, 0}, {-6, 0, 0}, {-6, 5, 0}, {-10, 5, 0}}, {{-3, 0, 0}, {0, 0, 0}, {0, 5, 0}, {-3, 5, 0}}},
       0,
       {-10, -6, -3, 0}},
      // Through a vertex the crossing is found from both sides and kept once.
      {"a slanted bar through a vertex", {{{-10, -1, 0}, {0, 0, 0}, {0, 5, 0}, {-10, 5, 0}}}, 0, {-10, 0}},
      {"an apex touching the level is one crossing and gives nothing", {{{-10, 0, 0}, {0, 0, 0}, {-5, 5, 0}}}, 5, {}},
      {"three crossings keep the outer two",
       {{{-10, 0, 0}, {0, 0, 0}, {0, 5, 0}, {-5, 2, 0}, {-10, 5, 0}}},
       2,
       {-10, 0}},
      {"missed", {bar}, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn r(1, 0);
    for (const auto& shape : c.shapes) lathetest::AddPoly(r, shape);
    std::vector<double> s = {99};
    RegionSpansAtLevel(r, c.level, s);
    ASSERT_EQ(s.size(), c.spans.size());
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], c.spans[i], 1e-9) << i;
  }
}

// A mill drilling operation on work piece 1 in its own XY system, whose toolpath starts at p.
class AxisDrill : public StockSpans {
 protected:
  void SetUp() override {
    StockSpans::SetUp();
    tooltest::BeginToolEnv();
    EnsureMachineCSs();
    base_ = WPStdCS(1, kStdXY);
    ASSERT_NE(base_, 0);
    tool_ = int16_t(lathetest::PlaceTestInsert(1));
  }
  void TearDown() override {
    tooltest::EndToolEnv();
    StockSpans::TearDown();
  }
  void DrillOp(int16_t op, const TPt3d& p, double depth, int16_t cs = 0) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(0);
    info.set(OpInfoCommon::kZValue, depth);
    MakeOp(op, info, tool_);
    SetOpCS(op, cs ? cs : base_);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0));
    CFeature f;
    f.set_type(kFeatPoint);
    f.set_start(p);
    f.set_end(p);
    path.append(f);
    ASSERT_TRUE(path.close());
  }
  int16_t base_ = 0;
  int16_t tool_ = 0;
};

TEST_F(AxisDrill, OnlyADrillStartingOnTheSpindleAxisCounts) {
  struct Case {
    TPt3d start;
    bool onAxis;
  };
  const Case cases[] = {
      {{0, 0, 1}, true},
      {{4e-5, -4e-5, 1}, true},
      {{6e-5, 0, 1}, false},
      {{0, -6e-5, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.x << " " << c.start.y);
    DrillOp(1, c.start, -4);
    TPt3d at{9, 9, 9};
    EXPECT_EQ(MillDrillOnAxis(1, at), c.onAxis);
    if (c.onAxis) EXPECT_NEAR((at - c.start).length(), 0, 1e-9);
  }
  // A system whose Z is across the spindle, and a lathe operation, are never on-axis drills.
  const int16_t across = WPStdCS(1, kStdXZ);
  ASSERT_NE(across, 0);
  ASSERT_NE(across, base_);
  DrillOp(1, {0, 0, 1}, -4, across);
  TPt3d at;
  EXPECT_FALSE(MillDrillOnAxis(1, at));
  LatheOp(2, 1);
  EXPECT_FALSE(MillDrillOnAxis(2, at));
}

TEST_F(AxisDrill, AnOnAxisDrillTakesItsHoleOutOfTheLatheStock) {
  struct Case {
    TPt3d start;
    bool cuts;
  };
  for (const Case& c : {Case{{0, 0, 1}, true}, Case{{1e-4, 0, 1}, false}}) {
    SCOPED_TRACE(c.cuts);
    DrillOp(1, c.start, -4);
    Script one;
    one.In(0, 1, 1).M(kStart).In(1, 0, 1).C().M(kEnd);
    Replay({one.els, {}});
    CPathRgn stock(1, 0);
    ASSERT_TRUE(GetLatheStockAtOp(1, 1, false, stock));
    const double area = std::fabs(lathetest::RegionArea(stock));
    std::vector<double> spans;
    ASSERT_TRUE(GetStockSpansAlongAxis(1, 1, false, spans));
    ASSERT_FALSE(spans.empty());
    if (c.cuts) {
      // The hole runs from the face down to the drill's depth, and the axis is clear there.
      EXPECT_LT(area, 50 - 1);
      ASSERT_EQ(spans.size(), 2u);
      EXPECT_LT(spans[1], -4 + 1e-6);
      EXPECT_GT(spans[1], -6);
    } else {
      EXPECT_NEAR(area, 50, 1e-6);
      const std::vector<double> whole = {kOpen, 0};
      EXPECT_EQ(spans, whole);
    }
    // Before the drill ran the stock is whole.
    ASSERT_TRUE(GetLatheStockAtOp(1, 1, true, stock));
    EXPECT_NEAR(std::fabs(lathetest::RegionArea(stock)), 50, 1e-6);
  }
}

}  // namespace
