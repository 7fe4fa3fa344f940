// A tool's orientation and its vectors to its turret group and its tip, as a plug-in asks for
// them with the machine's rotary axes posed: checked against rotations worked out by hand on a
// machine whose turret group hangs on a B axis turning about a line off the group's origin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct V3 {
  double x, y, z;
};

// About +Y by degrees, right-handed.
V3 TurnB(double degrees, const V3& p) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  return V3{p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}
// The machine is defined in metres, the part in inches.
constexpr double kInchPerMetre = 1 / 0.0254;

// The B axis turns about the line along Y through (0, 0, 2 m).
V3 PosedB(double degrees, const V3& p) {
  const double c = 2 * kInchPerMetre;
  const V3 r = TurnB(degrees, V3{p.x, p.y, p.z - c});
  return V3{r.x, r.y, r.z + c};
}

void ExpectVec(const double* got, const V3& want, const char* what) {
  EXPECT_NEAR(got[0], want.x, 1e-9) << what;
  EXPECT_NEAR(got[1], want.y, 1e-9) << what;
  EXPECT_NEAR(got[2], want.z, 1e-9) << what;
}

// X, Y, Z, then B (about Y through (0, 0, 2)) carrying turret group 1. Position 1 holds its tool
// lying along +X (tool Z) with tool X down, at (0.1, 0, -0.2) in the group; position 2 is the
// group's own frame. Work piece 1 stands on the base; work piece 2 does not exist.
CMachDef BHeadMill() {
  using wp_test::Axis;
  CMachDef d;
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  CAxisDef b = Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0});
  b.set_pos(TPt3d{0, 0, 2});
  d.add_axis(b);
  CTGDef tg = wp_test::TG(1, "B", 0);
  tg.add_tool_pos(wp_test::TurnedToolPos());
  tg.add_tool_pos(CToolPos{});
  d.add_component(tg);
  d.add_component(wp_test::WP(1, ""));
  return d;
}

class ToolVectorsApi : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallToolNodeMountMatrix();
    Use(BHeadMill());
    DropCachedMachTree();
    // Tool 5 in the turned position; tool 6 in the plain one with a preset of (0.25, 0, 3), so
    // its node sits that far back from the position.
    Mill(5, 1);
    Mill(6, 2);
    const double preset[3] = {0.25, 0, 3};
    QVTools::GetTool(6)->SetPresetPt(preset);
  }
  void TearDown() override {
    DropCachedMachTree();
    MachTree::SetToolMountMatrixHook(nullptr);
    MachineToolsTest::TearDown();
  }
  static void Mill(int32_t n, int32_t pos) {
    MakeMillTool(n, 1, pos);
    QVTools::QV_MarskTool* t = QVTools::GetTool(n);
    t->SetUsePresetAsFull(false);
    t->SetStickOutLen(0);
  }
};

