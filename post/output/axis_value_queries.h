#pragma once
// Axis values at stepper states and the tracking of the written machine position, as the axis
// values and their conversions ask for them.
#include <cstdint>

class AxisVal;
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
