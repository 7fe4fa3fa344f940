#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include <unistd.h>

#include "display/tests/support/geo_window_fixture.h"
#include "display/geowindow/geo_markers.h"
#include "display/view/view_control.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"
#include "toolkit/table/window_table.h"

namespace {

using geowin::GeoWindowTest;

// Screen position of a world point in a view, written out from the definition of a view:
// screen = (zoom q.x + pan x, -zoom q.y + pan y) with q = orientation x p.
TPt3d Project(const ViewRecord& v, const TPt3d& p) {
  const auto& m = v.orientation.m;
  const double qx = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z;
  const double qy = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z;
  const double qz = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z;
  return {v.zoom * qx + v.panX, -v.zoom * qy + v.panY, qz};
}

TPt3d Apply(const trMatrix& m, const TPt3d& p) {
  ViewRecord v;
  v.orientation = m;
  v.zoom = 1;
  v.panX = v.panY = 0;
  const TPt3d s = Project(v, p);
  return {s.x, -s.y, s.z};  // view coordinates, y up
}

void ExpectNear(const TPt3d& a, const TPt3d& b, double tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

uint32_t gClock = 0;
std::vector<ViewRecord> gFrames;
uint32_t StepClock() {
  const uint32_t now = gClock;
  gClock += 100;
  return now;
}
void Record(const ViewRecord& v) { gFrames.push_back(v); }

class ViewControlTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    SetViewScreenRes(96, 96);
    ResetRotationCentre();
    CurrentViewHistory().Fill(CurrentView());
    gFrames.clear();
    gClock = 0;
  }
  void TearDown() override {
    SetViewAnimationOff(false);
    SetViewAnimationClock(nullptr);
    SetViewFrameObserver(nullptr);
    SetViewHistorySuppressed(false);
    ResetRotationCentre();
    GeoWindowTest::TearDown();
  }
};

TEST(ViewHistory, ThirtyOnePushesAndThirtyPopsComeBackToTheSameRecord) {
  ViewHistory h;
  ViewRecord v;
  for (int i = 0; i < 31; ++i) {
    v.zoom = 100 + i;
    h.Push(v);
  }
  EXPECT_DOUBLE_EQ(h.Peek().zoom, 130);
  // Each step back answers the push before; the 30th lands where the ring started again.
  ViewRecord last;
  for (int i = 0; i < 30; ++i) {
    last = h.StepBack();
    if (i < 29) EXPECT_DOUBLE_EQ(last.zoom, 129 - i) << i;
  }
  EXPECT_DOUBLE_EQ(last.zoom, 130);
  EXPECT_DOUBLE_EQ(h.Peek().zoom, 130);
  h.Fill(ViewRecord{});
  EXPECT_DOUBLE_EQ(h.StepBack().zoom, ViewRecord{}.zoom);
}

TEST_F(ViewControlTest, CheckViewSaneRefusesWhatCannotBeInvertedWithABeepAndTheHistoryView) {
  ViewRecord good = CurrentView();
  good.zoom = 12;
  CurrentViewHistory().Push(good);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double zoom, panX, panY;
    bool sane;
  } cases[] = {
      {"ordinary", 5, 100, -100, true},
      {"tiny zoom", 1e-300, 0, 0, true},
      {"pan just below the limit", 5, -9.9e12, 9.9e12, true},
      {"zoom 0", 0, 0, 0, false},
      {"negative zoom", -2, 0, 0, false},
      {"zoom 1e13", 1e13, 0, 0, false},
      {"zoom NaN", std::nan(""), 0, 0, false},
      {"pan x -1e20", 5, -1e20, 0, false},
      {"pan y infinite", 5, 0, inf, false},
      {"pan y -inf", 5, 0, -inf, false},
  };
  for (const Case& k : cases) {
    CurrentView().zoom = k.zoom;
    CurrentView().panX = k.panX;
    CurrentView().panY = k.panY;
    const int32_t beeps = GetSysBeepCount();
    EXPECT_EQ(CheckViewSane(), k.sane) << k.what;
    EXPECT_EQ(GetSysBeepCount() - beeps, k.sane ? 0 : 1) << k.what;
    if (!k.sane) EXPECT_DOUBLE_EQ(CurrentView().zoom, 12) << k.what;
  }
}

TEST_F(ViewControlTest, StandardViewsLookAlongTheBaseAxesAndTheIsometricIsTurnedFromFront) {
  const double c45 = std::sqrt(0.5), a = 35.25 * M_PI / 180;
  // Front seen from -Y: view (x, z, -y); then -45 degrees about view Y and 35.25 about view X.
  const auto iso = [&](const TPt3d& p) {
    const TPt3d f{p.x, p.z, -p.y};
    const TPt3d r{f.x * c45 - f.z * c45, f.y, f.x * c45 + f.z * c45};
    return TPt3d{r.x, r.y * std::cos(a) - r.z * std::sin(a), r.y * std::sin(a) + r.z * std::cos(a)};
  };
  const TPt3d pts[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -3, 5}};
  struct Case {
    int32_t kind;
    TPt3d (*expect)(const TPt3d&);
  };
  const Case cases[] = {
      {2, [](const TPt3d& p) { return p; }},
      {3, [](const TPt3d& p) { return TPt3d{p.x, p.z, -p.y}; }},
      {4, [](const TPt3d& p) { return TPt3d{p.y, p.z, p.x}; }},
      {7, [](const TPt3d& p) { return p; }},  // an unknown kind is the top view
  };
  for (const Case& k : cases) {
    trMatrix m;
    BuildStandardViewOrient(k.kind, &m);
    for (const TPt3d& p : pts) ExpectNear(Apply(m, p), k.expect(p), 1e-12, "standard view");
  }
  trMatrix m;
  BuildStandardViewOrient(1, &m);
  for (const TPt3d& p : pts) ExpectNear(Apply(m, p), iso(p), 1e-12, "isometric");
  // 35.25, not the exact 35.26..: the cube diagonal toward the viewer sits a hair above centre.
  const double s3 = 1 / std::sqrt(3.0);
  const TPt3d diag = Apply(m, {s3, -s3, s3});
  EXPECT_NEAR(diag.y, std::sin(std::atan(std::sqrt(0.5)) - a), 1e-12);
  EXPECT_GT(diag.y, 1e-5);
}

TEST_F(ViewControlTest, FlippedViewsTurnAboutTheScreenVerticalOrTheModelSide) {
  trMatrix m;
  BuildStandardViewOrient(2, &m);
  FlipViewOrient(&m, false);
  // Seen from below: +X to the left, +Y still up.
  ExpectNear(Apply(m, {1, 0, 0}), {-1, 0, 0}, 1e-12, "x");
  ExpectNear(Apply(m, {0, 1, 0}), {0, 1, 0}, 1e-12, "y");
  trMatrix iso, flipped;
  BuildStandardViewOrient(1, &iso);
  flipped = iso;
  FlipViewOrient(&flipped, true);
  // Half turns about X then Z of the input side: the part's X and Y reverse, Z stays.
  ExpectNear(Apply(flipped, {1, 0, 0}), Apply(iso, {-1, 0, 0}), 1e-12, "iso x");
  ExpectNear(Apply(flipped, {0, 0, 1}), Apply(iso, {0, 0, -1}), 1e-12, "iso z");
}

TEST_F(ViewControlTest, ShowStandardViewKeepsTheRotationCentreOnItsScreenPointAndPushes) {
  ShowStandardView(3, false);
  EXPECT_EQ(CurrentView().kind, 3);
  ASSERT_TRUE(IsRotationCentreValid());
  const TPt3d w = GetRotationCentreWorld();
  const TPt3d s = GetRotationCentreScreen();
  // Mode 1: the centre of the drawing area (the port less 50 each side and 36 below).
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 57);
  for (int32_t kind : {1, 4, 2}) {
    ShowStandardView(kind, kind == 4);
    const TPt3d p = Project(CurrentView(), w);
    EXPECT_NEAR(p.x, s.x, 1e-9) << kind;
    EXPECT_NEAR(p.y, s.y, 1e-9) << kind;
    EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().orientation.m[0][0], CurrentView().orientation.m[0][0]);
  }
  // The previous view walks the history back: side (flipped), then isometric.
  const ViewRecord top = CurrentView();
  PreviousView();
  EXPECT_EQ(CurrentView().kind, 4);
  PreviousView();
  EXPECT_EQ(CurrentView().kind, 1);
  EXPECT_FALSE(EqualMatrix(CurrentView().orientation, top.orientation));
}

