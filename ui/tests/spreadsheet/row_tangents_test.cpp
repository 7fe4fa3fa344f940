// Rows that meet a line or a circle before them, pending fillets, corner rows and the stages that
// follow a pick, solved into a part's geometry through the construction tools and checked against
// coordinates worked out by hand.
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/spreadsheet/row_pick.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solve_tangents.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace sheettest;

int gFakePicks = 0;

class TangentRows : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    GetGeoSelectList().Clear(false);
    ResetSolverState();
    ResetRecentRings();
    SetSpreadZ(0);
    InstallSpreadSheetLink();
    InstallSpreadRowSolver();
    SetSheetLinkMode(true);
    gFakePicks = 0;
  }
  void TearDown() override {
    SetSheetPickContinuation(nullptr);
    SetSheetLink(nullptr);
    SetSheetLinkMode(false);
    SetSpreadWalkerActive(false);
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  // Solves the row as the sheet does when it is finished: the current row is the one after it.
  int16_t Solve(int16_t row, int32_t state, bool link) {
    SetSpreadRowState(row, state);
    Rows(int16_t(row + 2));
    SetSpreadCurrentRow(int16_t(row + 1));
    int32_t fs = featStateNone;
    GetRowFeatureState(&fs, GetSpreadRowType(row), row);
    return SpreadSolveRow(SpreadCellFillCode(row), fs, true, true, link, int16_t(row + 1));
  }
  // Line row 0 through (x, y) at the angle, made from its cells alone (the next row meets a line).
  void LineThrough(int16_t row, double x, double y, const char* angle, int32_t state) {
    Row(row, eSprLine, {nullptr, nullptr, angle, nullptr, std::to_string(x).c_str(), std::to_string(y).c_str()});
    ASSERT_EQ(Solve(row, state, row > 0), 0) << row;
    ASSERT_EQ(GetSpreadRowEntity(row).type, kGeoLine) << row;
  }
  static GeoRef Head(int32_t type) {
    const int16_t h = int16_t(GetRecentHead(type));
    return type == kGeoPoint ? RecentPoint(h) : type == kGeoLine ? RecentLine(h) : RecentCircle(h);
  }
};

TPt3d PointPos(const GeoRef& ref) {
  trPoint p{};
  EXPECT_TRUE(GetPointRecord(ref.slot, false, p)) << ref.slot;
  return {p.x, p.y, p.z};
}

trCircle CircleRec(const GeoRef& ref) {
  trCircle c{};
  EXPECT_EQ(ref.type, kGeoCircle);
  EXPECT_TRUE(GetCircleRecord(ref.slot, false, c)) << ref.slot;
  return c;
}

trLine LineRec(const GeoRef& ref) {
  trLine l{};
  EXPECT_EQ(ref.type, kGeoLine);
  EXPECT_TRUE(GetLineRecord(ref.slot, false, l)) << ref.slot;
  return l;
}

// ---- Arcs meeting the entity before them ----------------------------------------------------------

// The line y = 0 running in +x, then an arc about (3, 1) of radius 2: they cross at x = 3 - sqrt 3
// and x = 3 + sqrt 3. The left side of the line's row takes the crossing farther along the line,
// the right side the nearer one; the arc starts there.
TEST_F(TangentRows, ArcAfterALineStartsWhereItCrossesItOnTheLinesSide) {
  const double r3 = std::sqrt(3.0);
  struct Case {
    int16_t side;
    double x;
  } cases[] = {{eLEFT, 3 + r3}, {eRIGHT, 3 - r3}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    LineThrough(0, 0, 0, "0", eInit_RS);
    const GeoRef line = GetSpreadRowEntity(0);
    SetSpreadRowSectMode(0, c.side);
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "3", "1"}, eLn_RS);
    SetSpreadCellText(1, 0, " ");
    SetSpreadWalkerActive(true);
    EXPECT_EQ(Solve(1, eLn_RS, true), 0) << c.side;
    SetSpreadWalkerActive(false);
    const GeoRef arc = GetSpreadRowEntity(1);
    const trCircle k = CircleRec(arc);
    EXPECT_NEAR(k.centre[0], 3, 1e-9);
    EXPECT_NEAR(k.centre[1], 1, 1e-9);
    EXPECT_NEAR(k.radius, 2, 1e-9);
    const GeoRef shared = SharedEndPoint(line, arc);
    ASSERT_TRUE(IsValidGeo(shared)) << c.side;
    // The arc starts there; the line, which had no start of its own, holds it at its free end.
    EXPECT_EQ(GetGeoConnect(arc, 1), shared);
    const TPt3d p = PointPos(shared);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.side;
    EXPECT_NEAR(p.y, 0, 1e-9) << c.side;
  }
}

// The line y = 0 in +x, then a counter-clockwise arc row of radius 2 to the end point (4, 2): an arc
// of radius 2 touching y = 0 through (4, 2) is about (2, 2) or (6, 2), touching the line at (2, 0)
// or (6, 0). The arc starts there, on the line, and the row ends at (4, 2).
TEST_F(TangentRows, ArcToAnEndPointAfterALineTouchesIt) {
  LineThrough(0, 0, 0, "0", eInit_RS);
  const GeoRef line = GetSpreadRowEntity(0);
  Row(1, eSprCCWArc, {"4", "2", "2", nullptr, nullptr, nullptr}, eLn_RS);
  SetSpreadCellText(1, 0, " ");
  const int32_t circles = CountLiveCircles(GetCurWG());
  EXPECT_EQ(Solve(1, eLn_RS, true), 0);
  const GeoRef arc = GetSpreadRowEntity(1);
  const trCircle k = CircleRec(arc);
  EXPECT_TRUE(std::fabs(k.centre[0] - 2) < 1e-6 || std::fabs(k.centre[0] - 6) < 1e-6) << k.centre[0];
  EXPECT_NEAR(k.centre[1], 2, 1e-6);
  EXPECT_NEAR(k.radius, 2, 1e-9);
  EXPECT_EQ(CountLiveCircles(GetCurWG()), circles + 1);  // the end point's stand-in circle is gone
  const GeoRef touch = SharedEndPoint(line, arc);
  ASSERT_TRUE(IsValidGeo(touch));
  EXPECT_EQ(GetGeoConnect(arc, 1), touch);
  EXPECT_NEAR(PointPos(touch).x, k.centre[0], 1e-6);
  EXPECT_NEAR(PointPos(touch).y, 0, 1e-6);
  const TPt3d end = PointPos(Head(kGeoPoint));
  EXPECT_NEAR(end.x, 4, 1e-9);
  EXPECT_NEAR(end.y, 2, 1e-9);
}

