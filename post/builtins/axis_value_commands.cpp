#include "post/builtins/axis_value_commands.h"

#include <cmath>

#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "geometry/plane_geom.h"
#include "platform/vecmat.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/shift_numbers.h"
#include "post/engine/format_output.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

namespace {

constexpr int32_t kX = 0, kY = 1, kZ = 2;
constexpr int32_t kSlots[] = {kX, kY, kZ};

bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
// The loop has moved on to the next operation while the program still works on the one it left.
bool LooksAhead() { return Same(CurWhichOp(), PrevGlobalOp()); }
int32_t LoopReferenceState() { return LooksAhead() ? 33 : 26; }
int32_t EndState() { return GetCurStepStateID(0); }

void Write(AxisVal v, int32_t force, bool record) {
  if (v.info) OutputAxisWord(v, force, record);
}
// A value taken in internal form and written as it stands: the conversions count as done.
AxisVal& AsConverted(AxisVal& v, bool diameterAndScale = true) {
  AxisValFlags::Assign(v.provenance.flags.applied, kAxisUnits, true);
  AxisValFlags::Assign(v.provenance.flags.applied, kAxisOffset, true);
  if (diameterAndScale) {
    AxisValFlags::Assign(v.provenance.flags.applied, kAxisDiameter, true);
    AxisValFlags::Assign(v.provenance.flags.applied, kAxisScale, true);
  }
  return v;
}
int32_t PartsLessOne() { return PostMultiPartCount() - 1; }
int32_t CutsLessOne() {
  const int16_t op = CurGlobalOp().op;
  return (op > 0 ? GetOpNumCuts(op) : 1) - 1;
}
bool PostableLatheNotUtility(int16_t op) { return IsPostableLatheOp(op) && !IsLUtilityOp(op); }

// ---- Depth, start and operation change ----
template <int32_t Force>
void C_DepthAxis() {
  if (DrillState().DrillFromClearancePlane1) {
    Write(FeatureSurfaceLevelValue(), Force, true);
    return;
  }
  if (!StateAxisValues()) {
    OutputInterpAxis(kZ, LooksAhead() ? 11 : 27, Force);
    return;
  }
  Write(DepthAxisPosition(), Force, true);
}
// The working operation's start: its retract state, or the reference level of a standard mill
// drilling operation.
template <int32_t Slot, int32_t Force>
void C_AtStart() { Write(RetractLevelValue(Slot), Force, true); }
template <int32_t Force>
void C_ZFromOpChange() { Write(MakeNextAxisVal(kZ), Force, true); }
void C_Number391AxisValue() { Write(FeatureSurfaceLevelValue(), 0, true); }
void C_Number140AxisValue() { Write(RetractPositionValue(), 1, true); }

// ---- Tool change and the loop's reference state ----
void C_ToolChangePositionForced() {
  OutputInterpAxis(kX, 28, 1);
  OutputInterpAxis(PostableLatheNotUtility(CurWhichOp().op) ? kZ : kY, 28, 1);
}
void C_ToolChangePosition() {
  OutputInterpAxis(kX, 28, 0);
  OutputInterpAxis(PostRun().lathePart ? kZ : kY, 28, 0);
}
void C_AxisAtToolChangeForced() {
  const PostOpInstance& w = CurWhichOp();
  OutputInterpAxis(IsPostableLatheOp(w.op) ? kY : OpPostKind(w), 28, 1);
}
template <int32_t Slot, int32_t Force>
void C_AtLoopState() { OutputInterpAxis(Slot, LoopReferenceState(), Force); }
template <int32_t Slot, int32_t Force>
void C_AtInitialPos() { OutputInterpAxis(Slot, 28, Force); }

// ---- Pass shifts ----
void C_StepDeltaPlusPosition() {
  for (int32_t s : kSlots) Write(MakeAxisVal(s, EndState()) + PassShift(s), 1, false);
}
void C_RepeatedStepEnd() {
  for (int32_t s : kSlots) Write(MakeAxisVal(s, EndState()) + PassShift(s) * CutsLessOne(), 1, true);
}
void C_StepDelta() {
  for (int32_t s : kSlots) Write(PassShift(s), 1, false);
}
void C_StepDeltaTimesCuts() {
  for (int32_t s : kSlots) Write(PassShift(s) * CutsLessOne(), 1, false);
}
void C_OutputUnshiftedPass() {
  for (int32_t s : kSlots) {
    const AxisVal shift = PassShift(s);
    Write(MakeAxisVal(s, shift.provenance.stateID) - shift, 0, false);
  }
}
void C_OutputLastPassStart() {
  for (int32_t s : kSlots) {
    AxisVal shift = PassShift(s);
    const AxisVal at = MakeAxisVal(s, shift.provenance.stateID);
    shift.ToOutputTerms();
    AxisVal v = at;
    if (v.info) {
      v.ToOutputTerms();
      v.value += shift.value * CutsLessOne();
    }
    Write(v, 0, true);
  }
}

// ---- Multi-part repeat offsets ----
// The raw position of a slot at the end of the previous operation shifted by k repeat offsets.
AxisVal RawAtState11(int32_t slot, double offsets) {
  AxisVal v = MakeAxisVal(slot, 11);
  if (!v.info) return v;
  v.value += offsets * PostRepeatOffset(slot);
  return AsConverted(v);
}
void C_PositionMinusRepeatOffset() {
  for (int32_t s : kSlots) Write(RawAtState11(s, -1.0), 1, false);
}
void C_PositionAtLastRepeat() {
  for (int32_t s : kSlots) Write(RawAtState11(s, PartsLessOne()), 1, true);
}
void C_RepeatOffset() {
  for (int32_t s : kSlots) Write(RepeatOffsetAxisVal(s), 1, false);
}
void C_RepeatOffsetTotal() {
  for (int32_t s : kSlots) Write(RepeatOffsetAxisVal(s) * PartsLessOne(), 1, false);
}
void C_OutputRepeatOffset() {
  PlaceStepStateAtPoint(TPt3d{PostRepeatOffset(0), PostRepeatOffset(1), PostRepeatOffset(2)}, 22);
  for (int32_t s : kSlots) OutputInterpAxis(s, 22, 1);
}
void C_OutputPassShift() {
  for (int32_t s : kSlots) Write(PassShift(s), 1, false);
}
// The start of the global operation before any repeat offset, for the axes with an offset.
AxisVal UnshiftedStart(int32_t slot) {
  const PostOpInstance& g = CurGlobalOp();
  AxisVal v = MakeAxisVal(slot, GetOpContextStep(OpInstID{g.op, g.inst}));
  if (!v.info) return v;
  v.value -= PostRepeatOffset(slot);
  return AsConverted(v);
}
bool HasRepeatOffset(int32_t slot) { return std::fabs(PostRepeatOffset(slot)) > LIN_TOL; }
void C_OutputUnshiftedStart() {
  for (int32_t s : kSlots)
    if (HasRepeatOffset(s)) Write(UnshiftedStart(s), 0, false);
}
void C_OutputLastPartStart() {
  FlushPendingOutputs();
  for (int32_t s : kSlots) {
    if (!HasRepeatOffset(s)) continue;
    AxisVal v = UnshiftedStart(s);
    if (!v.info) continue;
    const double offset = Korvanex::PostEngine::RoundToFormat(PostRepeatOffset(s), AxisOutputFormat(*v.info));
    v.value += offset * PartsLessOne();
    Write(v, 0, true);
  }
}

// ---- Tracking and recorded positions ----
void C_AxisTrackingOn() { OutputTrackingOn() = true; }
void C_AxisTrackingOff() {
  ResetTracking();
  OutputTrackingOn() = false;
}
// The axis values of the stepper states come from the output mode's state from now on; for the
// next record the outputs are built afresh in the operation's start frame (the one-shot request
// the record loop drops after that record).
void C_UseStateAxisValues() {
  BuiltinState().reselectAxisSet = true;
  SetStartFrameFlag(true);
  StateAxisValues() = true;
}
// Records a slot's value at a state as its last written value, without writing it.
void RecordAt(int32_t slot, int32_t state) {
  if (PostInterpolationSet().CheckLinear(slot, state)) SetLastWrittenAxisValue(slot, MakeAxisVal(slot, state).value);
}
void C_RecordXYAtState9() {
  if (!AxisTracking()) return;
  for (int32_t s : {kX, kY}) RecordAt(s, 9);
}
void C_RecordZAtState9() {
  if (AxisTracking()) RecordAt(kZ, 9);
}
// With the state axis values the restart state itself; otherwise, with tracking, the restart
// state advanced by the current move's travel along the slot (its end less its start), which is
// where the machine stands once the move has run from the restart position.
void RecordStepAt(int32_t slot) {
  const int32_t end = GetCurStepStateID(0), start = GetCurStepStateID(1);
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(slot, 9)) return;
  const double restart = MakeAxisVal(slot, 9).value;
  if (!set.CheckLinear(slot, end) || !set.CheckLinear(slot, start)) return;
  const double travel = MakeAxisVal(slot, end).value - MakeAxisVal(slot, start).value;
  SetLastWrittenAxisValue(slot, restart + travel);
}
void C_RecordXYStep() {
  if (StateAxisValues()) {
    C_RecordXYAtState9();
    return;
  }
  if (!AxisTracking()) return;
  for (int32_t s : {kX, kY}) RecordStepAt(s);
}
void C_RecordZStep() {
  if (StateAxisValues()) {
    C_RecordZAtState9();
    return;
  }
  if (AxisTracking()) RecordStepAt(kZ);
}
void C_RecordXYZeroAtToolChange() {
  if (!AxisTracking()) return;
  CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t s : {kX, kY}) {
    if (!set.CheckLinear(s, 28)) continue;
    AxisVal zero(0.0, set.GetLinear(s));
    zero.provenance.stateID = 28;
    RememberAxisOutput(AsConverted(zero, false));
  }
}
// A mill operation on a turning part whose tool stands radial (no Z part in its tool axis).
bool RadialMillOnLathePart(const PostOpInstance& op) {
  if (!PostRun().lathePart || op.op <= 0 || IsPostableLatheOp(op.op) || RadialToolAxisTestOff()) return false;
  return std::fabs(GetOpToolAxisInPart(OpInstID{op.op, op.inst}).z) <= ANG_TOL;
}
void C_MarkInitialPosWritten() {
  if (!AxisTracking()) return;
  const PostOpInstance& g = CurGlobalOp();
  int32_t a = kX, b = kY;
  if (IsPostableLatheOp(g.op))
    a = kX, b = kZ;
  else if (RadialMillOnLathePart(g))
    a = kY, b = kZ;
  for (int32_t s : {a, b}) RecordAt(s, 28);
}
void C_MarkCurrentPosWritten() {
  const int32_t state = PostOpActive ? 25 : 15;
  EnterStepState(state);
  RecordAt(kX, state);
  RecordAt(kY, state);
  if (PostRun().lathePart) RecordAt(kZ, state);
}

