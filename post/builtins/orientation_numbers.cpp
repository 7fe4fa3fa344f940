#include "post/builtins/orientation_numbers.h"

#include <cmath>
#include <string>

#include "document/op_setters.h"
#include "geometry/cs_find.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "geometry/coord_systems.h"
#include "machine/tree/rot_solutions.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/number_results.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/op_frames.h"
#include "post/output/post_interp_set.h"
#include "post/output/plane_state.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/work_offsets.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "pathdata/steppers/stepper_events.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr double kTiny = 1e-15;

TPt3d Scaled(const TPt3d& a, double s) { return a * s; }
// The angle from u to v about w (the machine's solver takes the axis first).
double AngleAbout(const TPt3d& u, const TPt3d& v, const TPt3d& w) { return SignedAngleAbout(w, u, v); }
double Comp(const TPt3d& a, int32_t k) { return k == 0 ? a.x : k == 1 ? a.y : a.z; }
TPt3d Unit(int32_t k) { return {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0}; }
TPt3d Column(const trMatrix& m, int32_t k) { return {m.m[0][k], m.m[1][k], m.m[2][k]}; }

// The rotation of the operation's frame in the part frame at the current move's end.
trMatrix GetOpCoordinateMatrix() {
  const auto& def = PostFormPtr();
  const bool fromStart = def && def->formInfo.eulerWorkplaneFromOpStart;
  const AxisStateRecord& r = GetStepState(GetCurStepStateID(false, true));
  trMatrix m = FrameTransform(r, "PostEngine.ROTATED.OP", fromStart ? "PostEngine.STRAIGHT.PART" : "PostEngine.ROTATED.PART",
                              r.axisValues);
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0;
  return m;
}

template <int32_t K>
void N_EulerAngle() {
  const auto& def = PostFormPtr();
  const int32_t i1 = def ? def->workplaneInfo.eulerAxisIndex1 : 0;
  const int32_t i2 = def ? def->workplaneInfo.eulerAxisIndex2 : 0;
  const int32_t i3 = def ? def->workplaneInfo.eulerAxisIndex3 : 0;
  const TPt3d a = EulerAngles(GetOpCoordinateMatrix(), i1, i2, i3);
  PushNumericConstant(Comp(a, K));
}

// The work piece's rotary axis of an operation at a state, in output terms; false without one.
bool WPRotaryOutputValue(const OpInstID& op, int32_t state, AxisVal& out) {
  const int32_t slot = OpSpindleAxis(op);
  if (slot < 0 || !PostInterpolationSet().CheckRotary(slot, state)) return false;
  out = RotaryValueAt(slot, state);
  out.ToOutputTerms();
  return true;
}
void DeliverConverted(AxisVal v) {
  bNumberConversionsDone = true;
  PushAxisValResult(v);
}
void N_WPRotaryAngle() { DeliverConverted(WPRotaryAngleValue()); }
void N_WPRotaryAngleInRange() { DeliverConverted(WPRotaryAngleInRangeValue()); }

// Which column an axis literal selects ("X" or "H", "Y" or "V", anything else D) and which
// component ("H", "V", "D"; anything else none).
int32_t ColumnOf(const std::string& axis) {
  if (axis == "X" || axis == "H") return 0;
  if (axis == "Y" || axis == "V") return 1;
  return 2;
}
int32_t ComponentOf(const std::string& c) { return c == "H" ? 0 : c == "V" ? 1 : c == "D" ? 2 : -1; }
void N_OpAxisComponent() {
  const std::string axis = GetRequiredLiteralUpper();
  const std::string component = GetRequiredLiteralUpper();
  if (!PostOpActive) {
    PushNumericConstant(0.0);
    return;
  }
  AxisStateContext c;
  c.op = OpInstID{CurGlobalOp().op, CurGlobalOp().inst};
  trMatrix m;
  PostOpCSMatrix(m, c);
  const int32_t k = ComponentOf(component);
  PushNumericConstant(k < 0 ? 0.0 : Comp(Column(m, ColumnOf(axis)), k));
}

