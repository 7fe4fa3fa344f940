/*
 * Checks the machine definition on small machines built in code, mostly the support header's Mill3
 * or a definition filled node by node. The node tests cover lookup by index, name and component
 * id, and what deleting and copying do to the nodes. The matrix tests set axis values and compare
 * the world position of a component with one worked out by hand. The rest cover tool positions,
 * axis sets, park locations, overrides, text limits and the default views, with indices just
 * outside the range in many of them.
 */
#include "machine/def/mach_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "machine/tests/def/mach_def_test_support.h"

using mach_test::Axis;

namespace {

// The translation sits in the fourth column, so this is the point to which the matrix carries (0,
// 0, 0).
TPt3d Origin(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

TEST(MachDef, NodesByIndexNameAndComponentId) {
  CMachDef d = mach_test::Mill3();
  // Mill3 fills indices 0 to 4 with Y, X, Z, work piece 1 and turret group 1, so work piece 3
  // lands at 5.
  CWPDef wp3(3);
  d.add_component(wp3);
  ASSERT_EQ(d.node_count(), 6);
  EXPECT_EQ(d.node_type(0), CNodeDef::kAxisNode);
  EXPECT_EQ(d.node_type(3), CNodeDef::kComponentNode);
  EXPECT_EQ(d.comp_type(3), CComponentDef::kWorkPiece);
  EXPECT_EQ(d.comp_type(4), CComponentDef::kTurretGroup);
  EXPECT_EQ(d.comp_type(0), -1);  // an axis
  EXPECT_EQ(d.node_type(6), -1);
  EXPECT_EQ(d.node(-1), nullptr);
  EXPECT_EQ(d.node(6), nullptr);

  EXPECT_EQ(FindMachNode(d, "Z"), 2);
  EXPECT_EQ(FindMachNode(d, MakeCompName(CComponentDef::kTurretGroup, 1)), 4);
  EXPECT_EQ(FindMachNode(d, MakeCompName(CComponentDef::kWorkPiece, 3)), 5);
  EXPECT_EQ(FindMachNode(d, "nothing"), -1);
  // The highest id in use counts, not the number of components: ids 1 and 3 give 3. A type with no
  // component gives 0.
  EXPECT_EQ(HiCompID(d, CComponentDef::kWorkPiece), 3);
  EXPECT_EQ(HiCompID(d, CComponentDef::kTurretGroup), 1);
  EXPECT_EQ(HiCompID(d, CComponentDef::kOther), 0);
}

TEST(MachDef, PlainComponentsOfWorkPieceOrTurretTypeGetTheirData) {
  CMachDef d;
  CComponentDef wp(CComponentDef::kWorkPiece, 2);
  wp.set_parent("X");
  d.add_component(wp);
  d.add_component(CComponentDef(CComponentDef::kTurretGroup, 1));
  d.add_component(CComponentDef(CComponentDef::kOther, 901));
  // The components went in as plain CComponentDef objects. The casts show that the definition
  // stores the class that belongs to the type and keeps the id and the parent.
  const auto* w = dynamic_cast<const CWPDef*>(d.node(0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->get_id(), 2);
  EXPECT_STREQ(w->parent()(), "X");
  EXPECT_FALSE(w->spins_part());
  EXPECT_NE(dynamic_cast<const CTGDef*>(d.node(1)), nullptr);
  EXPECT_EQ(dynamic_cast<const CWPDef*>(d.node(2)), nullptr);
  EXPECT_EQ(dynamic_cast<const CTGDef*>(d.node(2)), nullptr);
}

TEST(MachDef, ComponentNamesDifferByTypeAndId) {
  EXPECT_STREQ(MakeCompName(0, 1)(), "WorkPiece 1");
  EXPECT_STREQ(MakeCompName(1, 2)(), "TurretGroup 2");
  EXPECT_STREQ(MakeCompName(2, 901)(), "Component 901");
  // A type without a word of its own puts its number into the name, which keeps type 7 with id 1
  // apart from type 2 with id 1.
  EXPECT_STREQ(MakeCompName(7, 1)(), "Component 7.1");
  EXPECT_FALSE(MakeCompName(0, 1) == MakeCompName(1, 1));
}

TEST(MachDef, AComponentIsFoundByTypeAndIdAsByItsName) {
  CMachDef d;
  d.add_axis(Axis("TurretGroup 3", "", CAxisDef::kLinear, 0, {1, 0, 0}));  // an axis under that name
  d.add_component(CComponentDef(CComponentDef::kWorkPiece, 1));
  d.add_component(CComponentDef(CComponentDef::kTurretGroup, 1));
  d.add_component(CComponentDef(CComponentDef::kTurretGroup, 12));
  d.add_component(CComponentDef(CComponentDef::kOther, 901));
  d.add_component(CComponentDef(7, 1));
  d.add_component(CComponentDef(-3, -2));
  // The lowest int32_t has no positive counterpart, so an id written by negating it first would go
  // wrong here.
  d.add_component(CComponentDef(CComponentDef::kTurretGroup, INT32_MIN));
  // The rename leaves type and id as they were but takes the usual name away, so the lookup of
  // turret group 5 has to answer -1.
  CComponentDef renamed(CComponentDef::kTurretGroup, 5);
  renamed.set_name("TurretGroup 5x");
  d.add_component(renamed);
  d.add_component(CComponentDef(CComponentDef::kTurretGroup, 1));  // a second of the name: the first counts
  ASSERT_EQ(d.node_count(), 10);
  // The indices as the definition was written.
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, 3), 0);
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, 1), 2);
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, 12), 3);
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, INT32_MIN), 7);
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, 5), -1);
  EXPECT_EQ(FindCompNode(d, -3, -2), 6);
  EXPECT_EQ(FindCompNode(d, 3, -2), -1);
  // Every type and id against the name's own lookup, before and after the nodes move down.
  const int types[] = {-3, -1, 0, 1, 2, 3, 7};
  // Ids such as 1 and 12, or 90, 901 and 9010, begin with the same digits, so a lookup that
  // compares only the start of a name would fail here.
  const int32_t ids[] = {INT32_MIN, -4, -2, -1, 0, 1, 2, 3, 5, 12, 90, 901, 9010, INT32_MAX};
  for (int round = 0; round < 2; ++round) {
    // Node 2 is the first "TurretGroup 1". Without it the second one counts, which moves from
    // index 9 to 8.
    if (round == 1) d.delete_node(2);
    for (int type : types)
      for (int32_t id : ids)
        EXPECT_EQ(FindCompNode(d, type, id), FindMachNode(d, MakeCompName(type, id)))
            << "type " << type << ", id " << id << ", round " << round;
  }
  EXPECT_EQ(FindCompNode(d, CComponentDef::kTurretGroup, 1), 8);
  EXPECT_EQ(FindCompNode(CMachDef{}, CComponentDef::kTurretGroup, 1), -1);
}

