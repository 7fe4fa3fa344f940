// The mouse over the desk window: the kind-7 callbacks hear it, with the window under the mouse
// and the point in the current port, only while the front window asks for mouse moves; the X
// window's pointer moves come to them through the event loop.
#include "app/desk_window.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/event_loop.h"
#include "app/window_table.h"
#include "app/tests/x_display_fixture.h"
#include "app/x_display.h"
#include "app_test_support.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/window_mouse_moves.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/callback_lists.h"

namespace apptest {
namespace {

struct Heard {
  int32_t where;
  int32_t modifiers;
  int32_t h, v;
  GrafPtr port;  // current while it ran
};
std::vector<Heard> gHeard;

int32_t Record(int32_t where, int32_t modifiers, void* data, void*) {
  const auto* p = static_cast<const EventKindPoint*>(data);
  gHeard.push_back({where, modifiers, p->h, p->v, GetQDPort()});
  return 0;
}

WindowPtr MakeWindow(int16_t number, Rect r) {
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                           kFirstWindowOfClass(), false, 0);
  gWindowTable[number].window = w;
  return w;
}

void DropWindows() {
  for (int16_t n = 0; n < kNoWindow; ++n) {
    if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
    gWindowTable[n].window = nullptr;
  }
}

class DeskWindowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ClearCallbackLists();
    FlushEvents(everyEvent, 0);
    gHeard.clear();
    SetKeyModifiers(0);
    back_ = MakeWindow(3, Rect{100, 100, 200, 300});   // behind
    front_ = MakeWindow(7, Rect{300, 400, 400, 600});  // made last: in front
    ASSERT_EQ(FrontWindow(), front_);
    // The new windows' activate and update events, as the loop takes them.
    EventRecord e{};
    for (int i = 0; i < 64 && EventAvail(everyEvent, &e); ++i) RunEventLoopOnce();
    ASSERT_FALSE(EventAvail(everyEvent, &e));
  }
  void TearDown() override {
    SetPort(nullptr);
    DropWindows();
    FlushEvents(everyEvent, 0);
    ClearCallbackLists();
    AppTest::TearDown();
  }
  WindowPtr back_ = nullptr;
  WindowPtr front_ = nullptr;
};

TEST_F(DeskWindowTest, OnlyAFrontWindowThatAsksForMovesLetsTheCallbacksHearThem) {
  AddEventKindCallback(7, Record);
  struct Case {
    const char* name;
    int16_t frontFlag, backFlag;
    Point mouse;         // global
    int32_t answer;      // RaiseDeskMouseMove's
    bool heard;
  } const cases[] = {
      {"over the back window", 1, 0, Point{150, 120}, 3, true},
      {"over the front window", 1, 0, Point{350, 410}, 7, true},
      {"over no window", 1, 0, Point{20, 700}, kNoWindow, true},
      {"any non-zero flag", -2, 0, Point{150, 120}, 3, true},
      {"front window does not ask", 0, 0, Point{150, 120}, -1, false},
      {"only a window behind asks", 0, 1, Point{150, 120}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gHeard.clear();
    SetWindowMouseMoves(front_, c.frontFlag);
    SetWindowMouseMoves(back_, c.backFlag);
    SetMouseState(c.mouse, false);
    // The point is given in the current port: the back window's content starts at (100, 100).
    SetPort(back_);
    EXPECT_EQ(RaiseDeskMouseMove(), c.answer);
    if (!c.heard) {
      EXPECT_TRUE(gHeard.empty());
      continue;
    }
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].where, c.answer);
    EXPECT_EQ(gHeard[0].modifiers, 1);  // an empty event: no key
    EXPECT_EQ(gHeard[0].h, c.mouse.h - 100);
    EXPECT_EQ(gHeard[0].v, c.mouse.v - 100);
  }
}

