// The row solver's shared state and its geometric routines over a part's workgroup: the recent-
// entity rings, the solve status, the sheet as the constructions' link, the rows given entities,
// and intersections, feet, radii and arc ends checked against coordinates worked out by hand.
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/palette_constructions.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace sheettest;

TPt3d Pos(const GeoRef& p) {
  trPoint rec{};
  EXPECT_TRUE(GetPointRecord(p.slot, false, rec));
  return {rec.x, rec.y, rec.z};
}

class RowSolver : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    SetSheetLinkMode(false);
    ResetSolverState();
    ResetRecentRings();
    SetSpreadZ(0);
    InstallSpreadSheetLink();
  }
  void TearDown() override {
    SetSheetLink(nullptr);
    SetSheetPickContinuation(nullptr);
    SetSheetLinkMode(false);
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  GeoRef Point(double x, double y) { return MakeGeoRef(geotest::NewTestPoint(wg_, x, y), kGeoPoint); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  GeoRef Circle(double cx, double cy, double r, uint32_t dir) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.radius = r;
    c.start[0] = c.end[0] = cx + r;
    c.start[1] = c.end[1] = cy;
    c.dir = dir;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  int16_t wg_ = 0;
};

void ExpectAt(const GeoRef& p, double x, double y) {
  ASSERT_EQ(p.type, kGeoPoint);
  ASSERT_TRUE(IsValidGeo(p));
  const TPt3d q = Pos(p);
  EXPECT_NEAR(q.x, x, 1e-9);
  EXPECT_NEAR(q.y, y, 1e-9);
}

// ---- Rings and status ----------------------------------------------------------------------------

TEST_F(RowSolver, RingsRotateAndReadBackwardsModuloThree) {
  const GeoRef a{4, kGeoCircle}, b{5, kGeoCircle}, c{6, kGeoCircle}, d{7, kGeoCircle};
  PushRecentCircle(a);
  PushRecentCircle(b);
  PushRecentCircle(c);
  const int16_t head = int16_t(GetRecentHead(kGeoCircle));
  EXPECT_EQ(RecentCircle(head), c);
  EXPECT_EQ(RecentCircle(int16_t(head - 1)), b);
  EXPECT_EQ(RecentCircle(int16_t(head - 2)), a);
  EXPECT_EQ(RecentCircle(int16_t(head - 3)), RecentCircle(head));
  // Negative indexes: -1 slot 2, -2 slot 1, -3 slot 0, -4 slot 2.
  EXPECT_EQ(RecentCircle(-1), RecentCircle(2));
  EXPECT_EQ(RecentCircle(-2), RecentCircle(1));
  EXPECT_EQ(RecentCircle(-3), RecentCircle(0));
  EXPECT_EQ(RecentCircle(-4), RecentCircle(2));
  PushRecentCircle(d);
  for (int16_t i = 0; i < 3; ++i) EXPECT_NE(RecentCircle(i), a) << i;
  // Popping goes back a slot without clearing it; below 0 the head wraps to 2.
  SetRecentHead(0, kGeoCircle);
  PopRecentCircle();
  EXPECT_EQ(GetRecentHead(kGeoCircle), 2);
  // The rings are separate, and a type without a ring has no head.
  const uint16_t pointHead = GetRecentHead(kGeoPoint);
  const GeoRef point = RecentPoint(int16_t(pointHead));
  PushRecentLine(MakeGeoRef(9, kGeoLine));
  EXPECT_EQ(RecentLine(int16_t(GetRecentHead(kGeoLine))), MakeGeoRef(9, kGeoLine));
  EXPECT_EQ(GetRecentHead(kGeoPoint), pointHead);
  EXPECT_EQ(RecentPoint(int16_t(pointHead)), point);
  EXPECT_EQ(GetRecentHead(5), 0xFFFF);
  SetRecentHead(1, 5);
  ResetRecentRings();
  for (int32_t t = 0; t < 3; ++t) EXPECT_EQ(GetRecentHead(t), 0) << t;
}

TEST_F(RowSolver, ReservedRingSlotNamesTheNextEntityMade) {
  ReserveRecent(kGeoPoint);
  ReserveRecent(kGeoCircle);
  const GeoRef p = Point(1, 2);
  const GeoRef c = Circle(0, 0, 1, 1);
  EXPECT_EQ(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), p);
  EXPECT_EQ(RecentCircle(int16_t(GetRecentHead(kGeoCircle))), c);
  const uint16_t lineHead = GetRecentHead(kGeoLine);
  ReserveRecent(7);
  EXPECT_EQ(GetRecentHead(kGeoLine), lineHead);
}

