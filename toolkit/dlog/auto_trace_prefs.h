#pragma once
// The trace settings dialog (the Journal menu's "Trace Settings..."): the replay pace of
// scripts, the least number of ticks between two replayed events, kept as the defaults of its
// window for the next run.
#include "document/partio/dlog_defaults.h"  // kAutoTracePrefsWindow
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kAutoTracePrefsDialog = 413;

class CAutoTracePrefs : public CDlog {
 public:
  enum : int16_t { kPaceItem = 1, kPaceFrame = 2, kPaceLabel = 3, kPaceUnit = 4 };
  CAutoTracePrefs();
  ~CAutoTracePrefs() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

// Brings the open dialog to the front, or opens it; false when it could not be made.
bool OpenAutoTracePrefs();