TEST_F(ViewControlTest, SetViewFromMatrixTakesUniformScaleAsZoomAndRefusesTheRest) {
  ShowStandardView(1, false);
  const ViewRecord iso = CurrentView();
  trMatrix turn;
  RotationMatrix(turn, TPt3d{0, 0, 1}, 1, 0);  // a quarter turn about Z
  struct Bad {
    const char* what;
    trMatrix m;
  };
  std::vector<Bad> bad;
  bad.push_back({"zero first row", trMatrix{}});
  bad.back().m.m[0][0] = 0;
  bad.push_back({"non-uniform", trMatrix{}});
  bad.back().m.m[0][0] = bad.back().m.m[1][1] = 2;  // depth scale 1
  bad.push_back({"shear", trMatrix{}});
  bad.back().m.m[0][1] = 0.5;
  EXPECT_EQ(SetViewFromMatrix(nullptr), -1);
  for (Bad& b : bad) {
    ClassifyMatrix(b.m);
    EXPECT_EQ(SetViewFromMatrix(&b.m), -1) << b.what;
    EXPECT_TRUE(EqualMatrix(CurrentView().orientation, iso.orientation)) << b.what;
    EXPECT_DOUBLE_EQ(CurrentView().zoom, iso.zoom) << b.what;
  }
  // A rotation scaled by 2: zoom 2 and the rotation itself.
  trMatrix scaled = turn;
  for (auto& row : scaled.m)
    for (int c = 0; c < 3; ++c) row[c] *= 2;
  ClassifyMatrix(scaled);
  ASSERT_EQ(SetViewFromMatrix(&scaled), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 2);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, turn));
  EXPECT_EQ(CurrentView().kind, 0);
  // Only scale and translation: the orientation stays, zoom and pan are the matrix's.
  trMatrix st;
  for (int r = 0; r < 3; ++r) st.m[r][r] = 3;
  st.m[0][3] = 10;
  st.m[1][3] = 20;
  ClassifyMatrix(st);
  ASSERT_EQ(SetViewFromMatrix(&st), 0);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, turn));
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 3);
  EXPECT_NEAR(CurrentView().panX, 10, 1e-9);
  EXPECT_NEAR(CurrentView().panY, 20, 1e-9);
}

TEST_F(ViewControlTest, SetViewOrientationDropsTheTranslationAndPansFromTheCentre) {
  ComputeRotationCentre(1);
  const TPt3d w = GetRotationCentreWorld();
  const TPt3d s = GetRotationCentreScreen();
  trMatrix m;
  RotationMatrix(m, TPt3d{1, 1, 0}, std::sin(0.7), std::cos(0.7));
  trMatrix moved = m;
  moved.m[0][3] = 500;
  moved.m[1][3] = -70;
  moved.m[2][3] = 3;
  ClassifyMatrix(moved);
  SetViewOrientation(&moved, false, false);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, m));
  EXPECT_EQ(CurrentView().orientation.m[0][3], 0);
  EXPECT_EQ(CurrentView().orientation.cls & kMatTranslate, 0);
  const TPt3d p = Project(CurrentView(), w);
  EXPECT_NEAR(p.x, s.x, 1e-9);
  EXPECT_NEAR(p.y, s.y, 1e-9);
}

TEST_F(ViewControlTest, FitPutsTheBoxCentreMidAreaWithinTheMargin) {
  ShowStandardView(1, false);
  CBox3d box{{6, 4, 2}, {-4, 0, -1}};
  ZoomToFit(&box);
  const ViewRecord& v = CurrentView();
  // The area is (50, 0)-(150, 114); its free size less 0.35 inch (33.6 pixels) each way.
  CBox3d s;
  for (double x : {box.min.x, box.max.x})
    for (double y : {box.min.y, box.max.y})
      for (double z : {box.min.z, box.max.z}) {
        const TPt3d p = Project(v, {x, y, z});
        s.min.x = std::min(s.min.x, p.x);
        s.max.x = std::max(s.max.x, p.x);
        s.min.y = std::min(s.min.y, p.y);
        s.max.y = std::max(s.max.y, p.y);
      }
  const double w = s.max.x - s.min.x, h = s.max.y - s.min.y;
  EXPECT_NEAR(std::max(w / (100 - 33.6), h / (114 - 33.6)), 1.0, 1e-12);
  EXPECT_LE(w, 100 - 33.6 + 1e-9);
  EXPECT_LE(h, 114 - 33.6 + 1e-9);
  const TPt3d c = Project(v, {1, 2, 0.5});
  EXPECT_NEAR(c.x, 100, 1e-9);
  EXPECT_NEAR(c.y, 57, 1e-9);
  EXPECT_TRUE(IsRotationCentreValid());
  EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().zoom, v.zoom);

  // A box without screen extent fits at zoom 1.
  CBox3d point{{3, 3, 3}, {3, 3, 3}};
  ZoomToFit(&point);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 1.0);
}

// A palette over the drawing takes its width or height off one side of the free area; one that
// is hidden, clear of the drawing, or too thin for the percent asked leaves the area alone.
TEST_F(ViewControlTest, APaletteOverTheDrawingTakesItsSizeOffOneSideOfTheArea) {
  // The geometry window is (20, 0)-(20 + kHeight, kWidth) on the screen.
  struct Case {
    const char* name;
    Rect palette;  // global
    bool visible;
    int16_t side;
    int32_t percent;
    bool taken;
    Rect after;  // the area (0, 0)-(100, 200) afterwards
  } const cases[] = {
      {"a strip across the top", {20, 0, 46, 200}, true, 0, 0, true, {26, 0, 100, 200}},
      {"the same at the bottom", {20, 0, 46, 200}, true, 1, 0, true, {0, 0, 74, 200}},
      {"a column at the left", {30, 0, 60, 40}, true, 2, 0, true, {0, 40, 100, 200}},
      {"a column at the right", {30, 0, 60, 40}, true, 3, 0, true, {0, 0, 100, 160}},
      {"any other side", {30, 0, 60, 40}, true, 7, 0, true, {0, 0, 100, 200}},
      {"thinner than the percent", {20, 0, 46, 200}, true, 0, 30, false, {0, 0, 100, 200}},
      {"as thick as the percent", {20, 0, 46, 200}, true, 0, 26, true, {26, 0, 100, 200}},
      {"hidden", {20, 0, 46, 200}, false, 0, 0, false, {0, 0, 100, 200}},
      {"clear of the drawing", {400, 600, 420, 700}, true, 0, 0, false, {0, 0, 100, 200}},
  };
  constexpr int16_t kPalette = 121;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rect b = c.palette;
    WindowPtr w = NewCWindow(nullptr, &b, nullptr, c.visible, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    gWindowTable[kPalette].window = w;
    Rect area{0, 0, 100, 200};
    EXPECT_EQ(ExcludePaletteFromArea(kPalette, c.side, &area, c.percent), c.taken);
    EXPECT_EQ(area.top, c.after.top);
    EXPECT_EQ(area.left, c.after.left);
    EXPECT_EQ(area.bottom, c.after.bottom);
    EXPECT_EQ(area.right, c.after.right);
    gWindowTable[kPalette].window = nullptr;
    DisposeWindow(w);
  }
  Rect area{0, 0, 100, 200};
  EXPECT_FALSE(ExcludePaletteFromArea(kPalette, 0, &area, 0)) << "no window of that number";
  EXPECT_FALSE(ExcludePaletteFromArea(kPalette, 0, nullptr, 0));
}

TEST_F(ViewControlTest, FitInAnAreaNarrowerThanItsMarginIsRefused) {
  // 130 wide: 30 pixels of drawing area, less than the 33.6 of the margin.
  Rect b{20, 0, 170, 130};
  WindowPtr narrow = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(narrow, nullptr);
  SetGeoWindowPorts(narrow, offscreen_);
  const ViewRecord before = CurrentView();
  const int32_t beeps = GetSysBeepCount();
  CBox3d box{{6, 4, 0}, {-4, 0, 0}};
  ZoomToFit(&box);
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
  EXPECT_GT(CurrentView().zoom, 0);
  SetGeoWindowPorts(window_, offscreen_);
  DisposeWindow(narrow);
}

TEST_F(ViewControlTest, PanAndZoomStepsMoveTheViewAsAsked) {
  // Directions 0 to 7 with a quarter of the 100 x 114 area: 25 and 28 pixels.
  const int dx = 25, dy = 28;
  const int expect[8][2] = {{-dx, 0}, {dx, 0}, {0, -dy}, {0, dy}, {-dx, -dy}, {-dx, dy}, {dx, -dy}, {dx, dy}};
  for (int d = 0; d < 8; ++d) {
    const ViewRecord before = CurrentView();
    PanByFraction(d, 0.25);
    EXPECT_NEAR(CurrentView().panX - before.panX, expect[d][0], 1e-9) << d;
    EXPECT_NEAR(CurrentView().panY - before.panY, expect[d][1], 1e-9) << d;
    EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
  }
  const ViewRecord before = CurrentView();
  PanByFraction(8, 0.25);
  EXPECT_DOUBLE_EQ(CurrentView().panX, before.panX);

  // Zoom about the centre: the world point under it stays.
  ShowStandardView(1, false);
  ComputeRotationCentre(1);
  const TPt3d w = GetRotationCentreWorld();
  const double z0 = CurrentView().zoom;
  ZoomIn();
  EXPECT_NEAR(CurrentView().zoom, z0 / 0.9, 1e-12 * z0);
  ZoomOut();
  EXPECT_NEAR(CurrentView().zoom, z0, 1e-12 * z0);
  const TPt3d p = Project(CurrentView(), w);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 57, 1e-9);
}

