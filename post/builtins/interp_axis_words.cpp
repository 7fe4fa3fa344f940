#include "post/builtins/interp_axis_words.h"

#include <cmath>
#include <string>

#include "pathdata/elements/feature.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/orientation_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/destinations.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"

using Korvanex::PostEngine::PostFormPtr;

namespace {

constexpr int32_t kMoveState = 28;  // the move being written

// ---- Linear axes ----
template <int32_t Slot, int32_t Force>
void C_OutputPosAxis() { OutputInterpAxis(Slot, kMoveState, Force); }
// Where the previous operation left the axis (its retract end), or the approach start before any.
template <int32_t Slot, int32_t Force>
void C_OutputAxisPositionAfterPrevOp() {
  const int32_t state = PrevGlobalOp().op <= 0 ? 25 : 14;
  const AxisVal v = MakeAxisVal(Slot, state);
  if (v.info) OutputAxisVal(Slot, state, v.value, Force, 1);
}
template <int32_t Force>
void C_OutputAllAxesAndRotaries() {
  const int32_t state = GetCurStepStateID(0);
  for (int32_t slot = 0; slot < 3; ++slot) OutputInterpAxis(slot, state, Force);
  if (BuiltinCommandFn rotaries = CommandBuiltin(Force ? 774 : 775)) rotaries();
}

// ---- Rotary slots of the move being written ----
// Always, or only when the slot's value differs from the last written one by more than 1e-12.
// While another operation than the global one is addressed, the slot's value is that
// operation's start rotation.
template <int32_t Slot, bool Modal>
void C_OutputRotarySlot() {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckRotary(Slot, kMoveState)) return;
  const auto output = set.GetRotary(Slot);
  const PostOpInstance& w = CurWhichOp();
  const PostOpInstance& g = CurGlobalOp();
  const bool otherOp = w.op != g.op || w.inst != g.inst;
  AxisValuePair pair =
      otherOp ? OpStartRotaryValue(Slot, OpInstID{w.op, w.inst}) : RotaryOutputValue(output, kMoveState, false);
  if (Modal) {
    AxisVal target = otherOp ? pair.first : OutputValueAt(output, kMoveState);
    AxisVal current = CurrentAxisValue(target.info ? target.info : output);
    target.ToOutputTerms();
    current.ToOutputTerms();
    if (std::fabs(target.value - current.value) <= 1e-12) return;
  }
  WriteAxisPair(pair);
}

// ---- Rotary positions taken as written, and rotary offsets ----
// The global operation's end angle of its work piece's rotary axis counts as written.
void C_RecordOpEndAngle() {
  const PostOpInstance& g = CurGlobalOp();
  const AxisVal v = OpEndAngleValue(OpSpindleAxis(OpInstID{g.op, g.inst}));
  if (v.info) RememberAxisOutput(v);
}
// Number 341's angle joins its axis's offset (the pending outputs applied first, so that what was
// written keeps the offset it was written with); 687 then writes the angle as its axis's word.
template <bool Write>
void C_AddRotaryAngleToOffset() {
  AxisVal v = WPRotaryAngleInRangeValue();
  if (!v.info) return;
  FlushPendingOutputs();
  AddToAxisOffset(v.info, v.value);
  if (!Write) return;
  const std::string& label = AxisOutputLabel(*v.info);
  const std::string text = FormatAxisValue(AxisOutputFormat(*v.info), v).str();
  Add(label, false);
  Add(text, false);
}

// ---- Arc direction code ----
template <bool Modal>
void C_OutputArcCode() {
  const CFeature& f = GetStepState(GetCurStepStateID(0)).feat.feature;
  if (f.type != kFeatCircle) return;
  const bool ccw = (f.u.std_feat.feat_type.acircle.direction == 1) != ArcReversed();
  const int32_t kind = ccw ? 3 : 2;
  if (Modal && kind == CodeState().MotionMode) return;
  const auto& def = PostFormPtr();
  if (!def) return;
  AddCommand(ccw ? def->formInfo.arcFormat.ccwArc : def->formInfo.arcFormat.cwArc);
  CodeState().MotionMode = kind;
}

