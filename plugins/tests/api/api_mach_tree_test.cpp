// Node handles, walks with a plug-in's own visitor, look-ups and axis queries on the trees of the
// shipped machines.
#include "plugins/api/api_mach_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "machine/tests/workpieces/wp_test_support.h"

using MachTree::Node;
using MachTree::NodePtr;

namespace {

const char* const kShipped[] = {"mill_3axis.mtk", "lathe_2axis.mtk", "millturn_2flow.mtk"};

// A visitor as a C plug-in builds it: the table first, its own data after.
struct RecordingVisitor {
  qv_node_visitor base;
  std::vector<const Node*> seen;
  std::vector<NodePtr> parents;  // what qv_GetNodeParent answered for each visited node
  size_t stopAfter = 0;          // 0: never done
};

void RecordVisit(qv_node_visitor* self, const qv_node* node) {
  auto* v = reinterpret_cast<RecordingVisitor*>(self);
  v->seen.push_back(node->node.get());
  qv_node* parent = nullptr;
  ASSERT_EQ(qv_GetNodeParent(node, &parent), 0);
  ASSERT_NE(parent, nullptr);
  v->parents.push_back(parent->node);
  qv_DeleteNode(parent);
}
uint8_t RecordDone(qv_node_visitor* self) {
  auto* v = reinterpret_cast<RecordingVisitor*>(self);
  return v->stopAfter != 0 && v->seen.size() >= v->stopAfter;
}
const qv_node_visitor_ops kRecordingOps = {RecordVisit, RecordDone};

// Depth-first pre-order through the child lists, the order the walk promises.
void PreOrder(const NodePtr& n, std::vector<const Node*>& out) {
  out.push_back(n.get());
  for (const NodePtr& c : n->children()) PreOrder(c, out);
}

class ApiMachTree : public wp_test::MachineTablesTest {
 protected:
  // The tree of a shipped machine, made current, through the export.
  qv_node* ShippedTree(const char* file) {
    CMachDef d;
    EXPECT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/" + file).c_str())) << d.last_error();
    Use(d);
    qv_node* root = nullptr;
    EXPECT_EQ(qv_MakeMTKTree(&root), 0);
    EXPECT_TRUE(root && root->node) << file;
    return root;
  }
};

}  // namespace

TEST_F(ApiMachTree, AVisitorNeverDoneSeesEveryNodeOnceParentsFirst) {
  for (const char* file : kShipped) {
    qv_node* root = ShippedTree(file);
    ASSERT_TRUE(root && root->node);
    std::vector<const Node*> expected;
    PreOrder(root->node, expected);
    ASSERT_GT(expected.size(), 5u) << file;

    RecordingVisitor v{{&kRecordingOps}, {}, {}, 0};
    ASSERT_EQ(qv_VisitNodes(root, &v.base), 0);
    EXPECT_EQ(v.seen, expected) << file;
    // Each node's parent is the node whose child list holds it; the root's is an empty handle.
    ASSERT_EQ(v.parents.size(), v.seen.size());
    EXPECT_EQ(v.parents[0], nullptr) << file;
    for (size_t i = 1; i < v.seen.size(); ++i) {
      ASSERT_NE(v.parents[i], nullptr) << file << " " << v.seen[i]->name();
      bool listed = false;
      for (const NodePtr& c : v.parents[i]->children()) listed = listed || c.get() == v.seen[i];
      EXPECT_TRUE(listed) << file << " " << v.seen[i]->name();
    }

    // A walk of a subtree stays inside it.
    const NodePtr sub = root->node->children().back();
    qv_node subHandle{sub};
    std::vector<const Node*> subExpected;
    PreOrder(sub, subExpected);
    RecordingVisitor w{{&kRecordingOps}, {}, {}, 0};
    ASSERT_EQ(qv_VisitNodes(&subHandle, &w.base), 0);
    EXPECT_EQ(w.seen, subExpected) << file;
    qv_DeleteNode(root);
  }
}

