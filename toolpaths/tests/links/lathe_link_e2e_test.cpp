// Links between real lathe operations on the shipped 2-axis lathe: the turned part roughed, then
// finished by a contour with the same insert, then faced. The program iterator replays the part;
// the links come from the lathe calculator the factory makes. Roughing and contour share tool,
// side and cut direction and link directly; the contour and the facing differ in side and link
// fully. On the shipped mill-turn a turning operation followed by a live-tool milling operation
// links the full way and approaches along the tool axis.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/interop/op_instance_queries.h"
#include "pathdata/store/op_paths.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/flow_positions.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "document/op_info_setters.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/store/op_access.h"
#include "tools/part/tool_table.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/lathe_links.h"
#include "toolpaths/links/lathe_link_sides.h"
#include "toolpaths/links/op_tool_frame.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/links/shipped_link_replay.h"

using namespace lathetest;

namespace {

constexpr double kNose = 0.06;
constexpr double kClearanceDistance = 0.1;

struct Step {
  int32_t state;
  int16_t cur, next;
  CFeature feat;
};

class LatheLinkE2E : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::SetPart(true, true);
    auto* insert = SmallInsert(kInsert, kNose);
    insert->SetTG(1);
    insert->SetTGPos(1);
    SetLatheOpGenerators(DefaultLatheOpGenerators());
    FinishRegionHooks finish;
    finish.wpStockBox = &TurnedBarBox;
    SetFinishRegionHooks(finish);
    CPathRgn bar(1, 0);
    AddRect(bar, -3, 0, 0, 1);
    ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
    Profile() = TurnedProfile();
    ProfileSide() = 1;

    ASSERT_NO_FATAL_FAILURE(replay_.Install("lathe_2axis.mtk"));
    ASSERT_TRUE(MachDefQuery::LathePart());
    // The insert as a turning holder holds it, for the facing contour as for the others: its
    // body keeps clear behind the nose, which alone meets the part.
    HoldInsertForTurning();
  }
  void TearDown() override {
    SetLatheClearanceSettings({false, 0});
    replay_.Restore();
    LatheOpsTest::TearDown();
  }
  // Roughing, the contour, then a facing contour (ID/OD code 3), all with the insert; with
  // automatic clearances, every operation takes them and the part's switch is on.
  void MakeOps(bool facing = false, bool autoClearance = false) {
    if (autoClearance) {
      SetLatheClearanceSettings({true, kClearanceDistance});
      // The bar in the work piece's frame: radius 1, from z -3 to the face at z 0.
      CBox3d box;
      box.min = {-1, -1, -3};
      box.max = {1, 1, 0};
      ASSERT_TRUE(SetWPStockBox(1, 0, box));
    }
    const uint8_t autoByte = autoClearance ? 1 : 0;
    trOpInfo rough = LatheInfo(1);
    rough.set(OpInfoLathe::kAutoClearance, autoByte);
    rough.set(OpInfoCommon::kTolerance, 0.0002);
    rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
    rough.set(OpInfoField<double>{767}, 0.1);
    rough.set(OpInfoField<double>{451}, 0.02);
    rough.set(OpInfoField<double>{475}, 1.0);
    for (auto f : {OpInfoCommon::kClearance0, OpInfoCommon::kClearance1}) rough.set(f, 1.1);
    MakeProcess(1, rough, kInsert);
    trOpInfo contour = LatheInfo(0);
    contour.set(OpInfoLathe::kAutoClearance, autoByte);
    contour.set(OpInfoCommon::kTolerance, 0.0002);
    for (auto f : {OpInfoCommon::kClearance0, OpInfoCommon::kClearance1}) contour.set(f, 1.1);
    MakeProcess(2, contour, kInsert);
    if (facing) {
      trOpInfo face = contour;
      face.set(OpInfoCommon::kInsideOutside, int32_t(3));
      MakeProcess(3, face, kInsert);
    }
    // The part took the CSs its machine requires, the turning CS among them, and a lathe process
    // works in that one: the operations are made in the lathe plane, x along the spindle (the
    // machine's Z), y the radius (its X).
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), facing ? 3u : 2u);
    ops_ = result;
    cs_ = GetOpCS(ops_[0]);
    ASSERT_TRUE(IsLatheCS(cs_));
    TPt3d x{1, 0, 0}, y{0, 1, 0};
    TransformNorm(x, *GetCSMatrix(cs_));
    TransformNorm(y, *GetCSMatrix(cs_));
    ASSERT_NEAR(x.z, 1.0, 1e-12);
    ASSERT_NEAR(y.x, 1.0, 1e-12);
  }

  linktest::ShippedLinkReplay replay_;
  std::vector<int16_t> ops_;
  int16_t cs_ = 0;
};

