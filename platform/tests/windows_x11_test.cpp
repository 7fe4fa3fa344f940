// The window layer's tracking under a real X server (Xvfb): a press in a window's frame, moves
// and a release of the server's XTest pointer, as a user's hand would make them, are followed
// by the drag and the close box until the release.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <initializer_list>
#include <thread>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class WindowsX11Test : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, 240, 320};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    CloseX11Screen();
    InitWindows();
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }

  // Presses the pointer at (h, v) of the screen and returns the mouse-down the pump queued.
  EventRecord PressAt(int16_t h, int16_t v) {
    hand_.MoveTo(window_, h, v);
    hand_.Button(1, true);
    hand_.Sync();
    EventRecord e{};
    const auto deadline = Clock::now() + 10s;
    while (!GetNextEvent(mDownMask, &e) && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
    return e;
  }
  // Moves the pointer through the points, then lets go at the last. With a pause, the hand
  // moves on a thread of its own while the caller tracks, so the tracking must wait for it.
  void MoveAndRelease(std::initializer_list<Point> path, std::chrono::milliseconds pause = 0ms) {
    for (const Point& p : path) {
      std::this_thread::sleep_for(pause);
      hand_.MoveTo(window_, p.h, p.v);
      hand_.Sync();
    }
    std::this_thread::sleep_for(pause);
    hand_.Button(1, false);
    hand_.Sync();
  }

  xtest::XTestPointer hand_;
  uint32_t window_ = 0;
};

TEST_F(WindowsX11Test, ADragOfTheTitleBarMovesTheWindowByThePointersWay) {
  const Rect b{60, 60, 140, 160};
  WindowPtr w = NewCWindow(nullptr, &b, reinterpret_cast<const unsigned char*>("\x04" "Drag"), true, documentProc,
                           kFirstWindowOfClass(), true, 0);
  ASSERT_NE(w, nullptr);
  const EventRecord down = PressAt(100, 50);  // the title bar, above the content
  ASSERT_EQ(down.what, mouseDown);
  WindowPtr found = nullptr;
  ASSERT_EQ(FindWindow(down.where, &found), inDrag);
  ASSERT_EQ(found, w);
  std::thread hand([&] { MoveAndRelease({Point{60, 120}, Point{80, 150}, Point{90, 160}}, 40ms); });
  const Rect limits{20, 0, 240, 320};
  DragWindow(w, down.where, &limits);  // returns at the release, after the moves
  hand.join();
  // The pointer went 60 right and 40 down: so did the content.
  EXPECT_EQ((**w->contRgn).rgnBBox.left, 60 + 60);
  EXPECT_EQ((**w->contRgn).rgnBBox.top, 60 + 40);
  EXPECT_FALSE(StillDown());
}

TEST_F(WindowsX11Test, TheCloseBoxAnswersWhereThePointerIsLetGo) {
  const Rect b{60, 60, 140, 160};
  WindowPtr w = NewCWindow(nullptr, &b, reinterpret_cast<const unsigned char*>("\x05" "Close"), true, documentProc,
                           kFirstWindowOfClass(), true, 0);
  ASSERT_NE(w, nullptr);
  // The built-in close box: (44, 67) .. (56, 79).
  EventRecord down = PressAt(72, 50);
  WindowPtr found = nullptr;
  ASSERT_EQ(FindWindow(down.where, &found), inGoAway);
  std::thread back([&] { MoveAndRelease({Point{50, 150}, Point{50, 73}}, 40ms); });  // out and back in
  EXPECT_TRUE(TrackGoAway(w, down.where));
  back.join();
  down = PressAt(72, 50);
  std::thread away([&] { MoveAndRelease({Point{100, 150}}, 40ms); });  // let go outside
  EXPECT_FALSE(TrackGoAway(w, down.where));
  away.join();
}

}  // namespace
