/*
 * Builds operator objects and pushes them onto the math stack of the current frame, and opens math
 * stacks whose destination says where an expression's result goes. Operators that yield a number
 * first call BeginNumberOutput; the two that store a value go straight to the stack already in
 * force.
 */
#include "post/engine/operator_entry_points.h"

#include <utility>

#include "post/engine/context_operators.h"
#include "post/engine/math_operators.h"
#include "post/engine/variable_operators.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_val.h"
#include "post/run/post_exception.h"

namespace {

// Hands the operator over to the current frame's stack; with no stack there, it raises a post
// error instead of dropping the operator.
void PushOntoTop(PostMathOperatorPtr op) {
  PostMathStack* s = GetCurMathStack(GetCurFrame());
  if (!s) ThrowPostException("Number given outside of an expression");
  s->PushItem(std::move(op));
}

template <typename Op, typename... Args>
void PushOperator(Args&&... args) {
  // Must come before the push, because the stack is looked up only afterwards: the operator lands
  // on whichever one is current once this call has returned.
  BeginNumberOutput();
  PushOntoTop(std::make_shared<Op>(std::forward<Args>(args)...));
}

}  // namespace

void PushArithmeticOperator(int32_t opcode) { PushOperator<ArithmeticOperator>(opcode); }
void PushTrigonometricOperator(int32_t opcode) { PushOperator<TrigonometricOperator>(opcode); }
void PushRoundOperator(const std::string& formatName) { PushOperator<RoundOperator>(formatName); }
void PushScaleOperator(int32_t kind) { PushOperator<ScaleOperator>(kind); }
void PushTableOperator(bool index, int32_t table) { PushOperator<TableOperator>(index, table); }
void PushGearRangeOperator(bool index, int32_t table) { PushOperator<GearRangeOperator>(index, table); }
void PushTrackingOperator(int32_t kind, int32_t slot) { PushOperator<TrackingOperator>(kind, slot); }
void PushSyncIndexOperator() { PushOperator<SyncIndexOperator>(); }
void PushNodeVectorOperator(const std::string& first, const std::string& second, int32_t component) {
  PushOperator<NodeVectorOperator>(first, second, component);
}
void PushRecallVarOperator() { PushOperator<RecallVarOperator>(); }
void PushGetMapOperator(std::string mapName) { PushOperator<GetMapOperator>(std::move(mapName)); }
// Saving and map setting skip BeginNumberOutput, so an expression must already be open or the push
// raises the error.
void PushSaveVarOperator() { PushOntoTop(std::make_shared<SaveVarOperator>()); }
void PushSetMapOperator(std::string mapName) { PushOntoTop(std::make_shared<SetMapOperator>(std::move(mapName))); }

void BeginAxisOffsetExpression(std::shared_ptr<CPostAxisOutputInfo> axis) {
  OpenMathStack(AxisOffsetDestination{std::move(axis)});
}
void BeginNullOutputExpression() { OpenMathStack(NullOutputDestination{}); }
void BeginVariableSetExpression(const std::string& name, bool local, bool passOn) {
  OpenMathStack(VariableSetDestination{name, local, passOn});
}

// Linear from a toward b, with t not clamped, so values outside 0 to 1 extrapolate. In plain
// numbers, 10 and 20 at 0.25 give 10 + 2.5 = 12.5.
AxisVal InterpolateAxisVal(const AxisVal& a, const AxisVal& b, double t) {
  const AxisVal d = b - a;
  const AxisVal s = d * t;
  return a + s;
}
