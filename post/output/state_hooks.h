#pragma once
// What entering a stepper state does to the axis model: the output table follows the state's
// machine axis set, the interpolation set follows the state's set and tool.
#include <string>

class CFlowAxisSet;
struct AxisStateRecord;

// The machine definition's axis set of that name for the post's current flow; raises "Unable to
// locate axis set " with the name when there is none.
const CFlowAxisSet* FindFlowAxisSet(const std::string& name);
// Rebuilds the output table for the state's axis set (only while the run's main iterator
// exists) and resets the interpolation set.
void ApplyStateAxisSet(const AxisStateRecord& r);
// Mounts the state's tool and links the interpolation set of the state.
void ApplyStateInterpSet(const AxisStateRecord& r);
// The axis model side of entering a state whose record is r: a new operation context resets
// the output mode, then the table and the interpolation set follow the state as needed.
void EnterAxisModelState(const AxisStateRecord& r, bool newContext);
