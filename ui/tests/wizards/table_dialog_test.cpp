// The table dialog driven headless over table files the test writes: the rows it opens with,
// what OK writes back, cells edited through the list's own edit events (the calculator and plain
// numbers), Insert Row and Delete Row, the unit switch that saves first, a nameless row that keeps
// the dialog open; and the cell calculator over a table of typed texts.
#include "ui/wizards/hole/table_dialog.h"

#include <fstream>
#include <sstream>

#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/tests/wizards/hole_fixture.h"
#include "ui/wizards/hole/hole_tables.h"

namespace {

// Drives the hole table dialog through window messages, as a user would, and judges it by the
// grid's cells and the bytes of the table files. Most dialog tests write a file into the folder
// that HoleTableFolder() names, call Open(), act through Type, Select, Click or ChooseUnits, and
// then read the grid or the file again. SetUp points shared globals (resource refnums, the window
// table, the simulated window system) at test resources, and TearDown must undo that in its own
// order. The calculator cases stand apart: they call CalcTableCell directly and need no window.
struct CalcCase {
  const char* typed;
  bool integer;
  bool evaluates;
  const char* shown;
  double value;
};

// A trailing operator stays in the shown text so that the sum can go on: "3*4+" gives 12 and shows
// "12+". A trailing letter converts or applies a function: 25m is 25 x 25.4 = 635, 45t is the
// tangent of 45 degrees, 1a the angle whose tangent is 1, 16r the square root. Integer cells drop
// the fraction, so 7/2 gives 3 and not 4. Where evaluates is false the value column is not read.
const CalcCase kCalc[] = {
    {"3*4+", false, true, "12+", 12},
    {"12+2=", false, true, "14", 14},
    {"3x4=", false, true, "12", 12},
    {"3X-2*", false, true, "-6*", -6},
    {"10/4=", false, true, "2.5", 2.5},
    {"7/2=", true, true, "3", 3},
    {"9-12=", false, true, "-3", -3},
    {"7=", false, true, "7", 7},
    {"25m", false, true, "635", 635},
    {"25.4i", false, true, "1", 1},
    {"45t", false, true, "1", 1},
    {"30s", false, true, "0.5", 0.5},
    {"60c", false, true, "0.5", 0.5},
    {"1a", false, true, "45", 45},
    {"16r", false, true, "4", 4},
    {"2.5r", true, true, "1", 1},
    // Not evaluated: the text stays as typed.
    {"12.5", false, false, "12.5", 0},
    {"7+", false, false, "7+", 0},
    {"5/0=", false, false, "5/0=", 0},
    {"-4r", false, false, "-4r", 0},
    {"=", false, false, "=", 0},
    {"abc=", false, false, "abc=", 0},
    {"", false, false, "", 0},
};

TEST(TableCellCalculator, TypedTexts) {
  for (const CalcCase& c : kCalc) {
    SCOPED_TRACE(c.typed);
    std::string text = c.typed;
    // Starts at a number that is no case's result, so a call that reports success without storing
    // a value fails the comparison below.
    double value = -99;
    EXPECT_EQ(CalcTableCell(text, &value, c.integer), c.evaluates);
    EXPECT_EQ(text, c.shown);
    if (c.evaluates) EXPECT_NEAR(value, c.value, 1e-9);
  }
}

class TableDialogTest : public holetest::HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    refnums.defaultRefNum = MakeFile("defaults.rsc");
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    OSWinResetForTests();
    SetMainDeviceDepth(32);
    // Kept before the global is pointed at the test's own string file; TearDown puts it back.
    savedText_ = gTextFileRefs.uiText;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    strings_ = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    ASSERT_GT(strings_, 0);
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = strings_;
    folder_ = HoleTableFolder();
    ASSERT_FALSE(folder_.empty());
    // Clears tables left by an interrupted run; the tests compare whole files and must start from
    // what they write themselves.
    RemoveFiles();
    // The first line becomes the window title and the following ones the column titles. Column 0
    // of the grid holds the row number, so "Size" heads column 1 and "TPI" column 3. The metric
    // file differs at that column, which lets the unit switch be seen in the header.
    Write("theade.qtd", "Threads\nSize\nMajor\nTPI\nDrill\nChamfer\nBeyond\n");
    Write("theadm.qtd", "Threads mm\nSize\nMajor\nPitch\nDrill\nChamfer\nBeyond\n");
  }
  void TearDown() override {
    // Goes first: it closes a dialog that a failed test left open, while the window system and the
    // resource files it was built on still exist.
    DestroyProgramHoleTables();
    OSWinResetForTests();
    ClearWindowTable();
    QDShutdown();
    // Restored before the string file is closed, so the global does not go on naming a closed
    // file.
    gTextFileRefs.uiText = savedText_;
    CloseResFile(program_);
    CloseResFile(strings_);
    RemoveFiles();
    HoleTest::TearDown();
  }
  void RemoveFiles() {
    for (const char* n : {"e_ttbl.qtd", "m_ttbl.qtd", "e_btbl.qtd", "m_btbl.qtd", "theade.qtd", "theadm.qtd", "bhead.qtd"})
      std::remove((folder_ + n).c_str());
  }
  // Binary mode, here and in Read, keeps line ends as single "\n" characters; the tests compare
  // the files byte for byte.
  void Write(const char* name, const std::string& text) { std::ofstream(folder_ + name, std::ios::binary) << text; }
  std::string Read(const char* name) {
    std::ifstream in(folder_ + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Builds a file of n rows in the form the dialog itself writes: a line "1", the row count, then
  // tab-separated fields with a tab after the last one too. Row 0 reads S0, 1, 20, 0.201, 0.025,
  // 0.06.
  static std::string Rows(int n) {
    std::string s = "1\n" + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) s += "S" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\t20\t0.201\t0.025\t0.06\t\n";
    return s;
  }

  // The pointer belongs to the program's table object. OK and Cancel close the dialog, so a test
  // that goes on afterwards calls Open() again for a fresh pointer.
  CSpreadSheetDlg* Open() {
    ShowThreadTable();
    HoleTable* t = ProgramHoleTable(kThreadTable);
    EXPECT_TRUE(IsHoleTableDialogOpen(t));
    return t->dialog;
  }
  static CSpreadSheetListCtrl& Grid(CSpreadSheetDlg* d) { return d->Grid(); }
  static std::string Cell(CSpreadSheetDlg* d, int row, int col) {
    char buf[256];
    d->Grid().GetCellText(row, col, buf, sizeof buf);
    return buf;
  }
  // The search starts before the first row and gives the first selected one, or -1 when no row is
  // selected.
  static int Selected(CSpreadSheetDlg* d) {
    return int(SendMessageA(d->Grid().GetSafeHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  }
  static void Select(CSpreadSheetDlg* d, int row) {
    LVITEMA s{};
    s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(d->Grid().GetSafeHwnd(), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
  }
  // Sends the notification a pressed button sends its parent: the item number in the low word, the
  // code in the high word, the control's window in lParam. SendMessageA returns after the handler
  // has run, so the result can be checked on the next line.
  static void Click(CSpreadSheetDlg* d, int32_t item) {
    HWND dlg = d->GetSafeHwnd();
    SendMessageA(dlg, WM_COMMAND, WPARAM(item | (BN_CLICKED << 16)), reinterpret_cast<LPARAM>(GetDlgItem(dlg, item)));
  }
  static void ChooseUnits(CSpreadSheetDlg* d, int entry) {
    HWND dlg = d->GetSafeHwnd();
    HWND units = GetDlgItem(dlg, kTableUnitsItem);
    // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the dialog would not notice the new choice
    // without the message that follows. Entry 1 is metric.
    SendMessageA(units, CB_SETCURSEL, WPARAM(entry), 0);
    SendMessageA(dlg, WM_COMMAND, WPARAM(kTableUnitsItem | (CBN_SELCHANGE << 16)), reinterpret_cast<LPARAM>(units));
  }
  // Types into a cell as the user does: the list's editor opens, takes the text and loses the focus.
  static void Type(CSpreadSheetDlg* d, int row, int col, const char* text) {
    Grid(d).BeginEdit(row, col);
    HWND e = Grid(d).Editor().GetSafeHwnd();
    // This leaves Type alone, not the calling test, which runs on with the cell unchanged.
    ASSERT_NE(e, nullptr);
    SetWindowTextA(e, text);
    SendMessageA(e, WM_KILLFOCUS, 0, 0);
  }
  static std::string ColumnTitle(CSpreadSheetDlg* d, int col) {
    char buf[64] = "";
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    HWND header = reinterpret_cast<HWND>(SendMessageA(d->Grid().GetSafeHwnd(), LVM_GETHEADER, 0, 0));
    SendMessageA(header, HDM_GETITEMA, WPARAM(col), reinterpret_cast<LPARAM>(&item));
    return buf;
  }

  int16_t savedText_ = -1, program_ = -1, strings_ = -1;
  std::string folder_;
};

TEST_F(TableDialogTest, OpensWithAtLeastFourteenRowsAndWritesTheRowsBack) {
  struct RowsCase {
    int fileRows, gridRows;
  };
  // A short table is padded to 14 rows, and a longer one gets blank rows after its own: 20 in the
  // file give 22 in the grid. An empty table opens as well.
  for (RowsCase c : {RowsCase{3, 14}, RowsCase{20, 22}, RowsCase{0, 14}}) {
    SCOPED_TRACE(c.fileRows);
    const std::string text = Rows(c.fileRows);
    Write("e_ttbl.qtd", text);
    CSpreadSheetDlg* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(GetWindowOfNumber(kThreadTableWindow), nullptr);
    EXPECT_EQ(Grid(d).RowCount(), c.gridRows);
    char title[64];
    GetWindowTextA(d->GetSafeHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Threads");
    EXPECT_EQ(ColumnTitle(d, 3), "TPI");
    EXPECT_EQ(Cell(d, c.gridRows - 1, 0), std::to_string(c.gridRows));
    if (c.fileRows) {
      EXPECT_EQ(Cell(d, 0, 1), "S0");
      EXPECT_EQ(Cell(d, 0, 4), "0.201");
    }
    Click(d, kTableOkItem);
    EXPECT_EQ(GetWindowOfNumber(kThreadTableWindow), nullptr);
    EXPECT_FALSE(IsHoleTableDialogOpen(ProgramHoleTable(kThreadTable)));
    // The padding rows must not reach the file: saving an unedited table gives back the same
    // bytes, row count included.
    EXPECT_EQ(Read("e_ttbl.qtd"), text);
  }
}

TEST_F(TableDialogTest, EditedCellsReachTheFileOnOk) {
  Write("e_ttbl.qtd", Rows(3));
  CSpreadSheetDlg* d = Open();
  // An unfinished sum is kept as text even in a number cell, ready for the next operand; the
  // second edit carries it on to 14.
  Type(d, 0, 4, "3*4+");
  EXPECT_EQ(Cell(d, 0, 4), "12+");
  Type(d, 0, 4, "12+2=");
  EXPECT_EQ(Cell(d, 0, 4), "14");
  Type(d, 1, 4, "25m");
  EXPECT_EQ(Cell(d, 1, 4), "635");
  Type(d, 2, 4, "12.5");  // the list's own editing
  EXPECT_EQ(Cell(d, 2, 4), "12.5");
  Type(d, 2, 5, "5/0=");  // not evaluated: the list's own editing keeps what parses
  EXPECT_NE(Cell(d, 2, 5), "inf");
  // Column 1 holds names, so this text must be stored as typed and not worked out as a quarter
  // minus twenty.
  Type(d, 0, 1, "1/4-20");
  Click(d, kTableOkItem);
  const std::string file = Read("e_ttbl.qtd");
  EXPECT_NE(file.find("1/4-20\t1\t20\t14\t"), std::string::npos) << file;
  EXPECT_NE(file.find("S1\t2\t20\t635\t"), std::string::npos) << file;
  EXPECT_NE(file.find("S2\t3\t20\t12.5\t"), std::string::npos) << file;
  EXPECT_EQ(file.find("inf"), std::string::npos) << file;
  // Opened again, the grid shows what was saved.
  d = Open();
  EXPECT_EQ(Cell(d, 0, 1), "1/4-20");
  EXPECT_EQ(Cell(d, 0, 4), "14");
  Click(d, kTableCancelItem);
}

TEST_F(TableDialogTest, CancelWritesNothing) {
  Write("e_ttbl.qtd", Rows(2));
  CSpreadSheetDlg* d = Open();
  Type(d, 0, 1, "changed");
  Click(d, kTableCancelItem);
  EXPECT_EQ(GetWindowOfNumber(kThreadTableWindow), nullptr);
  EXPECT_EQ(Read("e_ttbl.qtd"), Rows(2));
}

TEST_F(TableDialogTest, InsertAndDeleteRowsKeepTheNumberingAndSelection) {
  Write("e_ttbl.qtd", Rows(3));
  CSpreadSheetDlg* d = Open();
  Select(d, 1);
  // The new row goes below the selected one: with row 1 selected it becomes row 2, is blank and
  // selected, and S2 moves from row 2 to row 3. Column 0 is numbered anew throughout.
  Click(d, kTableInsertItem);
  ASSERT_EQ(Grid(d).RowCount(), 15);
  EXPECT_EQ(Selected(d), 2);
  EXPECT_EQ(Cell(d, 2, 1), "");
  EXPECT_EQ(Cell(d, 3, 1), "S2");
  for (int r = 0; r < 15; ++r) EXPECT_EQ(Cell(d, r, 0), std::to_string(r + 1));
  Select(d, 0);
  Click(d, kTableDeleteItem);
  EXPECT_EQ(Cell(d, 0, 1), "S1");
  EXPECT_EQ(Selected(d), 0);
  // Deleting the last row selects the row above it.
  Select(d, Grid(d).RowCount() - 1);
  Click(d, kTableDeleteItem);
  EXPECT_EQ(Grid(d).RowCount(), 13);
  EXPECT_EQ(Selected(d), 12);
  Click(d, kTableOkItem);
  // The grid now holds S1, the blank inserted row and S2. The blank row is skipped although it
  // lies between two filled ones, and the count is 2.
  EXPECT_EQ(Read("e_ttbl.qtd"), "1\n2\nS1\t2\t20\t0.201\t0.025\t0.06\t\nS2\t3\t20\t0.201\t0.025\t0.06\t\n");
}

TEST_F(TableDialogTest, SwitchingUnitsSavesTheInchTableFirst) {
  Write("e_ttbl.qtd", Rows(2));
  Write("m_ttbl.qtd", "1\n1\nM6x1\t6\t1\t5\t0.5\t3\t\n");
  CSpreadSheetDlg* d = Open();
  Type(d, 0, 1, "edited");
  ChooseUnits(d, 1);
  // Eleven characters: "1", "2" and their line ends make four, "edited" six and the tab one.
  EXPECT_EQ(Read("e_ttbl.qtd").substr(0, 11), "1\n2\nedited\t");
  EXPECT_FALSE(d->Inch());
  EXPECT_EQ(Cell(d, 0, 1), "M6x1");
  EXPECT_EQ(Grid(d).RowCount(), 14);
  EXPECT_EQ(ColumnTitle(d, 3), "Pitch");
  // Edits after the switch belong to the metric table, so OK writes this value to the metric file.
  Type(d, 0, 3, "1.25");
  Click(d, kTableOkItem);
  EXPECT_EQ(Read("m_ttbl.qtd"), "1\n1\nM6x1\t6\t1.25\t5\t0.5\t3\t\n");
}

TEST_F(TableDialogTest, NamelessRowKeepsTheDialogOpenAndWritesNothing) {
  Write("e_ttbl.qtd", Rows(2));
  CSpreadSheetDlg* d = Open();
  // Row 4 lies in the padding below the two file rows; a number alone is enough to make it count
  // as used.
  Type(d, 4, 2, "0.5");  // numbers without a name
  Click(d, kTableOkItem);
  EXPECT_NE(GetWindowOfNumber(kThreadTableWindow), nullptr);
  // The refused save selects the offending row, which shows the user where the name is missing.
  EXPECT_EQ(Selected(d), 4);
  EXPECT_EQ(Read("e_ttbl.qtd"), Rows(2));
  ChooseUnits(d, 1);  // the switch saves first: refused the same way
  EXPECT_TRUE(d->Inch());
  EXPECT_EQ(Read("e_ttbl.qtd"), Rows(2));
  Type(d, 4, 1, "half");
  Click(d, kTableOkItem);
  EXPECT_EQ(GetWindowOfNumber(kThreadTableWindow), nullptr);
  // With a name the row is accepted, and the number cells left empty are written as 0.
  EXPECT_NE(Read("e_ttbl.qtd").find("half\t0.5\t0\t0\t0\t0\t\n"), std::string::npos) << Read("e_ttbl.qtd");
}

TEST_F(TableDialogTest, TheProgramsTablesGoWithTheirOpenDialogAndItsWindow) {
  Write("e_ttbl.qtd", Rows(2));
  Open();
  ASSERT_NE(GetWindowOfNumber(kThreadTableWindow), nullptr);
  DestroyProgramHoleTables();
  EXPECT_EQ(GetWindowOfNumber(kThreadTableWindow), nullptr);
  EXPECT_EQ(Read("e_ttbl.qtd"), Rows(2));  // closing without OK saves nothing
  // A new table object opens a new dialog.
  CSpreadSheetDlg* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Grid(d).RowCount(), 14);
  Click(d, kTableCancelItem);
}

// Help over the grid: a number cell has the table's help page ("QV" 23000 for threads, 22900 for
// bolts), the other cells and the rest of the dialog none, and no cell has a balloon text.
TEST_F(TableDialogTest, ANumberCellOfTheGridHasTheTablesHelpPage) {
  Write("e_ttbl.qtd", Rows(3));
  Write("e_btbl.qtd", Rows(3));
  struct Case {
    int16_t kind;
    int row, col;  // col -1: over the OK button
    int32_t context;
  };
  // Columns 0 (row number) and 1 (name) give no help page; the cases with a page lie in columns 2
  // to 4.
  const Case cases[] = {
      {kThreadTable, 0, 4, 23000}, {kThreadTable, 1, 2, 23000}, {kThreadTable, 0, 1, 0},
      {kThreadTable, 0, 0, 0},     {kThreadTable, 0, -1, 0},    {kBoltTable, 2, 3, 22900},
      {kBoltTable, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.row << "," << c.col);
    if (c.kind == kThreadTable)
      ShowThreadTable();
    else
      ShowBoltTable();
    CSpreadSheetDlg* d = ProgramHoleTable(c.kind)->dialog;
    ASSERT_NE(d, nullptr);
    WindowPtr w = GetWindowOfNumber(d->WindowNumber());
    ASSERT_NE(w, nullptr);
    POINT p{};
    if (c.col >= 0) {
      RECT r;
      ASSERT_TRUE(Grid(d).GetCellRect(c.row, c.col, &r));
      p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(Grid(d).GetSafeHwnd(), &p);
    } else {
      RECT r;
      GetWindowRect(GetDlgItem(d->GetSafeHwnd(), kTableOkItem), &r);
      p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Point takes the vertical coordinate first, so y comes before x.
    SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, false);
    char tag[8] = "";
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kTableGridItem), 3, tag, 8), c.context);
    EXPECT_STREQ(tag, c.context ? "QV" : "");
    // Filled beforehand so that the empty result proves the call cleared the buffer.
    char text[64] = "x";
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kTableGridItem), 1, text, 64), 0);
    EXPECT_STREQ(text, "");
    Click(d, kTableCancelItem);
  }
  SetMouseState(Point{0, 0}, false);
}