TEST(MachDef, DeleteNodeMovesLaterNodesDown) {
  CMachDef d = mach_test::Mill3();
  // Node 1 is X, the parent of the work piece. Only X itself goes: the count drops from 5 to 4 and
  // Z moves from 2 to 1.
  d.delete_node(1);
  ASSERT_EQ(d.node_count(), 4);
  EXPECT_STREQ(d.node(1)->name()(), "Z");
  EXPECT_EQ(FindMachNode(d, "X"), -1);
  d.delete_node(17);  // nothing there
  EXPECT_EQ(d.node_count(), 4);
}

TEST(MachDef, CopiesAreDeepAndCompareMemberForMember) {
  CMachDef a = mach_test::Mill3();
  CMachDef b = a;
  EXPECT_TRUE(a == b);
  static_cast<CAxisDef*>(b.node(0))->set_max_rapid(12);
  EXPECT_FALSE(a == b);
  // The original keeps its 0, so the two definitions do not share their nodes.
  EXPECT_EQ(static_cast<CAxisDef*>(a.node(0))->get_max_rapid(), 0);
  // Each change starts from a fresh copy, so each comparison that fails has a single difference to
  // find.
  b = a;
  EXPECT_TRUE(a == b);
  b.rapid_as_feed[3][4] = 1;
  EXPECT_FALSE(a == b);
  b = a;
  static_cast<CTGDef*>(b.node(4))->set_backend(2);
  EXPECT_FALSE(a == b);
  b.clear();
  EXPECT_EQ(b.node_count(), 0);
  // A cleared definition has one flow, not none.
  EXPECT_EQ(b.flows(), 1);
  EXPECT_EQ(a.node_count(), 5);
}

