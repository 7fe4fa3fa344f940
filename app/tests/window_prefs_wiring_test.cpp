// The window preferences opened as the program opens them: the open command makes the native
// dialog through the hook the wiring fills, and the toolbox dialog 151 of window 95 hosts it.
#include "app/native_windows_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "app/window_open_commands.h"
#include "platform/oswin/native_controls.h"
#include "platform/port_services.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/balloon_help.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WindowPrefsWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    OSWinResetForTests();
    ResetPortServices();
    saved_ = GetWindowOpenCommandHooks();
    const int16_t before = CurResFile();
    refnums.appRefNum = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    gTextFileRefs.uiText = openresfile(KV_PROGRAM_DIR "/uitext.rsc", fsRdPerm);
    UseResFile(before > 0 ? before : refnums.appRefNum);
    ASSERT_GT(refnums.appRefNum, 0);
    WireNativeWindows();
  }
  void TearDown() override {
    SetWindowOpenCommandHooks(saved_);
    OSWinResetForTests();
    ResetPortServices();
    OSWinSetModuleFiles(-1, -1);
    ShellWindowTest::TearDown();
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    if (refnums.appRefNum > 0) CloseResFile(refnums.appRefNum);
    gTextFileRefs.uiText = -1;
    refnums.appRefNum = -1;
  }
  WindowOpenCommandHooks saved_;
};

TEST_F(WindowPrefsWiring, TheOpenCommandHostsTheNativeDialogInWindow95) {
  ZMKXSetUserMetric(4, 35);
  OpenMonitorPrefWindow();
  WindowPtr w = gWindowTable[95].window;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gWindowTable[95].resourceId, 151);
  EXPECT_TRUE(ZMKXWinIsWindowSubclassed(w));
  HWND dlg = ZMKXGetSubclassedNativeWindow(w);
  ASSERT_NE(dlg, nullptr);
  char text[16];
  GetDlgItemTextA(dlg, 1027, text, sizeof text);
  EXPECT_STREQ(text, "35");
  // A click on Apply through the toolbox window writes the transparency.
  ZMKXSetUserMetric(4, 99);
  SendMessageA(GetDlgItem(dlg, 1057), BM_CLICK, 0, 0);
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 35);
  // Opening again brings the same window forward.
  OpenMonitorPrefWindow();
  EXPECT_EQ(gWindowTable[95].window, w);
  // Closing the slot takes the native dialog with it.
  TKCloseDialog(95);
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(WindowPrefsWiring, BalloonHelpOverTheNativeControlsAsksTheDialog) {
  OpenMonitorPrefWindow();
  WindowPtr w = gWindowTable[95].window;
  ASSERT_NE(w, nullptr);
  SelectWindow(w);
  HWND dlg = ZMKXGetSubclassedNativeWindow(w);
  ASSERT_NE(dlg, nullptr);
  // The transparency field under the mouse is the help item, its rectangle the control's own.
  RECT screen{};
  GetWindowRect(GetDlgItem(dlg, 1027), &screen);
  const Point global{int16_t((screen.top + screen.bottom) / 2), int16_t((screen.left + screen.right) / 2)};
  WindowPtr under = nullptr;
  int16_t sub = -1;
  EXPECT_EQ(FindHelpItem(global, &under, &sub), 1027);
  EXPECT_EQ(under, w);
  EXPECT_EQ(sub, 0);
  const Rect r = GetHelpItemRect(95, 1027);
  EXPECT_EQ(r.right - r.left, screen.right - screen.left);
  EXPECT_EQ(r.bottom - r.top, screen.bottom - screen.top);
  // Its text is the dialog's answer to the help request: string 513 of the program's texts.
  unsigned char text[256] = {};
  int32_t variant = -1;
  ASSERT_TRUE(GetHelpText(w, 1027, text, &variant, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
            "How see-through the transparent dialogs are, from 0 to 100 percent.");
  EXPECT_EQ(variant, 5);
  EXPECT_EQ(GetHelpBalloonVariant(95, 1027), 5);
  // A control the dialog has no help for gives no balloon.
  EXPECT_FALSE(GetHelpText(w, 1, text, &variant, nullptr));
  EXPECT_EQ(text[0], 0);
  TKCloseDialog(95);
}

}  // namespace