// Asked which part of the grid lies under a point, the dialog clears the answer: none.
TEST_F(TableDialogTest, TheGridsPartQuestionIsAnsweredWithNone) {
  Write("e_ttbl.qtd", Rows(3));
  CSpreadSheetDlg* d = Open();
  ASSERT_NE(d, nullptr);
  ZMKXWrappedWindowRequest r{};
  r.hdr = NMHDR{d->GetSafeHwnd(), 0, kZMKXWrappedWindowHitCode};
  r.controlId = kTableGridItem;
  // Not zero, so that the 0 expected below can come from the dialog's answer alone.
  r.number = 9;
  EXPECT_NE(SendMessageA(d->GetSafeHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(r.number, 0);
  Click(d, kTableCancelItem);
}

// The user sizes the dialog's window by its size box: not below 200 x 300, freely above.
TEST_F(TableDialogTest, SizingTheWindowStopsAtTheDialogsMinimum) {
  Write("e_ttbl.qtd", Rows(3));
  CSpreadSheetDlg* d = Open();
  WindowPtr w = GetWindowOfNumber(kThreadTableWindow);
  ASSERT_NE(w, nullptr);
  const Rect c = (**w->contRgn).rgnBBox;
  const Point corner{c.bottom, c.right};
  // These limits allow far smaller and larger sizes than the test asks for, so the stop at 200 by
  // 300 comes from the dialog. The result packs the width in the low word and the height in the
  // high word.
  const Rect offered{64, 64, 32767, 32767};
  auto grow = [&](int dh, int dv) {
    SetMouseState(Point{int16_t(corner.v + dv), int16_t(corner.h + dh)}, false);
    return GrowWindow(w, corner, &offered);
  };
  const int32_t smallest = grow(-2000, -2000);
  EXPECT_EQ(smallest & 0xFFFF, 200);
  EXPECT_EQ(smallest >> 16, 300);
  const int32_t larger = grow(40, 30);
  EXPECT_EQ(larger & 0xFFFF, c.right - c.left + 40);
  EXPECT_EQ(larger >> 16, c.bottom - c.top + 30);
  Click(d, kTableCancelItem);
}

// The dialog of a small inch thread table as it is drawn in its window.
TEST_F(TableDialogTest, TheDialogIsDrawnWithItsGridPictureAndButtons) {
  Write("e_ttbl.qtd", Rows(3));
  CSpreadSheetDlg* d = Open();
  WindowPtr w = GetWindowOfNumber(kThreadTableWindow);
  ASSERT_NE(w, nullptr);
  // Marks the whole dialog for repainting; the passes below then let the simulated window system
  // draw it before the port is compared. An empty string from the comparison means that the
  // pictures match.
  InvalidateRect(d->GetSafeHwnd(), nullptr, TRUE);
  for (int i = 0; i < 4; ++i) OSWinRunPass();
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(w)), "thread_table_dialog.png", {}), "");
  Click(d, kTableCancelItem);
}

}  // namespace
