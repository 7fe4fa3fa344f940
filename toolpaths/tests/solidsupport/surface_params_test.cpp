// The cutter shape of every mill kind and the parameter record of a surfacing run filled from a
// surface process record, over real tools of the part and a work piece's stock box. The
// expected values are written out from the record's fields by hand.
#include "toolpaths/solidsupport/surface_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/coord_systems.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_regions.h"

namespace {

// A mill tool of any kind with a corner radius of its own.
class KindTool : public QVTools::QV_MillTool {
 public:
  explicit KindTool(int32_t kind) : kind_(kind) {}
  QVTools::qv_teToolTypes GetType() const override { return QVTools::ToolType(kind_); }
  void CreateProfile(CPath&) override {}
  double GetCornerRad(bool) const override { return corner_; }
  void SetCornerRad(double r) override { corner_ = r; }

 private:
  int32_t kind_;
  double corner_ = 0;
};

template <class T>
double D(const trOpInfo& i, int32_t at) {
  T v;
  std::memcpy(&v, i.bytes + at, sizeof v);
  return double(v);
}
template <class T>
void Put(trOpInfo& i, int32_t at, T v) {
  std::memcpy(i.bytes + at, &v, sizeof v);
}

// A mill surface record of surface kind 0 with its own tolerances.
trOpInfo SurfaceInfo() {
  trOpInfo i;
  std::memset(i.bytes, 0, sizeof i.bytes);
  i.setMachineType(0);
  i.setKind(4);
  Put<int32_t>(i, 425, 0);
  Put<uint8_t>(i, 3175, 1);       // own values
  Put<double>(i, 3268, 0.001);    // drive tolerance
  Put<double>(i, 3276, 0.003);    // stock
  Put<double>(i, 3284, 0.004);    // fixture
  Put<double>(i, 3292, 0.002);    // check
  Put<double>(i, 445, 0.01);      // drive allowance
  Put<double>(i, 453, 0.03);      // fixture allowance
  Put<double>(i, 3260, 0.02);     // check allowance
  Put<double>(i, 402, -1.5);      // floor Z
  Put<int32_t>(i, 461, 1);        // stepover by rule
  Put<double>(i, 465, -0.125);    // stepover
  Put<double>(i, 481, -30.0);     // cut angle
  return i;
}

// A tool of the kind at number n (as tooltest::Place, with the kind given).
KindTool* PlaceKind(int32_t n, int32_t kind) {
  auto tool = std::make_shared<KindTool>(kind);
  KindTool* raw = tool.get();
  const int32_t slot = QVTools::FindFreeToolSlot();
  SetToolStatus(n, 2);
  AssignToolCellIndex(n);
  QVTools::PutToolAtSlot(slot, tool);
  return raw;
}

class SurfaceParamsTest : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallToolInfoServices();
    CMachDef d;
    SetMachText(d.machine_name, "mill");
    d.add_component(wp_test::WP(1, ""));
    d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    Use(d);
    // A stock box 100 x 40 (x from -20, y from 10), 5 high.
    wp_ = GetCurOpCSWP();
    ASSERT_GT(wp_, 0);
    ASSERT_TRUE(SetWPStockBox(wp_, 0, CBox3d{{80, 50, 0}, {-20, 10, -5}}));
    SetWPInitialStock(wp_, true);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(0);
    savedRun_ = SurfaceRun();
  }
  void TearDown() override {
    SurfaceRun() = savedRun_;
    SetCurOpCS(savedCS_);
    MachineToolsTest::TearDown();
  }
  static void Tool(int32_t n, int32_t kind, double r, double corner) {
    KindTool* t = PlaceKind(n, kind);
    t->SetRad(r);
    t->SetCornerRad(corner);
  }
  int32_t wp_ = 0;
  uint16_t savedCS_ = 0;
  SurfaceRunState savedRun_;
};

