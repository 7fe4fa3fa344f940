// The menu bar in the X window, driven through the server's XTest pointer: a press on a title
// reaches the program as a menu selection, the menu shows in the window while the pointer moves,
// and the release or a second click chooses.
#include "platform/menu_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int16_t kWidth = 320, kHeight = 200;
constexpr int16_t kFile = 2, kEdit = 3;

// The test thread plays the program and may block inside the toolbox, so the pointer is moved and
// the window read over two further server connections, hand_ and eye_, which a second thread can
// use meanwhile.
class X11MenuBarTest : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
    // checked here before anything is built on the server.
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitMenus();
    Rect device{0, 0, kHeight, kWidth};
    // The size is set before the window opens, because the window takes its size from the main
    // device.
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    // Queued mouse states stand in for the live mouse while they last, so leftovers would hide the
    // XTest pointer.
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    file_ = newmenu(kFile, "File");
    // "(" disables an entry and "/" gives its command key: New is entry 1, Open... entry 2 and the
    // dimmed Close entry 3.
    appendmenu(file_, "New/N;Open.../O;(Close/W");
    edit_ = newmenu(kEdit, "Edit");
    appendmenu(edit_, "Undo/Z");
    // Inserting before ID 0 puts a menu at the end of the bar, so File becomes title 1 and Edit
    // title 2.
    InsertMenu(file_, 0);
    InsertMenu(edit_, 0);
    DrawMenuBar();
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp too; with no server there is nothing to
    // undo.
    if (server_ == nullptr) return;
    CloseX11Screen();
    DisposeMenu(file_);
    DisposeMenu(edit_);
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    InitMenus();
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }

  // Point takes the vertical coordinate first: a rect with top 0, bottom 20, left 10, right 50
  // gives v 10, h 30.
  static Point Middle(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }
  static PopUpMenuPlace FilePlace() { return PlaceMenuOfTitle(GetMenuHandle(kFile), GetMenuBarTitle(1).rect); }
  // Packs a pixel as 0xRRGGBB from three bytes each, without a bounds check. In an image 320 wide,
  // (2, 3) starts at byte (3 * 320 + 2) * 3 = 2886.
  static uint32_t Pixel(const DecodedPNG& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  // The next event the program takes, within 10 s; false when none came.
  static bool NextEvent(EventRecord* e) {
    const auto deadline = Clock::now() + 10s;
    // Polls with no sleep time and drops update events, so drawing work is not mistaken for the
    // input awaited.
    while (Clock::now() < deadline)
      if (WaitNextEvent(everyEvent, e, 0, nullptr) && e->what != nullEvent && e->what != updateEvt) return true;
    return false;
  }
  // Waits until the window shows the File menu placed at `place` with `entry` lit (0: only the
  // menu). Called from the gesture's thread: it asks the toolbox nothing, which is the program's.
  bool SeeFileMenu(const PopUpMenuPlace& place, const Rect& titleRect, int16_t entry) {
    const Rect f = place.frame;
    // With entry 0 the first row is probed instead, and it has to be unlit.
    const Rect row = MenuEntryRect(place, entry > 0 ? entry : int16_t(1));
    bool seen = false;
    eye_.CaptureStable(
        window_, 0, 0, kWidth, kHeight,
        [&](const DecodedPNG& img) {
          const bool titleLit = Pixel(img, titleRect.left + 2, 3) == 0x000080;
          // Rect's bottom is exclusive, so the frame's last line is at bottom - 1.
          const bool frame = Pixel(img, f.left, f.bottom - 1) == 0;
          const bool rowLit = Pixel(img, row.right - 3, row.top + 2) == 0x000080;
          // The row has to agree both ways: lit when an entry is asked for, unlit when none is.
          return titleLit && frame && rowLit == (entry > 0);
        },
        &seen, 10s, 30ms);
    return seen;
  }

  xtest::XTestPointer hand_;
  xtest::XClient eye_;
  uint32_t window_ = 0;
  MenuHandle file_ = nullptr, edit_ = nullptr;
};

