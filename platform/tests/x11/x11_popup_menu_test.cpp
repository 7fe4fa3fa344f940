// Pop-up menus in the X window: where the menu is placed (headless), gestures of queued mouse
// states followed by the X back-end's tracker, and a live press, drag and release made with the
// server's XTest pointer while the window is read back from another connection.
#include "platform/x11/x11_popup_menu.h"

#include "platform/menu_tracking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int16_t kMenuId = 600;
constexpr int16_t kRow = kPopUpMenuRowHeight;

// Entries: 1 Slow, 2 Medium, 3 Fast (disabled), 4 a line, 5 Rapid.
MenuHandle FeedsMenu() {
  MenuHandle m = newmenu(kMenuId, "Feeds");
  appendmenu(m, "Slow;Medium;(Fast;-;Rapid");
  InsertMenu(m, hierMenu);
  return m;
}

void StartToolbox() {
  InitGraf();
  InitWindows();
  InitMenus();
  Rect device{0, 0, kHeight, kWidth};
  ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
  FlushEvents(everyEvent, 0);
  ClearQueuedMouseStates();
  SetMouseState(Point{0, 0}, false);
}

void StopToolbox() {
  ClearQueuedMouseStates();
  InitMenus();
  InitWindows();
  FlushEvents(everyEvent, 0);
  SetMouseState(Point{0, 0}, false);
  QDShutdown();
}

// The pixels of a port as RGB rows.
DecodedPNG PortPixels(CGrafPtr port) {
  const Rect r = port->portRect;
  return xtest::PortRGB(port, r.right - r.left, r.bottom - r.top);
}

// A golden of the look; KV_UPDATE_GOLDENS=1 rewrites it.
std::string CompareWithGolden(const DecodedPNG& got, const std::string& name) {
  const std::string path = std::string(KV_TEST_DATA) + "/popup_menu/" + name + ".png";
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return WriteRGBAsPNGFile(path.c_str(), got.width, got.height, got.rgb.data()) ? "" : "cannot write " + path;
  DecodedPNG want;
  std::string error;
  if (!ReadPNGFile(path.c_str(), &want, &error)) return path + ": " + error;
  if (xtest::SameImage(got, want)) return "";
  return std::to_string(xtest::DifferingPixels(got, want)) + " pixels differ from " + path;
}

class PopUpMenuPlacement : public ::testing::Test {
 protected:
  void SetUp() override { StartToolbox(); }
  void TearDown() override {
    if (menu_) DisposeMenu(menu_);
    StopToolbox();
  }
  MenuHandle menu_ = nullptr;
};

