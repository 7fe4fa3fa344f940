// The Variable Walker and the Formula window over the macro language's evaluator: the key
// rules of the value and name cells, formula evaluation and the re-evaluation of dependents.
#include "ui/expr/expression.h"
#include "ui/expr/number_text.h"
#include "platform/clipboard.h"
#include "services/log.h"
#include "ui/framework/variable_walker.h"
#include "ui/spreadsheet/cell_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Enter is character 3 here, while the Formula window is sent 13 by the test that types into it;
// the two codes are not interchangeable in these tests.
constexpr char kEnter = 3, kTab = 9, kBackspace = 8;

// Adapts the macro language's evaluator to the walker's hook. The name and the start and end
// positions it also reports are dropped, because the hook passes on only the text, the value and
// the result code, where 0 means the text evaluated.
int16_t Eval(char text[256], double* value) {
  char name[256];
  int16_t start = 0, end = 0;
  return EvaluateExpression(text, value, name, &start, &end);
}

// Collects the lines that Sink receives. SetUp empties it, and only the test about formulas naming
// each other installs Sink, so other tests leave it empty.
std::vector<std::string> gLog;
void Sink(bool, const std::string& line) { gLog.push_back(line); }

// Each test gets a newly opened walker with one blank row, the real evaluator and number formatter
// behind its hooks, and an empty clipboard. The tests drive it by selecting cells and sending
// keys, then read back cells, row states and stored formulas.
class VariableWalker : public ::testing::Test {
 protected:
  void SetUp() override {
    VariableWalkerHooks h;
    h.evaluate = Eval;
    h.formatNumber = FormatMacroNumber;
    SetVariableWalkerHooks(h);
    SpreadCellHooks s;
    s.variable = LookupVariable;
    SetSpreadCellHooks(s);
    ResetClipboard();
    gLog.clear();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // walker that did not open.
    ASSERT_EQ(OpenVariableWalker(), 3);
  }
  // The edits go first, while their hooks are still installed; then default hooks replace the
  // test's, so a later test cannot reach them by accident. The log sink is reset here even if a
  // test stopped early.
  void TearDown() override {
    DisposeFormulaEdit();
    DisposeVariableWalkerEdit();
    SetSpreadCellHooks(SpreadCellHooks{});
    SetVariableWalkerHooks(VariableWalkerHooks{});
    KvSetLogSink(nullptr);
  }
  // Sends the text one key at a time, so the rules for "=", operators and the length limit act at
  // the moment each character arrives.
  static void Type(const std::string& keys, bool command = false) {
    for (char k : keys) VariableWalkerTypeKey(k, command);
  }
  // Row r gets the name and the plain value, typed into its cells.
  static void Variable(int16_t r, const char* name, const char* value) {
    // Selecting a cell selects its whole text, so the typed name replaces the blank the cell
    // starts with.
    VariableWalkerSelect(r, 0);
    Type(name);
    VariableWalkerSelect(r, 1);
    Type(value);
    VariableWalkerEndEdit();
  }
  // Goes straight to the Formula window instead of typing "=". A failed ASSERT here leaves only
  // this helper, and the calling test goes on.
  static void Formula(int16_t r, const char* name, const char* formula) {
    VariableWalkerSelect(r, 0);
    Type(name);
    ShowFormula(r, 1);
    ASSERT_EQ(FormulaEvaluate(formula), 0) << formula;
  }
};

TEST_F(VariableWalker, ANewWalkerHasOneBlankRowAndEnterAddsOneWithTheCaretInItsName) {
  EXPECT_EQ(VariableWalkerRowCount(), 1);
  EXPECT_EQ(VariableWalkerGetCell(0, 0), " ");
  EXPECT_EQ(VariableWalkerGetCell(0, 1), " ");
  int16_t state = 0;
  ASSERT_TRUE(GetVarState(0, &state));
  // A row without a formula has state -1; evaluating a formula sets it to 1.
  EXPECT_EQ(state, -1);
  EXPECT_EQ(VariableWalkerSelection().row, 0);
  EXPECT_EQ(VariableWalkerSelection().column, 0);
  Type("abc");
  EXPECT_EQ(VariableWalkerEditText(), "ABC") << "typed letters are upper case";
  VariableWalkerTypeKey(kEnter, false);
  EXPECT_EQ(VariableWalkerRowCount(), 2);
  EXPECT_EQ(VariableWalkerGetCell(0, 0), "ABC");
  EXPECT_EQ(VariableWalkerSelection().row, 1);
  EXPECT_EQ(VariableWalkerSelection().column, 0);
  EXPECT_EQ(VariableWalkerGetCell(1, 0), " ");
  Type("d");
  EXPECT_EQ(VariableWalkerEditText(), "D") << "the caret is in the new name cell";
}

