#pragma once
// Numbers of the turning stations: the stock allowances and speed limit of a lathe operation's
// station, the threading values (finish diameter and Z, taper increment, thread height, number
// of cuts), the taper extents and angle, and the further cycle values of the station record,
// mostly as axis values so that they are written in the X or Z axis's output form.
#include <cstdint>

#include "post/output/axis_val.h"

struct trLatheOperation;

// The turning-station record of the working operation (iWhichOp) and of the operation loop's
// own operation (iGlobalOp); a static part station raises the station post error.
trLatheOperation& WhichOpTurnStation();
trLatheOperation& GlobalOpTurnStation();

// The number of cuts of a thread: 1 for a single cut or a height below one cut depth; else
// n = trunc|h / cutDepth|, plus one when n x cutDepth is above 5e-5. A cut depth within 5e-5 of
// 0 cannot divide the height: the whole height is one cut (returned through `degenerate`).
int32_t ThreadCutCount(bool singleCut, double threadStartX, double threadFinishX, double cutDepth,
                       bool* degenerate = nullptr);
// The taper angle in degrees: atan(|taperX| / |taperZ|) for a station of kind 2, else
// atan(|taperZ| / |taperX|); a zero divisor gives 90, both extents 0 give 0.
double TaperAngleDegrees(int32_t stationKind, double taperX, double taperZ);

// The thread finish X (a radius, exempt from the diameter conversion) and finish Z of iGlobalOp;
// both raise their post error for an operation that is not threading.
AxisVal ThreadFinishXRadius();
AxisVal ThreadFinishZ();
// Number 33's value (the thread's taper increment along X, a radius; doubled when the
// `XTapAtZ` label's units are 1) and number 77's (the taper's Z extent, scale removed).
AxisVal ThreadTaperXIncrementValue();
AxisVal TaperZAxisValue();

void RegisterTurningNumberBuiltins();
