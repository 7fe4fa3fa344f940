// The part stations window (211) from the actions palette on the shipped two-flow mill-turn
// machine: its rows, the current work piece a click makes, the eye a double click turns, and the
// layout it keeps when it closes.
#include "app/actions_palette.h"
#include "app/lists_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "machine/workpieces/station_rows.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/events.h"
#include "platform/oswin/oswin.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "ui/lists/doc_control.h"
#include "ui/lists/sp_list_dlg.h"

#include <gtest/gtest.h>

namespace {

using shelltest::ShellWindowTest;

uint32_t gMs = 1000;
uint32_t Clock() { return gMs; }

class StationListWindow : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    savedText_ = gTextFileRefs.uiText;
    gTextFileRefs.uiText = openresfile(KV_PROGRAM_DIR "/uitext.rsc", fsRdPerm);
    ASSERT_GT(gTextFileRefs.uiText, 0);
    OSWinResetForTests();
    OSWinSetClockForTests(&Clock);
    OpenDialog(kActionsWindow, kActionsItems, Rect{40, 0, 200, 30});
    for (int16_t i = 1; i <= kActionsItems; ++i) {
      kvtest::SetTestItemRect(kActionsWindow, i, Rect{int16_t(10 * i), 0, int16_t(10 * i + 10), 30});
      TKInitPictureCOCO(true, false, kActionsWindow, i, 0, false);
    }
    SetActionsPaletteHooks({});
    WireListWindows();
    InstallMachineTableServices();  // as the program's start-up does
    // The shipped two-flow mill-turn machine holds one work piece: a second one beside it, on
    // the same parent, makes the two stations of a two-station part.
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    for (int i = 0; i < d.node_count(); ++i)
      if (const auto* w = dynamic_cast<const CWPDef*>(d.node(i))) {
        CWPDef second = *w;
        second.set_id(2);
        second.set_user_name("Sub spindle");
        d.add_component(second);
        break;
      }
    SetCurrentMachineDef(d);
    BuildWPTableNow();
    RebuildStationRows(true);
    ResetCurrentWPForTests();
  }
  void TearDown() override {
    if (GetWindowOfNumber(kStationListWindowNumber)) TKCloseDialog(kStationListWindowNumber);
    SetActionsPaletteHooks({});
    SetCurrentWPHooks(CurrentWPHooks{});
    ResetCurrentWPForTests();
    SetStationRowHooks({});
    DisposeStationRows();
    OSWinResetForTests();
    SetMouseState(Point{0, 0}, false);
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    gTextFileRefs.uiText = savedText_;
    ReleaseProgramDialogs();
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(MachineDefHooks{});
    ShellWindowTest::TearDown();
  }
  static CSPListCtrl& List() { return GetStationListDialog()->List(); }
  static void Pump() {
    EventRecord e;
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e)) {
    }
    for (int i = 0; i < 3; ++i) OSWinRunPass();
  }
  // A click in the middle of a cell; `soon` makes it the second of a double click.
  static void ClickCell(int row, int col, bool soon = false) {
    if (!soon) gMs += 2000;
    RECT r;
    ASSERT_TRUE(List().GetCellRect(row, col, &r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(List().GetSafeHwnd(), &p);
    for (bool down : {true, false}) {
      SetMouseState(Point{int16_t(p.y), int16_t(p.x)}, down);
      PostEvent(down ? mouseDown : mouseUp, 0);
      Pump();
    }
  }
  int16_t savedText_ = -1;
};

TEST_F(StationListWindow, TheActionsPaletteOpensItAndItHoldsTheCurrentWorkPiece) {
  ASSERT_EQ(GetWPCount(), 2);
  ToggleActionsItem(16);
  ASSERT_NE(GetWindowOfNumber(kStationListWindowNumber), nullptr);
  ASSERT_TRUE(IsStationListVisible());
  ASSERT_EQ(List().RowCount(), 2);
  ClickCell(1, 2);
  int32_t wp = 0;
  EXPECT_EQ(qvi_GetCurrentWP(&wp), 2);
  ASSERT_TRUE(IsWPShown(2, false));
  ClickCell(1, 1);
  ClickCell(1, 1, true);
  EXPECT_FALSE(IsWPShown(2, false));
  EXPECT_EQ(List().RowCells(1)[1].state, 0);
  EXPECT_TRUE(IsWPShown(1, false));
  const int32_t widths[3] = {52, 24, 70};
  List().SetColumnWidths(widths, 3);
  ToggleActionsItem(16);  // closes it
  EXPECT_EQ(GetWindowOfNumber(kStationListWindowNumber), nullptr);
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  ToggleActionsItem(16);
  ASSERT_TRUE(IsStationListVisible());
  EXPECT_EQ(SendMessageA(List().GetSafeHwnd(), LVM_GETCOLUMNWIDTH, 0, 0), 52);
  EXPECT_EQ(SendMessageA(List().GetSafeHwnd(), LVM_GETCOLUMNWIDTH, 1, 0), 24);
  EXPECT_EQ(SendMessageA(List().GetSafeHwnd(), LVM_GETCOLUMNWIDTH, 2, 0), 70);
}

TEST_F(StationListWindow, WithoutTheModuleItemOneTogglesWithoutEffect) {
  ASSERT_TRUE(LoadRTPModuleStep());  // no "RevisionTrack.so" in the program folder
  ToggleActionsItem(1);
  EXPECT_FALSE(DocControlUp());
  EXPECT_EQ(qvi_SuppressRTPCallbacks(1), 0);
  FreeRTPModuleStep();
}

}  // namespace
