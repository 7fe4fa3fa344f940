// The tool a block's scope mounts for its words, against the same tool mounted by hand with the
// machine's own temporary load. Scopes open one after another for every block, and a scope whose
// tool already stands on its position mounts nothing: these tests change the tool table or the
// tree between two scopes and read what each scope leaves in the tree while it is open.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "machine/tree/tree_tools.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/tests/output/output_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

using namespace output_test;

namespace {

// The fixture's machine with a second tool position on its turret group, away from the first.
NodePtr MachineWithTwoPositions() {
  NodePtr root = MakeMachine();
  const NodePtr tg = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root, MachTree::Down);
  MachTree::AddChild(tg, Datum("MARSK TOOLPOS (1, 2)", NodeID{NodeID::ToolPos, 1, 2}, Shift(10, 0, 0)));
  return root;
}

class StateToolScopeTest : public ::testing::Test {
 public:
  void SetUp() override {
    QVTools::RegisterToolKinds();
    QVTools::ClearPartTools();
    ToolAt(5, 1);  // where the machine holds it
    ToolAt(7, 2);
    machine_ = MachineWithTwoPositions();
    PostKinematicTree().SetRoot(machine_);
    ClearStepStates();
    state_ = MillState();
    state_.axisValues = {{"X", 1}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    SetStepState(28, state_);
  }
  void TearDown() override {
    ClearStepStates();
    PostKinematicTree().SetRoot(nullptr);
    ResetToolTable();
    QVTools::ClearPartTools();
  }
  // Tool n of turret group 1 at position pos in the tool table.
  static void ToolAt(int32_t n, int32_t pos) {
    if (!QVTools::GetTool(n)) ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(n)->SetTG(1);
    QVTools::GetTool(n)->SetTGPos(pos);
  }
  // Every tool in the tree, in walk order: the position it hangs from and its touch-off point in
  // the part; then the axis values.
  std::string Mounted() const {
    std::string s;
    const NodePtr part = MachTree::FindNodeByName("MARSK PART 1", machine_);
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
      if (n->id().type == NodeID::Tool) {
        s += "T" + std::to_string(n->id().val.a) + "@";
        const MachTree::Node* up = n.get();
        while (up && up->id().type != NodeID::ToolPos) up = up->parent_node();
        s += up ? std::to_string(up->id().val.b) : "?";
        for (const NodePtr& c : n->children()) {
          if (c->id().type != NodeID::TouchOff) continue;
          trMatrix m;
          MachTree::GetNodeTransform(*c, *part, m);
          s += "(" + std::to_string(m.m[0][3]) + "," + std::to_string(m.m[1][3]) + "," + std::to_string(m.m[2][3]) + ")";
        }
        s += " ";
      }
      for (const NodePtr& c : n->children()) walk(c);
    };
    walk(machine_);
    MachTree::NamedAxisVals values;
    GetPostAxisVals(values);
    for (const auto& v : values) s += v.name + "=" + std::to_string(v.value) + " ";
    return s;
  }
  // What the machine's own load of the state's tool leaves while it holds.
  std::string MountedByHand() const {
    const NodePtr tg = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, machine_, MachTree::Down);
    MachTree::TempLoadedTool load;
    load.load(tg, StationTool(GetStepState(28).station));
    return Mounted();
  }
  void Station(int32_t station) {
    state_.station = station;
    SetStepState(28, state_);
  }
  std::string MountedInScope() const {
    StateToolScope scope(28);
    return Mounted();
  }

  NodePtr machine_;
  AxisStateRecord state_;
};

TEST_F(StateToolScopeTest, EachScopeHoldsWhatALoadByHandHolds) {
  const struct {
    const char* what;
    std::function<void(StateToolScopeTest&)> change;
  } cases[] = {
      {"nothing changed", [](StateToolScopeTest&) {}},
      {"the table moves the tool to the second position", [](StateToolScopeTest&) { ToolAt(5, 2); }},
      {"and back where the machine holds it", [](StateToolScopeTest&) { ToolAt(5, 1); }},
      {"the station holds another tool of the same position",
       [](StateToolScopeTest& t) {
         ToolAt(7, 1);
         t.Station(7);
       }},
      {"and the first tool again", [](StateToolScopeTest& t) { t.Station(5); }},
      {"the tool is taken out of the tree",
       [](StateToolScopeTest& t) {
         MachTree::DetachNode(MachTree::FindNodeByID(NodeID{NodeID::HolderAttach, 5, 0}, t.machine_, MachTree::Down));
       }},
      {"the turret group is put in anew further up",
       [](StateToolScopeTest& t) {
         const NodePtr old = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, t.machine_, MachTree::Down);
         const NodePtr y = old->parent();
         MachTree::DetachNode(old);
         NodePtr tg = Datum("TG1", NodeID{NodeID::TurretGroup, 1, 0}, Shift(0, 0, 50));
         MachTree::AddChild(y, tg);
         MachTree::AddChild(tg, Datum("MARSK TOOLPOS (1, 1)", NodeID{NodeID::ToolPos, 1, 1}, trMatrix{}));
         MachTree::AddChild(tg, Datum("MARSK TOOLPOS (1, 2)", NodeID{NodeID::ToolPos, 1, 2}, Shift(10, 0, 0)));
       }},
      {"the table puts the tool nowhere", [](StateToolScopeTest&) { ToolAt(5, 9); }},
      {"the station holds a tool of another position",
       [](StateToolScopeTest& t) {
         ToolAt(7, 2);
         t.Station(7);
       }},
      {"a tool the table does not hold", [](StateToolScopeTest& t) { t.Station(9); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A scope first, so that what it found is there for the scopes after the change; the load
    // by hand comes last, as what it mounts and takes away changes the tree's shape.
    (void)MountedInScope();
    c.change(*this);
    const std::string before = Mounted();
    std::string got[2];
    for (int round = 0; round < 2; ++round) {
      got[round] = MountedInScope();
      // The scope takes away what it mounted.
      EXPECT_EQ(Mounted(), before) << round;
    }
    const std::string want = MountedByHand();
    ASSERT_EQ(Mounted(), before);
    EXPECT_EQ(got[0], want);
    EXPECT_EQ(got[1], want);
  }
}

// Scopes nest: an inner scope for another tool mounts it for its own life, whether or not the
// outer scope's tool was found standing in place, and the outer tool stands again after it.
TEST_F(StateToolScopeTest, AnInnerScopeForAnotherToolHoldsItAlone) {
  AxisStateRecord other = state_;
  other.station = 7;
  SetStepState(27, other);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string outer = MountedByHand();
    SetStepState(28, other);
    const std::string inner = MountedByHand();
    SetStepState(28, state_);
    (void)MountedInScope();  // what it finds stands for the scope below
    StateToolScope scope(28);
    EXPECT_EQ(Mounted(), outer);
    {
      StateToolScope nested(27);
      EXPECT_EQ(Mounted(), inner);
    }
    EXPECT_EQ(Mounted(), outer);
  }
}

}  // namespace
