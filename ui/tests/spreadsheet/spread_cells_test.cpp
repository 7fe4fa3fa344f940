// The cell layer of the shape spreadsheet on a headless window 7: which cells count as filled,
// the numbers read from them (halved in a diameter coordinate system, the radius taken without
// its sign), the fill code and table index, the values a new row takes from the rows before,
// the entry times, completeness and the end-point preference kept in the defaults file.
#include "geometry/tests/cs_fixture.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace sheettest;

TEST_F(SpreadRows, TwoBlanksAreFilledOneBlankAndNothingAreNot) {
  const struct {
    const char* text;
    bool filled;
  } cases[] = {{"", false}, {" ", false}, {"  ", true}, {" 5", true}, {"0", true}, {"abc", true}};
  for (const auto& c : cases) {
    SetSpreadCellText(0, 2, c.text);
    char buffer[256];
    EXPECT_EQ(IsSpreadCellFilled(0, 2, buffer), c.filled) << "'" << c.text << "'";
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST_F(SpreadRows, NumbersAndTheRadiusWithoutItsSign) {
  const struct {
    int32_t type;
    int16_t col;
    const char* text;
    double number, value;
  } cases[] = {
      {eSprCWArc, 3, "-12.5", -12.5, 12.5}, {eSprCCWArc, 3, "-3", -3, 3}, {eSprFillet, 3, "-1.25", -1.25, 1.25},
      {eSprLine, 3, "-12.5", -12.5, -12.5}, {eSprCWArc, 4, "-2", -2, -2},  {eSprLine, 1, "7.5mm", 7.5, 7.5},
      {eSprLine, 5, "abc", 0, 0},           {eSprLine, 6, " ", 0, 0},
  };
  for (const auto& c : cases) {
    SetSpreadRowType(0, c.type);
    SetSpreadCellText(0, c.col, c.text);
    EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, c.col), c.number) << c.text;
    EXPECT_DOUBLE_EQ(GetSpreadCellValue(0, c.col), c.value) << c.text;
  }
}

TEST_F(SpreadRows, FillCodeTableIndexAndTypedMask) {
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    int16_t code, index;
  } cases[] = {
      {eSprLine, {"1", nullptr, nullptr, "5", nullptr, nullptr}, 36, 37},
      {eSprLine, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, 0, 1},
      {eSprLine, {"1", "2", "3", "4", "5", "6"}, 63, 64},
      {eSprCham, {nullptr, nullptr, nullptr, "2", nullptr, nullptr}, 4, 5},
      {eSprFillet, {nullptr, nullptr, "2", nullptr, nullptr, nullptr}, 8, 73},
      {eSprCWArc, {nullptr, nullptr, "2", nullptr, "0", "0"}, 11, 76},
      {eSprCCWArc, {"1", "1", "2", "4", "0", "0"}, 63, 128},
      {eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, "  "}, 1, 2},
      {eSprMacro, {"1", nullptr, nullptr, nullptr, nullptr, nullptr}, 32, 33},
  };
  for (const auto& c : cases) {
    Row(0, c.type, c.cells);
    EXPECT_EQ(SpreadCellFillCode(0), c.code) << c.type;
    EXPECT_EQ(SpreadTableIndex(0), c.index) << c.type;
    EXPECT_EQ(SpreadTypedCellMask(0), c.code) << c.type;
  }
}

TEST_F(SpreadRows, HorizontalAndVerticalWithinTheTolerance) {
  const struct {
    double a;
    bool horizontal, vertical;
  } cases[] = {{0, true, false},        {180, true, false},      {360, true, false},  {360.00004, true, false},
               {-180, true, false},     {180.0001, false, false}, {90, false, true},   {-90, false, true},
               {270, false, true},      {450.00002, false, true}, {45, false, false},  {-0.00004, true, false},
               // Too large to bring into range a turn at a time: no direction, and no endless loop.
               {1e300, false, false},   {-1e300, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsHorizontalAngle(c.a), c.horizontal) << c.a;
    EXPECT_EQ(IsVerticalAngle(c.a), c.vertical) << c.a;
  }
}

TEST_F(SpreadRows, ANegativeVerticalAngleIsRememberedAndWrittenIntoTheNextLine) {
  Rows(2);
  SetSpreadCellText(0, 3, "-90");
  CommitSpreadCell(Cell{0, 3}, false);
  EXPECT_FALSE(IsNextLineHorizontal());
  EXPECT_DOUBLE_EQ(GetDefaultLineAngle(), -90);
  gNow = 2000;
  ResetSpreadEntryTimes();
  FillSpreadRowDefaults(1);
  // The angle shows as it was typed, and its group counts as filled from 10 ticks back.
  EXPECT_EQ(Text(1, 3), "-90");
  EXPECT_TRUE(IsSpreadGroupFilled(kEntryAngle));
  EXPECT_EQ(GetSpreadGroupTime(kEntryAngle), 1990u);
}

