#pragma once
// Points along a spline, span by span, none further than a given step from the next: the
// sampling a mapping of curves point by point needs before it fits a curve through the mapped
// points again.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"

// The most points one call hands out; a step that would need more is refused.
inline constexpr int32_t kMaxSplinePoints = 1000000;

// out gets the spline's start and then, for each knot span, points at about equal arc length
// up to the span's end, so that every span's ends are among the points and consecutive points
// are at most step apart (straight-line distance). Returns the count. 0 with out empty when the
// spline cannot be evaluated, step is not a positive finite number or more than
// kMaxSplinePoints points would be needed.
int32_t SplinePointList(const Geom::Spline& spline, double step, std::vector<TPt3d>& out);
