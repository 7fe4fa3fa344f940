// The TrueType reader on arbitrary bytes of known length: table look-up, the character map,
// every glyph's outline and its contour block walked segment by segment, the metrics and the
// name strings. Whatever the bytes, nothing may be read outside them; a glyph that loads must
// give a contour block whose counts agree with it.
#include "exchange/text/truetype.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTFontImage image;
  image.bytes.assign(data, data + size);
  // A collection's first member, as its header gives it (the reader must check it).
  if (size >= 16 && std::memcmp(data, "ttcf", 4) == 0)
    TTSetMemberOffset((uint32_t(data[12]) << 24) | (uint32_t(data[13]) << 16) | (uint32_t(data[14]) << 8) | data[15]);
  else
    TTSetMemberOffset(0);
  for (const char* tag : {"head", "hhea", "hmtx", "loca", "glyf", "cmap", "name"}) {
    TTTableRef ref;
    if (TTFindTable(&image, tag, &ref) == 0 && (ref.offset > size || ref.length > size - ref.offset)) __builtin_trap();
  }
  for (int b = 0; b < 256; b += 7) {
    TTCharToGlyph(&image, uint8_t(b), uint8_t(255 - b), 0);
    TTCharToGlyph(&image, uint8_t(b), uint8_t(b), -1);
  }
  TTCapBox cap;
  TTGetCapBox(&image, &cap);
  TTTextMetrics metrics;
  TTGetTextMetrics(&image, 10.0, cap, &metrics);
  uint8_t text[256];
  for (uint16_t id : {0, 1, 4})
    if (TTGetNameString(&image, id, text) == 0 && text[0] > 255) __builtin_trap();
  // At most a few hundred glyphs, so one input stays quick.
  for (int32_t g = 0; g < 300; ++g) {
    TTGlyph glyph;
    if (TTLoadGlyph(&image, g, &glyph) != 0) continue;
    if (glyph.pointCount != int32_t(glyph.x.size()) || glyph.x.size() != glyph.y.size() ||
        glyph.flags.size() != glyph.x.size() || glyph.endPts.size() != size_t(glyph.contourCount))
      __builtin_trap();
    const std::vector<int32_t> block = TTBuildContours(glyph);
    const int32_t* c = block.data() + 1;
    for (int32_t i = 0; i < block[0]; ++i) {
      TTSegmentIter it;
      for (bool open : {false, true}) {
        it.Init(c, open);
        int32_t n = 0;
        while (it.Next())
          if (++n > 2 * c[0] + 2) __builtin_trap();
      }
      c = TTNextContour(c);
      if (c > block.data() + block.size()) __builtin_trap();
    }
  }
  TTSetMemberOffset(0);
  return 0;
}
