/*
 * Checks the measures of arcs, segments and circles against values worked out by hand or from
 * polar angles. An arc is a start, end, centre, radius and direction; coincident ends in plan mean
 * a full turn, and differing end heights make a helix. Sweep is the base quantity: fractions,
 * midpoints, heights and tangents are all checked against it. Most cases use three shared unit
 * arcs, copied before a field is changed. The last test runs random arcs through several routines
 * to hold them to one reading of direction.
 */
#include "geometry/arc_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kEps = 1e-9;

// Stores the fields as given, with no check that the ends lie on the circle. Direction 0 is
// clockwise and 1 counter-clockwise.
trCircleGeo Arc(TPt3d s, TPt3d e, double r, TPt3d c, int dir) {
  trCircleGeo a;
  a.start = s;
  a.end = e;
  a.radius = r;
  a.centre = c;
  a.direction = dir;
  return a;
}

// The angle is in degrees, counter-clockwise from +x, and z is 0; adding a centre moves the point
// onto another circle.
TPt3d Polar(double deg, double r = 1) {
  return {r * std::cos(deg * rad_con), r * std::sin(deg * rad_con), 0};
}

// The two quarter arcs share ends and differ only in direction, so their sweeps are 90 and 270
// degrees and add up to a full turn.
const trCircleGeo kQuarterCCW = Arc({1, 0, 0}, {0, 1, 0}, 1, {0, 0, 0}, 1);
const trCircleGeo kQuarterCW = Arc({1, 0, 0}, {0, 1, 0}, 1, {0, 0, 0}, 0);
const trCircleGeo kFull = Arc({1, 0, 0}, {1, 0, 0}, 1, {0, 0, 0}, 1);

TEST(ArcMeasuresTest, SweepAndLengths) {
  EXPECT_NEAR(ArcSweepDeg(kQuarterCCW), 90, kEps);
  EXPECT_NEAR(ArcSweepDeg(kQuarterCW), 270, kEps);
  EXPECT_EQ(ArcSweepDeg(kFull), 360);
  EXPECT_NEAR(ArcLength(kQuarterCCW), PI / 2, kEps);
  EXPECT_NEAR(ArcPathLength(kFull), TWO_PI, kEps);
  trCircleGeo helix = kQuarterCCW;
  helix.end.z = 1;
  // Length along a helix combines plan length and rise as the sides of a right triangle: a quarter
  // turn of pi/2 rising 1 gives about 1.862.
  EXPECT_NEAR(ArcPathLength(helix), std::sqrt(1 + (PI / 2) * (PI / 2)), kEps);
  // A full turn that rises is a helix, not a circle: its plan length is a full turn.
  trCircleGeo turn = kFull;
  turn.end.z = 2;
  EXPECT_NEAR(ArcPathLength(turn), std::sqrt(4 + TWO_PI * TWO_PI), kEps);
}

TEST(ArcMeasuresTest, PointsAlongTheArc) {
  const TPt3d mid = ArcPointAt(kQuarterCCW, 0.5);
  EXPECT_NEAR(mid.x, std::sqrt(0.5), kEps);
  EXPECT_NEAR(mid.y, std::sqrt(0.5), kEps);
  // A quarter turn times 1e-11 would put y near 1.6e-11, so the exact comparisons show that so
  // small a fraction yields the start point itself.
  const TPt3d nearStart = ArcPointAt(kQuarterCCW, 1e-11);
  EXPECT_EQ(nearStart.x, 1);
  EXPECT_EQ(nearStart.y, 0);
  const TPt3d cw = ArcPointAt(kQuarterCW, 1.0 / 3);  // 90 degrees clockwise from the start
  EXPECT_NEAR(cw.x, 0, kEps);
  EXPECT_NEAR(cw.y, -1, kEps);
  trCircleGeo helix = kFull;
  helix.end.z = 4;
  // A quarter of the turn gives a quarter of the rise of 4, so height grows evenly with the sweep.
  EXPECT_NEAR(ArcPointAt(helix, 0.25).z, 1, kEps);
  EXPECT_NEAR(ArcPointAt(helix, 0.25).y, 1, kEps);
  // The ends are at height 3 and the centre at 5; the result takes the centre's height. Clockwise
  // from 0 degrees, half of the 180-degree sweep lands at -90, which is (0, -1).
  const TPt3d from3 = ArcPointFrom3Pt({1, 0, 3}, {0, 0, 5}, {-1, 0, 3}, 0.5, 0);
  EXPECT_NEAR(from3.x, 0, kEps);
  EXPECT_NEAR(from3.y, -1, kEps);
  EXPECT_EQ(from3.z, 5);
  const TPt3d eval = ArcEvalGeom(kQuarterCCW, 0.5);
  EXPECT_NEAR(eval.x, mid.x, kEps);
}