TEST_F(VariableWalker, EqualsOpensTheFormulaWindowOnlyInAnEmptyValueCell) {
  Type("=");
  EXPECT_EQ(VariableWalkerEditText(), "") << "not in a name cell";
  EXPECT_FALSE(IsFormulaWindowOpen());
  // Stored beforehand so that the last check can tell the row's own formula from the "=" just
  // typed.
  ASSERT_TRUE(SetVarFormula(0, "=4+1"));
  VariableWalkerSelect(0, 1);
  Type("7");
  Type("=");
  EXPECT_EQ(VariableWalkerEditText(), "7") << "not after text";
  EXPECT_FALSE(IsFormulaWindowOpen());
  Type(std::string(1, kBackspace));
  Type("=");
  EXPECT_EQ(VariableWalkerEditText(), "=");
  EXPECT_TRUE(IsFormulaWindowOpen());
  EXPECT_EQ(GetVariableWalkerActiveState(), 1);
  EXPECT_EQ(FormulaEditText(), "=4+1") << "the row's stored formula";
}

TEST_F(VariableWalker, TabRewritesNumbersAndLeavesOtherTexts) {
  // "1:30" is read as 1 + 30/60 = 1.5. "2+3" stays as typed, since Tab tidies plain numbers but
  // does not evaluate expressions.
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {{"2.50000", "2.5"}, {"1:30", "1.5"}, {"-3.5", "-3.5"}, {"ABC", "ABC"}, {"2+3", "2+3"}, {"10.", "10"}};
  int16_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (row > 0) VariableWalkerAddRow();
    VariableWalkerSelect(row, 1);
    Type(c.typed);
    VariableWalkerTypeKey(kTab, false);
    EXPECT_EQ(VariableWalkerGetCell(row, 1), c.stored);
    ++row;
  }
}

TEST_F(VariableWalker, OperatorsNormaliseTheNumberBeforeThem) {
  VariableWalkerSelect(0, 1);
  // The plus rewrites the number in front of it: trailing zeros go, and a negative zero loses its
  // sign.
  Type("-0.000");
  Type("+");
  EXPECT_EQ(VariableWalkerEditText(), "0+");
  VariableWalkerSelect(0, 1);
  Type("-");
  EXPECT_EQ(VariableWalkerEditText(), "-") << "a leading minus is typed as it is";
  // Follows the minus already in the cell, so the closing operator finds "-2.50" before it and
  // shortens it to "-2.5".
  Type("2.50-");
  EXPECT_EQ(VariableWalkerEditText(), "-2.5-");
}

TEST_F(VariableWalker, ACellHoldsAt255Characters) {
  VariableWalkerSelect(0, 1);
  Type(std::string(255, '7'));
  EXPECT_EQ(VariableWalkerEditText().size(), 255u);
  Type("7");
  EXPECT_EQ(VariableWalkerEditText().size(), 255u) << "the 256th is refused";
  // Pasting beyond the limit is refused whole.
  VariableWalkerSelect(0, 0);
  Type("AB");
  VariableWalkerPreKey('a', false);
  Type(std::string(1, 28));  // caret left
  // Select both characters and copy them.
  VariableWalkerSelect(0, 0);
  VariableWalkerPreKey('c', true);
  VariableWalkerSelect(0, 1);
  Type(std::string(1, 29));  // the caret to the end
  VariableWalkerPreKey('v', true);
  EXPECT_EQ(VariableWalkerEditText().size(), 255u);
  // 255 - 3 leaves 252 characters, so the two pasted ones now fit: 254 in all, with "AB" starting
  // at index 252.
  Type(std::string(3, kBackspace));
  VariableWalkerPreKey('v', true);
  EXPECT_EQ(VariableWalkerEditText().size(), 254u);
  EXPECT_EQ(VariableWalkerEditText().substr(252), "AB");
}

TEST_F(VariableWalker, CutAndPasteGoThroughTheClipboardInUpperCase) {
  Type("abc");
  VariableWalkerSelect(0, 0);  // all of it selected
  VariableWalkerPreKey('x', true);
  EXPECT_EQ(VariableWalkerEditText(), "") << "cut";
  VariableWalkerSelect(0, 1);
  VariableWalkerPreKey('v', true);
  EXPECT_EQ(VariableWalkerEditText(), "ABC");
  // Text another program left on the clipboard arrives upper case, before the caret's place.
  ASSERT_TRUE(OpenClipboard());
  EmptyClipboard();
  // Lower case on purpose, and two bytes without a terminator: the paste has to rely on the given
  // length and raise the case itself.
  SetClipboardData(RegisterClipboardFormat("TEXT"), "xy", 2);
  CloseClipboard();
  Type(std::string(1, 28));  // caret left
  VariableWalkerPreKey('v', true);
  EXPECT_EQ(VariableWalkerEditText(), "ABXYC");
  Type("1");
  EXPECT_EQ(VariableWalkerEditText(), "ABXY1C") << "the caret follows the pasted text";
}

