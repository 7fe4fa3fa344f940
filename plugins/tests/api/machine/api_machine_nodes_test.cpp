// Machine tree nodes through the exports on the shipped mill-turn: children and parents, ids,
// the 32-character name fields, axis data, transforms between nodes against the axes' own
// motion, loading a tool into a tree of the plug-in's own, the park-location setters and the
// machine-definition events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/tree_tools.h"
#include "plugins/api/api_mach_tree.h"
#include "plugins/api/qv_plugin.h"

namespace {

// Gives each test the shipped mill-turn as the current machine and a node tree of its own, reached
// through the handle root_. The tests mostly wrap tree nodes in qv_node handles on the stack,
// which are not passed to qv_DeleteNode; handles that an export hands out are released with it.
class MachineNodesApi : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    // The definition is put in place before the tree is made, since qv_MakeMTKTree takes no
    // definition and has only an output pointer.
    Use(d);
    ASSERT_EQ(qv_MakeMTKTree(&root_), 0);
    ASSERT_NE(root_, nullptr);
  }
  void TearDown() override {
    qv_DeleteNode(root_);
    MachineToolsTest::TearDown();
  }
  // Every node of the tree, parents before children.
  std::vector<MachTree::NodePtr> All() const {
    std::vector<MachTree::NodePtr> out;
    // A std::function rather than auto, so that the lambda can call itself by name.
    std::function<void(const MachTree::NodePtr&)> walk = [&](const MachTree::NodePtr& n) {
      out.push_back(n);
      for (const auto& c : n->children()) walk(c);
    };
    walk(root_->node);
    return out;
  }
  qv_node* root_ = nullptr;
};

// Rows are stored one after another, so the shift sits at indices 3, 7 and 11. The result must not
// share memory with a or b, because entries are written while later ones still read the inputs.
void Multiply(const double* a, const double* b, double* out) {
  // Two 3 x 4 affine transforms as 4 x 4 with the row (0 0 0 1).
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // The implied last row of b adds a's own shift to the last column only. With a shifting x by
      // 2 and b shifting x by 3, both unturned, out[3] is 2 + 1 * 3 = 5.
      double v = c == 3 ? a[r * 4 + 3] : 0;
      for (int k = 0; k < 3; ++k) v += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = v;
    }
}

// Wants ones at indices 0, 5 and 10 and zeros elsewhere, the shift included, each within 1e-9.
bool IsIdentity(const double* m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(m[r * 4 + c] - (r == c ? 1.0 : 0.0)) > 1e-9) return false;
  return true;
}

}  // namespace

TEST_F(MachineNodesApi, ChildrenParentsAndIdsOfEveryNode) {
  // The root's parent is an empty handle.
  qv_node* parent = reinterpret_cast<qv_node*>(1);
  // The pointer starts at address 1, so a call that left it unwritten could not pass for one that
  // returned a handle. The handle that comes back is real even though it holds no node, and has to
  // be deleted.
  ASSERT_EQ(qv_GetNodeParent(root_, &parent), 0);
  uint8_t empty = 0;
  ASSERT_EQ(qv_IsNodeEmpty(parent, &empty), 0);
  EXPECT_EQ(empty, 1);
  qv_DeleteNode(parent);
  empty = 0;
  // A null handle is reported as an error and still sets the flag to 1; the flag was cleared just
  // before so that this write shows.
  EXPECT_EQ(qv_IsNodeEmpty(nullptr, &empty), -1);
  EXPECT_EQ(empty, 1);

  for (const MachTree::NodePtr& n : All()) {
    qv_node h{n};
    int32_t count = -1;
    ASSERT_EQ(qv_GetNodeChildCount(&h, &count), 0);
    ASSERT_EQ(count, int32_t(n->children().size()));
    for (int32_t i = 0; i < count; ++i) {
      qv_node* child = nullptr;
      ASSERT_EQ(qv_GetNodeChild(&h, i, &child), 0);
      EXPECT_EQ(child->node, n->children()[size_t(i)]);
      // Back up to this node.
      qv_node* up = nullptr;
      ASSERT_EQ(qv_GetNodeParent(child, &up), 0);
      EXPECT_EQ(up->node, n);
      qv_DeleteNode(up);
      qv_DeleteNode(child);
    }
    qv_node* past = reinterpret_cast<qv_node*>(1);
    // Valid indices run from 0 to count - 1, so count is the first one refused; on a leaf that is
    // index 0. The output is set to null on failure, replacing the 1 it held.
    EXPECT_EQ(qv_GetNodeChild(&h, count, &past), -4);
    EXPECT_EQ(past, nullptr);
    // The id finds the node again.
    qv_node_id id{};
    ASSERT_EQ(qv_GetNodeID(&h, &id), 0);
    qv_node* found = nullptr;
    ASSERT_EQ(qv_FindNodeFromID(root_, &id, &found), 0);
    // Compared by id and not by node, so another node with the same id would also be accepted.
    EXPECT_EQ(found->node->id(), n->id());
    qv_DeleteNode(found);
  }
  // A turret group's node: type 2, the group's number.
  qv_node_id tg{2, 1, 0};
  qv_node* g = nullptr;
  ASSERT_EQ(qv_FindNodeFromID(root_, &tg, &g), 0);
  qv_node_id back{};
  ASSERT_EQ(qv_GetNodeID(g, &back), 0);
  EXPECT_EQ(back.type, 2);
  EXPECT_EQ(back.number, 1);
  qv_DeleteNode(g);
  // Bad handles.
  qv_node none{};
  int32_t count = 0;
  // The codes tell a null handle (-1) from a handle that holds no node (-3); a null output pointer
  // gives -2.
  EXPECT_EQ(qv_GetNodeChildCount(nullptr, &count), -1);
  EXPECT_EQ(qv_GetNodeChildCount(&none, &count), -3);
  qv_node* child = nullptr;
  EXPECT_EQ(qv_GetNodeChild(root_, 0, nullptr), -2);
  EXPECT_EQ(qv_GetNodeChild(&none, 0, &child), -3);
  qv_node_id id{};
  EXPECT_EQ(qv_GetNodeID(&none, &id), -3);
}

