// Mounting, loading and selecting tools in the machine tree.
#include "machine/tree/tree_tools.h"

#include <typeinfo>

#include "document/op_services.h"
#include "geometry/machine_cs.h"
#include "machine/def/mach_queries.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/tree/rot_solutions.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// The posting mounts a tool for every block it writes, and the nodes it asks about are of these
// classes themselves: their exact class is answered by the type alone, any other class by the
// cast, so the answer is the cast's for every node.
template <class T>
T* As(MachTree::Node* n) {
  if (n && typeid(*n) == typeid(T)) return static_cast<T*>(n);
  return dynamic_cast<T*>(n);
}
MachTree::TGNode* AsTG(const NodePtr& g) { return As<MachTree::TGNode>(g.get()); }
MachTree::ToolPosNode* AsPos(const NodePtr& p) { return As<MachTree::ToolPosNode>(p.get()); }

// A tool that exists with a tool object, whose turret group exists in the machine, and that is
// not a lathe tool outside a lathe part.
bool ToolIsPlaceable(int32_t n) { return CheckToolOnMachine(n) == 0; }

constexpr int32_t kMaxToolNumber = 999;

}  // namespace

NodePtr FindToolPosNode(const NodePtr& g, int32_t p) {
  if (!g) return nullptr;
  return MachTree::FindNodeByID(NodeID{NodeID::ToolPos, g->id().val.a, p}, g, MachTree::Down);
}

NodePtr FindToolNode(const NodePtr& P, int32_t n) {
  if (!P) return nullptr;
  return MachTree::FindNodeByID(NodeID{NodeID::Tool, n, 0}, P, MachTree::Down);
}

NodeID ToolPosIDOfTool(int32_t n) { return NodeID{NodeID::ToolPos, GetToolTG(n), GetToolTGPos(n)}; }

trMatrix TouchOffMatrix(int32_t n) {
  trMatrix m;
  GetIdentityMatrix(m);
  if (n > 0 && GetToolType(n) == 0) return m;
  // The lathe tool's touch-off point in its frame; the tool frames answer no point yet.
  TPt3d p{};
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  m.cls |= kMatTranslate;
  return m;
}

NodePtr MountTool(int32_t n, const NodePtr& P) {
  const auto num = static_cast<int16_t>(n);
  trMatrix attach;
  GetToolFrameTransform(QVTools::GetTool(n), kFrameStdOrient, kFrameToolPos, 0, attach);
  auto holder = std::make_shared<MachTree::DatumNode>(MachTree::HolderAttachName(num), "",
                                                      NodeID{NodeID::HolderAttach, n, 0}, attach);
  auto tool = std::make_shared<MachTree::ToolNode>(num);
  auto touch = std::make_shared<MachTree::DatumNode>(MachTree::TouchOffName(num), "",
                                                     NodeID{NodeID::TouchOff, n, 0}, TouchOffMatrix(n));
  MachTree::AddChild(P, holder);
  MachTree::AddChild(holder, tool);
  MachTree::AddChild(tool, touch);
  return tool;
}

NodePtr MountAtPos(const NodePtr& P, int32_t n) {
  if (auto* pos = AsPos(P)) pos->tool = static_cast<int16_t>(n);
  return MountTool(n, P);
}

void ClearPos(const NodePtr& P) {
  if (!P) return;
  const std::vector<NodePtr> kids = P->children();
  for (const NodePtr& k : kids) MachTree::DetachNode(k);
  if (auto* pos = AsPos(P)) pos->tool = 0;
}

void MountSameIDTools(int32_t n, const NodePtr& P) {
  if (!IsToolATC(n)) return;
  for (int32_t i = 1; i <= kMaxToolNumber; ++i) {
    if (i == n || !ToolIsPlaceable(i) || GetToolStatus(i) != 2 || !IsToolATC(i)) continue;
    if (GetToolID(i) == GetToolID(n) && GetToolTG(i) == GetToolTG(n)) MountTool(i, P);
  }
}

