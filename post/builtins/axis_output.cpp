#include "post/builtins/axis_output.h"

#include <cmath>

#include "post/engine/post_engine_names.h"
#include "post/output/axis_value_queries.h"

#include "document/op_kinds.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "machine/progitr/drill_expand.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/builtins/turning_numbers.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/setting_booleans.h"
#include "post/run/post_run_services.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/output/axis_output_info.h"
#include "post/output/frame_queries.h"
#include "post/output/plane_state.h"
#include "post/output/post_output.h"
#include "post/output/axis_val.h"
#include "post/definition/post_tables.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"

namespace {

constexpr int32_t kX = 0, kY = 1, kZ = 2;

int32_t EndState() { return GetCurStepStateID(0); }
int32_t StartState() { return GetCurStepStateID(1); }
bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool WhichIsPrevGlobal() { return Same(CurWhichOp(), PrevGlobalOp()); }
int32_t GlobalDepthAxis() { return OpPostKind(CurGlobalOp()); }
int32_t WhichDepthAxis() { return OpPostKind(CurWhichOp()); }

// Delivers a position; `mark` makes it an axis position, written relative to the tracked one in
// incremental mode and recorded as written, when it carries an axis.
void Deliver(AxisVal p, bool mark) {
  if (mark && p.info) bNumberIsAxisPosition = true;
  PushAxisValResult(p);
}

// ---- Numbers ----
template <int Slot>
void N_AxisPosition() { Deliver(AxisPositionValue(Slot), true); }
template <int Slot>
void N_FirstOpAxisPosition() {
  const AxisVal v = FirstOpAxisPositionValue(Slot);
  Deliver(v, true);
}
template <int Slot>
void N_AxisPositionAfterPrevOp() { Deliver(MakeAxisVal(Slot, PrevGlobalOp().op <= 0 ? 25 : 14), true); }
template <int Slot>
void N_AxisPositionOpLink() { Deliver(MakeAxisVal(Slot, WhichIsPrevGlobal() ? 13 : 33), true); }
template <int Slot>
void N_AxisPositionLinkOrStart() { Deliver(MakeAxisVal(Slot, CodeState().LinkFlag ? 31 : 26), true); }
template <int Slot>
void N_OpStartAxis() { Deliver(MakeAxisVal(Slot, 28), false); }
template <int Slot>
void N_StartPos() { Deliver(MakeAxisVal(Slot, 28), true); }
template <int Slot>
void N_MoveEndPos() { Deliver(MakeAxisVal(Slot, EndState()), true); }
template <int Slot>
void N_MoveStartPos() { Deliver(MakeAxisVal(Slot, PostLoopKind != 0 ? StartState() : 28), true); }
// The interpolation set's error for a missing linear axis.
void RequireLinear(int32_t slot, int32_t state) {
  if (PostInterpolationSet().CheckLinear(slot, state)) return;
  if (slot == kZ) ThrowPostException("Linear Depth Axis does not exist");
  ThrowPostException("Linear H/V axis not found, post may not have a virtual axis for interpolation mode.");
}
template <int Slot>
void N_OpStartShift() {
  RequireLinear(Slot, 28);
  const double start = AxisValueAt(Slot, 28);
  RequireLinear(Slot, 6);
  PushNumericConstant(start - AxisValueAt(Slot, 6));
}
// The radius at the operation's start along X: the diameter conversion removed and made exempt,
// so output never doubles it; and twice that, a diameter output does not double again.
AxisVal OpStartRadiusX() {
  AxisVal v = MakeAxisVal(kX, 28);
  v.SetDiameter(0);
  v.SetSkip(kAxisDiameter);
  return v;
}
void N_OpStartRadiusX() { Deliver(OpStartRadiusX(), false); }
void N_OpStartDiameterX() { Deliver(OpStartRadiusX() * 2.0, false); }
// The levels of the current feature: the reference level of a standard mill drilling operation
// (its drilling planes' first), else 0; the surface level, the operation's part-zero Z.
double FeatureRefLevel() {
  const int16_t op = CurGlobalOp().op;
  if (!IsOpStdMillDrill(op)) return 0.0;
  double planes[2];
  GetOpDrillPlanes(op, planes);
  return planes[0];
}
double FeatureSurfaceLevel() { return CurGlobalOp().op > 0 ? GetOpPartZeroZ(CurGlobalOp().op) : 0.0; }
// A Z level of the operation on its depth axis; an empty value without a depth axis.
AxisVal LevelAxisVal(double level) {
  AxisVal v = MakeAxisVal(GlobalDepthAxis(), EndState());
  if (v.info) v.value = LevelAxisValue(level);
  return v;
}
// Both values in internal form: a less b on a's axis.
AxisVal Less(AxisVal a, const AxisVal& b) {
  a.value -= b.value;
  return a;
}
// Where the operation retracts to: the feature's reference level for a standard mill drilling
// operation, else the slot at the retract state.
AxisVal RetractLevelAxisVal(int32_t slot) {
  if (IsOpStdMillDrill(CurGlobalOp().op)) return LevelAxisVal(FeatureRefLevel());
  return MakeAxisVal(slot, 29);
}
void N_RetractLevel() { Deliver(RetractLevelAxisVal(GlobalDepthAxis()), true); }
template <int Slot>
void N_RetractLevelAxis() { Deliver(RetractLevelAxisVal(Slot), true); }
void N_RetractAboveStart() {
  const int32_t a = GlobalDepthAxis();
  Deliver(Less(MakeAxisVal(a, 27), RetractLevelAxisVal(a)), false);
}
void N_FeatureRefLevel() { Deliver(LevelAxisVal(FeatureRefLevel()), false); }
void N_FeatureSurfaceLevel() { Deliver(LevelAxisVal(FeatureSurfaceLevel()), false); }
void N_RefLevelAboveMoveEnd() {
  Deliver(Less(LevelAxisVal(FeatureRefLevel()), MakeAxisVal(GlobalDepthAxis(), EndState())), false);
}
template <int Slot>
void N_MachineAxisPos() { Deliver(GetInterpAxisPosition(Slot, EndState()), false); }
// The working operation's depth axis where it stands: at the previous operation's end (state 11)
// while the loop has moved on, else at state 27; in a link the feature's surface level.
AxisVal DepthAxisPositionValue() {
  if (CodeState().LinkFlag) return LevelAxisVal(FeatureSurfaceLevel());
  return MakeAxisVal(WhichDepthAxis(), WhichIsPrevGlobal() ? 11 : 27);
}
void N_DepthAxisPos() { Deliver(DepthAxisPositionValue(), true); }
// The global operation's clearance value (0 for operations other than standard mill drilling)
// on its depth axis at its own stepper state.
void N_OpClearanceAxis() {
  const PostOpInstance g = CurGlobalOp();
  const trPostOperation* rec = FindPostOpRecord(OpInstID{g.op, g.inst});
  Deliver(MakeAxisValFromValue(GlobalDepthAxis(), rec ? rec->drillStartZ : 0.0, GetOpStepCode(g)), false);
}
// The arc centre along the first mill arc axis (Y in the YZ plane, else X) at the centre state.
void N_ArcCenterFirstPosition() {
  Deliver(GetInterpAxisPosition(CodeState().CurrentPlane == 3 ? kY : kX, 21), false);
}
// The interpolation set writes a polar output: an axis measured in the operation's polar frame.
bool PolarOutput() {
  const CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t slot = 0; slot < CPostInterpolationSet::kSlots; ++slot)
    if (const auto out = set.GetSlot(slot); out && out->reference == Korvanex::PostEngine::kFrameOpStartOpPolar) return true;
  return false;
}
bool AskBoolean(int32_t id) {
  const BuiltinBooleanFn fn = BooleanBuiltin(id);
  return fn && fn();
}
// The arc centre along the second mill arc axis (Y in the XY plane, else Z) at the centre state.
// A mill tool's arc about the turning axis of a turning part (its centre at X 0, Y 0) has no
// second centre coordinate of its own there: X's 0 at the move's end stands for it, unless the
// output is polar.
void N_ArcCenterSecondPosition() {
  PostMoveInfo m;
  if (!PolarOutput() && AskBoolean(270) && AskBoolean(290) && CurrentMove(m) && m.isArc &&
      std::fabs(m.centre[0]) <= 5e-5 && std::fabs(m.centre[1]) <= 5e-5) {
    Deliver(MakeAxisValFromValue(kX, 0.0, EndState()), false);
    return;
  }
  const int32_t plane = CodeState().CurrentPlane;
  Deliver(GetInterpAxisPosition(plane == 0 || plane == 1 ? kY : kZ, 21), false);
}
void N_ClearanceLevel() { Deliver(MakeNextAxisVal(WhichDepthAxis()), true); }
template <int Slot>
void N_ClearanceLevelAxis() { Deliver(MakeNextAxisVal(Slot), true); }