// ---- Start positions through the position commands of the later groups ----
void RunCommand(int32_t id) {
  if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
}
void C_StartPosAfterSpindle() {
  const bool afterOp = PostOpActive && PrevWhichOp().op > 0;
  if (!afterOp) RunCommand(21);
  RunCommand(638);
  RunCommand(640);
}
// The positions of numbers 13 and 167 written as words: forced, or modal, recorded as written.
template <int32_t Slot, int32_t Force>
void C_AxisPositionWord() { Write(AxisPositionValue(Slot), Force, true); }
template <int32_t Slot, int32_t Force>
void C_FirstOpAxisPositionWord() { Write(FirstOpAxisPositionValue(Slot), Force, true); }
void C_StartPosForFlowOp() {
  if (GetFlowFirstToolOp(-1).op <= 0) return;
  RunCommand(644);
  RunCommand(PostRun().lathePart ? 646 : 645);
}

// ---- Mirror of X ----
// The sign conversion of X's output; a change applies the tracked axis values first.
template <bool On>
void C_MirrorX() {
  CPostInterpolationSet& set = PostInterpolationSet();
  SetLinearMirror(set.HasLinear(kX) ? set.GetLinear(kX)->component : kX, On);
}

}  // namespace

bool& StateAxisValues() {
  static bool on = false;
  return on;
}

