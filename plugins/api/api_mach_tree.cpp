#include "plugins/api/api_mach_tree.h"

#include <new>

#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/tree/build_tree.h"
#include "plugins/api/api_codes.h"

using MachTree::NodePtr;

void API_NodeVisitor::visit(const std::shared_ptr<const MachTree::Node>& node) {
  // The plug-in reads the node through the API's queries, which take a handle: it gets one
  // that shares the node for the length of the call.
  const qv_node handle{std::const_pointer_cast<MachTree::Node>(node)};
  obj_->ops->visit(obj_, &handle);
}

bool API_NodeVisitor::done() { return obj_->ops->done(obj_) != 0; }

NodePtr ApiNodeParent(const NodePtr& node) { return node ? node->parent() : NodePtr(); }

namespace {
// A new handle, or null when memory runs out.
qv_node* NewHandle(NodePtr node) { return new (std::nothrow) qv_node{std::move(node)}; }
}  // namespace

int32_t qv_CreateEmptyNode(qv_node** handle) {
  if (!handle) return -1;
  *handle = NewHandle(nullptr);
  return 0;
}

int32_t qv_CopyNode(const qv_node* handle, qv_node** copy) {
  if (!handle) return -1;
  if (!copy) return -2;
  *copy = NewHandle(handle->node);
  return 0;
}

int32_t qv_CopyTree(const qv_node* handle, qv_node** copy) {
  if (!handle) return -1;
  if (!copy) return -2;
  *copy = NewHandle(MachTree::CopyTree(handle->node));
  return 0;
}

int32_t qv_DeleteNode(qv_node* handle) {
  if (!handle) return -1;
  delete handle;
  return 0;
}

int32_t qv_MakeMTKTree(qv_node** root) {
  if (!root) return -1;
  *root = NewHandle(MakeMachTree(the_machine_def, true, false, false));
  return 0;
}

int32_t qv_GetNodeParent(const qv_node* handle, qv_node** parent) {
  if (!handle) return -1;
  if (!parent) return -2;
  *parent = nullptr;
  if (!handle->node) return -3;
  *parent = NewHandle(ApiNodeParent(handle->node));
  return 0;
}

int32_t qv_VisitNodes(const qv_node* handle, qv_node_visitor* visitor) {
  if (!handle) return -1;
  if (!visitor || !visitor->ops || !visitor->ops->visit || !visitor->ops->done) return -2;
  API_NodeVisitor v(visitor);
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(handle->node), v, MachTree::Down);
  return 0;
}

int32_t qv_FindNodeFromID(const qv_node* start, const qv_node_id* id, qv_node** found) {
  if (!start) return -1;
  if (!id) return -2;
  if (!found) return -3;
  *found = nullptr;
  const MachTree::NodeID want(NodeTypeFromApi(id->type), id->number, id->value);
  NodePtr n = MachTree::FindNodeByID(want, start->node, MachTree::Down);
  if (!n) return -4;
  *found = NewHandle(std::move(n));
  return 0;
}

int32_t qv_FindNodeFromName(const qv_node* start, const char* name, qv_node** found) {
  if (!start) return -1;
  if (!name) return -2;
  if (!found) return -3;
  *found = nullptr;
  NodePtr n = MachTree::FindNodeByName(name, start->node, MachTree::Down);
  if (!n) return -4;
  *found = NewHandle(std::move(n));
  return 0;
}

namespace {
// The axis a handle names, held for the call; the code for the caller when there is none.
int32_t AxisOf(const qv_node* handle, MachTree::AxisNodePtr& axis) {
  if (!handle) return -1;
  const NodePtr node = handle->node;
  if (!node) return -2;
  axis = MachTree::AsAxis(node);
  return axis ? 0 : -3;
}
}  // namespace

int32_t qv_GetAxisNodeInfo(const qv_node* node, int32_t* type, int32_t* flag) {
  MachTree::AxisNodePtr axis;
  if (const int32_t rc = AxisOf(node, axis)) return rc;
  if (type) {
    switch (axis->axis_type()) {
      case MachTree::AxisNode::Linear: *type = 0; break;
      case MachTree::AxisNode::Rotary: *type = 1; break;
      default: *type = 2; break;
    }
  }
  if (flag) *flag = axis->user_flag ? 1 : 0;
  return 0;
}

int32_t qv_GetAxisNodeLimits(const qv_node* node, uint8_t* hasLimits, double* limits) {
  MachTree::AxisNodePtr axis;
  if (const int32_t rc = AxisOf(node, axis)) return rc;
  if (hasLimits) *hasLimits = axis->limits.limited ? 1 : 0;
  if (limits) {
    limits[0] = axis->limits.min;
    limits[1] = axis->limits.max;
  }
  return 0;
}

int32_t qv_GetAxisNodeVal(const qv_node* node, double* value) {
  MachTree::AxisNodePtr axis;
  if (const int32_t rc = AxisOf(node, axis)) return rc;
  if (value) *value = axis->state();
  return 0;
}

int32_t qv_GetCurrentMTK(void) { return GetCurMachineIndex(); }
