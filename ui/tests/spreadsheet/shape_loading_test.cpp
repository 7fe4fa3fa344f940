// Shapes loaded into rows: a rectangle drawn by other means with a chamfered and a filleted corner
// made by the corner commands, a single circle, a shape typed in the sheet and read back from its
// memos, the loader's refusals, picks into cells and the sides of a line before an arc. The
// expected cells come from the drawn coordinates, worked out by hand.
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/solution_block.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/corner_constructions.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/shape_loading.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/shape_rows.h"
#include "ui/spreadsheet/spread_memo.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

class ShapeLoading : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    ResetSolverState();
    ResetRecentRings();
    SetSpreadZ(0);
    InstallShapeLoading();
    // Geometry drawn by other means: made while no sheet links what is created.
    SetSheetLinkMode(false);
  }
  void TearDown() override {
    SetSheetLink(nullptr);
    SetSheetLinkMode(false);
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  GeoRef Point(double x, double y) { return MakeGeoRef(geotest::NewTestPoint(wg_, x, y), kGeoPoint); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  // A closed polygon of lines drawn by other means, joined at its corner points; the corners.
  std::vector<GeoRef> Polygon(const std::vector<std::pair<double, double>>& p, std::vector<GeoRef>* lines) {
    std::vector<GeoRef> corners;
    for (auto [x, y] : p) corners.push_back(Point(x, y));
    const size_t n = p.size();
    for (size_t k = 0; k < n; ++k) {
      const auto [x0, y0] = p[k];
      const auto [x1, y1] = p[(k + 1) % n];
      lines->push_back(Line(x0, y0, x1, y1));
    }
    for (size_t k = 0; k < n; ++k) EXPECT_TRUE(JoinEntitiesAtPoint((*lines)[(k + n - 1) % n], (*lines)[k], corners[k], false));
    return corners;
  }
  static void SelectAllEdges() {
    CSelectList& sel = GetGeoSelectList();
    sel.Clear(false);
    const int16_t wg = GetCurWG();
    for (int32_t type : {kGeoLine, kGeoCircle}) {
      const int32_t n = WGArrayCount(*GetWGRec(wg), type);
      for (int32_t s = 1; s <= n; ++s) {
        const GeoRef r = MakeGeoRef(s, type);
        if (IsValidGeo(r)) sel.Add(r, false);
      }
    }
  }
  // Typed and solved: from (0, 0) to (4, 0); to (4, 3); 180 degrees, 4 long. The cells of the
  // three rows as typed, each row's entity with its memo.
  std::vector<std::vector<std::string>> TypeOpenShape() {
    SetSheetLinkMode(true);
    InstallSpreadSheetLink();
    InstallSpreadRowSolver();
    auto solve = [](int16_t row, int32_t state, bool link) {
      SetSpreadRowState(row, state);
      Rows(int16_t(row + 2));
      SetSpreadCurrentRow(int16_t(row + 1));
      int32_t fs = featStateNone;
      GetRowFeatureState(&fs, GetSpreadRowType(row), row);
      return SpreadSolveRow(SpreadCellFillCode(row), fs, true, true, link, int16_t(row + 1));
    };
    std::vector<std::vector<std::string>> typed;
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    EXPECT_EQ(solve(0, eInit_RS, false), 0);
    Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
    EXPECT_EQ(solve(1, ePt_RS, true), 0);
    Row(2, eSprLine, {nullptr, nullptr, "180", "4", nullptr, nullptr}, ePt_RS);
    EXPECT_EQ(solve(2, ePt_RS, true), 0);
    for (int16_t r = 0; r < 3; ++r) {
      std::vector<std::string> row;
      for (int16_t c = 0; c < kSpreadColumns; ++c) row.push_back(Text(r, c));
      typed.push_back(row);
      EXPECT_EQ(WriteSpreadMemo(GetSpreadRowEntity(r), r), 0) << r;
    }
    return typed;
  }
  // The open shape loaded twice from its own memos, then each line picked alone.
  void LoadOpenShapeTwice(bool sheetInFront) {
    const std::vector<std::vector<std::string>> typed = TypeOpenShape();
    // The pick comes from the geometry window (the sheet open but not in front) or the sheet's own.
    if (sheetInFront) SetSheetWindowActiveQuery([] { return true; });
    else SetSheetWindowActiveQuery([] { return false; });
    const GeoRef lines[3] = {GetSpreadRowEntity(0), GetSpreadRowEntity(1), GetSpreadRowEntity(2)};
    const GeoRef corner = SharedEndPoint(lines[0], lines[1]);
    ASSERT_EQ(corner.type, kGeoPoint);
    CSelectList& sel = GetGeoSelectList();
    for (int pass = 0; pass < 2; ++pass) {
      sel.Clear(false);
      for (const GeoRef& l : lines) sel.Add(l, false);
      ASSERT_EQ(LoadShapeIntoSpread(), 0) << pass;
      ExpectTypedCells(typed);
      for (int16_t r = 0; r < 3; ++r) {
        EXPECT_EQ(GetSpreadRowEntity(r), lines[r]) << pass << " row " << r;
        EXPECT_NE(GetEntityBornStatus(lines[r]), 0) << pass << " row " << r;
        SpreadMemo m;
        EXPECT_TRUE(GetEntityMemo(lines[r], m)) << pass << " row " << r;
      }
      // The first two rows still meet at their corner; only the shape's free start is let go.
      EXPECT_EQ(SharedEndPoint(lines[0], lines[1]), corner) << pass;
      EXPECT_TRUE(GeoIsConnected(corner)) << pass;
    }
    // Each line picked alone shows its own row.
    for (int16_t r = 0; r < 3; ++r) {
      sel.Clear(false);
      sel.Add(lines[r], false);
      EXPECT_EQ(GotoSpreadRowOfEntity(), 0) << r;
      EXPECT_EQ(GetSpreadWalkerRow(), r);
    }
    SetSheetWindowActiveQuery(nullptr);
  }
  static void ExpectTypedCells(const std::vector<std::vector<std::string>>& typed) {
    for (int16_t r = 0; r < int16_t(typed.size()); ++r) {
      EXPECT_EQ(GetSpreadRowType(r), eSprLine) << r;
      for (int16_t c = 0; c < kSpreadColumns; ++c) {
        const std::string want = typed[size_t(r)][size_t(c)];
        if (want == " ") EXPECT_EQ(Text(r, c), " ") << r << "," << c;
        else EXPECT_NEAR(Num(r, c), std::atof(want.c_str()), 1e-9) << r << "," << c << " " << Text(r, c);
      }
    }
  }
  static bool Filled(int16_t r, int16_t c) { return Text(r, c) != " "; }
  static double Num(int16_t r, int16_t c) { return std::atof(Text(r, c).c_str()); }
  int16_t wg_ = -1;
};

TEST_F(ShapeLoading, RectangleWithCornerCommandsLoadsRowByRow) {
  // 4 x 3 rectangle from (0, 0), counter-clockwise; corner (4, 0) chamfered 1 along each line,
  // corner (4, 3) filleted with radius 1.
  std::vector<GeoRef> lines;
  const std::vector<GeoRef> corners = Polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, &lines);
  ChamferCorner(1, corners[1], 1, false);
  ASSERT_TRUE(FilletCorner(corners[2], 1, false));
  SelectAllEdges();
  ASSERT_EQ(LoadShapeIntoSpread(), 0);
  // Six elements and the closing row.
  ASSERT_EQ(GetSpreadRowCount(), 7);
  EXPECT_EQ(GetSpreadRowType(6), eSprDone);
  // Find the chamfer row; the shape runs either way round from it.
  int16_t ch = -1;
  for (int16_t r = 0; r < 6; ++r)
    if (GetSpreadRowType(r) == eSprCham) ch = r;
  ASSERT_GE(ch, 0);
  const int16_t fwd = GetSpreadRowType(int16_t((ch + 2) % 6)) == eSprFillet ? 1 : -1;
  auto at = [&](int k) { return int16_t(((ch + fwd * k) % 6 + 6) % 6); };
  EXPECT_EQ(GetSpreadRowType(at(2)), eSprFillet);
  for (int k : {1, 3, 4, 5}) EXPECT_EQ(GetSpreadRowType(at(k)), eSprLine) << k;
  // The chamfer's setback from the corner of its neighbours: its end point lies 1 from (4, 0).
  EXPECT_NEAR(Num(ch, kLength), 1, 1e-9);
  for (int16_t c : {kEPX, kEPY, kAng_Rad, kLP_CPX, kLP_CPY}) EXPECT_FALSE(Filled(ch, c)) << c;
  // The fillet row holds only its radius.
  EXPECT_NEAR(Num(at(2), kAng_Rad), 1, 1e-9);
  trCircle fillet{};
  ASSERT_TRUE(GetCircleRecord(GetSpreadRowEntity(at(2)).slot, false, fillet));
  const int32_t kind = fillet.kind;
  EXPECT_EQ(kind, 35);  // choosing the start leaves the fillet's kind alone
  for (int16_t c : {kEPX, kEPY, kLength, kLP_CPX, kLP_CPY}) EXPECT_FALSE(Filled(at(2), c)) << c;
  // Lines drawn by other means whose ends join the next element: ANGLE and one coordinate of a
  // point on them (LPTV for a horizontal line, LPTH for a vertical one).
  for (int k : {1, 3, 4, 5}) {
    const int16_t r = at(k);
    const double a = Num(r, kAng_Rad);
    ASSERT_TRUE(Filled(r, kAng_Rad)) << r;
    EXPECT_FALSE(Filled(r, kEPX)) << r;
    EXPECT_FALSE(Filled(r, kLength)) << r;
    const bool horizontal = std::fabs(std::sin(a * M_PI / 180)) < 1e-9;
    EXPECT_EQ(Filled(r, kLP_CPY), horizontal) << r << " angle " << a;
    EXPECT_EQ(Filled(r, kLP_CPX), !horizontal) << r << " angle " << a;
    // The given coordinate is that of the side of the rectangle the line lies on.
    if (horizontal) EXPECT_TRUE(std::fabs(Num(r, kLP_CPY)) < 1e-9 || std::fabs(Num(r, kLP_CPY) - 3) < 1e-9) << r;
    else EXPECT_TRUE(std::fabs(Num(r, kLP_CPX)) < 1e-9 || std::fabs(Num(r, kLP_CPX) - 4) < 1e-9) << r;
  }
  // Every row names its entity, and each entity's memo now carries its row.
  for (int16_t r = 0; r < 6; ++r) {
    const GeoRef e = GetSpreadRowEntity(r);
    ASSERT_TRUE(IsValidGeo(e)) << r;
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(e, m)) << r;
    EXPECT_EQ(m.row, r);
  }
  // A closed shape ends with the current row's entity selected alone.
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(GetSpreadRowEntity(GetSpreadWalkerRow())));
}

