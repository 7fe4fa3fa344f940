/*
 * Builds the output record of one axis from its definition: the machine node it is bound to, its
 * labels and formats, its scale and the names of its frames. FillPostAxisOutputInfo does this for
 * a given axis state; the frame names become nodes later, when OriginNode or ReferenceNode is
 * first asked. Where legacy modes apply to the operation, the frames come from the output settings
 * instead of the definition, and the scale may change. Definition, settings and kinematic tree are
 * shared state read at the time of the call, so a filled record does not follow later changes to
 * them.
 */
#include "post/output/axis_output_info.h"

#include <cmath>

#include "machine/def/mach_def.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/op_booleans.h"
#include "post/engine/post_engine_names.h"
#include "post/output/output_settings.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/definition_lookups.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodePtr;

// Does not return null: without a tree root the set stays empty, and that throws like a state
// without a rotary axis.
MachTree::AxisNodePtr StateFirstRotaryAxis(const InterpSetInfo& ids) {
  InterpSet set;
  const NodePtr root = PostKinematicTree().Root();
  if (root) ResolveInterpSetIDs(ids, root, set);
  if (!set.rotary[0].node) ThrowPostException("Invalid Rotary Axis");
  return set.rotary[0].node;
}

namespace {

bool AssumeCylindricalInterp() {
  const auto& def = PE::PostFormPtr();
  return def && def->formInfo.assumeCylindricalInterp;
}

PE::FormatPtr LabelFormat(const std::string& label) {
  const auto& def = PE::PostFormPtr();
  if (def) {
    // A label may carry the blank that parts it from the word before; its format is named by
    // the label's letters, as every other label format is found.
    const size_t first = label.find_first_not_of(" \t");
    const size_t last = label.find_last_not_of(" \t");
    // For " X" both first and last are 1, which gives the key "X".
    const std::string key = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
    const auto it = def->formats.find(key);
    if (it != def->formats.end()) return PE::LabelFormatForUnits(it->second);
  }
  return PE::Format::Empty();
}

// Takes only an operation number, so the rotated test is asked about instance 1 of it.
PE::OutputFrameSettings LegacyFrameSettings(int16_t op) {
  const PostOutputSettings& s = PostOutput();
  PE::OutputFrameSettings f;
  f.opOutputRotated = UsesRotatedFrame(OpInstID{op, 1});
  f.postableLatheOp = IsPostableLatheOp(op);
  f.opStartWorkplane = s.workplaneOffset;
  f.opStartPolar = s.legacyPolar;
  f.opStartOp = s.csOffset || s.startFrame;
  f.legacyOutputMode = PostRun().legacyOutputMode;
  return f;
}

// The cache and raw pointer are the record's own members, passed in so that origin and reference
// share this code. While the cached node is alive it is returned without looking at name or state
// again, so a record serves only the state it was filled for. The cache is weak: once the node is
// gone the lookup runs again.
NodePtr ResolveFrame(CPostAxisOutputInfo& info, std::weak_ptr<MachTree::Node>& cache, MachTree::Node*& raw,
                     const std::string& name, const AxisStateRecord& state) {
  if (info.rawValue) return nullptr;
  if (NodePtr n = cache.lock()) {
    raw = n.get();
    return n;
  }
  const CPostKinematicTree& tree = PostKinematicTree();
  const AxisStateContext c = StateContextOf(state);
  // The mount precedes the lookup of the requested frame, so that the search sees the tree with
  // the state's tool in place.
  if (c.station > 0) {
    // The state's tool is mounted where the turret group frame is; without that frame the
    // mount is skipped.
    if (NodePtr g = FindPostNode(tree, std::string(PE::kFrameRotatedToolGroup), c))
      LoadToolOnTG(g, StationTool(c.station), false);
  }
  NodePtr n = FindPostNode(tree, name, c);
  // A failed search leaves the cache empty, so the next call searches again.
  cache = n;
  raw = n.get();
  return n;
}

}  // namespace

NodePtr CPostAxisOutputInfo::OriginNode(const AxisStateRecord& state) {
  return ResolveFrame(*this, originNode, originFrame, origin, state);
}

