// Expressions typed in place of numbers, against values worked out by hand (the π of the
// conversions is 3.1415926), the name left unresolved and where it stands, and the stops of a
// variable that names itself and of a text that would grow past its buffer.
#include "ui/expr/expression.h"

#include "ui/expr/number_text.h"
#include "ui/spreadsheet/cell_references.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace sheettest;

constexpr double kPi = 3.1415926;

std::map<std::string, std::string> gVars;
sheettest::SheetCells gCells;

struct Outcome {
  int16_t result;
  double value;
  std::string name;
  int16_t start, end;
  std::string text;
};

Outcome Eval(const std::string& in) {
  char text[256];
  std::snprintf(text, sizeof text, "%s", in.c_str());
  char name[256] = "";
  Outcome o{0, -999.0, "", -1, -1, ""};
  o.result = EvaluateExpression(text, &o.value, name, &o.start, &o.end);
  o.name = name;
  o.text = text;
  return o;
}

// The spreadsheet's current row is 3.
class Expressions : public sheettest::SheetTest {
 protected:
  void SetUp() override {
    sheettest::SheetTest::SetUp();
    gVars.clear();
    Current(3, 1);
    SpreadCellHooks h;
    h.variable = [](const char* name, char value[256]) {
      auto it = gVars.find(name);
      if (it == gVars.end()) return false;
      std::snprintf(value, 256, "%s", it->second.c_str());
      return true;
    };
    SetSpreadCellHooks(h);
  }
  void TearDown() override {
    SetSpreadCellHooks(SpreadCellHooks{});
    sheettest::SheetTest::TearDown();
  }
};

TEST(ExpressionTable, ValuesOfTheOperatorsFunctionsAndConstants) {
  SetSpreadCellHooks(SpreadCellHooks{});
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"=2+3*4", 14},
      {"2*(3+4)", 14},
      {"10-4-3", 3},
      {"2*-3", -6},
      {"(2)-3", -1},
      {"2^3^2", 64},
      {"2*7%4", 6},
      {"-7%4", -3},
      {"12,5", 12},
      {"  12.5 \t", 12.5},
      {"PI*2", 6.2831852},
      {"PI2/2", 3.1415926},
      {"SQRT(16)+SIN(30)", 4.0 + std::sin(30 * kPi / 180)},
      {"ABS(-2.5)", 2.5},
      {"TRUNC(-2.7)", -2},
      {"TRUNC(10^10)", 2147483647},  // beyond 32 bits the truncation saturates
      {"TRUNC(-(10^10))", -2147483648.0},
      {"TRUNC(SQRT(-1))", 0},
      {"ARCTAN(1)", std::atan(1.0) * 180 / kPi},
      {"arccos(0)+cos(60)", 90 * (3.14159265358979 / kPi) + std::cos(60 * kPi / 180)},
      {"SQRT(ABS(-16))*(1+(2*3))", 28},
      {"2^2.5", 8},
      {"2^0.5", 2},
      {"2^-1", 1},
      {"-(2+3)*2", -10},
      {"", 0},
      {"1/0", INFINITY},
  };
  for (const auto& c : cases) {
    const Outcome o = Eval(c.text);
    EXPECT_EQ(o.result, 0) << c.text;
    if (std::isinf(c.value)) EXPECT_EQ(o.value, c.value) << c.text;
    else EXPECT_NEAR(o.value, c.value, 1e-9) << c.text;
  }
  // 4.5 within the precision of that π.
  EXPECT_NEAR(Eval("SQRT(16)+SIN(30)").value, 4.5, 1e-7);
  EXPECT_NEAR(Eval("ARCTAN(1)").value, 45, 1e-5);
}

TEST(ExpressionTable, UnknownNamesAreGivenBackWithTheirPlaceAndTheValueStays) {
  SetSpreadCellHooks(SpreadCellHooks{});
  const struct {
    const char* text;
    const char* name;
    int16_t start, end;
  } cases[] = {
      {"X+1", "X", 0, 1},
      {"1E5", "E5", 1, 3},
      {"2 * depth1 + 1", "DEPTH1", 2, 8},
      {"SIN+1", "SIN", 0, 3},  // a function without its argument
      {"SPIN", "S3", 0, 2},   // the constant is replaced inside the longer name: S3.1415926N
  };
  for (const auto& c : cases) {
    const Outcome o = Eval(c.text);
    EXPECT_EQ(o.result, -5) << c.text;
    EXPECT_EQ(o.name, c.name) << c.text;
    EXPECT_EQ(o.start, c.start) << c.text;
    EXPECT_EQ(o.end, c.end) << c.text;
    EXPECT_EQ(o.value, -999.0) << c.text;
    EXPECT_EQ(o.text.substr(size_t(o.start), size_t(o.end - o.start)), c.name) << c.text;
  }
}

