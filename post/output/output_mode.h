#pragma once
// The output mode in force: the post definition's output mode chosen for the machine axis set
// of the current stepper state, built into a table of axis output records, with the arc
// reversal flags, the mode's rapid and feed commands and the state's wrap data. The table is
// rebuilt only when the post enters a state of another axis set or wrap flag, or after a
// setting it depends on changed; records that come out equal keep their identity.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "post/definition/post_records.h"
#include "post/engine/first_use.h"
#include "post/output/axis_output_info.h"

class CFlowAxisSet;
struct AxisStateRecord;

class CPostOutputMode {
 public:
  // Empty, dirty, no wrap, default commands; also resets the interpolation set and forgets the
  // entered stepper state.
  void Reset();
  // Rebuild before the next state is used.
  void MarkDirty();
  bool NeedsRebuild(int32_t state);
  bool NeedsRebuild(const AxisStateRecord& r) const;
  void Build(const CFlowAxisSet& axisSet, const AxisStateRecord& r);
  PostAxisOutputPtr FindAxisOutputInfo(const MachTree::AxisNode& node);
  // Plane 1 XY, 2 XZ, 3 YZ at a stepper state; false for any other plane.
  bool ArcReversal(int32_t plane, int32_t state);
  bool AnyWrapped() const;
  bool AnyPolar() const;
  const Korvanex::PostEngine::LinearMovementCommands& MovementCommands() const { return movementCommands; }

  std::vector<PostAxisOutputPtr> outputs;
  std::string axisSetName;
  bool wrapFlag = false;
  bool dirty = true;
  double wrapRadius = 0.0;
  bool reverseXYArcs = false;
  bool reverseZXArcs = false;
  bool reverseYZArcs = false;
  Korvanex::PostEngine::LinearMovementCommands movementCommands;

 private:
  void ChooseWrapAxis(const AxisStateRecord& r);
};
// The run's output mode: asked at every state entered and every word, so read through a pointer.
inline CPostOutputMode& PostOutputMode() { return MadeOnFirstUse<CPostOutputMode>(); }

// The state's wrap flag: the last flag byte of its feature record.
bool StateWrapFlag(const AxisStateRecord& r);
// The output mode entry for an axis set (a copy); raises "Invalid Axis Set: " with the set's
// name when the definition has none.
std::shared_ptr<const Korvanex::PostEngine::FlowAxisSetOutputInfo> FindOutputModeForAxisSet(const CFlowAxisSet& set);
// Whether the arc flags of the mode stand for a state under legacy output modes.
bool LegacyArcTest(const AxisStateRecord& r);
// The direction around which the state's wrapped moves run, for the rotary axis of set.
TPt3d WrapDirection(const AxisStateRecord& r, const InterpSet& set);

// The post's output of a machine axis name: the output of that name, or the one bound to the
// axis the letter names; else the interpolation set's output of that name.
PostAxisOutputPtr FindAxisOutputByName(const std::string& name);
PostAxisOutputPtr FindAxisOutputByNameAt(const std::string& name, int32_t state);
