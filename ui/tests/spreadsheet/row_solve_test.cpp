// Line rows solved into a part's geometry through the construction tools: the rows typed one by
// one, each solved as the sheet hands it over, and the lines checked against the coordinates of
// the shape worked out by hand, joined end to end at shared points.
#include "display/geowindow/geo_entities.h"
#include "display/tests/support/image_compare.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/tests/support/screen_pixels.h"
#include "geometry/entity_creation.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/shape_loading.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"
#include "ui/tests/spreadsheet/sheet_geo_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sheettest;

class LineRows : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    GetGeoSelectList().Clear(false);
    ResetSolverState();
    // Rings empty of what an earlier test left in them, so that no test reads another's entities.
    for (int i = 0; i < 3; ++i) {
      PushRecentPoint(kNoGeoRef);
      PushRecentLine(kNoGeoRef);
      PushRecentCircle(kNoGeoRef);
    }
    ResetRecentRings();
    SetSpreadZ(0);
    InstallSpreadSheetLink();
    InstallSpreadRowSolver();
    SetSheetLinkMode(true);
  }
  void TearDown() override {
    SetSheetLink(nullptr);
    SetSheetWindowActiveQuery(nullptr);
    SetSheetLinkMode(false);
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
  // A 4 x 3 rectangle from (0, 0) typed row by row as the user does, its corner at (4, 0) filleted
  // at radius 0.5: lines by end point and angle, the fillet row, the closing row.
  void TypeFilletedRectangle() {
    auto type = [](const std::vector<std::pair<int16_t, const char*>>& cells) {
      const int16_t row = GetSpreadWalkerRow();
      for (const auto& [col, text] : cells) {
        gNow += 10;
        SetSpreadCellText(row, col, text);
        CommitSpreadCell(Cell{row, col}, true);
      }
    };
    auto enter = [] {
      gNow += 10;
      EnterNextSpreadRow(false);
    };
    // As in the program: the row edits hand the solver the last entity before a row, and the sheet
    // is the front window.
    InstallSpreadRowEdits();
    SetSheetWindowActiveQuery([] { return true; });
    Rows(1);
    TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
    type({{1, "0"}, {2, "0"}, {3, "90"}});
    enter();
    // Row 1 goes on from the point row 0 ends at; its remembered angle is there until the end point
    // typed over it takes its place.
    EXPECT_EQ(GetSpreadRowState(1), ePt_RS);
    EXPECT_NE(Text(1, 3), " ");
    type({{1, "4"}, {2, "0"}});
    EXPECT_EQ(Text(1, 3), " ");
    enter();
    ASSERT_EQ(GetSpreadRowCount(), 3);
    SetSpreadRowType(2, eSprFillet);
    type({{3, "0.5"}});
    enter();
    ASSERT_EQ(GetSpreadRowCount(), 4);
    type({{1, "4"}, {2, "3"}});
    enter();
    // The top edge by its angle alone: a closing row may not follow a row that ends in a point.
    type({{3, "180"}});
    enter();
    ASSERT_EQ(GetSpreadRowCount(), 6);
    ASSERT_NE(GetSpreadRowState(5), ePt_RS);
    SetSpreadRowType(5, eSprDone);
    for (int16_t c = 1; c <= 6; ++c) SetSpreadCellText(5, c, " ");
    enter();
  }
  static trLine LineOf(int16_t row) {
    const GeoRef ref = GetSpreadRowEntity(row);
    trLine l{};
    EXPECT_EQ(ref.type, kGeoLine) << row;
    EXPECT_TRUE(GetLineRecord(ref.slot, false, l)) << row;
    return l;
  }
};

void ExpectLine(const trLine& l, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(l.start[0], x0, 1e-6);
  EXPECT_NEAR(l.start[1], y0, 1e-6);
  EXPECT_NEAR(l.end[0], x1, 1e-6);
  EXPECT_NEAR(l.end[1], y1, 1e-6);
}

TEST_F(LineRows, RowsTypedOneByOneJoinEndToEnd) {
  // Start (0, 0) and end (4, 0); then to the end point (4, 3); then 4 long at 180 degrees.
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  ASSERT_EQ(GetSpreadRowState(1), ePt_RS);
  Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  ASSERT_EQ(Solve(1, ePt_RS, true), 0);
  Row(2, eSprLine, {nullptr, nullptr, "180", "4", nullptr, nullptr}, ePt_RS);
  ASSERT_EQ(Solve(2, ePt_RS, true), 0);

  ExpectLine(LineOf(0), 0, 0, 4, 0);
  ExpectLine(LineOf(1), 4, 0, 4, 3);
  ExpectLine(LineOf(2), 4, 3, 0, 3);
  // Each row's line starts at the point where the row before ends.
  for (int16_t r = 1; r <= 2; ++r) {
    const GeoRef shared = SharedEndPoint(GetSpreadRowEntity(int16_t(r - 1)), GetSpreadRowEntity(r));
    ASSERT_TRUE(IsValidGeo(shared)) << r;
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(shared.slot, false, p));
    const double x[] = {0, 4, 4}, y[] = {0, 0, 3};
    EXPECT_NEAR(p.x, x[r], 1e-6) << r;
    EXPECT_NEAR(p.y, y[r], 1e-6) << r;
  }
  // The made end point is the last row's end.
  trPoint end{};
  ASSERT_TRUE(GetPointRecord(RecentPoint(int16_t(GetRecentHead(kGeoPoint))).slot, false, end));
  EXPECT_NEAR(end.x, 0, 1e-6);
  EXPECT_NEAR(end.y, 3, 1e-6);
}

