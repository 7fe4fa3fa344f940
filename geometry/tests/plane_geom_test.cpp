/*
 * Exercises the plane geometry routines: angles and octants, locating a point on a segment or arc,
 * intersecting lines and circles, rebuilding an arc's centre, and inserting into point arrays. The
 * intersections that take a SolutionBlock empty it, append their points and return how many
 * distinct ones there are, or a code naming why there are none. A touching case returns 1 but
 * stores its point twice, so the result and the block's count can differ. Several tests depend on
 * the part units and on the global xAccuracy, which the fixture resets around each of its tests.
 */
#include "geometry/plane_geom.h"
#include "geometry/point_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Allows for rounding only. It is far below the 0.00005 unit tolerance, so a result that is off by
// a whole tolerance still fails.
constexpr double kEps = 1e-9;

// Part units and the installed units query outlive a test, so both are reset before and after. A
// test may then switch to metric without changing the tolerances that the next one sees.
class PlaneGeomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An installed query takes precedence over the stored setting, so it has to go for
    // SetPartUnits to have effect.
    SetPartUnitsQuery(nullptr);
    SetPartUnits(true);
  }
  void TearDown() override {
    SetPartUnitsQuery(nullptr);
    SetPartUnits(true);
  }
};

// Both ends get the same z, so tests can give two segments different heights and see whose z a
// result takes.
trLineGeo Seg(double x1, double y1, double x2, double y2, double z = 0) {
  return {{x1, y1, z}, {x2, y2, z}};
}

// Direction 1 runs counter-clockwise and 0 clockwise. Nothing here checks that the ends lie on the
// circle, which the ArcRecalcCenter cases rely on when they pass a wrong radius or centre.
trCircleGeo Arc(TPt3d s, TPt3d e, double r, TPt3d c, int dir) {
  trCircleGeo a;
  a.start = s;
  a.end = e;
  a.radius = r;
  a.centre = c;
  a.direction = dir;
  return a;
}

// Takes degrees. The result carries rounding: at 90 degrees x is about 6e-17 and not 0, which
// matters wherever an exact axis decides the answer.
TPt3d Polar(double deg, double r = 1) {
  return {r * std::cos(deg * rad_con), r * std::sin(deg * rad_con), 0};
}

TEST_F(PlaneGeomTest, UnitToleranceFollowsThePartUnits) {
  EXPECT_DOUBLE_EQ(UnitTolerance(), 0.00005);
  SetPartUnits(false);
  // The metric tolerance is the inch one converted: 0.00005 x 25.4 = 0.00127. SetPartUnits also
  // writes it to xAccuracy, as the next check shows.
  EXPECT_DOUBLE_EQ(UnitTolerance(), 0.00127);
  EXPECT_DOUBLE_EQ(xAccuracy, 0.00127);
  SetPartUnits(true);
  EXPECT_DOUBLE_EQ(xAccuracy, 0.00005);
  // The part document's own setting, once installed, is read at each call.
  static bool inches = false;
  SetPartUnitsQuery([] { return inches; });
  EXPECT_DOUBLE_EQ(UnitTolerance(), 0.00127);
  inches = true;
  EXPECT_DOUBLE_EQ(UnitTolerance(), 0.00005);
}

TEST_F(PlaneGeomTest, AccuracyScopeRestoresTheTolerance) {
  {
    XAccuracyScope scope(0.5);
    EXPECT_DOUBLE_EQ(xAccuracy, 0.5);
  }
  EXPECT_DOUBLE_EQ(xAccuracy, 0.00005);
}

