#include "post/builtins/shift_numbers.h"

#include <memory>
#include <string>

#include "document/op_value_queries.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/run_settings.h"
#include "pathdata/steppers/stepper_events.h"

namespace {

constexpr int32_t kX = 0, kY = 1, kZ = 2;
const char* const kTip = "PostEngine.ROTATED.TOOL.TIP";
const char* const kCenter = "PostEngine.ROTATED.TOOL.CENTER";
const char* const kGroup = "PostEngine.STRAIGHT.TOOL.GROUP";
const char* const kPart = "PostEngine.STRAIGHT.PART";

bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
int32_t GlobalStep() { return GetOpStepCode(CurGlobalOp()); }

// A frame's position in the part frame at a state, with the state's tool mounted.
TPt3d InPart(const char* frame, int32_t state) {
  const AxisStateRecord& r = GetStepState(state);
  return StateFrameOffset(r, frame, kPart, r.axisValues);
}
double Component(const TPt3d& p, int32_t slot) { return slot == kX ? p.x : slot == kY ? p.y : p.z; }

int32_t LiteralInt() { return StringToInt(GetRequiredLiteral()); }

void Deliver(AxisVal v) { PushAxisValResult(v); }

// The state standing for op: the previous global operation at its end, the current one at its
// first cut, any other at its start.
int32_t TipStateFor(const PostOpInstance& op) {
  if (Same(op, PrevGlobalOp())) return 11;
  if (Same(op, CurGlobalOp())) return 27;
  return 15;
}
AxisVal TipToGroup(int32_t slot, PostOpInstance op) {
  if (op.op <= 0) op = CurWhichOp();
  const int32_t s = TipStateFor(op);
  const TPt3d tip = InPart(kTip, s), group = InPart(kGroup, s);
  return MakeAxisValFromValue(slot, Component(tip, slot) - Component(group, slot), s);
}

template <int32_t Slot>
void N_PassShift() {
  Deliver(PassShift(Slot).SetSkip(kAxisScale));
}
template <int32_t Slot>
void N_PositionBeforePassShift() {
  const AxisVal shift = PassShift(Slot);
  Deliver(GetInterpAxisPosition(Slot, shift.provenance.stateID) - shift);
}
template <int32_t Slot>
void N_PassShiftForCut() {
  const int32_t n = LiteralInt();
  Deliver(PassShift(Slot) * double(n - GetOpNumCuts(CurGlobalOp().op)));
}
template <int32_t Slot>
void N_PositionForCut() {
  const int32_t n = LiteralInt();
  const AxisVal shift = PassShift(Slot);
  Deliver(GetInterpAxisPosition(Slot, shift.provenance.stateID) + shift * double(GetOpNumCuts(CurGlobalOp().op) - n));
}
template <int32_t Slot>
void N_RepeatOffset() {
  Deliver(RepeatOffsetAxisVal(Slot));
}
template <int32_t Slot>
void N_PositionWithoutRepeat() {
  AxisVal v = GetInterpAxisPosition(Slot, GlobalStep());
  v.ToInternal();
  v.value -= PostRepeatOffset(Slot);
  Deliver(v);
}
template <int32_t Slot>
void N_RepeatOffsetForPart() {
  const int32_t n = LiteralInt();
  Deliver(RepeatOffsetAxisVal(Slot) * double(n - PostMultiPartCount()));
}
template <int32_t Slot>
void N_PositionForPart() {
  const int32_t n = LiteralInt();
  Deliver(GetInterpAxisPosition(Slot, GlobalStep()) + RepeatOffsetAxisVal(Slot) * double(PostMultiPartCount() - n));
}
template <int32_t Slot>
void N_ToolTipOffset() {
  const OpInstID cur = GetPostCurOp();
  AxisVal v = TipToGroup(Slot, PostOpInstance{cur.op, cur.inst});
  v.ToInternal();
  Deliver(v.SetSkip(kAxisDiameter));
}
template <int32_t Slot>
void N_ToolTipOffsetWhichOp() {
  AxisVal v = TipToGroup(Slot, CurWhichOp());
  v.ToInternal();
  Deliver(v.SetSkip(kAxisScale).SetSkip(kAxisDiameter));
}
template <int32_t Slot>
void N_TipToCenter() {
  Deliver(MakeAxisValFromValue(Slot, TipToCenterDistance(Slot), GetCurStepStateID(false, true)));
}
template <int32_t Slot>
void N_GroupToTip() {
  const int32_t s = GlobalStep();
  const double d = Component(InPart(kGroup, s), Slot) - Component(InPart(kTip, s), Slot);
  Deliver(MakeAxisValFromValue(Slot, d, s));
}

// The machine axis a literal names, looked up at the current move's end state.
PostAxisOutputPtr NamedAxisAtMoveEnd(int32_t& state) {
  const std::string name = GetRequiredLiteral();
  state = GetCurStepStateID(false, true);
  return FindAxisOutputByNameAt(name, state);
}
// The offset is delivered as a value of its axis, so that it is written in that axis's units,
// scale and format. It is a distance: as an absolute value the offset conversion would add it
// a second time.
void N_NamedAxisOffset() {
  const PostAxisOutputPtr out = FindAxisOutputByName(GetRequiredLiteral());
  AxisVal v(out ? out->offset : 0.0, out);
  v.provenance.incremental = true;
  Deliver(v);
}
void N_NamedAxisPos() {
  int32_t s = 0;
  const PostAxisOutputPtr out = NamedAxisAtMoveEnd(s);
  AxisVal v = out ? CurrentAxisValue(out) : AxisVal();
  Deliver(v);
}
void N_NamedAxisStepValue() {
  int32_t s = 0;
  const PostAxisOutputPtr out = NamedAxisAtMoveEnd(s);
  AxisVal v = out ? OutputValueAt(out, s) : AxisVal();
  Deliver(v);
}
// The named axis's direction: X, Y, or Z for any other component text.
void N_NamedAxisDirection() {
  const std::string name = GetRequiredLiteral();
  const std::string component = GetRequiredLiteralUpper();
  const PostAxisOutputPtr out = FindAxisOutputByName(name);
  TPt3d d{0, 0, 0};
  if (out && out->axisNode) {
    if (const auto* l = dynamic_cast<const MachTree::LinearAxisNode*>(out->axisNode.get())) d = l->direction;
    else if (const auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(out->axisNode.get())) d = r->direction;
  }
  PushNumericConstant(component == "X" ? d.x : component == "Y" ? d.y : d.z);
}

}  // namespace

