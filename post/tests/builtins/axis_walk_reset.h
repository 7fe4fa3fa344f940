// What a test of the rotary and axis numbers leaves behind in the post's walk state, put back
// as a fresh run finds it: one list, so a fixture cannot forget a piece another one resets.
#pragma once

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/spline_commands.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/run/program_setup.h"

namespace posttest {

inline void ResetAxisWalkState() {
  PlaneState().spindleCAxisMode = false;
  PostOutput().stateBefore = true;
  InPointLoop = false;
  ResetPostSplineState();
  BuiltinState() = PostBuiltinState{};
  PostOpActive = false;
  PostOpDone = false;
  PostOpRecords().clear();
  ClearStepStates();
  PostKinematicTree().SetRoot(nullptr);
  ResetAxisWordState();
  ClearPresetShifts();
  ResetPostAxisOutputState();
  ResetOutputModeCommandState();
  SetPostFlowHooks(PostFlowHooks{});
  ResetPostFlowState();
  ResetCodeOutputState();
  PostSettings.reset();
  PostRun() = PostRunValues{};
}

}  // namespace posttest
