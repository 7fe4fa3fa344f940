// The workgroup list (window 52) and the CS list (window 57) over a part with three workgroups
// and three CSs on a machine of two work pieces: their rows and cells against the part, clicks
// that make a row current, the eyes, in-place edits through the list's editor, the "new" rows
// with their undo states, deletion through the shell's hook, and the kept column layouts.
#include "ui/lists/cs_list_dlg.h"
#include "ui/lists/wg_list_dlg.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "platform/config_file.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/uistate/ui_state.h"

namespace {

using namespace cstest;

std::map<int32_t, int> gUndo;  // undo kinds pushed, with the pending workgroup at kind 9
int16_t gPendingAtPush = -1;
std::vector<int16_t> gDeleted;
int gDeletedCS = 0;
uint32_t gMs = 1000;
uint32_t Clock() { return gMs; }

class ListDialogs : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    savedConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    OSWinResetForTests();
    OSWinSetClockForTests(&Clock);
    SetMainDeviceDepth(32);
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    strings_ = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    ASSERT_GT(strings_, 0) << KV_STRING_TABLE_FILE;
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = strings_;
    UseResFile(partRef_);
    gUndo.clear();
    gDeleted.clear();
    gDeletedCS = 0;
    gPendingAtPush = -1;
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) {
      ++gUndo[kind];
      if (kind == 9) gPendingAtPush = GetPendingWGNumber();
    };
    SetUndoCommandHooks(undo);
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gUndo[kind]; };
    SetGeoServiceHooks(geo);
    SetWGListHooks(WGListHooks{nullptr, [](int16_t wg) { gDeleted.push_back(wg); }});
    SetCSListHooks(CSListHooks{nullptr, [] { ++gDeletedCS; }});

    SetMachine(2);
    BuildWPTable();
    LoadCSList();
    ASSERT_TRUE(LoadWorkgroupTable());
    // Workgroups 1 (the part's first), 2 "Stock" of role 1 and 3 "Fixture" with option 118.
    for (const char* name : {"Stock", "Fixture"}) {
      const int16_t wg = NewWorkgroup(nullptr);
      ASSERT_GT(wg, 0);
      SetWGName(wg, name, true);
    }
    ASSERT_EQ(GetWGListCount(), 3);
    for (int16_t wg = 1; wg <= 3; ++wg) GetWGRec(wg)->info2 = GetWGRec(wg)->info3 = 0;
    GetWGRec(2)->role = 1;
    GetWGRec(3)->info2 = 1;
    SetWGName(1, "Part", true);
    ASSERT_TRUE(SetCurWG(1));
    GetWGRec(2)->displayState = 2;
    GetWGRec(3)->displayState = 1;
    // CSs: the part's first and two more, the last on work piece 2 with an offset.
    a_ = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "Side");
    b_ = NewCSFromMatrix(Rot({0, 0, 1}, 40, {}), 2, "Back");
    SetCSWFO(b_, 54);
    ASSERT_EQ(GetCSListCount(), 3);
    ASSERT_TRUE(SetCurCS(GetCSListEntry(0), false));
    gUndo.clear();
  }
  void TearDown() override {
    Close();
    SetWGListHooks({});
    SetCSListHooks({});
    SetUndoCommandHooks({});
    OSWinResetForTests();
    ClearWindowTable();
    QDShutdown();
    refnums.appRefNum = savedApp_;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    CSTest::TearDown();
  }
  static void Close() {
    for (int16_t w : {kWGListDlgWindow, kCSListDlgWindow})
      if (GetWindowOfNumber(w)) TKCloseDialog(w);
    if (CWGListDlg* d = GetWGListDialog(); d->GetSafeHwnd()) DestroyWindow(d->GetSafeHwnd());
    if (CCSListDlg* d = GetCSListDialog(); d->GetSafeHwnd()) DestroyWindow(d->GetSafeHwnd());
  }
  static void Pump() {
    EventRecord e;
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e)) {
    }
    for (int i = 0; i < 4; ++i) OSWinRunPass();
  }
  static void Press(uint8_t c) {
    PostEvent(keyDown, c);
    Pump();
    PostEvent(keyUp, c);
    Pump();
  }
  static void ClickCell(CEyeListCtrl& list, int row, int col) {
    gMs += 2000;
    RECT r;
    ASSERT_TRUE(list.GetCellRect(row, col, &r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list.GetSafeHwnd(), &p);
    for (bool down : {true, false}) {
      SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, down);
      PostEvent(down ? mouseDown : mouseUp, 0);
      Pump();
    }
  }
  // Types a text into a cell through the list's own editor and commits it with Return.
  static void EditCell(CEyeListCtrl& list, int row, int col, const std::string& text) {
    list.BeginEdit(row, col);
    HWND e = list.Editor().GetSafeHwnd();
    ASSERT_NE(e, nullptr);
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    Press('\r');
    ASSERT_EQ(list.Editor().GetSafeHwnd(), nullptr);
  }
  static std::string Shown(CEyeListCtrl& list, int row, int col) {
    char buf[512];
    list.GetCellText(row, col, buf, sizeof buf);
    return buf;
  }
  static std::string Title(CEyeListCtrl& list, int col) {
    char buf[64] = "";
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(ListView_GetHeader(list.GetSafeHwnd()), HDM_GETITEMA, WPARAM(col), reinterpret_cast<LPARAM>(&item));
    return buf;
  }
  static int Width(CEyeListCtrl& list, int col) {
    return int(SendMessageA(list.GetSafeHwnd(), LVM_GETCOLUMNWIDTH, WPARAM(col), 0));
  }
  static int Selected(CEyeListCtrl& list) {
    return int(SendMessageA(list.GetSafeHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  }
  static CWGListCtrl& WG() { return GetWGListDialog()->List(); }
  static CCSListCtrl& CS() { return GetCSListDialog()->List(); }
  static int RowOfWG(int16_t wg) { return FindWGRow(WGNumberToIndex(wg)); }
  static int RowOfCS(int16_t cs) { return CSRowOfListIndex(CSNumberToListIndex(cs)); }

  int16_t a_ = 0, b_ = 0;
  int16_t program_ = -1, strings_ = -1, savedApp_ = -1;
  std::string savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(ListDialogs, BalloonHelpOverEachListGivesItsTextAndItsHelpPage) {
  struct Case {
    void (*open)();
    int16_t window;
    const char* text;  // the shipped help text
    int32_t context;
  };
  const Case cases[] = {
      {&OpenWGListDialog, kWGListDlgWindow,
       "The part's workgroups. Click a row to make its workgroup current, the eye to show or hide it; click the "
       "name again to rename it. Delete removes the selected workgroup; New WG adds one.",
       5200},
      {&ShowCSList, kCSListDlgWindow,
       "The part's coordinate systems. Click a row to make its CS current, the eye to show or hide its frame; "
       "click the name or the work fixture offset again to edit it. New CS adds one.",
       5700},
  };
  for (const Case& c : cases) {
    c.open();
    WindowPtr w = GetWindowOfNumber(c.window);
    ASSERT_NE(w, nullptr) << c.window;
    char text[256] = "";
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kListDialogItem), 1, text, 256), 5) << c.window;
    EXPECT_STREQ(text, c.text);
    char tag[8] = "";
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kListDialogItem), 3, tag, 8), c.context);
    EXPECT_STREQ(tag, "QV");
    // A short buffer gets the text's start, never more.
    char shortText[8] = "";
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(w, int16_t(kListDialogItem), 1, shortText, 8), 5);
    EXPECT_STREQ(shortText, "The par");
  }
}

