#pragma once
// The program's X display on a private Xvfb server, with a client of the test's own connected to
// it: DISPLAY points at the server while the test runs, the toolbox starts on a 320 x 240 device
// and the program's X window is known. A fixture calls OpenXDisplay at the end of its SetUp
// (after its own set-up that must come before the display starts) and CloseXDisplay in its
// TearDown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/x_display.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace xtest {

class AppXDisplaySuite : public XvfbSuite {
 protected:
  // The toolbox on the server's screen; a fatal failure when something cannot be set up.
  void StartToolbox() {
    const char* old = std::getenv("DISPLAY");
    savedDisplay_ = old ? old : "";
    setenv("DISPLAY", server_->display().c_str(), 1);
    InitGraf();
    InitWindows();
    Rect device{0, 0, 240, 320};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
  }
  // The program's X display started and the test's client connected to it.
  void OpenXDisplay() {
    ASSERT_TRUE(StartXDisplay());
    std::string error;
    ASSERT_TRUE(client_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  // The display stopped, its hooks cleared; `between` runs before DISPLAY comes back and the
  // queue is flushed.
  template <typename F>
  void CloseXDisplay(F between) {
    StopXDisplay();
    SetX11ScreenHooks({});
    between();
    setenv("DISPLAY", savedDisplay_.c_str(), 1);
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }

  XClient client_;
  uint32_t window_ = 0;
  std::string savedDisplay_;
};

}  // namespace xtest
