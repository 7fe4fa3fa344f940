// The geometry window in an X window, end to end: the view test part with its contour and
// drilling is shown by the built program on an X server of the test's own (Xvfb), and what the
// server holds in the window is read back from outside the program (XGetImage). The oracle is
// the headless "-png" render of the same part at the same size with the windows that float over
// it laid on top: the view palette from the palette's own image files, the tool list from the
// headless run's own whole-screen shot of the same state (whose drawing and palette are checked
// against the render and the files first). The window's content area must equal that pixel for
// pixel, also after another window was laid over it and taken away; the window manager's close
// request ends the program with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/program_run.h"
#include "app/tests/view_palette_oracle.h"
#include "display/opengl/opengl_render.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::ProgramRun;
using namespace palettetest;

constexpr int kWidth = 640, kHeight = 480;

uint32_t Table(int n) {
  const RGBColor c = GetOpenGLRender()->TableColor(n);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

std::set<uint32_t> Colours(const DecodedPNG& img) {
  std::set<uint32_t> out;
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    out.insert((uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2]);
  return out;
}

bool HasColour(const DecodedPNG& img, uint32_t rgb) {
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    if (((uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2]) == rgb) return true;
  return false;
}

class GeoWindowX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (xtest::FindXvfb().empty()) return;
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-geox11");
    ASSERT_FALSE(fresh.root.empty());
    root_ = new std::string(fresh.root);
    const ProgramRun made = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, *root_ + "ops.kvx", "with-ops"},
                                                   Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const ProgramRun png = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render", *root_ + "ops.kvx", *root_ + "ops.png"}, Where(), {},
        std::chrono::minutes(2));
    ASSERT_EQ(png.exitCode, 0) << png.output;
    const ProgramRun plain = programrun::RunProgram(
        KV_PROGRAM_BINARY, {"-png", *root_ + "plain.png", "-size", "640x480", *root_ + "ops.kvx"}, Where(), {},
        std::chrono::minutes(2));
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    // The same two states headless, each run's whole screen as it stands once the part is open.
    const std::string exit = *root_ + "exit.txt";
    std::ofstream(exit) << "@CMD EXIT\n";
    const ProgramRun opsScreen = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "screen", *root_ + "ops.kvx", exit, *root_ + "ops-screen.png"}, Where(), {},
        std::chrono::minutes(2));
    ASSERT_EQ(opsScreen.exitCode, 0) << opsScreen.output;
    const ProgramRun plainScreen = programrun::RunProgram(
        KV_PROGRAM_BINARY, {*root_ + "ops.kvx", "-size", "640x480", "-s", exit, "-shot", *root_ + "plain-screen.png"},
        Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(plainScreen.exitCode, 0) << plainScreen.output;
  }
  // The geometry window's content in the headless whole-screen shot `name`, checked to be the
  // drawing `drawing` with the floating windows over it.
  static DecodedPNG ScreenContent(const std::string& name, const DecodedPNG& drawing) {
    DecodedPNG screen;
    std::string error;
    EXPECT_TRUE(ReadPNGFile((*root_ + name).c_str(), &screen, &error)) << error;
    const DecodedPNG content = ContentOfScreen(screen, drawing);
    EXPECT_EQ(ScreenShowsTheDrawingUnderTheFloatingWindows(content, drawing), "") << name;
    return content;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (root_) fs::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    if (root_ == nullptr) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
  }
  static programrun::PrivateHome Where() {
    return programrun::PrivateHomeAt(*root_);
  }
  static std::string* root_;
  xtest::XvfbServer server_;
};
std::string* GeoWindowX11::root_ = nullptr;

