// The shipped demo part on screen: the built program draws the sample part the build made, and
// the script's view commands change the view of the geometry window headless so that a part
// saved after them opens in that view.
//
// The view of a picture is measured from the picture itself: the part's outlines are lines of
// one colour, and the longest straight runs of that colour fall on the part's extreme sides (x 0
// and 9, y 0 and 7, from the demo's outline coordinates). The toolpath check then puts the
// contours where the tool radius says they go, outside the outlines, independently of how the
// program offsets them.
//
// The golden picture follows the demo part: after a change of the demo's geometry, tools or
// operations, rewrite it with
//   KV_UPDATE_GOLDENS=1 build/test/app/app_tests --gtest_filter='DemoPicture.*'
// (display/tests/data/golden/demo_mill_showall_800x600.png) and look at it before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"
#include "samples/demo_part/demo_part.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

constexpr int kWidth = 800, kHeight = 600;

// The demo's extents from its outlines' corners: the plate's lower left corner at the origin,
// the outline's and the pocket's right sides at x 9, the pocket's top at y 7.
double Extent(bool y) {
  double m = 0;
  for (const auto* corners : {&DemoPart::kPlateCorners, &DemoPart::kOutlineCorners, &DemoPart::kPocketCorners})
    for (const TPt3d& p : *corners) m = std::max(m, y ? p.y : p.x);
  return m;
}
const double kRight = Extent(false), kTop = Extent(true);

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