TEST_F(SurfaceParamsTest, EveryMillKindGivesItsCutterShape) {
  const double g = xAccuracy;
  struct Case {
    int32_t kind;
    double r, corner;
    int32_t shape;
    double wantR, wantCorner;
  };
  std::vector<Case> cases;
  // The ball: corner = radius whatever the tool stores.
  cases.push_back({2, 0.25, 0.1, 0, 0.25, 0.25});
  // The flat kinds: corner 0 whatever the tool stores.
  for (int32_t k : {6, 7, 8, 10, 11, 15, 17, 18, 19}) cases.push_back({k, 0.25, 0.1, 2, 0.25, 0});
  // The others by their corner: within the geometric tolerance flat, near the radius a ball,
  // between them a bull nose.
  for (int32_t k : {0, 1, 3, 4, 5, 9, 12, 13, 14, 16}) {
    cases.push_back({k, 0.25, 0.1, 1, 0.25, 0.1});
    cases.push_back({k, 0.25, g, 2, 0.25, g});
    cases.push_back({k, 0.25, 0.25 - g / 2, 0, 0.25, 0.25});
    cases.push_back({k, 0.25, 0.25 - 2 * g, 1, 0.25, 0.25 - 2 * g});
  }
  int32_t n = 1;
  for (const Case& c : cases) {
    Tool(n, c.kind, c.r, c.corner);
    SurfaceParams p;
    p.toolShape = 9;
    ASSERT_EQ(ToolShapeFromTool(n, p), 0) << c.kind;
    EXPECT_EQ(p.toolShape, c.shape) << "kind " << c.kind << " corner " << c.corner;
    EXPECT_DOUBLE_EQ(p.toolRadius, c.wantR) << c.kind;
    EXPECT_DOUBLE_EQ(p.cornerRadius, c.wantCorner) << "kind " << c.kind << " corner " << c.corner;
    ++n;
  }
}

TEST_F(SurfaceParamsTest, NoUsableMillToolLeavesTheRecordAsItWas) {
  Tool(1, 1, 0.25, 0);
  auto* lathe = tooltest::Place<tooltest::Diamond80>(2);
  ASSERT_NE(lathe, nullptr);
  Tool(3, 22, 0.25, 0);  // a mill kind beyond 19: nothing set, no failure
  SurfaceParams before;
  before.toolShape = 7;
  before.toolRadius = 9;
  before.passSpacing = 4;
  const trOpInfo info = SurfaceInfo();
  for (int32_t tool : {0, -1, 2, 40}) {
    SurfaceParams p = before;
    EXPECT_EQ(ToolShapeFromTool(tool, p), -5253) << tool;
    EXPECT_EQ(FillSurfaceParams(tool, info, p), -5253) << tool;
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << tool;
  }
  SurfaceParams p = before;
  EXPECT_EQ(ToolShapeFromTool(3, p), 0);
  EXPECT_EQ(p.toolShape, 7);
  EXPECT_EQ(p.toolRadius, 9);
}

TEST_F(SurfaceParamsTest, TheRecordFromASurfaceProcess) {
  Tool(1, 1, 0.25, 0);
  const trOpInfo info = SurfaceInfo();
  SurfaceParams p;
  ASSERT_EQ(FillSurfaceParams(1, info, p), 0);
  EXPECT_EQ(p.toolShape, 2);
  EXPECT_EQ(p.spacingByRule, 1);
  EXPECT_DOUBLE_EQ(p.passSpacing, 0.125);
  EXPECT_EQ(p.bandSteps, 0);
  EXPECT_DOUBLE_EQ(p.cutAngle, 330);
  EXPECT_DOUBLE_EQ(p.driveTolerance, 0.001);
  EXPECT_DOUBLE_EQ(p.stockTolerance, 0.003);
  EXPECT_DOUBLE_EQ(p.fixtureTolerance, 0.004);
  EXPECT_DOUBLE_EQ(p.checkTolerance, 0.002);
  EXPECT_DOUBLE_EQ(p.driveAllowance, 0.01);
  EXPECT_DOUBLE_EQ(p.fixtureAllowance, 0.03);
  EXPECT_DOUBLE_EQ(p.checkAllowance, 0.02);
  EXPECT_DOUBLE_EQ(p.floorLevel, 0.01 - 1.5 - 0.001);
  // Neither box flag: the 100 x 40 box grows by twice its larger size on every side.
  EXPECT_DOUBLE_EQ(p.boxMaxX, 280);
  EXPECT_DOUBLE_EQ(p.boxMaxY, 250);
  EXPECT_DOUBLE_EQ(p.boxMinX, -220);
  EXPECT_DOUBLE_EQ(p.boxMinY, -190);
  EXPECT_EQ(p.mode, 3);
  EXPECT_EQ(p.patternAngle, 0);
  EXPECT_EQ(p.patternFlag, 0);
  EXPECT_DOUBLE_EQ(PathTolerance(), 0.0001);
  EXPECT_DOUBLE_EQ(GapTolerance(), 0.00001);
  EXPECT_EQ(SurfaceRun().engineMode, 3);
  EXPECT_DOUBLE_EQ(ToleranceOfFaceClass(kFaceClassDrive, p), 0.001);
  EXPECT_DOUBLE_EQ(ToleranceOfFaceClass(kFaceClassCheck, p), 0.002);
  EXPECT_DOUBLE_EQ(ToleranceOfFaceClass(kFaceClassStock, p), 0.003);
  EXPECT_DOUBLE_EQ(ToleranceOfFaceClass(kFaceClassFixture, p), 0.004);
  EXPECT_EQ(ToleranceOfFaceClass(4, p), 0);
}

