// The texts of the geometry window drawn through OpenGL end to end: the annotated view part
// (make_view_part annotated: dimensions, a two-line text, entity labels) rendered headless with
// "-png -gl" through EGL on Mesa's software rasteriser, against the port path's render of the same
// part, which draws its texts with the toolbox's own FreeType text (the oracle). GL lines are
// drawn from whole-pixel vertices and may sit a pixel off the port's, so the comparison keeps to
// the texts: the entity labels (the pixels that showing the labels changes, in each path) and the
// glyphs of the dimension texts and the two-line text in the boxes about their text points
// (placed by the tilted view's formula). The point markers sit on the port's pixels, the background is colour-table
// entry 5, the picture matches its golden, and no GL call raises an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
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
#include "display/opengl/prefs_module.h"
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

struct Box {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  bool Contains(int x, int y, int margin = 0) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};

// The groups of the pixels where a picture differs from another (a glyph's pixels lie within 2
// pixels of each other, the glyphs of one label 3 apart, labels farther).
std::vector<Box> Blobs(const DecodedPNG& img, const DecodedPNG& without) {
  const int w = img.width, h = img.height;
  std::vector<int> owner(size_t(w) * size_t(h), -1);
  std::vector<Box> blobs;
  auto differs = [&](int x, int y) { return At(img, x, y) != At(without, x, y); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!differs(x, y) || owner[size_t(y) * size_t(w) + size_t(x)] >= 0) continue;
      Box blob;
      std::vector<std::pair<int, int>> todo{{x, y}};
      owner[size_t(y) * size_t(w) + size_t(x)] = int(blobs.size());
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        blob.left = std::min(blob.left, px), blob.right = std::max(blob.right, px);
        blob.top = std::min(blob.top, py), blob.bottom = std::max(blob.bottom, py);
        for (int ny = py - 2; ny <= py + 2; ++ny)
          for (int nx = px - 3; nx <= px + 3; ++nx) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            int& o = owner[size_t(ny) * size_t(w) + size_t(nx)];
            if (o >= 0 || !differs(nx, ny)) continue;
            o = int(blobs.size());
            todo.push_back({nx, ny});
          }
      }
      blobs.push_back(blob);
    }
  return blobs;
}

// True when img has a pixel of colour c within one pixel of (x, y).
bool NearColour(const DecodedPNG& img, int x, int y, uint32_t c) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (At(img, x + dx, y + dy) == c) return true;
  return false;
}

// The colours of the stock top's profile (its grid and outline), drawn over the texts and
// markers: where either picture has one of them, what lies under it is not seen. The two paths
// put a vertical line a pixel apart, so the profile hides different pixels in each.
std::vector<uint32_t> gProfileColours;
bool Hidden(const DecodedPNG& img, int x, int y) {
  const uint32_t c = At(img, x, y);
  return std::find(gProfileColours.begin(), gProfileColours.end(), c) != gProfileColours.end();
}

// The pixels of one picture's set whose colour the other picture lacks at the same place moved
// by (dx, dy), both ways, for the shift of at most a pixel that leaves the fewest; pixels under
// the profile in either picture are left out.
int Unmatched(const DecodedPNG& a, const std::vector<std::pair<int, int>>& aInk, const DecodedPNG& b,
              const std::vector<std::pair<int, int>>& bInk) {
  int best = 1 << 30;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int n = 0;
      for (const auto& [x, y] : aInk)
        n += !Hidden(a, x, y) && !Hidden(b, x + dx, y + dy) && At(b, x + dx, y + dy) != At(a, x, y);
      for (const auto& [x, y] : bInk)
        n += !Hidden(b, x, y) && !Hidden(a, x - dx, y - dy) && At(a, x - dx, y - dy) != At(b, x, y);
      best = std::min(best, n);
    }
  return best;
}

// The glyphs of a text in a box of the picture: the pixels of colour c in 8-connected pieces,
// inside the box, no larger than a glyph (the lines that cross the box make longer pieces, and a
// glyph they touch goes with them).
std::vector<std::vector<std::pair<int, int>>> Glyphs(const DecodedPNG& img, const Box& box, uint32_t c) {
  std::vector<std::vector<std::pair<int, int>>> glyphs;
  std::vector<uint8_t> seen(size_t(img.width) * size_t(img.height), 0);
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      if (At(img, x, y) != c || seen[size_t(y) * size_t(img.width) + size_t(x)]) continue;
      std::vector<std::pair<int, int>> piece, todo{{x, y}};
      seen[size_t(y) * size_t(img.width) + size_t(x)] = 1;
      Box extent;
      bool leaves = false;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        piece.push_back({px, py});
        extent.left = std::min(extent.left, px), extent.right = std::max(extent.right, px);
        extent.top = std::min(extent.top, py), extent.bottom = std::max(extent.bottom, py);
        for (int ny = py - 1; ny <= py + 1; ++ny)
          for (int nx = px - 1; nx <= px + 1; ++nx) {
            if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height || At(img, nx, ny) != c) continue;
            if (!box.Contains(nx, ny)) {
              leaves = true;
              continue;
            }
            uint8_t& s = seen[size_t(ny) * size_t(img.width) + size_t(nx)];
            if (s) continue;
            s = 1;
            todo.push_back({nx, ny});
          }
      }
      if (!leaves && extent.right - extent.left <= 10 && extent.bottom - extent.top <= 13 && piece.size() >= 3)
        glyphs.push_back(piece);
    }
  return glyphs;
}