uint32_t Table(int n) {
  const RGBColor c = GetOpenGLRender()->TableColor(n);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The view a picture shows, as x right and y down on the screen: screen = (zoom x + panX,
// panY - zoom y).
struct MeasuredView {
  bool found = false;
  double zoomX = 0, zoomY = 0, panX = 0, panY = 0;
  double X(double x) const { return zoomX * x + panX; }
  double Y(double y) const { return panY - zoomY * y; }
};

// The longest run of `colour` along each column (vertical) or row (horizontal).
std::vector<int> LongestRuns(const DecodedPNG& img, uint32_t colour, bool vertical) {
  const int lines = vertical ? img.width : img.height, length = vertical ? img.height : img.width;
  std::vector<int> best(size_t(lines), 0);
  for (int l = 0; l < lines; ++l) {
    int run = 0;
    for (int k = 0; k < length; ++k) {
      const bool on = (vertical ? At(img, l, k) : At(img, k, l)) == colour;
      run = on ? run + 1 : 0;
      best[size_t(l)] = std::max(best[size_t(l)], run);
    }
  }
  return best;
}

// The outline colour: the colour of the longest vertical run that is not black.
uint32_t OutlineColour(const DecodedPNG& img) {
  std::map<uint32_t, int> longest;
  for (int x = 0; x < img.width; ++x) {
    int run = 0;
    uint32_t last = 0;
    for (int y = 0; y < img.height; ++y) {
      const uint32_t c = At(img, x, y);
      run = c == last ? run + 1 : 1;
      last = c;
      if (c != 0) longest[c] = std::max(longest[c], run);
    }
  }
  uint32_t colour = 0;
  int best = 0;
  for (const auto& [c, n] : longest)
    if (n > best) best = n, colour = c;
  return colour;
}

// The sides with long straight runs of the outline colour (at least half the longest run): the
// outermost columns are x 0 and kRight, the outermost rows y 0 and kTop.
MeasuredView MeasureView(const DecodedPNG& img, uint32_t outline) {
  MeasuredView v;
  const std::vector<int> columns = LongestRuns(img, outline, true), rows = LongestRuns(img, outline, false);
  const int colMax = *std::max_element(columns.begin(), columns.end());
  const int rowMax = *std::max_element(rows.begin(), rows.end());
  if (colMax < 20 || rowMax < 20) return v;
  int left = -1, right = -1, top = -1, bottom = -1;
  for (int x = 0; x < img.width; ++x)
    if (columns[size_t(x)] * 2 >= colMax) {
      if (left < 0) left = x;
      right = x;
    }
  for (int y = 0; y < img.height; ++y)
    if (rows[size_t(y)] * 2 >= rowMax) {
      if (top < 0) top = y;
      bottom = y;
    }
  v.found = true;
  v.zoomX = (right - left) / kRight;
  v.zoomY = (bottom - top) / kTop;
  v.panX = left;
  v.panY = bottom;
  return v;
}

// The share of the points along a straight stretch, from (x0, y0) to (x1, y1) in part inches,
// whose pixel (or a neighbour across the stretch) has one of the colours.
double ShareOn(const DecodedPNG& img, const MeasuredView& v, const std::vector<uint32_t>& colours, double x0,
               double y0, double x1, double y1) {
  const bool vertical = std::fabs(x1 - x0) < 1e-9;
  const double h0 = v.X(x0), v0 = v.Y(y0), h1 = v.X(x1), v1 = v.Y(y1);
  const int n = int(std::max(std::fabs(h1 - h0), std::fabs(v1 - v0)));
  if (n <= 0) return 0;
  int on = 0;
  for (int i = 0; i <= n; ++i) {
    const int h = int(std::lround(h0 + (h1 - h0) * i / n)), p = int(std::lround(v0 + (v1 - v0) * i / n));
    bool hit = false;
    for (int d = -1; d <= 1; ++d) {
      const uint32_t c = At(img, vertical ? h + d : h, vertical ? p : p + d);
      hit = hit || std::find(colours.begin(), colours.end(), c) != colours.end();
    }
    on += hit;
  }
  return double(on) / (n + 1);
}

class DemoPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-demopng");
    ASSERT_FALSE(fresh.root.empty());
    root_ = new std::string(fresh.root);
    const std::string shipped = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
    ASSERT_TRUE(fs::exists(shipped)) << "the build makes the sample part";
    // A copy: the runs never open the shipped part itself.
    fs::copy_file(shipped, *root_ + "demo.ekvx", fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (root_) fs::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }
  static programrun::PrivateHome Where() { return programrun::PrivateHomeAt(*root_); }
  static ProgramRun Run(const std::vector<std::string>& args) {
    ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, args, Where(), {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    return run;
  }
  // The picture of a part at 800 x 600, with any extra options in front of the part.
  static DecodedPNG Picture(const std::string& part, const std::string& name, std::vector<std::string> extra = {}) {
    const std::string out = *root_ + name + ".png";
    std::vector<std::string> args{"-png", out, "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(part);
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return kvimage::ReadTestPNG(out);
  }
  // Plays the lines headless on the demo part's copy; their SAVE_AS lines keep what they show.
  static void PlayAndSave(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream script(*root_ + name + ".txt");
    script << "OPEN_FILE \"" << *root_ << "demo.ekvx\"\n";
    for (const std::string& l : lines) script << l << "\n";
    script << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    script.close();
    const ProgramRun run = Run({"-s", *root_ + name + ".txt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // Where the picture's view puts the whole part: inside the picture, centred across it.
  static void ExpectWholePartShown(const MeasuredView& v, const std::string& what) {
    ASSERT_TRUE(v.found) << what;
    EXPECT_NEAR(v.zoomX, v.zoomY, 0.01 * v.zoomX) << what << ": the scale is the same both ways";
    EXPECT_GE(v.X(0), 0) << what;
    EXPECT_LT(v.X(kRight), kWidth) << what;
    EXPECT_GE(v.Y(kTop), 0) << what;
    EXPECT_LT(v.Y(0), kHeight) << what;
    EXPECT_NEAR((v.X(0) + v.X(kRight)) / 2, kWidth / 2.0, 1.5) << what;
    // Fitted, not merely inside: the part spans most of the picture one way or the other.
    EXPECT_TRUE(v.X(kRight) - v.X(0) > 0.75 * kWidth || v.Y(0) - v.Y(kTop) > 0.75 * kHeight)
        << what << ": " << v.X(kRight) - v.X(0) << " x " << v.Y(0) - v.Y(kTop) << " pixels";
  }
  static inline std::string* root_ = nullptr;
};

TEST_F(DemoPicture, TheShippedPartShowsItsOutlinesAndEveryToolpathOutsideThePlates) {
  const DecodedPNG plain = Picture(*root_ + "demo.ekvx", "plain");
  ASSERT_EQ(plain.width, kWidth);
  ASSERT_EQ(plain.height, kHeight);
  const uint32_t outline = OutlineColour(plain);
  ASSERT_NE(outline, 0u);
  // The part is saved in the view that shows it whole.
  const MeasuredView v = MeasureView(plain, outline);
  ExpectWholePartShown(v, "the shipped part");
  // The six holes of the bolt circle are drawn, as points.
  int holesLit = 0;
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3;
    const int h = int(std::lround(v.X(DemoPart::kBoltCircleX + DemoPart::kBoltCircleRadius * std::cos(a))));
    const int p = int(std::lround(v.Y(DemoPart::kBoltCircleY + DemoPart::kBoltCircleRadius * std::sin(a))));
    bool lit = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) lit = lit || At(plain, h + dx, p + dy) != 0;
    holesLit += lit;
  }
  EXPECT_EQ(holesLit, 6);
  // Without -showall no operation is selected in a part just opened: no toolpath is drawn.
  int toolpathPixels = 0;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) toolpathPixels += At(plain, x, y) == Table(43);
  EXPECT_EQ(toolpathPixels, 0);

  // With every operation's toolpath, as scripts/run.sh draws it.
  const DecodedPNG all = Picture(*root_ + "demo.ekvx", "showall", {"-showall"});
  ASSERT_EQ(all.width, kWidth);
  // The port path draws the same pixels everywhere: channel difference 0, 0.1 % of the pixels.
  EXPECT_EQ(kvimage::CompareWithGolden(all, "demo_mill_showall_800x600.png", {0, 0.001}), "");

  // The contours: the plate's cut with tool 1, the outline's with tool 2, each the tool's radius
  // outside its outline along every straight side, and nowhere on or just inside it.
  // The operations' moves, and the moves between them: where a contour starts, the link that
  // brings the tool runs at the clearance over the side and hides the feed beneath it on screen,
  // its dashes leaving gaps. On or inside an outline no move of an operation may lie.
  const uint32_t feed = Table(43), link = Table(42);
  ASSERT_NE(feed, outline);
  ASSERT_NE(link, outline);
  const auto radius = [](int32_t tool) {
    for (const DemoPart::Tool& t : DemoPart::Tools())
      if (t.number == tool) return t.diameter / 2;
    ADD_FAILURE() << "no tool " << tool;
    return 0.0;
  };
  struct Contour {
    const char* what;
    const std::vector<TPt3d>& corners;  // lower left, lower right, upper right, upper left
    double cornerRadius;
    int32_t tool;
  } contours[] = {{"plate", DemoPart::kPlateCorners, DemoPart::kPlateCornerRadius, 1},
                  {"outline", DemoPart::kOutlineCorners, DemoPart::kOutlineCornerRadius, 2}};
  for (const Contour& c : contours) {
    const double r = radius(c.tool);
    ASSERT_GT(r * v.zoomX, 4) << "the offset must show apart from the outline";
    const double x0 = c.corners[0].x, y0 = c.corners[0].y, x1 = c.corners[2].x, y1 = c.corners[2].y;
    // The straight part of each side, a little short of its corner arcs.
    const double in = c.cornerRadius + 0.05;
    for (const auto& [offset, expectOn] : std::vector<std::pair<double, bool>>{{r, true}, {0.0, false}, {-r, false}}) {
      const std::vector<uint32_t> path = expectOn ? std::vector<uint32_t>{feed, link} : std::vector<uint32_t>{feed};
      const double left = ShareOn(all, v, path, x0 - offset, y0 + in, x0 - offset, y1 - in);
      const double right = ShareOn(all, v, path, x1 + offset, y0 + in, x1 + offset, y1 - in);
      const double bottom = ShareOn(all, v, path, x0 + in, y0 - offset, x1 - in, y0 - offset);
      const double top = ShareOn(all, v, path, x0 + in, y1 + offset, x1 - in, y1 + offset);
      for (const auto& [side, share] :
           std::vector<std::pair<const char*, double>>{{"left", left}, {"right", right}, {"bottom", bottom}, {"top", top}}) {
        if (expectOn) {
          EXPECT_GE(share, 0.85) << c.what << " " << side << " at " << offset << " in outside";
        } else {
          EXPECT_LE(share, 0.02) << c.what << " " << side << " at " << offset << " in outside";
        }
      }
    }
  }
}

// One script run for the view tests: the open part is saved under a new name after each group
// of commands, so each copy keeps the view of that moment.
class DemoViews : public DemoPicture {
 protected:
  static void SetUpTestSuite() {
    DemoPicture::SetUpTestSuite();
    const auto saved = [](const char* name) { return "SAVE_AS \"" + *root_ + name + ".ekvx\""; };
    PlayAndSave("views", {"@CMD ZOOM_OUT", "@CMD ZOOM_IN", "@CMD ZOOM_IN", saved("in"), "@CMD FRONT_VIEW",
                          saved("front"), "@CMD ISO_VIEW", "@CMD ZOOM_OUT", "@CMD HOME_VIEW", saved("home"),
                          "@CMD ZOOM_OUT", "@CMD ZOOM_OUT", "@CMD UN_ZOOM", "@CMD REDRAW_ALL", saved("fit")});
    const DecodedPNG base = Picture(*root_ + "demo.ekvx", "base");
    outline_ = OutlineColour(base);
    before_ = MeasureView(base, outline_);
  }
  static inline uint32_t outline_ = 0;
  static inline MeasuredView before_;
};

TEST_F(DemoViews, ZoomStepsAndTheFrontViewChangeTheSavedView) {
  ASSERT_TRUE(before_.found);
  // A zoom step is 0.9 out and 1 / 0.9 in: two steps in after one out end at 1 / 0.9.
  const MeasuredView in = MeasureView(Picture(*root_ + "in.ekvx", "in"), outline_);
  ASSERT_TRUE(in.found);
  EXPECT_NEAR(in.zoomX / before_.zoomX, 1 / 0.9, 0.01);
  EXPECT_NEAR(in.zoomY / before_.zoomY, 1 / 0.9, 0.01);
  // From the front the flat part is one band of rows, a few pixels high.
  const DecodedPNG front = Picture(*root_ + "front.ekvx", "front");
  int firstRow = kHeight, lastRow = -1;
  for (int y = 0; y < front.height; ++y)
    for (int x = 0; x < front.width; ++x)
      if (At(front, x, y) == outline_) {
        firstRow = std::min(firstRow, y);
        lastRow = std::max(lastRow, y);
      }
  ASSERT_GE(lastRow, 0) << "the part is on screen from the front";
  EXPECT_LE(lastRow - firstRow, 6);
}

TEST_F(DemoViews, HomeAndTheUnZoomShowTheWholePartFromTheTop) {
  ASSERT_TRUE(before_.found);
  // Both as the shipped part opens, whatever view and zoom came before.
  for (const char* name : {"home", "fit"}) {
    const MeasuredView v = MeasureView(Picture(*root_ + name + ".ekvx", name), outline_);
    ExpectWholePartShown(v, name);
    EXPECT_NEAR(v.zoomX, before_.zoomX, 0.01 * before_.zoomX) << name;
    EXPECT_NEAR(v.X(0), before_.X(0), 1.5) << name;
    EXPECT_NEAR(v.Y(0), before_.Y(0), 1.5) << name;
  }
}

}  // namespace
