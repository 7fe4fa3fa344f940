// The scrolling text window over a text of 200 lines: the keys, the bar clicks, the ranges, the
// pixels a scroll leaves against a fresh drawing, the grow limits, the save (temporary file,
// renamed only when the writer succeeded) and the printed pages through a print manager.
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/scrolltext/scroll_text_wind.h"

#include "platform/controls.h"
#include "toolkit/tests/wind_dlog_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tktest::WindowObjectTest;

constexpr int16_t kWind = 710;
constexpr int32_t kLines = 200;
// Content 300 wide and 200 high at (40, 40).
const Rect kBounds{40, 40, 240, 340};

std::vector<std::pair<int32_t, int32_t>> gDrawn;

// Each line is a bar whose length tells the line apart from its neighbours.
int16_t LineLength(int32_t line) { return int16_t(8 + (line * 37) % 180); }

void DrawLines(ScrollTextViewHandle view, int32_t first, int32_t last) {
  gDrawn.emplace_back(first, last);
  const ScrollTextView& v = **view;
  for (int32_t line = first; line <= last; ++line) {
    const int16_t y = ScrollTextLineY(v, line);
    const int16_t x = ScrollTextColumnX(v, 0);
    const Rect r{int16_t(y - v.ascent + 1), x, int16_t(y), int16_t(x + LineLength(line))};
    PaintRect(&r);
  }
}

bool SaveLines(ScrollTextViewHandle view, FILE* file) {
  for (int32_t i = 0; i < (**view).lineCount; ++i) std::fprintf(file, "line %d\n", int(i));
  return true;
}
bool FailSave(ScrollTextViewHandle, FILE* file) {
  std::fputs("partial", file);
  return false;
}

class ScrollTextTest : public WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    AddWind(kWind, kBounds);
    gDrawn.clear();
    w_ = NewScrollTextWindow(kWind, nullptr, kFirstWindowOfClass(), 4, 9);
    ASSERT_NE(w_, nullptr);
    SelectWindow(w_);
    view_ = GetScrollTextView(w_);
    ASSERT_NE(view_, nullptr);
    SetText(kLines, 500);
  }
  void TearDown() override {
    if (w_) CloseScrollTextWindow(w_);
    SetScrollTextPrintManager(nullptr);
    WindowObjectTest::TearDown();
  }
  void SetText(int32_t lines, int32_t widest) {
    (**view_).lineCount = lines;
    (**view_).widestLine = widest;
    (**view_).drawProc = DrawLines;
    ScrollTextLayout(w_);
    gDrawn.clear();
  }
  ScrollTextView& V() { return **view_; }
  ControlHandle VBar() { return GetScrollTextRec(w_)->vBar; }
  ControlHandle HBar() { return GetScrollTextRec(w_)->hBar; }
  int32_t PerView() { return ScrollTextLinesPerView(V()); }
  static EventRecord DownAt(WindowPtr w, Point local) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = Global(w, local);
    return e;
  }
  static void QueueClick(WindowPtr w, Point local, int held) {
    const Point g = Global(w, local);
    for (int i = 0; i < held; ++i) QueueMouseState(g, true);
    QueueMouseState(g, false);
  }
  // The view's pixels, row by row, as set or clear.
  std::vector<bool> ViewPixels() {
    GrafPtr saved = GetQDPort();
    SetPort(w_);
    std::vector<bool> out;
    const Rect r = V().viewRect;
    for (int16_t y = r.top; y < r.bottom; ++y)
      for (int16_t x = r.left; x < r.right; ++x) out.push_back(GetPixel(x, y));
    SetPort(saved);
    return out;
  }
  void UpdateAll() {
    RgnHandle all = NewRgn();
    RectRgn(all, &w_->portRect);
    ScrollTextUpdate(w_, all, true);
    DisposeRgn(all);
  }

  WindowPtr w_ = nullptr;
  ScrollTextViewHandle view_ = nullptr;
};

