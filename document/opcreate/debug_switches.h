#pragma once
// Developer switches of the generators and the creation clock. A marker file "_VXQ_DEBUG" in
// the program folder turns the switches on; the open part's full path, upper-cased, names
// them: each keyword found in it sets its flag, and a number right after "TOOL", "STEP",
// "TOL", "TOLSLICE" or "TOLFACET" gives that value.
#include <cstdint>
#include <string>

#include "services/surface_progress.h"  // the creation clock

constexpr int32_t kDebugKeywordCount = 155;
constexpr int32_t kDebugValueCount = 5;

struct DebugSwitches {
  uint8_t found = 0;  // the marker file was there at the last refresh
  uint8_t flags[kDebugKeywordCount] = {};
  int32_t values[kDebugValueCount] = {};
};

// Keyword n of the table (0-based), in table order; empty outside it. The table is shared by
// every switch record (this one and the contour generator's); each names its own marker file.
const char* DebugKeyword(int32_t n);
// Numeric keyword n (0 to 4): "TOOL", "STEP", "TOL", "TOLSLICE", "TOLFACET"; empty outside.
const char* DebugNumberKeyword(int32_t n);
// A marker file of that name lies in the program folder.
bool DebugMarkerFileExists(const char* name);
// The one record of the run, zero until first refreshed.
DebugSwitches& GetDebugSwitches();
// Refreshes the record: without the marker file only the found flag changes.
void ReadDebugSwitches(DebugSwitches& record);
// The same scan over a given upper-cased path (the marker file taken as found).
void ScanDebugPath(DebugSwitches& record, const std::string& upperPath);
uint8_t GetDebugSwitch(const DebugSwitches& record, int32_t n);
// The n-th value when it is at least 1.
bool GetDebugValue(const DebugSwitches& record, int32_t n, int32_t* value);

// "hh:mm:ss" of a tick count.
std::string FormatElapsedTicks(uint32_t ticks);
