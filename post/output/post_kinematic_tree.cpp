/*
 * Holds the post's own copy of the machine tree and finds in it the frames that axis outputs are
 * measured from. A frame name is looked up in FrameTable() and turned into a concrete node name
 * with the numbers of the stepper state. A node that already has this name is used again;
 * otherwise the frame's maker, where it has one, supplies the node, often as a new datum that
 * later lookups find by name. Taking a new machine tree drops the old copy together with the
 * frames added to it.
 */
#include "post/output/post_kinematic_tree.h"

#include <map>

#include "machine/tree/tree_tools.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "machine/def/mach_def.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/engine/first_use.h"
#include "post/engine/post_engine_names.h"
#include "post/output/op_frames.h"
#include "post/output/output_mode.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodeID;
using MachTree::NodePtr;

AxisStateContext StateContextOf(const AxisStateRecord& r) {
  AxisStateContext c;
  c.op = r.op;
  c.nextOp = r.nextOp;
  c.turretGroup = r.turretGroup;
  c.station = r.station;
  // The record's part spindle number is the work piece number in the frame names and lookups.
  c.workPiece = r.partSpindle;
  return c;
}

// The low 16 bits of a station are its tool number: station 131077 (2 * 65536 + 5) is tool 5.
int16_t StationTool(int32_t station) { return static_cast<int16_t>(station & 0xFFFF); }

void TakePostKinematicTree(const NodePtr& machineRoot) {
  // A copy, because the run writes axis values and adds datums to this tree and the machine's own
  // tree must not change. A null root leaves the post without a tree, and FindPostNode then finds
  // nothing.
  PostKinematicTree().SetRoot(machineRoot ? MachTree::CopyTree(machineRoot) : nullptr);
  // Comes after the new root is set: the mode's outputs refer to axis nodes, and the old ones
  // belong to the tree just replaced.
  PostOutputMode().Reset();
}

void SetAxisVals(const MachTree::NamedAxisVals& values) {
  // Goes by axis name over the whole tree, turret axes included.
  MachTree::SetNamedAxisVals(PostKinematicTree().Root(), MachTree::Down, MachTree::AllAxes{}, values);
}

void GetPostAxisVals(MachTree::NamedAxisVals& out) {
  MachTree::GetNamedAxisVals(PostKinematicTree().Root(), MachTree::Down, MachTree::AllAxes{}, out);
}

namespace MachTree {
bool NonTurretAxes::match(const AxisNode& axis) const {
  // Leaves out an axis that is both rotary and marked as turret. MakeStraightFrame zeroes with
  // this filter, so the turret position is not zeroed along with the rest.
  return !(axis.axis_type() == AxisNode::Rotary && axis.turret);
}
std::unique_ptr<AxisFilter> NonTurretAxes::clone() const { return std::make_unique<NonTurretAxes>(*this); }
}  // namespace MachTree

