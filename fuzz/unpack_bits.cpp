// UnpackBitsChecked on arbitrary bytes: the first two bytes choose the row length, the rest is
// the packed stream. Whatever it answers, it must stay inside both buffers, and a row it accepts
// must pack and unpack to itself.
#include "platform/toolbox_util.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t rowLen = int32_t(data[0] | (data[1] << 8)) & 0x3FFF;
  std::vector<uint8_t> src(data + 2, data + size);
  std::vector<uint8_t> row(static_cast<size_t>(rowLen));
  const int32_t used = UnpackBitsChecked(src.data(), int32_t(src.size()), row.data(), rowLen);
  if (used < 0) return 0;
  if (used > int32_t(src.size())) __builtin_trap();
  std::vector<uint8_t> packed(size_t(PackBitsMaxSize(rowLen)));
  const int32_t n = PackBitsChecked(row.data(), rowLen, packed.data(), int32_t(packed.size()));
  if (n < 0) __builtin_trap();
  std::vector<uint8_t> back(static_cast<size_t>(rowLen));
  if (UnpackBitsChecked(packed.data(), n, back.data(), rowLen) != n) __builtin_trap();
  if (rowLen && std::memcmp(back.data(), row.data(), size_t(rowLen)) != 0) __builtin_trap();
  return 0;
}