TEST_F(ScrollTextTest, ViewIsThePortLessTheBarsCutToWholeLines) {
  const Rect p = w_->portRect;
  const ScrollTextView& v = V();
  ASSERT_GT(v.lineHeight, 0);
  EXPECT_EQ(v.viewRect.top, p.top + 1);
  EXPECT_EQ(v.viewRect.left, p.left + 4);
  EXPECT_EQ(v.viewRect.right, p.right - 16);
  EXPECT_LE(v.viewRect.bottom, p.bottom - 16);
  EXPECT_GT(v.viewRect.bottom, p.bottom - 16 - v.lineHeight);
  EXPECT_EQ((v.viewRect.bottom - v.viewRect.top) % v.lineHeight, 0);
  // The bars lie along the right and bottom edges, sixteen pixels thick.
  EXPECT_EQ((**VBar()).contrlRect.left, p.right - 16);
  EXPECT_EQ((**HBar()).contrlRect.top, p.bottom - 16);
  EXPECT_EQ(GetControlMaximum(VBar()), kLines - PerView());
  EXPECT_EQ(GetControlMaximum(HBar()), 500 - (v.viewRect.right - v.viewRect.left));
}

TEST_F(ScrollTextTest, KeysMoveTheTopLineWithinTheText) {
  const int32_t per = PerView();
  const int32_t last = kLines - per;
  struct Case {
    int32_t from;
    int16_t key;
    int32_t to;
  };
  const Case cases[] = {
      {0, 12, per},                    // Page Down
      {per * 2, 11, per},              // Page Up
      {3, 11, 0},                      // Page Up near the start stops at line 0
      {last - 2, 12, last},            // Page Down near the end stops at the last page
      {10, 31, 11},                    // down arrow
      {10, 30, 9},                     // up arrow
      {last, 31, last},                // down at the last page: nothing
      {0, 30, 0},                      // up at line 0: nothing
      {0, 1, 0},                       // Home at line 0: nothing
      {57, 1, 0},                      // Home
      {57, 4, last},                   // End
      {57, 'a', 57},                   // another key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    ScrollTextScrollBy(view_, 0, V().topLine - c.from);
    ScrollTextUpdateScrollBars(w_);
    ASSERT_EQ(V().topLine, c.from);
    gDrawn.clear();
    ScrollTextKey(w_, c.key);
    EXPECT_EQ(V().topLine, c.to);
    EXPECT_EQ(GetControlValue(VBar()), c.to);
    // Only a move asks for lines, and only for lines of the text.
    EXPECT_EQ(gDrawn.empty(), c.from == c.to);
    for (auto [first, lastDrawn] : gDrawn) {
      EXPECT_LE(0, first);
      EXPECT_LE(first, lastDrawn);
      EXPECT_LT(lastDrawn, kLines);
    }
  }
}

TEST_F(ScrollTextTest, HorizontalKeysStepByTenWidestCharactersWithinTheWidestLine) {
  const int32_t step = ScrollTextHStep();
  const int32_t hMax = GetControlMaximum(HBar());
  ASSERT_GT(hMax, 0);
  ScrollTextKey(w_, 29);  // right arrow: the text moves left
  EXPECT_EQ(V().hOffset, std::min(step, hMax));
  ScrollTextKey(w_, 28);
  EXPECT_EQ(V().hOffset, 0);
  ScrollTextKey(w_, 28);  // already at the left edge
  EXPECT_EQ(V().hOffset, 0);
  for (int i = 0; i < 100; ++i) ScrollTextKey(w_, 29);
  EXPECT_EQ(V().hOffset, hMax);
}

TEST_F(ScrollTextTest, KeysOfAWindowBehindAnotherDoNothing) {
  AddWind(kWind + 1, Rect{300, 300, 400, 400});
  WindowPtr other = GetNewCWindow(kWind + 1, nullptr, kFirstWindowOfClass());
  ASSERT_NE(other, nullptr);
  SelectWindow(other);
  ScrollTextKey(w_, 12);
  EXPECT_EQ(V().topLine, 0);
  DisposeWindow(other);
}

TEST_F(ScrollTextTest, NarrowTextHasNoHorizontalRange) {
  SetText(kLines, 40);
  EXPECT_EQ(GetControlMaximum(HBar()), 0);
  ScrollTextKey(w_, 29);
  EXPECT_EQ(V().hOffset, 0);
}