// ---- Sign switches ----
// The sign of a linear slot's axis, of a rotary slot's axis and the arc-centre signs. A change of
// a slot's sign applies the pending axis outputs first, so that what was written keeps the sign
// it was written with.
template <int32_t Axis, bool On>
void C_NegatePlaneAxis() { SetLinearMirror(Axis, On); }
template <int32_t Component, bool On>
void C_NegateComponent() { SetRotaryReverse(Component, On); }
// The work piece's rotary slot once the rotary output has chosen its state (commands 473 and
// 474), else component 2.
template <bool On>
void C_NegateWorkpieceAxis() {
  const int32_t slot = PlaneState().spindleCAxisMode ? OpSpindleAxis(GetPostCurOp()) : 2;
  SetRotaryReverse(slot >= 0 ? slot : 2, On);
}
template <int32_t Index, bool On>
void C_NegateAxisValue() { SetArcCenterSign(Index, On); }

// ---- Offsets ----
void C_ClearInterpAxisOffsets() {
  const int32_t state = PostOpActive ? GetOpContextStep(GetPostCurOp()) : 15;
  CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t slot = 0; slot < 3; ++slot)
    if (set.CheckLinear(slot, state)) ErasePresetShift(set.GetLinear(slot));
}

}  // namespace

void ResetAxisSignSwitches() { ResetAxisMirrorFlags(); }

void RegisterInterpAxisWordBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {626, &C_OutputPosAxis<0, 1>},
      {627, &C_OutputPosAxis<0, 0>},
      {628, &C_OutputPosAxis<1, 1>},
      {629, &C_OutputPosAxis<1, 0>},
      {630, &C_OutputPosAxis<2, 1>},
      {631, &C_OutputPosAxis<2, 0>},
      {638, &C_OutputAxisPositionAfterPrevOp<0, 1>},
      {639, &C_OutputAxisPositionAfterPrevOp<1, 1>},
      {640, &C_OutputAxisPositionAfterPrevOp<2, 1>},
      {641, &C_OutputAxisPositionAfterPrevOp<0, 0>},
      {642, &C_OutputAxisPositionAfterPrevOp<1, 0>},
      {643, &C_OutputAxisPositionAfterPrevOp<2, 0>},
      {657, &C_OutputRotarySlot<0, false>},
      {658, &C_OutputRotarySlot<1, false>},
      {659, &C_OutputRotarySlot<2, false>},
      {660, &C_OutputRotarySlot<0, true>},
      {661, &C_OutputRotarySlot<1, true>},
      {662, &C_OutputRotarySlot<2, true>},
      {656, &C_RecordOpEndAngle},
      {692, &C_RecordOpEndAngle},
      {686, &C_AddRotaryAngleToOffset<false>},
      {687, &C_AddRotaryAngleToOffset<true>},
      {665, &C_NegateWorkpieceAxis<true>},
      {666, &C_NegateWorkpieceAxis<false>},
      {667, &C_NegateAxisValue<0, true>},
      {668, &C_NegateAxisValue<0, false>},
      {669, &C_NegateAxisValue<1, true>},
      {670, &C_NegateAxisValue<1, false>},
      {671, &C_NegateAxisValue<2, true>},
      {672, &C_NegateAxisValue<2, false>},
      {673, &C_NegateComponent<0, true>},
      {674, &C_NegateComponent<0, false>},
      {675, &C_NegateComponent<1, true>},
      {676, &C_NegateComponent<1, false>},
      {677, &C_NegatePlaneAxis<1, true>},
      {678, &C_NegatePlaneAxis<1, false>},
      {699, &C_OutputArcCode<false>},
      {700, &C_OutputArcCode<true>},
      {753, &C_ClearInterpAxisOffsets},
      {780, &C_OutputAllAxesAndRotaries<1>},
      {781, &C_OutputAllAxesAndRotaries<0>},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