// Without a side, or with the sheet behind the geometry window, the crossing is the user's pick:
// the two candidates wait and no point is made yet.
TEST_F(TangentRows, ArcAfterALineWithoutASideLeavesThePick) {
  LineThrough(0, 0, 0, "0", eInit_RS);
  SetSpreadRowSectMode(0, eUNDEFINED);
  Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "3", "1"}, eLn_RS);
  const int32_t points = CountLivePoints(GetCurWG());
  EXPECT_EQ(Solve(1, eLn_RS, true), 0);
  EXPECT_EQ(GetSolutionCount(), 2);
  EXPECT_EQ(GetPaletteState(), kPalettePicking);
  EXPECT_EQ(CountLivePoints(GetCurWG()), points);
  EXPECT_EQ(SharedEndPoint(GetSpreadRowEntity(0), GetSpreadRowEntity(1)), kNoGeoRef);
  SetPaletteState(kPaletteResting);
}

// After the line (0, 0)-(4, 0) and an open counter-clockwise arc about (4, 2) of radius 2, an arc
// about (8, 2) of radius 3 crosses it at (5.375, 2 +- 1.452369); seen from the first centre to the
// second the upper crossing is on the left. An arc row from a circle given no centre and radius
// does nothing.
TEST_F(TangentRows, ArcAfterAnArcStartsWhereTheCirclesCrossOnTheSide) {
  const double h = std::sqrt(4 - 1.375 * 1.375);
  struct Case {
    std::array<const char*, 6> cells;
    int16_t side;
    bool made;
    double y;
  } cases[] = {
      {{nullptr, nullptr, "3", nullptr, "8", "2"}, eLEFT, true, 2 + h},
      {{nullptr, nullptr, "3", nullptr, "8", "2"}, eRIGHT, true, 2 - h},
      {{nullptr, nullptr, "3", nullptr, nullptr, nullptr}, eLEFT, false, 0},
  };
  for (const Case& c : cases) {
    ClearSolveStatus();
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0);
    const GeoRef first = GetSpreadRowEntity(1);
    SetSpreadRowSectMode(1, c.side);
    Row(2, eSprCWArc, c.cells, eCir_RS);
    SetSpreadCellText(2, 0, " ");
    const GeoRef ringBefore = Head(kGeoCircle);
    SetSpreadWalkerActive(true);
    EXPECT_EQ(Solve(2, eCir_RS, true), 0);
    SetSpreadWalkerActive(false);
    if (!c.made) {
      EXPECT_EQ(GetSpreadRowEntity(2), kNoGeoRef);
      EXPECT_EQ(Head(kGeoCircle), ringBefore);
      continue;
    }
    const GeoRef second = GetSpreadRowEntity(2);
    ASSERT_EQ(second.type, kGeoCircle);
    const GeoRef shared = SharedEndPoint(first, second);
    ASSERT_TRUE(IsValidGeo(shared)) << c.side;
    const TPt3d p = PointPos(shared);
    EXPECT_NEAR(p.x, 5.375, 1e-9) << c.side;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.side;
    EXPECT_EQ(GetGeoConnect(first, 2), shared);
    EXPECT_EQ(GetGeoConnect(second, 1), shared);
  }
}

// With the geometry window in front the crossing goes through the intersection tool. An arc about
// (8, 2) of radius 2 touches the one about (4, 2) of radius 2 at (6, 2) alone: the tool makes that
// point and the row goes on at once, as after a pick. Of radius 3 it crosses it twice, and the
// row waits for the user's pick instead.
TEST_F(TangentRows, ArcTouchingTheArcBeforeGoesOnWithoutAPick) {
  struct Case {
    const char* radius;
    int continued;
    bool picking;
  } cases[] = {{"2", 1, false}, {"3", 0, true}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    SetPaletteState(kPaletteResting);
    SetSheetPickContinuation(nullptr);
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0);
    const GeoRef first = GetSpreadRowEntity(1);
    SetSpreadRowSectMode(1, eUNDEFINED);
    Row(2, eSprCWArc, {nullptr, nullptr, c.radius, nullptr, "8", "2"}, eCir_RS);
    SetSpreadCellText(2, 0, " ");
    const int32_t points = CountLivePoints(GetCurWG());
    gFakePicks = 0;
    SetSheetPickContinuation([] { ++gFakePicks; });
    EXPECT_EQ(Solve(2, eCir_RS, true), 0) << c.radius;
    SetSheetPickContinuation(nullptr);
    EXPECT_EQ(gFakePicks, c.continued) << c.radius;
    EXPECT_EQ(GetPaletteState() == kPalettePicking, c.picking) << c.radius;
    if (c.picking) {
      EXPECT_EQ(CountLivePoints(GetCurWG()), points);
      continue;
    }
    const GeoRef touch = Head(kGeoPoint);
    ASSERT_TRUE(IsValidGeo(touch));
    EXPECT_NEAR(PointPos(touch).x, 6, 1e-9);
    EXPECT_NEAR(PointPos(touch).y, 2, 1e-9);
    EXPECT_EQ(GetGeoConnect(touch, 1), first);
  }
  SetPaletteState(kPaletteResting);
}

// ---- Tangent lines and the pending fillet ---------------------------------------------------------

