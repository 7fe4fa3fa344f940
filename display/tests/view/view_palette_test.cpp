// The view palette: its hit cells, the button chosen by a point of the ring, the orientation
// box it draws, and the drags on its handles, driven by a scripted mouse.
#include "display/view/view_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "platform/events.h"

namespace {

using geowin::GeoWindowTest;

// The palette window, 100 x 100, at global (300, 40).
class ViewPaletteTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    ResetRotationCentre();
    CurrentViewHistory().Fill(CurrentView());
    Rect b{40, 300, 140, 400};
    palette_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(palette_, nullptr);
    ZMKXSetWindowNumber(palette_, kViewPaletteWindowNumber);
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    ClearAsyncKeys();
    if (palette_) DisposeWindow(palette_);
    SetViewAnimationOff(false);
    SetViewHistorySuppressed(false);
    ResetRotationCentre();
    GeoWindowTest::TearDown();
  }
  static void MouseAt(Point local, bool down) { SetMouseState(Point{int16_t(local.v + 40), int16_t(local.h + 300)}, down); }
  WindowPtr palette_ = nullptr;
};

TEST_F(ViewPaletteTest, HitCellsAndTheirRectangles) {
  struct Case {
    Point at;  // (v, h)
    int32_t part;
  } cases[] = {
      {{26, 49}, 1}, {{49, 26}, 2}, {{49, 72}, 3}, {{72, 49}, 4}, {{50, 50}, 5},
      {{60, 90}, 6}, {{90, 60}, 7}, {{30, 10}, 8}, {{10, 30}, 9}, {{90, 30}, 10},
      {{60, 10}, 11}, {{10, 60}, 12}, {{30, 90}, 13},
      // The ring's corners and the gaps between ball and centre cell are no cell.
      {{5, 5}, 0}, {{95, 95}, 0}, {{30, 30}, 0}, {{100, 50}, 0},
  };
  for (const Case& k : cases) {
    MouseAt(k.at, false);
    EXPECT_EQ(HitTestViewPalette(), k.part) << k.at.v << "," << k.at.h;
    if (k.part) EXPECT_TRUE(IsMouseInViewPaletteRect(k.part));
  }
  for (int32_t part : {0, 14, -1, 100}) {
    const Rect r = GetViewPaletteRect(part);
    EXPECT_EQ(r.top, -32767);
    EXPECT_EQ(r.left, -32767);
    EXPECT_EQ(r.bottom, -32767);
    EXPECT_EQ(r.right, -32767);
  }
  // Without the palette window nothing is hit.
  DisposeWindow(palette_);
  palette_ = nullptr;
  MouseAt(Point{50, 50}, false);
  EXPECT_EQ(HitTestViewPalette(), 0);
}

TEST_F(ViewPaletteTest, ThePointsOctantChoosesTheButton) {
  struct Case {
    Point at;  // (v, h)
    int32_t button;
  } cases[] = {
      {{10, 60}, 0},  // x 10, y -40
      {{45, 90}, 1},  // x 40, y -5
      {{20, 80}, 0},  // on the diagonal: top
      {{60, 90}, 2}, {{90, 60}, 3}, {{60, 60}, 3},
      {{90, 40}, 4}, {{60, 10}, 5}, {{60, 40}, 5},
      {{40, 10}, 6}, {{10, 40}, 7}, {{40, 40}, 7},
  };
  for (const Case& k : cases) EXPECT_EQ(ViewButtonAtPoint(k.at), k.button) << k.at.v << "," << k.at.h;
  // Each chosen point lies in its button's rectangle.
  for (const Case& k : cases) {
    const Rect r = ViewButtonRect(k.button);
    if (k.at.v == 60 && k.at.h == 60) continue;  // inside the ball
    if (k.at.v == 60 && k.at.h == 40) continue;
    if (k.at.v == 40 && k.at.h == 40) continue;
    EXPECT_TRUE(PtInRect(k.at, &r)) << k.button;
  }
}