TEST_F(PlaneGeomTest, Angles) {
  EXPECT_DOUBLE_EQ(VecAngleDeg({0, 0, 0}, 0), 0);
  EXPECT_DOUBLE_EQ(VecAngleDeg({-1, 0, 0}, 0), 180);
  // The second argument chooses the range: the same direction (0, -1) reads 270 with 0 and -90
  // with 1.
  EXPECT_DOUBLE_EQ(VecAngleDeg({0, -1, 0}, 0), 270);
  EXPECT_DOUBLE_EQ(VecAngleDeg({0, -1, 0}, 1), -90);
  EXPECT_DOUBLE_EQ(NormAngle360(-30), 330);
  EXPECT_DOUBLE_EQ(NormAngle360(720), 0);
  TPt3d a{1, 0, 0}, b{0, 1, 0};
  EXPECT_NEAR(VecAngleBetweenDeg(a, b), 90, kEps);
  a = {5, 0, 0};
  b = {0, 3, 0};
  // The angle is signed and runs from the first vector to the second: from +Y to +X is a clockwise
  // quarter turn, hence -90.
  EXPECT_NEAR(VecAngleBetweenDeg(b, a), -90, kEps);
  EXPECT_NEAR(b.y, 1, kEps);  // scaled in place
  // Only x and y count here, so a vector of (0, 0, 7) has no direction and the result is 0.
  TPt3d zero{0, 0, 7}, c{3, 0, 0};
  EXPECT_EQ(VecAngleBetweenDeg(zero, c), 0);
  EXPECT_EQ(c.x, 3);  // not touched when the first fails
  TPt3d u{1, 0, 0}, v{0, 0, -2};
  EXPECT_NEAR(VecAngle3dDeg(u, v), 90, kEps);
  TPt3d p{1, 0, 5}, q{0, 1, -3};
  // Both vectors are first flattened into the plane across the axis: (1, 0, 5) becomes (1, 0, 0),
  // and the caller's copy changes with it.
  EXPECT_NEAR(AxisAngleDeg(p, q, {0, 0, 1}), 90, kEps);
  EXPECT_NEAR(p.z, 0, kEps);
  TPt3d r{0, 1, 0}, s{1, 0, 0};
  // Seen along the opposite axis the sense of turning flips, so +Y to +X about -Z is +90, where
  // about +Z it would be -90.
  EXPECT_NEAR(AxisAngleDeg(r, s, {0, 0, -1}), 90, kEps);
}

TEST_F(PlaneGeomTest, Octants) {
  // Octants are 45 degrees wide, count counter-clockwise from 1 at +X, and own the direction they
  // begin with: 45 belongs to 2 and 180 to 5.
  struct Case { double deg; int octant; };
  for (const Case& c : std::vector<Case>{{0, 1}, {30, 1}, {45, 2}, {60, 2}, {90, 3}, {100, 3},
                                         {135, 4}, {170, 4}, {180, 5}, {200, 5}, {225, 6},
                                         {260, 6}, {270, 7}, {300, 7}, {315, 8}, {350, 8}}) {
    TPt3d v = Polar(c.deg);
    // Polar would leave a tiny residue in the coordinate that ought to be 0, and its sign could
    // push the vector into the neighbouring octant.
    if (c.deg == 90) v = {0, 1, 0};  // exact axes decide ties
    if (c.deg == 180) v = {-1, 0, 0};
    if (c.deg == 270) v = {0, -1, 0};
    if (c.deg == 45 || c.deg == 135 || c.deg == 225 || c.deg == 315) {
      const double d = 0.7071067811865476;  // exact diagonals decide ties
      v = {c.deg < 90 || c.deg > 270 ? d : -d, c.deg < 180 ? d : -d, 0};
    }
    EXPECT_EQ(OctantOf(v), c.octant) << c.deg;
  }
  for (int n = 1; n <= 8; ++n) {
    const TPt3d d = OctantStartDir(n, 2);
    EXPECT_NEAR(std::hypot(d.x, d.y), 2, 1e-12);
    // Octant n starts at (n - 1) x 45 degrees, so n = 4 gives 135. NormAngle360 brings the angle
    // into the range used for the comparison.
    EXPECT_NEAR(NormAngle360(VecAngleDeg(d)), (n - 1) * 45.0, 1e-9) << n;
  }
  // A number past 8 still gets a defined answer; only its x is fixed here.
  const TPt3d other = OctantStartDir(9, 1);
  EXPECT_NEAR(other.x, 0.7071067811865476, 1e-15);
}