// A sweep that wraps past the zero angle ends at its end point, not a hair short of it.
TEST(ArcMeasuresTest, WrappedSweepsFromThreePointsEndAtTheEnd) {
  // Clockwise from 0 to 90 degrees the raw difference is -90, which wraps to a sweep of 270. At
  // radius 1000 an angle error of 1e-12 radians already moves the point by 1e-9, the whole
  // tolerance.
  const TPt3d cw = ArcPointFrom3Pt({1000, 0, 0}, {0, 0, 0}, {0, 1000, 0}, 1, 0);
  EXPECT_NEAR(cw.x, 0, kEps);
  EXPECT_NEAR(cw.y, 1000, kEps);
  const TPt3d ccw = ArcPointFrom3Pt({1000, 0, 0}, {0, 0, 0}, {0, -1000, 0}, 1, 1);
  EXPECT_NEAR(ccw.x, 0, kEps);
  EXPECT_NEAR(ccw.y, -1000, kEps);
}

// Points along arcs against the angles of the ends measured with atan2 from the +x axis.
TEST(ArcMeasuresTest, PointsFromThreePointsFollowTheAnglesOfTheEnds) {
  struct Case {
    TPt3d centre;
    double radius, startDeg, endDeg;
    int dir;
  };
  // Each row is centre, radius, start and end in degrees, then direction.
  const Case cases[] = {
      {{0, 0, 0}, 1000, 0, 90, 0},       // clockwise the long way, through the zero angle
      {{0, 0, 0}, 1000, 0, 270, 1},      // counter-clockwise the long way
      {{5, -3, 2}, 2.5, 350, 10, 1},     // a short sweep across the zero angle
      {{5, -3, 2}, 2.5, 10, 350, 0},     // the same, clockwise
      {{-40, 7, 0}, 0.01, 179, -179, 1}, // across the half turn, where atan2 jumps
      {{-40, 7, 0}, 0.01, -179, 179, 0},
      {{1e4, 1e4, 0}, 250, 30, 29.99, 1},  // nearly a whole turn
      {{1e4, 1e4, 0}, 250, 29.99, 30, 0},
      {{0, 0, 0}, 1, 45, 225, 1},        // a half turn each way
      {{0, 0, 0}, 1, 45, 225, 0},
  };
  for (const Case& c : cases) {
    const TPt3d s = c.centre + Polar(c.startDeg, c.radius);
    const TPt3d e = c.centre + Polar(c.endDeg, c.radius);
    const double as = std::atan2(s.y - c.centre.y, s.x - c.centre.x);
    const double ae = std::atan2(e.y - c.centre.y, e.x - c.centre.x);
    double sweep = c.dir == 1 ? ae - as : as - ae;
    // atan2 differences lie between minus and plus one turn, so adding two turns makes the value
    // positive before fmod, which would keep a negative sign. From 179 to -179 counter-clockwise,
    // -358 becomes 2 degrees.
    sweep = std::fmod(sweep + 4 * M_PI, 2 * M_PI);
    for (double t : {0.0, 0.125, 0.5, 0.9, 1.0}) {
      const double a = as + (c.dir == 1 ? 1 : -1) * sweep * t;
      const TPt3d p = ArcPointFrom3Pt(s, c.centre, e, t, c.dir);
      SCOPED_TRACE(testing::Message() << "arc " << c.startDeg << " to " << c.endDeg << " dir "
                                      << c.dir << " r " << c.radius << " t " << t);
      EXPECT_NEAR(p.x, c.centre.x + c.radius * std::cos(a), kEps);
      EXPECT_NEAR(p.y, c.centre.y + c.radius * std::sin(a), kEps);
      EXPECT_EQ(p.z, c.centre.z);
    }
    // Compares with the given end point directly, not with the angle computed above, so a shared
    // rounding error in the sweep cannot hide a gap.
    const TPt3d last = ArcPointFrom3Pt(s, c.centre, e, 1, c.dir);
    EXPECT_NEAR(std::hypot(last.x - e.x, last.y - e.y), 0, kEps);
  }
}

