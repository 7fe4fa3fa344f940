// The cut part played in the X window: "korvanex part.kvx -render" on an X server of the test's
// own (Xvfb) shows the stock being cut from the idle loop. What the server holds in the window
// is read back from outside the program (XGetImage): the pictures taken while the program
// plays differ from each other, and once the playback has ended the window's content equals the
// headless "-png -render" picture of the same part at the same size with the windows that float
// over it laid on top: the view palette from the palette's own image files, the tool list from
// the headless run's whole-screen shot taken as its picture was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/program_run.h"
#include "app/tests/view_palette_oracle.h"
#include "app/tests/view_part_suite.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/test_skip.h"

namespace {

using namespace std::chrono_literals;
using namespace palettetest;

constexpr int kSize = 400;

class CutPartX11 : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    if (xtest::FindXvfb().empty()) return;
    MakeViewPart("kv-cutx11", "part.kvx", "cut-part");
    // The picture and, from the same run once the playback has ended, the whole screen.
    const programrun::ProgramRun png = programrun::RunProgram(
        KV_PROGRAM_BINARY,
        {"-png", *root_ + "cut.png", "-render", "-size", "400x400", "-shot", *root_ + "screen.png", *root_ + "part.kvx"},
        Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(png.exitCode, 0) << png.output;
  }
  void SetUp() override {
    if (root_ == nullptr) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
  }
  xtest::XvfbServer server_;
};

TEST_F(CutPartX11, TheWindowShowsTheStockBeingCutAndEndsWithTheHeadlessPicture) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  DecodedPNG want;
  ASSERT_TRUE(ReadPNGFile((*root_ + "cut.png").c_str(), &want, &error)) << error;
  ASSERT_EQ(want.width, kSize);
  DecodedPNG screen;
  ASSERT_TRUE(ReadPNGFile((*root_ + "screen.png").c_str(), &screen, &error)) << error;
  const DecodedPNG content = ContentOfScreen(screen, want);
  EXPECT_EQ(ScreenShowsTheDrawingUnderTheFloatingWindows(content, want), "");
  const int top = kGeoWindowTop;
  std::vector<DecodedPNG> shots;
  DecodedPNG last;
  bool found = false, ended = false;
  size_t paletteOff = 0;
  const programrun::ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {*root_ + "part.kvx", "-render", "-size", "400x400"}, Where(),
      [&](pid_t) {
        xtest::XClient client;
        std::string why;
        if (!client.Connect(server_.display(), &why)) return;
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        found = window != 0;
        if (!found) return;
        // Every picture until the window shows the headless one, as fast as the server gives
        // them.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
          DecodedPNG img = client.Capture(window, 0, top, kSize, kSize);
          if (img.rgb.empty()) continue;
          if (shots.empty() || !xtest::SameImage(shots.back(), img)) shots.push_back(img);
          size_t off = 0;
          if (xtest::SameImage(img, WithFloatingWindows(want, content, img, &off))) {
            ended = true;
            break;
          }
        }
        // It stays so: the playback has ended.
        std::this_thread::sleep_for(300ms);
        last = client.Capture(window, 0, top, kSize, kSize);
        client.SendDeleteWindow(window);
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << run.output;
  EXPECT_TRUE(ended) << shots.size() << " different pictures, none the headless one";
  ASSERT_FALSE(last.rgb.empty());
  const std::string shot = (std::filesystem::temp_directory_path() / "kv_cut_part_x11.png").string();
  if (!xtest::SameImage(last, WithFloatingWindows(want, content, last, &paletteOff)))
    WriteRGBAsPNGFile(shot.c_str(), last.width, last.height, last.rgb.data());
  EXPECT_TRUE(xtest::SameImage(last, WithFloatingWindows(want, content, last, &paletteOff))) << paletteOff << " pixels of the palette differ; the window: " << shot;
  // The stock was seen being cut: pictures before the last one, different from it and from
  // each other (the part's own picture, the stock, the slot growing).
  EXPECT_GE(shots.size(), 3u);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
