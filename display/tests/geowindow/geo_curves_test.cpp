// Curves drawn and hit tested by forward differencing. The oracle is de Boor's algorithm on the
// textbook knot vector, written out here independently of the curve library: every pixel the
// drawing lights lies on the evaluated curve, and the curve is covered by lit pixels.
#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/geowindow/geo_curves.h"
#include "document/partio/defaults_store.h"
#include "geometry/curve_data.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"

namespace {

using geowin::GeoWindowTest;
using geowin::kHeight;
using geowin::kWidth;

struct Pt2 {
  double x, y;
};

// De Boor on the full knot vector: the stored knots expanded, with one more of the first and of
// the last at the ends; homogeneous when rational.
Pt2 DeBoor(const StoredSpline& s, double u) {
  const int p = s.degree;
  std::vector<double> U;
  U.push_back(s.knots.front().value);
  for (const Knot& k : s.knots)
    for (int m = 0; m < int(std::lround(k.mult)); ++m) U.push_back(k.value);
  U.push_back(s.knots.back().value);
  const int n = int(s.ctrl.size()) - 1;
  int k = p;
  while (k < n && u >= U[size_t(k + 1)]) ++k;
  std::vector<std::array<double, 3>> d(size_t(p + 1));
  const bool rational = (s.flags & 1) != 0;
  for (int j = 0; j <= p; ++j) {
    const Ctrl& c = s.ctrl[size_t(j + k - p)];
    const double w = rational ? c.w : 1.0;
    d[size_t(j)] = {c.x * w, c.y * w, w};
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double den = U[size_t(j + 1 + k - r)] - U[size_t(j + k - p)];
      const double a = den == 0 ? 0 : (u - U[size_t(j + k - p)]) / den;
      for (int c = 0; c < 3; ++c) d[size_t(j)][size_t(c)] = (1 - a) * d[size_t(j - 1)][size_t(c)] + a * d[size_t(j)][size_t(c)];
    }
  return Pt2{d[size_t(p)][0] / d[size_t(p)][2], d[size_t(p)][1] / d[size_t(p)][2]};
}

// Screen position of a world point in the fixture's view (zoom 8, world origin at (100, 75)).
Pt2 Screen(Pt2 w) { return Pt2{8 * w.x + 100, 75 - 8 * w.y}; }

std::vector<Pt2> Samples(const StoredSpline& s, int count) {
  std::vector<Pt2> out;
  const double a = s.knots.front().value, b = s.knots.back().value;
  for (int i = 0; i <= count; ++i) out.push_back(Screen(DeBoor(s, a + (b - a) * i / count)));
  return out;
}

// Bezier-form spline of a degree through its control points (uniform unit knots).
StoredSpline Bezier(int degree, const std::vector<Pt2>& pts, bool rational = false,
                    const std::vector<double>& weights = {}) {
  StoredSpline s;
  s.degree = int16_t(degree);
  s.flags = rational ? 1 : 0;
  const int spans = int(pts.size() - 1) / degree;
  for (int i = 0; i <= spans; ++i) s.knots.push_back(Knot{double(i), double(degree)});
  for (size_t i = 0; i < pts.size(); ++i) s.ctrl.push_back(Ctrl{pts[i].x, pts[i].y, 0, weights.empty() ? 1.0 : weights[i]});
  return s;
}

class GeoCurves : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    const std::string user = dir_ + "user_prefs.rsc";
    createresfile(user.c_str());
    userRef_ = openresfile(user.c_str(), fsRdWrPerm);
    ASSERT_GT(userRef_, 0);
    savedUser_ = refnums.userDefaultsRefNum;
    refnums.userDefaultsRefNum = userRef_;
  }
  void TearDown() override {
    refnums.userDefaultsRefNum = savedUser_;
    if (userRef_ > 0) CloseResFile(userRef_);
    GeoWindowTest::TearDown();
  }
  std::vector<Pt2> Lit() {
    std::vector<Pt2> out;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h)
        if (Px(offscreen_, h, v) != 0) out.push_back(Pt2{double(h), double(v)});
    return out;
  }
  void DrawCurve(int32_t index, bool label = false) {
    Fill(offscreen_, 0);
    BeginGeoUpdate(true);
    DrawCurveEntity(wg_, index, 0, label);
    EndGeoUpdate();
  }
  // Every lit pixel within `near` pixels of the curve; every curve sample inside the window
  // within `cover` pixels of a lit pixel.
  static void ExpectOnCurve(const std::vector<Pt2>& lit, const std::vector<Pt2>& curve, double near, double cover) {
    ASSERT_FALSE(lit.empty());
    auto dist = [](const Pt2& a, const std::vector<Pt2>& set) {
      double best = 1e300;
      for (const Pt2& b : set) best = std::min(best, std::hypot(a.x - b.x, a.y - b.y));
      return best;
    };
    int far = 0;
    for (const Pt2& p : lit) far += dist(p, curve) > near;
    EXPECT_EQ(far, 0) << "lit pixels off the curve";
    int uncovered = 0;
    for (const Pt2& c : curve) {
      if (c.x < 1 || c.y < 1 || c.x > kWidth - 2 || c.y > kHeight - 2) continue;
      uncovered += dist(c, lit) > cover;
    }
    EXPECT_EQ(uncovered, 0) << "curve samples without a lit pixel";
  }
  int16_t wg_ = -1;
  int16_t userRef_ = -1;
  int16_t savedUser_ = -1;
};

}  // namespace