TEST(ArcMeasuresTest, MidPoint) {
  // A half circle: the side on the sweep, for both directions.
  const trCircleGeo upper = Arc({1, 0, 0}, {-1, 0, 2}, 1, {0, 0, 0}, 1);
  TPt3d tangent;
  TPt3d m = ArcMidPoint(upper, &tangent);
  EXPECT_NEAR(m.x, 0, kEps);
  EXPECT_NEAR(m.y, 1, kEps);
  EXPECT_EQ(m.z, 1);
  // The tangent is not unit length here: its x of -2 equals the chord's, from x = 1 to x = -1.
  EXPECT_NEAR(tangent.x, -2, kEps);
  const trCircleGeo lower = Arc({1, 0, 0}, {-1, 0, 0}, 1, {0, 0, 0}, 0);
  m = ArcMidPoint(lower, nullptr);
  EXPECT_NEAR(m.y, -1, kEps);
  // A full circle: opposite the start.
  m = ArcMidPoint(kFull, &tangent);
  EXPECT_NEAR(m.x, -1, kEps);
  EXPECT_NEAR(tangent.y, -1, kEps);  // counter-clockwise at (-1, 0) runs along -y
  trCircleGeo cwFull = kFull;
  cwFull.direction = 0;
  ArcMidPoint(cwFull, &tangent);
  EXPECT_NEAR(tangent.y, 1, kEps);
  // A minor arc the long way round: the middle is on the far side.
  const trCircleGeo major = Arc(Polar(10), Polar(80), 1, {0, 0, 0}, 0);
  m = ArcMidPoint(major, nullptr);
  EXPECT_NEAR(VecAngleDeg(m), 225, 1e-9);
}

TEST(ArcMeasuresTest, ParametersOfPoints) {
  EXPECT_EQ(ArcParamOfPoint(kQuarterCCW, {1, 0, 0}), 0);
  EXPECT_NEAR(ArcParamOfPoint(kQuarterCCW, {0, 1, 0}), 1, kEps);
  EXPECT_NEAR(ArcParamOfPoint(kQuarterCCW, Polar(45)), 0.5, kEps);
  // The start of a full circle is also its end, and the parameter comes back as 1; on the open
  // quarter arc the start gives exactly 0.
  EXPECT_NEAR(ArcParamOfPoint(kFull, {1, 0, 0}), 1, kEps);
  EXPECT_GT(ArcParamOfPoint(kQuarterCCW, Polar(180)), 1);
  EXPECT_NEAR(ArcParamByAngle(kQuarterCCW, Polar(45)), 0.5, kEps);
  // One degree before the start is about -0.011 by angle (-1/90), not the 3.99 that 359 degrees
  // would give. Points just outside the start thus stay near 0.
  EXPECT_LT(ArcParamByAngle(kQuarterCCW, Polar(-1)), 0);
  EXPECT_GT(ArcParamByAngle(kQuarterCCW, Polar(-1)), -0.1);
  // Clockwise from 0 to -135 degrees covers 135 of the 270-degree sweep, hence 0.5.
  EXPECT_NEAR(ArcParamByAngle(kQuarterCW, Polar(-135)), 0.5, kEps);
  EXPECT_NEAR(ArcParamByAngle(kFull, Polar(90)), 0.25, kEps);
}