class GeoWindowGLText : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("KV_GL_CHECKS", "1", 1);
    // Mesa writes a fresh home's shader cache from a thread of its own that is still at work
    // when the run ends, and the leak checker's tracer crashes on it (the run then exits 134 with
    // its picture written). The pictures do not depend on the cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    MakeViewPart("kv-gltext", "part.kvx", "annotated");
    toolbarseed::SeedAnnotationsShown(Where().config);
  }
  // The preferences module's record in the private home's settings store, with a flag word.
  static void StoreFlags(int32_t flags) {
    const std::string config = *root_ + "home/.config";
    const char* was = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    COpenGLRender defaults;
    std::array<uint8_t, kDisplayPrefsSize> rec = defaults.Prefs();
    PutPrefsInt(rec.data(), kPrefsFlagWord, flags);
    EXPECT_TRUE(PrefsModuleApply(rec.data(), rec.size(), false));
    if (was) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  // make_view_part's render of the part, with or without labels, through OpenGL or the port.
  static DecodedPNG Render(bool labels, bool gl, const std::string& tag = "") {
    const std::string out = *root_ + (labels ? "labels" : "plain") + tag + (gl ? "_gl.png" : "_port.png");
    std::vector<std::string> args{KV_PROGRAM_DIR, labels ? "render-labels" : "render", *root_ + "part.kvx", out};
    if (gl) args.push_back("-gl");
    const ProgramRun run = programrun::RunProgram(KV_MAKE_VIEW_PART, args, Where(), {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    if (gl) {
      EXPECT_EQ(run.output.find("GL call raised"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("OpenGL: no"), std::string::npos) << run.output;  // drawn through EGL
    }
    return kvimage::ReadTestPNG(out);
  }
};
TEST_F(GeoWindowGLText, LabelsAndDimensionTextsReachTheGLFrameWhereThePortDrawsThem) {
  const DecodedPNG port = Render(true, false), portPlain = Render(false, false);
  const DecodedPNG gl = Render(true, true), glPlain = Render(false, true);
  ASSERT_EQ(gl.width, 640);
  ASSERT_EQ(gl.height, 480);
  ASSERT_EQ(port.width, 640);
  // Mesa's rasterisation: channel difference 2 on all but 1 % of the pixels.
  EXPECT_EQ(kvimage::CompareWithGolden(gl, "annotated_part_gl_640x480_mesa-22.3.6.png", {2, 0.01}), "");
  const COpenGLRender table;

  // The background is colour-table entry 5, on both paths.
  const uint32_t background = Rgb24(table.TableColor(5));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {600, 200}, {330, 460}, {20, 240}}) {
    EXPECT_EQ(At(gl, x, y), background) << x << ", " << y;
    EXPECT_EQ(At(port, x, y), background) << x << ", " << y;
  }

  // The point markers sit on the port's pixels: about each point's screen position the pixels of
  // the points' colour are the same in both pictures.
  double R[3][3];
  viewpart::TiltedViewRows(R);
  auto screen = [&](double x, double y) {
    const double sx = R[0][0] * x + R[0][1] * y, sy = R[1][0] * x + R[1][1] * y;
    return std::pair<int, int>{int(std::lround(viewpart::kZoom * sx + viewpart::kPanX)),
                               int(std::lround(viewpart::kPanY - viewpart::kZoom * sy))};
  };
  const double pointsAt[5][2] = {{1, 1}, {3, 2}, {3, 1.5}, {1, 1.5}, {viewpart::kCrowdedPoint[0], viewpart::kCrowdedPoint[1]}};

  // The stock top (z 0, the current CS's plane) is the CS profile: its outline in colour setting
  // 23 and its grid (palette entry 35) every 0.5, on multiples of 0.5 (the larger side, 5, over
  // 10), in both pictures within a pixel of where the view puts them. Row y = -0.3 is clear of
  // everything else.
  const uint32_t outlineColour = Rgb24(table.TableColor(23)), gridColour = Rgb24(AnimatedEntryColor(35));
  ASSERT_NE(outlineColour, background);
  ASSERT_NE(gridColour, background);
  gProfileColours = {outlineColour, gridColour};
  for (int k = 0; k <= 10; ++k) {
    const double x = viewpart::kStockMin[0] + 0.5 * k;
    const auto [h, v] = screen(x, -0.3);
    const uint32_t want = k == 0 || k == 10 ? outlineColour : gridColour;
    for (const DecodedPNG* img : {&port, &gl}) {
      bool found = false;
      for (int dh = -1; dh <= 1; ++dh) found = found || At(*img, h + dh, v) == want;
      EXPECT_TRUE(found) << (img == &port ? "port" : "GL") << " profile line x = " << x << " at (" << h << ", " << v << ")";
    }
  }
  // The grid passes through every point, so the points' colour is read beside the first one's
  // centre, clear of both of its lines.
  const uint32_t marker = At(portPlain, screen(1, 1).first + 1, screen(1, 1).second - 1);
  ASSERT_NE(marker, background);
  ASSERT_NE(marker, gridColour);
  for (const auto& pt : pointsAt) {
    const auto [h, v] = screen(pt[0], pt[1]);
    int ink = 0, differ = 0;
    for (int y = v - 4; y <= v + 4; ++y)
      for (int x = h - 4; x <= h + 4; ++x) {
        // A line drawn over the marker (the arc ending at two of the points) hides it there.
        auto open = [&](const DecodedPNG& img) { return At(img, x, y) == marker || At(img, x, y) == background; };
        if (!open(portPlain) || !open(glPlain)) continue;
        ink += At(portPlain, x, y) == marker;
        differ += At(portPlain, x, y) != At(glPlain, x, y);
      }
    // A marker is 21 pixels (rows of 3, 5, 5, 5 and 3). The first four points lie on grid
    // crossings: the grid's row through the centre and its column, a pixel apart in the two
    // pictures, leave 8 seen in both.
    const bool onGrid = &pt != &pointsAt[4];
    EXPECT_GE(ink, onGrid ? 8 : 9) << "the marker at (" << h << ", " << v << ")";
    EXPECT_EQ(differ, 0) << "the marker at (" << h << ", " << v << ")";
  }

  // The labels: the same groups in both paths, on the same boxes within a pixel, and every label
  // pixel of one path has one of its colour within a pixel in the other.
  const std::vector<Box> portLabels = Blobs(port, portPlain), glLabels = Blobs(gl, glPlain);
  ASSERT_EQ(portLabels.size(), 10u);
  ASSERT_EQ(glLabels.size(), portLabels.size());
  for (const Box& p : portLabels) {
    const Box* match = nullptr;
    for (const Box& g : glLabels)
      if (std::abs(g.left - p.left) <= 1 && std::abs(g.right - p.right) <= 1 && std::abs(g.top - p.top) <= 1 &&
          std::abs(g.bottom - p.bottom) <= 1)
        match = &g;
    ASSERT_NE(match, nullptr) << "no GL label at (" << p.left << "-" << p.right << ", " << p.top << "-" << p.bottom << ")";
    // The label's pixels in both paths, equal under one shift of at most a pixel.
    std::vector<std::pair<int, int>> portInk, glInk;
    for (int y = p.top - 2; y <= p.bottom + 2; ++y)
      for (int x = p.left - 2; x <= p.right + 2; ++x) {
        if (At(port, x, y) != At(portPlain, x, y)) portInk.push_back({x, y});
        if (At(gl, x, y) != At(glPlain, x, y)) glInk.push_back({x, y});
      }
    EXPECT_GT(portInk.size(), 8u);
    EXPECT_EQ(Unmatched(port, portInk, gl, glInk), 0) << "label at (" << p.left << ", " << p.bottom << ")";
  }

  // The dimension texts, centred on their text points: the aligned one's (the midpoint of its
  // line, 10 pixels off the points' midpoint (2, 1.5)), the angle's (45 degrees on its arc of
  // radius 2 about the origin) and the diameter's (the circle's centre (2, 1.5)); and the
  // annotation's two lines below its anchor (0.5, 4.2).
  const double dx = 1 - 3, dy = 1 - 2, len = std::hypot(dx, dy), g = 10 / viewpart::kZoom;
  const uint32_t dimension = Rgb24(table.TableColor(30));
  struct Text {
    const char* name;
    std::pair<int, int> at;
    int glyphs;  // at least this many found clear of the lines
  };
  const Text texts[] = {
      {"aligned", screen(2 + g * dy / len, 1.5 - g * dx / len), 3},
      {"angle", screen(2 * std::cos(M_PI / 4), 2 * std::sin(M_PI / 4)), 4},
      {"diameter", screen(2, 1.5), 4},
  };
  const std::pair<int, int> diameterAt = texts[2].at;
  std::map<std::string, std::set<std::pair<int, int>>> signs;  // the glyphs matched within a pixel
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    const Box box{t.at.first - 30, t.at.first + 30, t.at.second - 9, t.at.second + 9};
    const auto glyphs = Glyphs(port, box, dimension);
    EXPECT_GE(int(glyphs.size()), t.glyphs);
    // Each glyph, of either picture, is the other's under a shift of at most a pixel; only the
    // diameter sign, which is drawn as an oval and a slash (lines, not text), may instead lie
    // within a pixel of the other's pixels.
    auto check = [&](const DecodedPNG& a, const DecodedPNG& b, const char* which) {
      for (const auto& glyph : Glyphs(a, box, dimension)) {
        if (Unmatched(a, glyph, b, {}) == 0) continue;
        int far = 0;
        Box extent;
        for (const auto& [x, y] : glyph) {
          far += !NearColour(b, x, y, dimension) && !Hidden(b, x, y);
          extent.left = std::min(extent.left, x), extent.right = std::max(extent.right, x);
          extent.top = std::min(extent.top, y), extent.bottom = std::max(extent.bottom, y);
        }
        EXPECT_EQ(far, 0) << which << " glyph at (" << extent.left << ", " << extent.top << ")";
        // The sign lies before the diameter's text, left of the circle's centre.
        const auto [cx, cy] = diameterAt;
        EXPECT_TRUE(extent.right < cx && extent.bottom <= cy + 9 && extent.top >= cy - 9)
            << which << " glyph at (" << extent.left << ", " << extent.top << ") is not the diameter sign";
        signs[which].insert({extent.left, extent.top});
      }
    };
    check(port, gl, "port");
    check(gl, port, "GL");
  }
  // One such glyph in each picture at most: the sign (the boxes overlap, so it may be met twice).
  EXPECT_LE(signs["port"].size(), 1u);
  EXPECT_LE(signs["GL"].size(), 1u);

  // The two-line text below its anchor (0.5, 4.2), alone in its box: every pixel that is not
  // background is the text's, the same in both pictures under one shift of at most a pixel.
  const auto [th, tv] = screen(0.5, 4.2);
  std::vector<std::pair<int, int>> portText, glText;
  for (int y = tv - 2; y <= tv + 34; ++y)
    for (int x = th - 4; x <= th + 50; ++x) {
      if (At(port, x, y) != background) portText.push_back({x, y});
      if (At(gl, x, y) != background) glText.push_back({x, y});
    }
  EXPECT_GT(portText.size(), 40u);
  EXPECT_EQ(Unmatched(port, portText, gl, glText), 0) << "the two-line text";
}

