// Plug-ins creating, editing, reshaping and deleting geometry on a small part: the records the
// creation functions store, a closed polyline and a bulge shape against their points, the edit
// codes and the CS an edited entity takes, degree raising and knot insertion against the curve's
// own shape, joins and deletion of entities and workgroups, and the deletes that reach the shell.
#include "plugins/api/api_geo_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "document/part_io.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/api_feature.h"
#include "plugins/tests/api/geo_edit_fixture.h"

namespace {

using shapetest::ExpectPt;

// Calls the geometry functions a plug-in sees and reads the results back through the part's own
// record functions, so a wrong return code and a wrong stored record both show. Entities cross the
// interface as one number, slot times 20 plus type, which the helpers pack and unpack. The tests
// lean on shared state: the open part, the current CS and workgroup, the selection list and the
// installed hooks. Several therefore change that state, make the call and then look at the state
// again. Curve tests compare points on the stored curve with a Bezier formula worked out
// independently.
class ApiGeoEdit : public geoedittest::GeoEditTest {
 protected:
  static int32_t Id(const GeoRef& g) { return PackGeoId(g); }
  // A line joined to nothing.
  GeoRef LooseLine(const TPt3d& a = {0, 5, 0}, const TPt3d& b = {1, 5, 0}) {
    trLine r{};
    shapetest::Put3(r.start, a);
    shapetest::Put3(r.end, b);
    // Both ends get the explicit reference for no neighbour, so a test that connects the line
    // starts from two free ends.
    r.join1 = r.join2 = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
  }
  static TPt3d Start(const GeoRef& line) {
    trLine r;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a point.
    EXPECT_TRUE(GetLineRecord(line.slot, false, r));
    return shapetest::Pt3(r.start);
  }
  static TPt3d End(const GeoRef& line) {
    trLine r;
    EXPECT_TRUE(GetLineRecord(line.slot, false, r));
    return shapetest::Pt3(r.end);
  }
  // The quadratic Bezier from a over b to c at t.
  static TPt3d Bezier2(const TPt3d& a, const TPt3d& b, const TPt3d& c, double t) {
    // The weights are u squared, 2ut and t squared. At t = 0.5 they are 0.25, 0.5 and 0.25, so
    // (0,0), (1,2), (2,0) give (1,1).
    const double u = 1 - t;
    return {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y,
            u * u * a.z + 2 * u * t * b.z + t * t * c.z};
  }
  TPt3d CurveAt(const GeoRef& curve, double t) {
    // A failed evaluation leaves the origin here, next to the failure EXPECT_TRUE reports.
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(CurvePointAt(wg_, curve.slot, t, 0, p));
    return shapetest::Pt3(p);
  }
};

TEST_F(ApiGeoEdit, CreationStoresTheRecordsAndNothingWithoutAPart) {
  const int32_t before = CountLivePoints(wg_);
  // Just the open flag is cleared. The geometry stays in place, so the point count can still be
  // compared after the refused calls.
  rPart.open = 0;
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(qv_CreatePoint(p, 0), -1);
  EXPECT_EQ(qv_CreateLine(p, p, 0), -1);
  EXPECT_EQ(qv_CreateCircle(p, 1, 0), -1);
  EXPECT_EQ(CountLivePoints(wg_), before);
  // Without this the creations below would be refused as well.
  rPart.open = 1;

  const int32_t point = qv_CreatePoint(p, 0);
  ASSERT_EQ(point % 20, kGeoPoint);
  // The remainder alone proves nothing, since a creation that fails returns the bare type, which
  // is slot 0. The slot must be above 0 too.
  ASSERT_GT(point / 20, 0);
  trPoint pr;
  ASSERT_TRUE(GetPointRecord(point / 20, false, pr));
  ExpectPt({pr.x, pr.y, pr.z}, {1, 2, 3});
  // The unary plus hands the macro a promoted copy of the field instead of a reference into the
  // record.
  EXPECT_EQ(+pr.kind, 0);
  EXPECT_EQ(pr.ref1, kNoGeoRef);
  EXPECT_EQ(pr.ref2, kNoGeoRef);
  EXPECT_EQ(+pr.cs, cs_);

  const double a[3] = {0, 0, 0}, b[3] = {4, 3, 0};
  const int32_t line = qv_CreateLineEx(a, b, 0, 0);
  ASSERT_EQ(line % 20, kGeoLine);
  trLine lr;
  ASSERT_TRUE(GetLineRecord(line / 20, false, lr));
  ExpectPt(shapetest::Pt3(lr.start), {0, 0, 0});
  ExpectPt(shapetest::Pt3(lr.end), {4, 3, 0});
  EXPECT_EQ(+lr.feed, 1);
  EXPECT_EQ(+lr.kind, 16);

  const int32_t circle = qv_CreateCircle(b, 2.5, 0);
  ASSERT_EQ(circle % 20, kGeoCircle);
  trCircle cr;
  ASSERT_TRUE(GetCircleRecord(circle / 20, false, cr));
  EXPECT_DOUBLE_EQ(+cr.radius, 2.5);
  ExpectPt(shapetest::Pt3(cr.centre), {4, 3, 0});
  EXPECT_EQ(+cr.dir, 1u);
  EXPECT_EQ(+cr.kind, 20);
  EXPECT_EQ(+cr.joined, 0);

  // A quadratic through the interface's arrays: clamped ends of multiplicity 3 as read back.
  const int32_t mult[2] = {3, 3};
  // Two distinct knots of multiplicity 3 make 6 knots, which is what 3 control points of degree 2
  // need: 3 + 2 + 1. The control array holds four numbers a point, the last being the weight 1.
  const double knots[2] = {0, 1};
  const double ctrl[12] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
  const int32_t curve = qv_CreateCurve(2, 2, 3, mult, knots, ctrl);
  ASSERT_EQ(curve % 20, kGeoCurve);
  ASSERT_GT(curve / 20, 0);
  // With all weights 1 the curve is the plain quadratic, so its middle must be (1, 1, 0).
  ExpectPt(CurveAt(UnpackGeoId(curve), 0.5), Bezier2({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 0.5));
  // Arrays that are no spline make nothing: the type alone.
  const int32_t curves = CountLiveCurves(wg_);
  // Two control points of degree 2 call for 5 knots, but the multiplicities still add up to 6.
  EXPECT_EQ(qv_CreateCurve(2, 2, 2, mult, knots, ctrl), kGeoCurve);
  EXPECT_EQ(qv_CreateCurve(2, 2, 3, nullptr, knots, ctrl), kGeoCurve);
  EXPECT_EQ(CountLiveCurves(wg_), curves);
}

TEST_F(ApiGeoEdit, ClosedPolylineIsThreeJoinedLines) {
  // The fourth point repeats the first, so four points give three segments.
  const double pts[12] = {0, 0, 0, 3, 0, 0, 3, 2, 0, 0, 0, 0};
  const int32_t lines = CountLiveLines(wg_), points = CountLivePoints(wg_);
  ASSERT_EQ(qv_CreatePolyLine(4, pts), 0);
  ASSERT_EQ(CountLiveLines(wg_), lines + 3);
  EXPECT_EQ(CountLivePoints(wg_), points + 3) << "a closed outline shares its first point";
  // The chain closes: every line is joined at both ends, and the walk returns to the first
  // through the three lines and the three points between them.
  const GeoRef first = MakeGeoRef(1, kGeoLine);
  // The count goes in as the room in the array and comes back as the number of entities found, so
  // 8 leaves space beyond the expected 6.
  int32_t count = 8;
  std::vector<int32_t> chain(8, -1);
  ASSERT_EQ(qv_GetGeoConnectList(Id(first), &count, chain.data()), 0);
  EXPECT_EQ(count, 6);
  const TPt3d corners[3] = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}};
  // The lines are looked up in slots 1 to 3, which holds as long as the part has no lines before
  // this call. The third line ends at corner (2 + 1) % 3 = 0, the starting point.
  for (int i = 0; i < 3; ++i) {
    const GeoRef l = MakeGeoRef(i + 1, kGeoLine);
    ExpectPt(Start(l), corners[i]);
    ExpectPt(End(l), corners[(i + 1) % 3]);
  }
  // A single point has no segment, and the refusals must leave the line count alone.
  EXPECT_EQ(qv_CreatePolyLine(1, pts), -1);
  EXPECT_EQ(qv_CreatePolyLine(4, nullptr), -1);
  EXPECT_EQ(CountLiveLines(wg_), lines + 3);
}

