// Rotary-table links on a 4-axis mill whose table turns the part about X (an A table), with
// rotation states posed on the machine's own tree: levels carried between the two sides'
// frames, the table turning in the cross move, and each situation's moves and marks.
#include <cmath>
#include <string>

#include "document/op_setters.h"
#include "document/part_io.h"
#include "document/part_options.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/link_params.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/tests/links/machine_link_fixture.h"
#include "toolpaths/links/reposition_links.h"
#include "toolpaths/links/rot_head_options.h"
#include "toolpaths/links/rot_table_links.h"

using namespace interoptest;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// X, Y, Z carry turret group 1 (Z up); the A table turns about X and carries work piece 1.
CMachDef ATableMill() {
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(wp_test::TG(1, "Z", 2));
  d.add_axis(wp_test::Axis("A", "", CAxisDef::kRotary, 0, {1, 0, 0}));
  d.add_component(wp_test::WP(1, "A"));
  d.rot_table_order = 2;
  return d;
}

class ATableLink : public linktest::MachineLinkTest {
 protected:
  void SetUp() override {
    SetUpMachine(ATableMill());
    SetHaasLocalCP1Ex(false);
    SetWPPartOffsetCoord(1, 2, 40);  // the part's top stands 40 above the table's axis
    MakeTwoOps();
  }
  void TearDown() override {
    SetHaasLocalCP1Ex(false);
    MachineLinkTest::TearDown();
  }
  // The two sides' rotation states at table angles a0 and a1.
  void Pose(double a0, double a1) {
    from_ = MachRot{};
    to_ = MachRot{};
    from_.InitForTool(1, 1, 1);
    to_.InitForTool(1, 1, 1);
    from_.SetAxisAngles({a0, 0, 0});
    to_.SetAxisAngles({a1, 0, 0});
  }
  void Settings(int32_t order, int32_t retract, bool common) {
    def_.rot_table_order = order;
    def_.rot_table_retract = retract;
    def_.common_clearance = common ? 1 : 0;
    SetCurrentMachineDef(def_);
    SetWPPartOffsetCoord(1, 2, 40);  // the new definition's tables start from no offset
  }
  // A link from the part point p0 (current side) to p1 (next side).
  void Link(CPath& out, TPt3d p0, TPt3d p1, bool markers = true) {
    ASSERT_TRUE(out.open(2, -1));
    FlowMachinePos a, b;
    a.pos = MakeStepPoint(p0, from_).pos;
    a.rot = from_.GetAngles();
    b.pos = MakeStepPoint(p1, to_).pos;
    b.rot = to_.GetAngles();
    RotTblInterOpCalc calc(nullptr, 1, markers);
    calc.LinkOps(a, 0, from_, b, 0, to_, out);
  }
  struct Move {
    int32_t type, cls, mark;
    TPt3d s, e, sa, ea;
  };
  static std::vector<Move> Moves(CPath& path) {
    std::vector<Move> out;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      if (!path.get(i, f) || f.type == kFeatMarker || f.type == kFeatCTool) continue;
      Move m{f.type, f.nibble(5), f.nibble(6), f.start(), f.end(), {}, {}};
      if (f.type == kFeatLineABC || f.type == kFeatRapidABC) {
        std::memcpy(&m.sa, f.custom(), 24);
        std::memcpy(&m.ea, f.custom() + 24, 24);
      }
      out.push_back(m);
    }
    return out;
  }

  MachRot from_, to_;
};

TEST_F(ATableLink, TheTableTurnsTheOperationFrame) {
  Pose(0, 90);
  ASSERT_TRUE(from_.node && to_.node);
  EXPECT_NEAR(to_.GetAngles().x, 90, 1e-12);
  // A level of the current side, taken into the next side's frame: the operation frames stand
  // on the part offset, 40 above the table's axis, and turn with the table about it.
  for (double a : {0.0, 60.0, 90.0}) {
    SCOPED_TRACE(a);
    Pose(0, a);
    EXPECT_NEAR(CarryZThroughRotations(10, from_, to_), 50 * std::cos(a * kDeg) - 40, 1e-9);
  }
}