TEST_F(SpreadRows, CornerAndArcDefaultsWriteOnlyWhatWasRemembered) {
  Rows(3);
  SetSpreadRowType(1, eSprCham);
  FillSpreadRowDefaults(1);
  EXPECT_EQ(Text(1, 4), " ");
  EXPECT_FALSE(IsSpreadGroupFilled(kEntryLength));
  // A chamfer length committed is the next chamfer's default.
  SetSpreadCellText(1, 4, "2.5");
  CommitSpreadCell(Cell{1, 4}, false);
  SetSpreadRowType(2, eSprCham);
  ResetSpreadEntryTimes();
  FillSpreadRowDefaults(2);
  EXPECT_EQ(Text(2, 4), "2.5");
  EXPECT_TRUE(IsSpreadGroupFilled(kEntryLength));
  // Arc and fillet radii are kept apart.
  SetSpreadRowType(2, eSprCWArc);
  SetSpreadCellText(2, 3, "-4");
  CommitSpreadCell(Cell{2, 3}, false);
  EXPECT_DOUBLE_EQ(GetDefaultArcRadius(), 0);  // -4 is below the tolerance
  SetSpreadCellText(2, 3, "6");
  CommitSpreadCell(Cell{2, 3}, false);
  EXPECT_DOUBLE_EQ(GetDefaultArcRadius(), 6);
  EXPECT_DOUBLE_EQ(GetDefaultFilletRadius(), -1);
  ResetSpreadDefaults();
  EXPECT_DOUBLE_EQ(GetDefaultChamferLength(), -1);
  EXPECT_DOUBLE_EQ(GetDefaultLineAngle(), 90);
}

TEST_F(SpreadRows, CommitsTimeTheirGroupsAndTheLengthTakesNoPartInTheOldest) {
  gNow = 100;
  ResetSpreadEntryTimes();
  SetSpreadCellText(0, 1, "5");
  gNow = 110;
  CommitSpreadCell(Cell{0, 1}, false);
  EXPECT_TRUE(IsSpreadGroupFilled(kEntryEndPoint));
  EXPECT_EQ(GetSpreadGroupTime(kEntryEndPoint), 110u);
  // EPTV emptied: the group stays filled by EPTH.
  gNow = 120;
  CommitSpreadCell(Cell{0, 2}, false);
  EXPECT_TRUE(IsSpreadGroupFilled(kEntryEndPoint));
  SetSpreadCellText(0, 1, " ");
  CommitSpreadCell(Cell{0, 1}, false);
  EXPECT_FALSE(IsSpreadGroupFilled(kEntryEndPoint));
  SetSpreadEntryTimes(50, 60, 10, 70);
  EXPECT_TRUE(IsOldestSpreadEntry(50));
  EXPECT_FALSE(IsOldestSpreadEntry(60));
  uint32_t e, a, l, p;
  GetSpreadEntryTimes(&e, &a, &l, &p);
  EXPECT_EQ(e, 50u);
  EXPECT_EQ(l, 10u);
}

TEST_F(SpreadRows, CompletenessByRowType) {
  Rows(1);
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    bool complete;
  } cases[] = {
      {eSprMacro, {"1", "2", "3", "4", "5", "6"}, false},
      {eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, true},
      {eSprCham, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, false},
      {eSprCham, {nullptr, nullptr, nullptr, "1", nullptr, nullptr}, true},
      {eSprFillet, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, true},
      // One end coordinate: the prompt points at the other one.
      {eSprLine, {"1", nullptr, nullptr, nullptr, nullptr, nullptr}, false},
      {eSprLine, {"1", "2", nullptr, nullptr, nullptr, nullptr}, true},
      // An arc without its radius or centre.
      {eSprCWArc, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, false},
      {eSprCWArc, {nullptr, nullptr, "5", nullptr, nullptr, nullptr}, true},
  };
  for (const auto& c : cases) {
    Row(0, c.type, c.cells);
    EXPECT_EQ(UpdateSpreadRowComplete(0, false), c.complete) << c.type << " " << SpreadCellFillCode(0);
    EXPECT_EQ(IsSpreadRowComplete(0), c.complete);
  }
}

