// The actions palette, module windows, cursors, the event loop, dialog states, the clipboard and
// the debug dialog as a module reaches them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/tests/test_dialog.h"
#include "display/viewports/viewport_manager.h"
#include "platform/clipboard.h"
#include "platform/cursors.h"
#include "platform/native_windows.h"
#include "platform/oswin/oswin.h"
#include "platform/tooltips.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/ui_state_hooks.h"
#include "services/crash_report.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Items clicked, in click order. An empty list therefore proves that a call never reached the
// handler, which the items' values alone could not show.
std::vector<int16_t> gClicked;
// The spinning cursor's clock: a test sets this and the tick source returns it, so no test waits
// for real time.
uint32_t gNow = 0;

// The palette's handler as the shell has it: a click flips the item.
void ClickItem(int16_t item) {
  gClicked.push_back(item);
  // The handler does the flip, so an item that changes after a set call proves the click went
  // through here. It toggles blindly: a needless click would turn a right state wrong.
  TKSetItemValue(2, item, TKGetItemValue(2, item) != 0 ? 0 : 1, false);
}

// The hooks, clipboard, cursor phase and windows are shared by the whole process, so the fixture
// resets them on both sides of a test. Tests may leave dialogs open and hooks replaced.
class UiStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // QuickDraw has to be set up before the window manager that draws with it.
    InitGraf();
    InitWindows();
    ResetInternalUiState();
    ResetClipboard();
    gClicked.clear();
    UiStateHooks hooks;
    hooks.toggleActionsItem = ClickItem;
    SetUiStateHooks(hooks);
  }
  void TearDown() override {
    // Closes whatever a test opened, by number from 0 to 373. This runs while the hooks and
    // QuickDraw are still up; a test that opens a window with a higher number must close it
    // itself.
    for (int16_t w = 0; w < 374; ++w)
      if (GetWindowOfNumber(w)) TKCloseDialog(w);
    SetUiStateHooks({});
    SetViewportHooks({});
    SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
    SetTickSource(nullptr);
    ResetInternalUiState();
    ResetClipboard();
    ResetSpinCursorPhase();
    QDShutdown();
  }
  // A failed ASSERT here returns only from this helper, not from the calling test. The palette is
  // dialog 2 and its controls 1 to 16 are the items of the same numbers.
  static void OpenPalette() {
    ASSERT_NE(kvtest::OpenTestDialog(2, kvtest::TestItems(16, uint8_t(ctrlItem + chkCtrl)), Rect{70, 10, 120, 400}, false),
              nullptr);
    // Switches as the palette's picture items are: a value of 0 or 1, enabled.
    for (int16_t i = 1; i <= 16; ++i) TKInitCheck(true, 0, 2, i, 0);
  }
};

TEST_F(UiStateTest, PaletteControlsOutsideOneToSixteenAreRefused) {
  OpenPalette();
  // 7 is neither state, so finding it again after the loop shows that refused calls leave the
  // output alone.
  uint8_t out = 7;
  for (int32_t control : {0, 17, -1, 1000}) {
    EXPECT_EQ(qvi_GetActionPaletteControlActive(control, &out), -1) << control;
    EXPECT_EQ(qvi_GetActionPaletteControlState(control, &out), -1) << control;
    EXPECT_EQ(qvi_SetActionPaletteControlState(control, 1), -1) << control;
  }
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(gClicked.empty());
  // Control 1 is valid, so only the null pointer can cause this refusal.
  EXPECT_EQ(qvi_GetActionPaletteControlState(1, nullptr), -1);
}

