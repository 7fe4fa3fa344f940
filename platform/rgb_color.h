#pragma once
// One colour of the toolbox layer: three 16-bit components (0 = none, 0xFFFF = full).
// Kept in a header of its own so that every layer that speaks colours shares one definition.
#include <cstdint>

struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// The two extremes, as the solid code sets its colours.
inline void SetRGBBlack(RGBColor* c) {
  if (c) *c = RGBColor{0, 0, 0};
}
inline void SetRGBWhite(RGBColor* c) {
  if (c) *c = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