// Each situation: the angles, the machine's order, retract setting and common-clearance switch;
// what the link climbs to and how it crosses.
TEST_F(ATableLink, LinkSituations) {
  const double retractZ = GetOpStartZ(1), approachZ = GetOpPartZeroZ(2);
  const double offsetZ = 40;
  struct Case {
    const char* name;
    double a1;
    int32_t order, retract;
    bool common;
    size_t crossMoves;
    int32_t mark;   // attribute field 6 of the cross moves
    double crossZ;  // the current side's level of the cross (its operation frame); NAN: its own
                    // clearance level, the part offset through its frame
  } cases[] = {
      {"equal angles, common on", 0, 2, 0, true, 1, 0, std::max(retractZ, approachZ)},
      {"equal angles, common off", 0, 2, 0, false, 1, 0, retractZ},
      {"turned, retract 0", 60, 2, 0, false, 1, 0, retractZ},
      {"turned, retract 1", 60, 2, 1, false, 1, 1, NAN},
      {"turned, retract 2", 60, 2, 2, false, 1, 0, offsetZ},
      {"turned, order 0", 60, 0, 0, false, 2, 0, retractZ},
      {"turned, order 1", 60, 1, 0, false, 2, 0, retractZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(c.order, c.retract, c.common);
    Pose(0, c.a1);
    CPath out;
    Link(out, {5, 0, -1}, {20, 10, -3});
    std::vector<Move> cross;
    for (const Move& m : Moves(out))
      if (m.cls == kMoveLink) cross.push_back(m);
    ASSERT_EQ(cross.size(), c.crossMoves);
    for (const Move& m : cross) {
      EXPECT_EQ(m.type, kFeatRapidABC);
      EXPECT_EQ(m.mark, c.mark);
    }
    // The cross leaves the retract end at the current side's level, at the table's first angle,
    // and reaches the approach start at the second.
    TPt3d start = cross.front().s;
    TransformPos(start, from_.UpdateMatrix(3));
    EXPECT_NEAR(start.z, std::isnan(c.crossZ) ? WPClearLevel(from_, false) : c.crossZ, 1e-9);
    EXPECT_NEAR(cross.front().sa.x, 0, 1e-12);
    EXPECT_NEAR(cross.back().ea.x, c.a1, 1e-12);
    if (c.order == 0 && c.crossMoves == 2) {
      EXPECT_NEAR(cross[0].ea.x, c.a1, 1e-12);  // turned first, at the retract point
      EXPECT_NEAR(cross[0].e.x, cross[0].s.x, 1e-9);
    }
    if (c.order == 1 && c.crossMoves == 2) {
      EXPECT_NEAR(cross[0].ea.x, 0, 1e-12);  // moved first, turned at the approach point
      EXPECT_NEAR(cross[1].e.x, cross[1].s.x, 1e-9);
    }
  }
}

TEST_F(ATableLink, TheApproachComesDownFromTheCarriedLevel) {
  Settings(2, 0, false);
  Pose(0, 60);
  CPath out;
  Link(out, {5, 0, -1}, {20, 10, -3});
  const std::vector<Move> m = Moves(out);
  ASSERT_GE(m.size(), 2u);
  // The last two moves: down from the link level in the next frame, then into the operation.
  const Move& down = m[m.size() - 2];
  const Move& in = m.back();
  EXPECT_EQ(down.cls, 10);
  EXPECT_EQ(in.cls, kMoveApproach);
  EXPECT_NEAR(down.s.z, CarryZThroughRotations(GetOpStartZ(1), from_, to_), 1e-9);
  EXPECT_NEAR(in.e.z, -3, 1e-9);
  EXPECT_NEAR(in.e.x, 20, 1e-9);
}

// A change of machine state inside operation 1: the table turns between the two states, the link
// climbs to the operation's own level (its common level with itself) and carries no operation
// event.
TEST_F(ATableLink, ARepositionClimbsToTheOperationsLevelWithoutEvents) {
  Settings(2, 0, false);
  SetOpSync(1, 0, 10);
  SetOpSync(1, 4, 14);
  Pose(0, 60);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  BuildRotTblRepositionLink(nullptr, OpInstID{1, 1}, {5, 0, -1}, {20, 10, -3}, from_, to_, 1, out);
  std::vector<std::string> markers;
  CFeature f;
  for (int32_t i = 0; i < out.count(); ++i) {
    ASSERT_TRUE(out.get(i, f));
    EXPECT_NE(int32_t(f.type), int32_t(kFeatCTool));  // no sync, spindle or tool event
    if (f.type == kFeatMarker) markers.push_back(f.u.custom_feat.name);
  }
  EXPECT_EQ(markers, (std::vector<std::string>{"MRK.PI.InterOp Retract End", "MRK.PI.InterOp Approach Start"}));
  std::vector<Move> cross;
  for (const Move& m : Moves(out))
    if (m.cls == kMoveLink) cross.push_back(m);
  ASSERT_EQ(cross.size(), 1u);
  TPt3d start = cross[0].s;
  TransformPos(start, from_.UpdateMatrix(3));
  EXPECT_NEAR(start.z, GetOpStartZ(1), 1e-9);
  EXPECT_NEAR(cross[0].sa.x, 0, 1e-12);
  EXPECT_NEAR(cross[0].ea.x, 60, 1e-12);
  // The link ends at the second state's start point.
  const std::vector<Move> m = Moves(out);
  TPt3d end = m.back().e;
  if (m.back().type == kFeatLineABC || m.back().type == kFeatRapidABC) TransformPos(end, to_.UpdateMatrix(3));
  EXPECT_NEAR(end.x, 20, 1e-9);
  EXPECT_NEAR(end.z, -3, 1e-9);
}

TEST_F(ATableLink, AnExplicitLevelWinsWhateverTheAngles) {
  OpInst cur = OpInstOf(1), next = OpInstOf(2);
  next.has_link_level = 1;
  next.link_level = 33;
  for (double a1 : {0.0, 60.0}) {
    Pose(0, a1);
    const RotTblLinkLevel l = ComputeRotTblLinkLevel(cur, next, from_, to_, MakeStepPoint({5, 0, -1}, from_),
                                                     MakeStepPoint({20, 10, -3}, to_), the_machine_def);
    EXPECT_EQ(l.kind, 2);
    EXPECT_EQ(l.level, 33);
  }
}

TEST_F(ATableLink, TheLocalCP1SwitchReadsThePartOffsetAsItStands) {
  MachRot r;
  r.InitForTool(1, 1, 1);
  r.SetAxisAngles({60, 0, 0});
  const double raw = WPClearLevel(r, true);
  EXPECT_EQ(raw, GetWPPartOffsetCoord(1, 2));
  // The option is the open part's.
  rPart.open = 1;
  SetHaasLocalCP1Ex(true);
  ASSERT_TRUE(GetHaasLocalCP1());
  EXPECT_EQ(RotTblClearLevel(r, 2), raw);
  SetHaasLocalCP1Ex(false);
  EXPECT_EQ(RotTblClearLevel(r, 2), WPClearLevel(r, false));
  rPart.open = 0;
}

}  // namespace