TEST_F(LineRows, AngleRowsEndWhereTheirLengthOrAxisSays) {
  // From (1, 1): a 5 long line at 36.8699 degrees ends at (5, 4); at 45 degrees ending on x = 3
  // at (3, 3); at 90 degrees ending on y = -2 at (1, -2).
  struct Case {
    std::array<const char*, 6> cells;
    double x, y;
  } cases[] = {
      {{nullptr, nullptr, "36.86989764584402", "5", nullptr, nullptr}, 5, 4},
      {{"3", nullptr, "45", nullptr, nullptr, nullptr}, 3, 3},
      {{nullptr, "-2", "270", nullptr, nullptr, nullptr}, 1, -2},
  };
  for (const Case& c : cases) {
    Row(0, eSprLine, {"1", "1", nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    Row(1, eSprLine, c.cells, ePt_RS);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0);
    trPoint end{};
    ASSERT_TRUE(GetPointRecord(RecentPoint(int16_t(GetRecentHead(kGeoPoint))).slot, false, end));
    EXPECT_NEAR(end.x, c.x, 1e-6) << c.cells[2];
    EXPECT_NEAR(end.y, c.y, 1e-6) << c.cells[2];
    const trLine l = LineOf(1);
    EXPECT_NEAR(l.start[0], 1, 1e-6);
    EXPECT_NEAR(l.start[1], 1, 1e-6);
  }
}

TEST_F(LineRows, SheetHandsFinishedRowsToTheSolver) {
  // The row-state machine of the sheet calls the installed solver for a finished line row.
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  Rows(2);
  AdvanceSpreadRowState(0, true, false, true);
  const GeoRef l = GetSpreadRowEntity(0);
  ASSERT_EQ(l.type, kGeoLine);
  trLine rec{};
  ASSERT_TRUE(GetLineRecord(l.slot, false, rec));
  ExpectLine(rec, 0, 0, 4, 0);
}

// A point made in the current workgroup at (x, y), attached to the entity.
GeoRef MadePoint(double x, double y, const GeoRef& attachedTo) {
  trPoint p{};
  p.x = x;
  p.y = y;
  p.ref1 = attachedTo;
  p.ref2 = kNoGeoRef;
  return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
}

GeoRef MadeCircle(double cx, double cy, double r) {
  trCircle c{};
  c.start[0] = c.end[0] = cx + r;
  c.start[1] = c.end[1] = cy;
  c.radius = r;
  c.centre[0] = cx;
  c.centre[1] = cy;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  return MakeGeoRef(CreateCircle(GetCurWG(), c, false), kGeoCircle);
}

TEST_F(LineRows, APointCommittedOnACircleEndsTheRowBeforeAFilletRowAndTheRowIsSolvedAgain) {
  // (0, 0) to (4, 0), then up to (4, 3); the row typed next is a fillet, so a point committed at
  // (4, 5) on a circle ends row 1 instead: row 1 now runs from (4, 0) to (4, 5).
  InstallSpreadRowEdits();
  SetSheetWindowActiveQuery([] { return true; });
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  ASSERT_EQ(Solve(1, ePt_RS, true), 0);
  ExpectLine(LineOf(1), 4, 0, 4, 3);
  SetSpreadRowType(2, eSprFillet);
  Current(2, 3);
  const GeoRef circle = MadeCircle(4, 6, 1);
  EnterPointIntoSheetRow(MadePoint(4, 5, circle), circle);
  EXPECT_EQ(Text(1, 1), "4");
  EXPECT_EQ(Text(1, 2), "5");
  EXPECT_EQ(Text(2, 1), " ") << "the fillet row takes no end point";
  ExpectLine(LineOf(1), 4, 0, 4, 5);
  ExpectLine(LineOf(0), 0, 0, 4, 0);
  // Row 1 still starts where row 0 ends.
  EXPECT_TRUE(IsValidGeo(SharedEndPoint(GetSpreadRowEntity(0), GetSpreadRowEntity(1))));
}

TEST_F(LineRows, APointCommittedOnALineGivesTheRowTheLinesStartOrEndByTheRowsAngle) {
  // The line runs from (6, 7) to (2, 7): its direction is 180 degrees. The row takes its start
  // unless the row's angle cell holds text and the line's stored angle, taken absolute, is not
  // its direction; then its end.
  struct Case {
    const char* angleCell;
    double stored;
    const char* x;
  } cases[] = {
      {" ", 0, "6"},
      {"45", 180, "6"},
      {"45", -180, "6"},
      {"45", 0, "2"},
      {"45", 90, "2"},
  };
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  const GeoRef rowLine = GetSpreadRowEntity(0);
  for (const Case& c : cases) {
    trLine l{};
    l.start[0] = 6;
    l.start[1] = 7;
    l.end[0] = 2;
    l.end[1] = 7;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
    ASSERT_TRUE(GetLineRecord(line.slot, false, l));
    l.angle = c.stored;
    ASSERT_TRUE(PutLineRecord(line.slot, false, l));
    Row(1, eSprLine, {nullptr, nullptr, c.angleCell, nullptr, nullptr, nullptr}, ePt_RS);
    Current(1, 3);
    EnterPointIntoSheetRow(MadePoint(4, 7, line), line);
    EXPECT_EQ(Text(1, 1), c.x) << c.angleCell << " " << c.stored;
    EXPECT_EQ(Text(1, 2), "7") << c.angleCell << " " << c.stored;
    // The row being typed is solved when it is entered: nothing is built yet.
    EXPECT_FALSE(RowHasEntity(1));
    EXPECT_EQ(GetSpreadRowEntity(0), rowLine);
  }
}

}  // namespace

