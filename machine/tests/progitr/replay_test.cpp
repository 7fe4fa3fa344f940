// Replaying a part on the shipped machines: the reset's start state, the flows stepping through
// link pieces and operation bodies (Z passes and origins included), and the tree posed where
// the toolpath says after every step.
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "geometry/machine_cs.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_buffer.h"
#include "machine/progitr/position_machine.h"
#include "machine/tests/progitr/node_pos_element.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/elements/axis_records.h"

using namespace replaytest;

namespace {

bool Near(const TPt3d& a, const TPt3d& b, double tol = 1e-6) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

struct Step {
  int32_t state;
  int32_t type;
  TPt3d end;
  int32_t zpass, origin;
};

class Replay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
  }
  // Steps to the end, checking after each motion step that the tree stands at its end point.
  std::vector<Step> Run(ProgItr& itr, int32_t flow = 1, int limit = 10000) {
    std::vector<Step> steps;
    int n = 0;
    while (itr.Next() && ++n < limit) {
      const FlowInfo* f = itr.flow_info(flow);
      if (!f->Active) continue;
      CFeature feat;
      if (!itr.GetFlowFeat(flow, feat)) continue;
      steps.push_back(Step{f->FeatState, feat.type, feat.point_at(1.0), f->ZPassIndex, f->OriginIndex});
      const bool motion = feat.type == kFeatLine || feat.type == kFeatRapid || feat.type == kFeatCircle;
      if (motion) {
        EXPECT_TRUE(Near(ToolInPart(itr, flow), feat.point_at(1.0))) << "step " << n;
      }
    }
    EXPECT_LT(n, limit);
    return steps;
  }
};

}  // namespace

TEST_F(Replay, ResetPlacesTheFlowOnItsFirstOperationWithTheLastToolMounted) {
  OpWithPath(3, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  MillTool(2, 1, 2);
  OpWithPath(5, Contour(1, 0), 2, {Move(kFeatLine, {1, 0, 0}, {2, 0, 0})});
  ProgItr itr;
  EXPECT_TRUE(itr.IsDone());
  ProgItrSettings s;
  s.ReportErrors = 1;
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    s.StartMode = mode;
    itr.Reset(s);
    EXPECT_FALSE(itr.IsDone());
    EXPECT_EQ(itr.GetStepCount(), 0);
    EXPECT_FALSE(itr.UsedSavedStart());  // no saved end state: every mode looks ahead
    const FlowInfo* f = itr.flow_info(1);
    EXPECT_EQ(f->NextOp.id.op, 3);
    EXPECT_EQ(f->CurOp.id.op, 0);
    EXPECT_EQ(f->FeatState, 1);
    EXPECT_EQ(f->StartTG, 1);
    EXPECT_EQ(f->StartWP, 1);
    EXPECT_EQ(f->StartAxisSet, "XYZ");
    EXPECT_NE(f->NextInterp.linear[0].node, nullptr);
    // Without the first-tool option the group starts with the tool of its last operation.
    EXPECT_EQ(itr.GetTGToolNum(1), 2);
    EXPECT_EQ(itr.GetErrors().count(), 0);
  }
}

TEST_F(Replay, MillOperationStepsThroughItsBodyAndPosesTheTree) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {1, 1, 1}), Move(kFeatLine, {1, 1, 1}, {1, 1, -0.1}),
              Move(kFeatLine, {1, 1, -0.1}, {3, 1, -0.1}), ArcAbout({3, 1, -0.1}, {3, 3, -0.1}, {3, 2, -0.1}, 1),
              Move(kFeatRapid, {3, 3, -0.1}, {3, 3, 1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  const std::vector<Step> steps = Run(itr);
  std::vector<Step> body;
  for (const Step& st : steps)
    if (st.state == 0) body.push_back(st);
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0].type, kFeatRapid);
  EXPECT_EQ(body[3].type, kFeatCircle);
  EXPECT_TRUE(Near(body[3].end, {3, 3, -0.1}));
  EXPECT_TRUE(Near(body[4].end, {3, 3, 1}));
  EXPECT_TRUE(itr.IsDone());
  EXPECT_FALSE(itr.Next());
  const int32_t count = itr.GetStepCount();
  EXPECT_FALSE(itr.Next());  // done: no step, the count stays
  EXPECT_EQ(itr.GetStepCount(), count);
  // The time of the cutting steps: 2 at feed 20, 1 + pi/... the rapids take none.
  EXPECT_GT(itr.GetTime(), 0);
}

