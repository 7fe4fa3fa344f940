// A message box in the X window: drawn over the screen the window shows, answered by a click
// made with the server's XTest pointer, and gone from the window once answered.
#include "platform/modal_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t kWidth = 480, kHeight = 300;

// As the box holds the test thread until it is answered, a second thread plays the user, with one
// connection for the pointer and another for reading the window.
class X11ModalBoxTest : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, kHeight, kWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    OSKClearMessageBoxLog();
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    window_ = GetX11WindowId();
    // The box is shown through this hook, which presents the screen in the X window; it is set
    // once that window is open.
    SetModalBoxPresenter([] { PresentX11Screen(); });
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    // Taken out before the window closes, so that no box is presented to a closed screen.
    SetModalBoxPresenter(nullptr);
    CloseX11Screen();
    OSKClearMessageBoxLog();
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }

  xtest::XTestPointer hand_;
  xtest::XClient eye_;
  uint32_t window_ = 0;
};

TEST_F(X11ModalBoxTest, TheBoxShowsInTheWindowAndAClickThereAnswersIt) {
  const char* text = "Save changes to 'demo-mill.ekvx'?";
  // Must have the text and buttons that the message box call below produces, since the layout
  // worked out from it tells where to click.
  ModalBoxContent content;
  content.text = text;
  content.buttons = {{"Yes", kIDYES}, {"No", kIDNO}, {"Cancel", kIDCANCEL}};
  const ModalBoxLayout layout = LayOutModalBox(content);
  // Buttons keep the order of the content, so index 1 is No.
  const Rect no = layout.buttons[1];
  const Rect bar = layout.titleBar;
  // Composed before the box opens, as the picture the window has to return to.
  const DecodedPNG screen = xtest::ComposedScreenRGB();
  bool boxSeen = false;
  std::thread user([&] {
    // The box's title bar in the window: the active blue across it.
    eye_.CaptureStable(
        window_, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top,
        [](const DecodedPNG& img) {
          // The capture covers just the title bar, so the first three bytes are the bar's top left
          // pixel.
          const uint8_t* p = &img.rgb[0];
          return p[0] == 0 && p[1] == 0 && p[2] == 0x80;
        },
        &boxSeen, 10s, 30ms);
    // The click follows even when the box was not seen in time; otherwise the call below would
    // never return and the test would hang.
    hand_.MoveTo(window_, (no.left + no.right) / 2, (no.top + no.bottom) / 2);
    hand_.Button(1, true);
    hand_.Button(1, false);
    hand_.Sync();
  });
  // Returns only once the other thread's click has answered the box.
  const int32_t answer = OSKMessageBox(nullptr, text, "Korvanex", kMBYesNoCancel);
  user.join();
  EXPECT_TRUE(boxSeen) << "the box never showed in the window";
  EXPECT_EQ(answer, kIDNO);
  EXPECT_FALSE(IsModalBoxOpen());
  // Event-loop passes run between captures until the window matches the earlier picture.
  EXPECT_TRUE(xtest::SameImage(eye_.CaptureUntil(window_, screen, [] {
    EventRecord idle;
    WaitNextEvent(everyEvent, &idle, 0, nullptr);
  }), screen)) << "the screen shows again without the box";
}

}  // namespace
