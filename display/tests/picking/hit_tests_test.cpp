// The pick aperture and the point, segment, arc, spline and curve tests, by tables of points in
// a view of fixed scale (model space) and a tilted one (screen space).
#include "display/tests/picking/picking_fixture.h"

#include "display/geowindow/geo_hit_tests.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/tests/curve_fixture.h"

#include <gtest/gtest.h>

namespace picktest {
namespace {

TEST_F(PickingTest, TheApertureIsASquareOfTwiceTheDistancePlusOnePixels) {
  struct Case {
    int32_t half;
    Rect rect;
    double model;
  } cases[] = {
      {-1, Rect{70, 95, 81, 106}, 0.25},  // the preferences' pick distance, 5
      {3, Rect{72, 97, 79, 104}, 0.15},
      {0, Rect{75, 100, 76, 101}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.half);
    SetPickAperture(Point{75, 100}, c.half);
    const Rect r = GetPickRect();
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_DOUBLE_EQ(GetPickModelHalfSize(), c.model);
    const CBox3d box = GetPickModelBox(Cs(), 0);
    EXPECT_NEAR(box.min.x, -c.model, 1e-12);
    EXPECT_NEAR(box.max.y, c.model, 1e-12);
  }
}

TEST_F(PickingTest, PointsHitInsideTheBoxInModelSpaceAndBeforeTheFarEdgesOnTheScreen) {
  SetPickAperture(Point{75, 100}, -1);  // rectangle 95..106 x 70..81, box +-0.25
  struct Case {
    double x, y;
    bool model, screen;
  } cases[] = {
      {0, 0, true, true},
      {0.25, 0, true, true},     // pixel 105: the last column inside
      {-0.25, 0.25, true, true}, // the top left pixel
      {0.3, 0, false, false},    // pixel 106: the right edge lies outside
      {0, -0.3, false, false},   // pixel 81: the bottom edge lies outside
      {0, -0.25, true, true},
      {0.26, 0, false, true},    // rounds to pixel 105, outside the box
      {-0.26, 0, false, true},   // rounds to pixel 95
      {1e9, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(PickPointHitModel({c.x, c.y, 0}, Cs()), c.model);
    EXPECT_EQ(PickPointHitScreen({c.x, c.y, 0}, Cs()), c.screen);
    EXPECT_EQ(PickPointHit({c.x, c.y, 0}, Cs()), c.model) << "an unrotated view tests in model space";
  }
  // A projection clamped to the 16-bit range would land in a rectangle at the top of the range.
  SetPickAperture(Point{-32763, 100}, -1);
  EXPECT_EQ(GetPickRect().top, -32768);
  const double yClamped = 50000, yInside = (75 + 32766) / kZoom;
  EXPECT_FALSE(PickPointHitScreen({0, yClamped, 0}, Cs()));
  EXPECT_TRUE(PickPointHitScreen({0, yInside, 0}, Cs()));

  // Tilted, a point is tested on the screen, where y shrinks by half.
  Tilt();
  SetPickAperture(Point{75, 100}, -1);
  struct Tilted {
    double x, y;
    bool hit;
  } tilted[] = {{0, 0.4, true}, {0, 0.5, true}, {0, 0.6, false}, {0, -0.5, true}, {0, -0.6, false}, {0.3, 0, false}};
  for (const Tilted& c : tilted) {
    SCOPED_TRACE(testing::Message() << "tilted " << c.x << "," << c.y);
    EXPECT_EQ(PickPointHit({c.x, c.y, 0}, Cs()), c.hit);
  }
}

TEST_F(PickingTest, SegmentsHitWhereTheyCrossTheApertureInBothViews) {
  struct Case {
    TPt3d a, b;
    bool plain, tilted;
  } cases[] = {
      {{-5, 0, 0}, {5, 0, 0}, true, true},
      {{-5, 0.2, 0}, {5, 0.2, 0}, true, true},    // 4 pixels above (2 tilted)
      {{-5, 0.3, 0}, {5, 0.3, 0}, false, true},   // 6 pixels above, 3 tilted
      {{-5, 0.6, 0}, {5, 0.6, 0}, false, false},  // 12 and 6 pixels above
      {{0.5, -1, 0}, {0.5, 1, 0}, false, false},  // 10 pixels right
      {{-1, 1, 0}, {1, -1, 0}, true, true},
      {{0.4, 0, 0}, {5, 0, 0}, false, false},     // on the line through the point, beside it
      {{-0.1, -0.1, 0}, {0.1, 0.1, 0}, true, true},  // wholly inside
  };
  SetPickAperture(Point{75, 100}, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
    EXPECT_EQ(PickSegmentHitModel(c.a, c.b, Cs()), c.plain);
    EXPECT_EQ(PickSegmentHit(c.a, c.b, Cs()), c.plain);
  }
  Tilt();
  SetDisplayCS(Cs(), false);
  ASSERT_FALSE(IsViewUnrotated());
  SetPickAperture(Point{75, 100}, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tilted " << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
    EXPECT_EQ(PickSegmentHit(c.a, c.b, Cs()), c.tilted);
  }
}

PickArc Ring(double r) {
  PickArc a;
  a.radius = r;
  return a;
}
PickArc Arc(TPt3d s, TPt3d e, double r, int32_t dir) {
  PickArc a;
  a.start = s;
  a.end = e;
  a.radius = r;
  a.direction = dir;
  a.full = false;
  return a;
}

TEST_F(PickingTest, ArcsAreRingsCutToTheirSweepWithTheComplementForAHalfTurn) {
  const double k = std::sqrt(0.5) * 2;
  const PickArc halfCcw = Arc({2, 0, 0}, {-2, 0, 0}, 2, 1), halfCw = Arc({2, 0, 0}, {-2, 0, 0}, 2, 0);
  const PickArc quarter = Arc({2, 0, 0}, {0, 2, 0}, 2, 1), threeQuarters = Arc({2, 0, 0}, {0, 2, 0}, 2, 0);
  const PickArc threeQuartersCcw = Arc({2, 0, 0}, {0, -2, 0}, 2, 1);
  struct Case {
    const char* what;
    PickArc arc;
    double x, y;
    bool model;
  } cases[] = {
      {"ring", Ring(2), 1.8, 0, true},
      {"ring", Ring(2), 2.25, 0, true},
      {"ring", Ring(2), 1.7, 0, false},
      {"ring", Ring(2), 2.3, 0, false},
      {"ring", Ring(2), 0, 0, false},
      {"ring", Ring(2), 0, -2, true},
      {"small ring", Ring(0.1), 0, 0, false},  // r - d < 0: the square still keeps the centre out
      {"small ring", Ring(0.1), 0.2, 0, true},
      {"half ccw", halfCcw, 0, 2, true},
      {"half ccw", halfCcw, 0, -2, false},
      {"half ccw", halfCcw, 2.1, 0, true},   // its ends count: the complement of the other half
      {"half ccw", halfCcw, -2.1, 0, true},
      {"half cw", halfCw, 0, -2, true},
      {"half cw", halfCw, 0, 2, false},
      {"quarter", quarter, k, k, true},
      {"quarter", quarter, -k, -k, false},
      {"quarter", quarter, -2, 0, false},
      {"three quarters", threeQuarters, -k, -k, true},
      {"three quarters", threeQuarters, k, k, false},
      {"three quarters ccw", threeQuartersCcw, -2, 0, true},
      {"three quarters ccw", threeQuartersCcw, 0, 2, true},
      {"three quarters ccw", threeQuartersCcw, k, -k, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << c.x << "," << c.y);
    SetPickAperture(PixelOf(c.x, c.y), -1);
    EXPECT_EQ(PickArcHitModel(c.arc, Cs()), c.model);
    EXPECT_EQ(PickArcHit(c.arc, Cs()), c.model);
  }
  // On the screen of the tilted view the ring is an ellipse 40 by 20 pixels about the origin.
  Tilt();
  struct Screen {
    const char* what;
    PickArc arc;
    Point at;
    bool hit;
  } screen[] = {
      {"ring", Ring(2), Point{75, 140}, true},
      {"ring", Ring(2), Point{55, 100}, true},
      {"ring", Ring(2), Point{75, 100}, false},
      {"ring", Ring(2), Point{75, 147}, false},
      {"half ccw", halfCcw, Point{55, 100}, true},   // (0, 2) above
      {"half ccw", halfCcw, Point{95, 100}, false},  // (0, -2) below
      {"half cw", halfCw, Point{95, 100}, true},
      {"half cw", halfCw, Point{55, 100}, false},
  };
  for (const Screen& c : screen) {
    SCOPED_TRACE(testing::Message() << "tilted " << c.what << " at " << c.at.h << "," << c.at.v);
    SetPickAperture(c.at, -1);
    EXPECT_EQ(PickArcHit(c.arc, Cs()), c.hit);
    EXPECT_EQ(PickArcHitScreen(c.arc, Cs()), c.hit);
  }
}

TEST_F(PickingTest, AnArcWhoseScreenBoxMissesThePickRectangleIsNotWalked) {
  trCircle arc{};
  arc.radius = 1;
  arc.start[0] = 1;
  arc.end[1] = 1;  // a quarter from (1, 0) to (0, 1): pixels 100..120 x 55..75
  arc.dir = 1;
  struct Case {
    Rect rect;
    bool misses;
  } cases[] = {
      {Rect{40, 100, 50, 120}, true},   // above
      {Rect{60, 80, 70, 99}, true},     // left
      {Rect{60, 120, 70, 130}, false},  // touching its right side
      {Rect{80, 80, 90, 90}, true},     // below left: the quarter does not reach the lower half
      {Rect{60, 105, 65, 110}, false},  // inside the box (not on the arc: the box says nothing more)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top);
    EXPECT_EQ(ArcBoxMissesRect(arc, Cs(), c.rect), c.misses);
  }
}

TEST_F(PickingTest, SplinesAndCurvesHitAlongTheirDrawnShape) {
  // The arch x = 3t, y = 3t(1 - t): its top (1.5, 0.75) lies on pixel (130, 60).
  const Geom::Spline arch = curvetest::Arch();
  struct Case {
    Point at;
    bool hit;
  } cases[] = {
      {Point{60, 130}, true},
      {Point{65, 130}, true},   // 5 pixels below the top
      {Point{67, 130}, false},  // 7 below
      {Point{53, 130}, false},  // 7 above
      {Point{75, 100}, true},   // its start
      {Point{75, 166}, false},  // 6 pixels beyond its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.h << "," << c.at.v);
    SetPickAperture(c.at, -1);
    EXPECT_EQ(PickSplineHit(arch, Cs()), c.hit);
  }
  // Tilted, the top lies on pixel (130, 67.5).
  Tilt();
  for (const Case& c : {Case{Point{68, 130}, true}, Case{Point{60, 130}, false}}) {
    SCOPED_TRACE(testing::Message() << "tilted " << c.at.h << "," << c.at.v);
    SetPickAperture(c.at, -1);
    EXPECT_EQ(PickSplineHit(arch, Cs()), c.hit);
  }
  GetDefaultViewRecord(&CurrentView());
  CurrentView().panX = 100;
  CurrentView().panY = 75;
  CurrentView().zoom = kZoom;
  ClearViewMatrixCache();
  // A spline without extent never hits, even where it lies.
  const Geom::Spline dot = curvetest::Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
  SetPickAperture(Point{75, 100}, -1);
  EXPECT_FALSE(PickSplineHit(dot, Cs()));

  // The stored curve goes through its own system's drawing.
  InstallCurveStoreHooks();
  const int32_t slot = CreateCurve(wg_, arch);
  ASSERT_GT(slot, 0);
  const int16_t before = GetDisplayCS();
  SetPickAperture(Point{60, 130}, -1);
  EXPECT_TRUE(PickCurveHit(wg_, slot));
  EXPECT_TRUE(DrawCurveHitTest(wg_, slot, GetPickRect()));
  SetPickAperture(Point{67, 130}, -1);
  EXPECT_FALSE(PickCurveHit(wg_, slot));
  EXPECT_EQ(GetDisplayCS(), before) << "the display system is put back";
  SetCurveSplineHooks(CurveSplineHooks{});
}

TEST_F(PickingTest, ToolpathElementsHitByTheirKind) {
  CFeature line = MakeLineFeature(TPt3d{-1, 0, 0}, TPt3d{1, 0, 0});
  CFeature rapid;
  rapid.set_type(kFeatRapid);
  rapid.set_start(TPt3d{0, -1, 0});
  rapid.set_end(TPt3d{0.5, 1, 0});
  CFeature point;
  point.set_type(kFeatPoint);
  point.set_start(TPt3d{0.1, 0.1, 0});
  CFeature circle;
  circle.set_type(kFeatCircle);
  circle.set_start(TPt3d{2, 0, 0});
  circle.set_end(TPt3d{-2, 0, 0});
  circle.u.std_feat.feat_type.acircle.radius = 2;
  for (double& v : circle.u.std_feat.feat_type.acircle.centre) v = 0;
  circle.u.std_feat.feat_type.acircle.direction = 1;
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  dwell.set_start(TPt3d{0, 0, 0});
  struct Case {
    const char* what;
    const CFeature* f;
    Point at;
    bool hit;
  } cases[] = {
      {"line", &line, Point{75, 100}, true},   {"line", &line, Point{85, 100}, false},
      {"rapid", &rapid, Point{75, 110}, true}, {"point", &point, Point{73, 102}, true},
      {"point", &point, Point{80, 110}, false}, {"circle", &circle, PixelOf(0, 2), true},
      {"circle", &circle, PixelOf(0, -2), false}, {"dwell", &dwell, Point{75, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPickAperture(c.at, -1);
    EXPECT_EQ(FeatureHit(*c.f, Cs()), c.hit);
  }
}

}  // namespace
}  // namespace picktest