TEST_F(VariableWalker, EvaluatingAFormulaWritesItsValueAndStoresIt) {
  // Puts the formula in row 2 rather than row 0, so a result written to the wrong row would show.
  VariableWalkerAddRow();
  VariableWalkerAddRow();
  VariableWalkerSelect(2, 1);
  Type("=");
  ASSERT_TRUE(IsFormulaWindowOpen());
  for (char k : std::string("=2*3")) FormulaKey(k);
  FormulaKey(13);
  // The leading "=" marks a value that came from a formula; the formula's text is kept apart from
  // it.
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=6");
  char f[256];
  ASSERT_TRUE(GetVarFormula(2, f));
  EXPECT_STREQ(f, "=2*3");
  int16_t state = 0;
  GetVarState(2, &state);
  EXPECT_EQ(state, 1);
  // A formula that does not evaluate changes nothing.
  ShowFormula(2, 1);
  EXPECT_NE(FormulaEvaluate("=NOSUCH+1"), 0);
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=6");
  ASSERT_TRUE(GetVarFormula(2, f));
  EXPECT_STREQ(f, "=2*3");
}

TEST_F(VariableWalker, ChangingAVariableReevaluatesEveryFormulaThatNamesIt) {
  Variable(0, "A", "2");
  VariableWalkerAddRow();
  Variable(1, "AB", "10");
  VariableWalkerAddRow();
  Formula(2, "C", "=A*3");
  VariableWalkerAddRow();
  Formula(3, "D", "=AB+1");
  VariableWalkerAddRow();
  Formula(4, "E", "=C+1");
  // With A = 2, C is 2*3 = 6 and E is 6+1 = 7. With A = 5 they become 15 and 16, while D stays
  // 10+1 = 11 although it is evaluated again.
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=6");
  EXPECT_EQ(VariableWalkerGetCell(4, 1), "=7");
  // A changes to 5: C follows, E through C, and D too, because its formula holds the letter A.
  VariableWalkerSelect(0, 1);
  Type("5");
  VariableWalkerTypeKey(kTab, false);
  SetVarFormula(3, "=AB+1");
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=15");
  EXPECT_EQ(VariableWalkerGetCell(4, 1), "=16");
  EXPECT_EQ(VariableWalkerGetCell(3, 1), "=11");
  EXPECT_FALSE(RecalcDependents(0)) << "nothing changed since";
}

TEST_F(VariableWalker, FormulasThatNameEachOtherStopAndAreLogged) {
  KvSetLogSink(Sink);
  Variable(0, "A", "1");
  VariableWalkerAddRow();
  Variable(1, "Q", "1");
  VariableWalkerAddRow();
  Formula(2, "P", "=A+Q");
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=2");
  // Q becomes a formula of P: P and Q name each other.
  SetVarFormula(1, "=P+1");
  SetVarState(1, 1);
  VariableWalkerSelect(0, 1);
  Type("4");
  VariableWalkerTypeKey(kTab, false);  // A changed: P, then Q, and P is not entered again
  EXPECT_EQ(VariableWalkerGetCell(2, 1), "=5");
  EXPECT_EQ(VariableWalkerGetCell(1, 1), "=6");
  ASSERT_FALSE(gLog.empty());
  EXPECT_NE(gLog.back().find("P"), std::string::npos) << gLog.back();
}

TEST_F(VariableWalker, TheSpreadsheetReadsValuesByName) {
  Variable(0, "W", "2.5");
  VariableWalkerAddRow();
  Formula(1, "H", "=W*2");
  char value[256];
  EXPECT_TRUE(LookupSpreadVariable("W", value));
  EXPECT_STREQ(value, "2.5");
  // The cell shows "=5", but the spreadsheet gets the number without its mark.
  EXPECT_TRUE(LookupSpreadVariable("H", value));
  EXPECT_STREQ(value, "5");
  EXPECT_FALSE(LookupSpreadVariable("Z", value));
  // TearDown disposes of the edit a second time, so disposing has to tolerate a window already
  // closed.
  DisposeVariableWalkerEdit();
  EXPECT_FALSE(LookupSpreadVariable("W", value)) << "the window is closed";
}

}  // namespace