TEST_F(ShapeLoading, SingleCircleIsOneArcRowAndTheClosingRow) {
  trCircle c{};
  c.radius = 2;
  c.centre[0] = 5;
  c.centre[1] = -1;
  c.start[0] = c.end[0] = 7;
  c.start[1] = c.end[1] = -1;
  c.dir = 1;
  c.kind = 20;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  GetGeoSelectList().Add(circle, false);
  ASSERT_EQ(LoadShapeIntoSpread(), 0);
  ASSERT_EQ(GetSpreadRowCount(), 2);
  EXPECT_EQ(GetSpreadRowType(0), eSprCCWArc);
  EXPECT_EQ(GetSpreadRowType(1), eSprDone);
  EXPECT_NEAR(Num(0, kAng_Rad), 2, 1e-9);
  EXPECT_NEAR(Num(0, kLP_CPX), 5, 1e-9);
  EXPECT_NEAR(Num(0, kLP_CPY), -1, 1e-9);
  EXPECT_FALSE(Filled(0, kEPX));
}

TEST_F(ShapeLoading, RefusalsChangeNothing) {
  Row(0, eSprLine, {"1", "2", nullptr, nullptr, nullptr, nullptr});
  // Empty selection, a single point.
  EXPECT_EQ(LoadShapeIntoSpread(), -101);
  GetGeoSelectList().Add(Point(1, 1), false);
  EXPECT_EQ(LoadShapeIntoSpread(), -101);
  EXPECT_EQ(Text(0, kEPX), "1");
  EXPECT_EQ(GotoSpreadRowOfEntity(), -101);
  // A line drawn by other means has no row to show.
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(Line(0, 0, 1, 1), false);
  EXPECT_EQ(GotoSpreadRowOfEntity(), -101);
  CloseSheet();
  EXPECT_EQ(LoadShapeIntoSpread(), -100);
  EXPECT_EQ(GotoSpreadRowOfEntity(), -100);
}

