#pragma once
// The depth levels of the solid-based routines and the section loops: one growable list type
// (geometry/plane_geom.h's TArray, operations in geometry/tarray.h), shared by the levels the
// machining support builds and the levels the solids are cut at.
#include <cstdint>
#include <vector>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"

// Depth levels: new ones are {0, 0, 0}.
struct ZLevel {
  double z = 0;
  uint8_t flat = 0;    // the Z of a flat face
  uint8_t lifted = 0;  // computed at z + the level lift
};
struct ZLevelList : TArray<ZLevel> {
  // out cleared, then the z of every level in order.
  void ToZValues(std::vector<double>& out) const {
    out.clear();
    for (int32_t i = 0; i < count; ++i) out.push_back(data[i].z);
  }
  // count becomes n, new levels {0, 0, 0}. Exact: the room becomes n (0 frees it); otherwise
  // the room only grows, by the growth rule, when it is below n.
  bool resize(int32_t n, bool exact) { return TArrayResize(*this, n, exact); }
};
