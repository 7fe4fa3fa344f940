// The point text parser on arbitrary bytes of known length: every point it accepts is finite,
// and it never reads past the bytes it is given (the buffer is exactly their size).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exchange/pointtext/point_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  const PointTextResult r = ParsePointText(exact.get(), size);
  for (const TPt3d& p : r.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  }
  if (r.skipped < 0 || r.points.size() + size_t(r.skipped) > size) std::abort();
  return 0;
}
