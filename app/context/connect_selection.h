#pragma once
// The CAD palette's connect command (tool kind 5) over the geometry selection: points alone are
// disconnected from what they are attached to; a point and one entity are joined; two entities
// get points at their intersections; a point between two entities joins them through it. The
// selection is cleared after any of them.
#include "geometry/georef.h"

#include <cstdint>

int32_t ConnectSelection();
// Points at the intersections of two entities, by their pair of types: line and line, line and
// circle (either order), circle and circle, or any pair with a curve. Other pairs do nothing.
void CreateIntersectionPoints(const GeoRef& a, const GeoRef& b);
