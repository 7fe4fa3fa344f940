#pragma once
// Field helpers shared by the stored blocks of the analytic elements (arcs, spirals): points as
// three little-endian doubles, and the check that a block holds finite numbers only.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/le_codec.h"
#include "platform/vecmat.h"

namespace Geom::blockcodec {

inline void PutPt(lecodec::Writer& w, const TPt3d& p) {
  w.f64(p.x);
  w.f64(p.y);
  w.f64(p.z);
}

inline TPt3d GetPt(lecodec::Reader& r) {
  TPt3d p;
  p.x = r.f64();
  p.y = r.f64();
  p.z = r.f64();
  return p;
}

// True when every whole 8-byte field of the first n bytes is a finite double.
inline bool AllFinite(const uint8_t* in, size_t n) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    if (!std::isfinite(lecodec::GetF64(in + i))) return false;
  }
  return true;
}

}  // namespace Geom::blockcodec