TEST_F(PopUpMenuPlacement, TheStartEntryLiesAtTheGivenPlaceAndTheBoxStaysOnTheScreen) {
  menu_ = FeedsMenu();
  const int16_t height = 2 + 5 * kRow;
  struct Case {
    const char* name;
    int16_t top, left, start;
    int16_t frameTop, frameLeft;
  };
  const Case cases[] = {
      {"first entry", 100, 60, 1, 99, 60},
      {"second entry", 100, 60, 2, 99 - kRow, 60},
      {"entry out of range: the first", 100, 60, 9, 99, 60},
      {"entry 0: the first", 100, 60, 0, 99, 60},
      {"below the screen: moved up", 200, 60, 1, kHeight - height, 60},
      {"under the menu bar: moved down", 30, 60, 5, kMenuBarHeight, 60},
      {"off the left: moved right", 100, -30, 1, 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PopUpMenuPlace p = PlacePopUpMenu(menu_, c.top, c.left, c.start);
    EXPECT_EQ(p.entries, 5);
    EXPECT_EQ(p.frame.top, c.frameTop);
    EXPECT_EQ(p.frame.left, c.frameLeft);
    EXPECT_EQ(p.frame.bottom - p.frame.top, height);
  }
  // As wide as the widest text and both margins; off the right edge it is moved left.
  const PopUpMenuPlace wide = PlacePopUpMenu(menu_, 100, 60, 1);
  Str255 medium;
  GetMenuItemText(menu_, 2, medium);
  const Rect one{0, 0, 1, 1};
  CGrafPtr measure = NewOffscreenPort(&one, 32);
  SetPort(measure);
  TextFont(0);
  TextSize(12);
  const int16_t text = StringWidth(medium);
  DisposeOffscreenPort(measure);
  EXPECT_EQ(wide.frame.right - wide.frame.left, 2 + kPopUpMenuTextInset + text + kPopUpMenuRightMargin);
  const PopUpMenuPlace right = PlacePopUpMenu(menu_, 100, 310, 1);
  EXPECT_EQ(right.frame.right, kWidth);
  // A menu without entries has no place.
  MenuHandle empty = newmenu(601, "None");
  EXPECT_EQ(PlacePopUpMenu(empty, 100, 60, 1).entries, 0);
  DisposeMenu(empty);
}

TEST_F(PopUpMenuPlacement, OnlyEnabledPlainEntriesUnderThePointAreChosen) {
  menu_ = FeedsMenu();
  MenuHandle sub = newmenu(602, "More");
  appendmenu(menu_, "Other");
  SetMenuItemHierarchicalID(menu_, 6, 602);
  const PopUpMenuPlace p = PlacePopUpMenu(menu_, 100, 60, 1);  // row k from 100 + (k - 1) * 18
  const auto at = [&](int16_t v, int16_t h) { return PopUpMenuEntryAt(menu_, p, Point{v, h}); };
  EXPECT_EQ(at(100, 80), 1);
  EXPECT_EQ(at(100 + kRow - 1, 80), 1);
  EXPECT_EQ(at(100 + kRow, 80), 2);
  EXPECT_EQ(at(100 + 2 * kRow + 5, 80), 0) << "disabled";
  EXPECT_EQ(at(100 + 3 * kRow + 5, 80), 0) << "a line";
  EXPECT_EQ(at(100 + 4 * kRow + 5, 80), 5);
  EXPECT_EQ(at(100 + 5 * kRow + 5, 80), 0) << "opens a submenu";
  EXPECT_EQ(at(99, 80), 0) << "the frame";
  EXPECT_EQ(at(105, p.frame.left), 0) << "the frame";
  EXPECT_EQ(at(105, int16_t(p.frame.right - 1)), 0) << "the frame";
  EXPECT_EQ(at(105, int16_t(p.frame.right - 2)), 1);
  DisableItem(menu_, 0);
  EXPECT_EQ(at(105, 80), 0) << "the menu disabled";
  DisposeMenu(sub);
}

// Every kind of entry drawn, the lit one among them: marked, plain, disabled, a line, bold, a
// submenu's; the lit one only when it can be chosen.
TEST_F(PopUpMenuPlacement, EachKindOfEntryHasItsLook) {
  menu_ = newmenu(kMenuId, "Kinds");
  appendmenu(menu_, "Checked;Plain;(Disabled;-;Bold<B;More");
  CheckItem(menu_, 1, true);
  SetMenuItemHierarchicalID(menu_, 6, 602);
  const PopUpMenuPlace place = PlacePopUpMenu(menu_, 40, 20, 1);
  CGrafPtr port = NewOffscreenPort(&place.frame, 32);
  ASSERT_NE(port, nullptr);
  const struct {
    int16_t lit;
    const char* golden;
  } cases[] = {{2, "kinds_plain_lit"}, {5, "kinds_bold_lit"}, {3, "kinds_none_lit"}, {6, "kinds_none_lit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    DrawPopUpMenu(port, menu_, place, c.lit);
    EXPECT_EQ(CompareWithGolden(PortPixels(port), c.golden), "");
  }
  DisposeOffscreenPort(port);
}

// The X back-end's tracker, with the X window open on a server of this suite's own.
class X11PopUpMenuTest : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartToolbox();
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(client_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
    menu_ = FeedsMenu();
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    if (menu_) DisposeMenu(menu_);
    CloseX11Screen();
    StopToolbox();
  }

  static DecodedPNG Composed() { return xtest::ComposedScreenRGB(); }
  // Event-loop passes until the window shows `want` (10 s at most); the last capture.
  DecodedPNG ShowUntil(const DecodedPNG& want) {
    return client_.CaptureUntil(window_, want, [] {
      EventRecord e;
      WaitNextEvent(everyEvent, &e, 0, nullptr);
    });
  }
  static uint32_t Pixel(const DecodedPNG& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }

  xtest::XClient client_;
  uint32_t window_ = 0;
  MenuHandle menu_ = nullptr;
};

// The menu pops up at (100, 60) with entry 2 there: row k's middle is at 100 + (k - 2) * 18 + 9.
constexpr int16_t RowMiddle(int16_t k) { return int16_t(100 + (k - 2) * kRow + kRow / 2); }
constexpr int16_t kInside = 80;

TEST_F(X11PopUpMenuTest, TheEntryUnderTheMouseWhenTheButtonComesUpIsTheChoice) {
  EXPECT_EQ(GetPopUpMenuTracker(), &X11TrackPopUpMenu);
  struct Case {
    const char* name;
    std::vector<std::pair<Point, bool>> states;
    int16_t entry;
  };
  const Point start{RowMiddle(2), kInside};
  const Case cases[] = {
      {"released where pressed", {{start, true}, {start, false}}, 2},
      {"dragged down to Rapid", {{start, true}, {{RowMiddle(3), kInside}, true}, {{RowMiddle(5), kInside}, false}}, 5},
      {"dragged up to Slow", {{start, true}, {{RowMiddle(1), kInside}, true}, {{RowMiddle(1), kInside}, false}}, 1},
      {"on the disabled entry", {{start, true}, {{RowMiddle(3), kInside}, false}}, 0},
      {"on the line", {{start, true}, {{RowMiddle(4), kInside}, false}}, 0},
      {"left of the menu", {{start, true}, {{RowMiddle(2), 40}, false}}, 0},
      {"out and back", {{start, true}, {{20, 20}, true}, {{RowMiddle(5), kInside}, true}, {start, false}}, 2},
      {"the button already up", {{start, false}, {{RowMiddle(5), kInside}, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    const int32_t got = PopUpMenuSelect(menu_, 100, 60, 2);
    EXPECT_EQ(got, c.entry ? (int32_t(kMenuId) << 16) | c.entry : 0);
    EXPECT_EQ(QueuedMouseStatesLeft(), c.states.front().second ? 0u : c.states.size() - 1)
        << "followed until the release, and only when the button was down";
    ClearQueuedMouseStates();
  }
  // The native form is followed alike.
  QueueMouseState(start, true);
  QueueMouseState(Point{RowMiddle(1), kInside}, false);
  EXPECT_EQ(ZMKXPopUpMenuSelect(menu_, nullptr, 3, 100, 60, 2), (int32_t(kMenuId) << 16) | 1);
  ClearQueuedMouseStates();
  // A queued choice wins and leaves the mouse alone; so does a disabled menu's nothing.
  PostMenuChoice(kMenuId, 5);
  QueueMouseState(start, true);
  QueueMouseState(start, false);
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 60, 2), (int32_t(kMenuId) << 16) | 5);
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  ClearQueuedMouseStates();
  DisableItem(menu_, 0);
  QueueMouseState(start, true);
  QueueMouseState(start, false);
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 60, 2), 0);
  ClearQueuedMouseStates();
  // Without the X window nothing follows the mouse: an empty queue answers 0 at once.
  CloseX11Screen();
  EXPECT_EQ(GetPopUpMenuTracker(), nullptr);
  EnableItem(menu_, 0);
  QueueMouseState(start, true);
  QueueMouseState(start, false);
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 60, 2), 0);
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
}