OpInstID WhichOp() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }
template <int32_t K>
void N_OpCSOrigin() {
  const trMatrix* m = GetCSMatrix(GetOpCS(CurWhichOp().op));
  PushNumericConstant((m ? m->m[K][3] : 0.0) * PostRun().unitFactor);
}
template <int32_t K>
void N_WorkFixtureShift() {
  PushNumericConstant(GetCSOffsetComponent(WhichOp(), K) * PostRun().unitFactor);
}
template <int32_t K>
void N_OpStartOrigin() {
  const AxisStateRecord r = OpContextRecord(WhichOp());
  const TPt3d p = FrameOffset(r, "PostEngine.OPSTART.OP", "PostEngine.STRAIGHT.PART", r.axisValues);
  PushNumericConstant(Comp(p, K) * PostRun().unitFactor);
}
void N_RotateUserMatrix() { DeprecatedBuiltin("RotateUserMatrix#"); }

// ---- Rotary positions ----
bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool WhichIsGlobal() { return Same(CurWhichOp(), CurGlobalOp()); }
int32_t MoveEndState() { return GetCurStepStateID(false, true); }
int32_t MoveStartState() { return GetCurStepStateID(true, true); }

// A rotary output's record delivered as a number. When the axis's rotary mode turns the position
// into a move, the position is recorded as written at once and the number is the move; else the
// number is the position itself, an axis position recorded when it is delivered.
void DeliverRotaryPair(AxisValuePair p) {
  if (!p.second.info) {
    PushAxisValResult(p.second);
    return;
  }
  if (p.kind == 1) {
    RememberAxisOutput(p.first);
    bNumberIsAxisPosition = false;
  } else {
    bNumberIsAxisPosition = true;
  }
  PushAxisValResult(p.second);
}
// The slot's rotary output at a state, in the format of the number being delivered; an empty
// slot gives an empty value.
void DeliverRotaryAt(int32_t slot, int32_t state) {
  if (slot < 0 || slot > 2 || !PostInterpolationSet().CheckRotary(slot, state)) {
    AxisVal none;
    PushAxisValResult(none);
    return;
  }
  DeliverRotaryPair(RotaryOutputValue(RotaryOutputAt(slot, state), state, true));
}
void DeliverPlain(AxisVal v) { PushAxisValResult(v); }
// A position that, delivered, counts as written (when it has an axis).
void DeliverMarked(AxisVal v) {
  if (v.info) bNumberIsAxisPosition = true;
  PushAxisValResult(v);
}

template <int32_t Slot>
void N_RotaryAtMoveEnd() { DeliverRotaryAt(Slot, MoveEndState()); }
template <int32_t Slot>
void N_RotaryAtMoveStart() { DeliverRotaryAt(Slot, MoveStartState()); }

template <int32_t Slot>
void N_OpEndAngle() { DeliverRotaryAt(Slot, OpEndAngleState()); }

template <int32_t Slot>
void N_StartPosRotary() {
  if (PrevStepModifier()) {
    const auto& def = PostFormPtr();
    if (!def || !def->wasPSTUPgrade)
      ThrowPostException("StartPos for a rotary axis was called with the context of the previous operation. This "
                         "location is not available, use OpEndAngle instead.");
    return DeliverRotaryAt(Slot, 14);
  }
  if (WhichIsGlobal()) return DeliverRotaryAt(Slot, 28);
  DeliverRotaryPair(OpStartRotaryValue(Slot, WhichOp()));
}

// The tracked (last written) position of a rotary slot at the post's current operation's state.
template <int32_t Slot>
void N_RotaryAtOpContext() {
  const OpInstID op = GetPostCurOp();
  DeliverPlain(RotaryCurrentValue(Slot, GetOpContextStep(op)));
}
void N_RotaryCAtOpContext() {
  const OpInstID op = GetPostCurOp();
  const int32_t slot = PlaneState().spindleCAxisMode ? OpSpindleAxis(op) : 2;
  if (slot < 0 || slot > 2) return DeliverPlain(AxisVal());
  DeliverPlain(RotaryCurrentValue(slot, GetOpContextStep(op)));
}

void N_WPRotaryPosition() {
  if (PlaneState().spindleCAxisMode) return DeliverMarked(SpindleRotaryValue());
  DeliverRotaryAt(2, MoveEndState());
}
void N_WPRotaryValue() { DeliverPlain(SpindleRotaryValue()); }

// The work piece's rotary target, written as the rotary move from the tracked position while
// absolute output computes moves; the target counts as written either way.
template <bool Unsigned>
void N_WPRotaryMove() {
  const int32_t slot = OpSpindleAxis(GetPostCurOp());
  AxisVal v = SpindleRotaryValue();
  if (!v.info) return DeliverPlain(v);
  const AxisVal w = RotaryCurrentValue(slot, CurrentStepState());
  v.ToOutput(AxisOutputFormat(*v.info));
  RememberAxisOutput(v);
  bNumberConversionsDone = true;
  if (!CodeState().AbsoluteMode) return DeliverPlain(v);
  AxisVal m = RotaryDirection(v, w, false, false);
  if (Unsigned) {
    m.value = std::fabs(m.value);
    m.provenance.negativeDirection = false;
  }
  DeliverPlain(m);
}

