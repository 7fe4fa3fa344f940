/*
 * Backs the number ids of a post program with small handlers installed from one table. A handler
 * takes its literals from the record first, then pushes an operator for the numbers that follow,
 * opens an expression whose result is stored, or pushes a finished constant. Operators and stores
 * are completed on the evaluation stacks once their operands have arrived. Local variables and
 * arguments are read from the running frame, so the result depends on which frame is current.
 */
#include "post/builtins/expression_numbers.h"

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/engine/context_operators.h"
#include "post/engine/operator_entry_points.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"
#include "post/run/run_settings.h"

namespace {

template <int32_t Opcode>
void N_Arithmetic() { PushArithmeticOperator(Opcode); }
template <int32_t Kind>
void N_Trigonometric() { PushTrigonometricOperator(Kind); }

// The table number literal comes first: a bad one is refused before anything is opened.
template <bool Index>
void N_GearRange() { PushGearRangeOperator(Index, StringToInt(GetRequiredLiteral())); }
template <bool Index>
void N_Table() { PushTableOperator(Index, StringToInt(GetRequiredLiteral())); }
template <int32_t Kind>
void N_Scale() { PushScaleOperator(Kind); }

void N_RoundToFormat() { PushRoundOperator(GetRequiredLiteral()); }
void N_GetMap() { PushGetMapOperator(GetRequiredLiteralUpper()); }
void N_SetMap() {
  // The name has to leave the record before the expression opens, because what follows it in the
  // record is the operand.
  std::string name = GetRequiredLiteralUpper();
  BeginNullOutputExpression();
  PushSetMapOperator(std::move(name));
}
void N_SaveValue() {
  BeginNullOutputExpression();
  PushSaveVarOperator();
}
void N_RecallValue() { PushRecallVarOperator(); }
void N_SyncIndex() { PushSyncIndexOperator(); }

void N_NodeVector() {
  // Separate statements fix the reading order; as arguments of one call the literals could be read
  // in any order and the two nodes swapped.
  std::string first = GetRequiredLiteral();
  std::string second = GetRequiredLiteral();
  const int32_t component = AxisComponentOf(GetRequiredLiteral());
  PushNodeVectorOperator(first, second, component);
}

// Kind 1 linear, 2 rotary. The quiet forms write nothing outside an expression.
template <int32_t Kind, int32_t Slot, bool Quiet>
void N_Track() {
  // Inside an open expression the quiet form behaves like the plain one, so its value still serves
  // as an operand there.
  if (Quiet && !IsNumberExprOpen()) BeginNullOutputExpression();
  PushTrackingOperator(Kind, Slot);
}

void N_SetLocalVariable() {
  // Local names are upper-cased here and in N_LocalVariable, so both reach the same entry; global
  // names are passed on as written by their setter and their reader alike.
  BeginVariableSetExpression(GetRequiredLiteralUpper(), true, false);
  PushPassthroughItem();
}

void N_SetGlobalVariable() {
  // Inside an expression the stored value is also the enclosing expression's operand.
  const bool passOn = IsNumberExprOpen();
  // The test above has to come before this call, which opens an expression of its own.
  BeginVariableSetExpression(GetRequiredLiteral(), false, passOn);
  PushPassthroughItem();
}

template <int32_t Slot>
void N_ShiftAxisOffset() {
  const int32_t state = GetOpContextStep(GetPostCurOp());
  CPostInterpolationSet& set = PostInterpolationSet();
  // An operation without this axis has nothing to shift: the value is taken and dropped.
  BeginAxisOffsetExpression(set.CheckLinear(Slot, state) ? set.GetLinear(Slot) : nullptr);
  // Pushed with or without an axis, so the number that follows is consumed either way.
  PushPassthroughItem();
}

void N_LocalVariable() {
  const std::string name = GetRequiredLiteralUpper();
  const auto& vars = GetCurFrame()->localVariables;
  // Looked up with find, so reading an unset name gives 0 without adding it to the frame.
  const auto it = vars.find(name);
  PushNumericConstant(it == vars.end() ? 0.0 : it->second);
}

void N_FunctionArgument() {
  const std::string name = GetRequiredLiteralUpper();
  const auto& args = GetCurFrame()->arguments;
  const auto it = args.find(name);
  PushNumericConstant(it == args.end() ? 0.0 : it->second.value);
}

void N_GlobalVariable() { PushNumericConstant(GetGlobalVariable(GetRequiredLiteral())); }

// Unlike N_NodeVector this takes no operands: the distance is worked out at once from the literals
// and pushed as a constant.
void N_NodeDistance() {
  const std::string first = GetRequiredLiteral();
  const std::string second = GetRequiredLiteral();
  const int32_t component = AxisComponentOf(GetRequiredLiteral());
  PushNumericConstant(NodeDistance(first, second, component));
}

}  // namespace

int32_t AxisComponentOf(const std::string& text) {
  const std::string c = PostVariableName(text);
  if (c == "X") return 0;
  if (c == "Y") return 1;
  if (c == "Z") return 2;
  ThrowPostException(text + " is not a valid axis component");
}

void RegisterExpressionNumberBuiltins() {
  struct Row {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // Related ids differ only in their template arguments: 174 and 184 share a body and pass opcodes
  // 0 and 100. Ids need not follow slot order: 419, 421 and 270 are the plain rotary forms of
  // slots 0, 1 and 2.
  static const Row kRows[] = {
      {174, &N_Arithmetic<0>},      {175, &N_Arithmetic<1>},      {176, &N_Arithmetic<2>},
      {177, &N_Arithmetic<3>},      {294, &N_Arithmetic<4>},      {184, &N_Arithmetic<100>},
      {185, &N_Arithmetic<101>},    {186, &N_Arithmetic<102>},    {178, &N_Trigonometric<0>},
      {181, &N_Trigonometric<1>},   {479, &N_Trigonometric<2>},   {182, &N_Trigonometric<3>},
      {478, &N_Trigonometric<4>},   {183, &N_Trigonometric<5>},   {187, &N_Trigonometric<6>},
      {396, &N_GearRange<false>},   {397, &N_GearRange<true>},    {393, &N_Table<false>},
      {394, &N_Table<true>},        {498, &N_Scale<0>},           {497, &N_Scale<1>},
      {472, &N_RoundToFormat},      {442, &N_GetMap},             {441, &N_SetMap},
      {204, &N_SaveValue},          {205, &N_RecallValue},        {473, &N_SyncIndex},
      {492, &N_NodeVector},         {197, &N_Track<1, 0, false>}, {198, &N_Track<1, 1, false>},
      {199, &N_Track<1, 2, false>}, {200, &N_Track<1, 0, true>},  {201, &N_Track<1, 1, true>},
      {202, &N_Track<1, 2, true>},  {419, &N_Track<2, 0, false>}, {421, &N_Track<2, 1, false>},
      {270, &N_Track<2, 2, false>}, {420, &N_Track<2, 0, true>},  {422, &N_Track<2, 1, true>},
      {271, &N_Track<2, 2, true>},  {469, &N_SetLocalVariable},   {359, &N_SetGlobalVariable},
      {398, &N_ShiftAxisOffset<0>}, {399, &N_ShiftAxisOffset<1>}, {400, &N_ShiftAxisOffset<2>},
      {470, &N_LocalVariable},      {471, &N_FunctionArgument},   {358, &N_GlobalVariable},
      {449, &N_NodeDistance},
  };
  for (const Row& r : kRows) SetNumberBuiltin(r.id, r.fn);
}