TEST_F(ApiGeoEdit, BulgeShapeIsALineAndAnArc) {
  // (0,0) to (2,0) straight, then (2,0) to (2,2) with bulge 1: a half circle of radius 1 about
  // (2,1): the bulge equals the half chord, so the centre is the chord's middle.
  const double pts[9] = {0, 0, 0, 2, 0, 1, 2, 2, 0};
  // Each point is x, y and a bulge, and the bulge shapes the segment that leaves that point. The 1
  // at (2,0) therefore bends the second segment and not the first.
  const int32_t first = qv_CreateShape(3, pts);
  ASSERT_EQ(first % 20, kGeoLine);
  ExpectPt(Start(UnpackGeoId(first)), {0, 0, 0});
  ExpectPt(End(UnpackGeoId(first)), {2, 0, 0});
  ASSERT_EQ(CountLiveCircles(wg_), 1);
  trCircle arc;
  // The arc is the only circle in the part, so it sits in slot 1.
  ASSERT_TRUE(GetCircleRecord(1, false, arc));
  EXPECT_NEAR(+arc.radius, 1.0, 1e-9);
  ExpectPt(shapetest::Pt3(arc.centre), {2, 1, 0}, 1e-9);
  EXPECT_EQ(qv_CreateShape(1, pts), 0) << "one point makes nothing";
  // The 3-D form takes each point's height.
  const double pts3[8] = {0, 5, 2, 0, 3, 5, 4, 0};
  // This form takes four numbers a point, with the height before the bulge: heights 2 and 4 and
  // bulges 0 give a sloping straight line.
  const int32_t rising = qv_CreateShape3d(2, pts3);
  ASSERT_EQ(rising % 20, kGeoLine);
  ExpectPt(Start(UnpackGeoId(rising)), {0, 5, 2});
  ExpectPt(End(UnpackGeoId(rising)), {3, 5, 4});
}

