// The transforms' place in the program: the geometry menu's transform commands, the workgroup
// list's entries and the all-workgroups flow, with the program's own dialog resources.
#include "app/transforms_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/current_context.h"
#include "app/dialog_events.h"
#include "app/event_pending.h"
#include "app/tests/shell_window_fixture.h"
#include "app/utility_windows.h"
#include "document/undo/undo_manager.h"
#include "platform/os.h"
#include "services/alerts.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/sort_window.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/item_values.h"

namespace {

// Ordered log of what the hooks and steps of the all-workgroups test did. SetUp empties it, so the
// test can compare the whole list, order included.
std::vector<std::string> gCalls;
int gCallbacks = 0;

// Runs the tests on the built program's resource file: SetUp puts that file in place of the
// application's reference number before wiring the transforms, and TearDown takes out the hooks
// and registered defaults and puts the old number back.
class TransformsWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile((std::string(KV_PROGRAM_DIR) + "/kvmain.rsc").c_str(), fsRdPerm);
    // A failure here ends SetUp before the reference number is swapped. TearDown still runs then,
    // which is why it looks at program_ before closing the file.
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    ResetUndoManager();
    // The program's own deletion of a closed window's object.
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    WireTransforms();
    // The current kind is state outside the fixture, so it is cleared here to keep one test's last
    // choice from reaching the next.
    SetCurrentTransformKind(kNoTransformWindow);
  }
  void TearDown() override {
    // The windows are closed while deleteObject is still set; with the hook cleared first, their
    // objects would not be deleted through it.
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = nullptr;
    SetWindowTableHooks(table);
    ClearDlogDefaultsRegistry();
    SetTransformHooks(TransformHooks{});
    SetCurrentContextHooks(CurrentContextHooks{});
    ResetUndoManager();
    if (program_ > 0) CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    ShellWindowTest::TearDown();
  }
  static void Command(int32_t command) { RunPendingMenuCommand("MenuCommand", command); }
  static bool Open(int16_t w) { return DialogObjectOf(w) != nullptr; }
  int16_t program_ = 0, savedApp_ = 0;
};

TEST_F(TransformsWiring, TheGeometryMenusTransformCommandsOpenThePaletteAndTheWindows) {
  Command(60);  // translate from the menu: its own Do-it
  ASSERT_TRUE(Open(36));
  EXPECT_TRUE(OpenTransformWindowObject(36)->MenuMode());
  // Window 36 was the last one open, yet the palette is expected to bring 32, so a window opened
  // from the menu does not decide what the palette starts with.
  Command(54);  // the palette closes the menu's window and opens its kind's beside it
  ASSERT_TRUE(Open(31));
  EXPECT_FALSE(Open(36));
  EXPECT_TRUE(Open(32));
  // With the palette open, command c stands for window c - 24 and palette item w - 29: command 56
  // gives window 32 and item 3, command 60 gives window 36 and item 7. Command 60 gave a menu-mode
  // window above; beside the palette it must not.
  for (int32_t c = 56; c <= 60; ++c) {
    Command(c);
    const int16_t w = int16_t(c - 24);
    ASSERT_TRUE(Open(w)) << c;
    EXPECT_FALSE(OpenTransformWindowObject(w)->MenuMode()) << c;
    EXPECT_EQ(CurrentTransformKind(), w);
    EXPECT_NE(TKGetItemValue(31, int16_t(w - 29)), 0);
  }
  Command(61);  // not a transform command: passed on, nothing opens
  EXPECT_FALSE(Open(37));
}

TEST_F(TransformsWiring, TheWorkgroupListOpensThePaletteWithEveryWorkgroupAndThePages) {
  HandleWGListMenu(11);  // page 6: the scale window, from the menu, every workgroup
  ASSERT_TRUE(Open(35));
  EXPECT_NE(TKGetItemValue(35, AllWorkgroupsItemOf(35)), 0);
  EXPECT_TRUE(OpenTransformWindowObject(35)->MenuMode());
  HandleWGListMenu(7);
  ASSERT_TRUE(Open(31));
  EXPECT_FALSE(Open(35));
  EXPECT_NE(TKGetItemValue(31, kDupAndAllWorkgroups), 0);
}

