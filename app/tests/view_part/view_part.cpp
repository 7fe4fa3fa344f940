/*
 * Builds test geometry entity by entity in the current workgroup and sets the view it is shown in.
 * The small creators return an entity number, where zero counts as failure, and the builders turn
 * that into false with a reason in why, leaving whatever was already made in place.
 * BuildAnnotatedViewPart starts with BuildViewPartGeometry and refers to its lines and circle by
 * number, so the order of creation matters. The view is shared state behind CurrentView(), and the
 * matrix cache is cleared after it changes. The spline functions only return data.
 */
#include "app/tests/view_part/view_part.h"

#include "display/annotations/annot_list.h"
#include "display/view/view_matrices.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"

#include <cmath>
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

// Start and end coincide at the top of the circle, which makes it a full one: centre (2, 1.5) with
// radius 0.5 puts both at (2, 2).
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

bool BuildCrossingPart(const char** why) {
  if (GetCurWG() < 1) {
    *why = "no current workgroup";
    return false;
  }
  if (!Line(kCrossLine[0], kCrossLine[1], kCrossLine[2], kCrossLine[3])) {
    *why = "cannot make the line";
    return false;
  }
  // The line meets this circle twice, at x 1.6 and 2.4; kCrossPoint is the right-hand crossing.
  if (!Circle(kCrossCentre[0], kCrossCentre[1], kCrossRadius)) {
    *why = "cannot make the circle";
    return false;
  }
  return true;
}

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
  // Filled only once both points exist, so an earlier failure leaves the caller's vector
  // untouched.
  if (points) *points = {MakeGeoRef(p1, kGeoPoint), MakeGeoRef(p2, kGeoPoint)};
  if (rectangle && (!Line(0, 0, 4, 0) || !Line(4, 0, 4, 3) || !Line(4, 3, 0, 3) || !Line(0, 3, 0, 0))) {
    *why = "cannot make the lines";
    return false;
  }
  // Made before the half circle so that it gets circle number 1, which the diameter dimension
  // uses.
  if (!Circle(2, 1.5, 0.5)) {
    *why = "cannot make the full circle";
    return false;
  }
  // The half circle runs counter-clockwise from (3, 1.5) through (2, 2.5) to (1, 1.5); an arc
  // takes its ends from the points it is joined to.
  const int32_t a = Point(3, 1.5), b = Point(1, 1.5);
  // Created as a full circle of radius 1, then read back, given its two ends and joins, and stored
  // again under the same number.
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

// World point (1, 1) then lands at 100 * 1 + 120 = 220 across and 380 - 100 * 1 = 280 down.
void SetViewPartView() {
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = kZoom;
  CurrentView().panX = kPanX;
  CurrentView().panY = kPanY;
  ClearViewMatrixCache();
}

// Screen x stays world x. At 40 degrees a point at z -1 has screen y 0.766 * y + 0.643, so the
// stock's bottom is drawn about 64 pixels above its top at zoom 100.
void TiltedViewRows(double rows[3][3]) {
  const double b = kTiltDeg * 3.14159265358979323846 / 180;
  const double r[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i][j] = r[i][j];
}

