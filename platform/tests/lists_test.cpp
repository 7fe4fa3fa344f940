#include "platform/lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/toolbox_util.h"

namespace {

// The window's content starts at this global point, so a local point p is global p + origin.
constexpr int16_t kLeft = 100, kTop = 80;
// The list's view in the window: 5 rows of 20 pixels, one or two 100-pixel columns.
constexpr Rect kView{10, 10, 110, 210};
constexpr int16_t kRowH = 20;

struct DefCall {
  int16_t message;
  bool selected;
  Rect rect;
  int32_t cell;
  int16_t offset;
  int16_t len;
  void* list;
};
std::vector<DefCall> gCalls;

int32_t RecordingDef(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list) {
  gCalls.push_back(DefCall{message, selected, cellRect ? *cellRect : Rect{}, cell, dataOffset, dataLen, list});
  return cell;
}

class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    Rect bounds{kTop, kLeft, int16_t(kTop + 200), int16_t(kLeft + 300)};
    window_ = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    EraseRect(&window_->portRect);
    gCalls.clear();
    SetLdefProc(7, RecordingDef);
  }
  void TearDown() override {
    for (ListHandle l : lists_) LDispose(l);
    ClearQueuedMouseStates();
    SetLdefProc(0, nullptr);
    SetLdefProc(7, nullptr);
    InitWindows();
    FlushEvents(everyEvent, 0);
    zmk_windows_exit();
    QDShutdown();
  }

  ListHandle Make(int16_t columns, int16_t proc, bool vScroll = true, uint8_t selFlags = 0, bool hScroll = false) {
    const Rect data{0, 0, 0, columns};
    ListHandle l = LNew(&kView, &data, Point{kRowH, 100}, proc, window_, true, false, hScroll, vScroll);
    if (l) {
      (**l).selFlags = selFlags;
      lists_.push_back(l);
    }
    return l;
  }
  static void SetText(ListHandle l, int16_t row, int16_t col, const std::string& s) {
    LSetCell(s.data(), int16_t(s.size()), Cell{row, col}, l);
  }
  static std::string Text(ListHandle l, int16_t row, int16_t col) {
    char buf[300];
    int16_t len = sizeof buf;
    LGetCell(buf, &len, Cell{row, col}, l);
    return std::string(buf, size_t(len));
  }
  static std::vector<Cell> Selection(ListHandle l) {
    std::vector<Cell> out;
    Cell c{0, 0};
    while (LGetSelect(true, &c, l)) {
      out.push_back(c);
      if (!LNextCell(true, true, &c, l)) break;
    }
    return out;
  }
  static Point Global(int16_t v, int16_t h) { return Point{int16_t(v + kTop), int16_t(h + kLeft)}; }
  // Presses at a local point, holds it over the given points, releases at the last one.
  static void Gesture(std::vector<Point> localPath) {
    for (size_t i = 0; i < localPath.size(); ++i)
      QueueMouseState(Global(localPath[i].v, localPath[i].h), i + 1 < localPath.size());
  }
  int Dark(const Rect& r) {
    int n = 0;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        if (c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000) ++n;
      }
    return n;
  }

  WindowPtr window_ = nullptr;
  std::vector<ListHandle> lists_;
};

TEST_F(ListsTest, RowsInsertAndDeleteWithTheirCells) {
  ListHandle l = Make(2, 7);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LAddRow(2, 0, l), 0);
  SetText(l, 0, 0, "a0");
  SetText(l, 0, 1, "a1");
  SetText(l, 1, 0, "b0");
  // Past the end lands at the end; before the first row moves every cell down.
  EXPECT_EQ(LAddRow(1, 200, l), 2);
  SetText(l, 2, 1, "c1");
  EXPECT_EQ(LAddRow(1, 0, l), 0);
  EXPECT_EQ((**l).dataBounds.bottom, 4);
  EXPECT_EQ(Text(l, 0, 0), "");
  EXPECT_EQ(Text(l, 1, 0), "a0");
  EXPECT_EQ(Text(l, 1, 1), "a1");
  EXPECT_EQ(Text(l, 2, 0), "b0");
  EXPECT_EQ(Text(l, 3, 1), "c1");
  LSetSelect(true, Cell{2, 0}, l);
  LDelRow(1, 1, l);
  EXPECT_EQ(Text(l, 1, 0), "b0");
  EXPECT_EQ(Text(l, 2, 1), "c1");
  ASSERT_EQ(Selection(l).size(), 1u);
  EXPECT_EQ(Selection(l)[0].v, 1);  // the selection moved up with its row
  EXPECT_EQ(Selection(l)[0].h, 0);
  LDelRow(0, 0, l);  // every row
  EXPECT_EQ((**l).dataBounds.bottom, 0);
  EXPECT_EQ(GetHandleSize((**l).cells), 0);
  EXPECT_EQ(Text(l, 0, 0), "");
  EXPECT_EQ(LAddRow(0, 0, l), -1);
}