TEST_F(ApiGeoEdit, EditCodesLeaveTheEntityAsItWas) {
  const GeoRef circle = Circle({1, 1, 0}, 2, 1);
  const GeoRef gone = Circle({5, 5, 0}, 1, 1);
  // The deleted circle's slot is still within the list. That is what separates its code -2 from
  // the -1 of slot 99, which the list does not reach.
  DeleteGeo(gone, false, false, true);
  const GeoRef line = LooseLine();
  const double c[3] = {9, 9, 9};
  struct Case {
    const char* what;
    int32_t id;
    int32_t code;
  } cases[] = {
      {"a line's number", Id(line), -1},
      {"zero", 0, -1},
      {"a negative number", -18, -1},
      {"a slot past the list", Id(MakeGeoRef(99, kGeoCircle)), -1},
      {"a deleted circle", Id(gone), -2},
  };
  // The valid circle is read after each refusal. Its radius must still be 2, not the 4 the call
  // asked for.
  for (const Case& k : cases) {
    EXPECT_EQ(qv_EditCircle(k.id, c, 4, 0), k.code) << k.what;
    trCircle r;
    ASSERT_TRUE(GetCircleRecord(circle.slot, false, r));
    EXPECT_DOUBLE_EQ(+r.radius, 2) << k.what;
  }
  EXPECT_EQ(qv_EditPoint(Id(circle), c, 0), -1);
  EXPECT_EQ(qv_EditLine(Id(circle), c, c, 0), -1);
  EXPECT_EQ(qv_EditCurve(Id(circle), 1, 2, 2, nullptr, nullptr, nullptr, 0), -1);
  // The entity is right this time, so the refusal comes from the null centre.
  EXPECT_EQ(qv_EditCircle(Id(circle), nullptr, 4, 0), -1);
}

