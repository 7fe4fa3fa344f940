/*
 * Runs the palette's constructions the way a user would: set the palette state, fill numbered
 * fields, call DoConstruction, and inspect the document. A construction with one answer creates
 * its entity at once, while one with several leaves candidates in the scratch tables until a pick
 * is committed or discarded. Candidates and created entities carry the state number as their kind
 * and keep references to their inputs, which the tests check along with the geometry. One test
 * takes its input through the sheet link, and another calls the corner fillet directly on a line
 * and a curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/coord_systems.h"
#include "pathdata/constructions/corner_constructions.h"
#include "pathdata/constructions/palette_constructions.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/tests/constructions/construction_fixture.h"

namespace constest {
namespace {

// Ignores z, so tests that care about height compare it separately.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(ConstructionTest, PointAtXYZCreatesOrMovesANamedPoint) {
  SetPaletteState(0);
  Item(5, 1);
  Item(7, 2);
  Item(9, 3);
  DoConstruction();
  ASSERT_EQ(Points(), 1);
  EXPECT_NEAR(Dist(PointAt(1), {1, 2, 0}), 0, 1e-12);
  EXPECT_DOUBLE_EQ(PointAt(1).z, 3);
  // The first coordinate field is selected again, ready for the next entry.
  EXPECT_EQ(in_.selectedFields.back(), 5);
  // Naming an existing point in field 11 turns creation into a move, so the count must stay at 1.
  in_.texts[{kWinPalette, 11}] = "P1";
  Item(5, 4);
  DoConstruction();
  EXPECT_EQ(Points(), 1);
  EXPECT_DOUBLE_EQ(PointAt(1).x, 4);
  // A line named there changes nothing.
  const GeoRef l = Line(0, 0, 1, 0);
  in_.texts[{kWinPalette, 11}] = Label(l);
  Item(5, 9);
  DoConstruction();
  EXPECT_EQ(Points(), 1);
  EXPECT_DOUBLE_EQ(LineRec(l.slot).start[0], 0);
}

TEST_F(ConstructionTest, CentrePointsOfSelectedCircles) {
  const GeoRef a = Circle(1, 1, 0.5), b = Circle(4, 2, 1), c = Circle(-3, 0, 2);
  for (const GeoRef& r : {a, b, c}) GetGeoSelectList().Add(r, false);
  SetPaletteState(2);
  DoConstruction();
  ASSERT_EQ(Points(), 3);
  EXPECT_NEAR(Dist(PointAt(2), {4, 2, 0}), 0, 1e-12);
  // Three points are made in one action, so there must be one undo step and not three.
  EXPECT_EQ(gUndoPushes, 1);
}

TEST_F(ConstructionTest, MidPointsOfALineAndAnArc) {
  const GeoRef l = Line(0, 0, 4, 2);
  SetPaletteState(39);
  Entity(5, l);
  DoConstruction();
  ASSERT_EQ(Points(), 1);
  EXPECT_NEAR(Dist(PointAt(1), {2, 1, 0}), 0, 1e-12);
  // A whole circle is taken from its top round to its top: the middle is its bottom.
  const GeoRef c = Circle(0, 0, 2);
  Entity(5, c);
  DoConstruction();
  ASSERT_EQ(Points(), 2);
  // Only the distance from the centre is checked here, which shows that the point lies on the
  // circle.
  EXPECT_NEAR(std::hypot(PointAt(2).x, PointAt(2).y), 2, 1e-9);
}

TEST_F(ConstructionTest, ParallelLinesAreOfferedForPicking) {
  const GeoRef l = Line(0, 0, 2, 0);
  SetPaletteState(12);
  Entity(5, l);
  Item(7, 1);
  DoConstruction();
  EXPECT_EQ(Lines(), 1);
  // Both sides of the line at distance 1 are possible, y = 1 and y = -1, so nothing is created
  // yet.
  ASSERT_EQ(int(ScratchTables().lineCount), 2);
  trLine c;
  GetSolutionLineRec(ScratchTables(), 0, c);
  EXPECT_DOUBLE_EQ(c.start[1], 1);
  EXPECT_EQ(int(c.kind), 12);
  EXPECT_DOUBLE_EQ(DoubleInGeoRef(c.cref[3]), 1);
  // Picks number the candidates from 1, while GetSolutionLineRec counts from 0. Pick 2 is
  // therefore the second candidate, the line at y = -1.
  GetPostSelList().Add(MakeGeoRef(2, kGeoLine), false);
  HandlePickPaletteItem(kPickCommit);
  ASSERT_EQ(Lines(), 2);
  EXPECT_DOUBLE_EQ(LineRec(2).start[1], -1);
}

TEST_F(ConstructionTest, PerpendicularFromAPoint) {
  const GeoRef l = Line(-5, 0, 5, 0), p = Point(1, 2);
  SetPaletteState(13);
  Entity(5, p);
  Entity(7, l);
  DoConstruction();
  ASSERT_EQ(Lines(), 2);
  // The foot of the perpendicular from (1, 2) to the line y = 0 is (1, 0), where the new line must
  // end.
  const trLine r = LineRec(2);
  EXPECT_EQ(int(r.kind), 13);
  EXPECT_NEAR(r.start[0], 1, 1e-12);
  EXPECT_NEAR(r.end[0], 1, 1e-12);
  EXPECT_NEAR(r.end[1], 0, 1e-12);  // from the far end to the foot
  EXPECT_EQ(r.cref[2], p);
  EXPECT_EQ(r.cref[3], l);
}

TEST_F(ConstructionTest, CircleByCentreAndAPointAbove) {
  const GeoRef c = Point(1, 1, 0), q = Point(1, 1, 5);
  SetPaletteState(21);
  Entity(5, c);
  Entity(7, q);
  DoConstruction();
  ASSERT_EQ(Circles(), 1);
  // The radius is measured in the plane, and the second point lies straight above the centre. The
  // circle is still created with radius 0 and keeps its reference to that point.
  EXPECT_DOUBLE_EQ(CircleRec(1).radius, 0);
  EXPECT_EQ(CircleRec(1).cref[4], q);
}

// The radius constructions: every candidate touches both inputs and carries the stamp.
TEST_F(ConstructionTest, RadiusConstructionsStampTheirCandidates) {
  struct Case {
    int32_t state;
    int kind1, kind2;  // 0 point, 1 line, 2 circle
  };
  const Case cases[] = {{25, 0, 1}, {26, 0, 2}, {27, 1, 1}, {28, 1, 2}, {29, 2, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    ClearScratchTables();
    // The second input is placed differently from the first: two lines cross at right angles and
    // two circles differ in centre and size, so tangent circles of radius 2 exist in each case.
    auto make = [&](int kind, int which) {
      if (kind == 0) return Point(0.5, 2);
      if (kind == 1) return which == 0 ? Line(-5, 0, 5, 0) : Line(0, -5, 0, 5);
      return which == 0 ? Circle(3, 3, 1) : Circle(-1, 2, 0.5);
    };
    const GeoRef a = make(k.kind1, 0), b = make(k.kind2, 1);
    SetPaletteState(k.state);
    Entity(5, a);
    Entity(7, b);
    Item(9, 2);
    const int circles = Circles();
    DoConstruction();
    const SolutionBlock& list = ScratchTables();
    ASSERT_GT(int(list.circleCount), 0);
    // A lone candidate goes straight into the document; two or more wait for a pick and leave the
    // count unchanged.
    EXPECT_EQ(Circles(), circles + (list.circleCount == 1 ? 1 : 0));
    for (int i = 0; i < list.circleCount; ++i) {
      trCircle c;
      GetSolutionCircleRec(list, i, c);
      EXPECT_EQ(int(c.kind), k.state);
      EXPECT_EQ(c.cref[4], b);
      EXPECT_NEAR(c.radius, 2, 1e-12);
      if (k.state != 25) EXPECT_EQ(c.cref[3], a);
    }
    // Several candidates leave the palette in picking state, which has to be ended before the next
    // case sets its own.
    if (GetPaletteState() == kPalettePicking) HandlePickPaletteItem(kPickDiscard);
  }
}

TEST_F(ConstructionTest, ParallelLinesInLinkModeReportNoCircle) {
  const GeoRef a = Line(-5, 0, 5, 0), b = Line(-5, 2, 5, 2);
  SetSheetLinkMode(true);
  // In link mode the inputs come from the sheet instead of the palette fields, and the failure is
  // returned there as a code.
  sheet_.input.ref1 = a;
  sheet_.input.ref2 = b;
  ConstructCircleTwoLines(1);
  EXPECT_TRUE(sheet_.Reported(kSheetNoTangentCircle));
  EXPECT_EQ(Circles(), 0);
}

TEST_F(ConstructionTest, ThreeEntityCircleWithoutRadiusIsRefused) {
  // The circle through these points would have a radius of about 1.4e-5. That is too small to
  // accept, so one alert is raised and nothing is created.
  const GeoRef a = Point(0, 0), b = Point(2e-5, 0), c = Point(0, 2e-5);
  SetPaletteState(23);
  Entity(5, a);
  Entity(7, b);
  Entity(9, c);
  DoConstruction();
  EXPECT_EQ(Circles(), 0);
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(ConstructionTest, CornerBetweenALineAndACurveIsRoundedThroughTheCurveFillet) {
  GeoRef a = Line(3, 0, 0, 0), b = Line(0, 0, 0, 3);
  JoinEntityToPoint(Point(3, 0), a, false);
  JoinEntityToPoint(Point(0, 3), b, false);
  const GeoRef corner = Point(0, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(a, b, corner, false));
  // The conversion updates b to refer to the new curve. The corner join has to survive it, since
  // FilletCorner is given just the corner point.
  ASSERT_TRUE(LineToCurve(b));
  ASSERT_EQ(b.type, int32_t(kGeoCurve));
  ASSERT_TRUE(FilletCorner(corner, 1, false));
  ASSERT_EQ(Circles(), 1);
  const trCircle arc = CircleRec(1);
  EXPECT_NEAR(arc.centre[0], 1, 1e-6);
  EXPECT_NEAR(arc.centre[1], 1, 1e-6);
  EXPECT_EQ(int(arc.kind), 35);
  EXPECT_FALSE(IsValidGeo(corner));
  // The curve's range now ends at the fillet's second point instead of the corner.
  Geom::Spline s;
  GetGeoAsSpline(b, GetCurCS(), false, s);
  // The spline may run either way, so its ends are ordered by y. The fillet of radius 1 trims the
  // curve from 0 up to 1, and the far end stays at 3.
  const double lo = std::min(s.sp().y, s.ep().y), hi = std::max(s.sp().y, s.ep().y);
  EXPECT_NEAR(lo, 1, 1e-6);
  EXPECT_NEAR(hi, 3, 1e-6);
}

}  // namespace
}  // namespace constest