// A line row given only an angle after an open counter-clockwise arc about (4, 2) of radius 2
// leaves it along the tangent where the arc runs in that direction: at 180 degrees from the top
// (4, 4), at 0 degrees from the bottom (4, 0).
TEST_F(TangentRows, LineAtAnAngleAfterAnArcLeavesItAlongItsTangent) {
  struct Case {
    const char* angle;
    double y;
    double dx;
  } cases[] = {{"180", 4, -1}, {"0", 0, 1}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0);
    Row(2, eSprLine, {nullptr, nullptr, c.angle, nullptr, nullptr, nullptr}, eCir_RS);
    SetSpreadCellText(2, 0, " ");
    EXPECT_EQ(Solve(2, eCir_RS, true), 0) << c.angle;
    const GeoRef line = GetSpreadRowEntity(2);
    const trLine l = LineRec(line);
    EXPECT_NEAR(l.start[0], 4, 1e-9) << c.angle;
    EXPECT_NEAR(l.start[1], c.y, 1e-9) << c.angle;
    EXPECT_NEAR(l.end[1], c.y, 1e-9) << c.angle;
    EXPECT_GT((l.end[0] - l.start[0]) * c.dx, 0) << c.angle;
  }
}

// After the open counter-clockwise arc about (4, 2) of radius 2 from (4, 0), a line row given only
// its end point (8, 4) leaves the arc along the tangent through that point that follows the arc's
// turn: it touches at (5.6, 0.8) (the other tangent, touching at (4, 4), would run against it).
TEST_F(TangentRows, LineToAPointAfterAnArcLeavesItAlongItsTangent) {
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
  ASSERT_EQ(Solve(1, ePt_RS, true), 0);
  const GeoRef arc = GetSpreadRowEntity(1);
  Row(2, eSprLine, {"8", "4", nullptr, nullptr, nullptr, nullptr}, eCir_RS);
  SetSpreadCellText(2, 0, " ");
  EXPECT_EQ(Solve(2, eCir_RS, true), 0);
  const GeoRef line = GetSpreadRowEntity(2);
  const trLine l = LineRec(line);
  EXPECT_NEAR(l.start[0], 5.6, 1e-9);
  EXPECT_NEAR(l.start[1], 0.8, 1e-9);
  EXPECT_NEAR(l.end[0], 8, 1e-9);
  EXPECT_NEAR(l.end[1], 4, 1e-9);
  const GeoRef shared = SharedEndPoint(arc, line);
  ASSERT_TRUE(IsValidGeo(shared));
  EXPECT_EQ(GetGeoConnect(arc, 2), shared);
  EXPECT_NEAR(PointPos(shared).x, 5.6, 1e-9);
  EXPECT_NEAR(PointPos(shared).y, 0.8, 1e-9);
}

// The line y = 0 in +x, an arc row of radius 1 alone (a fillet to come), then the line x = 6 at
// 90 degrees: the fillet about (5, 1) touches both at (5, 0) and (6, 1), and is the arc row's
// entity. A radius of 0 builds no arc and reports -3193.
TEST_F(TangentRows, PendingFilletBetweenTwoLines) {
  struct Case {
    const char* radius;
    int16_t status;
  } cases[] = {{"1", 0}, {"0", kSheetNoArcTwoLines}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    LineThrough(0, 0, 0, "0", eInit_RS);
    const GeoRef first = GetSpreadRowEntity(0);
    Row(1, eSprCCWArc, {nullptr, nullptr, c.radius, nullptr, nullptr, nullptr}, eLn_RS);
    SetSpreadCellText(1, 0, " ");
    Row(2, eSprLine, {nullptr, nullptr, "90", nullptr, "6", "0"}, eLCFl_RS);
    SetSpreadCellText(2, 0, " ");
    const int32_t circles = GetFirstFreeGeoSlot(kGeoCircle);
    EXPECT_EQ(Solve(2, eLCFl_RS, true), c.status) << c.radius;
    if (c.status != 0) {
      EXPECT_EQ(GetSpreadRowEntity(1), kNoGeoRef);
      EXPECT_EQ(GetFirstFreeGeoSlot(kGeoCircle), circles);
      continue;
    }
    const GeoRef arc = GetSpreadRowEntity(1);
    const trCircle k = CircleRec(arc);
    EXPECT_NEAR(k.centre[0], 5, 1e-6);
    EXPECT_NEAR(k.centre[1], 1, 1e-6);
    EXPECT_NEAR(k.radius, 1, 1e-9);
    const GeoRef second = GetSpreadRowEntity(2);
    ASSERT_EQ(second.type, kGeoLine);
    const GeoRef a = SharedEndPoint(first, arc), b = SharedEndPoint(arc, second);
    ASSERT_TRUE(IsValidGeo(a));
    ASSERT_TRUE(IsValidGeo(b));
    EXPECT_NEAR(PointPos(a).x, 5, 1e-6);
    EXPECT_NEAR(PointPos(a).y, 0, 1e-6);
    EXPECT_NEAR(PointPos(b).x, 6, 1e-6);
    EXPECT_NEAR(PointPos(b).y, 1, 1e-6);
    // The arc runs from the first line to the second.
    EXPECT_EQ(GetGeoConnect(arc, 1), a);
    EXPECT_EQ(GetGeoConnect(arc, 2), b);
  }
}

// From the start point (0, 0), a clockwise arc row of radius 1 alone (a fillet to come) and then the
// line through (5, 2) at 0 degrees: the one arc of radius 1 through (0, 0) touching y = 2 is about
// (0, 1), clockwise from the start point to (0, 2) where the line runs on in +x, and it is the arc
// row's entity. Typed counter-clockwise, no such arc turns into the line: -3193 and no arc.
TEST_F(TangentRows, PendingFilletFromAStartPointToALine) {
  for (const int32_t turn : {eSprCWArc, eSprCCWArc}) {
    ClearSolveStatus();
    Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    const GeoRef start = Head(kGeoPoint);
    Row(1, turn, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, ePt_RS);
    Row(2, eSprLine, {nullptr, nullptr, "0", nullptr, "5", "2"}, ePtCFl_RS);
    for (int16_t r = 1; r <= 2; ++r) SetSpreadCellText(r, 0, " ");
    const int32_t circles = CountLiveCircles(GetCurWG());
    if (turn == eSprCCWArc) {
      EXPECT_EQ(Solve(2, ePtCFl_RS, true), kSheetNoArcTwoLines);
      EXPECT_EQ(GetSpreadRowEntity(1), kNoGeoRef);
      EXPECT_EQ(CountLiveCircles(GetCurWG()), circles);
      continue;
    }
    EXPECT_EQ(Solve(2, ePtCFl_RS, true), 0);
    const GeoRef arc = GetSpreadRowEntity(1);
    const trCircle k = CircleRec(arc);
    EXPECT_NEAR(k.centre[0], 0, 1e-6);
    EXPECT_NEAR(k.centre[1], 1, 1e-6);
    EXPECT_NEAR(k.radius, 1, 1e-9);
    EXPECT_EQ(GetGeoConnect(arc, 1), start);
    const GeoRef line = GetSpreadRowEntity(2);
    ASSERT_EQ(line.type, kGeoLine);
    const GeoRef touch = SharedEndPoint(arc, line);
    ASSERT_TRUE(IsValidGeo(touch));
    EXPECT_EQ(GetGeoConnect(arc, 2), touch);
    EXPECT_NEAR(PointPos(touch).x, 0, 1e-6);
    EXPECT_NEAR(PointPos(touch).y, 2, 1e-6);
  }
}

