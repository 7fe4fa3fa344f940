// What a row describes and hands on, on a headless window 7 with the program's prompt file: the
// feature state of the filled cells after each entry state, the transition's exit state and
// message, the rows a line may follow, the over-entry rule clearing the oldest input, and the
// hand-over of a row's exit state to the next row in shape order.
#include "platform/toolbox_util.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace sheettest;

constexpr const char* _ = nullptr;

TEST_F(SpreadRows, FeatureStateExitStateAndMessageOfTheCells) {
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    int32_t entry;
    int32_t feature, exit;
    int16_t message;
  } cases[] = {
      // A first line to a point: the next row must be an arc.
      {eSprLine, {"1", "2", _, _, _, _}, eInit_RS, eP_FS, eInitLPt_RS, 0},
      {eSprLine, {_, _, "30", _, _, _}, eInit_RS, eA_FS, eInitLA_RS, 30},
      {eSprLine, {_, _, "90", _, "5", _}, eInit_RS, ePA_FS, eLn_RS, 0},
      {eSprLine, {_, _, "45", _, "5", _}, eInit_RS, featStateNone, rowStateUndefined, -1},
      {eSprLine, {_, _, "45", _, _, "5"}, eInit_RS, featStateNone, rowStateUndefined, -1},
      {eSprLine, {_, _, "180", _, _, "5"}, ePt_RS, ePA_FS, 20, 12},
      {eSprLine, {_, "3", "30", _, _, _}, ePt_RS, eA_FS, eLn_RS, 0},
      {eSprLine, {_, "3", "0", _, _, _}, eInit_RS, ePA_FS, eLn_RS, 0},
      {eSprLine, {"3", _, "30", _, _, _}, ePt_RS, eA_FS, eLn_RS, 0},
      {eSprLine, {"3", _, "30", _, _, _}, eLn_RS, ePA_FS, eLn_RS, 0},
      {eSprLine, {"3", _, "270", _, _, _}, ePt_RS, ePA_FS, 20, 12},
      {eSprLine, {_, _, _, _, _, _}, ePt_RS, eN_FS, ePtLnNoD_RS, 0},
      {eSprLine, {"1", _, _, _, _, _}, eInit_RS, featStateNone, rowStateUndefined, -1},
      // From a row in error every input stays in error.
      {eSprLine, {"1", _, _, _, _, _}, eNone_RS, featStateNone, eNone_RS, 29},
      {eSprLine, {"1", "2", _, _, _, _}, eNone_RS, eP_FS, eNone_RS, 29},
      {eSprLine, {"1", "2", _, _, _, _}, eDone_RS, eP_FS, rowStateUndefined, -1},
      // Arcs.
      {eSprCWArc, {_, _, "5", _, _, _}, eInitLPt_RS, eR_FS, eNone_RS, 10},
      {eSprCWArc, {_, _, "5", _, _, _}, eInit_RS, eR_FS, eNone_RS, 9},
      {eSprCWArc, {_, _, "5", _, _, _}, eLn_RS, eR_FS, eLCFl_RS, 0},
      {eSprCCWArc, {_, _, "5", _, "1", _}, ePt_RS, featStateNone, rowStateUndefined, -1},
      {eSprCCWArc, {_, _, "5", _, "1", _}, eInitLPt_RS, eCPR_FS, eCir_RS, 0},
      {eSprCWArc, {"1", "2", "5", _, _, _}, eLn_RS, eCPR_FS, eCir_RS, 0},
      {eSprCWArc, {"1", "2", "5", _, _, _}, eInit_RS, eR_FS, eNone_RS, 9},
      {eSprCWArc, {_, _, _, _, "1", "2"}, eCir_RS, eCPR_FS, eCir_RS, 0},
      {eSprCWArc, {_, _, _, _, "1", "2"}, eInit_RS, featStateNone, rowStateUndefined, -1},
  };
  Rows(2);
  for (const auto& c : cases) {
    Row(1, c.type, c.cells, c.entry);
    int32_t fs = featStateNone;
    GetRowFeatureState(&fs, c.type, 1);
    EXPECT_EQ(fs, c.feature) << c.type << " " << SpreadCellFillCode(1) << " after " << c.entry;
    int32_t exit = -7;
    EXPECT_EQ(NextRowState(fs, c.entry, &exit), c.message) << SpreadCellFillCode(1) << " after " << c.entry;
    EXPECT_EQ(exit, c.exit) << SpreadCellFillCode(1) << " after " << c.entry;
    int32_t again = -7;
    EXPECT_EQ(GetRowExitCode(1, &again), c.message);
    EXPECT_EQ(again, c.exit);
  }
}