TEST_F(ScrollTextTest, AScrollLeavesThePixelsAFreshDrawingGives) {
  const int32_t per = PerView();
  UpdateAll();
  // One line down, three lines down, a page and more, and back up: after each the view equals
  // a full drawing at that top line, so the moved pixels and the exposed lines agree.
  for (int16_t key : {31, 31, 31, 12, 12, 30, 11}) {
    SCOPED_TRACE(testing::Message() << "key " << key);
    const int32_t before = V().topLine;
    gDrawn.clear();
    ScrollTextKey(w_, key);
    const int32_t moved = std::abs(V().topLine - before);
    ASSERT_GT(moved, 0);
    ASSERT_FALSE(gDrawn.empty());
    // A small shift asks only for the lines it exposed; a full view redraws every line.
    const int32_t asked = gDrawn.back().second - gDrawn.back().first + 1;
    if (moved < per) EXPECT_LE(asked, moved + 1);
    else EXPECT_GE(asked, per);
    const std::vector<bool> scrolled = ViewPixels();
    UpdateAll();
    EXPECT_EQ(scrolled, ViewPixels());
  }
}

TEST_F(ScrollTextTest, ArrowAndPageClicksStepTheBarAndTheView) {
  const Rect bar = (**VBar()).contrlRect;
  const Point downArrow{int16_t(bar.bottom - 5), int16_t(bar.left + 8)};
  QueueClick(w_, downArrow, 3);
  ScrollTextClick(w_, DownAt(w_, downArrow));
  EXPECT_GT(V().topLine, 0);
  EXPECT_EQ(V().topLine, GetControlValue(VBar()));
  ClearQueuedMouseStates();

  // Page down below the thumb: whole views at a time.
  const int32_t before = V().topLine;
  const Point below{int16_t(bar.bottom - 30), int16_t(bar.left + 8)};
  ControlHandle found = nullptr;
  ASSERT_EQ(FindControl(below, w_, &found), inPageDown);
  QueueClick(w_, below, 1);
  ScrollTextClick(w_, DownAt(w_, below));
  EXPECT_EQ((V().topLine - before) % PerView(), 0);
  EXPECT_GT(V().topLine, before);
  EXPECT_EQ(V().topLine, GetControlValue(VBar()));
  ClearQueuedMouseStates();

  // The up arrow at line 0 and a click in the text move nothing.
  ScrollTextKey(w_, 1);
  gDrawn.clear();
  const Point upArrow{int16_t(bar.top + 5), int16_t(bar.left + 8)};
  QueueClick(w_, upArrow, 3);
  ScrollTextClick(w_, DownAt(w_, upArrow));
  ClearQueuedMouseStates();
  const Point inText{int16_t(V().viewRect.top + 5), int16_t(V().viewRect.left + 5)};
  QueueClick(w_, inText, 1);
  ScrollTextClick(w_, DownAt(w_, inText));
  EXPECT_EQ(V().topLine, 0);
  EXPECT_TRUE(gDrawn.empty());
}

TEST_F(ScrollTextTest, HorizontalArrowClickStepsByTheHorizontalStep) {
  const Rect bar = (**HBar()).contrlRect;
  const Point rightArrow{int16_t(bar.top + 8), int16_t(bar.right - 5)};
  QueueClick(w_, rightArrow, 1);
  ScrollTextClick(w_, DownAt(w_, rightArrow));
  ASSERT_GT(V().hOffset, 0);
  EXPECT_EQ(V().hOffset % ScrollTextHStep() == 0 || V().hOffset == GetControlMaximum(HBar()), true);
  EXPECT_EQ(V().hOffset, GetControlValue(HBar()));
}

TEST_F(ScrollTextTest, ScrollsPastALimitAreIgnoredWhole) {
  ScrollTextScrollBy(view_, 0, -5);
  ASSERT_EQ(V().topLine, 5);
  gDrawn.clear();
  ScrollTextScrollBy(view_, 0, 6);              // above line 0
  ScrollTextScrollBy(view_, -10, -kLines);       // past the last page: the offset stays too
  ScrollTextScrollBy(view_, 1, 0);               // left of the start
  ScrollTextScrollBy(view_, -501, 0);            // beyond the widest line
  EXPECT_EQ(V().topLine, 5);
  EXPECT_EQ(V().hOffset, 0);
  EXPECT_TRUE(gDrawn.empty());
}

