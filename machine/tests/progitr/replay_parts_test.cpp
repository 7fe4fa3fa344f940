// Pieces of the replay on their own: link pieces cut at their markers, event positions, rotary
// targets taken from the machine, the normalising visitor, path events moved with inserted
// features, and the special-feature handlers.
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory_resource>
#include <set>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/flow_path_load.h"
#include "machine/progitr/path_pieces.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/prog_itr_handlers.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "machine/tests/progitr/replay_test_support.h"

using MachTree::NodeID;
using namespace replaytest;

namespace {

CFeature MarkerEl(const char* name) {
  CFeature f;
  return MakeMarkerFeature(name, f);
}
CFeature Line(double x) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({x, 0, 0});
  f.set_end({x + 1, 0, 0});
  return f;
}

// A path of letters: 'r' retract end, 'a' approach start, digits lines at that x.
CPath PathOf(const std::string& spec) {
  CPath p;
  p.open(2, -1);
  for (char c : spec) {
    if (c == 'r') p.append(MarkerEl("MRK.PI.InterOp Retract End"));
    else if (c == 'a') p.append(MarkerEl("MRK.PI.InterOp Approach Start"));
    else p.append(Line(c - '0'));
  }
  return p;
}

std::string SpecOf(CPath& p) {
  std::string out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    if (f.is_marker("MRK.PI.InterOp Retract End")) out += 'r';
    else if (f.is_marker("MRK.PI.InterOp Approach Start")) out += 'a';
    else out += char('0' + int(f.start().x));
  }
  return out;
}

class ReplayPaths : public ReplayTest {};

}  // namespace

TEST_F(ReplayPaths, LinkPiecesAreCutAtTheirMarkers) {
  struct Case {
    const char* link;
    const char* retract;
    const char* middle;      // no-retract flag clear
    const char* approach;
    const char* middleFlag;  // no-retract flag set
  };
  const Case cases[] = {
      {"12r34a56", "12r", "34", "a56", "12r34"},
      {"123", "123", "", "", "123"},      // no retract end: the retract is everything
      {"12r", "12r", "", "", "12r"},      // the marker last: nothing after it
      {"12r34", "12r", "34", "", "12r34"},  // no approach start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    CPath link = PathOf(c.link);
    CPath r = PathOf(""), m = PathOf(""), a = PathOf(""), mf = PathOf("");
    EXPECT_TRUE(CopyRetractPiece(link, r));
    EXPECT_TRUE(CopyMiddlePiece(link, false, m));
    EXPECT_TRUE(CopyApproachPiece(link, false, a));
    EXPECT_TRUE(CopyMiddlePiece(link, true, mf));
    EXPECT_EQ(SpecOf(r), c.retract);
    EXPECT_EQ(SpecOf(m), c.middle);
    EXPECT_EQ(SpecOf(a), c.approach);
    EXPECT_EQ(SpecOf(mf), c.middleFlag);
  }
  CPath closed, working = PathOf("");
  CPath link = PathOf("1r2");
  EXPECT_FALSE(CopyRetractPiece(closed, working));
  EXPECT_FALSE(CopyApproachPiece(link, false, closed));
  EXPECT_EQ(working.count(), 0);
}

TEST_F(ReplayPaths, ParkBlockAndNonMotionCopies) {
  CPath src = PathOf("1");
  CPath head = PathOf("");
  CPathReader r(&src, 0, src.count() - 1);
  CopyParkBlock(r, head);
  EXPECT_EQ(head.count(), 0);  // a path that starts with a move has no park block

  CPath mixed;
  mixed.open(2, -1);
  mixed.append(MarkerEl("MRK.PI.ParkLoc"));
  CFeature init;
  init.set_type(kFeatInitAxisState);
  mixed.append(init);
  mixed.append(Line(1));
  mixed.append(MarkerEl("MRK.PI.ParkLoc"));
  CPath park = PathOf(""), rest = PathOf("");
  CPathReader r2(&mixed, 0, mixed.count() - 1);
  CopyParkBlock(r2, park);
  EXPECT_EQ(park.count(), 2);
  CPathReader r3(&mixed, 0, mixed.count() - 1);
  CopyNonMotion(r3, rest);
  EXPECT_EQ(rest.count(), 3);
  CPathReader r4(&mixed, 0, mixed.count() - 1);
  EXPECT_EQ(FindMarker(r4, "MRK.PI.ParkLoc"), 0);
  r4.next();
  EXPECT_EQ(FindMarker(r4, "MRK.PI.ParkLoc"), 3);
}