// What the replay shows of a link: its markers by name and its moves by class, with their ends.
struct LinkStep {
  std::string name;
  TPt3d s, e;
  int16_t op = 0;  // the flow's current operation at the step
};

// Replays the part and returns the link from op a to op b: every step from the end of a's body
// to the start of b's.
std::vector<LinkStep> ReplayedLink(int16_t a, int16_t b) {
  ProgItr itr;
  ProgItrSettings settings;
  settings.Switch10 = 1;  // markers on
  itr.Reset(settings);
  std::vector<LinkStep> out;
  bool inA = false, collecting = false;
  int n = 0;
  while (itr.Next() && ++n < 20000) {
    const FlowInfo* f = itr.flow_info(1);
    CFeature feat;
    if (!f->Active || !itr.GetFlowFeat(1, feat)) continue;
    if (f->FeatState == 0) {
      if (collecting && f->CurOp.id.op == b) break;
      inA = f->CurOp.id.op == a;
      continue;
    }
    if (!inA && !collecting) continue;
    collecting = true;
    LinkStep st;
    st.op = f->CurOp.id.op;
    if (feat.type == kFeatMarker) {
      st.name = feat.u.custom_feat.name;
      const std::string prefix = "MRK.PI.InterOp ";
      if (st.name.rfind(prefix, 0) == 0) st.name = st.name.substr(prefix.size());
    } else if (feat.type == kFeatCTool) {
      st.name = "ct " + std::to_string(feat.u.ctool.code);
    } else {
      st.name = std::to_string(feat.nibble(5));
      st.s = feat.start();
      st.e = feat.end();
    }
    out.push_back(st);
  }
  EXPECT_EQ(itr.GetErrors().count(), 0);
  return out;
}

std::vector<std::string> Names(const std::vector<LinkStep>& steps) {
  std::vector<std::string> out;
  for (const LinkStep& s : steps) out.push_back(s.name);
  return out;
}

bool Along(const LinkStep& m, int axes) {  // how many coordinates change
  int n = 0;
  n += std::fabs(m.s.x - m.e.x) > 1e-9;
  n += std::fabs(m.s.y - m.e.y) > 1e-9;
  n += std::fabs(m.s.z - m.e.z) > 1e-9;
  return n == axes;
}

// The iterator takes the "Op Switch" marker as the change of operation: the steps before it run
// in a, the rest in b.
void ExpectSwitchBefore(const std::vector<LinkStep>& link, const std::string& first, int16_t a, int16_t b) {
  bool switched = false;
  for (const LinkStep& m : link) {
    if (m.name == first) switched = true;
    EXPECT_EQ(m.op, switched ? b : a) << m.name;
  }
  EXPECT_TRUE(switched);
}

// Roughing and the contour share insert, side and cut direction: lifted just off the part, one
// single-axis rapid across before the events, and the rapid to the approach start after them.
TEST_F(LatheLinkE2E, RoughingAndContourLinkDirectly) {
  ASSERT_NO_FATAL_FAILURE(MakeOps());
  ASSERT_TRUE(LatheOpsLinkable(ops_[0], ops_[1]));
  const std::vector<LinkStep> link = ReplayedLink(ops_[0], ops_[1]);
  const std::vector<std::string> expect = {"13", "First Clear", "Op End", "Retract End", "Last Synch Pos", "7",
                                           "First Synch Pos", "Approach Start", "Op Start", "10", "Last Clear",
                                           "14"};
  EXPECT_EQ(Names(link), expect);
  ASSERT_EQ(link.size(), expect.size());
  ExpectSwitchBefore(link, "First Synch Pos", ops_[0], ops_[1]);
  EXPECT_TRUE(Along(link[5], 1));  // the cross is a single-axis move
  // The moves join up.
  const LinkStep* prev = nullptr;
  for (const LinkStep& m : link) {
    if (m.name.empty() || !std::isdigit(static_cast<unsigned char>(m.name[0]))) continue;
    if (prev) {
      EXPECT_NEAR(prev->e.x, m.s.x, 1e-9) << m.name;
      EXPECT_NEAR(prev->e.z, m.s.z, 1e-9) << m.name;
    }
    prev = &m;
  }
}