void RegisterAxisValueCommandBuiltins() {
  struct CommandRow {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const CommandRow kCommands[] = {
      {51, &C_DepthAxis<1>},
      {52, &C_DepthAxis<0>},
      {53, &C_AtStart<kZ, 1>},
      {198, &C_AtStart<kZ, 1>},
      {54, &C_AtStart<kZ, 0>},
      {199, &C_AtStart<kZ, 0>},
      {196, &C_AtStart<kX, 1>},
      {197, &C_AtStart<kX, 0>},
      {55, &C_ZFromOpChange<1>},
      {56, &C_ZFromOpChange<0>},
      {57, &C_Number391AxisValue},
      {193, &C_Number140AxisValue},
      {77, &C_ToolChangePositionForced},
      {176, &C_ToolChangePosition},
      {117, &C_AxisAtToolChangeForced},
      {133, &C_AtLoopState<kX, 1>},
      {93, &C_StepDeltaPlusPosition},
      {94, &C_RepeatedStepEnd},
      {179, &C_StepDelta},
      {180, &C_StepDeltaTimesCuts},
      {104, &C_PositionMinusRepeatOffset},
      {105, &C_PositionAtLastRepeat},
      {177, &C_RepeatOffset},
      {178, &C_RepeatOffsetTotal},
      {115, &C_AxisTrackingOn},
      {116, &C_AxisTrackingOff},
      {195, &C_UseStateAxisValues},
      {141, &C_RecordXYAtState9},
      {145, &C_RecordZAtState9},
      {142, &C_RecordXYStep},
      {146, &C_RecordZStep},
      {155, &C_RecordXYZeroAtToolChange},
      {204, &C_OutputRepeatOffset},
      {205, &C_OutputPassShift},
      {293, &C_OutputUnshiftedStart},
      {294, &C_OutputLastPartStart},
      {295, &C_OutputUnshiftedPass},
      {296, &C_OutputLastPassStart},
      {229, &C_AtLoopState<kX, 0>},
      {219, &C_AtLoopState<kZ, 1>},
      {230, &C_AtLoopState<kZ, 0>},
      {276, &C_AtInitialPos<kX, 1>},
      {231, &C_AtInitialPos<kX, 0>},
      {277, &C_AtInitialPos<kZ, 1>},
      {232, &C_AtInitialPos<kZ, 0>},
      {283, &C_MarkInitialPosWritten},
      {216, &C_MarkCurrentPosWritten},
      {284, &C_StartPosAfterSpindle},
      {285, &C_StartPosForFlowOp},
      {632, &C_AxisPositionWord<kX, 1>},
      {633, &C_AxisPositionWord<kY, 1>},
      {634, &C_AxisPositionWord<kZ, 1>},
      {635, &C_AxisPositionWord<kX, 0>},
      {636, &C_AxisPositionWord<kY, 0>},
      {637, &C_AxisPositionWord<kZ, 0>},
      {644, &C_FirstOpAxisPositionWord<kX, 1>},
      {645, &C_FirstOpAxisPositionWord<kY, 1>},
      {646, &C_FirstOpAxisPositionWord<kZ, 1>},
      {647, &C_FirstOpAxisPositionWord<kX, 0>},
      {648, &C_FirstOpAxisPositionWord<kY, 0>},
      {649, &C_FirstOpAxisPositionWord<kZ, 0>},
      {286, &C_MirrorX<true>},
      {287, &C_MirrorX<false>},
  };
  for (const CommandRow& r : kCommands) SetCommandBuiltin(r.id, r.fn);
}