TEST_F(RowSolver, StatusLatchKeepsFailuresAgainstCounts) {
  struct Case {
    int32_t before, code, after;
  } cases[] = {{-3200, 2, -3200}, {-3200, 0, 0}, {0, -3, -3}, {-3195, -3199, -3199}, {0, 5, 0}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    LatchSolveStatus(c.before);
    EXPECT_EQ(LatchSolveStatus(c.code), c.after) << c.before << " " << c.code;
    EXPECT_EQ(HasSolveStatus(), c.after != 0);
  }
  SetSolveStatusRow(4);
  SetSolveStatusRow(-1);
  EXPECT_EQ(GetSolveStatusRow(), 4);
  EXPECT_EQ(GetSolvingRow(), -1);
}

// ---- The sheet as the constructions' link -------------------------------------------------------

TEST_F(RowSolver, ConstructionsReadTheSheetAndReportToIt) {
  SetSheetLinkMode(true);
  SpreadInput().x = 3.5;
  SpreadInput().y = -2;
  SpreadInput().z = 0.25;
  const GeoRef made = ConstructPointXYZ();
  const TPt3d p = Pos(made);
  EXPECT_EQ(p.x, 3.5);
  EXPECT_EQ(p.y, -2);
  EXPECT_EQ(p.z, 0.25);
  SetSheetZ(1.5);
  EXPECT_EQ(GetSpreadZ(), 1.5);
  EXPECT_EQ(GetSheetZ(), 1.5);
  // A count of two results is a count, a failure code a failure.
  ReportSheetCount(2);
  EXPECT_EQ(GetSolveStatus(), 0);
  EXPECT_EQ(GetSolutionCount(), 2);
  ReportSheetCount(kSheetNoIntersection);
  EXPECT_EQ(GetSolveStatus(), kSheetNoIntersection);
  static int continued = 0;
  continued = 0;
  AdvanceSheetRow();
  EXPECT_EQ(continued, 0);
  SetSheetPickContinuation([] { ++continued; });
  AdvanceSheetRow();
  EXPECT_EQ(continued, 1);
}

TEST_F(RowSolver, TheConstructionsFindTheAnchorBeforeTheRowBeingSolved) {
  // Row 0 a start point, row 1 a fillet, rows 2 and 3 lines waiting for their neighbours, row 4
  // a fixed line, then the input row.
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
  Row(1, eSprFillet, {nullptr, nullptr, "1", nullptr, nullptr, nullptr});
  Row(2, eSprLine, {nullptr, nullptr, "90", nullptr, nullptr, nullptr});
  Row(3, eSprLine, {nullptr, nullptr, "0", nullptr, nullptr, nullptr});
  Row(4, eSprLine, {"4", "4", nullptr, nullptr, nullptr, nullptr});
  Rows(6);
  const int32_t exits[] = {ePt_RS, ePt_RS, eInitLA_RS, eInitLA_RS, eLn_RS};
  for (int16_t r = 0; r < 5; ++r) SetSpreadRowExitState(r, exits[r]);
  // Nothing is being solved: no anchor, and the link says so to the constructions.
  EXPECT_EQ(AnchorBeforeSolvingRow(), -1);
  EXPECT_EQ(GetSheetAnchorRow(), -1);
  const struct {
    int16_t solving, anchor;
  } cases[] = {{0, -1}, {1, 0}, {3, 0}, {2, 0}, {5, 4}};
  for (const auto& c : cases) {
    SetSolvingRow(c.solving);
    EXPECT_EQ(AnchorBeforeSolvingRow(), c.anchor) << "solving row " << c.solving;
    EXPECT_EQ(GetSheetAnchorRow(), c.anchor) << "solving row " << c.solving;
  }
  // Without the sheet's link the constructions see none.
  SetSheetLink(nullptr);
  EXPECT_EQ(GetSheetAnchorRow(), -1);
}