// From the start point (0, 0), a clockwise arc row of radius 1 alone (a fillet to come) and then a
// counter-clockwise arc about (3, 0) of radius 2: an arc of radius 1 through (0, 0) touching that circle from outside has its
// centre at (1/6, +-sqrt(35)/6) and touches it two thirds of the way from (3, 0) to that centre,
// where the row's own arc starts.
TEST_F(TangentRows, PendingFilletFromAStartPointToAnArc) {
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  const GeoRef start = Head(kGeoPoint);
  Row(1, eSprCWArc, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, ePt_RS);
  Row(2, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "3", "0"}, ePtCFl_RS);
  for (int16_t r = 1; r <= 2; ++r) SetSpreadCellText(r, 0, " ");
  EXPECT_EQ(Solve(2, ePtCFl_RS, true), 0);
  const GeoRef fillet = GetSpreadRowEntity(1), own = GetSpreadRowEntity(2);
  const trCircle k = CircleRec(fillet);
  const double cy = std::sqrt(35.0) / 6;
  EXPECT_NEAR(k.centre[0], 1.0 / 6, 1e-6);
  EXPECT_NEAR(std::fabs(k.centre[1]), cy, 1e-6);
  EXPECT_NEAR(k.radius, 1, 1e-9);
  EXPECT_NEAR(CircleRec(own).centre[0], 3, 1e-9);
  EXPECT_EQ(GetGeoConnect(fillet, 1), start);
  const GeoRef touch = SharedEndPoint(fillet, own);
  ASSERT_TRUE(IsValidGeo(touch));
  EXPECT_EQ(GetGeoConnect(fillet, 2), touch);
  EXPECT_EQ(GetGeoConnect(own, 1), touch);
  EXPECT_NEAR(PointPos(touch).x, 3 + (1.0 / 6 - 3) * 2 / 3, 1e-6);
  EXPECT_NEAR(PointPos(touch).y, k.centre[1] * 2 / 3, 1e-6);
}

// After the open counter-clockwise arc about (4, 2) of radius 2 from (4, 0), a clockwise arc row of
// radius 1 alone (a fillet to come) and then the line through (10, 3) at 0 degrees. A clockwise
// circle of radius 1 running in +x along y = 3 is centred on y = 2; touching the circle from outside
// it is about (7, 2) or (1, 2), each turning the way the arc runs where they meet. The fillet about
// (7, 2) takes the arc on from (6, 2) and leaves it at (7, 3), a quarter turn each; the one about
// (1, 2) would need the arc to run on three quarters of a turn past the line's side.
TEST_F(TangentRows, PendingFilletFromAnArcToALine) {
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
  ASSERT_EQ(Solve(1, ePt_RS, true), 0);
  const GeoRef arc = GetSpreadRowEntity(1);
  Row(2, eSprCWArc, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, eCir_RS);
  Row(3, eSprLine, {nullptr, nullptr, "0", nullptr, "10", "3"}, eCCFl_RS);
  for (int16_t r = 2; r <= 3; ++r) SetSpreadCellText(r, 0, " ");
  EXPECT_EQ(Solve(3, eCCFl_RS, true), 0);
  const GeoRef fillet = GetSpreadRowEntity(2), line = GetSpreadRowEntity(3);
  ASSERT_EQ(line.type, kGeoLine);
  const trCircle k = CircleRec(fillet);
  EXPECT_NEAR(k.centre[0], 7, 1e-6);
  EXPECT_NEAR(k.centre[1], 2, 1e-6);
  EXPECT_NEAR(k.radius, 1, 1e-9);
  EXPECT_FALSE(ArcCounterClockwise(int32_t(k.dir)));
  const GeoRef from = SharedEndPoint(arc, fillet), to = SharedEndPoint(fillet, line);
  ASSERT_TRUE(IsValidGeo(from));
  ASSERT_TRUE(IsValidGeo(to));
  EXPECT_NEAR(PointPos(from).x, 6, 1e-6);
  EXPECT_NEAR(PointPos(from).y, 2, 1e-6);
  EXPECT_NEAR(PointPos(to).x, 7, 1e-6);
  EXPECT_NEAR(PointPos(to).y, 3, 1e-6);
  EXPECT_EQ(GetGeoConnect(fillet, 1), from);
  EXPECT_EQ(GetGeoConnect(fillet, 2), to);
}

