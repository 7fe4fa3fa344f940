#pragma once
// What the built-ins ask of the operation flow, the stepper states and the axis output model:
// the stepper state of an operation and of the current move, entering a state, the feed of a
// state, the axis words of the interpolation set, the compensation and plane an operation
// wants. Those subsystems fill the hooks when they start; an empty hook gives the neutral
// answer named beside it (docs/pending.md).
#include <cstdint>
#include <map>
#include <string>

#include "post/flow/entered_state.h"

struct PostOpInstance;
namespace Korvanex::PostEngine {
struct LinearMovementCommands;
}

struct PostFlowHooks {
  // The stepper state of an operation instance (neutral: 15, outside an operation).
  int32_t (*GetOpStepCode)(const PostOpInstance& op) = nullptr;
  // Makes a stepper state the one the axis queries read (neutral: nothing).
  void (*EnterStepState)(int32_t state) = nullptr;
  // The end (which 0) or start (which 1) state of the current move (neutral: 17 / 16).
  int32_t (*GetCurStepStateID)(int32_t which) = nullptr;
  // The state the feed commands read (neutral: 17).
  int32_t (*GetFeedStepCode)(int32_t which) = nullptr;
  // The feed of a state for an output feed type, in output units (neutral: 0).
  double (*ComputeFeed)(int32_t state, int32_t feedType) = nullptr;
  // Writes the word of an interpolation-set slot at a state; force 0 only when its formatted
  // value changed (neutral: nothing). Called only for a slot that is linear at the state.
  void (*OutputInterpAxis)(int32_t slot, int32_t state, int32_t force) = nullptr;
  // Whether axis tracking is on (neutral: true, its value when a run starts).
  bool (*AxisTracking)() = nullptr;
  // The compensation side the current step wants: 0 none, 1 left, 2 right (neutral: 0).
  int32_t (*CrcSideWanted)() = nullptr;
  // The machining plane of an operation: 1 XY, 2 XZ, 3 YZ (neutral: 1).
  int32_t (*OpPlane)(const PostOpInstance& op) = nullptr;
  // The arc sense of the interpolation set differs from the current plane's (neutral: false).
  bool (*ArcPlaneMirrored)() = nullptr;
  // The linear movement codes of the active output mode (neutral: the definition's own).
  const Korvanex::PostEngine::LinearMovementCommands* (*ActiveModeCommands)() = nullptr;
  // The operation-list status test of an operation (neutral: 0).
  int32_t (*OpListStatus)(const PostOpInstance& op) = nullptr;
  // The feature type of the current move and, for a marker, its name (neutral: -1, none).
  int32_t (*CurrentMoveFeatureType)(const char** markerName) = nullptr;
  // An entry of the post's options list (neutral: false).
  bool (*PostOptionSet)(int32_t option) = nullptr;
  // The operation walk: back to the first operation of the current flow, which becomes the
  // current half of iGlobalOp (neutral: none found, {0, 1}); and on to the next one, false at
  // the end (neutral: false).
  void (*RestartOpLoop)() = nullptr;
  bool (*AdvanceToNextOp)(bool inLoop) = nullptr;
  // The repeat loop of the repeat state: open it, and its next step, false at the end
  // (neutral: nothing / false).
  void (*OpenRepeatLoop)() = nullptr;
  bool (*NextRepeatStep)() = nullptr;
  // The flow's tool list: build it (from the literal after the command unless allTools), step
  // it (true when finished) and its size and current tool (neutral: empty, finished, 0, 0).
  void (*BuildToolList)(bool allTools) = nullptr;
  bool (*NextToolInList)() = nullptr;
  int32_t (*ToolListCount)() = nullptr;
  int32_t (*ToolListTool)() = nullptr;
  // Axis values of the interpolation set's slots: the value of a slot's axis at a state
  // (neutral: 0); writing a value as the slot's word (force 0: only when its formatted value
  // changed; update 1: it becomes the last written value) (neutral: nothing); making a value
  // the last written one without writing it, marking an axis for its next output and reversing
  // an axis's sign (neutral: nothing).
  double (*AxisValueAt)(int32_t slot, int32_t state) = nullptr;
  void (*OutputAxisVal)(int32_t slot, int32_t state, double value, int32_t force, int32_t update) = nullptr;
  void (*SetLastWrittenAxisValue)(int32_t slot, double value) = nullptr;
  void (*MarkAxisForOutput)(int32_t slot) = nullptr;
  void (*SetAxisSignReversed)(int32_t slot, bool reversed) = nullptr;
  // The depth axis of an operation, the slot its depth direction runs along (neutral: 2, Z).
  int32_t (*OpPostKind)(const PostOpInstance& op) = nullptr;
  // The current move, and the move after it: false when there is none (neutral: none).
  bool (*CurrentMove)(struct PostMoveInfo& move) = nullptr;
  bool (*NextMove)(struct PostMoveInfo& move) = nullptr;
  // Writes the word of a rotary slot (0 to 2) at a state; force 0 only when its output changes
  // there (neutral: nothing). Called only for a slot that is rotary at the state.
  void (*OutputInterpRotary)(int32_t slot, int32_t state, int32_t force) = nullptr;
  // Makes a point of the working operation the probe position: stepper state 20 is the current
  // move's end placed so that the tool stands at the point (neutral: nothing).
  void (*SetProbeStepPoint)(double x, double y, double z) = nullptr;
};

