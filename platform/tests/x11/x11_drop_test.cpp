// Files dropped on the X window: the uri-list decoding by table, and a drag from a test source
// client on Xvfb dropped on the program's window reaching the drop hook with the local paths.
#include "platform/x11/x11_drop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"

namespace {

TEST(X11DropPaths, LocalFileUrisAreDecodedTheRestLeftOut) {
  char host[256] = {};
  // The zeroed buffer and the one byte held back keep the name terminated even if gethostname
  // fills all it is given.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // A URI counts as local with an empty host, localhost or this machine's own name. Escapes decode
  // to raw bytes, so %C3%A4%25 gives C3 A4 and a percent sign. A bad entry is left out without an
  // error: a cut or non-hex escape, a relative path, or %00, which would end a C string early.
  struct Case {
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///home/user/My%20parts/a.ekvx\r\n", {"/home/user/My parts/a.ekvx"}},
      {"file://localhost/p/b.ekvx\nfile:/p/c.ekvx", {"/p/b.ekvx", "/p/c.ekvx"}},
      {"file://" + std::string(host) + "/p/%C3%A4%25.ekvx\r\n", {"/p/\xC3\xA4%.ekvx"}},
      {"# a comment\r\nfile:///x.ekvx\r\n\r\n", {"/x.ekvx"}},
      {"file://otherhost/p/a.ekvx\r\nhttp://example.com/a.ekvx\r\nsmb://srv/a.ekvx\r\n", {}},
      {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00.ekvx\r\nfile://localhost\r\nfile:relative.ekvx", {}},
      {"FILE:///Upper.ekvx", {"/Upper.ekvx"}},
      {"file:///q.ekvx?x=1#frag", {"/q.ekvx"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(x11drop::PathsOfUriList(c.list), c.paths) << c.list;
}

// One entry per call of the hook, holding that call's paths. It is global because the hook is a
// lambda without captures.
std::vector<std::vector<std::string>> gDrops;

class X11DropTest : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it must be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    Rect device{0, 0, 240, 320};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    gDrops.clear();
    X11ScreenHooks hooks;
    hooks.filesDropped = [](const char* const* paths, size_t count) {
      // Copies the C strings, so the record doesn't depend on the caller's array after the hook
      // returns.
      gDrops.emplace_back(paths, paths + count);
    };
    SetX11ScreenHooks(hooks);
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(client_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a skipped SetUp.
    if (server_ == nullptr) return;
    CloseX11Screen();
    SetX11ScreenHooks({});
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }
  xtest::XClient client_;
  uint32_t window_ = 0;
};

TEST_F(X11DropTest, ADroppedFileReachesTheDropHook) {
  // The callback pumps the window's events on this same thread, so both ends of the drag can
  // advance.
  const auto r = client_.DropUriList(window_, "file:///parts/My%20part.ekvx\r\nhttp://example.com/x.ekvx\r\n",
                                     [] { PumpX11Events(); });
  EXPECT_EQ(r.awareVersion, 5);
  EXPECT_TRUE(r.statusAccepted);
  EXPECT_TRUE(r.dataRequested);
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(r.finishedAccepted);
  // Fatal, since the next line indexes the first entry.
  ASSERT_EQ(gDrops.size(), 1u);
  EXPECT_EQ(gDrops[0], (std::vector<std::string>{"/parts/My part.ekvx"}));
}

TEST_F(X11DropTest, ADropOfNoLocalFileIsRefused) {
  const auto r = client_.DropUriList(window_, "http://example.com/x.ekvx\r\n", [] { PumpX11Events(); });
  // A refused drop must still be finished, and the hook isn't called with an empty list.
  ASSERT_TRUE(r.finished);
  EXPECT_FALSE(r.finishedAccepted);
  EXPECT_TRUE(gDrops.empty());
}

}  // namespace
