#pragma once
// The walk's repeat state record: whether the rotation, second-pass feature and repeat loops
// are open, and the rotary, origin and depth repeat indices. One per run, all zero when first
// asked for.
#include <cstdint>

struct RepeatStateRecord {
  uint8_t rotationLoopOpen = 0;
  uint8_t featurePass2LoopOpen = 0;
  uint8_t repeatLoopOpen = 0;
  int32_t rotaryIndex = 0;
  int32_t originIndex = 0;
  int32_t depthIndex = 0;
};
RepeatStateRecord& GetRepeatState();