namespace {

// rfind from position 0 can match just at the start, so this is a prefix test.
bool IsSystemAxisName(const std::string& name) { return name.rfind("SystemAxis:", 0) == 0; }

std::string Num(int64_t n) { return std::to_string(n); }

// The lookup compares names as text, so these must be spelled exactly like the nodes of the
// machine tree. Station 131077 gives "MARSK T5".
std::string ToolNodeName(int32_t station) { return "MARSK T" + Num(StationTool(station)); }
std::string TouchOffName(int32_t station) { return "MARSK TOUCHOFF " + Num(StationTool(station)); }
std::string HolderName(int32_t station) { return "MARSK HOLDER ATTACH " + Num(StationTool(station)); }

NodePtr FindByID(int32_t type, int32_t value, const NodePtr& root) {
  return MachTree::FindNodeByID(NodeID{type, value, 0}, root, MachTree::Down);
}

// Where s stands with every axis at zero, fixed to the root.
NodePtr MakeFixedFrame(const NodePtr& s, const std::string& name, const NodePtr& root) {
  if (!s || !root) return nullptr;
  trMatrix m;
  {
    MachTree::TempZeroer zero(root, MachTree::Down, MachTree::AllAxes{});
    // The transform has to be read while the zeroer lives; the block ends it before the datum is
    // added.
    MachTree::GetNodeTransform(*s, *root, m);
  }
  return AddPostDatum(root, name, m);
}

using NameFn = std::string (*)(const std::string& frame, const AxisStateContext& c);
using MakerFn = NodePtr (*)(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t);

// An entry without a maker stands for a node the machine tree must already have; if it is absent,
// the lookup gives null.
struct FrameEntry {
  NameFn name = nullptr;
  MakerFn maker = nullptr;
};

std::string SameName(const std::string& frame, const AxisStateContext&) { return frame; }
// A made frame is found again by its name alone, so the name must hold each number its place
// depends on. Two work pieces sharing one name would share the first one's frame.
std::string WithWorkPiece(const std::string& frame, const AxisStateContext& c) {
  return frame + ":" + Num(c.workPiece);
}
std::string WithTurretGroup(const std::string& frame, const AxisStateContext& c) {
  return frame + ":" + Num(c.turretGroup);
}
std::string WithStation(const std::string& frame, const AxisStateContext& c) { return frame + ":" + Num(c.station); }
std::string WithOp(const std::string& frame, const AxisStateContext& c) {
  return frame + ":" + Num(c.op.op) + ":" + Num(c.op.inst);
}
// Operation 12, instance 0, on work piece 1 at station 131077 ends in ":12:0:1:131077". The whole
// station number is used, not just its tool part.
std::string CuttingCSName(const std::string& frame, const AxisStateContext& c) {
  return WithOp(frame, c) + ":" + Num(c.workPiece) + ":" + Num(c.station);
}
std::string WorkplaneName(const std::string& frame, const AxisStateContext& c) {
  // The suffix keeps the frames of the two workplane origin settings apart, so switching the
  // setting does not bring back a frame made under the other.
  return WithOp(frame, c) + ":" + (WorkplaneOriginAtOp() ? "1" : "2");
}
std::string ToolCenterName(const std::string&, const AxisStateContext& c) { return ToolNodeName(c.station); }
std::string ToolTipName(const std::string&, const AxisStateContext& c) { return TouchOffName(c.station); }
std::string ToolHolderName(const std::string&, const AxisStateContext& c) { return HolderName(c.station); }
std::string ToolStationName(const std::string&, const AxisStateContext& c) {
  // A known tool is named by its place in the turret group; a station whose tool is not in the
  // store falls back to the tool node's name.
  if (const QVTools::QV_MarskTool* tool = QVTools::GetTool(StationTool(c.station)))
    return MachTree::ToolPosName(c.turretGroup, tool->GetTGPos());
  return ToolNodeName(c.station);
}
std::string ToolGroupDefName(const std::string&, const AxisStateContext& c) {
  const CTGDef* def = GetTGDef(c.turretGroup);
  return def ? def->name().str() : std::string();
}
std::string PartNodeName(const std::string&, const AxisStateContext& c) { return "MARSK PART " + Num(c.workPiece); }
std::string WPDefName(const std::string&, const AxisStateContext& c) {
  const CWPDef* def = GetWPDef(c.workPiece);
  return def ? def->name().str() : std::string();
}

NodePtr MakeRoot(const AxisStateContext&, const std::string&, const CPostKinematicTree& t) { return t.Root(); }
// A rotated tool frame whose machine node does not exist stands at the turret group.
NodePtr MakeTurretGroupNode(const AxisStateContext& c, const std::string&, const CPostKinematicTree& t) {
  // Gives the group's own node and adds nothing under the wanted name, so the next lookup misses
  // that name and comes here again.
  return FindByID(NodeID::TurretGroup, c.turretGroup, t.Root());
}
NodePtr MakeFixedPart(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeFixedFrame(FindByID(NodeID::Part, c.workPiece, t.Root()), name, t.Root());
}
NodePtr MakeFixedToolGroup(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeFixedFrame(FindByID(NodeID::TurretGroup, c.turretGroup, t.Root()), name, t.Root());
}
NodePtr MakeStraightPart(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  const NodePtr wp = FindByID(NodeID::WorkPiece, c.workPiece, t.Root());
  if (!wp) return nullptr;
  // The frame stands where the part node is but hangs at the fixed ancestor of the work piece, so
  // rotary axes between the two do not turn it.
  return MakeStraightFrame(FindByID(NodeID::Part, c.workPiece, t.Root()), FixedAncestor(wp), name, t.Root());
}
NodePtr MakeStraightWP(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  const NodePtr wp = FindByID(NodeID::WorkPiece, c.workPiece, t.Root());
  if (!wp) return nullptr;
  return MakeStraightFrame(wp, FixedAncestor(wp), name, t.Root());
}
NodePtr MakeStraightToolSide(int32_t type, const AxisStateContext& c, const std::string& name,
                             const CPostKinematicTree& t) {
  const NodePtr g = FindByID(NodeID::TurretGroup, c.turretGroup, t.Root());
  if (!g) return nullptr;
  // Turret groups are found by group number, the other node types by tool number. An unknown tool
  // gives null here, and MakeStraightFrame passes that on.
  const NodePtr s = type == NodeID::TurretGroup ? g : FindByID(type, StationTool(c.station), t.Root());
  // The parent is sought from the group and not from the tool, so the three tool-side frames of a
  // group hang at the same node.
  return MakeStraightFrame(s, FixedAncestor(g), name, t.Root());
}
NodePtr MakeStraightToolCenter(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeStraightToolSide(NodeID::Tool, c, name, t);
}
NodePtr MakeStraightToolTip(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeStraightToolSide(NodeID::TouchOff, c, name, t);
}
NodePtr MakeStraightToolGroup(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeStraightToolSide(NodeID::TurretGroup, c, name, t);
}

// Binds the frame kind at compile time, which gives each operation frame a plain function that
// fits MakerFn.
template <OpFrameKind K>
NodePtr MakeOp(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& t) {
  return MakeOpFrame(K, c, name, t);
}

const std::map<std::string, FrameEntry>& FrameTable() {
  // Built on the first call and constant afterwards.
  static const std::map<std::string, FrameEntry> table = [] {
    std::map<std::string, FrameEntry> m;
    auto add = [&m](std::string_view n, NameFn f, MakerFn k) { m[std::string(n)] = FrameEntry{f, k}; };
    add(PE::kFrameRoot, SameName, MakeRoot);
    add(PE::kFrameRotatedToolCenter, ToolCenterName, MakeTurretGroupNode);
    add(PE::kFrameRotatedToolTip, ToolTipName, MakeTurretGroupNode);
    add(PE::kFrameRotatedToolHolder, ToolHolderName, MakeTurretGroupNode);
    add(PE::kFrameRotatedToolStation, ToolStationName, nullptr);
    add(PE::kFrameRotatedToolGroup, ToolGroupDefName, nullptr);
    add(PE::kFrameRotatedPart, PartNodeName, nullptr);
    add(PE::kFrameRotatedWP, WPDefName, nullptr);
    add(PE::kFrameFixedPart, WithWorkPiece, MakeFixedPart);
    add(PE::kFrameFixedToolGroup, WithTurretGroup, MakeFixedToolGroup);
    add(PE::kFrameStraightPart, WithWorkPiece, MakeStraightPart);
    add(PE::kFrameStraightWP, WithWorkPiece, MakeStraightWP);
    add(PE::kFrameStraightToolCenter, WithStation, MakeStraightToolCenter);
    add(PE::kFrameStraightToolTip, WithStation, MakeStraightToolTip);
    add(PE::kFrameStraightToolGroup, WithStation, MakeStraightToolGroup);
    add(PE::kFrameStraightCuttingCS, CuttingCSName, MakeOp<OpFrameKind::StraightCuttingCS>);
    add(PE::kFrameRotatedCuttingCS, CuttingCSName, MakeOp<OpFrameKind::RotatedCuttingCS>);
    add(PE::kFrameRotatedOp, WithOp, MakeOp<OpFrameKind::RotatedOp>);
    add(PE::kFrameOpStartOp, WithOp, MakeOp<OpFrameKind::OpStartOp>);
    add(PE::kFrameOpStartOpPolar, WithOp, MakeOp<OpFrameKind::OpStartOpPolar>);
    add(PE::kFrameOpStartWorkplane, WorkplaneName, MakeOp<OpFrameKind::OpStartWorkplane>);
    return m;
  }();
  return table;
}

}  // namespace

