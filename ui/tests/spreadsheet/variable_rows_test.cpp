// Variables handed to the variable list (window 86) as the macro language hands them: the name
// rule, the value written as typed or evaluated with its formula kept.
#include "geometry/macro_number.h"
#include "ui/expr/expression.h"
#include "ui/framework/variable_walker.h"
#include "ui/spreadsheet/variable_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int16_t Eval(char text[256], double* value) {
  char name[256];
  int16_t start = 0, end = 0;
  return EvaluateExpression(text, value, name, &start, &end);
}

class VariableRows : public ::testing::Test {
 protected:
  void SetUp() override {
    VariableWalkerHooks h;
    h.evaluate = Eval;
    h.formatNumber = FormatMacroNumber;
    SetVariableWalkerHooks(h);
    ASSERT_EQ(OpenVariableWalker(), 3);
  }
  void TearDown() override {
    CloseFormulaWindowData();
    CloseVariableWindowData();
    SetVariableWalkerHooks(VariableWalkerHooks{});
  }
  static VariableRecord Record(const char* name, const char* value) {
    VariableRecord r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name);
    std::strncpy(r.value, value, sizeof r.value - 1);
    return r;
  }
};

TEST(VariableNames, FirstALetterOrUnderscoreThenLettersDigitsUnderscores) {
  struct Case {
    const char* text;
    int16_t valid;
  } cases[] = {{"_A1", 1}, {"a1", 1}, {"X", 1}, {"_", 1}, {"DEPTH_2", 1}, {"1A", -1}, {"", -1},
               {"A-1", -1}, {"A 1", -1}, {"9", -1}, {"A.B", -1}, {"\xc3\xa9t", -1}};
  for (const Case& c : cases) EXPECT_EQ(IsValidVariableName(c.text), c.valid) << c.text;
  EXPECT_EQ(IsValidVariableName(nullptr), -1);
}

TEST_F(VariableRows, ValidNameIsWrittenAnInvalidOneIgnored) {
  VariableWalkerSelect(0, 0);
  SetVariableRow(Record("_A1", "12.5"), false);
  EXPECT_EQ(VariableWalkerGetCell(0, 0), "_A1");
  EXPECT_EQ(VariableWalkerGetCell(0, 1), "12.5");
  int16_t state = -1;
  ASSERT_TRUE(GetVarState(0, &state));
  EXPECT_EQ(state, 0);
  // "1A" leaves the row as it was.
  SetVariableRow(Record("1A", "7"), true);
  EXPECT_EQ(VariableWalkerGetCell(0, 0), "_A1");
  EXPECT_EQ(VariableWalkerGetCell(0, 1), "12.5");
}

TEST_F(VariableRows, EvaluatedValueShowsItsNumberAndKeepsTheExpression) {
  struct Case {
    const char* value;
    bool evaluate;
    std::string shown;
    int16_t state;
    const char* formula;  // null: not checked
  } cases[] = {
      {"2*(3+4)", true, "=14", 1, "2*(3+4)"},
      {"SQRT(16)+0.5", true, "=4.5", 1, "SQRT(16)+0.5"},
      {"2*(3+4)", false, "2*(3+4)", 0, nullptr},
      // A text that does not evaluate is shown as typed.
      {"UNKNOWNNAME*2", true, "UNKNOWNNAME*2", 0, nullptr},
  };
  for (const Case& c : cases) {
    VariableWalkerSelect(0, 1);
    SetVariableRow(Record("DEPTH", c.value), c.evaluate);
    EXPECT_EQ(VariableWalkerGetCell(0, 0), "DEPTH") << c.value;
    EXPECT_EQ(VariableWalkerGetCell(0, 1), c.shown) << c.value;
    int16_t state = -1;
    ASSERT_TRUE(GetVarState(0, &state));
    EXPECT_EQ(state, c.state) << c.value;
    if (c.formula) {
      char formula[256];
      ASSERT_TRUE(GetVarFormula(0, formula));
      EXPECT_STREQ(formula, c.formula);
    }
  }
}

TEST_F(VariableRows, NameFillingItsWholeFieldIsReadWithinIt) {
  // Sixteen characters and no terminator: the value that follows is not part of the name.
  VariableRecord r = Record("ABCDEFGHIJKLMNOP", "3");
  VariableWalkerSelect(0, 0);
  SetVariableRow(r, false);
  EXPECT_EQ(VariableWalkerGetCell(0, 0), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(VariableWalkerGetCell(0, 1), "3");
}

}  // namespace