TEST_F(ViewPaletteTest, TheIndicatorOutlinesTheFacesTowardTheViewer) {
  // From above the box is its top face, (34, 40)-(66, 60), with the mark: a bar along v 45 from
  // h 44 to 56 and a stem along h 50 from v 45 to 55. The side faces are edge-on.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  trMatrix top;
  BuildStandardViewOrient(2, &top);
  DrawViewIndicator(&top);
  const uint32_t lit = 0xFFFFFF;
  for (int h = 36; h <= 64; h += 4) {
    EXPECT_EQ(Px(offscreen_, h, 40), lit) << h;
    EXPECT_EQ(Px(offscreen_, h, 60), lit) << h;
  }
  for (int v = 42; v <= 58; v += 4) {
    EXPECT_EQ(Px(offscreen_, 34, v), lit) << v;
    EXPECT_EQ(Px(offscreen_, 66, v), lit) << v;
  }
  EXPECT_EQ(Px(offscreen_, 46, 45), lit);
  EXPECT_EQ(Px(offscreen_, 50, 53), lit);
  EXPECT_EQ(Px(offscreen_, 40, 55), 0u);
  EXPECT_EQ(Px(offscreen_, 60, 50), 0u);
  EXPECT_EQ(Px(offscreen_, 30, 50), 0u);
  // From below (flipped about the screen's vertical) the bottom face shows: no mark.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  RGBForeColor(&white);
  FlipViewOrient(&top, false);
  DrawViewIndicator(&top);
  EXPECT_EQ(Px(offscreen_, 50, 40), lit);
  EXPECT_EQ(Px(offscreen_, 50, 53), 0u);
  EXPECT_EQ(Px(offscreen_, 46, 45), 0u);
  // From the front the front face (32 x 12) and the top face edge-on above it.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  RGBForeColor(&white);
  trMatrix front;
  BuildStandardViewOrient(3, &front);
  DrawViewIndicator(&front);
  EXPECT_EQ(Px(offscreen_, 50, 44), lit);  // top edge, v = 50.5 - 6
  EXPECT_EQ(Px(offscreen_, 50, 56), lit);
  EXPECT_EQ(Px(offscreen_, 50, 40), 0u);
}

// A scripted press on the palette: the mouse stands on each point (palette-local) for two reads,
// then the button comes up; the right button is held throughout when asked.
std::vector<Point> gPath;
int gPolls = 0;
bool gRight = false;
trMatrix gStart;
bool gChangedDuring = false;  // the current view turned while the button was still down
void Pump(bool) {
  const int idx = gPolls / 2;
  ++gPolls;
  const int n = int(gPath.size());
  if (idx < n && !EqualMatrix(CurrentView().orientation, gStart)) gChangedDuring = true;
  const Point p = gPath[size_t(std::min(idx, n - 1))];
  SetMouseState(Point{int16_t(p.v + 40), int16_t(p.h + 300)}, idx < n);
  SetAsyncKeyDown(VK_RBUTTON, gRight && idx < n);
}

