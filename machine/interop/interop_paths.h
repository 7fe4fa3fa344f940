#pragma once
// The paths between two pieces of a flow's toolpath: between two depth cuts of an operation,
// two instances of its pattern, two rotary wrap repeats, two instances of a multi-instance
// operation, and two operations. Each builder returns a new temporary path holding, in order,
// the moves and marker events of the gap (no path: a closed CPath), and hands back the machine
// state at the end of the previous piece and at the start of the next one.
//
// The program iterator asks for them in this nesting at the end of each piece: depth cuts, then
// pattern instances, then wrap repeats, then the operation change.
#include <cstdint>

#include "machine/interop/interop_services.h"

class CPath;
class ProgItr;

CPath MakeDepthCutLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath MakePatternLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath MakeRepeatLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath MakeInstanceLinkPath(ProgItr* itr, int32_t flow, CPath* toolpath, int32_t instance,
                           MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath MakeOpChangePath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);

// The iterator's entry points, by the names its stepping uses.
CPath BuildZPassLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath BuildOriginLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath BuildRotationLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);
CPath BuildFeatureLink(ProgItr* itr, int32_t flow, CPath* toolpath, int32_t instance, MachAxisStatePtr* endState,
                       MachAxisStatePtr* startState);
CPath BuildNextOpLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState);

// The automatic park steps of an operation change are in machine/interop/park_moves.h.
