#pragma once
// The interpolation set of the current stepper state, linked to the axis outputs that write its
// axes: three linear slots by component (X, Y, Z) and three rotary slots by rotary axis number
// (A, B, C), with the plane roles PLANEH, PLANEV and PLANED of the current plane and the
// lookups by name. Every request for a stepper state enters the state first.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pathdata/steppers/mach_tree.h"
#include "post/engine/first_use.h"

struct CPostAxisOutputInfo;
struct AxisStateRecord;

class CPostInterpolationSet {
 public:
  using OutputPtr = std::shared_ptr<CPostAxisOutputInfo>;
  static constexpr int32_t kSlots = 6;

  // The empty set; every output released.
  void Reset();
  // Takes a copy of set and links each axis to its output (raises "Unable to find suitable
  // output information for linear axis " / "... rotary axis " with the axis name); empty linear
  // slots take a plain output of their component from the output mode.
  void Set(const InterpSet& set, const AxisStateRecord& state);
  const InterpSet& Axes() const { return set_; }
  // InterpSetMatchesIDs(Axes(), ids). A state entered anew asks it of the set in use at every
  // feature, mostly with the IDs it asked last: that answer is kept with those IDs and the tree
  // shape count (an axis node's id changes only with the count). Every writer of the set drops
  // it; a copy of the set takes it along with the set it was for.
  bool MatchesIDs(const InterpSetInfo& ids) const;

  bool HasLinear(int32_t axis) const;
  bool HasRotary(int32_t axis) const;
  // The same after entering the stepper state.
  bool CheckLinear(int32_t axis, int32_t state);
  bool CheckRotary(int32_t axis, int32_t state);
  // The output of a slot; raises "Linear Depth Axis does not exist" (2), "Linear H/V axis not
  // found, post may not have a virtual axis for interpolation mode." (others) or "Rotary Axis
  // Does not Exist" for an empty slot.
  OutputPtr GetLinear(int32_t axis) const;
  OutputPtr GetRotary(int32_t axis) const;
  // A linear slot's output read in place, null for an empty slot or an axis out of range: for a
  // caller that copies the hold only where it keeps one. Valid while the set is not changed.
  const OutputPtr* LinearSlot(int32_t axis) const {
    if (axis < 0 || axis > 2 || !linear_[static_cast<size_t>(axis)]) return nullptr;
    return &linear_[static_cast<size_t>(axis)];
  }
  // "X" ... "C", the plane roles, "1STROTARY" and "2NDROTARY"; empty for anything else.
  OutputPtr GetByName(const std::string& name) const;
  OutputPtr GetByAxisName(const std::string& axisName) const;
  bool HasOutputNamed(const std::string& name) const { return GetByName(name) != nullptr; }
  MachTree::AxisNodePtr RotaryNode(int32_t i) const;
  MachTree::AxisNodePtr FirstRotaryNode() const;  // "Invalid Rotary Axis" when there is none
  OutputPtr FirstPlainLinear() const;
  bool IsLinearWrapped(int32_t axis) const;

  // Slots counted together: 0 to 2 linear, 3 to 5 rotary; out of range ignored / empty.
  void SetSlot(int32_t slot, OutputPtr axis);
  OutputPtr GetSlot(int32_t slot) const;
  // The slot a name gives for a plane: "X" ... "C" and the plane roles; -1 for other names.
  static int32_t SlotOfName(const std::string& name, int32_t plane);

 private:
  struct KeptMatch {
    bool valid = false;
    bool matches = false;
    uint64_t shape = 0;
    MachTree::NodeID ids[7];
  };

  InterpSet set_;
  mutable KeptMatch kept_;
  std::array<OutputPtr, 3> linear_;
  std::array<OutputPtr, 3> rotary_;
};
// The run's set: asked at every word, so read through a pointer made once, without a call.
inline CPostInterpolationSet& PostInterpolationSet() { return MadeOnFirstUse<CPostInterpolationSet>(); }

// Entering a stepper state, then the slot's output (with GetLinear's and GetRotary's errors).
std::shared_ptr<CPostAxisOutputInfo> LinearOutputAt(int32_t axis, int32_t state);
std::shared_ptr<CPostAxisOutputInfo> RotaryOutputAt(int32_t axis, int32_t state);
