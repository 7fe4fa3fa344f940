#include "app/window_close_hook.h"

#include <gtest/gtest.h>

#include "app/tests/shell_window_fixture.h"
#include "platform/events.h"

namespace {

class WindowCloseHookTest : public shelltest::ShellWindowTest {
 protected:
  void TearDown() override {
    ZMKXSetEventHook(3, saved_, savedData_);
    shelltest::ShellWindowTest::TearDown();
  }
  static int32_t Raise(int32_t kind, WindowPtr w) {
    EventRecord e{};
    e.message = reinterpret_cast<intptr_t>(w);
    return WindowCloseHook(kind, &e);
  }
  ZMKXEventHookProc saved_ = ZMKXGetEventHook(3);
  void* savedData_ = ZMKXGetEventHookUserData(3);
};

TEST_F(WindowCloseHookTest, OnlyDialogModuleWindowsAreClosed) {
  struct Case {
    int16_t number;
    bool closes;
  } cases[] = {{233, false}, {234, true}, {300, true}, {333, true}, {334, false}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    WindowPtr w = Open(c.number);
    ASSERT_TRUE(IsOpen(c.number));
    EXPECT_EQ(Raise(2, w), 0);  // another kind: nothing
    EXPECT_TRUE(IsOpen(c.number));
    EXPECT_EQ(Raise(3, w), 0);
    EXPECT_EQ(IsOpen(c.number), !c.closes);
  }
  EXPECT_EQ(Raise(3, nullptr), 0);
}

TEST_F(WindowCloseHookTest, ACollapsedModuleWindowIsRestoredBeforeItCloses) {
  Open(240);
  SetWindowCollapsed(240, true);
  ASSERT_TRUE(IsWindowCollapsed(240));
  Raise(3, GetWindowOfNumber(240));
  EXPECT_FALSE(IsOpen(240));
  EXPECT_FALSE(GetWindowOfNumber(240));
  // A window opened again in the slot does not come back collapsed.
  Open(240);
  EXPECT_FALSE(IsWindowCollapsed(240));
}

int gEarlierCalls = 0;
int32_t Earlier(int32_t, EventRecord*) {
  ++gEarlierCalls;
  return 0;
}

TEST_F(WindowCloseHookTest, TheHookItReplacesStillRuns) {
  gEarlierCalls = 0;
  ZMKXSetEventHook(3, Earlier, nullptr);
  InstallWindowCloseHook();
  EXPECT_EQ(ZMKXGetEventHook(3), &WindowCloseHook);
  InstallWindowCloseHook();  // twice does not chain to itself
  WindowPtr w = Open(250);  // the toolbox may tell the hook of the new front window itself
  const int before = gEarlierCalls;
  EventRecord e{};
  e.message = reinterpret_cast<intptr_t>(w);
  ZMKXGetEventHook(3)(3, &e);
  EXPECT_EQ(gEarlierCalls, before + 1);
  EXPECT_FALSE(IsOpen(250));
}

}  // namespace
