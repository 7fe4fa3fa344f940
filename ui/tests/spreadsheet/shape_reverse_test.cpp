// The typed shape turned around in the sheet: closed shapes keep every row in the order
// 0, n - 1, ..., 1, open shapes start from their last self-defined row, lines turn their angle by
// 180 degrees and arcs change their sense.
#include "platform/toolbox_util.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/shape_rows.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

class ShapeReverse : public SheetTest {
 public:
  // Every row before the last as (type, angle cell, length cell).
  struct Shown {
    int32_t type;
    std::string angle, length;
  };
  static std::vector<Shown> Rows() {
    std::vector<Shown> out;
    for (int16_t r = 0; r < GetSpreadRowCount(); ++r)
      out.push_back({GetSpreadRowType(r), Text(r, kAng_Rad), Text(r, kLength)});
    return out;
  }
};

TEST_F(ShapeReverse, ClosedSquareKeepsItsRowsInTheOtherOrderWithTurnedAngles) {
  // Rows 0 to 3 run at 0, 90, 180 and 270 degrees, told apart by their lengths.
  Row(0, eSprLine, {nullptr, nullptr, "0", "1", "0", "0"}, eInit_RS);
  Row(1, eSprLine, {nullptr, nullptr, "90", "2", nullptr, nullptr}, eLn_RS);
  Row(2, eSprLine, {nullptr, nullptr, "180", "3", nullptr, nullptr}, eLn_RS);
  Row(3, eSprLine, {nullptr, nullptr, "270", "4", nullptr, nullptr}, eLn_RS);
  Row(4, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
  ReverseSpreadShape();
  const std::vector<Shown> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  // The old rows 0, 3, 2, 1, each angle + 180 (mod 360).
  const char* angles[] = {"180", "90", "0", "270"};
  const char* lengths[] = {"1", "4", "3", "2"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rows[size_t(k)].type, eSprLine) << k;
    EXPECT_DOUBLE_EQ(std::atof(rows[size_t(k)].angle.c_str()), std::atof(angles[k])) << k << " " << rows[size_t(k)].angle;
    EXPECT_EQ(rows[size_t(k)].length, lengths[k]) << k;
  }
  EXPECT_EQ(rows[4].type, eSprDone);
}

TEST_F(ShapeReverse, TwiceGivesEveryArcRowItsFirstSense) {
  Row(0, eSprLine, {nullptr, nullptr, "0", nullptr, "0", "0"}, eInit_RS);
  Row(1, eSprCWArc, {nullptr, nullptr, "2", nullptr, "4", "2"}, eLn_RS);
  Row(2, eSprCCWArc, {nullptr, nullptr, "1", nullptr, "2", "5"}, eCir_RS);
  Row(3, eSprLine, {nullptr, nullptr, "270", nullptr, nullptr, nullptr}, eCir_RS);
  Row(4, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
  ReverseSpreadShape();
  std::vector<Shown> once = Rows();
  ASSERT_EQ(once.size(), 5u);
  // Once: 0, 3, 2, 1 with the arcs of the other sense.
  EXPECT_EQ(once[1].type, eSprLine);
  EXPECT_EQ(once[2].type, eSprCWArc);
  EXPECT_EQ(once[3].type, eSprCCWArc);
  EXPECT_EQ(once[2].angle, "1");
  EXPECT_EQ(once[3].angle, "2");
  ReverseSpreadShape();
  const std::vector<Shown> twice = Rows();
  ASSERT_EQ(twice.size(), 5u);
  const int32_t types[] = {eSprLine, eSprCWArc, eSprCCWArc, eSprLine, eSprDone};
  const char* angles[] = {"0", "2", "1", "270"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(twice[size_t(k)].type, types[k]) << k;
  for (int k = 0; k < 4; ++k)
    EXPECT_DOUBLE_EQ(std::atof(twice[size_t(k)].angle.c_str()), std::atof(angles[k])) << k;
}

TEST_F(ShapeReverse, OpenShapeStartsFromItsLastSelfDefinedRow) {
  struct Case {
    const char* what;
    bool lastSelfDefined;
    std::vector<std::string> angles;  // the rows kept, reversed; the empty row follows
  } cases[] = {
      {"rows after the self-defined row are dropped", false, {"180"}},
      {"the last row is self-defined", true, {"270", "270", "180"}},
  };
  for (const Case& c : cases) {
    ClearSpreadSheet();
    // Row 0: a line through (0, 0) at 0 degrees; row 1: 90 degrees, 3 long; row 2: 180 degrees,
    // 2 long, or through (4, 3) at 90 degrees.
    Row(0, eSprLine, {nullptr, nullptr, "0", nullptr, "0", "0"}, eInit_RS);
    Row(1, eSprLine, {nullptr, nullptr, "90", "3", nullptr, nullptr}, eLn_RS);
    if (c.lastSelfDefined) Row(2, eSprLine, {nullptr, nullptr, "90", nullptr, "4", "3"}, eLn_RS);
    else Row(2, eSprLine, {nullptr, nullptr, "180", "2", nullptr, nullptr}, eLn_RS);
    Row(3, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
    ReverseSpreadShape();
    const std::vector<Shown> rows = Rows();
    ASSERT_EQ(rows.size(), c.angles.size() + 1) << c.what;
    for (size_t k = 0; k < c.angles.size(); ++k)
      EXPECT_DOUBLE_EQ(std::atof(rows[k].angle.c_str()), std::atof(c.angles[k].c_str())) << c.what << " " << k;
    // The empty last row waits for input.
    EXPECT_EQ(rows.back().type, eSprLine) << c.what;
    EXPECT_EQ(Text(int16_t(rows.size() - 1), kEPX), " ") << c.what;
  }
}

TEST_F(ShapeReverse, OpenShapeWithoutASelfDefinedRowBeepsAndChangesNothing) {
  Row(0, eSprLine, {nullptr, nullptr, "0", "2", nullptr, nullptr}, eInit_RS);
  Row(1, eSprLine, {nullptr, nullptr, "90", "3", nullptr, nullptr}, eLn_RS);
  Row(2, eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
  const std::vector<Shown> before = Rows();
  const int32_t beeps = GetSysBeepCount();
  ReverseSpreadShape();
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  const std::vector<Shown> after = Rows();
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].type, before[k].type);
    EXPECT_EQ(after[k].angle, before[k].angle);
    EXPECT_EQ(after[k].length, before[k].length);
  }
}

TEST_F(ShapeReverse, LongCellTextsTravelWhole) {
  // A cell text wider than 15 characters is written back as it was: a cut text would be another
  // number.
  const char* wide = "12.3456789012345678";
  Row(0, eSprLine, {nullptr, nullptr, "0", nullptr, wide, "0"}, eInit_RS);
  Row(1, eSprLine, {nullptr, nullptr, "90", nullptr, nullptr, nullptr}, eLn_RS);
  Row(2, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eLn_RS);
  ReverseSpreadShape();
  EXPECT_EQ(Text(0, kLP_CPX), wide);
}

}  // namespace
