// A five-axis move of the cut part end to end: make_view_part makes the 2 x 2 x 1 inch stock on
// a mill whose head turns about Y ("cut-part-5axis"), with XYZABC moves at B = 90 that lay the
// flat end mill (radius 0.25, length 2) along +X, its tip at x 0.5: a rapid down to the stock's
// top at y 0.5, then a feed along +Y to y 1.5. The built program renders it headless with
// "-png -render", and the picture is compared with its golden.
//
// The oracle is the tool's pose worked out by hand: turned by the head, the tool is a cylinder
// about the line y = t, z = 0 from x 0.5 to 2.5. Its sweep cuts, within the stock (x <= 2,
// z <= 0), a trough of the cross-section rectangle 1 x 0.25 plus a half disc of radius 0.25
// across x 0.5 .. 2: 1.5 * (0.25 + pi * 0.25^2 / 2) cubic inches. A tool left upright would cut
// nothing (its flat end rests on the top) and one turned the wrong way (-X) would cut x 0 .. 0.5.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tests/view_part_suite.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CutPartFiveAxisPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cut5axis", "part.kvx", "cut-part-5axis"); }
};

TEST_F(CutPartFiveAxisPng, AToolTurnedByTheHeadCutsTheTroughOfItsSideAndTheGoldenShowsIt) {
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, *root_ + "five_axis.png", &img, &volume);
  const double removed = 1.5 * (0.25 + kPi * 0.25 * 0.25 / 2);
  EXPECT_NEAR(4.0 - volume, removed, 0.02 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_five_axis_400x400.png", {0, 0}), "");
  // The top view at 100 pixels an inch with the stock's centre (1, 1) at pixel (200, 200): the
  // trough spans x 0.5 .. 2 and y 0.25 .. 1.75; the stock beside it keeps its top colour.
  auto px = [&](double x, double y) {
    return kvimage::PixelOrBlack(img, int(100 + 100 * x), int(300 - 100 * y));
  };
  const uint32_t top = px(0.2, 0.1);
  EXPECT_EQ(px(0.3, 1.0), top);   // left of the tip: uncut
  EXPECT_EQ(px(1.2, 0.1), top);   // before the tool's start, beyond its radius
  EXPECT_NE(px(1.2, 1.0), top);   // the trough along the tool's side
  EXPECT_NE(px(1.8, 0.4), top);
}

}  // namespace