TEST_F(ShapeLoading, SheetMadeShapeComesBackWithTheTypedCells) {
  const std::vector<std::vector<std::string>> typed = TypeOpenShape();
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  for (int16_t r = 0; r < 3; ++r) sel.Add(GetSpreadRowEntity(r), false);
  ASSERT_EQ(LoadShapeIntoSpread(), 0);
  ASSERT_EQ(GetSpreadRowCount(), 4);  // an open shape: the empty row follows
  ExpectTypedCells(typed);
  // The entity of row 2 picked again shows its row.
  sel.Clear(false);
  sel.Add(GetSpreadRowEntity(2), false);
  EXPECT_EQ(GotoSpreadRowOfEntity(), 0);
  EXPECT_EQ(GetSpreadWalkerRow(), 2);
}

TEST_F(ShapeLoading, AnOpenSheetShapeLoadedWithTheSheetBehindKeepsEveryRowsMemoAndJoin) {
  LoadOpenShapeTwice(false);
}

TEST_F(ShapeLoading, AnOpenSheetShapeLoadedWithTheSheetInFrontKeepsItsFirstCornerJoined) {
  LoadOpenShapeTwice(true);
}

TEST_F(ShapeLoading, PicksFillTheSelectedCellOrNothing) {
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  Rows(2);
  trCircle c{};
  c.radius = 2.5;
  c.start[0] = c.end[0] = 2.5;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  const GeoRef p = Point(1.5, -2.25);
  const GeoRef line = Line(1, 1, 4, 5);
  struct Case {
    const char* what;
    int32_t type;
    int16_t col;
    GeoRef ref;
    bool both;
    std::array<const char*, 6> cells;  // null: " "
  } cases[] = {
      {"circle on a line's angle", eSprLine, kAng_Rad, circle, false, {}},
      {"line's angle", eSprLine, kAng_Rad, line, false, {nullptr, nullptr, "53.1301", nullptr, nullptr, nullptr}},
      {"circle's radius on an arc", eSprCWArc, kAng_Rad, circle, false, {nullptr, nullptr, "2.5", nullptr, nullptr, nullptr}},
      {"line's length", eSprLine, kLength, line, false, {nullptr, nullptr, nullptr, "5", nullptr, nullptr}},
      {"point, both, column 6", eSprLine, kLP_CPY, p, true, {nullptr, nullptr, nullptr, nullptr, "1.5", "-2.25"}},
      {"point, column 2 only", eSprLine, kEPY, p, false, {nullptr, "-2.25", nullptr, nullptr, nullptr, nullptr}},
  };
  for (const Case& k : cases) {
    for (int16_t col = 1; col <= 6; ++col) SetSpreadCellText(0, col, " ");
    SetSpreadRowType(0, k.type);
    TKListSetSelCell(kSpreadWindow, kSpreadList, 0, k.col);
    Current(0, k.col);
    PickGeometryIntoCell(k.ref, k.both);
    for (int16_t col = 1; col <= 6; ++col) {
      const char* want = k.cells[size_t(col - 1)];
      if (!want) EXPECT_EQ(Text(0, col), " ") << k.what << " column " << col;
      else EXPECT_NEAR(Num(0, col), std::atof(want), 1e-4) << k.what << " column " << col;
    }
  }
}