bool BuildAnnotatedViewPart(const char** why) {
  std::vector<GeoRef> points;
  if (!BuildViewPartGeometry(why, true, &points)) return false;
  const int16_t wg = GetCurWG();
  AnnotationList* store = GetWGAnnotations(wg);
  if (store == nullptr || points.size() != 2) {
    *why = "no annotation list";
    return false;
  }
  SetViewPartView();
  CAnnotList list(store);
  // The lines are slots 1 to 4 from the bottom side counter-clockwise; the full circle slot 1.
  const GeoRef bottom = MakeGeoRef(1, kGeoLine), left = MakeGeoRef(4, kGeoLine);
  const GeoRef circle = MakeGeoRef(1, kGeoCircle);
  CDimension aligned, angle, diameter;
  // All three are created before the first is added, so a failure here adds no dimension to the
  // list.
  if (!aligned.Create(&points[0], &points[1], nullptr, 1) || !angle.Create(&bottom, &left, nullptr, 6) ||
      !diameter.Create(&circle, nullptr, nullptr, 8)) {
    *why = "cannot make the dimensions";
    return false;
  }
  list.AddDimension(aligned);
  list.AddDimension(angle);
  list.AddDimension(diameter);
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, GetCurCS());
  lecodec::PutF64(rec + textrec::kAnchor, 0.5);
  lecodec::PutF64(rec + textrec::kAnchor + 8, 4.2);
  lecodec::PutI16(rec + textrec::kBoxBottom, 30);
  lecodec::PutI16(rec + textrec::kBoxRight, 80);
  lecodec::PutI16(rec + textrec::kSize, 12);
  store->AddText(rec, "two\rlines");
  store->MarkChanged();
  if (!Point(kCrowdedPoint[0], kCrowdedPoint[1])) {
    *why = "cannot make the fifth point";
    return false;
  }
  // Work piece 2 beside work piece 1 (same parent), with cylinder stock.
  CMachDef machine = the_machine_def;
  const CNodeDef* first = nullptr;
  for (int i = 0; i < machine.node_count(); ++i) {
    // The type test guards the cast below.
    if (machine.comp_type(i) != 0) continue;
    const auto* wp = static_cast<const CComponentDef*>(machine.node(i));
    if (wp->get_id() == 1) first = wp;
  }
  if (first == nullptr) {
    *why = "the machine has no work piece 1";
    return false;
  }
  CWPDef second(2);
  // The parent is read before add_component changes the node list that first points into.
  second.set_parent(first->parent());
  second.set_stock_type(1);
  machine.add_component(second);
  SetMachText(machine.machine_key, "kv.test.two-work-pieces");
  SetCurrentMachineDef(machine);
  // The stock setters below address work pieces by number, so number 2 has to exist by now.
  if (!WPExists(2)) {
    *why = "work piece 2 was not added";
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    SetWPStockMin(1, i, kStockMin[i]);
    SetWPStockMax(1, i, kStockMax[i]);
  }
  // The cylinder is given by its bounding box, here (4.55, 3.5, -1) to (5.05, 4, 0), which clears
  // work piece 1's stock, ending at x 4.5.
  const double cyl[2][3] = {{kCylCentre[0] - kCylRadius, kCylCentre[1] - kCylRadius, -1},
                            {kCylCentre[0] + kCylRadius, kCylCentre[1] + kCylRadius, 0}};
  for (int i = 0; i < 3; ++i) {
    SetWPStockMin(2, i, cyl[0][i]);
    SetWPStockMax(2, i, cyl[1][i]);
  }
  SetWPInitialStock(2, true);
  SetWPShown(2, true);
  double rows[3][3];
  TiltedViewRows(rows);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) CurrentView().orientation.m[i][j] = rows[i][j];
  // Needs all nine elements in place; zoom and pan stay as SetViewPartView left them.
  ClassifyMatrix(CurrentView().orientation);
  CurrentView().kind = 0;
  ClearViewMatrixCache();
  return true;
}

namespace {

// Neighbouring spans share a control point, so the count less one must be a multiple of the
// degree. Seven points of degree 3 give two spans and knots 0, 1 and 2, each of multiplicity 3.
StoredSpline BezierCurve(int16_t degree, const std::vector<Ctrl>& ctrl) {
  StoredSpline s;
  s.degree = degree;
  const int32_t spans = int32_t(ctrl.size() - 1) / degree;
  for (int32_t i = 0; i <= spans; ++i) s.knots.push_back(Knot{double(i), double(degree)});
  s.ctrl = ctrl;
  return s;
}

}  // namespace

// The cubic has a corner at its joint (3, 3.4), where the slope goes from 0.15 to 0.6; the other
// curve passes its joint (4.7, 1.5) smoothly.
std::vector<StoredSpline> CurveSplines() {
  return {BezierCurve(3, {{0, 3.4, 0, 1}, {1, 3.75, 0, 1}, {2, 3.25, 0, 1}, {3, 3.4, 0, 1}, {3.5, 3.7, 0, 1},
                          {4, 3.3, 0, 1}, {4.8, 3.6, 0, 1}}),
          BezierCurve(5, {{4.5, 0, 0, 1}, {5.0, 0.3, 0, 1}, {4.4, 0.6, 0, 1}, {5.0, 0.9, 0, 1}, {4.4, 1.2, 0, 1},
                          {4.7, 1.5, 0, 1}, {5.0, 1.8, 0, 1}, {4.4, 2.1, 0, 1}, {5.0, 2.4, 0, 1}, {4.4, 2.7, 0, 1},
                          {4.7, 3.0, 0, 1}})};
}

// The third control point lies below the rectangle, yet the curve itself never drops under y 0.3.
StoredSpline ToolpathSpline() {
  return BezierCurve(3, {{0.5, 0.3, -0.1, 1}, {1.5, 1.0, -0.1, 1}, {2.5, -0.2, -0.1, 1}, {3.5, 0.6, -0.1, 1}});
}

}  // namespace viewpart
