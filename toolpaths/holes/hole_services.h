#pragma once
// What the hole creators use of subsystems that are not built yet. Each answers the neutral
// result until its owner lands (docs/pending.md lists them).
#include <cstdint>

class CFeature;
struct GeoRef;

// The profile paths of the active profiler (solid profiles): none while no profiler runs.
int32_t ProfilerPathCount();
// The first element of profile path i; false when there is no such path.
bool ProfilerPathFirstFeature(int32_t i, CFeature& out);

// True when the hole feature's record gives end kind 2 (a pointed bottom). No hole feature
// store exists yet: false.
bool HoleFeatureEndKind(int32_t holeIndex);

// Sets the machine positioning values of the operation's record from its tool and a position.
// The process dialogs own it: nothing is changed yet.
void SetOpPositioning(int16_t op, double x, double y, double z);

// The boring creator of the processes subsystem (milled drill cycles 12, 13 and 15): makes no
// operation yet and answers 0.
int16_t CreateBoringOps(int16_t process, const GeoRef* firstHole, double* clearance,
                        double* retract);
