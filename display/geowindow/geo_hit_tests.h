#pragma once
// The geometry window's drawing in hit-test mode: a stored curve or a spline is flattened as it
// would be drawn, but each piece is clipped against a rectangle instead of being drawn, and the
// answer is whether any piece crosses it. An arc's screen box decides cheaply when an arc cannot
// touch a rectangle at all.
#include "geometry/entity_records.h"
#include "platform/quickdraw.h"

#include <cstdint>

namespace Geom {
class Spline;
}

// Curve `slot` of workgroup wg, in its own coordinate system, against rect (window pixels). A
// curve whose spline has no extent (all within 1e-10) never crosses.
bool DrawCurveHitTest(int16_t wg, int32_t slot, const Rect& rect);
// A spline given in coordinate system cs against rect.
bool DrawSplineHitTest(const Geom::Spline& spline, int16_t cs, const Rect& rect);
// True when the screen box of the arc (circle record in cs: a full circle when its ends coincide
// in plan) lies wholly outside rect; a box that touches the rectangle's edge does not miss.
bool ArcBoxMissesRect(const trCircle& arc, int16_t cs, const Rect& rect);
