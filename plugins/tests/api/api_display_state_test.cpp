/*
 * Reads program state back through the qv_ calls that plug-ins use: display settings by code, the
 * menu command table, custom-op callbacks and the render position. Most tests set the program's
 * own global state first and then compare what the interface returns, including whether a refused
 * call touches its output. Since that state is shared by the process, the fixtures and tests put
 * it back to a known start. A command table is fetched first, then counted and read by index, and
 * freed last.
 */
#include "plugins/api/api_display_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/tests/test_dialog.h"
#include "display/geowindow/display_options.h"
#include "display/viewports/viewport_manager.h"
#include "platform/menus.h"
#include "services/custom_op_registries.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace {

class DisplayState : public testing::Test {
 protected:
  void SetUp() override {
    ResetDisplayOptions();
    gViewportManager.SetDisplayMode(0);
    gViewportManager.SetDisplayState15(false);
  }
  void TearDown() override {
    // Only one test opens dialog 121; closing it here also covers that test stopping early at a
    // failed assertion.
    if (GetWindowOfNumber(121)) TKCloseDialog(121);
    ResetDisplayOptions();
    gViewportManager.SetDisplayMode(0);
    gViewportManager.SetDisplayState15(false);
  }
};

// Codes and item numbers are different numberings: setting item 5 to 0 turns code 1 from 1 to 0,
// and item 22 at 4 is read by code 21. Codes 8 and 15 follow the viewport manager's mode and flag
// instead.
TEST_F(DisplayState, CodesReadTheToolbarItems) {
  // The start state: items 5, 14 and 23 on, 7 and 9 at 1, the rest off.
  struct Case {
    int32_t code, value;
  } start[] = {{1, 1}, {2, 1}, {22, 1}, {3, 0}, {4, 0}, {6, 1}, {7, 0}, {10, 0}, {18, 0}, {21, 0}, {8, 0}, {15, 0}};
  for (const Case& c : start) {
    // No case expects -7, so a call that returns 0 without writing its output fails the next
    // check.
    int32_t v = -7;
    EXPECT_EQ(qv_GetDisplayState(c.code, &v), 0) << c.code;
    EXPECT_EQ(v, c.value) << c.code;
  }
  SetDisplayBarItem(5, 0);
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(8, 3);
  SetDisplayBarItem(22, 4);
  gViewportManager.SetDisplayMode(2);
  gViewportManager.SetDisplayState15(true);
  const Case changed[] = {{1, 0}, {3, 1}, {4, 1}, {5, 3}, {21, 4}, {8, 2}, {15, 1}};
  for (const Case& c : changed) {
    int32_t v = -7;
    EXPECT_EQ(qv_GetDisplayState(c.code, &v), 0) << c.code;
    EXPECT_EQ(v, c.value) << c.code;
  }
}

TEST_F(DisplayState, UndefinedCodesWriteZero) {
  // An undefined code fails with -1 yet still overwrites the 9 with 0, unlike the -2 refusal of a
  // disabled item, which leaves the output alone.
  for (int32_t code : {16, 17, 23, -1, 1000}) {
    int32_t v = 9;
    EXPECT_EQ(qv_GetDisplayState(code, &v), -1) << code;
    EXPECT_EQ(v, 0) << code;
  }
  EXPECT_EQ(qv_GetDisplayState(16, nullptr), -1);
}

TEST_F(DisplayState, ADisabledItemRefusesItsSetting) {
  ASSERT_NE(kvtest::OpenTestDialog(121, kvtest::TestItems(23), Rect{10, 10, 60, 400}, false), nullptr);
  for (int16_t i = 1; i <= 23; ++i) TKEnableItem(121, i, true);  // as the toolbar sets them up
  TKEnableItem(121, 5, false);
  int32_t v = 9;
  EXPECT_EQ(qv_GetDisplayState(1, &v), -2);
  EXPECT_EQ(v, 9);  // left as it was
  EXPECT_EQ(qv_GetDisplayState(2, &v), 0);
  EXPECT_EQ(v, 1);
  // Code 8 has no governing item.
  TKEnableItem(121, 8, false);
  // Code 5 reads item 8 and is refused with it; code 8 shares only the number and still answers.
  EXPECT_EQ(qv_GetDisplayState(5, &v), -2);
  EXPECT_EQ(qv_GetDisplayState(8, &v), 0);
}

TEST(DisplayInfo, UnknownCodesAndModes) {
  int32_t v = 5;
  EXPECT_EQ(qv_GetDisplayInfoI(3, &v), -1);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(qv_GetDisplayInfoI(2, &v), 0);
  EXPECT_EQ(v, 0);
  SetCustomDisplayMode(4);
  EXPECT_EQ(qv_GetCustomDisplayMode(&v), 0);
  EXPECT_EQ(v, 4);
  SetCustomDisplayMode(0);
}