TEST_F(SurfaceParamsTest, SmallTolerancesAndAllowancesAreRaised) {
  Tool(1, 2, 0.25, 0.25);
  trOpInfo info = SurfaceInfo();
  for (int32_t at : {3268, 3276, 3284, 3292}) Put<double>(info, at, 0.0);
  Put<double>(info, 453, 0.004);   // fixture allowance below the drive allowance
  Put<double>(info, 3260, -0.5);   // and the check allowance
  SurfaceParams p;
  ASSERT_EQ(FillSurfaceParams(1, info, p), 0);
  EXPECT_EQ(p.driveTolerance, 0.0001);
  EXPECT_EQ(p.stockTolerance, 0.0001);
  EXPECT_EQ(p.fixtureTolerance, 0.0001);
  EXPECT_EQ(p.checkTolerance, 0.0001);
  EXPECT_DOUBLE_EQ(p.fixtureAllowance, 0.01);
  EXPECT_DOUBLE_EQ(p.checkAllowance, 0.01);
  EXPECT_DOUBLE_EQ(p.floorLevel, 0.01 - 1.5 - 0.0001);
  EXPECT_DOUBLE_EQ(PathTolerance(), 0.0) << "the path tolerance follows the record's own value";
}

TEST_F(SurfaceParamsTest, BoxMarginsByTheBoxFlags) {
  Tool(1, 1, 0.25, 0);
  struct Case {
    uint8_t limit, extend;
    int32_t extendMode;
    double margin;
  } cases[] = {
      {1, 0, 0, 0},
      {0, 1, 0, 0},
      {1, 1, 0, 0},
      // max(drive 0.01, fixture 0.03) + radius 0.25 + stock tolerance 0.003
      {0, 1, 1, 0.283},
      {1, 1, 1, 0.283},
      {0, 0, 1, 200},
  };
  for (const Case& c : cases) {
    trOpInfo info = SurfaceInfo();
    Put<uint8_t>(info, 3372, c.limit);
    Put<uint8_t>(info, 3373, c.extend);
    Put<int32_t>(info, 3374, c.extendMode);
    SurfaceParams p;
    ASSERT_EQ(FillSurfaceParams(1, info, p), 0);
    EXPECT_NEAR(p.boxMaxX, 80 + c.margin, 1e-12) << int(c.limit) << int(c.extend) << c.extendMode;
    EXPECT_NEAR(p.boxMinY, 10 - c.margin, 1e-12);
    EXPECT_EQ(p.limitToBox, c.limit);
    EXPECT_EQ(p.extendByBox, c.extend);
  }
}