TEST_F(Replay, ZPassesAndOriginsRepeatTheBodyInOrder) {
  OpRepeatServices rep;
  rep.GetOpOriginCount = [](int16_t) { return 2; };
  rep.GetOpOriginPos = [](int16_t, int32_t i, TPt3d& out) {
    out = TPt3d{10.0 * i, 0, 0};
    return true;
  };
  SetOpRepeatServices(rep);
  OpWithPath(1, Contour(3, 0.1), 1, {Move(kFeatLine, {0, 0, -0.1}, {1, 0, -0.1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  std::vector<Step> body;
  std::vector<std::set<int32_t>> linkStates(1);  // the link states seen before each body
  while (itr.Next()) {
    const FlowInfo* f = itr.flow_info(1);
    if (!f->Active) break;
    if (f->FeatState != 0) {
      linkStates.back().insert(f->FeatState);
    } else {
      body.push_back(Step{0, f->StepFeat.type, f->StepFeat.point_at(1.0), f->ZPassIndex, f->OriginIndex});
      linkStates.emplace_back();
    }
  }
  ASSERT_EQ(body.size(), 6u);
  // Every instance after the first is entered through a link: Z-pass links (10 to 12) within
  // an origin, an origin link (7 to 9) to the next origin.
  const std::set<int32_t> zpass{10, 11, 12}, origin{7, 8, 9};
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(linkStates[size_t(i)], zpass) << i;
  EXPECT_EQ(linkStates[3], origin);
  const int32_t order[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(body[size_t(i)].zpass, order[i][0]);
    EXPECT_EQ(body[size_t(i)].origin, order[i][1]);
    // Z pass k lies k Z steps lower; origin j is moved by its position.
    EXPECT_TRUE(Near(body[size_t(i)].end, {1.0 + 10.0 * order[i][1], 0, -0.1 - 0.1 * order[i][0]}));
  }
}

TEST_F(Replay, DrillHolesReplayAsMovesAfterAMillingOperation) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), ArcAbout({2, 0, -0.1}, {2, 2, -0.1}, {2, 1, -0.1}, 1)});
  OpWithPath(2, Drill(0, 0.1, 1.0), 1,
             {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
  ProgItr itr;
  ProgItrSettings s;
  s.ExpandDrillOps = 1;
  s.Switch10 = 1;  // the links carry the operation markers
  itr.Reset(s);
  int holes = 0;
  std::vector<TPt3d> drillEnds;
  int n = 0;
  while (itr.Next() && ++n < 10000) {
    const FlowInfo* f = itr.flow_info(1);
    if (!f->Active) break;
    const CFeature& feat = f->StepFeat;
    if (feat.is_marker("MRK.PI.StartMillDrillHole")) ++holes;
    if (feat.type == kFeatLine || feat.type == kFeatRapid || feat.type == kFeatCircle) {
      EXPECT_TRUE(Near(ToolInPart(itr, 1), feat.point_at(1.0))) << "step " << n;
      if (f->FeatState == 0 && f->CurOp.id.op == 2) drillEnds.push_back(feat.point_at(1.0));
    }
  }
  EXPECT_TRUE(itr.IsDone());
  EXPECT_EQ(holes, 2);
  // Hole 1: down to R, feed to the bottom, up to the retract height; then the traverse to hole 2.
  ASSERT_GE(drillEnds.size(), 4u);
  EXPECT_TRUE(Near(drillEnds[0], {1, 1, 0.1}));
  EXPECT_TRUE(Near(drillEnds[1], {1, 1, -0.5}));
  EXPECT_TRUE(Near(drillEnds[2], {1, 1, 1}));
  EXPECT_TRUE(Near(drillEnds[3], {4, 1, 1}));
}

TEST_F(Replay, PeckedHolesOfAPackedToolpathKeepTheCutToTheirBottom) {
  // The drilling's stored toolpath is a packed one, as the creation run stores it.
  trOpInfo info = Drill(5, 0.1, 1.0);
  info.set(OpInfoDrill::kPeckDepth, 0.25);
  info.set(OpInfoDrill::kPeckRetract, 0.05);
  MakeOp(1, info, 1);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 1));
    for (const CFeature& f : {Point({1, 1, -0.9}), Point({4, 1, -0.9}), Move(kFeatRapid, {4, 1, -0.9}, {4, 1, 1})})
      p.append(f);
    ASSERT_TRUE(p.close());
  }
  ProgItr itr;
  ProgItrSettings s;
  s.ExpandDrillOps = 1;
  s.Switch10 = 1;
  itr.Reset(s);
  std::vector<TPt3d> cuts;
  int pecks = 0, n = 0;
  while (itr.Next() && ++n < 10000) {
    const FlowInfo* f = itr.flow_info(1);
    if (!f->Active) break;
    const CFeature& feat = f->StepFeat;
    if (f->FeatState != 0 || feat.type != kFeatLine) continue;
    if (feat.nibble(5) == 12)
      cuts.push_back(feat.point_at(1.0));
    else
      ++pecks;
  }
  // Each hole: three pecks, then the one cut to its bottom.
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_TRUE(Near(cuts[0], {1, 1, -0.9}));
  EXPECT_TRUE(Near(cuts[1], {4, 1, -0.9}));
  EXPECT_EQ(pecks, 6);
}

class MillTurnReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
  }
};

