// The edit scan over rows solved into a part's geometry: a changed row of an open shape and of a
// closed one solved again with the rows it reaches, the points where the range meets the unchanged
// rows kept, the entities under their old numbers, checked against coordinates worked by hand;
// and the scan's refusals (a snapshot being replayed, an incomplete row, a pick still to make).
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/edit_scan.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"
#include "ui/tests/spreadsheet/sheet_geo_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sheettest;

std::vector<std::pair<int16_t, bool>> gPending;

class EditScan : public SheetFixture<geotest::GeoTest> {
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
    InstallSpreadRowEdits();
    SetSheetLinkMode(true);
    SetSheetWindowActiveQuery([] { return true; });
    gPending.clear();
    SpreadSheetHooks h = GetSpreadSheetHooks();
    h.setSpreadScanPending = [](int16_t flag, bool value) { gPending.push_back({flag, value}); };
    SetSpreadSheetHooks(h);
  }
  void TearDown() override {
    SetSheetLink(nullptr);
    SetSheetWindowActiveQuery(nullptr);
    SetSheetLinkMode(false);
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  // Typed as the sheet takes a finished row: the row handed on and solved, the next row made.
  void Type(int16_t row, int32_t type, const std::array<const char*, 6>& cells) {
    const int32_t state = row == 0 ? int32_t(eInit_RS) : GetSpreadRowState(row);
    Row(row, type, cells, state);
    Rows(int16_t(row + 2));
    ASSERT_TRUE(UpdateSpreadRowComplete(row, false)) << row;
    SetSpreadCurrentRow(int16_t(row + 1));
    PushLastEntityBefore(row, true, true);
    AdvanceSpreadRowState(row, true, row > 0, true);
    ASSERT_EQ(GetSolveStatus(), 0) << row;
    SetSpreadRowDirty(row, eRowClean);
  }
  static trLine LineOf(int16_t row) {
    trLine l{};
    const GeoRef ref = GetSpreadRowEntity(row);
    EXPECT_EQ(ref.type, kGeoLine) << row;
    EXPECT_TRUE(GetLineRecord(ref.slot, false, l)) << row;
    return l;
  }
  static void ExpectLine(int16_t row, double x0, double y0, double x1, double y1) {
    SCOPED_TRACE(row);
    const trLine l = LineOf(row);
    EXPECT_NEAR(l.start[0], x0, 1e-6);
    EXPECT_NEAR(l.start[1], y0, 1e-6);
    EXPECT_NEAR(l.end[0], x1, 1e-6);
    EXPECT_NEAR(l.end[1], y1, 1e-6);
  }
  // The open shape (0, 0) - (4, 0) - (4, 3) - (0, 3): an end point row from its start point, an
  // end point row, a row by angle and length.
  void TypeOpenShape() {
    Type(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    Type(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr});
    Type(2, eSprLine, {nullptr, nullptr, "180", "4", nullptr, nullptr});
    ExpectLine(0, 0, 0, 4, 0);
    ExpectLine(1, 4, 0, 4, 3);
    ExpectLine(2, 4, 3, 0, 3);
  }
};

