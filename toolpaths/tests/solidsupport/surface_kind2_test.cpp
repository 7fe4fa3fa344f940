// The parameter record of a pencil run filled from a surface record of kind 2 over a real ball
// tool and a work piece's stock box, with the values written out from the record by hand, and
// the run's refusal of process 0.
#include "toolpaths/solidsupport/surface_kind2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"

namespace {

// The least a concrete mill tool needs here: it reports type 2 and draws no profile, so the radius
// given through SetRad is the only dimension the tests supply.
class BallTool : public QVTools::QV_MillTool {
 public:
  QVTools::qv_teToolTypes GetType() const override { return QVTools::ToolType(2); }
  void CreateProfile(CPath&) override {}
};

// Writes a value at a raw byte offset of the record. memcpy is used because offsets such as 425 or
// 57 are not aligned for their types. T sets how many bytes are overwritten, so callers spell it
// out: a bare 2 would go in as an int, a bare 0.01 as eight bytes.
template <class T>
void Put(trOpInfo& i, int32_t at, T v) {
  std::memcpy(i.bytes + at, &v, sizeof v);
}
// T can't be deduced from the arguments, so the caller names it, and it must match the width of
// the stored field.
template <class T>
T Get(const trOpInfo& i, int32_t at) {
  T v;
  std::memcpy(&v, i.bytes + at, sizeof v);
  return v;
}

// A pencil record with tolerances and allowances of its own.
trOpInfo PencilInfo(int32_t pencilMode, int32_t multiple, int32_t cross) {
  trOpInfo i;
  // Fields not put below read as zero, and the expected values count on that.
  std::memset(i.bytes, 0, sizeof i.bytes);
  i.setMachineType(0);
  i.setKind(4);
  Put<int32_t>(i, 425, 2);
  Put<uint8_t>(i, 3175, 1);     // own values
  // The tolerances and allowances all differ, so a value taken from the wrong field shows up in
  // the comparisons.
  Put<double>(i, 3268, 0.01);   // drive tolerance
  Put<double>(i, 3276, 0.003);  // stock
  Put<double>(i, 3284, 0.004);  // fixture
  Put<double>(i, 3292, 0.002);  // check
  Put<double>(i, 445, 0.05);    // drive allowance
  Put<double>(i, 3260, 0.02);   // check allowance
  Put<double>(i, 402, -1.5);    // floor Z
  Put<double>(i, 57, 25.0);     // clearance level
  Put<double>(i, 49, 12.0);     // retract level
  Put<int32_t>(i, 3336, pencilMode);
  Put<int32_t>(i, 3344, multiple);
  Put<int32_t>(i, 3340, cross);
  return i;
}

class SurfaceKind2Test : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallToolInfoServices();
    CMachDef d;
    SetMachText(d.machine_name, "mill");
    d.add_component(wp_test::WP(1, ""));
    d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    Use(d);
    const int32_t wp = GetCurOpCSWP();
    ASSERT_GT(wp, 0);
    // The first corner holds the maxima and the second the minima: X -20 to 80, Y 10 to 50, Z -5
    // to 0. The box expectations below come from these numbers.
    ASSERT_TRUE(SetWPStockBox(wp, 0, CBox3d{{80, 50, 0}, {-20, 10, -5}}));
    SetWPInitialStock(wp, true);
    // The current system, the run state and the retract settings outlive a test, so they are saved
    // here before the fill changes them.
    savedCS_ = GetCurOpCS();
    SetCurOpCS(0);
    savedRun_ = SurfaceRun();
    savedRetract_ = GetRetractSettings();
    auto tool = std::make_shared<BallTool>();
    const int32_t slot = QVTools::FindFreeToolSlot();
    SetToolStatus(1, 2);
    AssignToolCellIndex(1);
    QVTools::PutToolAtSlot(slot, tool);
    // The radius is set after the tool went into its slot, through the pointer still held here;
    // the expected toolRadius of 5 depends on it.
    tool->SetRad(5);
  }
  // Puts the saved state back before the base fixture is torn down. SurfaceRun() yields a
  // reference, so the assignment overwrites the shared state itself.
  void TearDown() override {
    SetRetractSettings(savedRetract_);
    SurfaceRun() = savedRun_;
    SetCurOpCS(savedCS_);
    MachineToolsTest::TearDown();
  }
  uint16_t savedCS_ = 0;
  SurfaceRunState savedRun_;
  RetractSettings savedRetract_;
};