TEST(ReplayEvents, AnEventAtAFeatureEndFiresAtTheStartOfTheNext) {
  ProgItr itr(1);
  FlowInfo& f = *itr.flow_info(1);
  f.OpPath = PathOf("123");
  CFeature body;
  ctool::Make(5, 7, 0, 0, body);
  f.PathEvents = {PathEvent{PathPos{0, 1.0, -1}, body}, PathEvent{PathPos{1, 0.5, -1}, body},
                  PathEvent{PathPos{2, 1.0, -1}, body}};
  ProgItr::NextEvent(f);
  EXPECT_EQ(f.NextEventIndex, 1);  // moved to the start of feature 1
  EXPECT_EQ(f.NextEventParam, 0);
  ProgItr::NextEvent(f);
  EXPECT_EQ(f.NextEventIndex, 1);
  EXPECT_EQ(f.NextEventParam, 0.5);
  ProgItr::NextEvent(f);
  EXPECT_EQ(f.NextEventIndex, 2);  // the last feature keeps its end
  EXPECT_EQ(f.NextEventParam, 1.0);
  ProgItr::NextEvent(f);
  EXPECT_EQ(f.NextEventIndex, -1);

  // Firing: the rotation-hint event sets the hint's first word; the due test looks at the step.
  f.EventIndex = -1;
  ProgItr::NextEvent(f);
  f.PathIndex = 1;
  f.StepStart = 0;
  ctool::Put<int32_t>(f.PathEvents[0].body, 42, 2);
  ProgItr::FireDueEvents(f);
  EXPECT_EQ(f.RotHint.preference, 2);
  EXPECT_EQ(f.EventIndex, 1);  // (1, 0.5) is not due at the step start 0
}

TEST(ReplayRotary, StartTakenFromTheMachineAndTheEndBroughtNear) {
  ProgItr itr(1);
  FlowInfo& f = *itr.flow_info(1);
  auto a = std::make_shared<MachTree::RotaryAxisNode>("A", "A", NodeID{NodeID::Axis, 1, 0});
  a->axis = 0;
  a->set_state(10);
  f.CurInterp.rotary[0].node = a;
  CFeature m;
  m.set_type(kFeatLineABC);
  const double start[3] = {0, 0, 0}, end[3] = {350, 0, 0};
  std::memcpy(m.custom(), start, 24);
  std::memcpy(m.custom() + 24, end, 24);
  const int32_t startMask = 8, endMask = 0;
  std::memcpy(m.custom() + 48, &startMask, 4);
  std::memcpy(m.custom() + 52, &endMask, 4);
  ProgItr::CompleteRotaryTargets(m, f);
  double s = 0, e = 0;
  std::memcpy(&s, m.custom(), 8);
  std::memcpy(&e, m.custom() + 24, 8);
  EXPECT_DOUBLE_EQ(s, 10);
  EXPECT_DOUBLE_EQ(e, -10);
}

TEST(ReplayRotary, NormalizerBringsRotaryAxesNearZeroAndIntoTheirLimits) {
  struct Case {
    double value;
    bool limited;
    double expected;
  };
  const Case cases[] = {{540, false, -180}, {190, false, -170}, {180, false, 180}, {-90, true, 270}};
  for (const Case& c : cases) {
    auto a = std::make_shared<MachTree::RotaryAxisNode>("C", "C", NodeID{NodeID::Axis, 1, 0});
    if (c.limited) a->limits = MachTree::AxisNode::Limits(0, 360);
    a->set_state(c.value);
    Normalizer n;
    MachTree::WalkTree(MachTree::NodePtr(a), n, MachTree::Down);
    EXPECT_NEAR(a->state(), c.expected, 1e-9) << c.value;
  }
}