TEST(MachDef, RotaryAxisTurnsItsChildAboutItsLine) {
  CMachDef d;
  CAxisDef c = Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1});
  // The axis line passes through (10, 0, 0) and the part starts at (11, 0, 0), so it travels on a
  // circle of radius 1 about that line.
  c.set_pos({10, 0, 0});
  d.add_axis(c);
  CComponentDef part(CComponentDef::kOther, 1);
  part.set_parent("C");
  trMatrix m;
  TranslationMatrix(m, {11, 0, 0});
  part.set_matrix(m);
  d.add_component(part);

  for (double angle : {90.0, -90.0, 360.0, 45.0}) {
    static_cast<CAxisDef*>(d.node(0))->set_value(angle);
    trMatrix w;
    ASSERT_TRUE(GetWorldMatrix(d, 1, w));
    const TPt3d p = Origin(w);
    const TPt3d r = p - TPt3d{10, 0, 0};
    EXPECT_NEAR(p.z, 0, 1e-12) << angle;
    EXPECT_NEAR(r.length(), 1, 1e-12) << angle;
    // Taking y without its sign leaves the sense of rotation open: 90 and -90 both have to give 90
    // degrees. The remainder brings 360 down to 0 and leaves 45 alone.
    EXPECT_NEAR(std::atan2(std::fabs(r.y), r.x) * 180 / M_PI, std::fabs(std::remainder(angle, 360.0)), 1e-9) << angle;
  }
  static_cast<CAxisDef*>(d.node(0))->set_value(360);
  trMatrix w;
  GetWorldMatrix(d, 1, w);
  EXPECT_NEAR(Origin(w).x, 11, 1e-12);
  EXPECT_NEAR(Origin(w).y, 0, 1e-12);
}

TEST(MachDef, LinearAxesAddTheirMotionsUpTheChain) {
  CMachDef d = mach_test::Mill3();
  static_cast<CAxisDef*>(d.node(0))->set_value(0.1);  // Y, direction (0, -1, 0)
  static_cast<CAxisDef*>(d.node(1))->set_value(0.2);  // X, direction (-1, 0, 0)
  trMatrix m;
  TranslationMatrix(m, {0, 0, 0.05});
  static_cast<CComponentDef*>(d.node(3))->set_matrix(m);
  trMatrix w;
  // The work piece hangs on X and X on Y, so the parts add up: 0.2 along (-1, 0, 0), 0.1 along (0,
  // -1, 0) and its own 0.05 in Z.
  ASSERT_TRUE(GetWorldMatrix(d, 3, w));
  EXPECT_NEAR(Origin(w).x, -0.2, 1e-15);
  EXPECT_NEAR(Origin(w).y, -0.1, 1e-15);
  EXPECT_NEAR(Origin(w).z, 0.05, 1e-15);
  // The matrix still holds the last result, so the identity below shows that a failed call resets
  // it.
  EXPECT_FALSE(GetWorldMatrix(d, 99, w));
  EXPECT_EQ(w.cls, kMatIdentity);
}

