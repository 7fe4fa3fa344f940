// The text edit record's lines and drawing. Lines are checked in a monospaced font, where the
// break positions follow from character counts alone; drawing is checked against the same lines
// drawn by hand with MoveTo and DrawText at the places the justification gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"

namespace {

// Makes text edit records in offscreen ports and checks the lines they break into, the settings
// they take over and the pixels they draw. Port makes a new port current, the text calls then set
// it up, and TENew copies those settings into the record, so that order matters. Lines turns a
// record's line starts into strings, and DrawByHand draws those same strings, so the drawing test
// judges placement and not breaking. The fixture frees the ports, while each test disposes of its
// own records.
constexpr uint32_t kWhite = 0xFFFFFF;

// Reads the current port, so the caller sets it first. Of each 16-bit component the high byte is
// kept: red 0xFFFF with no green or blue gives 0xFF0000.
uint32_t Px(int h, int v) {
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class TextEditTest : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    QDShutdown();
  }
  CGrafPtr Port(int16_t width, int16_t height) {
    Rect r{0, 0, height, width};
    CGrafPtr p = NewOffscreenPort(&r, 32);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    SetPort(p);
    return p;
  }
  // Leaves p the current port. The pixels come row by row, so in a port whose corner is at 0, 0
  // the one at h, v has the index v * width + h.
  std::vector<uint32_t> Pixels(CGrafPtr p) {
    SetPort(p);
    std::vector<uint32_t> px;
    for (int v = p->portRect.top; v < p->portRect.bottom; ++v)
      for (int h = p->portRect.left; h < p->portRect.right; ++h) px.push_back(Px(h, v));
    return px;
  }
  std::vector<CGrafPtr> ports_;
};

std::vector<std::string> Lines(TEHandle te) {
  std::vector<std::string> out;
  // The array holds one offset more than there are lines: "one\rtwo" has the starts 0 and 4, then
  // 7 for the end of the text. So starts[k + 1] may be read for the last line too.
  const int16_t* starts = reinterpret_cast<const int16_t*>(*(**te).hLines);
  for (int k = 0; k < (**te).nLines; ++k)
    out.emplace_back(*(**te).hText + starts[k], *(**te).hText + starts[k + 1]);
  return out;
}

TEST_F(TextEditTest, TextBreaksIntoLinesAtWordsWithinTheWidth) {
  struct Case {
    const char* text;
    int columns;  // the rectangle's width in characters
    std::vector<std::string> lines;
  };
  // A line keeps the spaces and the break that end it, even past the width: four letters and eight
  // spaces stay together in 6 columns. "the quick" needs 9 columns, so a width of 8 parts it. A
  // longer word is cut at the width, "\r\n" is one break, and a break at the very end starts no
  // further line.
  const Case cases[] = {
      {"the quick brown fox jumps", 10, {"the quick ", "brown fox ", "jumps"}},
      {"the quick brown fox jumps", 8, {"the ", "quick ", "brown ", "fox ", "jumps"}},
      {"abcdefghijklmnopqrstuvw", 10, {"abcdefghij", "klmnopqrst", "uvw"}},
      {"aaaa        bbbb", 6, {"aaaa        ", "bbbb"}},
      {"one\rtwo\nthree\r\nfour", 40, {"one\r", "two\n", "three\r\n", "four"}},
      {"para one\r\rwrapped text here", 8, {"para one\r", "\r", "wrapped ", "text ", "here"}},
      {"fits exactly", 12, {"fits exactly"}},
      {"ends with a break\r", 40, {"ends with a break\r"}},
      {"", 10, {}},
  };
  Port(400, 100);
  TextFont(4);  // monospaced
  TextSize(11);
  const int16_t w = CharWidth('m');
  ASSERT_EQ(CharWidth(' '), w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rect dest{10, 5, 200, int16_t(5 + c.columns * w)};
    TEHandle te = TENew(&dest, &dest);
    ASSERT_NE(te, nullptr);
    TESetText(c.text, int32_t(std::strlen(c.text)), te);
    EXPECT_EQ((**te).teLength, int16_t(std::strlen(c.text)));
    EXPECT_EQ((**te).selStart, (**te).teLength);
    EXPECT_EQ(Lines(te), c.lines);
    TEDispose(te);
  }
}

TEST_F(TextEditTest, TheRecordTakesThePortsTextAndItsFontsMetrics) {
  Port(100, 50);
  TextFont(20);
  TextSize(14);
  TextFace(bold);
  TextMode(srcBic);
  FontInfo fi;
  GetFontInfo(&fi);
  Rect r{0, 0, 40, 90};
  TEHandle te = TENew(&r, &r);
  ASSERT_NE(te, nullptr);
  EXPECT_EQ((**te).txFont, 20);
  EXPECT_EQ((**te).txSize, 14);
  EXPECT_EQ((**te).txFace, bold);
  EXPECT_EQ((**te).txMode, srcBic);
  EXPECT_EQ((**te).lineHeight, fi.ascent + fi.descent + fi.leading);
  EXPECT_EQ((**te).fontAscent, fi.ascent);
  EXPECT_EQ((**te).active, 1);
  EXPECT_EQ((**te).nLines, 0);
  TESetText("abcdef", 6, te);
  // 9 comes down to the length, 6, and -3 up to 0, and the smaller one becomes the start.
  TESetSelect(9, -3, te);  // pinned and ordered
  EXPECT_EQ((**te).selStart, 0);
  EXPECT_EQ((**te).selEnd, 6);
  // The record's own handle comes back and not a copy, and its size is the text alone, with no
  // closing zero.
  EXPECT_EQ(TEGetText(te), (**te).hText);
  EXPECT_EQ(GetHandleSize(TEGetText(te)), 6);
  TEDispose(te);
  EXPECT_EQ(TENew(nullptr, &r), nullptr);
  TEDispose(nullptr);
  TEUpdate(nullptr, nullptr);
}