TEST_F(ListDialogs, TheWorkgroupRowsFollowThePart) {
  OpenWGListDialog();
  ASSERT_TRUE(IsWGListDialogOpen());
  char title[64];
  GetWindowTextA(GetWGListDialog()->GetSafeHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Workgroups");
  const std::vector<std::string> titles = {" ", " ", "Comment", "Type"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Title(WG(), c), titles[size_t(c)]);
  EXPECT_EQ(Width(WG(), 0), 40);
  EXPECT_EQ(Width(WG(), 1), 20);
  EXPECT_EQ(Width(WG(), 3), 20);
  ASSERT_EQ(WG().RowCount(), 4);
  struct Row {
    int16_t wg;
    const char* name;
    int32_t open;
    int32_t image;
  };
  // 1 current (its remembered state is the store's), 2 shown stock, 3 hidden with option 118.
  const Row rows[] = {{1, "Part", GetCurWGState() == 2 ? 1 : 0, 4}, {2, "Stock", 1, 6}, {3, "Fixture", 0, 5}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(GetWGOfRow(r), rows[r].wg);
    EXPECT_EQ(GetWGIndexOfRow(r), WGNumberToIndex(rows[r].wg));
    EXPECT_EQ(Shown(WG(), r, 0), std::to_string(rows[r].wg));
    EXPECT_EQ(Shown(WG(), r, 2), rows[r].name);
    const EyeListCell* cells = WG().RowCells(r);
    EXPECT_EQ(cells[1].state, rows[r].open);
    EXPECT_EQ(cells[3].imageOn, rows[r].image);
    EXPECT_TRUE(cells[2].editable);
  }
  EXPECT_EQ(Shown(WG(), 3, 2), "New WG");
  EXPECT_EQ(GetWGOfRow(3), -1);
  EXPECT_EQ(Selected(WG()), 0);  // the current workgroup's row
  // The stock workgroup with option 119: the other image of its kind.
  GetWGRec(2)->info3 = 1;
  UpdateWGListImage(WGNumberToIndex(2));
  EXPECT_EQ(WG().RowCells(RowOfWG(2))[3].imageOn, 7);
}

TEST_F(ListDialogs, AWorkgroupRowClickMakesItCurrentAndTheEyeShowsOrHides) {
  OpenWGListDialog();
  ClickCell(WG(), RowOfWG(2), 2);
  EXPECT_EQ(GetCurWG(), 2);
  EXPECT_EQ(WG().RowCells(RowOfWG(2))[1].state, 0);  // the current one shows closed
  // Its own row again: nothing changes.
  const int16_t before = GetCurWG();
  ClickCell(WG(), RowOfWG(2), 0);
  EXPECT_EQ(GetCurWG(), before);
  struct Eye {
    int32_t from, to, open;
  };
  // Hidden and shown swap; the current (0) and the fixed (4) stay.
  for (const Eye e : {Eye{1, 2, 1}, Eye{2, 1, 0}, Eye{4, 4, 0}}) {
    SCOPED_TRACE(e.from);
    GetWGRec(3)->displayState = e.from;
    WG().RowCells(RowOfWG(3))[1].state = 0;
    ClickCell(WG(), RowOfWG(3), 1);
    EXPECT_EQ(int32_t(GetWGRec(3)->displayState), e.to);
    EXPECT_EQ(WG().RowCells(RowOfWG(3))[1].state, e.open);
  }
  ClickCell(WG(), RowOfWG(2), 1);
  EXPECT_EQ(int32_t(GetWGRec(2)->displayState), 0);
  // The eye's tick is the list entry's marked byte, kept by the list's undo state.
  EXPECT_TRUE(GetWGListMarked(WGNumberToIndex(2)));
  WGListState held = CaptureWGListState();
  SetWGListMarked(WGNumberToIndex(2), false);
  SwapWGListState(held, false);
  EXPECT_TRUE(GetWGListMarked(WGNumberToIndex(2)));
}

TEST_F(ListDialogs, RenamingAWorkgroupInPlace) {
  OpenWGListDialog();
  const int row = RowOfWG(3);
  EditCell(WG(), row, 2, "Clamps");
  EXPECT_EQ(GetWGNameString(3, true, true), "Clamps");
  EXPECT_EQ(gUndo[10], 1);
  // A name of 230 characters keeps its first 224, in the part and in the cell.
  const std::string longName(230, 'w');
  EditCell(WG(), row, 2, longName);
  EXPECT_EQ(GetWGNameString(3, true, true), longName.substr(0, 224));
  EXPECT_EQ(Shown(WG(), row, 2), longName.substr(0, 224));
  // The same name again records nothing; the "New WG" row takes no edit.
  gUndo.clear();
  EditCell(WG(), row, 2, longName.substr(0, 224));
  EXPECT_TRUE(gUndo.empty());
  WG().CommitCellText(3, 2, "Renamed", true);
  for (int16_t wg : {1, 2}) EXPECT_NE(GetWGNameString(wg, true, true), "Renamed");
  EXPECT_EQ(GetWGListCount(), 3);
}

TEST_F(ListDialogs, TheNewRowAddsAWorkgroupAndDeleteGoesToTheShell) {
  OpenWGListDialog();
  ClickCell(WG(), 3, 0);
  ASSERT_EQ(GetWGListCount(), 4);
  EXPECT_EQ(gUndo[9], 1);
  EXPECT_EQ(gPendingAtPush, 4) << "the undo state knows the workgroup it is about to make";
  EXPECT_EQ(GetPendingWGNumber(), -1);
  ASSERT_EQ(WG().RowCount(), 5);
  EXPECT_EQ(GetWGOfRow(3), 4);
  EXPECT_EQ(Selected(WG()), 3);
  EXPECT_EQ(Shown(WG(), 4, 2), "New WG");
  // Delete on a workgroup row asks the shell; on the "New WG" row nothing.
  SendMessageA(WG().GetSafeHwnd(), LVM_SETITEMSTATE, 1, 0);
  WG().OnDeleteKey(1, WG().RowCells(1));
  WG().OnDeleteKey(4, WG().RowCells(4));
  EXPECT_EQ(gDeleted, std::vector<int16_t>{2});
}

TEST_F(ListDialogs, TheCSRowsFollowThePart) {
  ShowCSList();
  ASSERT_TRUE(IsCSListDialogOpen());
  const std::vector<std::string> titles = {" ", " ", "Comment", "Part Station", "WFO"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Title(CS(), c), titles[size_t(c)]);
  EXPECT_EQ(Width(CS(), 3), 70);
  EXPECT_EQ(Width(CS(), 4), 50);
  ASSERT_EQ(CS().RowCount(), 4);
  for (int16_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int16_t cs = GetCSListEntry(i);
    const int row = CSRowOfListIndex(i);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Shown(CS(), row, 0), std::to_string(cs));
    EXPECT_EQ(Shown(CS(), row, 2), GetCSNameString(cs, true));
    EXPECT_EQ(Shown(CS(), row, 3), "Fixture " + std::to_string(GetCSWorkpiece(cs)));
    EXPECT_EQ(Shown(CS(), row, 4), cs == b_ ? "54" : "");  // a zero offset: an empty cell
  }
  EXPECT_EQ(Shown(CS(), 3, 0), "New CS");
  EXPECT_EQ(Selected(CS()), CSRowOfListIndex(0));
  // With one work piece the station column is hidden and its cells empty.
  Close();
  SetMachine(1);
  BuildWPTable();
  ShowCSList();
  EXPECT_EQ(Width(CS(), 3), 0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Shown(CS(), r, 3), "");
}

