// Machine tree construction from a machine definition.
#include "machine/tree/build_tree.h"

#include <map>
#include <set>

#include "machine/def/mach_def.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/wp_table.h"

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

using PruneSet = std::set<NodePtr>;

// The definition's matrix with its translation taken from metres to part units.
trMatrix ScaledMatrix(const trMatrix& m) {
  trMatrix out = m;
  const double k = MachTree::MachUnitFactor();
  for (auto& row : out.m) row[3] *= k;
  out.cls |= kMatTranslate;
  return out;
}

// Takes the axes above s out of the prune set; an axis already out means everything above it
// was handled before.
void KeepAncestorAxes(const NodePtr& s, PruneSet& prune) {
  for (NodePtr n = s; n; n = n->parent()) {
    if (n->node_type() != MachTree::Node::AxisKind) continue;
    if (prune.erase(n) == 0) break;
  }
}

void BuildToolPositions(const NodePtr& g, const CTGDef& t, const std::map<std::string, NodePtr>& byName,
                        PruneSet& prune) {
  auto* tg = static_cast<MachTree::TGNode*>(g.get());
  MachTree::AxisNodePtr axis;
  if (!tg->tc_axis.empty()) {
    auto it = byName.find(tg->tc_axis);
    if (it != byName.end()) axis = MachTree::AsAxis(it->second);
    if (!axis) {
      // A missing tool-change axis is made by name so the positions still index.
      axis = std::make_shared<AxisNode>(tg->tc_axis);
      MachTree::AddChild(g, axis);
    }
    axis->turret = true;
    axis->user_flag = false;
  }
  const NodePtr parent = axis ? NodePtr(axis) : g;
  for (int32_t j = 0; j < t.tool_pos_count(); ++j) MachTree::AddChild(parent, MakeToolPosNode(t, j, axis.get()));
  KeepAncestorAxes(parent, prune);
}

}  // namespace

std::string PartDatumName(int32_t n) { return MachTree::PartNodeName(n); }
std::string PartDatumUserName(int32_t n) { return MachTree::PartNodeUserName(n); }

NodePtr MakeComponentNode(const CComponentDef& c, bool display_frames) {
  const std::string name = c.name()();
  const std::string user = c.user_name()();
  const int32_t id = c.get_id();
  switch (c.comp_type()) {
    case CComponentDef::kTurretGroup: {
      const auto& t = static_cast<const CTGDef&>(c);
      return std::make_shared<MachTree::TGNode>(name, user, id, c.get_matrix(), t.get_type(), t.get_bidirectional(),
                                                std::string(t.get_tc_axis()()));
    }
    case CComponentDef::kWorkPiece: {
      trMatrix w;
      GetIdentityMatrix(w);
      const trMatrix* table = display_frames ? GetWPDisplayToWorldMatrix(id) : GetWPToWorldMatrix(id);
      if (table) w = *table;
      // The part offset comes out of the work-piece frame and goes back in with the part datum.
      trMatrix off;
      TranslationMatrix(off, GetWPPartOffsetVec(id) * -1.0);
      ConcatMatrices(w, off);
      return std::make_shared<MachTree::DatumNode>(name, user, NodeID{NodeID::WorkPiece, id, 0}, w);
    }
    default: {
      const int32_t t = c.comp_type() == CComponentDef::kOther ? NodeID::Component : NodeID::Custom;
      return std::make_shared<MachTree::DatumNode>(name, user, NodeID{t, id, 0}, ScaledMatrix(c.get_matrix()));
    }
  }
}

NodePtr MakeLinearAxisNode(const CAxisDef& a, const NodeID& id, bool no_linear_limits) {
  auto n = std::make_shared<MachTree::LinearAxisNode>(std::string(a.name()()), std::string(a.user_name()()), id);
  const double k = MachTree::MachUnitFactor();
  n->direction = a.get_axis_vec();
  n->axis = a.axis();
  n->max_feed = a.get_max_rapid() * k;
  if (!no_linear_limits && a.get_limited()) n->limits = AxisNode::Limits(a.get_min_limit() * k, a.get_max_limit() * k);
  return n;
}

