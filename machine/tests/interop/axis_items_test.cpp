// Axis items, node-position records and the tests on machine-axis moves.
#include "machine/interop/axis_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "machine/interop/interop_buffer.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

// Builds a parentless rotary axis whose full and short names are both name. The index selects the
// rotary slot: 0 is A, which the tests read back at pos[3]. It also gives the node id, index + 10,
// so A is axis 10. Passing -1 makes an axis that has no slot. No limits are set here; a test that
// needs them assigns them afterwards.
std::shared_ptr<MachTree::RotaryAxisNode> Rotary(const char* name, int32_t index, double value) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>(name, name, MachTree::NodeID{MachTree::NodeID::Axis, {index + 10, 0}});
  n->axis = index;
  n->set_state(value);
  return n;
}

}  // namespace

// One call for each mode, starting from A = 10. For the short way, whole turns are added until the
// target is nearest the start: 350 becomes -10, 20 degrees away instead of 340, and -725 becomes
// -5 after two turns. Limits are applied after that choice and can force the long way round.
TEST(AxisItems, ApplyingAnItemToAPosition) {
  auto a = Rotary("A", 0, 10.0);
  auto limited = Rotary("A", 0, 10.0);
  limited->limits = MachTree::AxisNode::Limits(0.0, 360.0);
  struct Case {
    std::shared_ptr<MachTree::RotaryAxisNode> node;
    int32_t mode;
    double value;
    double expected;
  } cases[] = {
      {a, kAxisItemShortWay, 350.0, -10.0},       // the short way from 10
      {a, kAxisItemAbsolute, 350.0, 350.0},
      {a, kAxisItemIncremental, 5.0, 15.0},        // added to the position's own value
      {limited, kAxisItemShortWay, 350.0, 350.0},  // -10 lies outside 0..360: a turn back in
      {a, kAxisItemShortWay, -725.0, -5.0},
  };
  for (const Case& c : cases) {
    // The position is rebuilt for every case, because ApplyAxisItem writes its result into it and
    // the incremental case would otherwise start from the previous answer.
    double pos[6] = {0, 0, 0, 10.0, 0, 0};
    ASSERT_TRUE(ApplyAxisItem(MakeAxisItem("A", c.mode, c.value), *c.node, pos));
    EXPECT_NEAR(pos[3], c.expected, 1e-9) << c.mode << " " << c.value;
    EXPECT_EQ(pos[0], 0.0);
  }
  // An axis without an axis letter takes no item.
  auto bare = Rotary("Q", -1, 0.0);
  double pos[6] = {};
  // The refusal is reported through the return value, so a caller has to check it to know that the
  // item had no effect.
  EXPECT_FALSE(ApplyAxisItem(MakeAxisItem("Q", 0, 1.0), *bare, pos));
}

TEST(AxisItems, ItemLayoutAndEmptyIncrements) {
  const AxisMoveEntry e = MakeAxisItem("Spindle", kAxisItemAbsolute, 2.5, 0.25);
  EXPECT_EQ(AxisItemName(e), "Spindle");
  EXPECT_EQ(e.ivals[0], 10);
  EXPECT_EQ(e.ivals[1], -1);
  EXPECT_EQ(e.ivals[2], 0);
  EXPECT_EQ(AxisItemStep(e), 0.25);
  // The item round-trips through an AXIS MOVE element.
  AxisMoveList list;
  EXPECT_TRUE(AddAxisItem(list, e));
  // An increment of practically zero is refused and leaves the list as it was, which is why two
  // entries, not three, come back from the feature below.
  EXPECT_FALSE(AddAxisItem(list, MakeAxisItem("X", kAxisItemIncremental, 1e-16)));
  EXPECT_TRUE(AddAxisItem(list, MakeAxisItem("X", kAxisItemIncremental, -0.5)));
  CFeature f;
  ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, list));
  AxisMoveList back;
  ASSERT_TRUE(f.unpack_custom(back));
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(AxisItemName(back.entries[0]), "Spindle");
  EXPECT_EQ(AxisItemStep(back.entries[0]), 0.25);
  EXPECT_EQ(back.entries[1].value, -0.5);
}