namespace {

// The rotation states' matrices as the machine gives them, except that the tool axis (frame 5)
// leans 30 degrees about X: a tilted tool.
void (*gMachineMatrix)(MachRot&, int, trMatrix&) = nullptr;
void TiltedMatrix(MachRot& r, int index, trMatrix& out) {
  if (index == 5) {
    out = trMatrix{};
    const double a = 30 * kDeg;
    out.m[1][1] = std::cos(a);
    out.m[1][2] = -std::sin(a);
    out.m[2][1] = std::sin(a);
    out.m[2][2] = std::cos(a);
    ClassifyMatrix(out);
    return;
  }
  if (gMachineMatrix)
    gMachineMatrix(r, index, out);
  else
    out = trMatrix{};
}

class TiltedToolLink : public ATableLink {
 protected:
  void TiltTool() {
    StepperServices s = GetStepperServices();
    gMachineMatrix = s.MachRotUpdateMatrix;
    s.MachRotUpdateMatrix = TiltedMatrix;
    SetStepperServices(s);
  }
};

TEST_F(TiltedToolLink, ATiltedToolReachesAboveThePartOffsetByItsShape) {
  Pose(0, 0);
  EXPECT_EQ(TiltedToolLevel(from_), 40);  // vertical: the part offset alone
  TiltTool();
  Pose(0, 0);
  const double tilted = TiltedToolLevel(from_);
  EXPECT_GT(tilted, 40);
  // The reach is along (-k, -sqrt(i^2 + j^2), 0) of the shape: the same whichever way the tool
  // leans about Z.
  CPath shape;
  ASSERT_TRUE(GetToolShapePath(shape, 1, 2, false));
  EXPECT_NEAR(tilted - 40, FarthestAlongPath(shape, {-std::cos(30 * kDeg), -std::sin(30 * kDeg), 0}), 1e-9);
}

TEST_F(TiltedToolLink, ATiltedToolClimbsByALinkMoveInsteadOfAZMove) {
  TiltTool();
  Pose(0, 0);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  {
    InterOpBuffer buf(&path, true, &from_, 0, 0);
    RotTblRetract(1, MakeStepPoint({5, 0, -1}, from_), RotTblLinkLevel{}, false, true, buf);
  }
  const std::vector<Move> m = Moves(path);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].cls, kMoveRetract);
  EXPECT_EQ(m[1].type, kFeatRapidABC);
  EXPECT_EQ(m[1].cls, 9);
  EXPECT_EQ(m[1].mark, 0);
  EXPECT_NEAR(m[1].e.z, TiltedToolLevel(from_), 1e-9);
}

}  // namespace