// The contour and the facing operation differ in side: the full way out to both clearance points
// with the events in the order posting reads them.
TEST_F(LatheLinkE2E, ContourAndFacingLinkFully) {
  ASSERT_NO_FATAL_FAILURE(MakeOps(true));
  ASSERT_EQ(GetOpIDOD(ops_[2]), 3);
  ASSERT_FALSE(LatheOpsLinkable(ops_[1], ops_[2]));
  const std::vector<LinkStep> link = ReplayedLink(ops_[1], ops_[2]);
  const std::vector<std::string> expect = {"13", "9", "First Clear", "Op End", "Retract End", "Last Synch Pos", "7",
                                           "7", "First Synch Pos", "Approach Start", "Op Start", "Last Clear", "10",
                                           "14"};
  EXPECT_EQ(Names(link), expect);
  ExpectSwitchBefore(link, "First Synch Pos", ops_[1], ops_[2]);

}

// The moves of the link from a to b as the replay runs them, in the operations' CS (the lathe
// plane), with their move classes.
roughtest::Moves ReplayedMoves(int16_t a, int16_t b, std::vector<std::string>* classes = nullptr) {
  roughtest::Moves moves;
  for (const LinkStep& m : ReplayedLink(a, b)) {
    if (m.name.empty() || !std::isdigit(static_cast<unsigned char>(m.name[0]))) continue;
    moves.push_back({m.s, m.e});
    if (classes) classes->push_back(m.name);
  }
  return moves;
}

// Where an operation's toolpath ends (or starts).
TPt3d PathEnd(int16_t op, bool last) {
  CPath p = OpenOpToolpath(op, false);
  CFeature f;
  for (int32_t k = 0; k < p.count(); ++k) {
    const int32_t i = last ? p.count() - 1 - k : k;
    if (p.get(i, f) && IsPathMotionType(f.type)) return last ? f.end() : f.start();
  }
  ADD_FAILURE() << "no move in operation " << op;
  return {};
}

// The finished part and the bar in the lathe plane, arcs flattened.
roughtest::Ring FinishedPart() {
  roughtest::Ring ring = {{-3, 0, 0}, {0, 0, 0}};
  for (const CFeature& f : TurnedProfile()) {
    const int steps = f.type == kFeatCircle ? 90 : 1;
    for (int k = 0; k < steps; ++k) ring.push_back(f.point_at(double(k) / steps));
  }
  ring.push_back({-3, 0.7, 0});
  return ring;
}
const roughtest::Ring kBar = {{-3, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-3, 1, 0}};

// Measured with Boost.Geometry, the insert carried along every move of both links the replay runs
// stays out of the stock of that moment: the part grown by the allowance after roughing, the part
// itself after the contour. On the link's own moves both its nose (a disc) and its whole outline
// as the holder places it are checked, since the body behind the nose is what a link most easily
// drags through the stock. The moves run from where one operation ends to where the next one
// starts. A full link between clearances the records give crosses clear of the whole bar; with
// automatic clearances, which route round the stock really left grown by the clearance distance,
// it keeps the whole insert that far from the stock the operation before it stored.
void ExpectLinksOutOfTheStock(const std::vector<int16_t>& ops, double r, bool autoClearance = false) {
  constexpr double kAllowance = 0.02, kTol = 0.0005;
  const roughtest::Ring part = FinishedPart();
  struct Case {
    int16_t a, b;
    double grown;  // the stock: the part grown by this much
    bool full;
  } cases[] = {{ops[0], ops[1], kAllowance, false}, {ops[1], ops[2], 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    std::vector<std::string> classes;
    const roughtest::Moves moves = ReplayedMoves(c.a, c.b, &classes);
    ASSERT_FALSE(moves.empty());
    const TPt3d exit = PathEnd(c.a, true), entry = PathEnd(c.b, false);
    EXPECT_NEAR(moves.front().first.x, exit.x, 1e-6);
    EXPECT_NEAR(moves.front().first.y, exit.y, 1e-6);
    EXPECT_NEAR(moves.back().second.x, entry.x, 1e-6);
    EXPECT_NEAR(moves.back().second.y, entry.y, 1e-6);
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
      EXPECT_NEAR(moves[i].second.x, moves[i + 1].first.x, 1e-9) << i;
      EXPECT_NEAR(moves[i].second.y, moves[i + 1].first.y, 1e-9) << i;
    }
    // An operation that starts with a cut is entered at feed: its last move is the start of that
    // cut, held against the part itself.
    roughtest::Moves travel = moves, entering;
    if (!OpEntryIsRapid(c.b)) {
      entering.push_back(travel.back());
      travel.pop_back();
    }
    EXPECT_LT(roughtest::SweptInside(travel, r, part, c.grown - kTol, 180), 1e-9);
    EXPECT_LT(roughtest::SweptInside(entering, r, part, -kTol, 180), 1e-9);
    const OutlineRing outline = PlacedInsertOutline(GetOpTool(c.b));
    ASSERT_GT(outline.size(), 8u);
    // The entering move is the next operation's first cut: only its nose is held to the part, as
    // the cut's own keep-out holds it.
    EXPECT_LT(OutlineSweptInside(outline, travel, part, c.grown - kTol, 180), 1e-9);
    if (c.full) {
      roughtest::Moves cross;
      for (size_t i = 0; i < moves.size(); ++i)
        if (classes[i] == "7") cross.push_back(moves[i]);
      ASSERT_FALSE(cross.empty());
      if (!autoClearance) {
        EXPECT_LT(roughtest::SweptInside(cross, r, kBar, 0, 180), 1e-9);
        EXPECT_LT(OutlineSweptInside(outline, cross, kBar, 0, 180), 1e-9);
      } else {
        CPathRgn left(1, 0);
        ASSERT_TRUE(LoadRegion(left, 5, OpSlotPathIndex(5, GetOpDataIndex(c.a)), 1, nullptr));
        const std::vector<OutlineRing> rings = RegionOutlines(left, 180);
        ASSERT_FALSE(rings.empty());
        for (const OutlineRing& ring : rings) {
          EXPECT_LT(roughtest::SweptInside(cross, r, ring, kClearanceDistance - kTol, 180), 1e-9);
          EXPECT_LT(OutlineSweptInside(outline, cross, ring, kClearanceDistance - kTol, 180), 1e-9);
        }
      }
    }
    // The measure sees the stock: the insert held at the part's face, on its axis side, is in it.
    const roughtest::Moves atFace = {{TPt3d{-0.01, 0.2, 0}, TPt3d{-0.01 + 1e-9, 0.2, 0}}};
    EXPECT_GT(OutlineSweptInside(outline, atFace, part, c.grown - kTol, 180), 1e-6);
  }
}

