#include "pathdata/steppers/rot_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/cs_env.h"
#include "pathdata/tests/stepper_test_support.h"
#include "pathdata/tests/test_machine.h"
#include "platform/settings.h"

using namespace steptest;

namespace {

// An A/C table: A (about X) carries C (about Z), which carries work piece 1; tool 5 hangs 10
// below the turret group on X, Y, Z. C has the lower identity, so it is the interpolation set's
// first rotary axis, and the tool axis is singular along the work piece's Z.
struct ACTable {
  MachTree::NodePtr root, a, c, wp, tool;
};

ACTable BuildACTable() {
  ACTable m;
  m.root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", MachTree::NodeID{});
  auto x = Linear(m.root, Id(1, 1), {1, 0, 0}, 0);
  auto y = Linear(x, Id(1, 2), {0, 1, 0}, 1);
  auto z = Linear(y, Id(1, 3), {0, 0, 1}, 2);
  auto tg = Datum(z, Id(2, 1));
  trMatrix down;
  TranslationMatrix(down, {0, 0, -10});
  m.tool = Datum(tg, Id(6, 5), down);
  m.a = Rotary(m.root, Id(1, 5), {1, 0, 0}, 0);
  m.c = Rotary(m.a, Id(1, 4), {0, 0, 1}, 2);
  m.wp = Datum(m.c, Id(3, 1));
  return m;
}

// Forward kinematics of the table: the tool's axis in the work piece for A = rot.x, C = rot.z.
TPt3d ToolAxisForAngles(const TPt3d& rot) {
  ACTable m = BuildACTable();
  MachTree::AsAxis(m.a)->set_state(rot.x);
  MachTree::AsAxis(m.c)->set_state(rot.z);
  trMatrix t;
  MachTree::GetNodeTransform(*m.tool, *m.wp, t);
  return FrameZ(t);
}

// The test's own angle solution for the table: both (A, C) candidates for the direction, C
// brought next to its current value, the one of least travel taken.
void SolveAC(InterpNodes& n, int32_t, const trRotHint&, const TPt3d& dirIn, int16_t) {
  MachTree::AxisNode* c = n.set.rotary[0].node.get();
  MachTree::AxisNode* a = n.set.rotary[1].node.get();
  if (!a || !c) return;
  TPt3d d = dirIn;
  d.normalize();
  const double a0 = std::acos(std::max(-1.0, std::min(1.0, d.z))) * 180 / kPi;
  const double curA = a->state(), curC = c->state();
  if (std::hypot(d.x, d.y) < 1e-12) {
    a->set_state(curA < 0 ? -a0 : a0);
    return;
  }
  const double c0 = std::atan2(d.x, d.y) * 180 / kPi;
  const auto nearC = [&](double v) { return curC + std::remainder(v - curC, 360.0); };
  const double ca1 = a0, cc1 = nearC(c0), ca2 = -a0, cc2 = nearC(c0 + 180);
  if (std::fabs(ca1 - curA) + std::fabs(cc1 - curC) <= std::fabs(ca2 - curA) + std::fabs(cc2 - curC)) {
    a->set_state(ca1);
    c->set_state(cc1);
  } else {
    a->set_state(ca2);
    c->set_state(cc2);
  }
}

double AngleDeg(TPt3d a, TPt3d b) { return VecAngle3dDeg(a, b); }

TPt3d Dir(double polarDeg, double azimuthDeg) {
  const double p = polarDeg * kPi / 180, z = azimuthDeg * kPi / 180;
  return {std::sin(p) * std::cos(z), std::sin(p) * std::sin(z), std::cos(p)};
}

class RotStepperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = std::make_unique<CSEnv>();
    GetIdentityMatrix(identity);
    plainCS = env->NewCS(identity, "Plain");
    // A tilted, shifted CS: element coordinates differ from the part's.
    RotationMatrix(tilted, TPt3d{1, 2, 0.5}, std::sin(0.4), std::cos(0.4));
    SetFrameOrigin(tilted, {3, -1, 2});
    tiltedCS = env->NewCS(tilted, "Tilted");
    tiltedInv = tilted;
    InvertMatrix(tiltedInv);
    UseACTable();
  }
  void TearDown() override {
    SetStepperServices(StepperServices{});
    env.reset();
  }

  static void UseACTable() {
    StepperServices s;
    s.GetOpTool = [](int16_t) -> int16_t { return 5; };
    s.GetOpWorkpiece = [](int16_t) { return 1; };
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
      ACTable m = BuildACTable();
      toolNode = tool == 5 ? m.tool : nullptr;
      wpNode = wp == 1 ? m.wp : nullptr;
      return m.root;
    };
    s.SolveRotForToolAxis = SolveAC;
    SetStepperServices(s);
  }

  FeatStepper::Params Ctx(int16_t cs) const {
    FeatStepper::Params p;
    p.op = {1, 1};
    p.cs = cs;
    return p;
  }

  // A direction given in the part, in the tilted CS.
  TPt3d InTilted(TPt3d v) const { return TransformNorm(v, tiltedInv); }
  TPt3d PartOfTilted(TPt3d v) const { return TransformNorm(v, tilted); }

  std::unique_ptr<CSEnv> env;
  trMatrix identity, tilted, tiltedInv;
  int16_t plainCS = 0, tiltedCS = 0;
};