namespace {

using namespace sheettest;

TEST_F(LineRows, RowsOfAStateWithoutStepsStayUnlabelled) {
  Row(0, eSprLine, {"1", "1", nullptr, nullptr, nullptr, nullptr});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  // A line row whose entry state has no steps for it builds nothing and takes no label.
  Row(1, eSprLine, {nullptr, nullptr, "30", nullptr, nullptr, nullptr}, eLLA_RS);
  const int32_t lines = GetFirstFreeGeoSlot(kGeoLine);
  EXPECT_EQ(Solve(1, eLLA_RS, true), 0);
  EXPECT_EQ(GetSpreadRowEntity(1), kNoGeoRef);
  EXPECT_EQ(GetFirstFreeGeoSlot(kGeoLine), lines);
}

}  // namespace

namespace {

using namespace sheettest;

// An arc about the origin of radius 5 starting at (5, 0) and ending on y = 3 ends at the crossing
// it reaches first: (4, 3) counter-clockwise, (-4, 3) clockwise; y = 7 misses it.
TEST_F(LineRows, ArcEndsAtTheCrossingReachedFirst) {
  struct Case {
    int32_t type;
    const char* y;
    bool made;
    double x;
  } cases[] = {{eSprCCWArc, "3", true, 4}, {eSprCWArc, "3", true, -4}, {eSprCCWArc, "7", false, 0}};
  for (const Case& c : cases) {
    Row(0, c.type, {nullptr, c.y, "5", nullptr, "0", "0"});
    Rows(2);
    SetSpreadCurrentRow(1);
    SetSpreadRowState(1, eCir_RS);
    trCircle k{};
    k.radius = 5;
    k.start[0] = k.end[0] = 5;
    k.dir = c.type == eSprCCWArc ? 1 : 0;
    k.join1 = k.join2 = kNoGeoRef;
    for (GeoRef& g : k.cref) g = kNoGeoRef;
    const GeoRef circle = MakeGeoRef(CreateCircle(GetCurWG(), k, false), kGeoCircle);
    PushRecentCircle(circle);
    const GeoRef before = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    ClearSolveStatus();
    MakeRowEndPoint(c.type, 0, true);
    const GeoRef end = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    if (!c.made) {
      EXPECT_EQ(end, before);
      EXPECT_EQ(GetSolveStatus(), kSheetNoArcEnd);
      EXPECT_EQ(GetSpreadRowState(1), eCir_RS);
      continue;
    }
    ASSERT_NE(end, before) << c.type;
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(end.slot, false, p));
    EXPECT_NEAR(p.x, c.x, 1e-6) << c.type;
    EXPECT_NEAR(p.y, 3, 1e-6) << c.type;
    EXPECT_EQ(GetGeoConnect(end, 1), circle);
    EXPECT_EQ(GetSpreadRowState(1), ePt_RS);
  }
}

}  // namespace