TEST_F(ReplayPaths, InsertedFeatureSplitsItsFeatureAndMovesTheEvents) {
  CPath p = PathOf("0123");
  CFeature body;
  ctool::Make(5, 1, 0, 0, body);
  std::vector<PathEvent> events = {PathEvent{PathPos{3, 0.75, -1}, body}, PathEvent{PathPos{1, 0.5, -1}, body}};
  CFeature dwell;
  MakeDwellFeature(1, 2.0, dwell);
  InsertFeaturesAt({PathEvent{PathPos{3, 0.5, 0}, dwell}}, p, events);
  ASSERT_EQ(p.count(), 6);  // 0, 1, 2, first half of 3, the dwell, second half of 3
  CFeature f;
  p.get(3, f);
  EXPECT_NEAR(f.end().x, 3.5, 1e-12);
  p.get(4, f);
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatDwell));
  p.get(5, f);
  EXPECT_NEAR(f.start().x, 3.5, 1e-12);
  EXPECT_EQ(events[0].pos.index, 1);
  EXPECT_NEAR(events[0].pos.t, 0.5, 1e-12);
  EXPECT_EQ(events[1].pos.index, 5);
  EXPECT_NEAR(events[1].pos.t, 0.5, 1e-12);
}

TEST_F(ReplayPaths, StateChangesBecomeEventsWhereTheyStood) {
  CPath src;
  src.open(2, -1);
  CFeature feed, marker = MarkerEl("MRK.X");
  ctool::Make(37, 0, 0, 0, feed);
  src.append(feed);
  src.append(Line(0));
  src.append(feed);
  src.append(marker);
  CPath dst = PathOf("");
  std::vector<PathEvent> events(3);
  ExtractStateChanges(src, dst, events);
  EXPECT_EQ(dst.count(), 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].pos.index, 0);
  EXPECT_EQ(events[0].pos.t, 0.0);
  EXPECT_EQ(events[1].pos.index, 0);
  EXPECT_EQ(events[1].pos.t, 1.0);
  ShiftPathEvents(events, 2);
  EXPECT_EQ(events[1].pos.index, 2);
}

TEST(ReplayHandlers, ToolControlEffects) {
  ProgItr itr(1);
  FlowInfo& f = *itr.flow_info(1);
  CFeature planes;
  MakeCToolFeature(55, TPt3d{0, 0, 0}, planes);
  planes.u.ctool.level[0] = 0.2;
  planes.u.ctool.level[1] = 1.5;
  EXPECT_TRUE(CallCToolHandler(itr, planes, 1));
  EXPECT_EQ(f.DrillPlanes[0], 0.2);
  EXPECT_EQ(f.DrillPlanes[1], 1.5);

  CFeature crc;
  ctool::Make(11, 0, 0, 0, crc);
  EXPECT_TRUE(CallCToolHandler(itr, crc, 1));
  EXPECT_EQ(f.CRCState, 1);
  f.EdgePathFailed = 1;  // after an edge-path failure compensation stays as it is
  ctool::Make(13, 0, 0, 0, crc);
  EXPECT_TRUE(CallCToolHandler(itr, crc, 1));
  EXPECT_EQ(f.CRCState, 1);

  // State changes: 2 takes the next turret group, 13 the next work piece; switch 12 delivers.
  f.NextTG = 4;
  f.NextWP = 6;
  f.LastEventKind = 3;
  CFeature sc;
  ctool::Make(8, 2, 0, 0, sc);
  EXPECT_TRUE(CallCToolHandler(itr, sc, 1));
  EXPECT_EQ(f.CurTG, 4);
  EXPECT_EQ(f.LastEventKind, 18);
  itr.get_impl().Settings.Switch12 = 1;
  ctool::Make(8, 13, 0, 0, sc);
  EXPECT_FALSE(CallCToolHandler(itr, sc, 1));
  EXPECT_EQ(f.CurWP, 6);

  // Polar interpolation without a rotary axis is an error whatever the settings say.
  EXPECT_TRUE(CallMarkerHandler(itr, MarkerEl("MRK.PI.PolarInterpOn"), 1));
  EXPECT_EQ(f.FeatPolar, 0);
  EXPECT_EQ(itr.GetErrors().count(), 1);
  // A marker without a handler is delivered; its flow is unchanged.
  EXPECT_FALSE(CallMarkerHandler(itr, MarkerEl("MRK.PI.Nobody"), 1));
}