TEST_F(LatheLinkE2E, LinkMovesStayOutOfTheStockOfTheirMoment) {
  ASSERT_NO_FATAL_FAILURE(MakeOps(true));
  ExpectLinksOutOfTheStock(ops_, GetLTlTipRad(kInsert));
}

// With automatic clearances the part offset moves off the stock box by the clearance distance and
// each operation's clearances come from the stock really left; the links the replay runs still
// join the operations' own ends and keep out of the stock.
TEST_F(LatheLinkE2E, WithAutomaticClearancesTheLinksStayOutOfTheStockOfTheirMoment) {
  ASSERT_NO_FATAL_FAILURE(MakeOps(true, true));
  TriggerClearanceRecalc(1);
  AutoCalcClearances();
  // The part offset: the clearance distance above the face of the bar (its top Z).
  EXPECT_NEAR(GetWPPartOffsetCoord(1, 2), kClearanceDistance, 1e-9);
  ASSERT_NO_FATAL_FAILURE(ExpectLinksOutOfTheStock(ops_, GetLTlTipRad(kInsert), true));
  // The direct link is still one single-axis rapid across.
  const std::vector<LinkStep> link = ReplayedLink(ops_[0], ops_[1]);
  std::vector<std::string> moves;
  for (const LinkStep& m : link)
    if (m.name == "7") moves.push_back(m.name);
  EXPECT_EQ(moves.size(), 1u);
}

}  // namespace

namespace {

// The shipped mill-turn: a turning operation and then a milling operation with a live tool of the
// upper turret, on flow 1.
class MillTurnLinkE2E : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 1, 2);
    InstallLinkCalculators();
    ASSERT_TRUE(MachDefQuery::LathePart());
    // The turning operation cuts along the bar at radius 1 towards the chuck; the milling
    // operation cuts across the face at z -0.1 below its part zero 0.5.
    OpWithPath(1, Blank(1, 0), 1,
               {Move(kFeatLine, {0.2, 1.2, 0}, {0, 1, 0}), Move(kFeatLine, {0, 1, 0}, {-2, 1, 0})});
    trOpInfo mill = Contour(1, 0);
    mill.set(OpInfoCommon::kClearance0, 0.5);
    OpWithPath(2, mill, 2, {Move(kFeatLine, {-0.5, 0.2, -0.1}, {0.5, 0.2, -0.1})});
  }
  void TearDown() override {
    SetInterOpCalcFactory(nullptr);
    SetMachineLinkBuilder(nullptr);
    ReplayTest::TearDown();
  }
};