TEST_F(ListsTest, CellDataAndOffsetsAreLaidOutRowByRow) {
  ListHandle l = Make(2, 7);
  LAddRow(2, 0, l);
  SetText(l, 1, 0, "xyz");
  SetText(l, 0, 1, "pq");
  SetText(l, 0, 1, "p");  // shorter again: the later cells move back
  const uint16_t* w = reinterpret_cast<const uint16_t*>(*(**l).cellArray);
  ASSERT_EQ(GetHandleSize((**l).cellArray), 10);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(w[2], 1);
  EXPECT_EQ(w[3], 4);
  EXPECT_EQ(w[4], 4);
  EXPECT_EQ(std::string(*(**l).cells, 4), "pxyz");
  LSetSelect(true, Cell{1, 0}, l);
  EXPECT_EQ(w[2], 1 | kCellSelectedBit);
  // A short buffer takes what fits and says how much.
  char two[2];
  int16_t len = 2;
  LGetCell(two, &len, Cell{1, 0}, l);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(std::string(two, 2), "xy");
  len = 10;
  LGetCell(two, &len, Cell{5, 0}, l);
  EXPECT_EQ(len, 0);
}

TEST_F(ListsTest, OffsetsWrittenDirectlyNeverReadPastTheData) {
  ListHandle l = Make(1, 7);
  LAddRow(3, 0, l);
  // The toolkit's reset: 2 x count bytes, the first count of them 1, offsets 0, 1, 2.
  SetHandleSize((**l).cells, 6);
  std::memset(*(**l).cells, 0, 6);
  std::memset(*(**l).cells, 1, 3);
  uint16_t* w = reinterpret_cast<uint16_t*>(*(**l).cellArray);
  w[0] = 0;
  w[1] = 1;
  w[2] = 2;
  w[3] = 3;
  EXPECT_EQ(Text(l, 0, 0), std::string(1, '\1'));
  EXPECT_EQ(Text(l, 2, 0), std::string(1, '\1'));
  // An end offset far past the data is cut at the handle's end.
  w[3] = 0x7000;
  EXPECT_EQ(Text(l, 2, 0).size(), 4u);
  w[2] = 0x7FFF;
  EXPECT_EQ(Text(l, 2, 0), "");
  // An array shorter than the cells gives empty cells, not a read past it.
  SetHandleSize((**l).cellArray, 2);
  EXPECT_EQ(Text(l, 2, 0), "");
  SetText(l, 1, 0, "ok");  // laid out again from what could be read
  EXPECT_EQ(Text(l, 1, 0), "ok");
  EXPECT_EQ(GetHandleSize((**l).cellArray), 8);
}

TEST_F(ListsTest, CellDataBeyondFifteenBitsIsRefused) {
  ListHandle l = Make(1, 7);
  LAddRow(2, 0, l);
  SetText(l, 0, 0, "kept");
  const std::string big(0x7FFC, 'x');
  testing::internal::CaptureStderr();
  SetText(l, 1, 0, big);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("LSetCell"), std::string::npos);
  EXPECT_EQ(Text(l, 0, 0), "kept");
  EXPECT_EQ(Text(l, 1, 0), "");
  SetText(l, 1, 0, big.substr(0, 0x7FFB));  // exactly the limit with "kept"
  EXPECT_EQ(GetHandleSize((**l).cells), 0x7FFF);
}

