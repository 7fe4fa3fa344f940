/*
 * Verifies the tangent circle and tangent line constructions by geometry rather than by fixed
 * coordinates wherever the order or number of solutions is not the point of the test. A
 * construction fills a SolutionBlock and returns a count or kGeomDegenerate; the helpers then read
 * the candidates back out of the block and measure their distances to the inputs. References in a
 * candidate's record are slots of points in the same block, so they have to be resolved against
 * the block that produced them. Several cases sit on the edge of a tangency, where a slightly
 * negative square is taken as 0 and the tolerance is wider.
 */
#include "geometry/constructions/tangent_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/entity_records.h"

namespace {

trLineGeo Seg(double x0, double y0, double x1, double y1) { return {{x0, y0, 0}, {x1, y1, 0}}; }
// Start and end coincide at the rightmost point, which makes a full circle. A radius of 0 is how
// the tests pass a plain point to a construction.
trCircleGeo Circ(double cx, double cy, double r, int32_t dir = 0) {
  trCircleGeo c;
  c.centre = {cx, cy, 0};
  c.radius = r;
  c.start = c.end = {cx + r, cy, 0};
  c.direction = dir;
  return c;
}

// The value carries no side: centres on either side of a line are expected at the same positive
// distance.
double DistToLine(const TPt3d& p, const trLineGeo& s) { return LineEquationValue(p, s); }
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Holds both views of one solution: the centre and radius read directly, and the entity record
// whose cref entries name the contact points and the centre.
struct Cand {
  TPt3d centre;
  double radius;
  trCircle rec;
};
// The copies stay usable after the block is refilled, but the slots in rec still refer to the
// block's points, so CheckRefs needs the block as it was here.
std::vector<Cand> Circles(const SolutionBlock& b) {
  std::vector<Cand> out;
  for (int i = 0; i < b.circleCount; ++i) {
    Cand c;
    int32_t dir;
    SolutionCircle(b, i, c.centre, c.radius, dir);
    GetSolutionCircleRec(b, i, c.rec);
    out.push_back(c);
  }
  return out;
}

// The centre point named by reference 3 sits at the circle's centre, and each contact point lies
// on the candidate circle.
void CheckRefs(const SolutionBlock& b, const Cand& c, double tol) {
  // A failed ASSERT leaves only this helper, not the calling test. It comes first because the slot
  // is used as a point index right after.
  ASSERT_EQ(c.rec.cref[2].type, kGeoPoint);
  const TPt3d cp = SolutionPoint(b, c.rec.cref[2].slot);
  EXPECT_NEAR(Dist(cp, c.centre), 0, tol);
  EXPECT_EQ(SolutionPointKind(b, c.rec.cref[2].slot), kSolCircleCentre);
  for (int k = 0; k < 2; ++k) {
    // A contact can be absent, for instance on an input of radius 0 or for the first line of
    // three, so an empty reference is skipped rather than failed.
    if (c.rec.cref[k] == kNoGeoRef) continue;
    EXPECT_EQ(SolutionPointKind(b, c.rec.cref[k].slot), k == 0 ? kSolFirstContact : kSolSecondContact);
    EXPECT_NEAR(Dist(SolutionPoint(b, c.rec.cref[k].slot), c.centre), c.radius, tol);
  }
}

TEST(TangentCirclesLineLine, PerpendicularLinesGiveFourCirclesInOrder) {
  SolutionBlock b;
  const trLineGeo l1 = Seg(-5, 0, 5, 0), l2 = Seg(0, -5, 0, 5);
  ASSERT_EQ(TangentCirclesLineLine(l1, l2, 1, 0, 0, b), 4);
  // Line 1 runs +x (left normal +y), line 2 runs +y (left normal -x). Sign +1 puts the centre to
  // the right of a line.
  const double want[4][2] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}};
  const auto cands = Circles(b);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cands[i].centre.x, want[i][0], 1e-12);
    EXPECT_NEAR(cands[i].centre.y, want[i][1], 1e-12);
    EXPECT_NEAR(DistToLine(cands[i].centre, l1), 1, 1e-9);
    EXPECT_NEAR(DistToLine(cands[i].centre, l2), 1, 1e-9);
    CheckRefs(b, cands[i], 1e-9);
    EXPECT_NEAR(DistToLine(SolutionPoint(b, cands[i].rec.cref[0].slot), l1), 0, 1e-9);
    EXPECT_NEAR(DistToLine(SolutionPoint(b, cands[i].rec.cref[1].slot), l2), 0, 1e-9);
  }
}

