#pragma once
// Tools in the machine tree: a tool hangs below the tool-position node of its turret group as a
// chain holder attach -> tool -> touch-off. Fixed positions get their tools when the tree is
// built; automatic-change positions and tool changers when a tool is loaded, which also turns
// the group's tool-change axis to the position and sets the tool's sub-position axis.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"

// The position node {ToolPos, g's id, p} below g, or null.
MachTree::NodePtr FindToolPosNode(const MachTree::NodePtr& g, int32_t p);
// The tool node {Tool, n, 0} below position P, or null.
MachTree::NodePtr FindToolNode(const MachTree::NodePtr& P, int32_t n);
// The identity of the position node that holds tool n.
MachTree::NodeID ToolPosIDOfTool(int32_t n);
// The touch-off datum of tool n: the identity for a mill tool, else placed at the lathe tool's
// touch-off point.
trMatrix TouchOffMatrix(int32_t n);

// Hangs the chain of tool n below P; returns the tool node.
MachTree::NodePtr MountTool(int32_t n, const MachTree::NodePtr& P);
MachTree::NodePtr MountAtPos(const MachTree::NodePtr& P, int32_t n);
// Drops the chains below P and clears its tool.
void ClearPos(const MachTree::NodePtr& P);
// With tool n in an automatic-change position: mounts with it the tools of the same id and group.
void MountSameIDTools(int32_t n, const MachTree::NodePtr& P);
// Mounts every tool of a fixed position (not a changer, not an automatic-change position).
void MountFixedTools(const MachTree::NodePtr& root);

// Loads tool n on turret-group node g: mounts it at its position (a changer first empties the
// position it had loaded), records the position as current and turns the axes; returns the
// tool node.
MachTree::NodePtr LoadToolOnTG(const MachTree::NodePtr& g, int32_t n, bool with_same_id);
// The same without same-id tools and without moving axes.
MachTree::NodePtr LoadToolNode(const MachTree::NodePtr& g, int32_t n);
void SelectToolOnTG(const MachTree::NodePtr& g, int32_t n);
void ReloadToolOnTG(const MachTree::NodePtr& g, int32_t n);
void LoadTGPosition(const MachTree::NodePtr& g, int32_t p, int32_t n);
// Turns g's tool-change axis to P: a bidirectional group the shorter way, a one-directional one
// forward by less than a turn.
void SetTCAxisForPos(const MachTree::NodePtr& g, const MachTree::NodePtr& P);
void SetSubPosAxis(int32_t n, const MachTree::NodePtr& P);

struct TempCSRef;
// The orientation of tool n, posed with the given rotary values, as a temporary CS of work
// piece w: the tool frame in the part datum's frame. Leaves out untouched when the tree lacks
// the tool or the part datum.
void MakeToolOrientationCS(TempCSRef& out, int32_t w, int32_t n, const TPt3d& rot);

// The orientation of tool n in the part datum frame of work piece w (the tool's axes as columns,
// no translation), with the machine's axes where the tree holds them; the identity
// (classification 0) when the tree lacks the tool or the part datum.
trMatrix& GetToolOrientMatrix(int32_t n, int32_t w, trMatrix& out);

// The nodes of tool n and of the part datum of work piece w it is measured from, in a copy of
// the machine tree made for the caller: the copy's root is returned, and holds the tree (its
// nodes know their parents only weakly). Empty nodes when the tree lacks either.
MachTree::NodePtr FindToolAndBaseNodes(int32_t n, int32_t w, MachTree::NodePtr& toolNode,
                                       MachTree::NodePtr& baseNode);
// v becomes the translation of the node's placement in its parent (a datum node's datum; its
// orientation stays). False for a node placed by axis values, which has no datum to move.
bool SetNodeOffset(const MachTree::NodePtr& node, const TPt3d& v);

namespace MachTree {

// Mounts a tool for the length of a computation; release (or the destructor) takes away what it
// mounted and puts both axes back.
class TempLoadedTool {
 public:
  TempLoadedTool() = default;
  ~TempLoadedTool() { release(); }
  TempLoadedTool(const TempLoadedTool&) = delete;
  TempLoadedTool& operator=(const TempLoadedTool&) = delete;

  // MountToolInTree: mounts tool n on turret-group node g.
  void load(const NodePtr& g, int32_t n);
  void release();
  const NodePtr& tool_node() const { return tool; }

  bool created = false;
  NodePtr tool;
  NodePtr tc_axis;
  NodePtr subpos_axis;
  double saved_tc = 0;
  double saved_sub = 0;
};

}  // namespace MachTree
