#pragma once
// Dragging dimensions in the geometry window (window 9): a dimension is grabbed by its text, its
// dimension line, arc or shoulder, or its leader, and dragged to a new layout that keeps what it
// measures. Released over the trash (outside the window's content with the trash lit) it is
// deleted; a click with the context flag opens its context menu.
//
// Points of the 310-byte record P0 to P6 sit at offsets 36 + 24 i, the text position t at 204.
#include <cstdint>

#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// Neighbours reached through hooks; empty hooks give the neutral answer.
struct DimDragHooks {
  // Whether the global point lies inside the geometry window's content (and the trash palette's
  // highlight follows it). Empty: always inside, so no drag ends on the trash.
  bool (*trackPtInGeoWindow)(Point global) = nullptr;
  // The trash palette's picture drawn again unhighlighted after a drop. Empty: nothing drawn.
  void (*drawTrashPicture)(bool highlighted) = nullptr;
  // The delete button and the selection palettes follow the change. Empty: nothing refreshed.
  void (*updateDeleteButton)() = nullptr;
  void (*updateSelectionPalettes)() = nullptr;
};
void SetDimDragHooks(const DimDragHooks& hooks);
const DimDragHooks& GetDimDragHooks();

// Where the line's carrier meets the arc's circle (at the centre's z): the one intersection,
// or of two the one nearer to ref in plan (the second on a tie); the line's start when they
// miss or the line has no length.
TPt3d LineArcEndNear(const trLineGeo& line, const trCircleGeo& arc, const TPt3d& ref);
// The shoulder's direction (P5 seen from P6) rounded to the side it points: 0 below 10 or
// above 350 degrees, else 180.
double ShoulderDirection(const uint8_t* rec);
// Where the line through the mouse (a world point at the line's first point's z) in direction
// dirDeg meets the line's carrier; the line's first point when they are parallel.
TPt3d RayHitLine(Point mouse, const trLineGeo& line, double dirDeg);

// One drag of a record copy by one of its parts (1 text, 4 line, arc or shoulder, 5 leader):
// follows the mouse while the button is down, drawing feedback in the current port. True when
// the record changed (at least one move of more than 3 pixels); overTrash then tells whether it
// was released over the trash. A kind outside 1 to 10 or a part without a drag changes nothing.
bool DragDimensionPart(uint8_t* rec, int32_t part, Point mouse, const Rect& textRect, bool* overTrash);

// The geometry window's mouse-down on a dimension (local point of the window's port). result
// gets the dimension's reference ({index + 1, 14}) or none ({-1, 11}). False when no dimension
// is under the point.
bool DimensionMouseDown(GeoRef* result, Point local, bool noPick, bool context);