TEST(TangentCirclesLineLine, ParallelAndDegenerate) {
  SolutionBlock b;
  // Parallel lines are a valid input without solutions: the result is 0 and the block is emptied.
  // A line of zero length gives kGeomDegenerate instead, so callers can tell the two apart.
  EXPECT_EQ(TangentCirclesLineLine(Seg(0, 0, 1, 0), Seg(0, 1, 5, 1), 1, 0, 0, b), 0);
  EXPECT_EQ(int(b.circleCount), 0);
  EXPECT_EQ(int(b.pointCount), 0);
  EXPECT_EQ(TangentCirclesLineLine(Seg(0, 0, 0, 0), Seg(0, 1, 5, 1), 1, 0, 0, b), kGeomDegenerate);
}

TEST(TangentCirclesLineLine, FilletModeOfARightTurn) {
  SolutionBlock b;
  const trLineGeo in = Seg(-3, 0, 0, 0), out = Seg(0, 0, 0, -3);
  // Going +x and then -y, the right-hand side of both lines holds the centre (-1, -1). The fillet
  // runs clockwise, so direction 0 finds it in mode 1 and direction 1 finds nothing.
  ASSERT_EQ(TangentCirclesLineLine(in, out, 1, 0, 1, b), 1);
  const auto c = Circles(b);
  EXPECT_NEAR(c[0].centre.x, -1, 1e-12);
  EXPECT_NEAR(c[0].centre.y, -1, 1e-12);
  EXPECT_EQ(TangentCirclesLineLine(in, out, 1, 1, 1, b), 0);
  // Mode 2 gives the other direction's circle.
  EXPECT_EQ(TangentCirclesLineLine(in, out, 1, 0, 2, b), 0);
  EXPECT_EQ(TangentCirclesLineLine(in, out, 1, 1, 2, b), 1);
}

// R is the radius asked for, as opposed to the radius of the given circle.
struct LineCircleCase {
  const char* name;
  trLineGeo line;
  trCircleGeo circle;
  double R;
  int expect;  // -1: only check geometry
};

