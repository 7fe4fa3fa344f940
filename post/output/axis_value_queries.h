#pragma once
// Axis values at stepper states and the tracking of the written machine position, as the axis
// values and their conversions ask for them.
#include <cstdint>
#include <memory>

#include "post/output/axis_val.h"

struct CPostAxisOutputInfo;
struct AxisStateRecord;
struct TPt3d;

// The value of linear slot i at stepper state s in internal form; a value 0 without output
// when the state has no such output.
AxisVal LinearValueAtIfPresent(int32_t i, int32_t s);
// The axis's current (tracked) position, in the terms of v's axis.
AxisVal CurrentAxisValueLike(const AxisVal& v);
// Applies the queued axis outputs to the tracked machine position.
void FlushPendingOutputs();
// Places the machine of a state record at a point of its operation (the point in the
// operation's coordinate system).
void PlaceRecordAtPoint(AxisStateRecord& rec, const TPt3d& point);

// The value of rotary slot i at stepper state s; a value 0 without output when the slot is empty.
AxisVal RotaryValueAtIfPresent(int32_t i, int32_t s);
// Whether an output moves at a stepper state (with check: only an output the state involves).
bool OutputMoves(const std::shared_ptr<CPostAxisOutputInfo>& output, int32_t state, bool check);

// A value to write for an output: kind 0 one value (held in both places), kind 1 two values;
// for a rotary output the first is the absolute target and the second the value to write.
struct AxisValuePair {
  uint8_t kind = 0;
  AxisVal first;
  AxisVal second;
};
// The value a rotary output writes at a stepper state.
AxisValuePair RotaryOutputValue(const std::shared_ptr<CPostAxisOutputInfo>& output, int32_t state,
                                bool useCommandFormat);
