// The prompts of the shape spreadsheet from the program's prompt file: which 'STR ' a row reads by
// its type, entry state, table index and angle, the message that holds the panel for 20 ticks,
// the tips broken in two, and the panel's lines and height in window 7.
#include "platform/toolbox_util.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace sheettest;

constexpr const char* _ = nullptr;

TEST_F(SpreadRows, ThePromptIdByTypeStateIndexAndAngle) {
  const struct {
    int32_t type;
    std::array<const char*, 6> cells;
    int32_t state;
    int32_t id;
    int16_t result;
    int16_t column;
  } cases[] = {
      // Prompt rule 4 (EPTV and ANGLE, index 25): a known point without a horizontal angle reads
      // the prompts 5000 on; a horizontal angle those of its state.
      {eSprLine, {_, "1", "30", _, _, _}, ePt_RS, 4 * 128 + 5000 + 25, 4, -1},
      {eSprLine, {_, "1", "180", _, _, _}, ePt_RS, 4 * 128 + 25, 4, -1},
      {eSprLine, {_, "1", "30", _, _, _}, eLn_RS, 25, 3, -1},
      // Prompt rule 2 (LPTV and ANGLE, index 10): a line-angle state reads its line-point twin's.
      {eSprLine, {_, _, "180", _, _, "1"}, eInitLA_RS, 2 * 128 + 10, 4, -1},
      {eSprLine, {_, _, "180", _, _, "1"}, eInitLPt_RS, 2 * 128 + 10, 4, -1},
      {eSprLine, {_, _, "45", _, _, "1"}, eInitLA_RS, 10, 5, 3},
      // Prompt rule 1 (ANGLE alone, index 9): after a point.
      {eSprLine, {_, _, "30", _, _, _}, ePt_RS, 4 * 128 + 9, 4, -1},
      {eSprLine, {_, _, "30", _, _, _}, eInit_RS, 9, 3, -1},
      // A general prompt that points at the cell still to fill.
      {eSprLine, {"1", _, _, _, _, _}, eInit_RS, 33, 5, 2},
      {eSprCWArc, {_, _, _, _, _, _}, eLn_RS, 65, 5, 3},
      {eSprCCWArc, {_, _, "5", _, _, _}, eLn_RS, 9 * 128 + 73, 4, -1},
      {eSprCham, {_, _, _, _, _, _}, eLn_RS, 4999, 8, -1},
      {eSprFillet, {_, _, _, _, _, _}, eLn_RS, 4998, 7, -1},
      {eSprMacro, {_, _, _, _, _, _}, eLn_RS, 0, 2, -1},
  };
  Rows(2);
  for (const auto& c : cases) {
    Row(1, c.type, c.cells, c.state);
    const SpreadPrompt p = LookupSpreadRowPrompt(1);
    EXPECT_EQ(p.id, c.id) << c.type << " index " << SpreadTableIndex(1) << " state " << c.state;
    EXPECT_EQ(p.result, c.result) << c.id;
    EXPECT_EQ(p.column, c.column) << c.id;
    EXPECT_EQ(p.id == 0, p.text.empty()) << c.id;
  }
}

TEST_F(SpreadRows, TheFirstIndexReadsTheSheetsPromptNotTheDialogItemsOne) {
  // 'STR ' 1 of the prompt file is a dialog item's prompt; the sheet's own lies elsewhere.
  const SpreadPrompt p = LookupSpreadRowPrompt(0);
  EXPECT_EQ(SpreadTableIndex(0), 1);
  EXPECT_EQ(p.result, 3);
  EXPECT_EQ(p.text.rfind("Type the end point", 0), 0u) << p.text;
  UseResFile(prompt_);
  Handle item = Get1Resource(FourCC("STR "), 1);
  ASSERT_NE(item, nullptr);
  EXPECT_NE(std::string(*item + 1, size_t(uint8_t((*item)[0]))), p.text);
}

TEST_F(SpreadRows, AMessageHoldsThePanelForTwentyTicks) {
  Row(0, eSprLine, {"1", "2", _, _, _, _});
  gNow = 1000;
  ShowSpreadMessage(0, 3);
  EXPECT_EQ(GetSpreadPromptPanelText(), "Too much input: the angle was cleared.");
  gNow = 1010;
  EXPECT_EQ(ShowSpreadRowPrompt(0, false, true), 1);
  EXPECT_EQ(GetSpreadPromptPanelText(), "Too much input: the angle was cleared.");
  gNow = 1020;
  EXPECT_EQ(ShowSpreadRowPrompt(0, false, true), 3);
  EXPECT_EQ(GetSpreadPromptPanelText(), LookupSpreadRowPrompt(0).text);
  EXPECT_FALSE(GetSheetPromptFlag());
  // Without the prompt file nothing is looked up.
  refnums.promptRefNum = -1;
  EXPECT_EQ(ShowSpreadRowPrompt(0, false, true), 1);
}