TEST_F(SpreadRows, TheCurrentCellIsTheSheetsWhileActiveAndTheListsOtherwise) {
  Rows(3);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 2, 4);
  EXPECT_EQ(GetSpreadWalkerRow(), 2);
  Current(1, 5);
  EXPECT_EQ(GetSpreadWalkerRow(), 1);
  EXPECT_TRUE(IsSpreadSheetActive());
  SetSpreadCurrentRowState(eLn_RS);
  EXPECT_EQ(GetSpreadRowState(1), eLn_RS);
  // The in-place editor's text stands for the current cell, but not for the locked label.
  SpreadSheetHooks h;
  h.editorText = [](int16_t, int16_t, char text[256]) {
    std::snprintf(text, 256, "%s", "42");
    return true;
  };
  SetSpreadSheetHooks(h);
  SetSpreadCellText(1, 0, "L3");
  EXPECT_EQ(Text(1, 5), "42");
  EXPECT_EQ(Text(1, 4), " ");
  Current(1, 0);
  EXPECT_EQ(Text(1, 0), "L3");
}

TEST_F(SpreadRows, TheEndPointPreferencePersistsInTheDefaultsFile) {
  EXPECT_EQ(GetSpreadHilitePref(), 0);
  SetSpreadEntryTimes(200, 0, 0, 100);  // the point entered before the end point
  UpdateSpreadHilitePref();
  EXPECT_EQ(GetSpreadHilitePref(), 1);
  UseResFile(defaults_->Ref());
  Handle h = Get1Resource(FourCC("GEHL"), 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 1);
  EXPECT_EQ((*h)[0], 1);
  int16_t id = -1;
  ResType type = 0;
  char name[256];
  getresinfo(h, &id, &type, name);
  EXPECT_STREQ(name, "GE EP/LP hilite default");
  LoadSpreadHilitePref();
  EXPECT_EQ(GetSpreadHilitePref(), 1);
  SetSpreadEntryTimes(100, 0, 0, 200);
  UpdateSpreadHilitePref();
  LoadSpreadHilitePref();
  EXPECT_EQ(GetSpreadHilitePref(), 0);
}

using SpreadRowsDiameter = SheetFixture<cstest::CSTest>;

TEST_F(SpreadRowsDiameter, VerticalColumnsShowDiametersInALatheCS) {
  cstest::machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsDiameterCS(1));
  ASSERT_TRUE(SetCurCS(1, false));
  for (int16_t col : {int16_t(1), int16_t(2), int16_t(5), int16_t(6)}) SetSpreadCellText(0, col, "20");
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, 2), 10);
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, 6), 10);
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, 1), 20);
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, 5), 20);
  char text[256];
  FormatSpreadVValue(10, text, 6);
  EXPECT_STREQ(text, "20");
  FormatSpreadVValue(10, text, 1);
  EXPECT_STREQ(text, "10");
  // Radii shown as radii: nothing is scaled.
  cstest::diameterSuppressed = true;
  EXPECT_DOUBLE_EQ(GetSpreadCellNumber(0, 2), 20);
  FormatSpreadVValue(10, text, 6);
  EXPECT_STREQ(text, "10");
}

}  // namespace

namespace {

using namespace sheettest;

RGBColor PixelOfSheet(int16_t h, int16_t v) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowOfNumber(kSpreadWindow));
  RGBColor c{};
  GetCPixel(h, v, &c);
  SetPort(saved);
  return c;
}

TEST_F(SpreadRows, TheCurrentCellIsFramedYellowWhenItsRowIsCompleteAndBlackOtherwise) {
  Rows(2);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 1, 2);
  Rect cell;
  LRect(&cell, Cell{1, 2}, TKGetItemList(kSpreadWindow, kSpreadList));
  // The frame runs one pixel above and left of the cell's rectangle.
  FrameSpreadCurrentCell(true);
  const RGBColor yellow = PixelOfSheet(int16_t(cell.left - 1), int16_t(cell.top + 5));
  EXPECT_EQ(yellow.red, 0xFFFF);
  EXPECT_EQ(yellow.green, 0xFFFF);
  EXPECT_EQ(yellow.blue, 0);
  FrameSpreadCurrentCell(false);
  const RGBColor black = PixelOfSheet(int16_t(cell.left - 1), int16_t(cell.top + 5));
  EXPECT_EQ(black.red, 0);
  EXPECT_EQ(black.green, 0);
  EXPECT_EQ(black.blue, 0);
  // Nothing is framed without a current cell.
  TKListDeselect(kSpreadWindow, kSpreadList);
  FrameSpreadCurrentCell(true);
  EXPECT_EQ(PixelOfSheet(int16_t(cell.left - 1), int16_t(cell.top + 5)).red, 0);
}

}  // namespace
