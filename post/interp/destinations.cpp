#include "post/interp/destinations.h"

#include <cctype>
#include <cmath>
#include <deque>

#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/interp/eval_stacks.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_step_states.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_output.h"

using namespace Korvanex::PostEngine;

namespace {

std::deque<StringDestination>& StringDestinationStack() {
  static std::deque<StringDestination> stack;
  return stack;
}
}  // namespace

// The size of the stack above, kept by the three functions that change it (push, deliver and
// clear): every text added to a line asks whether one is pending, and reads this inline without
// the first-use test of the stack.
namespace destinations_detail {
constinit size_t pendingStrings = 0;
}  // namespace destinations_detail
using destinations_detail::pendingStrings;

void NumberOutputDestination::operator()(PostMathStack& s) const {
  const CallingCommand calling = s.GetCallingCommand();
  const MathVal v = s.PopResult();
  PrintNumberForCommand(v.value, calling.id, calling.isFunction);
}

void NullOutputDestination::operator()(PostMathStack& s) const { s.PopResult(); }

void BooleanComparisonDestination::operator()(PostMathStack& s) const {
  const double x = s.PopResult().value;
  ApplyBoolean(x != 0.0 || std::isnan(x));
}

void OutputFlowDestination::operator()(PostMathStack& s) const {
  const double x = s.PopResult().value;
  if (!std::isfinite(x) || std::fabs(x) >= 2147483648.0) return;
  const auto flow = static_cast<int32_t>(std::trunc(x));
  if (flow == 0) return;
  PostBuiltinState& state = BuiltinState();
  state.outputFlow = flow;
  state.outputFlowByLiteral = false;
  state.outputFlowSet = true;
}

void VariableSetDestination::operator()(PostMathStack& s) const {
  const double x = s.PopResult().value;
  if (local)
    GetCurFrame()->localVariables[name] = x;
  else
    SetGlobalPostVariable(name, x);
  if (passOn) PushNumericConstant(x);
}

void FormatedNumberDestination::operator()(PostMathStack& s) const {
  // A named format of the definition (names compare in upper case), else the text itself is
  // compiled as a number format.
  std::string upper = formatName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& def = PostFormPtr();
  const bool named = def && (def->formats.count(upper) || def->formats.count(formatName));
  const FormatPtr format = named ? FormatByName(formatName) : CompileFormat(formatName);
  const double x = s.PopResult().value;
  Add(FormatValue(*format, x).c_str(), false);
}

void RepeatInfoDestination::operator()(PostMathStack& s) const { SetRepeatValue(name, s.PopResult().value); }

namespace {

// The output of the current output mode of that axis name.
std::shared_ptr<CPostAxisOutputInfo> OutputNamed(const std::string& name) {
  for (const auto& o : PostOutputMode().outputs)
    if (o && o->name == name) return o;
  return nullptr;
}

// The axis value a computed number carries: its axis and conversion state, or a plain number.
AxisVal AxisValOfMathVal(const MathVal& v) {
  if (!v.axis) return AxisVal(v.value, nullptr);
  AxisVal a(v.value, OutputNamed(v.axis->axisName));
  a.provenance.stateID = v.axis->stepperState;
  a.provenance.flags.applied = v.axis->flags;
  return a;
}

}  // namespace

void AxisLabelDestination::operator()(PostMathStack& s) const {
  const MathVal x = s.PopResult();
  AxisVal v = AxisValOfMathVal(x);
  if (!v.info || v.info->name != axisName) {
    EnterStepState(GetCurStepStateID(false, true));
    const auto output = FindAxisOutputByName(axisName);
    if (!output) return;  // a name of no axis: nothing is written
    // The number stands in output form already: the four conversions count as applied.
    v = AxisVal(x.value, output);
    for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale})
      AxisValFlags::Assign(v.provenance.flags.applied, bit, true);
  }
  OutputAxisWord(v, mode, true);
}

void AxisOffsetDestination::operator()(PostMathStack& s) const {
  const double x = s.PopResult().value;
  AddToAxisOffset(axis, x);
}

void AddToAxisOffset(const std::shared_ptr<CPostAxisOutputInfo>& axis, double x) {
  if (!axis) return;
  // The number stands in output terms: diameter, sign, units and offsets are taken off, in that
  // order, before it joins the axis's preset shift (the table the offset conversion reads).
  AxisVal v(x, axis);
  for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale})
    AxisValFlags::Assign(v.provenance.flags.applied, bit, true);
  v.SetDiameter(0).SetScale(0).SetUnits(0).SetOffset(0);
  AxisPresetShifts()[axis->name] += v.value;
}

void FunctionArgumentDestination::operator()(PostMathStack& s) const { StoreFunctionArgument(s.PopResult().value); }
void FunctionArgumentDestination::operator()(PostLogicStack& s) const { StoreFunctionArgument(s.PopResult() ? 1.0 : 0.0); }

void FunctionReturnDestination::operator()(PostMathStack& s) const { GetCurFrame()->returnValue = s.PopResult().value; }
void FunctionReturnDestination::operator()(PostLogicStack& s) const {
  GetCurFrame()->returnValue = s.PopResult() ? 1.0 : 0.0;
}

void ConditionalJumpDestination::operator()(PostLogicStack& s) const {
  if (s.PopResult()) return;
  if (target > 0) SetFrameRecord(GetCurFrame(), static_cast<int64_t>(target) - 1);
}

void FlagSetDestination::operator()(PostLogicStack& s) const {
  const bool b = s.PopResult();
  if (local)
    GetCurFrame()->localFlags[name] = b;
  else
    SetGlobalPostFlag(name, b);
}

void RotaryInterpolationOverrideDestination::operator()(PostLogicStack& s) const {
  const bool b = s.PopResult();
  auto& def = PostFormPtr();
  if (!def) return;
  if (polar)
    def->formInfo.supportPolarMilling = b;
  else
    def->formInfo.supportCylindricalUnwrap = b;
}

void PushStringDestination(StringDestination destination) {
  auto& stack = StringDestinationStack();
  stack.push_back(std::move(destination));
  pendingStrings = stack.size();
}

void DeliverString(const std::string& text) {
  auto& stack = StringDestinationStack();
  if (stack.empty()) return;
  StringDestination d = std::move(stack.back());
  stack.pop_back();
  pendingStrings = stack.size();
  if (d) d(text);
}

void ClearStringDestinations() {
  auto& stack = StringDestinationStack();
  stack.clear();
  pendingStrings = 0;
}

void SetGlobalPostVariable(const std::string& name, double value) { SetGlobalVariable(name, value); }
void SetGlobalPostFlag(const std::string& name, bool value) { SetPostSwitch(name, value); }