TEST(ArcMeasuresTest, HeightOnAHelix) {
  trCircleGeo helix = kQuarterCCW;
  // A centre height unlike either end makes the fallback visible: the ends run from 0 to 2, so -7
  // can come only from the centre.
  helix.centre.z = -7;
  helix.end.z = 2;
  EXPECT_NEAR(ArcZAtPoint(helix, Polar(45), true), 1, kEps);
  EXPECT_EQ(ArcZAtPoint(helix, {1, 0, 0}, true), 0);
  EXPECT_EQ(ArcZAtPoint(helix, {0, 1, 0}, true), 2);
  EXPECT_EQ(ArcZAtPoint(helix, Polar(200), true), -7);  // outside the sweep
  // With the flag false the point's place on the sweep is ignored, and the centre height is
  // returned even for a point that gave 1 above.
  EXPECT_EQ(ArcZAtPoint(helix, Polar(45), false), -7);
}

TEST(ArcMeasuresTest, HeightAboveChordAndMajorArcs) {
  struct Case { trCircleGeo arc; bool major; double height; };
  // Height is r(1 - cos(sweep/2)): about 0.293 for 90 degrees, 1.707 for 270 and 2 for a full
  // turn. Exactly 180 degrees is not major.
  const std::vector<Case> cases = {
      {kQuarterCCW, false, 1 - std::sqrt(0.5)},
      {kQuarterCW, true, 1 + std::sqrt(0.5)},
      {Arc({1, 0, 0}, {-1, 0, 0}, 1, {0, 0, 0}, 1), false, 1},  // half circle
      {kFull, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcIsMajor(c.arc), c.major);
    EXPECT_NEAR(ArcHeight(c.arc), c.height, kEps);
  }
}

TEST(ArcMeasuresTest, ProjectToArc) {
  // The point is rewritten in place, so it is set afresh before each call. The centre has no
  // direction of its own, which is why a fixed one is expected.
  TPt3d p{0, 0, 9};
  TPt3d tangent;
  ProjectToArc(p, kQuarterCCW, &tangent);  // the centre itself: along +x
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
  EXPECT_NEAR(tangent.y, 1, kEps);
  p = {3, 3, 5};
  // The 45-degree direction lies outside this clockwise sweep, which runs from 0 down to -270. The
  // point still lands there, so the projection is onto the whole circle and is not clamped to the
  // ends.
  ProjectToArc(p, kQuarterCW, &tangent);
  EXPECT_NEAR(p.x, std::sqrt(0.5), kEps);
  EXPECT_NEAR(tangent.x, std::sqrt(0.5), kEps);  // clockwise
  EXPECT_NEAR(tangent.y, -std::sqrt(0.5), kEps);
  trCircleGeo helix = kQuarterCCW;
  helix.end.z = 1;
  p = {2, 2, 0};
  ProjectToArc(p, helix, &tangent);
  EXPECT_NEAR(p.z, 0.5, kEps);
  // Slope is rise over plan length, 1 / (pi/2), about 0.637. Scaling the tangent to unit length
  // brings its z to about 0.537.
  const double s = 1 / (PI / 2);
  EXPECT_NEAR(tangent.z, s / std::sqrt(1 + s * s), kEps);
  EXPECT_NEAR(Length(tangent), 1, kEps);
}

