#pragma once
// Screen primitives of the entity drawing: point markers, straight segments, the polyline of a
// feature stepper and the entity labels that go with them. Everything projects through the
// current view, keeps every coordinate that reaches the port within 16 bits (a segment with an
// end out of range is clipped in double precision first) and repeats each drawing operation on
// the pass's mirror port when one is set.
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

class BasicStepper;

// Marker shapes: 0 filled oval, 1 filled rectangle, 2 target (outlined oval and four ticks).
enum : int32_t { kMarkerOval = 0, kMarkerSquare = 1, kMarkerTarget = 2 };

// The marker rectangle around a screen point with half-size d: (v - d + 1, h - d + 1, v + d, h + d).
Rect MarkerRect(Point centre, int32_t d);

void DrawPointMarker(const TPt3d& position, bool filled, bool target, int32_t mode, bool label,
                     int32_t number);
void DrawScreenSegment(const TPt3d& start, const TPt3d& end, bool patterned, bool label,
                       int32_t number);
void DrawClippedSegment(const TPt3d& start, const TPt3d& end, bool patterned, bool project);
// A kept segment's screen points drawn again on both ports, solid.
void ReplayScreenLine(Point a, Point b);
// The polyline through the stepper's points; `matrix` (optional) maps them first.
void DrawStepperPolyline(BasicStepper& stepper, bool patterned, const trMatrix* matrix, bool label,
                         int32_t labelKind, int32_t number);
// The same polyline through points a stepper gave before (at least two; fewer draw nothing), no
// label: a redraw of kept points gives the pixels of stepping again.
void DrawKeptPolyline(const std::vector<TPt3d>& points, bool patterned);
void AddEntityLabel(int32_t kind, int32_t number, Point where);
// Suppresses labels while the view bar animates a change of view.
void SetViewAnimating(bool on);
bool IsViewAnimating();
