/*
 * Drives the geometry constructions through a shared fixture, without a user interface, and checks
 * the records they leave behind. A test sets a palette state, fills entity and number items by id,
 * and calls DoConstruction, or it fills the sheet input and calls a construction in link mode. A
 * lone result is created at once. Several results go to the scratch tables instead, and the
 * palette waits in kPalettePicking until HandlePickPaletteItem commits or discards them. Items and
 * entities keep their values between runs within a test, so a later step may rely on inputs set
 * for an earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "pathdata/constructions/palette_constructions.h"
#include "pathdata/tests/constructions/construction_fixture.h"

namespace constest {
namespace {

// Measures in plan only: z is ignored, so tests that care about height compare z separately.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// ---- The solution list ----

TEST_F(ConstructionTest, AddToSolutionsAppendsAndMovesPointsWithoutOverrunning) {
  // Each one-circle set brings its own points, numbered from 0. When a set is appended, the slots
  // in its circles must be raised by the number of points the list already has, here three, or the
  // second circle would refer to the first one's centre and touching points.
  SolutionBlock& list = ScratchTables();
  TangentCirclesLineLine({{-5, 0, 0}, {5, 0, 0}}, {{0, -5, 0}, {0, 5, 0}}, 1, 1, 1, list);
  ASSERT_EQ(int(list.circleCount), 1);
  SolutionBlock second;
  TangentCirclesLineLine({{-5, 0, 0}, {5, 0, 0}}, {{0, 5, 0}, {0, -5, 0}}, 1, 0, 1, second);
  ASSERT_EQ(int(second.circleCount), 1);
  EXPECT_TRUE(AddToSolutions(kCandCircle, second, 2));
  ASSERT_EQ(int(list.circleCount), 2);
  trCircle c;
  GetSolutionCircleRec(list, 1, c);
  EXPECT_EQ(c.cref[2].slot, 3);  // the centre moved from position 0 to 3
  TPt3d centre;
  double r;
  int32_t dir;
  SolutionCircle(list, 1, centre, r, dir);
  EXPECT_NEAR(Dist(SolutionPoint(list, 3), centre), 0, 1e-12);
  // cref[0] holds a touching point, so it lies one radius, here 1, from the centre. This shows
  // that the touching points were moved along with the centre.
  EXPECT_NEAR(Dist(SolutionPoint(list, c.cref[0].slot), centre), 1, 1e-9);

  // Asking for more than the table holds stops at the table's end.
  EXPECT_FALSE(AddToSolutions(kCandCircle, second, 40));
  EXPECT_LE(int(list.circleCount), kSolutionCircleRoom);

  // A second set whose points would land past the point table is refused.
  SolutionBlock far;
  EmptySolutionBlock(far);
  for (int i = 0; i < 28; ++i) AddSolutionPoint({double(i), 0, 0}, 0, far);
  AddSolutionCircle(0, 0, 1, 28, 0, far);
  // The list is emptied first, so the refusal comes from the set alone and not from what the list
  // held. The count staying at 0 shows that a refused set leaves no circle behind.
  EmptySolutionBlock(list);
  EXPECT_FALSE(AddToSolutions(kCandCircle, far, 1));
  EXPECT_EQ(int(list.circleCount), 0);
}

// A refusal must leave the list as it was: the line added before the call is still the only one,
// and the reason is given as an alert.
TEST_F(ConstructionTest, AddToSolutionsRefusesCurves) {
  SolutionBlock& list = ScratchTables();
  EmptySolutionBlock(list);
  AddSolutionLine({0, 0, 0}, {1, 0, 0}, list);
  SolutionBlock second{};
  EXPECT_FALSE(AddToSolutions(kCandCurve, second, 3));
  EXPECT_EQ(int(list.lineCount), 1);
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back(), "AddToSolutions: curves not added yet");
}

// With R = 1 the points are 1.99996 apart, 0.00004 short of 2R and so inside the tolerance. Worked
// exactly, there would be two centres, each about 0.0063 off the line joining the points, and the
// user would have to choose between two nearly equal circles.
TEST_F(ConstructionTest, OneCandidateCircleIsCreatedAtOnceWithItsCentre) {
  // State 24: points 2R apart (within 0.00005) offer one circle.
  const GeoRef a = Point(0, 0), b = Point(1.99996, 0);
  SetPaletteState(24);
  Entity(5, a);
  Entity(7, b);
  Item(9, 1);
  const int circlesBefore = Circles(), pointsBefore = Points();
  DoConstruction();
  // The circle and its centre point share one undo step, so a single undo covers both.
  EXPECT_EQ(gUndoPushes, 1);
  ASSERT_EQ(Circles(), circlesBefore + 1);
  ASSERT_EQ(Points(), pointsBefore + 1);
  const trCircle c = CircleRec(1);
  EXPECT_EQ(int(c.kind), 24);
  // cref[3] and cref[4] keep the entities the circle was built from, while cref[2] refers to its
  // centre point.
  EXPECT_EQ(c.cref[3], a);
  EXPECT_EQ(c.cref[4], b);
  EXPECT_EQ(c.cref[2].type, int32_t(kGeoPoint));
  EXPECT_NEAR(Dist(PointAt(c.cref[2].slot), {c.centre[0], c.centre[1], 0}), 0, 1e-12);
  EXPECT_EQ(c.start[0], c.end[0]);
  EXPECT_NE(GetPaletteState(), kPalettePicking);
}

// Points 1 apart with radius 1 give centres at (0.5, ±sqrt(1 - 0.25)), about 0.866 to either side.
// Neither is preferred, so nothing is created until one is picked.
TEST_F(ConstructionTest, TwoCandidatesWaitForThePickAndAcceptCreatesThem) {
  const GeoRef a = Point(0, 0), b = Point(1, 0);
  SetPaletteState(24);
  Entity(5, a);
  Entity(7, b);
  Item(9, 1);
  const int circlesBefore = Circles();
  DoConstruction();
  EXPECT_EQ(Circles(), circlesBefore);
  EXPECT_EQ(GetPaletteState(), kPalettePicking);
  EXPECT_EQ(int(ScratchTables().circleCount), 2);
  // Deleting geometry is refused while picking.
  DeleteGeo(a, false, false, true);
  EXPECT_TRUE(IsValidGeo(a));
  // References to candidates count from 1 while list positions count from 0, so slot 2 picks the
  // circle at position 1.
  GetPostSelList().Add(MakeGeoRef(2, kGeoCircle), false);
  HandlePickPaletteItem(kPickCommit);
  ASSERT_EQ(Circles(), circlesBefore + 1);
  const trCircle c = CircleRec(Circles());
  // The distance from (0.5, 0) is the same for both candidates, so this check does not depend on
  // the order in which they were offered.
  EXPECT_NEAR(std::hypot(c.centre[0] - 0.5, c.centre[1]), std::sqrt(0.75), 1e-9);
  // The committed circle gets its centre point in the workgroup, not a position of the list.
  ASSERT_EQ(c.cref[2].type, int32_t(kGeoPoint));
  EXPECT_NEAR(Dist(PointAt(c.cref[2].slot), {c.centre[0], c.centre[1], 0}), 0, 1e-12);
  // Committing empties both the candidates and the selection. A leftover reference would otherwise
  // point at a position in the next, unrelated list.
  EXPECT_EQ(int(ScratchTables().circleCount), 0);
  EXPECT_EQ(GetPostSelList().Count(), 0);
}

// Discarding makes nothing and clears the candidates. With paletteOpen false the state goes to
// kPaletteResting.
TEST_F(ConstructionTest, CancelDropsThePicks) {
  SolutionBlock& list = ScratchTables();
  EmptySolutionBlock(list);
  AddSolutionLine({0, 0, 0}, {1, 0, 0}, list);
  SetPaletteState(kPalettePicking);
  in_.paletteOpen = false;
  GetPostSelList().Add(MakeGeoRef(1, kGeoLine), false);
  const int before = Lines();
  HandlePickPaletteItem(kPickDiscard);
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
  EXPECT_EQ(int(list.lineCount), 0);
}

TEST_F(ConstructionTest, CurveCandidateAlertsAtAccept) {
  GetPostSelList().Add(MakeGeoRef(1, kGeoCurve), false);
  AddPostTargSelections();
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back(), "AddPostTargSelections: curves not added yet");
}

// From (3, 0) the unit circle has two tangents, but the mode passed by the sheet narrows them to
// one. That one is committed without a pick, the sheet is advanced once, and the new line is
// marked as belonging to it.
TEST_F(ConstructionTest, SheetSingleCandidateGoesThroughTheTargetSelection) {
  const GeoRef c = Circle(0, 0, 1);
  const GeoRef p = Point(3, 0);
  SetSheetLinkMode(true);
  sheet_.input.ref1 = c;
  sheet_.input.ref2 = p;
  SetPaletteState(17);
  const int before = Lines();
  ConstructTangentFromPoint(0);  // the spreadsheet's order: circle, then point; mode 1
  EXPECT_EQ(Lines(), before + 1);
  EXPECT_EQ(sheet_.advanced, 1);
  ASSERT_FALSE(sheet_.counts.empty());
  EXPECT_EQ(sheet_.counts.back(), 1);
  EXPECT_NE(int(LineRec(Lines()).sheet), 0);
  EXPECT_EQ(GetPostSelList().Count(), 0);
}

// ---- Points ----

TEST_F(ConstructionTest, LinesCrossingAtDifferentHeightsGiveTwoCandidates) {
  // In plan the lines cross at the origin, but one runs at z = 0 and the other at z = 2. Each
  // height gives a candidate, so the user decides which line the point lies on.
  const GeoRef a = Line3(-1, 0, 0, 1, 0, 0), b = Line3(0, -1, 2, 0, 1, 2);
  SetPaletteState(4);
  Entity(5, a);
  Entity(7, b);
  const int before = Points();
  DoConstruction();
  EXPECT_EQ(Points(), before);
  SolutionBlock& list = ScratchTables();
  ASSERT_EQ(int(list.pointCount), 2);
  EXPECT_DOUBLE_EQ(SolutionPoint(list, 0).z, 0);
  EXPECT_DOUBLE_EQ(SolutionPoint(list, 1).z, 2);
  EXPECT_EQ(GetPaletteState(), kPalettePicking);
}

// Lines at the same height leave no choice, so the point is made directly. The second pair, y = 0
// and y = 1, does not meet, and in link mode this is reported to the sheet.
TEST_F(ConstructionTest, LineIntersectionJoinsOrReportsParallel) {
  const GeoRef a = Line3(-1, 0, 0, 1, 0, 0), b = Line3(0, -1, 0, 0, 1, 0);
  MakeIntersectionPoints(4, a, b);
  ASSERT_EQ(Points(), 1);
  EXPECT_NEAR(Dist(PointAt(1), {0, 0, 0}), 0, 1e-12);
  SetSheetLinkMode(true);
  const GeoRef c = Line3(-1, 1, 0, 1, 1, 0);
  MakeIntersectionPoints(4, a, c);
  EXPECT_TRUE(sheet_.Reported(kSheetNoIntersection));
}

// With the reuse flag on, a point already at the crossing becomes the join instead of getting a
// duplicate on top of it. It must then carry references to both lines, and their order is left
// open.
TEST_F(ConstructionTest, ReuseFlagMakesAnExistingPointTheJoin) {
  const GeoRef a = Line3(-1, 0, 0, 0, 0, 0), b = Line3(0, 0, 0, 0, 1, 0);
  const GeoRef existing = Point(0, 0);
  SetReuseIntersectionPoint(true);
  const int before = Points();
  MakeIntersectionPoints(4, a, b);
  EXPECT_EQ(Points(), before);
  trPoint p;
  GetPointRecord(existing.slot, false, p);
  EXPECT_EQ(int(p.joined), 1);
  EXPECT_TRUE((p.ref1 == a && p.ref2 == b) || (p.ref1 == b && p.ref2 == a));
}

// A 3 by 3 outline has nine places less the middle one, so eight points. Odd rows run backwards:
// after (2, 0) comes (2, 1) and not (0, 1), which keeps the step between rows short. Slot order is
// part of the result.
TEST_F(ConstructionTest, OutlineGridIsSerpentine) {
  Item(7, 3, kWinPointGrid);
  Item(13, 3, kWinPointGrid);
  Item(3, 1, kWinPointGrid);
  Item(17, 1, kWinPointGrid);
  Item(34, 1, kWinPointGrid);
  CreatePointGrid();
  ASSERT_EQ(Points(), 8);
  const double want[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_DOUBLE_EQ(PointAt(i + 1).x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(PointAt(i + 1).y, want[i][1]) << i;
  }
  EXPECT_EQ(gUndoPushes, 1);
}

// A count of zero in one direction leaves no grid, so there is an alert and no point.
TEST_F(ConstructionTest, EmptyGridAlerts) {
  Item(7, 0, kWinPointGrid);
  Item(13, 3, kWinPointGrid);
  CreatePointGrid();
  EXPECT_EQ(Points(), 0);
  EXPECT_EQ(Alerts().size(), 1u);
}

// Four points are 360 / 4 = 90 degrees apart, starting at 30: 120, 210 and 300 follow
// counter-clockwise, or -60, -150 and -240 clockwise. Both passes cover the same four places, yet
// the second still adds four points, so coinciding points are not merged here.
TEST_F(ConstructionTest, BoltCircleStepsFromTheStartAngle) {
  for (bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise);
    const int first = Points() + 1;
    Item(7, 4, kWinBoltCircle);
    Item(5, 2, kWinBoltCircle);
    Item(23, 30, kWinBoltCircle);
    Item(22, 1, kWinBoltCircle);
    Item(2, clockwise ? 1 : 0, kWinBoltCircle);
    CreateBoltCircle();
    ASSERT_EQ(Points(), first + 3);
    for (int i = 0; i < 4; ++i) {
      const TPt3d want = PointOnCircleAt({0, 0, 0}, 30 + (clockwise ? -90 : 90) * i, 2);
      EXPECT_NEAR(Dist(PointAt(first + i), want), 0, 1e-12);
    }
  }
}

// Distance 2 at 90 degrees from (1, 1) gives (1, 3). The record also keeps the base point and the
// angle, not just the resulting coordinates.
TEST_F(ConstructionTest, PolarPointKeepsItsAngleAndDistance) {
  const GeoRef base = Point(1, 1);
  SetPaletteState(1);
  Entity(5, base);
  Item(7, 2);
  Item(9, 90);
  DoConstruction();
  const trPoint p = [&] {
    trPoint r;
    GetPointRecord(2, false, r);
    return r;
  }();
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  EXPECT_EQ(int(p.kind), 1);
  EXPECT_EQ(p.ref1, base);
  EXPECT_DOUBLE_EQ(PointAngleOf(p), 90);
}

// ---- Lines and circles ----

TEST_F(ConstructionTest, TangentFromAPointInsideTheCircleReports) {
  // The sheet passes the circle first and the point second, while the palette has the point in
  // item 5 and the circle in item 7. Both routes must end in the same report.
  const GeoRef p = Point(0.5, 0), c = Circle(0, 0, 2);
  SetSheetLinkMode(true);
  sheet_.input.ref1 = c;
  sheet_.input.ref2 = p;
  ConstructTangentFromPoint(0);
  EXPECT_TRUE(sheet_.Reported(kSheetNoTangentLine));
  SetSheetLinkMode(false);
  // Cleared so that the palette run has to produce its own report and cannot pass on the earlier
  // one.
  sheet_.results.clear();
  SetPaletteState(17);
  Entity(5, p);
  Entity(7, c);
  const int before = Lines();
  DoConstruction();
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(sheet_.Reported(kSheetNoTangentLine));
}

TEST_F(ConstructionTest, VerticalAxisLineRunsDownTheStock) {
  // The line takes its extent from the stock box: x = 1.5 and z = 0.25 come from the items, y runs
  // from the box's 3 down to -3. Without stock there is no length to give it.
  SetPaletteState(14);
  Item(7, 1.5);
  Item(11, 0.25);
  Item(22, 1);
  DoConstruction();
  EXPECT_EQ(Lines(), 0);  // no stock box: nothing
  gHaveStock = true;
  gStockBox.max = {4, 3, 1};
  gStockBox.min = {-4, -3, 0};
  DoConstruction();
  ASSERT_EQ(Lines(), 1);
  const trLine l = LineRec(1);
  EXPECT_DOUBLE_EQ(l.start[1], 3);
  EXPECT_DOUBLE_EQ(l.end[1], -3);
  EXPECT_DOUBLE_EQ(l.start[0], 1.5);
  EXPECT_DOUBLE_EQ(l.start[2], 0.25);
  // The stored angle is 90 although the ends run downwards, so direction must not be derived from
  // the ends of such a line.
  EXPECT_DOUBLE_EQ(l.angle, 90);
  EXPECT_EQ(int(l.kind), 14);
  // This reference slot carries a number instead of an entity, the coordinate the line was placed
  // at, and must be read with DoubleInGeoRef.
  EXPECT_DOUBLE_EQ(DoubleInGeoRef(l.cref[3]), 1.5);
  // In link mode the ends follow the stored direction.
  SetSheetLinkMode(true);
  sheet_.input.value = 1.5;
  sheet_.input.flag = 1;
  sheet_.z = 2;
  ConstructAxisLine();
  ASSERT_EQ(Lines(), 2);
  const trLine s = LineRec(2);
  EXPECT_DOUBLE_EQ(s.start[1], -3);
  EXPECT_DOUBLE_EQ(s.end[1], 3);
  EXPECT_DOUBLE_EQ(s.start[2], 2);
  EXPECT_EQ(int(s.sheet), 0);
}

TEST_F(ConstructionTest, LineAtAngleAndThroughTwoPoints) {
  const GeoRef a = Point(1, 1), b = Point(4, 5);
  SetPaletteState(10);
  Entity(5, a);
  Item(7, 30);
  DoConstruction();
  ASSERT_EQ(Lines(), 1);
  trLine l = LineRec(1);
  EXPECT_NEAR(std::hypot(l.end[0] - 1, l.end[1] - 1), 5, 1e-12);
  EXPECT_EQ(l.cref[2], a);
  EXPECT_DOUBLE_EQ(DoubleInGeoRef(l.cref[3]), 30);
  SetPaletteState(16);
  // Item 5 still holds the first point from the previous construction.
  Entity(7, b);
  DoConstruction();
  ASSERT_EQ(Lines(), 2);
  l = LineRec(2);
  EXPECT_DOUBLE_EQ(l.end[0], 4);
  EXPECT_EQ(int(l.kind), 16);
  EXPECT_EQ(l.cref[3], b);
}

// The first click makes only a point, the next two make a point and a line each, and the fourth,
// back at the start, makes only a line. That gives three points and three lines, the last joined
// to point 1 instead of a duplicate.
TEST_F(ConstructionTest, CursorChainClosesOnItsFirstPoint) {
  SetPaletteState(15);
  const double clicks[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 0}};
  for (const auto& c : clicks) {
    Item(19, c[0]);
    Item(20, c[1]);
    ConstructCursorChain(false);
  }
  EXPECT_FALSE(CursorChainActive());
  EXPECT_EQ(Points(), 3);
  ASSERT_EQ(Lines(), 3);
  const trLine closing = LineRec(3);
  EXPECT_EQ(int(closing.joined), 1);
  EXPECT_EQ(closing.join2, MakeGeoRef(1, kGeoPoint));
}

TEST_F(ConstructionTest, CircleByCentreAndRadius) {
  const GeoRef p1 = Point(0, 0), p2 = Point(5, 0), p3 = Point(0, 5);
  SetPaletteState(20);
  Entity(5, p1);
  // Below the coordinate accuracy a radius counts as none, so no circle is made.
  Item(7, xAccuracy / 2);
  DoConstruction();
  EXPECT_EQ(Circles(), 0);
  Item(7, 1);
  // Selected points are used as a batch: three circles in selection order under one undo step.
  // Item 5 still holds the first point, but it does not add a fourth circle.
  for (const GeoRef& p : {p1, p2, p3}) GetGeoSelectList().Add(p, false);
  gUndoPushes = 0;
  DoConstruction();
  EXPECT_EQ(Circles(), 3);
  EXPECT_EQ(gUndoPushes, 1);
  EXPECT_EQ(CircleRec(2).cref[3], p2);
}

// Points 2 apart need a radius of at least 1. With 0.99 the reach is 1.98, short by 0.02 and far
// outside the 0.00005 tolerance, so not even a candidate is left behind.
TEST_F(ConstructionTest, RadiusTooSmallForTwoPointsGivesNothing) {
  const GeoRef a = Point(0, 0), b = Point(2, 0);
  SetPaletteState(24);
  Entity(5, a);
  Entity(7, b);
  Item(9, 0.99);
  DoConstruction();
  EXPECT_EQ(Circles(), 0);
  EXPECT_EQ(int(ScratchTables().circleCount), 0);
}

TEST_F(ConstructionTest, ThreeEntityCircleThroughPoints) {
  const GeoRef a = Point(2, 0), b = Point(0, 2), c = Point(-2, 0);
  SetPaletteState(22);
  Entity(5, a);
  Entity(7, b);
  Entity(9, c);
  DoConstruction();
  ASSERT_EQ(Circles(), 1);
  EXPECT_NEAR(CircleRec(1).radius, 2, 1e-9);
  EXPECT_EQ(Points(), 4);  // and its centre
  EXPECT_NEAR(Dist(PointAt(4), {0, 0, 0}), 0, 1e-9);
}

TEST_F(ConstructionTest, TwoLinesFilletInLinkModeUsesTheSheetFillet) {
  // The lines form a corner at the origin, and the centre (-1, 1) lies one unit from each, inside
  // the corner. Its height comes from the sheet, not from the lines.
  const GeoRef a = Line3(-4, 0, 0, 0, 0, 0), b = Line3(0, 0, 0, 0, 4, 0);
  SetSheetLinkMode(true);
  sheet_.input.ref1 = a;
  sheet_.input.ref2 = b;
  sheet_.z = 0.5;
  SetPaletteState(27);
  ConstructCircleTwoLines(1);
  ASSERT_EQ(Circles(), 1);
  const trCircle c = CircleRec(1);
  // The spreadsheet's sweep wraps with a turn a hair below 2 pi: 1e-7 is its precision.
  EXPECT_NEAR(c.centre[0], -1, 1e-6);
  EXPECT_NEAR(c.centre[1], 1, 1e-6);
  EXPECT_NEAR(c.centre[2], 0.5, 1e-12);
  EXPECT_EQ(sheet_.advanced, 1);
}

TEST_F(ConstructionTest, SheetLineCircleHandsOverTheFirst) {
  // Below the line, touching the circle from outside it: one candidate in mode 1.
  const GeoRef l = Line3(-5, 0, 0, 5, 0, 0), c = Circle(0, -3, 1);
  SetSheetLinkMode(true);
  sheet_.input.ref1 = l;
  sheet_.input.ref2 = c;
  SetPaletteState(28);
  SheetCircleLineCircle(2);
  // The count includes the input circle, so 2 means one was added.
  EXPECT_EQ(Circles(), 2);
  EXPECT_EQ(sheet_.advanced, 1);
  sheet_.results.clear();
  // The gap between the line and this circle is 29, too wide for the radius in use to bridge.
  const GeoRef far = Circle(0, 30, 1);
  sheet_.input.ref2 = far;
  SheetCircleLineCircle(1);
  EXPECT_TRUE(sheet_.Reported(kSheetNoTangentCircle));
}

// Every palette state runs headless through the dispatch, in and out of link mode.
TEST_F(ConstructionTest, EveryStateRunsThroughTheDispatch) {
  gHaveStock = true;
  gStockBox.max = {4, 3, 1};
  gStockBox.min = {-4, -3, 0};
  for (bool link : {false, true}) {
    for (int32_t state = 0; state <= 40; ++state) {
      SCOPED_TRACE(testing::Message() << "state " << state << " link " << link);
      const GeoRef p = Point(0.3, 0.2), q = Point(3, 1);
      const GeoRef l1 = Line(-3, -1, 3, -1), l2 = Line(-2, -3, -2, 3);
      const GeoRef c1 = Circle(1, 1, 0.5), c2 = Circle(3, 2, 0.7);
      GeoRef first = p, second = q;
      // Later assignments override earlier ones, so their order matters. State 11 gets a line here
      // and then a circle, and state 13 gets a line that the last test replaces with a point.
      if ((state >= 10 && state <= 13) || state == 27 || state == 4) first = l1;
      if (state == 11 || state == 18 || state == 29 || state == 6 || state == 2) first = c1;
      if (state == 28 || state == 5) first = l1;
      if (state == 4 || state == 27 || state == 13) second = l2;
      if (state == 17 || state == 18 || state == 26 || state == 28 || state == 29 || state == 5 ||
          state == 6)
        second = c2;
      if (state == 25) second = l1;
      if (state == 13) first = p;
      Entity(5, first);
      Entity(7, second);
      Entity(9, c2);
      // Id 9 is the radius in state 24 but the third entity in state 22, which is why both an
      // entity and a number are set for it.
      Item(9, state == 22 || state == 23 ? 0 : 0.4);
      Item(19, 0.5);
      Item(20, 0.5);
      SetSheetLinkMode(link);
      sheet_.input = SheetInput{};
      sheet_.input.ref1 = first;
      sheet_.input.ref2 = second;
      sheet_.input.value = 0.4;
      SetPaletteState(state);
      // Counted after the inputs are made, so that only what the construction adds shows up in the
      // difference.
      const int before = Points() + Lines() + Circles();
      DoConstruction();
      const int made = Points() + Lines() + Circles() - before;
      const bool picking = GetPaletteState() == kPalettePicking;
      // States without a construction change nothing and offer nothing.
      const bool idle = (state >= 7 && state <= 9) || state == 19 || (state >= 30 && state <= 35) ||
                        state == 40;
      if (idle) {
        EXPECT_EQ(made, 0);
        EXPECT_EQ(picking, state == kPalettePicking);
      }
      // Outside link mode candidates wait for the pick; in it a single one is handed over through
      // the target selection, which leaves the palette picking until the spreadsheet moves on.
      if (picking && !link && state != kPalettePicking) EXPECT_EQ(made, 0);
      // Candidates left over from one state would otherwise still be waiting when the next one
      // starts.
      if (picking) HandlePickPaletteItem(kPickDiscard);
      SetSheetLinkMode(false);
      ClearScratchTables();
      EXPECT_TRUE(IsValidGeo(p));
    }
  }
  ConstructCursorChain(true);
}

}  // namespace
}  // namespace constest
