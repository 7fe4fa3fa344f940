// The iterator's turret-group and work-piece states: setting a group's tool, aliases of one
// turret following its tool-change axis, and linking two work pieces.
#include <gtest/gtest.h>

#include "machine/interop/axis_items.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tests/progitr/node_pos_element.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/tree_tools.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "document/op_services.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

using MachTree::NodeID;
using MachTree::NodePtr;
using namespace wp_test;
using namespace QVTools;

namespace {

class CompStates : public MachineToolsTest {
 protected:
  static void MakeTool(int32_t n, int32_t tg, int32_t pos) { MakeMillTool(n, tg, pos); }
  // Two groups, each indexing by a rotary axis of its own ("T1", "T2"); four positions each, at
  // 0, 90, 180 and 270 degrees.
  static CMachDef TwinGroups() {
    CMachDef d;
    for (int32_t id : {1, 2}) {
      CTGDef t(id);
      const std::string axis = "T" + std::to_string(id);
      t.set_tc_axis(axis.c_str());
      t.set_type(1);
      for (int i = 0; i < 4; ++i) {
        CToolPos p;
        p.set_tc_axis_val(90.0 * i);
        t.add_tool_pos(p);
      }
      d.add_component(t);
      d.add_axis(Axis(axis.c_str(), MakeCompName(CComponentDef::kTurretGroup, id)(), CAxisDef::kRotary, 2, {0, 0, 1}));
    }
    d.add_component(WP(1, ""));
    return d;
  }
};

// The tree comes with a reset; these tests give the cleared iterator one directly.
void GiveTree(ProgItr& itr) {
  ProgItr::impl& d = itr.get_impl();
  d.Tree = MakeMachTree(the_machine_def, true, false, false);
  for (size_t i = 0; i < d.TGStates.size(); ++i) d.TGStates[i].link(int32_t(i + 1), &itr, d.Tree);
  for (size_t i = 0; i < d.WPStates.size(); ++i) d.WPStates[i].link(int32_t(i + 1), &itr, d.Tree);
}

const MachTree::TGNode* TGNodeOf(const TGState& s) { return dynamic_cast<const MachTree::TGNode*>(s.Node.get()); }

}  // namespace

TEST_F(CompStates, SetToolMountsOnceAndMarksTheToolValid) {
  Use(TwinGroups());
  MakeTool(5, 1, 2);
  ProgItr itr;
  GiveTree(itr);
  itr.SetReportErrors(true);
  TGState* tg = itr.tg_state(1);
  ASSERT_TRUE(tg && tg->Node);
  tg->SetTool(5);
  ASSERT_TRUE(tg->Tool);
  EXPECT_EQ(tg->Tool->id(), (NodeID{NodeID::Tool, 5, 0}));
  EXPECT_EQ(tg->tool_number(), 5);
  EXPECT_EQ(tg->ToolValid, 1);
  EXPECT_EQ(TGNodeOf(*tg)->current_pos, 2);
  // The axis turned to the tool's position.
  EXPECT_NEAR(MachTree::AsAxis(MachTree::FindNodeByName("T1", tg->Node).get())->state(), 90, 1e-9);
  // The same tool again changes nothing: one chain, the same node.
  const NodePtr first = tg->Tool;
  tg->SetTool(5);
  EXPECT_EQ(tg->Tool, first);
  EXPECT_EQ(FindToolPosNode(tg->Node, 2)->children().size(), 1u);
  // Once the tool is no longer valid it is loaded again (still one chain).
  tg->ToolValid = 0;
  tg->SetTool(5);
  EXPECT_EQ(tg->ToolValid, 1);
  EXPECT_EQ(FindToolPosNode(tg->Node, 2)->children().size(), 1u);
  EXPECT_EQ(itr.GetErrors().count(), 0);  // every tool suits its turret's plane
}

TEST_F(CompStates, AliasGroupsFollowTheToolChangeAxis) {
  Use(TwinGroups());
  ProgItr itr;
  GiveTree(itr);
  TGState* a = itr.tg_state(1);
  TGState* b = itr.tg_state(2);
  ASSERT_TRUE(a && b && a->Node && b->Node);
  MountAtPos(FindToolPosNode(b->Node, 4), 7);  // tool 7 sits at group 2's 270-degree position
  // Group 2's axis stands where the turret turned it.
  MachTree::AsAxis(MachTree::FindNodeByName("T2", itr.GetTree()).get())->set_state(270);
  // Not aliases yet: nothing moves.
  itr.SyncAliasTGs(1);
  EXPECT_FALSE(b->Tool);
  EXPECT_EQ(TGNodeOf(*b)->current_pos, -1);
  a->AliasGroup = b->AliasGroup = 4;
  b->ToolValid = 1;
  itr.SyncAliasTGs(1);
  ASSERT_TRUE(b->Tool);
  EXPECT_EQ(b->Tool->id(), (NodeID{NodeID::Tool, 7, 0}));
  EXPECT_EQ(b->ToolValid, 0);
  EXPECT_EQ(TGNodeOf(*b)->current_pos, 4);
  EXPECT_EQ(TGNodeOf(*a)->current_pos, -1);  // the group asked about is left alone
  // An axis value between positions finds none and changes nothing.
  MachTree::AsAxis(MachTree::FindNodeByName("T2", itr.GetTree()).get())->set_state(45);
  itr.SyncAliasTGs(1);
  EXPECT_EQ(TGNodeOf(*b)->current_pos, 4);
  // Out-of-range groups are ignored.
  itr.SyncAliasTGs(0);
  itr.SyncAliasTGs(9);
}

