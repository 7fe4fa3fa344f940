// The docked viewports in an X window, end to end: the view part saved with slot 0's set in
// layout 7 (top, front, side and isometric views) is opened by the built program on an X server
// of the test's own (Xvfb), and the vertical splitter bar is dragged 60 pixels to the right with
// the server's XTest pointer, as a user's hand would. What the server holds in the window is read
// back from outside the program (XGetImage): the bar at its new column, each side's viewports
// redrawn at their new places and widths (the stock's edges where the views' pans put them, the
// borders along the new rectangles), the whole picture equal to the headless render of the set
// with its bar stored there (the view palette floating over viewport 1, drawn from its image
// files), and the same picture a moment later.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/program_run.h"
#include "app/tests/view_palette_oracle.h"
#include "app/tests/view_part_suite.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::ProgramRun;

constexpr int kWidth = 640, kHeight = 480;
// The bars' dialog-face grey and the white line along a vertical bar's right edge and a
// horizontal bar's top edge.
constexpr uint32_t kBar = 0xDCDCDCu, kBarLine = 0xFFFFFFu, kEdge = 0xFFFF00u, kCurrent = 0x00FF00u, kOther = 0x999999u;

uint32_t At(const DecodedPNG& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0xFFFFFFFFu;
  const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 3;
  return (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
}

// The columns of a row of viewport 1 (from 0 to its right side r) that show the stock's edge
// colour, apart from the circle of radius 20 and the arc of radius 40 about the top view's
// centre column 160.
std::vector<int> EdgeColumns(const DecodedPNG& img, int y, int r) {
  std::vector<int> out;
  for (int x = 0; x < r; ++x)
    if ((x < 110 || x > 210) && At(img, x, y) == kEdge) out.push_back(x);
  return out;
}

bool BarAt(const DecodedPNG& img, int left) {
  for (int y : {0, 100, 239, 300, 479})
    for (int x = left; x < left + 4; ++x)
      if (At(img, x, y) != (x == left + 3 ? kBarLine : kBar)) return false;
  return true;
}

class ViewportSplitterX11 : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    if (xtest::FindXvfb().empty()) return;
    MakeViewPart("kv-splitx11", "part.kvx", "four-views");
    // The oracles: the headless "-png -viewset 0" pictures of the set with its bar at 50 % and
    // at 380 / 640 = 59.375 % of the desk, drawn by the composed screen of a run without X.
    const ProgramRun moved = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, *root_ + "moved.kvx", "four-views", "59.375"}, Where(), {},
        std::chrono::minutes(2));
    ASSERT_EQ(moved.exitCode, 0) << moved.output;
    for (const char* name : {"part", "moved"}) {
      const ProgramRun png = programrun::RunProgram(
          KV_PROGRAM_BINARY,
          {"-png", *root_ + name + ".png", "-size", "640x480", "-viewset", "0", *root_ + name + ".kvx"}, Where(), {},
          std::chrono::minutes(2));
      ASSERT_EQ(png.exitCode, 0) << png.output;
    }
    // The tool list over the set: its pixels from the headless screen of the same part (which
    // shows the single geometry window: the viewports are made for an X window only).
    std::ofstream(*root_ + "exit.txt") << "@CMD EXIT\n";
    const ProgramRun screen = programrun::RunProgram(
        KV_PROGRAM_BINARY,
        {*root_ + "part.kvx", "-size", "640x480", "-s", *root_ + "exit.txt", "-shot", *root_ + "screen.png"}, Where(),
        {}, std::chrono::minutes(2));
    ASSERT_EQ(screen.exitCode, 0) << screen.output;
  }
  void SetUp() override {
    if (root_ == nullptr) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
  }
  xtest::XvfbServer server_;
};

