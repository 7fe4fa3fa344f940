#pragma once
// Growable arrays of geometry references: the entities a command made or removed, collected in
// order. The array's capacity follows its own rule, the growth step doubled until the
// references fit, so a long run reallocates only a few times.
#include <cstdint>

#include "geometry/georef.h"
#include "geometry/tarray.h"

using GeoRefArray = TArray<GeoRef>;

// Inserts n references before position at (copied from refs; cleared slots when refs is null).
// False, the array unchanged, for a position outside [0, count], a negative n, or an array whose
// growth step of 0 or less leaves no room.
inline bool InsertGeoRefs(GeoRefArray& array, int32_t at, int32_t n, const GeoRef* refs) {
  return TArrayInsert(array, at, n, refs);
}