namespace {

using namespace sheettest;

// Arcs from the start point (0, 0) to the end point (2, 0) at radius 2 have their centre at
// (1, sqrt 3) or (1, -sqrt 3); counter-clockwise the first sweeps 60 degrees and the second 300,
// clockwise the other way round. A positive radius takes the shorter arc, a negative the longer.
TEST_F(LineRows, ArcByEndPointAndRadiusTakesTheArcTheRadiusSignAsks) {
  const double s3 = std::sqrt(3.0);
  struct Case {
    int32_t type;
    const char* radius;
    double cy;
  } cases[] = {{eSprCCWArc, "2", s3}, {eSprCCWArc, "-2", -s3}, {eSprCWArc, "2", -s3}, {eSprCWArc, "-2", s3}};
  for (const Case& c : cases) {
    Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    const GeoRef start = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    Row(1, c.type, {"2", "0", c.radius, nullptr, nullptr, nullptr}, ePt_RS);
    ClearSolveStatus();
    const int32_t points = CountLivePoints(GetCurWG());
    bool made = false;
    StepArcFromCells(1, 56, made, true, false);
    EXPECT_TRUE(made);
    EXPECT_EQ(GetSolveStatus(), 0);
    EXPECT_EQ(CountLivePoints(GetCurWG()), points);  // the centre point made for the tool is gone
    const GeoRef circle = RecentCircle(int16_t(GetRecentHead(kGeoCircle)));
    trCircle k{};
    ASSERT_TRUE(GetCircleRecord(circle.slot, false, k)) << c.radius;
    EXPECT_NEAR(k.centre[0], 1, 1e-9) << c.type << c.radius;
    EXPECT_NEAR(k.centre[1], c.cy, 1e-9) << c.type << c.radius;
    EXPECT_NEAR(k.radius, 2, 1e-12);
    EXPECT_EQ(k.dir, c.type == eSprCCWArc ? 1u : 0u);
    // The start point is the most recent point again.
    EXPECT_EQ(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), start);
  }
}

TEST_F(LineRows, ArcByEndPointTooFarForItsRadius) {
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  // 4.0001 apart at radius 2: farther than the diameter and its tolerance.
  Row(1, eSprCCWArc, {"4.0001", "0", "2", nullptr, nullptr, nullptr}, ePt_RS);
  ClearSolveStatus();
  bool made = false;
  StepArcFromCells(1, 56, made, true, false);
  EXPECT_EQ(GetSolveStatus(), kSheetPointsTooFar);
  // Within the tolerance the two centres meet at the midpoint.
  Row(1, eSprCCWArc, {"4.00004", "0", "2", nullptr, nullptr, nullptr}, ePt_RS);
  ClearSolveStatus();
  StepArcFromCells(1, 56, made, true, false);
  EXPECT_EQ(GetSolveStatus(), 0);
  trCircle k{};
  ASSERT_TRUE(GetCircleRecord(RecentCircle(int16_t(GetRecentHead(kGeoCircle))).slot, false, k));
  EXPECT_NEAR(k.centre[0], 2.00002, 1e-9);
  EXPECT_NEAR(k.centre[1], 0, 1e-3);
}

TEST_F(LineRows, ArcFromCentreCells) {
  // Centre (3, 4) and radius 1.5; centre (1, 1) with end point (4, 5): radius 5; centre (0, 2)
  // alone from the start point (0, 0): radius 2.
  struct Case {
    int16_t code;
    std::array<const char*, 6> cells;
    double cx, cy, r;
  } cases[] = {
      {11, {nullptr, nullptr, "1.5", nullptr, "3", "4"}, 3, 4, 1.5},
      {51, {"4", "5", nullptr, nullptr, "1", "1"}, 1, 1, 5},
      {3, {nullptr, nullptr, nullptr, nullptr, "0", "2"}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    Row(1, eSprCWArc, c.cells, ePt_RS);
    bool made = false;
    StepArcFromCells(1, c.code, made, true, false);
    EXPECT_TRUE(made);
    trCircle k{};
    ASSERT_TRUE(GetCircleRecord(RecentCircle(int16_t(GetRecentHead(kGeoCircle))).slot, false, k));
    EXPECT_NEAR(k.centre[0], c.cx, 1e-9) << c.code;
    EXPECT_NEAR(k.centre[1], c.cy, 1e-9) << c.code;
    EXPECT_NEAR(k.radius, c.r, 1e-9) << c.code;
  }
}

}  // namespace