TEST_F(EditScan, ChangedLastRowOfAnOpenShapeIsSolvedBackToItsAnchor) {
  TypeOpenShape();
  const GeoRef l0 = GetSpreadRowEntity(0), l1 = GetSpreadRowEntity(1), l2 = GetSpreadRowEntity(2);
  const GeoRef corner = SharedEndPoint(l0, l1);
  ASSERT_TRUE(IsValidGeo(corner));
  const GeoRef j1 = GetGeoConnect(l0, 1), j2 = GetGeoConnect(l0, 2);
  SetSpreadCellText(2, 4, "2");
  SetSpreadRowDirty(2, eRowUserDirty);
  EXPECT_EQ(ResolveDirtyRows(2, 2, false), 0);

  // Only rows 1 and 2 were solved again: back to the end-point row before the changed one.
  EXPECT_EQ(GetSpreadScanFirst(), 1);
  EXPECT_EQ(GetSpreadScanLast(), 2);
  EXPECT_EQ(GetSpreadRowEntity(0), l0);
  ExpectLine(0, 0, 0, 4, 0);
  // Row 0's line is not touched: its joins are what they were.
  EXPECT_EQ(GetGeoConnect(l0, 1), j1);
  EXPECT_EQ(GetGeoConnect(l0, 2), j2);
  // The point where the range meets row 0 is kept, and joins the two again.
  EXPECT_EQ(GetScanStartAnchor(), corner);
  EXPECT_TRUE(IsValidGeo(corner));
  EXPECT_EQ(SharedEndPoint(l0, GetSpreadRowEntity(1)), corner);
  ExpectLine(1, 4, 0, 4, 3);
  ExpectLine(2, 4, 3, 2, 3);
  // The rows keep their entities' numbers.
  EXPECT_EQ(GetSpreadRowEntity(1), l1);
  EXPECT_EQ(GetSpreadRowEntity(2), l2);
  for (int16_t r = 0; r < 3; ++r) EXPECT_EQ(GetSpreadRowDirty(r), eRowClean) << r;
  // Rows 1 and 2 share their point again.
  EXPECT_TRUE(IsValidGeo(SharedEndPoint(GetSpreadRowEntity(1), GetSpreadRowEntity(2))));
}

TEST_F(EditScan, ChangedMiddleRowMovesTheRowsAfterIt) {
  TypeOpenShape();
  const GeoRef l0 = GetSpreadRowEntity(0);
  // Row 1 now ends at (4, 5): row 2 starts there.
  SetSpreadCellText(1, 2, "5");
  SetSpreadRowDirty(1, eRowUserDirty);
  EXPECT_EQ(ResolveDirtyRows(1, 1, false), 0);
  EXPECT_EQ(GetSpreadRowEntity(0), l0);
  ExpectLine(0, 0, 0, 4, 0);
  ExpectLine(1, 4, 0, 4, 5);
  ExpectLine(2, 4, 5, 0, 5);
  // The range reached back to row 0, the start of the shape: every row is joined again.
  EXPECT_EQ(GetSpreadScanFirst(), 0);
  EXPECT_TRUE(IsValidGeo(SharedEndPoint(l0, GetSpreadRowEntity(1))));
  EXPECT_TRUE(IsValidGeo(SharedEndPoint(GetSpreadRowEntity(1), GetSpreadRowEntity(2))));
}

TEST_F(EditScan, RefusesWhileReplayingAndForAnIncompleteRow) {
  TypeOpenShape();
  const GeoRef l2 = GetSpreadRowEntity(2);
  SetSpreadCellText(2, 4, "2");
  SetSheetReplayFlag(true);
  EXPECT_EQ(ScanSpreadRows(2, -1, false), 0);
  EXPECT_EQ(ResolveDirtyRows(2, 2, false), 0);
  SetSheetReplayFlag(false);
  ExpectLine(2, 4, 3, 0, 3);
  EXPECT_TRUE(gPending.empty());
  // Row 2 with a length alone is not complete: nothing changes.
  SetSpreadCellText(2, 3, " ");
  EXPECT_EQ(ScanSpreadRows(2, -1, false), kScanRowIncomplete);
  EXPECT_EQ(GetSpreadRowEntity(2), l2);
  EXPECT_TRUE(IsValidGeo(l2));
  EXPECT_TRUE(gPending.empty());
}

TEST_F(EditScan, RowWaitingForAPickStopsTheScan) {
  TypeOpenShape();
  // A solver that finds two solutions for row 1 and solves nothing else.
  static std::vector<int16_t> solved;
  solved.clear();
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.solveRow = [](int16_t, int32_t, bool, bool, bool, int16_t next) -> int16_t {
    const int16_t row = int16_t(next - 1);
    solved.push_back(row);
    if (row == 1) SetSolutionCount(2);
    return 0;
  };
  SetSpreadSheetHooks(h);
  SetSpreadCellText(1, 2, "5");
  SetSpreadRowDirty(1, eRowUserDirty);
  EXPECT_EQ(ScanSpreadRows(1, 1, false), 0);
  // The range reaches back to row 0; row 2 waits for the pick.
  EXPECT_EQ(solved, (std::vector<int16_t>{0, 1}));
  ASSERT_FALSE(gPending.empty());
  EXPECT_EQ(gPending.back(), (std::pair<int16_t, bool>{0, true}));
}