TEST(ReplayHandlers, OnlyParallelAxesOfOneKindCoupleInMode0) {
  auto root = std::make_shared<MachTree::Node>(std::string(MachTree::kRootNodeName), std::string(), NodeID{});
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{NodeID::Axis, 1, 0});
  auto u = std::make_shared<MachTree::LinearAxisNode>("U", "U", NodeID{NodeID::Axis, 2, 0});
  auto w = std::make_shared<MachTree::LinearAxisNode>("W", "W", NodeID{NodeID::Axis, 3, 0});
  x->direction = {1, 0, 0};
  u->direction = {-1, 0, 0};
  w->direction = {0, 0, 1};
  for (auto& n : {x, u, w}) MachTree::AddChild(root, n);
  CouplingMap c;
  EXPECT_FALSE(CoupleAxes(w, x, 0, c));  // not parallel
  EXPECT_TRUE(c.empty());
  EXPECT_TRUE(CoupleAxes(u, x, 0, c));
  EXPECT_EQ(c.at(u->id()).ratio, -1.0);  // parallel, opposite senses
  EXPECT_TRUE(CoupleAxes(w, x, 1, c));   // mode 1 couples any two axes forwards
  EXPECT_EQ(c.at(w->id()).ratio, 1.0);
  Uncouple(w, c);
  EXPECT_EQ(c.count(w->id()), 0u);
}

namespace {

// An iterator of one flow over a tree of two linear axes X (along x) and U (along -x).
struct TwoAxisItr {
  ProgItr itr{1};
  std::shared_ptr<MachTree::LinearAxisNode> x, u;
  TwoAxisItr() {
    ProgItr::impl& d = itr.get_impl();
    d.Tree = std::make_shared<MachTree::Node>(std::string(MachTree::kRootNodeName), std::string(), NodeID{});
    x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{NodeID::Axis, 1, 0});
    u = std::make_shared<MachTree::LinearAxisNode>("U", "U", NodeID{NodeID::Axis, 2, 0});
    x->direction = {1, 0, 0};
    u->direction = {-1, 0, 0};
    MachTree::AddChild(d.Tree, x);
    MachTree::AddChild(d.Tree, u);
    d.AxisNodes["X"] = x;
    d.AxisNodes["U"] = u;
  }
};

}  // namespace

TEST(ReplayPosing, TheClaimsAreWalkedAsAnOrderedMapIsWhileClaimsAreMade) {
  // Each case makes claims in the order given, then walks them; visiting an id makes the claims
  // listed for it. The same done on an ordered map is the reference: the ids visited, the order
  // and the contents at the end.
  const NodeID x{NodeID::Axis, 0}, y{NodeID::Axis, 1}, z{NodeID::Axis, 2}, u{NodeID::Axis, 7};
  const NodeID neg{NodeID::Axis, -4}, custom{NodeID::Custom, 0}, tool{NodeID::Tool, 3, 0}, tool1{NodeID::Tool, 3, 1};
  const NodeID root{};
  struct Case {
    const char* what;
    std::vector<NodeID> made;
    std::vector<std::pair<NodeID, std::vector<NodeID>>> makes;  // visiting first makes second
  };
  std::vector<NodeID> many;
  for (int i = 20; i > 0; --i) many.push_back(NodeID{NodeID::Custom, i});
  const Case cases[] = {
      {"nothing claimed", {}, {}},
      {"made out of order", {z, x, custom, y, neg}, {}},
      {"a claim after the one visited is visited", {x, z}, {{x, {y}}}},
      {"a claim before the one visited is passed over", {y, z}, {{y, {x, neg}}}},
      {"the one visited claimed again", {x, y}, {{x, {x}}, {y, {y, x}}}},
      {"claims made by a claim made meanwhile", {x}, {{x, {u}}, {u, {custom, root}}, {custom, {tool1, tool}}}},
      {"ids of one kind and number apart in the second", {tool1}, {{tool1, {tool, custom}}, {tool, {z}}}},
      {"the first and the last claimed at the ends", {y}, {{y, {root, tool1}}, {tool1, {neg}}}},
      {"more claims than the first room, before and after", {x, tool}, {{x, many}, {NodeID{NodeID::Custom, 5}, {root, u}}}},
  };
  auto tag = [](const NodeID& id) { return int32_t(id.type) * 10000 + id.val.a * 100 + id.val.b; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto makes = [&](const NodeID& at) -> const std::vector<NodeID>* {
      for (const auto& [id, list] : c.makes)
        if (id == at) return &list;
      return nullptr;
    };
    std::array<std::byte, 256> buffer;  // smaller than many claims: the list outgrows it
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    AxisClaims flat(&arena);
    std::map<NodeID, AxisClaim> ref;
    for (const NodeID& id : c.made) {
      flat[id].first_flow = tag(id);
      ref[id].first_flow = tag(id);
    }
    std::vector<NodeID> seen, seenRef;
    flat.WalkInOrder([&](const NodeID& id, AxisClaim& claim) {
      seen.push_back(id);
      EXPECT_EQ(claim.first_flow, tag(id));
      claim.second_flow = 1;
      if (const auto* list = makes(id)) {
        for (const NodeID& m : *list) {
          AxisClaim& made = flat[m];
          if (made.first_flow == 0) made.first_flow = tag(m);
        }
      }
    });
    for (auto it = ref.begin(); it != ref.end(); ++it) {
      seenRef.push_back(it->first);
      it->second.second_flow = 1;
      if (const auto* list = makes(it->first)) {
        for (const NodeID& m : *list) {
          AxisClaim& made = ref[m];
          if (made.first_flow == 0) made.first_flow = tag(m);
        }
      }
    }
    EXPECT_EQ(seen, seenRef);
    ASSERT_EQ(flat.size(), ref.size());
    auto it = ref.begin();
    for (const auto& [id, claim] : flat) {
      EXPECT_EQ(id, it->first);
      EXPECT_EQ(claim.first_flow, it->second.first_flow);
      EXPECT_EQ(claim.second_flow, it->second.second_flow);
      const AxisClaim* found = flat.find(id);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->first_flow, tag(id));
      ++it;
    }
    for (const NodeID& absent : {NodeID{NodeID::Axis, 5}, NodeID{NodeID::Part, 0}, NodeID{NodeID::Custom, 21}})
      EXPECT_EQ(flat.find(absent) != nullptr, ref.count(absent) != 0);
  }
}