NodePtr MakeRotaryAxisNode(const CAxisDef& a, const NodeID& id) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>(std::string(a.name()()), std::string(a.user_name()()), id);
  n->direction = a.get_axis_vec();
  n->center = a.get_pos() * MachTree::MachUnitFactor();
  n->zero = a.get_zero();
  if (a.get_limited()) n->limits = AxisNode::Limits(a.get_min_limit(), a.get_max_limit());
  n->axis = a.axis();
  n->max_feed = a.get_max_rapid();
  return n;
}

NodePtr MakeNodeFromDef(const CNodeDef& d, int32_t index, bool display_frames, bool no_linear_limits) {
  if (d.node_type() == CNodeDef::kComponentNode) {
    return MakeComponentNode(static_cast<const CComponentDef&>(d), display_frames);
  }
  const auto& a = static_cast<const CAxisDef&>(d);
  const NodeID id{NodeID::Axis, index, 0};
  return a.axis_type() != CAxisDef::kLinear ? MakeRotaryAxisNode(a, id) : MakeLinearAxisNode(a, id, no_linear_limits);
}

NodePtr MakeToolPosNode(const CTGDef& t, int32_t j, const AxisNode* axis) {
  const CToolPos p = t.get_tool_pos(j);
  const int32_t n = j + t.get_min_tool_pos();
  double v = p.tc_axis_val();
  if (axis && axis->axis_type() == AxisNode::Linear) v *= MachTree::MachUnitFactor();
  trMatrix m = ScaledMatrix(p.matrix());
  if (axis) {
    // The position lands on the definition's place when the axis stands at v.
    trMatrix back;
    axis->motion_mx(-v, back);
    ConcatMatrices(back, m);
    m = back;
  }
  auto node = std::make_shared<MachTree::ToolPosNode>(t.get_id(), n, m);
  node->atc = p.atc();
  node->tool = 0;
  node->tc_value = v;
  node->sub_pos_axis = p.get_sub_pos_axis()();
  return node;
}

NodePtr AddPartDatum(const NodePtr& workpiece) {
  if (!workpiece) return nullptr;
  const int32_t n = workpiece->id().val.a;
  trMatrix m;
  TranslationMatrix(m, GetWPPartOffsetVec(n));
  auto node = std::make_shared<MachTree::DatumNode>(PartDatumName(n), PartDatumUserName(n), NodeID{NodeID::Part, n, 0}, m);
  MachTree::AddChild(workpiece, node);
  return node;
}

NodePtr MakeMachTree(const CMachDef& def, bool add_parts, bool display_frames, bool no_linear_limits) {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{NodeID::Root, 0, 0});
  std::map<std::string, NodePtr> byName;
  PruneSet prune;
  const int count = def.node_count();
  for (int i = 0; i < count; ++i) {
    const CNodeDef* d = def.node(i);
    NodePtr n = MakeNodeFromDef(*d, i, display_frames, no_linear_limits);
    byName[d->name()()] = n;
    if (d->node_type() == CNodeDef::kAxisNode) prune.insert(n);
  }
  for (int i = 0; i < count; ++i) {
    const CNodeDef* d = def.node(i);
    const NodePtr& n = byName[d->name()()];
    NodePtr parent = root;
    if (!d->parent().empty()) {
      auto it = byName.find(d->parent()());
      if (it != byName.end()) parent = it->second;
    }
    // A parent name of no node, or a link that would close a loop, hangs the node from the root
    // so that no node is lost and every walk ends.
    if (!MachTree::AddChildChecked(parent, n)) MachTree::AddChild(root, n);
  }
  for (int i = 0; i < count; ++i) {
    const CNodeDef* d = def.node(i);
    if (d->node_type() != CNodeDef::kComponentNode) continue;
    const NodePtr& n = byName[d->name()()];
    switch (n->id().type) {
      case NodeID::TurretGroup:
        BuildToolPositions(n, static_cast<const CTGDef&>(*d), byName, prune);
        break;
      case NodeID::WorkPiece:
        if (add_parts) AddPartDatum(n);
        KeepAncestorAxes(n, prune);
        break;
      case NodeID::Component:
        KeepAncestorAxes(n, prune);
        break;
      default:
        break;
    }
  }
  if (add_parts) MountFixedTools(root);
  if (def.generic) {
    // On a generic machine, axes that move no work piece, component or turret group leave the
    // tree; their children hang from the next node above.
    for (const NodePtr& n : prune) MachTree::SpliceOutNode(n);
  }
  return root;
}