TEST_F(CompStates, LinkedWorkPiecesRecordEachOther) {
  struct Case {
    bool facing;
    int32_t dir;
  } cases[] = {{false, 1}, {true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    CMachDef d;
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(TG(1, "Z"));
    d.add_component(WP(1, ""));
    CWPDef w2 = WP(2, "");
    if (c.facing) {
      trMatrix m;
      RotationMatrix(m, TPt3d{1, 0, 0}, 0, -1);
      TranslateMatrix(m, TPt3d{0, 0, 0.254});
      w2.set_matrix(m);
    }
    d.add_component(w2);
    Use(d);
    ProgItr itr;
    GiveTree(itr);
  GiveTree(itr);
    WPState* one = itr.wp_state(1);
    WPState* two = itr.wp_state(2);
    ASSERT_TRUE(one && two);
    one->Link(*one);
    EXPECT_EQ(one->LinkedWP, -1);
    one->Link(*two);
    EXPECT_EQ(one->LinkedWP, 1);
    EXPECT_EQ(two->LinkedWP, 0);
    EXPECT_EQ(one->LinkDir, c.dir);
    EXPECT_EQ(two->LinkDir, c.dir);
    EXPECT_TRUE(itr.get_impl().Couplings.empty());  // no spindle axes resolved yet
  }
}


TEST_F(CompStates, ASetNodePositionGoesToTheStateOfItsOwner) {
  Use(TwinGroups());
  MakeTool(5, 2, 1);
  ProgItr itr;
  GiveTree(itr);
  itr.tg_state(2)->SetTool(5);  // the tool's node is in the tree from now on
  const NodeID tg1{NodeID::TurretGroup, 1, 0}, wp1{NodeID::WorkPiece, 1, 0};
  struct Case {
    const char* what;
    NodeID id;
    int32_t tg, wp;  // the state that takes it (0: none)
  };
  const Case cases[] = {
      {"turret group", tg1, 1, 0},
      {"station of group 2", NodeID{NodeID::ToolPos, 2, 3}, 2, 0},
      {"tool, by its group", NodeID{NodeID::Tool, 5, 0}, 2, 0},
      {"touch-off of the tool", NodeID{NodeID::TouchOff, 5, 0}, 2, 0},
      {"work piece", wp1, 0, 1},
      {"part of the work piece", NodeID{NodeID::Part, 1, 0}, 0, 1},
      {"accessory the machine lacks", NodeID{NodeID::Component, 1, 0}, 0, 0},
      {"turret group out of range", NodeID{NodeID::TurretGroup, 7, 0}, 0, 0},
      {"a tool without a tool", NodeID{NodeID::Tool, 9, 0}, 0, 0},
      {"the root", NodeID{NodeID::Root, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GiveTree(itr);
    for (TGState& s : itr.get_impl().TGStates) s.NodePos = {};
    for (WPState& s : itr.get_impl().WPStates) s.NodePos = {};
    const CFeature f = NodePosElement(c.id, {1, 2, 3}, wp1);
    CPath none;
    EXPECT_TRUE(ProgItr::ConsumeSpecialFeature(itr, f, 1, none));  // always consumed
    for (int32_t n = 1; n <= 2; ++n) EXPECT_EQ(itr.tg_state(n)->NodePos.held, n == c.tg);
    EXPECT_EQ(itr.wp_state(1)->NodePos.held, c.wp == 1);
    const CompState* s = c.tg ? static_cast<CompState*>(itr.tg_state(c.tg))
                              : c.wp ? static_cast<CompState*>(itr.wp_state(c.wp)) : nullptr;
    if (!s) continue;
    const NodePosition back = ReadNodePosRec(s->NodePos.rec.data());
    EXPECT_EQ(back.id, c.id);
    EXPECT_EQ(back.pos.z, 3);
    EXPECT_EQ(back.mask, 7);
    // The nodes are those of the iterator's tree; an id it lacks and the unused slots stay null.
    const NodePtr want = MachTree::FindNodeByID(c.id, itr.get_impl().Tree, MachTree::Down);
    EXPECT_EQ(s->NodePos.node, want);
    EXPECT_EQ(s->NodePos.related[0], itr.wp_state(1)->Node);
    EXPECT_TRUE(s->NodePos.related[0]);
    EXPECT_FALSE(s->NodePos.related[1]);
  }
}

TEST_F(CompStates, AHeldNodeSetIsFoundAgainInANewTree) {
  Use(TwinGroups());
  ProgItr itr;
  GiveTree(itr);
  const NodeID tg1{NodeID::TurretGroup, 1, 0};
  CPath none;
  ASSERT_TRUE(ProgItr::ConsumeSpecialFeature(itr, NodePosElement(tg1, {4, 5, 6}, tg1), 1, none));
  const NodePtr before = itr.tg_state(1)->NodePos.node;
  ASSERT_TRUE(before);
  GiveTree(itr);  // a tree of its own, as a copied iterator gets
  const TGState& s = *itr.tg_state(1);
  ASSERT_TRUE(s.NodePos.held);
  EXPECT_NE(s.NodePos.node, before);
  EXPECT_EQ(s.NodePos.node, s.Node);
  EXPECT_EQ(s.NodePos.related[0], s.Node);
  EXPECT_EQ(ReadNodePosRec(s.NodePos.rec.data()).pos.y, 5);
}

// An axis move whose targets a component owns: the owner's interpolation set brings the owner to
// its target point and each owned target takes the value its axis has there; the plain targets
// stand as given, the owner learns which of its axes now move and in which flow, and the tree
// keeps its values. The head carries X, Y and Z straight above the work piece (unit directions,
// no offsets), so the group at (1, 2, 3) of the work piece stands at X 1, Y 2, Z 3.
TEST_F(CompStates, AnAxisMoveOwnedByATurretGroupTakesTheValuesThatReachItsTarget) {
  CMachDef d;
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  d.add_component(WP(1, ""));
  Use(d);
  ProgItr itr;
  GiveTree(itr);
  ProgItr::impl& im = itr.get_impl();
  for (const char* n : {"X", "Y", "Z"})
    im.AxisNodes[n] = std::dynamic_pointer_cast<MachTree::AxisNode>(MachTree::FindNodeByName(n, im.Tree));
  TGState* tg = itr.tg_state(1);
  ASSERT_NE(tg, nullptr);
  BuildFlowInterpSet(tg->Node, itr.wp_state(1)->Node, nullptr, tg->Interp);
  tg->Target = TPt3d{1, 2, 3};
  for (const char* n : {"X", "Y", "Z"}) im.AxisNodes[n]->set_state(-7);

  struct Case {
    const char* name;
    int32_t compNum;  // the owner's binding (0: none)
    int32_t ownerKind;
    double x, z;  // the resolved owned targets
    int32_t moving;
  };
  const Case cases[] = {
      {"owned by the turret group", 1, 2, 1, 3, 1 | 4},
      {"owned through the group's station kind", 1, 5, 1, 3, 1 | 4},
      {"an owner bound to no component", 0, 2, -7, -7, 0},
      {"no owner kind", 1, 10, -7, -7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tg->CompNum = c.compNum;
    tg->NewlyMoving = 0;
    tg->MovingFlow = 0;
    AxisMoveList items;
    for (const char* n : {"X", "Z"}) {
      AxisMoveEntry e = MakeAxisItem(n, 3, 0);
      e.ivals[0] = c.ownerKind;
      e.ivals[1] = 1;
      items.entries.push_back(e);
    }
    items.entries.push_back(MakeAxisItem("Y", kAxisItemAbsolute, 5));
    CFeature f;
    ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, items));
    ProgItr::ResolveAxisMove(f, 2, itr);
    AxisMoveList out;
    ASSERT_TRUE(f.unpack_custom(out));
    ASSERT_EQ(out.entries.size(), 3u);
    for (const AxisMoveEntry& e : out.entries) EXPECT_EQ(e.kind, 0) << AxisItemName(e);
    EXPECT_NEAR(out.entries[0].value, c.x, 1e-9);
    EXPECT_NEAR(out.entries[1].value, c.z, 1e-9);
    EXPECT_NEAR(out.entries[2].value, 5, 1e-9);  // the plain target as given
    EXPECT_EQ(tg->NewlyMoving, c.moving);
    EXPECT_EQ(tg->MovingFlow, c.moving ? 2 : 0);
    for (const char* n : {"X", "Y", "Z"}) EXPECT_DOUBLE_EQ(im.AxisNodes[n]->state(), -7) << n;
  }
}
