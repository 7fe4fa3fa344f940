#pragma once
// Destinations of finished expressions: what a number or boolean is for (print it, store it,
// pass it as an argument, jump on it), chosen by the command that opened the expression. Also
// the string destinations that capture the next written text instead of the NC output.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PostMathStack;
class PostLogicStack;
struct CPostAxisOutputInfo;

// ---- Numbers ----
struct NumberOutputDestination {
  void operator()(PostMathStack& s) const;
};
struct NullOutputDestination {
  void operator()(PostMathStack& s) const;
};
struct BooleanComparisonDestination {
  void operator()(PostMathStack& s) const;
};
struct OutputFlowDestination {
  void operator()(PostMathStack& s) const;
};
struct VariableSetDestination {
  std::string name;
  bool local = false;
  bool passOn = false;
  void operator()(PostMathStack& s) const;
};
struct FormatedNumberDestination {
  std::string formatName;
  void operator()(PostMathStack& s) const;
};
struct RepeatInfoDestination {
  std::string name;
  void operator()(PostMathStack& s) const;
};
// Writes the value as a word of the named axis (mode 1 always, else only when it differs from the
// axis's last output).
struct AxisLabelDestination {
  std::string axisName;
  int32_t mode = 0;
  void operator()(PostMathStack& s) const;
};
struct AxisOffsetDestination {
  std::shared_ptr<CPostAxisOutputInfo> axis;
  void operator()(PostMathStack& s) const;
};
// Adds a number that stands in the axis's output terms to the axis's preset shift, as the
// destination above does with its expression's value.
void AddToAxisOffset(const std::shared_ptr<CPostAxisOutputInfo>& axis, double outputValue);

// ---- Numbers and booleans ----
struct FunctionArgumentDestination {
  void operator()(PostMathStack& s) const;
  void operator()(PostLogicStack& s) const;
};
struct FunctionReturnDestination {
  void operator()(PostMathStack& s) const;
  void operator()(PostLogicStack& s) const;
};

// ---- Booleans ----
struct ConditionalJumpDestination {
  int32_t target = 0;  // a false value continues at this record; 0 or less never jumps
  void operator()(PostLogicStack& s) const;
};
struct FlagSetDestination {
  bool local = false;
  std::string name;
  void operator()(PostLogicStack& s) const;
};
struct RotaryInterpolationOverrideDestination {
  bool polar = false;
  void operator()(PostLogicStack& s) const;
};

// ---- String capture ----
using StringDestination = std::function<void(const std::string&)>;
void PushStringDestination(StringDestination destination);
namespace destinations_detail {
extern size_t pendingStrings;  // the pending destinations' count, kept by those that change them
}  // namespace destinations_detail
inline bool IsStringDestinationPending() { return destinations_detail::pendingStrings != 0; }
// Hands the text to the last pushed destination, which is removed first; nothing without one.
void DeliverString(const std::string& text);
// Empties the queue (a run starts without a capture left from the run before).
void ClearStringDestinations();

// ---- Services of the destinations that later subsystems provide ----
// Prints a number in the format of the calling command (numeric built-in or function).
void PrintNumberForCommand(double value, int32_t id, bool isFunction);
// Global post variables and flags by name.
void SetGlobalPostVariable(const std::string& name, double value);
void SetGlobalPostFlag(const std::string& name, bool value);
// Stores into the current repeat's values (post/flow/repeat_data.h).
void SetRepeatValue(const std::string& name, double value);
