#pragma once
// Headless windows in the window table for the tests of the shell's window services: each test
// opens the windows it needs by number; every hook of those services starts empty and every
// window is closed again afterwards.
#include "app/tests/app_test_support.h"
#include "app/tests/test_dialog.h"
#include "app/tile_list_windows.h"
#include "app/tile_lists.h"
#include "app/update_brackets.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "platform/windows.h"
#include "toolkit/wind/cwind.h"

#include <gtest/gtest.h>

namespace shelltest {

class ShellWindowTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    apptest::AppTest::SetUp();
    // The palettes' pictures follow the machine; a machine an earlier test of the process made
    // current would stay, so each test starts on a plain one.
    SetCurrentMachineDef(CMachDef{});
    ClearWindowTable();
    Reset();
  }
  void TearDown() override {
    // The actions palette's object (made by OpenActionsPaletteDialog) goes with its window.
    if (gWindowTable[2].window && gWindowTable[2].ownerObject && GetWindowTableHooks().deleteObject)
      CloseSlotWindow(2);
    for (int16_t n = 0; n < kWindowCount; ++n) {
      WindowSlotRec& slot = gWindowTable[n];
      if (slot.window && IsDialog(slot.window))
        TKCloseDialog(n);  // the items' records and menus go with it
      else if (slot.window && IsValidWindowPtr(slot.window))
        DisposeWindow(slot.window);
      // The table was cleared when the test began: every handle left was made by the test.
      if (slot.itemRecords) DisposeHandle(slot.itemRecords);
      slot.itemRecords = nullptr;
    }
    ClearWindowTable();
    Reset();
    apptest::AppTest::TearDown();
  }

  static void Reset() {
    SetWindowTableHooks({});
    SetWindowHelperHooks({});
    SetTileListHooks({});
    SetUpdateBracketHooks({});
    ResetCollapseTable();
    ResetTileListRecords();
    ReleaseTileListBackgrounds();
    ClearSelectionListeners();
    DisposeItemPicture();
    ZMKXSetNativeModeForTests(false);
    while (ClipStackDepth() > 0) SetClipNested(false, nullptr);
    gLastOpenedOp = -1;
    gLastOpenedProcess = -1;
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
  }

  // A window of the number with its content at r (global), in front of the others.
  static WindowPtr Open(int16_t number, Rect r = Rect{100, 100, 300, 400},
                        int16_t procID = documentProc, bool visible = true) {
    WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), visible,
                             procID, kFirstWindowOfClass(), true, 0);
    gWindowTable[number].window = w;
    return w;
  }
  static bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }
  // A dialog of `count` user items in slot `number`, for the windows whose items a test sets up.
  static WindowPtr OpenDialog(int16_t number, int16_t count, Rect r = Rect{100, 100, 300, 400},
                              bool visible = true) {
    return kvtest::OpenTestDialog(number, kvtest::TestItems(count), r, visible);
  }

  // The program's own resource file as the application file (the dialogs of the shell's window
  // objects live there), and a window closer that deletes a window's object, as the shell's
  // wiring has it. ReleaseProgramDialogs closes the file and puts the application file back.
  void UseProgramDialogs() {
    savedApp_ = refnums.appRefNum;
    main_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(main_, 0);
    refnums.appRefNum = main_;
    WindowTableHooks t;
    t.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(t);
  }
  void ReleaseProgramDialogs() {
    if (main_ > 0) CloseResFile(main_);
    main_ = -1;
    refnums.appRefNum = savedApp_;
  }

 private:
  int16_t main_ = -1, savedApp_ = -1;
};

}  // namespace shelltest