CFeature AxisLine(const TPt3d& a, const TPt3d& b, const TPt3d& u, const TPt3d& v) {
  CFeature f = LineFeature(a, b, kFeatLineIJK);
  f.set_start_ijk(u);
  f.set_end_ijk(v);
  return f;
}

CFeature AxisArc(const TPt3d& centre, const TPt3d& axis, double radius, double sweep, const TPt3d& u, const TPt3d& v,
                 double rise = 0) {
  Geom::Arc3D_POD d;
  d.cp = centre;
  d.axis = axis;
  TPt3d r = Cross(axis, std::fabs(axis.x) < 0.9 ? TPt3d{1, 0, 0} : TPt3d{0, 1, 0});
  r.normalize();
  d.rvec = r * radius;
  d.angle = sweep;
  d.dstep = rise;
  CFeature f;
  f.set_geom(Geom::ArcIJK(Geom::Arc3D(d), u, v));
  return f;
}

CFeature AxisSpline(const Ctrl (&path)[4], const TPt3d (&axes)[4]) {
  CFeature c;
  c.set_cubic(path);
  Geom::Spline p, t;
  EXPECT_TRUE(c.to_spline(p, false));
  Ctrl tip[4];
  for (int i = 0; i < 4; ++i) tip[i] = {path[i].x + axes[i].x, path[i].y + axes[i].y, path[i].z + axes[i].z, 1};
  c.set_cubic(tip);
  EXPECT_TRUE(c.to_spline(t, false));
  CFeature f;
  f.set_geom(Geom::SplineIJK(p, t));
  return f;
}

TEST_F(RotStepperTest, TheTestTableSolutionPutsTheToolAlongTheAxis) {
  // The property tests lean on the table's own solver: check it by forward kinematics first.
  ACTable m = BuildACTable();
  InterpNodes n;
  n.tool = m.tool;
  n.workpiece = m.wp;
  BuildFlowInterpSet(n.tool, n.workpiece, nullptr, n.set);
  ASSERT_EQ(n.set.rotary[0].node, MachTree::AsAxis(m.c));
  for (const TPt3d& d : {Dir(30, 10), Dir(80, -120), Dir(150, 45), Dir(5, 200)}) {
    SolveAC(n, 1, trRotHint{}, d, 0);
    ExpectPt(ToolAxisForAngles(GetInterpSetRotVals(n.set)), d, 1e-12);
  }
}

