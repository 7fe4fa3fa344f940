// The connect-points command: polylines joined through new point entities, fitted curves through
// the points and control-point curves.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/joins.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curvetools/connect_points.h"
#include "pathdata/tests/curvetools/curvetools_fixture.h"

namespace {

using curvetooltest::CurveToolTest;
using curvetooltest::gEditUndoPushes;

// Keeps the input points in given_ so that Live can report just what a command created. A test
// that deletes its inputs must clear given_ too, or a new entity placed in a reused slot would be
// taken for an old one.
class ConnectPoints : public CurveToolTest {
 protected:
  // Selected point entities at the positions, in order; the new entities are told apart by the
  // slots after them.
  void SelectPoints(const std::vector<TPt3d>& pts) {
    // Selection order is the order in which the command joins the points, so the list's order
    // matters.
    for (const TPt3d& p : pts) {
      const GeoRef r = Point(p.x, p.y, p.z);
      Select(r);
      given_.push_back(r);
    }
  }
  // Walks the slots, which count from 1, and skips deleted entities and those in given_. The
  // result is in slot order, which need not be the order along a chain.
  std::vector<GeoRef> Live(int32_t type) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (!IsValidGeo(r)) continue;
      bool old = false;
      for (const GeoRef& g : given_) old = old || g == r;
      if (!old) out.push_back(r);
    }
    return out;
  }
  std::vector<GeoRef> given_;
};

TEST_F(ConnectPoints, PolylinesMergeCollinearPointsOnlyWithATolerance) {
  struct Case {
    std::vector<TPt3d> pts;
    double tol;
    size_t lines;
  };
  // In the second and third cases (2, 0.005, 0) lies 0.005 off the straight run: within 0.01, so
  // one line remains, but beyond 1e-5, so all three stay. In the last case the points at x = 1 and
  // y = 1 merge away while the corner (2, 0, 0) has to survive, leaving two lines.
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {2, 0, 0}}, 0.01, 1},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0.005, 0}, {3, 0, 0}}, 0.01, 1},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0.005, 0}, {3, 0, 0}}, 1e-5, 3},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, 0.01, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    given_.clear();
    // Removes the points and lines of the previous case, the given points included, so the counts
    // below cover one case only.
    for (int32_t t : {kGeoPoint, kGeoLine})
      for (int32_t s = 1; s <= GetGeoSlotCount(t); ++s) MarkGeoDeleted(MakeGeoRef(s, t));
    GetGeoSelectList().Clear(false);
    SelectPoints(c.pts);
    gEditUndoPushes = 0;
    ConnectSelectedPoints(kConnectPolyline, false, c.tol, 0);
    // One command is one undo step, however many lines and points it makes.
    EXPECT_EQ(gEditUndoPushes, 1);
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    const std::vector<GeoRef> lines = Live(kGeoLine);
    ASSERT_EQ(lines.size(), c.lines);
    ExpectJoinedThroughPoints(lines);
    // An open chain has a point at every junction and at both ends, one more than its lines.
    EXPECT_EQ(Live(kGeoPoint).size(), c.lines + 1);
    // The chain runs from the first position to the last.
    bool startFound = false, endFound = false;
    for (const GeoRef& l : lines) {
      startFound = startFound || Near(Start(l), c.pts.front());
      endFound = endFound || Near(End(l), c.pts.back());
    }
    EXPECT_TRUE(startFound);
    EXPECT_TRUE(endFound);
  }
}