NodePtr CPostAxisOutputInfo::ReferenceNode(const AxisStateRecord& state) {
  return ResolveFrame(*this, referenceNode, referenceFrame, reference, state);
}

// The returned pointer owns nothing and is good only as long as something else keeps the node
// alive.
MachTree::Node* CPostAxisOutputInfo::ResolveOriginFrame(const AxisStateRecord& state) { return OriginNode(state).get(); }

MachTree::Node* CPostAxisOutputInfo::ResolveReferenceFrame(const AxisStateRecord& state) {
  return ReferenceNode(state).get();
}

bool UsesRotatedFrame(const OpInstID& op) {
  const PostOutputSettings& s = PostOutput();
  if (s.rotatedOutput) return true;
  if (s.workplaneOffset && IsPostableLatheOp(op.op)) return true;
  return s.rotatedOpDetection && RotatedOpTest(op);
}

// On false, out is left untouched and the caller takes the frame from the definition.
bool DefaultAxisOrigin(const AxisStateRecord& state, std::string& out) {
  if (!LegacyModesApply(state.op.op)) return false;
  out = std::string(PE::SelectOutputFrame(LegacyFrameSettings(state.op.op)));
  return true;
}

bool DefaultAxisReference(const AxisStateRecord& state, std::string& out) {
  if (!LegacyModesApply(state.op.op)) return false;
  out = std::string(PE::SelectToolPoint(LegacyFrameSettings(state.op.op)));
  return true;
}

int32_t RotaryAxisMode(const PE::AxisOutputInfo& def) {
  const auto& post = PE::PostFormPtr();
  if (!post) return 0;
  // The first entry with the axis name decides; 0 also stands for an axis without an entry.
  for (const PE::RotaryAxisOutputInfo& r : post->rotaryAxisModes)
    if (r.name == def.name) return r.mode;
  return 0;
}

void ResolveAxisLabels(const PE::AxisOutputInfo& def, AxisLabelSet& out) {
  out.feed = def.label.feed;
  out.feedInc = def.label.feedInc;
  out.rapid = def.label.rapid;
  out.rapidInc = def.label.rapidInc;
  if (def.linear) {
    const auto& overrides = PostOutput().labelOverrides;
    const auto it = overrides.find(def.component);
    // One override replaces all four labels, so feed and rapid moves, absolute or incremental, are
    // then written alike.
    if (it != overrides.end()) out.feed = out.feedInc = out.rapid = out.rapidInc = it->second;
  }
  // Formats are found by label text, so this has to follow the override.
  out.rapidFormat = LabelFormat(out.rapid);
  out.rapidIncFormat = LabelFormat(out.rapidInc);
  out.feedFormat = LabelFormat(out.feed);
  out.feedIncFormat = LabelFormat(out.feedInc);
}