TEST(AxisItems, StationAndToolOfOneTurretGroupCompareEqual) {
  StepperServices s;
  // Stands in for the tool table: tool 5 sits in turret group 2 and any other tool reports 0. The
  // services are global, so the test puts default ones back at its end.
  s.GetToolTG = [](int32_t tool) { return tool == 5 ? 2 : 0; };
  SetStepperServices(s);
  using ID = MachTree::NodeID;
  // A station already carries its group as the first id number, while a tool has to be looked up
  // through GetToolTG. Both reduce to turret group {2, 0}; the station number 7 is dropped.
  EXPECT_EQ(NormaliseNodeID(ID{ID::ToolPos, {2, 7}}), NormaliseNodeID(ID{ID::Tool, {5, 0}}));
  EXPECT_EQ(NormaliseNodeID(ID{ID::TouchOff, {5, 0}}), (ID{ID::TurretGroup, {2, 0}}));
  EXPECT_EQ(NormaliseNodeID(ID{ID::Part, {3, 0}}), (ID{ID::WorkPiece, {3, 0}}));
  EXPECT_FALSE(NormaliseNodeID(ID{ID::ToolPos, {1, 7}}) == NormaliseNodeID(ID{ID::Tool, {5, 0}}));
  SetStepperServices(StepperServices{});
}

TEST(AxisItems, NodePositionsRoundTripThroughAPath) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  NodePosition p;
  p.valid = true;
  p.pos = {1, 2, 3};
  p.id = MachTree::NodeID{MachTree::NodeID::Tool, {4, 0}};
  p.mask = 63;
  EXPECT_TRUE(WriteNodePosition(p, 2, path));
  EXPECT_TRUE(WriteNodeRelease(p, 1, path));
  NodePosition invalid;
  // A position not marked valid is refused and appends nothing, so the path count stays at two.
  EXPECT_FALSE(WriteNodePosition(invalid, 2, path));
  ASSERT_EQ(path.count(), 2);
  std::vector<NodePosition> got;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    ASSERT_TRUE(path.get(i, f));
    // Appends to got, so the records come out in path order: first the position, then the release.
    CollectNodePositions(got, f);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].pos, (TPt3d{1, 2, 3}));
  EXPECT_EQ(got[0].id, p.id);
  EXPECT_EQ(got[0].mode, 2);
  EXPECT_EQ(got[0].mask, 63);
  EXPECT_EQ(got[1].id, p.id);  // the release carries the node alone
  EXPECT_EQ(got[1].pos, (TPt3d{0, 0, 0}));
  EXPECT_EQ(got[1].mode, 1);
}

TEST(AxisItems, RotaryMovesAndNullMotion) {
  // Builds a rapid move in which A alone can turn. The block holds three start angles, then three
  // end angles as doubles, 24 bytes for each triple, and one 32-bit mask for each end. Bit value 8
  // in a mask marks A as free at that end, so with 8 at both ends even 10 to 40 does not count as
  // a move.
  auto abc = [](double a0, double a1, int32_t m0, int32_t m1) {
    CFeature f;
    f.set_type(kFeatRapidABC);
    uint8_t* b = f.abc_block();
    const double s[3] = {a0, 0, 0}, e[3] = {a1, 0, 0};
    std::memcpy(b, s, 24);
    std::memcpy(b + 24, e, 24);
    std::memcpy(b + kABCMaskStart, &m0, 4);
    std::memcpy(b + kABCMaskEnd, &m1, 4);
    return f;
  };
  EXPECT_FALSE(AnyRotaryAxisMoves(abc(10, 10, 0, 0)));
  EXPECT_TRUE(AnyRotaryAxisMoves(abc(10, 11, 0, 0)));
  EXPECT_TRUE(AnyRotaryAxisMoves(abc(10, 10, 8, 0)));   // A fixed at one end only
  EXPECT_FALSE(AnyRotaryAxisMoves(abc(10, 40, 8, 8)));  // A free at both ends
  CFeature masked = abc(10, 10, 8, 8);
  ClearMachineAxisMasks(masked);
  EXPECT_FALSE(AnyRotaryAxisMoves(masked));

  SetPartUnits(false);
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({1, 1, 1});
  // The end differs from the start by a ten-thousandth of xAccuracy, so the comparison must use a
  // tolerance; exact equality would call this a motion.
  line.set_end({1, 1, 1 + 1e-4 * xAccuracy});
  EXPECT_TRUE(IsNullMotion(line));
  line.set_end({1, 1, 1.01});
  EXPECT_FALSE(IsNullMotion(line));
  CFeature marker;
  MakeMarkerFeature("MRK.X", marker);
  // Null motion and plain move class are separate questions: a marker moves nothing, yet it is not
  // a plain move, whereas the line below is plain until its attribute nibble is set.
  EXPECT_TRUE(IsNullMotion(marker));
  EXPECT_FALSE(IsPlainMoveClass(marker));
  line.init_attributes();
  EXPECT_TRUE(IsPlainMoveClass(line));
  line.set_nibble(5, 4, true);
  EXPECT_FALSE(IsPlainMoveClass(line));
  // Bits count from zero: bit 4 is worth 16, and 63 - 16 = 47.
  EXPECT_EQ(ClearAxisBit(63, 4), 47);
}

