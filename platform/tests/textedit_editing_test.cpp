// Editing a text edit record: the keys (typing, backspace, forward delete, the four arrows at
// and away from the ends), clicks that place, extend and (twice) select a word, the caret's
// blink, cut, copy and paste through the program's clipboard, insertion, the length limit, and
// scrolling. Offsets are checked in a monospaced font, where a character's place is its count.
#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"

namespace {

class TextEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetClipboard();
    Rect r{0, 0, 100, 200};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetPort(port_);
    TextFont(4);  // monospaced
    TextSize(12);
    cw_ = CharWidth('a');
    ASSERT_EQ(CharWidth('W'), cw_);
    Rect view{10, 10, 90, 190};
    te_ = TENew(&view, &view);
    ASSERT_NE(te_, nullptr);
    line_ = (**te_).lineHeight;
    SetMouseState(Point{0, 0}, false);
  }
  void TearDown() override {
    TEDispose(te_);
    DisposeOffscreenPort(port_);
    ResetClipboard();
    QDShutdown();
  }
  std::string Text() const { return std::string(*(**te_).hText, size_t((**te_).teLength)); }
  void Set(const std::string& s, int a, int b) {
    TESetText(s.data(), int32_t(s.size()), te_);
    TESetSelect(a, b, te_);
  }
  int Start() const { return (**te_).selStart; }
  int End() const { return (**te_).selEnd; }
  // The point of character offset k on line l.
  Point At(int k, int l) const { return Point{int16_t(10 + l * line_ + 2), int16_t(10 + k * cw_)}; }
  CGrafPtr port_ = nullptr;
  TEHandle te_ = nullptr;
  int cw_ = 0, line_ = 0;
};

TEST_F(TextEditing, KeysEditAtTheSelection) {
  const struct {
    const char* text;
    int a, b;
    int16_t key;
    const char* after;
    int caret;
  } cases[] = {
      {"HOLE", 4, 4, 'X', "HOLEX", 5},
      {"HOLE", 1, 3, 'X', "HXE", 2},      // typing replaces the selection
      {"HOLE", 4, 4, 13, "HOLE\r", 5},    // return is a character
      {"HOLE", 4, 4, 8, "HOL", 3},        // backspace
      {"HOLE", 1, 3, 8, "HE", 1},         // backspace takes the selection only
      {"HOLE", 0, 0, 8, "HOLE", 0},       // nothing before the caret
      {"HOLE", 1, 1, 127, "HLE", 1},      // forward delete
      {"HOLE", 4, 4, 127, "HOLE", 4},     // nothing after it
      {"HOLE", 0, 4, 127, "", 0},
      {"HOLE", 2, 2, 28, "HOLE", 1},      // left
      {"HOLE", 0, 0, 28, "HOLE", 0},      // left at the start stays
      {"HOLE", 1, 3, 28, "HOLE", 1},      // a selection collapses to its start
      {"HOLE", 2, 2, 29, "HOLE", 3},      // right
      {"HOLE", 4, 4, 29, "HOLE", 4},      // right at the end stays
      {"HOLE", 1, 3, 29, "HOLE", 3},
      {"AB\rCDEF", 6, 6, 30, "AB\rCDEF", 2},  // up: the nearest offset above, within the line
      {"AB\rCDEF", 1, 1, 31, "AB\rCDEF", 4},  // down
      {"AB\rCDEF", 1, 1, 30, "AB\rCDEF", 1},  // up on the first line stays
      {"AB\rCDEF", 5, 5, 31, "AB\rCDEF", 5},  // down on the last line stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " " << c.a << "-" << c.b << " key " << c.key);
    Set(c.text, c.a, c.b);
    TEKey(c.key, te_);
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(Start(), c.caret);
    EXPECT_EQ(End(), c.caret);
  }
}

TEST_F(TextEditing, AClickPlacesTheCaretAtTheNearestOffset) {
  Set("HOLE 6X\rDRILL", 0, 0);
  const struct {
    Point at;
    int offset;
  } cases[] = {
      {At(0, 0), 0},
      {Point{12, int16_t(10 + 2 * cw_ + cw_ / 2 - 1)}, 2},   // left half of the third character
      {Point{12, int16_t(10 + 2 * cw_ + cw_ / 2 + 1)}, 3},   // right half
      {Point{12, 180}, 7},                                  // beyond the line's end: before the return
      {At(3, 1), 11},
      {Point{5, int16_t(10 + 2 * cw_ + 1)}, 2},             // above the text: the first line
      {Point{80, 30}, 13},                                  // below it: the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.v << "," << c.at.h);
    TEClick(c.at, false, te_);
    EXPECT_EQ(Start(), c.offset);
    EXPECT_EQ(End(), c.offset);
    EXPECT_EQ((**te_).clikStuff, 0);
    (**te_).clickTick = 0;  // no double click between the cases
  }
}