// The lines of a record drawn by hand: each at its baseline, placed by the justification.
void DrawByHand(const std::vector<std::string>& lines, const Rect& dest, int16_t just, int16_t lineHeight,
                int16_t ascent) {
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Trailing spaces don't count for the placing but are still drawn, so a flush right line ends
    // its last word at the right edge.
    std::string placed = line;
    while (!placed.empty() && placed.back() == ' ') placed.pop_back();
    const int width = TextWidth(placed.data(), 0, int16_t(placed.size()));
    const int room = dest.right - dest.left;
    // With a room of 140 and a text 101 wide, centring leaves 39, halved to 19, so the line starts
    // at 10 + 19 = 29.
    const int left = just == teCenter ? dest.left + (room - width) / 2
                     : just == teFlushRight ? dest.right - width
                                            : dest.left;
    MoveTo(int16_t(left), int16_t(dest.top + int(k) * lineHeight + ascent));
    DrawText(line.data(), 0, int16_t(line.size()));
  }
}

TEST_F(TextEditTest, TEUpdateDrawsEachLineAtItsBaselineAsJustified) {
  const char* text = "Linear dimension\rsecond line wraps around here";
  for (int16_t just : {teFlushDefault, teFlushLeft, teCenter, teFlushRight}) {
    SCOPED_TRACE(just);
    CGrafPtr drawn = Port(200, 90);
    TextSize(12);
    Rect dest{8, 10, 80, 150};
    TEHandle te = TENew(&dest, &dest);
    TESetText(text, int32_t(std::strlen(text)), te);
    TESetAlignment(just, te);
    TEUpdate(nullptr, te);
    const std::vector<std::string> lines = Lines(te);
    ASSERT_GE(lines.size(), 3u);
    const int16_t lh = (**te).lineHeight, asc = (**te).fontAscent;
    TEDispose(te);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 0);  // the pen is the port's again
    CGrafPtr byHand = Port(200, 90);
    TextSize(12);
    DrawByHand(lines, dest, just, lh, asc);
    const auto a = Pixels(drawn), b = Pixels(byHand);
    EXPECT_EQ(a, b);
    // Two blank pictures would be equal as well, so some pixel must differ from white.
    EXPECT_NE(std::count(a.begin(), a.end(), kWhite), long(a.size()));
  }
}

// The selection shows inverted: from its start to the line's end and on through the
// rectangle's right edge, then from the next line's left edge to its end; nothing while
// inactive; nothing outside the view rectangle.
TEST_F(TextEditTest, TheSelectionIsInvertedAndTheViewClips) {
  const char* text = "alpha beta gamma delta";
  Port(160, 60);
  TextFont(4);
  TextSize(10);
  const int16_t w = CharWidth('a');
  Rect dest{5, 4, 55, int16_t(4 + 12 * w)};  // "alpha beta " / "gamma delta"
  struct Case {
    const char* label;
    bool active;
    Rect view;
  };
  // The clipped view is 3 columns wide, which leaves one selected column of the first line and all
  // three of the second.
  const Case cases[] = {{"active", true, dest}, {"inactive", false, dest}, {"clipped", true, Rect{5, 4, 55, int16_t(4 + 3 * w)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto draw = [&](bool select) {
      CGrafPtr p = Port(160, 60);
      TextFont(4);
      TextSize(10);
      TEHandle te = TENew(&dest, &c.view);
      TESetText(text, int32_t(std::strlen(text)), te);
      TESetSelect(select ? 2 : 0, select ? 14 : 0, te);  // "pha beta " and "gam"
      if (!c.active) TEDeactivate(te);
      TEUpdate(nullptr, te);
      const int16_t lh = (**te).lineHeight;
      TEDispose(te);
      return std::make_pair(Pixels(p), lh);
    };
    const auto [plain, lh] = draw(false);
    const auto [selected, unused] = draw(true);
    (void)unused;
    int wrong = 0;
    for (int v = 0; v < 60; ++v)
      for (int h = 0; h < 160; ++h) {
        const bool first = v >= dest.top && v < dest.top + lh && h >= dest.left + 2 * w && h < dest.right;
        // The second line starts at offset 11, so a selection that ends at 14 covers 14 - 11 = 3
        // columns of it.
        const bool second = v >= dest.top + lh && v < dest.top + 2 * lh && h >= dest.left && h < dest.left + 3 * w;
        const bool inView = h >= c.view.left && h < c.view.right && v >= c.view.top && v < c.view.bottom;
        const bool inverted = c.active && inView && (first || second);
        // The mask drops the top byte that ~ sets: white 0xFFFFFF becomes 0 and not 0xFF000000.
        const uint32_t want = inverted ? (~plain[size_t(v * 160 + h)] & 0xFFFFFF) : plain[size_t(v * 160 + h)];
        wrong += selected[size_t(v * 160 + h)] != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
