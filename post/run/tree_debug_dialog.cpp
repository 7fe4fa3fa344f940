/*
 * Flattens a machine tree into a list of items and runs the dialog's actions on them. A selection
 * normally fills the name and information texts; after GetMatrix, selections instead supply the
 * two nodes whose transform goes into the message. The items hold plain node pointers gathered
 * once in the constructor, so the nodes must stay in the tree while the dialog is used.
 */
#include "post/run/tree_debug_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace Post {

namespace {

std::string MatrixRows(const trMatrix& m) {
  char text[512];
  std::snprintf(text, sizeof text, "%f %f %f %f\r\n%f %f %f %f\r\n%f %f %f %f", m.m[0][0], m.m[0][1], m.m[0][2],
                m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3], m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]);
  return text;
}

}  // namespace

TreeDebugDialog::TreeDebugDialog(const MachTree::NodePtr& root) : root_(root) {
  if (!root_) return;
  items_.push_back({root_->name(), root_.get(), -1});
  AddNodes(root_.get(), 0);
}

void TreeDebugDialog::AddNodes(MachTree::Node* node, int32_t item) {
  // A child is stored before its own children, so parents precede them. A root with children A and
  // B, where A has child A1, gives root -1, A 0, A1 1, B 0 as parent indexes.
  for (const MachTree::NodePtr& child : node->children()) {
    if (!child) continue;
    items_.push_back({child->name(), child.get(), item});
    AddNodes(child.get(), static_cast<int32_t>(items_.size() - 1));
  }
}

void TreeDebugDialog::SetTitle(const char* text) {
  if (text) title_ = text;
}

void TreeDebugDialog::CheckNeverShowAgain(bool checked) {
  // Disabling the box does not clear an earlier tick, so ShowAgain keeps its answer.
  if (noShowEnabled_) noShowChecked_ = checked;
}

void TreeDebugDialog::SelectItem(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  selected_ = index;
  const Item& item = items_[static_cast<size_t>(index)];
  if (!nodeTransformMode_) {
    DisplayNodeInfo(*item.node);
    return;
  }
  // In transform mode the first pick is only remembered. The second computes the matrix and ends
  // the mode, so the next selection shows node information again.
  if (!first_) {
    first_ = item.node;
    firstText_ = item.text;
    return;
  }
  second_ = item.node;
  secondText_ = item.text;
  trMatrix m;
  MachTree::GetNodeTransform(*first_, *second_, m);
  message_ = "Matrix\r\n" + MatrixRows(m);
  nodeTransformMode_ = false;
}

void TreeDebugDialog::GetMatrix() {
  nodeTransformMode_ = true;
  first_ = second_ = nullptr;
  firstText_.clear();
  secondText_.clear();
  if (selected_ >= 0) {
    // No upper bound test is needed: SelectItem stores only valid indexes and the list never
    // shrinks.
    const Item& item = items_[static_cast<size_t>(selected_)];
    first_ = item.node;
    firstText_ = item.text;
  }
}

void TreeDebugDialog::SetValue() {
  // An empty field changes nothing, unlike text that is no number.
  if (selected_ < 0 || value_.empty()) return;
  MachTree::Node* node = items_[static_cast<size_t>(selected_)].node;
  // Text that is no number sets 0, as the field's parse gives it.
  const double v = std::strtod(value_.c_str(), nullptr);
  MachTree::AxisNode* axis = MachTree::AsAxis(node);
  if (!axis) return;
  try {
    axis->set_state(v);
    // Runs after the new state is set, so the text shows the updated value; an exception from the
    // update skips it.
    DisplayNodeInfo(*node);
  } catch (const std::exception&) {
    // A failed update leaves the dialog open with the information it had.
  }
}

void TreeDebugDialog::DisplayNodeInfo(const MachTree::Node& node) {
  nodeName_ = node.name().empty() ? "Unknown" : node.name();
  nodeInfo_ = NodeInfoText(node);
}

std::string TreeDebugDialog::NodeInfoText(const MachTree::Node& node) {
  // The matrix shown is the transform between parent and node; a node without a parent shows its
  // own matrix.
  trMatrix m;
  if (const MachTree::NodePtr parent = node.parent())
    MachTree::GetNodeTransform(*parent, node, m);
  else
    m = node.matrix();
  const char* kind = "Just A Node";
  if (node.node_type() == MachTree::Node::Datum) kind = "Datum Node";
  if (node.node_type() == MachTree::Node::AxisKind) kind = "Axis Node";
  char children[64];
  std::snprintf(children, sizeof children, "\r\nChildren %d\r\n", static_cast<int>(node.children().size()));
  std::string text = std::string("Type: ") + kind + "\r\nMatrix\r\n" + MatrixRows(m) + children;
  if (const MachTree::AxisNode* axis = MachTree::AsAxis(&node)) {
    char value[64];
    std::snprintf(value, sizeof value, "Axis Val %f\r\n", axis->state());
    text += value;
  }
  return text;
}

}  // namespace Post
