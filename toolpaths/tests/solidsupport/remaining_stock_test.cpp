// The stock left at a process's depths after earlier operations, on a part with a 100 x 40 stock
// box: every area is measured with Boost.Geometry and judged against the closed form of the stock
// less rectangles grown by the tool (w h + 2 r (w + h) + pi r^2 each). The subtraction is also
// run with a region boolean made to fail.
#include "toolpaths/adv3d/remaining_stock.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/log.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "toolpaths/solidsupport/process_sections.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

namespace {

using stocktest::StockPartTest;

constexpr double kStockArea = 100.0 * 40.0;

double Area(CPathRgn& r) { return std::fabs(boost::geometry::area(boostrgn::ToBoost(r, 1e-4))); }

// The area a w x h rectangle covers grown by r.
double Grown(double w, double h, double r) { return w * h + 2 * r * (w + h) + M_PI * r * r; }

CPathRgn Rect(double x0, double y0, double x1, double y1, double z) {
  CPathRgn r(1, z);
  r.add_box_shape(CBox3d{{x1, y1, z}, {x0, y0, z}}, 0, true);
  return r;
}

struct TempSet {
  CRgnContainer* c = nullptr;
  TempSet() { OpenRgnPath(&c, 2, -1, 1, true); }
  ~TempSet() {
    if (c) CloseRgnPath(&c);
  }
};

// Tool 1: radius 5 (a 10 mm cutter); tool 2: radius below the tolerance.
double ToolRadius(int32_t tool) { return tool == 1 ? 5.0 : tool == 2 ? 0.4 * xAccuracy : 0.0; }

std::vector<std::string> gLog;
uint32_t gTicks = 0;
uint32_t Ticks() { return gTicks += 100; }  // every poll is due

class RemainingStock : public StockPartTest {
 protected:
  void SetUp() override {
    StockPartTest::SetUp();
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    // The path layer finds the operations' toolpaths through these, as the running program does.
    InstallOpAccessHooks();
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.getMTlRad = &ToolRadius;
    hooks.getToolStatus = [](int32_t tool) { return tool == 1 || tool == 2 ? int32_t(2) : int32_t(0); };
    SetOpServiceHooks(hooks);
    GetRemainingStockSwitches() = RemainingStockSwitches{};
    gLog.clear();
    KvSetLogSink([](bool, const std::string& line) { gLog.push_back(line); });
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    GetRemainingStockSwitches() = RemainingStockSwitches{};
    SetOpServiceHooks(OpServiceHooks{});
    SetOpAccessHooks(OpAccessHooks{});
    DisposeProcessList();
    DisposeProcessGroups();
    StockPartTest::TearDown();
  }
  int16_t BaseCS() const { return WPStdCS(1, kStdXY); }