TEST_F(SpreadRows, TheClosingRowAlwaysClearsThePanel) {
  Rows(2);
  DrawSpreadPrompt(kSpreadWindow, "something");
  SetSpreadRowType(1, eSprDone);
  EXPECT_EQ(ShowSpreadRowPrompt(1, true, false), 2);
  EXPECT_EQ(GetSpreadPromptPanelText(), "");
}

TEST_F(SpreadRows, APromptThatPointsAtACellIsShownAsATipThere) {
  Row(0, eSprLine, {"1", _, _, _, _, _});
  const int32_t beeps = GetSysBeepCount();
  EXPECT_EQ(ShowSpreadRowPrompt(0, true, false), 5);
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  // A prompt without a cell shows no tip.
  Row(0, eSprLine, {"1", "2", _, _, _, _});
  EXPECT_EQ(ShowSpreadRowPrompt(0, true, false), 3);
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  // The tip's anchor: the middle of the cell, 2 pixels above its bottom (cells of 65 by 20).
  Rows(2);
  const Point at = GetSpreadCellTipPoint(1, 2);
  EXPECT_EQ(at.h, 2 * 65 + 32);
  EXPECT_EQ(at.v, 2 * 20 - 2);
}

TEST_F(SpreadRows, ALongTipBreaksAtTheFirstBlankFromItsMiddle) {
  EXPECT_EQ(BreakSpreadTip("abcdefghijklm nopqrstuvwxyz"), "abcdefghijklm\rnopqrstuvwxyz");
  // 26 characters, the only blank before the middle: one line.
  EXPECT_EQ(BreakSpreadTip("abc defghijklmnopqrstuvwxy"), "abc defghijklmnopqrstuvwxy");
  EXPECT_EQ(BreakSpreadTip("short tip"), "short tip");
}

TEST_F(SpreadRows, MapPromptStateSharesTheLinePointPrompts) {
  const std::pair<int32_t, int16_t> cases[] = {{2, 1}, {7, 6}, {10, 9}, {13, 12}, {18, 17}, {0, 0}, {3, 3}, {20, 20}};
  for (const auto& [s, mapped] : cases) EXPECT_EQ(MapPromptState(s), mapped) << s;
}

int16_t SixPixels(const char*, int16_t length) { return int16_t(6 * length); }

TEST_F(SpreadRows, LinesBreakAtBlanksAndAWordWiderThanTheWindowIsCut) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(BreakSpreadPromptLines("one two three four", 60, SixPixels), (Lines{"one two", "three", "four"}));
  EXPECT_EQ(BreakSpreadPromptLines("one two three four", 61, SixPixels), (Lines{"one two", "three four"}));
  EXPECT_EQ(BreakSpreadPromptLines("fits", 60, SixPixels), (Lines{"fits"}));
  // Nine characters are narrower than 60 pixels, ten are not.
  EXPECT_EQ(BreakSpreadPromptLines("abcdefghijklmnopqrstuvw end", 60, SixPixels),
            (Lines{"abcdefghi", "jklmnopqr", "stuvw end"}));
  EXPECT_EQ(BreakSpreadPromptLines("", 60, SixPixels), Lines{});
  // A window too narrow for a single character still moves on one at a time.
  EXPECT_EQ(BreakSpreadPromptLines("ab", 3, SixPixels), (Lines{"a", "b"}));
}

TEST_F(SpreadRows, ThePanelGrowsTheWindowByItsLines) {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  ASSERT_NE(w, nullptr);
  const int16_t before = int16_t(w->portRect.bottom - w->portRect.top);
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  DrawSpreadPrompt(kSpreadWindow, "short");
  const int16_t one = GetSpreadTipMeasure();
  EXPECT_GE(one, 15);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, before - 16 + one);
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "word ";
  DrawSpreadPrompt(kSpreadWindow, longText.c_str());
  const int16_t many = GetSpreadTipMeasure();
  EXPECT_GT(many, one);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, before - 16 + many);
  EXPECT_EQ(w->portRect.right - w->portRect.left, width);
}

}  // namespace
