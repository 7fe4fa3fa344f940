#pragma once
// Where a loop's walk leaves home: the first step-loop move that takes a linear axis away from
// where the operation started is remembered as the home record, and two booleans ask about it
// (whether the current move ends at that record, and whether the current state moves an axis
// at all, once per loop). The counters start again with every step loop.
#include <cstdint>

// The park loop (commands 933 and 934) makes one pass per park group of the flow's park
// location for the end of the flow, each driving that group's axes alone.
// The park group the park loop stands on; -1 while no park loop is open.
int32_t& PostParkGroupIndex();
// A step loop starts: the loop's step counter and the home record's counter are cleared.
void ResetStepLoopCounters();
// Back to a run's start: no home record, no park loop.
void ResetHomeBooleanState();

void RegisterHomeBooleanBuiltins();