  static trOpInfo MillInfo(int32_t kind) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(kind);
    return info;
  }
  // A process that machines the current selection and, with asIs, subtracts what came before,
  // growing it by the full tool radius.
  static trOpInfo ProcessInfo(int32_t kind, uint8_t asIs, int32_t pocketType = 1, double zStock = 0) {
    trOpInfo info = MillInfo(kind);
    info.set(OpInfoField<uint8_t>{3522}, uint8_t(1));
    info.set(OpInfoCut::kUseSelectionAsIs, asIs);
    info.set(OpInfoField<uint8_t>{3204}, uint8_t(1));
    info.set(OpInfoCut::kPocketType, pocketType);
    info.set(OpInfoCut::kZStock, zStock);
    return info;
  }
  static void MakeProcess(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  }
  // A complete operation of process (id, item) in cs, cut with tool.
  static void MakeOp(int16_t op, const trOpInfo& info, int16_t tool, int16_t cs, int16_t id = 1,
                     int16_t item = 0, int32_t status = 2) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, status);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
    SetOpProcessID(op, id);
    SetOpProcessItem(op, item);
    SetOpCS(op, cs);
  }
  // The regions op cut, stored with it.
  static void StoreCuts(int16_t op, std::vector<CPathRgn> regions) {
    CRgnContainer* c = nullptr;
    OpenRgnPath(&c, 4, GetOpDataIndex(op), 1, false);
    ASSERT_NE(c, nullptr);
    for (CPathRgn& r : regions) RgnContainerAdd(c, r);
    CloseRgnPath(&c);
  }
  static void StorePattern(int16_t op, const std::vector<TPt3d>& offsets) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kOpPathPatternSource, GetOpDataIndex(op), false, 1, 0));
    for (const TPt3d& o : offsets) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(o);
      f.set_end(o);
      p.append(f);
    }
    ASSERT_TRUE(p.close());
  }
  // The area at each depth (0 where the set has no region).
  static std::vector<double> Areas(CRgnContainer* set, const std::vector<double>& depths) {
    std::vector<double> out;
    for (const double d : depths) {
      CPathRgn* r = set->find_level(d);
      out.push_back(r ? Area(*r) : 0.0);
    }
    return out;
  }
  std::vector<double> Run(int16_t process, int16_t op, const std::vector<double>& depths, uint16_t want = 0) {
    TempSet set;
    std::vector<double> list = depths;
    EXPECT_EQ(GetRemainingStockRegions(process, op, BaseCS(), 1, list, &set.c), want);
    EXPECT_TRUE(list.empty());
    return Areas(set.c, depths);
  }
};

// ---- The subtraction of grown groups --------------------------------------------------------

TEST_F(RemainingStock, EachOuterShapeGrowsWithItsIslands) {
  CPathRgn q = Rect(-20, 10, 80, 50, -1);
  // A 20 x 10 outer shape with a 6 x 4 island, and a second outer shape far off the stock.
  CPathRgn r(1, -3);
  r.add_box_shape(CBox3d{{20, 30, -3}, {0, 20, -3}}, 0, true);
  r.add_box_shape(CBox3d{{13, 27, -3}, {7, 23, -3}}, 0, false);
  r.shapes()[1].outer = 0;
  r.add_box_shape(CBox3d{{320, 330, -3}, {300, 320, -3}}, 0, true);
  ASSERT_EQ(r.shape_count(), 3);
  const RemainingStockCounters before = GetRemainingStockCounters();
  SubtractRegionGroups(q, r, 1.0);
  // The island shrinks by the growth and stays stock: (6 - 2) x (4 - 2).
  EXPECT_NEAR(Area(q), kStockArea - Grown(20, 10, 1) + 4 * 2, 0.01);
  EXPECT_NEAR(q.z(), -1, 1e-12);  // Q keeps its own height
  const RemainingStockCounters& after = GetRemainingStockCounters();
  EXPECT_EQ(after.skipped - before.skipped, 1);  // the far shape ran no boolean
  EXPECT_EQ(after.kept, before.kept);

  // Without the box test the far shape runs its boolean and removes nothing more.
  GetRemainingStockSwitches().boxTest = false;
  CPathRgn q2 = Rect(-20, 10, 80, 50, -1);
  SubtractRegionGroups(q2, r, 1.0);
  EXPECT_NEAR(Area(q2), Area(q), 1e-6);
}

// The boolean fails on the listed calls (1 and 2: the two attempts of one group), giving an empty
// result; the grown group's width in x is recorded at every call.
std::vector<int> gFailOn;
std::vector<double> gWidths;
int gCall = 0;
void FailingSubtract(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                     const RgnBoolOptions& options) {
  ++gCall;
  const CBox3d box = b.bbox();
  gWidths.push_back(box.max.x - box.min.x);
  RgnSubtract(status, a, b, result, options);
  for (int k : gFailOn)
    if (k == gCall) {
      status.error = 2;
      result.reset(a.direction(), a.z());
    }
}

