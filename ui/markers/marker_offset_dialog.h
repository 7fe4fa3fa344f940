#pragma once
// The offset dialogs of the start point (dialog 12001, window 218) and the end point (12002,
// window 219): item 1 applies, item 2 is a label, item 3 holds the offset from the entity's free
// end. Mode 1 serves the chain markers, mode 0 the solid profiler's markers. The last offset is
// kept in the dialog's defaults record.
#include <cstdint>

#include "solids/profiles/profile_markers.h"  // the two window numbers
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kStartOffsetDialog = 12001;
inline constexpr int16_t kEndOffsetDialog = 12002;

class MarkerOffsetDlog : public CDlog {
 public:
  MarkerOffsetDlog(int16_t dialogId, int16_t window, uint8_t mode);
  ~MarkerOffsetDlog() override;
  void ItemHit(int16_t, EventRecord&) override {}
  void SaveValues() override;
  uint8_t mode() const { return mode_; }
  // Item 3 shows the value (5 decimals in inch parts, 3 in metric ones) and it is saved.
  void SetMarkerOffsetValue(double value);

 protected:
  // Item 1 with the value of item 3: the profiler's offset (mode 0) or the chain marker's.
  void Apply(int16_t item, const EventRecord& event, bool start);

 private:
  uint8_t mode_;
};

class MarkerOffsetSP : public MarkerOffsetDlog {
 public:
  explicit MarkerOffsetSP(uint8_t mode) : MarkerOffsetDlog(kStartOffsetDialog, kStartOffsetWindow, mode) {}
  void ItemHit(int16_t item, EventRecord& event) override { Apply(item, event, true); }
};

class MarkerOffsetEP : public MarkerOffsetDlog {
 public:
  explicit MarkerOffsetEP(uint8_t mode) : MarkerOffsetDlog(kEndOffsetDialog, kEndOffsetWindow, mode) {}
  void ItemHit(int16_t item, EventRecord& event) override { Apply(item, event, false); }
};

// The dialog of the start (or end) point opened in the mode and filled: from the chain's shape
// (mode 1) or by the profiler (mode 0). An open one is brought forward and filled again.
void OpenMarkerOffsetDialog(bool start, uint8_t mode);
// The open dialog of that point shows the value; nothing when it is not open.
void SetMarkerOffsetValue(bool start, double value);
MarkerOffsetDlog* MarkerOffsetDialogOf(int16_t window);
// The profiler's markers' view of the two dialogs.
void InstallMarkerOffsetViewHooks();
