#pragma once
// Shared set-up of the native-window layer's tests: a fresh toolbox, an empty layer, a clock the
// test moves, and a window class whose procedure records every message it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/oswin/oswin.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

namespace oswintest {

struct Seen {
  std::string who;
  UINT msg;
  WPARAM w;
  LPARAM l;
};

inline std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

inline uint32_t& Clock() {
  static uint32_t ms = 1000;
  return ms;
}
inline uint32_t TestClock() { return Clock(); }

// The recording class: a window's name is its text at creation (its user data afterwards).
inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  std::string who;
  if (m == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l);
    who = cs->lpszName ? cs->lpszName : "";
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::string(who)));
  } else if (auto* name = reinterpret_cast<std::string*>(GetWindowLongPtrA(h, GWLP_USERDATA))) {
    who = *name;
  }
  Log().push_back({who, m, w, l});
  if (m == WM_CREATE && who == "refuse") return -1;
  LRESULT r = DefWindowProcA(h, m, w, l);
  if (m == WM_NCDESTROY) delete reinterpret_cast<std::string*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  return r;
}

// The messages of one kind in the log, as "who:msg" in order.
inline std::vector<std::string> Sequence(std::initializer_list<UINT> kinds) {
  std::vector<std::string> out;
  for (const Seen& s : Log())
    for (UINT k : kinds)
      if (s.msg == k) out.push_back(s.who + ":" + std::to_string(s.msg));
  return out;
}

inline std::string Tag(const std::string& who, UINT msg) { return who + ":" + std::to_string(msg); }

class OSWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    OSWinResetForTests();
    Clock() = 1000;
    OSWinSetClockForTests(&TestClock);
    OSWinRegisterWindowClass("KVRecording", &RecordingProc, -1);
    Log().clear();
  }
  void TearDown() override {
    OSWinResetForTests();
    InitWindows();
    FlushEvents(everyEvent, 0);
    Log().clear();
    QDShutdown();
  }

  static HWND Top(const char* name, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    return CreateWindowExA(0, "KVRecording", name, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  static HWND Child(HWND parent, const char* name, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    return CreateWindowExA(0, "KVRecording", name, WS_CHILD | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  }
  // One pass of the toolbox's event loop.
  static void Pass() {
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);
  }
};

}  // namespace oswintest