TEST_F(UiStateTest, PaletteControlsReadAndClick) {
  OpenPalette();
  TKEnableItem(2, 9, false);
  TKSetItemValue(2, 4, 1, false);
  // Item 9 was disabled and item 4 switched on above; 1 and 16 are the untouched ends of the
  // range.
  struct Case {
    int32_t control;
    uint8_t active, state;
  } const cases[] = {{1, 1, 0}, {4, 1, 1}, {9, 0, 0}, {16, 1, 0}};
  for (const Case& c : cases) {
    // Set afresh for each control so that an answer left from the previous one cannot pass.
    uint8_t active = 7, state = 7;
    ASSERT_EQ(qvi_GetActionPaletteControlActive(c.control, &active), 0);
    ASSERT_EQ(qvi_GetActionPaletteControlState(c.control, &state), 0);
    EXPECT_EQ(active, c.active) << c.control;
    EXPECT_EQ(state, c.state) << c.control;
  }
  // A state equal to the item's is no click; a different one clicks through the handler.
  ASSERT_EQ(qvi_SetActionPaletteControlState(4, 1), 0);
  EXPECT_TRUE(gClicked.empty());
  // Item 4 is at 1 and 0 is asked for: one click, and ClickItem flips it to 0.
  ASSERT_EQ(qvi_SetActionPaletteControlState(4, 0), 0);
  ASSERT_EQ(gClicked, std::vector<int16_t>{4});
  EXPECT_EQ(TKGetItemValue(2, 4), 0);
}

// Saved on: put back; saved off: left as the user has it now.
TEST_F(UiStateTest, SavedPaletteStatesRestoreOnlyWhatWasOn) {
  OpenPalette();
  TKSetItemValue(2, 3, 1, false);
  TKSetItemValue(2, 7, 1, false);
  TKSetItemValue(2, 1, 1, false);  // control 1 is not among the saved ones
  ASSERT_EQ(qvi_SaveActionPaletteStates(), 0);
  // After the save, 3 goes off, 5 goes on and 1 goes off, while 7 stays on. Of the saved controls
  // only 3 now differs from a saved "on".
  TKSetItemValue(2, 3, 0, false);
  TKSetItemValue(2, 5, 1, false);
  TKSetItemValue(2, 1, 0, false);
  ASSERT_EQ(qvi_SetByActionPaletteStates(), 0);
  // The whole list is compared: 7 was saved on and is still on, and a click would have switched it
  // off.
  EXPECT_EQ(gClicked, std::vector<int16_t>{3});
  EXPECT_EQ(TKGetItemValue(2, 3), 1);
  EXPECT_EQ(TKGetItemValue(2, 5), 1) << "saved off: left as it is";
  EXPECT_EQ(TKGetItemValue(2, 7), 1);
  EXPECT_EQ(TKGetItemValue(2, 1), 0);
}

TEST_F(UiStateTest, ModuleWindowsByTheirNativeHandle) {
  // Rect is top, left, bottom, right: the content starts at left 50, top 100 and is 200 by 200.
  // Window 250 is accepted as a module's own, while 121 below is refused.
  WindowPtr mine = kvtest::OpenTestDialog(250, kvtest::TestItems(1), Rect{100, 50, 300, 250});
  WindowPtr program = kvtest::OpenTestDialog(121, kvtest::TestItems(1), Rect{10, 10, 40, 300});
  ASSERT_NE(mine, nullptr);
  void* handle = reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(mine));
  void* other = reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(program));
  int32_t h = 0, w = 0;
  // A window of the program, no handle, and a value that is no window's handle are all refused
  // alike.
  for (void* bad : {other, static_cast<void*>(nullptr), reinterpret_cast<void*>(intptr_t(12345))}) {
    EXPECT_EQ(qvi_SetWindowDefaultRect(bad, nullptr), -1);
    EXPECT_EQ(qvi_GetWindowCaptionSize(bad, &h, &w), -1);
    EXPECT_EQ(qvi_UncollapseManagedWindow(bad), -1);
  }
  Rect stored{};
  EXPECT_FALSE(ZMKXGetWindowDefaultRect(program, &stored));

  // Screen coordinates become client coordinates of the main window.
  ViewportHooks vh;
  vh.mainWindowRect = [] { return Rect{20, 10, 700, 900}; };
  SetViewportHooks(vh);
  // This order differs from Rect's. With the main window at left 10, top 20, the result is
  // 60-10=50, 120-20=100, 260-10=250 and 320-20=300.
  const int32_t rect[4] = {60, 120, 260, 320};  // left, top, right, bottom
  ASSERT_EQ(qvi_SetWindowDefaultRect(handle, rect), 0);
  ASSERT_TRUE(ZMKXGetWindowDefaultRect(mine, &stored));
  EXPECT_EQ(stored.left, 50);
  EXPECT_EQ(stored.top, 100);
  EXPECT_EQ(stored.right, 250);
  EXPECT_EQ(stored.bottom, 300);
  // Without a rectangle: the window's own content.
  ASSERT_EQ(qvi_SetWindowDefaultRect(handle, nullptr), 0);
  ASSERT_TRUE(ZMKXGetWindowDefaultRect(mine, &stored));
  // The window's own position is shifted the same way: 50-10=40 and 100-20=80. The width stays
  // 200.
  EXPECT_EQ(stored.left, 40);
  EXPECT_EQ(stored.top, 80);
  EXPECT_EQ(stored.right - stored.left, 200);

  ASSERT_EQ(qvi_GetWindowCaptionSize(handle, &h, &w), 0);
  EXPECT_GT(h, 0);
  EXPECT_GT(w, 0);
  // Collapsed first, and checked, so that the uncollapse call has something to undo.
  ZMKXCollapseWindow(mine, 0, true);
  ASSERT_TRUE(ZMKXIsWindowCollapsed(mine));
  ASSERT_EQ(qvi_UncollapseManagedWindow(handle), 0);
  EXPECT_FALSE(ZMKXIsWindowCollapsed(mine));
}