TEST_F(RemainingStock, AFailedBooleanIsRetriedOnceSmallerAndTwoFailuresKeepTheStock) {
  const double t = xAccuracy;
  struct Case {
    const char* name;
    double r;
    std::vector<int> failOn;
    std::vector<double> widths;  // of the grown 20-wide group, per attempt
    double removed;              // area the group takes from Q
    bool logged;
  };
  const std::vector<Case> cases{
      {"first attempt works", 2, {}, {24}, Grown(20, 10, 2), false},
      {"second at r - T works", 2, {1}, {24, 24 - 2 * t}, Grown(20, 10, 2 - t), false},
      {"second at 0 below T", 0.5 * t, {1}, {20 + t, 20}, 200, false},
      {"both fail: Q as it was", 2, {1, 2}, {24, 24 - 2 * t}, 0, true},
  };
  GetRemainingStockSwitches().subtract = &FailingSubtract;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gFailOn = c.failOn;
    gWidths.clear();
    gCall = 0;
    gLog.clear();
    CPathRgn q = Rect(-20, 10, 80, 50, -1);
    CPathRgn g = Rect(0, 20, 20, 30, -3);
    SubtractRegionGroups(q, g, c.r);
    ASSERT_EQ(gWidths.size(), c.widths.size());
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(gWidths[i], c.widths[i], 1e-6) << i;
    EXPECT_NEAR(Area(q), kStockArea - c.removed, 5e-3);
    EXPECT_EQ(!gLog.empty(), c.logged);
  }
}

TEST_F(RemainingStock, DrillAndPocketCutsGrowByTheRadiusLessATolerance) {
  struct Case {
    int32_t kind;
    int16_t tool;
    double want;
  };
  const double t = xAccuracy;
  const std::vector<Case> cases{
      {0, 1, 5 - 1.000001 * t}, {2, 1, 5 - 1.000001 * t}, {1, 1, 5}, {0, 2, 0}, {1, 2, 0.4 * t}};
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, MillInfo(c.kind), c.tool, BaseCS());
    EXPECT_DOUBLE_EQ(OpCutRadius(op, false, 3), c.want) << "kind " << c.kind << " tool " << c.tool;
    ++op;
  }
}

// ---- Which operations are subtracted ----------------------------------------------------------

TEST_F(RemainingStock, OnlyEarlierMillOperationsOfOtherItemsInPlanesOfTheCS) {
  const int16_t cs = BaseCS();
  MakeOp(1, MillInfo(2), 1, cs, 1, 0);              // kept
  MakeOp(2, MillInfo(2), 1, cs, 1, 0);              // a lathe operation (below)
  MakeOp(3, MillInfo(2), 1, cs, 1, 0);              // moves with a tool axis
  MakeOp(4, MillInfo(2), 1, WPStdCS(1, kStdZX), 1); // another Z axis
  MakeOp(5, MillInfo(2), 1, cs, 2, 3);              // the item of the operation asked for
  MakeOp(6, MillInfo(2), 1, cs, 1, 0, 1);           // not complete
  MakeOp(7, MillInfo(1), 1, cs, 1, 1);              // kept
  MakeOp(8, MillInfo(2), 1, cs, 2, 3);              // the operation made for the process
  trOpInfo lathe = MillInfo(0);
  lathe.setMachineType(1);
  SetOpInfo(2, lathe);
  {
    CFeature line, axis;
    line.set_type(kFeatLine);
    line.set_start({0, 0, 0});
    line.set_end({10, 0, 0});
    CFeature::add_ijk(line, {0, 0.6, 0.8}, {0, 0.6, 0.8}, axis);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(3), false, 1, 0));
    path.append(axis);
    ASSERT_TRUE(path.close());
  }
  std::vector<int16_t> list{99};
  CollectMatRemovedOps(cs, 8, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1, 7}));
  // Asked for an operation that does not exist, no process item is left out.
  CollectMatRemovedOps(cs, 9, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1, 5, 7, 8}));
  CollectMatRemovedOps(cs, 1, list);
  EXPECT_TRUE(list.empty());
}