TEST_F(ApiMachTree, DoneAfterTheFirstVisitStopsTheWholeWalk) {
  qv_node* root = ShippedTree("millturn_2flow.mtk");
  ASSERT_TRUE(root);
  for (size_t stop : {size_t(1), size_t(3)}) {
    RecordingVisitor v{{&kRecordingOps}, {}, {}, stop};
    ASSERT_EQ(qv_VisitNodes(root, &v.base), 0);
    EXPECT_EQ(v.seen.size(), stop);
  }
  // An empty handle visits nothing; a null handle or an incomplete visitor is refused.
  qv_node* empty = nullptr;
  ASSERT_EQ(qv_CreateEmptyNode(&empty), 0);
  RecordingVisitor v{{&kRecordingOps}, {}, {}, 0};
  EXPECT_EQ(qv_VisitNodes(empty, &v.base), 0);
  EXPECT_TRUE(v.seen.empty());
  EXPECT_EQ(qv_VisitNodes(nullptr, &v.base), -1);
  const qv_node_visitor_ops half = {RecordVisit, nullptr};
  RecordingVisitor h{{&half}, {}, {}, 0};
  EXPECT_EQ(qv_VisitNodes(root, &h.base), -2);
  EXPECT_TRUE(h.seen.empty());
  qv_node* parent = reinterpret_cast<qv_node*>(&v);
  EXPECT_EQ(qv_GetNodeParent(empty, &parent), -3);
  EXPECT_EQ(parent, nullptr) << "cleared first";
  qv_DeleteNode(empty);
  qv_DeleteNode(root);
}

namespace {
// A C++ plug-in's visitor: an object whose first two virtual functions are visit and done.
class CppVisitor {
 public:
  virtual void visit(const qv_node& node) { names.push_back(node.node->name()); }
  virtual bool done() { return names.size() == 2; }
  virtual ~CppVisitor() = default;
  std::vector<std::string> names;
};
}  // namespace

TEST_F(ApiMachTree, AnObjectWithVirtualVisitAndDoneIsAVisitor) {
  qv_node* root = ShippedTree("mill_3axis.mtk");
  ASSERT_TRUE(root);
  CppVisitor v;
  ASSERT_EQ(qv_VisitNodes(root, reinterpret_cast<qv_node_visitor*>(&v)), 0);
  ASSERT_EQ(v.names.size(), 2u);
  EXPECT_EQ(v.names[0], MachTree::kRootNodeName);
  EXPECT_EQ(v.names[1], root->node->children().front()->name());
  qv_DeleteNode(root);
}

