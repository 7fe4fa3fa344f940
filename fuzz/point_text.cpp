// The point file read loop on arbitrary bytes, read from a memory file of exactly their size:
// it ends, and it hands on no more points than the bytes could spell (each point needs at least
// one character of a number).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exchange/pointtext/point_text.h"

namespace {
size_t gPoints = 0;
void Count(const TPt3d&) { ++gPoints; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::unique_ptr<char[]> exact(new char[size]);
  std::memcpy(exact.get(), data, size);
  std::FILE* f = fmemopen(exact.get(), size, "rb");
  if (!f) return 0;
  gPoints = 0;
  SetPointFileSink(Count);
  SetPointReaderFile(f);
  ReadPointFile();
  SetPointReaderFile(nullptr);
  SetPointFileSink(nullptr);
  std::fclose(f);
  if (gPoints > size) std::abort();
  return 0;
}