TEST_F(MillTurnReplay, TwoFlowsStepTogetherEachPosedOnItsOwnAxes) {
  OpWithPath(1, Blank(1, 0), 1,
             {Move(kFeatRapid, {2, 0, 1}, {1, 0, 0.5}), Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1}),
              Move(kFeatLine, {1, 0, -1}, {1.5, 0, -1})});
  OpWithPath(2, Blank(1, 0), 2,
             {Move(kFeatRapid, {2, 0, 1}, {0.8, 0, 0.2}), Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  ProgItr itr;
  EXPECT_EQ(itr.flow_count(), 2);
  itr.Reset(ProgItrSettings{});
  EXPECT_EQ(itr.flow_info(1)->NextOp.id.op, 1);
  EXPECT_EQ(itr.flow_info(2)->NextOp.id.op, 2);
  EXPECT_EQ(itr.flow_info(1)->StartAxisSet, "Upper XZC");
  EXPECT_EQ(itr.flow_info(2)->StartAxisSet, "Lower XZ");
  int together = 0, bodies[2] = {0, 0}, n = 0;
  while (itr.Next() && ++n < 10000) {
    int moving = 0;
    for (int32_t fl : {1, 2}) {
      const FlowInfo* f = itr.flow_info(fl);
      if (!f->Active) continue;
      ++moving;
      const CFeature& feat = f->StepFeat;
      if (f->FeatState == 0 && (feat.type == kFeatLine || feat.type == kFeatRapid)) {
        ++bodies[fl - 1];
        EXPECT_TRUE(Near(ToolInPart(itr, fl), feat.point_at(1.0))) << "flow " << fl << " step " << n;
      }
    }
    if (moving == 2) ++together;
  }
  EXPECT_TRUE(itr.IsDone());
  EXPECT_EQ(bodies[0], 3);
  EXPECT_EQ(bodies[1], 2);
  EXPECT_GT(together, 0);
}

TEST_F(MillTurnReplay, AFilteredFlowStaysInactive) {
  OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  OpWithPath(2, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  const std::vector<int32_t> only2{2};
  ProgItrSettings s;
  s.FlowFilter = &only2;
  ProgItr itr;
  itr.Reset(s);
  const FlowInfo* f1 = itr.flow_info(1);
  EXPECT_FALSE(f1->Active);
  EXPECT_EQ(f1->Itr, nullptr);
  EXPECT_EQ(f1->NextOp.id.op, 0);
  EXPECT_EQ(f1->StartTG, 1);  // its start turret group and axis set all the same
  EXPECT_EQ(f1->StartAxisSet, "Upper XZC");
  EXPECT_TRUE(itr.flow_info(2)->Active);
  while (itr.Next()) EXPECT_FALSE(itr.flow_info(1)->Active);
  EXPECT_TRUE(itr.IsDone());
}

TEST_F(Replay, EveryFlowInactiveMakesNoStep) {
  ProgItr itr;  // no operations: the flow finishes at once
  itr.Reset(ProgItrSettings{});
  EXPECT_FALSE(itr.Next());
  EXPECT_TRUE(itr.IsDone());
  const int32_t count = itr.GetStepCount();
  EXPECT_FALSE(itr.Next());
  EXPECT_EQ(itr.GetStepCount(), count);
}

namespace {
bool TouchDefinition(ProgItr* itr) {
  itr->GetMutableMachDef();
  return true;
}
}  // namespace

TEST_F(Replay, AResetCallbackThatTakesTheDefinitionMakesTheResetLookAhead) {
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  ProgItr itr;
  ProgItrSettings s;
  s.StartMode = 0;
  s.OnReset = TouchDefinition;
  itr.Reset(s);
  EXPECT_EQ(itr.get_impl().Settings.StartMode, 2);
  EXPECT_EQ(itr.get_impl().InResetCallback, 0);
  EXPECT_EQ(itr.flow_info(1)->NextOp.id.op, 1);
  // The same definition asked for outside the callback leaves the mode alone.
  s.OnReset = nullptr;
  itr.Reset(s);
  itr.GetMutableMachDef();
  EXPECT_EQ(itr.get_impl().Settings.StartMode, 0);
}

TEST_F(Replay, FlowStillValidFollowsTheOperationsAndRepeats) {
  OpWithPath(1, Contour(2, 0.1), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  FlowInfo& f = *itr.flow_info(1);
  EXPECT_TRUE(f.StillValid());  // no current operation yet
  while (itr.Next() && f.FeatState != 0) {
  }
  ASSERT_EQ(f.FeatState, 0);
  EXPECT_EQ(f.ZPasses, 2);
  EXPECT_TRUE(f.StillValid());
  f.ZPasses = 3;  // the record no longer has that many depth cuts
  EXPECT_FALSE(f.StillValid());
  f.ZPasses = 2;
  SetOpStatus(1, 1);
  EXPECT_FALSE(f.StillValid());
}

TEST_F(MillTurnReplay, PrepositionedRotariesAreRememberedPerCoordinateSystem) {
  CMachDef d;
  ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str()));
  d.preposition_rotaries = 1;
  SetCurrentMachineDef(d);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  EXPECT_EQ(itr.GetFlowAngleMemory(3), nullptr);
  ASSERT_NE(itr.GetFlowAngleMemory(1), nullptr);
  EXPECT_TRUE(itr.GetFlowAngleMemory(1)->empty());
  const FlowInfo& f = *itr.flow_info(1);
  while (itr.Next() && !(f.FeatState == 0 && f.CurOp.id.op == 1)) {
  }
  ASSERT_EQ(f.FeatState, 0);
  ASSERT_NE(f.CurInterp.rotary[0].node, nullptr);  // the upper turret's set turns the C axis
  ASSERT_EQ(itr.GetFlowAngleMemory(1)->size(), 1u);
  const TPt3d remembered = itr.GetFlowAngleMemory(1)->begin()->second;
  EXPECT_TRUE(Near(GetInterpSetRotVals(f.CurInterp), remembered, 1e-9));
  // The second operation in the same coordinate system uses the remembered solution again.
  while (itr.Next()) {
  }
  EXPECT_EQ(itr.GetFlowAngleMemory(1)->size(), 1u);
}

TEST_F(Replay, ToolEventsMountTheOperationsTool) {
  MillTool(2, 1, 2);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  OpWithPath(2, Contour(1, 0), 2, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  ASSERT_EQ(itr.GetTGToolNum(1), 2);  // the look-ahead mounted the last operation's tool
  FlowInfo& f = *itr.flow_info(1);
  ASSERT_NE(itr.GetFlowEvents(1), nullptr);
  EXPECT_EQ(itr.GetFlowEvents(2), nullptr);
  // A tool event of kind 0 mounts the current operation's tool and records the kind.
  f.CurOp = OpInstOf(1);
  f.NextWP = 1;
  CFeature ev;
  MakeCToolFeature(7, TPt3d{0, 0, 0}, ev);
  std::memset(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&ev)) + 42, 0, 8);
  EXPECT_TRUE(ProgItr::OnToolEvent(ev, f, itr.get_impl()));
  EXPECT_EQ(itr.GetTGToolNum(1), 1);
  int32_t kind = -1;
  EXPECT_TRUE(itr.GetLastEventKind(1, kind));
  EXPECT_EQ(kind, 0);
  // The turret lock loads the next operation's tool at its position.
  f.NextOp = OpInstOf(2);
  f.NextTG = 1;
  EXPECT_FALSE(ProgItr::OnTCLock(ev, f, itr.get_impl()));
  EXPECT_EQ(itr.GetTGToolNum(1), 2);
  EXPECT_EQ(itr.tg_state(1)->ToolValid, 0);
}

TEST_F(Replay, EachStepListsTheAxesTheTreeHasThen) {
  // The list of a step is read over the one before: an axis added, renamed or taken away
  // between the steps must show in the next list as a fresh read of the tree shows it.
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 1, 0}),
              Move(kFeatLine, {1, 1, 0}, {0, 1, 0}), Move(kFeatLine, {0, 1, 0}, {0, 0, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  const MachTree::NodePtr tree = itr.get_impl().Tree;
  ASSERT_TRUE(tree);
  auto extra = std::make_shared<MachTree::LinearAxisNode>("A rather long name for an extra axis", "",
                                                          MachTree::MakeCustomAxisID());
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"an axis added", [&] {
         MachTree::AddChild(tree, extra);
         extra->set_state(7.25);
       }},
      {"the axis renamed and moved", [&] {
         extra->set_name("U");
         extra->set_state(-1.5);
       }},
      {"the axis taken away", [&] { MachTree::DetachNode(extra); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    ASSERT_TRUE(itr.Next());
    MachTree::NamedAxisVals fresh;
    MachTree::GetNamedAxisVals(tree, MachTree::Down, MachTree::AllAxes(), fresh);
    const MachTree::NamedAxisVals& listed = itr.GetCurAxisVals();
    ASSERT_EQ(listed.size(), fresh.size());
    ASSERT_FALSE(listed.empty());
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(listed[i].name, fresh[i].name) << i;
      EXPECT_EQ(listed[i].value, fresh[i].value) << i;
    }
  }
}