// From the start point (0, 0), a clockwise arc row of radius 1 alone (a fillet to come) and then a
// clockwise arc about (1.5, 0) of radius 2, around the start point: the arc of radius 1 through
// (0, 0) touching that circle from inside is centred 1 from both, at (0.75, +-sqrt(0.4375)), and
// touches it at (0, +-sqrt(1.75)). Two such arcs: the user picks one, and the picked arc is joined
// to the start point and to the row's own arc where it touches it, and is the fillet row's entity.
TEST_F(TangentRows, PickedFilletIsJoinedToWhatItTouches) {
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  const GeoRef start = Head(kGeoPoint);
  Row(1, eSprCWArc, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, ePt_RS);
  Row(2, eSprCWArc, {nullptr, nullptr, "2", nullptr, "1.5", "0"}, ePtCFl_RS);
  for (int16_t r = 1; r <= 2; ++r) SetSpreadCellText(r, 0, " ");
  const int32_t slot = GetFirstFreeGeoSlot(kGeoCircle);
  EXPECT_EQ(Solve(2, ePtCFl_RS, true), 0);
  ASSERT_EQ(GetSolutionCount(), 2);
  ASSERT_EQ(GetPaletteState(), kPalettePicking);
  const GeoRef own = GetSpreadRowEntity(2);
  ASSERT_EQ(own.type, kGeoCircle);
  // The user takes the first candidate and commits it.
  GetPostSelList().Add(MakeGeoRef(1, kGeoCircle), false);
  HandlePickPaletteItem(kPickCommit);
  const GeoRef fillet = GetSpreadRowEntity(1);
  ASSERT_EQ(fillet.type, kGeoCircle);
  ASSERT_NE(fillet, own);
  EXPECT_GE(fillet.slot, slot);
  const trCircle k = CircleRec(fillet);
  const double cy = std::sqrt(0.4375);
  EXPECT_NEAR(k.centre[0], 0.75, 1e-6);
  EXPECT_NEAR(std::fabs(k.centre[1]), cy, 1e-6);
  EXPECT_NEAR(k.radius, 1, 1e-9);
  EXPECT_EQ(GetGeoConnect(fillet, 1), start);
  const GeoRef touch = SharedEndPoint(fillet, own);
  ASSERT_TRUE(IsValidGeo(touch));
  EXPECT_EQ(GetGeoConnect(fillet, 2), touch);
  EXPECT_EQ(GetGeoConnect(own, 1), touch);
  EXPECT_NEAR(PointPos(touch).x, 0, 1e-6);
  EXPECT_NEAR(PointPos(touch).y, 2 * k.centre[1], 1e-6);
  SetPaletteState(kPaletteResting);
}

// ---- The stages after a pick ---------------------------------------------------------------------

// The line y = 0 in +x, a fillet of radius 1 to come, a line at 90 degrees to come, then an arc
// about (10, 3) of radius 2: the arc's tangent at 90 degrees is x = 12, touching it at (12, 3);
// the fillet between y = 0 and x = 12 is about (11, 1). With the picks answered by hand, the first
// continuation only moves the stage on, the second makes the fillet, the third takes the tangent
// line's end on the arc as the most recent point and a fourth starts the stages again.
TEST_F(TangentRows, ArcAfterAFilletAndALineAtAnAngleGoesOnPickByPick) {
  SetSheetPickContinuation(nullptr);
  LineThrough(0, 0, 0, "0", eInit_RS);
  Row(1, eSprCCWArc, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, eLn_RS);
  Row(2, eSprLine, {nullptr, nullptr, "90", nullptr, nullptr, nullptr}, eLCFl_RS);
  Row(3, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "10", "3"}, eLCFlLA_RS);
  for (int16_t r = 1; r <= 3; ++r) SetSpreadCellText(r, 0, " ");
  // The tools' own calls of the continuation are counted, not followed.
  SetSheetPickContinuation([] { ++gFakePicks; });
  ClearSolveStatus();
  Rows(5);
  SetSpreadCurrentRow(4);
  SetSpreadRowState(3, eLCFlLA_RS);
  int32_t fs = featStateNone;
  GetRowFeatureState(&fs, eSprCCWArc, 3);
  EXPECT_EQ(SpreadSolveRow(SpreadCellFillCode(3), fs, true, true, true, 4), 0);
  // The row's own arc went on at once (first stage); the tangent line's tool asked for its pick.
  EXPECT_EQ(GetPickStage(), 1);
  EXPECT_EQ(gFakePicks, 1);
  const GeoRef own = GetSpreadRowEntity(3);
  EXPECT_NEAR(CircleRec(own).centre[0], 10, 1e-9);
  const GeoRef tangent = GetSpreadRowEntity(2);
  const trLine t = LineRec(tangent);
  EXPECT_NEAR(t.start[0], 12, 1e-9);
  EXPECT_NEAR(t.end[0], 12, 1e-9);
  const int32_t circles = GetFirstFreeGeoSlot(kGeoCircle);

  SpreadNextSolution();
  EXPECT_EQ(GetPickStage(), 2);
  ASSERT_NE(GetFirstFreeGeoSlot(kGeoCircle), circles);
  const trCircle fillet = CircleRec(MakeGeoRef(circles, kGeoCircle));
  EXPECT_NEAR(fillet.centre[0], 11, 1e-6);
  EXPECT_NEAR(fillet.centre[1], 1, 1e-6);
  EXPECT_NEAR(fillet.radius, 1, 1e-9);
  // The fillet row names the fillet, which did not exist when the row was first solved.
  EXPECT_EQ(GetSpreadRowEntity(1), MakeGeoRef(circles, kGeoCircle));
  EXPECT_EQ(GetSpreadRowFeatRef(1), MakeGeoRef(circles, kGeoCircle));

  SpreadNextSolution();
  EXPECT_EQ(GetPickStage(), 3);
  EXPECT_EQ(Head(kGeoCircle), own);
  const TPt3d end = PointPos(Head(kGeoPoint));
  EXPECT_NEAR(end.x, 12, 1e-9);
  EXPECT_NEAR(end.y, 3, 1e-9);

  const GeoRef point = Head(kGeoPoint);
  const int32_t free = GetFirstFreeGeoSlot(kGeoCircle);
  SpreadNextSolution();
  EXPECT_EQ(GetPickStage(), 0);
  EXPECT_EQ(Head(kGeoPoint), point);
  EXPECT_EQ(GetFirstFreeGeoSlot(kGeoCircle), free);
}

// A pick made in the geometry window, with the picking palette open, brings the sheet back: the
// palettes are reset and the sheet asks the main loop to re-scan it. A tool that went on at once
// leaves the main loop alone.
struct PickWindowOpen : ConstructionInputs {
  bool open = false;
  bool IsWindowOpen(int16_t window) override { return open && window == kWinSolutions; }
};
std::vector<std::pair<int16_t, bool>> gScanFlags;

