/*
 * Builds closed outlines of points and lines for regular polygons and rectangles. The dialog
 * functions push the undo step and read the inputs, MakePolygon and MakeRectangle compute the
 * corners, and MakeOutline creates the entities in a fixed order: points, sides, joins, then
 * fillets. The rectangle anchor is kept in a file-level setting that PlaceByAnchor reads.
 */
#include "pathdata/constructions/polygon_constructions.h"

#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/corner_constructions.h"
#include "services/alerts.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;
RectanglePlacement gPlacement;

// A failed creation gives a reference with slot 0, which MakeOutline tests for.
GeoRef CornerPoint(const TPt3d& p) { return MakeGeoRef(CreateConstructionPoint(p, 0, false), kGeoPoint); }

// Corners in order, then the sides between them joined at each corner; false on a user stop or
// when a slot could not be had (what was made stays).
bool MakeOutline(const std::vector<TPt3d>& corners, bool roundCorners, double cornerRadius) {
  const size_t n = corners.size();
  std::vector<GeoRef> pts, sides;
  PatternAbortPoll poll;
  auto stopped = [&] { return poll.Stopped(); };
  for (const TPt3d& c : corners) {
    if (stopped()) return false;
    const GeoRef p = CornerPoint(c);
    if (p.slot <= 0) return false;
    pts.push_back(p);
  }
  for (size_t j = 0; j < n; ++j) {
    if (stopped()) return false;
    // The modulo closes the outline: with four corners, side 3 runs from corner 3 back to corner
    // 0.
    const GeoRef s = MakeEdgeLine(pts[j], pts[(j + 1) % n]);
    if (s.slot <= 0) return false;
    sides.push_back(s);
  }
  for (size_t k = 0; k < n; ++k) {
    if (stopped()) return false;
    // Side k ends where side k + 1 starts, at corner k + 1. For four corners the last pass joins
    // sides 3 and 0 at corner 0.
    JoinEntitiesAtPoint(sides[k], sides[(k + 1) % n], pts[(k + 1) % n], true);
  }
  if (roundCorners)
    for (const GeoRef& p : pts) FilletCorner(p, cornerRadius, true);
  return true;
}

}  // namespace

void GetRectanglePlacement(RectanglePlacement& out) { out = gPlacement; }
void SetRectanglePlacement(const RectanglePlacement& in) { gPlacement = in; }

GeoRef MakeEdgeLine(const GeoRef& from, const GeoRef& to) {
  TPt3d a, b;
  if (!EntityStart(from, a) || !EntityStart(to, b)) return kNoGeoRef;
  trLine l{};
  l.start[0] = a.x; l.start[1] = a.y; l.start[2] = a.z;
  l.end[0] = b.x; l.end[1] = b.y; l.end[2] = b.z;
  l.angle = VecAngleDeg(b - a);
  l.feed = 1;
  l.kind = 10;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  l.cref[2] = from;
  // The direction is stored twice, as the line's angle and packed into the fourth reference, so
  // both must be changed together.
  l.cref[3] = GeoRefHoldingDouble(l.angle);
  const int32_t slot = CreateLine(GetCurWG(), l, true, false);
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}

bool MakePolygon(bool radiusToSides, int32_t n, double radius, const TPt3d& centre,
                 bool roundCorners, double cornerRadius) {
  if (n < 3) {
    OK_Alert("Need at least 3 sides for polygon");
    return false;
  }
  const double d = 360.0 / n;
  // A radius measured to the sides is enlarged to reach the corners. For 6 sides and radius 10 it
  // becomes 10 / cos 30, about 11.547.
  if (radiusToSides) radius /= std::cos(d / 2 * rad_con);
  std::vector<TPt3d> corners;
  for (int32_t i = 1; i <= n; ++i) {
    // The half step puts the first and last corners evenly about 90 degrees, so the top side is
    // horizontal. Four sides give 135, 225, 315 and 405 degrees.
    TPt3d p = PointOnCircleAt(centre, 90 + d / 2 + (i - 1) * d, radius);
    p.z = centre.z;
    corners.push_back(p);
  }
  return MakeOutline(corners, roundCorners, cornerRadius);
}

void CreatePolygonFromDialog() {
  PushGeoUndo(kGeoChangeUndo);
  ConstructionInputs& in = Inputs();
  // The side count is cut to a whole number, so 5.9 makes 5 sides.
  MakePolygon(in.GetItemReal(kWinPolygon, 6) != 0, int32_t(in.GetItemReal(kWinPolygon, 3)),
              in.GetItemReal(kWinPolygon, 8),
              {in.GetItemReal(kWinPolygon, 10), in.GetItemReal(kWinPolygon, 13),
               in.GetItemReal(kWinPolygon, 17)},
              in.GetItemReal(kWinPolygon, 22) != 0, in.GetItemReal(kWinPolygon, 20));
}

// Turns the anchor position into the rectangle's centre. Anchor 0, the top left, at (0, 0) with
// width 40 and height 20 gives (20, -10). An anchor outside 0 to 8 leaves the position as the
// centre.
TPt3d PlaceByAnchor(const TPt3d& p, double width, double height) {
  RectanglePlacement placement;
  GetRectanglePlacement(placement);
  const double w = width / 2, h = height / 2;
  static constexpr int kCol[9] = {1, 0, -1, 1, 0, -1, 1, 0, -1};
  static constexpr int kRow[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
  if (placement.anchor < 0 || placement.anchor > 8) return p;
  return {p.x + kCol[placement.anchor] * w, p.y + kRow[placement.anchor] * h, p.z};
}

bool MakeRectangle(const TPt3d& c, double W, double H, bool roundCorners, double cornerRadius) {
  // Corners start at the lower left and run counter-clockwise for positive W and H.
  const TPt3d p1{c.x - W / 2, c.y - H / 2, c.z};
  const TPt3d p2{p1.x + W, p1.y, c.z};
  const TPt3d p3{p2.x, p2.y + H, c.z};
  const TPt3d p4{p1.x, p3.y, c.z};
  return MakeOutline({p1, p2, p3, p4}, roundCorners, cornerRadius);
}

void CreateRectangleFromDialog() {
  PushGeoUndo(kGeoChangeUndo);
  ConstructionInputs& in = Inputs();
  const double w = in.GetItemReal(kWinRectangle, 2), h = in.GetItemReal(kWinRectangle, 5);
  const TPt3d ref{in.GetItemReal(kWinRectangle, 8), in.GetItemReal(kWinRectangle, 11),
                  in.GetItemReal(kWinRectangle, 15)};
  MakeRectangle(PlaceByAnchor(ref, w, h), w, h, in.GetItemReal(kWinRectangle, 20) != 0,
                in.GetItemReal(kWinRectangle, 18));
}
