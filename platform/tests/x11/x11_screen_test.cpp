// The X window back-end against a real X server (Xvfb, started for this suite on a display it
// picks): what the window shows is read back from the server with XGetImage, and input is sent
// to the window through the server as a user or a window manager would send it.
#include "platform/x11/x11_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "platform/tests/support/test_skip.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int16_t kWidth = 320, kHeight = 240;

int gCloseRequests = 0;

class X11ScreenTest : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, kHeight, kWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    ClearAsyncKeys();
    gCloseRequests = 0;
    SetX11ScreenHooks({[] { ++gCloseRequests; }});
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(client_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    CloseX11Screen();
    SetX11ScreenHooks({});
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetKeyModifiers(0);
    ClearAsyncKeys();
    QDShutdown();
  }

  // What the screen is: the composition the back-end is to show, made here on a port of its own.
  static DecodedPNG Composed() { return xtest::ComposedScreenRGB(); }

  // Runs event-loop passes until the X window shows `want` (or 10 s pass); the last capture.
  DecodedPNG ShowUntil(const DecodedPNG& want) {
    return client_.CaptureUntil(window_, want, [] {
      EventRecord e;
      WaitNextEvent(everyEvent, &e, 0, nullptr);
    });
  }

  // The next queued event of the mask, waiting for the server to deliver it (up to 10 s).
  static bool NextEvent(EventMask mask, EventRecord* e) {
    const auto deadline = Clock::now() + 10s;
    do {
      if (GetNextEvent(mask, e)) return true;
      std::this_thread::sleep_for(2ms);
    } while (Clock::now() < deadline);
    return false;
  }

  static WindowPtr PaintedWindow(int16_t top, int16_t left, int16_t h, int16_t w, RGBColor c) {
    Rect b{top, left, int16_t(top + h), int16_t(left + w)};
    WindowPtr win = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(win);
    RGBForeColor(&c);
    PaintRect(&win->portRect);
    SetPort(saved);
    return win;
  }

  static uint32_t Pixel(const DecodedPNG& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }

  xtest::XClient client_;
  uint32_t window_ = 0;
};

