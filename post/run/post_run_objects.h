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

// The run's two tables of integers by upper-case name (0 the first, 1 the second), which post
// commands fill; empty from load on.
std::map<std::string, int32_t>& NamedCountTable(int32_t which);

// Names of the running code segments, innermost last (kept for traces).
std::vector<std::string>& ProgCallstack();

// Back to the start of a run for the axis output model: the output mode (and with it the
// interpolation set) and the settings that shape the outputs.
void ResetPostAxisOutputState();
// Back to the load state: counters, named tables and call stack empty, axis output state reset.
void ResetPostRunObjects();