TEST_F(DeskWindowTest, TheFlagGoesWithItsWindow) {
  SetWindowMouseMoves(front_, 1);
  EXPECT_EQ(GetWindowMouseMoves(front_), 1);
  EXPECT_TRUE(FrontWindowTracksMouse());
  DisposeWindow(front_);
  gWindowTable[7].window = nullptr;
  EXPECT_EQ(GetWindowMouseMoves(front_), 0);
  EXPECT_EQ(FrontWindow(), back_);
  EXPECT_FALSE(FrontWindowTracksMouse());
  // A window made later in the same place does not inherit it.
  front_ = MakeWindow(7, Rect{300, 400, 400, 600});
  EXPECT_EQ(GetWindowMouseMoves(front_), 0);
  SetWindowMouseMoves(nullptr, 1);  // nothing to set
  EXPECT_EQ(GetWindowMouseMoves(nullptr), 0);
}

TEST_F(DeskWindowTest, PointerMovesReachTheCallbacksThroughTheEventLoopOnceForAllThatWaited) {
  EventRecord e{};
  SetWindowMouseMoves(front_, 1);
  // Nobody listens: nothing is queued.
  PostDeskMouseMove();
  EXPECT_FALSE(EventAvail(everyEvent, &e));

  AddEventKindCallback(7, Record);
  SetWindowMouseMoves(front_, 0);
  PostDeskMouseMove();  // the front window does not ask
  EXPECT_FALSE(EventAvail(everyEvent, &e));

  SetWindowMouseMoves(front_, 1);
  SetMouseState(Point{150, 120}, false);
  PostDeskMouseMove();
  SetMouseState(Point{160, 130}, false);
  PostDeskMouseMove();  // the one waiting stands for it
  while (EventAvail(everyEvent, &e)) RunEventLoopOnce();
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].where, 3);
  // The mouse as it is when the loop takes the move, in the port current then.
  SetPort(gHeard[0].port);
  Point local{160, 130};
  if (gHeard[0].port) GlobalToLocal(&local);
  EXPECT_EQ(gHeard[0].h, local.h);
  EXPECT_EQ(gHeard[0].v, local.v);

  // A flushed queue does not leave the next move behind.
  SetMouseState(Point{20, 700}, false);
  PostDeskMouseMove();
  FlushEvents(everyEvent, 0);
  PostDeskMouseMove();
  while (EventAvail(everyEvent, &e)) RunEventLoopOnce();
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[1].where, kNoWindow);
}

// The pointer moving over the program's X window (Xvfb) is a move over the desk.
class DeskWindowX11 : public xtest::AppXDisplaySuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartToolbox();
    if (HasFatalFailure()) return;
    ClearCallbackLists();
    FlushEvents(everyEvent, 0);
    gHeard.clear();
    OpenXDisplay();
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    CloseXDisplay([] {
      DropWindows();
      ClearCallbackLists();
    });
  }
  // Loop passes until a callback heard a move, or 10 s pass.
  static bool HeardWithin() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gHeard.empty() && std::chrono::steady_clock::now() < deadline) {
      RunEventLoopOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !gHeard.empty();
  }
};

TEST_F(DeskWindowX11, APointerMoveOverTheWindowReachesTheKindSevenCallbacks) {
  WindowPtr w = MakeWindow(9, Rect{40, 50, 140, 250});
  AddEventKindCallback(7, Record);
  SetPort(w);
  // The front window does not ask: the moves pass unheard.
  client_.SendMotion(window_, 60, 70, 0);
  Point p{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    RunEventLoopOnce();
    GetGlobalMouse(&p);
  } while (p.h != 60 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(p.h, 60);  // the move did arrive
  for (int i = 0; i < 5; ++i) RunEventLoopOnce();
  EXPECT_TRUE(gHeard.empty());

  SetWindowMouseMoves(w, 1);
  client_.SendMotion(window_, 80, 90, 0);
  ASSERT_TRUE(HeardWithin());
  EXPECT_EQ(gHeard.back().where, 9);
  EXPECT_EQ(gHeard.back().h, 80 - 50);
  EXPECT_EQ(gHeard.back().v, 90 - 40);
}

}  // namespace
}  // namespace apptest