TEST_F(ViewControlTest, ZoomToRectFillsTheWindowWithTheRectangle) {
  const ViewRecord before = CurrentView();
  Rect r{30, 40, 60, 100};  // 60 x 30 around (70, 45)
  ZoomToRect(&r, nullptr, true);
  const double a = std::min(200.0 / 60, 150.0 / 30);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom * a);
  // The rectangle's centre lands at the window's centre.
  const TPt3d world{(70 - before.panX) / before.zoom, -(45 - before.panY) / before.zoom, 0};
  const TPt3d p = Project(CurrentView(), world);
  EXPECT_NEAR(p.x, 100, 1.0);
  EXPECT_NEAR(p.y, 75, 1.0);
}

TEST(ViewTransitionMath, EasedParameterIsSymmetricAndCapped) {
  EXPECT_DOUBLE_EQ(EaseViewParam(0, 0.45, 0.1, 0.45), 0);
  EXPECT_NEAR(EaseViewParam(0.5, 0.45, 0.1, 0.45), 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(EaseViewParam(1, 0.45, 0.1, 0.45), 1);
  double last = 0;
  for (int i = 1; i <= 100; ++i) {
    const double t = i / 100.0;
    const double e = EaseViewParam(t, 0.45, 0.1, 0.45);
    EXPECT_GE(e, last) << t;
    EXPECT_NEAR(e + EaseViewParam(1 - t, 0.45, 0.1, 0.45), 1, 1e-12) << t;
    last = e;
  }
}

TEST(ViewTransitionMath, QuaternionsRoundTripAndSlerpTakesTheShorterArc) {
  struct Case {
    TPt3d axis;
    double degrees;
  } cases[] = {{{0, 0, 1}, 30}, {{1, 0, 0}, 180}, {{0, 1, 0}, 180}, {{0, 0, 1}, 180}, {{1, 2, 3}, 250}, {{1, -1, 0.5}, 0}};
  for (const Case& k : cases) {
    trMatrix m;
    RotationMatrix(m, k.axis, std::sin(k.degrees * M_PI / 180), std::cos(k.degrees * M_PI / 180));
    double q[4];
    MatrixToQuat(q, &m);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1, 1e-12) << k.degrees;
    trMatrix back;
    QuatToMatrix(q, &back);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.m[r][c], m.m[r][c], 1e-12) << k.degrees;
  }
  // Identity and a 90-degree turn given with a negative sign: halfway is 45 degrees, not 135.
  const double id[4] = {0, 0, 0, 1};
  const double s = std::sqrt(0.5);
  const double neg[4] = {0, 0, -s, -s};
  double mid[4];
  SlerpQuat(id, neg, 0.5, mid);
  const double n = std::sqrt(mid[2] * mid[2] + mid[3] * mid[3]);
  EXPECT_NEAR(2 * std::atan2(mid[2] / n, mid[3] / n) * 180 / M_PI, 45, 1e-9);
  // Nearly equal: a plain blend, finite.
  const double near[4] = {0, 0, 1e-6, std::sqrt(1 - 1e-12)};
  SlerpQuat(id, near, 0.25, mid);
  EXPECT_NEAR(mid[2], 0.25e-6, 1e-15);
  EXPECT_TRUE(std::isfinite(mid[3]));
}

TEST_F(ViewControlTest, TransitionsRunFromTheStartToTheTargetOverTheirTime) {
  GetOpenGLRender()->SetPrefsInt(3120, 1000);
  SetViewAnimationOff(false);
  SetViewAnimationClock(StepClock);
  SetViewFrameObserver(Record);
  const ViewRecord start = CurrentView();
  ShowStandardView(1, false);
  const ViewRecord target = CurrentView();
  // Frames at 0, 100, ..., 1000 ms: 11.
  ASSERT_EQ(gFrames.size(), 11u);
  EXPECT_TRUE(EqualMatrix(gFrames.front().orientation, start.orientation));
  EXPECT_NEAR(gFrames.front().panX, start.panX, 1e-12);
  EXPECT_TRUE(EqualMatrix(gFrames.back().orientation, target.orientation));
  EXPECT_DOUBLE_EQ(gFrames.back().panY, target.panY);
  // Halfway in time is halfway in pan.
  EXPECT_NEAR(gFrames[5].panX, (start.panX + target.panX) / 2, 1e-9);
  EXPECT_FALSE(IsViewAnimating());

  // A pan 5e-5 away is shown at once; so is anything with animation off or a time of 0.
  gFrames.clear();
  ViewTransition tr;
  InitViewTransition(&tr);
  CurrentView().panX += 5e-5;
  AnimateViewChange(&tr, &CurrentView(), false);
  EXPECT_TRUE(gFrames.empty());
  GetOpenGLRender()->SetPrefsInt(3120, 0);
  ShowStandardView(3, false);
  EXPECT_TRUE(gFrames.empty());
  EXPECT_EQ(CurrentView().kind, 3);
}

TEST_F(ViewControlTest, ViewCommandsAndTrackballTurnsReachTheView) {
  struct Case {
    int32_t command;
    int32_t kind;
  } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 1}};
  for (const Case& k : cases) {
    DoViewCommand(k.command, false, true);
    EXPECT_EQ(CurrentView().kind, k.kind) << k.command;
  }
  DoViewCommand(5, false, false);
  EXPECT_EQ(CurrentView().kind, 4);
  const ViewRecord before = CurrentView();
  DoViewCommand(99, false, true);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, before.orientation));

  // A quarter turn about the screen X axis: world +Y (up in the top view) comes toward the
  // viewer; zoom factor 0 keeps the zoom, 2 doubles it.
  DoViewCommand(0, false, false);
  const double z0 = CurrentView().zoom;
  TrackballControl(0, 0, 0, 90, 0, 0, nullptr);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, z0);
  EXPECT_EQ(CurrentView().kind, 0);
  ExpectNear(Apply(CurrentView().orientation, {0, 1, 0}), {0, 0, 1}, 1e-12, "y to viewer");
  ExpectNear(Apply(CurrentView().orientation, {1, 0, 0}), {1, 0, 0}, 1e-12, "x stays");
  TrackballControl(0, 0, 2, 0, 0, 0, nullptr);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 2 * z0);
  DoViewCommand(0, false, false);
  TrackballControl(0, 0, 0, 90, 0, 90, nullptr);
  // Z(90) takes x to y, then X(90) takes y to z.
  ExpectNear(Apply(CurrentView().orientation, {1, 0, 0}), {0, 0, 1}, 1e-12, "z first");
  // RotateView about the screen Z axis by 90: world X points up on the screen.
  DoViewCommand(0, false, false);
  const TPt3d z{0, 0, 1};
  EXPECT_EQ(RotateView(&z, 90), 0);
  ExpectNear(Apply(CurrentView().orientation, {1, 0, 0}), {0, 1, 0}, 1e-12, "rotate view");
  // The rotation centre stayed on its screen point through all of it.
  const TPt3d p = Project(CurrentView(), GetRotationCentreWorld());
  EXPECT_NEAR(p.x, GetRotationCentreScreen().x, 1e-9);
  EXPECT_NEAR(p.y, GetRotationCentreScreen().y, 1e-9);
}

TEST(ViewTrackball, PadHandlesAndSnappingTurnAsTheirGeometrySays) {
  // A tilt step is at most 44 pad pixels: 100 pixels down turn as far as 44.
  const auto tilt = [](int d) {
    trMatrix m;
    PadTiltX(Point{int16_t(10), int16_t(50)}, Point{int16_t(10 + d), int16_t(50)}, &m);
    return m;
  };
  trMatrix direct;
  TrackballRotatePts(Point{28, 50}, Point{72, 50}, &direct, 50, 50, 23.0, false);
  EXPECT_TRUE(EqualMatrix(tilt(100), direct));
  EXPECT_TRUE(EqualMatrix(tilt(44), direct));
  EXPECT_FALSE(EqualMatrix(tilt(20), direct));
  // About the screen X axis: X stays; the turn's sine is the length of P x Q for the sphere
  // points P = (0, 22/23, z) and Q = (0, -22/23, z), screen up tipping toward the viewer.
  ExpectNear(Apply(direct, {1, 0, 0}), {1, 0, 0}, 1e-12, "tilt axis");
  const double y = 22.0 / 23.0, z = std::sqrt(1 - y * y);
  EXPECT_NEAR(std::atan2(Apply(direct, {0, 1, 0}).z, Apply(direct, {0, 1, 0}).y), std::asin(2 * y * z), 1e-9);
  trMatrix none;
  PadTiltX(Point{10, 50}, Point{10, 70}, &none);  // a horizontal move does not tilt about X
  EXPECT_TRUE(EqualMatrix(none, trMatrix{}));

  // A spin from the right of the pad centre to above it: a quarter turn counter-clockwise.
  trMatrix spin;
  PadSpin(Point{50, 100}, Point{0, 50}, &spin);
  ExpectNear(Apply(spin, {1, 0, 0}), {0, 1, 0}, 1e-12, "spin");
  trMatrix still;
  PadSpin(Point{50, 50}, Point{0, 50}, &still);  // from the centre itself
  EXPECT_TRUE(EqualMatrix(still, trMatrix{}));

  // Snapping: the axis nearest in world coordinates, mapped back through the orientation.
  trMatrix turned;
  RotationMatrix(turned, TPt3d{0, 0, 1}, 1, 0);  // world X shows as screen Y
  struct Case {
    TPt3d axis;
    TPt3d expect;
  } cases[] = {{{0.2, 0.9, 0.1}, {0, 1, 0}}, {{-0.9, 0.3, 0.2}, {-1, 0, 0}}, {{0.1, -0.2, -0.95}, {0, 0, -1}}};
  for (const Case& k : cases) {
    TPt3d a = k.axis;
    SnapAxisToFrame(&a, &turned);
    ExpectNear(a, k.expect, 1e-12, "snap");
  }
  // Inside the circle the trackball point is on the unit sphere.
  const TPt3d p = TrackballPoint(60, 40, 50, 50, 23);
  EXPECT_NEAR(Length(p), 1, 1e-12);
  EXPECT_GT(p.y, 0);
}