TEST(IJKTable, LookupClampsAndInterpolates) {
  const IJKAngleTable table{{0.2, {1, 2, 3}}, {0.6, {5, 6, 7}}, {0.6, {9, 9, 9}}, {1.0, {0, 0, 0}}};
  const struct {
    double t;
    TPt3d want;
  } cases[] = {
      {0.0, {1, 2, 3}},  // below the first sample: the first angles
      {0.2, {1, 2, 3}},
      {0.4, {3, 4, 5}},
      {0.6, {5, 6, 7}},  // the first entry not below t
      {0.8, {4.5, 4.5, 4.5}},
      {1.5, {0, 0, 0}},  // above the last: the last angles
  };
  for (const auto& c : cases) ExpectPt(IJKTableValue(table, c.t), c.want, 1e-12);
  const IJKAngleTable same{{0.5, {1, 1, 1}}, {0.5, {2, 2, 2}}, {0.7, {3, 3, 3}}};
  ExpectPt(IJKTableValue(same, 0.6), {2.5, 2.5, 2.5}, 1e-12);
  ExpectPt(IJKTableValue(IJKAngleTable{}, 0.3), {0, 0, 0}, 0);
}

TEST(IJKTable, PoleCrossingFractions) {
  const double r2 = std::sqrt(0.5);
  const struct {
    TPt3d u, v, r;
    bool found;
    double fraction;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {r2, r2, 0}, true, 0.5},
      {{1, 0, 0}, {0, 1, 0}, {-r2, -r2, 0}, true, 0.5},  // either direction of the line
      {{1, 0, 0}, {0, 1, 0}, {r2, -r2, 0}, true, 1.5},   // beyond the end
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false, 0},       // normal to the plane of the turn
      {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, false, 0},       // no turn
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, true, 0.5},     // opposite axes
  };
  for (const auto& c : cases) {
    double f = -1;
    EXPECT_EQ(IJKPoleCrossing(c.u, c.v, c.r, f), c.found);
    if (c.found) EXPECT_NEAR(f, c.fraction, 1e-12);
  }
}

TEST(RotHint, DefaultEntriesAreResolved) {
  const struct {
    int32_t setting;
    trRotHint in;
    int32_t preference;
    uint32_t direction;
  } cases[] = {
      {5, {4, 3, {}, {}}, 1, 2}, {0, {4, 3, {}, {}}, 0, 2}, {2, {4, 1, {}, {}}, 2, 1},
      {3, {4, 0, {}, {}}, 3, 0}, {-7, {4, 2, {}, {}}, 1, 2}, {3, {2, 3, {}, {}}, 2, 2},
  };
  for (const auto& c : cases) {
    SettingsWriteInt(kDefaultRotPreferenceKey, kDefaultRotPreferenceName, c.setting);
    trRotHint h = c.in;
    h.resolve_defaults();
    EXPECT_EQ(h.preference, c.preference) << c.setting;
    EXPECT_EQ(h.direction, c.direction) << c.setting;
  }
  SettingsWriteInt(kDefaultRotPreferenceKey, kDefaultRotPreferenceName, 1);
}

TEST_F(RotStepperTest, ConstantToolAxisLineHasTwoTableEntriesAndOneStep) {
  const TPt3d u = Dir(30, 40);
  const CFeature f = AxisLine({0, 0, 0}, {20, 5, 0}, u, u);
  FeatStepper::SegParams s;
  s.max_angle = 10;
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, s);
  ASSERT_TRUE(st.has_tree());
  ASSERT_EQ(st.angle_table().size(), 2u);
  EXPECT_EQ(st.angle_table()[0].t, 0.0);
  EXPECT_EQ(st.angle_table()[1].t, 1.0);
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 1u);
  ExpectPt(steps[0].p1, {20, 5, 0}, 1e-12);
  // Without a machine tree: no table, and the angles are (0, 0, 0).
  IJKFeatStepper bare({FeatStepper::Params{}, &f, trRotHint{}}, s);
  EXPECT_FALSE(bare.has_tree());
  EXPECT_TRUE(bare.angle_table().empty());
  ExpectPt(bare.end_point().rot, {0, 0, 0}, 0);
  ExpectPt(bare.end_point().pos, {20, 5, 0}, 1e-12);
}

TEST_F(RotStepperTest, LineTurningPastThePoleGetsASampleThere) {
  // The tool axis turns from 30 degrees one side of Z to 30 degrees the other side, passing the
  // table's pole halfway.
  const CFeature f = AxisLine({0, 0, 0}, {10, 0, 0}, Dir(30, 0), Dir(30, 180));
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, FeatStepper::SegParams{});
  ASSERT_EQ(st.angle_table().size(), 3u);
  EXPECT_NEAR(st.angle_table()[1].t, 0.5, 1e-12);
}