TEST_F(ListDialogs, CSEditsKeepTheOffsetInRangeAndShowWhatIsStored) {
  ShowCSList();
  const int row = RowOfCS(a_);
  struct Case {
    const char* typed;
    int32_t stored;
    const char* shown;
  };
  // Text that is no number is refused by the editor: the offset stays.
  for (const Case c : {Case{"42", 42, "42"}, Case{"abc", 42, "42"}, Case{"-5", 0, ""}, Case{"250000", 100000, "100000"},
                       Case{"0", 0, ""}}) {
    SCOPED_TRACE(c.typed);
    EditCell(CS(), row, 4, c.typed);
    EXPECT_EQ(GetCSWFO(a_), c.stored);
    EXPECT_EQ(Shown(CS(), row, 4), c.shown);
  }
  EXPECT_EQ(GetCSWFO(b_), 54);
  // A rename records undo kind 12; the same name nothing.
  EditCell(CS(), row, 2, "Left side");
  EXPECT_EQ(GetCSNameString(a_, true), "Left side");
  EXPECT_EQ(gUndo[12], 1);
  EditCell(CS(), row, 2, "Left side");
  EXPECT_EQ(gUndo[12], 1);
  EXPECT_EQ(GetCSNameString(b_, true), "Back");
}

TEST_F(ListDialogs, CSClicksMakeItCurrentOrAddOne) {
  ShowCSList();
  ClickCell(CS(), RowOfCS(b_), 2);
  EXPECT_EQ(GetCurCS(), b_);
  EXPECT_EQ(GetCurCSListIndex(), CSNumberToListIndex(b_));
  // The eye of a hidden CS shows its frame and back.
  GetCSRec(a_)->displayState = 1;
  ClickCell(CS(), RowOfCS(a_), 1);
  EXPECT_EQ(int32_t(GetCSRec(a_)->displayState), 2);
  EXPECT_EQ(CS().RowCells(RowOfCS(a_))[1].state, 1);
  ClickCell(CS(), RowOfCS(a_), 1);
  EXPECT_EQ(int32_t(GetCSRec(a_)->displayState), 1);
  // The current CS's eye (state 0) changes nothing.
  ClickCell(CS(), RowOfCS(b_), 1);
  EXPECT_EQ(int32_t(GetCSRec(b_)->displayState), 0);
  ClickCell(CS(), 3, 0);
  ASSERT_EQ(GetCSListCount(), 4);
  EXPECT_EQ(gUndo[11], 1);
  const int16_t made = GetCSListEntry(3);
  EXPECT_EQ(Selected(CS()), RowOfCS(made));
  EXPECT_EQ(Shown(CS(), CS().RowCount() - 1, 0), "New CS");
  CS().OnDeleteKey(CS().RowCount() - 1, CS().RowCells(CS().RowCount() - 1));
  EXPECT_EQ(gDeletedCS, 0);
  CS().OnDeleteKey(0, CS().RowCells(0));
  EXPECT_EQ(gDeletedCS, 1);
}