TEST_F(X11ScreenTest, TheWindowShowsTheComposedScreenAndItsChanges) {
  int w = 0, h = 0;
  ASSERT_TRUE(client_.WindowSize(window_, &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  WindowPtr win = PaintedWindow(60, 40, 100, 150, RGBColor{0xFFFF, 0, 0});
  DecodedPNG want = Composed();
  DecodedPNG got = ShowUntil(want);
  ASSERT_TRUE(xtest::SameImage(got, want));
  EXPECT_EQ(Pixel(got, 100, 100), 0xFF0000u);  // inside the window
  EXPECT_EQ(Pixel(got, 300, 200), 0x000000u | (uint32_t(ZmkColor(23).red >> 8) << 16) |
                                      (uint32_t(ZmkColor(23).green >> 8) << 8) | (ZmkColor(23).blue >> 8));

  // A later drawing reaches the window between loop passes, without anything else asking.
  GrafPtr saved;
  GetPort(&saved);
  SetPort(win);
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  Rect part{10, 10, 30, 50};
  PaintRect(&part);
  SetPort(saved);
  want = Composed();
  got = ShowUntil(want);
  ASSERT_TRUE(xtest::SameImage(got, want));
  EXPECT_EQ(Pixel(got, 40 + 20, 60 + 20), 0x0000FFu);
}

TEST_F(X11ScreenTest, AWindowLaidOverAndTakenAwayLeavesTheScreenAsItWas) {
  PaintedWindow(20, 20, 80, 80, RGBColor{0, 0x8000, 0xFFFF});
  const DecodedPNG want = Composed();
  ASSERT_TRUE(xtest::SameImage(ShowUntil(want), want));
  // The covering window's pixels stay in ours (no background) until ours answers its Expose.
  const uint32_t cover = client_.MapCoveringWindow(0, 0, kWidth, kHeight, 0x00FF00);
  ASSERT_NE(cover, 0u);
  client_.DestroyWindow(cover);
  const DecodedPNG got = ShowUntil(want);
  EXPECT_TRUE(xtest::SameImage(got, want));
  int green = 0;
  for (size_t i = 0; i + 2 < got.rgb.size(); i += 3) green += got.rgb[i] == 0 && got.rgb[i + 1] == 0xFF && got.rgb[i + 2] == 0;
  EXPECT_EQ(green, 0);
}

struct KeyCase {
  const char* key;
  unsigned int state;
  intptr_t message;  // character and key code
  EventModifiers modifiers;
};

TEST_F(X11ScreenTest, KeysArriveWithTheToolboxCodesAndModifiers) {
  const KeyCase cases[] = {
      {"q", xtest::kXControl, 0x0C71, cmdKey | controlKey},  // command-Q is "q", not a control character
      {"a", xtest::kXShift, 0x0041, shiftKey},
      {"period", xtest::kXControl, 0x2F2E, cmdKey | controlKey},
      {"Left", 0, 0x7B1C, 0},
      {"Right", 0, 0x7C1D, 0},
      {"Up", xtest::kXMod1, 0x7E1E, optionKey},
      {"Down", xtest::kXShift, 0x7D1F, shiftKey},
      {"Return", 0, 0x240D, 0},
      {"KP_Enter", 0, 0x4C03, 0},
      {"Escape", 0, 0x351B, 0},
      {"Delete", 0, 0x757F, 0},
      {"BackSpace", 0, 0x3308, 0},
      {"F1", 0, 0x7A10, 0},
      {"1", xtest::kXControl, 0x1231, cmdKey | controlKey},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(client_.SendKey(window_, c.key, c.state, true));
    EventRecord e{};
    ASSERT_TRUE(NextEvent(keyDownMask | autoKeyMask | keyUpMask, &e));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.modifiers & (cmdKey | controlKey | optionKey | shiftKey), c.modifiers);
    ASSERT_TRUE(client_.SendKey(window_, c.key, c.state, false));
    ASSERT_TRUE(NextEvent(keyDownMask | autoKeyMask | keyUpMask, &e));
    EXPECT_EQ(e.what, keyUp);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST_F(X11ScreenTest, AHeldKeyRepeatsAndModifierKeysAloneOnlyChangeTheKeyState) {
  EventRecord e{};
  // Escape held: pressed twice without a release, the second press is a repeat; the key state
  // says it is down until it is released.
  ASSERT_TRUE(client_.SendKey(window_, "Escape", 0, true));
  ASSERT_TRUE(client_.SendKey(window_, "Escape", 0, true));
  ASSERT_TRUE(NextEvent(keyDownMask, &e));
  ASSERT_TRUE(NextEvent(autoKeyMask, &e));
  EXPECT_EQ(e.message, 0x351B);
  EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0);
  ASSERT_TRUE(client_.SendKey(window_, "Escape", 0, false));
  ASSERT_TRUE(NextEvent(keyUpMask, &e));
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);

  // Control alone posts no key, yet the key state, GetKeys and the next event carry it.
  ASSERT_TRUE(client_.SendKey(window_, "Control_L", 0, true));
  ASSERT_TRUE(client_.SendKey(window_, "x", xtest::kXControl, true));
  ASSERT_TRUE(NextEvent(keyDownMask | keyUpMask, &e));
  EXPECT_EQ(e.message & charCodeMask, intptr_t('x'));
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  KeyMap keys;
  GetKeys(keys);
  EXPECT_TRUE(keys[1] & kKeyMapCommand);
  EXPECT_TRUE(keys[1] & kKeyMapControl);
  ASSERT_TRUE(client_.SendKey(window_, "x", xtest::kXControl, false));
  ASSERT_TRUE(client_.SendKey(window_, "Control_L", xtest::kXControl, false));
  ASSERT_TRUE(NextEvent(keyUpMask, &e));
  const auto deadline = Clock::now() + 10s;
  while (GetAsyncKeyState(VK_CONTROL) < 0 && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_FALSE(EventAvail(keyDownMask | keyUpMask | autoKeyMask, &e));
}

TEST_F(X11ScreenTest, TheButtonsAndTheWheel) {
  EventRecord e{};
  // Button 1 is the toolbox button, at the window's point, which is the global point.
  client_.SendButton(window_, 1, 30, 40, xtest::kXShift, true);
  ASSERT_TRUE(NextEvent(mDownMask, &e));
  EXPECT_EQ(e.where.h, 30);
  EXPECT_EQ(e.where.v, 40);
  EXPECT_EQ(e.modifiers & (shiftKey | btnState), shiftKey);
  EXPECT_TRUE(Button());
  EXPECT_TRUE(StillDown());
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  client_.SendMotion(window_, 70, 90, 0);
  Point p{};
  const auto deadline = Clock::now() + 10s;
  do {
    GetMouse(&p);
  } while ((p.h != 70 || p.v != 90) && Clock::now() < deadline);
  EXPECT_EQ(p.h, 70);
  EXPECT_EQ(p.v, 90);
  client_.SendButton(window_, 1, 71, 91, 0, false);
  ASSERT_TRUE(NextEvent(mUpMask, &e));
  EXPECT_EQ(e.where.h, 71);
  EXPECT_FALSE(Button());

  // The right button is key state only.
  client_.SendButton(window_, 3, 10, 10, 0, true);
  client_.SendButton(window_, 4, 10, 10, 0, true);  // a wheel step, as a marker that the press was read
  ASSERT_TRUE(NextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, kWheelEvt);
  EXPECT_LT(GetAsyncKeyState(VK_RBUTTON), 0);
  EXPECT_FALSE(Button());
  client_.SendButton(window_, 3, 10, 10, 0, false);

  // Wheel steps and the wheel button as the program's wheel events; the wheel button is also
  // key state while it is held.
  struct {
    unsigned int button;
    bool press;
    int16_t delta;
    bool middleDown;
  } const wheel[] = {{4, true, 120, false}, {5, true, -120, false}, {2, true, 121, true}, {2, false, -121, false}};
  for (const auto& w : wheel) {
    SCOPED_TRACE(w.delta);
    client_.SendButton(window_, w.button, 5, 6, 0, w.press);
    ASSERT_TRUE(NextEvent(everyEvent, &e));
    ASSERT_EQ(e.what, kWheelEvt);
    EXPECT_EQ(int16_t(e.message & 0xFFFF), w.delta);
    EXPECT_EQ(GetAsyncKeyState(VK_MBUTTON) < 0, w.middleDown);
  }
  EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_MBUTTON), 0);
}

