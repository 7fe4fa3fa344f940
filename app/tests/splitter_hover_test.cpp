// The idle pass over a splitter bar: the bar under the mouse takes its hot look and its cursor,
// and gives the look up once the mouse has gone elsewhere.
#include "app/idle.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "toolkit/splitter/splitter_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using shelltest::ShellWindowTest;

class SplitterHover : public ShellWindowTest {};

TEST_F(SplitterHover, TheBarUnderTheMouseIsHotAndShowsItsCursor) {
  const Rect a{40, 0, 240, 150}, b{40, 154, 240, 300};
  WindowPtr left = NewCWindow(nullptr, &a, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  WindowPtr right = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  CSplitterCtrl bar;
  ASSERT_TRUE(bar.Create(Rect{40, 0, 240, 300}, left, right, 4, 2, kSplitterVertical, 101));
  GrafPtr none = nullptr;
  SetPort(none);  // the mouse is then read in global coordinates
  SetMouseState(Point{100, 151}, false);
  AdjustCursorAndIdleText();
  EXPECT_TRUE(bar.IsHot());
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, SplitterCursor(true, false), sizeof now), 0);
  SetMouseState(Point{100, 60}, false);
  AdjustCursorAndIdleText();
  EXPECT_FALSE(bar.IsHot());
  bar.Destroy();
  DisposeWindow(left);
  DisposeWindow(right);
}

}  // namespace
