// Typing shapes row by row into a headless window 7: the walk in shape order with and without a
// closing row, finishing rows (the next row's type, defaults and cursor, the hand-over to the
// solver), a row handed over whole, clearing the sheet, and two shapes typed end to end whose
// states, table indexes and prompts are those the row tables give.
#include "platform/toolbox_util.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using namespace sheettest;

constexpr const char* _ = nullptr;

// Cells typed into the current row as the cell editor commits them, 10 ticks apart.
void Type(const std::vector<std::pair<int16_t, const char*>>& cells) {
  const int16_t row = GetSpreadWalkerRow();
  for (const auto& [col, text] : cells) {
    gNow += 10;
    SetSpreadCellText(row, col, text);
    CommitSpreadCell(Cell{row, col}, true);
  }
}
void Enter() {
  gNow += 10;
  EnterNextSpreadRow(false);
}

TEST_F(SpreadRows, ShapeOrderWrapsAtAClosingRowAndStopsAtTheInputRowWithout) {
  Rows(5);
  // Open: row 4 is the input row.
  EXPECT_EQ(NextShapeRow(3), -1);
  EXPECT_EQ(NextShapeRow(2), 3);
  EXPECT_EQ(PrevShapeRow(0), -1);
  EXPECT_EQ(PrevShapeRow(3), 2);
  int16_t closing = -1;
  EXPECT_EQ(FindSpreadClosingRow(&closing), kNoGeoRef);
  EXPECT_EQ(closing, 0);
  // A closing row at row 0 closes nothing.
  SetSpreadRowType(0, eSprDone);
  FindSpreadClosingRow(&closing);
  EXPECT_EQ(closing, 0);
  SetSpreadRowType(0, eSprLine);
  // Closed at row 4: the row before it leads back to row 0; the label before it names its entity.
  SetSpreadRowType(4, eSprDone);
  SetSpreadCellText(3, 0, "L12");
  EXPECT_EQ(FindSpreadClosingRow(&closing), (GeoRef{12, kGeoLine}));
  EXPECT_EQ(closing, 4);
  EXPECT_EQ(NextShapeRow(3), 0);
  EXPECT_EQ(PrevShapeRow(0), 3);
  EXPECT_EQ(NextShapeRow(2), 3);
  // The lowest closing row counts.
  Rows(7);
  SetSpreadRowType(6, eSprDone);
  FindSpreadClosingRow(&closing);
  EXPECT_EQ(closing, 4);
}

TEST_F(SpreadRows, AnchorsAreFoundInShapeOrderAndAClosedShapeWithoutOneEnds) {
  Rows(5);
  SetSpreadRowType(4, eSprDone);
  for (int16_t r = 0; r < 4; ++r) SetSpreadRowExitState(r, eInitLPt_RS);
  // No anchor anywhere in the closed shape: the walk ends after one round.
  EXPECT_EQ(NextAnchorRow(1), -1);
  EXPECT_EQ(PrevAnchorRow(1), -1);
  SetSpreadRowExitState(3, eLn_RS);
  EXPECT_EQ(NextAnchorRow(1), 3);
  EXPECT_EQ(PrevAnchorRow(1), 3);  // back through row 0 to the row before the closing row
  // A corner row is no anchor whatever its state.
  SetSpreadRowType(3, eSprFillet);
  EXPECT_EQ(NextAnchorRow(1), -1);
}

TEST_F(SpreadRows, TheColumnInputStartsIn) {
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    int16_t column;
  } cases[] = {
      {eSprLine, {"1", _, "3", _, "5", _}, 3},   {eSprLine, {"1", _, _, _, "5", _}, 5},
      {eSprLine, {_, _, _, _, _, _}, 3},         {eSprCWArc, {"1", "2", _, _, _, "6"}, 6},
      {eSprCham, {"1", _, "3", _, _, _}, 4},     {eSprFillet, {_, _, _, "4", _, _}, 3},
      {eSprDone, {_, _, _, _, _, _}, 1},
  };
  for (const auto& c : cases) {
    Row(0, c.type, c.cells);
    Cell cell{0, 1};
    ChooseRowEntryColumn(&cell);
    EXPECT_EQ(cell.h, c.column) << c.type;
  }
}

TEST_F(SpreadRows, AFirstPointWaitsForAnArc) {
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  Type({{1, "10"}, {2, "20"}});
  Enter();
  ASSERT_EQ(GetSpreadRowCount(), 2);
  EXPECT_EQ(GetSpreadRowExitState(0), eInitLPt_RS);
  EXPECT_EQ(GetSpreadRowState(1), eInitLPt_RS);
  EXPECT_EQ(GetSpreadRowType(1), eSprCWArc);
  EXPECT_TRUE(IsSpreadCellLocked(1, 4));
  EXPECT_FALSE(TKIsItemEnabled(kSpreadTypePalette, kTypePaletteLine));
  // No radius remembered: the radius cell stays empty and is where input starts.
  EXPECT_EQ(Text(1, 3), " ");
  EXPECT_EQ(GetSpreadWalkerRow(), 1);
  EXPECT_EQ(TKListGetSelCell(kSpreadWindow, kSpreadList).h, 3);
  // The first point is solved as the start of the shape.
  ASSERT_EQ(gSolves.size(), 1u);
  EXPECT_EQ(gSolves[0].code, 48);
  EXPECT_EQ(gSolves[0].featState, eP_FS);
  EXPECT_EQ(gSolves[0].next, 1);
  EXPECT_EQ(GetSpreadRowDirty(0), eRowClean);
}

