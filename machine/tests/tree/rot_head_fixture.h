#pragma once
// A two-axis head for the rotary-solution tests: a head C (about Z) carrying a head B (about Y)
// carrying the tool; the part hangs from the root.
#include "machine/tree/rot_solutions.h"

namespace rottest {

using MachTree::NodeID;
using MachTree::NodePtr;

struct Head {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  std::shared_ptr<MachTree::RotaryAxisNode> c = Rot("C", 0, {0, 0, 1}, 2, root);
  std::shared_ptr<MachTree::RotaryAxisNode> b = Rot("B", 1, {0, 1, 0}, 1, c);
  NodePtr tool = Datum({NodeID::Tool, 5, 0}, b);
  NodePtr part = Datum({NodeID::Part, 1, 0}, root);
  InterpNodes ctx;

  Head() {
    ctx.tool = tool;
    ctx.workpiece = part;
    BuildFlowInterpSet(tool, part, nullptr, ctx.set);
  }
  static std::shared_ptr<MachTree::RotaryAxisNode> Rot(const char* name, int32_t def, const TPt3d& dir, int32_t axis,
                                                       const NodePtr& parent) {
    auto n = std::make_shared<MachTree::RotaryAxisNode>(name, "", NodeID{NodeID::Axis, def, 0});
    n->direction = dir;
    n->axis = axis;
    MachTree::AddChild(parent, n);
    return n;
  }
  static NodePtr Datum(const NodeID& id, const NodePtr& parent) {
    trMatrix m;
    GetIdentityMatrix(m);
    auto n = std::make_shared<MachTree::DatumNode>("D", "", id, m);
    MachTree::AddChild(parent, n);
    return n;
  }
  // The tool's axis c (0 = X, 2 = Z) as seen from the part.
  TPt3d ToolAxis(int c) const {
    trMatrix m;
    MachTree::GetNodeTransform(*tool, *part, m);
    return {m.m[0][c], m.m[1][c], m.m[2][c]};
  }
};

}  // namespace rottest
