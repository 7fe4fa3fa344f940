/*
 * Evaluates the operators that save and recall numbers between expressions: the first operand
 * becomes a variable name or a map key, and the read or write goes to the global store.
 */
#include "post/engine/variable_operators.h"

#include <cmath>
#include <cstdio>

#include "post/engine/post_variables.h"

namespace {

double Operand(const std::vector<MathVal>& v, size_t i) { return i < v.size() ? v[i].value : 0.0; }

}  // namespace

std::string NumberedVariableName(double index) {
  // The limits are tested before the cast, because converting an out-of-range double to int32_t is
  // undefined. 12.9 gives "12", -2.7 gives "-2" and 1e10 gives "2147483647".
  int32_t n = 0;
  if (std::isnan(index))
    n = 0;
  else if (index >= 2147483647.0)
    n = 2147483647;
  else if (index <= -2147483648.0)
    n = -2147483647 - 1;
  else
    n = static_cast<int32_t>(std::trunc(index));
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

MathVal SaveVarOperator::Evaluate(const std::vector<MathVal>& operands) const {
  SetGlobalVariable(NumberedVariableName(Operand(operands, 0)), Operand(operands, 1));
  return MathVal{};
}

// A miss adds nothing to the store, unlike GetMapOperator on an existing map.
MathVal RecallVarOperator::Evaluate(const std::vector<MathVal>& operands) const {
  return MathVal{GetGlobalVariable(NumberedVariableName(Operand(operands, 0))), nullptr};
}

MathVal SetMapOperator::Evaluate(const std::vector<MathVal>& operands) const {
  SetNumberMapValue(mapName_, Operand(operands, 0), Operand(operands, 1));
  return MathVal{};
}

MathVal GetMapOperator::Evaluate(const std::vector<MathVal>& operands) const {
  return MathVal{GetNumberMapValue(mapName_, Operand(operands, 0)), nullptr};
}
