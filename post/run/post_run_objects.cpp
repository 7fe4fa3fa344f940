#include "post/run/post_run_objects.h"

#include "post/output/output_mode.h"
#include "post/output/output_settings.h"

std::map<std::string, PerformceCounter>& PerformanceCounters() {
  static std::map<std::string, PerformceCounter> counters;
  return counters;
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
  ProgCallstack().clear();
  ResetPostAxisOutputState();
}
