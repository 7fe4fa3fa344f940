#pragma once
// The scan-forward range of the playback: where fast playback starts scanning and where it
// stops, edited in a small dialog (resource 418, window slot 212, "eScanForwardW"). Items 1 and
// 2 are the OK and Close buttons, items 3 and 6 the first and second operation numbers, items 4
// and 5 their labels. Headless, the items are a model the caller fills and reads.
#include <cstdint>
#include <string>

#include "display/playback/playback_prefs.h"

inline constexpr int16_t kScanForwardDialog = 418;
inline constexpr int16_t kScanForwardSlot = 212;
inline constexpr const char* kScanForwardWindowName = "eScanForwardW";

class CScanForward {
 public:
  enum ItemKind : int32_t { kButton = 1, kNumericField = 2, kLabel = 3 };
  struct Item {
    ItemKind kind = kLabel;
    bool enabled = true;
    std::string text;
  };

  // Reads the part's preferences (a part without them gets them) and fills the items; items 3
  // and 4 are enabled only for a machine of exactly one flow.
  CScanForward();
  virtual ~CScanForward() = default;

  // Item 1 stores what items 3 and 6 hold when it is acceptable, and puts the stored number
  // back otherwise; item 2 closes the dialog. A click while a numeric field holds no number is
  // ignored.
  virtual void ItemHit(int16_t item);

  const Item& item(int16_t i) const { return items_[i < 1 || i > 6 ? 0 : i]; }
  void set_item_text(int16_t i, const std::string& text) {
    if (i >= 1 && i <= 6) items_[i].text = text;
  }
  bool is_open() const { return open_; }
  const PlaybackPrefs& prefs() const { return prefs_; }

 private:
  Item items_[7];
  PlaybackPrefs prefs_;
  bool open_ = true;
};