TEST_F(ListsTest, NextCellAndSelectionSearch) {
  ListHandle l = Make(2, 7);
  LAddRow(3, 0, l);
  struct Case {
    bool h, v;
    Cell from;
    bool ok;
    Cell to;
  } cases[] = {
      {true, true, {0, 0}, true, {0, 1}},  {true, true, {0, 1}, true, {1, 0}},
      {true, true, {2, 1}, false, {2, 1}}, {true, false, {1, 1}, false, {1, 1}},
      {false, true, {1, 1}, true, {2, 1}}, {false, true, {2, 0}, false, {2, 0}},
  };
  for (const Case& c : cases) {
    Cell cell = c.from;
    EXPECT_EQ(LNextCell(c.h, c.v, &cell, l), c.ok) << c.from.v << "," << c.from.h;
    EXPECT_EQ(cell.v, c.to.v);
    EXPECT_EQ(cell.h, c.to.h);
  }
  Cell c{0, 0};
  EXPECT_FALSE(LGetSelect(true, &c, l));
  LSetSelect(true, Cell{1, 1}, l);
  LSetSelect(true, Cell{2, 0}, l);
  EXPECT_TRUE(LGetSelect(true, &c, l));
  EXPECT_EQ(c.v, 1);
  EXPECT_EQ(c.h, 1);
  c = Cell{1, 1};
  EXPECT_TRUE(LGetSelect(false, &c, l));
  c = Cell{0, 1};
  EXPECT_FALSE(LGetSelect(false, &c, l));
  c = Cell{2, 1};
  EXPECT_FALSE(LGetSelect(true, &c, l));
}

TEST_F(ListsTest, ScrollingMovesTheCellsAndFollowsTheBar) {
  ListHandle l = Make(1, 7);
  LAddRow(12, 0, l);
  ASSERT_NE((**l).vScroll, nullptr);
  EXPECT_EQ(GetControlMaximum((**l).vScroll), 7);  // 12 rows, 5 shown
  Rect r;
  LRect(&r, Cell{2, 0}, l);
  EXPECT_EQ(r.top, kView.top + 2 * kRowH);
  LScroll(0, 3, l);
  EXPECT_EQ((**l).visible.top, 3);
  EXPECT_EQ(GetControlValue((**l).vScroll), 3);
  LRect(&r, Cell{2, 0}, l);
  EXPECT_EQ(r.top, kView.top - kRowH);
  LScroll(0, 50, l);
  EXPECT_EQ((**l).visible.top, 7);
  LSetSelect(true, Cell{1, 0}, l);
  LAutoScroll(l);
  EXPECT_EQ((**l).visible.top, 1);
  LAutoScroll(l);  // shown already: stays
  EXPECT_EQ((**l).visible.top, 1);
  LDelRow(10, 2, l);  // two rows left: nothing to scroll
  EXPECT_EQ((**l).visible.top, 0);
  EXPECT_EQ(GetControlMaximum((**l).vScroll), 0);
  // The bar lies outside the view at its right, overlapping the frame by a pixel.
  const Rect bar = (**(**l).vScroll).contrlRect;
  EXPECT_EQ(bar.left, kView.right);
  EXPECT_EQ(bar.right, kView.right + 16);
  EXPECT_EQ(bar.top, kView.top - 1);
  EXPECT_EQ(bar.bottom, kView.bottom + 1);
}

TEST_F(ListsTest, ANewSizeMovesTheBarsAndChangesWhatIsShown) {
  ListHandle l = Make(2, 7, true, lOnlyOne, true);  // both bars: the corner is left free
  LAddRow(12, 0, l);
  LScroll(0, 6, l);
  ASSERT_EQ((**l).visible.top, 6);
  // Taller: eight rows show, so the last top row is 4 and the position comes back to it.
  LSize(200, 160, l);
  EXPECT_EQ((**l).rView.bottom, kView.top + 160);
  EXPECT_EQ((**l).rView.right, kView.left + 200);
  EXPECT_EQ(GetControlMaximum((**l).vScroll), 4);
  EXPECT_EQ((**l).visible.top, 4);
  EXPECT_EQ((**l).visible.bottom, 12);
  const Rect v = (**(**l).vScroll).contrlRect, h = (**(**l).hScroll).contrlRect;
  EXPECT_EQ(v.left, kView.right);
  EXPECT_EQ(v.right, kView.right + 16);
  EXPECT_EQ(v.top, kView.top - 1);
  EXPECT_EQ(v.bottom, kView.top + 160 + 1 - 15);
  EXPECT_EQ(h.top, kView.top + 160);
  EXPECT_EQ(h.bottom, kView.top + 160 + 16);
  EXPECT_EQ(h.left, kView.left - 1);
  EXPECT_EQ(h.right, kView.left + 200 + 1 - 15);
  // A click in the part of the view that is new picks the cell shown there.
  const Point row7{int16_t(kView.top + 7 * kRowH + 5), int16_t(kView.left + 5)};
  Gesture({row7});
  LClick(row7, 0, l);
  ASSERT_EQ(Selection(l).size(), 1u);
  EXPECT_EQ(Selection(l)[0].v, 11);
  // Narrower and shorter: one column and two rows show, and both bars have room to move.
  LSize(100, 40, l);
  EXPECT_EQ(GetControlMaximum((**l).vScroll), 10);
  EXPECT_EQ(GetControlMaximum((**l).hScroll), 1);
  EXPECT_EQ((**l).visible.right - (**l).visible.left, 1);
  EXPECT_EQ((**(**l).vScroll).contrlRect.bottom, kView.top + 40 + 1 - 15);
  LSize(-1, 40, l);  // refused: nothing changes
  EXPECT_EQ((**l).rView.right, kView.left + 100);
}

