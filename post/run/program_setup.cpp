/*
 * Brings the posting state to its starting values in two stages, both writing to the object
 * PostRun returns. SetUpAfterLoading installs the hooks and clears the flow, axis, arc and
 * tool-list states. InitProg then sets what the post program works with: numbering, long-hand
 * repeats, switches, tolerances and fresh iterators. Both need a loaded definition, while missing
 * settings are replaced by defaults. InitProg has to come second, because it overwrites values of
 * the first stage, such as the letter-case switch and the move kind.
 */
#include "post/run/program_setup.h"

#include <cmath>

#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/interp_axis_words.h"
#include "post/builtins/posting_switch_commands.h"
#include "post/builtins/setting_commands.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/axis_value_commands.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/fast_tangent.h"
#include "post/builtins/feed_numbers.h"
#include "post/builtins/line_end.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/spline_commands.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/sequence_booleans.h"
#include "post/builtins/setting_booleans.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/builtins/string_builtins.h"
#include "post/builtins/switch_commands.h"
#include "post/builtins/turret_commands.h"
#include "post/builtins/value_code_commands.h"
#include "post/builtins/turning_cycle_commands.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_saved_steps.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/arc_words.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_op_conditions.h"
#include "post/output/axis_value_queries.h"
#include "post/output/plane_state.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_tool_list.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/context_operators.h"
#include "post/engine/post_variables.h"
#include "post/interp/post_frames.h"
#include "post/output/post_output.h"
#include "post/run/post_run_objects.h"
#include "post/run/post_run_services.h"
#include "post/run/definition_lookups.h"
#include "post/run/modal_feed.h"
#include "post/run/posting_run.h"
#include "post/flow/post_op_queries.h"
#include "post/run/event_jumps.h"
#include "post/run/post_mode_queries.h"

using namespace Korvanex::PostEngine;

namespace program_setup_detail {
KV_CONSTINIT_STRINGS PostRunValues runValues;
}