// The geometry of the current move, in part units.
struct PostMoveInfo {
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
  bool isArc = false;
  double radius = 0.0;
  double sweepDeg = 0.0;         // the arc's sweep, degrees
  double centre[3] = {0, 0, 0};  // the arc's centre at its start's level
  double startAngleDeg = 0.0;    // direction at the start, 0 to 360
  double endAngleDeg = 0.0;      // direction at the end, 0 to 360
  // Directions at the start and at the end (a line's end minus its start, an arc's unit
  // tangent); zero when the move gives none.
  double startDir[3] = {0, 0, 0};
  double endDir[3] = {0, 0, 0};
};
void SetPostFlowHooks(const PostFlowHooks& hooks);
const PostFlowHooks& GetPostFlowHooks();

int32_t GetOpStepCode(const PostOpInstance& op);
namespace post_flow_services_detail {
// Whether the entering hook is the step states' own (EnterStepStateNow), which does nothing for
// the state entered already: the post enters the state it is in at nearly every word, and that
// case is told inline. Any other hook is called for every state.
extern bool enterSkipsEntered;
void EnterStepStateByHook(int32_t state);
}  // namespace post_flow_services_detail
inline void EnterStepState(int32_t state) {
  if (post_flow_services_detail::enterSkipsEntered && state == EnteredStepState()) return;
  post_flow_services_detail::EnterStepStateByHook(state);
}
int32_t GetCurStepStateID(int32_t which);
int32_t GetFeedStepCode(int32_t which);
double ComputeFeed(int32_t state, int32_t feedType);
void OutputInterpAxis(int32_t slot, int32_t state, int32_t force);
void OutputInterpRotary(int32_t slot, int32_t state, int32_t force);
void SetProbeStepPoint(double x, double y, double z);
bool AxisTracking();
int32_t CrcSideWanted();
int32_t OpPlane(const PostOpInstance& op);
bool ArcPlaneMirrored();
const Korvanex::PostEngine::LinearMovementCommands& ActiveModeCommands();
int32_t OpListStatus(const PostOpInstance& op);
int32_t CurrentMoveFeatureType(const char** markerName);
bool PostOptionSet(int32_t option);
void RestartOpLoop();
bool AdvanceToNextOp(bool inLoop);
void OpenRepeatLoop();
bool NextRepeatStep();
void BuildToolList(bool allTools);
bool NextToolInList();
int32_t ToolListCount();
int32_t ToolListTool();
double AxisValueAt(int32_t slot, int32_t state);
void OutputAxisVal(int32_t slot, int32_t state, double value, int32_t force, int32_t update);
void SetLastWrittenAxisValue(int32_t slot, double value);
void MarkAxisForOutput(int32_t slot);
void SetAxisSignReversed(int32_t slot, bool reversed);
bool CurrentMove(PostMoveInfo& move);
bool NextMove(PostMoveInfo& move);
int32_t OpPostKind(const PostOpInstance& op);

// A data field of an operation by name ("field" or "group:field"): a numeric field's value, any
// other field's text as a number. 0 until the operations' custom data descriptions exist.
double GetOpFieldValue(const std::string& name, const PostOpInstance& op);