TEST_F(ApiGeoEdit, EditsMoveTheEntityIntoTheCurrentCSAndRedrawOnlyForFlagOne) {
  const GeoRef p = Point({1, 1, 1});
  trMatrix side;
  side.cls = 0;
  side.m[0][3] = 10;  // a CS shifted 10 along x
  const int16_t other = NewCSFromMatrix(side, 1, "Shifted");
  ASSERT_GT(other, 0);
  // The edits below take their coordinates in whichever CS is current, so the shifted one must be
  // current before they run.
  ASSERT_TRUE(SetCurCS(other, false));
  const double to[3] = {2, 3, 4};
  struct Case {
    int32_t redraw;
    bool invalidated;
  } cases[] = {{2, false}, {0, false}, {1, true}};
  for (const Case& k : cases) {
    RefreshGeoWindow(true, nullptr);  // the window valid again
    ASSERT_EQ(qv_EditPoint(Id(p), to, k.redraw), 0);
    // Flags 2 and 0 both store the new position without invalidating the window, so the flag is no
    // simple yes or no.
    EXPECT_EQ(IsWholeGeoWindowInvalid(), k.invalidated) << "redraw flag " << k.redraw;
  }
  // The point was made under the first CS; editing it has moved it into the current one.
  EXPECT_EQ(GetGeoCS(p), other);
  trPoint r;
  // Reading in the original CS adds the shift: x = 2 + 10 = 12, with y and z unchanged.
  ASSERT_TRUE(GetPointInCS(p.slot, cs_, r));
  ExpectPt({r.x, r.y, r.z}, {12, 3, 4});  // given in the shifted CS

  const GeoRef c = Circle({0, 0, 0}, 1, 1);
  const double centre[3] = {1, 0, 0};
  ASSERT_EQ(qv_EditCircle(Id(c), centre, 3, 0), 0);
  trCircle cr;
  ASSERT_TRUE(GetCircleInCS(c.slot, cs_, cr));
  EXPECT_DOUBLE_EQ(+cr.radius, 3);
  // The centre given as x = 1 in the shifted CS lies at 11 in the original one, while the radius
  // is the same in both.
  ExpectPt(shapetest::Pt3(cr.centre), {11, 0, 0});
}

TEST_F(ApiGeoEdit, EditCurveReplacesTheSplineAndItsRange) {
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0});
  // The curve begins with a range of 0.2 to 0.7, so an edit that kept the old range would show.
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}), &a, &b, 0.2, 0.7);
  // A straight spline: two knots of multiplicity 2 make 4, matching 2 control points of degree 1.
  const int32_t mult[2] = {2, 2};
  const double knots[2] = {0, 1};
  const double ctrl[8] = {0, 5, 0, 1, 4, 5, 0, 1};
  ASSERT_EQ(qv_EditCurve(Id(k), 1, 2, 2, mult, knots, ctrl, 0), 0);
  double t0 = -1, t1 = -1;
  ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
  EXPECT_DOUBLE_EQ(t0, 0);
  EXPECT_DOUBLE_EQ(t1, 1);
  // Halfway between (0, 5) and (4, 5).
  ExpectPt(CurveAt(k, 0.5), {2, 5, 0});
  // Arrays that are no spline: refused, the curve kept.
  EXPECT_EQ(qv_EditCurve(Id(k), 3, 2, 2, mult, knots, ctrl, 0), -1);
  ExpectPt(CurveAt(k, 0.5), {2, 5, 0});
}

