// A part file dragged from another X client and dropped on the program's window (Xvfb): the
// X back-end's drop, the main window's WM_DROPFILES and the desktop manager hand the path to the
// document requests as a dropped file (kind 1); a drop of a URI that names no local file opens
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/dde_manager.h"
#include "app/document_requests.h"
#include "app/x_display.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

class DDEDropX11 : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* old = std::getenv("DISPLAY");
    savedDisplay_ = old ? old : "";
    setenv("DISPLAY", server_->display().c_str(), 1);
    InitGraf();
    InitWindows();
    Rect device{0, 0, 240, 320};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    ResetDocumentRequests();  // start-up not ended: the request is held, and can be read back
    ASSERT_TRUE(StartXDisplay());
    std::string error;
    ASSERT_TRUE(client_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    StopXDisplay();
    SetX11ScreenHooks({});
    ResetDocumentRequests();
    setenv("DISPLAY", savedDisplay_.c_str(), 1);
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }
  xtest::XClient client_;
  uint32_t window_ = 0;
  std::string savedDisplay_;
};

TEST_F(DDEDropX11, ADroppedPartBecomesADroppedFileRequest) {
  const auto refused = client_.DropUriList(window_, "http://example.com/a.ekvx\r\n", [] { PumpX11Events(); });
  ASSERT_TRUE(refused.finished);
  EXPECT_EQ(GetPendingDocumentKind(), 0);

  const auto r = client_.DropUriList(window_, "file:///parts/My%20part.ekvx\r\nfile:///parts/second.ekvx\r\n",
                                     [] { PumpX11Events(); });
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(r.finishedAccepted);
  EXPECT_EQ(GetPendingDocumentKind(), kDocRequestArgument);
  EXPECT_EQ(GetPendingDocumentPath(), "/parts/My part.ekvx");  // the first of the drop
}

}  // namespace
