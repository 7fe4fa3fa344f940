#pragma once
// Regular polygons and rectangles: one point per corner, one line per side, neighbouring sides
// joined through their corner point, and on request every corner rounded.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"

// The rectangle placement settings: the anchor 0 to 8 (rows from the top left) names the
// reference position of a rectangle. Kept here until the rectangle dialog keeps it with its
// defaults.
struct RectanglePlacement {
  int32_t anchor = 0;
};
void GetRectanglePlacement(RectanglePlacement& out);
void SetRectanglePlacement(const RectanglePlacement& in);

void CreatePolygonFromDialog();
// Returns false when nothing was made (fewer than 3 sides) or a slot could not be had.
bool MakePolygon(bool radiusToSides, int32_t n, double radius, const TPt3d& centre, bool roundCorners,
                 double cornerRadius);
void CreateRectangleFromDialog();
TPt3d PlaceByAnchor(const TPt3d& position, double width, double height);
bool MakeRectangle(const TPt3d& centre, double width, double height, bool roundCorners,
                   double cornerRadius);
// A side from one corner point to the next: construction kind 10, direction in reference 4.
GeoRef MakeEdgeLine(const GeoRef& fromPoint, const GeoRef& toPoint);
