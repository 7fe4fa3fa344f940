#pragma once
// The scan-forward range of the playback: where fast playback starts scanning and where it
// stops, edited in a small dialog (resource 418, window slot 212, "eScanForwardW"). Items 1 and
// 2 are the OK and Close buttons, items 3 and 6 the first and second operation numbers, items 4
// and 5 their labels.
#include <cstdint>

#include "display/playback/playback_prefs.h"
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kScanForwardDialog = 418;
inline constexpr int16_t kScanForwardSlot = 212;
inline constexpr const char* kScanForwardWindowName = "eScanForwardW";

enum : int16_t {
  kScanForwardOK = 1,
  kScanForwardClose = 2,
  kScanForwardFirst = 3,
  kScanForwardFirstLabel = 4,
  kScanForwardSecondLabel = 5,
  kScanForwardSecond = 6,
};

class CScanForward : public CDlog {
 public:
  // Reads the part's preferences (a part without them gets them) and sets the items up: items
  // 3 and 4 are enabled only for a machine of exactly one flow; items 3 and 6 show the first and
  // the second operation number, each with its text selected.
  CScanForward();

  // Item 1 stores what items 3 and 6 hold when it is acceptable, and puts the stored number
  // back otherwise; item 2 closes the dialog's window (this object goes with it). A click while
  // the field being edited holds a refused value, or while a number field holds no whole
  // number, is ignored.
  void ItemHit(int16_t item, EventRecord& event) override;

  const PlaybackPrefs& prefs() const { return prefs_; }

 private:
  void ShowNumber(int16_t item, int16_t number);

  PlaybackPrefs prefs_;
};

// The open dialog (the object of slot 212), null when none.
CScanForward* OpenScanForward();
// Opens the dialog, or brings it to the front when it is open.
void OpenScanForwardDialog();