TEST_F(SurfaceParamsTest, CutMethodTwoWithPatternOneIsModeNine) {
  Tool(1, 1, 0.25, 0);
  struct Case {
    int32_t method, pattern, direction;
    int32_t mode;
    double angle;
    uint8_t flag;
  } cases[] = {
      {2, 1, 0, 9, 0.5235988, 1},
      {2, 1, 1, 9, 0.5235988, 0},
      {2, 0, 0, 3, 0, 0},
      {1, 1, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    trOpInfo info = SurfaceInfo();
    Put<int32_t>(info, 3336, c.method);
    Put<int32_t>(info, 3344, c.pattern);
    Put<int32_t>(info, 3348, c.direction);
    Put<double>(info, 3352, 30.0);
    SurfaceParams p;
    ASSERT_EQ(FillSurfaceParams(1, info, p), 0);
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_NEAR(p.patternAngle, c.angle, 5e-8);
    EXPECT_EQ(p.patternFlag, c.flag);
    EXPECT_EQ(GetSurfaceMode(), c.mode);  // what the engine bridge reads
    EXPECT_EQ(IsSurfacePatternMode(info), c.mode == 9);
  }
}

TEST_F(SurfaceParamsTest, OutputModeOnlyForABallOrNoTool) {
  Tool(1, 2, 0.25, 0.25);     // ball
  Tool(2, 1, 0.25, 0);        // flat
  Tool(3, 1, 0.25, 0.25 - xAccuracy / 2);  // a bull nose that is a ball
  trOpInfo info = SurfaceInfo();
  Put<int32_t>(info, 3300, 2);
  EXPECT_EQ(GetOpOutputMode(info, 1), 2);
  EXPECT_EQ(GetOpOutputMode(info, 2), 0);
  EXPECT_EQ(GetOpOutputMode(info, 3), 2);
  EXPECT_EQ(GetOpOutputMode(info, 0), 2) << "no tool";
  EXPECT_EQ(GetOpOutputMode(info, 17), 2) << "no tool of that number";
  Put<int32_t>(info, 425, 1);
  EXPECT_EQ(GetOpOutputMode(info, 1), 0) << "surface kind 1";
  EXPECT_FALSE(IsSurfacePatternMode(info));
  info = SurfaceInfo();
  info.setKind(2);
  Put<int32_t>(info, 3300, 2);
  EXPECT_EQ(GetOpOutputMode(info, 1), 0) << "a pocket record";
}

TEST_F(SurfaceParamsTest, TheFaceToleranceQueriesReadTheSurfaceRecord) {
  trOpInfo info = SurfaceInfo();
  EXPECT_DOUBLE_EQ(GetOpInfoStockTol(info), 0.003);
  EXPECT_DOUBLE_EQ(GetOpInfoFixtureTol(info), 0.004);
  EXPECT_DOUBLE_EQ(GetOpInfoCheckTol(info), 0.002);
  EXPECT_DOUBLE_EQ(GetOpInfoCheckStock(info), 0.02);
  // Without own values the stock and fixture tolerances are the part defaults; the check
  // tolerance has none.
  Put<uint8_t>(info, 3175, 0);
  const PartMachiningDefaults d = GetPartMachiningDefaults();
  EXPECT_DOUBLE_EQ(GetOpInfoStockTol(info), d.tolerance2);
  EXPECT_DOUBLE_EQ(GetOpInfoFixtureTol(info), d.tolerance3);
  EXPECT_DOUBLE_EQ(GetOpInfoCheckTol(info), 0.002);
  // A lathe record: 0.005 inch.
  info.setMachineType(1);
  EXPECT_DOUBLE_EQ(GetOpInfoStockTol(info), 0.005);
  EXPECT_DOUBLE_EQ(GetOpInfoCheckTol(info), 0.005);
}

}  // namespace

// A waterline run of a mill contour record with a wall allowance runs its ball as a bull nose
// grown by that allowance; other records, and a contour record without one, keep the ball.
TEST_F(SurfaceParamsTest, AWaterlineContourWithAWallAllowanceRunsABullNose) {
  Tool(1, 2, 0.25, 0);
  struct Case {
    int32_t kind;
    double wall;
    int32_t shape;
    double radius;
  };
  const Case cases[] = {{1, 0.02, 1, 0.27}, {1, 0, 0, 0.25}, {4, 0.02, 0, 0.25}};
  for (const Case& c : cases) {
    trOpInfo info = SurfaceInfo();
    info.setKind(c.kind);
    Put<double>(info, 3119, c.wall);
    SurfaceParams p;
    ResetSurfaceParams(p);
    ASSERT_EQ(FillWaterlineParams(1, info, p, 5), 0) << c.kind << " " << c.wall;
    EXPECT_EQ(p.toolShape, c.shape) << c.kind << " " << c.wall;
    EXPECT_NEAR(p.toolRadius, c.radius, 1e-12) << c.kind << " " << c.wall;
    EXPECT_EQ(p.mode, 5);
  }
}

TEST_F(SurfaceParamsTest, AWaterlineRunWithoutAMillToolLeavesTheRecordAsItWas) {
  SurfaceParams before;
  before.toolShape = 7;
  before.toolRadius = 9;
  const trOpInfo info = SurfaceInfo();
  SurfaceParams p = before;
  EXPECT_EQ(FillWaterlineParams(40, info, p, 5), -5253);
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
}