TEST_F(ShapeLoading, WhileCandidatesWaitAPickedLineIsReadFromTheCandidates) {
  // Workgroup line 1 runs from (1, 1) to (4, 5): 53.1301 degrees, 5 long. Candidate line 1 of the
  // solution list runs from (0, 0) to (0, -2): 270 degrees, 2 long.
  const GeoRef line = Line(1, 1, 4, 5);
  ASSERT_EQ(line.slot, 1);
  SolutionBlock& waiting = ScratchTables();
  EmptySolutionBlock(waiting);
  ASSERT_EQ(AddSolutionLine(TPt3d{0, 0, 0}, TPt3d{0, -2, 0}, waiting), 0);
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  Rows(2);
  struct Case {
    int32_t state;
    int16_t col;
    double want;
  } cases[] = {
      {kPaletteResting, kAng_Rad, 53.1301}, {kPaletteResting, kLength, 5},
      {kPalettePicking, kAng_Rad, 270},     {kPalettePicking, kLength, 2},
  };
  for (const Case& k : cases) {
    SetPaletteState(k.state);
    for (int16_t col = 1; col <= 6; ++col) SetSpreadCellText(0, col, " ");
    TKListSetSelCell(kSpreadWindow, kSpreadList, 0, k.col);
    Current(0, k.col);
    PickGeometryIntoCell(line, false);
    EXPECT_NEAR(Num(0, k.col), k.want, 1e-4) << k.state << " column " << k.col;
  }
  // A candidate number beyond the list writes nothing while candidates wait.
  SetPaletteState(kPalettePicking);
  SetSpreadCellText(0, kLength, " ");
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, kLength);
  Current(0, kLength);
  PickGeometryIntoCell(GeoRef{2, kGeoLine}, false);
  EXPECT_EQ(Text(0, kLength), " ");
  SetPaletteState(kPaletteResting);
  EmptySolutionBlock(waiting);
}