TEST_F(SpreadRows, CornerRowsHandOnTheirEntryStateAndTheClosingRowIsDone) {
  Rows(2);
  for (int32_t type : {eSprCham, eSprFillet}) {
    Row(1, type, {"1", _, "2", "3", _, _}, eCir_RS);
    int32_t exit = -7;
    EXPECT_EQ(GetRowExitCode(1, &exit), 0);
    EXPECT_EQ(exit, eCir_RS);
  }
  Row(1, eSprDone, {_, _, _, _, _, _}, eLn_RS);
  int32_t exit = -7;
  EXPECT_EQ(GetRowExitCode(1, &exit), 0);
  EXPECT_EQ(exit, eDone_RS);
}

TEST_F(SpreadRows, TableCornersAndStatesWithoutEntries) {
  int32_t exit = 0;
  EXPECT_EQ(NextRowState(eA_FS, eInit_RS, &exit), 30);
  EXPECT_EQ(exit, eInitLA_RS);
  EXPECT_EQ(NextRowState(eR_FS, eLn_RS, &exit), 0);
  EXPECT_EQ(exit, eLCFl_RS);
  EXPECT_EQ(NextRowState(featStateNone, eInit_RS, &exit), -1);
  EXPECT_EQ(exit, rowStateUndefined);
  for (int32_t fs = 0; fs <= featStateNone; ++fs) {
    EXPECT_EQ(NextRowState(fs, eNone_RS, &exit), 29) << fs;
    EXPECT_EQ(exit, eNone_RS);
    EXPECT_EQ(NextRowState(fs, rowStateUndefined, &exit), -1) << fs;
    EXPECT_EQ(NextRowState(fs, eDone_RS, &exit), -1) << fs;
    EXPECT_EQ(exit, rowStateUndefined);
  }
  // Every state that waits for a centre takes it, and nothing else but a radius.
  const std::pair<int32_t, int16_t> waiting[] = {{1, 10},  {2, 11},  {4, 13},  {6, 16},  {7, 17},  {9, 19},
                                                {10, 20}, {12, 22}, {13, 23}, {15, 24}, {17, 27}, {18, 28}};
  for (const auto& [s, radiusMessage] : waiting) {
    EXPECT_EQ(NextRowState(eCPR_FS, s, &exit), 0) << s;
    EXPECT_EQ(exit, eCir_RS);
    EXPECT_EQ(NextRowState(eR_FS, s, &exit), radiusMessage) << s;
    EXPECT_EQ(exit, eNone_RS) << s;
    for (int32_t fs : {eP_FS, eA_FS, ePA_FS, eN_FS}) EXPECT_EQ(NextRowState(fs, s, &exit), -1) << s << " " << fs;
  }
}

TEST_F(SpreadRows, ALineMayFollowExactlyTheStatesThatWaitForNoCentre) {
  Rows(2);
  const std::vector<int32_t> waiting = {1, 2, 4, 6, 7, 9, 10, 12, 13, 15, 17, 18};
  for (int32_t s = 0; s <= rowStateUndefined; ++s) {
    SetSpreadRowState(1, s);
    const bool waits = std::find(waiting.begin(), waiting.end(), s) != waiting.end();
    EXPECT_EQ(RowAcceptsLine(1), !waits) << s;
  }
  EXPECT_TRUE(IsPointState(ePt_RS));
  EXPECT_TRUE(IsLineState(eLn_RS));
  EXPECT_TRUE(IsCircleState(eCir_RS));
  EXPECT_TRUE(IsValidRowState(eNone_RS));
  EXPECT_FALSE(IsValidRowState(rowStateUndefined));
  EXPECT_FALSE(IsValidRowState(-1));
}

TEST_F(SpreadRows, ValueColumnAndArcDirection) {
  const struct {
    int32_t type;
    int16_t column;
  } cases[] = {{eSprLine, 3}, {eSprFillet, 3}, {eSprCWArc, 3}, {eSprCCWArc, 3}, {eSprCham, 4}, {eSprDone, 0}, {eSprMacro, 0}};
  for (const auto& c : cases) {
    SetSpreadRowType(0, c.type);
    EXPECT_EQ(GetRowValueColumn(0), c.column) << c.type;
  }
  SetSpreadRowType(0, eSprCWArc);
  EXPECT_EQ(GetRowArcDirection(0), 0);
  SetSpreadRowType(0, eSprCCWArc);
  EXPECT_EQ(GetRowArcDirection(0), 1);
}