// A scripted drag: the mouse moves one step further every second read of the input (10 pixels
// a step) for 10 steps, stays at the end a while, then the button comes up there.
Point gDragStart{0, 0};
int gDragDx = 0, gDragDy = 0;
int gPolls = 0;
void DragPump(bool) {
  const int step = std::min(gPolls / 2, 10);
  ++gPolls;
  SetMouseState(Point{int16_t(gDragStart.v + gDragDy * step), int16_t(gDragStart.h + gDragDx * step)}, gPolls < 80);
}

TEST_F(ViewControlTest, ZoomAndPanDragsFollowTheMouseAndPushOnlyTheEnd) {
  // The press at (100, 75) of the window, found as the event layer maps it.
  gDragStart = Point{95, 100};
  Point local{0, 0};
  SetMouseState(gDragStart, false);
  {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(window_));
    GetMouse(&local);
    SetPort(saved);
  }
  struct Case {
    bool zoom;
    int dx, dy;
  } cases[] = {{true, 0, -10}, {true, 0, 10}, {false, 7, -10}};
  for (const Case& k : cases) {
    ComputeRotationCentre(1);
    const ViewRecord before = CurrentView();
    const int historyAt = CurrentViewHistory().Index();
    gPolls = 0;
    gDragDx = k.dx;
    gDragDy = k.dy;
    SetMouseState(gDragStart, true);
    SetEventSourcePump(DragPump);
    const bool moved = k.zoom ? ZoomDrag(local) : PanDrag();
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    EXPECT_TRUE(moved);
    if (k.zoom) {
      // 100 pixels up multiply by e, down divide by it; the centre stays put.
      EXPECT_NEAR(CurrentView().zoom, before.zoom * std::exp(-k.dy * 10 * 0.01), 1e-9 * before.zoom);
      const TPt3d p = Project(CurrentView(), GetRotationCentreWorld());
      EXPECT_NEAR(p.x, GetRotationCentreScreen().x, 1e-9);
    } else {
      EXPECT_NEAR(CurrentView().panX - before.panX, 70, 1e-9);
      EXPECT_NEAR(CurrentView().panY - before.panY, -100, 1e-9);
      EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
    }
    // One push for the whole drag, holding its final view.
    EXPECT_EQ(CurrentViewHistory().Index(), (historyAt + 1) % ViewHistory::kSize);
    EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().zoom, CurrentView().zoom);
    EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().panX, CurrentView().panX);
    EXPECT_FALSE(IsViewHistorySuppressed());
  }
  // A press without a move changes nothing.
  const ViewRecord before = CurrentView();
  SetMouseState(gDragStart, false);
  EXPECT_FALSE(ZoomDrag(local));
  EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
}

// A scripted press: the mouse stands on each point of the path (global) for two reads of the
// input, then the button comes up on the last one; Escape goes down from point escAt on.
std::vector<Point> gPath;
int gEscAt = -1;
bool gMiddle = false;  // the middle button is the one held, the (left) button stays up
void PathPump(bool) {
  const int idx = gPolls / 2;
  ++gPolls;
  const int n = int(gPath.size());
  if (gEscAt >= 0 && idx >= gEscAt) SetAsyncKeyDown(VK_ESCAPE, true);
  SetMouseState(gPath[size_t(std::min(idx, n - 1))], idx < n && !gMiddle);
  SetAsyncKeyDown(VK_MBUTTON, idx < n && gMiddle);
}

void RunPath(const std::vector<Point>& localPath, int escAt = -1) {
  gPath.clear();
  for (const Point& p : localPath) gPath.push_back(Point{int16_t(p.v + 20), p.h});  // window top 20
  gPolls = 0;
  gEscAt = escAt;
  SetMouseState(gPath.front(), true);
  SetEventSourcePump(PathPump);
}

void EndPath() {
  SetEventSourcePump(nullptr);
  SetMouseState(Point{0, 0}, false);
  SetAsyncKeyDown(VK_ESCAPE, false);
  SetAsyncKeyDown(VK_MBUTTON, false);
  gMiddle = false;
}

// While the zoom window is dragged its rectangle shows in the window (inside the rectangle
// spanned so far, clamped to the window), and the picture is as it was once the button is up.
std::vector<uint32_t> gDuring;
int gDuringPoll = -1;
std::function<std::vector<uint32_t>()> gWindowPixels;

void SamplingPathPump(bool wait) {
  if (gPolls == gDuringPoll) gDuring = gWindowPixels();
  PathPump(wait);
}

TEST_F(ViewControlTest, TheDraggedRectangleShowsAndLeavesThePictureAsItWas) {
  Fill(window_, 0x204060);
  gWindowPixels = [this] {
    std::vector<uint32_t> px;
    for (int v = 0; v < geowin::kHeight; ++v)
      for (int h = 0; h < geowin::kWidth; ++h) px.push_back(Px(window_, h, v));
    return px;
  };
  const std::vector<uint32_t> before = gWindowPixels();
  // Local (v, h): from (30, 40) to (90, 120), sampled while the mouse rests at the end.
  RunPath({{30, 40}, {50, 70}, {90, 120}, {90, 120}, {90, 120}});
  gDuring.clear();
  gDuringPoll = 8;
  SetEventSourcePump(SamplingPathPump);
  Rect r{30, 40, 30, 40};
  EXPECT_TRUE(TrackWindowDragRect(9, &r, false));
  EndPath();
  gDuringPoll = -1;
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 90);
  EXPECT_EQ(r.right, 120);
  ASSERT_EQ(gDuring.size(), before.size());
  int changed = 0, stray = 0;
  for (int v = 0; v < geowin::kHeight; ++v)
    for (int h = 0; h < geowin::kWidth; ++h) {
      const size_t i = size_t(v) * geowin::kWidth + size_t(h);
      if (gDuring[i] == before[i]) continue;
      ++changed;
      stray += h < 40 || h > 120 || v < 30 || v > 90;
    }
  EXPECT_GT(changed, 2 * (60 + 80));  // a frame two pixels wide, at least
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(gWindowPixels(), before);
  gWindowPixels = nullptr;
}

TEST_F(ViewControlTest, ZoomWindowZoomsToTheDraggedRectangleAndRefusesSmallOrCancelledOnes) {
  struct Case {
    std::vector<Point> path;  // local (v, h)
    int escAt;
    bool dragged;
    Rect rect;
  } cases[] = {
      {{{30, 40}, {50, 70}, {90, 120}}, -1, true, {30, 40, 90, 120}},
      // Dragged up and to the left, and past the port's right edge: spanned, then kept inside.
      {{{100, 150}, {60, 260}, {20, 250}}, -1, true, {20, 150, 100, 200}},
      // 7 pixels is not more than the minimum.
      {{{30, 40}, {37, 47}}, -1, false, {30, 40, 37, 47}},
      {{{30, 40}, {36, 140}}, -1, false, {30, 40, 36, 140}},
      // Escape ends the drag with nothing.
      {{{30, 40}, {60, 90}, {90, 120}, {95, 130}}, 2, false, {30, 40, 30, 40}},
  };
  for (const Case& k : cases) {
    const Point start = k.path.front();
    RunPath(k.path, k.escAt);
    Rect r{start.v, start.h, start.v, start.h};
    const bool tracked = TrackWindowDragRect(9, &r, false);
    EndPath();
    EXPECT_EQ(tracked, k.dragged) << k.rect.right;
    EXPECT_EQ(r.top, k.rect.top);
    EXPECT_EQ(r.left, k.rect.left);
    EXPECT_EQ(r.bottom, k.rect.bottom);
    EXPECT_EQ(r.right, k.rect.right);

    // The same drag as a zoom window.
    ComputeRotationCentre(1);
    const ViewRecord before = CurrentView();
    const int historyAt = CurrentViewHistory().Index();
    RunPath(k.path, k.escAt);
    EXPECT_EQ(ZoomWindow(start), k.dragged);
    EndPath();
    EXPECT_FALSE(IsZoomWindowTracking());
    if (!k.dragged) {
      EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
      EXPECT_DOUBLE_EQ(CurrentView().panX, before.panX);
      EXPECT_EQ(CurrentViewHistory().Index(), historyAt);
      continue;
    }
    // The world point under the rectangle's centre comes to the window's centre, scaled by the
    // tighter of 200 / width and 150 / height.
    const double w = k.rect.right - k.rect.left, h = k.rect.bottom - k.rect.top;
    const double a = std::min(double(geowin::kWidth) / w, double(geowin::kHeight) / h);
    EXPECT_NEAR(CurrentView().zoom, before.zoom * a, 1e-12 * a);
    const double cx = (k.rect.left + k.rect.right) / 2.0, cy = (k.rect.top + k.rect.bottom) / 2.0;
    // Screen (cx, cy) in the old view back in world coordinates (view depth 0; the orientation
    // is orthonormal, so its transpose inverts it).
    const double qx = (cx - before.panX) / before.zoom, qy = -(cy - before.panY) / before.zoom;
    const auto& o = before.orientation.m;
    const TPt3d world{o[0][0] * qx + o[1][0] * qy, o[0][1] * qx + o[1][1] * qy, o[0][2] * qx + o[1][2] * qy};
    const TPt3d seen = Project(CurrentView(), world);
    EXPECT_NEAR(seen.x, 100, 0.5);
    EXPECT_NEAR(seen.y, 75, 0.5);
    EXPECT_EQ(CurrentViewHistory().Index(), (historyAt + 1) % ViewHistory::kSize);
    GetDefaultViewRecord(&CurrentView());
    CurrentView().panX = 100;
    CurrentView().panY = 75;
  }
}