TEST_F(X11MenuBarTest, APressOnATitleIsAMenuSelectionAndTheReleaseChooses) {
  EXPECT_NE(GetMenuScreenPresenter(), nullptr) << "the open window tracks the bar's menus";
  const Rect titleRect = GetMenuBarTitle(1).rect;
  // All places are worked out here, before the gesture's thread starts, since that thread must not
  // call the toolbox.
  const PopUpMenuPlace place = FilePlace();
  const Point title = Middle(titleRect);
  const Point open = Middle(MenuEntryRect(place, 2));
  ASSERT_TRUE(hand_.MoveTo(window_, title.h, title.v));
  hand_.Button(1, true);
  hand_.Sync();
  EventRecord e{};
  ASSERT_TRUE(NextEvent(&e));
  ASSERT_EQ(e.what, kMenuSelectEvt) << "not a mouse-down";
  EXPECT_EQ(e.where.h, title.h);
  EXPECT_EQ(e.where.v, title.v);
  bool menuSeen = false, litSeen = false;
  // MenuSelect holds this thread until the menu is done, so the rest of the gesture has to come
  // from another one.
  std::thread gesture([&] {
    menuSeen = SeeFileMenu(place, titleRect, 0);
    hand_.MoveTo(window_, open.h, open.v);
    hand_.Sync();
    litSeen = SeeFileMenu(place, titleRect, 2);
    // Sent even if a look at the window timed out; without the release MenuSelect would go on
    // waiting and the join would never be reached.
    hand_.Button(1, false);
    hand_.Sync();
  });
  const int32_t got = MenuSelect(e.where);
  // The two flags are written by the gesture's thread and may be read only after the join.
  gesture.join();
  EXPECT_TRUE(menuSeen) << "the File menu never showed in the window";
  EXPECT_TRUE(litSeen) << "Open... was never lit under the pointer";
  // The menu ID is in the high word and the entry in the low one: File's Open... is 0x00020002.
  EXPECT_EQ(got, (int32_t(kFile) << 16) | 2);
  EXPECT_FALSE(EventAvail(mUpMask, &e)) << "the release went with the menu";
  // Closed: the window shows the screen without it.
  const DecodedPNG screen = xtest::ComposedScreenRGB();
  // The idle passes let the back-end bring the window up to date between captures.
  EXPECT_TRUE(xtest::SameImage(eye_.CaptureUntil(window_, screen, [] {
    EventRecord idle;
    WaitNextEvent(everyEvent, &idle, 0, nullptr);
  }), screen));
}

TEST_F(X11MenuBarTest, AClickOnATitleKeepsTheMenuOpenUntilTheNextClick) {
  const Rect titleRect = GetMenuBarTitle(1).rect;
  const PopUpMenuPlace place = FilePlace();
  const Point title = Middle(titleRect);
  const Point dimmed = Middle(MenuEntryRect(place, 3));
  const Point fresh = Middle(MenuEntryRect(place, 1));
  ASSERT_TRUE(hand_.MoveTo(window_, title.h, title.v));
  hand_.Button(1, true);
  // The button is already up again before MenuSelect is called, which is what makes this a click
  // and not a held press.
  hand_.Button(1, false);
  hand_.Sync();
  EventRecord e{};
  ASSERT_TRUE(NextEvent(&e));
  ASSERT_EQ(e.what, kMenuSelectEvt);
  bool menuSeen = false, litSeen = false;
  std::thread gesture([&] {
    menuSeen = SeeFileMenu(place, titleRect, 0);
    // Over the dimmed Close nothing lights; New lights, and a click there chooses it.
    hand_.MoveTo(window_, dimmed.h, dimmed.v);
    hand_.MoveTo(window_, fresh.h, fresh.v);
    hand_.Sync();
    litSeen = SeeFileMenu(place, titleRect, 1);
    // This second click ends the tracking, and like the release above it is sent whether or not
    // the lit entry was seen.
    hand_.Button(1, true);
    hand_.Button(1, false);
    hand_.Sync();
  });
  const int32_t got = MenuSelect(e.where);
  gesture.join();
  EXPECT_TRUE(menuSeen);
  EXPECT_TRUE(litSeen);
  // New is entry 1, so the result is 0x00020001.
  EXPECT_EQ(got, (int32_t(kFile) << 16) | 1);
}

}  // namespace
