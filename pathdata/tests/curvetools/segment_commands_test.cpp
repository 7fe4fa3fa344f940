// The segmentation commands: selected curves become joined chains of lines and arcs (or
// polylines) that stay within the tolerance of the curve, linked through point entities the way
// hand-drawn chains are.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/joins.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curvetools/segment_commands.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curvetools/curvetools_fixture.h"
#include "platform/os.h"

namespace {

using curvetooltest::CurveToolTest;
using curvetooltest::gEditUndoPushes;

constexpr double kPi = 3.14159265358979323846;

// A closed ellipse-like curve through 12 points (semi-axes 4 and 2).
Geom::Spline ClosedEllipse() {
  std::vector<TPt3d> pts;
  // Thirteen points for twelve positions: the index wraps, so the last point is computed from the
  // same angle as the first and equals it exactly, with no rounding gap at the seam.
  for (int i = 0; i <= 12; ++i) {
    const double a = 2 * kPi * (i % 12) / 12;
    pts.push_back({4 * std::cos(a), 2 * std::sin(a), 0});
  }
  Geom::Spline s;
  EXPECT_TRUE(InterpolateWithMethod(int32_t(pts.size()), pts.data(), true, kParamChord, s));
  s.set_closed(true);
  return s;
}

// An open S-like cubic from (0, 0) to (6, 0).
Geom::Spline OpenS() {
  return curvetest::Make(3, {{0, 3}, {1, 3}},
                         {{0, 0, 0, 1}, {2, 3, 0, 1}, {4, -3, 0, 1}, {6, 0, 0, 1}});
}

class SegmentCommands : public CurveToolTest {
 protected:
  // Relies on the command leaving its new entities selected. Lines come before arcs, so the list
  // is not in chain order and cannot be used to walk the chain.
  std::vector<GeoRef> NewSegments() {
    std::vector<GeoRef> out, arcs;
    out = Selected(kGeoLine);
    arcs = Selected(kGeoCircle);
    out.insert(out.end(), arcs.begin(), arcs.end());
    return out;
  }
  // Every segment lies within tol of the spline.
  static void ExpectOnSpline(const std::vector<GeoRef>& segments, const Geom::Spline& s, double tol) {
    std::vector<TPt3d> curve;
    // Distance is taken to the nearest of 100001 samples, which is slightly too large. The ellipse
    // is about 19.4 long, so samples are near 0.0002 apart and one lies within about 0.0001 along
    // the curve. For a true distance of 0.001 that gives about 0.001005, which the factor 1.01
    // below allows for.
    for (int i = 0; i <= 100000; ++i) curve.push_back(s.eval(i / 100000.0));
    auto dist = [&](const TPt3d& p) {
      double best = 1e300;
      for (const TPt3d& q : curve) best = std::min(best, (p - q).length());
      return best;
    };
    for (const GeoRef& e : segments) {
      EXPECT_LT(dist(Start(e)), tol * 1.01);
      EXPECT_LT(dist(End(e)), tol * 1.01);
      // Only for a line is the mean of the two ends a point of the segment; for an arc it would
      // lie inside the chord, off the curve.
      if (e.type == kGeoLine) EXPECT_LT(dist((Start(e) + End(e)) * 0.5), tol * 1.05);
    }
  }
};

TEST_F(SegmentCommands, AClosedCurveBecomesAClosedChainOfLinesAndArcs) {
  const Geom::Spline s = ClosedEllipse();
  const GeoRef c = Curve(s);
  Select(c);
  SegmentCurvesToLinesArcs(0.001);
  EXPECT_EQ(gEditUndoPushes, 1);
  // The source curve is deleted once its segments exist.
  EXPECT_FALSE(IsValidGeo(c));
  const std::vector<GeoRef> segments = NewSegments();
  ASSERT_GE(segments.size(), 4u);
  ExpectJoinedThroughPoints(segments);
  ExpectOnSpline(segments, s, 0.001);
  // One point per junction, the one made at the start closing the chain.
  const std::vector<GeoRef> points = Selected(kGeoPoint);
  EXPECT_EQ(points.size(), segments.size());
  int closing = 0;
  for (const GeoRef& p : points) {
    const GeoRef a = GetGeoConnect(p, 1), b = GetGeoConnect(p, 2);
    // Each junction must join two different segments; the same segment twice would mean a loose
    // end.
    EXPECT_FALSE(a == b);
    if (Near(PointPos(p), s.sp())) ++closing;
  }
  // A chain closed by position alone would have two points here, one for its start and one for its
  // end.
  EXPECT_EQ(closing, 1);
}

TEST_F(SegmentCommands, AnOpenCurveKeepsItsNeighboursOnTheSharedPoints) {
  const GeoRef line = Line(-1, 0, 0, 0);
  const GeoRef c = Curve(OpenS());
  // The points are made first, as the line and the curve can name them only once they exist. Point
  // p is shared by the neighbour and the curve, while q ends nothing but the curve and so names it
  // twice.
  const GeoRef p = JoinedPoint({0, 0, 0}, line, c);
  const GeoRef q = JoinedPoint({6, 0, 0}, c, c);
  // Links go both ways: the points already name the entities, and now each entity names its
  // points, with link 1 at the start and link 2 at the end. Both directions must agree before the
  // command runs, since it has to rewire them.
  SetGeoConnect(line, p, 2);
  SetGeoConnected(line, true);
  SetGeoConnect(c, p, 1);
  SetGeoConnect(c, q, 2);
  SetGeoConnected(c, true);
  Select(c);
  SegmentCurvesToLinesArcs(0.001);
  EXPECT_FALSE(IsValidGeo(c));
  const std::vector<GeoRef> segments = NewSegments();
  ASSERT_GE(segments.size(), 2u);
  ExpectJoinedThroughPoints(segments);
  ExpectOnSpline(segments, OpenS(), 0.001);
  // The neighbour's link stays on the shared point; the other link moved to the first segment.
  EXPECT_TRUE(GetGeoConnect(p, 1) == line);
  // Link 2 named the curve before, so the segment that takes its place must start where the curve
  // did.
  const GeoRef first = GetGeoConnect(p, 2);
  EXPECT_TRUE(Near(Start(first), {0, 0, 0}));
  EXPECT_TRUE(GetGeoConnect(line, 2) == p);
  // The end point ended only the curve: both links now name the last segment.
  const GeoRef last = GetGeoConnect(q, 1);
  EXPECT_TRUE(GetGeoConnect(q, 2) == last);
  EXPECT_TRUE(Near(End(last), {6, 0, 0}));
  // Nothing names the deleted curve any more.
  for (const GeoRef& e : segments) {
    EXPECT_FALSE(GetGeoConnect(e, 1) == c);
    EXPECT_FALSE(GetGeoConnect(e, 2) == c);
  }
}

TEST_F(SegmentCommands, CurvesOutOfTheXYPlaneAndOtherKindsStaySelected) {
  Geom::Spline tilted = OpenS();
  // Tilts the curve about the Y axis, for example lifting the control point at x = 4 to z = 2. The
  // points are changed in place, so the bounding box has to be worked out again afterwards.
  for (int32_t i = 0; i < tilted.c_count(); ++i) tilted.ctrl(i).z = 0.5 * tilted.ctrl(i).x;
  tilted.calc_bbox();
  const GeoRef c = Curve(tilted);
  const GeoRef l = Line(0, 5, 1, 5);
  Select(c);
  Select(l);
  SegmentCurvesToLinesArcs(0.001);
  EXPECT_TRUE(IsValidGeo(c));
  EXPECT_TRUE(GetGeoSelectList().Contains(c));
  EXPECT_TRUE(GetGeoSelectList().Contains(l));
  // Exactly the two original entities: nothing new was made and nothing was dropped from the
  // selection.
  EXPECT_EQ(GetGeoSelectList().Count(), 2);
  // Nothing accepted selected: no undo state, nothing changes.
  GetGeoSelectList().Clear(false);
  Select(l);
  gEditUndoPushes = 0;
  SegmentCurvesToLinesArcs(0.001);
  EXPECT_EQ(gEditUndoPushes, 0);
}

TEST_F(SegmentCommands, LinesOnlyMakesPolylinesOfCurvesAndCircles) {
  // An unjoined circle of radius 2 becomes a closed polyline.
  trCircle rec{};
  rec.radius = 2;
  // Equal start and end at (2, 0) make the record a full circle, and the empty references below
  // leave it unjoined.
  rec.start[0] = rec.end[0] = 2;
  rec.dir = 1;
  for (GeoRef& r : rec.cref) r = kNoGeoRef;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, rec, false), kGeoCircle);
  Select(circle);
  SegmentCurvesToPolylines(0.01);
  EXPECT_FALSE(IsValidGeo(circle));
  const std::vector<GeoRef> lines = Selected(kGeoLine);
  // A loose floor. On radius 2 a chord may bulge by 0.01 at a half angle of about 0.1 radians,
  // which comes to some 32 lines.
  ASSERT_GE(lines.size(), 8u);
  ExpectJoinedThroughPoints(lines);
  for (const GeoRef& l : lines) {
    EXPECT_NEAR(std::hypot(Start(l).x, Start(l).y), 2, 5e-5);  // the circle's cubic form
    const TPt3d m = (Start(l) + End(l)) * 0.5;
    // The middle of a chord is its deepest point inside the circle, so this bounds the deviation
    // by the tolerance plus a small allowance for the cubic form.
    EXPECT_GT(std::hypot(m.x, m.y), 2 - 0.0101);
  }
  EXPECT_EQ(Selected(kGeoPoint).size(), lines.size());  // closed: no extra end point
  // The lines-and-arcs command leaves circles alone.
  GetGeoSelectList().Clear(false);
  const GeoRef circle2 = MakeGeoRef(CreateCircle(wg_, rec, false), kGeoCircle);
  Select(circle2);
  gEditUndoPushes = 0;
  SegmentCurvesToLinesArcs(0.01);
  EXPECT_TRUE(IsValidGeo(circle2));
  EXPECT_EQ(gEditUndoPushes, 0);
}

