#include "post/run/event_jumps.h"

#include <cmath>

#include "machine/progitr/post_itr_data.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/sequence_booleans.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/repeat_data.h"
#include "post/run/post_exception.h"
#include "post/run/post_mode_queries.h"

namespace {

struct EventJumpState {
  bool cannedPathDone = false;
  bool toolpathEnd = false;
  bool stepTaken = false;
  // The operation instance and the position of the element the last step stood on.
  bool hasLast = false;
  OpInstID lastOp{0, 1};
  FlowPos lastKey;
};
EventJumpState& J() {
  static EventJumpState s;
  return s;
}

bool SameInstance(const OpInstID& a, const OpInstID& b) { return a.op == b.op && a.inst == b.inst; }

// The window moves one element: the iterator of the walk when there is one, else the main
// iterator's next event.
bool AdvanceWindow() { return HasToolpathIterator() ? ToolpathIteratorStep() : NextFeatureStep({}); }

}  // namespace

void UpdateRepeatTracking() { UpdateRepeatTracking(GetStepState(17).feat.feature, IsStepperEvent("ToolpathEnd")); }

bool StepToNextElement() {
  EventJumpState& j = J();
  j.stepTaken = true;
  PopPendingRepeat();
  if (InCannedPathWalk() || (HasToolpathIterator() && ToolpathIteratorWalksCannedPath())) {
    if (!AdvanceWindow()) {
      j.cannedPathDone = true;
      return false;
    }
  } else {
    j.cannedPathDone = false;
    if (!AdvanceWindow()) {
      j.toolpathEnd = true;
      return false;
    }
  }
  j.toolpathEnd = false;
  const int32_t state = GetCurStepStateID(false, true);
  EnterStepStateNow(state);
  const AxisStateRecord& cur = GetStepState(state);
  const bool opChanged = j.hasLast && !SameInstance(cur.op, j.lastOp);
  if (opChanged) {
    ClearHoleState();
    ClearRepeats();
  }
  // Another element position makes the flow's state of the toolpath position stale.
  if (opChanged || !j.hasLast || !SameFlowPos(cur.position, j.lastKey)) ResetStepState(28);
  j.hasLast = true;
  j.lastOp = cur.op;
  j.lastKey = cur.position;
  UpdateRepeatTracking();
  return true;
}

bool JumpToNamedEvent(const std::string& name) {
  while (!IsStepperEvent(name))
    if (!StepToNextElement()) return false;
  return true;
}

void JumpToToolpathEnd() {
  J().cannedPathDone = false;
  while (!IsStepperEvent("ToolpathEnd"))
    if (!StepToNextElement()) return;
}

void JumpToRepeatEnd() {
  const std::string name = CurrentRepeatName();
  if (name.empty()) return;
  // The stepping style holds for the jump only: the guard releases it on every way out.
  ScopedForcedStepLoops stepping;
  const auto atEnd = [&name] { return IsStepperEvent("RepeatEnd") && CurrentRepeatName() == name; };
  while (!atEnd()) {
    const bool stepped = StepToNextElement();
    if (atEnd()) break;
    if (!stepped || IsStepperEvent("ToolpathEnd")) ThrowPostException("Toolpath end got when jumping to end of " + name);
  }
}

int32_t GetStepOffset() { return StepOffset; }
void SetStepOffset(int32_t offset) { StepOffset = offset; }

void ConsumeStepOffset() {
  if (StepOffset == 0) return;
  StepOffset = 0;
  EnterStepStateNow(GetCurStepStateID(false, true));
}

void ClearHoleState() {
  ClearHoleStartSeen();
  DrillState().LastRLevel = -9999999999.0;
}

bool IsCannedPathDone() { return J().cannedPathDone; }
bool AtToolpathEndFlag() { return J().toolpathEnd; }
bool TakeStepFlag() {
  const bool taken = J().stepTaken;
  J().stepTaken = false;
  return taken;
}
bool ValuesDiffer(double a, double b) { return std::fabs(a - b) > 0.00005; }

EventJumpFlags GetEventJumpFlags() {
  const HoleStartFlags hole = GetHoleStartFlags();
  return EventJumpFlags{hole.seen, hole.seenBefore, RepeatPopPending(), J().cannedPathDone};
}

void SetEventJumpFlags(const EventJumpFlags& flags) {
  SetHoleStartFlags(HoleStartFlags{flags.holeStartSeen, flags.holeStartSeenBefore});
  SetRepeatPopPending(flags.repeatPopPending);
  J().cannedPathDone = flags.cannedPathDone;
}

void ResetEventJumpState() { J() = EventJumpState{}; }