TEST_F(ListDialogs, TheColumnLayoutsAreKeptUnderTheirNames) {
  OpenWGListDialog();
  ShowCSList();
  const int32_t wg[4] = {44, 22, 130, 24};
  const int32_t cs[5] = {41, 21, 90, 75, 55};
  WG().SetColumnWidths(wg, 4);
  CS().SetColumnWidths(cs, 5);
  Close();
  int32_t widths[5] = {-1, -1, -1, -1, -1}, order[5] = {-1, -1, -1, -1, -1}, sorted = -1;
  uint8_t flags[5] = {};
  ASSERT_TRUE(SyncColDefs(4, widths, order, flags, &sorted, "CWGListDlg", false));
  EXPECT_EQ(std::vector<int32_t>(widths, widths + 4), std::vector<int32_t>(wg, wg + 4));
  ASSERT_TRUE(SyncColDefs(5, widths, order, flags, &sorted, "CCSListDlg", false));
  EXPECT_EQ(std::vector<int32_t>(widths, widths + 5), std::vector<int32_t>(cs, cs + 5));
  OpenWGListDialog();
  ShowCSList();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Width(WG(), c), wg[c]);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Width(CS(), c), cs[c]);
  // With one work piece the station column is hidden and its kept width stays for later.
  Close();
  SetMachine(1);
  ShowCSList();
  EXPECT_EQ(Width(CS(), 3), 0);
  Close();
  ASSERT_TRUE(SyncColDefs(5, widths, order, flags, &sorted, "CCSListDlg", false));
  EXPECT_EQ(widths[3], 75);
}