TEST_F(EditScan, StartAnchorSurvivesAFirstEntityWithoutEndPoint) {
  TypeOpenShape();
  const GeoRef l0 = GetSpreadRowEntity(0), l1 = GetSpreadRowEntity(1);
  const GeoRef corner = SharedEndPoint(l0, l1);
  ASSERT_TRUE(IsValidGeo(corner));
  // Row 1's line, the first of the range, has lost its end point entity.
  const GeoRef end = GetGeoConnect(l1, 2);
  ASSERT_EQ(end.type, kGeoPoint);
  SetGeoConnect(l1, kNoGeoRef, 2);
  SetSpreadCellText(2, 4, "2");
  SetSpreadRowDirty(2, eRowUserDirty);
  EXPECT_EQ(ResolveDirtyRows(2, 2, false), 0);
  // The corner is not deleted in the end point's place: the new line starts there.
  EXPECT_TRUE(IsValidGeo(corner));
  EXPECT_EQ(GetScanStartAnchor(), corner);
  EXPECT_EQ(SharedEndPoint(l0, GetSpreadRowEntity(1)), corner);
  ExpectLine(1, 4, 0, 4, 3);
  ExpectLine(2, 4, 3, 2, 3);
}

TEST_F(EditScan, FailingRowShowsItsErrorAtTheRow) {
  TypeOpenShape();
  static std::vector<std::array<int16_t, 3>> shown;
  shown.clear();
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.solveRow = [](int16_t, int32_t, bool, bool, bool, int16_t next) -> int16_t {
    if (next - 1 == 1) LatchSolveStatus(kSheetPointsTooFar);
    return GetSolveStatus();
  };
  h.showSpreadError = [](int16_t status, int16_t row, int16_t col) { shown.push_back({status, row, col}); };
  SetSpreadSheetHooks(h);
  SetSpreadCellText(2, 4, "2");
  SetSpreadRowDirty(2, eRowUserDirty);
  EXPECT_EQ(ScanSpreadRows(2, -1, false), kScanErrorShown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::array<int16_t, 3>{kSheetPointsTooFar, 1, 0}));
  // The failing row stays to be solved; the changed row is still the user's.
  EXPECT_EQ(GetSpreadRowDirty(1), eRowEditScanDirty);
}