TEST_F(ToolVectorsApi, TheOrientationIsTheTurnOfTheHeadTimesThePositionsTurn) {
  struct Case {
    int32_t tool;
    double b;
    V3 x, y, z;  // the tool's axes in the work piece
  } cases[] = {
      {5, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {5, 90, TurnB(90, {0, 0, -1}), {0, 1, 0}, TurnB(90, {1, 0, 0})},
      {5, -30, TurnB(-30, {0, 0, -1}), {0, 1, 0}, TurnB(-30, {1, 0, 0})},
      {6, 45, TurnB(45, {1, 0, 0}), {0, 1, 0}, TurnB(45, {0, 0, 1})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "tool " << k.tool << " B " << k.b);
    const double axes[3] = {0, k.b, 0};
    double m[12];
    for (double& v : m) v = 99;
    ASSERT_EQ(qv_GetToolOrientMatrix(k.tool, 1, axes, m), 0);
    const double x[3] = {m[0], m[4], m[8]}, y[3] = {m[1], m[5], m[9]}, z[3] = {m[2], m[6], m[10]};
    ExpectVec(x, k.x, "x");
    ExpectVec(y, k.y, "y");
    ExpectVec(z, k.z, "z");
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    // The axis vector is the third column with the axes at (0, B, 0).
    double axis[3];
    ASSERT_EQ(qv_GetToolAxisVec(k.tool, 1, k.b, axis), 0);
    ExpectVec(axis, k.z, "axis");
  }
  // A and C are not on this machine: they change nothing.
  const double other[3] = {30, 90, -60};
  double m[12];
  ASSERT_EQ(qv_GetToolOrientMatrix(5, 1, other, m), 0);
  const double z[3] = {m[2], m[6], m[10]};
  ExpectVec(z, TurnB(90, {1, 0, 0}), "only B turns");
}

TEST_F(ToolVectorsApi, TheGroupVectorTakesTheGroupAtHomeAndTheToolPosed) {
  // Tool 5's node is (0.1, 0, -0.2) m in the group, tool 6's the preset back: (-0.25, 0, -3)
  // inches. The group's origin is the work piece's origin with the head at home.
  const V3 turned{0.1 * kInchPerMetre, 0, -0.2 * kInchPerMetre};
  const V3 preset{-0.25, 0, -3};
  struct Case {
    int32_t tool;
    double b;
    V3 node;
  } cases[] = {
      {5, 0, turned}, {5, 90, turned}, {5, -30, turned},
      {6, 0, preset}, {6, 90, preset}, {6, 135, preset},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "tool " << k.tool << " B " << k.b);
    const V3 at = PosedB(k.b, k.node);
    const V3 want{-at.x, -at.y, -at.z};
    double v[3];
    ASSERT_EQ(qv_GetToolToTGVec(k.tool, 1, k.b, v), 0);
    ExpectVec(v, want, "value");
    const double axes[3] = {0, k.b, 0};
    double w[3];
    ASSERT_EQ(qv_GetToolToTGVecEx(k.tool, 1, axes, w), 0);
    ExpectVec(w, want, "triple");
  }
  // With the head at home the vector is the preset for the plain position.
  double v[3];
  ASSERT_EQ(qv_GetToolToTGVec(6, 1, 0, v), 0);
  ExpectVec(v, V3{0.25, 0, 3}, "the preset");
}

TEST_F(ToolVectorsApi, AMillToolsTipIsItsNode) {
  double v[3] = {7, 7, 7};
  ASSERT_EQ(qv_GetToolTipCenterToPresetVecEx(6, 1, 90, v), 0);
  ExpectVec(v, V3{0, 0, 0}, "mill");
}

TEST_F(ToolVectorsApi, BadToolsWorkPiecesAndPointersWriteNothing) {
  SetToolStatus(7, 0);
  const double axes[3] = {0, 10, 0};
  struct Case {
    int32_t tool, wp;
    int32_t code;
  } cases[] = {
      {0, 1, -1},     // no tool
      {7, 1, -1},     // an empty entry
      {1000, 1, -1},  // past the table
      {5, 2, -1},     // a work piece the machine lacks
      {5, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.tool << " " << k.wp);
    double m[12], v[3];
    for (double& x : m) x = 7;
    for (double& x : v) x = 7;
    EXPECT_EQ(qv_GetToolOrientMatrix(k.tool, k.wp, axes, m), k.code);
    EXPECT_EQ(qv_GetToolAxisVec(k.tool, k.wp, 10, v), k.code);
    EXPECT_EQ(qv_GetToolToTGVec(k.tool, k.wp, 10, v), k.code);
    EXPECT_EQ(qv_GetToolToTGVecEx(k.tool, k.wp, axes, v), k.code);
    EXPECT_EQ(qv_GetToolTipCenterToPresetVecEx(k.tool, k.wp, 10, v), k.code);
    for (double x : m) EXPECT_EQ(x, 7);
    for (double x : v) EXPECT_EQ(x, 7);
  }
  // The tool number is the low 16 bits.
  double m[12];
  EXPECT_EQ(qv_GetToolOrientMatrix(int32_t(0x30000 | 5), 1, axes, m), 0);
  // Null pointers.
  double v[3];
  EXPECT_EQ(qv_GetToolOrientMatrix(5, 1, nullptr, m), -1);
  EXPECT_EQ(qv_GetToolOrientMatrix(5, 1, axes, nullptr), -1);
  EXPECT_EQ(qv_GetToolAxisVec(5, 1, 0, nullptr), -1);
  EXPECT_EQ(qv_GetToolToTGVec(5, 1, 0, nullptr), -1);
  EXPECT_EQ(qv_GetToolToTGVecEx(5, 1, nullptr, v), -1);
  EXPECT_EQ(qv_GetToolTipCenterToPresetVecEx(5, 1, 0, nullptr), -1);
}