TEST_F(Replay, ACopyTakenMidwayStepsOnWithoutTouchingItsSource) {
  OpWithPath(1, Contour(2, 0.1), 1,
             {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 1, 0}),
              Move(kFeatLine, {1, 1, 0}, {0, 1, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(itr.Next());
  auto trace = [](ProgItr& it) {
    std::vector<TPt3d> out;
    while (it.Next()) {
      CFeature f;
      if (it.GetFlowFeat(1, f)) out.push_back(f.point_at(1.0));
    }
    return out;
  };
  std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
  const MachTree::NamedAxisVals before = itr.GetCurAxisVals();
  const std::vector<TPt3d> fromCopy = trace(*copy);
  EXPECT_TRUE(copy->IsDone());
  // The source has not moved and replays the same remaining steps.
  EXPECT_FALSE(itr.IsDone());
  ASSERT_EQ(itr.GetCurAxisVals().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(itr.GetCurAxisVals()[i].value, before[i].value);
  const std::vector<TPt3d> fromSource = trace(itr);
  ASSERT_EQ(fromSource.size(), fromCopy.size());
  ASSERT_FALSE(fromSource.empty());
  for (size_t i = 0; i < fromSource.size(); ++i) EXPECT_TRUE(Near(fromSource[i], fromCopy[i])) << i;
}

namespace {

// A case of a step's drivers: what is changed before the step is posed, and the flow that then
// drives alone (0: the claims must be walked).
struct DriverCase {
  const char* what;
  std::function<void(ProgItr::impl&)> change;
  int32_t driver;
};

MachTree::NamedAxisVals AxisValsOf(const MachTree::NodePtr& tree) {
  MachTree::NamedAxisVals out;
  MachTree::GetNamedAxisVals(tree, MachTree::Down, MachTree::AllAxes(), out);
  return out;
}

// Poses the step both ways from one state: as a step poses it on itr, and by the walk over the
// claims on a copy. Every axis must stand the same to the bit, and so must the couplings' bases
// and the mounted tools. The axes are first moved off, so a posing that leaves out a driver
// shows.
void ExpectPosedAsByClaims(ProgItr& itr, const DriverCase& c) {
  SCOPED_TRACE(c.what);
  ProgItr::impl& d = itr.get_impl();
  for (auto& [name, node] : d.AxisNodes)
    if (node) node->set_state(node->state() * 0.5 + 3.25);
  c.change(d);
  std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
  ProgItr::impl& general = copy->get_impl();
  EXPECT_EQ(PosMachine::SoleDriver(d), c.driver);
  const MachTree::NamedAxisVals before = AxisValsOf(d.Tree);
  AxisClaims claims, walked;
  PosMachine::PositionMachine(d, claims);
  PosMachine::PositionByClaims(general, walked);
  const MachTree::NamedAxisVals posed = AxisValsOf(d.Tree), expected = AxisValsOf(general.Tree);
  ASSERT_EQ(posed.size(), expected.size());
  bool moved = false;
  for (size_t i = 0; i < posed.size(); ++i) {
    EXPECT_EQ(posed[i].name, expected[i].name);
    EXPECT_EQ(posed[i].value, expected[i].value) << posed[i].name;
    moved = moved || posed[i].value != before[i].value;
  }
  if (c.driver != 0) EXPECT_TRUE(moved) << "the driver placed nothing";
  ASSERT_EQ(d.Couplings.size(), general.Couplings.size());
  for (const auto& [id, rec] : d.Couplings) {
    EXPECT_EQ(rec.leader_base, general.Couplings.at(id).leader_base);
    EXPECT_EQ(rec.follower_base, general.Couplings.at(id).follower_base);
  }
  for (int32_t g = 1; g <= int32_t(d.TGStates.size()); ++g) EXPECT_EQ(itr.GetTGToolNum(g), copy->GetTGToolNum(g));
}

// Steps itr until every flow listed is in a motion step of its operation's body.
bool StepIntoBodies(ProgItr& itr, std::initializer_list<int32_t> flows) {
  for (int n = 0; n < 1000 && itr.Next(); ++n) {
    bool all = true;
    for (int32_t fl : flows) {
      const FlowInfo* f = itr.flow_info(fl);
      all = all && f->Active && f->FeatState == 0 && FlowInMove(*f);
    }
    if (all) return true;
  }
  return false;
}

const MachTree::NodeID kWEnd{MachTree::NodeID::Custom, 7001, 0};

// An axis W along x under the root, known to the iterator by name, carrying a datum kWEnd.
std::shared_ptr<MachTree::LinearAxisNode> AddAxisW(ProgItr::impl& d) {
  auto w = std::make_shared<MachTree::LinearAxisNode>("W", "W", MachTree::MakeCustomAxisID());
  w->direction = {1, 0, 0};
  MachTree::AddChild(d.Tree, w);
  MachTree::AddChild(w, std::make_shared<MachTree::DatumNode>("W end", "", kWEnd, trMatrix{}));
  w->set_state(4);
  d.AxisNodes["W"] = w;
  return w;
}

}  // namespace

TEST_F(Replay, AStepWithOneDriverIsPosedAsTheWalkOverTheClaimsPosesIt) {
  const std::vector<DriverCase> cases = {
      {"the flow alone", [](ProgItr::impl&) {}, 1},
      {"the flow blocked", [](ProgItr::impl& d) { d.Flows[0].Blocked = 1; }, 0},
      {"the flow numbered past the flows", [](ProgItr::impl& d) { d.Flows[0].FlowNum = 2; }, 0},
      {"the flow's set without axes", [](ProgItr::impl& d) {
         for (auto& s : d.Flows[0].CurInterp.linear) s.node.reset();
         for (auto& s : d.Flows[0].CurInterp.rotary) s.node.reset();
       }, 0},
      {"an axis coupled to X", [](ProgItr::impl& d) {
         ASSERT_TRUE(CoupleAxes(AddAxisW(d), d.AxisNodes.at("X"), 1, d.Couplings));
         d.AxisNodes.at("X")->set_state(d.AxisNodes.at("X")->state() + 2);
       }, 0},
      {"a component claiming an axis of its own", [](ProgItr::impl& d) {
         TGState& g = d.TGStates[0];
         g.CompNum = 1;
         g.Interp = d.Flows[0].CurInterp;
         for (auto& s : g.Interp.linear) s.node.reset();
         g.Interp.linear[0].node = AddAxisW(d);
         g.Interp.ends[0] = kWEnd;  // W places its datum against the part
         g.MovingAxes = 0;
         g.Target = TPt3d{0.5, 0.25, 0};
       }, 0},
      {"a component whose axis is left to the machine", [](ProgItr::impl& d) {
         TGState& g = d.TGStates[0];
         g.CompNum = 1;
         g.Interp = InterpSet{};
         g.Interp.linear[0].node = AddAxisW(d);
         g.Interp.linear[0].node->axis = 0;
         g.MovingAxes = 1;
       }, 1},
      {"a component with an empty set", [](ProgItr::impl& d) {
         d.TGStates[0].CompNum = 1;
         d.TGStates[0].Interp = InterpSet{};
       }, 1},
      {"an axis-move step", [](ProgItr::impl& d) {
         AddAxisW(d);
         FlowInfo& f = d.Flows[0];
         AxisMoveList list;
         AxisMoveEntry e;
         e.name[0] = u'W';
         e.value = 30;
         list.entries.push_back(e);
         f.StepFeat.set_axis_move_list(kFeatAxisMove, list);
         f.StepStart = 0.5;
         f.StepEnd = 0.75;
       }, 0},
  };
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {1, 1, 1}), Move(kFeatLine, {1, 1, 1}, {1, 1, -0.1}),
              Move(kFeatLine, {1, 1, -0.1}, {3, 1, -0.1})});
  for (const DriverCase& c : cases) {
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ASSERT_TRUE(StepIntoBodies(itr, {1}));
    ExpectPosedAsByClaims(itr, c);
  }
}