// ---- The operation's start level ----
bool IsDrillingOp(int16_t op) {
  if (IsOpStdMillDrill(op) || qv_IsOp5AxisDrill(op)) return true;
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.get(OpInfoCommon::kMachineType) == 1 && info.get(OpInfoCommon::kKind) == 3;
}
// The start level of the loop's operation on its depth axis at its start: a drilling level maps
// between the operation's levels; a wrapped operation takes the level as it is; any other
// operation places the tool tip at the level in its own frame (a turned operation in the
// straight cutting frame).
AxisVal OpStartLevelAxisVal() {
  const PostOpInstance g = CurGlobalOp();
  const double level = GetOpStartLevel(g);
  const int32_t axis = GlobalDepthAxis();
  const bool turned = IsPostableLatheOp(g.op);
  if (IsDrillingOp(g.op) && !turned) return LevelAxisVal(level);
  if (g.op > 0 && OpUsesCylInterp(g.op)) return MakeAxisValFromValue(axis, level, 28);
  return ValueInFrames(level, axis, 28, "PostEngine.ROTATED.TOOL.TIP",
                       turned ? "PostEngine.STRAIGHT.CUTTINGCS" : "PostEngine.ROTATED.OP");
}
void N_OpStartLevel() { Deliver(OpStartLevelAxisVal(), false); }
void N_RetractAboveOpStart() {
  Deliver(Less(RetractLevelAxisVal(GlobalDepthAxis()), OpStartLevelAxisVal()), false);
}
// The depth of the operation's start below its start level; a turned operation measures from
// its station's Z reference in the cutting frame.
void N_OpStartDepth() {
  const int32_t axis = GlobalDepthAxis();
  const AxisVal p = IsPostableLatheOp(CurGlobalOp().op) ? ToolTipValue(StationZReference(), kZ, 28) : MakeAxisVal(axis, 28);
  Deliver(Less(p, OpStartLevelAxisVal()), false);
}
template <int Slot>
void N_StartLevelOrMoveStart() {
  if (Slot == GlobalDepthAxis()) {
    N_OpStartLevel();
    return;
  }
  Deliver(MakeAxisVal(Slot, PostLoopKind != 0 ? StartState() : 28), false);
}

