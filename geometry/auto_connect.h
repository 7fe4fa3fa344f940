#pragma once
// The automatic connection of a workgroup's geometry: free ends of lines and curves that lie
// within a tolerance of each other are joined through a new shared point. Nothing is moved: a
// pair is joined only where the point at the first end also lies on the other entity as the
// joins require it (within the geometry tolerance).
#include <cstdint>

#include "geometry/georef.h"

// Connects the ends of the current workgroup's geometry. lastIndex is -1 (every entity) or the
// last position of entities to take; entities null takes every line and curve, else the first
// lastIndex + 1 of that list. flag, setting (which of the three values of the auto-connect
// setting, 0 to 2) and option are the CAD command's choices of how to connect; the join through
// a shared point is the one connection made here, so they do not change what is joined.
// Each free end is joined to the nearest free end of another entity within tolerance (ends
// compared in the current CS). The number of joins made.
int32_t AutoConnectGeometry(int32_t lastIndex, const GeoRef* entities, bool flag, int32_t setting, int32_t option,
                            double tolerance);
