#pragma once
// Picking among the selected edges of the selected solids at a point of the graphics window,
// over the edges' display polylines (CBiEdge::points) projected through the view interface of
// the solid display (SolidViewHooks::worldToView).
#include <cstdint>

#include "platform/quickdraw.h"
#include "solids/bi/body_interface.h"

// Screen pixels within which an edge counts as under the point.
constexpr double kEdgePickPixels = 4;

struct EdgePick {
  int32_t solid = 0;
  UBiEntity edge = 0;
  CBiPoint point;  // the picked point of the edge's polyline, modeller units
};

// The nearest listed edge of the solid selection within kEdgePickPixels of `where`; false when
// none is (or no view is set up).
bool PickSelectedEdge(const Point& where, EdgePick* out);
// The point of the edge's display polyline nearest to p (modeller units); p when the edge has
// no polyline.
CBiPoint SnapToEdgeDisplay(const CBiEdge& edge, const CBiPoint& p);