TEST_F(ApiGeoEdit, DegreeRaiseAndKnotInsertKeepTheShape) {
  const TPt3d a{0, 0, 0}, m{1, 2, 0}, b{2, 0, 0};
  const GeoRef k = Curve(Quadratic(a, m, b));
  ASSERT_EQ(qv_CurveElevateDegree(Id(k), 3), 0);
  Geom::Spline s;
  ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, s));
  EXPECT_EQ(s.degree(), 3);
  // Equal points at equal parameters mean that the parametrisation is kept as well as the outline.
  for (double t : {0.1, 0.5, 0.8}) ExpectPt(CurveAt(k, t), Bezier2(a, m, b, t), 1e-9);
  // A lower degree leaves it as it is.
  ASSERT_EQ(qv_CurveElevateDegree(Id(k), 2), 0);
  // The spline is a loaded copy, so it has to be read again after each call to show the stored
  // curve.
  ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, s));
  EXPECT_EQ(s.degree(), 3);

  const int32_t knotsBefore = s.k_count();
  // 0.25 lies strictly between the end knots 0 and 1, so the insertion adds one new knot instead
  // of meeting an existing one.
  ASSERT_EQ(qv_CurveInsertKnot(Id(k), 0.25, 1e-9), 0);
  ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, s));
  EXPECT_EQ(s.k_count(), knotsBefore + 1);
  // The samples lie before, at and after the new knot.
  for (double t : {0.1, 0.25, 0.6}) ExpectPt(CurveAt(k, t), Bezier2(a, m, b, t), 1e-9);

  const GeoRef l = LooseLine();
  struct Case {
    int32_t id;
    int32_t code;
  } cases[] = {{Id(l), -2}, {Id(MakeGeoRef(40, kGeoCurve)), -1}, {0, -1}};
  // A live entity of another type gives -2, while a number that leads to no entity gives -1.
  // Re-interpolation returns the same codes although it gets no points, so the number is judged
  // before the points.
  for (const Case& c : cases) {
    EXPECT_EQ(qv_CurveElevateDegree(c.id, 5), c.code) << c.id;
    EXPECT_EQ(qv_CurveInsertKnot(c.id, 0.5, 1e-9), c.code) << c.id;
    EXPECT_EQ(qv_CurveReInterpolate(c.id, 0, nullptr, 0, 1), c.code) << c.id;
  }
}

TEST_F(ApiGeoEdit, ReInterpolationAndScreenPickWaitForTheirBuilders) {
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {1, 2, 0}, {2, 0, 0}));
  const double pts[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  // The curve and the points are usable; what is absent is the hook that would build the new
  // curve.
  EXPECT_EQ(qv_CurveReInterpolate(Id(k), 3, pts, 0, 1), -3);
  ExpectPt(CurveAt(k, 0.5), {1, 1, 0});
  double t = 7;
  const double screen[2] = {0, 0};
  EXPECT_EQ(qv_CurveParam(Id(k), screen, &t, 2), -5);
  // The parameter started at 7, so it is cleared even when the pick fails.
  EXPECT_EQ(t, 0);
}

TEST_F(ApiGeoEdit, ScreenPickAcceptsWithinThePixelTolerance) {
  // The feature builder a plug-in's setter would be: the spline arrays as a spline element.
  GeoEditApiHooks h;
  h.setFeatCurve = [](API_Feature* f, int32_t d, int32_t n, int32_t m, const int32_t* mult, const double* k,
                      const double* c) -> int32_t {
    Geom::Spline s;
    SplineFromCurveData(d, n, m, mult, k, c, true, s);
    // An empty knot list is how a spline reports that the arrays did not describe one, so the
    // builder returns an error and leaves the feature's geometry unset.
    if (s.k_count() == 0) return -2;
    f->feat.set_geom(s);
    return 0;
  };
  SetGeoEditApiHooks(h);
  const GeoRef a = Point({0, 0, 0}), b = Point({10, 0, 0});
  StoredSpline straight;
  // At degree 1 with evenly weighted ends the parameter runs linearly along the line, so its
  // middle is at exactly 0.5.
  straight.degree = 1;
  straight.knots = {{0, 2}, {1, 2}};
  straight.ctrl = {{0, 0, 0, 1}, {10, 0, 0, 1}};
  const GeoRef k = Curve(straight, &a, &b);
  TPt3d s0{0, 0, 0}, s1{10, 0, 0};
  // The pick takes screen coordinates, so the ends are projected first and the test points are
  // laid out from their image.
  WorldToView(&s0);
  WorldToView(&s1);
  const double len = std::hypot(s1.x - s0.x, s1.y - s0.y);
  // The length is a divisor below, and a line seen end on would have an image of length zero.
  ASSERT_GT(len, 10.0) << "the line must show on the screen";
  // Square to the line's image, from its middle.
  const double nx = -(s1.y - s0.y) / len, ny = (s1.x - s0.x) / len;
  const double mx = (s0.x + s1.x) / 2, my = (s0.y + s1.y) / 2;
  double t = 7;
  // Three pixels off is outside the tolerance of 2 passed to the pick; the nearer point at one
  // pixel is inside it.
  const double far[2] = {mx + 3 * nx, my + 3 * ny};
  EXPECT_EQ(qv_CurveParam(Id(k), far, &t, 2), -7);
  EXPECT_EQ(t, 0);
  const double near[2] = {mx + 1 * nx, my + 1 * ny};
  ASSERT_EQ(qv_CurveParam(Id(k), near, &t, 2), 0);
  // Stepping off at right angles leaves the nearest point of the line at its middle.
  EXPECT_NEAR(t, 0.5, 1e-6);
}

