// Curved moves of the cut part end to end: make_view_part makes the 2 x 2 x 1 inch stock with a
// toolpath of a full circle, a helical quarter turn, a spline and a spiral ("cut-part-arcs"),
// the built program renders it headless with "-png -render", and the picture is compared with
// its golden; the floor of the full circle's ring is checked against the tool's sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tests/view_part_suite.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CutPartArcsPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutarcs", "part.kvx", "cut-part-arcs"); }
};

TEST_F(CutPartArcsPng, CirclesHelicesSplinesAndSpiralsCutTheStockAsTheGoldenShows) {
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, *root_ + "arcs.png", &img, &volume);
  // At least the full circle's ring, 0.2 deep, is gone; the other moves overlap it or lie apart.
  const double ring = kPi * (0.75 * 0.75 - 0.25 * 0.25) * 0.2;
  EXPECT_GT(4.0 - volume, 0.98 * ring);
  EXPECT_LT(4.0 - volume, 1.0);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_arcs_400x400.png", {0, 0}), "");
  // Along the row through the circle's centre (pixel row 200) the ring's floor is 50 pixels wide
  // on each side of the uncut centre (radius 0.25 to 0.75 at 100 pixels an inch); the centre
  // keeps the stock's top colour.
  const uint32_t top = kvimage::PixelOrBlack(img, 110, 390 - 100);  // stock top near (0.1, 0.1)
  EXPECT_EQ(kvimage::PixelOrBlack(img, 200, 200), top);
  EXPECT_NE(kvimage::PixelOrBlack(img, 250, 200), top);
  EXPECT_NE(kvimage::PixelOrBlack(img, 150, 200), top);
}

}  // namespace