namespace {

using namespace sheettest;

TEST_F(LineRows, ArcJoinsThePreviousLineOnlyAtAStartOnItsCircle) {
  // The line (0, 0)-(4, 0) ends at (4, 0); an arc about (4, 2) of radius 2 passes through it, one
  // about (4, 3) of radius 2 does not.
  struct Case {
    double cy;
    int16_t status;
  } cases[] = {{2, 0}, {3, kSheetStartOffArc}};
  for (const Case& c : cases) {
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    const GeoRef line = GetSpreadRowEntity(0);
    const GeoRef end = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", std::to_string(c.cy).c_str()}, ePt_RS);
    bool made = false;
    StepArcFromCells(1, 11, made, true, false);
    const GeoRef arc = RecentCircle(int16_t(GetRecentHead(kGeoCircle)));
    ClearSolveStatus();
    StepJoinAtArcStart(1);
    EXPECT_EQ(GetSolveStatus(), c.status) << c.cy;
    if (c.status == 0) {
      EXPECT_EQ(SharedEndPoint(line, arc), end);
    } else {
      EXPECT_EQ(SharedEndPoint(line, arc), kNoGeoRef);
    }
  }
}

}  // namespace

namespace {

using namespace sheettest;

TEST_F(LineRows, LengthRowsEndAtTheirLength) {
  // From (1, 2): 5 long at 36.8699 degrees ends at (5, 5) for the codes given a length, and makes
  // nothing for others. An arc of radius 2 about (0, 0) from (2, 0) with length pi ends at (-2, 0).
  struct Case {
    int16_t code;
    bool made;
  } cases[] = {{13, true}, {14, true}, {15, true}, {12, false}, {16, false}};
  for (const Case& c : cases) {
    Row(0, eSprLine, {"1", "2", nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0);
    const GeoRef before = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    Row(1, eSprLine, {nullptr, nullptr, "36.86989764584402", "5", nullptr, nullptr}, ePt_RS);
    Rows(3);
    SpreadSolveRow(c.code, featStateNone, false, false, false, 2);  // stores the row's code
    SetSpreadCurrentRow(2);
    SetSpreadRowState(2, eLn_RS);
    StepPolarEndPoint(1);
    const GeoRef end = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    if (!c.made) {
      EXPECT_EQ(end, before) << c.code;
      EXPECT_EQ(GetSpreadRowState(2), eLn_RS);
      continue;
    }
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(end.slot, false, p));
    EXPECT_NEAR(p.x, 5, 1e-6) << c.code;
    EXPECT_NEAR(p.y, 5, 1e-6) << c.code;
    EXPECT_EQ(GetSpreadRowState(2), ePt_RS);
  }
}

}  // namespace

namespace {

using namespace sheettest;

TEST_F(LineRows, OwnAxisLinesRunAcrossThePlaneInTheRowsDirection) {
  struct Case {
    int16_t code;
    std::array<const char*, 6> cells;
    double x0, y0, x1, y1;
  } cases[] = {
      {9, {nullptr, nullptr, "180", nullptr, nullptr, "2"}, 99999, 2, -99999, 2},
      {9, {nullptr, nullptr, "0", nullptr, nullptr, "2"}, -99999, 2, 99999, 2},
      {24, {nullptr, "-1", "180", nullptr, nullptr, nullptr}, 99999, -1, -99999, -1},
      {10, {nullptr, nullptr, "90", nullptr, "3", nullptr}, 3, -99999, 3, 99999},
      {40, {"-4", nullptr, "270", nullptr, nullptr, nullptr}, -4, 99999, -4, -99999},
  };
  for (const Case& c : cases) {
    Row(0, eSprLine, c.cells);
    const int32_t points = CountLivePoints(GetCurWG());
    StepOwnLineToCircle(0, c.code);
    trLine l{};
    ASSERT_TRUE(GetLineRecord(RecentLine(int16_t(GetRecentHead(kGeoLine))).slot, false, l)) << c.code;
    ExpectLine(l, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(CountLivePoints(GetCurWG()), points) << c.code;  // both construction points gone
  }
}

}  // namespace

namespace {

using namespace sheettest;

// The line (0, 0)-(4, 0), then an arc from its end (4, 0) to (6, 2) counter-clockwise about
// (4, 2), or to (6, -2) clockwise about (4, -2): a quarter circle of radius 2 either way, given
// by its centre and radius, by its centre alone with the end point, or by the end point and the
// radius (the shorter of the two arcs; the other centre, (6, 0), would sweep 270 degrees).
TEST_F(LineRows, ArcRowAfterALineRowStartsWhereTheLineEnds) {
  struct Case {
    int32_t type;
    std::array<const char*, 6> cells;
    double cy;
  } cases[] = {
      {eSprCCWArc, {"6", "2", "2", nullptr, "4", "2"}, 2},
      {eSprCWArc, {"6", "-2", "2", nullptr, "4", "-2"}, -2},
      {eSprCCWArc, {"6", "2", nullptr, nullptr, "4", "2"}, 2},
      {eSprCWArc, {"6", "-2", nullptr, nullptr, "4", "-2"}, -2},
      {eSprCCWArc, {"6", "2", "2", nullptr, nullptr, nullptr}, 2},
      {eSprCWArc, {"6", "-2", "2", nullptr, nullptr, nullptr}, -2},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.type) + (c.cells[2] ? " R" : "") + (c.cells[4] ? " C" : "");
    ClearSolveStatus();
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0) << what;
    const GeoRef line = GetSpreadRowEntity(0);
    Row(1, c.type, c.cells, ePt_RS);
    SetSpreadRowDirty(1, eRowUserDirty);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0) << what;

