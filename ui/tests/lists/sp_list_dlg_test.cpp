// The part stations dialog over a machine of three work pieces (one without a name): its rows and
// cells, the column titles, the kept layout, the current work piece it holds, the eye and the
// size grip.
#include "ui/lists/sp_list_dlg.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/station_rows.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/lists/doc_control.h"
#include "platform/oswin/oswin.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/framework/tooltips.h"

using namespace wp_test;

namespace {

namespace fs = std::filesystem;

// Work pieces 1 ("Vise"), 2 (no name) and 3 ("Chuck") under X.
CMachDef ThreeStations() {
  CMachDef d;
  SetMachText(d.machine_name, "three");
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  CWPDef vise = WP(1, "X");
  vise.set_user_name("Vise");
  d.add_component(vise);
  d.add_component(WP(2, "X"));
  CWPDef chuck = WP(3, "X");
  chuck.set_user_name("Chuck");
  d.add_component(chuck);
  return d;
}

class StationListTest : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "kv-splist-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    OSWinResetForTests();
    SetMainDeviceDepth(32);
    saved_ = refnums;
    savedText_ = gTextFileRefs.uiText;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    strings_ = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    ASSERT_GT(strings_, 0) << KV_STRING_TABLE_FILE;
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = strings_;
    Use(ThreeStations());
    BuildWPTableNow();
    RebuildStationRows(true);
    ResetCurrentWPForTests();
    WireStationListCurrentWP();
  }
  void TearDown() override {
    Close();
    SetCurrentWPHooks(CurrentWPHooks{});
    ResetCurrentWPForTests();
    OSWinResetForTests();
    ClearWindowTable();
    DisposeStationRows();
    QDShutdown();
    gTextFileRefs.uiText = savedText_;
    refnums.appRefNum = saved_.appRefNum;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(home_, ec);
    MachineTablesTest::TearDown();
  }
  static void Close() {
    if (GetWindowOfNumber(kStationListWindowNumber)) TKCloseDialog(kStationListWindowNumber);
    if (CSPListDlg* d = GetStationListDialog(); d->GetSafeHwnd()) DestroyWindow(d->GetSafeHwnd());
  }
  static CSPListCtrl& List() { return GetStationListDialog()->List(); }
  static std::string Shown(int row, int col) {
    char buf[256];
    List().GetCellText(row, col, buf, sizeof buf);
    return buf;
  }
  static std::string Title(int col) {
    char buf[64] = "";
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(ListView_GetHeader(List().GetSafeHwnd()), HDM_GETITEMA, WPARAM(col), reinterpret_cast<LPARAM>(&item));
    return buf;
  }
  static int Width(int col) { return int(SendMessageA(List().GetSafeHwnd(), LVM_GETCOLUMNWIDTH, WPARAM(col), 0)); }
  static int Selected() { return int(SendMessageA(List().GetSafeHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  static void Notify(UINT code, int row, int sub) {
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{List().GetSafeHwnd(), UINT_PTR(kStationListItem), code};
    nm.iItem = row;
    nm.iSubItem = sub;
    SendMessageA(GetStationListDialog()->GetSafeHwnd(), WM_NOTIFY, kStationListItem, reinterpret_cast<LPARAM>(&nm));
  }

  RefNums saved_;
  int16_t savedText_ = -1, program_ = -1, strings_ = -1;
  std::string home_, savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(StationListTest, TheDialogListsTheStationsInWindow211) {
  OpenStationList();
  ASSERT_NE(GetWindowOfNumber(kStationListWindowNumber), nullptr);
  ASSERT_TRUE(IsStationListVisible());
  char title[64];
  GetWindowTextA(GetStationListDialog()->GetSafeHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Part Stations");
  EXPECT_EQ(Title(0), " ");
  EXPECT_EQ(Title(1), " ");
  EXPECT_EQ(Title(2), "Comment");
  ASSERT_EQ(List().RowCount(), 3);
  const std::vector<std::string> names = {"Vise", "", "Chuck"};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Shown(r, 0), std::to_string(r + 1));
    EXPECT_EQ(Shown(r, 2), names[size_t(r)]);
    int32_t n = 0;
    const EyeListCell* cells = List().RowCells(r, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(cells[0].kind, kEyeCellInteger);
    EXPECT_TRUE(cells[0].keyColumn);
    EXPECT_EQ(cells[1].kind, kEyeCellImage);
    EXPECT_EQ(cells[1].state, 1);  // shown
    EXPECT_TRUE(cells[2].last);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(cells[c].clickMarks && !cells[c].editable);
  }
  ASSERT_NE(List().ImageList(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(List().ImageList()), 8);
  // No stored layout: 40, 20 and the last column sized to its contents.
  EXPECT_EQ(Width(0), 40);
  EXPECT_EQ(Width(1), 20);
  EXPECT_GT(Width(2), 20);
  EXPECT_LT(Width(2), 80);
  // No current work piece: the first station's row.
  EXPECT_EQ(Selected(), 0);
}

TEST_F(StationListTest, SelectingARowMakesItsStationCurrentUntilTheDialogCloses) {
  OpenStationList();
  Notify(LVN_ITEMCHANGED, -1, 0);  // a notice without a row changes nothing
  LVITEMA s{};
  s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(List().GetSafeHwnd(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&s));
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), 3);
  // The current work piece set elsewhere selects its row.
  qvi_SetCurrentWP(2);
  EXPECT_EQ(Selected(), 1);
  SelectStation(1);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(SendMessageA(List().GetSafeHwnd(), LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), 0);
  Close();
  EXPECT_FALSE(IsStationListVisible());
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  // Reopened: the current work piece is gone, so the first row again.
  OpenStationList();
  EXPECT_EQ(Selected(), 0);
}

TEST_F(StationListTest, TheEyeTogglesTheStationAndTheNameDoesNothing) {
  OpenStationList();
  SendMessageA(List().GetSafeHwnd(), WM_KILLFOCUS, 0, 0);
  List().OnCellDoubleClick(1, 2, &List().RowCells(1)[2]);
  EXPECT_TRUE(IsWPShown(2, false));
  // The eye of a row without the focus: the station and, with the list's own turn, the cell.
  RECT r;
  ASSERT_TRUE(List().GetCellRect(1, 1, &r));
  SendMessageA(List().GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_FALSE(IsWPShown(2, false));
  EXPECT_EQ(List().RowCells(1)[1].state, 0);
  EXPECT_TRUE(IsWPShown(1, false));
  // On the focused row the list leaves the cell alone: it still follows the station.
  ASSERT_TRUE(List().GetCellRect(0, 1, &r));
  SendMessageA(List().GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_FALSE(IsWPShown(1, false));
  EXPECT_EQ(List().RowCells(0)[1].state, 0);
}

TEST_F(StationListTest, TheLayoutIsKeptBetweenOpenings) {
  OpenStationList();
  const int32_t widths[3] = {55, 25, 90};
  List().SetColumnWidths(widths, 3);
  const int32_t order[3] = {2, 0, 1};
  List().SetColumnOrder(order, 3);
  Notify(LVN_COLUMNCLICK, -1, 2);
  Notify(LVN_COLUMNCLICK, -1, 2);  // descending by name: the unnamed one first
  EXPECT_EQ(Shown(1, 2), "Vise");
  Close();
  // A fresh object's view of the file: the record "CSPListDlg::coldefs".
  int32_t w[3] = {}, o[3] = {}, sorted = 0;
  uint8_t f[3] = {};
  ASSERT_TRUE(SyncColDefs(3, w, o, f, &sorted, "CSPListDlg", false));
  EXPECT_EQ(std::vector<int32_t>(w, w + 3), (std::vector<int32_t>{55, 25, 90}));
  EXPECT_EQ(sorted, 2);
  EXPECT_EQ(f[2], 1);
  OpenStationList();
  EXPECT_EQ(Width(0), 55);
  EXPECT_EQ(Width(2), 90);
  int32_t got[3] = {}, n = 3;
  List().GetColumnOrder(got, &n);
  EXPECT_EQ(std::vector<int32_t>(got, got + 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(List().SortedColumn(), 2);
  EXPECT_TRUE(List().Descending(2));
  EXPECT_EQ(Shown(0, 2), "");
  EXPECT_EQ(Shown(1, 2), "Vise");
  EXPECT_EQ(Shown(2, 2), "Chuck");
}

TEST_F(StationListTest, BalloonHelpOverTheListGivesItsTextAndItsHelpPage) {
  OpenStationList();
  WindowPtr w = GetWindowOfNumber(kStationListWindowNumber);
  ASSERT_NE(w, nullptr);
  RECT r;
  GetWindowRect(List().GetSafeHwnd(), &r);
  SetMouseState(Point{int16_t(r.top + 30), int16_t(r.left + 30)}, false);
  // The balloon's text as the toolbox's balloon help reads it: text 15 as it ships, balloon 5.
  unsigned char text[256] = {};
  int32_t variant = 0;
  ASSERT_TRUE(GetHelpText(w, int16_t(kStationListItem), text, &variant, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]),
            "Each row is a part station of the machine. Double-click the eye of a row to hide or show that "
            "station in the geometry window.");
  EXPECT_EQ(variant, 5);
  // The help page: the program's help file and the dialog's context.
  char tag[8] = "";
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kStationListItem), 3, tag, 8), 21100);
  EXPECT_STREQ(tag, "QV");
  // The help key's question over the front window, marked for help, gets that page.
  ZMKXSetWindowHelpMark(w, true);
  SelectWindow(w);
  char helpFile[8] = "";
  EXPECT_EQ(GetHelpContextString(helpFile), 21100);
  EXPECT_STREQ(helpFile, "QV");
  // While the tips show numbers, the text names the context instead.
  SetShowItemNumbers(true);
  char numbered[64] = "";
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kStationListItem), 1, numbered, 64), 5);
  SetShowItemNumbers(false);
  EXPECT_STREQ(numbered, "ContextID 21100");
  // Which cell lies under the point is no question the dialog answers: no part of the list.
  int16_t sub = 7;
  POINT local{r.left + 30, r.top + 30};
  ScreenToClient(GetStationListDialog()->GetSafeHwnd(), &local);
  EXPECT_EQ(ZMKXWinGetNativeControlID(w, Point{int16_t(local.y), int16_t(local.x)}, &sub), kStationListItem);
  EXPECT_EQ(sub, 0);
  SetMouseState(Point{0, 0}, false);
}

TEST_F(StationListTest, TheCornerBetweenTheScrollBarsSizesTheDialog) {
  // Enough rows and width for both scroll bars.
  OpenStationList();
  HWND dlg = GetStationListDialog()->GetSafeHwnd();
  const int32_t widths[3] = {400, 400, 400};
  List().SetColumnWidths(widths, 3);
  for (int i = 0; i < 30; ++i) {
    auto* cells = new EyeListCell[3];
    cells[2].last = 1;
    InsertRowCells(&List(), -1, cells, 3);
  }
  ASSERT_NE(GetWindowLongPtrA(List().GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL, 0);
  ASSERT_NE(GetWindowLongPtrA(List().GetSafeHwnd(), GWL_STYLE) & WS_HSCROLL, 0);
  RECT w;
  GetWindowRect(List().GetSafeHwnd(), &w);
  EXPECT_EQ(SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(w.right - 3, w.bottom - 3)), HTGROWBOX);
  EXPECT_NE(SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(w.left + 30, w.top + 30)), HTGROWBOX);
}

}  // namespace
