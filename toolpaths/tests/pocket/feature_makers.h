#pragma once
// Single features for the small paths of the pocket tests: a motion of a type between two points
// and a control code.
#include <cstdint>

#include "pathdata/elements/feature.h"

namespace pockettest {

inline CFeature MoveFeature(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

inline CFeature LineSegment(const TPt3d& a, const TPt3d& b) { return MoveFeature(kFeatLine, a, b); }

inline CFeature CodeFeature(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, {0, 0, 0}, f);
  return f;
}

}  // namespace pockettest
