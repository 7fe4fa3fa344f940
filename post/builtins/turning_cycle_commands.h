#pragma once
// Turning-cycle and lathe-spindle commands: one labelled parameter each of the post's canned
// turning cycles (rough turn, rough face, pattern shift, threading) with its value from the
// turning station of the working operation, the spindle speed clamp under constant surface
// speed and the coded spindle speeds some controls need. Also the part-station spindle and
// coolant codes, the spindle-state and direction switches and the stock-allowance switches.
#include <cstdint>
#include <string>

#include "post/output/axis_val.h"

namespace Korvanex::PostEngine {
struct CycleLabel;
}

struct TurningCycleState {
  int32_t LastSpindleSpeed = 0;   // the speed last written by the coded spindle speed
  double LastLatheMaxSpeed = 0;   // the clamp last written
  int32_t LastMillSpindleDir = 0;  // 0 after forward, 1 after reverse, 2 after off
  bool NegateXStockLeft = false;
  bool NegateZStockLeft = false;
};
TurningCycleState& TurningCycleSettings();
void ResetTurningCycleState();

// The writers of a cycle parameter: nothing for an empty label; else the label and the value
// in the label's format (its metric format when metric formats are in use and it has one).
// A length is written times the units factor, doubled first when the label's units are 1.
void WriteCycleLength(const Korvanex::PostEngine::CycleLabel& label, double value, bool diameter);
void WriteCycleInteger(const Korvanex::PostEngine::CycleLabel& label, int32_t value);
void WriteCycleAxis(const Korvanex::PostEngine::CycleLabel& label, AxisVal value);
void WriteCycleCode(const Korvanex::PostEngine::CycleLabel& label);

// The coded spindle speed: s / 10 up to 600, s / 40 above, to the nearest integer.
int32_t CodedSpindleSpeed(int32_t speed);
// The speed limited to the post's maximum (none when it is 0 or less) and raised to its
// minimum when it does not exceed the maximum.
int32_t ClampCodedSpeed(int32_t speed, int32_t max, int32_t min);
// The station a part-station command addresses: its literal ("N" and a variable name: that
// number variable; else a decimal integer), or the working operation's part station.
int32_t AddressedPartStation();

void RegisterTurningCycleCommandBuiltins();