TEST_F(RowSolver, RowEntityLabelReadsBackAndTiesTheRow) {
  Row(0, eSprLine, {"1", "2", nullptr, nullptr, nullptr, nullptr});
  Row(1, eSprLine, {"4", "2", nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(GetSpreadRowEntity(1), kNoGeoRef);
  const GeoRef line = Line(1, 2, 4, 2);
  SetSpreadRowEntity(line, 1);
  EXPECT_EQ(Text(1, 0), "L" + std::to_string(line.slot));
  EXPECT_EQ(GetSpreadRowEntity(1), line);
  EXPECT_EQ(GetSpreadRowFeatRef(1), line);
  const GeoRef circle = Circle(0, 0, 2, 1);
  SetSpreadRowEntity(circle, 0);
  EXPECT_EQ(Text(0, 0), "C" + std::to_string(circle.slot));
  EXPECT_EQ(GetSpreadRowEntity(0), circle);
  SetSpreadRowEntity(line, 7);  // no such row
  EXPECT_EQ(GetSpreadRowCount(), 2);
}

TEST_F(RowSolver, PrevSolidRowSkipsCornerRows) {
  Row(0, eSprLine, {});
  Row(1, eSprCCWArc, {});
  Row(2, eSprCham, {});
  Row(3, eSprFillet, {});
  Row(4, eSprLine, {});
  EXPECT_EQ(PrevSolidRow(4), 1);
  EXPECT_EQ(PrevSolidRow(2), 1);
  EXPECT_EQ(PrevSolidRow(1), 0);
  EXPECT_TRUE(IsCornerRow(2));
  EXPECT_TRUE(IsCornerRow(3));
  EXPECT_FALSE(IsCornerRow(1));
}

TEST_F(RowSolver, ConstructionAidIsDeletedOnlyWhenItExists) {
  const GeoRef p = Point(1, 1);
  EXPECT_EQ(DeleteConstructionAid(p), 0);
  EXPECT_FALSE(IsValidGeo(p));
  EXPECT_EQ(DeleteConstructionAid(p), 0);
  EXPECT_EQ(DeleteConstructionAid(kNoGeoRef), 0);
}

// ---- Intersections by side ----------------------------------------------------------------------

TEST_F(RowSolver, CircleCircleBySide) {
  // Radius 5 about (0, 0) and (8, 0) cross at (4, 3) and (4, -3); seen from the first centre to the
  // second, (4, 3) is on the left.
  struct Case {
    uint32_t dirA;
    int16_t side, sideAfter;
    double y;
  } cases[] = {
      {1, eLEFT, eLEFT, 3},      {1, eRIGHT, eRIGHT, -3},
      {1, eTANGENT, eRIGHT, -3},  // they do not touch: counter-clockwise takes the right crossing
      {0, eTANGENT, eLEFT, 3},
  };
  for (const Case& c : cases) {
    const GeoRef a = Circle(0, 0, 5, c.dirA), b = Circle(8, 0, 5, 1);
    int16_t side = c.side;
    const GeoRef p = SectCircleCircle(a, b, side);
    ExpectAt(p, 4, c.y);
    EXPECT_EQ(side, c.sideAfter);
    EXPECT_EQ(GetGeoConnect(p, 1), a);
    EXPECT_EQ(GetGeoConnect(p, 2), b);
  }
}

TEST_F(RowSolver, CircleCircleTouchingAndApart) {
  // Radii 2 and 3 with centres 5 apart touch at (2, 0).
  int16_t side = eTANGENT;
  ExpectAt(SectCircleCircle(Circle(0, 0, 2, 1), Circle(5, 0, 3, 1), side), 2, 0);
  EXPECT_EQ(side, eTANGENT);
  // Inside touching: radius 5 about (0, 0) and radius 2 about (3, 0) touch at (5, 0).
  ExpectAt(SectCircleCircle(Circle(0, 0, 5, 1), Circle(3, 0, 2, 1), side), 5, 0);
  ClearSolveStatus();
  side = eLEFT;
  const int32_t points = CountLivePoints(wg_);
  EXPECT_EQ(SectCircleCircle(Circle(0, 0, 1, 1), Circle(10, 0, 1, 1), side), kNoGeoRef);
  EXPECT_LT(GetSolveStatus(), 0);
  EXPECT_EQ(side, eTANGENT);
  EXPECT_EQ(CountLivePoints(wg_), points);
}

TEST_F(RowSolver, LineCircleBySideAndTouching) {
  // y = 3 crosses radius 5 about the origin at (4, 3) and (-4, 3).
  struct Case {
    bool lineFirst;
    double x0, x1;
    int16_t side;
    double x;
  } cases[] = {
      {true, -10, 10, eLEFT, 4}, {true, -10, 10, eRIGHT, -4}, {false, -10, 10, eLEFT, 4},
      {true, 10, -10, eLEFT, -4}, {true, -10, 10, eTANGENT, -4},  // no touch: taken as the right
  };
  for (const Case& c : cases) {
    const GeoRef l = Line(c.x0, 3, c.x1, 3), k = Circle(0, 0, 5, 1);
    int16_t side = c.side;
    const GeoRef p = c.lineFirst ? SectLineCircle(l, k, side) : SectCircleLine(k, l, side);
    ExpectAt(p, c.x, 3);
    EXPECT_EQ(GetGeoConnect(p, 1), c.lineFirst ? l : k);
  }
  // y = 5 touches it at (0, 5): the foot, joined line first from either routine.
  int16_t side = eTANGENT;
  const GeoRef l = Line(-10, 5, 10, 5), k = Circle(0, 0, 5, 0);
  const GeoRef t = SectCircleLine(k, l, side);
  ExpectAt(t, 0, 5);
  EXPECT_EQ(GetGeoConnect(t, 1), l);
  EXPECT_EQ(GetGeoConnect(t, 2), k);
  // y = 7 misses it: no point, the routine's negative count.
  ClearSolveStatus();
  side = eLEFT;
  EXPECT_EQ(SectLineCircle(Line(-10, 7, 10, 7), k, side), kNoGeoRef);
  EXPECT_EQ(GetSolveStatus(), kGeomLineMissesCircle);
}

TEST(RowSolverChord, ChordSideTakesFirstOnTheLeft) {
  const TPt3d a{1, 0, 0}, b{-1, 0, 0};
  EXPECT_EQ(PickChordSide(a, b, eLEFT).x, 1);
  EXPECT_EQ(PickChordSide(a, b, eRIGHT).x, -1);
  EXPECT_EQ(SideOfLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), eLEFT);
  EXPECT_EQ(SideOfLine({0, 0, 0}, {1, 0, 0}, {0, -1, 0}), eRIGHT);
}

// ---- Feet, radii and arc ends ---------------------------------------------------------------------

TEST_F(RowSolver, FootAndRadiusToThePreviousEntity) {
  const TPt3d f = FootOnLine(Line(0, 0, 10, 10), {10, 0, 0});
  EXPECT_NEAR(f.x, 5, 1e-12);
  EXPECT_NEAR(f.y, 5, 1e-12);
  PushRecentPoint(Point(3, 4));
  PushRecentLine(Line(-5, 2, 5, 2));
  PushRecentCircle(Circle(10, 0, 3, 1));
  EXPECT_NEAR(RadiusFromCentre({0, 0, 0}, ePt_RS), 5, 1e-12);
  EXPECT_NEAR(RadiusFromCentre({1, -1, 0}, eLn_RS), 3, 1e-12);
  EXPECT_NEAR(RadiusFromCentre({0, 0, 0}, eCir_RS), 7, 1e-12);
  EXPECT_EQ(RadiusFromCentre({0, 0, 0}, eInit_RS), 0);
}

TEST_F(RowSolver, ArcEndByLengthInTheRowsDirection) {
  SetSheetLinkMode(true);
  const double pi = std::numbers::pi;
  struct Case {
    int32_t type;
    double length, x, y;
  } cases[] = {
      {eSprCCWArc, pi * 2, -2, 0}, {eSprCWArc, pi * 2, -2, 0}, {eSprCCWArc, pi, 0, 2},
      {eSprCWArc, pi, 0, -2},      {eSprCCWArc, pi / 2, std::sqrt(2.0), std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    const std::string len = std::to_string(c.length);
    Row(0, c.type, {nullptr, nullptr, "2", len.c_str(), nullptr, nullptr});
    SetSpreadCurrentRow(0);
    SetSpreadRowState(0, eLn_RS);
    const GeoRef end = ArcEndFromLength(Circle(0, 0, 2, c.type == eSprCCWArc), Point(2, 0), 0);
    const TPt3d q = Pos(end);
    EXPECT_NEAR(q.x, c.x, 1e-5) << c.type << " " << c.length;
    EXPECT_NEAR(q.y, c.y, 1e-5) << c.type << " " << c.length;
    EXPECT_EQ(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), end);
    EXPECT_EQ(GetSpreadRowState(0), ePt_RS);
  }
  // No radius: no end point and the row is told why.
  Row(0, eSprCCWArc, {nullptr, nullptr, " ", "3", nullptr, nullptr});
  SetSpreadRowState(0, eLn_RS);
  ClearSolveStatus();
  const int32_t points = CountLivePoints(wg_);
  EXPECT_EQ(ArcEndFromLength(Circle(0, 0, 2, 1), Point(2, 0), 0), kNoGeoRef);
  EXPECT_EQ(GetSolveStatus(), kSheetNoArcEnd);
  EXPECT_EQ(CountLivePoints(wg_), points + 1);  // only the start point the test made
  EXPECT_EQ(GetSpreadRowState(0), eLn_RS);
}

// ---- Connections ----------------------------------------------------------------------------------

TEST_F(RowSolver, SharedEndsReversalAndShifts) {
  const GeoRef a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1), p = Point(1, 0), q = Point(0, 0);
  SetGeoConnect(a, q, 1);
  SetGeoConnect(a, p, 2);
  SetGeoConnect(b, p, 1);
  EXPECT_EQ(SharedEndPoint(a, b), p);
  EXPECT_EQ(SharedEndPoint(b, a), p);
  EXPECT_EQ(SharedEndPoint(a, Line(5, 5, 6, 6)), kNoGeoRef);
  SwapLineEnds(a);
  EXPECT_EQ(GetGeoConnect(a, 1), p);
  EXPECT_EQ(GetGeoConnect(a, 2), q);

  const GeoRef c = Circle(0, 0, 1, 1);
  SetGeoConnect(c, p, 1);
  SetGeoConnect(c, q, 2);
  EXPECT_EQ(ReverseCircle(c, true), 0u);
  EXPECT_EQ(GetGeoConnect(c, 1), q);
  EXPECT_EQ(GetGeoConnect(c, 2), p);
  EXPECT_EQ(ReverseCircle(c, false), 0u);

  GeoRef out = kNoGeoRef;
  ShiftEntityEnd(b, out, true);  // start p moves to the end slot
  EXPECT_EQ(GetGeoConnect(b, 2), p);
  EXPECT_EQ(GetGeoConnect(b, 1), kNoGeoRef);
  DetachEntityEnd(b, 2);
  EXPECT_EQ(GetGeoConnect(b, 2), kNoGeoRef);
  EXPECT_FALSE(IsValidGeo(p));
}

