// The geometry window's picture end to end: the view test part is made by the program itself
// (make_view_part), the built program renders it headless with "-png", and the PNG is checked
// against its golden image, against where the view's formula puts the lines and circles, and
// for the failures that must write nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/view_palette_oracle.h"
#include "app/tests/view_part/view_part.h"
#include "display/tests/support/image_compare.h"
#include "display/opengl/opengl_render.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

// The current CS marker as the geometry window draws it over the image, computed here from its
// geometry: an outline through twelve points a pixel unit (1 / zoom) apart in the CS plane,
// drawn with a one-pixel pen, and the axis letters as strokes 8 pixels across drawn with a 3 x 3
// pen (the pen's top-left corner follows the stroke) at 27 units along x and y and, '+' seen
// from above, at the origin. In the view part's unrotated top view a unit is a screen pixel,
// so every line is straight, square or at 45 degrees and its pixels are exact.
struct CSMarkerPixels {
  std::set<std::pair<int, int>> outline, letters;
  bool Has(int x, int y) const { return outline.count({x, y}) || letters.count({x, y}); }
};

CSMarkerPixels ExpectedCSMarker(int ox, int oy) {
  CSMarkerPixels m;
  // Pixels from (x0, y0) to (x1, y1), stamping a pen of w x w pixels at each.
  auto stroke = [](std::set<std::pair<int, int>>& into, int x0, int y0, int x1, int y1, int w) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    EXPECT_TRUE(x0 == x1 || y0 == y1 || std::abs(x1 - x0) == std::abs(y1 - y0));
    for (int k = 0; k <= n; ++k) {
      const int x = x0 + (n ? (x1 - x0) * k / n : 0), y = y0 + (n ? (y1 - y0) * k / n : 0);
      for (int dy = 0; dy < w; ++dy)
        for (int dx = 0; dx < w; ++dx) into.insert({x + dx, y + dy});
    }
  };
  const int outline[12][2] = {{-7, -7}, {-7, 27}, {-14, 27}, {0, 41}, {14, 27}, {7, 27},
                              {7, 7},   {27, 7},  {27, 14},  {41, 0}, {27, -14}, {27, -7}};
  for (int i = 0; i < 12; ++i) {
    const int* a = outline[i];
    const int* b = outline[(i + 1) % 12];
    stroke(m.outline, ox + a[0], oy - a[1], ox + b[0], oy - b[1], 1);
  }
  auto letter = [&](char c, int h, int v) {
    const int l = h - 4, r = h + 4, t = v - 4, b = v + 4;
    if (c == 'X') {
      stroke(m.letters, l, t, r, b, 3);
      stroke(m.letters, l, b, r, t, 3);
    } else if (c == 'Y') {
      stroke(m.letters, l, t, h, v, 3);
      stroke(m.letters, r, t, h, v, 3);
      stroke(m.letters, h, v, h, b, 3);
    } else if (c == '+') {
      stroke(m.letters, h, t, h, b, 3);
      stroke(m.letters, l, v, r, v, 3);
    }
  };
  letter('X', ox + 27, oy);
  letter('Y', ox, oy - 27);
  letter('+', ox, oy);
  return m;
}

class GeoWindowPng : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-png");
    ASSERT_FALSE(fresh.root.empty());
    root_ = new std::string(fresh.root);
    // One part for the whole suite: making it runs the whole program once.
    const ProgramRun made = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, *root_ + "part.kvx"}, Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (root_) fs::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }
  static programrun::PrivateHome Where() {
    return programrun::PrivateHomeAt(*root_);
  }
  static ProgramRun Render(const std::vector<std::string>& args) {
    ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, args, Where(), {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    return run;
  }
  static DecodedPNG Read(const std::string& path) { return kvimage::ReadTestPNG(path); }
  static std::string* root_;
};
std::string* GeoWindowPng::root_ = nullptr;

