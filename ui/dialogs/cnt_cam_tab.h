#pragma once
// The tool tab of the contour process dialog: the two tool values of the current process
// (fields 2 and 6), written back with every item hit and stored as the process defaults of
// section 1. The tab fills the process dialog's window less a margin.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kCntCamTabDialog = 135, kCntCamTabWindow = 135;
constexpr int16_t kProcessMainWindow = 131;

enum : int16_t { kCntCamValue1 = 2, kCntCamCheck = 4, kCntCamValue2 = 6 };

class CCntCamTab : public CDlog {
 public:
  explicit CCntCamTab(int16_t window = kCntCamTabWindow);
  ~CCntCamTab() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  // Item + 28000 below item 100, else -(item + 27900): the default rule with window number 280.
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
};
