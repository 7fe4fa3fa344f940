#pragma once
// Value, code and text-operation commands of the 201-300 group and the feed, plane, spindle,
// output and setting commands of the 501-600 group: numbers and codes written from the
// posting state, the keyword flags of text operations cleared once served, switches and
// values set from literals, program stops, the coolant-off-once pair and a message box.
#include <cstdint>

struct ValueCodeState {
  bool CoolantOffPending = false;  // 554 sets it, 555 and a written 553 clear it
  bool DivertLine = false;         // 560 / 561
  bool PostSplines = false;        // 537
  bool LatheSpindleDirSwap = false;  // 585 / 586
  bool ReverseMillSpindle = false;   // 701 / 702
};
ValueCodeState& ValueCodeSettings();
void ResetValueCodeState();

// The operation's running spindle direction (0 forward, 1 reverse, 2 off) with 0 and 1
// exchanged while the exchange switch of its kind is set: `LatheSpindleDirSwap` for a postable
// lathe operation, `ReverseMillSpindle` for any other.
int32_t GetPostOpSpindleDir(int16_t op, int32_t inst);

// The planar-toolpath flag (`PostCodeState::PathIsPlanar`, boolean 95) recomputed, as command
// 552 does and the planar test of the 301-500 group does once its plane test passed: cleared for
// stepped drilling of a depth-repeat operation (boolean 23), otherwise set when no move of the
// working operation's toolpath changes Z by more than the tolerance while it moves in X or Y.
void RecomputePathIsPlanar();

void RegisterValueCodeBuiltins();