TEST(ReplayPosing, ClaimsRecordTheFirstFlowAndAConflictingSecond) {
  MachTree::LinearAxisNode x("X", "X", NodeID{NodeID::Axis, 1, 0});
  struct Case {
    double second;
    int32_t conflict;
  };
  const Case cases[] = {{5.0, 0}, {5.0 + 0.5 * UnitTolerance(), 0}, {5.1, 2}};
  for (const Case& c : cases) {
    AxisClaim claim;
    x.set_state(5.0);
    TrackAxisChange(claim, x, 1);
    x.set_state(c.second);
    TrackAxisChange(claim, x, 2);
    EXPECT_EQ(claim.positioned, 1);
    EXPECT_EQ(claim.first_flow, 1);
    EXPECT_EQ(claim.value, 5.0);
    EXPECT_EQ(claim.second_flow, c.conflict) << c.second;
  }
  AxisClaim none;
  TrackAxisChange(none, x, 0);  // flow 0 marks the axis positioned only
  EXPECT_EQ(none.positioned, 1);
  EXPECT_EQ(none.first_flow, 0);
}

TEST(ReplayPosing, AnAxisMoveStepMovesItsAxisByTheStepsShare) {
  TwoAxisItr t;
  FlowInfo& f = *t.itr.flow_info(1);
  f.Active = 1;
  AxisMoveList list;
  AxisMoveEntry e;
  e.name[0] = u'X';
  e.value = 30;
  list.entries.push_back(e);
  f.StepFeat.set_axis_move_list(kFeatAxisMove, list);
  f.StepStart = 0.5;
  f.StepEnd = 0.75;
  t.x->set_state(10);
  AxisClaims claims;
  PosMachine::PositionMachine(t.itr.get_impl(), claims);
  EXPECT_DOUBLE_EQ(t.x->state(), 20);  // 10 + (30 - 10) * 0.25 / 0.5
  EXPECT_EQ(claims[t.x->id()].first_flow, 1);
}

TEST(ReplayPosing, ACoupledAxisFollowsItsLeadersChange) {
  TwoAxisItr t;
  ProgItr::impl& d = t.itr.get_impl();
  t.u->set_state(5);
  ASSERT_TRUE(CoupleAxes(t.u, t.x, 0, d.Couplings));  // opposite senses: ratio -1
  t.x->set_state(3);
  AxisClaims claims;
  PosMachine::PositionMachine(d, claims);
  EXPECT_DOUBLE_EQ(t.u->state(), 2);
  // The bases move on: the next step follows only the change since this one.
  EXPECT_DOUBLE_EQ(d.Couplings.at(t.u->id()).leader_base, 3);
  EXPECT_DOUBLE_EQ(d.Couplings.at(t.u->id()).follower_base, 2);
  t.x->set_state(4);
  claims.clear();
  PosMachine::PositionMachine(d, claims);
  EXPECT_DOUBLE_EQ(t.u->state(), 1);
}