TEST_F(ScrollTextTest, AnEmptyTextDrawsAndScrollsNothing) {
  SetText(0, 0);
  EXPECT_EQ(GetControlMaximum(VBar()), 0);
  EXPECT_EQ(GetControlMaximum(HBar()), 0);
  UpdateAll();
  for (int16_t key : {1, 4, 11, 12, 28, 29, 30, 31}) ScrollTextKey(w_, key);
  ScrollTextScrollBy(view_, 0, -1);
  const Rect bar = (**VBar()).contrlRect;
  const Point downArrow{int16_t(bar.bottom - 5), int16_t(bar.left + 8)};
  QueueClick(w_, downArrow, 2);
  ScrollTextClick(w_, DownAt(w_, downArrow));
  EXPECT_EQ(V().topLine, 0);
  EXPECT_TRUE(gDrawn.empty());
  for (bool pixel : ViewPixels()) ASSERT_FALSE(pixel);
}

TEST_F(ScrollTextTest, UpdateAsksOnlyForTheLinesOfTheArea) {
  const int16_t lh = V().lineHeight;
  const Rect r{int16_t(V().viewRect.top + 2 * lh), V().viewRect.left, int16_t(V().viewRect.top + 4 * lh),
               V().viewRect.right};
  RgnHandle area = NewRgn();
  RectRgn(area, &r);
  ScrollTextUpdate(w_, area, false);
  DisposeRgn(area);
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0], std::make_pair(2, 3));
}

TEST_F(ScrollTextTest, GrowingStopsAt64PixelsAndLaysTheBarsOut) {
  const Rect corner = w_->portRect;
  const Point start{int16_t(corner.bottom - 3), int16_t(corner.right - 3)};
  // Dragged far up and left: the window keeps 64 by 64.
  SetMouseState(Global(w_, Point{int16_t(start.v - 400), int16_t(start.h - 400)}), false);
  ScrollTextGrow(w_, DownAt(w_, start));
  EXPECT_EQ(w_->portRect.right - w_->portRect.left, 64);
  EXPECT_EQ(w_->portRect.bottom - w_->portRect.top, 64);
  EXPECT_EQ((**VBar()).contrlRect.left, w_->portRect.right - 16);
  EXPECT_EQ((**HBar()).contrlRect.top, w_->portRect.bottom - 16);
  // A smaller view has a larger last top line.
  EXPECT_EQ(GetControlMaximum(VBar()), kLines - PerView());
}

TEST_F(ScrollTextTest, ZoomKeepsTheTopLineWithinTheNewRange) {
  ScrollTextKey(w_, 4);
  const int32_t lastBefore = V().topLine;
  ScrollTextZoom(w_, inZoomOut);
  EXPECT_NE(w_->portRect.bottom, kBounds.bottom - kBounds.top);
  EXPECT_EQ(V().topLine, ScrollTextMaxTopLine(V()));
  EXPECT_LE(V().topLine, lastBefore);
  EXPECT_EQ(GetControlValue(VBar()), V().topLine);
}

// ---- Save ------------------------------------------------------------------------------------

TEST_F(ScrollTextTest, SaveWritesTheWholeTextThroughATemporaryFile) {
  V().saveProc = SaveLines;
  const std::string target = dir_ + "/report.txt";
  { std::ofstream(target) << "old\n"; }
  ASSERT_EQ(ScrollTextSave(w_, dir_.c_str(), "report.txt"), noErr);
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 14), "line 0\nline 1\n");
  EXPECT_NE(text.str().find("line 199\n"), std::string::npos);
  // Nothing but the report is left in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().filename() != "windows.rsc";
  EXPECT_EQ(files, 1);
}