// Posing the tree at a link position puts the flow's tool there, in the frame the replay poses
// toolpaths in (the part datum's), whatever the part offset.
TEST_F(MillTurnLinkE2E, PosingTheTreeAtAPositionPutsTheToolThere) {
  for (const TPt3d offset : {TPt3d{0, 0, 0}, TPt3d{0, 0, 0.35}}) {
    SetWPPartOffsetVec(1, offset);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    int n = 0;
    while (itr.Next() && ++n < 1000 && !(itr.flow_info(1)->Active && itr.flow_info(1)->FeatState == 0)) {
    }
    ASSERT_EQ(itr.flow_info(1)->CurOp.id.op, 1);
    const FlowOpContext ctx = GetFlowCurOpContext(&itr, 1);
    for (const TPt3d target : {TPt3d{1.5, 0, 0.4}, TPt3d{0.3, 0, -2.5}}) {
      StepPoint pos;
      pos.pos = target;
      PoseTreeAtPos(pos, 63, ctx, &itr);
      const FlowMachinePos at = FlowMachinePos::OfState(&itr, 1, false);
      EXPECT_NEAR(at.pos.x, target.x, 1e-9);
      EXPECT_NEAR(at.pos.y, target.y, 1e-9);
      EXPECT_NEAR(at.pos.z, target.z, 1e-9);
      const TPt3d tool = replaytest::ToolInPart(itr, 1);
      EXPECT_NEAR(tool.x, target.x, 1e-9);
      EXPECT_NEAR(tool.z, target.z, 1e-9);
    }
  }
  SetWPPartOffsetVec(1, TPt3d{0, 0, 0});
}

// The milling operation's tool sits at another station of the upper turret: the flow parks at
// its "Upper Index" (X out first, then Z), the turret indexes, and the approach comes from the
// park position: across at the park's level, then down the tool axis, never both in one move.
TEST_F(MillTurnLinkE2E, TurningIntoMillingGoesTheFullWayAndApproachesAlongTheToolAxis) {
  ASSERT_TRUE(IsMillLinkSide(2));
  ASSERT_FALSE(IsMillLinkSide(1));
  const std::vector<LinkStep> link = ReplayedLink(1, 2);
  std::vector<std::string> names;
  for (const LinkStep& s : link)
    if (s.name.rfind("ct", 0) != 0) names.push_back(s.name);
  const std::vector<std::string> expect = {
      "13",          "9",          "First Clear", "Op End",          "Last Clear", "1",        "1",
      "Retract End", "Last Synch Pos", "TC Unlock", "TC Index",     "TC Lock",    "First Synch Pos",
      "Approach Start", "7",        "7",           "First Clear",     "Op Start",   "Last Clear", "10",
      "14"};
  EXPECT_EQ(names, expect);
  ExpectSwitchBefore(link, "First Synch Pos", 1, 2);
  // The approach comes down the tool axis: the clearance move and the move into the operation keep
  // X and Y, the last one from the operation's part-zero level.
  ASSERT_GE(link.size(), 2u);
  const LinkStep& down = link.back();
  const LinkStep& clear = link[link.size() - 2];
  for (const LinkStep* m : {&clear, &down}) {
    EXPECT_NEAR(m->s.x, m->e.x, 1e-9) << m->name;
    EXPECT_NEAR(m->s.y, m->e.y, 1e-9) << m->name;
  }
  EXPECT_NEAR(down.s.z, GetOpPartZeroZ(2), 1e-9);
  EXPECT_EQ(down.name, "14");
  // From the park position: across at the park's level, above the approach, then straight down
  // the tool axis onto the approach's first move; the moves join up to the operation's start.
  std::vector<const LinkStep*> moves;
  bool approaching = false;
  for (const LinkStep& m : link) {
    if (m.name == "Approach Start") approaching = true;
    if (approaching && !m.name.empty() && std::isdigit(static_cast<unsigned char>(m.name[0]))) moves.push_back(&m);
  }
  ASSERT_EQ(moves.size(), 4u);
  const LinkStep &across = *moves[0], &onto = *moves[1];
  EXPECT_NEAR(across.s.z, across.e.z, 1e-9);
  EXPECT_TRUE(Along(across, 1) || Along(across, 2));
  EXPECT_GT(across.s.z, clear.s.z);
  EXPECT_TRUE(Along(onto, 1));
  EXPECT_NEAR(onto.s.x, onto.e.x, 1e-9);
  for (size_t k = 1; k < moves.size(); ++k) {
    EXPECT_NEAR(moves[k - 1]->e.x, moves[k]->s.x, 1e-9) << k;
    EXPECT_NEAR(moves[k - 1]->e.y, moves[k]->s.y, 1e-9) << k;
    EXPECT_NEAR(moves[k - 1]->e.z, moves[k]->s.z, 1e-9) << k;
  }
}

}  // namespace