double TipToCenterDistance(int32_t slot) {
  const int32_t s = GetCurStepStateID(false, true);
  return Component(InPart(kTip, s), slot) - Component(InPart(kCenter, s), slot);
}

AxisVal PassShift(int32_t slot) {
  AxisVal v = MakeAxisVal(slot, 7) - MakeAxisVal(slot, 6);
  return v;
}

AxisVal RepeatOffsetAxisVal(int32_t slot) {
  AxisVal v = MakeAxisValFromValue(slot, PostRepeatOffset(slot), GlobalStep());
  v.provenance.incremental = true;
  return v;
}

void RegisterShiftNumberBuiltins() {
  struct Row {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const Row kRows[] = {
      {20, &N_PassShift<kX>},              {21, &N_PassShift<kY>},              {22, &N_PassShift<kZ>},
      {48, &N_PositionBeforePassShift<kX>}, {49, &N_PositionBeforePassShift<kY>}, {50, &N_PositionBeforePassShift<kZ>},
      {54, &N_PassShiftForCut<kX>},        {55, &N_PassShiftForCut<kY>},        {56, &N_PassShiftForCut<kZ>},
      {141, &N_PositionForCut<kX>},        {142, &N_PositionForCut<kY>},        {143, &N_PositionForCut<kZ>},
      {58, &N_RepeatOffset<kX>},           {59, &N_RepeatOffset<kY>},           {60, &N_RepeatOffset<kZ>},
      {45, &N_PositionWithoutRepeat<kX>},  {46, &N_PositionWithoutRepeat<kY>},  {47, &N_PositionWithoutRepeat<kZ>},
      {51, &N_RepeatOffsetForPart<kX>},    {52, &N_RepeatOffsetForPart<kY>},    {53, &N_RepeatOffsetForPart<kZ>},
      {144, &N_PositionForPart<kX>},       {145, &N_PositionForPart<kY>},       {146, &N_PositionForPart<kZ>},
      {25, &N_ToolTipOffset<kX>},          {26, &N_ToolTipOffset<kZ>},
      {384, &N_ToolTipOffsetWhichOp<kX>},  {385, &N_ToolTipOffsetWhichOp<kZ>},
      {355, &N_TipToCenter<kX>},           {356, &N_TipToCenter<kZ>},
      {432, &N_GroupToTip<kX>},            {433, &N_GroupToTip<kY>},            {434, &N_GroupToTip<kZ>},
      {483, &N_NamedAxisOffset},           {490, &N_NamedAxisPos},              {450, &N_NamedAxisStepValue},
      {480, &N_NamedAxisDirection},
  };
  for (const Row& r : kRows) SetNumberBuiltin(r.id, r.fn);
}