TEST_F(UiStateTest, CursorsByNumber) {
  for (int32_t n = 1; n <= 4; ++n) {
    ASSERT_EQ(qvi_SetCursor(n), 0) << n;
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    EXPECT_EQ(std::memcmp(&now, *GetCursor(int16_t(n)), sizeof now), 0) << n;
  }
  // The loop above leaves cursor 4 showing; a refused number must keep it.
  Cursor before{};
  ZMKXGetCurrentCursor(&before);
  // 5 and 0 lie just outside the numbered cursors. -2 lies just beyond -1, which is accepted below
  // and means the arrow.
  for (int32_t n : {5, 0, -2, 1000}) {
    EXPECT_EQ(qvi_SetCursor(n), -1) << n;
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0) << n;
  }
  ASSERT_EQ(qvi_SetCursor(-1), 0);
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, GetArrowCursor(), sizeof now), 0);
}

TEST_F(UiStateTest, SpinningCursorStepsAtMostEveryTwentyTicks) {
  SetTickSource([] { return gNow; });
  ResetSpinCursorPhase();
  struct Step {
    uint32_t ticks;
    int32_t phase;
  } const steps[] = {{100, 32}, {110, 32}, {119, 32}, {120, 64}, {121, 64}, {200, 96}};
  for (const Step& s : steps) {
    gNow = s.ticks;
    ASSERT_EQ(qvi_SpinCursor(), 0);
    EXPECT_EQ(GetSpinCursorPhase(), s.phase) << s.ticks;
  }
}

TEST_F(UiStateTest, PrivateClipboardRoundTrip) {
  const char data[] = "tool 12";
  // The size is 8, terminator included, so the bytes read back form a complete string.
  ASSERT_EQ(qvi_ItemToClipboard(data, "KV Tool Record", int32_t(sizeof data)), 0);
  char out[sizeof data] = {};
  ASSERT_EQ(qvi_ClipboardToItem(out, "KV Tool Record", int32_t(sizeof out)), 0);
  EXPECT_STREQ(out, data);
  // A second put empties the clipboard first: the first format is gone.
  ASSERT_EQ(qvi_ItemToClipboard("x", "Other", 1), 0);
  char again[sizeof data] = {};
  EXPECT_EQ(qvi_ClipboardToItem(again, "KV Tool Record", int32_t(sizeof again)), -1);
  // The failed read has not written to the start of the buffer.
  EXPECT_EQ(again[0], 0);
  // Bad input and a clipboard someone else holds open.
  EXPECT_EQ(qvi_ItemToClipboard(nullptr, "F", 1), -1);
  EXPECT_EQ(qvi_ItemToClipboard(data, "", 1), -1);
  EXPECT_EQ(qvi_ItemToClipboard(data, "F", -1), -1);
  EXPECT_EQ(qvi_ClipboardToItem(out, nullptr, 1), -1);
  // The test holds the clipboard open itself. -2 tells a busy clipboard from bad input or a
  // missing format, which give -1; "Other" is the format present, so its absence cannot be the
  // cause.
  ASSERT_TRUE(OpenClipboard());
  EXPECT_EQ(qvi_ItemToClipboard(data, "F", 1), -2);
  EXPECT_EQ(qvi_ClipboardToItem(out, "Other", 1), -2);
  CloseClipboard();
}

