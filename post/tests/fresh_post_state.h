// The post's process-wide state put back as a fresh process holds it, for the fixtures to call in
// their set-up (before they build their own state) and their tear-down: a posting run and the
// tests leave tables, flow state, step states, loaded records and installed hooks behind, and a
// test that meets them depends on which test ran before it. One list, so that a fixture cannot
// forget a piece another one resets. The post definition (PostFormPtr) is the fixture's own.
#pragma once

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/fast_tangent.h"
#include "post/builtins/feed_numbers.h"
#include "post/builtins/home_booleans.h"
#include "post/builtins/interp_axis_words.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/posting_switch_commands.h"
#include "post/builtins/sequence_booleans.h"
#include "post/builtins/setting_booleans.h"
#include "post/builtins/setting_commands.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/builtins/spline_commands.h"
#include "post/builtins/string_builtins.h"
#include "post/builtins/switch_commands.h"
#include "post/builtins/turning_cycle_commands.h"
#include "post/builtins/turret_commands.h"
#include "post/builtins/value_code_commands.h"
#include "post/engine/context_operators.h"
#include "post/engine/post_variables.h"
#include "post/flow/emulation/mp_data.h"
#include "post/flow/emulation/mp_positions.h"
#include "post/flow/feed_output.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_hole_cycle.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_saved_steps.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_tool_list.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/interp/destinations.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/work_offsets.h"
#include "post/run/event_jumps.h"
#include "post/run/modal_feed.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_mode_queries.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/post_texts.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/run/pre_load.h"
#include "post/run/program_setup.h"

namespace posttest {

inline void ResetPostToFreshState() {
  ClearCallStack();
  ClearStringDestinations();
  ResetPostingRunState();
  PostRun() = PostRunValues{};
  bLogicSense = false;
  // What the built-ins keep between records.
  ResetBuiltinState();
  ResetCodeOutputState();
  ResetDrillCycleState();
  ResetFastTangentSettings();
  ResetFeedNumberState();
  ResetAxisSignSwitches();
  ResetLineEndState();
  ClearNumberFormats();
  ResetOutputModeCommandState();
  ResetPostSwitchState();
  ResetSequenceBooleanState();
  ClearTextOpKeywords();
  ResetMoveSplitState();
  ResetSpindleCrcState();
  ResetPostSplineState();
  ResetStringBuiltinState();
  ResetSwitchCommandState();
  ResetTurningCycleState();
  ResetTurretCommandState();
  ResetValueCodeState();
  ClearContextOperatorNotices();
  ClearPostVariables();
  // The operation flow, its loops and the stepper states.
  ResetPostFlowState();
  PostOpRecords().clear();
  ClearPreLoadState();
  ClearFlowOpLists();
  PostPrevOpMemory() = PrevOpMemory{};
  ClearHoleCycle();
  ResetPostOpQueries();
  ClearPostLoopState();
  ClearSavedSteps();
  ClearStepStates();
  ClearPostToolList();
  ClearToolpathIteratorState();
  ResetFeedOutput();
  ModalFeedClear(PostModalFeed());
  ResetMachiningPlaneCache();
  ClearHoleState();
  ResetEventJumpState();
  ReleaseStepLoops();
  forceUseStepLoops = false;
  ClearPostCallBacks();
  ClearPostTexts();
  // The multi-part emulation's operation records and position loop.
  for (auto& r : Korvanex::MultiPart::OpRecords()) r = Korvanex::MultiPart::MpOpRecord{};
  Korvanex::MultiPart::ResetLoopState();
  // The axis output.
  ClearPresetShifts();
  AxisWFOShifts().clear();
  RepeatShift() = {0, 0, 0};
  ResetAxisMirrorFlags();
  ResetAxisWordState();
  CurrentMachineAxisValues().clear();
  ResetPlaneState();
  ClearWFOTables();
  PostKinematicTree().SetRoot(nullptr);
  PostInterpolationSet().Reset();
  ResetPostAxisOutputState();
  // The run's iterators and the hooks a run installs; a fresh process has none.
  ReleasePostIterators();
  PostLeavingOp() = OpInstID{};
  PostEnteringOp() = OpInstID{};
  SetPostFlowHooks(PostFlowHooks{});
  SetStepperPostServices(StepperPostServices{});
}

}  // namespace posttest