TEST_F(SpreadRows, AnIncompleteRowIsNotFinished) {
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  Type({{1, "10"}});
  const int32_t beeps = GetSysBeepCount();
  Enter();
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_TRUE(gSolves.empty());
  // The missing cell's prompt came up as a tip.
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  // Forced, it is finished and left for the solver's later pass.
  EnterNextSpreadRow(true);
  EXPECT_EQ(GetSpreadRowCount(), 2);
  EXPECT_EQ(GetSpreadRowExitState(0), rowStateUndefined);
  EXPECT_TRUE(gSolves.empty());
}

TEST_F(SpreadRows, ASolverFailureLeavesTheRowToBeSolvedAgain) {
  static std::vector<int16_t> errors;
  errors.clear();
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.showSpreadError = [](int16_t status, int16_t, int16_t) { errors.push_back(status); };
  SetSpreadSheetHooks(h);
  gSolveStatus = -3199;
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  Type({{1, "10"}, {2, "20"}, {3, "0"}});
  Enter();
  EXPECT_EQ(GetSpreadRowDirty(0), eRowUserDirty);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], -3199);
  EXPECT_EQ(gUndoKinds, std::vector<int16_t>{1});
}

TEST_F(SpreadRows, FinishingARowBeforeTheLastMovesOnAndTheClosingRowSendsTheCursorToRowZero) {
  Row(0, eSprLine, {"0", "0", "0", _, _, _});
  Row(1, eSprLine, {"5", _, "90", _, _, _}, eLn_RS);
  Row(2, eSprDone, {_, _, _, _, _, _});
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  Enter();
  EXPECT_EQ(GetSpreadRowCount(), 3);
  EXPECT_EQ(GetSpreadWalkerRow(), 1);
  EXPECT_EQ(TKListGetSelCell(kSpreadWindow, kSpreadList).h, 3);  // the angle is where it starts
  Enter();
  EXPECT_EQ(GetSpreadRowCount(), 3);
  EXPECT_EQ(GetSpreadWalkerRow(), 0);
}

TEST_F(SpreadRows, AHandedOverRowWritesAllSixCellsAndKeepsItsLabel) {
  Row(0, eSprLine, {"1", "2", "3", "4", "5", "6"});
  SetSpreadCellText(0, 0, "L7");
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  SpreadRowInput input;
  input.rowFeatType = eSprLine;
  input.sectMode = eLEFT;
  std::snprintf(input.cells[0], sizeof input.cells[0], "%s", "C99");
  std::snprintf(input.cells[1], sizeof input.cells[1], "%s", "10");
  std::snprintf(input.cells[2], sizeof input.cells[2], "%s", "20");
  InsertSpreadInputRow(input);
  EXPECT_EQ(Text(0, 0), "L7");
  EXPECT_EQ(Text(0, 1), "10");
  EXPECT_EQ(Text(0, 2), "20");
  for (int16_t c = 3; c <= 6; ++c) EXPECT_EQ(Text(0, c), " ") << c;
  EXPECT_EQ(GetSpreadRowSectMode(0), eLEFT);
  // Entered by force: the next row exists and nothing was solved yet.
  EXPECT_EQ(GetSpreadRowCount(), 2);
  EXPECT_EQ(GetSpreadRowExitState(0), eInitLPt_RS);
  EXPECT_TRUE(gSolves.empty());
  EXPECT_EQ(gUndoKinds, std::vector<int16_t>{1});
}

TEST_F(SpreadRows, ClearingTheSheetLeavesOneFreshRow) {
  static int cleared = 0;
  cleared = 0;
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.setSpreadScanPending = [](int16_t, bool value) { cleared += value ? 0 : 1; };
  SetSpreadSheetHooks(h);
  Row(2, eSprFillet, {_, _, "5", _, _, _});
  SetDefaultFilletRadius(5);
  ClearSpreadSheet();
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  EXPECT_EQ(Text(0, 3), " ");
  EXPECT_DOUBLE_EQ(GetDefaultFilletRadius(), -1);
  EXPECT_EQ(cleared, 2);
}

// The rows as the row tables give them: entry and exit state, table index, prompt id and result.
struct Expected {
  int32_t entry, exit;
  int16_t index;
  int32_t promptId;
  int16_t promptResult;
};

void ExpectRows(const std::vector<Expected>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    const int16_t row = int16_t(r);
    const Expected& e = rows[r];
    EXPECT_EQ(GetSpreadRowState(row), e.entry) << "row " << r;
    int32_t exit = -7;
    GetRowExitCode(row, &exit);
    EXPECT_EQ(exit, e.exit) << "row " << r;
    EXPECT_EQ(SpreadTableIndex(row), e.index) << "row " << r;
    const SpreadPrompt p = LookupSpreadRowPrompt(row);
    EXPECT_EQ(p.id, e.promptId) << "row " << r;
    EXPECT_EQ(p.result, e.promptResult) << "row " << r;
  }
}