TEST_F(UiStateTest, DialogStates) {
  int32_t out = 9;
  EXPECT_EQ(qvi_GetTileListDialogState(3, &out), -1);
  // Unlike the palette calls, a refused selector still clears the output: 9 becomes 0.
  EXPECT_EQ(out, 0);
  EXPECT_EQ(qvi_GetTileListDialogState(0, nullptr), -1);
  for (int32_t what : {0, 1, 2}) {
    ASSERT_EQ(qvi_GetTileListDialogState(what, &out), 0) << what;
    EXPECT_EQ(out, 0) << what;
  }
  ASSERT_NE(kvtest::OpenTestDialog(171, kvtest::TestItems(1)), nullptr);
  ASSERT_EQ(qvi_GetTileListDialogState(0, &out), 0);
  EXPECT_EQ(out, 1);
  ASSERT_NE(kvtest::OpenTestDialog(69, kvtest::TestItems(1)), nullptr);
  ASSERT_EQ(qvi_GetTileListDialogState(1, &out), 0);
  EXPECT_EQ(out, 1);
  // The operation dialog answers action 5 through the process dialogs' bridge.
  InternalInterfaceHooks hooks = DefaultInternalInterfaceHooks();
  // True for this one dialog and action only, so an answer of 1 shows that selector 2 asked
  // exactly that question.
  hooks.callDlogModule = [](int32_t dialog, int32_t action, int32_t, int32_t) { return dialog == 1 && action == 5; };
  SetInternalInterfaceHooks(hooks);
  ASSERT_EQ(qvi_GetTileListDialogState(2, &out), 0);
  EXPECT_EQ(out, 1);

  EXPECT_EQ(qvi_GetSyncDialogShown(&out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(qvi_SetSyncDialogShown(0), 0);
  EXPECT_EQ(qvi_GetSyncDialogShown(nullptr), -1);
}

TEST_F(UiStateTest, DebugDialogItemsWhileOpen) {
  for (int32_t type : {1, 2, 3, 4}) {
    EXPECT_FALSE(qvi_DebugDlog_CK(type));
    EXPECT_EQ(qvi_DebugDlog_ET(type), 0.0);
    qvi_SetDebugDlog_ET(type, 5);  // nothing to store it in
  }
  std::vector<DitlItem> items = kvtest::TestItems(16, uint8_t(ctrlItem + chkCtrl));
  // Dialog items count from 1 and the vector from 0, hence i - 1. These four become edit fields
  // among the check boxes.
  for (int i : {5, 7, 9, 11}) items[size_t(i - 1)] = kvtest::TestItem(editText, Rect{0, 0, 10, 40}, "0");
  ASSERT_NE(kvtest::OpenTestDialog(205, items), nullptr);
  for (int16_t i : {5, 7, 9, 11}) TKInitNumericEditText(true, 205, i, 0, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t i : {13, 14, 15, 16}) TKInitCheck(true, 0, 205, i, 0);
  // Item 15 is the third of the check boxes 13 to 16, so type 3 reads as on and type 1 as off.
  TKSetItemValue(205, 15, 1, false);
  EXPECT_TRUE(qvi_DebugDlog_CK(3));
  EXPECT_FALSE(qvi_DebugDlog_CK(1));
  EXPECT_FALSE(qvi_DebugDlog_CK(5));
  EXPECT_FALSE(qvi_DebugDlog_CK(0));
  qvi_SetDebugDlog_ET(2, 2.5);
  EXPECT_EQ(qvi_DebugDlog_ET(2), 2.5);
  // Writing type 2 has not touched its neighbour; type 5 is out of range and reads as 0.
  EXPECT_EQ(qvi_DebugDlog_ET(1), 0.0);
  EXPECT_EQ(qvi_DebugDlog_ET(5), 0.0);
}

TEST_F(UiStateTest, CrashRecordIsCopiedWhole) {
  // The 16 bytes past the record's 3096 are a guard: any that lose 0xEE show a copy that ran too
  // far.
  std::vector<uint8_t> buffer(3096 + 16, 0xEE);
  ASSERT_EQ(qvi_GetWERData(buffer.data()), 0);
  EXPECT_EQ(std::memcmp(buffer.data(), &GetCrashReportBlock(), 3096), 0);
  for (size_t i = 3096; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  EXPECT_EQ(qvi_GetWERData(nullptr), -1);
}

// The module's idle procedure ends the nested loop; loops nest with their own procedures.
int gIdleCalls = 0;
// Returns 0 on the first two calls and 1 on the third, the value that asks the loop to stop.
int32_t IdleThrice(void) { return ++gIdleCalls >= 3 ? 1 : 0; }
// Stands in for the shell's loop: false when the idle procedure ends it, true otherwise. The limit
// of 100 passes keeps a procedure that never ends it from hanging the test.
bool FakeLoop(bool (*idle)()) {
  for (int pass = 0; pass < 100; ++pass)
    if (idle && idle()) return false;
  return true;  // as if a handler ended it
}

TEST_F(UiStateTest, EventLoopRunsUntilTheIdleProcedureEndsIt) {
  EXPECT_EQ(qvi_EventLoop(IdleThrice), 0) << "no loop in the shell: nothing runs";
  EXPECT_EQ(gIdleCalls, 0);
  // Starts from the hooks in place so that the fixture's click handler is kept.
  UiStateHooks hooks = GetUiStateHooks();
  hooks.eventLoop = FakeLoop;
  SetUiStateHooks(hooks);
  // The third pass gets true from the idle procedure, FakeLoop returns false and the module sees
  // 0. With no procedure, below, all 100 passes run and it sees 1.
  EXPECT_EQ(qvi_EventLoop(IdleThrice), 0);
  EXPECT_EQ(gIdleCalls, 3);
  EXPECT_EQ(qvi_EventLoop(nullptr), 1);
}

}  // namespace

namespace {

TEST_F(UiStateTest, BalloonsAndRoutedMessages) {
  ASSERT_EQ(qvi_ShowBalloon(1, 120, 80, 1, 2, L"Value out of range"), 0);
  ZMKXBalloonShown shown;
  ASSERT_TRUE(ZMKXGetShownBalloon(1, &shown));
  EXPECT_EQ(shown.text, "Value out of range");
  EXPECT_EQ(shown.tail.h, 120);
  EXPECT_EQ(shown.tail.v, 80);
  EXPECT_EQ(shown.variant, 2);
  // A null text takes the balloon down again.
  ASSERT_EQ(qvi_ShowBalloon(1, 0, 0, 0, 0, nullptr), 0);
  EXPECT_FALSE(ZMKXGetShownBalloon(1, &shown));

  // A message reaches the window's procedure: the caption set through it reads back.
  WindowPtr w = kvtest::OpenTestDialog(260, kvtest::TestItems(1));
  ASSERT_NE(w, nullptr);
  void* handle = reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(w));
  const char title[] = "Probe";
  qvi_RouteWinMsg(handle, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(title));
  char back[32] = {};
  // WM_GETTEXT answers with the characters copied, without the terminator: 5 for "Probe".
  EXPECT_EQ(qvi_RouteWinMsg(handle, WM_GETTEXT, sizeof back, reinterpret_cast<intptr_t>(back)), 5);
  EXPECT_STREQ(back, "Probe");
  EXPECT_EQ(qvi_RouteWinMsg(nullptr, WM_GETTEXT, sizeof back, reinterpret_cast<intptr_t>(back)), 0);
  // Starts as a value that is no window, so the comparison below proves the call wrote the output.
  void* app = reinterpret_cast<void*>(intptr_t(1));
  ASSERT_EQ(qvi_GetAppHWND(&app), 0);
  EXPECT_EQ(app, reinterpret_cast<void*>(OSKGetMainWin()));
  EXPECT_EQ(qvi_GetAppHWND(nullptr), -1);
}

}  // namespace
