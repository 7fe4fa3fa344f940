#pragma once
// The automatic connection of a workgroup's geometry: free ends of lines and curves that lie
// within a tolerance of each other are joined through a new shared point at the first of the two
// ends. No entity record is changed beyond its join references: the second entity's stored end
// stays where it was drawn, and its joined end is the shared point.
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