TEST_F(RemainingStock, TheProcessFlagsThatAskForTheSubtraction) {
  struct Case {
    int32_t kind;
    uint8_t asIs;
    int32_t pocketType;
    bool want;
  };
  const std::vector<Case> cases{{2, 1, 1, true}, {2, 0, 1, false}, {2, 1, 2, false}, {1, 1, 2, true}, {1, 0, 1, false}};
  int16_t n = 1;
  for (const Case& c : cases) {
    MakeProcess(n, ProcessInfo(c.kind, c.asIs, c.pocketType));
    EXPECT_EQ(ProcessUsesMatRemoved(n), c.want) << c.kind << " " << int(c.asIs) << " " << c.pocketType;
    EXPECT_TRUE(ProcessUsesFullToolRadius(n));
    ++n;
  }
  trOpInfo info = ProcessInfo(2, 1);
  info.set(OpInfoField<uint8_t>{3204}, uint8_t(0));
  MakeProcess(n, info);
  EXPECT_FALSE(ProcessUsesFullToolRadius(n));
  EXPECT_FALSE(ProcessUsesFullToolRadius(int16_t(n + 1)));  // no such process
}

// ---- The remaining stock at the depths --------------------------------------------------------

class RemainingStockRegions : public RemainingStock {
 protected:
  void SetUp() override {
    RemainingStock::SetUp();
    // Operation 1, a pocket of the 10 mm tool, cut a 20 x 10 rectangle at -1 and at -3.
    MakeOp(1, MillInfo(2), 1, BaseCS(), 1, 0);
    StoreCuts(1, {Rect(0, 20, 20, 30, -1), Rect(0, 20, 20, 30, -3)});
    MakeOp(2, MillInfo(2), 1, BaseCS(), 2, 0);  // made for process 2
  }
  const std::vector<double> depths_{-0.5, -2, -4};
  const double cut_ = Grown(20, 10, 5 - 1.000001 * xAccuracy);
};

TEST_F(RemainingStockRegions, EachDepthLosesTheCutsAtOrBelowIt) {
  MakeProcess(2, ProcessInfo(2, 1));
  const std::vector<double> got = Run(2, 2, depths_);
  // -0.5 lies above both cuts, -2 above the lower one, -4 below both.
  const std::vector<double> want{kStockArea - cut_, kStockArea - cut_, kStockArea};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.05) << depths_[i];
}

TEST_F(RemainingStockRegions, WithoutTheFlagsThePlainSections) {
  for (const trOpInfo& info : {ProcessInfo(2, 0), ProcessInfo(2, 1, 2)}) {
    MakeProcess(2, info);
    const std::vector<double> got = Run(2, 2, depths_);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], kStockArea, 1e-6) << depths_[i];
  }
}

TEST_F(RemainingStockRegions, APatternOfThreeIsSubtractedOncePerOffset) {
  // The three grown copies lie apart within the stock: x -17.5 to 12.5, 15 to 45, 47.5 to 77.5.
  StorePattern(1, {{-12.5, 0, 0}, {20, 0, 0}, {52.5, 0, 0}});
  MakeProcess(2, ProcessInfo(2, 1));
  const std::vector<double> got = Run(2, 2, depths_);
  EXPECT_NEAR(got[0], kStockArea - 3 * cut_, 0.1);
  EXPECT_NEAR(got[2], kStockArea, 1e-6);
}