// The saved start of another operation, placed in scratch state 20.
int32_t CachedOpState20(const OpInstID& op, const char* error) {
  PostOpStartState start;
  if (!GetOpStartState(op, start)) ThrowPostException(error);
  AxisStateRecord scratch = GetStepState(IsStepStateFilled(2) ? 2 : 28);
  scratch.axisValues = start.axisValues;
  scratch.op = op;
  SetStepState(20, scratch);
  return 20;
}
constexpr const char* kNoCachedState = "Unable to locate cached op state in RotaryCSOffset";

template <int32_t Slot>
void N_RotaryCSOffset() {
  const OpInstID which = WhichOp();
  if (!PostOpActive || OpHasNoRotaryCS(which)) return DeliverPlain(AxisVal());
  int32_t state;
  if (WhichIsGlobal()) state = PrevStepModifier() ? 14 : GetOpStepCode(CurWhichOp());
  else state = CachedOpState20(which, kNoCachedState);
  // The output model keeps no separate kind for CS-offset rotary axes: every rotary axis the
  // slot holds gives its position at the state.
  if (!PostInterpolationSet().CheckRotary(Slot, state)) return DeliverPlain(AxisVal());
  bNumberConversionsDone = true;
  DeliverMarked(RotaryValueAt(Slot, state));
}

template <int32_t Slot>
void N_RotaryCSValue() {
  int32_t state;
  const bool here = PrevStepModifier() || WhichIsGlobal();
  if (here) state = GetOpStepCode(CurWhichOp());
  else state = CachedOpState20(WhichOp(), kNoCachedState);
  bNumberConversionsDone = true;
  AxisVal v = RotaryValueAtIfPresent(Slot, state);
  if (here) return DeliverMarked(v);
  DeliverPlain(v);
}

// ---- Tool axis ----
template <int32_t K, bool AtEnd>
void N_ToolAxisVector() {
  const TPt3d d = ToolAxisIn(AtEnd ? MoveEndState() : MoveStartState(), "PostEngine.ROTATED.PART");
  PushNumericConstant(Comp(d, K));
}

// ---- Coordinate systems ----
// The post number of a part coordinate system. Until the post numbers its coordinate systems
// for multi-part output, a CS's number is its own (as the operation records take it).
int32_t GetPostCSNumber(int16_t cs) { return cs; }
OpInstID FirstInstance(const OpInstID& op) { return OpInstID{op.op, 1}; }

void N_PostCSNumber() {
  const OpInstID first = FirstInstance(WhichOp());
  if (PostOpActive) return PushIntegerResult(int16_t(GetPostOpCS(first)));
  // Outside the loop: the CS of the first work piece, as the part's CS of the same placement.
  const int16_t c = GetWPRefCS(1);
  CSMatchRec match;
  PushIntegerResult(int16_t(GetPostCSNumber(FindCSLikeCS(match, c, 1).cs)));
}

void N_OpPostCS() {
  if (!PostOpActive) return PushNumericConstant(-1.0);
  OpInstID op = WhichOp();
  if (OpInstanceSchemeName() == "QV_MULTI_PART") op = FirstInstance(op);
  CSMatchRec match;
  PushNumericConstant(double(FindCSLikeCS(match, GetOpCS(op.op), 1).cs));
}

}  // namespace

AxisVal WPRotaryAngleInRangeValue() {
  const PostOpInstance& g = CurGlobalOp();
  AxisVal v;
  if (WPRotaryOutputValue(OpInstID{g.op, g.inst}, GetOpStepCode(g), v)) v.value = AngleInRange(v.value, PostRun().angleLimit);
  return v;
}

int32_t OpEndAngleState() {
  if (PrevStepModifier()) return 11;
  const PostOpInstance& w = CurWhichOp(), &g = CurGlobalOp();
  if (w.op != g.op || w.inst != g.inst) ThrowPostException("OpEndAngle called with invalid operation context");
  return 3;
}