TEST_F(ShapeLoading, LineBeforeAnArcTakesTheSideOfItsMeeting) {
  // A circle of radius 2 about (0, 0). A line along y = 2 touches it once: tangent. The line
  // y = 0 from (-5, 0) crosses it at (-2, 0) and (2, 0): its end (1, 0) lies on the side of the
  // bisector (x = 0) that holds (2, 0), the second crossing; ending at (-1, 0), the first.
  trCircle c{};
  c.radius = 2;
  c.start[0] = c.end[0] = 2;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  const GeoRef tangent = Line(-5, 2, 0, 2);
  EXPECT_EQ(SectModeLineCircle(tangent, circle, circle, {-5, 2, 0}, {0, 2, 0}), eTANGENT);
  const GeoRef across = Line(-5, 0, 1, 0);
  const int16_t toSecond = SectModeLineCircle(across, circle, circle, {-5, 0, 0}, {1, 0, 0});
  const int16_t toFirst = SectModeLineCircle(across, circle, circle, {-5, 0, 0}, {-1, 0, 0});
  EXPECT_TRUE(toSecond == eLEFT || toSecond == eRIGHT);
  EXPECT_TRUE(toFirst == eLEFT || toFirst == eRIGHT);
  EXPECT_NE(toFirst, toSecond);
  // Nothing follows but a line: no side.
  EXPECT_EQ(SectModeLineCircle(across, tangent, tangent, {-5, 0, 0}, {1, 0, 0}), eUNDEFINED);
}

// A lathe CS shows vertical values as diameters: a point picked into the sheet shows twice its y.
class ShapeLoadingDiameter : public SheetFixture<cstest::CSTest> {
 public:
  void SetUp() override {
    SheetFixture<cstest::CSTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    InstallShapeLoading();
    SetSheetLinkMode(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SheetFixture<cstest::CSTest>::TearDown();
  }
};

TEST_F(ShapeLoadingDiameter, APickedPointShowsItsDiameterInTheVerticalColumns) {
  cstest::machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsDiameterCS(1));
  ASSERT_TRUE(SetCurCS(1, false));
  // The point kept in the lathe CS itself, at (1.5, -2.25) there.
  trPoint rec{};
  rec.x = 1.5;
  rec.y = -2.25;
  rec.cs = 1;
  rec.ref1 = rec.ref2 = kNoGeoRef;
  const GeoRef p = MakeGeoRef(CreatePoint(GetCurWG(), rec, false, false), kGeoPoint);
  ASSERT_TRUE(IsValidGeo(p));
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  Rows(2);
  struct Case {
    const char* what;
    bool suppressed;
    int16_t col;
    bool both;
    std::array<const char*, 6> cells;  // null: " "
  } cases[] = {
      {"radii shown, column 6", true, kLP_CPY, true, {nullptr, nullptr, nullptr, nullptr, "1.5", "-2.25"}},
      {"both, column 1", false, kEPX, true, {"1.5", "-4.5", nullptr, nullptr, nullptr, nullptr}},
      {"both, column 6", false, kLP_CPY, true, {nullptr, nullptr, nullptr, nullptr, "1.5", "-4.5"}},
      {"column 6 only", false, kLP_CPY, false, {nullptr, nullptr, nullptr, nullptr, nullptr, "-4.5"}},
      {"column 5 only", false, kLP_CPX, false, {nullptr, nullptr, nullptr, nullptr, "1.5", nullptr}},
      {"both, column 5", false, kLP_CPX, true, {nullptr, nullptr, nullptr, nullptr, "1.5", "-4.5"}},
  };
  for (const Case& k : cases) {
    cstest::diameterSuppressed = k.suppressed;
    for (int16_t col = 1; col <= 6; ++col) SetSpreadCellText(0, col, " ");
    TKListSetSelCell(kSpreadWindow, kSpreadList, 0, k.col);
    Current(0, k.col);
    PickGeometryIntoCell(p, k.both);
    for (int16_t col = 1; col <= 6; ++col) {
      const char* want = k.cells[size_t(col - 1)];
      if (!want) EXPECT_EQ(Text(0, col), " ") << k.what << " column " << col;
      else EXPECT_NEAR(std::atof(Text(0, col).c_str()), std::atof(want), 1e-9) << k.what << " column " << col;
    }
  }
  // Read back, the cell is the point's own y again.
  cstest::diameterSuppressed = false;
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, kLP_CPY), -2.25);
}

}  // namespace
