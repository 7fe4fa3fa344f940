#include "post/builtins/home_booleans.h"

#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"

namespace {

struct HomeState {
  AxisStateRecord home;
  int32_t homeCounter = 0;     // how often a home record was taken since the loop started
  int16_t loopStepCounter = 0;  // boolean 471 answered true in this loop
  int32_t parkGroupIndex = -1;
};
HomeState& H() {
  static HomeState h;
  return h;
}

int32_t EndState() { return GetCurStepStateID(false, true); }

// A linear slot's output at state a differs from its output at b's axis values (only an axis
// the move of a involves).
bool AnyLinearDiffers(int32_t a, int32_t b) {
  for (int32_t i = 0; i < 3; ++i)
    if (LinearAxisMoves(i, a, b)) return true;
  return false;
}

// Inside a legacy loop: the current move ends where the walk first left home (the end state
// that first took a linear axis away from state 0's values becomes the home record). Outside
// legacy loops: the park loop stands on its first group.
bool B_RapidToHomeNeeded() {
  if (PostLoopKind == 0) return H().parkGroupIndex == 0;
  const int32_t end = EndState();
  if (H().homeCounter < 1 && AnyLinearDiffers(end, 0)) {
    H().home = GetStepState(end);
    ++H().homeCounter;
  }
  return H().homeCounter > 0 && SameFlowPos(GetStepState(end).position, H().home.position);
}

// The state moves an axis from where the machine stands: answered true once per loop, and never
// after the loop has taken a home record. Tool-control, nothing and marker steps move nothing
// unless a stepped piece is being written.
bool B_AxisMovesThisState() {
  const int32_t end = EndState();
  const int32_t type = GetStepState(end).feat.feature.type;
  if (!InPointLoop && (type == kFeatCTool || type == kFeatNothing || type == kFeatMarker)) return false;
  if (H().loopStepCounter != 0 || H().homeCounter > 0) return false;
  CPostInterpolationSet& set = PostInterpolationSet();
  bool moves = false;
  for (int32_t i = 0; i < 3 && !moves; ++i) moves = set.CheckLinear(i, end) && OutputMoves(set.GetLinear(i), end, true);
  for (int32_t i = 0; i < 3 && !moves; ++i) moves = set.CheckRotary(i, end) && OutputMoves(set.GetRotary(i), end, true);
  if (moves) H().loopStepCounter = 1;
  return moves;
}

}  // namespace

int32_t& PostParkGroupIndex() { return H().parkGroupIndex; }

void ResetStepLoopCounters() {
  H().loopStepCounter = 0;
  H().homeCounter = 0;
}

void ResetHomeBooleanState() { H() = HomeState{}; }

void RegisterHomeBooleanBuiltins() {
  SetBooleanBuiltin(338, &B_RapidToHomeNeeded);
  SetBooleanBuiltin(471, &B_AxisMovesThisState);
}
