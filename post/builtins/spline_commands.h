#pragma once
// Spline moves written as splines of the control: the NURBS walk, which steps through the
// spline's control points and writes a knot word with each, and the polynomial walk, which
// writes each cubic span as one polynomial block. Both hold the move's spline from the walk's
// start until its loop ends.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vecmat.h"

namespace Geom {
class Spline;
}

// The walks' spline and counters.
struct PostSplineState {
  std::shared_ptr<Geom::Spline> spline;  // empty when none is held
  int32_t pointIndex = 0;                // control point
  int32_t knotIndex = 0;                 // distinct knot
  int32_t knotUse = 0;                   // control points the current knot has served
};
PostSplineState& PostSpline();
// Releases the spline and zeroes the counters (a run's start).
void ResetPostSplineState();

// The NURBS walk's knots: re-spaced by the span lengths, scaled up so that no interval between
// distinct knots is below 0.001 (intervals below 1e-15 leave them as they are), and interior
// knots removed where that moves the curve by at most ten times xAccuracy. False when the spline
// cannot be evaluated.
bool PrepareNurbsKnots(Geom::Spline& s);
// The polynomial walk's spline: in Bezier form, raised to degree 3. False for a spline that
// cannot be brought there.
bool PreparePolySpans(Geom::Spline& s);
// The polynomial block of the span that starts at control point `first`: "POLY" in front for
// the first span, then per axis X, Y, Z the span's end (less `origin`) with its t^2 and t^3
// coefficients when either exceeds e, the end alone when the axis moves by more than e, else
// nothing. Numbers in the format named by the axis letter. end: the span's end point itself.
struct PolySpanText {
  std::string text;
  TPt3d end{0, 0, 0};
};
PolySpanText PolySpanBlock(const Geom::Spline& s, int32_t first, const TPt3d& origin, double e);

void RegisterSplineCommandBuiltins();
