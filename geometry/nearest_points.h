#pragma once
// Nearest points on lines and arcs, with a z that follows the entity's slope, and the snapping of
// clicked points to the drawing grid.
#include <cstdint>

#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"  // Point: a packed 16-bit screen point

// The point of the circle nearest to point in plan. With alongArc, a point at the centre gives
// the start, and on a helical arc z follows the arc; otherwise z is the point's own.
void NearestPointOnArc(const trCircleGeo& circle, bool alongArc, const TPt3d& point, TPt3d& out);
// The point of the (unbounded) line nearest to point, z interpolated along the line.
void NearestPointOnLine(const trLineGeo& line, const TPt3d& point, TPt3d& out);

// The geometry window's view as the screen forms need it; the display fills it at start-up.
// Without it the screen forms leave out unchanged and report false / null.
struct ScreenViewHooks {
  void (*setDisplayCS)(int16_t cs) = nullptr;
  int16_t (*currentCS)() = nullptr;
  // The display-CS point under the pixel at Z = depth; false when it cannot be found.
  bool (*screenToWorld)(Point pt, double depth, TPt3d* out) = nullptr;
  bool (*isViewUnrotated)() = nullptr;
  void (*worldToView)(TPt3d* p) = nullptr;  // x and y become screen coordinates
};
void SetScreenViewHooks(const ScreenViewHooks& hooks);
const ScreenViewHooks& GetScreenViewHooks();

bool NearestPointOnArcFromScreen(const trCircleGeo& circle, bool alongArc, int16_t cs,
                                 Point screenPoint, TPt3d& out);
bool NearestPointOnLineFromScreen(const trLineGeo& line, int16_t cs, Point screenPoint, TPt3d& out);
TPt3d* ScreenToGridPoint(Point screenPoint, double depth, TPt3d& out);

// Rounds x (half away from zero) and y (half up) to the grid step while a point-entry command
// (3 or 15) is running and the step is not within xAccuracy of 0; z is unchanged.
TPt3d& SnapToGrid(TPt3d& point);
