#pragma once
// Lengths and distances between drawing coordinates and screen pixels in the current view, and
// the screen tests of arcs that the annotation hit tests use.
#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

// The drawing-coordinate length of n pixels: the distance between the display-CS points under
// the pixels (0, 0) and (n, 0) at depth 0.
double PixelsToModelLength(double n);
// Pixels between the screen images of two display-CS points; offScreen (optional) is set when
// either image lies beyond the port's 16-bit range.
double ScreenDistance(const TPt3d& a, const TPt3d& b, bool* offScreen);
// The end of the segment nearer to p (in plan); the start on a tie.
TPt3d NearestSegmentEnd(const trLineGeo& segment, const TPt3d& p);
// Whether the arc (display CS `cs`; a full circle unless isArc) crosses the pixel rectangle:
// stepped into pieces of at most 2 degrees on the screen, true when a piece meets the rectangle.
bool ArcCrossesRect(const trCircleGeo& arc, bool isArc, int16_t cs, const Rect& rect);
// Whether p lies within the geometry tolerance of the arc's circle (in plan) and, with isArc,
// inside its sweep.
bool ArcNearPoint(const trCircleGeo& arc, bool isArc, const TPt3d& p, double tolerance);