// Layout 7 on the 640 x 480 desk puts the vertical bar at x 320 to 323. Pressed at x 321 and
// let go 60 pixels to the right, the bar keeps its grip: x 380 to 383. The viewports keep their
// views, whose pans are pixels from a viewport's top-left corner: the top view's 4 x 3
// rectangle (40 pixels a unit, pan x 160) keeps its sides at x 80 and 240 in the wider viewport
// 1; the front view right of the bar (pan x 158) moves with its viewport's left side from 324
// to 384, so the stock's right end goes from x 562 to 622. The whole picture must equal the
// headless render of the same set with its bar stored at 59.375 %, and, before the drag, the
// headless render at 50 %.
TEST_F(ViewportSplitterX11, DraggingTheVerticalBarRedrawsTheViewportsOnBothSides) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  DecodedPNG want50, want59;
  ASSERT_TRUE(ReadPNGFile((*root_ + "part.png").c_str(), &want50, &error)) << error;
  ASSERT_TRUE(ReadPNGFile((*root_ + "moved.png").c_str(), &want59, &error)) << error;
  ASSERT_EQ(want50.width, kWidth);
  ASSERT_EQ(want50.height, kHeight);
  DecodedPNG screen;
  ASSERT_TRUE(ReadPNGFile((*root_ + "screen.png").c_str(), &screen, &error)) << error;
  const DecodedPNG content = palettetest::ContentOfScreen(screen, want50);
  EXPECT_EQ(palettetest::ScreenShowsTheFloatingWindows(content, want50), "");
  const int top = kGeoWindowTop;
  // What the window shows: the set with the tool list and the view palette over it.
  const auto shows = [&](const DecodedPNG& img, const DecodedPNG& want) {
    size_t off = 0;
    return !img.rgb.empty() && xtest::SameImage(img, palettetest::WithFloatingWindows(want, content, img, &off));
  };
  const auto differing = [&](const DecodedPNG& img, const DecodedPNG& want) {
    size_t off = 0;
    return xtest::DifferingPixels(img, palettetest::WithFloatingWindows(want, content, img, &off));
  };
  DecodedPNG before, after, later;
  bool beforeStable = false, afterStable = false, found = false, pointer = false;
  const ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {*root_ + "part.kvx", "-size", "640x480"}, Where(),
      [&](pid_t pid) {
        // The run is ended from outside, however the look ends (a moved bar changed the part, so
        // a close would ask whether to save it).
        struct EndRun {
          pid_t pid;
          ~EndRun() { kill(pid, SIGKILL); }
        } end{pid};
        xtest::XClient client;
        xtest::XTestPointer hand;
        std::string why;
        if (!client.Connect(server_.display(), &why)) return;
        pointer = hand.Connect(server_.display(), &why);
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        found = window != 0;
        if (!found || !pointer) return;
        const auto laidOut = [&](const DecodedPNG& img) { return shows(img, want50); };
        before = client.CaptureStable(window, 0, top, kWidth, kHeight, laidOut, &beforeStable, 30s);
        if (!beforeStable) return;
        hand.MoveTo(window, 321, top + 150);
        hand.Sync();
        hand.Button(1, true);
        hand.Sync();
        for (int x = 331; x <= 381; x += 10) {
          hand.MoveTo(window, x, top + 150);
          hand.Sync();
          std::this_thread::sleep_for(20ms);
        }
        hand.Button(1, false);
        hand.Sync();
        // The bar's window moves at once; the viewports beside it are redrawn on their update
        // events afterwards, so under load a capture can show the moved bar over the old
        // contents: wait until the whole set has been drawn at its new split.
        const auto moved = [&](const DecodedPNG& img) {
          return BarAt(img, 380) && !BarAt(img, 320) && shows(img, want59);
        };
        after = client.CaptureStable(window, 0, top, kWidth, kHeight, moved, &afterStable, 40s);
        std::this_thread::sleep_for(500ms);
        later = client.Capture(window, 0, top, kWidth, kHeight);
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << run.output;
  ASSERT_TRUE(pointer) << "no XTest pointer on " << server_.display();
  const std::string shot = (fs::temp_directory_path() / "kv_viewport_splitter_x11").string();
  const auto keep = [&](const DecodedPNG& img, const char* tag) {
    if (!img.rgb.empty()) WriteRGBAsPNGFile((shot + tag).c_str(), img.width, img.height, img.rgb.data());
  };
  if (!beforeStable) keep(before, ".before.png");
  ASSERT_TRUE(beforeStable) << differing(before, want50)
                            << " pixels differ from the headless four viewports; the window: " << shot << ".before.png";
  if (!afterStable) keep(after, ".after.png");
  ASSERT_TRUE(afterStable) << "the bar did not follow the drag (bar at 380: " << BarAt(after, 380)
                           << ", still at 320: " << BarAt(after, 320) << ", " << differing(after, want59)
                           << " pixels differ from the set at 59.375 %); the window: " << shot << ".after.png";
  ASSERT_EQ(after.width, kWidth);
  ASSERT_EQ(after.height, kHeight);
  for (int y : {100, 120, 140}) EXPECT_EQ(EdgeColumns(after, y, 380), (std::vector<int>{80, 240})) << y;
  // The front view's stock: its right end moved with viewport 2's left side.
  EXPECT_EQ(At(before, 562, 120), kEdge);
  EXPECT_EQ(At(before, 563, 120), 0x000000u);
  EXPECT_EQ(At(after, 622, 120), kEdge);
  EXPECT_EQ(At(after, 623, 120), 0x000000u);
  // Under the tool list (the desk's first columns) the window shows the list, in front of the
  // bars and the borders: there a probe expects the list's pixel.
  size_t offAfter = 0;
  const DecodedPNG wantAfter = palettetest::WithFloatingWindows(want59, content, after, &offAfter);
  const auto underList = [&](int x) { return x < palettetest::kToolListWidth; };
  // The horizontal bar still spans the desk, now also where the vertical bar was, from the
  // list's right side on.
  for (int x : {0, palettetest::kToolListWidth, 321, 378, 400, 639})
    for (int y = 240; y < 244; ++y)
      EXPECT_EQ(At(after, x, y), underList(x) ? At(wantAfter, x, y) : y == 240 ? kBarLine : kBar) << x << "," << y;
  // The borders follow the new rectangles: two pixels inside each, viewport 1 (current) in
  // green, the others grey; the bar's window has no frame, so the borders reach the bar. Each
  // side is probed at its middle; the left sides of viewports 1 and 3 lie under the list.
  const int vp[4][4] = {{0, 0, 380, 240}, {384, 0, 640, 240}, {0, 244, 380, 480}, {384, 244, 640, 480}};
  for (int i = 0; i < 4; ++i) {
    const int l = vp[i][0], t = vp[i][1], r = vp[i][2], b = vp[i][3];
    const uint32_t colour = i == 0 ? kCurrent : kOther;
    const int midY = (t + b) / 2, midX = (l + r) / 2;
    for (int x : {l, l + 1, r - 2, r - 1})
      EXPECT_EQ(At(after, x, midY), underList(x) ? At(wantAfter, x, midY) : colour)
          << "viewport " << i + 1 << " x " << x;
    if (underList(l + 2)) {
      EXPECT_EQ(At(after, l + 2, midY), At(wantAfter, l + 2, midY)) << "viewport " << i + 1;
    } else {
      EXPECT_NE(At(after, l + 2, midY), colour) << "viewport " << i + 1;
    }
    for (int y : {t, t + 1, b - 2, b - 1})
      EXPECT_EQ(At(after, midX, y), colour) << "viewport " << i + 1 << " y " << y;
    EXPECT_NE(At(after, midX, t + 2), colour) << "viewport " << i + 1;
    EXPECT_NE(At(after, r - 3, midY), colour) << "viewport " << i + 1;
  }
  if (!shows(after, want59)) keep(after, ".after.png");
  EXPECT_TRUE(shows(after, want59))
      << differing(after, want59) << " pixels differ from the headless set at 59.375 %; the window: " << shot
      << ".after.png";
  EXPECT_TRUE(xtest::SameImage(later, after)) << xtest::DifferingPixels(later, after) << " pixels changed after the drag ended";
}

}  // namespace