TEST_F(PlaneGeomTest, LocateOnSegment) {
  const double t = xAccuracy;
  // A point is located by one coordinate: x on a segment that runs mostly along x, y on a steep
  // one or at exactly 45 degrees. That is why (99, 5) is inside the segment from (0, 0) to (0,
  // 10). The ends are not alike: exactly one tolerance before the start is outside, exactly one
  // past the end is still at the end. Segments shorter than the tolerance keep their ends apart,
  // and one of no length reports its end.
  struct Case { trLineGeo s; TPt3d p; int where; const char* what; };
  const std::vector<Case> cases = {
      {Seg(0, 0, 10, 0), {10, 0, 0}, kLocAtEnd, "at the end"},
      {Seg(0, 0, 10, 0), {0, 0, 0}, kLocAtStart, "at the start"},
      {Seg(0, 0, 10, 0), {5, 3, 0}, kLocInside, "distance from the line not tested"},
      {Seg(0, 0, 10, 0), {-0.5 * t, 0, 0}, kLocAtStart, "strictly within before the start"},
      {Seg(0, 0, 10, 0), {-t, 0, 0}, kLocOutside, "one tolerance before the start"},
      {Seg(0, 0, 10, 0), {-1, 0, 0}, kLocOutside, "before"},
      {Seg(0, 0, 10, 0), {11, 0, 0}, kLocOutside, "beyond"},
      {Seg(0, 0, 10, 0), {10 + t, 0, 0}, kLocAtEnd, "end tolerance inclusive"},
      {Seg(10, 0, 0, 0), {2, 0, 0}, kLocInside, "reversed"},
      {Seg(10, 0, 0, 0), {0, 0, 0}, kLocAtEnd, "reversed end"},
      {Seg(0, 0, 0, 10), {99, 5, 0}, kLocInside, "vertical located along y"},
      {Seg(0, 0, 5, 5), {99, 6, 0}, kLocOutside, "45 degrees along y"},
      {Seg(0, 0, 5, 5), {-99, 5, 0}, kLocAtEnd, "45 degrees end by y"},
      {Seg(1, 1, 1, 1), {1, 1, 0}, kLocAtEnd, "zero length at its start"},
      {Seg(1, 1, 1, 1), {1.1, 1, 0}, kLocOutside, "zero length elsewhere"},
      {Seg(0, 0, 0.5 * t, 0), {0, 0, 0}, kLocAtStart, "shorter than tolerance, at start"},
      {Seg(0, 0, 0.5 * t, 0), {0.5 * t, 0, 0}, kLocAtEnd, "shorter than tolerance, at end"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocateOnSegment(c.s, c.p), c.where) << c.what;
}

TEST_F(PlaneGeomTest, MetricPartsLocateWithTheWiderTolerance) {
  const trLineGeo s = Seg(0, 0, 10, 0);
  // The offset of 0.001 lies between the two tolerances, 0.00005 and 0.00127, so changing the
  // units alone moves the same point from outside to the start.
  EXPECT_EQ(LocateOnSegment(s, {-0.001, 0, 0}), kLocOutside);
  SetPartUnits(false);
  EXPECT_EQ(LocateOnSegment(s, {-0.001, 0, 0}), kLocAtStart);
  EXPECT_EQ(LocateOnSegment(s, {10.001, 0, 0}), kLocAtEnd);
}

TEST_F(PlaneGeomTest, LocateOnArcByAngle) {
  const TPt3d o{0, 0, 0};
  // Counter-clockwise 10 -> 80 (one octant pair), clockwise quarter (1,0) -> (0,-1), long way
  // round inside one octant, short way inside one octant, and a wide sweep.
  struct Case { double from, to; int dir; double at; int where; };
  const std::vector<Case> cases = {
      {0, 90, 1, 45, kLocInside},    {0, 90, 1, 135, kLocOutside},  {0, 90, 1, 0, kLocAtStart},
      {0, 90, 1, 90, kLocAtEnd},     {0, -90, 0, 315, kLocInside},  {0, -90, 0, 45, kLocOutside},
      {10, 30, 1, 20, kLocInside},   {10, 30, 1, 5, kLocOutside},   {10, 30, 1, 40, kLocOutside},
      {10, 30, 1, 200, kLocOutside}, {30, 10, 1, 200, kLocInside},  {30, 10, 1, 20, kLocOutside},
      {30, 10, 1, 40, kLocInside},   {30, 10, 1, 5, kLocInside},    {10, 30, 0, 200, kLocInside},
      {10, 30, 0, 20, kLocOutside},  {20, 300, 1, 25, kLocInside},  {20, 300, 1, 15, kLocOutside},
      {20, 300, 1, 290, kLocInside}, {20, 300, 1, 310, kLocOutside}, {20, 300, 1, 170, kLocInside},
      {350, 20, 1, 5, kLocInside},   {350, 20, 1, 340, kLocOutside}, {350, 20, 1, 25, kLocOutside},
      {100, 260, 0, 180, kLocOutside}, {100, 260, 0, 0, kLocInside}, {200, 210, 1, 205, kLocInside},
  };
  for (const Case& c : cases) {
    const trCircleGeo arc = Arc(Polar(c.from, 2), Polar(c.to, 2), 2, o, c.dir);
    EXPECT_EQ(LocateOnArc(arc, Polar(c.at, 2), true), c.where)
        << c.from << " -> " << c.to << " dir " << c.dir << " at " << c.at;
    // The radial test does not change the answer for points on the circle.
    EXPECT_EQ(LocateOnArc(arc, Polar(c.at, 2), false), c.where);
  }
}

TEST_F(PlaneGeomTest, LocateOnArcFullCircleAndOffCircle) {
  // Equal start and end mean a whole turn, not an empty arc. At that shared point the start is
  // reported, not the end.
  const trCircleGeo full = Arc({1, 0, 0}, {1, 0, 0}, 1, {0, 0, 0}, 1);
  for (double a : {10.0, 90.0, 181.0, 359.0}) EXPECT_EQ(LocateOnArc(full, Polar(a), true), kLocInside);
  EXPECT_EQ(LocateOnArc(full, {1, 0, 0}, true), kLocAtStart);
  const trCircleGeo quarter = Arc({1, 0, 0}, {0, 1, 0}, 1, {0, 0, 0}, 1);
  // With false the point must also lie close to the circle. Here it is off by 0.5; the 1.00009
  // below is off by 0.00009, within the allowed 0.0001.
  EXPECT_EQ(LocateOnArc(quarter, Polar(45, 1.5), false), kLocOutside);
  EXPECT_EQ(LocateOnArc(quarter, Polar(45, 1.5), true), kLocInside);  // projected radially
  EXPECT_EQ(LocateOnArc(quarter, Polar(45, 1.00009), false), kLocInside);  // within 2 x unit tol
  // A point at the centre is taken at angle 0: the start of this arc.
  EXPECT_EQ(LocateOnArc(quarter, {0, 0, 0}, true), kLocAtStart);
}

TEST_F(PlaneGeomTest, IntersectLineLine) {
  SolutionBlock block;
  // A leftover point of another kind is put in first, so a count of 1 afterwards shows that the
  // block was emptied before the result was added.
  AddSolutionPoint({9, 9, 9}, 2, block);
  EXPECT_EQ(IntersectLineLine(Seg(0, 0, 10, 0, 3), Seg(4, -5, 4, 5, 8), 0.00005, block), 1);
  ASSERT_EQ(block.pointCount, 1);
  const TPt3d p = SolutionPoint(block, 0);
  EXPECT_NEAR(p.x, 4, kEps);
  EXPECT_NEAR(p.y, 0, kEps);
  EXPECT_EQ(p.z, 3);  // the z of the first segment's start
  EXPECT_EQ(SolutionPointKind(block, 0), kSolLineLine);
  // Parallel, within the sine tolerance, and coincident lines: no point, block emptied.
  for (const trLineGeo& other : {Seg(0, 1, 10, 1), Seg(0, 1, 10, 1.0001), Seg(2, 0, 8, 0)}) {
    // The limit applies to the sine of the angle between the lines. The second segment climbs
    // 0.0001 over a length of 10, a sine of 0.00001, below 0.00005.
    EXPECT_EQ(IntersectLineLine(Seg(0, 0, 10, 0), other, 0.00005, block), 0);
    EXPECT_EQ(block.pointCount, 0);
  }
  // A degenerate segment counts as parallel.
  EXPECT_EQ(IntersectLineLine(Seg(0, 0, 10, 0), Seg(3, 3, 3, 3), 0.00005, block), 0);
  // Intersection beyond the segments' ends: the lines are unbounded.
  EXPECT_EQ(IntersectLineLine(Seg(0, 0, 1, 1), Seg(10, 0, 9, 1), 0.00005, block), 1);
  // The lines y = x and x + y = 10 meet at (5, 5), well past the end of the first segment at (1,
  // 1).
  EXPECT_NEAR(SolutionPoint(block, 0).x, 5, kEps);
  EXPECT_NEAR(SolutionPoint(block, 0).y, 5, kEps);
}

TEST_F(PlaneGeomTest, LineLineIntersectPtCountsEqualityAsCrossing) {
  TPt3d out{7, 7, 7};
  EXPECT_TRUE(LineLineIntersectPt(Seg(0, 0, 2, 2, 1), Seg(0, 2, 2, 0), 0.00005, out));
  EXPECT_NEAR(out.x, 1, kEps);
  EXPECT_NEAR(out.y, 1, kEps);
  EXPECT_EQ(out.z, 1);
  // The odd values make a write visible: when no crossing is found the caller's point must stay as
  // it was.
  out = {7, 7, 7};
  EXPECT_FALSE(LineLineIntersectPt(Seg(0, 0, 2, 0), Seg(0, 1, 2, 1), 0.00005, out));
  EXPECT_EQ(out.x, 7);
  // sin(angle) exactly equal to the tolerance: parallel for the block form, crossing here.
  // Exactly parallel with a zero tolerance: no crossing, and no division by zero.
  EXPECT_FALSE(LineLineIntersectPt(Seg(0, 0, 2, 0), Seg(0, 1, 2, 1), 0, out));
  EXPECT_FALSE(LineLineIntersectPt(Seg(0, 0, 2, 0), Seg(1, 1, 1, 1), 0, out));
  // Segment a runs along x and b has the direction (0.6, 0.8) of length 1, so the sine equals the
  // 0.8 passed as tolerance and the two functions part ways on the tie.
  const trLineGeo a = Seg(0, 0, 1, 0), b = Seg(0, 1, 0.6, 1.8);  // sine 0.8 exactly
  SolutionBlock block;
  EXPECT_EQ(IntersectLineLine(a, b, 0.8, block), 0);
  EXPECT_TRUE(LineLineIntersectPt(a, b, 0.8, out));
}

TEST_F(PlaneGeomTest, IntersectLines3d) {
  SolutionBlock block;
  // The two diagonals have the common midpoint (5, 5, 5).
  trLineGeo a{{0, 0, 0}, {10, 10, 10}}, b{{0, 10, 0}, {10, 0, 10}};
  EXPECT_EQ(IntersectLines3d(a, b, 1e-9, block), 1);
  EXPECT_NEAR(SolutionPoint(block, 0).x, 5, kEps);
  EXPECT_NEAR(SolutionPoint(block, 0).z, 5, kEps);
  // Skew lines pass each other.
  trLineGeo c{{0, 10, 1}, {10, 0, 11}};
  // Line c is b raised by 1. Seen from above it still crosses a at (5, 5), but there a has z 5 and
  // c has z 6, so a solution in xy alone is not enough.
  EXPECT_EQ(IntersectLines3d(a, c, 1e-9, block), 0);
  EXPECT_EQ(block.pointCount, 0);
  // Lines in a vertical plane: xy determinant is 0, xz decides.
  trLineGeo d{{0, 0, 0}, {10, 0, 10}}, e{{0, 0, 10}, {10, 0, 0}};
  EXPECT_EQ(IntersectLines3d(d, e, 1e-9, block), 1);
  EXPECT_NEAR(SolutionPoint(block, 0).x, 5, kEps);
  EXPECT_NEAR(SolutionPoint(block, 0).z, 5, kEps);
  // Parallel lines in every plane.
  EXPECT_EQ(IntersectLines3d(d, trLineGeo{{0, 1, 0}, {10, 1, 10}}, 1e-9, block), 0);
}

TEST_F(PlaneGeomTest, IntersectLineArc) {
  SolutionBlock block;
  const trCircleGeo circle = Arc({2, 0, 0}, {2, 0, 0}, 2, {0, 0, 5}, 1);
  // The line y = 1 cuts the circle of radius 2 at x = +-sqrt(4 - 1). The z comes from the segment,
  // 7, and not from the circle, 5.
  EXPECT_EQ(IntersectLineArc(Seg(-5, 1, 5, 1, 7), circle, block), 2);
  ASSERT_EQ(block.pointCount, 2);
  EXPECT_NEAR(SolutionPoint(block, 0).x, std::sqrt(3.0), kEps);  // along the segment first
  EXPECT_NEAR(SolutionPoint(block, 1).x, -std::sqrt(3.0), kEps);
  EXPECT_EQ(SolutionPoint(block, 0).z, 7);
  EXPECT_EQ(SolutionPointKind(block, 1), kSolLineCircle);
  // Tangent: two coincident points, result 1.
  EXPECT_EQ(IntersectLineArc(Seg(-5, 2, 5, 2), circle, block), 1);
  EXPECT_EQ(block.pointCount, 2);
  // The looser bound is needed at a tangent: half the chord is the square root of a value near 0,
  // so a rounding error of 1e-16 can grow to 1e-8.
  EXPECT_NEAR(SolutionPoint(block, 0).x, 0, 1e-6);
  // Misses, and a segment of length 0 against an arc.
  EXPECT_EQ(IntersectLineArc(Seg(-5, 2.01, 5, 2.01), circle, block), kGeomLineMissesCircle);
  EXPECT_EQ(block.pointCount, 0);
  EXPECT_EQ(IntersectLineArc(Seg(1, 1, 1, 1), circle, block), kGeomDegenerate);
  EXPECT_EQ(block.pointCount, 0);
  // Through the centre: both crossings.
  EXPECT_EQ(IntersectLineArc(Seg(0, 0, 0, 1), circle, block), 2);
  // The order follows the segment's direction: it points to +Y, so the crossing at y = 2 comes
  // before the one at -2.
  EXPECT_NEAR(SolutionPoint(block, 0).y, 2, kEps);
  EXPECT_NEAR(SolutionPoint(block, 1).y, -2, kEps);
}

TEST_F(PlaneGeomTest, IntersectCircleCircleCases) {
  struct Case { TPt3d c2; double r1, r2; int rc; const char* what; };
  // The distance between centres is compared with the sum and the difference of the radii: 2 = 1 +
  // 1 touches from outside, 1 = 2 - 1 from inside, and 0.5 is less than 3 - 1, so that circle lies
  // within the other. Equal circles get the concentric code, as they have no single crossing.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 1, 2, kGeomConcentric, "concentric"},
      {{0, 0, 0}, 1, 1, kGeomConcentric, "coincident circles"},
      {{0.5, 0, 0}, 3, 1, kGeomCirclesApart, "nested, not touching"},
      {{10, 0, 0}, 1, 1, kGeomCirclesApart, "too far apart"},
      {{2, 0, 0}, 1, 1, 1, "touching externally"},
      {{1, 0, 0}, 2, 1, 1, "touching internally"},
      {{1, 0, 0}, 1, 1, 2, "crossing"},
  };
  SolutionBlock block;
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectCircleCircle({0, 0, 0}, c.r1, c.c2, c.r2, block), c.rc) << c.what;
    EXPECT_EQ(block.pointCount, c.rc > 0 ? 2 : 0) << c.what;
  }
  ASSERT_EQ(IntersectCircleCircle({0, 0, 4}, 1, {1, 0, 9}, 1, block), 2);
  // Unit circles with centres 1 apart cross halfway between them, at x = 0.5 and y = +-sqrt(1 -
  // 0.25).
  EXPECT_NEAR(SolutionPoint(block, 0).x, 0.5, kEps);
  EXPECT_NEAR(SolutionPoint(block, 0).y, std::sqrt(0.75), kEps);  // left of c1 -> c2 first
  EXPECT_NEAR(SolutionPoint(block, 1).y, -std::sqrt(0.75), kEps);
  EXPECT_EQ(SolutionPoint(block, 0).z, 4);
  EXPECT_EQ(SolutionPointKind(block, 0), kSolCircleCircle);
  ASSERT_EQ(IntersectCircleCircle({0, 0, 0}, 1, {2, 0, 0}, 1, block), 1);
  EXPECT_NEAR(SolutionPoint(block, 0).x, 1, kEps);
  // Arcs intersect as whole circles.
  const trCircleGeo a1 = Arc({1, 0, 0}, {0, 1, 0}, 1, {0, 0, 0}, 1);
  const trCircleGeo a2 = Arc({2, 0, 0}, {0, 0, 0}, 1, {1, 0, 0}, 1);
  // The lower crossing, at (0.5, -0.866), is on neither arc, yet it is counted. A caller that
  // wants points on the arcs has to test each with LocateOnArc.
  EXPECT_EQ(IntersectArcArc(a1, a2, block), 2);
}