TEST(SegmentMeasuresTest, ParametersProjectionsAndFeet) {
  const trLineGeo s{{0, 0, 0}, {10, 0, 10}};
  EXPECT_NEAR(SegmentParam2d(s, {4, 3, 0}), 0.4, kEps);
  EXPECT_NEAR(SegmentParam2d(s, {-5, 0, 0}), -0.5, kEps);  // unclamped
  // In space the dot product is 10 x 10 = 100 over a squared length of 200, giving 0.5. In plan
  // the same point sits at the start and would give 0.
  EXPECT_NEAR(SegmentParam3d(s, {0, 0, 10}), 0.5, kEps);
  const trLineGeo none{{1, 1, 0}, {1, 1, 0}};
  // A segment without length has no parameter to compute; 0, its start, is returned and the
  // division by zero is avoided.
  EXPECT_EQ(SegmentParam2d(none, {5, 5, 5}), 0);
  TPt3d p{4, 3, 7};
  ProjectToLine2d(p, s);
  EXPECT_NEAR(p.y, 0, kEps);
  EXPECT_EQ(p.z, 7);
  p = {0, 0, 10};
  ProjectToLine3d(p, s);
  EXPECT_NEAR(p.x, 5, kEps);
  EXPECT_NEAR(p.z, 5, kEps);
  // The height is set beforehand because PerpendicularFoot leaves it alone on a proper line. On a
  // line without length the foot becomes the line's start, height included, so 42 turns into 0.
  TPt3d foot{0, 0, 42};
  PerpendicularFoot({4, 3, 0}, s, foot);
  EXPECT_NEAR(foot.x, 4, kEps);
  EXPECT_EQ(foot.z, 42);
  PerpendicularFoot({4, 3, 0}, none, foot);
  EXPECT_EQ(foot.x, 1);
  EXPECT_EQ(foot.z, 0);
  EXPECT_NEAR(SegmentZAtPoint(s, {2.5, 9, 0}), 2.5, kEps);
  EXPECT_NEAR(SegmentPointAt(s, 0.3).z, 3, kEps);
  EXPECT_NEAR(LerpPoints({0, 0, 0}, {2, 4, 6}, 0.5).y, 2, kEps);
  TPt3d m;
  EXPECT_EQ(MidPoint3d(m, {0, 0, 0}, {2, 4, 6}).z, 3);
}

TEST(SegmentMeasuresTest, PointBackFromEnd) {
  TPt3d out;
  // So short a distance counts as none: x is exactly 10 rather than 9.99996.
  PointBackFromEnd(out, {0, 0, 1}, {10, 0, 5}, 0.00004);
  EXPECT_EQ(out.x, 10);
  // Distance is measured in plan. The ends differ by 4 in height, yet going back 10 reaches x = 0,
  // and the height stays that of the end.
  PointBackFromEnd(out, {0, 0, 1}, {10, 0, 5}, 10);
  EXPECT_NEAR(out.x, 0, kEps);
  EXPECT_EQ(out.z, 5);
  // A negative distance goes past the end: 10 + 2 = 12.
  PointBackFromEnd(out, {0, 0, 1}, {10, 0, 5}, -2);
  EXPECT_NEAR(out.x, 12, kEps);
  // The ends coincide in plan, so there is no direction to go back along and the end itself is
  // returned.
  PointBackFromEnd(out, {3, 3, 1}, {3, 3, 5}, 2);
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.z, 5);
}

TEST(SegmentMeasuresTest, LineEquation) {
  double a, b, c;
  ASSERT_TRUE(LineEquation({{0, 1, 0}, {10, 1, 0}}, a, b, c));
  EXPECT_NEAR(a * 5 + b * 3 + c, 2, kEps);  // left of travel is positive
  EXPECT_NEAR(a * 5 + b * -1 + c, -2, kEps);
  // The ends differ only in height, so the line has no direction in plan and no equation.
  EXPECT_FALSE(LineEquation({{2, 2, 0}, {2, 2, 9}}, a, b, c));
  EXPECT_NEAR(LineEquationValue({5, 1, 0}, {{0, 1, 0}, {10, 1, 0}}), 0, kEps);
  // The point is 4 to the right of travel, where the signed form above would be negative; this
  // function gives the positive distance.
  EXPECT_NEAR(LineEquationValue({5, -3, 0}, {{0, 1, 0}, {10, 1, 0}}), 4, kEps);
  EXPECT_EQ(LineEquationValue({5, 1, 0}, {{2, 2, 0}, {2, 2, 0}}), kNoLineDistance);
}

