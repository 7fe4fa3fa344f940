#pragma once
// The peripheral ramp dialog (window 203, dialog 99), opened from the pocket main tab: the ramp
// length (item 2) and its steepness as a slope, Z per unit of length (item 5), or as an angle in
// degrees (item 9), the two kept in step. Closing the dialog stores the length and the slope into
// the current process (OpInfoPeriphRamp) and as the defaults of section 25, changed or not.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kPeriphRampDialog = 99;
inline constexpr int16_t kPeriphRampWindow = 203;

class PeriphRamp : public CDlog {
 public:
  PeriphRamp();
  ~PeriphRamp() override;  // stores the values

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void LoadValues();
};

// Opens the dialog, or brings it to the front; false when it could not be made.
bool OpenPeriphRamp();