TEST_F(GeoCurves, CurvesOfEachPathLieOnTheirDeBoorPoints) {
  struct Case {
    const char* what;
    StoredSpline spline;
    int32_t path;
    double near;  // how far a lit pixel may lie from the curve
  };
  const Case cases[] = {
      {"cubic, two segments, fixed point", Bezier(3, {{-10, -5}, {-6, 6}, {-1, 6}, {0, 0}, {1, -6}, {6, -6}, {10, 5}}), 1, 1.5},
      {"quadratic, fixed point", Bezier(2, {{-9, -6}, {0, 12}, {9, -6}}), 1, 1.5},
      // A rational point's pixel is the homogeneous value divided by its weight, truncated: up
      // to a pixel further in each axis.
      {"rational quadratic (a quarter circle)",
       Bezier(2, {{6, 0}, {6, 6}, {0, 6}}, true, {1, std::sqrt(0.5), 1}), 1, 2.0},
      {"rational cubic, fixed point", Bezier(3, {{-8, 0}, {-8, 7}, {8, 7}, {8, 0}}, true, {1, 0.5, 2, 1}), 1, 2.0},
      {"degree 5, span by span", Bezier(5, {{-11, 0}, {-9, 8}, {-6, -8}, {-3, 8}, {-1, -8}, {0, 0},
                                            {1, 8}, {3, -8}, {6, 8}, {9, -8}, {11, 0}}), 3, 1.5},
      {"straight degree 1, floating point", Bezier(1, {{-10, -7}, {10, 7}}), 2, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t index = CreateCurve(wg_, c.spline);
    ASSERT_GT(index, 0);
    DrawCurve(index);
    EXPECT_EQ(LastCurveDrawStats().path, c.path);
    ExpectOnCurve(Lit(), Samples(c.spline, 4000), c.near, c.near);
  }
}

TEST_F(GeoCurves, ADegreeFiveCurveTakesThirtyThreeStepsPerUnitSpan) {
  const StoredSpline s = Bezier(5, {{-11, 0}, {-9, 8}, {-6, -8}, {-3, 8}, {-1, -8}, {0, 0},
                                    {1, 8}, {3, -8}, {6, 8}, {9, -8}, {11, 0}});
  const int32_t index = CreateCurve(wg_, s);
  DrawCurve(index);
  EXPECT_EQ(CurveStepCount(), 32);
  EXPECT_EQ(LastCurveDrawStats().path, 3);
  EXPECT_EQ(LastCurveDrawStats().lines, 2 * 33);
  EXPECT_EQ(LastCurveDrawStats().moves, 1);
}

TEST_F(GeoCurves, AQuadraticWithASecondDifferenceUnderFourPixelsIsOneLine) {
  struct Case {
    double bend;  // y of the middle control point, in part units (8 pixels each)
    bool one;
  };
  // D = P0 - 2 P1 + P2 has length 2 * bend * 8 pixels.
  const Case cases[] = {{0.1, true}, {0.24, true}, {0.26, false}, {2.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bend);
    const StoredSpline s = Bezier(2, {{-5, 0}, {0, c.bend}, {5, 0}});
    DrawCurve(CreateCurve(wg_, s));
    EXPECT_EQ(LastCurveDrawStats().path, 1);
    if (c.one) {
      EXPECT_EQ(LastCurveDrawStats().lines, 1);
    } else {
      EXPECT_GT(LastCurveDrawStats().lines, 1);
    }
  }
}

TEST_F(GeoCurves, ACubicBeyondTheSixteenBitRangeIsClippedNotWrapped) {
  // Control points up to 40,000 pixels away: the curve passes through the window.
  const StoredSpline s = Bezier(3, {{-5000, -3}, {-1000, 2}, {1000, 2}, {5000, -3}});
  DrawCurve(CreateCurve(wg_, s));
  EXPECT_EQ(LastCurveDrawStats().path, 2);
  std::vector<Pt2> nearWindow;
  for (const Pt2& p : Samples(s, 200000))
    if (p.x > -20 && p.x < kWidth + 20 && p.y > -20 && p.y < kHeight + 20) nearWindow.push_back(p);
  ExpectOnCurve(Lit(), nearWindow, 1.5, 1.5);
}

TEST_F(GeoCurves, AHitTestFindsACurveThroughARectangleWithoutItsControlPoints) {
  const StoredSpline s = Bezier(3, {{-10, -5}, {-6, 6}, {-1, 6}, {0, 0}, {1, -6}, {6, -6}, {10, 5}});
  const int32_t index = CreateCurve(wg_, s);
  // The middle span passes through the origin (pixel 100, 75); no control point lies there.
  const Pt2 mid = Screen(DeBoor(s, 1.0));
  Rect across{int16_t(mid.y - 3), int16_t(mid.x - 3), int16_t(mid.y + 3), int16_t(mid.x + 3)};
  Rect away{5, 180, 15, 195};
  Fill(offscreen_, 0);
  EXPECT_TRUE(DrawCurveByIndex(wg_, index, false, false, &across));
  EXPECT_FALSE(DrawCurveByIndex(wg_, index, false, false, &away));
  EXPECT_EQ(Lit().size(), 0u);  // a hit test draws nothing
  // The first hit ends the flattening: fewer steps than the whole curve takes.
  DrawCurveByIndex(wg_, index, false, false, &across);
  const int32_t atHit = LastCurveDrawStats().lines;
  DrawCurve(index);
  EXPECT_GT(atHit, 0);
  EXPECT_LT(atHit, LastCurveDrawStats().lines);
}

TEST_F(GeoCurves, ACurveOfOnePointOrABrokenSplineIsNeitherDrawnNorHit) {
  Rect all{0, 0, kHeight, kWidth};
  StoredSpline point = Bezier(3, {{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  StoredSpline broken = Bezier(3, {{-5, 0}, {-2, 4}, {2, 4}, {5, 0}});
  broken.knots[1].mult = 1;  // multiplicities no longer match the control points
  for (const StoredSpline& s : {point, broken}) {
    const int32_t index = CreateCurve(wg_, s);
    ASSERT_GT(index, 0);
    DrawCurve(index);
    EXPECT_EQ(Lit().size(), 0u);
    EXPECT_FALSE(DrawCurveByIndex(wg_, index, false, false, &all));
  }
}

TEST_F(GeoCurves, AMidpointOutsideTheWindowPutsTheLabelAtTheDeepestDrawnPoint) {
  // An arch whose top (the parameter midpoint, y 11: pixel row -13) lies above the window.
  const StoredSpline s = Bezier(2, {{-10, -2}, {0, 24}, {10, -2}});
  const int32_t index = CreateCurve(wg_, s);
  SetEntityLabelsShown(true);
  ClearGeoLabels();
  Fill(offscreen_, 0);
  BeginGeoUpdate(true);
  DrawCurveEntity(wg_, index, 0, true);
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
  EndGeoUpdate();
  Point at{};
  ASSERT_TRUE(LastCurveLabelPoint(&at));
  const int32_t steps = LastCurveDrawStats().lines;
  // The oracle's deepest point: the largest distance to the window's edges along the curve.
  const Rect clip{0, 0, kHeight, kWidth};
  double best = -1;
  for (const Pt2& p : Samples(s, 20000)) {
    if (p.x <= clip.left || p.x >= clip.right || p.y <= clip.top || p.y >= clip.bottom) continue;
    best = std::max(best, std::min({p.x - clip.left, clip.right - p.x, p.y - clip.top, clip.bottom - p.y}));
  }
  // The label takes the deepest of the drawn points: on the curve, and no further from the
  // deepest curve point than half a step along the curve.
  const std::vector<Pt2> curve = Samples(s, 20000);
  double length = 0;
  for (size_t i = 1; i < curve.size(); ++i) length += std::hypot(curve[i].x - curve[i - 1].x, curve[i].y - curve[i - 1].y);
  double off = 1e300;
  for (const Pt2& p : curve) off = std::min(off, std::hypot(p.x - at.h, p.y - at.v));
  EXPECT_LE(off, 1.5);
  const double inset = std::min({at.h - clip.left, clip.right - at.h, at.v - clip.top, clip.bottom - at.v});
  EXPECT_LE(inset, best + 1);
  EXPECT_GE(inset, best - length / steps / 2 - 1);
  // A midpoint inside the window is the label point itself.
  const StoredSpline low = Bezier(2, {{-5, 0}, {0, 4}, {5, 0}});
  DrawCurve(CreateCurve(wg_, low), true);
  ASSERT_TRUE(LastCurveLabelPoint(&at));
  const Pt2 mid = Screen(DeBoor(low, 0.5));
  EXPECT_NEAR(at.h, mid.x, 1.0);
  EXPECT_NEAR(at.v, mid.y, 1.0);
  SetEntityLabelsShown(false);
}

TEST_F(GeoCurves, AGraphicsPrefsRecordOfAnotherSizeIsReplacedByTheDefaults) {
  const ResType type = DefaultsResType(FourCC("EngV"), FourCC("MetV"));
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  std::memset(*h, 0x7F, 10);
  AddUserDefaultsRes(h, type, 102, "Graphics Prefs");
  EXPECT_EQ(CurveStepCount(), 32);
  Handle now = GetUserDefaultsRes(type, 102);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(GetHandleSize(now), 21);
  int16_t steps = 0;
  std::memcpy(&steps, *now + 15, 2);
  EXPECT_EQ(steps, 32);
  // A record of the right size is read: 8 steps give 9 per unit span.
  steps = 8;
  std::memcpy(*now + 15, &steps, 2);
  ChangedResource(now);
  EXPECT_EQ(CurveStepCount(), 8);
  const StoredSpline s = Bezier(5, {{-11, 0}, {-9, 8}, {-6, -8}, {-3, 8}, {-1, -8}, {0, 0}});
  DrawCurve(CreateCurve(wg_, s));
  EXPECT_EQ(LastCurveDrawStats().lines, 9);
  // Without a user defaults file: the default step count, and no alert about the file.
  refnums.userDefaultsRefNum = -1;
  OSKClearMessageBoxLog();
  EXPECT_EQ(CurveStepCount(), 32);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  refnums.userDefaultsRefNum = userRef_;
}

TEST_F(GeoCurves, ASplineToolpathMoveIsDrawnOnItsCurve) {
  const StoredSpline st = Bezier(3, {{-10, 5}, {-3, -8}, {3, 8}, {10, -5}});
  Geom::Spline spline;
  FromStoredSpline(st, spline);
  CFeature f;
  f.set_type(kFeatLine);
  f.set_geom(spline);
  ASSERT_EQ(int32_t(f.type), kFeatSpline);
  Fill(offscreen_, 0);
  BeginGeoUpdate(true);
  SetPathPen(0, 1);
  DrawFeature(f, false, false, 0);
  EndGeoUpdate();
  ExpectOnCurve(Lit(), Samples(st, 4000), 1.5, 1.5);
}
