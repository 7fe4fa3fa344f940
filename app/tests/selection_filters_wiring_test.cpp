// The selection filters, the absolute moves and the debug dialog in the program: the menu
// choices as the menu bar hands them over (menu << 16 | item, mapped through the language
// file's command tables) open each dialog in its mode, with the program's own dialog resources.
#include "app/selection_filters_wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "app/event_pending.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "geometry/selection_filters.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/abs_moves.h"
#include "ui/dialogs/by_body_id.h"
#include "ui/dialogs/debug_dlog.h"
#include "ui/dialogs/selection_filter_dialogs.h"

namespace {

// Sends menu choices through the real command tables and checks which dialog object then exists
// for a window, and in which mode. SetUp makes the program and language files current before
// loading the tables from them, then wires the filters onto cleared handlers so that no other
// subsystem answers. Dialogs stay open from one choice to the next unless a test closes them.
// TearDown closes them while the deleting hook is still in place, and only then restores the hooks
// and closes the files.
class SelectionFiltersWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedApp_ = refnums.appRefNum;
    savedLang_ = refnums.lumStrRefNum;
    program_ = openresfile((std::string(KV_PROGRAM_DIR) + "/kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(program_, 0);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = lang_;
    LoadMenuCommandTables();
    savedEvents_ = GetEventPendingHooks();
    EventPendingHooks events = savedEvents_;
    // With no fallback command hook, a choice that this wiring does not take ends here and does
    // not reach another subsystem.
    events.menuCommand = nullptr;
    SetEventPendingHooks(events);
    ClearNamedHandlers();
    WireSelectionFilters();
    // A closed dialog's object goes with its window, as the program deletes it.
    savedTable_ = GetWindowTableHooks();
    WindowTableHooks table = savedTable_;
    // The table passes the object as an untyped pointer, so it has to be cast back to the window
    // class before it can be deleted.
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
  }
  void TearDown() override {
    for (int16_t w : {kCommentWindow, kDepthWindow, kDiaRangeWindow}) CloseSelectionFilter(w);
    CloseAbsMoveDialog(kAbsRotWindow);
    CloseAbsMoveDialog(kAbsTransWindow);
    CloseDebugDlog();
    if (CDlog* d = DialogObjectOf(kByBodyIdWindow)) delete d;
    SetWindowTableHooks(savedTable_);
    SetEventPendingHooks(savedEvents_);
    // These tables were filled by the wiring and are reset to empty ones, not to a saved copy.
    SetTransformHooks(TransformHooks{});
    SetSelectionFilterHooks(SelectionFilterHooks{});
    // Only the two entries for selecting and deselecting all geometry are cleared; the rest of the
    // tile-list hooks stay as they are.
    TileListHooks t = GetTileListHooks();
    t.selectAllGeometry = nullptr;
    t.deselectAllGeometry = nullptr;
    SetTileListHooks(t);
    RegisterTourStep("AbsTranslateDialog", nullptr);
    RegisterTourStep("AbsRotateDialog", nullptr);
    DisposeMenuCommandTables();
    CloseResFile(lang_);
    CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedLang_;
    ShellWindowTest::TearDown();
  }
  // Packs the menu into the high 16 bits and the item into the low ones: menu 200, item 19 gives
  // 13107219.
  static void Choose(int16_t menu, int16_t item) { DoMenuCommand((int32_t(menu) << 16) | item, false, false, false); }
  // Gives null both when the window has no object and when the object is of another kind, so one
  // check in the tests covers both.
  static CSelectionFilter* Filter(int16_t window) { return dynamic_cast<CSelectionFilter*>(DialogObjectOf(window)); }

  EventPendingHooks savedEvents_;
  WindowTableHooks savedTable_;
  // File and saved reference numbers, at -1 until SetUp fills them.
  int16_t program_ = -1, lang_ = -1, savedApp_ = -1, savedLang_ = -1;
};

TEST_F(SelectionFiltersWiring, TheSelectAndDeselectSubmenusOpenTheFiltersInTheirModes) {
  struct Case {
    int16_t menu, item, window;
    bool select;
  };
  // Select (200) and Deselect (201): By Depth 19, By Comment 22; their Circles submenus (204,
  // 207): By Diameter Range 3.
  const Case cases[] = {{200, 19, kDepthWindow, true},   {201, 19, kDepthWindow, false},
                        {200, 22, kCommentWindow, true}, {201, 22, kCommentWindow, false},
                        {204, 3, kDiaRangeWindow, true}, {207, 3, kDiaRangeWindow, false}};
  // No filter is closed between rows, so each Deselect row meets the window its Select row opened
  // and must still end in the other mode.
  for (const Case& c : cases) {
    Choose(c.menu, c.item);
    CSelectionFilter* f = Filter(c.window);
    ASSERT_NE(f, nullptr) << c.menu << "/" << c.item;
    EXPECT_EQ(f->SelectMode(), c.select) << c.menu << "/" << c.item;
  }
  // By Body ID (23) opens the body-id dialog, selecting from Select and deselecting from Deselect.
  for (int16_t menu : {int16_t(200), int16_t(201)}) {
    // The dialog opened from menu 200 is still there when 201 is chosen, so its mode has to go
    // from 1 to 0.
    Choose(menu, 23);
    auto* dialog = dynamic_cast<CByBodyID*>(DialogObjectOf(kByBodyIdWindow));
    ASSERT_NE(dialog, nullptr) << menu;
    EXPECT_EQ(dialog->Mode(), menu == 200 ? 1 : 0) << menu;
  }
  if (CDlog* d = DialogObjectOf(kByBodyIdWindow)) delete d;
  // Another item of the same menus opens none of them.
  for (int16_t w : {kCommentWindow, kDepthWindow, kDiaRangeWindow}) CloseSelectionFilter(w);
  // Item 20 lies between the two filter items 19 and 22. The filters were closed just before, so
  // an object found now could only come from this choice.
  Choose(200, 20);
  for (int16_t w : {kCommentWindow, kDepthWindow, kDiaRangeWindow}) EXPECT_EQ(DialogObjectOf(w), nullptr) << w;
}

TEST_F(SelectionFiltersWiring, TheGeometryAndDiagnosticsMenusOpenTheirDialogs) {
  Choose(5, 10);
  ASSERT_NE(DialogObjectOf(kAbsRotWindow), nullptr) << "Absolute Rotate...";
  // Opened from the menu, the dialog stands on its own and is not embedded in another page, so its
  // Apply button must be visible.
  EXPECT_FALSE(AbsRotIsEmbedded());
  EXPECT_TRUE(TKIsItemVisible(kAbsRotWindow, kAbsRotApply));
  Choose(5, 11);
  ASSERT_NE(DialogObjectOf(kAbsTransWindow), nullptr) << "Absolute Translate...";
  EXPECT_FALSE(AbsTransIsEmbedded());
  Choose(kDiagnosticsMenu, kDebugValuesItem);
  EXPECT_NE(DialogObjectOf(kDebugDlogWindow), nullptr) << "Debug Values...";
  // No menu choice here uses these two hooks, so the test looks directly at whether the wiring
  // filled them.
  EXPECT_NE(GetTileListHooks().selectAllGeometry, nullptr);
  EXPECT_NE(GetTransformHooks().absoluteStep, nullptr);
}

}  // namespace