TEST_F(Expressions, VariablesAndCellsAreReplacedByTheirTexts) {
  gVars["D"] = "=0.5";
  gVars["W"] = "d * 4";
  gVars["DD"] = "10";
  gCells[{2, 1}] = "=3";
  gCells[{7, 4}] = "W";
  const Outcome a = Eval("W+D");
  EXPECT_EQ(a.result, 0);
  EXPECT_DOUBLE_EQ(a.value, 2.5);
  // Whole names only: D inside DD is not D.
  EXPECT_DOUBLE_EQ(Eval("DD+D").value, 10.5);
  EXPECT_DOUBLE_EQ(Eval("CELL(EPTH,1)*ABSCELL(LEN,7)").value, 6.0);
}

TEST_F(Expressions, AVariableThatNamesItselfStopsAfterSixtyFourReplacements) {
  gVars["A"] = "A";
  Outcome o = Eval("A+1");
  EXPECT_EQ(o.result, -5);
  EXPECT_EQ(o.name, "A");
  EXPECT_EQ(o.start, 0);
  EXPECT_EQ(o.end, 1);
  // Two that name each other, and a cell whose text refers to its own cell.
  gVars["B"] = "C+1";
  gVars["C"] = "B";
  o = Eval("B");
  EXPECT_EQ(o.result, -5);
  EXPECT_TRUE(o.name == "B" || o.name == "C");
  gCells[{2, 1}] = "CELL(1,1)";  // row 3 - 1
  o = Eval("CELL(1,1)");
  EXPECT_EQ(o.result, -5);
  EXPECT_EQ(o.name, "CELL(1,1)");
}

TEST_F(Expressions, AReplacementThatWouldPassTheBufferIsNotMade) {
  gVars["L"] = std::string(200, '1');
  const Outcome o = Eval(std::string(50, '2') + "+L+L");
  EXPECT_EQ(o.result, -5);
  EXPECT_EQ(o.name, "L");
  EXPECT_EQ(o.start, 51 + 200 + 1);
  EXPECT_LE(o.text.size(), 255u);
  // 42 constants of 9 characters do not fit in 255: the one left over is given back.
  std::string many;
  for (int i = 0; i < 42; ++i) many += "PI+";
  const Outcome p = Eval(many + "0");
  EXPECT_EQ(p.result, -5);
  EXPECT_EQ(p.name, "PI");
  EXPECT_LE(p.text.size(), 255u);
  // A text of 255 characters is read whole.
  const Outcome full = Eval(std::string(253, '0') + "+1");
  EXPECT_EQ(full.result, 0);
  EXPECT_EQ(full.value, 1.0);
}

TEST(IntPowerCount, WholeStepsAndEveryExponentEnds) {
  EXPECT_EQ(IntPower(2, 3), 8);
  EXPECT_EQ(IntPower(2, 2.5), 8);
  EXPECT_EQ(IntPower(2, 0.5), 2);
  EXPECT_EQ(IntPower(2, -1), 1);
  EXPECT_EQ(IntPower(2, 0), 1);
  EXPECT_EQ(IntPower(-3, 3), -27);
  // Above 32,767 the count still ends: the product overflows to infinity as it would.
  EXPECT_TRUE(std::isinf(IntPower(2, 40000)));
  EXPECT_EQ(IntPower(1, 1e12), 1);
  EXPECT_EQ(IntPower(-1, 3e9), -1);  // INT32_MAX steps, an odd count
  EXPECT_EQ(IntPower(0.5, 70000), 0);
  EXPECT_NEAR(IntPower(1.0001, 40000) / std::exp(40000 * std::log1p(0.0001)), 1.0, 1e-9);
  EXPECT_EQ(IntPower(2, NAN), 1);
}

}  // namespace
