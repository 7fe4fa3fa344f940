// Clicks in the geometry window while the shape spreadsheet is open, through the window's entity
// click as the program wires it: a click on a line the sheet made shows that line's row, an
// option-click with the sheet in front puts the picked line's value into the selected cell, and a
// double click takes the clicked entity's whole shape into the sheet as rows.
//
// The geometry window shows 8 pixels a unit with the world origin at pixel (100, 75). The sheet's
// shape (typed and solved): (0, 0) to (4, 0), to (4, 3), then 180 degrees 4 long to (0, 3). A
// triangle drawn by other means lies apart from it: (-10, -6), (-4, -6), (-7, -2).
#ifndef KV_PROGRAM_FILE
#define KV_PROGRAM_FILE KV_PROGRAM_DIR "/kvmain.rsc"
#endif
#ifndef KV_PROMPT_FILE
#define KV_PROMPT_FILE KV_PROGRAM_DIR "/../Res/prompt.rsc"
#endif

#include "app/geo_click.h"
#include "app/window_table.h"
#include "app/pick_handover.h"
#include "app/spreadsheet_rows_wiring.h"
#include "app/window_clicks.h"
#include "document/undo/sheet_undo_hooks.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/picking/pick_scans.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/shape_loading.h"
#include "ui/spreadsheet/spread_memo.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"
#include "ui/tests/spreadsheet/sheet_geo_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

class SheetGeoPick : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    LoadCSList();
    ASSERT_GT(GetCurCS(), 0);
    ClearCSMatrixCache();
    GetGeoSelectList().Clear(false);
    ResetSolverState();
    ResetRecentRings();
    SetSpreadZ(0);
    ResetUndoManager();
    SetGeoClickHooks(GeoClickHooks{});
    SetPickHandoverHooks(PickHandoverHooks{});
    WireSpreadsheetRows();
    geo_.Open();
    ASSERT_TRUE(geo_.IsOpen());
    ClearViewMatrixCache();
    SetDisplayBarItem(5, 1);
    SetPickModeFlags(false, false, false, false);
    // The palette at rest, as the program keeps its tool state.
    SetPaletteState(kPaletteResting);
    savedToolState_ = gPaletteToolState;
    gPaletteToolState = kPaletteResting;
    SetGeoSelectionMode(0);
    ForgetLastClick();
  }
  void TearDown() override {
    gPaletteToolState = savedToolState_;
    geo_.Close();
    SetGeoClickHooks(GeoClickHooks{});
    SetPickHandoverHooks(PickHandoverHooks{});
    SetSheetLink(nullptr);
    SetSheetLinkMode(false);
    SetSheetUndoHooks(SheetUndoHooks{});
    SetSpreadWalkerActiveHook(nullptr);
    SetSheetWindowActiveQuery(nullptr);
    ResetUndoManager();
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    DeselectCurCS();
    ReleaseCSNames();
    SheetFixture<geotest::GeoTest>::TearDown();
  }

  // The open shape typed row by row and solved as the sheet solves a finished row; each row's
  // entity keeps its memo. The rows' entities.
  std::vector<GeoRef> TypeOpenShape() {
    SetSheetLinkMode(true);
    auto solve = [](int16_t row, int32_t state, bool link) {
      SetSpreadRowState(row, state);
      Rows(int16_t(row + 2));
      SetSpreadCurrentRow(int16_t(row + 1));
      int32_t fs = featStateNone;
      GetRowFeatureState(&fs, GetSpreadRowType(row), row);
      return SpreadSolveRow(SpreadCellFillCode(row), fs, true, true, link, int16_t(row + 1));
    };
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    EXPECT_EQ(solve(0, eInit_RS, false), 0);
    Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
    EXPECT_EQ(solve(1, ePt_RS, true), 0);
    Row(2, eSprLine, {nullptr, nullptr, "180", "4", nullptr, nullptr}, ePt_RS);
    EXPECT_EQ(solve(2, ePt_RS, true), 0);
    std::vector<GeoRef> lines;
    for (int16_t r = 0; r < 3; ++r) {
      lines.push_back(GetSpreadRowEntity(r));
      EXPECT_EQ(lines.back().type, kGeoLine) << r;
      EXPECT_EQ(WriteSpreadMemo(lines.back(), r), 0) << r;
    }
    SetSheetLinkMode(false);
    return lines;
  }
  // The triangle drawn by other means, joined at its corners; its three lines.
  std::vector<GeoRef> Triangle() {
    const double p[3][2] = {{-10, -6}, {-4, -6}, {-7, -2}};
    std::vector<GeoRef> corners, lines;
    for (const auto& c : p) {
      trPoint pt{};
      pt.x = c[0];
      pt.y = c[1];
      pt.cs = GetCurCS();
      pt.ref1 = pt.ref2 = kNoGeoRef;
      corners.push_back(MakeGeoRef(CreatePoint(wg_, pt, false, false), kGeoPoint));
    }
    for (int k = 0; k < 3; ++k) {
      trLine l{};
      l.start[0] = p[k][0];
      l.start[1] = p[k][1];
      l.end[0] = p[(k + 1) % 3][0];
      l.end[1] = p[(k + 1) % 3][1];
      l.cs = GetCurCS();
      l.feed = 1;
      for (GeoRef& r : l.cref) r = kNoGeoRef;
      lines.push_back(MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine));
    }
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(JoinEntitiesAtPoint(lines[size_t((k + 2) % 3)], lines[size_t(k)], corners[size_t(k)], false));
    return lines;
  }

  // A press in the geometry window at world (x, y), as the window's entity click gets it.
  static bool Click(double x, double y, uint16_t modifiers = 0, uint32_t when = 100) {
    EventRecord e{};
    e.what = mouseDown;
    e.when = when;
    e.modifiers = modifiers;
    e.where = Point{int16_t(std::lround(75 - 8 * y)), int16_t(std::lround(100 + 8 * x))};
    LocalToGlobal(&e.where);
    return GeoEntityClick(&e, 9);
  }
  static double Num(int16_t r, int16_t c) { return std::atof(Text(r, c).c_str()); }

  SheetGeoWindow geo_;
  int16_t wg_ = -1;
  int32_t savedToolState_ = 0;
};

