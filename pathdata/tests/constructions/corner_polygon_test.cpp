/*
 * Exercises corner chamfers and fillets, polygons and rectangles on real entities in a test
 * document. RightCorner supplies the joined corner that the chamfer and fillet tests cut, and the
 * results are checked both as coordinates and as joins. Link mode matters twice: failures are then
 * reported to the sheet, and a filleted corner point survives. The last test sends a mixed drawing
 * through save and reopen and compares its joins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/constructions/solution_list.h"
#include "pathdata/constructions/corner_constructions.h"
#include "pathdata/constructions/polygon_constructions.h"
#include "pathdata/tests/constructions/construction_fixture.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace constest {
namespace {

// Measured in the plane; z is ignored.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class CornerTest : public ConstructionTest {
 protected:
  // Two lines of the given lengths meeting at the origin at a right angle, joined there.
  GeoRef RightCorner(double len1 = 3, double len2 = 3) {
    // The first line ends at the corner and the second starts there, so the corner is end 2 of a_
    // and end 1 of b_.
    a_ = Line3(len1, 0, 0, 0, 0, 0);
    b_ = Line3(0, 0, 0, 0, len2, 0);
    // Far ends joined too: a line is joined only with points at both ends.
    JoinEntityToPoint(Point(len1, 0), a_, false);
    JoinEntityToPoint(Point(0, len2), b_, false);
    const GeoRef corner = Point(0, 0);
    EXPECT_TRUE(JoinEntitiesAtPoint(a_, b_, corner, false));
    return corner;
  }
  TPt3d LineStart(const GeoRef& l) {
    const trLine r = LineRec(l.slot);
    return {r.start[0], r.start[1], r.start[2]};
  }
  double LineLength(int32_t slot) {
    const trLine r = LineRec(slot);
    return std::hypot(r.end[0] - r.start[0], r.end[1] - r.start[1]);
  }
  GeoRef a_, b_;
};

TEST_F(CornerTest, ChamferKinds) {
  struct Case {
    int32_t kind;
    double x, d, length;
  };
  // The value x = 1 is read differently by each kind. Kind 1 takes it as the distance along both
  // lines, so the chamfer is sqrt(2) long. Kind 2 takes it as the distance from the corner to the
  // chamfer, giving sqrt(2) along the lines and length 2. Kind 3 takes it as the chamfer's own
  // length, giving 1 / (2 * sin 45), about 0.707, along the lines.
  const Case cases[] = {
      {1, 1, 1, std::sqrt(2.0)},
      {2, 1, std::sqrt(2.0), 2},
      {3, 1, 1 / (2 * std::sin(45 * rad_con)), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    const GeoRef corner = RightCorner();
    // Counted after the corner is built, because each pass adds two more lines to the same
    // document.
    const int lines = Lines();
    ChamferCorner(k.kind, corner, k.x, false);
    ASSERT_EQ(Lines(), lines + 1);
    // No line has been deleted, so the live count is also the slot of the newest line.
    const trLine ch = LineRec(Lines());
    EXPECT_EQ(int(ch.kind), 19);
    EXPECT_EQ(int(ch.joined), 1);
    EXPECT_NEAR(LineLength(Lines()), k.length, 1e-9);
    EXPECT_NEAR(Dist({ch.start[0], ch.start[1], 0}, {0, 0, 0}), k.d, 1e-9);
    EXPECT_FALSE(IsValidGeo(corner));  // deleted outside link mode
    // The entities now end at the chamfer points.
    const GeoRef c = ch.join1;
    // Either end of the first line is accepted; what matters is that it now shares the chamfer's
    // first point.
    EXPECT_TRUE(GetGeoConnect(a_, 2) == c || GetGeoConnect(a_, 1) == c);
  }
}

TEST_F(CornerTest, ChamferPointAtAnEndMakesNothing) {
  const GeoRef corner = RightCorner(1, 3);
  const int lines = Lines();
  // The first line is 1 long, so a chamfer point 1 from the corner falls exactly on its far end.
  // Nothing is made, and the corner stays as it was.
  ChamferCorner(1, corner, 1, false);
  EXPECT_EQ(Lines(), lines);
  EXPECT_TRUE(IsValidGeo(corner));
  // Beyond the end: outside, reported.
  SetSheetLinkMode(true);
  ChamferCorner(1, corner, 2, false);
  EXPECT_TRUE(sheet_.Reported(kSheetChamferOutside));
  EXPECT_EQ(Lines(), lines);
}

TEST_F(CornerTest, FilletRoundsARightAngle) {
  const GeoRef corner = RightCorner();
  ASSERT_TRUE(FilletCorner(corner, 1, false));
  ASSERT_EQ(Circles(), 1);
  const trCircle arc = CircleRec(1);
  EXPECT_EQ(int(arc.kind), 35);
  EXPECT_EQ(int(arc.joined), 1);
  EXPECT_NEAR(arc.centre[0], 1, 1e-9);
  EXPECT_NEAR(arc.centre[1], 1, 1e-9);
  // Quarter arc from the point on the first line to the point on the second.
  EXPECT_NEAR(arc.start[0], 1, 1e-9);
  EXPECT_NEAR(arc.start[1], 0, 1e-9);
  EXPECT_NEAR(arc.end[1], 1, 1e-9);
  trCircleGeo g;
  g.start = {arc.start[0], arc.start[1], 0};
  g.end = {arc.end[0], arc.end[1], 0};
  g.centre = {arc.centre[0], arc.centre[1], 0};
  g.radius = 1;
  g.direction = int32_t(arc.dir);
  // The sweep depends on the stored direction: the wrong one would give 270 degrees between the
  // same two points.
  EXPECT_NEAR(ArcSweepDeg(g), 90, 1e-9);
  EXPECT_FALSE(IsValidGeo(corner));
  // End 2 of the first line was at the corner and must now be joined to the point where the arc
  // starts.
  EXPECT_EQ(GetGeoConnect(a_, 2), arc.join1);
}

TEST_F(CornerTest, FilletTooLargeReportsAndChangesNothing) {
  const GeoRef corner = RightCorner(1, 1);
  SetSheetLinkMode(true);
  // Radius 5 would need 5 units along each line and both are only 1 long.
  EXPECT_FALSE(FilletCorner(corner, 5, false));
  EXPECT_TRUE(sheet_.Reported(kSheetNoFilletFits));
  EXPECT_EQ(Circles(), 0);
  EXPECT_TRUE(IsValidGeo(corner));
}

TEST_F(CornerTest, FilletInLinkModeKeepsTheCorner) {
  const GeoRef corner = RightCorner();
  SetSheetLinkMode(true);
  ASSERT_TRUE(FilletCorner(corner, 0.5, false));
  EXPECT_TRUE(IsValidGeo(corner));
  trPoint p;
  GetPointRecord(corner.slot, false, p);
  // The point is kept but detached: both lines have moved on to the arc's ends.
  EXPECT_EQ(int(p.joined), 0);
}

TEST_F(CornerTest, SquarePolygon) {
  for (bool toSides : {false, true}) {
    SCOPED_TRACE(toSides);
    // The second pass adds to the same document, so slots are taken relative to what is already
    // there.
    const int first = Points() + 1, firstLine = Lines() + 1;
    ASSERT_TRUE(MakePolygon(toSides, 4, 1, {0, 0, 0}, false, 0));
    // The size of 1 reaches either to the corners or to the middles of the sides. In the second
    // case the corners lie at 1 / cos 45, about 1.414, and the sides are 2 long instead of 1.414.
    const double r = toSides ? 1 / std::cos(45 * rad_con) : 1;
    const double angles[4] = {135, 225, 315, 45};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(Dist(PointAt(first + i), PointOnCircleAt({0, 0, 0}, angles[i], r)), 0, 1e-12);
      EXPECT_NEAR(LineLength(firstLine + i), toSides ? 2 : std::sqrt(2.0), 1e-12);
      const trLine side = LineRec(firstLine + i);
      EXPECT_EQ(int(side.kind), 10);
      // Each side refers to the corner of the same index, and the next reference slot carries its
      // angle packed as a double.
      EXPECT_EQ(side.cref[2], MakeGeoRef(first + i, kGeoPoint));
      EXPECT_NEAR(DoubleInGeoRef(side.cref[3]), side.angle, 1e-12);
    }
  }
  // Two sides enclose nothing, so the call fails with an alert.
  EXPECT_FALSE(MakePolygon(false, 2, 1, {0, 0, 0}, false, 0));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back(), "Need at least 3 sides for polygon");
}

TEST_F(CornerTest, RectangleByAnchor) {
  SetRectanglePlacement({0});
  // PlaceByAnchor returns the centre. Anchor 0 makes the given point the top left corner, so a 4
  // by 2 rectangle placed at the origin has its centre at (2, -1).
  const TPt3d c = PlaceByAnchor({0, 0, 0}, 4, 2);
  ASSERT_TRUE(MakeRectangle(c, 4, 2, false, 0));
  const TPt3d want[4] = {{0, -2, 0}, {4, -2, 0}, {4, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Dist(PointAt(i + 1), want[i]), 0, 1e-12);
  // Anchor 8 is the bottom right corner, which moves the centre to (-2, 1); anchor 4 is the centre
  // itself.
  SetRectanglePlacement({8});
  EXPECT_NEAR(Dist(PlaceByAnchor({0, 0, 0}, 4, 2), {-2, 1, 0}), 0, 1e-12);
  SetRectanglePlacement({4});
  EXPECT_NEAR(Dist(PlaceByAnchor({1, 1, 0}, 4, 2), {1, 1, 0}), 0, 1e-12);
  // The placement is shared state, so it is put back for later tests.
  SetRectanglePlacement({0});
}

TEST_F(CornerTest, RoundingTooLargeLeavesCornersSharp) {
  // A radius of 5 cannot fit a 2 by 1 rectangle, yet the call succeeds: only the rounding is
  // dropped.
  ASSERT_TRUE(MakeRectangle({0, 0, 0}, 2, 1, true, 5));
  EXPECT_EQ(Circles(), 0);
  EXPECT_EQ(Points(), 4);
}

// A rounded polygon and a chamfered rectangle are written with the part and read back with their
// joins.
TEST_F(CornerTest, RoundedPolygonAndChamferedRectangleSurviveSaveAndReopen) {
  ASSERT_TRUE(MakePolygon(false, 5, 3, {0, 0, 0}, true, 0.5));
  ASSERT_EQ(Circles(), 5);
  ASSERT_TRUE(MakeRectangle({20, 0, 0}, 6, 4, false, 0));
  // Chamfer the rectangle's four corners (points 16 to 19 after the polygon's fillet points).
  std::vector<GeoRef> corners;
  for (int32_t s = 1; s <= GetPointCount(false); ++s) {
    trPoint p;
    // The rectangle spans x from 17 to 23 and the polygon stays within 3 of the origin, so x > 10
    // tells them apart. The corners are gathered first because chamfering adds and deletes points.
    if (GetPointRecord(s, false, p) && p.status == 0 && p.x > 10) corners.push_back(MakeGeoRef(s, kGeoPoint));
  }
  ASSERT_EQ(corners.size(), 4u);
  for (const GeoRef& c : corners) ChamferCorner(1, c, 0.5, false);
  const int points = Points(), lines = Lines(), circles = Circles();
  // Five polygon sides, four rectangle sides and four chamfers.
  ASSERT_EQ(lines, 5 + 4 + 4);

  // Joins are listed in slot order, lines before circles, so equality also requires the slots to
  // keep their order through the file.
  auto snapshot = [&] {
    std::vector<std::pair<GeoRef, GeoRef>> joins;
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      trLine l;
      if (GetLineRecord(s, false, l) && l.status == 0) joins.push_back({l.join1, l.join2});
    }
    for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
      trCircle c;
      if (GetCircleRecord(s, false, c) && c.status == 0) joins.push_back({c.join1, c.join2});
    }
    return joins;
  };
  const auto before = snapshot();
  for (const auto& j : before) {
    EXPECT_EQ(j.first.type, int32_t(kGeoPoint));
    EXPECT_EQ(j.second.type, int32_t(kGeoPoint));
  }
  ASSERT_TRUE(SaveWorkgroups());
  // The order counts: the saved data is flushed, the table in memory is released and the file
  // closed before it is opened again, so the checks below see only what was read from the file.
  const int16_t doc = refnums.docRefNum;
  UpdateResFile(doc);
  ReleaseWGTable();
  CloseResFile(doc);
  refnums.docRefNum = openresfile((dir_ + "/part.kvx").c_str(), fsRdWrPerm);
  ASSERT_GT(refnums.docRefNum, 0);
  ASSERT_TRUE(LoadWorkgroupTable());
  // The counting helpers work on wg_, so it is taken anew from the loaded table.
  wg_ = GetCurWG();
  EXPECT_EQ(Points(), points);
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(Circles(), circles);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace constest