TEST_F(GeoWindowPng, TheViewPartMatchesItsGoldenAndTheViewFormula) {
  const std::string out = *root_ + "out.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = Read(out);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);

  // The port path draws the same pixels everywhere: channel difference 0, 0.1 % of the pixels.
  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_640x480.png", {0, 0.001}), "");

  // The background is black; the view puts part (x, y) at (100 x + 120, 380 - 100 y).
  EXPECT_EQ(At(img, 5, 5), 0x000000u);
  const auto screen = [](double x, double y) {
    return std::pair<int, int>{int(std::lround(viewpart::kZoom * x + viewpart::kPanX)),
                               int(std::lround(viewpart::kPanY - viewpart::kZoom * y))};
  };
  const uint32_t line = At(img, 200, 380);
  EXPECT_NE(line, 0x000000u);
  // Over the part origin lies the current CS marker (the part's own axes, X and Y), drawn on
  // the window over the image: exactly its pixels take its two colours.
  const CSMarkerPixels marker = ExpectedCSMarker(int(viewpart::kPanX), int(viewpart::kPanY));
  const uint32_t outlineColour = At(img, 113, 370), letterColour = At(img, 121, 381);
  EXPECT_NE(outlineColour, 0x000000u);
  EXPECT_NE(letterColour, 0x000000u);
  EXPECT_NE(outlineColour, line);
  EXPECT_NE(letterColour, line);
  int markerPixels = 0;
  for (int y = 320; y < 410; ++y)
    for (int x = 90; x < 180; ++x) {
      const uint32_t c = At(img, x, y);
      if (marker.letters.count({x, y})) {
        EXPECT_EQ(c, letterColour) << "letter pixel " << x << "," << y;
      } else if (marker.outline.count({x, y})) {
        EXPECT_EQ(c, outlineColour) << "outline pixel " << x << "," << y;
      } else {
        EXPECT_TRUE(c != outlineColour && c != letterColour) << "pixel " << x << "," << y << " off the marker";
      }
      markerPixels += marker.Has(x, y);
    }
  EXPECT_GT(markerPixels, 300);
  for (int x = 120; x <= 520; ++x)
    if (!marker.Has(x, 380)) EXPECT_EQ(At(img, x, 380), line) << "column " << x;
  // The current work piece's origin cross (5 pixels, the pick distance, along each axis about
  // the origin, in the image) lies under the marker's '+'; the display tests check it pixel by
  // pixel. Around the marker the picture is black.
  EXPECT_TRUE(marker.Has(119, 380) && marker.Has(120, 382));
  EXPECT_EQ(At(img, 105, 380), 0x000000u);
  EXPECT_EQ(At(img, 120, 395), 0x000000u);
  EXPECT_EQ(At(img, 521, 380), 0x000000u);
  EXPECT_EQ(At(img, 300, 381), 0x000000u);
  EXPECT_EQ(At(img, 300, 379), 0x000000u);
  // The top and the sides of the rectangle.
  for (int x = 120; x <= 520; x += 10) EXPECT_EQ(At(img, x, screen(0, 3).second), line);
  for (int y = 80; y <= 380; y += 10) {
    if (!marker.Has(120, y)) EXPECT_EQ(At(img, 120, y), line);
    EXPECT_EQ(At(img, 520, y), line);
  }
  // Every lit pixel inside the rectangle lies on one of the circles (within a pixel of the
  // radius about the centre), on one of the four point markers or on the CS marker.
  const auto [cx, cy] = screen(2, 1.5);
  const std::vector<std::pair<double, double>> points = {{1, 1}, {3, 2}, {3, 1.5}, {1, 1.5}};
  int onCircles = 0;
  for (int y = 82; y < 379; ++y) {
    for (int x = 122; x < 519; ++x) {
      if (At(img, x, y) == 0) continue;
      const double d = std::hypot(x + 0.5 - (cx + 0.5), y + 0.5 - (cy + 0.5));
      bool point = false;
      for (const auto& p : points) {
        const auto [px, py] = screen(p.first, p.second);
        point = point || (std::abs(x - px) <= 3 && std::abs(y - py) <= 3);
      }
      const bool small = std::fabs(d - 50.0) <= 1.5;
      // The half circle only above its diameter.
      const bool half = std::fabs(d - 100.0) <= 1.5 && y <= cy + 1;
      EXPECT_TRUE(small || half || point || marker.Has(x, y)) << "pixel " << x << "," << y << " at distance " << d;
      onCircles += small || half;
    }
  }
  EXPECT_GT(onCircles, 2 * 314 / 2);
  // The top of the half circle and both sides of the full one are drawn.
  EXPECT_NE(At(img, cx, cy - 100), 0u);
  EXPECT_NE(At(img, cx - 50, cy), 0u);
  EXPECT_NE(At(img, cx + 50, cy), 0u);
  EXPECT_EQ(At(img, cx, cy + 100), 0u);
}