NodePtr FindPostNode(const CPostKinematicTree& tree, const std::string& name, const AxisStateContext& c) {
  const NodePtr root = tree.Root();
  if (!root) return nullptr;
  const auto& table = FrameTable();
  const auto it = table.find(name);
  // A name outside the table is taken as the node's own name.
  if (it == table.end()) return MachTree::FindNodeByName(name, root, MachTree::Down);
  const std::string concrete = it->second.name(name, c);
  // A turret group or work piece without a definition has no concrete name: no frame.
  if (concrete.empty()) return nullptr;
  // This search keeps a frame from being made twice. A frame found here keeps the transform it was
  // made with, even if axis values have changed since.
  if (NodePtr n = MachTree::FindNodeByName(concrete, root, MachTree::Down)) return n;
  return it->second.maker ? it->second.maker(c, concrete, tree) : nullptr;
}

// Gives the name without looking at the tree, so the node may not exist, and the name is empty for
// a turret group or work piece without a definition.
std::string GetPostNodeName(const std::string& name, const AxisStateContext& c) {
  const auto& table = FrameTable();
  const auto it = table.find(name);
  return it == table.end() ? name : it->second.name(name, c);
}

// Starts at the node itself and climbs to the nearest axis that is neither rotary nor a system
// axis. For a part on a C axis carried by X it gives X. Without such an axis it gives the topmost
// node, and null for a null node.
NodePtr FixedAncestor(const NodePtr& node) {
  NodePtr top;
  for (NodePtr n = node; n; n = n->parent()) {
    const MachTree::AxisNode* a = MachTree::AsAxis(n.get());
    if (a && a->axis_type() != MachTree::AxisNode::Rotary && !IsSystemAxisName(a->name())) return n;
    top = n;
  }
  return top;
}