TEST_F(SegmentCommands, ThePlugInEntryChecksItsArguments) {
  // Nothing is selected here either, so -1 and not -2 shows that the tolerance is tested before
  // the selection.
  EXPECT_EQ(qv_SegmentSplines(UnitTolerance() / 2, 0, 0), -1);
  EXPECT_EQ(qv_SegmentSplines(0.001, 0, 0), -2);
  const GeoRef c = Curve(OpenS());
  Select(c);
  // The second argument asks for lines only, which is why no arcs may turn up in the selection
  // below.
  EXPECT_EQ(qv_SegmentSplines(0.001, 1, 0), 0);
  EXPECT_FALSE(IsValidGeo(c));
  for (const GeoRef& l : Selected(kGeoLine)) EXPECT_EQ(l.type, kGeoLine);
  EXPECT_TRUE(Selected(kGeoCircle).empty());
}

TEST_F(SegmentCommands, AllWorkgroupsModeSegmentsEveryWorkgroup) {
  const GeoRef c1 = Curve(OpenS());
  const int16_t first = wg_;
  const int16_t second = wgtest::NewWorkgroupWithPoints({});
  ASSERT_GE(second, 1);
  ASSERT_TRUE(SetCurWG(second));
  const GeoRef c2 = MakeGeoRef(CreateCurve(second, ClosedEllipse()), kGeoCurve);
  // Back to the first workgroup before the run, so the curve in the second can be reached only
  // through the third argument's all-workgroups mode. Neither curve is selected.
  ASSERT_TRUE(SetCurWG(first));
  EXPECT_EQ(qv_SegmentSplines(0.001, 0, 1), 0);
  // The run visits every workgroup and must return to the one that was current, with nothing left
  // selected.
  EXPECT_EQ(GetCurWG(), first);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_FALSE(IsValidGeo(c1));
  EXPECT_GT(CountLiveLines(first) + CountLiveCircles(first), 0);
  // A reference is made from slot and type alone, so c2 has to be looked up while its own
  // workgroup is current.
  ASSERT_TRUE(SetCurWG(second));
  EXPECT_FALSE(IsValidGeo(c2));
  EXPECT_GT(CountLiveLines(second) + CountLiveCircles(second), 0);
  ASSERT_TRUE(SetCurWG(first));
}

TEST_F(SegmentCommands, TheDialogConfirmsARunOverAllWorkgroups) {
  const GeoRef c = Curve(OpenS());
  // With nothing selected, OK is available only when all workgroups are to be processed; otherwise
  // a selected curve is needed.
  EXPECT_TRUE(SegmentSplineDialogCanOK(false, true));
  EXPECT_FALSE(SegmentSplineDialogCanOK(false, false));
  Select(c);
  EXPECT_TRUE(SegmentSplineDialogCanOK(false, false));
  GetGeoSelectList().Clear(false);
  // The answer must be queued before the call, as the question is asked and answered inside it.
  // Cancel returns false and leaves the curve untouched, so the same curve serves for the
  // confirmed run.
  OSKQueueMessageBoxAnswer(2);  // Cancel
  EXPECT_FALSE(SegmentSplineDialogOK(0.001, false, true));
  EXPECT_TRUE(IsValidGeo(c));
  OSKQueueMessageBoxAnswer(11);  // Continue
  EXPECT_TRUE(SegmentSplineDialogOK(0.001, false, true));
  EXPECT_FALSE(IsValidGeo(c));
}

}  // namespace