// Two runs, each against the "-png" picture of the same run under the floating windows: the part
// with every operation selected once it is open (the part maker's "show", "render" and "screen"),
// and the program itself on the part as saved ("korvanex part.kvx -size 640x480"; the part file
// keeps no selection, so no toolpath).
TEST_F(GeoWindowX11, TheWindowShowsTheHeadlessPictureAndClosesOnTheWindowManagersRequest) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  const std::string part = *root_ + "ops.kvx";
  struct Case {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
    std::string png, screen;
    bool toolpath;
  };
  const Case cases[] = {
      {"every operation selected", KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "show", part}, *root_ + "ops.png",
       "ops-screen.png", true},
      {"the program itself", KV_PROGRAM_BINARY, {part, "-size", "640x480"}, *root_ + "plain.png", "plain-screen.png",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPNG want;
    ASSERT_TRUE(ReadPNGFile(c.png.c_str(), &want, &error)) << error;
    ASSERT_EQ(want.width, kWidth);
    ASSERT_EQ(want.height, kHeight);
    EXPECT_EQ(HasColour(want, Table(43)), c.toolpath);
    const DecodedPNG content = ScreenContent(c.screen, want);
    size_t unused = 0;
    const std::set<uint32_t> colours = Colours(WithFloatingWindows(want, content, content, &unused));

    // The geometry window lies under the menu bar strip and the toolbar, at the left of the
    // screen, which is the X window.
    const int top = kGeoWindowTop;
    DecodedPNG first, again;
    bool firstStable = false, againStable = false;
    int windowWidth = 0, windowHeight = 0;
    bool found = false, closed = false;
    const ProgramRun run = programrun::RunProgram(
        c.binary, c.args, Where(),
        [&](pid_t) {
          xtest::XClient client;
          std::string why;
          if (!client.Connect(server_.display(), &why)) return;
          const uint32_t window = client.WaitForWindow("Korvanex", 60s);
          found = window != 0;
          if (!found) return;
          // Stable, at the part's size, and showing every colour of the picture: drawn.
          const auto drawn = [&](const DecodedPNG& img) {
            int w = 0, h = 0;
            if (!client.WindowSize(window, &w, &h) || w != kWidth || h != top + kHeight) return false;
            const std::set<uint32_t> shown = Colours(img);
            return std::includes(shown.begin(), shown.end(), colours.begin(), colours.end());
          };
          first = client.CaptureStable(window, 0, top, kWidth, kHeight, drawn, &firstStable, 60s);
          client.WindowSize(window, &windowWidth, &windowHeight);
          // A window over ours and taken away: ours answers the Expose with the same picture.
          const uint32_t cover = client.MapCoveringWindow(0, 0, kWidth, top + kHeight, 0x00FF00);
          if (cover) client.DestroyWindow(cover);
          again = client.CaptureStable(window, 0, top, kWidth, kHeight, drawn, &againStable, 60s);
          client.SendDeleteWindow(window);
          closed = true;
        },
        std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_TRUE(found) << "no window named Korvanex on " << server_.display() << "\n" << run.output;
    EXPECT_EQ(windowWidth, kWidth);
    EXPECT_EQ(windowHeight, top + kHeight);
    EXPECT_TRUE(firstStable);
    const std::string shot = (fs::temp_directory_path() / "kv_geo_window_x11.png").string();
    size_t paletteOff = 0, paletteOffAgain = 0;
    const DecodedPNG wantFirst = WithFloatingWindows(want, content, first, &paletteOff);
    const DecodedPNG wantAgain = WithFloatingWindows(want, content, again, &paletteOffAgain);
    if (!xtest::SameImage(first, wantFirst) && !first.rgb.empty())
      WriteRGBAsPNGFile(shot.c_str(), first.width, first.height, first.rgb.data());
    EXPECT_TRUE(xtest::SameImage(first, wantFirst))
        << xtest::DifferingPixels(first, wantFirst) << " pixels differ (" << paletteOff << " of the palette); the window: " << shot;
    EXPECT_TRUE(againStable);
    EXPECT_TRUE(xtest::SameImage(again, wantAgain))
        << xtest::DifferingPixels(again, wantAgain) << " pixels differ after the Expose (" << paletteOffAgain << " of the palette)";
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
}

TEST_F(GeoWindowX11, ADisplayThatCannotBeOpenedIsLoggedAndTheRunGoesOnHeadless) {
  // The part maker is the program with one idle pass that builds and saves the part and quits.
  const std::string part = *root_ + "headless.kvx";
  const ProgramRun run = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, part}, Where(), {},
                                                std::chrono::minutes(2), {"DISPLAY=:32765"});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("the X display \":32765\" cannot be opened"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(part));
}

// A drag with the middle button in the geometry window turns the view (the trackball), driven
// through the server's XTest pointer as a user's hand would: the window shows another picture
// once the button is up, and the same picture a moment later (the final view, no frame of the
// drag left behind).
TEST_F(GeoWindowX11, AMiddleButtonDragTurnsTheViewAndLeavesTheFinalPicture) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  DecodedPNG want;
  ASSERT_TRUE(ReadPNGFile((*root_ + "plain.png").c_str(), &want, &error)) << error;
  const DecodedPNG content = ScreenContent("plain-screen.png", want);
  size_t unused = 0;
  const DecodedPNG start = WithFloatingWindows(want, content, content, &unused);
  const int top = kGeoWindowTop;
  DecodedPNG before, after, later;
  bool beforeStable = false, afterStable = false, found = false, pointer = false;
  const ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {*root_ + "ops.kvx", "-size", "640x480"}, Where(),
      [&](pid_t pid) {
        xtest::XClient client;
        xtest::XTestPointer hand;
        std::string why;
        if (!client.Connect(server_.display(), &why)) return;
        pointer = hand.Connect(server_.display(), &why);
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        found = window != 0;
        if (!found || !pointer) return;
        const auto shows = [&](const DecodedPNG& img) {
          size_t off = 0;
          return !img.rgb.empty() && xtest::SameImage(img, WithFloatingWindows(want, content, img, &off));
        };
        before = client.CaptureStable(window, 0, top, kWidth, kHeight, shows, &beforeStable, 60s);
        // From the middle of the drawing area 120 pixels to the right, in steps.
        hand.MoveTo(window, 320, top + 222);
        hand.Sync();
        hand.Button(2, true);
        for (int x = 330; x <= 440; x += 10) {
          hand.MoveTo(window, x, top + 222);
          hand.Sync();
          std::this_thread::sleep_for(20ms);
        }
        hand.Button(2, false);
        hand.Sync();
        const auto turned = [&](const DecodedPNG& img) { return !img.rgb.empty() && !SameOutsidePalette(img, start); };
        after = client.CaptureStable(window, 0, top, kWidth, kHeight, turned, &afterStable, 20s);
        std::this_thread::sleep_for(500ms);
        later = client.Capture(window, 0, top, kWidth, kHeight);
        // The turned view changed the part, so a close would ask whether to save it (and a box
        // without a display answers Cancel): the run is ended from outside instead.
        kill(pid, SIGKILL);
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << run.output;
  ASSERT_TRUE(pointer) << "no XTest pointer on " << server_.display();
  EXPECT_TRUE(beforeStable) << "the window never showed the part's picture";
  EXPECT_TRUE(afterStable) << "the picture did not change after the drag";
  EXPECT_FALSE(SameOutsidePalette(after, before));
  // The palette still shows its own pictures (its indicator turned with the view).
  size_t paletteOff = 0;
  WithPalette(after, after, &paletteOff);
  EXPECT_EQ(paletteOff, 0u) << "palette pixels that are not the palette's pictures after the drag";
  EXPECT_TRUE(xtest::SameImage(later, after)) << xtest::DifferingPixels(later, after) << " pixels changed after the drag ended";
}

}  // namespace