namespace {

// The first node of the id below start in pre-order: the look-up with nothing kept.
MachTree::NodePtr FirstNodeBelow(const MachTree::NodePtr& start, const MachTree::NodeID& id) {
  if (start->id() == id) return start;
  for (const MachTree::NodePtr& c : start->children())
    if (MachTree::NodePtr n = FirstNodeBelow(c, id)) return n;
  return nullptr;
}

// The frame a flow is posed against, found afresh: the part datum of the work piece's number
// first met below it, or the work piece itself.
MachTree::NodePtr FreshFrameOf(const MachTree::NodePtr& wp) {
  MachTree::NodePtr part = FirstNodeBelow(wp, MachTree::NodeID{MachTree::NodeID::Part, wp->id().val.a, 0});
  return part ? part : wp;
}

MachTree::NodePtr ShiftedDatum(const char* name, const MachTree::NodeID& id, const TPt3d& by) {
  trMatrix m;
  m.m[0][3] = by.x;
  m.m[1][3] = by.y;
  m.m[2][3] = by.z;
  ClassifyMatrix(m);
  return std::make_shared<MachTree::DatumNode>(name, "", id, m);
}

// A quarter turn about z, then a shift.
trMatrix QuarterTurnAboutZ(const TPt3d& by) {
  trMatrix m;
  m.m[0][0] = 0;
  m.m[0][1] = -1;
  m.m[1][0] = 1;
  m.m[1][1] = 0;
  m.m[0][3] = by.x;
  m.m[1][3] = by.y;
  m.m[2][3] = by.z;
  ClassifyMatrix(m);
  return m;
}

}  // namespace

