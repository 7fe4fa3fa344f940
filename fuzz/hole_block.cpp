// The hole data block on arbitrary bytes of known length: a read never goes past the bytes (the
// buffer is exactly their size), never appends more than the stored numbers allow, and what it
// accepts writes back into a block that reads again to the same tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  ResetHoleTables();
  const int32_t result = ReadHoleBlock(exact.get(), size);
  if (result != 0 && result != -1) std::abort();
  // Each record costs at least 4 bytes and may stand a million numbers above the last.
  const int64_t records = int64_t(size / 4) + 1;
  if (HoleCount() > records * 1000001 || HoleGroupCount() > records * 1000001) std::abort();
  if (result != 0) return 0;
  std::vector<uint8_t> block;
  if (WriteHoleBlock(block) != 0) return 0;
  std::vector<int32_t> before;
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsHoleValid(h)) before.push_back(h);
  ResetHoleTables();
  if (ReadHoleBlock(block.data(), block.size()) != 0) std::abort();
  std::vector<int32_t> after;
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsHoleValid(h)) after.push_back(h);
  if (before != after) std::abort();
  ResetHoleTables();
  return 0;
}