TEST_F(MachineNodesApi, NamesAreThirtyTwoCharacterFields) {
  MachTree::NodePtr n = root_->node->children().front();
  struct Case {
    std::string name;
    bool terminated;
  };
  // A short name, one that fills the field exactly and so leaves no room for a terminator, and one
  // cut from 40 characters to 32.
  for (const Case& c : {Case{"X AXIS", true}, Case{std::string(32, 'N'), false}, Case{std::string(40, 'L'), false}}) {
    n->set_user_name(c.name);
    qv_node h{n};
    char buf[40];
    // The field is 32 bytes; the 8 bytes after it keep their '#' unless the export writes too far.
    std::memset(buf, '#', sizeof buf);
    ASSERT_EQ(qv_GetNodeUserName(&h, buf), 0);
    // The length is given explicitly because a full field has no terminator to stop at.
    EXPECT_EQ(std::string(buf, std::min<size_t>(c.name.size(), 32)), c.name.substr(0, 32));
    if (c.terminated) {
      for (size_t i = c.name.size(); i < 32; ++i) EXPECT_EQ(buf[i], '\0') << "zero-padded";
    }
    EXPECT_EQ(buf[32], '#') << "nothing past the field";
  }
  qv_node h{n};
  char name[32];
  ASSERT_EQ(qv_GetNodeName(&h, name), 0);
  EXPECT_EQ(std::string(name, strnlen(name, 32)), n->name().substr(0, 32));
  EXPECT_EQ(qv_GetNodeName(&h, nullptr), -2);
  qv_node none{};
  EXPECT_EQ(qv_GetNodeName(&none, name), -3);
  EXPECT_EQ(qv_GetNodeName(nullptr, name), -1);
}

TEST_F(MachineNodesApi, AxisDataByKindOfNode) {
  int linear = 0, rotary = 0, plain = 0;
  for (const MachTree::NodePtr& n : All()) {
    qv_node h{n};
    double dir[3] = {9, 9, 9}, centre[3] = {9, 9, 9};
    const MachTree::AxisNode* a = MachTree::AsAxis(n.get());
    const int32_t lin = qv_GetNodeLinearAxisData(&h, dir);
    // Called after the linear query and into the same dir. The linear branch below reads dir
    // afterwards, so the refused rotary call must leave it alone.
    const int32_t rot = qv_GetNodeRotaryAxisData(&h, dir, centre);
    // -3 means the node is no axis at all; -4 means it is an axis of the other kind.
    if (!a) {
      ++plain;
      EXPECT_EQ(lin, -3);
      EXPECT_EQ(rot, -3);
    } else if (a->axis_type() == MachTree::AxisNode::Linear) {
      ++linear;
      EXPECT_EQ(lin, 0);
      EXPECT_EQ(rot, -4);
      const TPt3d d = static_cast<const MachTree::LinearAxisNode*>(a)->direction;
      EXPECT_EQ(dir[0], d.x);
      EXPECT_EQ(dir[2], d.z);
    } else if (a->axis_type() == MachTree::AxisNode::Rotary) {
      ++rotary;
      EXPECT_EQ(lin, -4);
      EXPECT_EQ(rot, 0);
      EXPECT_EQ(qv_GetNodeRotaryAxisData(&h, nullptr, nullptr), 0) << "null outputs are skipped";
    }
  }
  // Without these counts the loop would pass on a tree in which one of the branches never ran.
  EXPECT_GT(linear, 0);
  EXPECT_GT(rotary, 0);
  EXPECT_GT(plain, 0);
  qv_node none{};
  double d[3];
  // A handle without a node gives -2 here, not the -3 of the name and child exports.
  EXPECT_EQ(qv_GetNodeLinearAxisData(&none, d), -2);
  EXPECT_EQ(qv_GetNodeLinearAxisData(nullptr, d), -1);
}

