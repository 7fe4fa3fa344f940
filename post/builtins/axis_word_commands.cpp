#include "post/builtins/axis_word_commands.h"

#include <cmath>
#include <string>

#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/move_numbers.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/orientation_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/arc_words.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/interp/destinations.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kX = 0, kZ = 2;

bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool WhichIsPrevGlobal() { return Same(CurWhichOp(), PrevGlobalOp()); }

void Write(const AxisVal& p, int32_t slot, int32_t force) {
  if (p.info) OutputAxisVal(slot, p.provenance.stateID, p.value, force, 1);
}
// The link positions of numbers 255 to 258.
template <int32_t Slot, int32_t Force>
void C_Link() {
  Write(MakeAxisVal(Slot, WhichIsPrevGlobal() ? 13 : 33), Slot, Force);
}
template <int32_t Slot, int32_t Force>
void C_LinkOrStart() {
  Write(MakeAxisVal(Slot, CodeState().LinkFlag ? 31 : 26), Slot, Force);
}

// The arc-centre word of axis i: modal words of incremental centres that round to 0 say
// nothing; modal absolute ones are left out when they equal the last written one.
template <int32_t Axis, bool Modal>
void C_ArcCenter() {
  const std::string& label = PostRun().arcCentreLabels[0][size_t(Axis)];
  WriteArcCentreWord(ArcCenterComponent(Axis), Axis, label, Modal);
}

// A mill operation on a turning part whose tool stands radial at its state (11 for the previous
// operation, 27 for the current one; any other stands along Z and is not radial).
bool IsLatheRadialMillAtState(const PostOpInstance& op) {
  if (!PostRun().lathePart || IsPostableLatheOp(op.op) || RadialToolAxisTestOff()) return false;
  const OpInstID id{op.op, op.inst};
  const bool known = Same(op, PrevGlobalOp()) || (Same(op, CurGlobalOp()) && PostOpActive);
  return known && std::fabs(GetOpToolAxisInPart(id).z) <= 2.6e-7;
}
// The step-4 position of the working operation's plane axes becomes their last written value.
void C_MarkState4Written() {
  if (!AxisTracking()) return;
  const PostOpInstance& op = CurWhichOp();
  int32_t a = 0, b = 1;
  if (IsPostableLatheOp(op.op)) a = 2, b = 0;
  else if (IsLatheRadialMillAtState(op)) a = 1, b = 2;
  for (int32_t slot : {a, b})
    if (PostInterpolationSet().CheckLinear(slot, 4)) SetLastWrittenAxisValue(slot, MakeAxisVal(slot, 4).value);
}

// The work piece's rotary angle joins its axis's offset.
void C_AddWPRotaryAngleOffset() {
  const AxisVal v = WPRotaryAngleValue();
  if (!v.info) return;
  FlushPendingOutputs();
  AddToAxisOffset(v.info, v.value);
}

// The work piece's rotary move. Incremental output writes the slot's axis; absolute output
// writes the move from the axis's last written angle to the work piece's target, with the label
// of the work-piece rotary mode or of the third rotary axis, and the target counts as written.
// No legacy loop state exists yet: the state is 28.
template <bool Forced, bool Unsigned>
void C_WPRotary() {
  const int32_t slot = OpSpindleAxis(GetPostCurOp());
  const int32_t state = 28;
  if (!CodeState().AbsoluteMode) {
    if (Unsigned && !PostAllowsIncrementalUnsignedRotary()) ThrowPostException("Incremental Okuma angles not supported");
    if (slot >= 0) OutputInterpRotary(slot, state, Forced ? 1 : 0);
    return;
  }
  if (slot < 0 || !PostInterpolationSet().CheckRotary(slot, state)) return;
  AxisVal current = RotaryCurrentValue(slot, state);
  AxisVal target = SpindleRotaryValue();
  if (!target.info) return;
  // Compared as they are written: in output terms, rounded to the axis's format.
  const Format& format = AxisOutputFormat(*target.info);
  current.ToOutput(format);
  target.ToOutput(format);
  if (!Forced && std::fabs(target.value - current.value) <= 1e-12) return;
  AxisVal move = Unsigned ? RotaryDirection(target, AxisVal(0.0, target.info), false, false)
                          : RotaryDirection(target, current, false, false);
  if (Unsigned) {
    move.value = std::fabs(move.value);
    move.provenance.negativeDirection = false;
  }
  std::string label;
  const auto& def = PostFormPtr();
  if (PlaneState().spindleCAxisMode) {
    if (def) label = def->formInfo.polarFormat.angleLab;
  } else {
    const int32_t context = PostOpActive ? GetOpStepCode(CurGlobalOp()) : 15;
    if (PostInterpolationSet().CheckRotary(2, context)) label = AxisOutputLabel(*PostInterpolationSet().GetRotary(2));
  }
  Add(label, false);
  Add(FormatAxisValue(format, move).str(), false);
  RememberAxisOutput(target);
}