class CommandTable : public testing::Test {
 protected:
  void SetUp() override {
    InitMenus();
    Add(2, "New/N;Open/O;Recent;Save/S");
    Add(3, "Undo/Z");
    Add(4, "Redraw/R");
    Add(5, "");
    Add(12, "Help/?");
    // File's third item opens a submenu.
    MenuHandle recent = Add(40, "One/1;Two/2", true);
    // Recent is item 3 of menu 2, so menu 40 hangs there and its commands are listed between Open
    // and Save.
    SetMenuItemHierarchicalID(GetMenuHandle(2), 3, 40);
    (void)recent;
  }
  void TearDown() override {
    for (MenuHandle m : made_) DisposeMenu(m);
    InitMenus();
  }
  // Builds a menu and records it for disposal in TearDown. An empty item string leaves the menu
  // without items, and a submenu goes in with hierMenu, which keeps it off the menu bar.
  MenuHandle Add(int16_t id, const char* items, bool sub = false) {
    Str255 title = {1, 'M'};
    MenuHandle m = NewMenu(id, title);
    if (*items) appendmenu(m, items);
    InsertMenu(m, sub ? hierMenu : 0);
    made_.push_back(m);
    return m;
  }
  std::vector<MenuHandle> made_;
};

TEST_F(CommandTable, TheProgramMenusThenTheSevenKeys) {
  void* table = nullptr;
  ASSERT_EQ(qv_GetCMDTable(&table), 0);
  ASSERT_NE(table, nullptr);
  int32_t n = 0;
  ASSERT_EQ(qv_GetCMDTableNumEntries(table, &n), 0);
  // Menu 2 gives N, O, the submenu's 1 and 2 in place of Recent, then S; the other menus add Z, R
  // and ?, and the empty menu 5 adds nothing. Those 8 and the 7 fixed keys make 15.
  const int32_t values[] = {'N', 'O', '1', '2', 'S', 'Z', 'R', '?', 49, 50, 51, 52, 53, 54, 55};
  // Fatal on a mismatch, because the loop indexes values by n.
  ASSERT_EQ(n, int32_t(std::size(values)));
  for (int32_t i = 0; i < n; ++i) {
    char title[256] = "x", text[256] = "x";
    int32_t v1 = -1, v2 = -1, v3 = -1;
    ASSERT_EQ(qv_GetCMDTableEntryData(table, i, title, text, &v1, &v2, &v3), 0);
    EXPECT_EQ(v1, values[i]) << i;
    EXPECT_EQ(v2, 0);
    EXPECT_EQ(v3, 0);
  }
  char text[256];
  ASSERT_EQ(qv_GetCMDTableEntryData(table, 2, nullptr, text, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(text, "One");
  int32_t v1 = 7;
  // Valid indexes run from 0 to n - 1; both neighbours are refused and v1 keeps its 7.
  EXPECT_EQ(qv_GetCMDTableEntryData(table, n, nullptr, nullptr, &v1, nullptr, nullptr), -1);
  EXPECT_EQ(qv_GetCMDTableEntryData(table, -1, nullptr, nullptr, &v1, nullptr, nullptr), -1);
  EXPECT_EQ(v1, 7);
  EXPECT_EQ(qv_FreeCMDTable(table), 0);
}

TEST_F(CommandTable, NullTables) {
  int32_t n = 3;
  EXPECT_EQ(qv_GetCMDTable(nullptr), -1);
  EXPECT_EQ(qv_GetCMDTableNumEntries(nullptr, &n), -1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(qv_GetCMDTableEntryData(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(qv_FreeCMDTable(nullptr), -1);
}

}  // namespace

namespace {

int32_t OpEvent(int32_t, int64_t) { return 3; }

TEST(CustomOpCallbacks, ByTypeNameAndIndex) {
  CustomOpEventCallbacks::ClearAll();
  ASSERT_EQ(qv_SetCustomOpEventCallBack("MyOp", 5, OpEvent), 0);
  qv_custom_op_event_proc cb = nullptr;
  EXPECT_EQ(qv_GetCustomOpEventCallBack("MyOp", 5, &cb), 0);
  EXPECT_EQ(cb, &OpEvent);
  // Set to a non-null pointer before each lookup, so that the null afterwards proves the call
  // wrote it. A lookup that finds nothing still returns 0.
  cb = OpEvent;
  EXPECT_EQ(qv_GetCustomOpEventCallBack("MyOp", 6, &cb), 0);
  EXPECT_EQ(cb, nullptr);
  cb = OpEvent;
  EXPECT_EQ(qv_GetCustomOpEventCallBack("Other", 5, &cb), 0);
  EXPECT_EQ(cb, nullptr);
  cb = OpEvent;
  EXPECT_EQ(qv_GetCustomOpEventCallBack(nullptr, 5, &cb), 0);
  EXPECT_EQ(cb, nullptr);
  CustomOpEventCallbacks::ClearAll();
}

}  // namespace

namespace {

// Without a program to play no flow is under way, so the render reports flow 1 as it stands
// before anything ran (phase 1 "after", the whole step done, no time spent), every field written.
TEST(RenderPosition, ANullRecordAndTheRenderBeforeAnyProgram) {
  EXPECT_EQ(qv_GetCurRenderPos(nullptr), 0);
  ProgItrFlowState s;
  // Several expected fields are 0, so a zeroed record could hide one that was never written; the
  // 0xEE fill exposes it.
  std::memset(&s, 0xEE, sizeof s);
  ASSERT_EQ(qv_GetCurRenderPos(&s), 0);
  EXPECT_EQ(s.flow, 1);
  EXPECT_EQ(s.reserved, -1);
  EXPECT_EQ(s.posKind, 1);
  EXPECT_EQ(s.featIndex, 0);
  EXPECT_EQ(s.stepEnd, 1.0);
  EXPECT_EQ(s.runTime, 0.0);
}

}  // namespace
