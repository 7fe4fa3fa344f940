#include "toolpaths/solidsupport/nc_mem_tracker.h"

#include <fstream>

namespace {
NCMemTracker* gTracker = nullptr;
}

NCMemTracker::~NCMemTracker() {
  if (gTracker == this) gTracker = nullptr;
}

NCMemTracker* GetNCMemTracker() { return gTracker; }
void SetNCMemTracker(NCMemTracker* tracker) { gTracker = tracker; }

void NCMemTrackerStart(NCMemTracker* tracker) {
  if (!tracker) return;
  tracker->table_size = 10000;
  tracker->started = true;
  tracker->allocations = tracker->releases = tracker->live_bytes = tracker->peak_bytes = 0;
}

bool NCMemTrackerReport(NCMemTracker* tracker, const std::string& file) {
  if (!tracker || file.empty()) return false;
  std::ofstream out(file, std::ios::out | std::ios::trunc);
  if (!out) return false;
  out << "NC kernel memory statistics\n"
      << "table entries: " << tracker->table_size << "\n"
      << "allocations: " << tracker->allocations << "\n"
      << "releases: " << tracker->releases << "\n"
      << "live bytes: " << tracker->live_bytes << "\n"
      << "peak bytes: " << tracker->peak_bytes << "\n";
  return bool(out);
}

void NCMemTrackerFree(NCMemTracker* tracker) {
  if (!tracker) return;
  tracker->started = false;
  tracker->table_size = 0;
  if (gTracker == tracker) gTracker = nullptr;
}
