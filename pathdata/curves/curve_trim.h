#pragma once
// Cutting a spline in Bezier form to a parameter interval, and moving the start of a closed one.
#include "pathdata/elements/geom_spline.h"

// Cuts to normalised [t0, t1] (swapped when t0 > t1) by dropping the spans outside and
// splitting the end spans; an interval covering the whole spline only snaps the ends. Given
// points become the first and last control points. The box is recomputed and the closed and
// periodic bits cleared. False (unchanged) for a spline that is not evaluable or a parameter
// that is not finite.
bool SplineTrimEnds(Geom::Spline& s, double t0, double t1, const TPt3d* start, const TPt3d* end,
                    double tol);
// For a closed spline in Bezier form: starts it at normalised t (a knot within tol of t is
// used as it is); the knot values keep their range.
bool SplineSetSeam(Geom::Spline& s, double t, double tol);
