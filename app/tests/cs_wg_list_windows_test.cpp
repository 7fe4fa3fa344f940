// The workgroup and CS list windows (52, 57) as the program wires them, on a new part with the
// real undo manager: opened by the shell's list-dialog step with their captions, a row click
// making a workgroup or a CS current through the shell's change, the "new" rows undone and
// redone with the lists following, a rename's undo step, the Delete key deleting through the shell's question, and the lists
// refreshed by what the part's services change.
#include "app/context/current_cs_wg.h"
#include "app/cs_wg_lists_wiring.h"
#include "app/current_context.h"
#include "app/list_dialog_openers.h"
#include "app/window_table.h"
#include "delete_fixture.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "ui/reports/wg_geo_list.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/lists/cs_list_dlg.h"
#include "ui/lists/wg_list_dlg.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace deltest {
namespace {

uint32_t gMs = 1000;
int gWGLabels = 0;  // the toolbar's workgroup label drawn
uint32_t Clock() { return gMs; }

class CSWGListWindows : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
    if (hadConfig_) savedConfig_ = std::getenv("XDG_CONFIG_HOME");
    // The lists' layouts go to a UI state file of this test's own.
    std::string tmpl = ::testing::TempDir() + "kv-cswglists-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    config_ = tmpl;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    InitDialogs(nullptr);
    OSWinResetForTests();
    OSWinSetClockForTests(&Clock);
    savedShell_ = GetShellDialogHooks();
    savedChange_ = GetContextChangeHooks();
    savedPopups_ = GetCSWGPopUpHooks();
    savedCS_ = GetCSServiceHooks();
    savedApp_ = refnums.appRefNum;
    savedText_ = gTextFileRefs.uiText;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    text_ = openresfile(KV_PROGRAM_DIR "/uitext.rsc", fsRdPerm);
    ASSERT_GT(text_, 0);
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = text_;
    UseResFile(refnums.docRefNum);
    WireCSWGListDialogs();
    SetWGName(wg2_, "Clamps", true);
  }
  void TearDown() override {
    for (int16_t w : {kWGListDlgWindow, kCSListDlgWindow})
      if (GetWindowOfNumber(w)) TKCloseDialog(w);
    if (CWGListDlg* d = GetWGListDialog(); d->GetSafeHwnd()) DestroyWindow(d->GetSafeHwnd());
    if (CCSListDlg* d = GetCSListDialog(); d->GetSafeHwnd()) DestroyWindow(d->GetSafeHwnd());
    if (toolbar_) {
      gWindowTable[121].window = nullptr;
      DisposeWindow(toolbar_);
    }
    SetPaletteLabelHooks({});
    SetWGListHooks({});
    SetCSListHooks({});
    SetShellDialogHooks(savedShell_);
    SetContextChangeHooks(savedChange_);
    SetCSWGPopUpHooks(savedPopups_);
    SetCSServiceHooks(savedCS_);
    OSWinResetForTests();
    SetMouseState(Point{0, 0}, false);
    CloseResFile(text_);
    CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    gTextFileRefs.uiText = savedText_;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(config_, ec);
    DeletionPart::TearDown();
  }
  static void Pump() {
    EventRecord e;
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e)) {
    }
    for (int i = 0; i < 4; ++i) OSWinRunPass();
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
  static std::string Shown(CEyeListCtrl& list, int row, int col) {
    char buf[256];
    list.GetCellText(row, col, buf, sizeof buf);
    return buf;
  }
  static std::string Caption(int16_t window) {
    char t[256] = "";
    getwtitle(GetWindowOfNumber(window), t);
    return t;
  }
  static CWGListCtrl& WG() { return GetWGListDialog()->List(); }
  static CCSListCtrl& CS() { return GetCSListDialog()->List(); }
  static int Selected(CEyeListCtrl& list) {
    return int(SendMessageA(list.GetSafeHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  }

  ShellDialogHooks savedShell_;
  ContextChangeHooks savedChange_;
  CSWGPopUpHooks savedPopups_;
  CSServiceHooks savedCS_;
  int16_t program_ = -1, text_ = -1, savedApp_ = -1, savedText_ = -1;
  WindowPtr toolbar_ = nullptr;
  std::string savedConfig_, config_;
  bool hadConfig_ = false;
};

TEST_F(CSWGListWindows, TheWorkgroupListMakesCurrentAddsUndoesAndDeletes) {
  // A toolbar window for its label; the label's hook counts the workgroup label's drawings.
  Rect bar{0, 0, 30, 400};
  toolbar_ = NewCWindow(nullptr, &bar, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(toolbar_, nullptr);
  gWindowTable[121].window = toolbar_;
  gWGLabels = 0;
  SetPaletteLabelHooks(PaletteLabelHooks{[] { return ++gWGLabels, false; }, nullptr});
  CreateListDialog(kWGListWindow);
  ASSERT_TRUE(IsWGListDialogOpen());
  EXPECT_EQ(Caption(kWGListWindow), "Workgroup");
  ASSERT_EQ(WG().RowCount(), 3);
  const int row2 = FindWGRow(WGNumberToIndex(wg2_));
  EXPECT_EQ(Shown(WG(), row2, 2), "Clamps");
  ClickCell(WG(), row2, 2);
  EXPECT_EQ(GetCurWG(), wg2_);
  EXPECT_EQ(Selected(WG()), row2) << "the shell's change selects the row";
  EXPECT_EQ(gWGLabels, 1) << "the toolbar's label shows the new current workgroup";
  // "New WG": a third workgroup, undone and redone with the list following.
  CommitUndoStates();
  ClickCell(WG(), 2, 0);
  ASSERT_EQ(GetWGListCount(), 3);
  const int16_t made = GetWGListEntry(3);
  EXPECT_EQ(WG().RowCount(), 4);
  UndoLastStep();
  EXPECT_EQ(GetWGListCount(), 2);
  EXPECT_EQ(WGNumberToIndex(made), 0);
  EXPECT_EQ(WG().RowCount(), 3);
  RedoNextStep();
  EXPECT_EQ(WGNumberToIndex(made), 3);
  EXPECT_EQ(WG().RowCount(), 4);
  // Delete on the new workgroup's row: Cancel keeps it, OK deletes it.
  const int row = FindWGRow(3);
  WG().OnDeleteKey(row, WG().RowCells(row));
  EXPECT_EQ(GetWGListCount(), 3);
  OSKQueueMessageBoxAnswer(kIDOK);
  WG().OnDeleteKey(row, WG().RowCells(row));
  EXPECT_EQ(GetWGListCount(), 2);
  EXPECT_EQ(WG().RowCount(), 3);
  EXPECT_EQ(GetWGOfRow(0), wg1_);
  EXPECT_EQ(GetWGOfRow(1), wg2_);
}

// The workgroup's text list follows the workgroup the list makes current: its title's number
// and the workgroup it lists.
TEST_F(CSWGListWindows, TheWorkgroupTextListShowsTheWorkgroupMadeCurrent) {
  auto title = [] {
    Str255 t{};
    GetWTitle(GetWindowOfNumber(kTextListWindowNumber), t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  };
  auto endsWith = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  ASSERT_NE(GetCurWG(), wg2_);
  // The program's change of current workgroup, as the running program has it.
  const CurrentContextHooks savedContext = GetCurrentContextHooks();
  CurrentContextHooks context = savedContext;
  context.changeCurWG = ChangeCurrentWG;
  SetCurrentContextHooks(context);
  // Window 53 as the program makes it: its 'WIND' 129 with the workgroup's list attached.
  UseResFile(program_);
  WindowPtr text = OpenWGGeoList(GetCurWG(), 129, nullptr, reinterpret_cast<WindowPtr>(-1));
  UseResFile(refnums.docRefNum);
  ASSERT_NE(text, nullptr);
  gWindowTable[kTextListWindowNumber].window = text;
  const std::string before = title();
  EXPECT_TRUE(endsWith(before, std::to_string(GetCurWG()))) << before;
  CreateListDialog(kWGListWindow);
  ASSERT_TRUE(IsWGListDialogOpen());
  ClickCell(WG(), FindWGRow(WGNumberToIndex(wg2_)), 2);
  ASSERT_EQ(GetCurWG(), wg2_);
  const std::string after = title();
  EXPECT_TRUE(endsWith(after, std::to_string(wg2_))) << after;
  EXPECT_EQ(after.substr(0, after.size() - std::to_string(wg2_).size()),
            before.substr(0, before.size() - std::to_string(wg1_).size()));
  ScrollTextViewHandle view = GetScrollTextView(GetWindowOfNumber(kTextListWindowNumber));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ((**view).refCon, wg2_);
  gWindowTable[kTextListWindowNumber].window = nullptr;
  CloseScrollTextWindow(text);
  SetCurrentContextHooks(savedContext);
}

TEST_F(CSWGListWindows, TheCSListMakesCurrentAndItsEditsUndo) {
  CreateListDialog(kCSListWindow);
  ASSERT_TRUE(IsCSListDialogOpen());
  EXPECT_EQ(Caption(kCSListWindow), "Coordinate system");
  ASSERT_EQ(CS().RowCount(), 3);
  const int row2 = CSRowOfListIndex(CSNumberToListIndex(cs2_));
  ClickCell(CS(), row2, 0);
  EXPECT_EQ(GetCurCS(), cs2_);
  EXPECT_EQ(Selected(CS()), row2);
  // A rename through the list records its undo step; the same name again none.
  CommitUndoStates();
  CS().CommitCellText(row2, 2, "Second", true);
  EXPECT_FALSE(CanUndo());
  CS().CommitCellText(row2, 2, "Renamed", true);
  EXPECT_EQ(GetCSNameString(cs2_, true), "Renamed");
  EXPECT_TRUE(CanUndo());
  // "New CS": undo takes it away again, and the list shows it.
  CommitUndoStates();
  ClickCell(CS(), CS().RowCount() - 1, 0);
  ASSERT_EQ(GetCSListCount(), 3);
  EXPECT_EQ(CS().RowCount(), 4);
  UndoLastStep();
  EXPECT_EQ(GetCSListCount(), 2);
  EXPECT_EQ(CS().RowCount(), 3);
  RedoNextStep();
  EXPECT_EQ(GetCSListCount(), 3);
  EXPECT_EQ(CS().RowCount(), 4);
}

TEST_F(CSWGListWindows, ClosingTheWindowDestroysTheDialogAndKeepsItsLayoutForTheNextOpening) {
  CreateListDialog(kWGListWindow);
  ASSERT_TRUE(IsWGListDialogOpen());
  const int32_t widths[4] = {50, 22, 120, 26};
  WG().SetColumnWidths(widths, 4);
  CloseWindowByNumber(kWGListWindow);
  EXPECT_EQ(GetWindowOfNumber(kWGListWindow), nullptr);
  EXPECT_EQ(GetWGListDialog()->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(IsWGListDialogOpen());
  // The part changes while the window is closed; the next opening shows it.
  NewWorkgroup(nullptr);
  CreateListDialog(kWGListWindow);
  ASSERT_TRUE(IsWGListDialogOpen());
  EXPECT_EQ(WG().RowCount(), 4);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(SendMessageA(WG().GetSafeHwnd(), LVM_GETCOLUMNWIDTH, WPARAM(c), 0), widths[c]) << c;
}

}  // namespace
}  // namespace deltest