TEST_F(SurfaceKind2Test, ParamsOfAPencilRun) {
  struct Case {
    int32_t pencil;
    int32_t mode;
    double checkTol, checkAllowance;
  };
  // Only pencil mode 1 takes the record's own check values, 0.002 and 0.02. Modes 0 and 2 expect
  // the drive values, 0.01 and 0.05, in their place.
  const Case cases[] = {{0, 6, 0.01, 0.05}, {1, 7, 0.002, 0.02}, {2, 8, 0.01, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pencil);
    trOpInfo info = PencilInfo(c.pencil, 0, 1);
    SurfaceParams p;
    ResetSurfaceParams(p);
    ASSERT_EQ(FillPencilSurfaceParams(1, info, p), 0);
    EXPECT_EQ(p.toolShape, 0);
    EXPECT_EQ(p.toolRadius, 5);
    // The chord of the radius 5 circle whose sagitta is 0.01: 2 sqrt(0.1 - 0.0001) = 0.632.
    EXPECT_NEAR(p.passSpacing, 0.63213922, 1e-8);
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_DOUBLE_EQ(p.driveTolerance, 0.01);
    EXPECT_DOUBLE_EQ(p.checkTolerance, c.checkTol);
    EXPECT_DOUBLE_EQ(p.checkAllowance, c.checkAllowance);
    EXPECT_DOUBLE_EQ(p.driveAllowance, 0.05);
    EXPECT_DOUBLE_EQ(p.floorLevel, -1.5);  // no allowance added
    EXPECT_DOUBLE_EQ(p.boxMinX, -20);
    EXPECT_DOUBLE_EQ(p.boxMaxY, 50);       // the stock box, no margin
    EXPECT_EQ(p.limitToBox, 0);
    EXPECT_EQ(p.cutAngle, 0);
    // The fill also sets state outside p: the surface mode, the path tolerance and the retract
    // settings.
    EXPECT_EQ(GetSurfaceMode(), c.mode);
    EXPECT_DOUBLE_EQ(PathTolerance(), 0.001);
    const RetractSettings r = GetRetractSettings();
    EXPECT_DOUBLE_EQ(r.clearance, 25);
    EXPECT_DOUBLE_EQ(r.minRetract, 12);
    EXPECT_EQ(r.mode, 1);  // the record does not rapid in
  }
  // Another pencil mode leaves the reset mode.
  trOpInfo odd = PencilInfo(5, 0, 0);
  SurfaceParams p;
  ResetSurfaceParams(p);
  ASSERT_EQ(FillPencilSurfaceParams(1, odd, p), 0);
  EXPECT_EQ(p.mode, 0);
  // No mill tool.
  EXPECT_EQ(FillPencilSurfaceParams(7, odd, p), -5253);
}

// The fill writes its result back into the record: the byte at 489 becomes 1 only when both
// multiple and cross are set. Each case therefore builds a fresh record.
TEST_F(SurfaceKind2Test, MultipleCrossPassesSetThePassDirection) {
  const struct {
    int32_t multiple, cross;
    uint8_t flag;
  } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    trOpInfo info = PencilInfo(0, c.multiple, c.cross);
    SurfaceParams p;
    ResetSurfaceParams(p);
    ASSERT_EQ(FillPencilSurfaceParams(1, info, p), 0);
    EXPECT_EQ(Get<uint8_t>(info, 489), c.flag) << c.multiple << c.cross;
  }
}

// Each side moves outward only. Min X goes from -20 to -30 by face a, max X from 80 to 90 and min
// Y from 10 to 5 by face b, while max Y stays 50 because the faces reach only 30 and 40.
TEST_F(SurfaceKind2Test, ModelBoxGrowsOverTheFaces) {
  SurfaceModel model{kInPlaceRecord};
  FaceEntry a, b;
  a.minX = -30, a.maxX = 10, a.minY = 20, a.maxY = 30;
  b.minX = 0, b.maxX = 90, b.minY = 5, b.maxY = 40;
  model.partList.Append(a);
  model.partList.Append(b);
  SurfaceParams p;
  p.boxMinX = -20, p.boxMaxX = 80, p.boxMinY = 10, p.boxMaxY = 50;
  GrowModelBoxByFaces(model, p);
  EXPECT_EQ(p.boxMinX, -30);
  EXPECT_EQ(p.boxMaxX, 90);
  EXPECT_EQ(p.boxMinY, 5);
  EXPECT_EQ(p.boxMaxY, 50);
}

TEST_F(SurfaceKind2Test, ProcessZeroMakesNothing) {
  // Starts nonzero so that the 0 expected below can only come from the run clearing it.
  int16_t op = 7;
  EXPECT_EQ(RunSurfaceKind2(PencilInfo(0, 0, 0), 0, op), -5251);
  EXPECT_EQ(op, 0);
}

}  // namespace