TEST_F(ApiGeoEdit, ConnectAndDeleteEntities) {
  // The two lines meet at (1,0,0), where the point lies, so the connection can succeed once the
  // arguments are right. The far point lies on neither line.
  const GeoRef l1 = LooseLine({0, 0, 0}, {1, 0, 0});
  const GeoRef l2 = LooseLine({1, 0, 0}, {1, 1, 0});
  const GeoRef p = Point({1, 0, 0});
  const GeoRef far = Point({7, 7, 0});
  struct Case {
    int32_t a, b, point, code;
  } cases[] = {
      {Id(MakeGeoRef(50, kGeoLine)), Id(l2), Id(p), -1},
      {Id(l1), 0, Id(p), -2},
      {Id(l1), Id(l2), Id(l2), -3},
      {Id(l1), Id(l2), Id(far), -4},
  };
  // Each row breaks one argument: the first line, the second, the type of the point, then its
  // position.
  for (const Case& c : cases) EXPECT_EQ(qv_ConnectFeats(c.a, c.b, c.point), c.code) << c.code;
  // Checked before the valid call, so that none of the refusals has left a half-made join.
  EXPECT_FALSE(GeoIsConnected(l1));
  ASSERT_EQ(qv_ConnectFeats(Id(l1), Id(l2), Id(p)), 0);
  int32_t s = 0, e = 0;
  ASSERT_EQ(qv_GetGeoConnect(Id(l1), &s, &e), 0);
  EXPECT_TRUE(s == Id(p) || e == Id(p));

  ASSERT_EQ(qv_DeleteGeo(Id(l2)), 0);
  EXPECT_FALSE(IsValidGeo(l2));
  EXPECT_EQ(qv_DeleteGeo(Id(l2)), -1) << "already deleted";
  EXPECT_EQ(qv_DeleteGeo(Id(MakeGeoRef(77, kGeoPoint))), -1);
}

TEST_F(ApiGeoEdit, WorkgroupDeletionKeepsTheLastOne) {
  ASSERT_EQ(GetWGListCount(), 1);
  // Deleting the only workgroup reports success yet leaves it in use, so a caller cannot tell from
  // the code alone that it is gone.
  EXPECT_EQ(qv_DeleteWG(wg_), 0);
  EXPECT_EQ(GetWGListCount(), 1);
  EXPECT_TRUE(GetWGRec(wg_)->inUse);
  EXPECT_EQ(qv_DeleteWG(wg_ + 5), -2);
  EXPECT_EQ(qv_DeleteWG(-1), -2);
  int16_t index = 0;
  const int16_t second = NewWorkgroup(&index);
  ASSERT_GT(second, 0);
  ASSERT_EQ(GetWGListCount(), 2);
  ASSERT_EQ(qv_DeleteWG(second), 0);
  EXPECT_EQ(GetWGListCount(), 1);
  // Index 0 means that the number is no longer in the list.
  EXPECT_EQ(WGNumberToIndex(second), 0);
  // The current workgroup goes too; the one left becomes current.
  const int16_t third = NewWorkgroup(&index);
  ASSERT_GT(third, 0);
  // Making the third workgroup current forces the deletion to choose a new current one.
  ASSERT_TRUE(SetCurWG(third));
  ASSERT_EQ(qv_DeleteWG(third), 0);
  EXPECT_EQ(WGNumberToIndex(third), 0);
  EXPECT_EQ(GetCurWG(), wg_);
  rPart.open = 0;
  // The same call returned 0 while the part was open, so the test for an open part comes before
  // the rule about the last workgroup.
  EXPECT_EQ(qv_DeleteWG(wg_), -1);
}

// The hooks below capture nothing and report through these two variables. Both are set back to -1
// before a refusal is tested, so a hook that ran by mistake would show.
int32_t gDeletedKind = -1;
int16_t gCSAtDelete = -1;