    const GeoRef arc = GetSpreadRowEntity(1);
    ASSERT_EQ(arc.type, kGeoCircle) << what;
    trCircle k{};
    ASSERT_TRUE(GetCircleRecord(arc.slot, false, k)) << what;
    EXPECT_NEAR(k.centre[0], 4, 1e-9) << what;
    EXPECT_NEAR(k.centre[1], c.cy, 1e-9) << what;
    EXPECT_NEAR(k.radius, 2, 1e-9) << what;
    EXPECT_EQ(k.dir, c.type == eSprCCWArc ? 1u : 0u) << what;

    // The arc starts at the line's end point and ends at a point of its own at the end cells.
    const GeoRef shared = SharedEndPoint(line, arc);
    ASSERT_TRUE(IsValidGeo(shared)) << what;
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(shared.slot, false, p));
    EXPECT_NEAR(p.x, 4, 1e-9) << what;
    EXPECT_NEAR(p.y, 0, 1e-9) << what;
    const GeoRef end = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    ASSERT_NE(end, shared) << what;
    ASSERT_TRUE(GetPointRecord(end.slot, false, p));
    EXPECT_NEAR(p.x, 6, 1e-9) << what;
    EXPECT_NEAR(p.y, c.cy, 1e-9) << what;
    EXPECT_EQ(GetGeoConnect(end, 1), arc) << what;
    EXPECT_EQ(GetSpreadRowState(2), ePt_RS) << what;
  }
}

// An arc whose circle misses the line's end cannot start there: the row reports it and makes no
// end point, so the next row does not go on from a point the shape never reached.
TEST_F(LineRows, ArcRowOffTheLinesEndMakesNoEndPoint) {
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  ASSERT_EQ(Solve(0, eInit_RS, false), 0);
  const GeoRef line = GetSpreadRowEntity(0);
  const GeoRef before = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
  Row(1, eSprCCWArc, {"6", "3", "2", nullptr, "4", "3"}, ePt_RS);
  EXPECT_EQ(Solve(1, ePt_RS, true), kSheetStartOffArc);
  const GeoRef arc = GetSpreadRowEntity(1);
  ASSERT_EQ(arc.type, kGeoCircle);
  EXPECT_EQ(SharedEndPoint(line, arc), kNoGeoRef);
  EXPECT_EQ(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), before);
}

}  // namespace

namespace {

using namespace sheettest;

// The line (0, 0)-(4, 0), then a counter-clockwise half circle about (4, 2) of radius 2 from its
// end, left open: the next line row starts where its own line meets that circle. The line y = 4
// touches it at (4, 4); with a length of 3 at 180 degrees the row ends at (1, 4); x + y = 6 + 2 sqrt 2,
// through (0, 8.8284) and (8.8284, 0), touches it at (4 + sqrt 2, 2 + sqrt 2); y = 5 misses it.
TEST_F(LineRows, LineRowAfterAnOpenArcStartsWhereItMeetsTheCircle) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    std::array<const char*, 6> cells;
    double x, y;
    bool hasEnd;
    double ex, ey;
    int16_t status;
  } cases[] = {
      {{nullptr, nullptr, "180", nullptr, nullptr, "4"}, 4, 4, false, 0, 0, 0},
      {{nullptr, nullptr, "180", "3", nullptr, "4"}, 4, 4, true, 1, 4, 0},
      {{"8.828427124746190", "0", nullptr, nullptr, "0", "8.828427124746190"}, 4 + r2, 2 + r2, true, 6 + 2 * r2, 0, 0},
      {{nullptr, nullptr, "0", nullptr, nullptr, "5"}, 0, 0, false, 0, 0, kGeomLineMissesCircle},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.cells[1] ? c.cells[1] : "-") + " " + (c.cells[3] ? c.cells[3] : "-") +
                             " " + (c.cells[5] ? c.cells[5] : "-");
    ClearSolveStatus();
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    ASSERT_EQ(Solve(0, eInit_RS, false), 0) << what;
    Row(1, eSprCCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, ePt_RS);
    ASSERT_EQ(Solve(1, ePt_RS, true), 0) << what;
    const GeoRef arc = GetSpreadRowEntity(1);
    ASSERT_EQ(arc.type, kGeoCircle) << what;

    // Unset, the previous row's side asks for the touching point.
    SetSpreadRowSectMode(1, eUNDEFINED);
    Row(2, eSprLine, c.cells, eCir_RS);
    SetSpreadCellText(2, 0, " ");
    SetSpreadWalkerActive(true);
    const GeoRef before = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    EXPECT_EQ(Solve(2, eCir_RS, true), c.status) << what;
    SetSpreadWalkerActive(false);
    if (c.status != 0) {
      EXPECT_EQ(GetSpreadRowEntity(2), kNoGeoRef) << what;
      EXPECT_EQ(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), before) << what;
      continue;
    }
    const GeoRef line = GetSpreadRowEntity(2);
    ASSERT_EQ(line.type, kGeoLine) << what;
    // The arc's end and the line's start are one point, where the two touch.
    const GeoRef shared = SharedEndPoint(arc, line);
    ASSERT_TRUE(IsValidGeo(shared)) << what;
    EXPECT_EQ(GetGeoConnect(arc, 2), shared) << what;
    EXPECT_EQ(GetGeoConnect(line, 1), shared) << what;
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(shared.slot, false, p));
    EXPECT_NEAR(p.x, c.x, 1e-6) << what;
    EXPECT_NEAR(p.y, c.y, 1e-6) << what;
    const GeoRef end = RecentPoint(int16_t(GetRecentHead(kGeoPoint)));
    if (!c.hasEnd) continue;
    ASSERT_TRUE(GetPointRecord(end.slot, false, p)) << what;
    EXPECT_NEAR(p.x, c.ex, 1e-6) << what;
    EXPECT_NEAR(p.y, c.ey, 1e-6) << what;
  }
}

}  // namespace

