// One working session in the X window, driven from outside as a user's hand would: the built
// program runs from a private installation on an X server of the test's own (Xvfb), in a private
// home, with the tests' fonts. The test sees only what the server shows (XGetImage) and judges it
// by places it works out itself from the program's resources and layout functions, never by
// asking the running program. Each step waits, at most 20 seconds, for the pixels it expects, and
// keeps the window's picture under <build>/test/artefacts/working-in-the-window/ by step number.
//
//   1. start: the menu bar, the actions palette, the three tile lists, the list command palette,
//      the display toolbar and the view palette are drawn where their placement puts them;
//   2. Control-O shows the open dialog (a box of its 'DLOG' 6020 port's size with its frame over
//      the middle of the desk) and Escape closes it, the desk showing there again.
//
// The session then ends by the window manager's close request, which without a part ends the
// program at once with exit code 0.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "platform/png_codec.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shelllayout::Box;
using shelllayout::CoveredShare;
using shelllayout::Layout;
using shelllayout::Pixel;

// <build>/test/artefacts/working-in-the-window/, made when missing.
fs::path ArtefactFolder() {
  const fs::path build = fs::path(KV_PROGRAM_DIR).parent_path().parent_path();
  const fs::path folder = build / "test" / "artefacts" / "working-in-the-window";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

void KeepPicture(const DecodedPNG& img, const std::string& name) {
  if (img.rgb.empty()) return;
  const std::string path = (ArtefactFolder() / name).string();
  WriteRGBAsPNGFile(path.c_str(), img.width, img.height, img.rgb.data());
}

// Every shell window of the start drawn over its place: the desk shows through nowhere in them.
// The desk's colour is read in the middle of the screen, where no window stands.
bool StartScreenShown(const DecodedPNG& img, std::string* why) {
  Layout l;
  if (img.rgb.empty() || !shelllayout::ComputeLayout(img.width, img.height, &l)) {
    *why = "no picture, or the layout could not be worked out";
    return false;
  }
  const uint32_t desk = Pixel(img, img.width / 2, img.height / 2);
  const Box bar{0, 0, img.width, GetMBarHeight()};
  const struct {
    const char* name;
    Box box;
  } windows[] = {{"menu bar", bar},
                 {"actions palette", l.actions},
                 {"operations list", l.ops},
                 {"tool list", l.tools},
                 {"processes list", l.processes},
                 {"list command palette", l.trash},
                 {"display toolbar", l.toolbar},
                 {"view palette", l.view}};
  for (const auto& w : windows) {
    const double share = CoveredShare(img, w.box, desk);
    if (share < 0.95) {
      *why = std::string(w.name) + " is not drawn at its place (" + std::to_string(share) + " of it covered)";
      return false;
    }
  }
  return true;
}

// The smallest box around the pixels of the screen's middle third that are not the desk's colour;
// empty when the desk shows there alone.
Box DrawnInTheMiddle(const DecodedPNG& img, uint32_t desk) {
  const int left = img.width / 4, top = img.height / 6, right = img.width * 3 / 4, bottom = img.height * 5 / 6;
  int l = right, t = bottom, r = left, b = top;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Pixel(img, x, y) != desk) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        b = std::max(b, y + 1);
      }
  return r > l && b > t ? Box{l, t, r - l, b - t} : Box{};
}

// The open dialog drawn: a box at least its port's size, with no more than a frame's few pixels
// around it.
bool OpenDialogShown(const DecodedPNG& img, uint32_t desk, int portWidth, int portHeight) {
  constexpr int kFrame = 16;
  const Box b = DrawnInTheMiddle(img, desk);
  return b.width >= portWidth && b.height >= portHeight && b.width <= portWidth + 2 * kFrame &&
         b.height <= portHeight + 2 * kFrame + 20;  // the title bar over the port
}

class WorkingInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    where_ = programrun::MakePrivateHome("kv-session");
    ASSERT_FALSE(where_.root.empty());
    programrun::Installation made;
    const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-session", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
  }
  std::string Binary() const { return (program_ / fs::path(KV_PROGRAM_BINARY).filename()).string(); }

  programrun::PrivateHome where_;
  std::string installation_;
  fs::path program_;
  xtest::XvfbServer server_;
};

TEST_F(WorkingInTheWindow, ASessionDrivenByTheMouseAndKeyboard) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  int portWidth = 0, portHeight = 0;
  ASSERT_TRUE(shelllayout::DialogSize(6020, &portWidth, &portHeight));
  bool found = false, pointer = false, started = false, opened = false, dismissed = false, closed = false;
  std::string why;
  const programrun::ProgramRun run = programrun::RunProgram(
      Binary(), {}, where_,
      [&](pid_t pid) {
        xtest::XClient client;
        xtest::XTestPointer hand;
        if (!client.Connect(server_.display(), &why)) return;
        pointer = hand.Connect(server_.display(), &why);
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        int width = 0, height = 0;
        found = window != 0 && client.WindowSize(window, &width, &height);
        if (!found || !pointer) {
          kill(pid, SIGKILL);
          return;
        }
        // 1. The start screen.
        bool stable = false;
        const DecodedPNG start = client.CaptureStable(
            window, 0, 0, width, height, [&](const DecodedPNG& img) { return StartScreenShown(img, &why); }, &stable,
            20s);
        KeepPicture(start, "01-start.png");
        started = stable;
        if (!started) StartScreenShown(start, &why);
        // 2. Control-O and Escape, with the pointer resting on the empty desk.
        if (started) {
          const uint32_t desk = Pixel(start, start.width / 2, start.height / 2);
          hand.MoveTo(window, width / 2, height - 40);
          hand.Key(XK_Control_L, true);
          hand.Key(XK_o, true);
          hand.Key(XK_o, false);
          hand.Key(XK_Control_L, false);
          hand.Sync();
          const DecodedPNG open = client.CaptureStable(
              window, 0, 0, width, height,
              [&](const DecodedPNG& img) { return OpenDialogShown(img, desk, portWidth, portHeight); }, &opened, 20s);
          KeepPicture(open, "02-open-dialog.png");
          if (opened) {
            hand.Key(XK_Escape, true);
            hand.Key(XK_Escape, false);
            hand.Sync();
            const DecodedPNG gone = client.CaptureStable(
                window, 0, 0, width, height,
                [&](const DecodedPNG& img) { return DrawnInTheMiddle(img, desk).width == 0; }, &dismissed, 20s);
            KeepPicture(gone, "03-open-dialog-closed.png");
          }
        }
        client.SendDeleteWindow(window);
        closed = true;
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << "no window named Korvanex on " << server_.display() << ": " << why << "\n" << run.output;
  ASSERT_TRUE(pointer) << "no XTest pointer on " << server_.display();
  EXPECT_TRUE(started) << "step 1, the start screen: " << why;
  EXPECT_TRUE(opened) << "step 2: Control-O drew no open dialog of " << portWidth << " x " << portHeight;
  EXPECT_TRUE(dismissed) << "step 2: Escape did not close the open dialog";
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
