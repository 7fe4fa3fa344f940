#pragma once
// Element conversions: the spline forms of lines, arcs and spirals, and the circle record of an
// arc. The CFeature members (set_geom, make_geom, to_spline, get_arc, get_spiral, ...) are
// declared in feature.h.
#include "geometry/plane_geom.h"
#include "pathdata/geom_arc.h"
#include "pathdata/geom_spiral.h"
#include "pathdata/geom_spline.h"

// Degree 1, two knots, the two points.
void LineSpline(const TPt3d& a, const TPt3d& b, Geom::Spline& s);
// Cubic pieces in Bezier form, each at most 90 degrees (45 when fine) with the circular handle
// length; the ends exact, the rise carried linearly in each piece.
void Arc3DToSpline(const Geom::Arc& arc, Geom::Spline& s, bool fine);
void ArcToCubicSpline(const trCircleGeo& rec, Geom::Spline& s, bool fine);
// Cubic Hermite pieces of at most 30 degrees of turn in Bezier form, with equal parameter steps
// (so the spline parameter runs with the spiral's).
void SpiralToSpline(const Geom::Spiral& sp, Geom::Spline& s, bool keepParams);
// start, end, centre and radius of any arc; direction 1 when (axis.z > 0) equals (angle >= 0).
trCircleGeo& ArcToCircleGeo(const Geom::Arc& a, trCircleGeo& out);
