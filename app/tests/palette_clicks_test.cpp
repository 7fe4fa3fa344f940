// A click on the actions or CAM palette while another window is in front brings the palette
// forward and stores the click for the loop to deliver again.
#include "app/palette_clicks.h"

#include <gtest/gtest.h>

#include "app/event_loop.h"
#include "app/idle.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/windows.h"

namespace {

using shelltest::ShellWindowTest;

class PaletteClicks : public ShellWindowTest {
 protected:
  void TearDown() override {
    DropReplayEvent();
    DeferWindowSelect(kNoWindow, kNoWindow);  // the actions palette's deferred selection
    ShellWindowTest::TearDown();
  }
};

TEST_F(PaletteClicks, APaletteBehindComesForwardAndItsClickIsReplayed) {
  struct Case {
    int16_t window;
    bool shown, behind;
    bool taken;
  };
  const Case cases[] = {
      {2, true, true, true},    // the actions palette behind the work window
      {13, true, true, true},   // the CAM palette
      {2, true, false, false},  // already in front: the click goes to its items
      {2, false, true, false},  // hidden: nothing to bring forward
      {7, true, true, false},   // another window: left to the other handlers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + (c.shown ? " shown" : " hidden") + (c.behind ? " behind" : " front"));
    WindowPtr palette = Open(c.window, Rect{40, 600, 380, 630}, plainDBox, c.shown);
    WindowPtr work = Open(9, Rect{100, 100, 300, 400});
    SelectWindow(c.behind ? work : palette);
    EventRecord click{};
    click.what = mouseDown;
    click.where = Point{50, 610};
    EXPECT_EQ(PaletteBehindClick(click, c.window), c.taken);
    EXPECT_EQ(IsReplayPending(), c.taken);
    if (c.taken) EXPECT_EQ(FrontWindow(), palette);
    DropReplayEvent();
    for (int16_t n : {c.window, int16_t(9)}) {
      DisposeWindow(GetWindowOfNumber(n));
      gWindowTable[n].window = nullptr;
    }
  }
}

}  // namespace
