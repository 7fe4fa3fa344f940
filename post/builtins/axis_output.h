#pragma once
// Linear axis positions of the interpolation set at the stepper states the post language names,
// as numbers (with the axis-position mark that sends them through the axis output), and the
// commands that write them as axis words, forced or modal.
#include <cstdint>

#include "post/output/axis_val.h"

struct PostOpInstance;

// The position of a slot's linear axis at a state (the state is entered first).
// Without a linear axis there the value is 0 and carries no axis.
AxisVal MakeAxisVal(int32_t slot, int32_t state);
// Number 13's position of a slot: the retract end (state 14) once the operation's toolpath has
// been passed, else the approach start (25).
AxisVal AxisPositionValue(int32_t slot);
// Number 167's: the same for the current flow's first operation with a tool; on a turning part
// the flow's start (state 15), empty for a slot not linear there; empty without such an operation.
AxisVal FirstOpAxisPositionValue(int32_t slot);
// The slot's axis position at a state as the machine state of that state gives it (the same
// value MakeAxisVal reads); without a linear axis there, 0 carrying no axis.
AxisVal GetInterpAxisPosition(int32_t slot, int32_t state);
// A given value in the output terms of the slot's linear axis at a state; no axis when the slot
// holds none there.
AxisVal MakeAxisValFromValue(int32_t slot, double value, int32_t state);
// At state 10 when the working operation is the previous global one (the loop has moved on),
// else at state 30.
AxisVal MakeNextAxisVal(int32_t slot);

// An operation's start level: the Z reference its record keeps (0 without a toolpath or when it
// starts off the part), shifted by the "SETZSURF" value of its text.
double GetOpStartLevel(const PostOpInstance& op);
// The Z reference of the turning station of the operation loop's operation (its station's
// cycleZ1); the station post error for an operation without one.
double StationZReference();

// The positions numbers 6, 140 and 391 deliver: the working operation's depth axis where it
// stands, the depth axis at the retract state, and the current feature's surface level on the
// depth axis. The slot at the retract state, or a standard mill drilling operation's reference
// level.
AxisVal DepthAxisPosition();
AxisVal RetractPositionValue();
AxisVal FeatureSurfaceLevelValue();
AxisVal RetractLevelValue(int32_t slot);

// Adds the rows of the axis-position numbers and the axis word commands.
void RegisterAxisOutputBuiltins();