TEST_F(MachineNodesApi, TransformsFollowTheAxesAndInvertEachOther) {
  double m[12];
  // A node with itself, codes 0: the identity.
  ASSERT_EQ(qv_GetNodeTransform(root_, root_, qv_frame_codes{0, 0}, m), 0);
  EXPECT_TRUE(IsIdentity(m));
  // A linear axis moved by 2.5 moves its child by 2.5 along the axis direction in the frame of
  // the axis's parent.
  MachTree::NodePtr axis, child;
  for (const MachTree::NodePtr& n : All()) {
    const MachTree::AxisNode* a = MachTree::AsAxis(n.get());
    // The axis needs a child whose motion can be measured and a parent to measure it in.
    if (a && a->axis_type() == MachTree::AxisNode::Linear && !n->children().empty() && n->parent()) {
      axis = n;
      child = n->children().front();
      break;
    }
  }
  ASSERT_TRUE(axis);
  qv_node c{child}, p{axis->parent()};
  auto* ax = static_cast<MachTree::LinearAxisNode*>(MachTree::AsAxis(axis.get()));
  // The handles refer to the same nodes, so a state set here shows up in the next transform asked
  // for.
  ax->set_state(0);
  double before[12], after[12];
  ASSERT_EQ(qv_GetNodeTransform(&c, &p, qv_frame_codes{0, 0}, before), 0);
  ax->set_state(2.5);
  ASSERT_EQ(qv_GetNodeTransform(&c, &p, qv_frame_codes{0, 0}, after), 0);
  // The axis direction in the parent's frame: the child's motion is a pure shift along it.
  const double len = std::sqrt(ax->direction.x * ax->direction.x + ax->direction.y * ax->direction.y +
                               ax->direction.z * ax->direction.z);
  const double moved[3] = {after[3] - before[3], after[7] - before[7], after[11] - before[11]};
  // Scaled by the length of the direction, so the check does not rely on a unit vector; a
  // direction of length 1 gives 2.5.
  EXPECT_NEAR(std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]), 2.5 * len, 1e-9);
  // These are the nine turning entries, which a linear axis must not change.
  for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(after[k], before[k], 1e-12) << k;
  // There and back is the identity.
  double back[12], prod[12];
  // Asked for while the axis still stands at 2.5, as it did for after; once the state is back at 0
  // the two would no longer cancel.
  ASSERT_EQ(qv_GetNodeTransform(&p, &c, qv_frame_codes{0, 0}, back), 0);
  Multiply(after, back, prod);
  EXPECT_TRUE(IsIdentity(prod));
  ax->set_state(0);
  // Bad handles.
  qv_node none{};
  EXPECT_EQ(qv_GetNodeTransform(nullptr, root_, qv_frame_codes{0, 0}, m), -1);
  EXPECT_EQ(qv_GetNodeTransform(&none, root_, qv_frame_codes{0, 0}, m), -2);
}

TEST_F(MachineNodesApi, LoadingAToolHangsItAtItsPositionOnlyInATreeThatHasIt) {
  MakeMillTool(5, 1, 1);
  ASSERT_EQ(qv_LoadToolNode(root_, 5), 0);
  const MachTree::NodePtr g = MachTree::FindNodeByID(MachTree::NodeID(MachTree::NodeID::TurretGroup, 1, 0), root_->node,
                                                     MachTree::Down);
  ASSERT_TRUE(g);
  const MachTree::NodePtr pos = FindToolPosNode(g, 1);
  ASSERT_TRUE(pos);
  EXPECT_TRUE(FindToolNode(pos, 5)) << "the tool hangs at its position";
  // A tree without the tool's group (a detached subtree of another group) stays as it was.
  MakeMillTool(6, 1, 2);
  const MachTree::NodePtr other = MachTree::FindNodeByID(MachTree::NodeID(MachTree::NodeID::TurretGroup, 2, 0),
                                                         root_->node, MachTree::Down);
  ASSERT_TRUE(other);
  // The handle starts at group 2, while tool 6 belongs to group 1, which cannot be found from
  // there.
  qv_node sub{other};
  // Counted over the whole tree, so a node added outside the subtree would be noticed too.
  const size_t before = All().size();
  EXPECT_EQ(qv_LoadToolNode(&sub, 6), -2);
  EXPECT_EQ(All().size(), before);
  EXPECT_EQ(qv_LoadToolNode(nullptr, 6), -1);
}