TEST_F(RotStepperTest, LongArcLimitsTheFractionAndSamplesEverySixth) {
  const CFeature f = AxisArc({0, 0, 0}, {0, 0, 1}, 5, 720, Dir(40, 0), Dir(40, 0), 3);
  ASSERT_EQ(int32_t(f.type), kFeatArcIJK);
  EXPECT_DOUBLE_EQ(IJKSweepAngle(f), 720);
  FeatStepper::SegParams s;
  s.max_angle = 30;
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, s);
  EXPECT_DOUBLE_EQ(st.held_limits()[5], 0.5);
  ASSERT_EQ(st.angle_table().size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(st.angle_table()[i].t, double(i) / 6, 1e-12);
  // A smaller fraction limit of the caller stays.
  s.max_frac = 0.2;
  IJKFeatStepper st2({Ctx(plainCS), &f, trRotHint{}}, s);
  EXPECT_DOUBLE_EQ(st2.held_limits()[5], 0.2);
  // No limits: the fraction is left alone.
  IJKFeatStepper st3({Ctx(plainCS), &f, trRotHint{}}, FeatStepper::SegParams{});
  EXPECT_EQ(st3.held_limits()[5], 0.0);
}

TEST_F(RotStepperTest, BuildingTheTableLeavesTheSetAsItWas) {
  // The tool axis keeps its place in the arc's turning frame: it goes 300 degrees round Z.
  const CFeature f = AxisArc({0, 0, 0}, {0, 0, 1}, 5, 300, Dir(40, 0), Dir(40, 300));
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, FeatStepper::SegParams{});
  // The table follows the tool axis round: C turns with the arc, continuously.
  const IJKAngleTable& t = st.angle_table();
  ASSERT_GE(t.size(), 3u);
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(std::fabs(t[i].angles.z - t[i - 1].angles.z), 180);
  EXPECT_NEAR(std::fabs(t.back().angles.z - t.front().angles.z), 300, 1e-6);
}

TEST_F(RotStepperTest, EndAnglesAreImposedOnlyOnAStraightMoveAlongTheAxis) {
  const TPt3d up{0, 0, 1};
  const CFeature line = AxisLine({0, 0, 0}, {5, 5, 0}, up, up);
  IJKFeatStepper st({Ctx(plainCS), &line, trRotHint{}}, FeatStepper::SegParams{});
  ASSERT_EQ(st.angle_table().size(), 2u);
  const TPt3d first = st.angle_table()[0].angles;
  // Angles that tilt the tool off the axis are refused and change nothing.
  EXPECT_FALSE(st.set_end_angles({20, 0, 75}));
  ExpectPt(st.angle_table()[1].angles, first, 1e-12);
  // Any C with A at 0 keeps the tool along Z: accepted, and the end takes those angles.
  ASSERT_TRUE(st.set_end_angles({0, 0, 75}));
  ASSERT_EQ(st.angle_table().size(), 2u);
  ExpectPt(st.angle_table()[0].angles, first, 0);
  ExpectPt(st.angle_table()[1].angles, {0, 0, 75}, 0);
  EXPECT_NEAR(st.end_point().rot.z, 75, 1e-9);

  // Not a straight move, a tool axis off the rotary axis, no CS: false.
  const CFeature arc = AxisArc({0, 0, 0}, {0, 0, 1}, 5, 90, up, up);
  IJKFeatStepper sa({Ctx(plainCS), &arc, trRotHint{}}, FeatStepper::SegParams{});
  const size_t before = sa.angle_table().size();
  EXPECT_FALSE(sa.set_end_angles({0, 0, 75}));
  EXPECT_EQ(sa.angle_table().size(), before);
  const CFeature tiltedLine = AxisLine({0, 0, 0}, {5, 5, 0}, up, Dir(10, 0));
  IJKFeatStepper stl({Ctx(plainCS), &tiltedLine, trRotHint{}}, FeatStepper::SegParams{});
  EXPECT_FALSE(stl.set_end_angles({0, 0, 75}));
  IJKFeatStepper bare({FeatStepper::Params{}, &line, trRotHint{}}, FeatStepper::SegParams{});
  EXPECT_FALSE(bare.set_end_angles({0, 0, 75}));
}

