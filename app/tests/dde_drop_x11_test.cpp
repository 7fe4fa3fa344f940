// A part file dragged from another X client and dropped on the program's window (Xvfb): the
// X back-end's drop, the main window's WM_DROPFILES and the desktop manager hand the path to the
// document requests as a dropped file (kind 1); a drop of a URI that names no local file opens
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/dde_manager.h"
#include "app/document_requests.h"
#include "app/tests/x_display_fixture.h"
#include "app/x_display.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

class DDEDropX11 : public xtest::AppXDisplaySuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartToolbox();
    if (HasFatalFailure()) return;
    ResetDocumentRequests();  // start-up not ended: the request is held, and can be read back
    OpenXDisplay();
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    CloseXDisplay([] { ResetDocumentRequests(); });
  }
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