TEST_F(ApiGeoEdit, ShellDeletesGetTheirKindAndTheCS) {
  EXPECT_EQ(qv_DeleteWithUndo(7), -1);
  EXPECT_EQ(qv_DeleteWithUndo(-1), -1);
  // Kind 3 is within the range, unlike 7 and -1; it fails because no hook is installed yet.
  EXPECT_EQ(qv_DeleteWithUndo(3), -1) << "without the shell nothing is deleted";
  GeoEditApiHooks h;
  h.deleteWithUndo = [](int32_t kind) {
    gDeletedKind = kind;
    // The cast gives the lambda the return type int32_t.
    return int32_t(0);
  };
  h.deleteCurrentCS = [] { gCSAtDelete = GetCurCS(); };
  SetGeoEditApiHooks(h);
  gDeletedKind = -1;
  EXPECT_EQ(qv_DeleteWithUndo(7), -1);
  // The hook is installed now and was still not reached, so the range is tested before the shell
  // is called.
  EXPECT_EQ(gDeletedKind, -1);
  EXPECT_EQ(qv_DeleteWithUndo(6), 0);
  EXPECT_EQ(gDeletedKind, 6);

  trMatrix m;
  const int16_t other = NewCSFromMatrix(m, 1, "Other");
  ASSERT_GT(other, 0);
  ASSERT_EQ(GetCurCS(), cs_);
  gCSAtDelete = -1;
  EXPECT_EQ(qv_DeleteCS(-2), -2);
  // The count itself is already one past the highest CS number accepted.
  EXPECT_EQ(qv_DeleteCS(GetCSCount()), -2);
  EXPECT_EQ(gCSAtDelete, -1);
  // The hook takes no argument, so the CS to delete can only be told to it by making that CS
  // current for the call. This hook merely records it.
  ASSERT_EQ(qv_DeleteCS(other), 0);
  EXPECT_EQ(gCSAtDelete, other) << "the CS is current while it is deleted";
  EXPECT_EQ(GetCurCS(), cs_) << "the previous CS is current again";
}

TEST_F(ApiGeoEdit, SelectionClearsAndRefusals) {
  const GeoRef p = Point({0, 0, 0});
  const GeoRef l = LooseLine();
  CSelectList& sel = GetGeoSelectList();
  sel.Add(p, false);
  sel.Add(l, false);
  // The type limits the clearing to lines, so the point must survive until the general clear that
  // follows.
  ASSERT_EQ(qv_ClearGeoSelEx(kGeoLine, 0), 0);
  EXPECT_TRUE(sel.Contains(p));
  EXPECT_FALSE(sel.Contains(l));
  ASSERT_EQ(qv_ClearGeoSel(0), 0);
  EXPECT_TRUE(sel.Empty());

  // Empty, null and 256 characters long: all three texts are refused with the same code.
  EXPECT_EQ(qv_EngraveText(""), -1);
  EXPECT_EQ(qv_EngraveText(nullptr), -1);
  EXPECT_EQ(qv_EngraveText(std::string(256, 'a').c_str()), -1);

  // An unusable source gives -1 and an unusable target -2.
  EXPECT_EQ(qv_DupSelFeats(0, wg_), -1);
  EXPECT_EQ(qv_DupSelFeats(wg_, 999), -2);
  EXPECT_EQ(qv_DupSelFeats(70000, wg_), -1);
}