TEST_F(ScrollTextTest, AFailedSaveLeavesThePreviousFile) {
  const std::string target = dir_ + "/report.txt";
  { std::ofstream(target) << "old\n"; }
  struct Case {
    ScrollTextSaveProc proc;
    const char* folder;
    const char* name;
  };
  const std::string missing = dir_ + "/no/such/folder";
  const Case cases[] = {
      {FailSave, dir_.c_str(), "report.txt"},      // the writer failed
      {nullptr, dir_.c_str(), "report.txt"},       // nothing to write with
      {SaveLines, missing.c_str(), "report.txt"},  // the file cannot be made
      {SaveLines, dir_.c_str(), ""},
  };
  for (const Case& c : cases) {
    V().saveProc = c.proc;
    EXPECT_NE(ScrollTextSave(w_, c.folder, c.name), noErr);
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "old");
  }
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().filename() != "windows.rsc";
  EXPECT_EQ(files, 1);
}

// ---- Print -----------------------------------------------------------------------------------

struct PageLog {
  int docsOpened = 0, docsClosed = 0, pagesOpened = 0, pagesClosed = 0;
  int32_t pageHeight = 600;
  OSErr error = noErr;
  std::vector<std::vector<int32_t>> printed;  // page, first, last
  GrafPtr port = nullptr;
};
PageLog gLog;

void PrintPage(ScrollTextViewHandle, int32_t page, int32_t first, int32_t last) {
  gLog.printed.push_back({page, first, last});
}

ScrollTextPrintManager TestPrinter() {
  ScrollTextPrintManager m;
  m.PrOpenDoc = [](const ScrollTextPrintRecord*) {
    ++gLog.docsOpened;
    return gLog.port;
  };
  m.PrOpenPage = [](GrafPtr) { ++gLog.pagesOpened; };
  m.PrClosePage = [](GrafPtr) { ++gLog.pagesClosed; };
  m.PrCloseDoc = [](GrafPtr) { ++gLog.docsClosed; };
  m.PrError = [] { return gLog.error; };
  m.OSKprGetPageHieght = [](const ScrollTextPrintRecord*) { return gLog.pageHeight; };
  return m;
}

class ScrollTextPrintTest : public ScrollTextTest {
 protected:
  void SetUp() override {
    ScrollTextTest::SetUp();
    gLog = PageLog{};
    const Rect page{0, 0, 600, 400};
    page_ = NewOffscreenPort(&page, 32);
    ASSERT_NE(page_, nullptr);
    gLog.port = page_;
    V().printProc = PrintPage;
    printer_ = TestPrinter();
    SetScrollTextPrintManager(&printer_);
  }
  void TearDown() override {
    SetScrollTextPrintManager(nullptr);
    if (page_) DisposeOffscreenPort(page_);
    ScrollTextTest::TearDown();
  }
  CGrafPtr page_ = nullptr;
  ScrollTextPrintManager printer_;
};

TEST_F(ScrollTextTest, PrintingWithoutAPrinterSaysSoAndChangesNothing) {
  ScrollTextKey(w_, 12);
  const ScrollTextView before = V();
  EXPECT_EQ(ScrollTextPrint(w_, ScrollTextPrintRecord{}), kNoPrinterErr);
  EXPECT_EQ(V().topLine, before.topLine);
  EXPECT_EQ(V().ownerPort, before.ownerPort);
}

TEST_F(ScrollTextPrintTest, PagesHoldThePageHeightOverTheLineLessOne) {
  const int32_t lh = V().lineHeight;
  const int32_t perPage = gLog.pageHeight / lh - 1;
  const ScrollTextView before = V();
  ScrollTextPrintRecord rec;
  rec.copies = 2;
  ASSERT_EQ(ScrollTextPrint(w_, rec), noErr);
  const int32_t pages = kLines / perPage + 1;
  EXPECT_EQ(gLog.docsOpened, 2);
  EXPECT_EQ(gLog.docsClosed, 2);
  EXPECT_EQ(gLog.pagesOpened, 2 * pages);
  EXPECT_EQ(gLog.pagesClosed, 2 * pages);
  ASSERT_GE(gLog.printed.size(), 2u);
  // Page i holds lines (i - 1) x per page on; the pages of a copy cover the text once.
  int32_t next = 0;
  for (size_t i = 0; i < gLog.printed.size() / 2; ++i) {
    const auto& p = gLog.printed[i];
    EXPECT_EQ(p[0], int32_t(i + 1));
    EXPECT_EQ(p[1], next);
    EXPECT_EQ(p[2], std::min(kLines - 1, next + perPage - 1));
    next = p[2] + 1;
  }
  EXPECT_EQ(next, kLines);
  // The screen's view comes back whole.
  EXPECT_EQ(V().ownerPort, before.ownerPort);
  EXPECT_EQ(V().topLine, before.topLine);
  EXPECT_EQ(V().viewRect.bottom, before.viewRect.bottom);
}

