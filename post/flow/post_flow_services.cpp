#include "post/flow/post_flow_services.h"

#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_run_objects.h"

using Korvanex::PostEngine::LinearMovementCommands;
using Korvanex::PostEngine::PostFormPtr;

namespace {

PostFlowHooks& Hooks() {
  static PostFlowHooks hooks;
  return hooks;
}

// Whether the interpolation word's hook is OutputLinearAxis and the entering hook the step
// states' own: the word is then written here from the slot found here (see OutputInterpAxis).
bool interpWordIsLinearOutput = false;

}  // namespace

bool post_flow_services_detail::enterSkipsEntered = false;

void SetPostFlowHooks(const PostFlowHooks& hooks) {
  Hooks() = hooks;
  post_flow_services_detail::enterSkipsEntered = hooks.EnterStepState == &EnterStepStateNow;
  interpWordIsLinearOutput = post_flow_services_detail::enterSkipsEntered && hooks.OutputInterpAxis == &OutputLinearAxis;
}
const PostFlowHooks& GetPostFlowHooks() { return Hooks(); }

int32_t GetOpStepCode(const PostOpInstance& op) { return Hooks().GetOpStepCode ? Hooks().GetOpStepCode(op) : 15; }
void post_flow_services_detail::EnterStepStateByHook(int32_t state) {
  if (Hooks().EnterStepState) Hooks().EnterStepState(state);
}
int32_t GetCurStepStateID(int32_t which) {
  if (Hooks().GetCurStepStateID) return Hooks().GetCurStepStateID(which);
  return which == 0 ? 17 : 16;
}
int32_t GetFeedStepCode(int32_t which) { return Hooks().GetFeedStepCode ? Hooks().GetFeedStepCode(which) : 17; }
double ComputeFeed(int32_t state, int32_t feedType) {
  return Hooks().ComputeFeed ? Hooks().ComputeFeed(state, feedType) : 0.0;
}
void OutputInterpAxis(int32_t slot, int32_t state, int32_t force) {
  // An axis that is not linear in the state is silently skipped. The set's CheckLinear read in
  // place (every X, Y and Z word asks it): the state entered, then the slot's test, which
  // LinearSlot makes inline as HasLinear makes it (a slot 0 to 2 that holds an output).
  CPostInterpolationSet& set = PostInterpolationSet();
  EnterStepState(state);
  const CPostInterpolationSet::OutputPtr* slotOutput = set.LinearSlot(slot);
  if (!slotOutput) return;
  if (interpWordIsLinearOutput) {
    // OutputLinearAxis would enter the state twice more and test the slot after each: the step
    // states' own entering leaves the state entered (or throws, or ignores kNoStepState), so
    // both enterings do nothing, the set is unchanged and both tests find this slot. What is
    // left of it is the word written from a hold of this slot's output.
    const CPostInterpolationSet::OutputPtr output = *slotOutput;
    OutputAxis(output, state, force);
    return;
  }
  if (Hooks().OutputInterpAxis) Hooks().OutputInterpAxis(slot, state, force);
}
void OutputInterpRotary(int32_t slot, int32_t state, int32_t force) {
  if (!PostInterpolationSet().CheckRotary(slot, state)) return;
  if (Hooks().OutputInterpRotary) Hooks().OutputInterpRotary(slot, state, force);
}
void SetProbeStepPoint(double x, double y, double z) {
  if (Hooks().SetProbeStepPoint) Hooks().SetProbeStepPoint(x, y, z);
}
bool AxisTracking() { return Hooks().AxisTracking ? Hooks().AxisTracking() : true; }
int32_t CrcSideWanted() { return Hooks().CrcSideWanted ? Hooks().CrcSideWanted() : 0; }
int32_t OpPlane(const PostOpInstance& op) { return Hooks().OpPlane ? Hooks().OpPlane(op) : 1; }
bool ArcPlaneMirrored() { return Hooks().ArcPlaneMirrored ? Hooks().ArcPlaneMirrored() : false; }
const LinearMovementCommands& ActiveModeCommands() {
  if (Hooks().ActiveModeCommands)
    if (const LinearMovementCommands* c = Hooks().ActiveModeCommands()) return *c;
  static const LinearMovementCommands kNone{};
  const auto& def = PostFormPtr();
  return def ? def->formInfo.linearCommands : kNone;
}
int32_t OpListStatus(const PostOpInstance& op) { return Hooks().OpListStatus ? Hooks().OpListStatus(op) : 0; }
int32_t CurrentMoveFeatureType(const char** markerName) {
  if (markerName) *markerName = nullptr;
  return Hooks().CurrentMoveFeatureType ? Hooks().CurrentMoveFeatureType(markerName) : -1;
}
bool PostOptionSet(int32_t option) { return Hooks().PostOptionSet ? Hooks().PostOptionSet(option) : false; }
void RestartOpLoop() {
  if (Hooks().RestartOpLoop) {
    Hooks().RestartOpLoop();
    return;
  }
  BuiltinState().iGlobalOp.first = PostOpInstance{0, 1};
}
bool AdvanceToNextOp(bool inLoop) { return Hooks().AdvanceToNextOp ? Hooks().AdvanceToNextOp(inLoop) : false; }
void OpenRepeatLoop() {
  if (Hooks().OpenRepeatLoop) Hooks().OpenRepeatLoop();
}
bool NextRepeatStep() { return Hooks().NextRepeatStep ? Hooks().NextRepeatStep() : false; }
void BuildToolList(bool allTools) {
  if (Hooks().BuildToolList) Hooks().BuildToolList(allTools);
}
bool NextToolInList() { return Hooks().NextToolInList ? Hooks().NextToolInList() : true; }
int32_t ToolListCount() { return Hooks().ToolListCount ? Hooks().ToolListCount() : 0; }
int32_t ToolListTool() { return Hooks().ToolListTool ? Hooks().ToolListTool() : 0; }
double AxisValueAt(int32_t slot, int32_t state) { return Hooks().AxisValueAt ? Hooks().AxisValueAt(slot, state) : 0.0; }
void OutputAxisVal(int32_t slot, int32_t state, double value, int32_t force, int32_t update) {
  if (Hooks().OutputAxisVal) Hooks().OutputAxisVal(slot, state, value, force, update);
}
void SetLastWrittenAxisValue(int32_t slot, double value) {
  if (Hooks().SetLastWrittenAxisValue) Hooks().SetLastWrittenAxisValue(slot, value);
}
void MarkAxisForOutput(int32_t slot) {
  if (Hooks().MarkAxisForOutput) Hooks().MarkAxisForOutput(slot);
}
void SetAxisSignReversed(int32_t slot, bool reversed) {
  if (Hooks().SetAxisSignReversed) Hooks().SetAxisSignReversed(slot, reversed);
}
bool NextMove(PostMoveInfo& move) {
  move = PostMoveInfo{};
  return Hooks().NextMove ? Hooks().NextMove(move) : false;
}
bool CurrentMove(PostMoveInfo& move) {
  move = PostMoveInfo{};
  return Hooks().CurrentMove ? Hooks().CurrentMove(move) : false;
}
int32_t OpPostKind(const PostOpInstance& op) { return Hooks().OpPostKind ? Hooks().OpPostKind(op) : 2; }
double GetOpFieldValue(const std::string&, const PostOpInstance&) { return 0.0; }
