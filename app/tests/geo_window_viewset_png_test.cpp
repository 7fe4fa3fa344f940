// The view sets end to end: the view part saved with slot 0's set in layout 7 (top, front, side
// and isometric views), rendered headless with "-png -viewset N", checked where the layout puts
// the viewports and the bars, and against its golden image.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/view_part_suite.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

class ViewSetPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    MakeViewPart("kv-viewset", "part.kvx", "four-views");
  }
  static ProgramRun Render(const std::vector<std::string>& args) {
    ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, args, Where(), {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    return run;
  }
};
// The picture is the desk itself.
int DeskTop(const DecodedPNG&) { return 0; }

// The bars' dialog-face grey and the white line along a vertical bar's right edge and a
// horizontal bar's top edge.
constexpr uint32_t kBarFace = 0xDCDCDCu, kBarLine = 0xFFFFFFu;

// Pixels in the rectangle (desk coordinates) that are neither black nor the bars' grey.
int Drawn(const DecodedPNG& img, int l, int t, int r, int b) {
  int n = 0;
  const int top = DeskTop(img);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      const uint32_t c = At(img, x, y + top);
      n += c != 0x000000u && c != kBarFace;
    }
  return n;
}

TEST_F(ViewSetPng, LayoutSevenShowsFourViewportsBetweenTheBars) {
  const std::string out = *root_ + "four.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", "-viewset", "0", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = kvimage::ReadTestPNG(out);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  const int top = DeskTop(img);
  // The bars of width 4 at 50 %: x 320 to 323 over the whole height, y 240 to 243 across.
  for (int y : {0, 100, 239, 300, 479}) {
    for (int x = 320; x < 324; ++x) EXPECT_EQ(At(img, x, y + top), x == 323 ? kBarLine : kBarFace) << x << "," << y;
  }
  // (Beside the vertical bar lies its window's one-pixel frame.)
  for (int x : {0, 100, 318, 400, 639}) {
    for (int y = 240; y < 244; ++y) EXPECT_EQ(At(img, x, y + top), y == 240 ? kBarLine : kBarFace) << x << "," << y;
  }
  EXPECT_NE(At(img, 319, 100 + top), kBarFace);
  EXPECT_NE(At(img, 324, 100 + top), kBarFace);
  // Every viewport shows the part in its own view.
  const int vp[4][4] = {{0, 0, 320, 240}, {324, 0, 640, 240}, {0, 244, 320, 480}, {324, 244, 640, 480}};
  for (const auto& r : vp) EXPECT_GT(Drawn(img, r[0], r[1], r[2], r[3]), 100) << r[0] << "," << r[1];
  // The top view (viewport 1) shows the 4 x 3 rectangle at 40 pixels a unit about its centre:
  // its left and right edges at x 80 and 240.
  EXPECT_NE(At(img, 80, 120 + top), 0x000000u);
  EXPECT_NE(At(img, 240, 120 + top), 0x000000u);
  // The borders: two pixels inside each viewport's rectangle, the current viewport (1) in the
  // set's first colour (0, 1, 0), the others in its second (0.6 of each: int(0.6 x 255) = 153).
  // The bars' windows have no frame: the borders reach the bars.
  for (int i = 0; i < 4; ++i) {
    const int l = vp[i][0], t = vp[i][1], r = vp[i][2], b = vp[i][3];
    const uint32_t colour = i == 0 ? 0x00FF00u : 0x999999u;
    const int midX = (l + r) / 2, midY = (t + b) / 2;
    for (int x : {l, l + 1, r - 2, r - 1})
      EXPECT_EQ(At(img, x, midY + top), colour) << "viewport " << i + 1 << " x " << x;
    for (int y : {t, t + 1, b - 2, b - 1})
      EXPECT_EQ(At(img, midX, y + top), colour) << "viewport " << i + 1 << " y " << y;
    EXPECT_NE(At(img, l + 2, midY + top), colour) << "viewport " << i + 1;
    EXPECT_NE(At(img, midX, b - 3 + top), colour) << "viewport " << i + 1;
  }
  EXPECT_EQ(kvimage::CompareWithGolden(img, "viewset_layout7_640x480.png", {0, 0.001}), "");
}

