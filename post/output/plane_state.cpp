/*
 * Keeps the plane, the arc direction and the spindle C-axis mode in step with the stepper states
 * and the post's iterator. A plane change drops the cached states, places the iterator again when
 * it stands in the operation loop, and stores the new plane number last. The arc and label queries
 * read this state together with the output mode and the interpolation set of the current
 * operation.
 */
#include "post/output/plane_state.h"

#include "geometry/machine_def_seam.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/step_booleans.h"
#include "post/definition/post_lookups.h"
#include "post/definition/post_tables.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

namespace PE = Korvanex::PostEngine;

PlaneOutputState& PlaneState() {
  static PlaneOutputState s;
  return s;
}

void ResetPlaneState() {
  PlaneState() = PlaneOutputState{};
  PostOutput().stateBefore = true;
}

int32_t CurrentPlane() { return CodeState().CurrentPlane; }

void SetPlane(int32_t plane) {
  // Setting the plane already in force must stay free of effects: going on would drop the cached
  // states and move the iterator.
  if (plane == CodeState().CurrentPlane) return;
  ResetLoopStepStates();
  for (int32_t s : {3, 32, 33}) ResetStepState(s);
  // Before the operation loop the iterator stands on no operation: nothing to place again.
  if (!PostOpActive) {
    CodeState().CurrentPlane = plane;
    return;
  }
  // After the last operation the position is the end of the leaving retract, since there is no
  // operation start left to stand at.
  const FlowPos p = PostOpDone ? LeavingRetractEndPos() : EnteringOpStartPos();
  FlowPos none;  // the empty position: flow 0, no operations, every index 0
  none.OpCounter = 0;
  none.FeatState = 0;
  // A position the post stands at (one after the empty position) is placed again.
  if (FlowPosBefore(none, p)) {
    if (PostLoopKind == 6) ThrowPostException("Post Error: Changing plane in path feat loop not supported");
    // Loop kind 7 skips the placing and just takes the new plane.
    if (PostLoopKind != 7) {
      ReleaseToolpathIterator();
      GoToPosEvent(EnteringApproachStartPos(), EnteringApproachEndPos());
      if (PostLoopKind != 0) {
        FlowPos limit = EnteringOpStartPos();
        // The largest int32 index keeps the limit from falling short of a feature at the
        // operation's start.
        limit.FeatIndex = 2147483647;
        GoToPosEvent(EnteringOpStartPos(), limit);
      }
    }
  }
  // Stored last, so a refused change in a path feature loop leaves the old plane, although the
  // cached states are gone by then.
  CodeState().CurrentPlane = plane;
}

bool LegacyArcReversal(int32_t plane) {
  const auto& def = PE::PostFormPtr();
  const auto& flags = PlaneState().legacyArcReversal;
  // With the lathe option on, the XZ flag serves all planes. Otherwise a plane number that is
  // neither 2 nor 3 takes the XY flag.
  if (plane == 2 || (PostRun().lathePart && def && def->formInfo.onlyUseXZArcReversalForLathe)) return flags[1];
  if (plane == 3) return flags[2];
  return flags[0];
}

bool ArcReversed() {
  const int32_t p = GetMachiningPlane();
  const bool positive = IsMachiningPlanePositive();
  bool r = false;
  if (PostOpActive) r = PostOutputMode().ArcReversal(p, GetStepStateForOp(GetPostCurOp()));
  // The legacy flag flips the output mode's answer, and a negative plane flips the result again.
  // With r true and the flag false, a positive plane gives true and a negative one false.
  return (r != LegacyArcReversal(p)) == positive;
}

bool IsRapidFeature(int32_t state) {
  const CFeature& f = GetStepState(state).feat.feature;
  switch (f.type) {
    case kFeatRapid:
    case kFeatRapidABC:
    case kFeatRapidIJK:
    case kFeatAxisMove:
      return true;
    case kFeatMarker:
      return f.is_marker("MRK.PI.InterOp Op End") || f.is_marker("MRK.PI.InterOp Op Start");
    case kFeatCTool:
      return PostAllowsCustomFeats();
    default:
      return false;
  }
}

bool IsRapidMotion() { return CodeState().MotionMode == 1; }

std::string CAxisLabel() {
  const auto& def = PE::PostFormPtr();
  if (PlaneState().spindleCAxisMode) return def ? def->formInfo.polarFormat.angleLab : std::string();
  const int32_t s = PostOpActive ? GetStepStateForOp(GetPostCurOp()) : 15;
  // Within an operation this test keeps RotaryOutputAt from raising on an empty slot, so a machine
  // without a C axis gives an empty label.
  if (!PostInterpolationSet().CheckRotary(2, s)) return {};
  return AxisOutputLabel(*RotaryOutputAt(2, GetStepStateForOp(GetPostCurOp())));
}

bool CAxisLabelNegates() {
  const std::string label = CAxisLabel();
  // No label, or a label without a format, counts as not negated.
  if (label.empty()) return false;
  const PE::FormatPtr f = PE::GetLabelFormat(label, PostOutputIsMetric());
  return f && f->negate;
}

void SetSpindleCAxisMode(bool before) {
  PlaneState().spindleCAxisMode = true;
  PostOutput().stateBefore = before;
}
// Leaves stateBefore as the last command set it.
void ClearSpindleCAxisMode() { PlaneState().spindleCAxisMode = false; }

namespace {
void C_SpindleCAxisModeAfter() { SetSpindleCAxisMode(false); }
void C_SpindleCAxisModeBefore() { SetSpindleCAxisMode(true); }
}  // namespace

void RegisterPlaneStateBuiltins() {
  SetCommandBuiltin(473, &C_SpindleCAxisModeAfter);
  SetCommandBuiltin(474, &C_SpindleCAxisModeBefore);
}