std::vector<std::string> gTracking;

TEST_F(X11PopUpMenuTest, TheTrackingDelegateHearsEachEntryThatComesUnderTheMouse) {
  ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, [](const MenuTrackingInfo* info) {
    gTracking.push_back(info->menuId == 0 ? "phase " + std::to_string(uint32_t(info->item) >> 16)
                                          : std::to_string(info->item));
  });
  gTracking.clear();
  const Point start{RowMiddle(2), kInside};
  // Over the start entry, the disabled one (not reported: it cannot be chosen), Rapid, outside
  // the menu, then Slow, where the button comes up.
  for (const auto& [p, down] : std::vector<std::pair<Point, bool>>{{start, true},
                                                                    {{RowMiddle(3), kInside}, true},
                                                                    {{RowMiddle(5), kInside}, true},
                                                                    {{20, 20}, true},
                                                                    {{RowMiddle(1), kInside}, true},
                                                                    {{RowMiddle(1), kInside}, false}})
    QueueMouseState(p, down);
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 60, 2), (int32_t(kMenuId) << 16) | 1);
  ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, nullptr);
  ClearQueuedMouseStates();
  EXPECT_EQ(gTracking, (std::vector<std::string>{"phase 1", "2", "5", "1", "phase 2"}));
}

// A person's gesture through the server: the press on the start entry shows the menu over the
// screen with that entry lit, a drag lights the entry under the pointer, the release chooses it
// and the menu goes with the mouse-up.
TEST_F(X11PopUpMenuTest, APressDragAndReleaseOnTheServerShowsTheMenuAndChooses) {
  // Something under the menu: a window of one colour, so that the menu is seen to cover it.
  Rect bounds{60, 40, 200, 200};
  WindowPtr under = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  SetPort(under);
  const RGBColor green{0, 0xC000, 0};
  RGBForeColor(&green);
  PaintRect(&under->portRect);
  const DecodedPNG screen = Composed();
  ASSERT_TRUE(xtest::SameImage(ShowUntil(screen), screen));

  xtest::XTestPointer hand;
  xtest::XClient eye;
  std::string error;
  ASSERT_TRUE(hand.Connect(server_->display(), &error)) << error;
  ASSERT_TRUE(eye.Connect(server_->display(), &error)) << error;
  ASSERT_TRUE(hand.MoveTo(window_, kInside, RowMiddle(2)));
  hand.Button(1, true);
  hand.Sync();
  // The press arrives as the program's would.
  EventRecord e{};
  const auto deadline = Clock::now() + 10s;
  bool pressed = false;
  while (!pressed && Clock::now() < deadline) pressed = WaitNextEvent(mDownMask, &e, 0, nullptr) && e.what == mouseDown;
  ASSERT_TRUE(pressed);

  const PopUpMenuPlace place = PlacePopUpMenu(menu_, 100, 60, 2);
  const Rect f = place.frame;
  const int w = f.right - f.left, h = f.bottom - f.top;
  const uint32_t blue = 0x000080, white = 0xFFFFFF, black = 0x000000;
  // Lit rows as the window shows them: the row's right end inside the frame.
  const auto lit = [&](const DecodedPNG& img, int16_t k) { return Pixel(img, w - 3, 1 + (k - 1) * kRow + 2) == blue; };
  DecodedPNG startShot, dragShot;
  bool startSeen = false, dragSeen = false;
  std::thread gesture([&] {
    startShot = eye.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 2); },
                                  &startSeen, 10s, 30ms);
    hand.MoveTo(window_, kInside, RowMiddle(3));  // the disabled one: nothing lit
    hand.Sync();
    hand.MoveTo(window_, kInside, RowMiddle(5));
    hand.Sync();
    dragShot = eye.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 5); },
                                 &dragSeen, 10s, 30ms);
    hand.Button(1, false);
    hand.Sync();
  });
  const int32_t got = PopUpMenuSelect(menu_, 100, 60, 2);
  gesture.join();
  EXPECT_EQ(got, (int32_t(kMenuId) << 16) | 5);
  ASSERT_TRUE(startSeen) << "the menu never showed with its start entry lit";
  ASSERT_TRUE(dragSeen) << "the drag never lit the entry under the pointer";
  EXPECT_FALSE(lit(dragShot, 2));
  // The frame is black, the unlit rows white where no text is, and the menu covers the window.
  for (const DecodedPNG* shot : {&startShot, &dragShot}) {
    EXPECT_EQ(Pixel(*shot, 0, 0), black);
    EXPECT_EQ(Pixel(*shot, w - 1, h - 1), black);
    EXPECT_EQ(Pixel(*shot, w - 3, 1 + 2), white) << "Slow is never lit";
  }
  EXPECT_EQ(CompareWithGolden(startShot, "feeds_medium_lit"), "");
  EXPECT_EQ(CompareWithGolden(dragShot, "feeds_rapid_lit"), "");
  // Once chosen the menu is gone and the mouse-up with it.
  EXPECT_TRUE(xtest::SameImage(ShowUntil(screen), screen));
  EXPECT_FALSE(EventAvail(mUpMask, &e));
}

