// The cut part end to end: make_view_part makes the milled part (a 2 x 2 x 1 inch stock, a flat
// end mill of diameter 0.5 and one slot operation), the built program renders it headless with
// "-png -render", and the picture is compared with its goldens; the render's stock volume, which
// the run logs, is checked against the closed-form volume of the slot.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/tests/program_run.h"
#include "app/tests/view_part_suite.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CutPartPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutpng", "part.kvx", "cut-part"); }
};

TEST_F(CutPartPng, TheTopViewShowsTheSlotAndTheStockLosesItsVolume) {
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, *root_ + "top.png", &img, &volume);
  ASSERT_EQ(img.width, 400);
  ASSERT_EQ(img.height, 400);
  const double removed = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(4.0 - volume, removed, 0.02 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_top_400x400.png", {0, 0}), "");
  // The stock covers pixels 100 to 299 both ways; the slot floor, in another colour, spans the
  // tool's sweep: 150 pixels along the cut (1 inch plus the diameter) and 50 across it.
  const uint32_t stock = kvimage::PixelOrBlack(img, 200, 130), floor = kvimage::PixelOrBlack(img, 200, 200);
  EXPECT_NE(stock, 0u);
  EXPECT_NE(floor, stock);
  EXPECT_EQ(kvimage::PixelOrBlack(img, 50, 50), 0u);
  int along = 0, across = 0;
  for (int x = 0; x < 400; ++x) along += kvimage::PixelOrBlack(img, x, 200) == floor;
  for (int y = 0; y < 400; ++y) across += kvimage::PixelOrBlack(img, 200, y) == floor;
  EXPECT_NEAR(along, 150, 2);
  EXPECT_NEAR(across, 50, 2);
  int stockRow = 0;
  for (int x = 0; x < 400; ++x) stockRow += kvimage::PixelOrBlack(img, x, 130) == stock;
  EXPECT_NEAR(stockRow, 200, 1);
}

TEST_F(CutPartPng, TheIsometricViewMatchesItsGolden) {
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({"-view", "iso"}, *root_ + "iso.png", &img, &volume);
  const double removed = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(4.0 - volume, removed, 0.02 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_iso_400x400.png", {0, 0}), "");
}

}  // namespace
