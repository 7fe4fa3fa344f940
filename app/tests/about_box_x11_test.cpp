// The About box in the X window: a press and release of the server's XTest pointer on the
// "Plugins" tab reach the hosted native tab control through the event loop, the plug-in page is
// shown, and the X window shows what the headless composition of the same screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/oswin/native_controls.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/plugin_lookup.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/about_box.h"

namespace {

using Clock = std::chrono::steady_clock;

// The three functions below form a plug-in lookup that reports a single plug-in, so the page has
// known contents wherever the test runs.
int32_t OneCount() { return 1; }
// Index 0 is the sole valid entry. Name and path both receive the full path.
bool OneEntry(int32_t i, PlugInEntryInfo* info) {
  if (i != 0) return false;
  info->name = info->path = "/opt/kv/plugins/Sample.so";
  return true;
}
int64_t OneCall(int32_t, int32_t, int64_t, void*) { return 0; }

class AboutBoxX11 : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // tested here before server_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, 600, 800};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearWindowTable();
    OSWinResetForTests();
    // Opening a resource file makes it the current one, so the earlier current file is noted here
    // and selected again after both opens.
    const int16_t saved = CurResFile();
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    strings_ = openresfile(KV_PROGRAM_DIR "/uitext.rsc", fsRdPerm);
    if (saved > 0) UseResFile(saved);
    ASSERT_GT(program_, 0);
    ASSERT_GT(strings_, 0);
    // Kept so that TearDown can put the program's file reference back for later tests.
    savedProgram_ = refnums.appRefNum;
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = strings_;
    PlugInLookup lookup{&OneCount, &OneEntry, &OneCall};
    SetPlugInLookup(&lookup);
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp. Without a server nothing below was set up, so
    // there is nothing to undo.
    if (server_ == nullptr) return;
    SetPlugInLookup(nullptr);
    OSWinResetForTests();
    ClearWindowTable();
    CloseX11Screen();
    InitWindows();
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    OSWinSetModuleFiles(-1, -1);
    refnums.appRefNum = savedProgram_;
    gTextFileRefs.uiText = -1;
    // A failed open leaves a reference that is not positive, and such a file must not be closed.
    if (strings_ > 0) CloseResFile(strings_);
    if (program_ > 0) CloseResFile(program_);
  }
  // One pass of the program's event loop; the update events are answered as the shell does.
  static void Pass() {
    EventRecord e{};
    if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what == updateEvt) {
      WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
  int16_t program_ = -1, strings_ = -1, savedProgram_ = -1;
  uint32_t window_ = 0;
  xtest::XClient eye_;
  xtest::XTestPointer hand_;
};

TEST_F(AboutBoxX11, APressOnThePluginsTabShowsThePlugInPage) {
  ShowAboutBox();
  CAboutDlg* about = GetAboutDlg();
  ASSERT_NE(about, nullptr);
  HWND tabs = about->Tabs().GetSafeHwnd();
  ASSERT_NE(tabs, nullptr);
  // Lets the box's first update events be answered before the pointer moves.
  for (int i = 0; i < 10; ++i) Pass();
  // The third tab's middle: the tabs lie side by side from x 2, each its title's width + 16.
  HDC dc = GetDC(tabs);
  // Each round puts middle at the current tab's centre and moves x to the next tab, so the loop
  // ends with the third tab's centre. With widths 60, 64 and 58, x goes 2, 62, 126 and middle ends
  // at 126 + 29 = 155.
  int x = 2;
  int middle = 0;
  for (const char* title : {"License", "Contacts", "Plugins"}) {
    SIZE s{};
    GetTextExtentPoint32A(dc, title, int32_t(std::strlen(title)), &s);
    const int w = std::max(40, int(s.cx) + 16);
    middle = x + w / 2;
    x += w;
  }
  ReleaseDC(tabs, dc);
  // 10 pixels below the control's top edge falls in the tab row. The pointer needs screen
  // coordinates, hence the conversion.
  POINT p{middle, 10};
  ClientToScreen(tabs, &p);
  hand_.MoveTo(window_, p.x, p.y);
  hand_.Sync();
  hand_.Button(1, true);
  hand_.Sync();
  // Holds the button down for a moment, so that press and release are separate in time.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  hand_.Button(1, false);
  hand_.Sync();
  // The click travels through the X server and arrives at no fixed pass, so the loop polls until
  // the zero-based index 2, the third tab, is selected or ten seconds are over.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (SendMessageA(tabs, TCM_GETCURSEL, 0, 0) != 2 && Clock::now() < deadline) Pass();
  ASSERT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2) << "the press never reached the tab control";
  EXPECT_TRUE(IsWindowVisible(about->Page3().GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(about->Page1().GetSafeHwnd()));
  // The X window shows the page as the headless composition does.
  RECT box;
  // The right and bottom edges are exclusive, so the differences are the exact width and height.
  GetWindowRect(about->GetSafeHwnd(), &box);
  const int w = box.right - box.left, h = box.bottom - box.top;
  DecodedPNG got;
  bool same = false;
  const auto until = Clock::now() + std::chrono::seconds(10);
  // Both pictures are taken afresh in each round, because the window may still be catching up. The
  // loop ends at the first match.
  while (!same && Clock::now() < until) {
    Pass();
    const DecodedPNG all = xtest::ComposedScreenRGB();
    DecodedPNG want;
    want.width = w;
    want.height = h;
    // Cuts the box out of the whole screen, row by row with three bytes a pixel. On a screen 800
    // wide, a box at left 100, top 50 starts at byte (50 * 800 + 100) * 3 = 120300.
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < w; ++i)
        for (int k = 0; k < 3; ++k)
          want.rgb.push_back(all.rgb[(size_t(box.top + y) * size_t(all.width) + size_t(box.left + i)) * 3 + size_t(k)]);
    got = eye_.Capture(window_, box.left, box.top, w, h);
    same = xtest::SameImage(got, want);
  }
  EXPECT_TRUE(same) << "the X window does not show the plug-in page as composed";
}

}  // namespace