TEST_F(TangentRows, PickInTheGeometryWindowHandsTheSheetBack) {
  for (const bool open : {true, false}) {
    gScanFlags.clear();
    SpreadSheetHooks h;
    h.setSpreadScanPending = [](int16_t flag, bool value) { gScanFlags.push_back({flag, value}); };
    SetSpreadSheetHooks(h);
    PickWindowOpen inputs;
    inputs.open = open;
    SetConstructionInputs(&inputs);
    LineThrough(0, 0, 0, "0", eInit_RS);
    Row(1, eSprLine, {nullptr, nullptr, "90", nullptr, "4", "0"}, eLn_RS);
    Rows(3);
    SetSpreadCurrentRow(2);
    SetPaletteState(kPalettePicking);
    SetPickResumed(false);
    SpreadNextSolution();
    SetConstructionInputs(nullptr);
    EXPECT_EQ(GetPaletteState(), kPaletteResting) << open;
    EXPECT_TRUE(IsPickResumed());
    if (open) {
      ASSERT_EQ(gScanFlags.size(), 1u);
      EXPECT_EQ(gScanFlags[0].first, 1);
      EXPECT_TRUE(gScanFlags[0].second);
    } else {
      EXPECT_TRUE(gScanFlags.empty());
    }
  }
  SetSpreadSheetHooks(SpreadSheetHooks{});
}

// ---- Corner rows ---------------------------------------------------------------------------------

// Points joined by lines in turn, each line's ends at two of them; the lines are the rows' entities.
class CornerRows : public TangentRows {
 public:
  GeoRef Pt(double x, double y) {
    trPoint p{};
    InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
    p.x = x;
    p.y = y;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  }
  GeoRef Segment(const GeoRef& a, const GeoRef& b, int16_t row) {
    trPoint pa{}, pb{};
    GetPointRecord(a.slot, false, pa);
    GetPointRecord(b.slot, false, pb);
    trLine l{};
    l.start[0] = pa.x;
    l.start[1] = pa.y;
    l.end[0] = pb.x;
    l.end[1] = pb.y;
    l.angle = NormAngle360(std::atan2(pb.y - pa.y, pb.x - pa.x) * 180 / M_PI);
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
    JoinEntityToPoint(a, line, false);
    JoinEntityToPoint(b, line, false);
    Rows(int16_t(row + 1));
    SetSpreadRowType(row, eSprLine);
    SetSpreadRowEntity(line, row);
    return line;
  }
  // (0, 0)-(4, 0) as row 0 and (4, 0)-(4, 3) as row 2, joined at the corner (4, 0).
  GeoRef corner_;
  GeoRef a_, b_;
  void TwoLines(int32_t cornerType, const std::array<const char*, 6>& cells, bool shareCorner = true) {
    const GeoRef p0 = Pt(0, 0);
    corner_ = Pt(4, 0);
    a_ = Segment(p0, corner_, 0);
    Row(1, cornerType, cells, ePt_RS);
    SetSpreadCellText(1, 0, " ");
    SetSpreadRowDirty(1, eRowUserDirty);
    b_ = Segment(shareCorner ? corner_ : Pt(6, 0), Pt(4, 3), 2);
    Rows(4);  // the entry row after them
    if (!shareCorner) return;
    trPoint rec{};
    GetPointRecord(corner_.slot, false, rec);
    rec.ref1 = a_;
    rec.ref2 = b_;
    rec.joined = 1;
    PutPointRecord(corner_.slot, false, rec);
  }
};