// The prompt file's row records follow from the filled cells of their table index: the rule for
// too much input, the prompt rule and how the end point is made.
TEST_F(SpreadRows, TheRowRecordsOfThePromptFile) {
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    int16_t index;
    uint8_t kind, rule, end;
  } cases[] = {
      {eSprLine, {"1", _, "30", _, _, _}, 41, 1, 5, 4},    // end X and angle
      {eSprLine, {_, "1", "30", _, _, _}, 25, 1, 4, 5},    // end Y and angle
      {eSprLine, {"1", "2", _, _, _, _}, 49, 0, 0, 6},     // the end point alone
      {eSprLine, {_, _, "30", "5", _, _}, 13, 0, 1, 1},    // angle and length
      {eSprLine, {"1", _, _, "5", _, _}, 37, 2, 0, 3},     // a length row
      {eSprLine, {_, _, "90", _, "1", _}, 11, 1, 3, 0},    // angle and one point coordinate
      {eSprLine, {"1", "2", "3", _, "4", "5"}, 60, 1, 0, 6},
      {eSprCWArc, {_, _, "5", _, "1", "2"}, 76, 3, 0, 0},  // radius and centre
      {eSprCWArc, {_, _, _, _, "1", "2"}, 68, 3, 6, 0},
      {eSprCCWArc, {"1", _, "5", "2", _, _}, 109, 2, 0, 3},
      {eSprFillet, {_, _, "5", _, _, _}, 73, 3, 6, 0},
  };
  for (const auto& c : cases) {
    Row(0, c.type, c.cells);
    uint8_t b0 = 9, b1 = 9, b2 = 9;
    int16_t index = 0;
    GetRowGE1Info(0, &b0, &b1, &b2, &index);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(b0, c.kind) << c.index;
    EXPECT_EQ(b1, c.rule) << c.index;
    EXPECT_EQ(b2, c.end) << c.index;
    EXPECT_EQ(GetRowSolveFlag(0, &index), c.end);
  }
  uint8_t b0 = 9, b1 = 9, b2 = 9;
  int16_t index = 9;
  GetRowGE1Info(-1, &b0, &b1, &b2, &index);
  EXPECT_EQ(b0 + b1 + b2 + index, 0);
  // Without the prompt file there are no rules.
  refnums.promptRefNum = -1;
  Row(0, eSprLine, {"1", _, "30", _, _, _});
  EXPECT_EQ(GetRowEntryRuleKind(0, &index), 0);
}

// Cells typed in order, each committed with the rule applied; the cells that remain, the message
// shown and the beeps.
TEST_F(SpreadRows, TooMuchInputClearsTheOldestGroup) {
  const struct {
    int32_t type;
    int32_t entry;
    std::vector<std::pair<int16_t, const char*>> typed;  // in entry order, 10 ticks apart
    std::array<bool, 6> remains;
    const char* message;  // what the panel shows; null: nothing cleared
  } cases[] = {
      // A line after a point takes one of end point and angle: the one typed first goes.
      {eSprLine, ePt_RS, {{1, "5"}, {3, "30"}}, {false, false, true, false, false, false}, "the end point was cleared."},
      {eSprLine, ePt_RS, {{3, "30"}, {1, "5"}}, {true, false, false, false, false, false}, "the angle was cleared."},
      {eSprLine, ePt_RS, {{5, "1"}, {6, "2"}, {3, "30"}}, {false, false, true, false, false, false}, "the point on the line was cleared."},
      // Elsewhere a line takes two of them.
      {eSprLine, eLn_RS, {{1, "5"}, {3, "30"}}, {true, false, true, false, false, false}, nullptr},
      {eSprLine, eLn_RS, {{1, "5"}, {3, "30"}, {5, "1"}}, {false, false, true, false, true, false}, "the end point was cleared."},
      // A length and an end point: the later wins.
      {eSprLine, eLn_RS, {{4, "10"}, {1, "5"}}, {true, false, false, false, false, false}, "the length was cleared."},
      {eSprLine, eLn_RS, {{1, "5"}, {4, "10"}}, {false, false, false, true, false, false}, "the end point was cleared."},
      // An arc after a point takes its radius or its centre; its end point does not count.
      {eSprCWArc, ePt_RS, {{1, "5"}, {2, "5"}, {3, "2"}}, {true, true, true, false, false, false}, nullptr},
      {eSprCWArc, ePt_RS, {{3, "2"}, {5, "1"}, {6, "1"}}, {false, false, false, false, true, true}, "the radius was cleared."},
      {eSprCWArc, ePt_RS, {{5, "1"}, {6, "1"}, {3, "2"}}, {false, false, true, false, false, false}, "the centre was cleared."},
      {eSprCWArc, eLn_RS, {{5, "1"}, {6, "1"}, {3, "2"}}, {false, false, true, false, true, true}, nullptr},
  };
  Rows(2);
  for (const auto& c : cases) {
    Row(1, c.type, {_, _, _, _, _, _}, c.entry);
    gNow = 1000;
    ResetSpreadEntryTimes();
    DrawSpreadPrompt(kSpreadWindow, "");
    const int32_t beeps = GetSysBeepCount();
    for (const auto& [col, text] : c.typed) {
      gNow += 10;
      SetSpreadCellText(1, col, text);
      CommitSpreadCell(Cell{1, col}, true);
    }
    char buffer[256];
    for (int16_t col = 1; col <= 6; ++col)
      EXPECT_EQ(IsSpreadCellFilled(1, col, buffer), c.remains[size_t(col - 1)]) << c.type << " " << c.entry << " col " << col;
    if (c.message) {
      EXPECT_EQ(GetSpreadPromptPanelText(), std::string("Too much input: ") + c.message);
      EXPECT_EQ(GetSysBeepCount() - beeps, 1);
    } else {
      EXPECT_EQ(GetSpreadPromptPanelText(), "");
      EXPECT_EQ(GetSysBeepCount(), beeps);
    }
  }
}

