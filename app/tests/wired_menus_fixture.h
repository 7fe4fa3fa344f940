#pragma once
// A part test over the program's own wiring: the part document wired as the program wires it at
// start-up, the program's resource file and language file open, closed windows' objects deleted
// as the program deletes them, and the Edit and Geometry menus made from the files, so that a
// menu choice posted to the event loop reaches its command as a user's does.
#include <gtest/gtest.h>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/globals.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace parttest {

class WiredMenusTest : public PartFlowTest {
 protected:
  static constexpr int16_t kEditMenu = 3, kGeometryMenu = 5;

  // Called from the test's SetUp after PartFlowTest::SetUp (and after loading a modeller); the
  // caller checks HasFatalFailure afterwards. New parts are inch parts, whatever an earlier test
  // of the process left as the setting a new part takes.
  void WireProgram(bool solidView) {
    SetPartUnits(true);
    ResetUndoManager();
    RegisterUndoStateFactories();
    // The chains this wiring puts ours in front of start empty, as in a program that wires once:
    // wirings of earlier tests in the process, run again in another order, would close a loop.
    savedEvents_ = GetEventPendingHooks();
    savedRefresh_ = GetUndoRefreshHooks();
    savedApp_ = refnums.appRefNum;
    wired_ = true;
    EventPendingHooks events = savedEvents_;
    events.menuCommand = nullptr;
    SetEventPendingHooks(events);
    ClearNamedHandlers();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    WirePartDocument();
    InstallUndoHooks();
    if (solidView) WireSolidView();
    // The dialogs come from the program's own resource file and live in the window table, as
    // the program starts it.
    ClearWindowTable();
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    LoadMenuCommandTables();
    for (int16_t menu : {kEditMenu, kGeometryMenu}) InsertMenuFromFiles(menu, 0);
    ASSERT_NE(GetMenuHandle(kGeometryMenu), nullptr);
  }

  // The undo steps, menus, window table and chains given back; the test's own windows and
  // selections go first, PartFlowTest::TearDown and CloseProgramFiles after.
  void UnwireMenusAndHooks() {
    CommitUndoStates();
    ResetUndoManager();
    for (int16_t menu : {kEditMenu, kGeometryMenu}) {
      if (MenuHandle m = GetMenuHandle(menu)) {
        DeleteMenu(menu);
        DisposeMenu(m);
      }
    }
    DisposeMenuCommandTables();
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = nullptr;
    SetWindowTableHooks(table);
    ClearWindowTable();
    SetEventPendingHooks(savedEvents_);
    SetUndoRefreshHooks(savedRefresh_);
  }

  void CloseProgramFiles() {
    if (lang_ > 0) CloseResFile(lang_);
    lang_ = -1;
    refnums.lumStrRefNum = -1;
    if (program_ > 0) CloseResFile(program_);
    program_ = -1;
    refnums.appRefNum = savedApp_;
  }

  // A menu choice as the event loop gets it: the menu bar answers the posted item of the
  // command the language file lists.
  static void Choose(int16_t menu, int32_t command) {
    const int16_t item = CommandToMenuItem(menu, command);
    ASSERT_GT(item, 0) << "menu " << menu << " command " << command;
    PostMenuChoice(menu, item);
    EventRecord e{};
    e.what = kMenuSelectEvt;
    DispatchEvent(&e);
  }

  int16_t lang_ = -1, program_ = -1, savedApp_ = -1;
  EventPendingHooks savedEvents_;
  UndoRefreshHooks savedRefresh_;
  bool wired_ = false;
};

}  // namespace parttest