TEST(ReplayPosing, AxesOutsideTheSetArePlacedUpTheChainOfAnEndAlone) {
  // Root - X; root - U - V - E, the set's end on U's branch; root - W. U, V and W all follow X
  // (opposite senses). V is the set's own axis: the set places it, not its coupling.
  TwoAxisItr t;
  ProgItr::impl& d = t.itr.get_impl();
  auto v = std::make_shared<MachTree::LinearAxisNode>("V", "V", NodeID{NodeID::Axis, 3, 0});
  auto w = std::make_shared<MachTree::LinearAxisNode>("W", "W", NodeID{NodeID::Axis, 4, 0});
  v->direction = w->direction = {-1, 0, 0};
  const NodeID endID{NodeID::Custom, 9, 0};
  auto end = std::make_shared<MachTree::DatumNode>("E", "", endID, trMatrix{});
  MachTree::AddChild(t.u, v);
  MachTree::AddChild(v, end);
  MachTree::AddChild(d.Tree, w);
  t.u->set_state(5);
  v->set_state(7);
  w->set_state(11);
  for (const MachTree::NodePtr& follower : {MachTree::NodePtr(t.u), MachTree::NodePtr(v), MachTree::NodePtr(w)})
    ASSERT_TRUE(CoupleAxes(follower, t.x, 0, d.Couplings));
  t.x->set_state(3);
  InterpSet set;
  set.linear[0].node = v;
  set.ends[0] = endID;
  set.ends[1] = NodeID{NodeID::Custom, 99, 0};  // no such node: nothing up from it
  AxisClaims claims;
  const int32_t coupling[5] = {3, 0, 10, -1, 0};
  for (const NodeID& id : {t.u->id(), v->id(), w->id()})
    for (int i = 0; i < 5; ++i) claims[id].source[i] = coupling[i];
  PosMachine::SetNonInterpAxes(set, d, claims);
  // U follows the leader's move by the coupling's rule: (3 - 0) * -1 + 5.
  EXPECT_DOUBLE_EQ(t.u->state(), 2);
  EXPECT_EQ(claims[t.u->id()].positioned, 1);
  const struct {
    const char* what;
    const MachTree::AxisNode& axis;
    double value;
  } unmoved[] = {{"the set's own axis", *v, 7}, {"an axis off the end's chain", *w, 11}, {"the leader", *t.x, 3}};
  for (const auto& c : unmoved) {
    EXPECT_DOUBLE_EQ(c.axis.state(), c.value) << c.what;
    EXPECT_EQ(claims[c.axis.id()].positioned, 0) << c.what;
  }
}

TEST(ReplayEvents, AnEventInsideAFeatureEndsTheStepThereAndFiresNext) {
  ProgItr itr(1);
  FlowInfo& f = *itr.flow_info(1);
  f.Active = 1;
  f.FeatState = 0;
  f.OpPath = PathOf("02");
  CFeature body;
  ctool::Make(5, 2, 0, 0, body);  // the rotation hint's first word becomes 2
  f.PathEvents = {PathEvent{PathPos{0, 0.5, -1}, body}};
  ProgItr::NextEvent(f);
  f.RotHint.preference = 4;
  ASSERT_TRUE(ProgItr::AdvanceFlow(itr, 0));
  EXPECT_EQ(f.PathIndex, 0);
  EXPECT_DOUBLE_EQ(f.StepEnd, 0.5);
  EXPECT_NEAR(f.StepFeat.end().x, 0.5, 1e-12);
  EXPECT_EQ(f.RotHint.preference, 4);  // not yet
  ASSERT_TRUE(ProgItr::AdvanceFlow(itr, 0));
  EXPECT_EQ(f.RotHint.preference, 2);
  EXPECT_DOUBLE_EQ(f.StepStart, 0.5);
  EXPECT_NEAR(f.StepFeat.start().x, 0.5, 1e-12);
  EXPECT_NEAR(f.StepFeat.end().x, 1.0, 1e-12);
  ASSERT_TRUE(ProgItr::AdvanceFlow(itr, 0));  // the next feature, whole
  EXPECT_EQ(f.PathIndex, 1);
  EXPECT_NEAR(f.StepFeat.start().x, 2.0, 1e-12);
}

