/*
 * Links the axes of the interpolation set in use to the axis outputs that write them. Set() does
 * the linking: it fills the slots, marks the linked outputs, applies the rotary direction
 * overrides and works out whether the origin rotates. The lookups then read what it left, by slot
 * number, plane role or machine axis name. Calls that take a stepper state enter it first, because
 * the slots belong to the state entered last.
 */
#include "post/output/post_interp_set.h"

#include <cstring>

#include "pathdata/steppers/mach_tree_shape.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/run/post_exception.h"

namespace {

bool ValidAxis(int32_t axis) { return axis >= 0 && axis <= 2; }

// The linear component each plane role takes: XY (X, Y, Z), XZ (X, Z, Y), YZ (Y, Z, X).
int32_t PlaneRole(int32_t role, int32_t plane) {
  static const int32_t kRoles[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
  // A plane number other than 2 or 3 takes the XY row. PLANED in plane 2 reads kRoles[1][2] = 1,
  // the Y component.
  const int32_t row = plane == 2 ? 1 : plane == 3 ? 2 : 0;
  return kRoles[row][role];
}

int32_t RoleOfName(const std::string& name) {
  if (name == "PLANEH") return 0;
  if (name == "PLANEV") return 1;
  if (name == "PLANED") return 2;
  return -1;
}

}  // namespace

void CPostInterpolationSet::Reset() {
  ClearInterpSet(set_);
  // The kept answer was given for the old set and must go with it.
  kept_.valid = false;
  for (auto& o : linear_) o.reset();
  for (auto& o : rotary_) o.reset();
}

// An axis without an output raises partway through: set_ is then already the new set, and just the
// slots linked before that axis are filled.
void CPostInterpolationSet::Set(const InterpSet& set, const AxisStateRecord& state) {
  const InterpSet copy = set;  // set may be this object's own
  Reset();
  set_ = copy;
  kept_.valid = false;
  CPostOutputMode& mode = PostOutputMode();
  for (const InterpSetAxis& a : set_.linear) {
    // The axes are packed from the front, so the first empty node ends the list.
    if (!a.node) break;
    OutputPtr out = mode.FindAxisOutputInfo(*a.node);
    if (!out) ThrowPostException("Unable to find suitable output information for linear axis " + a.node->name());
    // An axis index outside 0 to 2 gets no slot, but its output is still marked as part of the
    // set.
    if (ValidAxis(a.node->axis_index())) linear_[static_cast<size_t>(a.node->axis_index())] = out;
    out->inCurrentSet = true;
  }
  const PostOutputSettings& settings = PostOutput();
  for (const InterpSetAxis& a : set_.rotary) {
    if (!a.node) break;
    OutputPtr out = mode.FindAxisOutputInfo(*a.node);
    if (!out) ThrowPostException("Unable to find suitable output information for rotary axis " + a.node->name());
    const int32_t i = a.node->axis_index();
    if (ValidAxis(i)) {
      rotary_[static_cast<size_t>(i)] = out;
      // An active override writes 2 for true and 1 for false. Without one the output keeps the
      // rotary mode it has.
      if (settings.rotaryOverrideActive[static_cast<size_t>(i)])
        out->rotaryMode = settings.rotaryOverrideValue[static_cast<size_t>(i)] ? 2 : 1;
    }
    out->inCurrentSet = true;
  }
  // Outputs the set does not move (a linear axis of another slide) fill the gaps.
  for (int32_t k = 0; k < 3; ++k) {
    if (linear_[static_cast<size_t>(k)]) continue;
    // The first plain output of the component wins, in the output mode's order. It is not marked
    // inCurrentSet, because the set does not move it.
    for (const auto& o : mode.outputs) {
      if (!o->rawValue && o->component == k) {
        linear_[static_cast<size_t>(k)] = o;
        break;
      }
    }
  }
  // The origin counts as rotating when a rotary axis is found at the origin node or above it, up
  // to the root. With no plain linear output to ask, it counts as rotating too.
  bool rotated = true;
  if (OutputPtr plain = FirstPlainLinear()) {
    rotated = false;
    for (MachTree::NodePtr n = plain->OriginNode(state); n && !rotated; n = n->parent()) {
      const MachTree::AxisNode* axis = MachTree::AsAxis(n.get());
      rotated = axis && axis->axis_type() == MachTree::AxisNode::Rotary;
    }
  }
  PostOriginRotates = rotated;
}

bool CPostInterpolationSet::MatchesIDs(const InterpSetInfo& ids) const {
  // The compare and the copy below take their length from the kept array, so both arrays must have
  // the same size.
  static_assert(sizeof kept_.ids == sizeof ids.ids);
  const uint64_t shape = MachTree::ShapeEditCount();
  // Alike bytes are alike IDs; IDs alike but stored unlike only miss and ask again.
  if (kept_.valid && kept_.shape == shape && std::memcmp(kept_.ids, ids.ids, sizeof kept_.ids) == 0)
    return kept_.matches;
  // A change of tree shape comes here even with the same IDs, since the nodes may have new ids by
  // then.
  kept_.matches = InterpSetMatchesIDs(set_, ids);
  std::memcpy(kept_.ids, ids.ids, sizeof kept_.ids);
  kept_.shape = shape;
  kept_.valid = true;
  return kept_.matches;
}

bool CPostInterpolationSet::HasLinear(int32_t axis) const {
  return ValidAxis(axis) && linear_[static_cast<size_t>(axis)] != nullptr;
}

bool CPostInterpolationSet::HasRotary(int32_t axis) const {
  return ValidAxis(axis) && rotary_[static_cast<size_t>(axis)] != nullptr;
}

bool CPostInterpolationSet::CheckLinear(int32_t axis, int32_t state) {
  EnterStepState(state);
  return HasLinear(axis);
}

bool CPostInterpolationSet::CheckRotary(int32_t axis, int32_t state) {
  EnterStepState(state);
  return HasRotary(axis);
}

CPostInterpolationSet::OutputPtr CPostInterpolationSet::GetLinear(int32_t axis) const {
  if (!HasLinear(axis)) {
    // Just axis 2 gets the depth message; an axis out of range is reported with the H/V one.
    if (axis == 2) ThrowPostException("Linear Depth Axis does not exist");
    ThrowPostException("Linear H/V axis not found, post may not have a virtual axis for interpolation mode.");
  }
  return linear_[static_cast<size_t>(axis)];
}

CPostInterpolationSet::OutputPtr CPostInterpolationSet::GetRotary(int32_t axis) const {
  if (!HasRotary(axis)) ThrowPostException("Rotary Axis Does not Exist");
  return rotary_[static_cast<size_t>(axis)];
}

CPostInterpolationSet::OutputPtr CPostInterpolationSet::GetByName(const std::string& name) const {
  if (name == "1STROTARY" || name == "2NDROTARY") {
    // These names follow the order of the rotary axes in the set, not the slots. If the set's
    // first rotary axis is B, "1STROTARY" gives B's output, which "B" finds in slot 4.
    const MachTree::AxisNodePtr node = RotaryNode(name == "1STROTARY" ? 0 : 1);
    return node ? FindAxisOutputByName(node->name()) : nullptr;
  }
  // An unknown name gives slot -1, which GetSlot turns into an empty result instead of an error.
  const int32_t slot = SlotOfName(name, CodeState().CurrentPlane);
  return GetSlot(slot);
}

// Machine axis names go before slot names: a name reaches GetByName just when none of the searched
// nodes carries it.
CPostInterpolationSet::OutputPtr CPostInterpolationSet::GetByAxisName(const std::string& axisName) const {
  for (size_t i = 0; i < 3; ++i) {
    if (linear_[i] && linear_[i]->axisNode && linear_[i]->axisNode->name() == axisName) return linear_[i];
    // Rotary slot 2 is not searched.
    if (i < 2 && rotary_[i] && rotary_[i]->axisNode && rotary_[i]->axisNode->name() == axisName) return rotary_[i];
  }
  return GetByName(axisName);
}

MachTree::AxisNodePtr CPostInterpolationSet::RotaryNode(int32_t i) const {
  if (i != 0 && i != 1) return nullptr;
  return set_.rotary[static_cast<size_t>(i)].node;
}

MachTree::AxisNodePtr CPostInterpolationSet::FirstRotaryNode() const {
  MachTree::AxisNodePtr n = RotaryNode(0);
  if (!n) ThrowPostException("Invalid Rotary Axis");
  return n;
}

CPostInterpolationSet::OutputPtr CPostInterpolationSet::FirstPlainLinear() const {
  // Tried in component order, so X is preferred to Y and Y to Z.
  for (const auto& o : linear_)
    if (o && !o->rawValue) return o;
  return nullptr;
}

bool CPostInterpolationSet::IsLinearWrapped(int32_t axis) const {
  return HasLinear(axis) && linear_[static_cast<size_t>(axis)]->wrapped;
}

// Changes a slot without touching set_, so the answer kept by MatchesIDs stays right. Slot 4 is
// rotary slot 1, the B axis.
void CPostInterpolationSet::SetSlot(int32_t slot, OutputPtr axis) {
  if (slot < 0 || slot >= kSlots) return;
  (slot < 3 ? linear_[static_cast<size_t>(slot)] : rotary_[static_cast<size_t>(slot - 3)]) = std::move(axis);
}

CPostInterpolationSet::OutputPtr CPostInterpolationSet::GetSlot(int32_t slot) const {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return slot < 3 ? linear_[static_cast<size_t>(slot)] : rotary_[static_cast<size_t>(slot - 3)];
}

int32_t CPostInterpolationSet::SlotOfName(const std::string& name, int32_t plane) {
  static const char* const kLetters[kSlots] = {"X", "Y", "Z", "A", "B", "C"};
  for (int32_t i = 0; i < kSlots; ++i)
    if (name == kLetters[i]) return i;
  const int32_t role = RoleOfName(name);
  // The plane matters for the roles alone, never for the letters. PLANEV in plane 3 is role 1 of
  // row 2, which gives 2, the Z slot.
  return role < 0 ? -1 : PlaneRole(role, plane);
}

// The result is a shared hold, so the output object stays alive after another state replaces the
// set.
std::shared_ptr<CPostAxisOutputInfo> LinearOutputAt(int32_t axis, int32_t state) {
  EnterStepState(state);
  return PostInterpolationSet().GetLinear(axis);
}

std::shared_ptr<CPostAxisOutputInfo> RotaryOutputAt(int32_t axis, int32_t state) {
  EnterStepState(state);
  return PostInterpolationSet().GetRotary(axis);
}