TEST_F(EditScan, ResolvingAClosedShapeVisitsEachRowOnceAndStopsAtAFailure) {
  static std::vector<int16_t> solved;
  static int16_t failAt;
  struct Case {
    int16_t failAt;
    int16_t result;
    std::vector<int16_t> solved;
  } cases[] = {
      {-1, 0, {0, 1, 2, 3}},
      {1, kScanErrorShown, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    ClearSpreadSheet();
    ResetRecentRings();
    InstallSpreadRowSolver();
    TypeOpenShape();
    // The rectangle's fourth side down to the start, so that the closing row's join of the last
    // and the first line has a corner to meet at; then the closing row and the input row.
    Type(3, eSprLine, {nullptr, nullptr, "270", "3", nullptr, nullptr});
    ExpectLine(3, 0, 3, 0, 0);
    Rows(6);
    SetSpreadRowType(4, eSprDone);
    solved.clear();
    failAt = c.failAt;
    SpreadSheetHooks h = GetSpreadSheetHooks();
    // The row solver, failing at one row.
    h.solveRow = [](int16_t code, int32_t fs, bool own, bool end, bool link, int16_t next) -> int16_t {
      int16_t closing = 0;
      FindSpreadClosingRow(&closing);
      const int16_t row = next == 0 ? int16_t(closing - 1) : int16_t(next - 1);
      solved.push_back(row);
      const int16_t status = SpreadSolveRow(code, fs, own, end, link, next);
      if (row == failAt) return LatchSolveStatus(kSheetPointsTooFar);
      return status;
    };
    h.showSpreadError = [](int16_t, int16_t, int16_t) {};
    SetSpreadSheetHooks(h);
    for (int16_t r : {1, 2}) SetSpreadRowDirty(r, eRowUserDirty);
    EXPECT_EQ(ResolveDirtyRows(1, 1, false), c.result);
    EXPECT_EQ(solved, c.solved);
    // Solved through, the closing row joins the last side to the first at the start corner.
    if (c.failAt < 0) {
      const GeoRef corner = SharedEndPoint(GetSpreadRowEntity(3), GetSpreadRowEntity(0));
      EXPECT_TRUE(IsValidGeo(corner));
    }
  }
}

TEST_F(EditScan, FlippingARowsSideSwapsLeftAndRightAndSolvesTheRowAgain) {
  TypeOpenShape();
  InstallSpreadRowEdits();
  const GeoRef l2 = GetSpreadRowEntity(2);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 2, 3);
  ASSERT_EQ(GetSpreadWalkerRow(), 2);
  const struct {
    int16_t before, after;
    bool flipped;
  } cases[] = {{eLEFT, eRIGHT, true}, {eRIGHT, eLEFT, true}, {eTANGENT, eTANGENT, false},
               {eNEEDPOSTTARGET, eNEEDPOSTTARGET, false}};
  for (const auto& c : cases) {
    SetSpreadRowSectMode(2, c.before);
    SetSpreadRowDirty(2, eRowClean);
    SetSnapshotPending(true);
    ASSERT_NE(GetSpreadSheetHooks().flipRowSectMode, nullptr);
    EXPECT_EQ(GetSpreadSheetHooks().flipRowSectMode(), c.flipped) << c.before;
    EXPECT_EQ(GetSpreadRowSectMode(2), c.after) << c.before;
    // A swap takes the pending undo step and is solved at once; no swap leaves both.
    EXPECT_EQ(IsSnapshotPending(), !c.flipped) << c.before;
    EXPECT_EQ(GetSpreadRowDirty(2), eRowClean) << c.before;
  }
  // The row was solved again in place: its line keeps its number and its ends.
  EXPECT_EQ(GetSpreadRowEntity(2), l2);
  ExpectLine(2, 4, 3, 0, 3);
}

// The scan beside a geometry window (origin at pixel (100, 75), 8 pixels to the unit).
class EditScanDrawn : public EditScan {
 public:
  void SetUp() override {
    EditScan::SetUp();
    if (HasFatalFailure()) return;
    geo_.Open();
    ASSERT_TRUE(geo_.IsOpen());
  }
  void TearDown() override {
    geo_.Close();
    EditScan::TearDown();
  }
  SheetGeoWindow geo_;
};

TEST_F(EditScanDrawn, TheScanDrawsTheRowsItSolvesAgainInOnePassAndRefreshesTheWindow) {
  TypeOpenShape();
  const int32_t depth = GetGeoUpdateDepth();
  // Row 2 shortened from 4 to 2: the range is rows 1 and 2.
  SetSpreadCellText(2, 4, "2");
  SetSpreadRowDirty(2, eRowUserDirty);
  geo_.Clear();
  RefreshGeoWindow(true, nullptr);
  ASSERT_FALSE(IsWholeGeoWindowInvalid());
  EXPECT_EQ(ScanSpreadRows(2, -1, false), 0);
  ExpectLine(2, 4, 3, 2, 3);
  // The pass is closed again and the window is to be drawn anew.
  EXPECT_EQ(GetGeoUpdateDepth(), depth);
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  // The old entities of the range (the top edge's far half is only the old one's) and the new
  // ones are drawn; row 0's bottom edge, outside the range, is not.
  EXPECT_NE(geo_.At(1, 3), 0u) << "the old top edge";
  EXPECT_NE(geo_.At(3, 3), 0u) << "the new top edge";
  EXPECT_NE(geo_.At(4, 1.5), 0u) << "the right edge";
  EXPECT_EQ(geo_.At(2, 0), 0u) << "row 0's line";

  // A row the scan refuses opens no pass and draws nothing.
  SetSpreadCellText(2, 3, " ");
  geo_.Clear();
  EXPECT_EQ(ScanSpreadRows(2, -1, false), kScanRowIncomplete);
  EXPECT_EQ(GetGeoUpdateDepth(), depth);
  EXPECT_EQ(geo_.Drawn(), 0);
}

}  // namespace
