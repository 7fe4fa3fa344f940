#pragma once
// The machine's kinematic tree as plug-ins see it: node handles they own, walks with a visitor
// object of their own, look-ups by id and name and the axis queries. Declared for plug-ins in
// plugins/api/qv_plugin.h, whose C types these are.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/qv_plugin.h"

// A node handle: one shared reference to a node, or none. Plug-ins receive it by pointer and
// free it with qv_DeleteNode; a visitor is handed a handle that lives for its visit only. The
// visitor's C form is in qv_plugin.h.
struct qv_node {
  MachTree::NodePtr node;
};
static_assert(sizeof(qv_node) == 2 * sizeof(void*), "a handle is the node pointer and its count");

// Forwards a walk to the plug-in's object, which it does not own.
class API_NodeVisitor final : public MachTree::ConstNodeVisitor {
 public:
  explicit API_NodeVisitor(qv_node_visitor* obj) : obj_(obj) {}
  void visit(const std::shared_ptr<const MachTree::Node>& node) override;
  bool done() override;

 private:
  qv_node_visitor* obj_;
};

// The parent of node: empty for the root, a detached node or one whose parent has gone.
MachTree::NodePtr ApiNodeParent(const MachTree::NodePtr& node);