// The view turned by a about the screen's Y axis (x right, y up, z toward the viewer), written
// out: view' = Ry(a) view.
trMatrix TurnedAboutScreenY(const trMatrix& o, double a) {
  const double ry[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
  trMatrix out = o;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = ry[i][0] * o.m[0][j] + ry[i][1] * o.m[1][j] + ry[i][2] * o.m[2][j];
  return out;
}

TEST_F(ViewControlTest, TrackballDragTurnsOnlyInsideTheBallAndResumesFromTheFirstPointBack) {
  // The ball is centred at (100, 75) with the half diagonal 125 as radius. Along its horizontal
  // line a sphere point lies at angle asin(x / r) about Y, so a drag inside turns the view about
  // the screen's Y axis by the difference of those angles.
  const double r = 125;
  const auto ang = [&](double h) { return std::asin((h - 100) / r); };
  struct Case {
    std::vector<int16_t> hs;  // along v = 75
    bool live;
    double angle;
    bool middle = false;  // held with the middle button (the geometry window's rotate drag)
  } cases[] = {
      {{100, 150, 200}, false, ang(200) - ang(100)},
      {{100, 150, 200}, true, ang(200) - ang(100)},
      // Out past the ball at 240 and 260, back in at 210: 260 -> 210 does not turn, 210 -> 180 does.
      {{100, 150, 200, 240, 260, 210, 180}, false, ang(200) - ang(100) + ang(180) - ang(210)},
      {{100, 60, 30}, false, ang(30) - ang(100)},
      // Never inside after the start: nothing turns.
      {{100, 240, 250}, false, 0},
      {{100, 150, 200}, true, ang(200) - ang(100), true},
  };
  for (const Case& k : cases) {
    GetDefaultViewRecord(&CurrentView());
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    ComputeRotationCentre(1);
    const ViewRecord before = CurrentView();
    const int historyAt = CurrentViewHistory().Index();
    std::vector<Point> path;
    for (int16_t h : k.hs) path.push_back(Point{75, h});
    RunPath(path);
    gMiddle = k.middle;
    const bool turned = TrackballDrag(window_, TPt3d{100, 75, 0}, k.live, nullptr);
    EndPath();
    EXPECT_EQ(turned, k.angle != 0);
    const trMatrix want = TurnedAboutScreenY(before.orientation, k.angle);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(CurrentView().orientation.m[i][j], want.m[i][j], 1e-9) << i << j;
    EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom);
    const TPt3d c = Project(CurrentView(), GetRotationCentreWorld());
    EXPECT_NEAR(c.x, GetRotationCentreScreen().x, 1e-9);
    EXPECT_NEAR(c.y, GetRotationCentreScreen().y, 1e-9);
    EXPECT_EQ(CurrentViewHistory().Index(), turned ? (historyAt + 1) % ViewHistory::kSize : historyAt);
    EXPECT_FALSE(IsViewHistorySuppressed());
  }
  // With an end point it turns once, without reading the mouse.
  GetDefaultViewRecord(&CurrentView());
  CurrentView().panX = 100;
  CurrentView().panY = 75;
  const ViewRecord before = CurrentView();
  const TPt3d end{150, 75, 0};
  EXPECT_TRUE(TrackballDrag(window_, TPt3d{100, 75, 0}, false, &end));
  const trMatrix want = TurnedAboutScreenY(before.orientation, ang(150));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(CurrentView().orientation.m[i][j], want.m[i][j], 1e-9);
}

TEST_F(ViewControlTest, TrackballDragWithCtrlAndTheSnapFileTurnsAboutAWorldAxis) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kv_snap_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A world axis e turned with the view keeps its view direction O e exactly when the turn is
  // about that axis.
  const auto keptAxes = [](const trMatrix& a, const trMatrix& b) {
    int kept = 0;
    for (int k = 0; k < 3; ++k) {
      double d = 0;
      for (int i = 0; i < 3; ++i) d += std::fabs(a.m[i][k] - b.m[i][k]);
      if (d < 1e-9) ++kept;
    }
    return kept;
  };
  struct Case {
    bool file, ctrl;
    int kept;  // world axes whose view direction the drag leaves
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
  for (const Case& k : cases) {
    fs::remove(folder / "SNAP_ROTATE_AXIS");
    if (k.file) std::ofstream(folder / "SNAP_ROTATE_AXIS") << "\n";
    SetProgramFolder((folder.string() + "/").c_str());
    ResetSnapRotateAxisSetting();
    SetKeyModifiers(k.ctrl ? controlKey : 0);
    ShowStandardView(1, false);
    const ViewRecord before = CurrentView();
    // A diagonal drag, an axis that is no world axis of the isometric view.
    RunPath({{75, 100}, {60, 115}, {45, 130}});
    EXPECT_TRUE(TrackballDrag(window_, TPt3d{100, 75, 0}, false, nullptr));
    EndPath();
    SetKeyModifiers(0);
    EXPECT_EQ(keptAxes(before.orientation, CurrentView().orientation), k.kept) << k.file << k.ctrl;
  }
  SetProgramFolder(nullptr);
  ResetSnapRotateAxisSetting();
  fs::remove_all(folder);
}

}  // namespace

// ---- Boxes of the geometry, the fit to the selection, the centre's geometry modes ------------

#include "document/op_tile_list_state.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/curves/curve_store.h"

