#include "app/tests/view_part/view_part.h"

#include "display/view/view_matrices.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"

namespace viewpart {

namespace {

int32_t Point(double x, double y) {
  trPoint p{};
  p.x = x;
  p.y = y;
  p.ref1 = p.ref2 = kNoGeoRef;
  return CreatePoint(GetCurWG(), p, false, false);
}

int32_t Line(double x0, double y0, double x1, double y1) {
  trLine l{};
  l.start[0] = x0;
  l.start[1] = y0;
  l.end[0] = x1;
  l.end[1] = y1;
  // As the line tools make them: a solid line of no construction kind.
  InitLineRec(l, 0, 0, kNoGeoRef, kNoGeoRef, kNoGeoRef, kNoGeoRef);
  return CreateLine(GetCurWG(), l, false, false);
}

int32_t Circle(double cx, double cy, double r) {
  trCircle c{};
  c.radius = r;
  c.centre[0] = cx;
  c.centre[1] = cy;
  c.start[0] = c.end[0] = cx;
  c.start[1] = c.end[1] = cy + r;
  c.dir = 1;
  return CreateCircle(GetCurWG(), c, false);
}

}  // namespace

bool BuildViewPartGeometry(const char** why, bool rectangle, std::vector<GeoRef>* points) {
  const int16_t wg = GetCurWG();
  if (wg < 1) {
    *why = "no current workgroup";
    return false;
  }
  const int32_t p1 = Point(1, 1), p2 = Point(3, 2);
  if (!p1 || !p2) {
    *why = "cannot make the points";
    return false;
  }
  if (points) *points = {MakeGeoRef(p1, kGeoPoint), MakeGeoRef(p2, kGeoPoint)};
  if (rectangle && (!Line(0, 0, 4, 0) || !Line(4, 0, 4, 3) || !Line(4, 3, 0, 3) || !Line(0, 3, 0, 0))) {
    *why = "cannot make the lines";
    return false;
  }
  if (!Circle(2, 1.5, 0.5)) {
    *why = "cannot make the full circle";
    return false;
  }
  // The half circle runs counter-clockwise from (3, 1.5) through (2, 2.5) to (1, 1.5); an arc
  // takes its ends from the points it is joined to.
  const int32_t a = Point(3, 1.5), b = Point(1, 1.5);
  const int32_t arc = Circle(2, 1.5, 1.0);
  trCircle rec;
  if (!a || !b || !arc || !GetCircleRecord(arc, false, rec)) {
    *why = "cannot make the half circle";
    return false;
  }
  rec.start[0] = 3;
  rec.start[1] = 1.5;
  rec.end[0] = 1;
  rec.end[1] = 1.5;
  rec.dir = 1;
  rec.joined = 1;
  rec.join1 = MakeGeoRef(a, kGeoPoint);
  rec.join2 = MakeGeoRef(b, kGeoPoint);
  if (!PutCircleRecord(arc, false, rec)) {
    *why = "cannot store the half circle";
    return false;
  }
  MarkWGListChanged(wg, kGeoCircle);
  return true;
}

void SetViewPartView() {
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = kZoom;
  CurrentView().panX = kPanX;
  CurrentView().panY = kPanY;
  ClearViewMatrixCache();
}

namespace {

StoredSpline BezierCurve(int16_t degree, const std::vector<Ctrl>& ctrl) {
  StoredSpline s;
  s.degree = degree;
  const int32_t spans = int32_t(ctrl.size() - 1) / degree;
  for (int32_t i = 0; i <= spans; ++i) s.knots.push_back(Knot{double(i), double(degree)});
  s.ctrl = ctrl;
  return s;
}

}  // namespace

std::vector<StoredSpline> CurveSplines() {
  return {BezierCurve(3, {{0, 3.4, 0, 1}, {1, 3.75, 0, 1}, {2, 3.25, 0, 1}, {3, 3.4, 0, 1}, {3.5, 3.7, 0, 1},
                          {4, 3.3, 0, 1}, {4.8, 3.6, 0, 1}}),
          BezierCurve(5, {{4.5, 0, 0, 1}, {5.0, 0.3, 0, 1}, {4.4, 0.6, 0, 1}, {5.0, 0.9, 0, 1}, {4.4, 1.2, 0, 1},
                          {4.7, 1.5, 0, 1}, {5.0, 1.8, 0, 1}, {4.4, 2.1, 0, 1}, {5.0, 2.4, 0, 1}, {4.4, 2.7, 0, 1},
                          {4.7, 3.0, 0, 1}})};
}

StoredSpline ToolpathSpline() {
  return BezierCurve(3, {{0.5, 0.3, -0.1, 1}, {1.5, 1.0, -0.1, 1}, {2.5, -0.2, -0.1, 1}, {3.5, 0.6, -0.1, 1}});
}

}  // namespace viewpart
