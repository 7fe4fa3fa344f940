#pragma once
// Entry points of the post built-in library that the record loop calls, and the library state
// it keeps up after every record. The built-ins themselves come with the built-in library; until
// then the dispatchers execute nothing and constants are delivered nowhere.
#include <cstdint>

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

// Delivers a number to the open numeric expression, or prints it for the direct-output caller.
void PushNumericConstant(double value);
// Delivers a boolean to the open logical test.
void ApplyBoolean(bool value);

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
  bool reselectAxisSet = false;       // one-shot request: re-select the axis set on next output
  bool axisSetChangePending = false;  // apply the stepper's axis set after this record
  uint8_t perRecordFlags[5] = {0, 0, 0, 0, 0};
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
PostBuiltinState& BuiltinState();
void ResetBuiltinState();

// Command 15: ends the pending NC line (nothing with an empty line buffer).
void C_EOL(bool endOfBlock);

// Requests to the axis output model; counted in the state until the model exists.
void ReselectAxisSetOnNextOutput();
void ApplyPendingAxisSetChange();