TEST(TangentCirclesLineCircle, EveryCandidateTouchesBoth) {
  const LineCircleCase cases[] = {
      {"clear", Seg(-10, 0, 10, 0), Circ(0, 5, 2), 4, 4},
      {"clear below", Seg(-10, 0, 10, 0), Circ(0, -5, 2), 4, 4},
      {"crossing", Seg(-10, 0, 10, 0), Circ(0, 1, 2), 1, 6},
      {"point clear", Seg(-10, 0, 10, 0), Circ(0, 1, 0), 2, 2},
      {"point on line", Seg(-10, 0, 10, 0), Circ(3, 0, 0), 2, 2},
      {"touching", Seg(-10, 0, 10, 0), Circ(0, 2, 2), 1, -1},
      {"internal band", Seg(-10, 0, 10, 0), Circ(0, 5, 2), 3.5, -1},
      {"grazing", Seg(-10, 0, 10, 0), Circ(0, 5, 2), 3.0 - 1e-9, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SolutionBlock b;
    // The centre lies R above or below the line and R + r or |R - r| from the circle's centre. For
    // "crossing" (R = 1, r = 2, centre at height 1) height 1 gives x = -3, -1, 1, 3 and height -1
    // gives two more at distance 3, so 6.
    const int n = TangentCirclesLineCircle(k.line, k.circle, k.R, 0, 0, b);
    if (k.expect >= 0) { EXPECT_EQ(n, k.expect); }
    EXPECT_EQ(n, int(b.circleCount));
    for (const Cand& c : Circles(b)) {
      EXPECT_NEAR(DistToLine(c.centre, k.line), k.R, 1e-9);
      const double d = Dist(c.centre, k.circle.centre);
      const double r = k.circle.radius;
      // R + r is touching from outside, |R - r| is one circle inside the other.
      EXPECT_TRUE(std::fabs(d - (k.R + r)) < 1e-6 || std::fabs(d - std::fabs(k.R - r)) < 1e-6)
          << d;
      CheckRefs(b, c, 1e-6);
      // Below this radius the circle is treated as a point, which gets no contact reference of its
      // own.
      if (r < kTangentPointRadius) { EXPECT_EQ(c.rec.cref[1], kNoGeoRef); }
    }
  }
}

// A point a hair further than 2R from the line: k squared is just below 0 and clamped, so one
// circle, off by at most what the clamp lets through (|k| below 1e-4).
TEST(TangentCirclesLineCircle, ClampBandOfKSquared) {
  SolutionBlock b;
  const trLineGeo line = Seg(-10, 0, 10, 0);
  const trCircleGeo point = Circ(0, 2 + 2e-9, 0);
  // The centre is at height 1, so k squared is 1 - (1 + 2e-9)^2, about -4e-9. The bound of 1e-4 on
  // |k| corresponds to 1e-8, which still covers it.
  ASSERT_EQ(TangentCirclesLineCircle(line, point, 1, 0, 0, b), 1);
  const auto c = Circles(b);
  EXPECT_NEAR(DistToLine(c[0].centre, line), 1, 1e-9);
  EXPECT_NEAR(Dist(c[0].centre, point.centre), 1, 1e-4);
  EXPECT_EQ(c[0].rec.cref[1], kNoGeoRef);
}

TEST(TangentCirclesLineCircle, ModesPickOne) {
  SolutionBlock b;
  for (int mode : {1, 2})
    for (int req : {0, 1})
      for (int dir : {0, 1}) {
        const int n = TangentCirclesLineCircle(Seg(-10, 0, 10, 0), Circ(0, 1, 2, dir), 1, req, mode, b);
        // No candidate at all is accepted too; the rule tested is that a nonzero mode never leaves
        // a choice open.
        EXPECT_LE(n, 1);
        for (const Cand& c : Circles(b)) EXPECT_NEAR(DistToLine(c.centre, Seg(-10, 0, 10, 0)), 1, 1e-9);
      }
  EXPECT_EQ(TangentCirclesLineCircle(Seg(1, 1, 1, 1), Circ(0, 1, 2), 1, 0, 0, b), kGeomDegenerate);
}

// The tolerance belongs to the case, because a radicand near 0 turns a tiny error into its much
// larger square root.
struct CircleCircleCase {
  const char* name;
  trCircleGeo a, b;
  double R;
  int expect;
  double tol;
};

TEST(TangentCirclesCircleCircle, EveryCandidateTouchesBoth) {
  const CircleCircleCase cases[] = {
      {"apart", Circ(0, 0, 1), Circ(6, 0, 2), 4, -1, 1e-9},
      {"crossing", Circ(0, 0, 2), Circ(3, 0, 2), 1, -1, 1e-9},
      {"inside", Circ(0, 0, 5), Circ(1, 0, 1), 1.5, -1, 1e-9},
      {"two points", Circ(0, 0, 0), Circ(2, 0, 0), 2, 2, 1e-9},
      {"point outside", Circ(0, 0, 0), Circ(5, 0, 1), 3, -1, 1e-9},
      {"point inside", Circ(0, 0, 0), Circ(1, 0, 3), 1, -1, 1e-9},
      {"touching outside", Circ(0, 0, 1), Circ(3, 0, 2), 3, -1, 1e-9},
      // The two points exactly 2R apart: the radicand is clamped to 0.
      {"points 2R apart", Circ(0, 0, 0), Circ(2, 0, 0), 1.0 + 4e-11, -1, 2e-5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SolutionBlock blk;
    const int n = TangentCirclesCircleCircle(k.a, k.b, k.R, 0, 0, blk);
    if (k.expect >= 0) { EXPECT_EQ(n, k.expect); }
    // Without this an empty block would pass, as the loop below would have nothing to check.
    EXPECT_GT(n, 0);
    for (const Cand& c : Circles(blk)) {
      for (const trCircleGeo* g : {&k.a, &k.b}) {
        const double d = Dist(c.centre, g->centre);
        EXPECT_TRUE(std::fabs(d - (k.R + g->radius)) < k.tol ||
                    std::fabs(d - std::fabs(k.R - g->radius)) < k.tol)
            << d;
      }
      CheckRefs(blk, c, 1e-6);
    }
  }
}

TEST(TangentCirclesCircleCircle, TouchingPairGivesOneEnclosingCircle) {
  SolutionBlock b;
  // R = r1 + r2: the enclosing circle through both is one candidate, not a pair.
  TangentCirclesCircleCircle(Circ(0, 0, 1), Circ(3, 0, 2), 3, 0, 0, b);
  // Enclosing both means distances R - r of 3 - 1 = 2 and 3 - 2 = 1, which leaves the single
  // centre (2, 0). A double root counted twice would give 2 here.
  int enclosing = 0;
  for (const Cand& c : Circles(b))
    if (std::fabs(Dist(c.centre, {0, 0, 0}) - 2) < 1e-9 && std::fabs(Dist(c.centre, {3, 0, 0}) - 1) < 1e-9)
      ++enclosing;
  EXPECT_EQ(enclosing, 1);
  // Circles with a common centre are degenerate even though their radii differ.
  EXPECT_EQ(TangentCirclesCircleCircle(Circ(0, 0, 1), Circ(0, 0, 2), 1, 0, 0, b), kGeomDegenerate);
}

TEST(TangentCirclesThreeLines, TriangleGivesInscribedAndEscribed) {
  SolutionBlock b;
  const trLineGeo l1 = Seg(0, 0, 4, 0), l2 = Seg(4, 0, 0, 3), l3 = Seg(0, 3, 0, 0);
  // With area 6 and half perimeter 6 the radii are 6/6 = 1 for the inscribed circle and 6/1, 6/2
  // and 6/3 for the escribed ones. No radius is passed in, so the distances are compared with the
  // radius found.
  ASSERT_EQ(TangentCirclesThreeLines(l1, l2, l3, b), 4);
  int inscribed = 0;
  for (const Cand& c : Circles(b)) {
    for (const trLineGeo* l : {&l1, &l2, &l3}) EXPECT_NEAR(DistToLine(c.centre, *l), c.radius, 1e-9);
    if (std::fabs(c.radius - 1) < 1e-9) ++inscribed;  // 3-4-5 triangle: r = 1
    EXPECT_EQ(c.rec.cref[0], kNoGeoRef);
    CheckRefs(b, c, 1e-9);
  }
  EXPECT_EQ(inscribed, 1);
  EXPECT_EQ(TangentCirclesThreeLines(l1, Seg(1, 1, 1, 1), l3, b), kGeomDegenerate);
}

TEST(TangentLinesCircleCircle, FourTwoOrOne) {
  SolutionBlock b;
  const trCircleGeo c1 = Circ(0, 0, 1), c2 = Circ(6, 0, 2);
  ASSERT_EQ(TangentLinesCircleCircle(c1, c2, 0, b), 4);
  // Both distances are unsigned, so the loop accepts the two outer and the two crossing tangents
  // alike.
  for (int i = 0; i < 4; ++i) {
    TPt3d s, e;
    SolutionLine(b, i, s, e);
    const trLineGeo l{s, e};
    EXPECT_NEAR(DistToLine(c1.centre, l), 1, 1e-9);
    EXPECT_NEAR(DistToLine(c2.centre, l), 2, 1e-9);
  }
  // Two points have just the line through them, and neither end gets a contact reference.
  ASSERT_EQ(TangentLinesCircleCircle(Circ(0, 0, 0), Circ(3, 4, 0), 0, b), 1);
  trLine rec;
  GetSolutionLineRec(b, 0, rec);
  EXPECT_EQ(rec.cref[0], kNoGeoRef);
  EXPECT_EQ(rec.cref[1], kNoGeoRef);
  // A point inside the circle: no line.
  EXPECT_EQ(TangentLinesCircleCircle(Circ(0.5, 0, 0), Circ(0, 0, 2), 0, b), 0);
  EXPECT_EQ(TangentLinesCircleCircle(Circ(0, 0, 1), Circ(0, 0, 2), 0, b), kGeomDegenerate);
}

// One circle a hair inside the other: q is just below 0 and taken as 0; the line then misses the
// tangency by about the square root of what the clamp lets through.
TEST(TangentLinesCircleCircle, ClampBandOfQ) {
  SolutionBlock b;
  const trCircleGeo c1 = Circ(0, 0, 2), c2 = Circ(1, 0, 0.99999);
  const int n = TangentLinesCircleCircle(c1, c2, 0, b);
  // The centres are 1 apart and the radii differ by 1.00001; 1 - 1.00001^2 is about -2e-5. Only a
  // minimum count is required, since the checks below look at the first line alone.
  ASSERT_GE(n, 1);
  TPt3d s, e;
  SolutionLine(b, 0, s, e);
  const trLineGeo l{s, e};
  EXPECT_NEAR(DistToLine(c1.centre, l), 2, 1e-4);
  EXPECT_NEAR(DistToLine(c2.centre, l), 0.99999, 1e-4);
}

TEST(TangentLinesAtAngle, ModeOneOnCounterClockwiseCircle) {
  SetPartUnits(true);
  SolutionBlock b;
  // A counter-clockwise circle runs towards +x at its lowest point, so the line at angle 0 touches
  // at (0, -1). Mode 0 also returns the line on the opposite side.
  ASSERT_EQ(TangentLinesAtAngle(Circ(0, 0, 1, 1), 0, 1, b), 1);
  TPt3d s, e;
  SolutionLine(b, 0, s, e);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(s.y, -1, 1e-12);
  EXPECT_NEAR(e.x, 5, 1e-12);
  EXPECT_NEAR(e.y, -1, 1e-12);
  EXPECT_EQ(TangentLinesAtAngle(Circ(0, 0, 1, 1), 0, 0, b), 2);
  // An angle of 360 is refused rather than wrapped to 0.
  EXPECT_EQ(TangentLinesAtAngle(Circ(0, 0, 1, 1), 360, 0, b), 0);
}

TEST(OffsetLinesOfSegment, LeftThenRight) {
  SolutionBlock b;
  ASSERT_EQ(OffsetLinesOfSegment(Seg(0, 0, 2, 0), 1, b), 2);
  TPt3d s, e;
  // For a segment along +x, left is y = 1 and comes first.
  SolutionLine(b, 0, s, e);
  EXPECT_DOUBLE_EQ(s.y, 1);
  SolutionLine(b, 1, s, e);
  EXPECT_DOUBLE_EQ(e.y, -1);
  // Here zero length gives 0 lines, not kGeomDegenerate as in the tangent constructions.
  EXPECT_EQ(OffsetLinesOfSegment(Seg(1, 1, 1, 1), 1, b), 0);
}

TEST(SweepAngle3Pt, DirectionAndWrap) {
  const TPt3d c{0, 0, 0}, a{1, 0, 0}, b{0, 1, 0};
  // The arguments are start, centre, end. The same quarter taken clockwise is the remaining 270
  // degrees, and equal ends give 0 instead of a full turn.
  EXPECT_NEAR(SweepAngle3Pt(a, c, b, 1), PI / 2, 1e-12);
  EXPECT_NEAR(SweepAngle3Pt(a, c, b, 0), 3 * PI / 2, 1e-6);
  EXPECT_NEAR(SweepAngle3Pt(a, c, a, 1), 0, 1e-12);
}

}  // namespace