TEST_F(TransformsWiring, TheAllWorkgroupsFlowRunsEveryVisibleWorkgroupAsOneUndoStep) {
  CurrentContextHooks c;
  // The kinds asked for go into the log, so the later comparison also checks the flow's request;
  // the answer is a fixed list of three workgroups.
  c.collectWorkgroups = [](const std::vector<int32_t>& kinds) {
    std::string text = "collect";
    for (int32_t k : kinds) text += " " + std::to_string(k);
    gCalls.push_back(text);
    return std::vector<int16_t>{2, 4, 6};
  };
  c.enterWorkgroup = [](int16_t wg, bool select) {
    gCalls.push_back("enter " + std::to_string(wg) + (select ? " selected" : ""));
  };
  c.restoreWorkgroup = [](int16_t) { gCalls.push_back("restore"); };
  SetCurrentContextHooks(c);
  // Stands in for one transform run: it pushes an undo state whose callback only counts its calls,
  // and answers true so that the flow goes on to the next workgroup.
  auto step = [](void*) {
    PushCustomUndoState([](int32_t, int64_t*, void*, void*) { ++gCallbacks; }, nullptr);
    gCalls.push_back("step");
    return true;
  };
  // No answer is queued, so the question is declined. The empty log shows that not even the
  // collecting of workgroups has begun by then.
  EXPECT_FALSE(RepeatTransformPage(step, nullptr));  // Cancel, the default answer
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(CanUndo());
  OSKQueueMessageBoxAnswer(1);
  EXPECT_TRUE(RepeatTransformPage(step, nullptr));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"collect 0 2 4", "enter 2 selected", "step", "enter 4 selected", "step",
                                              "enter 6 selected", "step", "restore"}));
  ASSERT_TRUE(CanUndo());
  // The callback already runs while a state is pushed, so three steps give three calls before
  // anything is undone. Later calls are measured from this count.
  const int captured = gCallbacks;
  EXPECT_EQ(captured, 3) << "one state per workgroup";
  UndoLastStep();
  EXPECT_GT(gCallbacks, captured);
  // Checks for a multiple of three rather than an exact number, so the test does not depend on how
  // often one state's callback is called during an undo.
  EXPECT_EQ((gCallbacks - captured) % 3, 0) << "the three states swapped back together";
  EXPECT_FALSE(CanUndo()) << "the three runs are one step";
  // A run that answers false ends the flow.
  gCalls.clear();
  OSKQueueMessageBoxAnswer(1);
  // The false answer comes in workgroup 2, so 4 and 6 are never entered, but the restore still has
  // to follow and the flow itself answers false.
  EXPECT_FALSE(RepeatTransformPage([](void*) {
    gCalls.push_back("stopped");
    return false;
  }, nullptr));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"collect 0 2 4", "enter 2 selected", "stopped", "restore"}));
}

TEST_F(TransformsWiring, GeometryCommand71AndWorkgroupEntry14OpenTheSortWindow) {
  Command(71);
  ASSERT_TRUE(Open(kSortWindow));
  EXPECT_EQ(TKGetItemValue(kSortWindow, kSortAllWorkgroups), 0);
  // The window must be closed before entry 14 is tried: a second request leaves an open window as
  // it is, as the end of this test shows, and TearDown's list does not include this window.
  CloseSortWindow();
  ASSERT_FALSE(Open(kSortWindow));
  HandleWGListMenu(14);  // with every workgroup
  ASSERT_TRUE(Open(kSortWindow));
  EXPECT_NE(TKGetItemValue(kSortWindow, kSortAllWorkgroups), 0);
  // Asked again while open, the window stays the one it was.
  CSortWindow* before = OpenSortWindowObject();
  Command(71);
  EXPECT_EQ(OpenSortWindowObject(), before);
  CloseSortWindow();
}

}  // namespace