void MountFixedTools(const NodePtr& root) {
  for (int32_t i = 1; i <= kMaxToolNumber; ++i) {
    if (!ToolIsPlaceable(i) || GetToolStatus(i) != 2) continue;
    const NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, GetToolTG(i), 0}, root, MachTree::Down);
    const auto* tg = AsTG(g);
    if (!tg || tg->changer) continue;
    const NodePtr P = FindToolPosNode(g, GetToolTGPos(i));
    auto* pos = AsPos(P);
    if (!pos || pos->atc) continue;
    MountTool(i, P);
    if (pos->tool <= 0) pos->tool = static_cast<int16_t>(i);
  }
}

// Steps 1 to 4 of a load: the tool mounted (or selected) at its position, the position current.
static NodePtr LoadAtPos(const NodePtr& g, int32_t n, bool with_same_id, NodePtr* posOut) {
  auto* tg = AsTG(g);
  const int32_t p = GetToolTGPos(n);
  const NodePtr P = FindToolPosNode(g, p);
  NodePtr T = FindToolNode(P, n);
  if (T) {
    if (auto* pos = AsPos(P)) pos->tool = static_cast<int16_t>(n);
  } else if (P) {
    if (tg && tg->changer && tg->current_pos != p && tg->current_pos != -1) {
      ClearPos(FindToolPosNode(g, tg->current_pos));
    }
    ClearPos(P);
    T = MountAtPos(P, n);
    if (tg && !tg->changer && with_same_id) MountSameIDTools(n, P);
  }
  if (tg) tg->current_pos = p;
  if (posOut) *posOut = P;
  return T;
}

NodePtr LoadToolOnTG(const NodePtr& g, int32_t n, bool with_same_id) {
  NodePtr P;
  NodePtr T = LoadAtPos(g, n, with_same_id, &P);
  SetTCAxisForPos(g, P);
  SetSubPosAxis(n, P);
  return T;
}

NodePtr LoadToolNode(const NodePtr& g, int32_t n) { return LoadAtPos(g, n, false, nullptr); }

void SelectToolOnTG(const NodePtr& g, int32_t n) {
  const NodePtr P = FindToolPosNode(g, GetToolTGPos(n));
  if (!P) return;
  const auto* tg = AsTG(g);
  if (tg && tg->changer) {
    ClearPos(P);
    MountAtPos(P, n);
  } else if (auto* pos = AsPos(P)) {
    pos->tool = static_cast<int16_t>(n);
  }
}

void ReloadToolOnTG(const NodePtr& g, int32_t n) {
  const NodePtr P = FindToolPosNode(g, GetToolTGPos(n));
  if (!P) return;
  ClearPos(P);
  MountAtPos(P, n);
  const auto* tg = AsTG(g);
  if (tg && !tg->changer) MountSameIDTools(n, P);
}

void LoadTGPosition(const NodePtr& g, int32_t p, int32_t n) {
  auto* tg = AsTG(g);
  if (!tg) return;
  if (tg->changer) {
    ClearPos(FindToolPosNode(g, tg->current_pos));
    if (n > 0) {
      const NodePtr P = FindToolPosNode(g, p);
      ClearPos(P);
      if (P) MountAtPos(P, n);
    }
  }
  tg->current_pos = p;
}

void SetTCAxisForPos(const NodePtr& g, const NodePtr& P) {
  const auto* tg = AsTG(g);
  const auto* pos = AsPos(P);
  if (!tg || !pos || tg->tc_axis.empty()) return;
  AxisNode* a = MachTree::AsAxis(MachTree::FindNodeByName(tg->tc_axis, P, MachTree::Up).get());
  if (!a) return;
  double v = pos->tc_value;
  if (a->axis_type() == AxisNode::Rotary) {
    const double c = a->state();
    if (tg->bidirectional) {
      v = NormalizeAngleToRef(c, v);
    } else {
      FitAngleToRange(c, c + 360.0, kRotAngleTol, true, v);
    }
  }
  a->set_state(v);
}

void SetSubPosAxis(int32_t n, const NodePtr& P) {
  const auto* pos = AsPos(P);
  if (n == 0 || !pos || pos->sub_pos_axis.empty()) return;
  AxisNode* a = MachTree::AsAxis(MachTree::FindNodeByName(pos->sub_pos_axis, P, MachTree::Up).get());
  if (!a) return;
  double v = GetToolSubPos(n);
  if (a->axis_type() == AxisNode::Rotary) v = NormalizeAngleToRef(a->state(), v);
  a->set_state(v);
}