namespace {

bool SameBox(const CBox3d& a, const CBox3d& b, double tol) {
  return std::fabs(a.min.x - b.min.x) <= tol && std::fabs(a.min.y - b.min.y) <= tol &&
         std::fabs(a.min.z - b.min.z) <= tol && std::fabs(a.max.x - b.max.x) <= tol &&
         std::fabs(a.max.y - b.max.y) <= tol && std::fabs(a.max.z - b.max.z) <= tol;
}

::testing::AssertionResult BoxIs(const CBox3d& got, TPt3d mn, TPt3d mx) {
  // Flat directions are grown by the part tolerance on each side.
  const double t = 2 * UnitTolerance();
  if (SameBox(got, CBox3d{mx, mn}, t)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box (" << got.min.x << ", " << got.min.y << ", " << got.min.z << ")-("
                                       << got.max.x << ", " << got.max.y << ", " << got.max.z << ")";
}

// One work piece whose stock is (-6, -3, -2)-(0, 3, 0), and a workgroup with a point (1, 1, 0), a
// line (0, 0, 0)-(5, 0, 0), a full circle about (2, 3, 1) of radius 1.5 and the quarter arc of
// radius 3 about the origin from (3, 0) to (0, 3).
class ViewBoxesTest : public ViewControlTest {
 protected:
  void SetUp() override {
    ViewControlTest::SetUp();
    SetMachineDefHooks(MachineDefHooks{});
    InstallMachineTableServices();
    CMachDef d;
    d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
    d.add_component(wp_test::WP(1, "X"));
    d.add_component(wp_test::TG(1, ""));
    SetCurrentMachineDef(d);
    EnsureMachineCSs();
    WPRecord* r = EditWPRecord(1);
    ASSERT_NE(r, nullptr);
    r->info.initialStock = 1;
    const double mn[3] = {-6, -3, -2}, mx[3] = {0, 3, 0};
    for (int i = 0; i < 3; ++i) {
      r->info.stockMin[i] = mn[i];
      r->info.stockMax[i] = mx[i];
    }
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    // Entities are made in the current CS: work piece 1's base.
    SetCurCS(WPStdCS(1, kStdXY), false);
    trPoint p{};
    p.x = 1;
    p.y = 1;
    p.ref1 = p.ref2 = kNoGeoRef;
    point_ = CreatePoint(wg_, p, false, false);
    trLine l{};
    l.end[0] = 5;
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    l.join1 = l.join2 = kNoGeoRef;
    line_ = CreateLine(wg_, l, false, false);
    trCircle c{};
    c.centre[0] = 2;
    c.centre[1] = 3;
    c.centre[2] = 1;
    c.radius = 1.5;
    c.start[0] = c.end[0] = 3.5;
    c.start[1] = c.end[1] = 3;
    c.start[2] = c.end[2] = 1;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    circle_ = CreateCircle(wg_, c, false);
    trCircle a{};
    a.radius = 3;
    a.start[0] = 3;
    a.end[1] = 3;
    a.dir = 1;
    a.joined = 1;
    a.join1 = a.join2 = kNoGeoRef;
    for (GeoRef& g : a.cref) g = kNoGeoRef;
    arc_ = CreateCircle(wg_, a, false);
    // Creation makes a full circle; the joined flag makes it the arc between its ends.
    ASSERT_TRUE(GetCircleRecord(arc_, false, a));
    a.joined = 1;
    ASSERT_TRUE(PutCircleRecord(arc_, false, a));
    ASSERT_GT(point_, 0);
    ASSERT_GT(line_, 0);
    ASSERT_GT(circle_, 0);
    ASSERT_GT(arc_, 0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetCurCS(0, false);
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(MachineDefHooks{});
    ViewControlTest::TearDown();
  }
  int16_t wg_ = -1;
  int32_t point_ = 0, line_ = 0, circle_ = 0, arc_ = 0;
};

TEST_F(ViewBoxesTest, EntityBoxesMeasureEachKindAndTheGeometryBoxTheirUnion) {
  struct Case {
    const char* what;
    GeoRef ref;
    bool empty;
    TPt3d mn, mx;
  } cases[] = {
      {"point", {point_, kGeoPoint}, false, {1, 1, 0}, {1, 1, 0}},
      {"line", {line_, kGeoLine}, false, {0, 0, 0}, {5, 0, 0}},
      {"circle", {circle_, kGeoCircle}, false, {0.5, 1.5, 1}, {3.5, 4.5, 1}},
      {"quarter arc", {arc_, kGeoCircle}, false, {0, 0, 0}, {3, 3, 0}},
      {"slot past the list", {arc_ + 5, kGeoCircle}, true, {}, {}},
      {"no such kind", {1, kGeoNone}, true, {}, {}},
  };
  for (const Case& k : cases) {
    CBox3d b;
    ASSERT_EQ(GetEntityBox(&b, &k.ref, -1, -1, true), &b);
    if (k.empty) {
      EXPECT_TRUE(b.IsEmpty()) << k.what;
    } else {
      EXPECT_TRUE(BoxIs(b, k.mn, k.mx)) << k.what;
    }
    // The workgroup named explicitly gives the same.
    CBox3d named;
    GetEntityBox(&named, &k.ref, wg_, -1, true);
    EXPECT_TRUE(SameBox(b, named, 0) || (b.IsEmpty() && named.IsEmpty())) << k.what;
  }
  CBox3d wg, all;
  EXPECT_TRUE(BoxIs(*GetWorkgroupBox(&wg, wg_, -1), {0, 0, 0}, {5, 4.5, 1}));
  EXPECT_TRUE(BoxIs(*GetGeometryBox(&all, -1), {0, 0, 0}, {5, 4.5, 1}));
  // A deleted entity no longer counts.
  DeleteGeo(GeoRef{line_, kGeoLine}, false, false, false);
  const GeoRef line{line_, kGeoLine};
  CBox3d gone;
  EXPECT_TRUE(GetEntityBox(&gone, &line, -1, -1, true)->IsEmpty());
  EXPECT_TRUE(BoxIs(*GetGeometryBox(&all, -1), {0, 0, 0}, {3.5, 4.5, 1}));
  // A work piece the machine does not have has no box; nothing at all falls back to the stock.
  EXPECT_TRUE(GetGeometryBox(&all, 2)->IsEmpty());
  for (const GeoRef& r : {GeoRef{point_, kGeoPoint}, GeoRef{circle_, kGeoCircle}, GeoRef{arc_, kGeoCircle}})
    DeleteGeo(r, false, false, false);
  EXPECT_TRUE(BoxIs(*GetGeometryBox(&all, -1), {-6, -3, -2}, {0, 3, 0}));
}

// A curve's box is its own extent, not its control points': the parabola x = 4t, y = 8t(1 - t)
// has control points (0, 0), (2, 4), (4, 0) and its apex at (2, 2).
TEST_F(ViewBoxesTest, ACurvesBoxIsTheCurveNotItsControlPoints) {
  StoredSpline q;
  q.degree = 2;
  q.knots = {{0, 2}, {1, 2}};
  q.ctrl = {{0, 0, 0, 1}, {2, 4, 0, 1}, {4, 0, 0, 1}};
  Geom::Spline in;
  FromStoredSpline(q, in);
  const GeoRef k = MakeGeoRef(CreateCurve(wg_, in), kGeoCurve);
  ASSERT_GT(k.slot, 0);
  trCurve rec;
  ASSERT_TRUE(GetCurveRecord(k.slot, rec));
  ASSERT_DOUBLE_EQ(rec.box[1], 4);  // the record keeps the control points' box
  CBox3d b;
  GetEntityBox(&b, &k, -1, -1, true);
  EXPECT_NEAR(b.min.x, 0, 1e-9);
  EXPECT_NEAR(b.max.x, 4, 1e-9);
  EXPECT_NEAR(b.min.y, 0, 1e-9);
  EXPECT_NEAR(b.max.y, 2, 0.01);
  CBox3d own;
  EXPECT_EQ(GetCurveBox(wg_, k.slot, &own), 1);
  EXPECT_NEAR(own.max.y, 2, 0.01);
  // No such curve: 0 and an empty box.
  EXPECT_EQ(GetCurveBox(wg_, k.slot + 7, &own), 0);
  EXPECT_TRUE(own.IsEmpty());
  EXPECT_EQ(GetCurveBox(wg_, k.slot, nullptr), 0);
}

TEST_F(ViewBoxesTest, ZoomToSelectionFitsTheSelectedEntitiesOrElseTheStock) {
  // Top view: screen x is world x, screen y world -y; the area is (50, 0)-(150, 114) and the
  // margin 33.6 pixels, so a box of w x h fits at min(66.4 / w, 80.4 / h).
  struct Case {
    const char* what;
    std::vector<GeoRef> selected;
    TPt3d centre;
    double w, h;
  } cases[] = {
      {"the circle", {{circle_, kGeoCircle}}, {2, 3, 1}, 3, 3},
      {"point and line", {{point_, kGeoPoint}, {line_, kGeoLine}}, {2.5, 0.5, 0}, 5, 1},
      {"nothing: the stock", {}, {-3, 0, -1}, 6, 6},
  };
  for (const Case& k : cases) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : k.selected) GetGeoSelectList().Add(r, false);
    CurrentView().zoom = 3;  // any start
    DoViewCommand(13, false, true);
    const ViewRecord& v = CurrentView();
    EXPECT_NEAR(v.zoom, std::min(66.4 / k.w, 80.4 / k.h), 1e-6 * v.zoom) << k.what;
    const TPt3d c = Project(v, k.centre);
    EXPECT_NEAR(c.x, 100, 1e-6) << k.what;
    EXPECT_NEAR(c.y, 57, 1e-6) << k.what;
    EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().zoom, v.zoom) << k.what;
  }
  // The plain fit always fits the stock, whatever is selected.
  GetGeoSelectList().Add(GeoRef{circle_, kGeoCircle}, false);
  ZoomToFit(nullptr);
  EXPECT_NEAR(CurrentView().zoom, std::min(66.4 / 6, 80.4 / 6), 1e-6);
}

void ExpectSameView(const ViewRecord& a, const ViewRecord& b, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.orientation.m[r][c], b.orientation.m[r][c]) << what << r << c;
  EXPECT_EQ(a.orientation.cls, b.orientation.cls) << what;
  EXPECT_EQ(a.kind, b.kind) << what;
  EXPECT_EQ(a.zoom, b.zoom) << what;
  EXPECT_EQ(a.panX, b.panX) << what;
  EXPECT_EQ(a.panY, b.panY) << what;
}

