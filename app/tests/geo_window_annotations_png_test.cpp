// The annotated view part end to end: the program makes it (make_view_part annotated), the
// built program renders it headless with "-png", and the picture is compared with its golden and
// checked where the tilted view's formula puts the stock's edges and the dimensions: the stock box's hidden edges in
// colour setting 20, its visible ones in the current work piece's colour 45, and the aligned,
// angular and diameter dimensions in the dimension colour (setting 30: of the current CS). It is
// rendered with the entity labels shown (make_view_part render-labels) and once without them: the
// pixels that differ are the labels, each of which must sit in a 16 x 16 cell of its own, and
// each point must carry its 'P' label where the view's formula puts the point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/toolbar_record_seed.h"
#include "app/tests/view_part_suite.h"
#include "app/tests/view_part/view_part.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

uint32_t Rgb24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class GeoWindowAnnotationsPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    MakeViewPart("kv-annpng", "part.kvx", "annotated");
    toolbarseed::SeedAnnotationsShown(Where().config);
  }
};
TEST_F(GeoWindowAnnotationsPng, StockEdgesDimensionsAndLabelsLieWhereTheTiltedViewPutsThem) {
  const std::string out = *root_ + "out.png", plainOut = *root_ + "plain.png";
  const ProgramRun run = programrun::RunProgram(
      KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render-labels", *root_ + "part.kvx", out}, Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const ProgramRun plainRun = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-png", plainOut, "-size", "640x480", *root_ + "part.kvx"}, Where(), {}, std::chrono::minutes(2));
  ASSERT_FALSE(plainRun.timedOut);
  ASSERT_EQ(plainRun.exitCode, 0) << plainRun.output;
  DecodedPNG img, plain;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(out.c_str(), &img, &error)) << error;
  ASSERT_TRUE(ReadPNGFile(plainOut.c_str(), &plain, &error)) << error;
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(plain.width, img.width);
  ASSERT_EQ(plain.height, img.height);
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
  // Every colour found within a pixel of the point.
  auto coloursNear = [&](double x, double y, double z) {
    const auto [h, v] = screen(x, y, z);
    std::set<uint32_t> found;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh) found.insert(At(img, h + dh, v + dv));
    return found;
  };
  const COpenGLRender table;  // the renderer's default colours, as the program starts with
  const uint32_t hidden = Rgb24(table.TableColor(20)), current = Rgb24(table.TableColor(45));
  const uint32_t dimension = Rgb24(table.TableColor(30));
  ASSERT_NE(hidden, current);
  const double* mn = viewpart::kStockMin;
  const double* mx = viewpart::kStockMax;
  // The stock top lies in the current CS's plane (z 0), so the CS profile is its rectangle: the
  // outline (colour setting 23) over the top's edges and a grid (palette entry 35) every 0.5 (the
  // larger side, 5, over 10) on multiples of 0.5, each line from edge to edge.
  const uint32_t outline = Rgb24(table.TableColor(23)), grid = Rgb24(AnimatedEntryColor(35));
  ASSERT_NE(outline, current);
  ASSERT_NE(grid, outline);
  ASSERT_EQ(mx[2], 0.0);
  for (int k = 1; k < 10; ++k) {
    const double x = mn[0] + 0.5 * k;
    for (double y : {-0.3, 3.3}) EXPECT_EQ(colourNear(x, y, 0), grid) << "grid line x = " << x << " at y " << y;
  }
  for (int k = 1; k < 8; ++k) {
    const double y = mn[1] + 0.5 * k;
    for (double x : {-0.3, 4.3}) EXPECT_EQ(colourNear(x, y, 0), grid) << "grid line y = " << y << " at x " << x;
  }
  // Nothing of the profile beyond the top: the grid's lines end at the outline.
  EXPECT_EQ(colourNear(mn[0] - 0.1, 1.25, 0), 0u);
  EXPECT_EQ(colourNear(mx[0] + 0.1, 1.25, 0), 0u);
  // The viewer looks from +y and above (toward the viewer: the view's third row (0, sin, cos)):
  // of the edges along x, the one between the front (-y) and the bottom is hidden; the others
  // show. (The edges in the two side faces, seen edge-on, lie on one screen column each, where
  // the visible ones cover the hidden.) The top's edges lie under the profile's outline. Each
  // place lies midway between two grid lines.
  for (double f : {0.35, 0.75}) {
    const double x = mn[0] + f * (mx[0] - mn[0]);
    EXPECT_EQ(colourNear(x, mn[1], mn[2]), hidden) << "bottom front " << f;
    EXPECT_EQ(colourNear(x, mn[1], mx[2]), outline) << "top front " << f;
    EXPECT_EQ(colourNear(x, mx[1], mx[2]), outline) << "top back " << f;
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
  // The diameter of the circle about (2, 1.5), radius 0.5: a vertical line through its centre,
  // along the grid line x = 2, which is drawn over it.
  for (double dy : {0.35, -0.35}) {
    const std::set<uint32_t> near = coloursNear(2, 1.5 + dy, 0);
    EXPECT_TRUE(near.count(dimension)) << "diameter " << dy;
    EXPECT_TRUE(near.count(grid)) << "grid over the diameter " << dy;
  }

  // The labels: the pixels the labelled picture changes, gathered into blobs (a glyph's pixels
  // lie within 2 pixels of each other, the glyphs of one label 3 apart, labels farther).
  struct Blob {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    std::map<uint32_t, int> colours;
  };
  std::vector<int> owner(size_t(img.width) * size_t(img.height), -1);
  std::vector<Blob> blobs;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (At(img, x, y) == At(plain, x, y) || owner[size_t(y) * size_t(img.width) + size_t(x)] >= 0) continue;
      Blob blob;
      std::vector<std::pair<int, int>> todo{{x, y}};
      owner[size_t(y) * size_t(img.width) + size_t(x)] = int(blobs.size());
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        blob.left = std::min(blob.left, px);
        blob.right = std::max(blob.right, px);
        blob.top = std::min(blob.top, py);
        blob.bottom = std::max(blob.bottom, py);
        ++blob.colours[At(img, px, py)];
        for (int ny = py - 2; ny <= py + 2; ++ny)
          for (int nx = px - 3; nx <= px + 3; ++nx) {
            if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
            int& o = owner[size_t(ny) * size_t(img.width) + size_t(nx)];
            if (o >= 0 || At(img, nx, ny) == At(plain, nx, ny)) continue;
            o = int(blobs.size());
            todo.push_back({nx, ny});
          }
      }
      blobs.push_back(blob);
    }
  // Four of the five points (the fifth one's label falls in the first one's cell), four lines, the
  // full and the half circle.
  std::string listed;
  for (const Blob& p : blobs)
    listed += " (" + std::to_string(p.left) + "-" + std::to_string(p.right) + ", " + std::to_string(p.top) + "-" +
              std::to_string(p.bottom) + ")";
  ASSERT_EQ(blobs.size(), 10u) << listed;
  // A label is drawn from its pen position (left, baseline): no two in one 16 x 16 cell.
  std::map<std::pair<int, int>, int> cells;
  for (const Blob& p : blobs) {
    EXPECT_LE(p.right - p.left, 30) << "one label, a letter and a number";
    EXPECT_LE(p.bottom - p.top, 14);
    EXPECT_EQ(++cells[std::make_pair((p.bottom + 16) / 16, (p.left + 16) / 16)], 1)
        << "two labels in the cell of the one at (" << p.left << ", " << p.bottom << ")";
  }
  // The points, slots 1 to 4 in the order they were made: each label starts at the point's
  // screen position, all four in one colour, the points' own (found about each point in the
  // picture without labels), and shows 'P' and its number: the same glyph first in all four,
  // the numbers different after it.
  const double pointsAt[4][2] = {{1, 1}, {3, 2}, {3, 1.5}, {1, 1.5}};
  std::vector<std::vector<uint8_t>> letters, numbers;
  uint32_t marker = 0;
  for (int i = 0; i < 4; ++i) {
    const auto [h, v] = screen(pointsAt[i][0], pointsAt[i][1], 0);
    const Blob* found = nullptr;
    for (const Blob& p : blobs)
      if (std::abs(p.left - h) <= 2 && std::abs(p.bottom - v) <= 2) found = &p;
    ASSERT_NE(found, nullptr) << "no label at point " << i + 1 << " (" << h << ", " << v << ")";
    ASSERT_EQ(found->colours.size(), 1u) << "point " << i + 1;
    if (i == 0) marker = found->colours.begin()->first;
    EXPECT_EQ(found->colours.begin()->first, marker) << "point " << i + 1;
    int markerPixels = 0;
    for (int y = v - 3; y <= v + 3; ++y)
      for (int x = h - 3; x <= h + 3; ++x) markerPixels += At(plain, x, y) == marker;
    EXPECT_GE(markerPixels, 4) << "the label is not in the colour of point " << i + 1;
    // The glyphs above the marker (rows clear of it) in the labelled picture: the letter's
    // columns, then the number's.
    auto rows = [&](int from, int to) {
      std::vector<uint8_t> bits;
      for (int y = v - 12; y <= v - 4; ++y)
        for (int x = h + from; x <= h + to; ++x) bits.push_back(At(img, x, y) == marker);
      return bits;
    };
    letters.push_back(rows(-1, 5));
    numbers.push_back(rows(6, 14));
  }
  // The fifth point's label falls in the cell of the first one's, queued before it: not drawn.
  const auto [h5, v5] = screen(viewpart::kCrowdedPoint[0], viewpart::kCrowdedPoint[1], 0);
  const auto [h1, v1] = screen(1, 1, 0);
  ASSERT_EQ((h5 + 16) / 16, (h1 + 16) / 16);
  ASSERT_EQ((v5 + 16) / 16, (v1 + 16) / 16);
  for (const Blob& p : blobs) EXPECT_GT(std::abs(p.left - h5), 2) << "a label at the fifth point";
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(letters[size_t(i)], letters[0]) << "the letter of point " << i + 1;
    for (int j = 0; j < i; ++j) EXPECT_NE(numbers[size_t(i)], numbers[size_t(j)]) << i + 1 << " and " << j + 1;
  }
  EXPECT_GT(std::count(letters[0].begin(), letters[0].end(), uint8_t(1)), 6) << "the letter is drawn";
}

}  // namespace