TEST_F(ViewPaletteTest, AHandleDragTiltsOrSpinsByItsFirstMoveForTheWholeDrag) {
  // Oracle: a tilt turns about the screen's X axis only (the view's X row stays), a spin about
  // its Z axis only (the view's Z row stays).
  struct Case {
    const char* what;
    std::vector<Point> path;  // (v, h), from the handle
    bool right;
    int keptRow;  // the row of the orientation the turn keeps
  } cases[] = {
      {"handle 1 straight down, then sideways", {{26, 49}, {36, 49}, {46, 70}, {56, 80}}, false, 0},
      {"handle 1 sideways first", {{26, 49}, {26, 60}, {40, 60}}, false, 2},
      {"handle 2 across, then down", {{49, 26}, {49, 40}, {70, 40}}, true, 1},
  };
  for (const Case& k : cases) {
    ShowStandardView(1, false);
    const ViewRecord before = CurrentView();
    const int history = CurrentViewHistory().Index();
    gPath = k.path;
    gPolls = 0;
    gRight = k.right;
    gStart = before.orientation;
    gChangedDuring = false;
    SetMouseState(Point{int16_t(k.path[0].v + 40), int16_t(k.path[0].h + 300)}, true);
    SetEventSourcePump(Pump);
    ViewPaletteClick(Point{int16_t(k.path[0].v + 40), int16_t(k.path[0].h + 300)}, false);
    SetEventSourcePump(nullptr);
    SetAsyncKeyDown(VK_RBUTTON, false);
    const trMatrix& o = CurrentView().orientation;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(o.m[k.keptRow][c], before.orientation.m[k.keptRow][c], 1e-9) << k.what;
    bool turned = false;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) turned = turned || std::fabs(o.m[r][c] - before.orientation.m[r][c]) > 1e-3;
    EXPECT_TRUE(turned) << k.what;
    // With the right button the geometry window follows each step; without, only the release.
    EXPECT_EQ(gChangedDuring, k.right) << k.what;
    EXPECT_EQ(CurrentView().kind, 0) << k.what;
    EXPECT_EQ(CurrentViewHistory().Index(), (history + 1) % ViewHistory::kSize) << k.what;
    EXPECT_FALSE(IsViewHistorySuppressed());
  }
  // The handle drag's tilt of a 44-pixel pad drag: a drag of 100 pixels turns as far.
  ShowStandardView(1, false);
  trMatrix a = CurrentView().orientation, b = a;
  PadTiltX(Point{26, 49}, Point{126, 49}, &a);
  PadTiltX(Point{26, 49}, Point{70, 49}, &b);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-12);
  // A click elsewhere on the palette leaves the view.
  const ViewRecord kept = CurrentView();
  gPath = {{5, 5}, {20, 20}};
  gPolls = 0;
  SetMouseState(Point{45, 305}, true);
  SetEventSourcePump(Pump);
  ViewPaletteClick(Point{45, 305}, false);
  SetEventSourcePump(nullptr);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, kept.orientation));
}

// ---- The palette's pictures, from the program's own resources -------------------------------

}  // namespace

#include <filesystem>
#include <unistd.h>

#include "platform/cursors.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "services/res_compiler.h"

