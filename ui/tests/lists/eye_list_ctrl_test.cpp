// The owner-drawn list: rows of typed cells, painting (against goldens), sorting and its
// comparison, cell marks, the keys of both modes, in-place editing with its checks, deleting
// rows, the row functions and the column layouts kept in "UIState.dat".
#include "ui/lists/eye_list_ctrl.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "platform/config_file.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/uistate/ui_state.h"

namespace {

namespace fs = std::filesystem;

// The time that TestClock hands to the window layer. SetUp puts it back to 1000 and ClickAt moves
// it on by 2000 before an ordinary click, so two clicks count as a double click when a test asks
// for that with soon, not because the test ran fast.
uint32_t gClock = 1000;
uint32_t TestClock() { return gClock; }

// A list that records what it is told.
class RecordingList : public CEyeListCtrl {
 public:
  // One string for each callback, in order, as what:row:column. A test clears it just before the
  // step it checks, so that calls from building the rows don't count.
  std::vector<std::string> calls;
  bool filter = false;
  void OnCellChanged(int32_t r, int32_t c, EyeListCell*) override { Note("changed", r, c); }
  // Changes the text in place and returns true to say so; false leaves the editor's text as typed.
  // The cast to uint8_t matters because toupper takes no negative values other than EOF, which a
  // plain char above 127 may give.
  bool FilterEditText(int32_t, int32_t, char* text, EyeListCell*) override {
    if (!filter) return false;
    for (char* p = text; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
    return true;
  }
  void OnItemSelected(int32_t r, int32_t c, EyeListCell*) override { Note("selected", r, c); }
  void OnCellDoubleClick(int32_t r, int32_t c, EyeListCell*) override { Note("double", r, c); }
  void OnCellClick(int32_t r, int32_t c, EyeListCell*) override { Note("click", r, c); }
  void OnCellRightClick(POINT, int32_t r, int32_t c, EyeListCell*) override { Note("right", r, c); }
  // A deletion concerns a row and has no column, so -1 stands in its place: Delete on row 0 reads
  // "delete:0:-1".
  void OnDeleteKey(int32_t r, EyeListCell*) override { Note("delete", r, -1); }

 private:
  void Note(const char* what, int32_t r, int32_t c) {
    calls.push_back(std::string(what) + ":" + std::to_string(r) + ":" + std::to_string(c));
  }
};

EyeListCell Text(const char* t, bool editable = false) {
  EyeListCell c;
  c.kind = kEyeCellText;
  c.text = t;
  c.editable = editable ? 1 : 0;
  return c;
}
// For a number the text doubles as a switch: non-empty text shows the value and empty text hides
// it. The single space is a placeholder that the printed form replaces on insertion, so Int(7)
// ends with the text "7" while Int(7, false) stays blank.
EyeListCell Int(int32_t v, bool shown = true, bool editable = false) {
  EyeListCell c;
  c.kind = kEyeCellInteger;
  c.intValue = v;
  c.text = shown ? " " : "";
  c.editable = editable ? 1 : 0;
  return c;
}
EyeListCell Real(double v, bool shown = true, bool editable = false) {
  EyeListCell c;
  c.kind = kEyeCellReal;
  c.realValue = v;
  c.text = shown ? " " : "";
  c.editable = editable ? 1 : 0;
  return c;
}
// The state says which of the two images applies, and a double click flips it. With clickMarks
// set, a click marks the cell instead of moving the focus to its row.
EyeListCell Image(int32_t on, int32_t off, int32_t state, bool clickMarks) {
  EyeListCell c;
  c.kind = kEyeCellImage;
  c.text = "";
  c.imageOn = on;
  c.imageOff = off;
  c.state = state;
  c.clickMarks = clickMarks ? 1 : 0;
  return c;
}

class EyeListTest : public ::testing::Test {
 protected:
  // The configuration folder is redirected before anything else runs, so that column layouts are
  // read from and written to this test's own folder and not the user's. mkdtemp writes the final
  // name into the template's own buffer, which is why tmpl is copied to dir_ afterwards.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-eyelist-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Unset and empty are different states of the variable, so the flag is kept beside the text.
    // The text is copied because a later setenv may invalidate the pointer getenv gave.
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMainDeviceDepth(32);
    OSWinResetForTests();
    gClock = 1000;
    OSWinSetClockForTests(&TestClock);
    SetKeyModifiers(0);
    dlg_ = CreateWindowExA(0, "KVNativeWindow", "Lists", WS_VISIBLE, 20, 40, 240, 140, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dlg_, nullptr);
  }
  void TearDown() override {
    // The list object goes before the window layer is reset; left to the fixture's own destructor,
    // it would run after the windows and QuickDraw had been shut down.
    list_.reset();
    OSWinResetForTests();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetKeyModifiers(0);
    QDShutdown();
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
    // fail a test that has otherwise passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A list over the dialog with the given columns; cell mode is chosen first.
  RecordingList& MakeList(std::vector<int> widths, bool cellMode = false, int height = 120) {
    // The control's id 1034 is repeated in the column-click test, which builds its WM_NOTIFY by
    // hand; the two must stay the same. LVS_REPORT is the list view mode that has columns and a
    // header.
    HWND h = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, 0, 0, 240, height,
                             dlg_, reinterpret_cast<HMENU>(intptr_t(1034)), nullptr, nullptr);
    // Replaces the list of an earlier call, if there is one. The new object has no window until
    // Attach, so the columns can be inserted only after that.
    list_ = std::make_unique<RecordingList>();
    list_->SetCellMode(cellMode);
    list_->Attach(h);
    for (size_t c = 0; c < widths.size(); ++c) list_->InsertColumn(int32_t(c), ("C" + std::to_string(c)).c_str(), widths[c]);
    return *list_;
  }
  // Copies the cells into an array made with new[], which the list then owns, so the caller must
  // not delete it. The final cell gets the last flag that other code uses to find the row's end.
  // Place -1 appends, and the new row's index is returned. The vector must hold at least one cell,
  // since size() - 1 would wrap round on an empty one.
  int32_t AddRow(std::vector<EyeListCell> cells) {
    auto* a = new EyeListCell[cells.size()];
    for (size_t i = 0; i < cells.size(); ++i) a[i] = cells[i];
    a[cells.size() - 1].last = 1;
    return InsertListRow(list_.get(), -1, a, int32_t(cells.size()));
  }
  HWND H() const { return list_->GetSafeHwnd(); }
  std::string Shown(int row, int col) const {
    char buf[256];
    list_->GetCellText(row, col, buf, sizeof buf);
    return buf;
  }
  // The texts of one column from the top row down.
  std::vector<std::string> Column(int col) const {
    std::vector<std::string> out;
    for (int r = 0; r < list_->RowCount(); ++r) out.push_back(Shown(r, col));
    return out;
  }
  void Focus(int row) {
    LVITEMA s{};
    // The mask names the bits the message may change and state gives their new values, so both
    // carry the same two bits; with an empty mask nothing would change.
    s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(H(), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
  }
  // Starting from -1 makes the search include row 0. The answer is -1 when no row has the focus.
  int FocusedRow() const { return int(SendMessageA(H(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)); }
  int SelectedRow() const { return int(SendMessageA(H(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  // Puts the dialog into a toolbox window, through which posted mouse and key events reach it. The
  // tests that use Press, Type or the click helpers call this first; those that send messages
  // straight to the list can do without it.
  void Host() {
    host_ = ZMKXCreateSubclassedWindow(dlg_, 0, 0);
    ASSERT_NE(host_, nullptr);
  }
  // The toolbox's input is taken and what it posted runs.
  static void Pump() {
    EventRecord e;
    // The body is empty because taking the events is what counts here. The passes that follow run
    // the messages they led to, and there are several so that work posted by one pass can run in a
    // later one.
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e)) {
    }
    for (int i = 0; i < 4; ++i) OSWinRunPass();
  }
  // The press is handled completely before the release is posted. That order matters where the
  // first key opens the editor and its release then acts on the editor's text, as in the filter
  // test.
  static void Press(uint8_t c) {
    PostEvent(keyDown, c);
    Pump();
    PostEvent(keyUp, c);
    Pump();
  }
  static void Type(const std::string& s) {
    for (char c : s) Press(uint8_t(c));
  }
  // A click at a point of the list's client area (a press soon after the last one on the same
  // window is a double click).
  void ClickAt(int x, int y, EventModifiers mods = 0, bool soon = false) {
    // Without soon the clock jumps, so this press can't pair with the one before it. With soon it
    // stands still and the press becomes the second half of a double click.
    if (!soon) gClock += 2000;
    POINT p{x, y};
    ClientToScreen(H(), &p);
    SetKeyModifiers(mods);
    // A toolbox Point holds the vertical coordinate first, hence y before x. The mouse state is
    // set before the event is posted, so that position and button already agree when the event is
    // handled.
    SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, true);
    PostEvent(mouseDown, 0);
    Pump();
    SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, false);
    PostEvent(mouseUp, 0);
    Pump();
    SetKeyModifiers(0);
  }
  // Clicks the middle of the cell. A failed assertion leaves just this helper: the test goes on
  // without the click, and its later checks may then fail as well.
  void ClickCell(int row, int col, EventModifiers mods = 0, bool soon = false) {
    RECT r;
    ASSERT_TRUE(list_->GetCellRect(row, col, &r));
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, mods, soon);
  }
  HWND EditorWindow() const { return list_->Editor().GetSafeHwnd(); }
  // Gives an empty string both for an empty editor and for none at all, so tests check
  // EditorWindow where the difference matters.
  std::string EditorText() const {
    char buf[256] = "";
    if (EditorWindow()) GetWindowTextA(EditorWindow(), buf, sizeof buf);
    return buf;
  }

  HWND dlg_ = nullptr;
  WindowPtr host_ = nullptr;
  std::unique_ptr<RecordingList> list_;
  std::string dir_, savedConfig_;
  bool hadConfig_ = false;
};

// ---- Row functions ----

TEST(ListNumberTest, TheShortestUsefulForm) {
  struct Case {
    double v;
    const char* text;
  };
  // Seven of the eight rows are what printf's %g gives with its six significant digits: 12.3456789
  // becomes 12.3457 and 1234567.5 becomes 1.23457e+06. The exception is 123456.123456, which keeps
  // its six decimals where %g would stop at 123456.
  for (const Case& c : {Case{0.25, "0.25"}, Case{1.5, "1.5"}, Case{-2.0, "-2"}, Case{123456.0, "123456"},
                        Case{123456.123456, "123456.123456"}, Case{1234567.5, "1.23457e+06"}, Case{12.3456789, "12.3457"},
                        Case{0.000001234, "1.234e-06"}}) {
    char buf[64];
    EXPECT_STREQ(FormatListNumber(c.v, buf), c.text) << c.v;
    EXPECT_STREQ(FormatCellReal(c.v, buf), c.text);
  }
}

TEST_F(EyeListTest, RowsShowTheirCellsByKindAndTheListOwnsTheArrays) {
  MakeList({40, 40, 40, 40, 40});
  EyeListCell choice;
  choice.kind = kEyeCellChoice;
  choice.intValue = 1;
  choice.choices = {"Mill", "Lathe"};
  // Index 5 lies beyond the two names, and such a cell must show as empty rather than read past
  // the end of its choices.
  EyeListCell outOfRange = choice;
  outOfRange.intValue = 5;
  ASSERT_EQ(AddRow({Text("Part"), Int(7), Real(2.5), choice, Image(0, 1, 0, false)}), 0);
  ASSERT_EQ(AddRow({Text(""), Int(7, false), Real(2.5, false), outOfRange, Text("x")}), 1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Part", ""}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"7", ""}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"2.5", ""}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"Lathe", ""}));
  EXPECT_EQ(Column(4), (std::vector<std::string>{"", "x"}));
  // The printed forms became the cells' texts; the array is the item's data.
  EyeListCell* row0 = GetListRowData(H(), 0);
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(GetRowCells(H(), 0), row0);
  EXPECT_EQ(row0[1].text, "7");
  EXPECT_EQ(row0[2].text, "2.5");
  EXPECT_EQ(GetListRowData(H(), 2), nullptr);
  // A missing array is refused with -1 and leaves no row behind: the next row appended still gets
  // index 2.
  EXPECT_EQ(InsertRowCells(list_.get(), 0, nullptr, 3), -1);
  // Inserted at a place.
  EXPECT_EQ(AddRow({Text("z")}), 2);
  // The array passes to the list on insertion, so the test doesn't delete it.
  auto* top = new EyeListCell[1]{Text("top")};
  EXPECT_EQ(InsertListRow(list_.get(), 0, top, 1), 0);
  EXPECT_EQ(Shown(0, 0), "top");
}

// ---- Sorting ----

TEST_F(EyeListTest, ColumnClicksSortEmptyAndCaptionRowsLastAndAgainReverses) {
  MakeList({50, 40, 40, 40});
  // Name (key column), integer, real, text.
  auto name = [](const char* n) {
    // The name carries the keyColumn flag, which makes it the tie-breaker when two rows are equal
    // in the sorted column.
    EyeListCell c = Text(n);
    c.keyColumn = 1;
    return c;
  };
  EyeListCell caption = Text("Caption");
  caption.caption = 1;
  AddRow({name("b"), Int(2), Real(1.5), Text("x")});
  AddRow({caption, Int(0), Real(0), Text("")});
  AddRow({name("a"), Int(2), Real(-3), Text("")});
  AddRow({name("d"), Int(0, false), Real(0, false), Text("y")});
  AddRow({name("c"), Int(-1), Real(10), Text("x")});
  struct Case {
    int column;
    int clicks;  // on that column in a row
    std::vector<std::string> names;
  };
  // Column 2 as an example: a has -3, b 1.5 and c 10, so one click gives a, b, c and a second
  // gives c, b, a. Row d holds 0 but hides it, so it counts as empty and stays below them both
  // times instead of landing between a and b. The caption row ends up last in each case.
  const std::vector<Case> cases = {
      // Equal integers (a, b) go by the key column; the empty one last both ways.
      {1, 1, {"c", "a", "b", "d", "Caption"}},
      // The key column keeps its own (ascending) order in both directions.
      {1, 2, {"a", "b", "c", "d", "Caption"}},
      {2, 1, {"a", "b", "c", "d", "Caption"}},
      {2, 2, {"c", "b", "a", "d", "Caption"}},
      // Empty texts last ascending, first descending; equal ones by the key column.
      {3, 1, {"b", "c", "d", "a", "Caption"}},
      {3, 2, {"a", "d", "b", "c", "Caption"}},
      {0, 1, {"a", "b", "c", "d", "Caption"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " clicks " + std::to_string(c.clicks));
    // A click on another column first, so that each case starts ascending on its column.
    const int other = c.column == 0 ? 1 : 0;
    uint8_t flags[4] = {};
    list_->SetSortState(other, flags, 4);
    for (int i = 0; i < c.clicks; ++i) {
      NMLISTVIEW nm{};
      // A list view reports a header click to its parent, so the message goes to the dialog, and
      // the list must pick it up from there. This covers the same route as a real click, which
      // calling SortByColumn directly would skip.
      nm.hdr = NMHDR{H(), 1034, LVN_COLUMNCLICK};
      nm.iSubItem = c.column;
      SendMessageA(dlg_, WM_NOTIFY, 1034, reinterpret_cast<LPARAM>(&nm));
    }
    EXPECT_EQ(Column(0), c.names);
    EXPECT_EQ(list_->SortedColumn(), c.column);
    EXPECT_EQ(list_->Descending(c.column), c.clicks == 2);
  }
}

TEST_F(EyeListTest, TheHeaderShowsOurArrowOnTheSortedColumnOnly) {
  MakeList({50, 40});
  AddRow({Text("a"), Int(1)});
  HWND header = ListView_GetHeader(H());
  // Reads the flags and the bitmap handle together, since a column that is no longer sorted must
  // lose both; a handle left behind would still refer to the old arrow.
  auto format = [&](int col) {
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    SendMessageA(header, HDM_GETITEMA, WPARAM(col), reinterpret_cast<LPARAM>(&item));
    return std::make_pair(item.fmt & (HDF_BITMAP | HDF_BITMAP_ON_RIGHT), item.hbm != nullptr);
  };
  list_->SortByColumn(0);
  EXPECT_EQ(format(0), std::make_pair(int(HDF_BITMAP | HDF_BITMAP_ON_RIGHT), true));
  list_->SortByColumn(1);
  EXPECT_EQ(format(0), std::make_pair(0, false));
  EXPECT_EQ(format(1), std::make_pair(int(HDF_BITMAP | HDF_BITMAP_ON_RIGHT), true));
  // The arrow: face colour round a triangle whose point is up for ascending.
  HBITMAP up = MakeSortArrowBitmap(false), down = MakeSortArrowBitmap(true);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->width, 12);
  // A COLORREF keeps red in its lowest byte, while the bitmap's pixels have it in the highest of
  // three, so the bytes are swapped before the two are compared.
  auto face = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
  const uint32_t bg = face(GetSysColor(COLOR_BTNFACE));
  auto lit = [&](HBITMAP b, int y) {
    int n = 0;
    for (int x = 0; x < 12; ++x) n += OSWinBitmapPixel(b, x, y) != bg;
    return n;
  };
  EXPECT_EQ(lit(up, 0), 0);
  EXPECT_LT(lit(up, 3), lit(up, 8));      // narrow at the top
  EXPECT_GT(lit(down, 3), lit(down, 8));  // wide at the top
  DeleteObject(up);
  DeleteObject(down);
}

TEST(EyeListCompareTest, TheComparisonIsConsistentOverRandomRows) {
  // A fixed seed gives the same rows on each run, so a failing pair of indices can be looked up
  // again.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  std::vector<std::vector<EyeListCell>> rows;
  for (int i = 0; i < 60; ++i) {
    std::vector<EyeListCell> r;
    const char* texts[] = {"", "a", "b", "ab"};
    r.push_back(Text(texts[pick(4)]));
    // About one number in four is hidden, so that the rules for empty cells meet those for equal
    // values often enough among 60 rows.
    r.push_back(Int(pick(3), pick(4) != 0));
    r.push_back(Real(pick(3) * 0.5, pick(4) != 0));
    r.push_back(Image(0, 1, pick(2), false));
    r.push_back(Text(texts[pick(4)]));
    r[0].caption = pick(10) == 0;
    if (pick(2)) r[4].keyColumn = 1;
    r.back().last = 1;
    rows.push_back(r);
  }
  // Two such rows, so that one without cells is compared with another of its kind as well as with
  // filled ones.
  rows.emplace_back();  // a row without cells
  rows.emplace_back();
  // The sign gives the direction and the size the column, counted from 1 because a column 0 could
  // carry no sign. The five sizes cover the five cells of a row.
  for (int sortValue : {-1, 1, -2, 2, -3, 3, -4, 4, -5, 5}) {
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = 0; j < rows.size(); ++j) {
        const int ab = CompareRows(rows[i].data(), int32_t(rows[i].size()), rows[j].data(), int32_t(rows[j].size()), sortValue);
        const int ba = CompareRows(rows[j].data(), int32_t(rows[j].size()), rows[i].data(), int32_t(rows[i].size()), sortValue);
        // Swapping the rows must swap the answer's sign. If both orders claimed to come first, the
        // sorted result would depend on where the rows stood before.
        ASSERT_EQ(ab, -ba) << "rows " << i << " and " << j << ", sort value " << sortValue;
        if (i == j) ASSERT_EQ(ab, 0);
      }
  }
  // Two empty texts with no key column are equal either way round.
  const EyeListCell a = Text(""), b = Text("");
  EXPECT_EQ(CompareCells(true, &a, &b, nullptr, nullptr), 0);
  EXPECT_EQ(CompareCells(false, &a, &b, nullptr, nullptr), 0);
}

// ---- Marks ----

TEST_F(EyeListTest, CellMarksInTheirThreeModes) {
  MakeList({30, 30, 30});
  for (int r = 0; r < 4; ++r) AddRow({Image(0, 1, 0, true), Image(0, 1, 0, true), Text("end")});
  auto marks = [&](int col) {
    std::string s;
    for (int r = 0; r < 4; ++r) s += list_->RowCells(r)[col].marked ? '1' : '0';
    return s;
  };
  // Plain: the one cell, the others of its column unmarked.
  list_->SelectCells(1, 0, true, 0);
  list_->SelectCells(2, 0, true, 0);
  EXPECT_EQ(marks(0), "0010");
  // The anchor is the row of the last plain selection in that column. The shift step below
  // measures from it: anchor 2 and target 0 give rows 0 to 2.
  EXPECT_EQ(list_->Anchors()[0], 2);
  // Shift: every row from the anchor on, all cells before the last-flagged one.
  list_->SelectCells(0, 0, true, 2);
  EXPECT_EQ(marks(0), "1110");
  EXPECT_EQ(marks(1), "1110");
  EXPECT_EQ(marks(2), "0000");  // the last-flagged cell is never marked
  // Ctrl: the row's cells flip.
  list_->SelectCells(1, 0, true, 1);
  // Row 1 was marked in both columns by the shift step, so flipping turns 1110 into 1010 in each.
  // Rows 0 and 2 keep their marks.
  EXPECT_EQ(marks(0), "1010");
  EXPECT_EQ(marks(1), "1010");
  // Everything cleared, anchors gone; each visited cell was reported.
  list_->calls.clear();
  list_->SelectCells(-1, -1, false, 0);
  EXPECT_EQ(marks(0), "0000");
  EXPECT_EQ(marks(1), "0000");
  EXPECT_EQ(list_->Anchors()[0], -1);
  // Four rows with two cells each before the last-flagged one make 8; visiting the text cells too
  // would make 12.
  EXPECT_EQ(list_->calls.size(), 8u);
  // A shift click without an anchor is a plain one.
  list_->SelectCells(3, 1, true, 2);
  EXPECT_EQ(marks(1), "0001");
  EXPECT_EQ(marks(0), "0000");
}

TEST_F(EyeListTest, ClicksOnClickMarkedImagesMarkWithoutMovingTheFocus) {
  MakeList({30, 60});
  for (int r = 0; r < 3; ++r) AddRow({Image(0, 1, 0, true), Text("t")});
  Host();
  Focus(0);
  ClickCell(2, 0);
  EXPECT_EQ(FocusedRow(), 0);
  EXPECT_TRUE(list_->RowCells(2)[0].marked);
  ClickCell(1, 0, controlKey);
  EXPECT_TRUE(list_->RowCells(1)[0].marked);
  EXPECT_TRUE(list_->RowCells(2)[0].marked);
  EXPECT_EQ(list_->calls.back(), "click:1:0");
  // Outside every cell: every mark goes.
  ClickAt(200, 100);
  // The click was at x 200 while the columns end at 30 + 60 = 90, so it lay inside the list but on
  // no cell.
  EXPECT_FALSE(list_->RowCells(1)[0].marked);
  EXPECT_FALSE(list_->RowCells(2)[0].marked);
  // A text cell: the ordinary path moves the focus and selects.
  ClickCell(2, 1);
  EXPECT_EQ(FocusedRow(), 2);
  // The selection is reported with column 0 although the click fell in column 1.
  EXPECT_NE(std::find(list_->calls.begin(), list_->calls.end(), "selected:2:0"), list_->calls.end());
}

TEST_F(EyeListTest, DoubleClicksToggleAnImageOfAnUnfocusedRowAndItsMarkedFellows) {
  MakeList({30, 60});
  for (int r = 0; r < 3; ++r) AddRow({Image(0, 1, 0, true), Text("t")});
  EyeListCell framed = Text("F");
  framed.framed = 1;
  AddRow({Image(0, 1, 0, false), framed});
  Host();
  Focus(3);
  // The plain mode marks row 0 and the Ctrl mode adds row 1. Row 2 stays unmarked, to show that
  // the double click toggles the marked rows and not the whole column. The focus is on row 3, so
  // none of the three is the focused row.
  list_->SelectCells(0, 0, true, 0);
  list_->SelectCells(1, 0, true, 1);
  list_->calls.clear();
  ClickCell(0, 0);
  ClickCell(0, 0, 0, true);
  EXPECT_EQ(list_->RowCells(0)[0].state, 1);
  EXPECT_EQ(list_->RowCells(1)[0].state, 1);  // marked with it
  EXPECT_EQ(list_->RowCells(2)[0].state, 0);
  EXPECT_NE(std::find(list_->calls.begin(), list_->calls.end(), "double:1:0"), list_->calls.end());
  // A framed cell takes neither clicks nor double clicks.
  list_->calls.clear();
  ClickCell(3, 1);
  ClickCell(3, 1, 0, true);
  EXPECT_TRUE(list_->calls.empty());
}

// ---- Keys ----

TEST_F(EyeListTest, CellModeKeysMoveTheCurrentCellWithinTheColumns) {
  MakeList({30, 40, 40, 40}, true);
  for (int r = 0; r < 2; ++r) AddRow({Int(r), Text("a", true), Text("b", true), Text("c", true)});
  Host();
  list_->SelectCell(0, 2);
  SetFocus(H());
  struct Step {
    WPARAM key;
    int column;
  };
  // Left stops at column 1; Tab (through the message loop, as Right) at the last column.
  for (const Step& s : {Step{VK_LEFT, 1}, Step{VK_LEFT, 1}, Step{VK_TAB, 2}, Step{VK_TAB, 3}, Step{VK_TAB, 3},
                        Step{VK_RETURN, 3}}) {
    // Tab and Return have to pass through the message loop, which turns them into moves, so they
    // are posted as real key presses. Starting in column 2, the steps give 1, 1, 2, 3, 3, and
    // Return leaves it at 3.
    if (s.key == VK_TAB || s.key == VK_RETURN)
      Press(uint8_t(s.key));
    else
      SendMessageA(H(), WM_KEYDOWN, s.key, 0);
    EXPECT_EQ(list_->CurrentColumn(), s.column) << s.key;
  }
  EXPECT_EQ(list_->CurrentCellColumn(), 3);
  // Down moves the current cell a row with its column.
  SendMessageA(H(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(list_->CurrentCellRow(), 1);
  // Typing a letter on a cell edits it with the letter.
  Press('q');
  ASSERT_NE(EditorWindow(), nullptr);
  // The letter both opens the editor and becomes its text, replacing the cell's "c" instead of
  // being added to it.
  EXPECT_EQ(EditorText(), "q");
  Press('\r');
  EXPECT_EQ(EditorWindow(), nullptr);
  EXPECT_EQ(Shown(1, 3), "q");
}

TEST_F(EyeListTest, RowModeKeys) {
  MakeList({30, 60});
  AddRow({Int(1), Text("one", true)});
  AddRow({Int(2), Text("two")});
  Host();
  Focus(1);
  SetFocus(H());
  SendMessageA(H(), WM_KEYDOWN, VK_RIGHT, 0);
  // The first Right arrives at column 0, so at the start no column is current.
  EXPECT_EQ(list_->CurrentColumn(), 0);
  SendMessageA(H(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(list_->CurrentColumn(), 1);
  SendMessageA(H(), WM_KEYDOWN, VK_LEFT, 0);
  SendMessageA(H(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(list_->CurrentColumn(), 0);  // row mode: down to column 0
  SendMessageA(H(), WM_KEYDOWN, VK_RIGHT, 0);
  // F2 on a cell that is not editable does nothing; on an editable one it edits.
  SendMessageA(H(), WM_KEYDOWN, VK_F2, 0);
  EXPECT_EQ(EditorWindow(), nullptr);
  // Up with a modifier is taken (no keyboard multi-selection); plain Up moves.
  SetKeyModifiers(shiftKey);
  SendMessageA(H(), WM_KEYDOWN, VK_UP, 0);
  SetKeyModifiers(0);
  EXPECT_EQ(FocusedRow(), 1);
  SendMessageA(H(), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(FocusedRow(), 0);
  // Up kept column 1 as the current one, so F2 now meets the editable "one" of row 0, where before
  // it met the fixed "two" of row 1.
  SendMessageA(H(), WM_KEYDOWN, VK_F2, 0);
  ASSERT_NE(EditorWindow(), nullptr);
  EXPECT_EQ(EditorText(), "one");
  Press(0x1B);
  EXPECT_EQ(EditorWindow(), nullptr);
  list_->calls.clear();
  SendMessageA(H(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(list_->calls, (std::vector<std::string>{"delete:0:-1"}));
}

// ---- Editing ----

TEST_F(EyeListTest, NumericTextIsCheckedKeystrokeByKeystroke) {
  MakeList({30, 80, 80});
  struct Case {
    int column;  // 1 integer, 2 real
    std::string keys;
    std::string during;  // the editor's text after the keys
    std::string shown;   // the cell after Enter
  };
  // The cases run one after another on the same two cells, so each starts from the value the last
  // one left. Eleven nines are cut to nine digits, which still fit in 32 bits. In "1e5" the e is
  // refused because "1e" is no number yet, and the 5 then lands behind the 1 to give 15. A lone
  // minus or an empty text is stored as 0.
  const std::vector<Case> cases = {
      {1, "12a", "12", "12"},     {1, "-", "-", "0"},        {1, "-5x", "-5", "-5"},  {1, "\b", "", "0"},
      {1, "99999999999", "999999999", "999999999"},          {2, "1.5x", "1.5", "1.5"},
      {2, "-2.25", "-2.25", "-2.25"},                        {2, "1e5", "15", "15"},
  };
  AddRow({Text("r"), Int(7, true, true), Real(3.5, true, true)});
  Host();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The editor opens with the old text selected: the first key replaces it, and in the backspace
    // case a single key empties it.
    list_->BeginEdit(0, c.column);
    ASSERT_NE(EditorWindow(), nullptr);
    Type(c.keys);
    EXPECT_EQ(EditorText(), c.during);
    Press('\r');
    EXPECT_EQ(EditorWindow(), nullptr);
    EXPECT_EQ(Shown(0, c.column), c.shown);
  }
  EXPECT_EQ(list_->RowCells(0)[1].intValue, 999999999);
  EXPECT_EQ(list_->RowCells(0)[2].realValue, 15.0);
  // A pasted real that overflows is refused whole.
  list_->BeginEdit(0, 2);
  SendMessageA(EditorWindow(), EM_SETSEL, 0, -1);
  SendMessageA(EditorWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("1e999"));
  EXPECT_EQ(EditorText(), "15");
  // No new EM_SETSEL is needed, because the refused paste left the old text selected; otherwise
  // the result would hold the 15 as well. Pasted whole, "1e9" is a valid number, though its e
  // could not be typed.
  SendMessageA(EditorWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("1e9"));
  EXPECT_EQ(EditorText(), "1e9");
  Press(0x1B);  // Escape: the cell stays
  EXPECT_EQ(Shown(0, 2), "15");
  EXPECT_EQ(list_->RowCells(0)[2].realValue, 15.0);
}

TEST_F(EyeListTest, ASecondClickEditsAndAClickOutsideCommits) {
  MakeList({60, 80});
  AddRow({Text("a", true), Text("x")});
  AddRow({Text("b", true), Text("y")});
  Host();
  list_->calls.clear();
  ClickCell(1, 0);  // the first click only moves the focus
  EXPECT_EQ(FocusedRow(), 1);
  EXPECT_EQ(EditorWindow(), nullptr);
  // The clock has moved on by 2000 since the first click, so this is a second single click on the
  // focused row and not a double click.
  ClickCell(1, 0);
  ASSERT_NE(EditorWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(EditorWindow()));
  EXPECT_EQ(GetDlgCtrlID(EditorWindow()), CEyeListCtrl::kEditorId);
  // The editor lies over the cell.
  RECT cell, ed;
  list_->GetCellRect(1, 0, &cell);
  GetWindowRect(EditorWindow(), &ed);
  // The editor's rectangle comes in screen coordinates and the cell's in the list's own, so one
  // must be converted before they can be compared.
  CEyeListCtrl::ScreenToClientRect(H(), &ed);
  EXPECT_EQ(ed.left, cell.left + 4);
  EXPECT_EQ(ed.top, cell.top);
  // The dialog had no item 2: a hidden, disabled stand-in is there while editing.
  HWND stand = GetDlgItem(dlg_, IDCANCEL);
  ASSERT_NE(stand, nullptr);
  EXPECT_FALSE(IsWindowEnabled(stand));
  Type("new");
  ClickCell(0, 1);  // outside the editor
  EXPECT_EQ(EditorWindow(), nullptr);
  EXPECT_EQ(GetDlgItem(dlg_, IDCANCEL), nullptr);
  EXPECT_EQ(Shown(1, 0), "new");
  EXPECT_EQ(list_->RowCells(1)[0].text, "new");
  EXPECT_NE(std::find(list_->calls.begin(), list_->calls.end(), "changed:1:0"), list_->calls.end());
}

TEST_F(EyeListTest, AChoiceCellEditsInADropDownListOnItsEntry) {
  MakeList({60, 80});
  EyeListCell choice;
  choice.kind = kEyeCellChoice;
  choice.editable = 1;
  choice.choices = {"Mill", "Lathe", "Wire"};
  choice.intValue = 1;
  AddRow({Text("a"), choice});
  Host();
  list_->BeginEdit(0, 1);
  HWND e = EditorWindow();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(list_->Editor().GetKind(), CEyeInPlaceControl::kDropDown);
  // The cell's number is an index into its choices, so 1 opens the list on "Lathe".
  EXPECT_EQ(SendMessageA(e, CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(SendMessageA(e, CB_GETDROPPEDSTATE, 0, 0));
  RECT r;
  GetClientRect(e, &r);
  EXPECT_GE(r.bottom, kComboBoxHeight + 3 * kComboEntryHeight);  // room for the open list
  // A click on the third entry chooses it; the list closes and the choice is committed.
  POINT p{10, kComboBoxHeight + 2 * kComboEntryHeight + 3};
  // Below the closed box come the entries: two whole ones are skipped and 3 more lands inside the
  // third. The point is converted because the mouse state is given in screen coordinates.
  ClientToScreen(e, &p);
  SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, true);
  PostEvent(mouseDown, 0);
  Pump();
  SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, false);
  PostEvent(mouseUp, 0);
  Pump();
  EXPECT_EQ(EditorWindow(), nullptr);
  EXPECT_EQ(list_->RowCells(0)[1].intValue, 2);
  EXPECT_EQ(Shown(0, 1), "Wire");
}

TEST_F(EyeListTest, CellModeFiltersTheEditorsTextOnKeyRelease) {
  MakeList({30, 80}, true);
  AddRow({Int(1), Text("", true)});
  Host();
  list_->filter = true;
  list_->SelectCell(0, 1);
  SetFocus(H());
  // Pressing the key opens the editor with "a"; the filter turns it into "A" on the release, and
  // Press has sent both by the time the text is read.
  Press('a');
  ASSERT_NE(EditorWindow(), nullptr);
  EXPECT_EQ(EditorText(), "A");
}

// ---- Rows ----

TEST_F(EyeListTest, DeletingARowSelectsTheRowNowThereOrTheNewLast) {
  MakeList({60});
  for (const char* t : {"a", "b", "c"}) AddRow({Text(t)});
  list_->DeleteRow(2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(FocusedRow(), 1);
  // Of the two rows left, "b" moves up into place 0 and is selected there, whereas the deletion
  // before had removed the last row and so selected the new last one.
  list_->DeleteRow(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"b"}));
  EXPECT_EQ(SelectedRow(), 0);
  list_->DeleteRow(0);
  EXPECT_EQ(list_->RowCount(), 0);
  EXPECT_EQ(SelectedRow(), -1);
}

TEST_F(EyeListTest, ACaptionRowIsNeverSelectedTheRowAboveIs) {
  MakeList({60});
  EyeListCell caption = Text("Group");
  caption.caption = 1;
  AddRow({Text("a")});
  AddRow({caption});
  // The state is asked for on the caption's own row, and both the selection and the focus must end
  // up on row 0.
  Focus(1);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(FocusedRow(), 0);
}

// ---- Painting ----

TEST_F(EyeListTest, RowAndCellModePaintingMatchTheirGoldens) {
  for (bool cellMode : {false, true}) {
    SCOPED_TRACE(cellMode ? "cell mode" : "row mode");
    list_.reset();
    OSWinResetForTests();
    OSWinSetClockForTests(&TestClock);
    InitWindows();
    // The reset dropped the window that SetUp made, so each pass builds its own. Its size, the
    // column widths and the rows below all show in the stored pictures, so changing one of them
    // means making the goldens anew.
    dlg_ = CreateWindowExA(0, "KVNativeWindow", "Lists", WS_VISIBLE, 20, 40, 200, 100, nullptr, nullptr, nullptr, nullptr);
    RecordingList& list = MakeList({40, 70, 30, 50}, cellMode, 100);
    // Four 16 x 16 images: red, green, blue, yellow, on magenta.
    HBITMAP strip = CreateBitmap(64, 16, 1, 32, nullptr);
    const uint32_t colours[] = {0xD02020, 0x20A020, 0x2040D0, 0xE0C000};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x)
        strip->px[size_t(y) * 64 + size_t(x)] = (x % 16 < 3 || x % 16 > 12 || y < 3 || y > 12) ? 0xFF00FF : colours[x / 16];
    HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 4, 4);
    // Magenta marks the transparent pixels. Its red and blue are equal, so it is the same number
    // in a COLORREF as in the strip's pixels, despite their different byte order.
    ImageList_AddMasked(images, strip, RGB(255, 0, 255));
    list.SetImageList(images);
    EyeListCell framed = Text("Go");
    framed.framed = 1;
    EyeListCell marked = Image(1, 0, 0, true);
    marked.marked = 1;
    EyeListCell caption = Text("Fixtures");
    caption.caption = 1;
    AddRow({Image(1, 0, 1, true), Text("Base plate"), Int(3), Real(1.25)});
    AddRow({marked, Text("Vice jaw with a long name"), framed, Real(12.5)});
    AddRow({caption, Text(""), Text(""), Text("")});
    AddRow({Image(1, 0, 0, true), Text("Clamp"), Int(12, false), Real(0.5)});
    Focus(1);
    if (cellMode) list.SelectCell(1, 1);
    Host();
    // Everything that affects the picture is set before this point; the single pass that follows
    // does the painting.
    InvalidateRect(dlg_, nullptr, TRUE);
    OSWinRunPass();
    EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(host_)),
                                         cellMode ? "eye_list_cell_mode.png" : "eye_list_row_mode.png", kvimage::Tolerance{8, 0.002}),
              "");
    // The painter noted which image cells were in the focused row.
    EXPECT_TRUE(list.RowCells(1)[0].focusedAtPaint);
    EXPECT_FALSE(list.RowCells(0)[0].focusedAtPaint);
    // The list goes first because it still refers to the image list destroyed on the next line.
    list_.reset();
    ImageList_Destroy(images);
    DeleteObject(strip);
  }
}

// ---- Column layouts ----

class ColumnDefsTest : public EyeListTest {
 protected:
  // Returns the stored bytes, or an empty vector if there is no such record. The buffer is larger
  // than a layout's 84 bytes, so a record that had grown would show in its size instead of being
  // cut to fit.
  std::vector<uint8_t> Record(const char* name) {
    ConfigFileRef f = nullptr;
    EXPECT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
    std::vector<uint8_t> b(200);
    int32_t size = int32_t(b.size());
    if (qv_GetConfigFileRecord(f, name, &size, b.data()) != 0) size = 0;
    qv_CloseConfigFile(f, 0);
    b.resize(size_t(size));
    return b;
  }
  void Put(const char* name, const std::vector<uint8_t>& b) {
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
    ASSERT_EQ(qv_PutConfigFileRecord(f, name, int32_t(b.size()), b.data()), 0);
    ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
  }
  // Builds the bytes lowest first whatever the machine's own order is. The cast to unsigned keeps
  // the shift well defined for negative values: -1 becomes four bytes of 0xFF.
  static std::vector<uint8_t> LE(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> b;
    for (int32_t v : values)
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return b;
  }
};

TEST_F(ColumnDefsTest, TheRecordByteForByteAndItsRoundTrip) {
  int32_t widths[3] = {40, 20, -1}, order[3] = {2, 0, 1}, sorted = 1;
  uint8_t flags[3] = {0, 1, 0};
  ASSERT_TRUE(SyncColDefs(3, widths, order, flags, &sorted, "CTestListDlg", true));
  // The layout is a version, eight widths, eight order places, the column count and the sorted
  // column, all 4 bytes wide, then eight flags of one byte: 19 * 4 + 8 = 84 bytes. Widths start at
  // byte 4, the order at 36, the count at 68, the sorted column at 72 and the flags at 76. Unused
  // places hold 0.
  std::vector<uint8_t> expected = LE({2, 40, 20, -1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 3, 1});
  expected.insert(expected.end(), {0, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Record("CTestListDlg::coldefs"), expected);
  // The arrays start as 7, a value the record doesn't contain, so any entry that was not read back
  // would show.
  int32_t w[3] = {7, 7, 7}, o[3] = {7, 7, 7}, s = 7;
  uint8_t f[3] = {7, 7, 7};
  ASSERT_TRUE(SyncListColumnDefs(3, w, o, f, &s, "CTestListDlg", false));
  EXPECT_EQ(std::vector<int32_t>(w, w + 3), (std::vector<int32_t>{40, 20, -1}));
  EXPECT_EQ(std::vector<int32_t>(o, o + 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(s, 1);
  // A list with more columns than were stored keeps its own values for the rest.
  int32_t w4[4] = {1, 1, 1, 99};
  // A null array means the caller doesn't want that part. Three columns were stored, so the fourth
  // width keeps its 99.
  ASSERT_TRUE(SyncListColumnDefs(4, w4, nullptr, nullptr, nullptr, "CTestListDlg", false));
  EXPECT_EQ(w4[3], 99);
  EXPECT_EQ(w4[2], -1);
}

TEST_F(ColumnDefsTest, RecordsOfOtherVersionsSizesAndCountsLeaveTheValues) {
  // A valid record of 84 bytes, from which each case departs in one respect, so a refusal can have
  // no other cause.
  std::vector<uint8_t> good = LE({2, 40, 20, -1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 3, 1});
  good.insert(good.end(), 8, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto v1 = good;
  v1[0] = 1;
  cases.push_back({"version 1", v1});
  auto nine = good;
  // Byte 68 is the lowest byte of the column count. Nine is one more than the record has room for.
  nine[68] = 9;
  cases.push_back({"nine columns", nine});
  auto negative = good;
  negative[68] = negative[69] = negative[70] = negative[71] = 0xFF;
  cases.push_back({"minus one column", negative});
  auto shortOne = good;
  shortOne.pop_back();
  cases.push_back({"83 bytes", shortOne});
  auto longOne = good;
  longOne.push_back(0);
  cases.push_back({"85 bytes", longOne});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("CBad::coldefs", c.bytes);
    int32_t w[3] = {5, 6, 7}, s = 4;
    // A refused record must leave the caller's widths and sorted column as they were, since they
    // hold the defaults the list goes on to use.
    EXPECT_FALSE(SyncListColumnDefs(3, w, nullptr, nullptr, &s, "CBad", false));
    EXPECT_EQ(std::vector<int32_t>(w, w + 3), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(s, 4);
  }
  // A list of ten columns stores its first eight.
  int32_t widths[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, sorted = -1;
  uint8_t flags[10] = {};
  ASSERT_TRUE(SyncListColumnDefs(10, widths, order, flags, &sorted, "CWide", true));
  const std::vector<uint8_t> wide = Record("CWide::coldefs");
  ASSERT_EQ(wide.size(), 84u);
  EXPECT_EQ(wide[68], 8);
  // The eighth width starts at byte 4 + 4 * 7 = 32. The order follows directly at 36, so a ninth
  // width would have overwritten it.
  EXPECT_EQ(wide[4 + 4 * 7], 8);
}

TEST_F(ColumnDefsTest, AnotherProgramsFileIsNeitherReadNorOverwritten) {
  // The test's configuration folder starts empty, and opening a stream creates no folders. The
  // block below closes the stream, so the bytes are in the file before the layout code looks at
  // it.
  fs::create_directories(fs::path(UiStateFilePath()).parent_path());
  {
    std::ofstream out(UiStateFilePath(), std::ios::binary);
    out << "not a layout file of ours";
  }
  int32_t w[3] = {40, 20, -1}, s = -1;
  // Saving must fail as well as loading: creating a fresh layout here would destroy a file that
  // belongs to something else.
  EXPECT_FALSE(SyncListColumnDefs(3, w, nullptr, nullptr, &s, "CTestListDlg", true));
  EXPECT_FALSE(SyncListColumnDefs(3, w, nullptr, nullptr, &s, "CTestListDlg", false));
  std::ifstream in(UiStateFilePath(), std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not a layout file of ours");
}

TEST_F(ColumnDefsTest, TheListsLayoutGettersAndSettersClampToTheHeader) {
  MakeList({40, 20, 60});
  for (const char* t : {"b", "a", "c"}) AddRow({Text(t), Text("x"), Text("y")});
  const int32_t widths[4] = {30, 0xFFFF, 50, 80};  // -1 by its low 16 bits: sized to the contents
  // The list has three columns, so the fourth width is ignored. The second is taken as
  // LVSCW_AUTOSIZE, and since its cells hold a single "x" it must come out narrower than 30.
  list_->SetColumnWidths(widths, 4);
  const int32_t order[4] = {2, 1, 0, 3};
  list_->SetColumnOrder(order, 4);
  const uint8_t flags[3] = {1, 0, 0};
  list_->SetSortState(0, flags, 3);
  // A flag of 1 means descending, and setting the sort state also reorders the rows at once.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c", "b", "a"}));
  // The counts work in both directions: going in they give the room in the arrays, coming back the
  // number of columns filled in, here 3 of 8.
  int32_t w[8] = {}, o[8] = {}, n = 8, m = 8, sorted = -5;
  uint8_t f[8] = {};
  list_->GetColumnWidths(w, &n);
  list_->GetColumnOrder(o, &m);
  list_->GetSortState(&sorted, f, 8);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(w[0], 30);
  EXPECT_GT(w[1], 0);
  EXPECT_LT(w[1], 30);
  EXPECT_EQ(std::vector<int32_t>(o, o + 3), (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(sorted, 0);
  EXPECT_EQ(f[0], 1);
  // An order naming a column twice keeps a whole order.
  const int32_t twice[3] = {1, 1, 0};
  // The second 1 is dropped, which leaves 1, 0, and the missing column 2 is added at the end: 1,
  // 0, 2. Each column keeps exactly one place.
  list_->SetColumnOrder(twice, 3);
  m = 3;
  list_->GetColumnOrder(o, &m);
  EXPECT_EQ(std::vector<int32_t>(o, o + 3), (std::vector<int32_t>{1, 0, 2}));
}

}  // namespace

namespace {

TEST_F(EyeListTest, AWindowClosedWhileEditingTellsNothingAndLeavesNothing) {
  MakeList({60});
  AddRow({Text("a", true)});
  Host();
  list_->BeginEdit(0, 0);
  ASSERT_NE(EditorWindow(), nullptr);
  list_->calls.clear();
  // Losing its window must not make the editor commit its text, since that would call
  // OnCellChanged on a list that is being torn down.
  DestroyWindow(dlg_);  // the dialog, the list and the editor with it
  EXPECT_EQ(EditorWindow(), nullptr);
  EXPECT_TRUE(list_->calls.empty());
  // Here the list object outlives its window, the reverse of the usual order. Destroying it inside
  // the test makes any trouble show up under this test's name rather than in TearDown.
  list_.reset();
}

}  // namespace
