#pragma once
// Process-wide objects of a posting run that exist, empty, from load on: the named stopwatches,
// the names of the running code segments and the interpolation set of the current stepper state.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/output/post_interp_set.h"

// A named stopwatch of the post language; times in milliseconds of the high-resolution counter.
struct PerformceCounter {
  double start = 0.0;
  double end = -1.0;  // -1 while running
};
std::map<std::string, PerformceCounter>& PerformanceCounters();

// Names of the running code segments, innermost last (kept for traces).
std::vector<std::string>& ProgCallstack();

// Back to the start of a run for the axis output model: the output mode (and with it the
// interpolation set) and the settings that shape the outputs.
void ResetPostAxisOutputState();
// Back to the load state: counters and call stack empty, axis output state reset.
void ResetPostRunObjects();
