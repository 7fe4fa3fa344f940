// The surfacing process dialog in the X window: the dialog opened for a surfacing process of a
// part (lace, one level) shows on the X window of a server of this suite's own (Xvfb) as the
// headless composition of the same screen shows it, and the main page's part of the X window
// reads back with the pixels of the page's own offscreen port.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "document/op_info.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/processdlg/surface_dialog.h"

namespace {

void CloseByNumber(int16_t n) {
  if (CWind* object = WindowObjectOf(n)) {
    delete object;
    return;
  }
  if (WindowPtr w = GetWindowOfNumber(n)) {
    DisposeWindow(w);
    gWindowTable[n].window = nullptr;
  }
}

class SurfaceDialogX11 : public xtest::XvfbSuite {
 protected:
  static inline int16_t images_ = -1;
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ZMKXSetNativeModeForTests(false);
    Rect device{0, 0, 1024, 1280};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    images_ = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    ASSERT_GT(language_, 0);
    ASSERT_GT(images_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks t = savedToolkit_;
    t.imagesFile = [] { return images_; };
    t.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(t);
    gPicCache.Clear();
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    DisposeProcessList();
    InitProcessList();
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    for (int16_t w : {135, 134, 133, 132, 131}) CloseByNumber(w);
    ClearWindowTable();
    CloseX11Screen();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetCurrentProcess(0);
    DisposeProcessList();
    SetToolkitHooks(savedToolkit_);
    qvi_SetSilent(silent_);
    gPicCache.Clear();
    refnums = saved_;
    for (int16_t f : {images_, language_, program_})
      if (f > 0) CloseResFile(f);
    images_ = -1;
  }
  static void Pass() {
    EventRecord e{};
    if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what == updateEvt) {
      WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  ToolkitHooks savedToolkit_{};
  uint32_t window_ = 0;
  xtest::XClient eye_;
};

TEST_F(SurfaceDialogX11, TheDialogShowsInTheXWindowAsItsOffscreenPicture) {
  trOpInfo r{};
  r.setMachineType(0);
  r.setKind(4);
  r.set(OpInfoField<double>{402}, -5.0);
  r.set(OpInfoField<double>{3244}, 5.0);
  r.set(OpInfoField<double>{465}, 0.1);
  r.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessOpInfo(1, r);
  SetCurrentProcess(1);
  OpenSurfaceProcessDialog(1, 3);
  ASSERT_NE(SurfaceMainTab(), nullptr);
  WindowPtr page = GetWindowOfNumber(kSurfMainTabWindow);
  ASSERT_NE(page, nullptr);
  for (int i = 0; i < 10; ++i) Pass();

  // The whole screen as composed headless.
  const DecodedPNG composed = xtest::ComposedScreenRGB();
  const DecodedPNG shown = eye_.CaptureUntil(window_, composed, Pass);
  EXPECT_TRUE(xtest::SameImage(shown, composed)) << "the X window does not show the dialog as composed";

  // The main page's part of the X window against the page's own port.
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(page);
  const Rect port = page->portRect;
  Point corner{port.top, port.left};
  LocalToGlobal(&corner);
  SetPort(was);
  const int w = port.right - port.left, h = port.bottom - port.top;
  const DecodedPNG own = xtest::PortRGB(reinterpret_cast<CGrafPtr>(page), w, h);
  // The page is up and drawn: its picture holds its items, not one background colour.
  ASSERT_TRUE(page->visible);
  size_t differing = 0;
  for (size_t i = 3; i + 2 < own.rgb.size(); i += 3)
    if (own.rgb[i] != own.rgb[0] || own.rgb[i + 1] != own.rgb[1] || own.rgb[i + 2] != own.rgb[2]) ++differing;
  EXPECT_GT(differing, size_t(w) * size_t(h) / 50) << "the page's picture is nearly blank";
  const DecodedPNG part = eye_.Capture(window_, corner.h, corner.v, w, h);
  EXPECT_TRUE(xtest::SameImage(part, own)) << "the main page in the X window differs from its offscreen picture";
}

}  // namespace