TEST_F(SpreadRows, RowZeroIsRuledAsAFirstRow) {
  // Row 0 takes two groups whatever its stored entry state says.
  Row(0, eSprLine, {_, _, _, _, _, _}, ePt_RS);
  uint8_t kind = 0;
  int16_t limit = 0;
  bool counts = false;
  SetSpreadCellText(0, 1, "5");
  SetSpreadCellText(0, 3, "30");
  ASSERT_TRUE(GetRowEntryLimit(0, &kind, &limit, &counts));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(limit, 2);
  EXPECT_TRUE(counts);
}

TEST_F(SpreadRows, TheExitStateIsHandedToTheNextRowAndTheRowIsSolved) {
  struct Call {
    int16_t code;
    int32_t fs;
    int16_t next;
  };
  static std::vector<Call> calls;
  calls.clear();
  SpreadSheetHooks h;
  h.solveRow = [](int16_t code, int32_t fs, bool, bool, bool, int16_t next) {
    calls.push_back({code, fs, next});
    return int16_t(0);
  };
  SetSpreadSheetHooks(h);
  // Open shape: rows 0 to 2, row 2 the input row.
  Row(0, eSprLine, {"1", "2", _, _, _, _});
  Row(1, eSprCWArc, {_, _, "5", _, "1", "1"}, eInitLPt_RS);
  Rows(3);
  EXPECT_EQ(AdvanceSpreadRowState(0, true, true, true), 0);
  EXPECT_EQ(GetSpreadRowState(1), eInitLPt_RS);
  EXPECT_EQ(GetSpreadRowExitState(0), eInitLPt_RS);
  EXPECT_EQ(GetSpreadActiveCell().v, 1);
  EXPECT_EQ(GetSpreadActiveCell().h, -1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, 48);
  EXPECT_EQ(calls[0].fs, eP_FS);
  EXPECT_EQ(calls[0].next, 1);
  // A row whose cells give no element hands on the undefined state and solves nothing.
  Row(1, eSprCWArc, {_, _, "5", _, "1", _}, ePt_RS);
  EXPECT_EQ(AdvanceSpreadRowState(1, true, true, true), -1);
  EXPECT_EQ(GetSpreadRowState(2), rowStateUndefined);
  EXPECT_EQ(calls.size(), 1u);
  // Closed shape: past the row before the closing row the state wraps to row 0 and the closing row.
  Row(2, eSprLine, {_, _, "90", _, _, _}, eCir_RS);
  Row(3, eSprDone, {_, _, _, _, _, _});
  Rows(5);
  EXPECT_EQ(AdvanceSpreadRowState(2, true, true, true), 0);
  EXPECT_EQ(GetSpreadRowState(0), eLn_RS);
  EXPECT_EQ(GetSpreadRowState(3), eLn_RS);
  EXPECT_EQ(GetSpreadRowExitState(2), eLn_RS);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].next, 0);
  // Without a solver the row is left to be solved.
  SetSpreadSheetHooks(SpreadSheetHooks{});
  SetSpreadRowDirty(2, eRowClean);
  AdvanceSpreadRowState(2, true, true, true);
  EXPECT_EQ(GetSpreadRowDirty(2), eRowUserDirty);
}

}  // namespace