namespace {

constexpr double kMMPerInch = 25.4;

// Stops at the first 0, so codes 13, 10, 0, 65 give a carriage return and a line feed and the 65
// is not reached. An empty list gives an empty text.
std::string LineEndOf(const std::vector<int16_t>& codes) {
  std::string text;
  for (int16_t c : codes) {
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

}  // namespace

// A definition without allowInchMetricCombo gives false whatever the settings ask for, and so does
// a run without settings.
bool PostOutputIsMetric() {
  const auto& def = PostFormPtr();
  return def && def->formInfo.allowInchMetricCombo && PostSettings && PostSettings->OutputInMetric;
}

// The factor takes part units to output units: 2.0 in an inch part posted in metric becomes 50.8,
// and 50.8 in a metric part posted in inches becomes 2.0.
void SetUnitFactor() {
  auto& run = PostRun();
  // Set before the early return, so a definition that cannot switch units posts in the part's own.
  run.unitFactor = 1.0;
  const auto& def = PostFormPtr();
  if (!def || !def->formInfo.allowInchMetricCombo) return;
  const bool outMetric = PostOutputIsMetric();
  const bool partInches = PartUnitsInches();
  if (partInches && outMetric) run.unitFactor = kMMPerInch;
  else if (!partInches && !outMetric) run.unitFactor = 1.0 / kMMPerInch;
}

void SetUpAfterLoading() {
  auto& run = PostRun();
  const PostProcessor& def = *PostFormPtr();
  run.lathePart = LathePart();
  run.endOfBlock = LineEndOf(def.formInfo.aiLineTerm);
  run.qadStop = def.formInfo.arcFormat.qadStop;
  ClearFormattedRecordFormats();
  StartRootSegment();
  // Every run, the repeated one included, starts its legacy tests from the process's value.
  bLogicSense = false;
  ResetPostFlowState();
  // The operation loop's built-ins walk the flows through the operation cursor.
  InstallPostOpCursorHooks();
  // A tool left over from an earlier run would otherwise enter the first lathe-mode comparison.
  PostPrevOpMemory() = PrevOpMemory{};
  ResetPostOpQueries();
  InstallStepStateHooks();
  InstallPostResetModeHooks();
  ClearStepStates();
  InstallRepeatLoopHooks();
  ClearPostLoopState();
  InstallToolListHooks();
  ClearPostToolList();
  InstallAxisWordHooks();
  ResetAxisWordState();
  InstallFeedOutputHooks();
  ResetFeedOutput();
  InstallArcWordHooks();
  ResetArcMemory(-kArcWordForgotten);
  ResetPlaneState();
  PostToolChangeGrouping().clear();
  ClearToolpathIteratorState();
  ResetLineEndState();
  // Lines written before the program is set up (the error comments) keep their letter case.
  LineEnd().keepLetterCase = true;
  ClearNumberFormats();
  // Ends a capture an earlier run left on and drops its text.
  PostFiles().capture = false;
  PostFiles().capturedLine.clear();
  run.lathePart = LathePart();
  run.maxSpindleSpeed = 0;
  PostStatus& s = run.status;
  // The settings hold 64 bits and the status 32, so program numbers up to 2147483647 come through
  // unchanged.
  s.programNumber = PostSettings ? static_cast<int32_t>(PostSettings->StartingProgramNumber) : 0;
  s.moveKind = 1;
  s.machineKind = run.lathePart ? 2 : 1;
  s.last = -1;
  // The running counter; InitProg keeps the start value apart in startingSequenceNumber.
  run.sequenceNumber = PostSettings ? PostSettings->StartingSequenceNumber : 0;
  ResetPostAxisOutputState();
  const ArcFormat& arc = def.formInfo.arcFormat;
  run.arcCentreLabels[0] = {arc.XCntrLab, arc.YCntrLab, arc.ZCntrLab};
  run.arcCentreLabels[1] = run.arcCentreLabels[0];
  // On a lathe part the third set swaps its last two labels: I, J, K for X, Y, Z become I, K, J.
  run.arcCentreLabels[2] = run.lathePart ? std::array<std::string, 3>{arc.XCntrLab, arc.ZCntrLab, arc.YCntrLab}
                                         : run.arcCentreLabels[0];
}

void InitProg() {
  auto& run = PostRun();
  const PostProcessor& def = *PostFormPtr();
  // Without settings the run minimizes line numbers, starts and steps them at 0 and writes no
  // repeats long-hand on its own account.
  const bool valid = PostSettings != nullptr;
  run.sequenceCeiling = 2000000;
  run.minimizeLineNumbers = valid ? PostSettings->MinimizeLineNumbers : true;
  run.startingSequenceNumber = valid ? PostSettings->StartingSequenceNumber : 0;
  run.sequenceIncrement = valid ? PostSettings->SequenceIncrement : 0;
  run.forcedFeedRateType = 0;
  // Repeats written out in full: the settings' long-hand mode, then the definition's refusals
  // of sub-programs.
  run.longhandZLevel = run.longhandPattern = run.longhandRotary = false;
  const int32_t mode = valid ? PostSettings->LonghandMode : 0;
  if (mode == 1 || mode == 2) run.longhandZLevel = true;
  if (mode == 2) run.longhandPattern = true;
  // The definition can only add long-hand output, never take it back: mode 1 with noPaternSubs
  // writes Z levels and patterns in full, and rotary repeats only if noRotaryRepeats is set too.
  if (def.formInfo.noRotaryRepeats) run.longhandRotary = true;
  if (def.formInfo.noPaternSubs) run.longhandPattern = true;
  if (def.formInfo.noZRepSubs) run.longhandZLevel = true;
  run.commentOpen = def.formInfo.comments.openLab;
  run.commentClose = def.formInfo.comments.closeLab;
  run.sequenceLabel = def.formInfo.sequenceLabel;
  // Ends the exception SetUpAfterLoading made for lines written before this point.
  LineEnd().keepLetterCase = false;
  ModalFeedClear(PostModalFeed());
  ClearPostingFlags();
  // The post program's flags, numbers and maps start empty, and splines become lines until
  // the program asks for them.
  ClearPostVariables();
  ClearContextOperatorNotices();
  ResetSwitchCommandState();
  ResetStringBuiltinState();
  ResetSpindleCrcState();
  ResetValueCodeState();
  ResetTurningCycleState();
  ResetTurretCommandState();
  ResetOutputModeCommandState();
  ResetPostSplineState();
  ClearTextOpKeywords();
  ResetFastTangentSettings();
  ResetCodeOutputState();
  ResetDrillCycleState();
  ResetFeedNumberState();
  // The switches of the 801-900 group.
  ResetPostSwitchState();
  ResetAxisSignSwitches();
  ResetMoveSplitState();
  StateAxisValues() = false;
  ResetSequenceBooleanState();
  // No walk step taken yet, no hole started, and no stepping style left forced by a jump.
  ResetEventJumpState();
  ClearHoleState();
  ReleaseStepLoops();
  // 0.001 inch is 0.0254 mm, so both kinds of part get nearly the same step.
  CodeState().StepValue = PartUnitsInches() ? 0.001 : 0.025;
  SetOutputFeedRateType(0);
  ClearDrillCycleSetName();
  const bool legacyModes = UseLegacyModeCommands();
  // False only for a lathe part whose post uses the legacy mode commands.
  run.modeCommandsFlag = !(run.lathePart && legacyModes);
  SetUnitFactor();
  run.currentFlow = 1;
  run.flowMarker = -1;
  run.flowCount = the_machine_def.flows();
  run.syncStart = def.formInfo.Syncs.StartSyncNumber;
  run.syncEnd = def.formInfo.Syncs.EndSyncNumber;
  run.syncIncrement = def.formInfo.Syncs.SyncIncrement;
  // The loader refuses a definition without a mill spindle.
  run.maxSpindleSpeed = def.millSpindles.empty() ? 0 : static_cast<int32_t>(std::trunc(def.millSpindles.front().maxRPM));
  run.samePlaceDistance = 4.0;
  run.valueLimit = 9999.0;
  // The preference works the other way round: flag 18 at 0 turns the filter on.
  run.controlFilter = LoadCommentPrefs().flags[18] == 0;
  PostStatus& s = run.status;
  s.moveKind = 6;
  s.rememberedPositions.fill(-999999.0);
  s.rememberedHole = -9999999999.0;
  // Chosen by the part's units, not the output's: an inch part posted in metric still gets 0.001
  // and 0.1. The metric values are rounded, not exact conversions.
  if (PartUnitsInches()) {
    run.smallTolerance = 0.001;
    run.largeTolerance = 0.1;
  } else {
    run.smallTolerance = 0.025;
    run.largeTolerance = 3.0;
  }
  // Unlike modeCommandsFlag this ignores the kind of part: a mill part with legacy modes gets 0
  // here while that flag stays true.
  run.legacyOutputMode = legacyModes ? 0 : 6;
  // Equals 360 minus 1/2048, which binary floating point holds exactly, so a full turn lies above
  // the limit.
  run.angleLimit = 359.99951171875;
  s.secondProgramNumber = valid ? static_cast<int32_t>(PostSettings->StartingProgramNumber) : 0;
  run.decimalComma = false;
  // No fast feed until the post sets one; the feed limit is the built-ins' start value.
  PostItrFeeds() = PostItrFeedValues{};
  // A fresh posting iterator, and from it the post's kinematic tree (the output mode is reset).
  InitPostIterators();
  // Done after the iterators are renewed, so no step saved on the earlier ones is left.
  ClearSavedSteps();
}