namespace {

using namespace sheettest;

TEST_F(LineRows, FirstRowThroughAPointEndsAtItsLength) {
  // A first row given a point on the line, an angle and a length: the line starts at the point
  // and ends the length away along the angle, worked out as start + length * (cos a, sin a).
  struct Case {
    const char *x, *y, *angle, *length;
  } cases[] = {{"1", "2", "90", "3"}, {"-2", "0.5", "210", "7.25"}, {"0", "0", "0", "1"}};
  for (const Case& c : cases) {
    Row(0, eSprLine, {nullptr, nullptr, c.angle, c.length, c.x, c.y});
    ASSERT_EQ(SpreadCellFillCode(0), 15) << c.angle;
    ASSERT_EQ(Solve(0, eInit_RS, false), 0) << c.angle;
    const double a = std::atof(c.angle) * M_PI / 180, len = std::atof(c.length);
    const double x0 = std::atof(c.x), y0 = std::atof(c.y);
    const double x1 = x0 + len * std::cos(a), y1 = y0 + len * std::sin(a);
    trPoint end{};
    ASSERT_TRUE(GetPointRecord(RecentPoint(int16_t(GetRecentHead(kGeoPoint))).slot, false, end)) << c.angle;
    EXPECT_NEAR(end.x, x1, 1e-6) << c.angle;
    EXPECT_NEAR(end.y, y1, 1e-6) << c.angle;
    const GeoRef line = GetSpreadRowEntity(0);
    ExpectLine(LineOf(0), x0, y0, x1, y1);
    // Seen through its joined points the line runs the same way.
    trLine joined{};
    ASSERT_TRUE(GetLineInCS(line.slot, 0, true, joined));
    ExpectLine(joined, x0, y0, x1, y1);
    EXPECT_EQ(GetGeoConnect(line, 1).type, kGeoPoint);
    EXPECT_EQ(GetSpreadRowState(1), ePt_RS);
  }
}

// The rectangle 4 x 3 with its corner (4, 0) filleted at radius 0.5, typed row by row into the
// sheet as a user types it and solved by the sheet's own solver: row 0 the left edge by its end
// point (0, 0) and the angle 90, the bottom edge to the end point (4, 0), the fillet row, the
// right edge to (4, 3), the top edge by its angle 180, and the closing row. Worked by hand: the
// fillet's centre is (3.5, 0.5); it meets the bottom edge at (3.5, 0) and the right edge at
// (4, 0.5), and the closing row meets the top edge with the left edge at (0, 3).
TEST_F(LineRows, ARectangleTypedWithAFilletedCornerGetsItsFillet) {
  TypeFilletedRectangle();
  if (HasFatalFailure()) return;
  const GeoRef fillet = GetSpreadRowEntity(2);
  ASSERT_EQ(fillet.type, kGeoCircle) << Text(2, 0);
  trCircle c{};
  ASSERT_TRUE(GetCircleRecord(fillet.slot, false, c));
  EXPECT_NEAR(c.radius, 0.5, 1e-9);
  EXPECT_NEAR(c.centre[0], 3.5, 1e-6);
  EXPECT_NEAR(c.centre[1], 0.5, 1e-6);
  // Each row's element from where the one before ends, as the part reads its ends.
  const struct {
    int16_t row;
    double x0, y0, x1, y1;
  } ends[] = {{1, 0, 0, 3.5, 0}, {2, 3.5, 0, 4, 0.5}, {3, 4, 0.5, 4, 3}, {4, 4, 3, 0, 3}, {0, 0, 3, 0, 0}};
  for (const auto& e : ends) {
    const GeoRef ref = GetSpreadRowEntity(e.row);
    double s0[3], s1[3];
    if (ref.type == kGeoLine) {
      // A joined line's ends are its points'.
      trLine l{};
      ASSERT_TRUE(GetLineInCS(ref.slot, 0, true, l)) << e.row;
      std::copy(l.start, l.start + 3, s0);
      std::copy(l.end, l.end + 3, s1);
    } else {
      ASSERT_TRUE(GetGeoStartInCS(ref, GetGeoCS(ref), s0) && GetGeoEndInCS(ref, GetGeoCS(ref), s1)) << e.row;
    }
    EXPECT_NEAR(s0[0], e.x0, 1e-6) << "row " << e.row;
    EXPECT_NEAR(s0[1], e.y0, 1e-6) << "row " << e.row;
    EXPECT_NEAR(s1[0], e.x1, 1e-6) << "row " << e.row;
    EXPECT_NEAR(s1[1], e.y1, 1e-6) << "row " << e.row;
  }
}

// The same rectangle in a geometry window beside the sheet, drawn as the window draws its
// workgroup.
class LineRowsDrawn : public LineRows {
 public:
  void SetUp() override {
    LineRows::SetUp();
    if (HasFatalFailure()) return;
    geo_.Open();
    ASSERT_TRUE(geo_.IsOpen());
  }
  void TearDown() override {
    geo_.Close();
    LineRows::TearDown();
  }
  SheetGeoWindow geo_;
};

// The distance from a point to the segment (x0, y0)-(x1, y1).
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

TEST_F(LineRowsDrawn, ARectangleTypedInTheSheetIsDrawnAsItsGolden) {
  TypeFilletedRectangle();
  if (HasFatalFailure()) return;
  geo_.Clear();
  // Every live point, line and circle of the workgroup, each as the window draws an entity.
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle}) {
    const int32_t n = WGArrayCount(*GetWGRec(GetCurWG()), type);
    for (int32_t slot = 1; slot <= n; ++slot)
      if (IsValidGeo(GeoRef{slot, type})) DrawGeoEntity(GeoRef{slot, type}, false, 0);
  }
  // The outline worked out by hand: four lines and the quarter arc about (3.5, 0.5) from (3.5, 0)
  // to (4, 0.5). The window shows 8 pixels a unit with the origin at pixel (100, 75).
  const double segs[4][4] = {{0, 0, 3.5, 0}, {4, 0.5, 4, 3}, {4, 3, 0, 3}, {0, 3, 0, 0}};
  auto outline = [&](double x, double y) {
    double d = std::fabs(std::hypot(x - 3.5, y - 0.5) - 0.5);
    if (x < 3.5 || y > 0.5) d = std::min(std::hypot(x - 3.5, y), std::hypot(x - 4, y - 0.5));  // off the arc's quarter
    for (const auto& g : segs) d = std::min(d, SegmentDistance(x, y, g[0], g[1], g[2], g[3]));
    return d;
  };
  // Every pixel drawn lies on the outline or on a point's marker (two pixels about the point).
  int drawn = 0, off = 0;
  for (int v = 0; v < geowin::kHeight; ++v)
    for (int h = 0; h < geowin::kWidth; ++h) {
      if (geo_.Pixel(h, v) == 0) continue;
      ++drawn;
      if (outline((h - 100) / 8.0, (75 - v) / 8.0) > 3.0 / 8) ++off;
    }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(off, 0) << "pixels drawn away from the rectangle";
  // And every part of the outline is drawn: points along each line and along the arc.
  for (const auto& g : segs)
    for (double t = 0.1; t < 0.95; t += 0.1) {
      const double x = g[0] + t * (g[2] - g[0]), y = g[1] + t * (g[3] - g[1]);
      EXPECT_NE(geo_.At(x, y), 0u) << x << "," << y;
    }
  for (double a = -80; a <= -10; a += 10) {
    const double x = 3.5 + 0.5 * std::cos(a * M_PI / 180), y = 0.5 + 0.5 * std::sin(a * M_PI / 180);
    EXPECT_NE(geo_.At(x, y), 0u) << "the fillet at " << a;
  }
  // The corner the fillet cut away and the rectangle's inside are empty.
  EXPECT_EQ(geo_.At(4, 0), 0u);
  EXPECT_EQ(geo_.At(2, 1.5), 0u);
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(geo_.Image()), geowin::kWidth, geowin::kHeight);
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "spread_rectangle_geometry.png", {}), "");
}

}  // namespace