TEST_F(ViewSetPng, SlotThreeShowsTheSingleViewportWithoutBars) {
  const std::string out = *root_ + "single.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", "-viewset", "3", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = kvimage::ReadTestPNG(out);
  const int top = DeskTop(img);
  int grey = 0;
  for (int y = 0; y < 480; ++y) grey += At(img, 321, y + top) == kBarFace;
  EXPECT_LT(grey, 240);  // no vertical bar
  EXPECT_GT(Drawn(img, 0, 0, 640, 480), 100);
  // The top view of the 320 x 240 viewport moved onto the 640 x 480 desk at twice its scale
  // (the smaller ratio) about the same centre: the rectangle's sides at x 160 and 480.
  EXPECT_NE(At(img, 160, 240 + top), 0x000000u);
  EXPECT_NE(At(img, 480, 240 + top), 0x000000u);
  EXPECT_EQ(At(img, 150, 240 + top), 0x000000u);
  EXPECT_EQ(At(img, 490, 240 + top), 0x000000u);
  // One docked viewport has no border.
  for (int x : {0, 1, 638, 639}) EXPECT_EQ(At(img, x, 240 + top), 0x000000u) << x;
  for (int y : {0, 1, 478, 479}) EXPECT_EQ(At(img, 320, y + top), 0x000000u) << y;
}

// The part opened as the user opens it, viewport 1 zoomed from 40 to 20 pixels a unit about its
// centre (160, 120), saved, and rendered again: the rectangle's sides move to 160 -+ 2 * 20 and its
// top and bottom to 120 -+ 1.5 * 20; the other three viewports are the picture they were.
TEST_F(ViewSetPng, AViewChangedInOneViewportComesBackWithThePart) {
  const std::string part = *root_ + "zoomed.kvx";
  fs::copy_file(*root_ + "part.kvx", part, fs::copy_options::overwrite_existing);
  const std::string before = *root_ + "before.png", after = *root_ + "after.png";
  ASSERT_EQ(Render({"-png", before, "-size", "640x480", "-viewset", "0", part}).exitCode, 0);
  const ProgramRun changed = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "zoom-top", part, "20"}, Where(),
                                                    {}, std::chrono::minutes(2));
  ASSERT_EQ(changed.exitCode, 0) << changed.output;
  const ProgramRun run = Render({"-png", after, "-size", "640x480", "-viewset", "0", part});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG was = kvimage::ReadTestPNG(before), img = kvimage::ReadTestPNG(after);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  constexpr uint32_t kEdge = 0xFFFF00u;
  for (int y : {100, 120, 140}) {
    EXPECT_EQ(At(was, 80, y), kEdge) << y;
    EXPECT_EQ(At(was, 240, y), kEdge) << y;
    EXPECT_EQ(At(img, 120, y), kEdge) << y;
    EXPECT_EQ(At(img, 200, y), kEdge) << y;
  }
  EXPECT_EQ(At(img, 80, 120), 0x000000u);
  EXPECT_EQ(At(img, 240, 120), 0x000000u);
  for (int x : {140, 160, 180}) {
    EXPECT_EQ(At(img, x, 90), kEdge) << x;
    EXPECT_EQ(At(img, x, 150), kEdge) << x;
  }
  // Everything right of viewport 1 and below it is unchanged.
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x >= 320 || y >= 240) && At(img, x, y) != At(was, x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(ViewSetPng, AnotherSlotNumberIsRefused) {
  for (const char* bad : {"4", "-1", "x", "12"}) {
    const std::string out = *root_ + "bad.png";
    const ProgramRun run = Render({"-png", out, "-viewset", bad, *root_ + "part.kvx"});
    EXPECT_EQ(run.exitCode, 1) << bad;
    EXPECT_NE(run.output.find("-viewset: the view set must be 0, 1, 2 or 3"), std::string::npos) << bad;
    EXPECT_FALSE(fs::exists(out)) << bad;
  }
}

}  // namespace