TEST(SegmentMeasuresTest, PerpendicularThroughPoint) {
  SolutionBlock block;
  const trLineGeo s{{0, 0, 0}, {10, 0, 0}};
  // The point is both input and output: the solution block receives the first end of the
  // perpendicular, and p is overwritten with the second. It must therefore be set again before the
  // next call.
  TPt3d p{4, 0, 2};  // on the line: a length-2 segment centred on p
  ASSERT_EQ(PerpendicularThroughPoint(s, p, block), 1);
  ASSERT_EQ(block.pointCount, 1);
  const TPt3d first = SolutionPoint(block, 0);
  EXPECT_NEAR(first.x, 4, kEps);
  EXPECT_NEAR(first.y, -1, kEps);
  EXPECT_EQ(first.z, 2);
  EXPECT_NEAR(p.y, 1, kEps);
  EXPECT_EQ(SolutionPointReserved52(block, 0), 1);
  p = {4, 3, 0};  // off the line: from the foot through p and 0.2 beyond
  ASSERT_EQ(PerpendicularThroughPoint(s, p, block), 1);
  EXPECT_NEAR(SolutionPoint(block, 0).y, 0, kEps);
  EXPECT_NEAR(p.y, 3.2, kEps);
  EXPECT_NEAR(p.x, 4, kEps);
  TPt3d q{1, 1, 1};
  // With no direction to be perpendicular to, the count is 0 and q keeps its value.
  EXPECT_EQ(PerpendicularThroughPoint({{2, 2, 0}, {2, 2, 0}}, q, block), 0);
  EXPECT_EQ(q.x, 1);
}

TEST(SegmentMeasuresTest, MembershipChecks) {
  const trLineGeo s{{0, 0, 0}, {10, 0, 10}};
  EXPECT_TRUE(PointOnSegmentCheck(s, {4, 0, 4}));
  EXPECT_FALSE(PointOnSegmentCheck(s, {4, 0, 3}));   // wrong height
  EXPECT_FALSE(PointOnSegmentCheck(s, {4, 1, 4}));   // off the line
  EXPECT_FALSE(PointOnSegmentCheck(s, {0, 0, 0}));   // an end is not strictly between
  EXPECT_FALSE(PointOnSegmentCheck(s, {12, 0, 12}));  // beyond
  EXPECT_TRUE(PointOnArcCheck(kQuarterCCW, true, Polar(45)));
  EXPECT_FALSE(PointOnArcCheck(kQuarterCCW, true, Polar(135)));
  // The angle is within the sweep but the radius is 1.1 instead of 1, so both conditions are
  // needed.
  EXPECT_FALSE(PointOnArcCheck(kQuarterCCW, true, Polar(45, 1.1)));
}

