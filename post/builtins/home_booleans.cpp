#include "post/builtins/home_booleans.h"

#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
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
  std::vector<std::vector<std::string>> parkGroups;  // axis names by park group, from group 1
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

// ---- The park loop: one pass per park group of the flow's park location for event 14 ----
// The next move drives the group's axes alone.
void DriveParkGroup(size_t g) {
  ForcedAxesList& drive = ForcedAxes();
  drive.Clear();
  for (const std::string& name : H().parkGroups[g]) drive.Add(name);
  drive.on = true;
}
// Each pass writes a stepped piece from the machine as it stands (state 15) to itself.
void StepFromCurrentState() {
  CopyStepState(15, 19);
  CopyStepState(15, 20);
  InPointLoop = true;
}
void C_EachParkGroup() {
  HomeState& h = H();
  h.loopStepCounter = 0;
  ForcedAxes().Clear();
  h.parkGroups.clear();
  const FlowAxisSetID fas{GetStepState(15).axisSetIdName, PostCurrentFlow()};
  if (const CAutoParkInfo* info = the_machine_def.auto_park_loc(CAutoParkID{14, fas})) {
    CParkLoc loc;
    if (the_machine_def.find_park_loc(ParkLocID{info->park_loc, fas}, &loc) >= 0) {
      for (int i = 0; i < loc.n_axes(); ++i) {
        // Groups are numbered from 1; an axis outside any group takes no pass.
        const int32_t g = loc.axis_info(i).order0;
        if (g < 1) continue;
        if (h.parkGroups.size() < size_t(g)) h.parkGroups.resize(size_t(g));
        h.parkGroups[size_t(g - 1)].push_back(loc.axis_name(i).str());
      }
    }
  }
  StepFromCurrentState();
  h.parkGroupIndex = 0;
  if (!h.parkGroups.empty()) DriveParkGroup(0);
  PushLoopStart();
}
void C_NextParkGroup() {
  HomeState& h = H();
  ++h.parkGroupIndex;
  if (!PostLoopEnded && size_t(h.parkGroupIndex) < h.parkGroups.size()) {
    StepFromCurrentState();
    DriveParkGroup(size_t(h.parkGroupIndex));
    JumpToLoopStart();
    return;
  }
  PopLoopStart();
  h.parkGroups.clear();
  h.parkGroupIndex = -1;
  InPointLoop = false;
  ForcedAxes().Clear();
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
  SetCommandBuiltin(933, &C_EachParkGroup);
  SetCommandBuiltin(934, &C_NextParkGroup);
}