TEST(AxisItems, ReplayingAPathSetsTheNamedAxes) {
  auto root = std::make_shared<MachTree::DatumNode>("root", "root", MachTree::NodeID{});
  auto a = Rotary("A", 0, 10.0);
  MachTree::AddChild(root, a);
  AxisMoveList items;
  AddAxisItem(items, MakeAxisItem("A", kAxisItemShortWay, 350.0));
  // No node in the tree bears this name. The replay must pass over such an item and still apply
  // the others.
  AddAxisItem(items, MakeAxisItem("Nowhere", kAxisItemAbsolute, 1.0));
  CFeature f;
  ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, items));
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(f);
  // Writes into the tree's own nodes: A goes from 10 to -10 and keeps that value for the second
  // half of the test.
  ReplayPathAxes(path, root);
  EXPECT_NEAR(a->state(), -10.0, 1e-9);
  // The same items applied to a position.
  InterpSet set;
  // The set ties slot 0 of the rotary axes to the node, which is how an item naming A finds pos[3]
  // without a tree.
  set.rotary[0].node = a;
  double pos[6] = {0, 0, 0, 100.0, 0, 0};
  ApplyPathItemsToPos(pos, path, set);
  EXPECT_NEAR(pos[3], -10.0, 1e-9);  // short way from the axis's value -10
}

TEST(AxisItems, NodePositionsAreKeptPerNormalisedNode) {
  StepperServices svc;
  svc.GetToolTG = [](int32_t tool) { return tool == 5 ? 2 : 0; };
  SetStepperServices(svc);
  auto root = std::make_shared<MachTree::DatumNode>("root", "root", MachTree::NodeID{});
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", MachTree::NodeID{MachTree::NodeID::Axis, {1, 0}});
  x->axis = 0;
  MachTree::AddChild(root, x);
  using ID = MachTree::NodeID;
  // Packs an id and a point into a node-position element. InitNodePosRec has to come first, since
  // rec starts uninitialised and WriteNodePosRec then fills in the fields of n.
  auto nodePos = [](const ID& id, TPt3d p) {
    uint8_t rec[kNodePosRecSize];
    InitNodePosRec(rec);
    NodePosition n;
    n.valid = true;
    n.id = id;
    n.pos = p;
    WriteNodePosRec(n, rec);
    CFeature f;
    f.set_node_pos(kFeatSetNodePos, rec);
    return f;
  };
  NodePositionTable table;
  CFeature a = nodePos(ID{ID::ToolPos, {2, 3}}, {1, 1, 1});
  CFeature b = nodePos(ID{ID::Tool, {5, 0}}, {4, 0, 0});  // the same turret group: replaces a
  table.apply(a, root);
  table.apply(b, root);
  ASSERT_EQ(table.size(), 1u);
  AxisMoveList items;
  AddAxisItem(items, MakeAxisItem("X", kAxisItemIncremental, 2.5));
  CFeature move;
  ASSERT_TRUE(move.set_axis_move_list(kFeatAxisMove, items));
  // An axis move carries no node id. The table finds X through root and shifts the position it
  // already holds, so the move must be applied after the positions.
  table.apply(move, root);
  const NodePosition* kept = table.find(ID{ID::TurretGroup, {2, 0}});
  ASSERT_NE(kept, nullptr);
  // X is 4 from the second record plus the increment of 2.5; the first record's 1, 1, 1 has left
  // no trace.
  EXPECT_EQ(kept->pos, (TPt3d{6.5, 0, 0}));
  // Normalising an element: kind and mode 2, the related ids kept.
  CFeature c = nodePos(ID{ID::Part, {1, 0}}, {0, 0, 0});
  NormaliseFeatureNodes(c, root);
  const NodePosition n = ReadNodePosRec(c.node_pos_block());
  EXPECT_EQ(n.id, (ID{ID::WorkPiece, {1, 0}}));
  EXPECT_EQ(n.mode, 2);
  int32_t related;
  // The record is a plain byte block, so the number is copied out instead of being read through a
  // cast pointer that might be misaligned.
  std::memcpy(&related, c.node_pos_block() + kNodePosRelated, 4);
  EXPECT_EQ(related, 10);
  SetStepperServices(StepperServices{});
}
