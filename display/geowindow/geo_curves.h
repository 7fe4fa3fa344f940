#pragma once
// Curves in the geometry window: a spline, carried into screen space, is flattened into move-to
// and line-to steps by adaptive forward differencing. Drawing sends the steps to the window
// port (and the mirror port); a hit test clips each step against a rectangle and stops at the
// first piece that is left. Quadratic and cubic splines that fit the 16-bit screen range run in
// fixed point (13 fractional bits); other curves of degree up to 3 in floating point, with every
// piece that touches a point out of range clipped in double precision; higher degrees span by
// span through their knot vector.
#include <cstdint>

#include "platform/quickdraw.h"

namespace Geom {
class Spline;
}

// Draws curve `index` of workgroup wg (draw set) or tests it against rect (draw clear); true
// when the test found the curve in the rectangle. With label the curve gets its label 'B'.
bool DrawCurveByIndex(int16_t wg, int32_t index, bool draw, bool label, const Rect* rect);
// The same on a spline given in the current display CS.
bool DrawOrHitSpline(const Geom::Spline& spline, bool draw, const Rect* rect, bool label, int32_t number);
// The toolpath feature drawing's spline: drawn into the geometry window's port. Nothing in it
// draws arrows: the flag and size are kept for the callers.
void DrawSplineOnPort(const Geom::Spline& spline, bool arrow, int32_t arrowSize);
// The part of a spline already in screen space between two normalised parameters, with the
// current step procedures, `steps` per unit knot span.
void DrawBSplineRange(const Geom::Spline& screen, int32_t steps, double t0, double t1);

// Steps per unit knot span of the graphics preferences (the int16 at offset 15 of "Graphics
// Prefs"; 32 by default).
int32_t CurveStepCount();

// What the last drawing or hit test did: its path (0 none, 1 fixed point, 2 floating point,
// 3 span by span) and how many move-to and line-to steps it made.
struct CurveDrawStats {
  int32_t path = 0;
  int32_t moves = 0;
  int32_t lines = 0;
};
const CurveDrawStats& LastCurveDrawStats();

// The point the last labelled curve took for its label (before the label's own offset); false
// when it got none.
bool LastCurveLabelPoint(Point* where);
