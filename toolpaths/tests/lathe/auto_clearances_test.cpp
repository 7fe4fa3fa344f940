// Automatic clearances of lathe operations: where the six values live, the requests and their
// flags, the defaults taken from the work piece with the part's switch off, the work pieces'
// part offsets with it on, and which operations of a flow are recomputed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

using namespace timingtest;

namespace {

class AutoClearances : public stocktest::StockTimelineTest {
 protected:
  void SetUp() override {
    StockTimelineTest::SetUp();
    if (HasFatalFailure()) return;
    SetLatheClearanceSettings({false, 0.25});
    AutoCalcClearances();  // nothing pending is left from an earlier test
  }
  // A lathe contour operation of a flow with its automatic-clearance byte set and all six
  // values at `fill`.
  static void AutoOp(int16_t op, int32_t flow, double fill) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(1);
    info.setKind(0);
    info.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    for (auto f : {OpInfoCommon::kClearance0, OpInfoCommon::kClearance1, OpInfoCommon::kClearance2,
                   OpInfoCommon::kClearance3, OpInfoCommon::kClearance4, OpInfoCommon::kClearance5})
      info.set(f, fill);
    MakeOp(op, info, int16_t(flow));
  }
  // One flow running the operations one after the other: their start events at 0, 2, 4, ...
  static std::vector<FlowEl> InSequence(const std::vector<int16_t>& ops) {
    Script s;
    for (size_t i = 0; i < ops.size(); ++i) {
      const int16_t next = i + 1 < ops.size() ? ops[i + 1] : int16_t(0);
      s.In(i == 0 ? int16_t(0) : ops[i - 1], ops[i], 1).M(kStart, 0).In(ops[i], next, 1).C().M(kEnd, 0);
    }
    return s.els;
  }
  static std::vector<int16_t> OrderOf(const std::vector<int16_t>& ops) {
    std::vector<int16_t> out;
    for (int16_t op : ops) out.push_back(GetLOpClearanceRef(op));
    return out;
  }
};