// A flow that drives alone is posed against the part datum its work piece had at the last step
// while the tree keeps its shape; after any change of the tree it must be posed as the general
// posing poses it against the frame a fresh look-up finds. Each case is posed twice (the second
// time with what the first kept), and the tool must then stand at the flow's target in that
// frame by the matrix products.
TEST_F(Replay, AFlowIsPosedAgainstTheFrameAFreshLookUpFindsAfterEveryChangeOfTheTree) {
  using MachTree::NodeID;
  const NodeID fixtureID{NodeID::Custom, 7101, 0}, turnID{NodeID::Custom, 7102, 0};
  const std::vector<std::pair<const char*, std::function<void(ProgItr::impl&)>>> cases = {
      {"nothing", [](ProgItr::impl&) {}},
      {"the part datum hung below a shifted fixture", [&](ProgItr::impl& d) {
         const MachTree::NodePtr wp = d.WPStates[0].Node;
         const MachTree::NodePtr part = FreshFrameOf(wp);
         MachTree::DetachNode(part);
         const MachTree::NodePtr fixture = ShiftedDatum("fixture", fixtureID, {0.5, 0.25, -0.125});
         MachTree::AddChild(wp, fixture);
         MachTree::AddChild(fixture, part);
       }},
      {"a shifted datum of the same id met first", [&](ProgItr::impl& d) {
         const MachTree::NodePtr wp = d.WPStates[0].Node;
         const MachTree::NodePtr part = FreshFrameOf(wp);
         MachTree::DetachNode(part);
         MachTree::AddChild(wp, ShiftedDatum("part again", part->id(), {-0.75, 0.5, 0.25}));
         MachTree::AddChild(wp, part);
       }},
      {"the work piece renumbered", [](ProgItr::impl& d) {
         d.WPStates[0].Node->set_id(NodeID{NodeID::WorkPiece, 77, 0});
       }},
      {"a turning frame above the part datum", [&](ProgItr::impl& d) {
         const MachTree::NodePtr wp = d.WPStates[0].Node;
         const MachTree::NodePtr part = FreshFrameOf(wp);
         MachTree::DetachNode(part);
         const trMatrix quarter = QuarterTurnAboutZ({0.5, 0, 0});
         const MachTree::NodePtr turn = std::make_shared<MachTree::DatumNode>("turn", "", turnID, quarter);
         MachTree::AddChild(wp, turn);
         MachTree::AddChild(turn, part);
       }},
  };
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {1, 1, 1}), Move(kFeatLine, {1, 1, 1}, {1, 1, -0.1}),
              Move(kFeatLine, {1, 1, -0.1}, {3, 1, -0.1})});
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ASSERT_TRUE(StepIntoBodies(itr, {1}));  // the steps keep the work piece's frame
    ProgItr::impl& d = itr.get_impl();
    ASSERT_EQ(d.Flows[0].CurWP, 1);
    change(d);
    for (int pose = 0; pose < 2; ++pose) {
      SCOPED_TRACE(pose);
      for (auto& [name, node] : d.AxisNodes)
        if (node) node->set_state(node->state() * 0.5 + 3.25);
      std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
      ProgItr::impl& general = copy->get_impl();
      ASSERT_EQ(PosMachine::SoleDriver(d), 1);
      ASSERT_TRUE(PosMachine::PositionSoleDriver(d));
      // The general posing of a mill line: no hold, no axis skipped.
      FlowInfo& g = general.Flows[0];
      const MachTree::NodePtr tool = general.TGStates[size_t(g.CurTG - 1)].Tool;
      // The copy's counterpart of the work piece the flow holds (a copy links its states by their
      // numbers, which a renumbered node no longer carries).
      const MachTree::NodePtr wpCopy = FirstNodeBelow(general.Tree, d.WPStates[0].Node->id());
      ASSERT_TRUE(wpCopy);
      const MachTree::NodePtr frame = FreshFrameOf(wpCopy);
      ASSERT_TRUE(tool && frame);
      PositionInterpLinearAxes(tool, frame, g.CurInterp, 0, 0, FlowTarget(g));
      const MachTree::NamedAxisVals posed = AxisValsOf(d.Tree), expected = AxisValsOf(general.Tree);
      ASSERT_EQ(posed.size(), expected.size());
      for (size_t i = 0; i < posed.size(); ++i) EXPECT_EQ(posed[i].value, expected[i].value) << posed[i].name;
      // The tool at the target in the frame: inverse(frame) x tool.
      const MachTree::NodePtr posedTool = d.TGStates[size_t(d.Flows[0].CurTG - 1)].Tool;
      trMatrix m = FreshFrameOf(d.WPStates[0].Node)->matrix();
      InvertMatrix(m);
      ConcatMatrices(m, posedTool->matrix());
      const TPt3d target = FlowTarget(d.Flows[0]);
      EXPECT_NEAR(m.m[0][3], target.x, 1e-9);
      EXPECT_NEAR(m.m[1][3], target.y, 1e-9);
      EXPECT_NEAR(m.m[2][3], target.z, 1e-9);
    }
  }
}

// A flow that drives alone is posed at its feature's end in part coordinates, carried there by
// the feature's CS (a turned temporary one as well), through the general evaluation for an arc.
// The target is made on the first posing of the feature and read where the flow keeps it on the
// next, so each case is posed twice, the axes moved off between; both times the tool must stand
// at the point worked out here from the feature alone, by the matrix products.
TEST_F(Replay, ASoleDriverIsPosedAtItsFeaturesEndInPartCoordinatesEveryTimeItIsPosed) {
  const trMatrix turned = QuarterTurnAboutZ({0.5, 0, -0.25});
  const int16_t temp = AddTempCS(turned, 1);
  ASSERT_LT(temp, 0);
  struct Case {
    const char* what;
    int32_t type;
    int16_t cs;
    TPt3d end, want;
  };
  const Case cases[] = {
      {"a line", kFeatLine, 0, {1.5, 0.75, -0.2}, {1.5, 0.75, -0.2}},
      {"a line in a turned CS", kFeatLine, temp, {1.5, 0.75, -0.2}, {-0.25, 1.5, -0.45}},
      {"a rapid in a turned CS", kFeatRapid, temp, {-1, 2, 0.5}, {-1.5, -1, 0.25}},
      {"a quarter arc", kFeatCircle, 0, {1, 2, -0.1}, {1, 2, -0.1}},
      {"a quarter arc in a turned CS", kFeatCircle, temp, {1, 2, -0.1}, {-1.5, 1, -0.35}},
  };
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {1, 1, 1}), Move(kFeatLine, {1, 1, 1}, {1, 1, -0.1}),
              Move(kFeatLine, {1, 1, -0.1}, {3, 1, -0.1})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ASSERT_TRUE(StepIntoBodies(itr, {1}));
    ProgItr::impl& d = itr.get_impl();
    FlowInfo& f = d.Flows[0];
    f.StepFeat.set_type(c.type);
    f.StepFeat.set_start({2, 1, -0.1});
    f.StepFeat.set_end(c.end);
    if (c.type == kFeatCircle) SetArcGeometry(f.StepFeat, {1, 1, -0.1}, 1, 1);
    f.CSList = std::make_shared<std::vector<int16_t>>(std::vector<int16_t>{c.cs});
    f.CachedTarget = 0;  // a new feature, as the step's load leaves it
    for (int pose = 0; pose < 2; ++pose) {
      SCOPED_TRACE(pose);
      for (auto& [name, node] : d.AxisNodes)
        if (node) node->set_state(node->state() * 0.5 + 3.25);
      ASSERT_TRUE(PosMachine::PositionSoleDriver(d));
      const MachTree::NodePtr tool = d.TGStates[size_t(f.CurTG - 1)].Tool;
      trMatrix m = FreshFrameOf(d.WPStates[0].Node)->matrix();
      InvertMatrix(m);
      ConcatMatrices(m, tool->matrix());
      EXPECT_NEAR(m.m[0][3], c.want.x, 1e-9);
      EXPECT_NEAR(m.m[1][3], c.want.y, 1e-9);
      EXPECT_NEAR(m.m[2][3], c.want.z, 1e-9);
    }
  }
  RemoveTempCS(temp);
}