TEST_F(RotStepperTest, WalkingAnElementFollowsItsBranch) {
  // The tool axis goes 300 degrees round the table's pole: C has to follow it all the way.
  const CFeature f = AxisArc({0, 0, 0}, {0, 0, 1}, 5, 300, Dir(40, 0), Dir(40, 300));
  InterpNodes n;
  MachTree::NodePtr root = StepSvc::MakeOpMachTree(5, 1, false, n.tool, n.workpiece);
  BuildFlowInterpSet(n.tool, n.workpiece, nullptr, n.set);
  n.set.rotary[0].node->set_state(-100);  // C starts a turn away from the direct solution
  WalkIJKRotaryAxes(f, 0, 1, plainCS, trRotHint{}, n);
  const TPt3d atEnd = GetInterpSetRotVals(n.set);
  ExpectPt(ToolAxisForAngles(atEnd), f.tool_axis_at(1), 1e-9);
  WalkIJKRotaryAxes(f, 1, 0, plainCS, trRotHint{}, n);
  const TPt3d back = GetInterpSetRotVals(n.set);
  ExpectPt(ToolAxisForAngles(back), f.tool_axis_at(0), 1e-9);
  EXPECT_NEAR(std::fabs(atEnd.z - back.z), 300, 1e-6);
  // Solved straight at the start from the end's angles, C would be a whole turn away.
  SetInterpSetRotVals(n.set, 0, atEnd);
  SolveAC(n, 1, trRotHint{}, f.tool_axis_at(0), plainCS);
  ExpectPt(ToolAxisForAngles(GetInterpSetRotVals(n.set)), f.tool_axis_at(0), 1e-9);
  EXPECT_NEAR(std::fabs(GetInterpSetRotVals(n.set).z - back.z), 360, 1e-6);
  // A walk of no length solves for the axis there from the angles held.
  SetInterpSetRotVals(n.set, 0, back);
  WalkIJKRotaryAxes(f, 0.5, 0.5, plainCS, trRotHint{}, n);
  ExpectPt(ToolAxisForAngles(GetInterpSetRotVals(n.set)), f.tool_axis_at(0.5), 1e-9);
  EXPECT_LT(std::fabs(GetInterpSetRotVals(n.set).z - back.z), 180);
}