namespace MachTree {

void TempLoadedTool::load(const NodePtr& g, int32_t n) {
  release();
  const NodePtr P = FindToolPosNode(g, GetToolTGPos(n));
  if (!P) return;
  tool = FindToolNode(P, n);
  created = !tool;
  if (created) tool = MountTool(n, P);
  const auto* tg = AsTG(g);
  const auto* pos = AsPos(P);
  // A node at the position's id that is no tool position has no tool-change value to turn to.
  if (tg && pos && !tg->tc_axis.empty()) {
    tc_axis = FindNodeByName(tg->tc_axis, P, Up);
    if (AxisNode* a = AsAxis(tc_axis.get())) {
      saved_tc = a->state();
      a->set_state(pos->tc_value);
    }
  }
  if (pos && !pos->sub_pos_axis.empty()) {
    subpos_axis = FindNodeByName(pos->sub_pos_axis, P, Up);
    if (AxisNode* a = AsAxis(subpos_axis.get())) {
      saved_sub = a->state();
      a->set_state(GetToolSubPos(n));
    }
  }
}

void TempLoadedTool::release() {
  if (tool) {
    if (created) {
      if (NodePtr parent = tool->parent()) DetachNode(parent->id().type == NodeID::HolderAttach ? parent : tool);
    }
    tool.reset();
  }
  // Most groups have neither axis: nothing to ask then.
  if (tc_axis) {
    if (AxisNode* a = AsAxis(tc_axis.get())) a->set_state(saved_tc);
    tc_axis.reset();
  }
  if (subpos_axis) {
    if (AxisNode* a = AsAxis(subpos_axis.get())) a->set_state(saved_sub);
    subpos_axis.reset();
  }
}

}  // namespace MachTree

void MakeToolOrientationCS(TempCSRef& out, int32_t w, int32_t n, const TPt3d& rot) {
  // A copy of the cached tree, posed for this call only, so no other holder's tree moves.
  NodePtr tool, part;
  const NodePtr root = MakeRotTree(n, w, false, tool, part);
  if (!root) return;
  if (w <= 0) part = root;
  if (!part || !tool) return;
  InterpSet set;
  BuildFlowInterpSet(tool, part, nullptr, set);
  SetInterpSetRotVals(set, 0, rot);
  trMatrix m;
  MachTree::GetNodeTransform(*tool, *part, m);
  MakeTempCSRef(out, w, m);
}

trMatrix& GetToolOrientMatrix(int32_t n, int32_t w, trMatrix& out) {
  out = trMatrix{};
  ClassifyMatrix(out);
  if (n <= 0 || w <= 0) return out;
  NodePtr tool, part;
  // The root holds the tree: its nodes know their parents only weakly.
  const NodePtr root = MakeRotTree(n, w, false, tool, part);
  if (!root || !tool || !part) return out;
  MachTree::GetNodeTransform(*tool, *part, out);
  // Only the turn of the tool: where it sits does not matter to a direction.
  out.m[0][3] = out.m[1][3] = out.m[2][3] = 0;
  ClassifyMatrix(out);
  return out;
}

NodePtr FindToolAndBaseNodes(int32_t n, int32_t w, NodePtr& toolNode, NodePtr& baseNode) {
  toolNode.reset();
  baseNode.reset();
  if (n <= 0 || w <= 0) return nullptr;
  NodePtr root = MakeRotTree(n, w, false, toolNode, baseNode);
  if (!root) {
    toolNode.reset();
    baseNode.reset();
  }
  return root;
}

bool SetNodeOffset(const NodePtr& node, const TPt3d& v) {
  auto* datum = dynamic_cast<MachTree::DatumNode*>(node.get());
  if (!datum) return false;
  trMatrix m = datum->datum();
  m.m[0][3] = v.x;
  m.m[1][3] = v.y;
  m.m[2][3] = v.z;
  ClassifyMatrix(m);
  datum->set_datum(m);
  return true;
}