TEST_F(ApiMachTree, HandleCopiesShareTheNodeTreeCopiesAreTheirOwn) {
  qv_node* root = ShippedTree("millturn_2flow.mtk");
  ASSERT_TRUE(root);
  qv_node* z1 = nullptr;
  ASSERT_EQ(qv_FindNodeFromName(root, "Z1", &z1), 0);
  auto* source = dynamic_cast<MachTree::AxisNode*>(z1->node.get());
  ASSERT_NE(source, nullptr);

  // A deep copy: every node a new one, the child lists in the same order, each copied child's
  // parent its copied parent; a change in the copy leaves the source as it was.
  qv_node* deep = nullptr;
  ASSERT_EQ(qv_CopyTree(root, &deep), 0);
  std::vector<const Node*> src, cp;
  PreOrder(root->node, src);
  PreOrder(deep->node, cp);
  ASSERT_EQ(src.size(), cp.size());
  for (size_t i = 0; i < src.size(); ++i) {
    EXPECT_NE(src[i], cp[i]);
    EXPECT_EQ(src[i]->name(), cp[i]->name());
    EXPECT_EQ(src[i]->id(), cp[i]->id());
    for (const NodePtr& c : cp[i]->children()) EXPECT_EQ(c->parent().get(), cp[i]) << c->name();
  }
  qv_node* copiedZ1 = nullptr;
  ASSERT_EQ(qv_FindNodeFromName(deep, "Z1", &copiedZ1), 0);
  dynamic_cast<MachTree::AxisNode&>(*copiedZ1->node).set_state(0.25);
  double value = -1;
  EXPECT_EQ(qv_GetAxisNodeVal(z1, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(qv_GetAxisNodeVal(copiedZ1, &value), 0);
  EXPECT_EQ(value, 0.25);

  // A shared copy sees the change; deleting one of the two leaves the other valid.
  qv_node* shared = nullptr;
  ASSERT_EQ(qv_CopyNode(z1, &shared), 0);
  source->set_state(0.5);
  EXPECT_EQ(qv_GetAxisNodeVal(shared, &value), 0);
  EXPECT_EQ(value, 0.5);
  const long uses = z1->node.use_count();
  EXPECT_EQ(qv_DeleteNode(z1), 0);
  EXPECT_EQ(shared->node.use_count(), uses - 1);
  qv_DeleteNode(root);  // the node outlives its tree's handle too
  EXPECT_EQ(qv_GetAxisNodeVal(shared, &value), 0);
  EXPECT_EQ(value, 0.5);

  // Empty handles copy to empty handles; null arguments are refused.
  qv_node* empty = nullptr;
  ASSERT_EQ(qv_CreateEmptyNode(&empty), 0);
  for (auto copy : {qv_CopyNode, qv_CopyTree}) {
    qv_node* c = nullptr;
    ASSERT_EQ(copy(empty, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->node, nullptr);
    qv_DeleteNode(c);
    EXPECT_EQ(copy(nullptr, &c), -1);
    EXPECT_EQ(copy(empty, nullptr), -2);
  }
  EXPECT_EQ(qv_CreateEmptyNode(nullptr), -1);
  EXPECT_EQ(qv_DeleteNode(nullptr), -1);
  EXPECT_EQ(qv_MakeMTKTree(nullptr), -1);
  qv_DeleteNode(empty);
  qv_DeleteNode(shared);
  qv_DeleteNode(copiedZ1);
  qv_DeleteNode(deep);
}

TEST_F(ApiMachTree, AxisQueriesOnTheLinearAndRotaryAxesOfTheShippedMachines) {
  // Limits as the definition files give them: metres for linear axes, shown in the inch part,
  // degrees for rotary ones.
  constexpr double kIn = 1 / 0.0254;
  struct Case {
    const char* file;
    const char* axis;
    int32_t type;
    double min, max;
  };
  const Case cases[] = {
      {"mill_3axis.mtk", "X", 0, -0.4 * kIn, 0.4 * kIn},
      {"mill_3axis.mtk", "Z", 0, -0.5 * kIn, 0},
      {"millturn_2flow.mtk", "Z1", 0, -0.05 * kIn, 0.6 * kIn},
      {"millturn_2flow.mtk", "C", 1, -360, 360},
  };
  for (const Case& c : cases) {
    qv_node* root = ShippedTree(c.file);
    ASSERT_TRUE(root);
    qv_node* axis = nullptr;
    ASSERT_EQ(qv_FindNodeFromName(root, c.axis, &axis), 0) << c.axis;
    int32_t type = -1, flag = -1;
    EXPECT_EQ(qv_GetAxisNodeInfo(axis, &type, &flag), 0);
    EXPECT_EQ(type, c.type) << c.axis;
    EXPECT_TRUE(flag == 0 || flag == 1);
    uint8_t limited = 0;
    double limits[2] = {0, 0};
    EXPECT_EQ(qv_GetAxisNodeLimits(axis, &limited, limits), 0);
    EXPECT_EQ(limited, 1) << c.axis;
    EXPECT_NEAR(limits[0], c.min, 1e-9) << c.axis;
    EXPECT_NEAR(limits[1], c.max, 1e-9) << c.axis;
    dynamic_cast<MachTree::AxisNode&>(*axis->node).set_state(1.5);
    double value = 0;
    EXPECT_EQ(qv_GetAxisNodeVal(axis, &value), 0);
    EXPECT_EQ(value, 1.5);
    // Null outputs are skipped.
    EXPECT_EQ(qv_GetAxisNodeInfo(axis, nullptr, nullptr), 0);
    EXPECT_EQ(qv_GetAxisNodeLimits(axis, nullptr, nullptr), 0);
    EXPECT_EQ(qv_GetAxisNodeVal(axis, nullptr), 0);
    qv_DeleteNode(axis);
    qv_DeleteNode(root);
  }
}

TEST_F(ApiMachTree, AxisQueriesRefuseNullEmptyAndOtherNodes) {
  qv_node* root = ShippedTree("millturn_2flow.mtk");
  ASSERT_TRUE(root);
  qv_node* empty = nullptr;
  ASSERT_EQ(qv_CreateEmptyNode(&empty), 0);
  // A node of the tree that is no axis: the first tool position.
  NodePtr other = MachTree::FindNodeByType(MachTree::NodeID::ToolPos, root->node);
  ASSERT_TRUE(other);
  qv_node otherHandle{other};
  int32_t i = 0;
  uint8_t b = 0;
  double d[2] = {0, 0};
  const std::function<int32_t(const qv_node*)> queries[] = {
      [&](const qv_node* n) { return qv_GetAxisNodeInfo(n, &i, &i); },
      [&](const qv_node* n) { return qv_GetAxisNodeLimits(n, &b, d); },
      [&](const qv_node* n) { return qv_GetAxisNodeVal(n, d); },
  };
  for (const auto& q : queries) {
    EXPECT_EQ(q(nullptr), -1);
    EXPECT_EQ(q(empty), -2);
    EXPECT_EQ(q(&otherHandle), -3);
    EXPECT_EQ(q(root), -3) << "the root is no axis";
  }
  qv_DeleteNode(empty);
  qv_DeleteNode(root);
}

TEST_F(ApiMachTree, ToolNodesAreNoAxes) {
  // A tool hung on the tree as the machine mounts one.
  qv_node* root = ShippedTree("mill_3axis.mtk");
  ASSERT_TRUE(root);
  auto tool = std::make_shared<MachTree::ToolNode>(int16_t(4));
  MachTree::AddChild(root->node->children().front(), tool);
  qv_node* found = nullptr;
  const qv_node_id id{6, 4, 0};
  ASSERT_EQ(qv_FindNodeFromID(root, &id, &found), 0);
  EXPECT_EQ(found->node, tool);
  int32_t type = -1;
  EXPECT_EQ(qv_GetAxisNodeInfo(found, &type, nullptr), -3);
  EXPECT_EQ(type, -1) << "nothing written";
  qv_DeleteNode(found);
  qv_DeleteNode(root);
}

TEST_F(ApiMachTree, FindingByIdAndNameBelowTheStart) {
  qv_node* root = ShippedTree("millturn_2flow.mtk");
  ASSERT_TRUE(root);
  // A custom node: API types above 9 all search for type 10.
  auto custom = std::make_shared<MachTree::AxisNode>("U");
  MachTree::AddChild(root->node, custom);
  const int32_t serial = custom->id().val.a;
  for (int32_t apiType : {10, 12, 99}) {
    qv_node* found = nullptr;
    const qv_node_id id{apiType, serial, 0};
    ASSERT_EQ(qv_FindNodeFromID(root, &id, &found), 0) << apiType;
    EXPECT_EQ(found->node, custom);
    qv_DeleteNode(found);
  }
  // The first work piece: found from the root, not from a branch that does not hold it.
  qv_node* wp = nullptr;
  const qv_node_id wpId{3, 1, 0};
  ASSERT_EQ(qv_FindNodeFromID(root, &wpId, &wp), 0);
  EXPECT_EQ(wp->node->id(), MachTree::NodeID(MachTree::NodeID::WorkPiece, 1, 0));
  qv_node* z1 = nullptr;
  ASSERT_EQ(qv_FindNodeFromName(root, "Z1", &z1), 0);
  qv_node* found = reinterpret_cast<qv_node*>(root);
  EXPECT_EQ(qv_FindNodeFromID(z1, &wpId, &found), -4);
  EXPECT_EQ(found, nullptr);
  found = reinterpret_cast<qv_node*>(root);
  EXPECT_EQ(qv_FindNodeFromName(root, "no such axis", &found), -4);
  EXPECT_EQ(found, nullptr);
  // Refusals in their order.
  EXPECT_EQ(qv_FindNodeFromID(nullptr, &wpId, &found), -1);
  EXPECT_EQ(qv_FindNodeFromID(root, nullptr, &found), -2);
  EXPECT_EQ(qv_FindNodeFromID(root, &wpId, nullptr), -3);
  EXPECT_EQ(qv_FindNodeFromName(nullptr, "Z1", &found), -1);
  EXPECT_EQ(qv_FindNodeFromName(root, nullptr, &found), -2);
  EXPECT_EQ(qv_FindNodeFromName(root, "Z1", nullptr), -3);
  qv_DeleteNode(wp);
  qv_DeleteNode(z1);
  qv_DeleteNode(root);
}
