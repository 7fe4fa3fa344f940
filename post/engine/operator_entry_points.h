#pragma once
// What the numeric built-ins build expressions with: one entry point per operator class, which
// makes the operator and pushes it onto the running frame's innermost math stack, and the
// entry points that open a math stack whose result goes to a destination. Most push entry
// points first open a number-output stack when the frame has no math stack at all, so that an
// operator used outside an expression prints its result; the two that store (a numbered
// variable, a map entry) never do: their built-ins open a null-output stack right before.
#include <cstdint>
#include <memory>
#include <string>

class AxisVal;
struct CPostAxisOutputInfo;

void PushArithmeticOperator(int32_t opcode);
void PushTrigonometricOperator(int32_t opcode);
void PushRoundOperator(const std::string& formatName);
void PushScaleOperator(int32_t kind);
// index: the item's number rather than its code.
void PushTableOperator(bool index, int32_t table);
void PushGearRangeOperator(bool index, int32_t table);
// kind 1 a linear slot, kind 2 a rotary slot of the interpolation set.
void PushTrackingOperator(int32_t kind, int32_t slot);
void PushSyncIndexOperator();
void PushNodeVectorOperator(const std::string& first, const std::string& second, int32_t component);
void PushRecallVarOperator();
void PushGetMapOperator(std::string mapName);
// Onto the stack opened last, which must exist.
void PushSaveVarOperator();
void PushSetMapOperator(std::string mapName);

// Destinations of the next expression; the built-in then pushes what the expression starts with.
void BeginAxisOffsetExpression(std::shared_ptr<CPostAxisOutputInfo> axis);
void BeginNullOutputExpression();
void BeginVariableSetExpression(const std::string& name, bool local, bool passOn);

// a + (b - a) x t in the arithmetic of axis values.
AxisVal InterpolateAxisVal(const AxisVal& a, const AxisVal& b, double t);