// False means no output for this axis. Some members may already be written by then, so the caller
// must not use the record.
bool FillPostAxisOutputInfo(const PE::AxisOutputInfo& def, const CFlowAxisSet& axisSet, const AxisStateRecord& state,
                            const InterpSetInfo& ids, CPostAxisOutputInfo& out, bool wrapFlag) {
  if (!def.axisEnabled) return false;
  MachTree::AxisNodePtr rotary;
  bool wrapped = def.unwrapedAxis;
  // A definition that is not wrapped itself can still be wrapped here, but only a linear one. With
  // axis_index 1, around is 0: component 0 is wrapped, 1 and 2 are not.
  if (!wrapped && wrapFlag && AssumeCylindricalInterp() && def.linear) {
    rotary = StateFirstRotaryAxis(ids);
    // The circumferential coordinate of a wrap around B is X, around any other axis Y.
    const int32_t around = rotary->axis_index() == 1 ? 0 : 1;
    wrapped = def.component == around;
  }
  out.inCurrentSet = false;
  out.rotaryMode = RotaryAxisMode(def);
  const NodePtr root = PostKinematicTree().Root();
  if (def.name == kVirtualLinearAxis) {
    // This axis gives output only when wrapped or polar, and it is bound to the rotary axis's
    // node, having none of its own name.
    if (!wrapped && def.origin != PE::kFrameOpStartOpPolar && !PostOutput().legacyPolar) return false;
    if (!rotary) rotary = StateFirstRotaryAxis(ids);
    out.axisNode = rotary;
    out.name = kVirtualLinearAxis;
    if (wrapped) out.wrapPartner = rotary->name();
  } else {
    out.name = def.name;
    // An axis missing from the set is quietly left out here, before the lookup below, which throws
    // for a raw axis that has no node.
    if (def.rawAxisValue && axisSet.find_axis(MTKString(def.name)) < 0) return false;
    if (wrapped) {
      // Still null when the definition itself asked for the wrap, because the block above looks
      // the axis up only for an assumed one.
      if (!rotary) rotary = StateFirstRotaryAxis(ids);
      out.axisNode = rotary;
      out.wrapPartner = rotary->name();
    } else {
      out.axisNode = root ? MachTree::FindNodeByName(def.name, root, MachTree::Down) : nullptr;
      if (def.rawAxisValue && !out.axisNode) ThrowPostException("Invalid Rotary Axis");
    }
  }
  out.wrapped = wrapped;
  ResolveAxisLabels(def, out.labels);
  out.linear = def.linear;
  out.component = def.component;
  // A rotary axis is always raw, so it gets no frames below and ResolveFrame returns null for it.
  out.rawValue = def.rawAxisValue || !def.linear;
  out.offset = def.offset;
  out.scale = def.scale;
  out.definition = def;
  if (def.linear && LegacyModesApply(state.op.op)) {
    const PostOutputSettings& s = PostOutput();
    if (PostRun().legacyOutputMode == 4 || s.workplaneOffset || UsesRotatedFrame(OpInstID{state.op.op, 1})) {
      // The definition's scale is dropped here: a 2 becomes 1.
      out.scale = 1.0;
    } else if (s.legacyPolar && def.component != 2) {
      // A turret group on the negative X side of its work piece writes X negated.
      TPt3d p{0, 0, 0};
      // The turret group's zero point is carried to world and then to the work piece; a missing
      // matrix is skipped, which leaves the point as it was.
      if (const trMatrix* tg = GetTGToWorldMatrix(state.turretGroup)) TransformPos(p, *tg);
      if (const trMatrix* wp = GetWorldToWPMatrix(state.partSpindle)) TransformPos(p, *wp);
      // If the point lands at x = -120, a scale of 2 becomes -2; at x = 0 the sign stays.
      if (p.x < 0) out.scale = -out.scale;
    }
  }
  if (!out.rawValue) {
    if (!DefaultAxisOrigin(state, out.origin)) out.origin = def.origin;
    if (!DefaultAxisReference(state, out.reference)) out.reference = def.reference;
  }
  // Compares the origin chosen above, not def.origin, since a legacy mode may have replaced it.
  out.dynamicCuttingFrame = def.linear && PostOutput().originMode == 2 && out.origin == PE::kFrameStraightCuttingCS;
  return out.axisNode != nullptr;
}

// Frames are compared by name and only for linear axes that are not raw, the ones that have them.
// Label formats and cached nodes do not take part.
bool SamePostAxisOutput(const CPostAxisOutputInfo& a, const CPostAxisOutputInfo& b) {
  if (a.name != b.name || a.axisNode != b.axisNode || a.linear != b.linear || a.rawValue != b.rawValue) return false;
  if (std::fabs(a.offset - b.offset) > 1e-12 || std::fabs(a.scale - b.scale) > 1e-12) return false;
  if (a.linear && !a.rawValue) {
    if (a.origin != b.origin || a.reference != b.reference || a.wrapped != b.wrapped ||
        a.dynamicCuttingFrame != b.dynamicCuttingFrame)
      return false;
  }
  return a.labels.feed == b.labels.feed && a.labels.feedInc == b.labels.feedInc && a.labels.rapid == b.labels.rapid &&
         a.labels.rapidInc == b.labels.rapidInc;
}

// The first number keeps equal components apart: component 0 gives {1, 0} for a linear axis and
// {2, 0} for a rotary one.
std::pair<int32_t, int32_t> AxisKindOf(const CPostAxisOutputInfo& info) {
  return {info.linear ? 1 : 2, info.component};
}