TEST_F(ViewBoxesTest, TheUnZoomPutsBackTheViewTheZoomToTheSelectionReplaced) {
  // A view of its own: turned, zoomed and panned off the fit, with the centre at a chosen point.
  ShowStandardView(1, false);
  CurrentView().zoom = 2.75;
  CurrentView().panX = 31.5;
  CurrentView().panY = -7.25;
  ClearViewMatrixCache();
  SetRotationCentreAt(PackPoint(Point{40, 60}));
  const ViewRecord before = CurrentView();
  const TPt3d centreWorld = GetRotationCentreWorld();
  const TPt3d centreScreen = GetRotationCentreScreen();
  const int32_t centreMode = GetRotationCentreMode();

  struct Case {
    const char* what;
    bool animate;
  } cases[] = {{"at once", false}, {"gliding", true}};
  for (const Case& k : cases) {
    SetViewAnimationOff(!k.animate);
    GetOpenGLRender()->SetPrefsInt(3120, k.animate ? 500 : 0);
    SetViewAnimationClock(StepClock);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(GeoRef{circle_, kGeoCircle}, false);
    DoViewCommand(13, false, true);
    ASSERT_TRUE(HasSelectionZoomView()) << k.what;
    EXPECT_NE(CurrentView().zoom, before.zoom) << k.what;  // the fit moved the view
    UnZoomSelection();
    ExpectSameView(CurrentView(), before, k.what);
    EXPECT_EQ(GetRotationCentreWorld().x, centreWorld.x) << k.what;
    EXPECT_EQ(GetRotationCentreWorld().y, centreWorld.y) << k.what;
    EXPECT_EQ(GetRotationCentreScreen().x, centreScreen.x) << k.what;
    EXPECT_EQ(GetRotationCentreScreen().y, centreScreen.y) << k.what;
    EXPECT_EQ(GetRotationCentreMode(), centreMode) << k.what;
    // The view put back is in the history, as every view change is.
    ExpectSameView(CurrentViewHistory().Peek(), before, k.what);
    // Once: a second unzoom changes nothing.
    EXPECT_FALSE(HasSelectionZoomView()) << k.what;
    CurrentView().zoom = 5;
    UnZoomSelection();
    EXPECT_EQ(CurrentView().zoom, 5) << k.what;
    CurrentView() = before;
    ClearViewMatrixCache();
  }
  GetOpenGLRender()->SetPrefsInt(3120, 0);
  SetViewAnimationOff(true);

  // Two zooms in a row: the unzoom goes back to the view before the second.
  DoViewCommand(13, false, true);
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(GeoRef{point_, kGeoPoint}, false);
  GetGeoSelectList().Add(GeoRef{line_, kGeoLine}, false);
  const ViewRecord first = CurrentView();
  DoViewCommand(13, false, true);
  UnZoomSelection();
  ExpectSameView(CurrentView(), first, "after two zooms");

  // Other fits keep nothing, and a new part forgets what the last one kept.
  ZoomToFit(nullptr);
  EXPECT_FALSE(HasSelectionZoomView());
  DoViewCommand(13, false, true);
  ForgetSelectionZoomView();
  const ViewRecord fitted = CurrentView();
  UnZoomSelection();
  ExpectSameView(CurrentView(), fitted, "forgotten");
}

// A new part on a mill has a stock of one point at the origin until the user gives one: the fit
// and the home view then show the geometry (x 0 to 5, y 0 to 4.5, z 0 to 1), not that point.
TEST_F(ViewBoxesTest, WithoutAStockTheFitAndTheHomeViewShowTheGeometry) {
  WPRecord* r = EditWPRecord(1);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < 3; ++i) r->info.stockMin[i] = r->info.stockMax[i] = 0;
  const TPt3d centre{2.5, 2.25, 0.5};
  // An entity flat along an axis (the line along X) measures a tolerance either side of it, so the
  // centre lands within a thousandth of a pixel.
  const double px = 1e-3;
  // Front view: screen x is world x, screen y world -z; 5 x 1 on screen.
  ShowStandardView(3, false);
  CurrentView().zoom = 3;
  ZoomToFit(nullptr);
  EXPECT_NEAR(CurrentView().zoom, std::min(66.4 / 5, 80.4 / 1), 1e-3);
  TPt3d c = Project(CurrentView(), centre);
  EXPECT_NEAR(c.x, 100, px);
  EXPECT_NEAR(c.y, 57, px);

  // Home: the part's default orientation (the top view: world x right, world y up), fitted to
  // 5 x 4.5 in the same area, whatever view came before.
  ShowStandardView(1, false);
  CurrentView().zoom = 700;
  const int before = CurrentViewHistory().Index();
  HomeView();
  const ViewRecord& v = CurrentView();
  EXPECT_EQ(v.kind, 2);
  const TPt3d o = Project(v, {0, 0, 0}), x = Project(v, {1, 0, 0}), y = Project(v, {0, 1, 0}), z = Project(v, {0, 0, 1});
  EXPECT_NEAR(x.x - o.x, v.zoom, 1e-9);
  EXPECT_NEAR(x.y - o.y, 0, 1e-9);
  EXPECT_NEAR(y.y - o.y, -v.zoom, 1e-9);
  EXPECT_NEAR(z.x - o.x, 0, 1e-9);
  EXPECT_NEAR(z.y - o.y, 0, 1e-9);
  EXPECT_NEAR(v.zoom, std::min(66.4 / 5, 80.4 / 4.5), 1e-3);
  c = Project(v, centre);
  EXPECT_NEAR(c.x, 100, px);
  EXPECT_NEAR(c.y, 57, px);
  EXPECT_NE(CurrentViewHistory().Index(), before);
  EXPECT_DOUBLE_EQ(CurrentViewHistory().Peek().zoom, v.zoom);

  // With a stock the home view fits the stock, as the plain fit does.
  const double mn[3] = {-6, -3, -2}, mx[3] = {0, 3, 0};
  for (int i = 0; i < 3; ++i) {
    r->info.stockMin[i] = mn[i];
    r->info.stockMax[i] = mx[i];
  }
  HomeView();
  EXPECT_NEAR(CurrentView().zoom, std::min(66.4 / 6, 80.4 / 6), 1e-6);
  c = Project(CurrentView(), {-3, 0, -1});
  EXPECT_NEAR(c.x, 100, px);
  EXPECT_NEAR(c.y, 57, px);

  // Neither stock nor geometry: the zoom stays and the origin comes to the middle of the area.
  for (int i = 0; i < 3; ++i) r->info.stockMin[i] = r->info.stockMax[i] = 0;
  for (const GeoRef& g : {GeoRef{point_, kGeoPoint}, GeoRef{line_, kGeoLine}, GeoRef{circle_, kGeoCircle},
                          GeoRef{arc_, kGeoCircle}})
    DeleteGeo(g, false, false, false);
  CurrentView().zoom = 30;
  ZoomToFit(nullptr);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 30);
  c = Project(CurrentView(), {0, 0, 0});
  EXPECT_NEAR(c.x, 100, px);
  EXPECT_NEAR(c.y, 57, px);
}

TEST_F(ViewBoxesTest, CentreModesFourAndFivePlaceTheCentreOnTheGeometryOrTheSelection) {
  ShowStandardView(1, false);
  struct Case {
    const char* what;
    int32_t command;
    std::vector<GeoRef> selected;
    TPt3d world;
  } cases[] = {
      {"all geometry", 11, {}, {2.5, 2.25, 0.5}},
      {"the selected circle", 12, {{circle_, kGeoCircle}}, {2, 3, 1}},
      {"nothing selected: the stock", 12, {}, {-3, 0, -1}},
      {"stock boxes", 10, {}, {-3, 0, -1}},
  };
  for (const Case& k : cases) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : k.selected) GetGeoSelectList().Add(r, false);
    DoViewCommand(k.command, false, false);
    EXPECT_EQ(GetRotationCentreMode(), k.command - 7) << k.what;
    // Flat directions of a box are grown by the tolerance, which moves a centre by a hair.
    const TPt3d w = GetRotationCentreWorld();
    ExpectNear(w, k.world, 1e-4, k.what);
    // Its screen point is where the view shows it, and turning keeps it there.
    const TPt3d s = GetRotationCentreScreen();
    const TPt3d p = Project(CurrentView(), w);
    EXPECT_NEAR(p.x, s.x, 1e-9) << k.what;
    EXPECT_NEAR(p.y, s.y, 1e-9) << k.what;
    const TPt3d axis{0, 1, 0};
    RotateView(&axis, 30);
    const TPt3d q = Project(CurrentView(), w);
    EXPECT_NEAR(q.x, s.x, 1e-9) << k.what;
    EXPECT_NEAR(q.y, s.y, 1e-9) << k.what;
  }
  // Mode 5 keeps the box it measured until chosen again.
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(GeoRef{circle_, kGeoCircle}, false);
  ComputeRotationCentre(5);
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(GeoRef{point_, kGeoPoint}, false);
  ComputeRotationCentre(0);
  ExpectNear(GetRotationCentreWorld(), {2, 3, 1}, 1e-9, "kept");
  ComputeRotationCentre(5);
  ExpectNear(GetRotationCentreWorld(), {1, 1, 0}, 1e-4, "measured again");
}

// ---- Turns about an axis, the exchanged view state, the view along a tool ---------------------

// The turn that takes orientation a to b, applied on the view side: b a^T.
trMatrix TurnBetween(const trMatrix& a, const trMatrix& b) {
  trMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += b.m[i][k] * a.m[j][k];
      r.m[i][j] = s;
    }
  return r;
}

