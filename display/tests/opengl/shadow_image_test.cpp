// The ground shadow's kernel and blur: sizes, weights that sum to one, and an alpha that is full
// inside the silhouette, fades over the kernel's half size and is zero beyond it.
#include "display/opengl/shadow_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ShadowKernel, SizeAndWeights) {
  const struct {
    double sigma, width;
    int32_t n;
  } cases[] = {{3.0, 3, 9}, {1.0, 0, 1}, {2.0, 2, 5}};
  for (const auto& c : cases) {
    ShadowKernel k;
    MakeShadowKernel(c.sigma, c.width, &k);
    ASSERT_EQ(k.n, c.n);
    double sum = 0;
    for (double v : k.weights) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // Symmetric, largest at the centre, and the Gaussian's own ratio between neighbours.
    const int32_t m = k.n / 2;
    for (int32_t d = 1; d <= m; ++d) {
      EXPECT_DOUBLE_EQ(k.At(m - d, m), k.At(m + d, m));
      EXPECT_NEAR(k.At(m + d, m) / k.At(m, m), std::exp(-d * d / (2 * c.sigma * c.sigma)), 1e-12);
    }
    EXPECT_EQ(k.At(-1, 0), 0.0);
    EXPECT_EQ(k.At(0, k.n), 0.0);
  }
}

// A 120-pixel picture with a lit square: the soft kernel gives 128 pixels square, grey, with
// alpha 255 well inside, 0 well outside and a fade across the edge; without blur the edge is hard.
TEST(ShadowBlur, TheAlphaFadesAtTheSilhouette) {
  const int32_t w = 120, h = 120;
  std::vector<uint8_t> picture(size_t(w) * h * 4, 0);
  for (int32_t y = 40; y < 80; ++y)
    for (int32_t x = 30; x < 90; ++x) picture[(size_t(y) * w + x) * 4 + 1] = 255;
  struct Case {
    double sigma, width;
    int32_t size;
  } cases[] = {{3.0, 3, 128}, {1.0, 0, 120}};
  for (const Case& c : cases) {
    ShadowKernel k;
    MakeShadowKernel(c.sigma, c.width, &k);
    std::vector<uint8_t> out;
    BlurShadowImage(picture.data(), w, h, k, &out);
    ASSERT_EQ(out.size(), size_t(c.size) * c.size * 4);
    const int32_t half = k.n / 2;
    // Output pixel (i, j) centres the kernel on picture pixel (i - half, j - half).
    auto alpha = [&](int32_t px, int32_t py) { return out[(size_t(py + half) * c.size + size_t(px + half)) * 4 + 3]; };
    for (size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(out[i], 128);
      ASSERT_EQ(out[i + 1], 128);
      ASSERT_EQ(out[i + 2], 128);
    }
    EXPECT_GE(alpha(60, 60), 254);
    EXPECT_EQ(alpha(10, 10), 0);
    if (half == 0) {
      EXPECT_EQ(alpha(30, 60), 255);
      EXPECT_EQ(alpha(29, 60), 0);
    } else {
      // Across the left edge (x = 30) the alpha rises monotonically over the kernel's reach.
      int prev = -1;
      for (int32_t x = 30 - half - 1; x <= 30 + half; ++x) {
        EXPECT_GE(int(alpha(x, 60)), prev) << x;
        prev = alpha(x, 60);
      }
      EXPECT_EQ(alpha(30 - half - 1, 60), 0);
      EXPECT_GT(alpha(30, 60), 100);
      EXPECT_LT(alpha(30, 60), 160);  // half the kernel's weight lies on the lit side
      EXPECT_GE(alpha(30 + half, 60), 254);
    }
  }
}

}  // namespace
