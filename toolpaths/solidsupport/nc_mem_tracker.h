#pragma once
// The slicing kernel's memory tracker: one program-wide tracker (none: no tracking) that counts
// what the kernel allocates while it is started, and writes the counts to a statistics file.
// Until the slicing kernel lands nothing reports to it, so its counts stay zero.
#include <cstdint>
#include <string>

class NCMemTracker {
 public:
  NCMemTracker() = default;
  virtual ~NCMemTracker();
  NCMemTracker(const NCMemTracker&) = delete;
  NCMemTracker& operator=(const NCMemTracker&) = delete;

  int32_t table_size = 0;  // entries of each tracking table once started
  bool started = false;
  int64_t allocations = 0;
  int64_t releases = 0;
  int64_t live_bytes = 0;
  int64_t peak_bytes = 0;
};

// The program-wide tracker the kernel reports to (null: no tracking).
NCMemTracker* GetNCMemTracker();
void SetNCMemTracker(NCMemTracker* tracker);

// Starts tracking with tables of 10,000 entries; nothing for a null tracker.
void NCMemTrackerStart(NCMemTracker* tracker);
// Writes the tracker's statistics to the file; false for a null tracker or when the file cannot
// be written.
bool NCMemTrackerReport(NCMemTracker* tracker, const std::string& file);
// Stops the tracker and forgets it as the program-wide tracker. The object itself belongs to its
// owner.
void NCMemTrackerFree(NCMemTracker* tracker);