TEST_F(RowSolver, PointsOnCircles) {
  const GeoRef c = Circle(1, 1, 2, 1);
  EXPECT_TRUE(PointRefOnCircle(c, Point(3, 1)));
  EXPECT_TRUE(PointOnCircle(c, {1, 3 + 4e-5, 0}));
  EXPECT_FALSE(PointOnCircle(c, {1, 3.001, 0}));
  EXPECT_FALSE(PointRefOnCircle(c, kNoGeoRef));
}

}  // namespace

namespace {

using namespace sheettest;

// The centre of an arc on an axis line touching the recent line: at the radius from the line,
// on its left for a counter-clockwise arc and on its right for a clockwise one, seen along the
// line from its start.
TEST_F(RowSolver, CentreOnAxisLineTouchesTheRecentLine) {
  struct Case {
    double x0, y0, x1, y1;
    bool vertical;
    double value, radius;
  } cases[] = {
      {0, 0, 10, 10, false, 5, 1},  {10, 10, 0, 0, false, 5, 1},  {0, 0, 10, 5.7735, false, 2, 0.5},
      {0, 0, 10, 5.7735, true, 4, 1}, {0, 0, -3, 10, true, -1, 2}, {5, 0, -5, -10, true, 1, 0.75},
  };
  for (const Case& c : cases) {
    for (bool ccw : {true, false}) {
      const GeoRef l = Line(c.x0, c.y0, c.x1, c.y1);
      trLine rec{};
      ASSERT_TRUE(GetLineRecord(l.slot, false, rec));
      rec.angle = NormAngle360(std::atan2(c.y1 - c.y0, c.x1 - c.x0) * 180 / std::numbers::pi);
      ASSERT_TRUE(PutLineRecord(l.slot, false, rec));
      PushRecentLine(l);
      const double free = c.vertical ? CentreOnVertical(eLn_RS, c.radius, c.value, ccw)
                                     : CentreOnHorizontal(eLn_RS, c.radius, c.value, ccw);
      const double cx = c.vertical ? c.value : free, cy = c.vertical ? free : c.value;
      const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, len = std::hypot(dx, dy);
      const double cross = (dx * (cy - c.y0) - dy * (cx - c.x0)) / len;  // > 0: left of the line
      EXPECT_NEAR(std::fabs(cross), c.radius, 1e-4) << c.x1 << " " << c.y1 << " " << ccw;
      EXPECT_EQ(cross > 0, ccw) << c.x1 << " " << c.y1;
    }
  }
  // Parallel to the axis line, and any other state: 0.
  PushRecentLine(Line(0, 1, 10, 1));
  EXPECT_EQ(CentreOnHorizontal(eLn_RS, 1, 3, true), 0);
  PushRecentLine(Line(0, 0, 10, 10));
  EXPECT_EQ(CentreOnHorizontal(ePt_RS, 1, 3, true), 0);
}

}  // namespace