TEST_F(AutoClearances, TheSixKindsLiveAtTheirOffsetsAndNoOtherKindExists) {
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(1);
  const int32_t offsets[6] = {49, 57, 89, 81, 105, 97};
  for (int k = 0; k < 6; ++k) info.set(OpInfoField<double>{offsets[k]}, 10.0 + k);
  MakeOp(1, info, 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(StoredOpClearance(1, k), 10.0 + k) << k;
  for (int32_t bad : {-1, 6, 100}) {
    EXPECT_THROW(StoredOpClearance(1, bad), BadOpClearanceType) << bad;
    try {
      StoredOpClearance(1, bad);
    } catch (const BadOpClearanceType& e) {
      EXPECT_STREQ(e.what(), "Bad OpClearance Type");
    }
  }
  // The map answers what it computed, and the record for the rest.
  ClearanceMap map;
  map.set(1, kRetractZ, -3.5);
  EXPECT_EQ(map.get(1, kRetractZ), -3.5);
  EXPECT_EQ(map.get(1, kApproachZ), 13.0);
  EXPECT_THROW(map.set(1, 6, 0), BadOpClearanceType);
  EXPECT_THROW(map.get(1, -1), BadOpClearanceType);
  map.WriteToOps();
  EXPECT_EQ(StoredOpClearance(1, kRetractZ), -3.5);
  // The readers: the points as (Z, X).
  const ClearPair retract = OpRetractClearPair(1);
  EXPECT_EQ(retract.z, -3.5);
  EXPECT_EQ(std::fabs(retract.x), 14.0);
  EXPECT_EQ(GetOpApproachZ(1), 13.0);
  EXPECT_EQ(GetOpRetractX(1, false), 14.0);
}

TEST_F(AutoClearances, RequestsAccumulateOnALathePartOnly) {
  EXPECT_FALSE(ClearanceRecalcPending());
  TriggerClearanceRecalc(0);
  EXPECT_TRUE(ClearanceRecalcPending());
  EXPECT_FALSE(ClearanceFullRecalcRequested());
  TriggerClearanceRecalc(1);
  TriggerClearanceRecalc(0);
  EXPECT_TRUE(ClearanceFullRecalcRequested());  // the full request stays until a run
  AutoCalcClearances();
  EXPECT_FALSE(ClearanceRecalcPending());
  EXPECT_FALSE(ClearanceFullRecalcRequested());

  // The request reaches the calculation through the operation services' slot.
  InstallAutoClearances();
  CallTriggerClearanceRecalc(1);
  EXPECT_TRUE(ClearanceFullRecalcRequested());
  CallAutoCalcClearances();
  EXPECT_FALSE(ClearanceRecalcPending());

  UseMachine("mill_3axis.mtk");
  ASSERT_FALSE(MachDefQuery::LathePart());
  TriggerClearanceRecalc(1);
  EXPECT_FALSE(ClearanceRecalcPending());
  EXPECT_FALSE(ClearanceFullRecalcRequested());
}

TEST_F(AutoClearances, WithTheSwitchOffEveryOperationTakesItsWorkPiecesDefaults) {
  AutoOp(1, 1, -7);
  AutoOp(2, 1, -7);
  stocktest::Script() = {InSequence({1, 2})};
  CBox3d box;
  box.max = {1.5, 1.5, 0.5};
  box.min = {-1.5, -1.5, -4};
  ASSERT_TRUE(SetWPStockBox(1, 0, box));
  // A part offset set takes the operations there. The spinning work piece has no X offset of its
  // own (X reads 0, the spindle axis inside the stock), nor has a part offset never set: those
  // go the clearance distance (0.25) beyond the top of the stock box, never to the axis or the
  // face, and the work piece's offsets stay as they are.
  struct Case {
    double offsetZ;
    double x, z;
  } cases[] = {{2, 1.75, 2}, {0, 1.75, 0.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetZ);
    SetWPPartOffsetCoord(1, 2, c.offsetZ);
    TriggerClearanceRecalc(1);
    AutoCalcClearances();
    for (int16_t op : {1, 2}) {
      SCOPED_TRACE(op);
      EXPECT_DOUBLE_EQ(StoredOpClearance(op, kApproachX), c.x);
      EXPECT_DOUBLE_EQ(StoredOpClearance(op, kRetractX), c.x);
      EXPECT_DOUBLE_EQ(StoredOpClearance(op, kApproachZ), c.z);
      EXPECT_DOUBLE_EQ(StoredOpClearance(op, kRetractZ), c.z);
      EXPECT_EQ(StoredOpClearance(op, kApproachClearance), -7);  // the levels stay
    }
    EXPECT_EQ(GetWPPartOffsetCoord(1, 2), c.offsetZ);
    EXPECT_EQ(GetWPPartOffsetCoord(1, 0), 0);
  }
}

TEST_F(AutoClearances, WithTheSwitchOnThePartOffsetsClearTheStockBox) {
  SetLatheClearanceSettings({true, 0.25});
  CBox3d box;
  box.max = {1.5, 1.5, 0.5};
  box.min = {-1.5, -1.5, -4};
  ASSERT_TRUE(SetWPStockBox(1, 0, box));
  TriggerClearanceRecalc(0);
  AutoCalcClearances();
  // Z is the distance above the top of the box (a spinning work piece's X offset reads 0).
  EXPECT_DOUBLE_EQ(GetWPPartOffsetCoord(1, 2), 0.75);
}

TEST_F(AutoClearances, AFlowIsRecomputedFromItsFirstOperationThatMoved) {
  SetLatheClearanceSettings({true, 0.25});
  const std::vector<int16_t> ops = {1, 2, 3};
  for (int16_t op : ops) AutoOp(op, 1, 0);
  stocktest::Script() = {InSequence(ops)};
  struct Case {
    const char* name;
    std::vector<int16_t> stored;
    int32_t full;
    std::vector<int16_t> after;
  };
  const Case cases[] = {
      {"in order", {0, 2, 4}, 0, {0, 2, 4}},
      {"the last moved", {0, 2, 9}, 0, {0, 2, 4}},
      {"the second moved", {0, 7, 9}, 0, {0, 2, 4}},
      {"the first moved", {5, 2, 4}, 0, {0, 2, 4}},
      {"a full request", {5, 5, 5}, 1, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < ops.size(); ++i) SetOpOrderPos(ops[i], c.stored[i]);
    TriggerClearanceRecalc(c.full);
    AutoCalcClearances();
    EXPECT_EQ(OrderOf(ops), c.after) << c.name;
  }
}

// Routes around a bar of stock from 0 to 20 along the spindle and up to 10 in radius, for a tool
// that is a point.
class ClearanceRoutes : public lathetest::LatheRgnTest {
 protected:
  void SetUp() override {
    LatheRgnTest::SetUp();
    if (HasFatalFailure()) return;
    CPathRgn stock(1, 0);
    lathetest::AddRect(stock, 0, 0, 20, 10);
    SetLatheStockToolRgn(0, 2, false, stock);
  }
  LatheStockScope scope_;
};

bool StrictlyInsideBar(double z, double x) { return z > 1e-6 && z < 20 - 1e-6 && x > 1e-6 && x < 10 - 1e-6; }

TEST_F(ClearanceRoutes, RetractAndApproachPointsLieOutsideTheStockBeyondTheMachiningSide) {
  struct Case {
    int32_t side;
    TPt3d onStock;
    int32_t opposite;
    double level;  // the retract level reaches at least this far out on the side's axis
  };
  const Case cases[] = {
      {0, {10, 10, 0}, 1, 10},  // outside diameter: X up to the top
      {1, {10, 0, 0}, 0, 0},    // inside: X down to the bottom
      {3, {20, 5, 0}, 4, 20},   // face towards +Z
      {4, {0, 5, 0}, 3, 0},     // face towards -Z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    TPt3d outside;
    ASSERT_EQ(PointOutsideClearance(0, false, c.side, outside), c.opposite);
    EXPECT_FALSE(StrictlyInsideBar(outside.x, outside.y));
    ClearanceMap map;
    RouteClearances(c.side, c.opposite, c.onStock, outside, false, 0, 1, 0, map);  // retract of 1
    RouteClearances(c.opposite, c.side, outside, c.onStock, false, 0, 0, 2, map);  // approach of 2
    for (int32_t k : {kRetractClearance, kRetractX, kRetractZ}) EXPECT_TRUE(map.has(1, k)) << k;
    for (int32_t k : {kApproachClearance, kApproachX, kApproachZ}) EXPECT_TRUE(map.has(2, k)) << k;
    EXPECT_FALSE(map.has(1, kApproachZ));
    EXPECT_FALSE(StrictlyInsideBar(map.get(1, kRetractZ), map.get(1, kRetractX)));
    EXPECT_FALSE(StrictlyInsideBar(map.get(2, kApproachZ), map.get(2, kApproachX)));
    const double level = map.get(1, kRetractClearance);
    if (c.side == 0 || c.side == 3)
      EXPECT_GE(level, c.level - 1e-9);
    else
      EXPECT_LE(level, c.level + 1e-9);
  }
  // Without remaining stock no route is built and nothing is written.
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  ClearanceMap none;
  RouteClearances(0, 1, {10, 10, 0}, {10, -1, 0}, false, 0, 1, 0, none);
  EXPECT_EQ(none.size(), 0u);
}

}  // namespace
