// The GL corner triad asks the window table about the process list (window 5): its flag byte is
// the window's shown state, its rectangle the window's port rectangle, and the triad steps right
// by that width only while the list is shown.
#include "app/geo_window_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "display/opengl/gl_triads.h"

#include <gtest/gtest.h>

namespace {

using shelltest::ShellWindowTest;

GrafPort gViewport;

class CornerTriadWiring : public ShellWindowTest {
 protected:
  void TearDown() override {
    SetCornerTriadQueries(CornerTriadQueries());
    ShellWindowTest::TearDown();
  }
};

TEST_F(CornerTriadWiring, TheTriadStepsOverTheProcessListWhileItIsShown) {
  WireCornerTriad();
  CornerTriadQueries q = GetCornerTriadQueries();
  ASSERT_NE(q.windowSlotFlag, nullptr);
  ASSERT_NE(q.windowSlotRect, nullptr);
  // The viewport the triad is drawn in, as the viewports would answer.
  q.viewportPort = [](int32_t index) { return index == 0 ? &gViewport : nullptr; };
  SetCornerTriadQueries(q);
  Rect r{};
  EXPECT_EQ(q.windowSlotFlag(5), 0);  // no window in the slot
  EXPECT_FALSE(q.windowSlotRect(5, &r));
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0);
  WindowPtr list = Open(5, Rect{60, 0, 460, 120}, documentProc, false);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(q.windowSlotFlag(5), 0);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0) << "hidden";
  ShowWindow(list);
  EXPECT_EQ(q.windowSlotFlag(5), 1);
  ASSERT_TRUE(q.windowSlotRect(5, &r));
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 120);
  EXPECT_EQ(CornerTriadOffset(list), 0) << "a drawable that is no viewport of the left edge";
  HideWindow(list);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0);
}

}  // namespace