// Random tool-axis elements on the A/C table: every stepped point puts the tool along the
// element's tool axis, and the limits hold on every step not taken at the depth limit.
TEST_F(RotStepperTest, RandomToolAxisElementsStepWithinTheirLimits) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> U(0, 1);
  const auto rnd = [&](double a, double b) { return a + (b - a) * U(rng); };
  const auto farFromPole = [&](const CFeature& f) {
    for (int i = 0; i <= 400; ++i) {
      TPt3d v = PartOfTilted(f.tool_axis_at(i / 400.0));
      v.normalize();
      if (std::fabs(v.z) > std::cos(6 * kPi / 180)) return false;
    }
    return true;
  };
  const auto randomAxis = [&] { return InTilted(Dir(rnd(15, 165), rnd(-180, 180))); };
  int made[3] = {0, 0, 0};
  for (int attempt = 0; attempt < 400 && (made[0] < 12 || made[1] < 12 || made[2] < 12); ++attempt) {
    const int kind = attempt % 3;
    if (made[kind] >= 12) continue;
    CFeature f;
    if (kind == 0) {
      f = AxisLine({rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)}, {rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)}, randomAxis(),
                   randomAxis());
    } else if (kind == 1) {
      TPt3d ax{rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)};
      if (!ax.normalize()) continue;
      f = AxisArc({rnd(-3, 3), rnd(-3, 3), rnd(-3, 3)}, ax, rnd(1, 6), rnd(20, 500), randomAxis(), randomAxis(),
                  rnd(-2, 2));
    } else {
      Ctrl q[4];
      TPt3d axes[4];
      const TPt3d base = Dir(rnd(30, 150), rnd(-180, 180));
      for (int i = 0; i < 4; ++i) {
        q[i] = {rnd(-5, 5), rnd(-5, 5), rnd(-5, 5), 1};
        TPt3d a = base + TPt3d{rnd(-0.4, 0.4), rnd(-0.4, 0.4), rnd(-0.4, 0.4)};
        a.normalize();
        axes[i] = InTilted(a) * 2.0;
      }
      f = AxisSpline(q, axes);
    }
    if (!farFromPole(f)) continue;
    ++made[kind];
    FeatStepper::SegParams s;
    s.max_angle = rnd(4, 40);
    if (U(rng) < 0.5) s.max_rot = rnd(5, 30);
    if (U(rng) < 0.5) s.tol = 0.01;
    IJKFeatStepper st({Ctx(tiltedCS), &f, trRotHint{}}, s);
    ASSERT_TRUE(st.has_tree());
    int steps = 0;
    for (; !st.at_end() && steps < 100000; st.next(), ++steps) {
      const ProgAxisPos p0 = st.start_point(), p1 = st.end_point();
      ExpectPt(ToolAxisForAngles(p0.rot), PartOfTilted(st.start_axis()), 1e-9);
      ExpectPt(ToolAxisForAngles(p1.rot), PartOfTilted(st.end_axis()), 1e-9);
      // Steps at the depth limit or narrower than 1e-7 are taken without the tests: there the
      // angle solution may change branch (a flip that no halving can smooth).
      if (st.pending_count() > size_t(st.depth_limit()) || st.end_value() - st.start_value() <= 1e-7) continue;
      TPt3d a0 = st.start_axis(), a1 = st.end_axis();
      EXPECT_LE(AngleDeg(a0, a1), s.max_angle + 1e-9) << "kind " << kind << " at " << st.start_value();
      if (s.max_rot > 0) {
        const TPt3d d = p1.rot - p0.rot;
        EXPECT_LE(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), s.max_rot + 1e-9)
            << "kind " << kind << " at " << st.start_value();
      }
    }
    ASSERT_TRUE(st.at_end());
    EXPECT_EQ(st.start_value(), 1.0);
    ExpectPt(st.start_pos(), f.point_at(1), 1e-9);
  }
  EXPECT_EQ(made[0], 12);
  EXPECT_EQ(made[1], 12);
  EXPECT_EQ(made[2], 12);
}

TEST_F(RotStepperTest, SplitEndsAreNotSolvedTwice) {
  const CFeature f = AxisArc({0, 0, 0}, {0, 0, 1}, 5, 270, Dir(40, 0), Dir(60, 0));
  FeatStepper::SegParams s;
  s.max_rot = 5;  // measured on solved ends: every split end is solved while refining
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, s);
  int steps = 0;
  for (; !st.at_end(); st.next()) {
    st.start_point();
    st.end_point();
    ++steps;
  }
  // One solution per step end plus the start: an end split off and taken up again later keeps
  // the solution made for it.
  EXPECT_GT(steps, 20);
  EXPECT_EQ(st.eval_count(), steps + 1);
  // A clone steps on its own and gives the same points.
  st.reset();
  std::unique_ptr<IJKFeatStepper> copy(st.clone());
  st.next();
  EXPECT_EQ(copy->start_value(), 0.0);
  copy->next();
  EXPECT_EQ(copy->start_value(), st.start_value());
  ExpectPt(copy->end_point().rot, st.end_point().rot, 1e-12);
}

// ---- A rotary axis on the head side ----

// X, Y, Z carry turret group 1, which carries a B head (about Y) with tool 5 hanging 10 below
// its pivot; work piece 1 sits on the machine. The tool's offset to its turret group is 10 along
// the tool axis, so it does not vanish when the head turns.
struct BHead {
  MachTree::NodePtr root, b, tool, wp;
};