TEST_F(RemainingStockRegions, ABottomAllowanceBelowTheToleranceLeavesTheDepths) {
  // At a depth of -1 exactly the cut at -1 counts; an allowance lowering the depth by more than
  // the tolerance takes the level below it (only the cut at -3 then), one below it does not.
  struct Case {
    double s;
    double want;
  };
  const std::vector<Case> cases{{-0.8 * xAccuracy, kStockArea - cut_}, {-0.01, kStockArea}};
  StoreCuts(1, {Rect(0, 20, 20, 30, -1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    MakeProcess(2, ProcessInfo(2, 1, 1, c.s));
    TempSet set;
    std::vector<double> list{-1};
    ASSERT_EQ(GetRemainingStockRegions(2, 2, BaseCS(), 1, list, &set.c), 0);
    ASSERT_EQ(set.c->regions.size(), 1u);
    // The levels are the depths asked for again, whatever the allowance.
    EXPECT_NEAR(set.c->regions[0]->z(), -1, 1e-12);
    EXPECT_NEAR(Area(*set.c->regions[0]), c.want, 0.05);
  }
}

TEST_F(RemainingStockRegions, CutsOfAnotherCSAreMovedIntoTheProcesssCS) {
  // Operation 1's CS has its origin at (10, 0, -2) of the base CS, its axes alike; it cut the
  // rectangle at its own -1, which is -3 of the base, x 10 to 30.
  trMatrix m;
  TranslationMatrix(m, TPt3d{10, 0, -2});
  const int16_t shifted = NewCSFromMatrix(m, 1, "Shifted");
  ASSERT_GT(shifted, 0);
  struct Free {
    int16_t cs;
    ~Free() { FreeCSRecord(cs); }
  } free{shifted};
  SetOpCS(1, shifted);
  StoreCuts(1, {Rect(0, 20, 20, 30, -1)});
  MakeProcess(2, ProcessInfo(2, 1));
  TempSet set;
  std::vector<double> list{-2.5, -3.5};
  ASSERT_EQ(GetRemainingStockRegions(2, 2, BaseCS(), 1, list, &set.c), 0);
  CPathRgn* above = set.c->find_level(-2.5);
  CPathRgn* below = set.c->find_level(-3.5);
  ASSERT_TRUE(above && below);
  EXPECT_NEAR(Area(*above), kStockArea - cut_, 0.05);
  EXPECT_NEAR(Area(*below), kStockArea, 1e-6);
  // The hole lies round x 10 to 30 (grown: 5 to 35), not round the stored 0 to 20.
  EXPECT_FALSE(above->contains_point({32, 25, -2.5}, nullptr));
  EXPECT_TRUE(above->contains_point({2, 25, -2.5}, nullptr));
}

// The solid-based machining support asks through the process alone: the operation counts only
// for a process that subtracts (operation 1 has nothing before it), and the sections take the
// kind opposite to the process's cut setting.
TEST_F(RemainingStockRegions, ThePocketEnginesSectionOfAProcessIsTheRemainingStock) {
  struct Hooks {
    ProcessSectionHooks saved = ProcessSectionHooks::Get();
    ~Hooks() { ProcessSectionHooks::Get() = saved; }
  } hooks;
  InstallRemainingStockHooks();
  struct Case {
    const char* name;
    uint8_t asIs;
    int16_t op;
    int32_t setting;
    double area;
    int32_t direction;
  };
  const std::vector<Case> cases{
      {"subtracting, made as operation 2", 1, 2, 0, kStockArea - cut_, 1},
      {"subtracting, made as operation 1", 1, 1, 0, kStockArea, 1},
      {"not subtracting", 0, 2, 0, kStockArea, 1},
      {"the other cut setting", 1, 2, 1, kStockArea - cut_, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = ProcessInfo(2, c.asIs);
    info.set(OpInfoCut::kSetting, c.setting);
    MakeProcess(2, info);
    CPathRgn region(7, 9);
    ASSERT_EQ(ComputeProcessSections(2, c.op, GetProcessCSRecord(2).cs, 0, {-2}, region), 0);
    EXPECT_NEAR(region.z(), -2, 1e-12);
    EXPECT_EQ(region.direction(), c.direction);
    EXPECT_NEAR(Area(region), c.area, 0.05);
  }
  // Two heights are joined into the one region: both levels' shapes, the upper one less the cut.
  MakeProcess(2, ProcessInfo(2, 1));
  CPathRgn both;
  ASSERT_EQ(ComputeProcessSections(2, 2, 0, 0, {-2, -4}, both), 0);
  EXPECT_NEAR(Area(both), 2 * kStockArea - cut_, 0.1);
}

// The waterline run's slices of the process: the set's old levels are replaced by the stock
// left at the depths, less the operations before the one a creation for the process would make
// (the one after the insertion point) when the process subtracts them.
TEST_F(RemainingStockRegions, TheWaterlineSlicesOfAProcessAreTheRemainingStock) {
  struct Restore {
    int16_t point = GetOpInsertionPoint();
    ~Restore() { SetOpInsertionPoint(point); }
  } restore;
  struct Case {
    uint8_t asIs;
    int16_t insertAfter;
    double area;
  };
  const std::vector<Case> cases{{1, 2, kStockArea - cut_}, {1, 0, kStockArea}, {0, 2, kStockArea}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.asIs) << " after " << c.insertAfter);
    MakeProcess(2, ProcessInfo(2, c.asIs));
    SetOpInsertionPoint(c.insertAfter);
    TempSet set;
    CPathRgn old = Rect(0, 0, 1, 1, 7);
    RgnContainerAdd(set.c, old);
    ASSERT_EQ(SliceProcessSolid(2, {-2, -4}, set.c), 0);
    ASSERT_EQ(set.c->regions.size(), 2u);
    EXPECT_EQ(set.c->find_level(7), nullptr);
    const std::vector<double> got = Areas(set.c, {-2, -4});
    EXPECT_NEAR(got[0], c.area, 0.05);
    EXPECT_NEAR(got[1], kStockArea, 1e-6);
  }
}

// A ball mill of radius 5 with the dimensions the test gives it.
class BallTool : public QVTools::QV_MillTool {
 public:
  QVTools::qv_teToolTypes GetType() const override { return QVTools::ToolType(1); }
  void CreateProfile(CPath&) override {}
  double GetCornerRad(bool) const override { return 5; }
};

TEST_F(RemainingStockRegions, ByDefaultTheCutsGrowByTheToolsRadiusAtTheLevelsHeight) {
  InstallToolInfoServices();
  QVTools::ClearPartTools();
  struct Clear {
    ~Clear() { QVTools::ClearPartTools(); }
  } clear;
  auto tool = std::make_shared<BallTool>();
  SetToolStatus(1, 2);
  AssignToolCellIndex(1);
  QVTools::PutToolAtSlot(QVTools::FindFreeToolSlot(), tool);
  tool->SetRad(5);
  tool->SetFluteLen(20);
  ASSERT_DOUBLE_EQ(GetMTlRad(1), 5);

  // The cut at -3 only; the process takes the radius at the height of each level above it: a
  // ball of radius 5 is sqrt(25 - (5 - h)^2) wide at h, less the tolerance for a pocket.
  StoreCuts(1, {Rect(0, 20, 20, 30, -3)});
  trOpInfo info = ProcessInfo(2, 1);
  info.set(OpInfoField<uint8_t>{3204}, uint8_t(0));
  MakeProcess(2, info);
  const std::vector<double> depths{-1, -2.5, -3, -10};
  const std::vector<double> got = Run(2, 2, depths);
  auto want = [](double h) {
    const double r = std::max(0.0, std::sqrt(25 - (5 - h) * (5 - h)) - 1.000001 * xAccuracy);
    return kStockArea - Grown(20, 10, r);
  };
  EXPECT_NEAR(got[0], want(2), 0.05);
  EXPECT_NEAR(got[1], want(0.5), 0.05);
  EXPECT_NEAR(got[2], kStockArea - 200, 0.05);  // at the cut's own level the radius is 0
  EXPECT_NEAR(got[3], kStockArea, 1e-6);        // below the cut: nothing taken
}

TEST_F(RemainingStockRegions, AUserStopLeavesThePlainSections) {
  MakeProcess(2, ProcessInfo(2, 1));
  SetTickSource(&Ticks);
  const int32_t saved = SetInterruptMode(1);
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
  const std::vector<double> got = Run(2, 2, depths_, kRemainingStockUserStop);
  SetInterruptMode(saved);
  SetTickSource(nullptr);
  FlushEvents(everyEvent, 0);
  QDShutdown();
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], kStockArea, 1e-6) << depths_[i];
}

}  // namespace