TEST_F(MillTurnReplay, AStepOfTwoFlowsIsPosedAsTheWalkOverTheClaimsPosesIt) {
  const std::vector<DriverCase> cases = {
      {"both flows moving", [](ProgItr::impl&) {}, 0},
      {"the second flow blocked", [](ProgItr::impl& d) { d.Flows[1].Blocked = 1; }, 1},
      {"the first flow blocked", [](ProgItr::impl& d) { d.Flows[0].Blocked = 1; }, 2},
      {"the first flow inactive", [](ProgItr::impl& d) { d.Flows[0].Active = 0; }, 2},
  };
  OpWithPath(1, Blank(1, 0), 1,
             {Move(kFeatRapid, {2, 0, 1}, {1, 0, 0.5}), Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1}),
              Move(kFeatLine, {1, 0, -1}, {1.5, 0, -1})});
  OpWithPath(2, Blank(1, 0), 2,
             {Move(kFeatRapid, {2, 0, 1}, {0.8, 0, 0.2}), Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  for (const DriverCase& c : cases) {
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ASSERT_TRUE(StepIntoBodies(itr, {1, 2}));
    ExpectPosedAsByClaims(itr, c);
  }
}

namespace {

// The axis lists a step-limit callback saw in the middle of the steps.
struct SeenLists {
  MachTree::NamedAxisVals prev, cur;
};
std::vector<SeenLists> gSeenLists;

bool RecordListsInStep(ProgItr* itr, int32_t, StepLimitRecord*) {
  gSeenLists.push_back(SeenLists{itr->GetPrevAxisVals(), itr->GetCurAxisVals()});
  return false;  // no limit
}

bool SameList(const MachTree::NamedAxisVals& a, const MachTree::NamedAxisVals& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
  return true;
}

}  // namespace

TEST_F(Replay, ThePreviousAxisListIsTheLastStepsInAStepAndAfterIt) {
  // In a step both lists are the last step's; after it the previous list is that one and the
  // current list the tree's; after the last step both are the last list. A copy takes both.
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 2, 0}),
              Move(kFeatLine, {1, 2, 0}, {0, 2, -1})});
  ProgItrSettings s;
  s.ClientCallback1 = RecordListsInStep;
  ProgItr itr;
  itr.Reset(s);
  int steps = 0, moves = 0, callbacks = 0;
  for (;;) {
    const MachTree::NamedAxisVals before = itr.GetCurAxisVals();
    gSeenLists.clear();
    const bool more = itr.Next();
    callbacks += int(gSeenLists.size());
    for (const SeenLists& seen : gSeenLists) {
      EXPECT_TRUE(SameList(seen.prev, before)) << "step " << steps;
      EXPECT_TRUE(SameList(seen.cur, before)) << "step " << steps;
    }
    EXPECT_TRUE(SameList(itr.GetPrevAxisVals(), before)) << "step " << steps;
    if (!more) {
      EXPECT_TRUE(SameList(itr.GetCurAxisVals(), before));
      break;
    }
    ASSERT_LT(++steps, 1000);
    EXPECT_TRUE(SameList(itr.GetCurAxisVals(), AxisValsOf(itr.get_impl().Tree))) << "step " << steps;
    if (!SameList(itr.GetCurAxisVals(), before)) ++moves;
    if (steps == 3) {
      std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
      EXPECT_TRUE(SameList(copy->GetPrevAxisVals(), itr.GetPrevAxisVals()));
      EXPECT_TRUE(SameList(copy->GetCurAxisVals(), itr.GetCurAxisVals()));
    }
  }
  EXPECT_GT(moves, 2);
  EXPECT_GT(callbacks, 0);
  EXPECT_TRUE(SameList(itr.GetPrevAxisVals(), itr.GetCurAxisVals()));
}

