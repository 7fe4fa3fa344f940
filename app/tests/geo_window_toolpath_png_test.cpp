// The toolpaths of the geometry window end to end: the view test part gets a contour outside its
// rectangle and a drilling of its two points, made by the creation run through the demo part's
// builder on the shipped 3-axis mill; the built program renders it headless with "-png" with
// every operation selected, and the picture is checked against its golden and against where the
// view's formula puts the toolpath: the contour runs outside the rectangle at the tool's radius
// (0.125 in, 12.5 pixels at zoom 100) in the operation's path colour, the rapid between the two
// holes is dashed, and the moves outside the operations carry the colour of path pen kind 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/view_part_suite.h"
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

// Screen pixel of a part point in the view test part's view.
std::pair<double, double> Screen(double x, double y) {
  return {viewpart::kZoom * x + viewpart::kPanX, viewpart::kPanY - viewpart::kZoom * y};
}

class ToolpathPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    MakeViewPart("kv-tppng", "ops.kvx", "with-ops");
  }
  static DecodedPNG Read(const std::string& path) { return kvimage::ReadTestPNG(path); }
};
TEST_F(ToolpathPng, TheSelectedOperationsAreDrawnOverTheGeometry) {
  const std::string out = *root_ + "ops.png";
  const ProgramRun run = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render", *root_ + "ops.kvx", out},
                                                Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = Read(out);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);

  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_ops_640x480.png", {0, 0.001}), "");

  const uint32_t body = Table(43), outside = Table(42);
  ASSERT_NE(body, outside);
  // The contour's straight runs lie 12.5 pixels outside the rectangle's sides: along each, one
  // of the two pixels about the offset line carries the operation's colour, over its whole length.
  const double r = 0.125;
  const auto onRow = [&](double y, int x) {
    const int v = int(std::floor(y));
    return At(img, x, v) == body || At(img, x, v + 1) == body || At(img, x, v - 1) == body;
  };
  const auto onColumn = [&](double x, int y) {
    const int h = int(std::floor(x));
    return At(img, h, y) == body || At(img, h + 1, y) == body || At(img, h - 1, y) == body;
  };
  const auto [x0, yBottom] = Screen(0, -r);
  const auto [x1, yTop] = Screen(viewpart::kRectWidth, viewpart::kRectHeight + r);
  int bottom = 0, top = 0, left = 0, right = 0, runs = 0;
  for (int x = int(x0) + 2; x <= int(x1) - 2; ++x, ++runs) {
    bottom += onRow(yBottom, x);
    top += onRow(yTop, x);
  }
  const auto [xLeft, y0] = Screen(-r, 0);
  const auto [xRight, y1] = Screen(viewpart::kRectWidth + r, viewpart::kRectHeight);
  int columns = 0;
  for (int y = int(y1) + 2; y <= int(y0) - 2; ++y, ++columns) {
    left += onColumn(xLeft, y);
    right += onColumn(xRight, y);
  }
  // A lead-in or lead-out may cross one side; the rest of each side is a feed, drawn solid.
  EXPECT_GE(bottom, runs * 9 / 10) << bottom << " of " << runs;
  EXPECT_GE(top, runs * 9 / 10) << top << " of " << runs;
  EXPECT_GE(left, columns * 9 / 10) << left << " of " << columns;
  EXPECT_GE(right, columns * 9 / 10) << right << " of " << columns;
  // Nothing of the toolpath lies inside the contour's offset but the drilling's rapid: the
  // rectangle's own sides are geometry, not the operation's colour.
  EXPECT_NE(At(img, 300, 380), body);

  // The rapid from hole (1, 1) to hole (3, 2) at the clearance: dashed, lit and dark by turns.
  const auto [ha, va] = Screen(1, 1);
  const auto [hb, vb] = Screen(3, 2);
  int lit = 0, dark = 0, changes = 0;
  bool prev = false;
  for (int i = 8; i <= 192; ++i) {
    const double t = i / 200.0;
    const int h = int(std::lround(ha + (hb - ha) * t)), v = int(std::lround(va + (vb - va) * t));
    const bool on = At(img, h, v) == body || At(img, h, v + 1) == body || At(img, h, v - 1) == body;
    lit += on;
    dark += !on;
    if (i > 8 && on != prev) ++changes;
    prev = on;
  }
  EXPECT_GT(lit, 20);
  EXPECT_GT(dark, 20);
  EXPECT_GE(changes, 6);

  // The moves before, between and after the operations are drawn, in their own colour.
  int kind2 = 0;
  for (size_t i = 0; i < img.rgb.size(); i += 3) {
    const uint32_t p = (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
    kind2 += p == outside;
  }
  EXPECT_GT(kind2, 20);
}

TEST_F(ToolpathPng, WithoutASelectedOperationNoToolpathIsDrawn) {
  const std::string out = *root_ + "none.png";
  const ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-png", out, "-size", "640x480", *root_ + "ops.kvx"},
                                                Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = Read(out);
  const uint32_t body = Table(43), outside = Table(42);
  for (size_t i = 0; i < img.rgb.size(); i += 3) {
    const uint32_t p = (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
    ASSERT_NE(p, body) << "pixel " << i / 3;
    ASSERT_NE(p, outside) << "pixel " << i / 3;
  }
  // The geometry is drawn all the same: the rectangle's bottom side.
  EXPECT_NE(At(img, 300, 380), 0u);
}

}  // namespace