// Numbers 139, 140 and 255 also feed the axis word commands 456, 457 and 500.
AxisVal OpStartDepthAxis() {
  if (!PostOpActive) return AxisVal(0.0, nullptr);
  return MakeAxisVal(GlobalDepthAxis(), 28);
}
AxisVal RetractPosition() { return MakeAxisVal(GlobalDepthAxis(), 29); }
AxisVal OpLinkX() { return MakeAxisVal(kX, WhichIsPrevGlobal() ? 13 : 33); }
void N_OpStartDepthAxis() { Deliver(OpStartDepthAxis(), true); }
void N_RetractPosition() { Deliver(RetractPosition(), true); }

// ---- Axis word commands ----
template <int Slot, int Force>
void AtEnd() { OutputInterpAxis(Slot, EndState(), Force); }
template <int Slot, int Force>
void AtStart() { OutputInterpAxis(Slot, StartState(), Force); }
template <int Slot, int Force>
void AtState28() { OutputInterpAxis(Slot, 28, Force); }
// A block's words take the state chosen once, for the mount and every word: the choice reads the
// flow's loop flags, step offset, loop kind, cursor and hooks, which only the records, the loop
// commands and the flow's steps and setup write. A word's output (its formats, the machine, the
// fill of a step state it reads) writes none of them, so each word would choose the same state.
template <int Force>
void EndXY() {
  const int32_t end = EndState();
  StateToolScope mount(end);
  for (int32_t s : {kX, kY}) OutputInterpAxis(s, end, Force);
}
// The linear slot whose word a rapid to state end writes in a block of its own before the
// others, by the post's rapidRetractAxis: the rapid moves that axis up from the value last written
// and moves another linear axis too. Before the program has written the axis the tool stands
// wherever the machine left it: a first rapid that goes up to the machine's start level or above
// (the park height) goes there first. A mill thus rises to its clearance before it traverses,
// and a lathe leaves the diameter before it runs along Z. -1 when the move is one block.
constexpr double kRetractTol = 1e-6;  // part units: the start level and a move to it agree
int32_t RetractFirstSlot(int32_t end) {
  const auto* def = Korvanex::PostEngine::PostFormPtr().get();
  if (!def || def->formInfo.rapidRetractAxis.empty() || !AskBoolean(10)) return -1;
  CPostInterpolationSet& set = PostInterpolationSet();
  int32_t retract = -1;
  bool others = false;
  for (int32_t s : {kX, kY, kZ}) {
    EnterStepState(end);
    if (!set.CheckLinear(s, end)) continue;
    const PostAxisOutput output = set.GetLinear(s);
    if (!output || !OutputMoves(output, end, true)) continue;
    if (output->name != def->formInfo.rapidRetractAxis) {
      others = true;
      continue;
    }
    bool rises;
    if (IsOutputTracked(output->name)) {
      // Nothing written yet: against the move's own start, which for the program's first move is
      // where the machine starts the tool.
      const double from = OutputValueAt(output, StartState()).value;
      rises = OutputValueAt(output, end).value >= from - kRetractTol;
      EnterStepState(end);
    } else {
      rises = OutputValueAt(output, end).value > CurrentAxisValue(output).value;
    }
    if (rises) retract = s;
  }
  return others ? retract : -1;
}