BHead BuildBHead() {
  BHead m;
  m.root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", MachTree::NodeID{});
  auto x = Linear(m.root, Id(1, 1), {1, 0, 0}, 0);
  auto y = Linear(x, Id(1, 2), {0, 1, 0}, 1);
  auto z = Linear(y, Id(1, 3), {0, 0, 1}, 2);
  auto tg = Datum(z, Id(2, 1));
  m.b = Rotary(tg, Id(1, 5), {0, 1, 0}, 1);
  trMatrix down;
  TranslationMatrix(down, {0, 0, -10});
  m.tool = Datum(m.b, Id(6, 5), down);
  m.wp = Datum(m.root, Id(3, 1));
  return m;
}

class HeadStepperTest : public RotStepperTest {
 protected:
  void SetUp() override {
    RotStepperTest::SetUp();
    StepperServices s;
    s.GetOpTool = [](int16_t) -> int16_t { return 5; };
    s.GetOpWorkpiece = [](int16_t) { return 1; };
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
      BHead m = BuildBHead();
      toolNode = tool == 5 ? m.tool : nullptr;
      wpNode = wp == 1 ? m.wp : nullptr;
      return m.root;
    };
    // The head's own solution: B turns the tool's axis from Z towards X.
    s.SolveRotForToolAxis = [](InterpNodes& n, int32_t, const trRotHint&, const TPt3d& d, int16_t) {
      if (MachTree::AxisNode* b = n.set.rotary[0].node.get()) b->set_state(std::atan2(d.x, d.z) * 180 / kPi);
    };
    SetStepperServices(s);
  }
};

// The machine point of a tool-axis element is where the turret group stands: the tool's point
// plus 10 along the tool axis (Z up the axis to the pivot). The points handed out are the tool's
// own, and to_element takes the machine point back to the element.
TEST_F(HeadStepperTest, TheMachinePointIsTheToolPointPlusTheOffsetToItsTurretGroup) {
  const TPt3d u{0, 0, 1}, v = Dir(60, 0);
  const CFeature f = AxisLine({0, 0, 0}, {10, 0, 0}, u, v);
  IJKFeatStepper st({Ctx(plainCS), &f, trRotHint{}}, FeatStepper::SegParams{});
  ASSERT_TRUE(st.has_tree());
  for (double t : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(t);
    FeatStepper::Pos p;
    p.value = t;
    st.eval_frame(p);
    TPt3d axis = FrameZ(p.frame);
    axis.normalize();
    const TPt3d tip{10 * t, 0, 0};
    const ProgAxisPos m = st.eval(p);
    EXPECT_NEAR(m.rot.y, std::atan2(axis.x, axis.z) * 180 / kPi, 1e-9);
    ExpectPt(m.pos, tip + axis * 10, 1e-9);
    ExpectPt(st.to_element(m), tip, 1e-9);
  }
  EXPECT_NEAR(st.end_point().rot.y, 60, 1e-9);
  ExpectPt(st.start_point().pos, {0, 0, 0}, 1e-9);
  ExpectPt(st.end_point().pos, {10, 0, 0}, 1e-9);
}

// ---- Polar interpolation ----

class PolarStepperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = std::make_unique<CSEnv>();
    trMatrix id;
    GetIdentityMatrix(id);
    cs = env->NewCS(id, "Plain");
    StepperServices s;
    s.GetOpTool = [](int16_t) -> int16_t { return 5; };
    s.GetOpWorkpiece = [](int16_t) { return 1; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
      TestMachine m = BuildTestMachine(10, true);  // a C table about the part's Z
      toolNode = tool == 5 ? m.tool : nullptr;
      wpNode = wp == 1 ? m.wp : nullptr;
      return m.root;
    };
    SetStepperServices(s);
  }
  void TearDown() override {
    SetStepperServices(StepperServices{});
    env.reset();
  }

  PolarFeatStepper Make(const CFeature& f, uint8_t before, uint8_t after, const FeatStepper::SegParams& s) const {
    FeatStepper::Params p;
    p.op = {1, 1};
    p.cs = cs;
    return PolarFeatStepper({p, f, cs, before, after}, s);
  }

  // Every stepped point lies on the tool's half plane (machine Y 0, X of the side's sign), and
  // turned back by its C angle lies on the element; the angle never jumps.
  static void ExpectPolarSteps(PolarFeatStepper& st, const CFeature& f, double tol, int side) {
    double last = st.start_point().rot.z;
    int n = 0;
    for (st.reset(); !st.at_end(); st.next(), ++n) {
      const ProgAxisPos p = st.end_point();
      EXPECT_NEAR(p.pos.y, 0, tol);
      if (std::fabs(p.pos.x) > tol) EXPECT_EQ(p.pos.x > 0 ? 1 : -1, side) << st.end_value();
      const double r = -p.rot.z * kPi / 180;
      const TPt3d back{p.pos.x * std::cos(r) - p.pos.y * std::sin(r), p.pos.x * std::sin(r) + p.pos.y * std::cos(r),
                       p.pos.z};
      ExpectPt(back, f.point_at(st.end_value()), tol);
      EXPECT_LT(std::fabs(p.rot.z - last), 90) << st.end_value();
      last = p.rot.z;
    }
    EXPECT_GT(n, 2);
  }

  std::unique_ptr<CSEnv> env;
  int16_t cs = 0;
};

TEST_F(PolarStepperTest, ElementAwayFromTheAxisKeepsItsFirstSide) {
  const CFeature f = LineFeature({-1, 1, 0}, {1, 1, 0});
  FeatStepper::SegParams s;
  s.max_frac = 0.1;
  PolarFeatStepper st = Make(f, 0, 1, s);
  EXPECT_EQ(st.centre(), 100.0);
  ASSERT_EQ(st.angle_table().size(), 2u);
  EXPECT_NEAR(st.angle_table()[0].angle, -135, 1e-9);
  EXPECT_NEAR(st.angle_table()[1].angle, -45, 1e-9);
  ExpectPolarSteps(st, f, 1e-9, 1);
}

TEST_F(PolarStepperTest, LineThroughTheAxisWithAFlipKeepsItsAngle) {
  const CFeature f = LineFeature({-1, 0, 0}, {1, 0, 0});
  FeatStepper::SegParams s;
  s.max_frac = 0.1;
  PolarFeatStepper st = Make(f, 0, 1, s);
  EXPECT_NEAR(st.centre(), 0.5, 1e-12);
  // The half turn of the polar angle at the centre is taken up by the flip: C stays put and the
  // tool runs through the axis to the other side.
  for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) EXPECT_NEAR(st.angle_at(t), -180, 1e-9) << t;
  int n = 0;
  for (; !st.at_end(); st.next(), ++n) {
    const ProgAxisPos p = st.end_point();
    EXPECT_NEAR(p.rot.z, -180, 1e-9);
    EXPECT_NEAR(p.pos.x, 1 - 2 * st.end_value(), 1e-9);
    EXPECT_NEAR(p.pos.y, 0, 1e-9);
  }
  EXPECT_EQ(n, 16);  // halving to within the fraction limit
  // Without the flip the far half needs the angle turned half round.
  PolarFeatStepper plain = Make(f, 0, 0, s);
  EXPECT_EQ(plain.centre(), 100.0);
  EXPECT_NEAR(std::fabs(plain.angle_at(1.0) - plain.angle_at(0.0)), 180, 1e-9);
}

TEST_F(PolarStepperTest, ArcAroundTheAxisTurnsContinuously) {
  const CFeature f = CircleFeature(Circle({3, 1, 0}, 1.5, 10, 300, 1));
  FeatStepper::SegParams s;
  s.tol = 0.001;
  PolarFeatStepper st = Make(f, 0, 0, s);
  ExpectPolarSteps(st, f, 1e-9, 1);
  // A full circle about the axis turns the table a whole turn.
  const CFeature round = CircleFeature(Circle({0, 0, 0}, 2, 0, 359.9, 1));
  PolarFeatStepper sr = Make(round, 1, 1, s);
  ExpectPolarSteps(sr, round, 1e-9, -1);
  EXPECT_NEAR(sr.angle_at(1) - sr.angle_at(0), -359.9, 1e-6);
}

}  // namespace