TEST_F(X11ScreenTest, QueuedMouseStatesStandForTheLiveMouseWhileTheyPlay) {
  EventRecord e{};
  client_.SendButton(window_, 1, 30, 40, 0, true);
  ASSERT_TRUE(NextEvent(mDownMask, &e));
  EXPECT_TRUE(Button());
  QueueMouseState(Point{100, 200}, false);
  QueueMouseState(Point{101, 201}, true);
  client_.SendMotion(window_, 70, 90, 0);
  client_.Sync();
  // The pump reads the motion on the polls below; the queued states are what they report.
  EXPECT_FALSE(Button());
  Point p{};
  GetMouse(&p);
  EXPECT_EQ(p.h, 200);
  EXPECT_EQ(p.v, 100);
  const auto until = Clock::now() + 200ms;
  while (Clock::now() < until) {
    EXPECT_TRUE(StillDown());
    GetMouse(&p);
    ASSERT_EQ(p.h, 201);
  }
  // Cleared: the live mouse as the server last reported it, the button still held.
  ClearQueuedMouseStates();
  GetMouse(&p);
  EXPECT_EQ(p.h, 70);
  EXPECT_EQ(p.v, 90);
  EXPECT_TRUE(Button());
  client_.SendButton(window_, 1, 72, 92, 0, false);
  ASSERT_TRUE(NextEvent(mUpMask, &e));
  EXPECT_FALSE(Button());
  GetMouse(&p);
  EXPECT_EQ(p.h, 72);
}

TEST_F(X11ScreenTest, TheWindowFollowsTheMainDeviceAndTheDeviceTheUsersSize) {
  // The program sizes the screen: the window takes the size.
  Rect bigger{0, 0, 300, 400};
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&bigger), noErr);
  const DecodedPNG want = Composed();
  ASSERT_TRUE(xtest::SameImage(ShowUntil(want), want));
  int w = 0, h = 0;
  ASSERT_TRUE(client_.WindowSize(window_, &w, &h));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);

  // The user sizes the window: the screen takes the window's size.
  client_.ResizeWindow(window_, 360, 280);
  const auto deadline = Clock::now() + 10s;
  Rect r{};
  do {
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    r = (**GetMainDevice()).gdRect;
  } while ((r.right != 360 || r.bottom != 280) && Clock::now() < deadline);
  EXPECT_EQ(r.right - r.left, 360);
  EXPECT_EQ(r.bottom - r.top, 280);
  const DecodedPNG after = Composed();
  EXPECT_EQ(after.width, 360);
  EXPECT_TRUE(xtest::SameImage(ShowUntil(after), after));
  ASSERT_TRUE(client_.WindowSize(window_, &w, &h));
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 280);
}

