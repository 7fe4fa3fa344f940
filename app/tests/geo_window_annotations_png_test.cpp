// The annotated view part end to end: the program makes it (make_view_part annotated), the
// built program renders it headless with "-png", and the picture is compared with its golden and
// checked where the tilted view's formula puts the stock's edges and the dimensions: the stock box's hidden edges in
// colour setting 20, its visible ones in the current work piece's colour 45, and the aligned,
// angular and diameter dimensions in the dimension colour (setting 30: of the current CS).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/tests/program_run.h"
#include "app/tests/view_part/view_part.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
  const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

uint32_t Rgb24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class GeoWindowAnnotationsPng : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "kv-annpng-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = new std::string(tmpl + "/");
    fs::create_directories(*root_ + "home/.config");
    fs::create_directories(*root_ + "run");
    fs::permissions(*root_ + "run", fs::perms::owner_all);
    const ProgramRun made = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, *root_ + "part.kvx", "annotated"},
                                                   Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (root_) fs::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }
  static programrun::PrivateHome Where() {
    return programrun::PrivateHome{*root_, *root_ + "home", *root_ + "home/.config", *root_ + "run"};
  }
  static std::string* root_;
};
std::string* GeoWindowAnnotationsPng::root_ = nullptr;

TEST_F(GeoWindowAnnotationsPng, StockEdgesAndDimensionsLieWhereTheTiltedViewPutsThem) {
  const std::string out = *root_ + "out.png";
  const ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-png", out, "-size", "640x480", *root_ + "part.kvx"},
                                                Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG img;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(out.c_str(), &img, &error)) << error;
  ASSERT_EQ(img.width, 640);
  // Channel difference 0 on all but 0.5 % of the pixels: room for the glyphs of the texts, whose
  // bitmaps may differ between font renderer versions.
  EXPECT_EQ(kvimage::CompareWithGolden(img, "annotated_part_640x480.png", {0, 0.005}), "");

  double R[3][3];
  viewpart::TiltedViewRows(R);
  auto screen = [&](double x, double y, double z) {
    const double sx = R[0][0] * x + R[0][1] * y + R[0][2] * z, sy = R[1][0] * x + R[1][1] * y + R[1][2] * z;
    return std::pair<int, int>{int(std::lround(viewpart::kZoom * sx + viewpart::kPanX)),
                               int(std::lround(viewpart::kPanY - viewpart::kZoom * sy))};
  };
  // The colour found within a pixel of the point (0: none; 1: two different ones).
  auto colourNear = [&](double x, double y, double z) {
    const auto [h, v] = screen(x, y, z);
    uint32_t found = 0;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh) {
        const uint32_t c = At(img, h + dh, v + dv);
        if (c == 0 || c == found) continue;
        found = found == 0 ? c : 1;
      }
    return found;
  };
  const COpenGLRender table;  // the renderer's default colours, as the program starts with
  const uint32_t hidden = Rgb24(table.TableColor(20)), current = Rgb24(table.TableColor(45));
  const uint32_t dimension = Rgb24(table.TableColor(30));
  ASSERT_NE(hidden, current);
  const double* mn = viewpart::kStockMin;
  const double* mx = viewpart::kStockMax;
  // The viewer looks from +y and above (toward the viewer: the view's third row (0, sin, cos)):
  // of the edges along x, the one between the front (-y) and the bottom is hidden; the others
  // show. (The edges in the two side faces, seen edge-on, lie on one screen column each, where
  // the visible ones cover the hidden.)
  for (double f : {0.3, 0.7}) {
    const double x = mn[0] + f * (mx[0] - mn[0]);
    EXPECT_EQ(colourNear(x, mn[1], mn[2]), hidden) << "bottom front " << f;
    EXPECT_EQ(colourNear(x, mn[1], mx[2]), current) << "top front " << f;
    EXPECT_EQ(colourNear(x, mx[1], mn[2]), current) << "bottom back " << f;
  }
  // Work piece 2's cylinder (not the current work piece: colour 19): seen from above its top
  // (z = 0) is a full circle; its bottom's half away from the viewer (toward -y here) is hidden.
  const uint32_t other = Rgb24(table.TableColor(19));
  const double cx = viewpart::kCylCentre[0], cy = viewpart::kCylCentre[1], r = viewpart::kCylRadius;
  EXPECT_EQ(colourNear(cx, cy - r, 0), other) << "the top's near side";
  EXPECT_EQ(colourNear(cx, cy + r, 0), other) << "the top's far side";
  EXPECT_EQ(colourNear(cx, cy - r, -1), hidden) << "the bottom's back half";
  EXPECT_EQ(colourNear(cx, cy + r, -1), other) << "the bottom's front half";
  // The silhouettes run through the centre's sides along x (the view tilts about X).
  EXPECT_EQ(colourNear(cx - r, cy, -0.5), other);
  EXPECT_EQ(colourNear(cx + r, cy, -0.5), other);
  // The aligned dimension of (1, 1) and (3, 2): (3, 2) first, its line 10 pixels off square
  // to them (in the CS plane, before the tilt); a fifth along it, clear of arrows and text.
  const double dx = 1 - 3, dy = 1 - 2, len = std::hypot(dx, dy), g = 10 / viewpart::kZoom;
  const double ax = 3 + g * dy / len, ay = 2 - g * dx / len, bx = 1 + g * dy / len, by = 1 - g * dx / len;
  EXPECT_EQ(colourNear(ax + 0.2 * (bx - ax), ay + 0.2 * (by - ay), 0), dimension) << "aligned";
  // The angle of the bottom and left sides: an arc of radius 2 about the origin (midpoint
  // (2, 0), the other arm lengthened to 2), its text at 45 degrees; the arc at 20 and 70.
  for (double deg : {20.0, 70.0}) {
    const double a = deg * M_PI / 180;
    EXPECT_EQ(colourNear(2 * std::cos(a), 2 * std::sin(a), 0), dimension) << "arc at " << deg;
  }
  // The diameter of the circle about (2, 1.5), radius 0.5: a vertical line through its centre.
  EXPECT_EQ(colourNear(2, 1.5 + 0.35, 0), dimension) << "diameter";
  EXPECT_EQ(colourNear(2, 1.5 - 0.35, 0), dimension) << "diameter";
}

}  // namespace