// Three CSs on two work pieces, the second current: the window as it is drawn.
TEST_F(ListDialogs, TheCSListIsDrawnWithItsRowsAndColumns) {
  ASSERT_TRUE(SetCurCS(a_, false));
  ShowCSList();
  WindowPtr w = GetWindowOfNumber(kCSListDlgWindow);
  ASSERT_NE(w, nullptr);
  InvalidateRect(GetCSListDialog()->GetSafeHwnd(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(w)), "cs_list_dialog.png",
                                       kvimage::Tolerance{8, 0.002}),
            "");
}

TEST_F(ListDialogs, ALayoutRecordOfTheWrongSizeLeavesTheDefaultWidths) {
  // 83 bytes, one short of a layout record, under each list's key.
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
  const std::vector<uint8_t> bytes(83, 30);
  for (const char* key : {"CWGListDlg::coldefs", "CCSListDlg::coldefs"})
    ASSERT_EQ(qv_PutConfigFileRecord(f, key, int32_t(bytes.size()), bytes.data()), 0);
  ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
  OpenWGListDialog();
  ShowCSList();
  EXPECT_EQ(Width(WG(), 0), 40);
  EXPECT_EQ(Width(WG(), 1), 20);
  EXPECT_EQ(Width(WG(), 3), 20);
  const int cs[] = {40, 20, 0, 70, 50};
  for (int c : {0, 1, 3, 4}) EXPECT_EQ(Width(CS(), c), cs[c]) << c;
  RECT client;
  GetClientRect(CS().GetSafeHwnd(), &client);
  EXPECT_EQ(Width(CS(), 2), client.right - 180) << "the comment column fills the rest";
  EXPECT_EQ(CS().RowCount(), 4);
}

}  // namespace