// The server goes away while the menu is held: no release can come, and the tracking ends with
// no choice instead of waiting for one; the button counts as released from then on.
TEST_F(X11PopUpMenuTest, AServerThatGoesAwayUnderTheMenuEndsItWithNoChoice) {
  CloseX11Screen();
  xtest::XvfbServer own;
  std::string error;
  ASSERT_TRUE(own.Start(&error)) << error;
  ASSERT_TRUE(OpenX11Screen(own.display().c_str(), &error)) << error;
  {
    xtest::XTestPointer hand;
    ASSERT_TRUE(hand.Connect(own.display(), &error)) << error;
    ASSERT_TRUE(hand.MoveTo(GetX11WindowId(), kInside, RowMiddle(2)));
    hand.Button(1, true);
    hand.Sync();
  }
  EventRecord e{};
  const auto deadline = Clock::now() + 10s;
  bool pressed = false;
  while (!pressed && Clock::now() < deadline) pressed = WaitNextEvent(mDownMask, &e, 0, nullptr) && e.what == mouseDown;
  ASSERT_TRUE(pressed);
  std::thread away([&] {
    std::this_thread::sleep_for(100ms);
    own.Stop();
  });
  const int32_t got = PopUpMenuSelect(menu_, 100, 60, 2);
  away.join();
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(IsX11ScreenOpen());
  EXPECT_EQ(GetPopUpMenuTracker(), nullptr);
  // The button is let go with the connection: every other loop that follows a press ends too.
  EXPECT_FALSE(Button());
  EXPECT_FALSE(StillDown());
}

}  // namespace