// A chamfer of 1 along each line runs from (3, 0) to (4, 1); a fillet of radius 1 is about (3, 1).
// Either replaces the corner point, and the row is clean and built with the new entity as its own.
TEST_F(CornerRows, CornerRowsAtTheSharedEndPoint) {
  struct Case {
    int32_t type;
    std::array<const char*, 6> cells;
  } cases[] = {
      {eSprCham, {nullptr, nullptr, nullptr, "1", nullptr, nullptr}},
      {eSprFillet, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    ClearSolveStatus();
    TwoLines(c.type, c.cells);
    ASSERT_EQ(SharedEndPoint(a_, b_), corner_);
    ASSERT_TRUE(GeoIsConnected(a_));
    ASSERT_TRUE(GeoIsConnected(b_));
    int16_t status = -1;
    EXPECT_TRUE(SpreadBuildCornerRow(1, status)) << c.type;
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(IsValidGeo(corner_));
    EXPECT_TRUE(IsSpreadRowBuilt(1));
    EXPECT_EQ(GetSpreadRowDirty(1), eRowClean);
    const GeoRef made = GetSpreadRowEntity(1);
    if (c.type == eSprCham) {
      const trLine l = LineRec(made);
      const double x0 = std::min(l.start[0], l.end[0]), x1 = std::max(l.start[0], l.end[0]);
      const double y0 = std::min(l.start[1], l.end[1]), y1 = std::max(l.start[1], l.end[1]);
      EXPECT_NEAR(x0, 3, 1e-9);
      EXPECT_NEAR(x1, 4, 1e-9);
      EXPECT_NEAR(y0, 0, 1e-9);
      EXPECT_NEAR(y1, 1, 1e-9);
    } else {
      const trCircle k = CircleRec(made);
      EXPECT_NEAR(k.centre[0], 3, 1e-9);
      EXPECT_NEAR(k.centre[1], 1, 1e-9);
      EXPECT_NEAR(k.radius, 1, 1e-9);
    }
    EXPECT_TRUE(IsValidGeo(SharedEndPoint(a_, made))) << c.type;
    EXPECT_TRUE(IsValidGeo(SharedEndPoint(made, b_))) << c.type;
  }
}

// A chamfer of length 0 reports -3197 at its own row; a chamfer between lines that share no end
// point is not built and reports nothing.
TEST_F(CornerRows, ChamferRowsThatCannotBeMade) {
  TwoLines(eSprCham, {nullptr, nullptr, nullptr, "0", nullptr, nullptr});
  SetSolveStatusRow(0);
  int16_t status = 0;
  SpreadBuildCornerRow(1, status);
  EXPECT_EQ(status, kSheetChamferTooSmall);
  EXPECT_EQ(GetSolveStatus(), kSheetChamferTooSmall);
  EXPECT_EQ(GetSolveStatusRow(), 1);
  // Its message goes to the chamfer row, not to the row being typed; other failures stay there.
  EXPECT_EQ(SpreadStatusTipRow(kSheetChamferTooSmall, 3), 1);
  EXPECT_EQ(SpreadStatusTipRow(kSheetNoIntersection, 3), 3);

  ClearSolveStatus();
  SetSolveStatusRow(0);
  TwoLines(eSprCham, {nullptr, nullptr, nullptr, "1", nullptr, nullptr}, false);
  ASSERT_EQ(SharedEndPoint(a_, b_), kNoGeoRef);
  const int32_t lines = GetFirstFreeGeoSlot(kGeoLine);
  EXPECT_FALSE(SpreadBuildCornerRow(1, status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GetSolveStatus(), 0);
  EXPECT_EQ(GetSolveStatusRow(), 0);
  EXPECT_EQ(GetFirstFreeGeoSlot(kGeoLine), lines);
  EXPECT_EQ(GetSpreadRowEntity(1), kNoGeoRef);
  EXPECT_FALSE(IsSpreadRowBuilt(1));
}

// (0, 0)-(4, 0), (4, 0)-(4, 3) and (4, 3)-(0, 3) as rows 0, 2 and 4 with chamfer rows 1 and 3 at
// their corners: the walk builds both; a chamfer of 0 in row 1 stops it there, row 3 left unbuilt.
TEST_F(CornerRows, CornerWalkStopsAfterAFailure) {
  struct Case {
    const char* first;
    int16_t last;
    bool secondBuilt;
  } cases[] = {{"1", -1, true}, {"0", 1, false}};
  for (const Case& c : cases) {
    ClearSolveStatus();
    const GeoRef p0 = Pt(0, 0), p1 = Pt(4, 0), p2 = Pt(4, 3), p3 = Pt(0, 3);
    const GeoRef a = Segment(p0, p1, 0);
    Row(1, eSprCham, {nullptr, nullptr, nullptr, c.first, nullptr, nullptr}, ePt_RS);
    const GeoRef b = Segment(p1, p2, 2);
    Row(3, eSprCham, {nullptr, nullptr, nullptr, "1", nullptr, nullptr}, ePt_RS);
    const GeoRef d = Segment(p2, p3, 4);
    Rows(6);
    for (int16_t r : {1, 3}) {
      SetSpreadCellText(r, 0, " ");
      SetSpreadRowBuilt(r, false);
    }
    for (const auto& [p, e1, e2] : {std::tuple{p1, a, b}, std::tuple{p2, b, d}}) {
      trPoint rec{};
      GetPointRecord(p.slot, false, rec);
      rec.ref1 = e1;
      rec.ref2 = e2;
      rec.joined = 1;
      PutPointRecord(p.slot, false, rec);
    }
    EXPECT_EQ(SpreadBuildCornerRows(0, GetSpreadLastRow()), c.last) << c.first;
    EXPECT_EQ(IsSpreadRowBuilt(3), c.secondBuilt) << c.first;
    EXPECT_EQ(IsValidGeo(p2), !c.secondBuilt) << c.first;
    if (c.secondBuilt) {
      const trLine l = LineRec(GetSpreadRowEntity(3));
      EXPECT_NEAR(std::min(l.start[1], l.end[1]), 2, 1e-9);
      EXPECT_NEAR(std::max(l.start[0], l.end[0]), 4, 1e-9);
      EXPECT_NEAR(std::min(l.start[0], l.end[0]), 3, 1e-9);
    }
  }
}

// ---- Closing the shape ---------------------------------------------------------------------------

// Four lines from their cells, each meeting the one before: y = 0 in +x, x = 4 up, y = 3 in -x and
// x = 0 down; the closing row joins the last to the first at (0, 0), so every corner of the
// rectangle is a point two rows share.
TEST_F(TangentRows, ClosingRowJoinsTheLastLineToTheFirst) {
  LineThrough(0, 0, 0, "0", eInit_RS);
  LineThrough(1, 4, 0, "90", eLn_RS);
  LineThrough(2, 4, 3, "180", eLn_RS);
  LineThrough(3, 0, 3, "270", eLn_RS);
  Row(4, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
  SetSpreadCellText(4, 0, " ");
  Rows(6);
  SetSpreadCurrentRow(5);
  EXPECT_EQ(SpreadSolveRow(0, featStateNone, true, true, true, 5), 0);
  const double x[] = {0, 4, 4, 0}, y[] = {0, 0, 3, 3};
  for (int16_t r = 0; r < 4; ++r) {
    const GeoRef shared = SharedEndPoint(GetSpreadRowEntity(int16_t((r + 3) % 4)), GetSpreadRowEntity(r));
    ASSERT_TRUE(IsValidGeo(shared)) << r;
    const TPt3d p = PointPos(shared);
    EXPECT_NEAR(p.x, x[r], 1e-9) << r;
    EXPECT_NEAR(p.y, y[r], 1e-9) << r;
  }
}

// ---- Sides ----------------------------------------------------------------------------------------

// An arc of radius 5 about the origin from (5, 0), followed by the line y = 3 in +x, which crosses
// its circle at (4, 3) and (-4, 3): an arc ending at (4, 3) meets it on the left, one ending at
// (-4, 3) on the right. A row that meets tangentially keeps its side.
TEST_F(TangentRows, ArcRowsSideIsRecomputedFromWhereItEnds) {
  struct Case {
    double ex;
    int16_t before, after;
  } cases[] = {{4, eRIGHT, eLEFT}, {-4, eLEFT, eRIGHT}, {4, eTANGENT, eTANGENT}};
  for (const Case& c : cases) {
    Rows(4);
    trCircle k{};
    k.radius = 5;
    k.dir = 1;
    k.start[0] = 5;
    k.end[0] = c.ex;
    k.end[1] = 3;
    k.join1 = k.join2 = kNoGeoRef;
    for (GeoRef& g : k.cref) g = kNoGeoRef;
    const GeoRef arc = MakeGeoRef(CreateCircle(GetCurWG(), k, false), kGeoCircle);
    trLine l{};
    l.start[0] = -10;
    l.start[1] = l.end[1] = 3;
    l.end[0] = 10;
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
    SetSpreadRowType(1, eSprCCWArc);
    SetSpreadRowType(2, eSprLine);
    SetSpreadRowEntity(arc, 1);
    SetSpreadRowEntity(line, 2);
    SetSpreadRowSectMode(1, c.before);
    UpdateRowSectMode(1);
    EXPECT_EQ(GetSpreadRowSectMode(1), c.after) << c.ex << " " << c.before;
  }
}

// ---- Aids ----------------------------------------------------------------------------------------

TEST_F(TangentRows, ArcAidIsDroppedOnlyFromACircleNotYetTheSheets) {
  struct Case {
    int32_t born;
    bool dropped;
  } cases[] = {{eCAD, true}, {eGEccw, false}};
  for (const Case& c : cases) {
    trPoint p{};
    InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
    p.x = 1;
    const GeoRef centre = MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
    trCircle k{};
    k.radius = 1;
    k.centre[0] = 1;
    k.start[0] = k.end[0] = 2;
    k.join1 = k.join2 = kNoGeoRef;
    for (GeoRef& g : k.cref) g = kNoGeoRef;
    const GeoRef circle = MakeGeoRef(CreateCircle(GetCurWG(), k, false), kGeoCircle);
    // The circle as a tool left it (with its centre point linked), then taken by the sheet or not.
    SetEntityBornStatus(circle, eCAD);
    SetCircleCentreRef(circle, centre);
    SetEntityBornStatus(circle, c.born);
    ASSERT_EQ(GetEntityBornStatus(circle), c.born);
    EXPECT_EQ(DropArcAid(circle), kGeoCircle);
    EXPECT_EQ(IsValidGeo(centre), !c.dropped) << c.born;
    if (c.dropped) EXPECT_EQ(GetCircleCentreRef(circle), kNoGeoRef);
  }
  EXPECT_EQ(DropArcAid(MakeGeoRef(1, kGeoLine)), -1);
}

}  // namespace

namespace {

using namespace sheettest;

// From the start point (0, 0): a clockwise fillet of radius 1 to come, a line at 0 degrees to come,
// then a counter-clockwise arc about (10, 3) of radius 2, solved in one go. Worked by hand: the
// line at 0 degrees meeting that arc running counter-clockwise touches it underneath, on y = 1 at
// (10, 1); a circle of radius 1 through (0, 0) touching y = 1 from below is centred on y = 0 at
// (1, 0) or (-1, 0), and only the one about (1, 0) runs clockwise from (0, 0) into +x, reaching the
// line at (1, 1). Given the line by its angle alone or by a point on it, the rows get the fillet,
// the line from (1, 1) to (10, 1) and the arc, joined end to end.
TEST_F(TangentRows, StartPointFilletLineAndArcSolvedInOneGo) {
  struct Case {
    int32_t state;
    const char *x, *y;
  } cases[] = {{ePtCFlLA_RS, nullptr, nullptr}, {ePtCFlLPt_RS, "4", "1"}};
  for (const Case& c : cases) {
    SWDBClearAll();
    ResetSolverState();
    ResetRecentRings();
    Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    const GeoRef start = Head(kGeoPoint);
    Row(1, eSprCWArc, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, ePt_RS);
    Row(2, eSprLine, {nullptr, nullptr, c.x ? nullptr : "0", nullptr, c.x, c.y}, ePtCFl_RS);
    Row(3, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "10", "3"}, c.state);
    for (int16_t r = 1; r <= 3; ++r) SetSpreadCellText(r, 0, " ");
    // A line row given its point is finished first: the point is made, nothing is labelled.
    if (c.x) {
      ASSERT_EQ(Solve(2, ePtCFl_RS, true), 0);
      EXPECT_EQ(GetSpreadRowEntity(2), kNoGeoRef);
    }
    EXPECT_EQ(Solve(3, c.state, true), 0) << c.state;
    EXPECT_LT(GetSolutionCount(), 2) << c.state;
    const GeoRef fillet = GetSpreadRowEntity(1), line = GetSpreadRowEntity(2), own = GetSpreadRowEntity(3);
    ASSERT_EQ(fillet.type, kGeoCircle) << c.state;
    ASSERT_EQ(line.type, kGeoLine) << c.state;
    ASSERT_EQ(own.type, kGeoCircle) << c.state;
    ASSERT_NE(fillet, own) << c.state;
    const trCircle f = CircleRec(fillet), a = CircleRec(own);
    EXPECT_NEAR(f.centre[0], 1, 1e-6) << c.state;
    EXPECT_NEAR(f.centre[1], 0, 1e-6) << c.state;
    EXPECT_NEAR(f.radius, 1, 1e-9) << c.state;
    EXPECT_FALSE(ArcCounterClockwise(int32_t(f.dir))) << c.state;
    EXPECT_NEAR(a.centre[0], 10, 1e-9) << c.state;
    EXPECT_NEAR(a.centre[1], 3, 1e-9) << c.state;
    EXPECT_NEAR(a.radius, 2, 1e-9) << c.state;
    EXPECT_EQ(GetGeoConnect(fillet, 1), start) << c.state;
    const GeoRef t1 = SharedEndPoint(fillet, line), t2 = SharedEndPoint(line, own);
    ASSERT_TRUE(IsValidGeo(t1)) << c.state;
    ASSERT_TRUE(IsValidGeo(t2)) << c.state;
    EXPECT_NEAR(PointPos(t1).x, 1, 1e-6) << c.state;
    EXPECT_NEAR(PointPos(t1).y, 1, 1e-6) << c.state;
    EXPECT_NEAR(PointPos(t2).x, 10, 1e-6) << c.state;
    EXPECT_NEAR(PointPos(t2).y, 1, 1e-6) << c.state;
    EXPECT_EQ(GetGeoConnect(fillet, 2), t1) << c.state;
    EXPECT_EQ(GetGeoConnect(own, 1), t2) << c.state;
  }
}

}  // namespace