// A flow's target point is carried into part coordinates by its feature CS, a machine-side or
// temporary one (negative numbers) as well as a part CS.
TEST(FlowTargets, TheFeatureCSCarriesTheTargetIntoPartCoordinates) {
  const int16_t turning = WPStdCS(1, kStdZX);
  ASSERT_LT(turning, 0);
  trMatrix turned;
  GetIdentityMatrix(turned);
  turned.m[0][0] = 0, turned.m[0][1] = -1, turned.m[1][0] = 1, turned.m[1][1] = 0;  // a quarter turn about Z
  const int16_t temp = AddTempCS(turned, 1);
  ASSERT_LT(temp, 0);
  struct Case {
    int16_t cs;
    TPt3d want;
  } cases[] = {
      {0, {1, 2, 3}},
      {turning, {2, 3, 1}},  // x along the spindle (part Z), y the radius (part X)
      {temp, {-2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cs);
    FlowInfo f;
    f.StepFeat.set_type(kFeatLine);
    f.StepFeat.set_start({0, 0, 0});
    f.StepFeat.set_end({1, 2, 3});
    f.CSList = std::make_shared<std::vector<int16_t>>(std::vector<int16_t>{c.cs});
    const TPt3d p = FlowTarget(f);
    EXPECT_NEAR(p.x, c.want.x, 1e-12);
    EXPECT_NEAR(p.y, c.want.y, 1e-12);
    EXPECT_NEAR(p.z, c.want.z, 1e-12);
  }
  RemoveTempCS(temp);
}

// A straight move's target is taken without the general evaluation: it must be point_at(1.0)'s
// answer to the bit, including where start plus the whole way misses the stored end by a
// rounding (the first case). The other kinds still go through point_at.
TEST(FlowTargets, AStraightMoveEndsWherePointAtOneEndsItToTheBit) {
  struct Case {
    int32_t type;
    TPt3d start, end;
  } cases[] = {
      {kFeatLine, {1e16, 0.1, -0.0}, {1.5, 0.3, 0.0}},
      {kFeatRapid, {-3.25, 7.1, 1e-300}, {0.7, -2.9, -1e-300}},
      {kFeatThread, {0.1, 0.2, 0.3}, {0.3, 0.1, -0.7}},
      {kFeatLineIJK, {123456.789, -0.001, 5}, {-987.654321, 0.003, 5}},
      {kFeatRapidIJK, {0, 0, 0}, {0, 0, 0}},
      {kFeatCircle, {1, 0, 0.5}, {0, 1, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FlowInfo f;
    f.StepFeat.set_type(c.type);
    f.StepFeat.set_start(c.start);
    f.StepFeat.set_end(c.end);
    if (c.type == kFeatCircle) SetArcGeometry(f.StepFeat, {0, 0, 0.5}, 1, 1);
    const TPt3d want = f.StepFeat.point_at(1.0);
    const TPt3d got = FlowTarget(f);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << got.x << " " << got.y << " " << got.z << " against " << want.x << " " << want.y << " " << want.z;
  }
}

namespace {

// The first node of the id below start in pre-order: the look-up without anything kept.
MachTree::NodePtr FirstBelow(const MachTree::NodePtr& start, const NodeID& id) {
  if (start->id() == id) return start;
  for (const MachTree::NodePtr& c : start->children())
    if (MachTree::NodePtr n = FirstBelow(c, id)) return n;
  return nullptr;
}

MachTree::NodePtr Datum(const char* name, const NodeID& id) {
  return std::make_shared<MachTree::DatumNode>(name, "", id, trMatrix{});
}

}  // namespace

// The motion elements of the replay are exactly these types; every other number, negative and
// past the mask's width included, is none.
TEST(ReplayMotion, TheMotionTypesAreExactlyTheListedOnes) {
  const std::set<int32_t> motion = {0, 1, 2, 3, 5, 12, 16, 17, 18, 19, 32, 33, 34, 35, 36, 37, 38, 44};
  for (int32_t t = -70; t <= 140; ++t) EXPECT_EQ(IsReplayMotion(t), motion.count(t) == 1) << t;
  for (int32_t t : {INT32_MIN, INT32_MIN + 44, INT32_MAX, 64 + 0, 64 + 44, 128 + 5}) EXPECT_FALSE(IsReplayMotion(t)) << t;
}

TEST(ReplayFrames, TheFrameOfAWorkPieceFollowsEveryChangeOfTheTree) {
  // Asked at every step, the answer is kept between asks: after each change the frame must be
  // the part datum a fresh walk finds first below the work piece, or the work piece itself.
  const NodeID wp1{NodeID::WorkPiece, 1, 0}, part1{NodeID::Part, 1, 0}, part2{NodeID::Part, 2, 0};
  MachTree::NodePtr root = Datum("root", NodeID{});
  MachTree::NodePtr wp = Datum("WP1", wp1);
  MachTree::NodePtr other = Datum("WP2", NodeID{NodeID::WorkPiece, 2, 0});
  MachTree::NodePtr fixture = Datum("fixture", NodeID{NodeID::Custom, 40, 0});
  MachTree::NodePtr part = Datum("part 1", part1);
  MachTree::AddChild(root, wp);
  MachTree::AddChild(root, other);
  MachTree::AddChild(wp, fixture);
  MachTree::AddChild(wp, part);
  MachTree::AddChild(other, Datum("part 2", part2));
  MachTree::NodePtr asked = wp;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"the other work piece asked", [&] { asked = other; }},
      {"the first asked again", [&] { asked = wp; }},
      {"the part datum taken away", [&] { MachTree::DetachNode(part); }},
      {"a part datum hung deeper", [&] { MachTree::AddChild(fixture, part); }},
      {"one of the same id met first", [&] {
         MachTree::DetachNode(part);
         MachTree::AddChild(fixture, Datum("part 1 again", part1));
         MachTree::AddChild(fixture, part);
       }},
      {"the work piece renumbered", [&] { wp->set_id(NodeID{NodeID::WorkPiece, 2, 0}); }},
      {"the number given back", [&] { wp->set_id(wp1); }},
      {"a node that is no work piece asked", [&] { asked = fixture; }},
      {"the tree made anew", [&] {
         root.reset();
         wp.reset();
         other.reset();
         fixture.reset();
         part.reset();
         root = Datum("root", NodeID{});
         wp = Datum("WP1", wp1);
         part = Datum("part 1", part1);
         MachTree::AddChild(root, wp);
         MachTree::AddChild(wp, part);
         asked = wp;
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    for (int ask = 0; ask < 2; ++ask) {  // the second ask takes what the first kept
      MachTree::NodePtr expected = asked;
      if (asked->id().type == NodeID::WorkPiece)
        if (MachTree::NodePtr p = FirstBelow(asked, NodeID{NodeID::Part, asked->id().val.a, 0})) expected = p;
      EXPECT_EQ(FrameNodeFor(asked).get(), expected.get()) << ask;
    }
  }
  EXPECT_EQ(FrameNodeFor(nullptr), nullptr);
}

namespace {
// A tool node of a class of its own.
class TaggedToolNode : public MachTree::ToolNode {
 public:
  explicit TaggedToolNode(int16_t n) : ToolNode(n) {}
};
}  // namespace

TEST(ReplayTools, AGroupsToolNumberIsThatOfTheToolNodeMountedAnyClassOfIt) {
  auto renumbered = std::make_shared<MachTree::ToolNode>(int16_t(5));
  renumbered->tool = 12;  // the node's own number, not its id's
  const struct {
    const char* what;
    MachTree::NodePtr tool;
    int32_t number;
  } cases[] = {
      {"no tool", nullptr, 0},
      {"a tool node", std::make_shared<MachTree::ToolNode>(int16_t(7)), 7},
      {"a tool node renumbered", renumbered, 12},
      {"a tool node of a derived class", std::make_shared<TaggedToolNode>(int16_t(9)), 9},
      {"a datum that is no tool", Datum("T", NodeID{NodeID::Tool, 3, 0}), 0},
  };
  for (const auto& c : cases) {
    TGState g;
    g.Tool = c.tool;
    EXPECT_EQ(g.tool_number(), c.number) << c.what;
  }
}
