/*
 * Builds a normalised square Gaussian matrix and uses it to turn a picture's non-black pixels into
 * the alpha of a larger grey image.
 */
#include "display/opengl/shadow_image.h"

#include <algorithm>
#include <cmath>

void MakeShadowKernel(double sigma, double width, ShadowKernel* kernel) {
  if (!kernel) return;
  // The size is cut to a whole number and made odd, so that a centre cell exists: 10.5 gives 10,
  // then 11, while 9 gives 8, then 9.
  const int32_t n = int32_t(sigma * width) / 2 * 2 + 1;
  kernel->n = n;
  kernel->weights.assign(size_t(n) * size_t(n), 0.0);
  const int32_t c = n / 2;
  double sum = 0;
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const double dx = x - c, dy = y - c;
      const double v = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (6.28318 * sigma * sigma);
      kernel->weights[size_t(y) * size_t(n) + size_t(x)] = v;
      sum += v;
    }
  // Dividing by the sum makes up for the tails cut off at the edge, so an evenly lit area reaches
  // full alpha.
  if (sum > 0)
    for (double& v : kernel->weights) v /= sum;
}

void BlurShadowImage(const uint8_t* pixels, int32_t w, int32_t h, const ShadowKernel& kernel, std::vector<uint8_t>* out) {
  if (!out) return;
  const int32_t half = kernel.n / 2;
  const int32_t ow = w + 2 * half, oh = h + 2 * half;
  out->assign(size_t(ow) * size_t(oh) * 4, 0);
  if (!pixels || w <= 0 || h <= 0) return;
  auto lit = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
    return p[0] || p[1] || p[2];
  };
  for (int32_t j = 0; j < oh; ++j)
    for (int32_t i = 0; i < ow; ++i) {
      double sum = 0;
      // Output pixel i lies over picture pixel i - half and cell l is l - half from the centre,
      // hence 2 * half.
      for (int32_t m = 0; m < kernel.n; ++m)
        for (int32_t l = 0; l < kernel.n; ++l)
          if (lit(i + l - 2 * half, j + m - 2 * half)) sum += kernel.At(l, m);
      uint8_t* o = out->data() + (size_t(j) * size_t(ow) + size_t(i)) * 4;
      o[0] = o[1] = o[2] = 128;
      // Rounding may take the sum just above 1, which would not fit the byte.
      o[3] = uint8_t(std::min(sum, 1.0) * 255);
    }
}