TEST_F(ListsTest, ClicksInTheScrollBarScroll) {
  ListHandle l = Make(1, 7);
  LAddRow(12, 0, l);
  const Rect bar = (**(**l).vScroll).contrlRect;
  const int16_t h = int16_t(bar.left + 8);
  // The down arrow held for two polls, then released in it: one step per poll.
  Gesture({{int16_t(bar.bottom - 4), h}, {int16_t(bar.bottom - 4), h}, {int16_t(bar.bottom - 4), h}});
  EXPECT_FALSE(LClick(Point{int16_t(bar.bottom - 4), h}, 0, l));
  const int16_t afterArrow = (**l).visible.top;
  EXPECT_GE(afterArrow, 1);
  EXPECT_EQ(GetControlValue((**l).vScroll), afterArrow);
  ClearQueuedMouseStates();
  // Page down at the maximum stays at the maximum.
  LScroll(0, 100, l);
  EXPECT_EQ((**l).visible.top, 7);
  Gesture({{int16_t(bar.top + 20), h}, {int16_t(bar.top + 20), h}});
  LClick(Point{int16_t(bar.top + 20), h}, 0, l);  // page up: rows move by a page less one
  EXPECT_LT((**l).visible.top, 7);
  EXPECT_EQ(Selection(l).size(), 0u);
}

TEST_F(ListsTest, OneCellSelectionFollowsTheMouseAndEmptyClicksDeselect) {
  ListHandle l = Make(1, 7, true, lOnlyOne | lNoNilHilite);
  LAddRow(3, 0, l);
  auto at = [](int16_t row) { return Point{int16_t(kView.top + row * kRowH + 5), int16_t(kView.left + 5)}; };
  LSetSelect(true, Cell{2, 0}, l);
  Gesture({at(0), at(1)});
  EXPECT_FALSE(LClick(at(0), 0, l));
  ASSERT_EQ(Selection(l).size(), 1u);
  EXPECT_EQ(Selection(l)[0].v, 1);  // released over row 1
  // Rows 3 and 4 of the view are empty: the click there deselects everything.
  Gesture({at(4)});
  EXPECT_FALSE(LClick(at(4), 0, l));
  EXPECT_TRUE(Selection(l).empty());
  // Outside the view and the bar: nothing changes.
  LSetSelect(true, Cell{0, 0}, l);
  Gesture({Point{150, 20}});
  EXPECT_FALSE(LClick(Point{150, 20}, 0, l));
  EXPECT_EQ(Selection(l).size(), 1u);
}

TEST_F(ListsTest, SecondClickOnTheSameCellIsADoubleClick) {
  ListHandle l = Make(1, 7, true, lOnlyOne);
  LAddRow(3, 0, l);
  const Point row0{int16_t(kView.top + 5), int16_t(kView.left + 5)};
  const Point row1{int16_t(kView.top + kRowH + 5), int16_t(kView.left + 5)};
  struct Step {
    Point where;
    bool isDouble;
  } steps[] = {{row0, false}, {row0, true}, {row0, false}, {row1, false}, {row0, false}, {row0, true}};
  for (const Step& s : steps) {
    Gesture({s.where});
    EXPECT_EQ(LClick(s.where, 0, l), s.isDouble) << s.where.v;
  }
  // Slower than the double-click time: two single clicks.
  SetQueuedMouseTickStep(GetDblTime() + 1);
  Gesture({row1});
  LClick(row1, 0, l);
  Gesture({row1});
  EXPECT_FALSE(LClick(row1, 0, l));
}

