// The iterator's turret-group and work-piece states: setting a group's tool, aliases of one
// turret following its tool-change axis, and linking two work pieces.
#include <gtest/gtest.h>

#include "machine/progitr/prog_itr.h"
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
