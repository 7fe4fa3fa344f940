#pragma once
// The ground shadow's picture: the solids painted white on black off-screen, blurred by a
// Gaussian kernel into a grey texture whose alpha fades out at the silhouette.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ShadowKernel {
  int32_t n = 0;  // odd size of the square matrix
  std::vector<double> weights;  // row by row, summing to 1
  // 0 outside the matrix.
  double At(int32_t x, int32_t y) const {
    return x < 0 || y < 0 || x >= n || y >= n ? 0.0 : weights[size_t(y) * size_t(n) + size_t(x)];
  }
};
void MakeShadowKernel(double sigma, double width, ShadowKernel* kernel);

// A picture of w x h 32-bit pixels (a pixel is black when its first three bytes are 0) into an
// RGBA image of (w + 2 half) x (h + 2 half): grey 128, alpha the kernel's weight of the picture's
// non-black pixels around each output pixel, x 255.
void BlurShadowImage(const uint8_t* pixels, int32_t w, int32_t h, const ShadowKernel& kernel, std::vector<uint8_t>* out);