template <int Force>
void EndXYZ() {
  const int32_t end = EndState();
  StateToolScope mount(end);
  const int32_t first = Force == 0 ? RetractFirstSlot(end) : -1;
  if (first >= 0) {
    const size_t before = PostFiles().lineBuffer.size();
    OutputInterpAxis(first, end, Force);
    // The block ends with the retract's word; a numbered program numbers the block of the rest
    // too.
    if (PostFiles().lineBuffer.size() != before) {
      const bool numbered = !LineEnd().sequenceText.empty();
      C_EOL(true);
      if (numbered) NextSequenceNumber();
    }
  }
  for (int32_t s : {kX, kY, kZ})
    if (s != first) OutputInterpAxis(s, end, Force);
}
void C_OutputStartXYZModal() {
  const int32_t start = StartState();
  for (int32_t s : {kX, kY, kZ}) OutputInterpAxis(s, start, 0);
}
void C_OutputStartXYModal() {
  const int32_t start = StartState();
  for (int32_t s : {kX, kY}) OutputInterpAxis(s, start, 0);
}
// The linear slot that holds the value's output.
int32_t SlotOf(const AxisVal& v) {
  for (int32_t s : {kX, kY, kZ})
    if (PostInterpolationSet().GetSlot(s) == v.info) return s;
  return v.info->component;
}
void WritePosition(const AxisVal& p, int32_t force) {
  if (p.info) OutputAxisVal(SlotOf(p), p.provenance.stateID, p.value, force, 1);
}
template <int Slot, int Force>
void NextAxis() { WritePosition(MakeNextAxisVal(Slot), Force); }
// The working operation's depth axis (Y for a postable lathe operation) at the operation's start.
void C_OutputState28DepthAxis() { OutputInterpAxis(WhichDepthAxis(), 28, 0); }
void C_OutputNumber139Axis() { WritePosition(OpStartDepthAxis(), 1); }
void C_OutputNumber140AxisModal() { WritePosition(RetractPosition(), 0); }
void C_OutputNumber255Axis() { WritePosition(OpLinkX(), 1); }
void C_ResetLastXYFromState() {
  if (!AxisTracking()) return;
  for (int32_t s : {kX, kY}) {
    const AxisVal base = MakeAxisVal(s, 28);
    SetLastWrittenAxisValue(s, base.value + MakeAxisVal(s, 4).value - MakeAxisVal(s, 28).value);
  }
}
void C_MarkAxesForOutput() {
  if (!AxisTracking()) return;
  for (int32_t s : {kX, kY, kZ})
    if (PostInterpolationSet().CheckLinear(s, 27)) MarkAxisForOutput(s);
}
// ---- Rotary words ----
// A rotary slot at the current move's end, when the post's current operation has that slot
// (outside the operation loop, state 15); `Modal` only when its output changes there.
template <int Slot, int Modal>
void RotaryAtCurrentState() {
  const int32_t context = PostOpActive ? GetOpStepCode(CurGlobalOp()) : 15;
  if (!PostInterpolationSet().CheckRotary(Slot, context)) return;
  OutputInterpRotary(Slot, EndState(), Modal ? 0 : 1);
}
template <int Modal>
void RotaryAxesAtCurrentState() {
  RotaryAtCurrentState<0, Modal>();
  RotaryAtCurrentState<1, Modal>();
  RotaryAtCurrentState<2, Modal>();
}
// The work piece's rotary axis of the post's current operation, at the state the rotary output
// reads (chosen by commands 473 and 474 in a stepper post, else the operation's start).
template <int Modal>
void WorkpieceRotary() {
  const int32_t slot = OpSpindleAxis(GetPostCurOp());
  if (slot < 0) return;
  OutputInterpRotary(slot, CurrentStepState(), Modal ? 0 : 1);
}
// The third rotary slot, until commands 473 and 474 hand the rotary output to the work piece's
// axis.
template <int Modal>
void C_OutputRotary() {
  if (PlaneState().spindleCAxisMode)
    WorkpieceRotary<Modal>();
  else
    RotaryAtCurrentState<2, Modal>();
}
template <int Modal>
void C_OutputWorkpieceRotary() {
  const int32_t slot = OpSpindleAxis(GetPostCurOp());
  if (slot < 0) return;
  const int32_t context = PostOpActive ? GetOpStepCode(CurGlobalOp()) : 15;
  if (!PostInterpolationSet().CheckRotary(slot, context)) return;
  OutputInterpRotary(slot, EndState(), Modal ? 0 : 1);
}