TEST_F(PlaneGeomTest, IntersectCircleCircle3dInATiltedPlane) {
  SolutionBlock block;
  const TPt3d n{1, 0, 0};  // the y-z plane
  ASSERT_EQ(IntersectCircleCircle3d({0, 0, 0}, 1, {0, 0, 1}, 1, n, block), 2);
  const TPt3d p0 = SolutionPoint(block, 0), p1 = SolutionPoint(block, 1);
  EXPECT_NEAR(p0.z, 0.5, kEps);
  // The absolute value leaves open which crossing comes first; the next check only asks that the
  // two lie on opposite sides.
  EXPECT_NEAR(std::fabs(p0.y), std::sqrt(0.75), kEps);
  EXPECT_NEAR(p0.y, -p1.y, kEps);
  EXPECT_NEAR(p0.x, 0, kEps);
  // Centres one above the other along the normal: coincident within the plane.
  EXPECT_EQ(IntersectCircleCircle3d({0, 0, 0}, 1, {3, 0, 0}, 2, n, block), kGeomConcentric);
  EXPECT_EQ(IntersectCircleCircle3d({0, 0, 0}, 1, {0, 5, 0}, 1, n, block), kGeomCirclesApart);
  // In the plane the centres are 2 apart, equal to the sum of the radii, so this is a single
  // touching point.
  EXPECT_EQ(IntersectCircleCircle3d({0, 0, 0}, 1, {0, 2, 0}, 1, n, block), 1);
}