// A flow's axis mask is the end mask of the XYZABC element it steps while it is in a move, and
// nothing otherwise: not for a flow standing (inactive, waiting at a sync, numbered 0), and not
// for any other kind, whatever lies at the mask's place of its data.
TEST(FlowAxisMask, IsTheXYZABCEndMaskOfAFlowInAMove) {
  constexpr int32_t kMask = 0x28;
  struct Case {
    const char* what;
    int32_t type;
    uint8_t active;
    int64_t blocked;
    int32_t flow;
    int32_t want;
  };
  const Case cases[] = {
      {"line XYZABC in a move", kFeatLineABC, 1, 0, 1, kMask},
      {"rapid XYZABC in a move", kFeatRapidABC, 1, 0, 2, kMask},
      {"waiting on the high word alone", kFeatLineABC, 1, int64_t(1) << 32, 1, kMask},
      {"inactive", kFeatLineABC, 0, 0, 1, 0},
      {"waiting at a sync", kFeatLineABC, 1, 7, 1, 0},
      {"flow 0", kFeatLineABC, 1, 0, 0, 0},
      {"a line", kFeatLine, 1, 0, 1, 0},
      {"an axis move", kFeatAxisMove, 1, 0, 1, 0},
      {"a 3D arc in a move", kFeatArc3D, 1, 0, 1, 0},
      {"a spline in a move", kFeatSpline, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowInfo f;
    if (c.type == kFeatAxisMove) {
      AxisMoveList list;
      list.entries.resize(4);
      for (AxisMoveEntry& e : list.entries) e.value = 1.0 / 3;
      f.StepFeat.set_axis_move_list(kFeatAxisMove, list);
      ASSERT_GE(f.StepFeat.custom_length(), kABCMaskEnd + 4);
      std::memcpy(f.StepFeat.custom() + kABCMaskEnd, &kMask, 4);
    } else {
      f.StepFeat.set_type(c.type);
      if (c.type == kFeatArc3D || c.type == kFeatSpline) {
        const uint8_t data[64] = {};
        f.StepFeat.alloc_custom(int32_t(sizeof data), data);
      }
      if (f.StepFeat.has_custom()) {
        ASSERT_GE(f.StepFeat.custom_length(), kABCMaskEnd + 4);
        std::memcpy(f.StepFeat.custom() + kABCMaskEnd, &kMask, 4);
      }
    }
    f.Active = c.active;
    f.Blocked = c.blocked;
    f.FlowNum = c.flow;
    EXPECT_EQ(FlowAxisMask(f), c.want);
  }
}

namespace {
// What the flow holds whenever the operation sequence asks for a body's rotation hint, a call
// out of the load of the flow's next element.
ProgItr* gSeenItr = nullptr;
std::vector<std::pair<int32_t, int32_t>> gSeenHeld;  // the current and step elements' kinds
void RecordHeldElements(int16_t, trRotHint&) {
  const FlowInfo* f = gSeenItr ? gSeenItr->flow_info(1) : nullptr;
  if (!f) return;
  const int32_t cur = f->CurFeat.type, step = f->StepFeat.type;  // packed: read apart
  gSeenHeld.emplace_back(cur, step);
}
CFeature NamedMarker(const char* name) {
  CFeature f;
  return MakeMarkerFeature(name, f);
}
// A node position of a tool no machine has: its handler asks that tool's group, and the hook
// below records what the flow holds then (and only then).
constexpr int32_t kAskedTool = 7777;
int32_t (*gPlainToolTG)(int32_t) = nullptr;
int32_t RecordHeldAtToolTG(int32_t tool) {
  if (tool == kAskedTool) {
    trRotHint none{};
    RecordHeldElements(0, none);
  }
  return gPlainToolTG ? gPlainToolTG(tool) : 0;
}
CFeature ToolNodePosition() {
  return NodePosElement(MachTree::NodeID{MachTree::NodeID::Tool, kAskedTool, 0}, TPt3d{1, 2, 3});
}
}  // namespace

TEST_F(Replay, AFlowHoldsNoElementWhileItsLoadCallsOutOrAfterItsLastLoad) {
  // Operations end on different elements: whatever the flow held last, the next segment's set-up,
  // the handler of a consumed element and every reader after the program's end see the flow hold
  // none.
  struct Case {
    const char* what;
    std::vector<CFeature> first, second;
  };
  const std::vector<Case> cases = {
      {"lines", {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})}, {Move(kFeatLine, {1, 0, 0}, {1, 1, 0})}},
      {"a rapid last", {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatRapid, {1, 0, 0}, {1, 0, 1})},
       {Move(kFeatLine, {1, 0, 1}, {2, 0, 1}), Move(kFeatRapid, {2, 0, 1}, {2, 0, 2})}},
      {"an arc last", {ArcAbout({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1)}, {ArcAbout({2, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1)}},
      {"a consumed marker last", {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), NamedMarker("MRK.PI.ParkLoc")},
       {Move(kFeatLine, {1, 0, 0}, {1, 1, 0}), NamedMarker("MRK.PI.ClearIncidental")}},
      {"a marker between", {NamedMarker("MRK.PI.ParkLoc"), Move(kFeatLine, {0, 0, 0}, {1, 0, 0})},
       {Move(kFeatRapid, {1, 0, 0}, {1, 0, 1}), NamedMarker("MRK.PI.ParkLoc"), Move(kFeatLine, {1, 0, 1}, {0, 0, 1})}},
      {"a node position between lines",
       {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), ToolNodePosition(), Move(kFeatLine, {1, 0, 0}, {1, 1, 0})},
       {Move(kFeatRapid, {1, 1, 0}, {1, 1, 1}), ToolNodePosition(), Move(kFeatLine, {1, 1, 1}, {0, 1, 1})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpWithPath(1, Contour(1, 0), 1, c.first);
    OpWithPath(2, Contour(1, 0), 1, c.second);
    StepperServices hooks = GetStepperServices();
    hooks.GetOpRotHint = RecordHeldElements;
    gPlainToolTG = hooks.GetToolTG;
    hooks.GetToolTG = RecordHeldAtToolTG;
    SetStepperServices(hooks);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    gSeenItr = &itr;
    gSeenHeld.clear();
    int steps = 0;
    std::set<int32_t> kinds;
    while (itr.Next() && ++steps < 1000) {
      CFeature feat;
      if (!itr.GetFlowFeat(1, feat)) continue;
      const int32_t type = feat.type;
      kinds.insert(type);
    }
    gSeenItr = nullptr;
    SetStepperServices(savedSteps_);
    EXPECT_LT(steps, 1000);
    // Both bodies were entered (and each node position handled), from a flow that had stepped
    // through elements before.
    const bool nodePositions = c.first.size() > 1 && c.first[1].type == kFeatSetNodePos;
    EXPECT_GE(gSeenHeld.size(), nodePositions ? 4u : 2u);
    const int32_t firstLast = c.first.back().type;
    EXPECT_TRUE(kinds.count(firstLast == kFeatMarker ? kFeatLine : firstLast));
    for (size_t i = 0; i < gSeenHeld.size(); ++i) {
      EXPECT_EQ(gSeenHeld[i].first, kFeatNothing) << "call " << i;
      EXPECT_EQ(gSeenHeld[i].second, kFeatNothing) << "call " << i;
    }
    const FlowInfo* f = itr.flow_info(1);
    ASSERT_NE(f, nullptr);
    const int32_t cur = f->CurFeat.type, step = f->StepFeat.type;
    EXPECT_EQ(cur, kFeatNothing);
    EXPECT_EQ(step, kFeatNothing);
    KillOp(2);
    KillOp(1);
  }
}

TEST_F(Replay, EachStepHandsTheIncidentalListOnAsTheOneBeforeAndStartsAnEmptyOne) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 1, 0}),
              Move(kFeatLine, {1, 1, 0}, {0, 1, 0}), Move(kFeatLine, {0, 1, 0}, {0, 0, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  struct Case {
    std::vector<int32_t> now, before;
  };
  const std::vector<Case> cases = {
      {{}, {}}, {{}, {9}}, {{3}, {}}, {{1, 2}, {9, 8, 7}}, {{}, {4, 5}}, {{6}, {6}},
  };
  ProgItr::impl& d = itr.get_impl();
  for (const Case& c : cases) {
    d.Incidental = c.now;
    d.IncidentalBefore = c.before;
    ASSERT_TRUE(itr.Next());
    EXPECT_EQ(d.IncidentalBefore, c.now) << c.now.size() << " now, " << c.before.size() << " before";
    EXPECT_TRUE(d.Incidental.empty());
  }
}