AxisVal OpEndAngleValue(int32_t slot) {
  const int32_t state = OpEndAngleState();
  if (slot < 0 || slot > 2 || !PostInterpolationSet().CheckRotary(slot, state)) return AxisVal();
  return RotaryOutputValue(RotaryOutputAt(slot, state), state, false).first;
}

AxisVal WPRotaryAngleValue() {
  const OpInstID op = GetPostCurOp();
  AxisVal v;
  if (WPRotaryOutputValue(op, GetOpContextStep(op), v)) v.value = AngleIn360(v.value);
  return v;
}

TPt3d EulerAngles(const trMatrix& m, int32_t i1, int32_t i2, int32_t i3) {
  const TPt3d e1 = Unit(i1), e2 = Unit(i2);
  const TPt3d m2 = Column(m, i2), m3 = Column(m, i3);
  TPt3d n = Cross(m3, e1);
  const double len = Length(n);
  if (len <= kTiny) {
    n = e2;
  } else {
    n = Scaled(n, 1.0 / len);
    if (Comp(n, i2) < -2.6e-7) n = Scaled(n, -1.0);
  }
  const double a1 = AngleAbout(e2, n, e1);
  const TPt3d x = i1 == i3 ? e1 : i1 == (i3 + 1) % 3 ? Cross(e1, n) : Cross(n, e1);
  const double a2 = AngleAbout(x, m3, n);
  const double a3 = AngleAbout(n, m2, m3);
  return {a1, a2, a3};
}

double AngleIn360(double degrees) {
  while (degrees >= 360.0) degrees -= 360.0;
  while (degrees < 0.0) degrees += 360.0;
  return degrees;
}

double AngleInRange(double degrees, double limit) {
  while (degrees > limit) degrees -= 360.0;
  while (degrees < -limit) degrees += 360.0;
  return degrees;
}

void RegisterOrientationNumberBuiltins() {
  struct Row {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const Row kRows[] = {
      {458, &N_EulerAngle<0>},       {459, &N_EulerAngle<1>},       {460, &N_EulerAngle<2>},
      {267, &N_WPRotaryAngle},       {341, &N_WPRotaryAngleInRange}, {484, &N_OpAxisComponent},
      {272, &N_OpCSOrigin<0>},       {273, &N_OpCSOrigin<1>},       {274, &N_OpCSOrigin<2>},
      {238, &N_WorkFixtureShift<0>}, {239, &N_WorkFixtureShift<1>}, {240, &N_WorkFixtureShift<2>},
      {321, &N_OpStartOrigin<0>},    {322, &N_OpStartOrigin<1>},    {323, &N_OpStartOrigin<2>},
      {401, &N_RotateUserMatrix},    {402, &N_RotateUserMatrix},    {403, &N_RotateUserMatrix},
      {407, &N_RotaryAtMoveEnd<0>},  {408, &N_RotaryAtMoveEnd<1>},  {409, &N_RotaryAtMoveEnd<2>},
      {410, &N_RotaryAtMoveStart<0>}, {411, &N_RotaryAtMoveStart<1>}, {412, &N_RotaryAtMoveStart<2>},
      {344, &N_OpEndAngle<0>},       {345, &N_OpEndAngle<1>},       {346, &N_OpEndAngle<2>},
      {338, &N_StartPosRotary<0>},   {339, &N_StartPosRotary<1>},   {340, &N_StartPosRotary<2>},
      {285, &N_RotaryAtOpContext<0>}, {286, &N_RotaryAtOpContext<1>}, {287, &N_RotaryCAtOpContext},
      {214, &N_WPRotaryPosition},    {423, &N_WPRotaryValue},
      {276, &N_WPRotaryMove<false>}, {281, &N_WPRotaryMove<true>},
      {241, &N_RotaryCSOffset<0>},   {242, &N_RotaryCSOffset<1>},   {275, &N_RotaryCSOffset<2>},
      {314, &N_RotaryCSValue<0>},    {315, &N_RotaryCSValue<1>},    {316, &N_RotaryCSValue<2>},
      {443, &N_ToolAxisVector<0, false>}, {444, &N_ToolAxisVector<1, false>}, {445, &N_ToolAxisVector<2, false>},
      {446, &N_ToolAxisVector<0, true>},  {447, &N_ToolAxisVector<1, true>},  {448, &N_ToolAxisVector<2, true>},
      {237, &N_PostCSNumber},        {367, &N_OpPostCS},
  };
  for (const Row& r : kRows) SetNumberBuiltin(r.id, r.fn);
}
