// The main window a plug-in parents its own windows on, headless: the native layer's main window,
// the desk until the program names one, and the named window's own handle afterwards (the
// handle the program's own dialogs take as their owner).
#include <gtest/gtest.h>

#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "plugins/api/qv_plugin.h"

namespace {

TEST(ApiAppWindow, TheDeskUntilAMainWindowIsNamedThenThatWindow) {
  InitGraf();
  InitWindows();
  ASSERT_FALSE(IsX11ScreenOpen());
  void* desk = qv_GetAppWindowHandle();
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(desk, static_cast<void*>(GetDesktopWindow()));

  Rect b{40, 0, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  OSKSetMainWin(w);
  void* main = qv_GetAppWindowHandle();
  EXPECT_EQ(main, reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(w)));
  EXPECT_NE(main, desk);
  // The handle is a real window of the native layer: its client area is the window's.
  RECT r;
  ASSERT_TRUE(GetClientRect(static_cast<HWND>(main), &r));
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 260);
  DisposeWindow(w);
  EXPECT_EQ(qv_GetAppWindowHandle(), desk);
}

}  // namespace
