#pragma once
// Element conversions: the spline forms of lines, arcs and spirals, and the circle record of an
// arc. The CFeature members (set_geom, make_geom, to_spline, get_arc, get_spiral, ...) are
// declared in feature.h.
#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/elements/geom_spline.h"

// The spline forms of lines, arcs and spirals (LineSpline, ArcToCubicSpline, Arc3DToSpline,
// SpiralToSpline) are the curve library's.
// start, end, centre and radius of any arc; direction 1 when (axis.z > 0) equals (angle >= 0).
trCircleGeo& ArcToCircleGeo(const Geom::Arc& a, trCircleGeo& out);

// Writes the spline's block (header, knots, control points) at dst, which holds
// Geom::SplineBlockSize bytes, and returns the position after it, where a tip curve may follow.
uint8_t* PackSpline(const Geom::Spline& s, uint8_t* dst);
