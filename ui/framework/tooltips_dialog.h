#pragma once
// The tooltip options dialog (window 151, dialog 219; the Help menu's command 102): item 1 the
// hover delay in ticks, item 3 tooltips on, item 6 show item numbers. The delay and the on flag
// are kept as the defaults of window 151 for the next run.
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

class CTooltip : public CDlog {
 public:
  enum : int16_t { kDelayItem = 1, kOnItem = 3, kItemNumbersItem = 6 };
  CTooltip();
  ~CTooltip() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

// Brings the open dialog forward, or opens it; false when it could not be made.
bool OpenTooltipDialog();
