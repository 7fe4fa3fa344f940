#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "display/geowindow/profile_overlays.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/coord_systems.h"
#include "solids/profiles/solid_profile_seam.h"

namespace {

using geowin::GeoWindowTest;

// The profile the seam hands out, and how often it was asked.
std::vector<TPt3d> gProfile;
std::vector<std::vector<TPt3d>> gLoops;
int32_t gMode = 1;

void SetTableColor(int n, float r, float g, float b) {
  uint8_t* e = GetOpenGLRender()->Prefs().data() + kPrefsColorTable + size_t(n) * 12;
  std::memcpy(e, &r, 4);
  std::memcpy(e + 4, &g, 4);
  std::memcpy(e + 8, &b, 4);
}

std::vector<TPt3d> Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

class ProfileOverlaysTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetTableColor(23, 1, 0, 0);
    gProfile.clear();
    gLoops.clear();
    gMode = 1;
    SolidProfileHooks h;
    h.computeProfile = [](int32_t, int16_t, double, std::vector<TPt3d>* out) {
      *out = gProfile;
      return int32_t(out->size());
    };
    h.profilerActive = [] { return true; };
    h.profilerMode = [] { return gMode; };
    h.sweptProfile = [](int16_t, double, std::vector<std::vector<TPt3d>>* loops) { *loops = gLoops; };
    SetSolidProfileHooks(h);
    SetPort(offscreen_);
  }
  void TearDown() override {
    SetSolidProfileHooks(SolidProfileHooks{});
    ResetAnimatedEntries();
    GeoWindowTest::TearDown();
  }
  static uint32_t GridColour() { return geowin::Rgb24(AnimatedEntryColor(35)); }
};

using Segment = std::tuple<double, double, double, double>;

void Record(const TPt3d& a, const TPt3d& b, void* context) {
  auto* out = static_cast<std::set<Segment>*>(context);
  auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
  out->insert({r(a.x), r(a.y), r(b.x), r(b.y)});
}

TEST_F(ProfileOverlaysTest, AProfileHundredByFortyGetsLinesEveryTenOnMultiplesOfTen) {
  const auto profile = Rectangle(3, 2, 103, 42);
  CBox3d box{{103, 42, 0}, {3, 2, 0}};
  std::set<Segment> drawn;
  DrawProfileGrid(profile, box, 1, Record, &drawn);
  std::set<Segment> expected;
  // The snapped box runs from 0 to 110 and 0 to 50; lines outside the profile cross it nowhere.
  for (int x = 10; x <= 100; x += 10) expected.insert({double(x), 2, double(x), 42});
  for (int y = 10; y <= 40; y += 10) expected.insert({3, double(y), 103, double(y)});
  EXPECT_EQ(drawn, expected);
}

TEST_F(ProfileOverlaysTest, GridLinesStopAtTheFirstChordOfAConcaveProfile) {
  // A U shape: the line y = 5 crosses the profile four times (x = 0, 2, 8, 10); only the first
  // chord is drawn.
  const std::vector<TPt3d> u = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {8, 10, 0}, {8, 2, 0}, {2, 2, 0}, {2, 10, 0}, {0, 10, 0}};
  CBox3d box{{10, 10, 0}, {0, 0, 0}};
  std::set<Segment> drawn;
  DrawProfileGrid(u, box, 1, Record, &drawn);
  EXPECT_EQ(drawn.count({0, 5, 2, 5}), 1u);
  EXPECT_EQ(drawn.count({8, 5, 10, 5}), 0u);
  // x = 5 crosses only the bottom of the U (y = 0 and 2).
  EXPECT_EQ(drawn.count({5, 0, 5, 2}), 1u);
}

TEST_F(ProfileOverlaysTest, TheCSProfileShowsGridAndOutlineByItemNine) {
  // A profile from (-5, -3) to (5, 3): pixels 60 to 140 and 51 to 99; grid every unit (8 px).
  gProfile = Rectangle(-5, -3, 5, 3);
  struct Case {
    int32_t item9;
    bool lines;
  } cases[] = {{1, true}, {3, true}, {2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item9);
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetDisplayBarItem(9, k.item9);
    DrawCSProfile();
    if (!k.lines) {
      EXPECT_EQ(CountNot(offscreen_, 0), 0) << "the fill alone is the renderer's";
      continue;
    }
    EXPECT_EQ(Px(offscreen_, 80, 51), 0xFF0000u) << "outline";
    EXPECT_EQ(Px(offscreen_, 140, 80), 0xFF0000u) << "outline";
    EXPECT_EQ(Px(offscreen_, 100, 60), GridColour()) << "grid x = 0";
    EXPECT_EQ(Px(offscreen_, 120, 67), GridColour()) << "grid y = 1";
    EXPECT_EQ(Px(offscreen_, 104, 71), 0u) << "between grid lines";
    EXPECT_EQ(Px(offscreen_, 150, 75), 0u) << "outside";
  }
}

// A stock whose top lies at z = 0 of the CS: above it there is no section. The profiler's
// overlay draws at 0.05 tolerance, which must not be taken for a depth above the top.
std::vector<double> gDepths;

TEST_F(ProfileOverlaysTest, BothOverlaysAskForTheSectionInTheCSPlane) {
  SolidProfileHooks h = GetSolidProfileHooks();
  h.computeProfile = [](int32_t, int16_t, double depth, std::vector<TPt3d>* out) {
    gDepths.push_back(depth);
    out->clear();
    if (depth <= 0) *out = Rectangle(-5, -3, 5, 3);
    return int32_t(out->size());
  };
  SetSolidProfileHooks(h);
  SetDisplayBarItem(9, 3);
  gDepths.clear();
  DrawCSProfile();
  EXPECT_EQ(Px(offscreen_, 80, 51), 0xFF0000u) << "the CS profile's outline";
  Fill(offscreen_, 0);
  const RGBColor outline{0, 0xFFFF, 0};
  AnimateEntry(nullptr, 14, &outline);
  DrawProfilerOverlay();
  EXPECT_EQ(Px(offscreen_, 80, 51), 0x00FF00u) << "the profiler's outline";
  EXPECT_EQ(Px(offscreen_, 100, 60), GridColour()) << "the profiler's grid x = 0";
  EXPECT_EQ(gDepths, (std::vector<double>{0, 0}));
}

TEST_F(ProfileOverlaysTest, AProfileOfTwoPointsDrawsNothing) {
  gProfile = {{0, 0, 0}, {5, 5, 0}};
  DrawCSProfile();
  DrawProfilerOverlay();
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
  // Without a profiler the seam gives no profile.
  SetSolidProfileHooks(SolidProfileHooks{});
  gProfile = Rectangle(-5, -3, 5, 3);
  DrawCSProfile();
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
  EXPECT_FALSE(IsProfilerActive());
}

TEST_F(ProfileOverlaysTest, TheSweptProfileOutlinesEveryLoop) {
  gMode = 4;
  gLoops = {Rectangle(-5, -3, 5, 3), Rectangle(-2, -1, 2, 1)};
  const RGBColor outline{0, 0xFFFF, 0};
  AnimateEntry(nullptr, 14, &outline);
  DrawProfilerOverlay();
  EXPECT_EQ(Px(offscreen_, 80, 51), 0x00FF00u) << "the first loop";
  EXPECT_EQ(Px(offscreen_, 100, 67), 0x00FF00u) << "the second loop";
  EXPECT_EQ(Px(offscreen_, 100, 60), 0u) << "no grid in a sweep";
}

}  // namespace
