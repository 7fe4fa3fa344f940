#pragma once
// Entry points of the post built-in library that the record loop calls, and the library state
// it keeps up after every record. Each dispatcher looks the number up in its kind's table
// (post/builtins/builtin_table.h); a number without an entry does nothing, except a boolean,
// which is applied as a failing condition.
#include <cstdint>

#include "post/builtins/builtin_table.h"
#include "post/builtins/logical_tests.h"
#include "post/run/post_mode_queries.h"

void DispatchPostCommands1(uint16_t id);   // 1 to 100
void DispatchPostCommands2(uint16_t id);   // 101 to 200
void DispatchPostCommands3(uint16_t id);   // 201 to 300
void DispatchPostCommands4(uint16_t id);   // 301 to 400
void DispatchPostCommands5(uint16_t id);   // 401 to 500
void DispatchPostCommands6(uint16_t id);   // 501 to 600
void DispatchPostCommands7(uint16_t id);   // 601 to 700
void DispatchPostCommands8(uint16_t id);   // 701 to 800
void DispatchPostCommands9(uint16_t id);   // 801 to 900
void DispatchPostCommands10(uint16_t id);  // 901 to 1000
void DispatchPostBoolean(uint16_t id);
void DispatchPostNumber(int32_t id);
void DispatchPostString(uint16_t id);

// Delivers a number to the open numeric expression, or writes it into the NC line in the
// format of the number being delivered (post/builtins/number_results.h).
void PushNumericConstant(double value);
// The common end of every boolean. Prefix logic: the value goes to the innermost open logical
// test ("Boolean called outside of logical test" without one). Legacy logic: the value steers
// the block test.
void ApplyBoolean(bool value);
// The post was compiled for prefix logical operators.
inline bool PostUsesLogicalTests() { return PrefixLogicalOperators(); }
// Legacy logic: the value the next boolean must have for the block test to hold. Only the logic
// commands change it while a program runs; every run starts with it false, as the process does,
// so a boolean met before the run's first test sees the same value in a repeated run.
extern bool bLogicSense;
// The value a boolean without an implementation applies: one that fails its test.
inline bool FailingBooleanValue() { return PostUsesLogicalTests() ? false : !bLogicSense; }
// What DispatchPostBoolean does with a number already widened from its 16 bits: the special
// booleans, else the row's value, else the failing one. Inline for the record loop.
inline void RunPostBoolean(int32_t n) {
  if (IsSpecialBoolean(n)) {
    DispatchSpecialBoolean(n);
    return;
  }
  const BuiltinBooleanFn fn = BooleanRow(n);
  ApplyBoolean(fn ? fn() : FailingBooleanValue());
}

// An operation instance of the run: operation number and instance.
struct PostOpInstance {
  int16_t op = 0;
  int32_t inst = 0;
};
// The current operation of the run and a second instance beside it.
struct PostOpPair {
  PostOpInstance first;
  PostOpInstance second;
};

// The library's state that the record loop reads and resets.
struct PostBuiltinState {
  // The first eight bytes are the requests and the one-record flags: the record loop clears the
  // flags with one store once it has seen both requests clear.
  bool reselectAxisSet = false;       // one-shot request: re-select the axis set on next output
  bool axisSetChangePending = false;  // apply the stepper's axis set after this record
  uint8_t perRecordFlags[5] = {0, 0, 0, 0, 0};
  // The position-label switch of command 825: the work piece's coordinate system for the next
  // record; cleared after each record with the per-record flags.
  bool positionLabelSwitch = false;
  PostOpPair iGlobalOp;  // the operation being posted
  PostOpPair iWhichOp;   // the effective operation of the record just executed
  // The number context of a numeric function result: the returning segment.
  int32_t numberContextSegment = 0;
  bool numberContextSet = false;
  // What the axis output model was asked for (kept for it until it exists).
  int32_t axisSetReselections = 0;
  int32_t axisSetChangesApplied = 0;
  // The output flow a command chose: set by number (outputFlowSet) or by its literal form.
  int32_t outputFlow = 0;
  bool outputFlowByLiteral = false;
  bool outputFlowSet = false;
};
// Read at every record: held in a constant-initialised object, so that no first-use test
// stands before it.
namespace builtin_dispatch_detail {
extern PostBuiltinState state;
}
inline PostBuiltinState& BuiltinState() { return builtin_dispatch_detail::state; }
void ResetBuiltinState();
// The per-record flag of the previous-operation context (`PrevStepModifier`): the commands that
// select the previous operation set it for the next built-in, and the record loop clears it with
// the other per-record flags.
inline constexpr int32_t kPrevStepModifierFlag = 0;
inline bool PrevStepModifier() { return BuiltinState().perRecordFlags[kPrevStepModifierFlag] != 0; }
inline void SetPrevStepModifier(bool on) { BuiltinState().perRecordFlags[kPrevStepModifierFlag] = on ? 1 : 0; }

// Command 15: ends the pending NC line (post/builtins/line_end.h).
void C_EOL(bool appendEndOfRecord);

// Requests to the axis output model; counted in the state until the model exists.
void ReselectAxisSetOnNextOutput();
void ApplyPendingAxisSetChange();