// Another option's value before the part is no part: the picture is the part's, as when the
// part comes first.
TEST_F(GeoWindowPng, AnotherOptionsValueBeforeThePartIsPassedOver) {
  const std::string plain = *root_ + "order-plain.png";
  ASSERT_EQ(Render({"-png", plain, "-size", "640x480", *root_ + "part.kvx"}).exitCode, 0);
  const DecodedPNG want = Read(plain);
  ASSERT_EQ(want.width, 640);
  const struct {
    const char* option;
    std::string value;
  } cases[] = {{"-shot", *root_ + "order-screen.png"}, {"-l", *root_ + "order.log"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string out = *root_ + "order-" + std::string(c.option + 1) + ".png";
    const ProgramRun run = Render({"-png", out, c.option, c.value, "-size", "640x480", *root_ + "part.kvx"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot be opened"), std::string::npos) << run.output;
    const DecodedPNG img = Read(out);
    EXPECT_EQ(img.width, want.width);
    EXPECT_EQ(img.height, want.height);
    EXPECT_TRUE(img.rgb == want.rgb) << "the picture is not the part's";
  }
}

// A "-shot" beside "-png" shoots the whole screen as the picture is taken, with the part still
// open: its geometry window's content is the picture, the floating windows over it, and the
// whole screen is the one a windowed run of the same part at the same size leaves at its
// script's end (the tile lists drawn with their tiles, not left blank for want of an event loop).
TEST_F(GeoWindowPng, AShotBesideThePictureShowsTheScreenWithThePartOpen) {
  const std::string out = *root_ + "shot-picture.png", screen = *root_ + "shot-screen.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", "-shot", screen, *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string exit = *root_ + "shot-exit.txt", windowed = *root_ + "shot-windowed.png";
  std::ofstream(exit) << "@CMD EXIT\n";
  const ProgramRun script = Render({*root_ + "part.kvx", "-size", "640x480", "-s", exit, "-shot", windowed});
  ASSERT_EQ(script.exitCode, 0) << script.output;
  const DecodedPNG picture = Read(out), shot = Read(screen), want = Read(windowed);
  ASSERT_EQ(picture.width, 640);
  ASSERT_GT(shot.width, 0) << "no screen was written";
  EXPECT_EQ(palettetest::ScreenShowsTheDrawingUnderTheFloatingWindows(palettetest::ContentOfScreen(shot, picture), picture),
            "");
  ASSERT_EQ(shot.width, want.width);
  ASSERT_EQ(shot.height, want.height);
  size_t differing = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) differing += At(shot, x, y) != At(want, x, y);
  EXPECT_EQ(differing, 0u) << "pixels of the -png run's screen differ from the windowed run's";
}

TEST_F(GeoWindowPng, PartsThatCannotBeOpenedOrWrittenEndWithOneAndWriteNothing) {
  const std::string part = *root_ + "part.kvx";
  {
    const ProgramRun run = Render({"-png", *root_ + "missing.png", *root_ + "nothing.kvx"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(fs::exists(*root_ + "missing.png"));
  }
  {
    const std::string cut = *root_ + "truncated.kvx";
    fs::copy_file(part, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(cut) / 3);
    const ProgramRun run = Render({"-png", *root_ + "truncated.png", cut});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(fs::exists(*root_ + "truncated.png"));
  }
  {
    const ProgramRun run = Render({"-png", *root_ + "no/such/folder/out.png", part});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(fs::exists(*root_ + "no"));
  }
  for (const char* size : {"0x480", "4096x10", "640x", "abc", "640x0"}) {
    const ProgramRun run = Render({"-png", *root_ + "size.png", "-size", size, part});
    EXPECT_EQ(run.exitCode, 1) << size;
    EXPECT_NE(run.output.find("-size"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(*root_ + "size.png"));
  }
}

// The lit pixels of a row or a column: first and last.
std::pair<int, int> LitSpan(const DecodedPNG& img, bool row, int at) {
  int first = -1, last = -1;
  const int n = row ? img.width : img.height;
  for (int i = 0; i < n; ++i) {
    if ((row ? At(img, i, at) : At(img, at, i)) == 0) continue;
    if (first < 0) first = i;
    last = i;
  }
  return {first, last};
}

// The part of "short-view": its stock is the 4 x 3 rectangle, its "Last View" no view.
// The shipped mill shows tool position numbers, so in 640 x 480 the free drawing area is
// (61, 0)-(579, 444), 518 x 444, centre (320, 222); the fit leaves 0.35 inch at 96 dpi.
void ExpectRectangleFittedAtTheAreaCentre(const DecodedPNG& img, const char* what) {
  const auto across = LitSpan(img, true, 222);
  const auto down = LitSpan(img, false, 320);
  ASSERT_GE(across.first, 0) << what;
  ASSERT_GE(down.first, 0) << what;
  // The rectangle's edges lie symmetrically about the centre, 4 : 3, within the area.
  EXPECT_NEAR((across.first + across.second) / 2.0, 320, 1.0) << what;
  EXPECT_NEAR((down.first + down.second) / 2.0, 222, 1.0) << what;
  const double w = across.second - across.first, h = down.second - down.first;
  EXPECT_NEAR(w / h, 4.0 / 3.0, 0.02) << what;
  EXPECT_GT(across.first, 61) << what;
  EXPECT_LT(across.second, 579) << what;
  EXPECT_LT(down.second, 444) << what;
  // The width is the tighter direction: 4 x zoom = 518 - 33.6.
  EXPECT_NEAR(w, 518 - 0.35 * 96, 2.0) << what;
}

TEST_F(GeoWindowPng, AViewResourceOfAnotherSizeOpensFittedToTheStock) {
  const std::string part = *root_ + "shortview.kvx";
  const ProgramRun made = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, part, "short-view"},
                                                 Where(), {}, std::chrono::minutes(2));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::string out = *root_ + "shortview.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", part});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectRectangleFittedAtTheAreaCentre(Read(out), "no view");
  // Nothing is left where the saved view of the other part would put it.
  EXPECT_EQ(At(Read(out), 200, 380), 0u);

  // "-view top" and "-view fit" give the same fitted plan view.
  for (const char* word : {"top", "fit"}) {
    const std::string viewOut = *root_ + "view-" + word + ".png";
    const ProgramRun v = Render({"-png", viewOut, "-size", "640x480", "-view", word, part});
    ASSERT_EQ(v.exitCode, 0) << v.output;
    ExpectRectangleFittedAtTheAreaCentre(Read(viewOut), word);
  }
  // The front view sees the rectangle edge-on: one lit row through the centre of the area
  // (the stock's depth of 1 below it), nothing above it.
  const std::string front = *root_ + "view-front.png";
  const ProgramRun f = Render({"-png", front, "-size", "640x480", "-view", "front", part});
  ASSERT_EQ(f.exitCode, 0) << f.output;
  const DecodedPNG img = Read(front);
  const auto down = LitSpan(img, false, 320);
  EXPECT_LT(down.first, 222) << "the top of the rectangle is above the area's centre";
  EXPECT_EQ(At(img, 320, 20), 0u);
}

TEST_F(GeoWindowPng, AnUnknownViewIsRefusedNamingTheOption) {
  const std::string part = *root_ + "part.kvx";
  for (const char* word : {"diagonal", "TOP", "isometric"}) {
    const std::string out = *root_ + "refused.png";
    const ProgramRun run = Render({"-png", out, "-view", word, part});
    EXPECT_EQ(run.exitCode, 1) << word;
    EXPECT_NE(run.output.find("-view"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out)) << word;
  }
}

}  // namespace