TEST_F(SheetGeoPick, AClickOnALineTheSheetMadeShowsItsRow) {
  const std::vector<GeoRef> lines = TypeOpenShape();
  if (HasFatalFailure()) return;
  const std::vector<GeoRef> other = Triangle();
  SelectSpreadCell(3, 1);
  ASSERT_EQ(GetSpreadWalkerRow(), 3);
  struct Case {
    const char* what;
    double x, y;
    int16_t row;  // the current row after the click
  } cases[] = {
      {"the vertical line of row 1", 4, 1.5, 1},
      {"the first line", 2, 0, 0},
      {"the last line", 1, 3, 2},
      // A line drawn by other means has no row: the current row stays.
      {"a line of the triangle", -7, -6, 2},
  };
  uint32_t when = 100;
  for (const Case& k : cases) {
    when += 1000;  // far apart: no double click
    EXPECT_TRUE(Click(k.x, k.y, 0, when)) << k.what;
    EXPECT_EQ(GetSpreadWalkerRow(), k.row) << k.what;
    // The line's value cell, its angle, is the one being edited.
    const Cell cell = GetSpreadActiveCell();
    EXPECT_EQ(cell.v, k.row) << k.what;
    EXPECT_EQ(cell.h, kAng_Rad) << k.what;
  }
  // The sheet keeps its rows and the picked line stays selected.
  EXPECT_EQ(GetSpreadRowEntity(1), lines[1]);
  EXPECT_TRUE(GetGeoSelectList().Contains(other[0]));
}