namespace {

// The palette with the pictures of resources/images compiled and open.
class ViewPalettePicturesTest : public ViewPaletteTest {
 protected:
  // Compiled once for the suite.
  static void SetUpTestSuite() {
    file_ = new std::string(
        (std::filesystem::temp_directory_path() / ("kv_palette_" + std::to_string(::getpid()) + ".rsc")).string());
    ASSERT_EQ(RezCompileFolder(KV_RESOURCES_SOURCE "/images/", file_->c_str(), false), noErr);
    // The cursors are in the program's own file.
    main_ = new std::string(*file_ + ".main");
    ASSERT_EQ(RezCompileFolder(KV_RESOURCES_SOURCE "/kvmain/", main_->c_str(), false), noErr);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove(*file_, ec);
    std::filesystem::remove(*main_, ec);
    delete file_;
    delete main_;
    file_ = main_ = nullptr;
  }
  void SetUp() override {
    ViewPaletteTest::SetUp();
    mainRef_ = openresfile(main_->c_str());
    ASSERT_GT(mainRef_, 0);
    ref_ = openresfile(file_->c_str());
    ASSERT_GT(ref_, 0);
    MakeViewPaletteRegions();
  }
  void TearDown() override {
    DisposeViewPaletteRegions();
    if (ref_ > 0) CloseResFile(ref_);
    if (mainRef_ > 0) CloseResFile(mainRef_);
    InitCursor();
    ViewPaletteTest::TearDown();
  }
  // A press at the first point, the mouse on each point for two reads, the release at the last.
  void Click(const std::vector<Point>& path, bool flip = false) {
    gPath = path;
    gPolls = 0;
    gRight = false;
    gStart = CurrentView().orientation;
    const Point g{int16_t(path[0].v + 40), int16_t(path[0].h + 300)};
    SetMouseState(g, true);
    SetEventSourcePump(Pump);
    ViewPaletteClick(g, flip);
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
  }
  static std::string* file_;
  static std::string* main_;
  int16_t ref_ = -1;
  int16_t mainRef_ = -1;
};
std::string* ViewPalettePicturesTest::file_ = nullptr;
std::string* ViewPalettePicturesTest::main_ = nullptr;

bool CursorIs(int16_t id) {
  Cursor now;
  ZMKXGetCurrentCursor(&now);
  const Cursor* want = GetArrowCursor();
  if (id > 0) {
    CursHandle c = GetCursor(id);
    if (c == nullptr || *c == nullptr) return false;
    want = *c;
  }
  return std::memcmp(&now, want, sizeof now) == 0;
}

TEST_F(ViewPalettePicturesTest, TheMasksGiveEachButtonItsOctantOfTheRingAndTheBallItsDisc) {
  // The design: the ring between radius 24.5 and 49.5 about the pixel centres, cut into the
  // octants of the click rule, and the ball of radius 23 in its 46-pixel square.
  int mismatches = 0;
  for (int16_t v = 0; v < 100; ++v)
    for (int16_t h = 0; h < 100; ++h) {
      const Point p{v, h};
      const double r = std::hypot(h + 0.5 - 50, v + 0.5 - 50);
      const bool ring = r >= 24.5 && r <= 49.5;
      for (int32_t b = 0; b < 8; ++b) {
        const Rect place = ViewButtonRect(b);
        const bool want = ring && ViewButtonAtPoint(p) == b && PtInRect(p, &place);
        mismatches += IsInViewButtonRegion(b, p) != want;
      }
      const double rb = std::hypot(h - 27 + 0.5 - 23, v - 27 + 0.5 - 23);
      mismatches += IsInViewButtonRegion(8, p) != (rb <= 22.5 && h >= 27 && v >= 27);
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(IsInViewButtonRegion(0, Point{10, 60}));
  EXPECT_TRUE(IsInViewButtonRegion(1, Point{45, 90}));
}

TEST_F(ViewPalettePicturesTest, AButtonReleasedInsideRunsItsViewCommand) {
  struct Case {
    const char* what;
    std::vector<Point> path;  // (v, h)
    int32_t kind;              // the view kind afterwards; 1 (isometric) when nothing ran
  } cases[] = {
      {"top view at (60, 10)", {{10, 60}, {12, 61}}, 2},
      {"front view at (90, 45)", {{45, 90}, {44, 91}}, 3},
      {"side view", {{70, 90}}, 4},
      {"out of the button and back in", {{10, 60}, {90, 90}, {11, 62}}, 2},
      {"released outside", {{10, 60}, {90, 90}}, 1},
      {"between ring and ball", {{50, 26}}, 1},
  };
  for (const Case& k : cases) {
    ShowStandardView(1, false);
    Click(k.path);
    EXPECT_EQ(CurrentView().kind, k.kind) << k.what;
  }
  // Without its pictures a button has no region: nothing happens, nothing breaks.
  CloseResFile(ref_);
  ref_ = -1;
  MakeViewPaletteRegions();
  ShowStandardView(1, false);
  Click({{10, 60}});
  EXPECT_EQ(CurrentView().kind, 1);
  EXPECT_FALSE(IsInViewButtonRegion(8, Point{50, 50}));
}

TEST_F(ViewPalettePicturesTest, TheBallTurnsTheViewAsATrackballOfRadius23) {
  GetDefaultViewRecord(&CurrentView());
  ComputeRotationCentre(1);
  const trMatrix before = CurrentView().orientation;
  // Along the ball's horizontal line: asin(dx / 23) about the screen's Y axis.
  Click({{50, 50}, {50, 55}, {50, 60}});
  const double a = std::asin(10.0 / 23);
  const double ry[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double want = ry[i][0] * before.m[0][j] + ry[i][1] * before.m[1][j] + ry[i][2] * before.m[2][j];
      EXPECT_NEAR(CurrentView().orientation.m[i][j], want, 1e-9) << i << j;
    }
}

// The palette's picture in its window: the pictures' own pixels through the palette's mask, and
// the indicator following the view.
TEST_F(ViewPalettePicturesTest, TheWindowShowsThePicturesAndTheIndicatorFollowsTheView) {
  const auto png = [](const char* name, int x, int y) {
    DecodedPNG img;
    EXPECT_TRUE(ReadPNGFile((std::string(KV_RESOURCES_SOURCE "/images/palette/") + name).c_str(), &img));
    const size_t i = 3 * (size_t(y) * size_t(img.width) + size_t(x));
    return img.rgb.size() > i + 2 ? (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2]
                                  : 0xDEADu;
  };
  GrafPtr port = GetWindowPort(palette_);
  const uint32_t corner = Px(port, 1, 1);
  InitViewPaletteImages(true);
  GetDefaultViewRecord(&CurrentView());  // the top view
  DrawViewIndicatorIn(kViewPaletteWindowNumber);
  // Button 0's face at (55, 8), the ball at (50, 31), handle 1's light line at (49, 26).
  EXPECT_EQ(Px(port, 55, 8), png("b0.png", 55 - 49, 8 - 0));
  EXPECT_EQ(Px(port, 50, 31), png("ball.png", 50 - 27, 31 - 27));
  EXPECT_EQ(Px(port, 49, 26), png("handle5027.png", 49 - 46, 26 - 24));
  // The side button shows the machine's own picture (no style flag): 5150.
  EXPECT_EQ(Px(port, 92, 60), png("side_plain.png", 92 - 67, 60 - 49));
  // Outside the palette's disc the window keeps what it had.
  EXPECT_EQ(Px(port, 1, 1), corner);
  // From above, the box's top face: its top edge on row 40.
  EXPECT_EQ(Px(port, 50, 40), 0u);
  const uint32_t ballAt44 = png("ball.png", 50 - 27, 44 - 27);
  EXPECT_EQ(Px(port, 50, 44), ballAt44);
  // The front view: the top face is edge-on at row 44 and row 40 is ball again.
  ShowStandardView(3, false);
  EXPECT_EQ(Px(port, 50, 44), 0u);
  EXPECT_EQ(Px(port, 50, 40), png("ball.png", 50 - 27, 40 - 27));
  DisposeViewPaletteImages();
}

TEST_F(ViewPalettePicturesTest, TheCursorTellsWhatThePointerIsOver) {
  struct Case {
    const char* what;
    Point local;  // (v, h)
    int16_t cursor;  // 0: the arrow
  } cases[] = {
      {"a button", {10, 60}, 1001}, {"another button", {60, 90}, 1001}, {"the ball", {50, 50}, 1002},
      {"a drag handle", {26, 49}, 0}, {"between ring and ball", {50, 26}, 0}, {"outside the disc", {2, 2}, 0},
  };
  for (const Case& k : cases) {
    InitCursor();
    SetViewPaletteCursor(Point{int16_t(k.local.v + 40), int16_t(k.local.h + 300)});
    EXPECT_TRUE(CursorIs(k.cursor)) << k.what;
  }
  // Every cursor of the palette is a resource of the program's own file.
  for (int16_t id : {1000, 1001, 1002, 1003}) EXPECT_NE(GetCursor(id), nullptr) << id;
  // The frame of a framed palette window.
  DisposeWindow(palette_);
  Rect b{60, 300, 160, 400};
  palette_ = NewCWindow(nullptr, &b, reinterpret_cast<ConstStr255Param>("\x01v"), true, documentProc,
                        kFirstWindowOfClass(), true, 0);
  ZMKXSetWindowNumber(palette_, kViewPaletteWindowNumber);
  InitCursor();
  SetViewPaletteCursor(Point{55, 350});  // the title bar above the content
  EXPECT_TRUE(CursorIs(1000));
  // A zoom drag in the geometry window shows cursor 1002 once the mouse moves.
  InitCursor();
  gPath = {{75, 100}, {65, 100}, {55, 100}};
  gPolls = 0;
  gRight = false;
  gStart = CurrentView().orientation;
  // The pump's points are palette-local; the geometry window's origin is (20, 0) globally.
  for (Point& p : gPath) p = Point{int16_t(p.v + 20 - 40), int16_t(p.h - 300)};
  SetMouseState(Point{95, 100}, true);
  SetEventSourcePump(Pump);
  EXPECT_TRUE(ZoomDrag(Point{75, 100}));
  SetEventSourcePump(nullptr);
  SetMouseState(Point{0, 0}, false);
  EXPECT_TRUE(CursorIs(1002));
}

}  // namespace