// Adds a node without checking whether the name is taken; FindPostNode makes that check before it
// calls a maker.
NodePtr AddPostDatum(const NodePtr& parent, const std::string& name, const trMatrix& m) {
  if (!parent) return nullptr;
  auto node = std::make_shared<MachTree::DatumNode>(name, "", MachTree::MakeCustomAxisID(), m);
  MachTree::AddChild(parent, node);
  return node;
}

void IndexTurretForNode(const NodePtr& s) {
  if (!s) return;
  const int32_t type = s->id().type;
  if (type != NodeID::ToolPos && type != NodeID::Tool && type != NodeID::TouchOff && type != NodeID::HolderAttach)
    return;
  const NodePtr q = MachTree::FindNodeByType(NodeID::ToolPos, s, MachTree::Up);
  const NodePtr g = q ? MachTree::FindNodeByType(NodeID::TurretGroup, q, MachTree::Up) : nullptr;
  // Without both a tool position and a turret group above the node there is nothing to index, and
  // the turret stays as it is.
  if (!q || !g) return;
  SetTCAxisForPos(g, q);
  // The position as a whole is set first; a tool, touch-off or holder node then also picks its own
  // place within that position.
  if (type != NodeID::ToolPos) SetSubPosAxis(s->id().val.a, q);
}

NodePtr MakeStraightFrame(const NodePtr& source, const NodePtr& parent, const std::string& name, const NodePtr& root,
                          const trMatrix* extra) {
  if (!source || !parent || !root) return nullptr;
  trMatrix m;
  {
    MachTree::TempZeroer zero(root, MachTree::Down, MachTree::NonTurretAxes{});
    // Must run before the transform is read, because a tool's place relative to the parent depends
    // on where the turret stands. Nodes that are not on the tool side pass through unchanged.
    IndexTurretForNode(source);
    MachTree::GetNodeTransform(*source, *parent, m);
    // The datum is built from m, so the extra transform has to be in it by then.
    if (extra) ConcatMatrices(m, *extra);
  }
  // m is relative to the parent, so the frame moves with the parent and ignores the axes between
  // it and the source.
  return AddPostDatum(parent, name, m);
}