TEST_F(ConnectPoints, AClosedPolylineLinksItsFirstPointToTheClosingLine) {
  SelectPoints({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
  ConnectSelectedPoints(kConnectPolyline, true, 0, 0);
  const std::vector<GeoRef> lines = Live(kGeoLine);
  ASSERT_EQ(lines.size(), 3u);
  ExpectJoinedThroughPoints(lines);
  const std::vector<GeoRef> points = Live(kGeoPoint);
  // A closed chain has as many points as lines: the last line ends on the first point and gets no
  // fourth one.
  ASSERT_EQ(points.size(), 3u);
  GeoRef first = kNoGeoRef, closing = kNoGeoRef;
  for (const GeoRef& p : points)
    if (Near(PointPos(p), {0, 0, 0})) first = p;
  for (const GeoRef& l : lines)
    if (Near(Start(l), {0, 3, 0}) && Near(End(l), {0, 0, 0})) closing = l;
  ASSERT_EQ(first.type, kGeoPoint);
  ASSERT_EQ(closing.type, kGeoLine);
  // Link 1 names the line that arrives at the point and link 2 the one that leaves it. The closing
  // line starts at (0, 3, 0), so the start position checked next can belong only to the outgoing
  // line.
  EXPECT_TRUE(GetGeoConnect(first, 1) == closing);
  EXPECT_TRUE(Near(Start(GetGeoConnect(first, 2)), {0, 0, 0}));
}

TEST_F(ConnectPoints, FittedCurvesPassThroughThePoints) {
  const std::vector<TPt3d> pts = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  SelectPoints(pts);
  ConnectSelectedPoints(kConnectFitted, false, 0, kParamChord);
  std::vector<GeoRef> curves = Live(kGeoCurve);
  ASSERT_EQ(curves.size(), 1u);
  ExpectJoinedThroughPoints(curves);
  Geom::Spline s;
  ASSERT_TRUE(LoadCurveSpline(wg_, curves[0].slot, s));
  for (const TPt3d& p : pts) {
    double best = 1e300;
    // The nearest of 4001 samples stands in for the true distance. The curve is a little over 4
    // long, so samples lie roughly 0.001 apart and one falls well inside the 1e-3 limit near a
    // point that is really on the curve.
    for (int i = 0; i <= 4000; ++i) best = std::min(best, (s.eval(i / 4000.0) - p).length());
    EXPECT_LT(best, 1e-3);
  }
  // Closed: no point entities, not joined, ends together.
  MarkGeoDeleted(curves[0]);
  // Live leaves out the given points, so this deletes just those the first run made, and the given
  // ones can be selected again for the closed run.
  for (const GeoRef& p : Live(kGeoPoint)) MarkGeoDeleted(p);
  for (const GeoRef& g : given_) Select(g);
  ConnectSelectedPoints(kConnectFitted, true, 0.001, kParamChord);
  curves = Live(kGeoCurve);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_FALSE(GeoIsConnected(curves[0]));
  EXPECT_TRUE(Live(kGeoPoint).empty());
  ASSERT_TRUE(LoadCurveSpline(wg_, curves[0].slot, s));
  EXPECT_TRUE(Near(s.sp(), s.ep(), 1e-9));
}

TEST_F(ConnectPoints, ThreeControlPointsGiveAQuadratic) {
  SelectPoints({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
  // Here the points are the control polygon: the curve touches the first and last, while the
  // middle one only pulls it. At 0.5 its weight is a half, so y = 0.5 * 2 = 1.
  ConnectSelectedPoints(kConnectControl, false, 0, 0);
  const std::vector<GeoRef> curves = Live(kGeoCurve);
  ASSERT_EQ(curves.size(), 1u);
  ExpectJoinedThroughPoints(curves);
  Geom::Spline s;
  ASSERT_TRUE(LoadCurveSpline(wg_, curves[0].slot, s));
  EXPECT_EQ(s.degree(), 2);
  EXPECT_TRUE(Near(s.sp(), {0, 0, 0}));
  EXPECT_TRUE(Near(s.ep(), {2, 0, 0}));
  EXPECT_NEAR(s.eval(0.5).y, 1, 1e-9);  // the quadratic's peak is half its control point
}

TEST_F(ConnectPoints, FewerThanTwoPointsDoNothingAndTheWindowPicksTheMode) {
  SelectPoints({{0, 0, 0}});
  ConnectPointsDialogOK(false, false, false, false, 0.01, 1);
  // The undo state is pushed even though a single point yields no line, and the selection stays as
  // it was.
  EXPECT_EQ(gEditUndoPushes, 1);
  EXPECT_TRUE(Live(kGeoLine).empty());
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  // Added to the point still selected from above, these make three control points, enough for a
  // curve.
  SelectPoints({{1, 0, 0}, {2, 1, 0}});
  ConnectPointsDialogOK(false, false, true, false, 0.01, 1);  // item 5: control points
  EXPECT_EQ(Live(kGeoCurve).size(), 1u);
  EXPECT_TRUE(Live(kGeoLine).empty());
}

}  // namespace