TEST(MachDef, WorldMatrixOfAParentCycleEndsWithFalse) {
  CMachDef d;
  // Each axis names the other as its parent, so the way up never reaches a top. The call has to
  // give up by itself instead of looping.
  d.add_axis(Axis("A", "B", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("B", "A", CAxisDef::kLinear, 1, {0, 1, 0}));
  trMatrix w;
  EXPECT_FALSE(GetWorldMatrix(d, 0, w));
}

TEST(MachDef, ToolPositionsNumberFromTheGroupsFirstPosition) {
  CTGDef tg(2);
  // The last position is the first plus the count minus 1: 5 + 0 - 1 = 4 when empty, 6 with two
  // positions and 28 with 24.
  tg.set_min_tool_pos(5);
  EXPECT_EQ(tg.tool_pos_count(), 0);
  EXPECT_EQ(tg.get_max_tool_pos(), 4);  // an empty range
  CToolPos a, b;
  a.set_tc_axis_val(30);
  b.set_tc_axis_val(60);
  b.set_spins_tool(true);
  tg.add_tool_pos(a);
  tg.add_tool_pos(b);
  EXPECT_EQ(tg.get_min_tool_pos(), 5);
  EXPECT_EQ(tg.get_max_tool_pos(), 6);
  CToolPos out;
  // The argument is an index from 0, not a position number: index 1 is position 6 here.
  ASSERT_TRUE(tg.get_tool_pos(1, out));
  EXPECT_EQ(out.tc_axis_val(), 60);
  for (int bad : {-1, 2, 100}) {
    // Changed before each call, so the comparison with a default position proves that a failed
    // call resets it.
    out.set_atc(true);
    EXPECT_FALSE(tg.get_tool_pos(bad, out)) << bad;
    EXPECT_TRUE(out == CToolPos{}) << bad;
  }

  // A generating group answers its template for every index of its count.
  tg.set_auto_generate_tool_pos(true, b, 24);
  // The generated count replaces the two positions added before; it does not add to them.
  EXPECT_EQ(tg.tool_pos_count(), 24);
  EXPECT_EQ(tg.get_max_tool_pos(), 28);
  EXPECT_TRUE(tg.get_tool_pos(23).spins_tool());
  EXPECT_FALSE(tg.get_tool_pos(24, out));

  // An index without an entry answers a default with work piece id 0.
  EXPECT_EQ(tg.access_wp(0).wp_id(), 0);
  tg.add_access_wp(CAccessWP(2, "Lower"));
  EXPECT_EQ(tg.get_access_wps(), 1);
  EXPECT_STREQ(tg.access_wp(0).default_axis_set()(), "Lower");
}

TEST(MachDef, AxisSetsParkLocationsAndOverridesAreFoundByTheirIds) {
  CMachDef d;
  d.set_flows(2);
  CFlowAxisSet s(FlowAxisSetID{"XZ", 2});
  s.add_axis("X2");
  s.add_axis("Z2", false);
  s.set_op_change(OpChangeInfo{true, 3});
  d.add_axis_set(s);
  CFlowAxisSet found;
  // The answer is an index, so 0 means found at the first place and a negative number means not
  // found. It must not be tested as a truth value.
  EXPECT_EQ(d.find_axis_set(FlowAxisSetID{"XZ", 2}, &found), 0);
  EXPECT_EQ(found.find_axis("Z2"), 1);
  // Z2 was added with false: it belongs to the axis set but not to the interpolated axes. Index 2
  // lies past both axes and answers false as well.
  EXPECT_FALSE(found.in_interp_set(1));
  EXPECT_TRUE(found.in_interp_set(0));
  EXPECT_FALSE(found.in_interp_set(2));
  EXPECT_EQ(found.find_axis("Y"), -1);
  EXPECT_TRUE(found.axis(5).empty());
  EXPECT_LT(d.find_axis_set(FlowAxisSetID{"XZ", 1}), 0);  // same name, other flow
  EXPECT_TRUE(d.get_op_change_info(FlowAxisSetID{"XZ", 2}) == (OpChangeInfo{true, 3}));
  EXPECT_TRUE(d.get_op_change_info(FlowAxisSetID{"none", 2}) == OpChangeInfo{});

  CParkLoc p(ParkLocID{"Home", FlowAxisSetID{"XZ", 2}});
  p.set_axis("X2", CAxisParkInfo{1, 0.2, 1, 0});
  p.set_axis("Z2", CAxisParkInfo{1, 0.4, 1, 1});
  p.set_axis("X2", CAxisParkInfo{2, 0.3, 1, 0});  // replaces
  EXPECT_EQ(p.n_axes(), 2);
  EXPECT_EQ(p.axis_info(p.find_axis("X2")).type, 2);
  // Removing X2 moves Z2 from index 1 to 0, and index 7 removes nothing.
  p.remove_axis(0);
  p.remove_axis(7);
  EXPECT_EQ(p.n_axes(), 1);
  EXPECT_STREQ(p.axis_name(0)(), "Z2");
  d.add_park_loc(p);
  EXPECT_EQ(d.find_park_loc(p.id()), 0);
  EXPECT_LT(d.find_park_loc(ParkLocID{"Home", FlowAxisSetID{"XZ", 1}}), 0);

  const CAutoParkID event3{3, FlowAxisSetID{"XZ", 2}};
  EXPECT_EQ(d.auto_park_loc(event3), nullptr);
  d.set_auto_park_loc(event3, CAutoParkInfo{1, 2, "Home"});
  ASSERT_NE(d.auto_park_loc(event3), nullptr);
  EXPECT_STREQ(d.auto_park_loc(event3)->park_loc(), "Home");

  d.pos_side_overrides().push_back({MakeTGKey(1, 1), {0, 1, 0}});
  d.pos_side_overrides().push_back({MakeToolPosKey(1, 4, 1), {1, 0, 0}});
  TPt3d v;
  ASSERT_TRUE(d.get_pos_side_override(MakeToolPosKey(1, 4, 1), v));
  EXPECT_EQ(v.x, 1);
  ASSERT_TRUE(d.get_pos_side_override(MakeTGKey(1, 1), v));
  EXPECT_EQ(v.y, 1);
  // A position without its own override does not fall back to the one of its group; the caller has
  // to ask for the group's key itself.
  EXPECT_FALSE(d.get_pos_side_override(MakeToolPosKey(1, 5, 1), v));
  EXPECT_FALSE(d.get_pos_side_override(MakeTGKey(2, 1), v));
}

TEST(MachDef, DefaultAxisSetsByFlow) {
  CMachDef d;
  d.set_flows(2);
  d.set_default_axis_set(2, "Lower");
  EXPECT_TRUE(d.get_default_axis_set(1).empty());
  EXPECT_STREQ(d.get_default_axis_set(2)(), "Lower");
  // Flows count from 1. Numbers outside the range read as empty text, and setting one, as for 40
  // below, has no effect.
  EXPECT_TRUE(d.get_default_axis_set(0).empty());
  EXPECT_TRUE(d.get_default_axis_set(33).empty());
  d.set_default_axis_set(40, "ignored");
  EXPECT_TRUE(d.get_default_axis_set(40).empty());
}

TEST(MachDef, TextMembersAreCutTo255Characters) {
  CMachDef d;
  SetMachText(d.machine_name, std::string(300, 'm'));
  EXPECT_EQ(std::strlen(d.machine_name), 255u);
  // The shorter text has to end at its own length, with nothing of the 255 characters before it
  // showing.
  SetMachText(d.machine_name, "short");
  EXPECT_STREQ(d.machine_name, "short");
}

TEST(MachDef, DefaultViewsAreFourSquareFramesWithTheIsometricBasedOnFront) {
  const CViewDef& v = DefaultViewDefs();
  ASSERT_EQ(v.size(), 4u);
  for (const CViewOrient& o : v) {
    EXPECT_DOUBLE_EQ(Length(o.up()), 1.0) << o.name()();
    EXPECT_DOUBLE_EQ(Length(o.right()), 1.0) << o.name()();
    EXPECT_DOUBLE_EQ(Dot(o.up(), o.right()), 0.0) << o.name()();
  }
  // Top looks down the base CS's Z axis with X to the right: the plan view.
  EXPECT_EQ(Cross(v[0].right(), v[0].up()), (TPt3d{0, 0, 1}));
  // With right along X and the cross product above along Z, up can only be Y.
  EXPECT_EQ(v[0].right(), (TPt3d{1, 0, 0}));
  // Front and side stand Z up; the isometric view starts from front.
  EXPECT_EQ(v[1].up(), (TPt3d{0, 0, 1}));
  EXPECT_EQ(v[2].up(), (TPt3d{0, 0, 1}));
  // Right along Y and up along Z have X as their cross product, so the side view looks along the X
  // axis.
  EXPECT_EQ(v[2].right(), (TPt3d{0, 1, 0}));
  EXPECT_EQ(v[3].up(), v[1].up());
  EXPECT_EQ(v[3].right(), v[1].right());
}

}  // namespace
