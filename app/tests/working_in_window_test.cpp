// One working session in the X window, driven from outside as a user's hand would: the built
// program runs from a private installation on an X server of the test's own (Xvfb), in a private
// home, with the tests' fonts. The test sees only what the server shows (XGetImage) and judges it
// by places it works out itself from the program's resources and layout functions, never by
// asking the running program. Each step waits, at most 20 seconds, for the pixels it expects, and
// keeps the window's picture under <build>/test/artefacts/working-in-the-window/ by step number.
//
//   1. start: the menu bar, the actions palette, the three tile lists, the list command palette,
//      the display toolbar and the view palette are drawn where their placement puts them.
//
// The session then ends by the window manager's close request, which without a part ends the
// program at once with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "platform/png_codec.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"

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
  bool found = false, started = false, closed = false;
  std::string why;
  const programrun::ProgramRun run = programrun::RunProgram(
      Binary(), {}, where_,
      [&](pid_t pid) {
        xtest::XClient client;
        if (!client.Connect(server_.display(), &why)) return;
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        int width = 0, height = 0;
        found = window != 0 && client.WindowSize(window, &width, &height);
        if (!found) {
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
        client.SendDeleteWindow(window);
        closed = true;
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << "no window named Korvanex on " << server_.display() << ": " << why << "\n" << run.output;
  EXPECT_TRUE(started) << "step 1, the start screen: " << why;
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
