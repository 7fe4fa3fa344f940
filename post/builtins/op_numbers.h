#pragma once
// Numbers that identify the operation the post works on and count things about it: its
// instance, workgroup, number of cuts, the values of its post record, the offset numbers of the
// next operations, program, sequence, repeat and part counts, sync numbers by index, stopwatch
// times, the spindle data the replay recorded for it, its peck depth and its marker count.
#include <cstdint>

// The record a groove operation's plug-in fills through the named callback "cbGroove7475":
// 20 bytes of its own, six values and a flag.
#pragma pack(push, 1)
struct GrooveCallbackRecord {
  uint8_t own[20] = {};
  double values[6] = {0, 0, 0, 0, 0, 0};
  int32_t flag = 0;
};
#pragma pack(pop)
static_assert(sizeof(GrooveCallbackRecord) == 72);
using GrooveCallback = int32_t (*)(int32_t op, GrooveCallbackRecord* record);

// A groove custom operation: its custom type name is "Marsk_Groove_7475" in any case.
bool IsGrooveCustomOp(int16_t op);
// Value `index` (0 to 5) of the groove callback's record for the working operation; 0 when it
// is no groove operation, the callback is not registered or does not answer 1, or for another
// index. Indices 4 and 5 are the record's sixth and fifth values.
double GetGrooveValue(int32_t index);

// Number 1's value: list number a and sub-number b as a + b * 0.0001 when a is above 0, else the
// operation number.
double OpListNumberValue(int32_t a, int32_t b, int16_t op);

void RegisterOpNumberBuiltins();