TEST_F(ListsTest, ManyCellSelectionsExtendAndToggle) {
  ListHandle l = Make(1, 7);
  LAddRow(5, 0, l);
  auto at = [](int16_t row) { return Point{int16_t(kView.top + row * kRowH + 5), int16_t(kView.left + 5)}; };
  Gesture({at(1), at(3)});  // a drag
  LClick(at(1), 0, l);
  EXPECT_EQ(Selection(l).size(), 3u);
  Gesture({at(0)});
  LClick(at(0), cmdKey, l);  // toggles one, keeps the others
  EXPECT_EQ(Selection(l).size(), 4u);
  Gesture({at(4)});
  LClick(at(4), shiftKey, l);  // from the last click (row 0) to row 4
  EXPECT_EQ(Selection(l).size(), 5u);
  Gesture({at(2)});
  LClick(at(2), 0, l);
  ASSERT_EQ(Selection(l).size(), 1u);
  EXPECT_EQ(Selection(l)[0].v, 2);
}

TEST_F(ListsTest, FlagsNarrowTheExtensions) {
  // Two columns of 100 pixels: (0, 1) and (1, 0) lie between (0, 0) and (1, 1) in row order only.
  auto at = [](int16_t row, int16_t col) {
    return Point{int16_t(kView.top + row * kRowH + 5), int16_t(kView.left + col * 100 + 5)};
  };
  struct Case {
    uint8_t flags;
    EventModifiers second;
    size_t selected;
  } cases[] = {
      {0, shiftKey, 4},           // the rectangle (0, 0) .. (1, 1)
      {lNoRect, shiftKey, 4},     // row order: (0, 0), (0, 1), (1, 0), (1, 1)
      {lNoExtend, shiftKey, 1},   // a plain click
      {0, cmdKey, 2},             // toggled beside the first
      {lNoDisjoint, cmdKey, 1},   // a plain click
  };
  for (const Case& c : cases) {
    ListHandle l = Make(2, 7, true, c.flags);
    LAddRow(3, 0, l);
    Gesture({at(0, 0)});
    LClick(at(0, 0), 0, l);
    Gesture({at(1, 1)});
    LClick(at(1, 1), c.second, l);
    EXPECT_EQ(Selection(l).size(), c.selected) << int(c.flags) << " " << c.second;
  }
  // Row order differs from the rectangle from (0, 1) to (1, 0).
  ListHandle rows = Make(2, 7, true, lNoRect);
  LAddRow(3, 0, rows);
  ListHandle rect = Make(2, 7, true, 0);
  LAddRow(3, 0, rect);
  for (ListHandle l : {rows, rect}) {
    Gesture({at(0, 1)});
    LClick(at(0, 1), 0, l);
    Gesture({at(2, 0)});
    LClick(at(2, 0), shiftKey, l);
  }
  EXPECT_EQ(Selection(rows).size(), 4u);  // (0, 1) (1, 0) (1, 1) (2, 0)
  EXPECT_EQ(Selection(rect).size(), 6u);  // rows 0 to 2, both columns
}