void C_ReverseZSignOn() { SetAxisSignReversed(kZ, true); }
void C_ReverseZSignOff() { SetAxisSignReversed(kZ, false); }

}  // namespace

AxisVal AxisPositionValue(int32_t slot) { return MakeAxisVal(slot, PostOpDone ? 14 : 25); }

AxisVal FirstOpAxisPositionValue(int32_t slot) {
  if (GetFlowFirstToolOp(-1).op <= 0) return AxisVal(0.0, nullptr);
  if (!PostRun().lathePart) return AxisPositionValue(slot);
  // A turning part reads the flow's start (state 15); a slot not linear there is empty.
  if (!PostInterpolationSet().CheckLinear(slot, 15)) return AxisVal(0.0, nullptr);
  return MakeAxisVal(slot, 15);
}

AxisVal MakeAxisVal(int32_t slot, int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(slot, state)) return AxisVal(0.0, nullptr);
  AxisVal v(AxisValueAt(slot, state), set.GetLinear(slot));
  v.provenance.stateID = state;
  return v;
}

AxisVal GetInterpAxisPosition(int32_t slot, int32_t state) { return MakeAxisVal(slot, state); }

AxisVal DepthAxisPosition() { return DepthAxisPositionValue(); }
AxisVal RetractPositionValue() { return RetractPosition(); }
AxisVal FeatureSurfaceLevelValue() { return LevelAxisVal(FeatureSurfaceLevel()); }
AxisVal RetractLevelValue(int32_t slot) { return RetractLevelAxisVal(slot); }

AxisVal MakeAxisValFromValue(int32_t slot, double value, int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(slot, state)) return AxisVal(0.0, nullptr);
  AxisVal v(value, set.GetLinear(slot));
  v.provenance.stateID = state;
  return v;
}

AxisVal MakeNextAxisVal(int32_t slot) { return MakeAxisVal(slot, WhichIsPrevGlobal() ? 10 : 30); }

double GetOpStartLevel(const PostOpInstance& op) {
  if (op.op <= 0) return 0.0;
  const double shift = TextOps().setZSurf ? TextOps().setZSurfValue : 0.0;
  return GetOpStartZ(op.op) + shift;
}

double StationZReference() { return GlobalOpTurnStation().cycleZ1; }

void RegisterAxisOutputBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const NumberRow kNumbers[] = {
      {13, &N_AxisPosition<kX>},        {14, &N_AxisPosition<kY>},        {164, &N_AxisPosition<kZ>},
      {167, &N_FirstOpAxisPosition<kX>}, {357, &N_FirstOpAxisPosition<kY>}, {168, &N_FirstOpAxisPosition<kZ>},
      {165, &N_AxisPositionAfterPrevOp<kX>}, {166, &N_AxisPositionAfterPrevOp<kZ>},
      {255, &N_AxisPositionOpLink<kX>}, {256, &N_AxisPositionOpLink<kZ>},
      {257, &N_AxisPositionLinkOrStart<kX>}, {258, &N_AxisPositionLinkOrStart<kZ>},
      {159, &N_OpStartAxis<kX>},        {30, &N_OpStartAxis<kZ>},
      {65, &N_StartPos<kX>},            {66, &N_StartPos<kY>},            {337, &N_StartPos<kZ>},
      {70, &N_MoveEndPos<kX>},          {71, &N_MoveEndPos<kY>},          {72, &N_MoveEndPos<kZ>},
      {89, &N_MoveStartPos<kX>},        {90, &N_MoveStartPos<kY>},        {91, &N_MoveStartPos<kZ>},
      {115, &N_OpStartShift<kX>},       {116, &N_OpStartShift<kY>},       {117, &N_OpStartShift<kZ>},
      {8, &N_ClearanceLevel},           {262, &N_ClearanceLevelAxis<kX>}, {263, &N_ClearanceLevelAxis<kZ>},
      {139, &N_OpStartDepthAxis},       {140, &N_RetractPosition},
      {29, &N_OpStartRadiusX},          {137, &N_OpStartDiameterX},       {7, &N_RetractLevel},
      {169, &N_RetractLevelAxis<kX>},   {170, &N_RetractLevelAxis<kZ>},   {104, &N_RetractAboveStart},
      {390, &N_FeatureRefLevel},        {391, &N_FeatureSurfaceLevel},    {415, &N_FeatureSurfaceLevel},
      {435, &N_RefLevelAboveMoveEnd},
      {282, &N_MachineAxisPos<kX>},     {283, &N_MachineAxisPos<kY>},     {284, &N_MachineAxisPos<kZ>},
      {6, &N_DepthAxisPos},             {439, &N_OpClearanceAxis},        {211, &N_ArcCenterFirstPosition},
      {212, &N_ArcCenterSecondPosition},
      {103, &N_OpStartLevel},           {392, &N_OpStartLevel},           {106, &N_RetractAboveOpStart},
      {105, &N_OpStartDepth},           {424, &N_StartLevelOrMoveStart<kX>},
      {425, &N_StartLevelOrMoveStart<kY>}, {426, &N_StartLevelOrMoveStart<kZ>},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);

  struct CommandRow {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const CommandRow kCommands[] = {
      {306, &C_ResetLastXYFromState},  {349, &NextAxis<kX, 1>},   {350, &NextAxis<kZ, 0>},
      {351, &NextAxis<kZ, 1>},         {352, &NextAxis<kX, 0>},   {361, &AtEnd<kX, 1>},
      {362, &AtEnd<kX, 0>},            {363, &AtEnd<kY, 1>},      {364, &AtEnd<kY, 0>},
      {365, &AtEnd<kZ, 1>},            {366, &AtEnd<kZ, 0>},      {367, &EndXY<1>},
      {368, &EndXY<0>},                {369, &EndXYZ<1>},         {370, &EndXYZ<0>},
      {376, &C_OutputStartXYZModal},   {383, &C_OutputStartXYModal}, {387, &C_MarkAxesForOutput},
      {412, &AtState28<kX, 0>},        {413, &AtState28<kZ, 0>},  {414, &AtState28<kX, 1>},
      {415, &AtState28<kZ, 1>},        {424, &AtStart<kX, 1>},    {425, &AtStart<kX, 0>},
      {426, &AtStart<kY, 1>},          {427, &AtStart<kY, 0>},    {465, &AtStart<kZ, 1>},
      {466, &AtStart<kZ, 0>},          {452, &C_ReverseZSignOn},  {499, &C_ReverseZSignOff},
      {456, &C_OutputNumber139Axis},   {457, &C_OutputNumber140AxisModal}, {500, &C_OutputNumber255Axis},
      {451, &C_OutputState28DepthAxis},
      {471, &C_OutputRotary<0>},       {472, &C_OutputRotary<1>},
      {770, &RotaryAtCurrentState<0, 0>}, {771, &RotaryAtCurrentState<1, 0>},
      {772, &RotaryAtCurrentState<0, 1>}, {773, &RotaryAtCurrentState<1, 1>},
      {774, &RotaryAxesAtCurrentState<0>}, {775, &RotaryAxesAtCurrentState<1>},
      {790, &C_OutputWorkpieceRotary<0>}, {791, &C_OutputWorkpieceRotary<1>},
  };
  for (const CommandRow& r : kCommands) SetCommandBuiltin(r.id, r.fn);
}
