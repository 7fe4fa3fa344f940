#pragma once
// The list command palette's delete button (window 8, at the screen's bottom right corner) in a
// screen shot of the built program, and the two looks it may have, made from the images' source
// PNG of its picture rather than from the program: the picture as it stands (enabled) and
// dimmed as the toolkit dims a disabled picture button.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/tests/png_block.h"
#include "platform/png_codec.h"

namespace trashpixels {

// The palette is 40 pixels square; its one item is the 32-pixel square 4 pixels in.
constexpr int kPaletteSize = 40, kItemInset = 4, kItemSize = 32;

inline DecodedPNG ItemOf(const DecodedPNG& shot) {
  return shottest::Block(shot, shot.width - kPaletteSize + kItemInset, shot.height - kPaletteSize + kItemInset,
                         kItemSize, kItemSize);
}

// The dimmed look of a picture: its mid grey and the near black trade places.
inline DecodedPNG Dimmed(DecodedPNG p) {
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    uint8_t* c = &p.rgb[i];
    const bool grey = c[0] == 0x73 && c[1] == 0x73 && c[2] == 0x73;
    const bool dark = c[0] == 0x05 && c[1] == 0x05 && c[2] == 0x05;
    if (grey) c[0] = c[1] = c[2] = 0x05;
    if (dark) c[0] = c[1] = c[2] = 0x73;
  }
  return p;
}

inline int Differing(const DecodedPNG& a, const DecodedPNG& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2] ? 1 : 0;
  return n;
}

// The picture of the button's item (28050), read from its source.
inline bool ReadTrashPicture(DecodedPNG* picture, std::string* error) {
  return ReadPNGFile(KV_RESOURCES_SOURCE "/images/trash/trash.png", picture, error);
}

}  // namespace trashpixels