TEST_F(PlaneGeomTest, ArcRecalcCenter) {
  // Radius smaller than half the chord: centre at the midpoint, radius half the chord.
  trCircleGeo small = Arc({0, 0, 3}, {4, 0, 3}, 1, {9, 9, 3}, 1);
  // The ends are 4 apart, so a radius of 1 cannot reach both. The arc is still rewritten, as a
  // half circle of radius 2, and the code tells the caller that the given radius was not kept.
  EXPECT_EQ(ArcRecalcCenter(small), kGeomCirclesApart);
  EXPECT_NEAR(small.centre.x, 2, kEps);
  EXPECT_NEAR(small.centre.y, 0, kEps);
  EXPECT_NEAR(small.radius, 2, kEps);
  EXPECT_EQ(small.centre.z, 3);
  // Two possible centres: the one nearer the old centre is kept.
  for (double guess : {2.5, -2.5}) {
    // Half the chord is 3 and the radius 5, so the centre lies sqrt(25 - 9) = 4 above or below the
    // chord. The old centre at 2.5 selects +4, the one at -2.5 selects -4.
    trCircleGeo arc = Arc({-3, 0, 0}, {3, 0, 0}, 5, {0, guess, 0}, 1);
    EXPECT_EQ(ArcRecalcCenter(arc), 2);
    EXPECT_NEAR(arc.centre.x, 0, kEps);
    EXPECT_NEAR(arc.centre.y, guess > 0 ? 4 : -4, kEps);
    EXPECT_EQ(arc.radius, 5);
  }
  EXPECT_DOUBLE_EQ(xAccuracy, 0.00005);  // restored
  // A closed circle leaves the centre alone.
  trCircleGeo full = Arc({1, 0, 0}, {1, 0, 0}, 1, {0.2, 0.1, 0}, 1);
  // With no chord there is no direction in which to place a centre, so the old one stays, even
  // though (0.2, 0.1) does not fit the radius.
  EXPECT_EQ(ArcRecalcCenter(full), kGeomConcentric);
  EXPECT_EQ(full.centre.x, 0.2);
  // In 3-D: an arc in the x-z plane.
  trCircleGeo vertical = Arc({-3, 0, 0}, {3, 0, 0}, 5, {0, 0, 3}, 1);
  // The normal (0, 1, 0) puts the two candidates at z = 4 and z = -4; the old centre at z = 3
  // picks the first.
  EXPECT_EQ(ArcRecalcCenter3d(vertical, {0, 1, 0}), 2);
  EXPECT_NEAR(vertical.centre.z, 4, kEps);
  EXPECT_NEAR(vertical.centre.y, 0, kEps);
}

