// The CAM palette's hooks as the shell fills them: its drawn buttons followed by the toolkit
// until the release, and double clicks told by time and place.
#include <gtest/gtest.h>

#include "app/cam_palette.h"
#include "app/display_periphery_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tests/test_dialog.h"
#include "platform/events.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/text_style.h"

namespace {

class CAMPaletteWiring : public shelltest::ShellWindowTest {
 protected:
  // Mouse states and palette hooks are global; both are cleared before the base fixture goes down.
  void TearDown() override {
    ClearQueuedMouseStates();
    SetCAMPaletteHooks(CAMPaletteHooks{});
    shelltest::ShellWindowTest::TearDown();
  }
};

// With the window's corner at 100, 100, the button covers 110 to 130 down and 110 to 190 across. A
// release at 120, 150 lies inside and counts, one at 50, 50 does not.
TEST_F(CAMPaletteWiring, ADrawnButtonOfThePaletteCountsWhenReleasedOnIt) {
  WireDisplayPeriphery();
  const CAMPaletteHooks hooks = GetCAMPaletteHooks();
  ASSERT_NE(hooks.trackDrawnButton, nullptr);
  EXPECT_FALSE(hooks.trackDrawnButton(1)) << "no palette window";
  OpenDialog(kCAMPaletteWindow, 4, Rect{100, 100, 300, 200});
  kvtest::SetTestItemRect(kCAMPaletteWindow, 1, Rect{10, 10, 30, 90});  // global {110, 110, 130, 190}
  const TextStyleBlock text = TKTextStyle("Do It", 0, 12);
  TKInitTextPictButton(true, false, kCAMPaletteWindow, 1, &text, 0);
  struct Case {
    Point release;
    bool counts;
  };
  for (const Case& c : {Case{{120, 150}, true}, Case{{50, 50}, false}}) {
    // The press and the release are queued before the call, because the tracking follows the
    // button until it is released. An empty queue afterwards shows that both were read.
    QueueMouseState(Point{120, 150}, true);
    QueueMouseState(c.release, false);
    EXPECT_EQ(hooks.trackDrawnButton(1), c.counts);
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u);
    ClearQueuedMouseStates();
  }
  TKEnableItem(kCAMPaletteWindow, 1, false);
  EXPECT_FALSE(hooks.trackDrawnButton(1));
}

// The hook remembers earlier presses, so the rows form one sequence and their order matters.
// Asking again about the same event must repeat the answer, and a press after a double click
// starts anew.
TEST_F(CAMPaletteWiring, ASecondPressSoonAtTheSamePlaceIsADoubleClick) {
  WireDisplayPeriphery();
  const CAMPaletteHooks hooks = GetCAMPaletteHooks();
  ASSERT_NE(hooks.isDoubleClick, nullptr);
  // A gap of exactly this length still counts as double. The late row comes soon + 1 after the
  // press before it and does not.
  const uint32_t soon = GetDblTime();
  auto press = [](uint32_t when, Point where, EventKind what = mouseDown) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = where;
    return e;
  };
  struct Case {
    const char* what;
    EventRecord event;
    bool isDouble;
  };
  const Case cases[] = {
      {"first press", press(1000, {50, 50}), false},
      {"the same event asked again", press(1000, {50, 50}), false},
      {"soon, 2 pixels off", press(1000 + soon, {52, 48}), true},
      {"the same event asked again", press(1000 + soon, {52, 48}), true},
      {"a third press: a new first", press(1001 + soon, {52, 48}), false},
      {"soon but elsewhere", press(1002 + soon, {60, 48}), false},
      {"at the place but late", press(1003 + 2 * soon, {60, 48}), false},
      {"a release", press(1004 + 2 * soon, {60, 48}, mouseUp), false},
  };
  for (const Case& c : cases) {
    EventRecord e = c.event;
    EXPECT_EQ(hooks.isDoubleClick(&e), c.isDouble) << c.what;
  }
  // A null event is answered with false.
  EXPECT_FALSE(hooks.isDoubleClick(nullptr));
}

}  // namespace
