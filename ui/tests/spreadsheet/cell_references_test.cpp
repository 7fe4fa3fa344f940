// Cell references over the rows of a headless spreadsheet: the row counted back from the current
// row or taken as it stands, the column by keyword or number, the "0" of a reference outside the
// sheet, and the stop of a cell that refers to itself.
#include "ui/spreadsheet/cell_references.h"

#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace sheettest;

// Keyed by {row, column}: an entry at {4, 1} is what CELL(EPTH,1) reads from row 5, since EPTH is
// column 1.
sheettest::SheetCells gCells;
int16_t gRow = 0;

class CellReferences : public sheettest::SheetTest {
 protected:
  void SetUp() override {
    sheettest::SheetTest::SetUp();
    // Relative references count back from this row: CELL(LEN 3) reads row 2, and CELL(1,6) lands
    // on row -1.
    gRow = 5;
    Current(gRow, 1);
    SpreadCellHooks h;
    h.variable = [](const char* name, char value[256]) {
      if (std::strcmp(name, "D") != 0) return false;
      std::snprintf(value, 256, "=0.5");
      return true;
    };
    SetSpreadCellHooks(h);
  }
  void TearDown() override {
    // The hooks are set through a free function and would outlast the test, so empty ones replace
    // them here.
    SetSpreadCellHooks(SpreadCellHooks{});
    sheettest::SheetTest::TearDown();
  }
  static std::string Replace(const char* in, const char* keyword, int16_t* result = nullptr) {
    // The references are replaced in place, so the literal is first copied into a writable buffer.
    char text[256];
    std::snprintf(text, sizeof text, "%s", in);
    const int16_t r = ReplaceCellReferences(text, keyword);
    if (result) *result = r;
    return text;
  }
};

TEST(CellColumn, KeywordsAndLeadingNumbers) {
  // 99999 does not fit an int16_t and gives 0; fractions are cut toward zero, so -12.7 gives -12.
  const std::pair<const char*, int16_t> cases[] = {
      {"EPTH", 1}, {"XEPTHX", 1}, {"EPTV", 2}, {"ANGLE", 3}, {"RAD", 3}, {"LEN", 4}, {"CPTH", 5},
      {"LPTH", 5}, {"CPTV", 6},   {"LPTV", 6}, {"7", 7},     {"3.9", 3}, {"X", 0},   {"99999", 0},
      // The centre's vertical keyword is found before the line point's horizontal one.
      {"LPTH CPTV", 6}, {"CPTH LPTV", 5}, {"12.7", 12}, {"-12.7", -12}};
  for (const auto& [text, column] : cases) {
    // No case expects -1, so a call that leaves n unwritten fails.
    int16_t n = -1;
    CellColumnNumber(text, &n);
    EXPECT_EQ(n, column) << text;
  }
}

TEST_F(CellReferences, RelativeRowsCountBackAndAbsoluteRowsStand) {
  gCells[{4, 1}] = "=2+3";
  gCells[{2, 4}] = "7";
  gCells[{1, 3}] = "45";
  // The cell's text goes in without its "=" and without brackets, so the product binds only the 3.
  EXPECT_EQ(Replace("CELL(EPTH,1)*2", "CELL"), "2+3*2");
  EXPECT_EQ(Replace("CELL(LEN 3)", "CELL"), "7");
  EXPECT_EQ(Replace("ABSCELL(RAD,1)+ABSCELL(3,1)", "ABSCELL"), "45+45");
  // A "CELL" that ends an "ABSCELL" belongs to that keyword's pass.
  EXPECT_EQ(Replace("ABSCELL(3,1)", "CELL"), "ABSCELL(3,1)");
}

TEST_F(CellReferences, ReferencesOutsideTheSheetAreZeroAndMalformedOnesStay) {
  EXPECT_EQ(Replace("CELL(1,6)", "CELL"), "0");   // row 5 - 6 is below 0
  EXPECT_EQ(Replace("CELL(0,1)", "CELL"), "0");   // column 0
  EXPECT_EQ(Replace("ABSCELL(1,0)", "ABSCELL"), "0");
  EXPECT_EQ(Replace("CELL(1)+CELL", "CELL"), "CELL(1)+CELL");
}

TEST_F(CellReferences, ACellThatRefersToItselfStopsAfterTheBudget) {
  // Each replacement puts in "1+" and the same reference again, so only the budget ends the loop.
  gCells[{3, 1}] = "1+ABSCELL(1,3)";
  int16_t r = 0;
  char text[256] = "ABSCELL(1,3)";
  CellReplaceBudget budget;
  r = ReplaceCellReferences(text, "ABSCELL", &budget);
  EXPECT_EQ(r, -5);
  EXPECT_EQ(budget.left, 0);
  EXPECT_STREQ(budget.failed, "ABSCELL(1,3)");
  // The offsets refer to the text as it stands after the replacements, with end one past the
  // reference.
  EXPECT_EQ(std::string(text, budget.start, budget.end - budget.start), "ABSCELL(1,3)");
  EXPECT_EQ(std::strncmp(text, "1+1+1+", 6), 0);
  (void)Replace("x", "CELL", &r);
  EXPECT_EQ(r, 1);
}

TEST_F(CellReferences, AReplacementThatWouldNotFitIsNotMade) {
  gCells[{1, 1}] = std::string(200, '1');
  char text[256];
  // The text is 60 + 1 + 12 = 73 characters; with the cell's 200 it would need 261, more than the
  // buffer's 256.
  std::snprintf(text, sizeof text, "%s+ABSCELL(1,1)", std::string(60, '2').c_str());
  CellReplaceBudget budget;
  EXPECT_EQ(ReplaceCellReferences(text, "ABSCELL", &budget), -5);
  EXPECT_STREQ(budget.failed, "ABSCELL(1,1)");
  EXPECT_EQ(budget.start, 61);
  // The self-reference also returns -5 but leaves 0 here, so the status alone does not tell the
  // two stops apart.
  EXPECT_EQ(budget.left, 64);
  EXPECT_EQ(std::strlen(text), 73u);
}

TEST_F(CellReferences, WithoutTheSpreadsheetCellsAreEmptyRowIsZeroAndNoVariableIsKnown) {
  gCells[{1, 1}] = "9";
  CloseSheet();
  SetSpreadCellHooks(SpreadCellHooks{});
  EXPECT_EQ(GetSpreadWalkerRow(), 0);
  // The junk shows that a failed lookup still empties the buffer.
  char value[256] = "junk";
  EXPECT_FALSE(LookupSpreadVariable("D", value));
  EXPECT_STREQ(value, "");
  EXPECT_EQ(Replace("ABSCELL(1,1)+2", "ABSCELL"), "+2");
  // The current row now reads as 0, so one row back is -1, outside the sheet, and gives "0"; the
  // absolute reference above finds an empty cell and leaves nothing.
  EXPECT_EQ(Replace("CELL(1,1)+2", "CELL"), "0+2");
}

TEST_F(CellReferences, AVariablesValueLosesItsLeadingEquals) {
  char value[256];
  ASSERT_TRUE(LookupSpreadVariable("D", value));
  EXPECT_STREQ(value, "0.5");
  EXPECT_FALSE(LookupSpreadVariable("E", value));
}

}  // namespace
