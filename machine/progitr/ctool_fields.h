#pragma once
// The values a tool-control element (type 4) carries for the replay's event handlers, read at
// their byte offsets in the packed element: the code at 8, A (int32) at 42, B (int32) at 46 and
// C (double) at 50; some codes use a byte at 46 and doubles at 42, 47 and 55.
#include <cstdint>
#include <cstring>

#include "pathdata/elements/feature.h"

namespace ctool {

inline const uint8_t* Bytes(const CFeature& f) { return reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)); }
inline uint8_t* Bytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }

template <class T>
T At(const CFeature& f, int offset) {
  T v;
  std::memcpy(&v, Bytes(f) + offset, sizeof v);
  return v;
}
template <class T>
void Put(CFeature& f, int offset, T v) {
  std::memcpy(Bytes(f) + offset, &v, sizeof v);
}

inline int32_t Code(const CFeature& f) { return At<int32_t>(f, 8); }
inline int32_t A(const CFeature& f) { return At<int32_t>(f, 42); }
inline int32_t B(const CFeature& f) { return At<int32_t>(f, 46); }
inline double C(const CFeature& f) { return At<double>(f, 50); }

// A tool-control element of code with A, B and C set.
inline CFeature& Make(int32_t code, int32_t a, int32_t b, double c, CFeature& f) {
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  Put<int32_t>(f, 42, a);
  Put<int32_t>(f, 46, b);
  Put<double>(f, 50, c);
  return f;
}

}  // namespace ctool