TEST(DistanceTest, PointsToLinesAndCircles) {
  EXPECT_NEAR(DistPointLineXY({5, 3, 9}, {0, 0, 0}, {10, 0, 0}), 3, kEps);
  // Measured to the segment's nearest end, the square would be 25 + 9 = 34; 9 shows that the line
  // runs on past its ends.
  EXPECT_NEAR(DistSqPointLineXY({-5, 3, 0}, {0, 0, 0}, {10, 0, 0}), 9, kEps);  // unbounded line
  EXPECT_NEAR(DistPointLineXY({3, 4, 0}, {0, 0, 0}, {0, 0, 5}), 5, kEps);       // a, b coincide in plan
  EXPECT_NEAR(DistPointLine3d({0, 0, 5}, {0, 0, 0}, {10, 0, 0}), 5, kEps);
  EXPECT_NEAR(DistPointLine3d({1, 2, 2}, {0, 0, 0}, {0, 0, 0}), 3, kEps);
  // Centred at height 1, while the DistPointCircle points are at height 0: those distances come
  // out as plan distances.
  const trCircleGeo c = Arc({2, 0, 0}, {2, 0, 0}, 2, {0, 0, 1}, 1);
  EXPECT_NEAR(DistPointCircle({5, 0, 0}, c), 3, kEps);
  EXPECT_NEAR(DistPointCircle({1, 0, 0}, c), 1, kEps);
  EXPECT_NEAR(DistPointCircleNearest({5, 0, 1}, c), 3, kEps);
  EXPECT_NEAR(DistPointCircleNearest({0, 0, 1}, c), 2, kEps);  // at the centre
  // In plan the point is 3 - 2 = 1 off the circle and it is 4 above it, so the distance is the
  // root of 17. Unlike DistPointCircle, this one counts height.
  EXPECT_NEAR(DistPointCircleNearest({0, 3, 5}, c), std::sqrt(1 + 16.0), kEps);  // candidates at centre z
  // Reads the shared scratch tables, so it has to follow the DistPointCircleNearest call directly;
  // another routine that uses them could replace the candidate.
  EXPECT_EQ(SolutionPoint(ScratchTables(), 0).z, 1);
}

TEST(CircleTest, PointsOnAndInCircles) {
  const TPt3d p = PointOnCircleAt({1, 1, 4}, 90, 2);
  EXPECT_NEAR(p.x, 1, kEps);
  EXPECT_NEAR(p.y, 3, kEps);
  EXPECT_EQ(p.z, 4);
  const trCircleGeo c = Arc({2, 0, 0}, {2, 0, 0}, 2, {0, 0, 0}, 1);
  // A point exactly on the circle counts as inside. The rejected point (2, 0.1) is only about
  // 0.0025 beyond the radius of 2.
  EXPECT_TRUE(PointInCircle({2, 0, 0}, c));
  EXPECT_TRUE(PointInCircle({1, 1, 0}, c));
  EXPECT_FALSE(PointInCircle({2, 0.1, 0}, c));
}