TEST_F(TextEditing, ShiftExtendsAndASecondClickSelectsTheWord) {
  Set("HOLE 6X DRILL", 0, 0);
  TEClick(At(2, 0), false, te_);
  (**te_).clickTick = 0;
  TEClick(At(10, 0), true, te_);
  EXPECT_EQ(Start(), 2);
  EXPECT_EQ(End(), 10);
  // Extending before the start keeps the far end.
  TEClick(At(1, 0), true, te_);
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(End(), 10);
  EXPECT_EQ((**te_).clikStuff, 0);
  // Two clicks at one offset: the word around it.
  (**te_).clickTick = 0;
  TEClick(At(9, 0), false, te_);
  TEClick(At(9, 0), false, te_);
  EXPECT_EQ(Start(), 8);
  EXPECT_EQ(End(), 13);
  EXPECT_EQ((**te_).clikStuff, 3);
  // A second click elsewhere is a single click.
  TEClick(At(1, 0), false, te_);
  TEClick(At(5, 0), false, te_);
  EXPECT_EQ(Start(), 5);
  EXPECT_EQ(End(), 5);
  EXPECT_EQ((**te_).clikStuff, 0);
}

TEST_F(TextEditing, CutCopyAndPasteGoThroughTheClipboard) {
  EXPECT_EQ(TEGetScrapLength(), 0);
  Set("HOLE 6X", 5, 7);
  TECopy(te_);
  EXPECT_EQ(TEGetScrapLength(), 2);
  EXPECT_EQ(Text(), "HOLE 6X");
  ASSERT_TRUE(OpenClipboard());
  char got[8] = {};
  EXPECT_EQ(GetPrivateClipboard(got, kTEScrapFormat, sizeof got), 2u);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(std::string(got), "6X");
  TESetSelect(0, 5, te_);
  TECut(te_);
  EXPECT_EQ(Text(), "6X");
  EXPECT_EQ(TEGetScrapLength(), 5);
  TESetSelect(2, 2, te_);
  TEPaste(te_);
  EXPECT_EQ(Text(), "6XHOLE ");
  EXPECT_EQ(Start(), 7);
  // An empty selection copies nothing; the scrap stays.
  TECopy(te_);
  TECut(te_);
  EXPECT_EQ(TEGetScrapLength(), 5);
  EXPECT_EQ(Text(), "6XHOLE ");
  // Another owner's open clipboard is read as it stands.
  ASSERT_TRUE(OpenClipboard());
  TESetSelect(0, 0, te_);
  TEPaste(te_);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(Text(), "HOLE 6XHOLE ");
}

TEST_F(TextEditing, DeleteAndInsertKeepTheRestAndTheLimitHolds) {
  Set("HOLE 6X", 1, 3);
  TEDelete(te_);
  EXPECT_EQ(Text(), "HE 6X");
  TESetSelect(1, 1, te_);
  TEDelete(te_);  // nothing selected: nothing goes
  EXPECT_EQ(Text(), "HE 6X");
  TESetSelect(3, 5, te_);
  TEInsert("AB", 2, te_);
  EXPECT_EQ(Text(), "HE AB6X");
  EXPECT_EQ(Start(), 5);
  EXPECT_EQ(End(), 7);
  std::string big(32760, 'x');
  Set(big, 32760, 32760);
  TEInsert("0123456789", 10, te_);
  EXPECT_EQ((**te_).teLength, 32767);
  TEKey('y', te_);
  EXPECT_EQ((**te_).teLength, 32767);
}

TEST_F(TextEditing, TheCaretBlinksAtTheCaretTime) {
  Set("AB", 1, 1);
  EraseRect(&port_->portRect);
  RGBColor c{};
  const int16_t h = int16_t(10 + cw_), v = 15;
  GetCPixel(h, v, &c);
  const uint16_t before = c.red;
  TEIdle(te_);
  GetCPixel(h, v, &c);
  EXPECT_NE(c.red, before);
  EXPECT_EQ((**te_).caretState, 1);
  TEIdle(te_);  // too soon: unchanged
  EXPECT_EQ((**te_).caretState, 1);
  (**te_).caretTick -= GetCaretTime();
  TEIdle(te_);
  GetCPixel(h, v, &c);
  EXPECT_EQ(c.red, before);
  EXPECT_EQ((**te_).caretState, 0);
  // No caret over a selection or in an inactive record.
  TESetSelect(0, 2, te_);
  (**te_).caretTick -= GetCaretTime();
  TEIdle(te_);
  EXPECT_EQ((**te_).caretState, 0);
}

TEST_F(TextEditing, ScrollingMovesTheTextAndAutoViewFollowsTheCaret) {
  Set("AB", 0, 0);
  TEScroll(-5, 7, te_);
  EXPECT_EQ((**te_).destRect.left, 5);
  EXPECT_EQ((**te_).destRect.top, 17);
  Point p = TEGetPoint(0, te_);
  EXPECT_EQ(p.h, 5);
  EXPECT_EQ(p.v, 17);
  // A caret that left the view comes back into it only with automatic viewing on.
  TEScroll(0, -60, te_);  // top at -43, the caret above the view
  TESelView(te_);
  EXPECT_EQ((**te_).destRect.top, -43);
  TEAutoView(true, te_);
  TESelView(te_);
  EXPECT_EQ(TEGetPoint(0, te_).v, 10);
  EXPECT_EQ(TEGetPoint(0, te_).h, 10);
}

}  // namespace