// Numbers of every wrong type, deleted entities, slots past the lists and null pointers: each
// export's code, and the part's geometry and selection as they were.
TEST_F(ApiGeoEdit, BadInputChangesNothing) {
  const GeoRef p = Point({0, 0, 0}), q = Point({1, 0, 0});
  const GeoRef l = Line(p, q);
  const GeoRef c = Circle({4, 4, 0}, 1, 1);
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}));
  const GeoRef dead = LooseLine({7, 7, 0}, {8, 8, 0});
  // The reference still packs to a number after the deletion, which is how a plug-in holding an
  // old number would call.
  DeleteGeo(dead, false, false, true);
  const int32_t P = Id(p), L = Id(l), C = Id(c), K = Id(k), D = Id(dead);
  const int32_t past = Id(MakeGeoRef(500, kGeoCircle));
  static const double xyz[3] = {3, 3, 3};
  static const int32_t mult[2] = {2, 2};
  static const double knots[2] = {0, 1};
  static const double ctrl[8] = {0, 0, 0, 1, 1, 1, 0, 1};
  struct Case {
    const char* what;
    int32_t got, want;
  };
  // Called once before and once after the refused calls, it counts live entities and the selection
  // afresh each time.
  const auto counts = [this] {
    return std::vector<int32_t>{CountLivePoints(wg_), CountLiveLines(wg_), CountLiveCircles(wg_),
                                CountLiveCurves(wg_), GetGeoSelectList().Count()};
  };
  // This must come before the table, because the table's initialisers are what make the calls.
  const std::vector<int32_t> before = counts();
  // The refused pick has to overwrite this 5 with 0.
  double t = 5;
  // The exports run here, in the order of the rows, while the array is being filled. The creation
  // rows expect the bare type, meaning slot 0 and nothing stored.
  const Case cases[] = {
      {"edit point: a line", qv_EditPoint(L, xyz, 0), -1},
      {"edit point: null position", qv_EditPoint(P, nullptr, 0), -1},
      {"edit line: a point", qv_EditLine(P, xyz, xyz, 0), -1},
      {"edit line: deleted", qv_EditLine(D, xyz, xyz, 0), -2},
      {"edit line: null end", qv_EditLine(L, xyz, nullptr, 0), -1},
      {"edit circle: past the list", qv_EditCircle(past, xyz, 2, 0), -1},
      {"edit curve: a circle", qv_EditCurve(C, 1, 2, 2, mult, knots, ctrl, 0), -1},
      {"edit curve: null arrays", qv_EditCurve(K, 1, 2, 2, nullptr, knots, ctrl, 0), -1},
      {"degree: a circle", qv_CurveElevateDegree(C, 4), -2},
      {"degree: deleted", qv_CurveElevateDegree(D, 4), -1},
      {"knot: a point", qv_CurveInsertKnot(P, 0.5, 1e-9), -2},
      {"re-interpolate: past", qv_CurveReInterpolate(Id(MakeGeoRef(300, kGeoCurve)), 3, xyz, 0, 1), -1},
      {"pick: a line", qv_CurveParam(L, xyz, &t, 2), -2},
      {"connect: deleted first", qv_ConnectFeats(D, L, P), -1},
      {"connect: a line as the point", qv_ConnectFeats(L, C, L), -3},
      {"delete: deleted", qv_DeleteGeo(D), -1},
      {"delete: past", qv_DeleteGeo(past), -1},
      {"delete: negative", qv_DeleteGeo(-40), -1},
      {"polyline: one point", qv_CreatePolyLine(1, xyz), -1},
      {"polyline: null points", qv_CreatePolyLine(3, nullptr), -1},
      {"point: null", qv_CreatePoint(nullptr, 0), kGeoPoint},
      {"line: null end", qv_CreateLineEx(xyz, nullptr, 0, 0), kGeoLine},
      {"circle: null centre", qv_CreateCircle(nullptr, 1, 0), kGeoCircle},
      {"curve: null knots", qv_CreateCurve(1, 2, 2, mult, nullptr, ctrl), kGeoCurve},
      {"shape: null points", qv_CreateShape(3, nullptr), 0},
      {"workgroup: not in use", qv_DeleteWG(40), -2},
      {"CS: negative", qv_DeleteCS(-1), -2},
      {"delete kind 7", qv_DeleteWithUndo(7), -1},
      {"engrave: null", qv_EngraveText(nullptr), -1},
      {"duplicate: source past", qv_DupSelFeats(300, wg_), -1},
  };
  // Nothing is called any more at this point; the loop compares the codes already collected.
  for (const Case& row : cases) EXPECT_EQ(row.got, row.want) << row.what;
  EXPECT_EQ(t, 0);
  EXPECT_EQ(counts(), before);
  trCircle r;
  // Counts would miss an edit in place, so the circle and the line are read as well. The refused
  // edits asked for radius 2 and a start at (3, 3, 3).
  ASSERT_TRUE(GetCircleRecord(c.slot, false, r));
  EXPECT_DOUBLE_EQ(+r.radius, 1);
  ExpectPt(Start(l), {0, 0, 0});
}

}  // namespace