TEST(CircleTest, CircleFrom3Points) {
  double cx, cy, r;
  // The three points form a right triangle, so the centre is the middle of its longest side, (1,
  // 1).
  ASSERT_TRUE(CircleFrom3Points({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, cx, cy, r));
  EXPECT_NEAR(cx, 1, kEps);
  EXPECT_NEAR(cy, 1, kEps);
  EXPECT_NEAR(r, std::sqrt(2.0), kEps);
  // Either orientation, away from the origin.
  const TPt3d c{5, 7, 0};
  ASSERT_TRUE(CircleFrom3Points(Polar(90, 3) + c, Polar(200, 3) + c, Polar(10, 3) + c, cx, cy, r));
  EXPECT_NEAR(cx, 5, kEps);
  ASSERT_TRUE(CircleFrom3Points(Polar(90, 3) + c, Polar(10, 3) + c, Polar(200, 3) + c, cx, cy, r));
  EXPECT_NEAR(cx, 5, kEps);
  EXPECT_NEAR(cy, 7, kEps);
  EXPECT_NEAR(r, 3, kEps);
  // Points on one line, and a repeated point in the next check, fix no circle; the result is
  // false.
  EXPECT_FALSE(CircleFrom3Points({0, 0, 0}, {1, 1, 0}, {3, 3, 0}, cx, cy, r));
  EXPECT_FALSE(CircleFrom3Points({0, 0, 0}, {0, 0, 0}, {3, 3, 0}, cx, cy, r));
}

TEST(CircleTest, ScalePlanToLength) {
  TPt3d v{3, 4, 9};
  // The plan length is 5, so a target of 10 doubles x and y, while the height of 9 is not scaled.
  EXPECT_TRUE(ScalePlanToLength(v, 10, 1e-15));
  EXPECT_NEAR(v.x, 6, kEps);
  EXPECT_EQ(v.z, 9);
  TPt3d z{0, 0, 9};
  // A zero plan vector has no direction. The call reports false but still leaves a vector of the
  // requested length along +x.
  EXPECT_FALSE(ScalePlanToLength(z, 2, 1e-15));
  EXPECT_EQ(z.x, 2);
  EXPECT_EQ(z.z, 9);
}

// Every arc routine reads the direction by one rule: 0 clockwise, anything else counter-clockwise.
// Random arcs, each with direction 0, 1 and two other non-zero values, against sweeps worked out
// here in long double from the polar angles of the ends.
TEST(ArcMeasuresTest, EveryArcRoutineReadsTheDirectionAlike) {
  // The fixed seed makes runs with the same standard library repeat, so the traced index
  // identifies a failing arc.
  std::mt19937 rng(75009);
  std::uniform_real_distribution<double> ang(0, 360), rad(0.1, 50), ctr(-100, 100), frac(0.05, 0.95);
  for (int i = 0; i < 300; ++i) {
    const double r = rad(rng), a0 = ang(rng), a1 = ang(rng);
    const TPt3d c{ctr(rng), ctr(rng), 0};
    const TPt3d s = c + Polar(a0, r), e = c + Polar(a1, r);
    // Ends that nearly coincide may be taken for a full turn, while the sweep computed here would
    // be close to 0; such arcs are skipped.
    if ((s - e).length() < 1e-3) continue;
    for (int dir : {0, 1, -1, 7}) {
      const trCircleGeo arc = Arc(s, e, r, c, dir);
      long double sweep = (long double)a1 - a0;
      if (dir == 0) sweep = -sweep;
      // The difference lies between -360 and 360, so adding 720 keeps fmod's argument positive.
      // From 350 to 10 degrees: -340 becomes 380, then 20; clockwise, 340 stays 340.
      sweep = std::fmod(sweep + 720.0L, 360.0L);
      SCOPED_TRACE(testing::Message() << i << " dir " << dir << " sweep " << double(sweep));
      EXPECT_NEAR(ArcSweepDeg(arc), double(sweep), 1e-7);
      EXPECT_EQ(ArcIsMajor(arc), sweep > 180);
      const long double height = r * (1 - std::cos(sweep * PI / 360));
      EXPECT_NEAR(ArcHeight(arc), double(height), 1e-7 * r);
      // Staying between 0.05 and 0.95 keeps the point clear of the ends, where a rounding error
      // could wrap the parameter to the other side.
      const double f = frac(rng);
      const long double af = (a0 + (dir == 0 ? -1 : 1) * f * sweep) * PI / 180;
      const TPt3d at{double(c.x + r * std::cos(af)), double(c.y + r * std::sin(af)), 0};
      const TPt3d got = ArcPointAt(arc, f);
      EXPECT_NEAR(got.x, at.x, 1e-7 * r);
      EXPECT_NEAR(got.y, at.y, 1e-7 * r);
      EXPECT_NEAR(ArcParamByAngle(arc, at), f, 1e-7);
      TPt3d tan, q = at;
      ProjectToArc(q, arc, &tan);
      // Dot product of the tangent with the counter-clockwise unit direction at that angle. It is
      // 1 or -1 only when the tangent has unit length and runs along the circle.
      const double along = -std::sin(double(af)) * tan.x + std::cos(double(af)) * tan.y;
      EXPECT_NEAR(along, dir == 0 ? -1 : 1, 1e-7);
      TPt3d mt;
      // Passing the start as both ends makes a full turn, whose middle lies opposite the start.
      ArcMidPoint(Arc(s, s, r, c, dir), &mt);
      const TPt3d radial = c - s;  // from the centre to the middle of a full turn
      // The cross product is positive when the tangent runs counter-clockwise. With the start at
      // (1, 0) and centre 0, radial is (-1, 0) and the tangent points along -y, so it is positive;
      // clockwise flips both factors.
      EXPECT_GT((radial.x * mt.y - radial.y * mt.x) * (dir == 0 ? -1 : 1), 0);
    }
  }
}

}  // namespace
