#include "post/builtins/axis_word_commands.h"

#include <cmath>
#include <string>

#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/move_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/arc_words.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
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
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
