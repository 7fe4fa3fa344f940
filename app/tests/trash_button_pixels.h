#pragma once
// The list command palette's delete button (window 8, at the screen's bottom right corner) in a
// screen shot of the built program, and the two looks it may have, made from the images' source
// PNG of its picture rather than from the program: the picture as it stands (enabled) and
// dimmed as the toolkit dims a disabled picture button.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/png_block.h"
#include "platform/tests/support/item_look.h"
#include "platform/png_codec.h"

namespace trashpixels {

// The palette is 40 pixels square; its one item is the 32-pixel square 4 pixels in.
constexpr int kPaletteSize = 40, kItemInset = 4, kItemSize = 32;

inline DecodedPNG ItemOf(const DecodedPNG& shot) {
  return shottest::Block(shot, shot.width - kPaletteSize + kItemInset, shot.height - kPaletteSize + kItemInset,
                         kItemSize, kItemSize);
}

using itemlook::Differing;
using itemlook::Dimmed;

// The picture of the button's item (28050), read from its source.
inline bool ReadTrashPicture(DecodedPNG* picture, std::string* error) {
  return ReadPNGFile(KV_RESOURCES_SOURCE "/images/trash/trash.png", picture, error);
}

}  // namespace trashpixels