void C_ClearMotionIfTracking() {
  if (AxisTracking()) CodeState().MotionMode = 0;
}

int32_t GlobalState() { return GetOpStepCode(CurGlobalOp()); }

template <int32_t Slot>
void C_TGAngleLabel() {
  const int32_t state = GlobalState();
  if (!PostInterpolationSet().CheckRotary(Slot, state)) ThrowPostException("Invalid Axis for TGAngle");
  Add(AxisOutputLabel(*PostInterpolationSet().GetRotary(Slot)), false);
}
template <int32_t Slot>
void C_RotaryAxisForced() {
  const int32_t state = GlobalState();
  if (PostInterpolationSet().CheckRotary(Slot, state)) OutputInterpRotary(Slot, state, 1);
}

// Every output record of the rotary axis of the slot, in every output mode, takes the offset;
// a changed offset makes the interpolation set start anew.
void SetRotaryOffset(int32_t slot, double value) {
  const OpInstID cur = GetPostCurOp();
  const int32_t state = GetOpStepCode(PostOpInstance{cur.op, cur.inst});
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckRotary(slot, state)) return;
  const auto out = set.GetRotary(slot);
  const auto& def = PostFormPtr();
  if (!out || !def) return;
  const double previous = out->offset;
  for (FlowAxisSetOutputInfo& mode : def->outputModes)
    for (AxisOutputInfo& a : mode.axes)
      if (a.name == out->name) a.offset = value;
  if (std::fabs(previous - value) > 1e-12) {
    out->offset = value;
    PostOutputMode().MarkDirty();
  }
}
template <int32_t Slot>
void C_SetRotaryOffset() {
  SetRotaryOffset(Slot, StringToDouble(GetRequiredLiteral()));
}
template <int32_t Slot>
void C_ClearRotaryOffset() {
  SetRotaryOffset(Slot, 0.0);
}
void C_RotaryOffsetNoOp() {}

}  // namespace

void RegisterAxisWordCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {501, &C_Link<kX, 0>},            {502, &C_Link<kZ, 1>},            {503, &C_Link<kZ, 0>},
      {504, &C_LinkOrStart<kX, 1>},     {505, &C_LinkOrStart<kX, 0>},     {506, &C_LinkOrStart<kZ, 1>},
      {507, &C_LinkOrStart<kZ, 0>},     {515, &C_ArcCenter<0, false>},    {516, &C_ArcCenter<1, false>},
      {517, &C_ArcCenter<2, false>},    {518, &C_ArcCenter<0, true>},     {519, &C_ArcCenter<1, true>},
      {520, &C_ArcCenter<2, true>},     {557, &C_ClearMotionIfTracking},  {577, &C_TGAngleLabel<0>},
      {578, &C_TGAngleLabel<1>},        {579, &C_TGAngleLabel<2>},        {580, &C_RotaryAxisForced<0>},
      {581, &C_RotaryAxisForced<1>},    {582, &C_RotaryAxisForced<2>},    {587, &C_SetRotaryOffset<0>},
      {588, &C_SetRotaryOffset<1>},     {589, &C_SetRotaryOffset<2>},     {590, &C_ClearRotaryOffset<0>},
      {591, &C_ClearRotaryOffset<1>},   {592, &C_ClearRotaryOffset<2>},   {596, &C_ClearRotaryOffset<0>},
      {597, &C_ClearRotaryOffset<1>},   {598, &C_ClearRotaryOffset<2>},   {593, &C_RotaryOffsetNoOp},
      {594, &C_RotaryOffsetNoOp},       {595, &C_RotaryOffsetNoOp},
      {511, &C_MarkState4Written},      {521, &C_AddWPRotaryAngleOffset},
      {535, &C_WPRotary<true, false>},  {536, &C_WPRotary<false, false>},
      {546, &C_WPRotary<true, true>},   {547, &C_WPRotary<false, true>},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