TEST_F(ListsTest, CellsAreDrawnThroughTheRegisteredDefinition) {
  ListHandle l = Make(2, 7, true, lNoNilHilite);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, lInitMsg);
  LAddRow(2, 0, l);
  gCalls.clear();
  SetText(l, 1, 1, "abc");
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, lDrawMsg);
  EXPECT_EQ(gCalls[0].cell, (1 << 16) | 1);  // row low, column high
  EXPECT_EQ(gCalls[0].len, 3);
  EXPECT_EQ(gCalls[0].list, l);
  EXPECT_EQ(gCalls[0].rect.top, kView.top + kRowH);
  EXPECT_EQ(gCalls[0].rect.left, kView.left + 100);
  gCalls.clear();
  LSetSelect(true, Cell{1, 1}, l);
  LSetSelect(true, Cell{0, 0}, l);  // empty: selected, but not highlighted
  LSetSelect(true, Cell{0, 0}, l);  // no change: no message
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, lHiliteMsg);
  EXPECT_TRUE(gCalls[0].selected);
  Cell c{0, 0};
  EXPECT_TRUE(LGetSelect(false, &c, l));
  // Drawing off: changes are silent; LDraw and LUpdate still draw.
  LSetDrawingMode(false, l);
  gCalls.clear();
  SetText(l, 0, 1, "d");
  LSetSelect(false, Cell{1, 1}, l);
  LAddRow(1, 0, l);
  EXPECT_TRUE(gCalls.empty());
  LDraw(Cell{1, 1}, l);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, lDrawMsg);
  gCalls.clear();
  RgnHandle rgn = NewRgn();
  const Rect firstRow{kView.top, kView.left, int16_t(kView.top + kRowH), kView.right};
  RectRgn(rgn, &firstRow);
  LUpdate(rgn, l);
  DisposeRgn(rgn);
  ASSERT_EQ(gCalls.size(), 2u);  // the two cells of row 0
  for (const DefCall& d : gCalls) EXPECT_EQ(d.cell & 0xFFFF, 0);
  gCalls.clear();
  ListHandle copy = l;
  LDispose(l);
  lists_.clear();
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, lCloseMsg);
  EXPECT_FALSE(IsValidListHandle(copy));
}

TEST_F(ListsTest, ListWithoutADefinitionLogsAndDrawsNothing) {
  testing::internal::CaptureStderr();
  ListHandle l = Make(1, 9, false);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(l, nullptr);
  EXPECT_NE(log.find("no list definition 9"), std::string::npos);
  LAddRow(2, 0, l);
  SetText(l, 0, 0, "WWWWWW");
  LSetSelect(true, Cell{0, 0}, l);
  EXPECT_EQ(Dark(kView), 0);
  EXPECT_EQ(Text(l, 0, 0), "WWWWWW");  // the data is kept
}

TEST_F(ListsTest, BuiltInDefinitionDrawsTextAndInvertsTheSelection) {
  ListHandle l = Make(1, 0, false);
  LAddRow(2, 0, l);
  const Rect row0{kView.top, kView.left, int16_t(kView.top + kRowH), int16_t(kView.left + 100)};
  const Rect row1{int16_t(kView.top + kRowH), kView.left, int16_t(kView.top + 2 * kRowH), int16_t(kView.left + 100)};
  SetText(l, 0, 0, "Drill");
  const int text = Dark(row0);
  EXPECT_GT(text, 10);
  EXPECT_EQ(Dark(row1), 0);
  LSetSelect(true, Cell{0, 0}, l);
  EXPECT_EQ(Dark(row0), 20 * 100 - text);  // inverted
  LSetSelect(false, Cell{0, 0}, l);
  EXPECT_EQ(Dark(row0), text);
  // A registered definition takes id 0's place.
  SetLdefProc(0, RecordingDef);
  gCalls.clear();
  LDraw(Cell{1, 0}, l);
  EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ListsTest, BadArgumentsMakeNoList) {
  const Rect data{0, 0, 0, 1};
  EXPECT_EQ(LNew(&kView, &data, Point{20, 100}, 0, nullptr, true, false, false, true), nullptr);
  const Rect negative{0, 0, -1, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(LNew(&kView, &negative, Point{20, 100}, 0, window_, true, false, false, true), nullptr);
  testing::internal::GetCapturedStderr();
  // Calls on a disposed or foreign handle do nothing.
  ListHandle l = Make(1, 7);
  LDispose(l);
  lists_.clear();
  EXPECT_EQ(LAddRow(1, 0, l), -1);
  Cell c{0, 0};
  EXPECT_FALSE(LGetSelect(true, &c, l));
  EXPECT_FALSE(LClick(Point{20, 20}, 0, l));
  // A list whose window went first loses its bars with it and is still disposed cleanly.
  ListHandle orphan = Make(1, 7);
  LAddRow(2, 0, orphan);
  DisposeWindow(window_);
  window_ = nullptr;
  gCalls.clear();
  SetText(orphan, 0, 0, "x");
  EXPECT_TRUE(gCalls.empty());
  LDispose(orphan);
  lists_.clear();
}

}  // namespace
