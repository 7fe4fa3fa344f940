// The view test part with curves (make_view_part "with-curves": a cubic and a degree-5 curve
// entity, and an operation whose toolpath is one spline move) rendered headless with "-png":
// the picture matches its golden, and, by de Boor's algorithm written out here, the spline
// move's colour lies along its curve and the curve entities are drawn along theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/view_part/view_part.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

uint32_t Table(int n) {
  const RGBColor c = GetOpenGLRender()->TableColor(n);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// De Boor on the full knot vector (the stored knots expanded, one more of each end knot).
std::array<double, 2> DeBoor(const StoredSpline& s, double u) {
  const int p = s.degree;
  std::vector<double> U{s.knots.front().value};
  for (const Knot& k : s.knots)
    for (int m = 0; m < int(std::lround(k.mult)); ++m) U.push_back(k.value);
  U.push_back(s.knots.back().value);
  const int n = int(s.ctrl.size()) - 1;
  int k = p;
  while (k < n && u >= U[size_t(k + 1)]) ++k;
  std::vector<std::array<double, 2>> d(size_t(p + 1));
  for (int j = 0; j <= p; ++j) d[size_t(j)] = {s.ctrl[size_t(j + k - p)].x, s.ctrl[size_t(j + k - p)].y};
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double den = U[size_t(j + 1 + k - r)] - U[size_t(j + k - p)];
      const double a = den == 0 ? 0 : (u - U[size_t(j + k - p)]) / den;
      for (int c = 0; c < 2; ++c) d[size_t(j)][size_t(c)] = (1 - a) * d[size_t(j - 1)][size_t(c)] + a * d[size_t(j)][size_t(c)];
    }
  return d[size_t(p)];
}

// The share of curve samples (away from the ends) with a pixel of `colour` within one pixel.
double Covered(const DecodedPNG& img, const StoredSpline& s, uint32_t colour) {
  const double a = s.knots.front().value, b = s.knots.back().value;
  int hit = 0, all = 0;
  for (int i = 20; i <= 980; ++i) {
    const auto w = DeBoor(s, a + (b - a) * i / 1000.0);
    const double x = viewpart::kZoom * w[0] + viewpart::kPanX, y = viewpart::kPanY - viewpart::kZoom * w[1];
    bool near = false;
    for (int dy = -1; dy <= 1 && !near; ++dy)
      for (int dx = -1; dx <= 1 && !near; ++dx)
        near = At(img, int(std::lround(x)) + dx, int(std::lround(y)) + dy) == colour;
    hit += near;
    ++all;
  }
  return double(hit) / all;
}

class CurvesPng : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-cvpng");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  programrun::PrivateHome Where() const {
    return programrun::PrivateHomeAt(root_);
  }
  std::string root_;
};

}  // namespace

TEST_F(CurvesPng, CurveEntitiesAndASplineMoveAreDrawnAlongTheirCurves) {
  const ProgramRun made = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, root_ + "curves.kvx", "with-curves"},
                                                 Where(), {}, std::chrono::minutes(2));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::string out = root_ + "curves.png";
  const ProgramRun run = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render", root_ + "curves.kvx", out},
                                                Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG img;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(out.c_str(), &img, &error)) << error;
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_curves_640x480.png", {0, 0.001}), "");

  // The spline move in the operation's colour along its whole length.
  EXPECT_GE(Covered(img, viewpart::ToolpathSpline(), Table(43)), 0.97);
  // Each curve entity in the colour of the geometry at its middle, along its whole length.
  for (const StoredSpline& s : viewpart::CurveSplines()) {
    const auto mid = DeBoor(s, (s.knots.front().value + s.knots.back().value) / 2);
    const int h = int(std::lround(viewpart::kZoom * mid[0] + viewpart::kPanX));
    const int v = int(std::lround(viewpart::kPanY - viewpart::kZoom * mid[1]));
    const uint32_t background = At(img, 2, 2);
    uint32_t colour = background;
    for (int dy = -1; dy <= 1 && colour == background; ++dy)
      for (int dx = -1; dx <= 1 && colour == background; ++dx) colour = At(img, h + dx, v + dy);
    EXPECT_NE(colour, background) << "no curve at the middle of degree " << s.degree;
    EXPECT_GE(Covered(img, s, colour), 0.97) << "degree " << s.degree;
  }
}