TEST_F(X11ScreenTest, TheCloseRequestOfTheWindowManagerCallsTheHook) {
  client_.SendDeleteWindow(window_);
  const auto deadline = Clock::now() + 10s;
  EventRecord e;
  while (gCloseRequests == 0 && Clock::now() < deadline) {
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(gCloseRequests, 1);
  EXPECT_TRUE(IsX11ScreenOpen());  // the program decides what the request does
}

// The window's focus and the pointer over it follow the server's notices; a change to or from
// a child window (the GL surfaces) keeps them. Closed, the back-end answers as headless: yes.
TEST_F(X11ScreenTest, FocusAndThePointerFollowTheServersNotices) {
  auto settle = [](bool (*query)(), bool want) {
    const auto deadline = Clock::now() + 10s;
    EventRecord e;
    while (query() != want && Clock::now() < deadline) {
      WaitNextEvent(everyEvent, &e, 0, nullptr);
      std::this_thread::sleep_for(2ms);
    }
    return query();
  };
  EXPECT_TRUE(X11ScreenHasFocus());
  EXPECT_TRUE(X11ScreenHasPointer());
  const struct {
    bool focus;  // a focus notice, else a crossing
    bool in, inferior;
    bool want;
  } steps[] = {{true, false, true, true},  {true, false, false, false}, {true, true, false, true},
               {false, false, true, true}, {false, false, false, false}, {false, true, false, true}};
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << st.focus << st.in << st.inferior);
    if (st.focus) client_.SendFocus(window_, st.in, st.inferior);
    else client_.SendCrossing(window_, st.in, st.inferior);
    // A marker after the notice: once it arrived, the notice was read.
    client_.SendButton(window_, 4, 1, 1, 0, true);
    EventRecord e{};
    ASSERT_TRUE(NextEvent(everyEvent, &e));
    EXPECT_EQ(st.focus ? X11ScreenHasFocus() : X11ScreenHasPointer(), st.want);
  }
  client_.SendFocus(window_, false, false);
  EXPECT_FALSE(settle(X11ScreenHasFocus, false));
  CloseX11Screen();
  EXPECT_TRUE(X11ScreenHasFocus());
  EXPECT_TRUE(X11ScreenHasPointer());
}

TEST_F(X11ScreenTest, AServerThatGoesAwayClosesTheBackEndAndAsksTheProgramToEnd) {
  CloseX11Screen();
  xtest::XvfbServer own;
  std::string error;
  ASSERT_TRUE(own.Start(&error)) << error;
  ASSERT_TRUE(OpenX11Screen(own.display().c_str(), &error)) << error;
  EventRecord e;
  WaitNextEvent(everyEvent, &e, 0, nullptr);
  own.Stop();
  const auto deadline = Clock::now() + 10s;
  while (IsX11ScreenOpen() && Clock::now() < deadline) {
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_FALSE(IsX11ScreenOpen());
  EXPECT_EQ(gCloseRequests, 1);
  // Headless from here on: the event calls go on without the pump.
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(GetX11WindowId(), 0u);
}

TEST_F(X11ScreenTest, ResolutionOnlyWhileOpen) {
  int16_t h = 0, v = 0;
  ASSERT_TRUE(GetX11ScreenResolution(&h, &v));
  EXPECT_GT(h, 0);
  EXPECT_GT(v, 0);
  CloseX11Screen();
  h = v = -1;
  EXPECT_FALSE(GetX11ScreenResolution(&h, &v));
  EXPECT_EQ(h, -1);
  EXPECT_FALSE(IsX11ScreenOpen());
  EXPECT_EQ(GetX11WindowId(), 0u);
}

// No server is needed to find that a display cannot be opened.
TEST(X11ScreenOpen, ADisplayThatCannotBeOpenedIsNamedInTheError) {
  std::string error;
  EXPECT_FALSE(OpenX11Screen(":32765", &error));
  EXPECT_NE(error.find("\":32765\""), std::string::npos) << error;
  EXPECT_FALSE(IsX11ScreenOpen());
  QDShutdown();  // the device the window would have taken its size from
}

}  // namespace