TEST_F(ViewBoxesTest, RotateViewAboutAxisTurnsAboutTheAxisGivenAndKeepsZoomAndCentre) {
  struct Case {
    const char* what;
    int16_t cs;
    bool pivot;
    TPt3d axis;
    double degrees;
    TPt3d fixed;  // the view-side direction the turn keeps, the axis's own sense
  } cases[] = {
      {"view X, 90", 0, false, {1, 0, 0}, 90, {1, 0, 0}},
      {"view Y, -30, with a pivot", 0, true, {0, 2, 0}, -30, {0, 1, 0}},
      // The XZ plane's CS has X along world X and Y along world Z, so its Z is world -Y.
      {"the XZ plane's normal, 45", WPStdCS(1, kStdXZ), false, {0, 0, 1}, 45, {0, -1, 0}},
  };
  for (const Case& k : cases) {
    ShowStandardView(1, false);
    CurrentView().zoom = 6.5;
    ComputeRotationCentre(1);
    const ViewRecord before = CurrentView();
    const TPt3d w = GetRotationCentreWorld(), s = GetRotationCentreScreen();
    const TPt3d pivot{40, -7, 3};
    const int32_t pushes = CurrentViewHistory().Index();
    ASSERT_EQ(RotateViewAboutAxis(k.cs, k.pivot ? &pivot : nullptr, &k.axis, k.degrees), 0) << k.what;
    const ViewRecord& v = CurrentView();
    const trMatrix r = TurnBetween(before.orientation, v.orientation);
    const TPt3d fixed = Apply(r, k.fixed);
    ExpectNear(fixed, k.fixed, 1e-12, k.what);
    // A direction square to the axis turns by the angle, right-handed about it.
    const TPt3d u = std::fabs(k.fixed.x) > 0.5 ? TPt3d{0, 0, 1} : TPt3d{1, 0, 0};
    const TPt3d ru = Apply(r, u);
    EXPECT_NEAR(Dot(ru, u), std::cos(k.degrees * M_PI / 180), 1e-12) << k.what;
    EXPECT_NEAR(Dot(Cross(u, ru), k.fixed), std::sin(k.degrees * M_PI / 180), 1e-12) << k.what;
    EXPECT_DOUBLE_EQ(v.zoom, 6.5) << k.what;
    const TPt3d p = Project(v, w);
    EXPECT_NEAR(p.x, s.x, 1e-9) << k.what;
    EXPECT_NEAR(p.y, s.y, 1e-9) << k.what;
    EXPECT_EQ(CurrentViewHistory().Index(), (pushes + 1) % ViewHistory::kSize) << k.what;
  }
  // The same turn as RotateView for view axes.
  ShowStandardView(1, false);
  const TPt3d axis{0.3, -0.4, 0.5};
  RotateViewAboutAxis(0, nullptr, &axis, 20);
  const trMatrix viaAxis = CurrentView().orientation;
  ShowStandardView(1, false);
  RotateView(&axis, 20);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(CurrentView().orientation.m[i][j], viaAxis.m[i][j], 1e-12);
  // No axis, or one of no length: -1 and the view stays.
  const ViewRecord kept = CurrentView();
  const TPt3d zero{0, 0, 0};
  EXPECT_EQ(RotateViewAboutAxis(0, nullptr, nullptr, 10), -1);
  EXPECT_EQ(RotateViewAboutAxis(0, nullptr, &zero, 10), -1);
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, kept.orientation));
}

TEST_F(ViewBoxesTest, ExchangeViewStateCarriesViewAndCentreInItsLayout) {
  static_assert(offsetof(ViewStateRecord, zoom) == 0);
  static_assert(offsetof(ViewStateRecord, centreH) == 24);
  static_assert(offsetof(ViewStateRecord, centreX) == 48);
  static_assert(offsetof(ViewStateRecord, orientation) == 72);
  EXPECT_EQ(ExchangeViewState(false, nullptr), -1);
  EXPECT_EQ(ExchangeViewState(true, nullptr), -1);
  ShowStandardView(1, false);
  ComputeRotationCentre(1);
  ViewStateRecord got{};
  ASSERT_EQ(ExchangeViewState(false, &got), 0);
  EXPECT_DOUBLE_EQ(got.zoom, CurrentView().zoom);
  EXPECT_DOUBLE_EQ(got.panX, CurrentView().panX);
  EXPECT_DOUBLE_EQ(got.panY, CurrentView().panY);
  EXPECT_DOUBLE_EQ(got.centreH, 100);
  EXPECT_DOUBLE_EQ(got.centreV, 57);
  EXPECT_DOUBLE_EQ(got.centreX, GetRotationCentreWorld().x);
  EXPECT_DOUBLE_EQ(got.centreZ, GetRotationCentreWorld().z);
  EXPECT_DOUBLE_EQ(got.orientation[6], CurrentView().orientation.m[1][2]);
  EXPECT_DOUBLE_EQ(got.orientation[8], CurrentView().orientation.m[2][0]);
  // Setting: every value lands in its place, the classification word stays.
  ViewStateRecord put{};
  put.zoom = 7;
  put.panX = 11;
  put.panY = -13;
  put.centreH = 30;
  put.centreV = 40;
  put.centreX = 1;
  put.centreY = 2;
  put.centreZ = 3;
  const double terms[12] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0};  // a quarter turn about Z
  std::copy(std::begin(terms), std::end(terms), put.orientation);
  const int16_t cls = CurrentView().orientation.cls;
  ASSERT_EQ(ExchangeViewState(true, &put), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 7);
  EXPECT_DOUBLE_EQ(CurrentView().panX, 11);
  EXPECT_DOUBLE_EQ(CurrentView().panY, -13);
  EXPECT_EQ(CurrentView().orientation.cls, cls);
  EXPECT_EQ(CurrentView().orientation.m[0][1], 1);
  EXPECT_EQ(CurrentView().orientation.m[1][0], -1);
  ExpectNear(GetRotationCentreScreen(), {30, 40, 0}, 0, "screen");
  ExpectNear(GetRotationCentreWorld(), {1, 2, 3}, 0, "world");
  // The view matrices follow at once: world (1, 0, 0) is now straight down from the pan point.
  TPt3d p{1, 0, 0};
  WorldToView(&p);
  EXPECT_NEAR(p.x, 11, 1e-9);
  EXPECT_NEAR(p.y, -13 + 7, 1e-9);
}

TEST_F(ViewBoxesTest, TheViewAlongAToolBringsItsAxisTowardTheViewer) {
  // A lathe tool lying along +X with its X pointing down: columns X (0, 0, -1), Y (0, 1, 0),
  // Z (1, 0, 0).
  trMatrix tool;
  const double cols[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) tool.m[r][c] = cols[c][r];
  ClassifyMatrix(tool);
  trMatrix o;
  OrientAlongTool(tool, 1, &o);
  ExpectNear(Apply(o, {1, 0, 0}), {0, 0, 1}, 1e-12, "tool Z toward the viewer");
  ExpectNear(Apply(o, {0, 0, -1}), {1, 0, 0}, 1e-12, "tool X to the right");
  ExpectNear(Apply(o, {0, 1, 0}), {0, 1, 0}, 1e-12, "tool Y up");
  EXPECT_EQ(o.cls & kMatTranslate, 0);
  // Without a selected operation with a lathe tool nothing changes.
  DeselectAllTiles();
  ShowStandardView(3, false);
  const ViewRecord before = CurrentView();
  ViewAlongOpTool(false);
  SetOpTileSelected(4, true);  // an operation that does not exist has no tool
  ViewAlongOpTool(true);
  DeselectAllTiles();
  EXPECT_TRUE(EqualMatrix(CurrentView().orientation, before.orientation));
  EXPECT_EQ(CurrentView().kind, 3);
}

// Two work pieces, the second one's base 0.254 m (10 inches) along X from the first's: every box
// of the view is measured in the first one's base.
TEST_F(ViewControlTest, StockBoxesOfSeveralWorkPiecesAreMeasuredInTheFirstOnesBase) {
  SetPartUnits(true);
  SetMachineDefHooks(MachineDefHooks{});
  InstallMachineTableServices();
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_component(wp_test::WP(1, "X"));
  CWPDef second = wp_test::WP(2, "X");
  trMatrix shifted;
  shifted.m[0][3] = 0.254;
  ClassifyMatrix(shifted);
  second.set_matrix(shifted);
  d.add_component(second);
  d.add_component(wp_test::TG(1, ""));
  SetCurrentMachineDef(d);
  EnsureMachineCSs();
  const auto stock = [](int32_t wp, TPt3d mn, TPt3d mx) {
    WPRecord* r = EditWPRecord(wp);
    ASSERT_NE(r, nullptr);
    r->info.initialStock = 1;
    for (int i = 0; i < 3; ++i) {
      r->info.stockMin[i] = (&mn.x)[i];
      r->info.stockMax[i] = (&mx.x)[i];
    }
  };
  stock(1, {-6, -3, -2}, {0, 3, 0});
  stock(2, {0, 0, 0}, {2, 2, 1});
  CBox3d all;
  GetStockBoxes(&all);
  EXPECT_TRUE(BoxIs(all, {-6, -3, -2}, {12, 3, 1}));
  // With no geometry each work piece stands for its stock.
  ASSERT_TRUE(LoadWorkgroupTable());
  CBox3d geometry;
  EXPECT_TRUE(BoxIs(*GetGeometryBox(&geometry, -1), {-6, -3, -2}, {12, 3, 1}));
  // A single work piece's box is in its own base.
  EXPECT_TRUE(BoxIs(*GetGeometryBox(&geometry, 2), {0, 0, 0}, {2, 2, 1}));
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(MachineDefHooks{});
}

}  // namespace