// Flag 0x1 of the flag word draws the port's texts and bit copies as textures: the labels and
// dimension texts give the bitmap text's picture.
TEST_F(GeoWindowGLText, TextsAsTexturesGiveTheBitmapTextPictureOfTheLabelsAndDimensions) {
  StoreFlags(0x1);
  const DecodedPNG textures = Render(true, true, "_textures");
  StoreFlags(0);
  const DecodedPNG bitmaps = Render(true, true);
  ASSERT_EQ(textures.width, 640);
  ASSERT_EQ(bitmaps.width, 640);
  // Mesa's rasterisation: channel difference 2 on all but 1 % of the pixels, against the golden of
  // the bitmap path and against this run's bitmap render.
  EXPECT_EQ(kvimage::CompareWithGolden(textures, "annotated_part_gl_640x480_mesa-22.3.6.png", {2, 0.01}), "");
  size_t beyond = 0;
  for (size_t i = 0; i + 2 < textures.rgb.size(); i += 3) {
    bool differs = false;
    for (size_t k = 0; k < 3; ++k) differs |= std::abs(int(textures.rgb[i + k]) - int(bitmaps.rgb[i + k])) > 2;
    beyond += differs;
  }
  EXPECT_LE(beyond, size_t(640 * 480 / 100));
  // ...and the record reached the program: the port's texts drawn as textures lie a row lower.
  EXPECT_NE(textures.rgb, bitmaps.rgb);
  // The texts are there: the textures' picture differs from the one without labels.
  const DecodedPNG plain = Render(false, true);
  size_t labelled = 0;
  for (size_t i = 0; i < textures.rgb.size(); ++i) labelled += textures.rgb[i] != plain.rgb[i];
  EXPECT_GT(labelled, 200u);
}

}  // namespace
