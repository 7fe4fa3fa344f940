#pragma once
// The curve questions the point-grid walks ask of one row or column of a spline face's control
// net: the row read as a Bezier polygon of (x, y, z, w) points, and the spans of normalised
// parameters over the net's distinct knots. They are the Bezier and span routines of
// geometry/bezier.h and curve_length.h under the names and argument orders the walks use, with
// the one rule those lack: the tangent of a net curve is of unit length.
#include "geometry/bezier.h"
#include "platform/vecmat.h"

// The point at t of the Bezier polygon of that degree (count points may be read) and its unit
// tangent, (1, 0, 0) when the polygon has no length; snap: the end points exactly below 1e-7
// and above 0.9999999. False (zero outputs) for a degree the points do not carry.
bool EvalNetCurve(TPt3d& point, int degree, const Ctrl* ctrl, int count, double t, bool rational,
                  TPt3d* tangent, bool snap = true);
// The point at t (end points exactly below 1e-7 and above 0.9999999); the unit tangent too when
// tangent is given. A degree the points do not carry gives the origin.
TPt3d EvalNetCurveTangent(int degree, const Ctrl* ctrl, int count, double t, bool rational,
                          TPt3d* tangent = nullptr);
// The length of the polygon's curve over [t0, t1]: up to degree 3 measured whole and counted in
// proportion, above it the sum of chordCount chords (at least 2) of equal parameter steps.
double NetCurveLength(int degree, const Ctrl* ctrl, int count, double t0, double t1, bool rational,
                      int chordCount);
// True when the polygon of count points turns both ways: two consecutive cross products of its
// normalised legs, each longer than 0.01745, have a negative dot product.
bool NetPolygonHasInflection(int count, const Ctrl* ctrl);
// The span of the normalised parameter t over the distinct knots and the parameter within it:
// below tol span 0 and 0, above 1 - tol the last span (count - 2) and 1. False with fewer than
// two knots.
bool FindKnotSpan(int knotCount, const Knot* knots, double t, double tol, int& span, double& local);
// The normalised parameter of local parameter s of a span (the inverse of FindKnotSpan); 0 for a
// span that is not there or knots of no range.
double KnotSpanParam(int knotCount, const Knot* knots, int span, double s);
