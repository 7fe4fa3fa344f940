#pragma once
// The sync preferences (window 206, dialog 416): how the chart's zoom buttons repeat and how far
// each step zooms. The two values are the dialog's stored record ('EngV' 206, 4 bytes), which
// the chart reads whenever it needs them; the record keeps what the user typed, and the readers
// hold the values to what the chart can use.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kSyncPrefsWindow = 206;
inline constexpr int16_t kSyncPrefsDialog = 416;

#pragma pack(push, 1)
struct SyncPrefsRecord {
  int16_t repeatTicks = 5;  // 1/60 s between two zoom steps while a button is held
  int16_t zoomPercent = 25;
};
#pragma pack(pop)
static_assert(sizeof(SyncPrefsRecord) == 4);

// The stored record, or the defaults when none is stored.
SyncPrefsRecord LoadSyncPrefs();
// At least 1 tick: an interval below would repeat without pause.
int16_t GetSyncRepeatTicks();
// (step + 100) / 100 with the step held to 1 to 900 percent: a step of -100 or less would make
// the factor 0 or negative.
double GetSyncZoomFactor();

class CSyncPrefs : public CDlog {
 public:
  enum : int16_t { kRepeatItem = 1, kZoomItem = 5, kFrameItem = 9 };
  CSyncPrefs();
  ~CSyncPrefs() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

// Brings window 206 to the front, or makes the dialog; false when it could not be made.
bool OpenSyncPrefs();
