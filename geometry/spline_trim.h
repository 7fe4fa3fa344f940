#pragma once
// Trimming of a spline in piecewise Bezier form to a parameter interval, snapping its end control
// points onto given points, and re-seating a closed spline at a parameter. Parameters are global
// and normalised (0 the first knot value, 1 the last). The spline class of the path data and the
// stored curves both work through these.
#include "geometry/curve_data.h"
#include "platform/vecmat.h"

// Flag bits cleared by trimming: closed and the periodic state.
constexpr int32_t kSplineTrimClears = 0x2 | 0x8;

// Trims to [t0, t1] (null: 0 and 1; exchanged when t0 > t1), then snaps the ends onto the points
// given. False, spline unchanged, when it is not in Bezier form or a parameter is not finite.
bool TrimSplineRange(StoredSpline& s, const double* t0, const double* t1, const TPt3d* start,
                     const TPt3d* end, double tol);
// A start point replaces the end control point it is nearer to and the end point the other one;
// a lone end point replaces the end it is nearer to. Squared plan distances decide, unless they
// differ by no more than tol while the two end control points differ in z by more than tol.
void SnapSplineEnds(StoredSpline& s, const TPt3d* start, const TPt3d* end, double tol);
// Rotates a closed spline so that it starts at parameter t; the knot values run again from the
// first to the last value they had. False, unchanged, for a spline not closed or not in Bezier
// form.
bool ReseatClosedSpline(StoredSpline& s, double t, double tol);

// True when no record's point agrees with p within xAccuracy on every axis (an empty list: true).
// Records of 32 bytes: a parameter then x, y, z; of 40 bytes: two values then x, y, z.
struct ParamPoint32 {
  double t;
  double x, y, z;
};
struct ParamPoint40 {
  double t1, t2;
  double x, y, z;
};
bool PointNotInList(const TPt3d& p, const ParamPoint32* list, int32_t count);
bool PointNotInList(const TPt3d& p, const ParamPoint40* list, int32_t count);