TEST_F(SpreadRows, AClosedSquareTypedRowByRow) {
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  // Row 0: the bottom edge through the origin, horizontal.
  Type({{1, "0"}, {2, "0"}, {3, "0"}});
  Enter();
  // Row 1: a vertical line by default, the cursor on EPTH (the end point was typed after the
  // point on the line, which was never typed).
  ASSERT_EQ(GetSpreadRowType(1), eSprLine);
  EXPECT_EQ(Text(1, 3), "90");
  EXPECT_EQ(TKListGetSelCell(kSpreadWindow, kSpreadList).v, 1);
  EXPECT_EQ(TKListGetSelCell(kSpreadWindow, kSpreadList).h, 1);
  EXPECT_TRUE(TKIsItemEnabled(kSpreadTypePalette, kTypePaletteLine));
  Type({{1, "40"}});
  Enter();
  // Row 2: horizontal again, at the remembered horizontal angle; the cursor on EPTV.
  EXPECT_EQ(Text(2, 3), "0");
  EXPECT_EQ(TKListGetSelCell(kSpreadWindow, kSpreadList).h, 2);
  Type({{2, "40"}, {3, "180"}});
  Enter();
  EXPECT_EQ(Text(3, 3), "90");
  Type({{1, "0"}});
  Enter();
  // Row 4 becomes the closing row.
  ASSERT_EQ(GetSpreadRowCount(), 5);
  SetSpreadRowType(4, eSprDone);
  for (int16_t c = 1; c <= 6; ++c) SetSpreadCellText(4, c, " ");
  Enter();
  EXPECT_EQ(GetSpreadRowCount(), 5);
  ExpectRows({
      {eInit_RS, eLn_RS, 57, 57, 3},
      {eLn_RS, eLn_RS, 41, 9 * 128 + 41, 4},
      {eLn_RS, eLn_RS, 25, 9 * 128 + 25, 4},
      {eLn_RS, eLn_RS, 41, 9 * 128 + 41, 4},
      {eLn_RS, eDone_RS, 1, 0, 2},
  });
  // Each line solved as it was finished, the closing row last, past the last row.
  ASSERT_EQ(gSolves.size(), 5u);
  const int16_t codes[] = {56, 40, 24, 40, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(gSolves[i].code, codes[i]) << i;
    EXPECT_EQ(gSolves[i].next, int16_t(i + 1)) << i;
  }
  EXPECT_EQ(gSolves[4].featState, featStateNone);
  for (int16_t r = 0; r < 4; ++r) EXPECT_EQ(GetSpreadRowDirty(r), eRowClean) << r;
  EXPECT_EQ(NextShapeRow(3), 0);
}

TEST_F(SpreadRows, ARectangleWithAFilletedCornerTypedRowByRow) {
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 1);
  Type({{1, "0"}, {2, "0"}, {3, "0"}});
  Enter();
  Type({{1, "100"}});
  Enter();
  // Row 2 is made a fillet of radius 10 at the top right corner.
  SetSpreadRowType(2, eSprFillet);
  Type({{3, "10"}});
  Enter();
  // After the corner a line follows; its default is vertical, the user types the top edge.
  ASSERT_EQ(GetSpreadRowType(3), eSprLine);
  EXPECT_EQ(Text(3, 3), "90");
  Type({{2, "50"}, {3, "180"}});
  Enter();
  // The horizontal angle typed makes the next line vertical again.
  EXPECT_EQ(Text(4, 3), "90");
  Type({{1, "0"}});
  Enter();
  ASSERT_EQ(GetSpreadRowCount(), 6);
  SetSpreadRowType(5, eSprDone);
  for (int16_t c = 1; c <= 6; ++c) SetSpreadCellText(5, c, " ");
  Enter();
  ExpectRows({
      {eInit_RS, eLn_RS, 57, 57, 3},
      {eLn_RS, eLn_RS, 41, 9 * 128 + 41, 4},
      {eLn_RS, eLn_RS, 73, 4998, 7},
      {eLn_RS, eLn_RS, 25, 9 * 128 + 25, 4},
      {eLn_RS, eLn_RS, 41, 9 * 128 + 41, 4},
      {eLn_RS, eDone_RS, 1, 0, 2},
  });
  // The fillet is a corner row: the solver is not asked for it.
  ASSERT_EQ(gSolves.size(), 5u);
  const int16_t codes[] = {56, 40, 24, 40, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(gSolves[i].code, codes[i]) << i;
  EXPECT_DOUBLE_EQ(GetDefaultFilletRadius(), 10);
  EXPECT_EQ(GetSpreadRowExitState(2), eLn_RS);
  EXPECT_EQ(GetSpreadRowDirty(2), eRowClean);
  EXPECT_EQ(PrevShapeRow(0), 4);
}

}  // namespace