// The shipped mill-turn: the main spindle (work piece 1) turns as the C axis; the upper turret
// stands at (0.25, 0, 0.35) m from it. A live tool in its first position.
class MillTurnToolVectorsApi : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallToolNodeMountMatrix();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    Use(d);
    DropCachedMachTree();
    Mill(8);
  }
  void TearDown() override {
    DropCachedMachTree();
    MachTree::SetToolMountMatrixHook(nullptr);
    MachineToolsTest::TearDown();
  }
  static void Mill(int32_t n) {
    MakeMillTool(n, 1, 1);
    QVTools::QV_MarskTool* t = QVTools::GetTool(n);
    t->SetUsePresetAsFull(false);
    t->SetStickOutLen(0);
  }
};

// Turning the part by C turns the tool the other way in the part's frame: the turret's origin
// (axes at home) less the tool's position with the spindle at C.
TEST_F(MillTurnToolVectorsApi, TheSpindlesTurnCarriesTheToolAroundThePart) {
  const V3 turret{0.25 * kInchPerMetre, 0, 0.35 * kInchPerMetre};
  for (double c : {0.0, 90.0, -45.0, 180.0}) {
    SCOPED_TRACE(c);
    const double a = -c * kPi / 180;  // the tool seen from the turned part
    const V3 tool{turret.x * std::cos(a) - turret.y * std::sin(a), turret.x * std::sin(a) + turret.y * std::cos(a),
                  turret.z};
    const double axes[3] = {0, 0, c};
    double v[3];
    ASSERT_EQ(qv_GetToolToTGVecEx(8, 1, axes, v), 0);
    ExpectVec(v, V3{turret.x - tool.x, turret.y - tool.y, turret.z - tool.z}, "to the turret");
    // A live tool of the turret stands radially, pointing from +X at the spindle's axis: its
    // axis (tip to shank) is the part's +X, turned by the spindle.
    double m[12];
    ASSERT_EQ(qv_GetToolOrientMatrix(8, 1, axes, m), 0);
    const double z[3] = {m[2], m[6], m[10]};
    ExpectVec(z, V3{std::cos(a), std::sin(a), 0}, "tool axis");
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[11], 0);
  }
  // The one-value forms turn B, which this machine does not have: as at home.
  double v[3];
  ASSERT_EQ(qv_GetToolToTGVec(8, 1, 90, v), 0);
  ExpectVec(v, V3{0, 0, 0}, "no B");
  double axis[3];
  ASSERT_EQ(qv_GetToolAxisVec(8, 1, 90, axis), 0);
  ExpectVec(axis, V3{1, 0, 0}, "axis");
}

// A lathe: the spindle (work piece 1) and turret group 1 on Z, a lathe tool in its one position.
class LatheToolVectorsApi : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallToolNodeMountMatrix();
    Use(wp_test::SpindleLathe());
    DropCachedMachTree();
    ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(200), "", nullptr), 0);
    QVTools::QV_LatheTool* t = QVTools::GetLatheTool(QVTools::GetTool(3));
    ASSERT_NE(t, nullptr);
    t->SetTG(1);
    t->SetTGPos(1);
    t->SetHolderType(2);
    t->SetTipRad(0.01);
    SetToolStatus(3, 2);
  }
  void TearDown() override {
    DropCachedMachTree();
    MachTree::SetToolMountMatrixHook(nullptr);
    ClearToolCSCache();
    MachineToolsTest::TearDown();
  }
};

TEST_F(LatheToolVectorsApi, ALatheToolHasNoAxisVectorButATipVector) {
  double v[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetToolAxisVec(3, 1, 0, v), -2);
  EXPECT_EQ(v[0], 7);
  // The tip centre is the touch-off datum below the tool node; until that datum carries the
  // tip's preset it sits on the node.
  ASSERT_EQ(qv_GetToolTipCenterToPresetVecEx(3, 1, 0, v), 0);
  ExpectVec(v, V3{0, 0, 0}, "lathe");
  double m[12];
  const double axes[3] = {0, 0, 0};
  EXPECT_EQ(qv_GetToolOrientMatrix(3, 1, axes, m), 0);
}

}  // namespace