#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

TEST(GeoWindowResource, TheProgramFileHoldsTheGeometryWindow) {
  const fs::path share = fs::path(KV_PROGRAM_BINARY).parent_path();
  const int16_t ref = openresfile((share / "kvmain.rsc").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  UseResFile(ref);
  InitGraf();
  InitWindows();
  WindowPtr w = GetNewCWindow(9, nullptr, kFirstWindowOfClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->procID, plainDBox);
  EXPECT_FALSE(w->goAwayFlag);
  DisposeWindow(w);
  InitWindows();
  QDShutdown();
  CloseResFile(ref);
}

}  // namespace

// "-view iso" on the short-view part (its stock is the 4 x 3 rectangle, 1 deep): the view is
// worked out here from the isometric's definition (front view, then -45 degrees about the screen
// Y axis and 35.25 degrees about the screen X axis) and the fit's (the stock's corners span the
// free area less 0.35 inch in the tighter direction, its centre at the area's centre (320, 222)).
TEST_F(GeoWindowPng, TheIsometricViewMatchesItsGoldenAndTheIsometricFormula) {
  const std::string part = *root_ + "iso.kvx";
  const ProgramRun made = programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, part, "short-view"},
                                                 Where(), {}, std::chrono::minutes(2));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::string out = *root_ + "iso.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", "-view", "iso", part});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const DecodedPNG img = Read(out);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_iso_640x480.png", {0, 0.001}), "");

  const double c45 = std::sqrt(0.5), a = 35.25 * M_PI / 180;
  const auto iso = [&](double x, double y, double z) {
    const double fx = x, fy = z, fz = -y;  // the front view
    const double rx = fx * c45 - fz * c45, ry = fy, rz = fx * c45 + fz * c45;
    return std::pair<double, double>{rx, ry * std::cos(a) - rz * std::sin(a)};
  };
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (double x : {0.0, 4.0})
    for (double y : {0.0, 3.0})
      for (double z : {-1.0, 0.0}) {
        const auto [u, v] = iso(x, y, z);
        lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
        lo[1] = std::min(lo[1], v), hi[1] = std::max(hi[1], v);
      }
  const double zoom = std::min((518 - 0.35 * 96) / (hi[0] - lo[0]), (444 - 0.35 * 96) / (hi[1] - lo[1]));
  const auto [uc, vc] = iso(2, 1.5, -0.5);
  const auto screen = [&](double x, double y, double z) {
    const auto [u, v] = iso(x, y, z);
    return std::pair<double, double>{320 + zoom * (u - uc), 222 - zoom * (v - vc)};
  };
  // Lit within a pixel of where the formula puts it.
  const auto litNear = [&](std::pair<double, double> p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(img, int(std::floor(p.first)) + dx, int(std::floor(p.second)) + dy) != 0) return true;
    return false;
  };
  // The rectangle's sides, a third of the way along each (clear of where lines cross), and the
  // full circle's rim.
  const double rect[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (int i = 0; i < 4; ++i) {
    const double* p = rect[i];
    const double* q = rect[(i + 1) % 4];
    for (double t : {0.3, 0.6}) {
      const auto s = screen(p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, 0);
      EXPECT_TRUE(litNear(s)) << "side " << i << " at " << t << ": " << s.first << "," << s.second;
    }
  }
  for (int k = 0; k < 12; ++k) {
    const double t = k * M_PI / 6;
    const auto s = screen(2 + 0.5 * std::cos(t), 1.5 + 0.5 * std::sin(t), 0);
    EXPECT_TRUE(litNear(s)) << "circle at " << k * 30 << " degrees";
  }
  // The stock top lies in the CS plane (z 0), so the CS profile is its rectangle, drawn over the
  // top: its outline in colour setting 23 on the sides, and its grid (palette entry 35) every 0.4
  // (the larger side, 4, over 10) on multiples of 0.4, each line from side to side. The colours
  // are the renderer's start colours and the grid's entry as the program starts.
  const auto rgb24 = [](const RGBColor& c) {
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  };
  const COpenGLRender table;
  const uint32_t outline = rgb24(table.TableColor(23)), grid = rgb24(AnimatedEntryColor(35));
  ASSERT_NE(outline, 0u);
  ASSERT_NE(grid, 0u);
  ASSERT_NE(grid, outline);
  // The one colour within a pixel (0: none, 1: two), leaving out the stock's hidden edges
  // (colour setting 20), which cross the top in this view.
  const uint32_t hiddenEdge = rgb24(table.TableColor(20));
  const auto colourNear = [&](std::pair<double, double> p) {
    uint32_t found = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const uint32_t c = At(img, int(std::floor(p.first)) + dx, int(std::floor(p.second)) + dy);
        if (c == 0 || c == hiddenEdge || c == found) continue;
        found = found == 0 ? c : 1;
      }
    return found;
  };
  // The sides midway between the grid's ends.
  for (double m : {1.0, 2.6}) {
    EXPECT_EQ(colourNear(screen(m, 0, 0)), outline) << "side y = 0 at x " << m;
    EXPECT_EQ(colourNear(screen(m, 3, 0)), outline) << "side y = 3 at x " << m;
  }
  for (double m : {1.0, 2.2}) {
    EXPECT_EQ(colourNear(screen(0, m, 0)), outline) << "side x = 0 at y " << m;
    EXPECT_EQ(colourNear(screen(4, m, 0)), outline) << "side x = 4 at y " << m;
  }
  // The grid midway between its crossings, away from the CS marker at the origin.
  const auto clearOfMarker = [](double x, double y) { return std::hypot(x, y) > 0.7; };
  for (int k = 1; k < 10; ++k)
    for (double y : {0.2, 2.8})
      if (clearOfMarker(0.4 * k, y))
        EXPECT_EQ(colourNear(screen(0.4 * k, y, 0)), grid) << "grid x = " << 0.4 * k << " at y " << y;
  for (int k = 1; k < 8; ++k)
    for (double x : {0.2, 3.8})
      if (clearOfMarker(x, 0.4 * k))
        EXPECT_EQ(colourNear(screen(x, 0.4 * k, 0)), grid) << "grid y = " << 0.4 * k << " at x " << x;
  // Between the small circle and the half circle, and far outside the stock, nothing is drawn.
  const auto between = screen(2 + 0.75, 1.5, 0);
  EXPECT_FALSE(litNear(between));
  EXPECT_EQ(At(img, 320, 10), 0u);
  EXPECT_EQ(At(img, 600, 222), 0u);
}
