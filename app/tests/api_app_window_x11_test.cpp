// The main window a plug-in asks for while the program shows itself on X: the id of the X window
// that another client of the server sees as a window of the main device's size; once the X
// window is closed, the headless main window again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiAppWindowX11 : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, 300, 400};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    CloseX11Screen();
    InitWindows();
  }
};

TEST_F(ApiAppWindowX11, TheXWindowWhileShownThenTheHeadlessMainWindow) {
  void* const headless = qv_GetAppWindowHandle();
  EXPECT_EQ(headless, static_cast<void*>(OSKGetMainWin()));
  std::string error;
  ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
  const uintptr_t handle = reinterpret_cast<uintptr_t>(qv_GetAppWindowHandle());
  ASSERT_NE(handle, 0u);
  xtest::XClient eye;
  ASSERT_TRUE(eye.Connect(server_->display(), &error)) << error;
  int width = 0, height = 0;
  ASSERT_TRUE(eye.WindowSize(uint32_t(handle), &width, &height)) << "the server knows the window";
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);
  CloseX11Screen();
  EXPECT_EQ(qv_GetAppWindowHandle(), headless);
}

}  // namespace
