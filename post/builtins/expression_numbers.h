#pragma once
// The number built-ins that build expressions rather than compute a value: they push an
// operator that takes the numbers that follow as its operands, open an expression whose value
// is stored in a variable or an axis offset, or read a variable, a named argument or a distance
// of the machine tree. Literal arguments follow the built-in's record.
#include <cstdint>
#include <string>

// 0, 1 or 2 for a component text "X", "Y" or "Z" in any case; otherwise the post error of the
// text followed by " is not a valid axis component".
int32_t AxisComponentOf(const std::string& text);

void RegisterExpressionNumberBuiltins();