TEST_F(PlaneGeomTest, PointArrayInsert) {
  // The argument is the growth step, which stays 4 while the capacity changes.
  TArray<TPt3d> array(4);
  std::vector<TPt3d> five = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  ASSERT_TRUE(PointArrayInsert(array, 0, 5, five.data()));
  EXPECT_EQ(array.capacity, 8);
  EXPECT_EQ(array.count, 5);
  EXPECT_EQ(array.growth, 4);
  const TPt3d mid[2] = {{10, 0, 0}, {11, 0, 0}};
  // The elements from position 2 on move up by two to make room, so 3, 4 and 5 end up behind 10
  // and 11.
  ASSERT_TRUE(PointArrayInsert(array, 2, 2, mid));
  const double want[] = {1, 2, 10, 11, 3, 4, 5};
  ASSERT_EQ(array.count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(array.data[i].x, want[i]) << i;
  ASSERT_TRUE(PointArrayInsert(array, 7, 3, nullptr));  // at the end, unwritten
  EXPECT_EQ(array.count, 10);
  // Ten elements would fit in 12, one step more than 8, but the capacity goes to 16, so it does
  // not simply grow by one step.
  EXPECT_EQ(array.capacity, 16);
  EXPECT_EQ(array.data[6].x, 5);
  // Bad positions and a growth step that cannot grow leave the array alone.
  EXPECT_FALSE(PointArrayInsert(array, 11, 1, nullptr));
  EXPECT_FALSE(PointArrayInsert(array, -1, 1, nullptr));
  EXPECT_FALSE(PointArrayInsert(array, 0, -1, nullptr));
  TArray<TPt3d> stuck(0);
  EXPECT_FALSE(PointArrayInsert(stuck, 0, 1, mid));
  EXPECT_EQ(stuck.count, 0);
}

TEST_F(PlaneGeomTest, SolutionBlockRecordsAndRoom) {
  static int16_t cs = 7;
  // The fixture does not reset this query, so the test removes it itself at its end. While it is
  // installed, new records are stamped with coordinate system 7.
  SetSolutionCSQuery([] { return cs; });
  SolutionBlock block;
  // Each call returns the index of the record it wrote, which is how a caller finds it again.
  for (int i = 0; i < kSolutionPointRoom; ++i) EXPECT_EQ(AddSolutionPoint({double(i), 0, 0}, 5, block), i);
  EXPECT_EQ(AddSolutionPoint({0, 0, 0}, 5, block), -1);  // full: nothing written
  EXPECT_EQ(block.pointCount, kSolutionPointRoom);
  EXPECT_EQ(SolutionRecordCS(block, 0, 3), 7);
  const uint8_t* r = block.points[3];
  EXPECT_EQ(GetSolutionInt16(r, 28), -1);
  EXPECT_EQ(GetSolutionInt16(r, 52), 0);
  EXPECT_EQ(GetSolutionInt32(r, 30), 0);
  EXPECT_EQ(AddSolutionLine({1, 2, 3}, {4, 5, 6}, block), 0);
  EXPECT_EQ(block.lines[0][57], 1);  // feed status
  // Records are raw bytes read by offset. Three doubles of 8 bytes hold the line's first point, so
  // the second begins at byte 24 and its y at 32.
  EXPECT_EQ(GetSolutionDouble(block.lines[0], 24), 4);
  EXPECT_EQ(GetSolutionDouble(block.lines[0], 32), 5);
  // The arguments are x, y, radius, slot and direction. The slot comes before the direction here
  // but after it in SolutionCircle, so the two are easily swapped.
  EXPECT_EQ(AddSolutionCircle(1, 2, 3, 4, 1, block), 0);
  TPt3d c;
  double radius;
  int32_t dir, slot;
  SolutionCircle(block, 0, c, radius, dir, &slot);
  EXPECT_EQ(c.x, 1);
  EXPECT_EQ(radius, 3);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(slot, 4);
  EXPECT_EQ(GetSolutionInt32(block.circles[0], 144), 0);  // reference type: point
  // Emptying only sets the counts to 0. Old records remain readable until overwritten, so readers
  // must go by the counts.
  EmptySolutionBlock(block);
  EXPECT_EQ(block.pointCount + block.lineCount + block.circleCount, 0);
  EXPECT_EQ(SolutionPoint(block, 3).x, 3);  // records stay
  SetSolutionCSQuery(nullptr);
}

// Each coordinate on its own, the bound included; a difference in z counts as much as in x.
TEST(PointComparisons, EachCoordinateWithinTheTolerance) {
  struct Case {
    TPt3d a, b;
    double tol;
    bool equal;
  };
  // Equality has to be phrased as a difference at or below the tolerance. Every ordered comparison
  // with NaN is false, so a test that looked for a difference above the tolerance would find none
  // and call the NaN points equal.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0, true},
      {{1, 2, 3}, {1.5, 2.5, 3.5}, 0.5, true},       // every coordinate exactly at the bound
      {{1, 2, 3}, {1, 2, 3.5000001}, 0.5, false},    // z alone beyond it
      {{0, 0, 0}, {0.4, -0.4, 0.4}, 0.5, true},      // the diagonal is 0.69 long: not a distance test
      {{-1, 0, 0}, {-1.6, 0, 0}, 0.5, false},
      {{0, 0, 0}, {0, 0, 0}, -1, false},             // no point is within a negative tolerance
      {{0, NAN, 0}, {0, NAN, 0}, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointsEqualWithin(c.a, c.b, c.tol), c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(PointsEqualWithin(c.b, c.a, c.tol), c.equal);
  }
}

TEST(PointComparisons, TheProgramToleranceIsTheOneInForce) {
  const TPt3d a{10, 10, 10}, b{10, 10, 10.25};
  // The gap in z is 0.25, which binary floating point holds exactly, so this checks that the bound
  // itself counts as equal.
  XAccuracyScope scope(0.25);
  EXPECT_TRUE(PointsEqualTol(a, b));
  {
    XAccuracyScope tighter(0.125);
    EXPECT_FALSE(PointsEqualTol(a, b));
    EXPECT_FALSE(SamePoint3d(a, b));
  }
  // Leaving the inner scope brings back the outer 0.25 and not the default, which would find these
  // points different.
  EXPECT_TRUE(PointsEqualTol(a, b));
  EXPECT_FALSE(PointsEqualTol(a, b + TPt3d{-0.5, 0, 0}));
}

}  // namespace
