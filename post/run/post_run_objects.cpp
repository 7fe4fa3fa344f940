/*
 * Holds the run's shared tables as function-local statics, made on first use, and empties them
 * together with the axis output state.
 */
#include "post/run/post_run_objects.h"

#include "post/output/output_mode.h"
#include "post/output/output_settings.h"

std::map<std::string, PerformceCounter>& PerformanceCounters() {
  static std::map<std::string, PerformceCounter> counters;
  return counters;
}

std::map<std::string, int32_t>& NamedCountTable(int32_t which) {
  static std::map<std::string, int32_t> tables[2];
  // Any number other than 1 selects the first table, so the index stays in range.
  return tables[which == 1 ? 1 : 0];
}

std::vector<std::string>& ProgCallstack() {
  static std::vector<std::string> names;
  return names;
}

void ResetPostAxisOutputState() {
  PostOutputMode().Reset();
  ResetPostOutputSettings();
}

void ResetPostRunObjects() {
  PerformanceCounters().clear();
  NamedCountTable(0).clear();
  NamedCountTable(1).clear();
  ProgCallstack().clear();
  ResetPostAxisOutputState();
}