TEST_F(SheetGeoPick, AnOptionClickWithTheSheetInFrontFillsTheSelectedCell) {
  Triangle();
  Row(0, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  Rows(2);
  // The triangle's slanted side from (-4, -6) to (-7, -2): 126.8699 degrees, 5 long.
  struct Case {
    const char* what;
    int16_t col;
    double x, y;
    uint16_t modifiers;
    bool front;             // the sheet in front
    const char* cells[6];   // null: left empty
  } cases[] = {
      {"its angle", kAng_Rad, -5.5, -4, optionKey, true, {nullptr, nullptr, "126.8699", nullptr, nullptr, nullptr}},
      {"its length", kLength, -5.5, -4, optionKey, true, {nullptr, nullptr, nullptr, "5", nullptr, nullptr}},
      {"its start into both end columns", kEPX, -5.5, -4, optionKey | shiftKey, true, {"-4", "-6", nullptr, nullptr, nullptr, nullptr}},
      {"its start into the selected column", kLP_CPY, -5.5, -4, optionKey, true, {nullptr, nullptr, nullptr, nullptr, nullptr, "-6"}},
      // Not an option-click: the pick selects, it fills nothing.
      {"a plain click", kAng_Rad, -5.5, -4, 0, true, {}},
      // With the geometry window in front the option-click is an interrogation, not the sheet's.
      {"the sheet behind", kAng_Rad, -5.5, -4, optionKey, false, {}},
  };
  uint32_t when = 100;
  for (const Case& k : cases) {
    for (int16_t col = 1; col <= 6; ++col) SetSpreadCellText(0, col, " ");
    SetSpreadRowType(0, eSprLine);
    TKListSetSelCell(kSpreadWindow, kSpreadList, 0, k.col);
    Current(0, k.col);
    WindowPtr front = k.front ? GetWindowOfNumber(kSpreadWindow) : GetGeoWindow();
    ShowWindow(front);
    SelectWindow(front);
    ASSERT_EQ(FrontWindow(), front) << k.what;
    when += 1000;
    EXPECT_TRUE(Click(k.x, k.y, k.modifiers, when)) << k.what;
    for (int16_t col = 1; col <= 6; ++col) {
      const char* want = k.cells[col - 1];
      if (!want) EXPECT_EQ(Text(0, col), " ") << k.what << " column " << col;
      else EXPECT_NEAR(Num(0, col), std::atof(want), 1e-4) << k.what << " column " << col << " " << Text(0, col);
    }
  }
}

TEST_F(SheetGeoPick, ADoubleClickLoadsTheWholeShapeAsRows) {
  const std::vector<GeoRef> sheetLines = TypeOpenShape();
  if (HasFatalFailure()) return;
  const std::vector<GeoRef> lines = Triangle();
  // A single click only shows a row: the sheet still holds its three typed rows.
  EXPECT_TRUE(Click(-5.5, -4, 0, 100));
  EXPECT_EQ(GetSpreadRowEntity(0), sheetLines[0]);
  // The second press of a double click on the triangle's slanted side.
  EXPECT_TRUE(Click(-5.5, -4, 0, 110));
  // Three line rows and the closing row, the triangle's lines in chain order from the clicked
  // side, each a line row with its angle.
  ASSERT_EQ(GetSpreadRowCount(), 4);
  std::vector<GeoRef> rows;
  for (int16_t r = 0; r < 3; ++r) {
    EXPECT_EQ(GetSpreadRowType(r), eSprLine) << r;
    rows.push_back(GetSpreadRowEntity(r));
    EXPECT_NE(Text(r, kAng_Rad), " ") << r;
  }
  EXPECT_EQ(GetSpreadRowType(3), eSprDone);
  for (const GeoRef& l : lines) EXPECT_EQ(std::count(rows.begin(), rows.end(), l), 1) << l.slot;
  // The side angles of the triangle walked either way round, worked out from its corners.
  std::vector<double> angles;
  for (int16_t r = 0; r < 3; ++r) angles.push_back(Num(r, kAng_Rad));
  auto has = [&](double a) {
    for (double v : angles)
      if (std::fabs(std::fmod(v - a + 720, 360)) < 1e-3 || std::fabs(std::fmod(v - a + 720, 360) - 360) < 1e-3) return true;
    return false;
  };
  const bool forward = has(0) && has(126.8699) && has(233.1301);
  const bool backward = has(180) && has(306.8699) && has(53.1301);
  EXPECT_TRUE(forward || backward) << angles[0] << " " << angles[1] << " " << angles[2];
  // The sheet's own shape is no longer in the rows.
  for (const GeoRef& l : sheetLines) EXPECT_EQ(std::count(rows.begin(), rows.end(), l), 0);
}

TEST_F(SheetGeoPick, WithTheSheetClosedAClickLeavesItAlone) {
  Triangle();
  CloseSheet();
  ASSERT_FALSE(IsSpreadWalkerOpen());
  // A double click selects as ever; nothing is loaded and nothing else is selected.
  EXPECT_TRUE(Click(-5.5, -4, 0, 100));
  EXPECT_TRUE(Click(-5.5, -4, 0, 110));
  EXPECT_EQ(GetSpreadRowCount(), 0);
  EXPECT_LE(GetGeoSelectList().Count(), 1);
}

}  // namespace