TEST_F(MachineNodesApi, ParkLocationAxesAreSetInTheDefinitionGiven) {
  // The setters get this copy, which has the park location added below.
  CMachDef d = the_machine_def;
  const ParkLocID id{MTKString("Home"), FlowAxisSetID{MTKString("Flow1"), 1}};
  CParkLoc loc(id);
  loc.set_axis(MTKString("X"), CAxisParkInfo{});
  d.add_park_loc(loc);
  struct Case {
    int32_t type, stored;
  };
  // Types 9 and -1 are accepted with 0 but stored as 7, while 1 and 6 are stored as given.
  for (const Case& c : {Case{1, 1}, Case{6, 6}, Case{9, 7}, Case{-1, 7}}) {
    ASSERT_EQ(qv_SetMachDefParkLocAxisType(&d, "Flow1", 1, "Home", "X", c.type), 0);
    int32_t t = -9;
    ASSERT_EQ(qv_GetMachDefParkLocAxisType(&d, "Flow1", 1, "Home", "X", &t), 0);
    EXPECT_EQ(t, c.stored) << c.type;
  }
  ASSERT_EQ(qv_SetMachDefParkLocAxisVal(&d, "Flow1", 1, "Home", "X", 12.5), 0);
  double v = 0;
  ASSERT_EQ(qv_GetMachDefParkLocAxisVal(&d, "Flow1", 1, "Home", "X", &v), 0);
  EXPECT_EQ(v, 12.5);
  // -1 means the location was not found, here by its name and next by its flow number. An axis
  // missing from a location that exists gives -2.
  EXPECT_EQ(qv_SetMachDefParkLocAxisType(&d, "Flow1", 1, "Away", "X", 1), -1);
  EXPECT_EQ(qv_SetMachDefParkLocAxisType(&d, "Flow1", 2, "Home", "X", 1), -1);
  EXPECT_EQ(qv_SetMachDefParkLocAxisVal(&d, "Flow1", 1, "Home", "Q", 1), -2);
  EXPECT_EQ(qv_SetMachDefParkLocAxisVal(nullptr, "Flow1", 1, "Home", "X", 1), -1);
}

namespace {
// A global, because the callback is a plain function with no argument through which a counter
// could be passed.
int gEvents = 0;
void CountEvent(const char*, const char*) { ++gEvents; }
}  // namespace

TEST_F(MachineNodesApi, MachineDefinitionEventsAreListedOncePerKind) {
  gEvents = 0;
  EXPECT_EQ(qv_SetMTKEventCallBack(4, &CountEvent), -1);
  EXPECT_EQ(qv_SetMTKEventCallBack(-1, &CountEvent), -1);
  ASSERT_EQ(qv_SetMTKEventCallBack(2, &CountEvent), 0);
  // Registering the same function again succeeds but adds no second entry, so the event below
  // counts 1 and not 2.
  ASSERT_EQ(qv_SetMTKEventCallBack(2, &CountEvent), 0);
  FireMTKEvent(2, "a", "b");
  EXPECT_EQ(gEvents, 1);
  FireMTKEvent(1, "a", "b");
  EXPECT_EQ(gEvents, 1) << "another kind";
  // One clear is enough after two registrations; the next event leaves the count at 1.
  EXPECT_EQ(qv_ClearMTKEventCallBack(2, &CountEvent), 0);
  FireMTKEvent(2, "a", "b");
  EXPECT_EQ(gEvents, 1);
}

TEST_F(MachineNodesApi, WithoutAPartTheStoredMachineIsNotThere) {
  const int16_t doc = refnums.docRefNum;
  // The document number is shared state, so it is saved and put back. The checks in between are
  // EXPECT, not ASSERT, so a failed one does not return before the restore.
  refnums.docRefNum = -1;
  char name[256];
  EXPECT_EQ(qv_GetPartMTKFileName(name), -1);
  EXPECT_EQ(qv_SavePartMTK("/nonexistent/x.mtk"), -1);
  refnums.docRefNum = doc;
  EXPECT_EQ(qv_SaveCurrentMTK(nullptr), -1);
  EXPECT_EQ(qv_SetCurrentMTKFromFilename(nullptr), -2);
}