TEST_F(ScrollTextPrintTest, RowsACallbackAddsOnItsFirstPageGetPagesOfTheirOwn) {
  const int32_t perPage = gLog.pageHeight / V().lineHeight - 1;
  // Three pages' worth less one line; the first page's callback adds two header rows.
  V().lineCount = 3 * perPage - 1;
  V().printProc = [](ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last) {
    if (page == 1) (**view).lineCount += 2;
    PrintPage(view, page, first, last);
  };
  ASSERT_EQ(ScrollTextPrint(w_, ScrollTextPrintRecord{}), noErr);
  ASSERT_EQ(gLog.printed.size(), 4u);
  EXPECT_EQ(gLog.printed.back()[1], 3 * perPage);
  EXPECT_EQ(gLog.printed.back()[2], 3 * perPage);  // the last of the 3 x per page + 1 rows
}

TEST_F(ScrollTextPrintTest, ARangeAfterTheLastPageOpensThePagesButPrintsNothing) {
  ScrollTextPrintRecord rec;
  rec.firstPage = 50;
  ASSERT_EQ(ScrollTextPrint(w_, rec), noErr);
  EXPECT_TRUE(gLog.printed.empty());
  EXPECT_GT(gLog.pagesOpened, 0);
  EXPECT_EQ(gLog.pagesOpened, gLog.pagesClosed);
}

TEST_F(ScrollTextPrintTest, ALineTallerThanThePageStillMovesOnLineByLine) {
  struct Case {
    int32_t pageHeight;
    int16_t vMul, vDiv;
  };
  // A page lower than one line, and a scale that shrinks the line to nothing.
  const Case cases[] = {{3, 1, 1}, {600, 1, 1000}};
  for (const Case& c : cases) {
    gLog.printed.clear();
    gLog.pageHeight = c.pageHeight;
    ScrollTextPrintRecord rec;
    rec.vMul = c.vMul;
    rec.vDiv = c.vDiv;
    rec.lastPage = 5;
    ASSERT_EQ(ScrollTextPrint(w_, rec), noErr);
    ASSERT_FALSE(gLog.printed.empty());
    // Every page moves on through the text.
    for (size_t i = 1; i < gLog.printed.size(); ++i) EXPECT_GT(gLog.printed[i][1], gLog.printed[i - 1][1]);
  }
}

TEST_F(ScrollTextPrintTest, APrintErrorSkipsTheCopyAndAnEmptyTextPrintsNoLine) {
  gLog.error = -1;
  EXPECT_NE(ScrollTextPrint(w_, ScrollTextPrintRecord{}), noErr);
  EXPECT_TRUE(gLog.printed.empty());
  EXPECT_EQ(gLog.pagesOpened, 0);
  gLog.error = noErr;
  V().lineCount = 0;
  ASSERT_EQ(ScrollTextPrint(w_, ScrollTextPrintRecord{}), noErr);
  EXPECT_EQ(gLog.pagesOpened, 1);
  EXPECT_TRUE(gLog.printed.empty());
}

// ---- The window object in the window table -----------------------------------------------------

