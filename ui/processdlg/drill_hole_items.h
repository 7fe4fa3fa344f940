#pragma once
// The drilling hole item set of the drilling feature tab (window 136): the tab hands the hole
// items it does not own (Z top 19, the own bottom 28, the full-diameter Z 38, the diameter at
// the top 40, the retract height 62 and the retract radios 57, 58, 59 and 67 with the value's
// frame 63) to the drilling tab's level routines, which live above this layer. The program fills
// the routines in at start-up; while they are empty no set is made and the tab shows and stores
// those items itself.
#include <cstdint>

struct DrillHoleItemsHooks {
  // Each answers whether it handled the item. linked: radio 1 of the tab is on (the process
  // follows the part's linked bottom; the own bottom item then shows the base).
  bool (*commit)(int16_t window, int16_t item, bool linked) = nullptr;
  bool (*show)(int16_t window, int16_t item, bool linked) = nullptr;
  // The value the item shows for the stored record, for the difference test before a commit.
  bool (*storedValue)(int16_t window, int16_t item, double* value) = nullptr;
  // The hit retract radio stored as the retract mode, the value item shown by it.
  bool (*retractRadioHit)(int16_t window, int16_t radio) = nullptr;
  // The retract radios and the value item from the stored mode.
  bool (*showRetract)(int16_t window) = nullptr;
};
void SetDrillHoleItemsHooks(const DrillHoleItemsHooks& hooks);
const DrillHoleItemsHooks& GetDrillHoleItemsHooks();

class CDrillHoleItems {
 public:
  explicit CDrillHoleItems(int16_t window) : window_(window) {}
  // Whether the program has filled the routines in.
  static bool Available();

  bool Commit(int16_t item, bool linked) const;
  bool Show(int16_t item, bool linked) const;
  bool StoredValue(int16_t item, double* value) const;
  bool RetractRadioHit(int16_t radio) const;
  bool ShowRetract() const;
  int16_t window() const { return window_; }

 private:
  int16_t window_;
};
