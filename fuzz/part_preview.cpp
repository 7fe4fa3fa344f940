// The preview block reader on arbitrary bytes: it must stay inside the input, and a block it
// accepts must write back into a block that reads to the same images.
#include "document/part_preview.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);  // exact-size copy: any overrun is seen
  PartPreview p;
  const int32_t n = ReadPartPreview(block.data(), block.size(), kSmallPreviewWidth,
                                    p.small.data(), &p.smallRGB);
  if (n == 0) return 0;
  if (size_t(n) != size || p.smallRGB.Empty()) __builtin_trap();
  if (p.smallRGB.pixels.size() != size_t(p.smallRGB.width) * size_t(p.smallRGB.height) * 3)
    __builtin_trap();

  p.made = true;
  std::vector<uint8_t> again;
  if (BuildPreviewBlock(p, again) != again.size()) __builtin_trap();
  PartPreview back;
  if (ReadPartPreview(again.data(), again.size(), kSmallPreviewWidth, back.small.data(),
                      &back.smallRGB) != int32_t(again.size()))
    __builtin_trap();
  if (back.small != p.small || back.smallRGB.pixels != p.smallRGB.pixels ||
      back.smallRGB.width != p.smallRGB.width)
    __builtin_trap();
  return 0;
}