// Bold text of the window: in the window's own font (9 points), whose bold face draws no
// heavier than its plain one, a bold line is the bold face struck twice, one pixel apart, and
// clearly heavier than the plain line; at 24 points, where the bold face is heavier, it is that
// face drawn once, as a plain DrawText in bold draws it.
TEST_F(ScrollTextTest, BoldLinesStayBoldInAFontWhoseBoldIsNoHeavier) {
  using Ink = std::set<std::pair<int, int>>;
  GrafPtr saved = GetQDPort();
  SetPort(w_);
  const char* text = "Flow #12 Op";
  const int16_t count = int16_t(std::strlen(text));
  const auto inkOf = [this](int32_t line) {
    Ink out;
    const int16_t y = ScrollTextLineY(V(), line);
    for (int16_t v = int16_t(y - 30); v < int16_t(y + 10); ++v)
      for (int16_t h = V().viewRect.left; h < V().viewRect.right; ++h)
        if (GetPixel(h, v)) out.insert({h, v - y});
    return out;
  };
  // What the port draws for the text once, at line 6's place, in its current face.
  const auto once = [&] {
    EraseRect(&V().viewRect);
    MoveTo(ScrollTextColumnX(V(), 0), ScrollTextLineY(V(), 6));
    DrawText(text, 0, count);
    return inkOf(6);
  };
  const auto throughTheWindow = [&] {
    EraseRect(&V().viewRect);
    ScrollTextDrawString(view_, text, 0, 6);
    return inkOf(6);
  };

  TextFace(0);
  const Ink plain = once();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(throughTheWindow(), plain) << "plain text is drawn once";
  TextFace(bold);
  ASSERT_TRUE(BoldDrawsNoHeavier(text, count));
  const Ink single = once();
  Ink struck = single;
  for (const auto& [h, v] : single) struck.insert({h + 1, v});
  const Ink heavy = throughTheWindow();
  EXPECT_EQ(heavy, struck);
  EXPECT_GT(heavy.size() * 2, plain.size() * 3) << "half as heavy again";

  TextSize(24);
  ASSERT_FALSE(BoldDrawsNoHeavier(text, count));
  EXPECT_EQ(throughTheWindow(), once());
  TextSize(9);

  // A port whose text goes to a procedure of its own (a printer's page) is not struck twice.
  QDProcs procs{};
  SetStdProcs(&procs);
  w_->grafProcs = &procs;
  EXPECT_TRUE(BoldDrawsNoHeavier(text, count)) << "the standard procedure draws as the port does";
  procs.textProc = [](int16_t, const void*, Point, Point) {};
  EXPECT_FALSE(BoldDrawsNoHeavier(text, count));
  w_->grafProcs = nullptr;
  TextFace(0);
  SetPort(saved);
}

TEST_F(ScrollTextTest, TheWindowObjectTakesTheSlotsEventsAndFreesTheViewWithIt) {
  constexpr int16_t kNumber = 55;
  auto* object = new CScrollTextWind(kWind, kNumber, 4, 9);
  WindowPtr w = object->GetWindow();
  ASSERT_NE(w, nullptr);
  WindowSlotRec* slot = WindowSlotOf(kNumber);
  EXPECT_EQ(slot->window, w);
  EXPECT_EQ(slot->ownerObject, object);
  EXPECT_EQ(slot->resourceId, kWind);
  EXPECT_EQ(slot->kindTag, int32_t(FourCC("WIND")));
  EXPECT_EQ(WindowObjectOf(kNumber), object);
  ScrollTextViewHandle view = object->GetView();
  ASSERT_NE(view, nullptr);
  (**view).lineCount = kLines;
  (**view).drawProc = DrawLines;
  ScrollTextLayout(w);
  SelectWindow(w);
  // Keys: Page Down moves a view; a key it does not use is left for others.
  EventRecord e{};
  EXPECT_TRUE(object->Key(char(12), e));
  EXPECT_EQ((**view).topLine, ScrollTextLinesPerView(**view));
  EXPECT_FALSE(object->Key('q', e));
  // An update draws the lines of the region that needed it.
  gDrawn.clear();
  const Rect all = w->portRect;
  InvalWindowRect(w, &all);
  BeginUpdate(w);
  object->Update();
  EndUpdate(w);
  ASSERT_FALSE(gDrawn.empty());
  EXPECT_EQ(gDrawn[0].first, (**view).topLine);
  // Closing the slot closes the window and forgets the view.
  CloseSlotWindow(kNumber);
  EXPECT_EQ(WindowSlotOf(kNumber)->window, nullptr);
  EXPECT_EQ(GetScrollTextRec(w), nullptr);
  // Without its 'WIND' no window is made and the slot stays empty.
  auto* missing = new CScrollTextWind(999, kNumber, 4, 9);
  EXPECT_EQ(missing->GetWindow(), nullptr);
  EXPECT_EQ(WindowSlotOf(kNumber)->ownerObject, nullptr);
  delete missing;
}

}  // namespace
