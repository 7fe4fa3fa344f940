// The kernel's boxes against closed-form answers: the overlap margin applied on both boxes, the
// boxes of arcs of both senses (their axis extremes inside or outside the sweep), shrinking,
// crossing a line, and the distances from a box to a point and to another box.
#include "toolpaths/solidsupport/kernel_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class KernelBoxes : public InchKernelTest {};

void ExpectBox(const NC_Box2& b, double xmin, double ymin, double xmax, double ymax, double tol, const char* what) {
  EXPECT_NEAR(b.xmin, xmin, tol) << what;
  EXPECT_NEAR(b.ymin, ymin, tol) << what;
  EXPECT_NEAR(b.xmax, xmax, tol) << what;
  EXPECT_NEAR(b.ymax, ymax, tol) << what;
}

CFeature Arc(double cx, double cy, double r, double a0, double a1, int32_t sense) {
  CFeature g;
  g.set_type(kFeatCircle);
  g.init_attributes();
  FeatCircle& c = g.u.std_feat.feat_type.acircle;
  c.radius = r;
  c.centre[0] = cx;
  c.centre[1] = cy;
  c.centre[2] = 0;
  c.direction = sense;
  g.set_start({cx + r * std::cos(a0), cy + r * std::sin(a0), 0});
  g.set_end({cx + r * std::cos(a1), cy + r * std::sin(a1), 0});
  return g;
}

TEST_F(KernelBoxes, OverlapWidensBothBoxesByTheKernelTolerance) {
  const double t = NC_PointTol;
  const NC_Box2 a{0, 0, 1, 1};
  struct Case {
    NC_Box2 b;
    bool overlaps;
  } cases[] = {
      {{1 + 1.5 * t, 0, 2, 1}, true},  {{1 + 2.5 * t, 0, 2, 1}, false}, {{-2, 0, -1.5 * t, 1}, true},
      {{-2, 0, -2.5 * t, 1}, false},   {{0, 1 + 1.5 * t, 1, 2}, true},  {{0, 1 + 2.5 * t, 1, 2}, false},
      {{0, -2, 1, -1.5 * t}, true},    {{0, -2, 1, -2.5 * t}, false},   {{0.2, 0.2, 0.3, 0.3}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NC_Box2_Overlaps(&a, &c.b), c.overlaps) << c.b.xmin << " " << c.b.ymin;
    EXPECT_EQ(NC_Box2_Overlaps(&c.b, &a), c.overlaps);
  }
  // Metric parts: the same gaps in millimetres.
  SetPartUnits(false);
  NC_SetTolerances();
  const NC_Box2 near{1 + 1.5 * 0.00254, 0, 2, 1}, far{1 + 2.5 * 0.00254, 0, 2, 1};
  EXPECT_TRUE(NC_Box2_Overlaps(&a, &near));
  EXPECT_FALSE(NC_Box2_Overlaps(&a, &far));
  // A margin of its own, applied once; a 3-D box's XY bounds.
  const NC_Box2 gap{1.3, 0, 2, 1};
  EXPECT_TRUE(NC_Box2_OverlapsTol(&a, &gap, 0.3));
  EXPECT_FALSE(NC_Box2_OverlapsTol(&a, &gap, 0.29));
  const NC_Box3 solid{1.3, 0, -5, 2, 1, 5};
  EXPECT_TRUE(NC_Box2_OverlapsBox3(&a, &solid, 0.3));
  EXPECT_FALSE(NC_Box2_OverlapsBox3(&a, &solid, 0.29));
}

TEST_F(KernelBoxes, ArcBoxesTakeTheExtremesInsideTheSweep) {
  struct Case {
    double a0, a1;
    int32_t sense;
    NC_Box2 box;
  } cases[] = {
      {0, kPi / 2, 1, {0, 0, 1, 1}},           // quarter counter-clockwise
      {kPi / 2, 0, 1, {-1, -1, 1, 1}},         // three quarters counter-clockwise
      {kPi / 2, 0, 0, {0, 0, 1, 1}},           // the same ends clockwise: the quarter
      {0, kPi / 2, 0, {-1, -1, 1, 1}},
      {kPi / 4, 3 * kPi / 4, 1, {-std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), 1}},
      {kPi / 4, 3 * kPi / 4, 0, {-1, -1, 1, std::sqrt(0.5)}},
      {0.3, 0.3, 1, {-1, -1, 1, 1}},           // a full circle
      {-0.1, 0.1, 1, {std::cos(0.1), -std::sin(0.1), 1, std::sin(0.1)}},
      {0.1, -0.1, 0, {std::cos(0.1), -std::sin(0.1), 1, std::sin(0.1)}},
  };
  for (const Case& c : cases) {
    const NC_Box2 b = NC_Box2_OfFeatureRet(Arc(0, 0, 1, c.a0, c.a1, c.sense));
    ExpectBox(b, c.box.xmin, c.box.ymin, c.box.xmax, c.box.ymax, 1e-12, "arc");
  }
  // A LINE: the extent of its ends; another type leaves the box alone.
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({3, -1, 2});
  line.set_end({1, 4, 0});
  ExpectBox(NC_Box2_OfFeatureRet(line), 1, -1, 3, 4, 0, "line");
  CFeature rapid = line;
  rapid.set_type(kFeatRapid);
  NC_Box2 kept{7, 7, 8, 8};
  NC_Box2_OfFeature(&kept, rapid);
  ExpectBox(kept, 7, 7, 8, 8, 0, "rapid");
}

// A small arc whose start lies 0.004 rad before its x extreme: the plane-geometry locator puts
// the extreme at the start (they are 4e-5 apart), yet the arc passes through it, so the box must
// reach cx + r rather than stop at the start's x (8e-8 short).
TEST_F(KernelBoxes, AnExtremeJustInsideTheSweepStillBoundsTheBox) {
  const double r = 0.01;
  for (int32_t sense : {1, 0}) {
    const double a0 = sense == 1 ? -0.004 : 0.004, a1 = sense == 1 ? 1.0 : -1.0;
    const NC_Box2 b = NC_Box2_OfFeatureRet(Arc(2, 3, r, a0, a1, sense));
    EXPECT_NEAR(b.xmax, 2 + r, 1e-15) << sense;
    // Starting just after the extreme, the start's x is the bound.
    const NC_Box2 c = NC_Box2_OfFeatureRet(Arc(2, 3, r, -a0, a1, sense));
    EXPECT_NEAR(c.xmax, 2 + r * std::cos(0.004), 1e-15) << sense;
  }
}

TEST_F(KernelBoxes, ShrinkingCrossingAndDistances) {
  const NC_Box2 unit{0, 0, 1, 1};
  NC_Box2 out{5, 5, 5, 5};
  NC_Box2_Inset(&unit, &out, 0.1);
  ExpectBox(out, 0.1, 0.1, 0.9, 0.9, 1e-15, "0.1");
  for (double d : {0.5, 0.0, -0.1, 0.7}) {
    out = {5, 5, 5, 5};
    NC_Box2_Inset(&unit, &out, d);
    ExpectBox(out, 0, 0, 0, 0, 0, "zero box");
  }
  struct Line {
    double n[2], e, s;
    bool crosses;
  } lines[] = {
      {{1, 0}, 0.5, 0, true},   {{1, 0}, 1, 0, false},   {{1, 0}, 1, 1e-12, true}, {{1, 0}, 1.5, 0, false},
      {{0, 1}, 0.25, 0, true},  {{0, 1}, 0, 0, false},   {{0, 1}, 0, 1e-12, true},
      // x + y = 1 runs through two corners: no strict sign change, so only a positive threshold
      {{std::sqrt(0.5), std::sqrt(0.5)}, std::sqrt(0.5), 0, false},
      {{std::sqrt(0.5), std::sqrt(0.5)}, std::sqrt(0.5), 1e-12, true},
  };
  for (const Line& l : lines)
    EXPECT_EQ(NC_Box2_CrossesLine(&unit, l.n, l.e, l.s), l.crosses) << l.n[0] << " " << l.e << " " << l.s;

  struct Point {
    double p[3], distance;
  } points[] = {{{2, 3, 9}, std::sqrt(5.0)}, {{-3, -4, 0}, 5}, {{0.5, 1.25, 0}, 0.25}, {{-0.5, 0.5, 0}, 0.5},
                {{0.3, 0.7, 0}, 0},           {{1, 1, 0}, 0}};
  for (const Point& p : points) EXPECT_NEAR(NC_Box2_PointDistance(&unit, p.p), p.distance, 1e-15) << p.p[0];

  struct Other {
    NC_Box2 b;
    double distance;
  } others[] = {{{2, 0.5, 3, 3}, 1}, {{4, 5, 6, 7}, 5}, {{1, 1, 2, 2}, 0}, {{0.5, -1, 0.6, 2}, 0}, {{-2, -3, -1, -2}, std::sqrt(5.0)}};
  for (const Other& o : others) {
    EXPECT_NEAR(NC_Box2_Distance(&unit, &o.b), o.distance, 1e-15);
    EXPECT_NEAR(NC_Box2_Distance(&o.b, &unit), o.distance, 1e-15);
  }
}

TEST_F(KernelBoxes, ContainmentCornersAndPointBoxes) {
  const double t = NC_PointTol;
  const NC_Box2 unit{0, 0, 1, 1};
  const NC_Box2 inside{0.2, -0.5 * t, 1 + 0.5 * t, 0.8}, outside{0.2, -2 * t, 0.5, 0.5};
  EXPECT_TRUE(NC_Box2_ContainsBox(&unit, &inside));
  EXPECT_FALSE(NC_Box2_ContainsBox(&unit, &outside));
  EXPECT_TRUE(NC_Box2_Contains(&unit, &outside, 2 * t));
  EXPECT_FALSE(NC_Box2_Contains(&unit, &outside, 1.5 * t));
  const double p[3] = {3, 4, 5};
  NC_Box2 around;
  NC_Box2_AroundPoint(&around, p);
  ExpectBox(around, 3 - t, 4 - t, 3 + t, 4 + t, 0, "around");
  NC_Box3 cube;
  const double o[3] = {0, 0, 0};
  NC_Box3_AroundPoint(&cube, o);
  EXPECT_EQ(cube.xmin, -t);
  EXPECT_EQ(cube.zmin, -t);
  EXPECT_EQ(cube.zmax, t);
  const NC_Box2 moved{0.5 * t, -0.5 * t, 1 + 0.5 * t, 1};
  EXPECT_TRUE(NC_Box2_CornersMatch(&unit, &moved, t));
  EXPECT_FALSE(NC_Box2_CornersMatch(&unit, &moved, 0.7 * t));  // 0.707 t apart at the min corner
  TPt3d c[4];
  NC_Box2_Corners(&unit, c);
  EXPECT_TRUE(c[1] == (TPt3d{1, 0, 0}) && c[2] == (TPt3d{1, 1, 0}) && c[3] == (TPt3d{0, 1, 0}));
  NC_Box2 grown{0, 0, 0, 0};
  NC_Box2_FromPoints(&grown, p, o);
  const NC_Box2 other{-1, 2, 0.5, 6};
  NC_Box2_Union(&grown, &other);
  ExpectBox(grown, -1, 0, 3, 6, 0, "union");
  NC_Box3 box3;
  const double q[3] = {-1, 7, 2}, r[3] = {4, 0, -3};
  NC_Box3_OfTriangle(&box3, p, q, r);
  EXPECT_TRUE(box3.xmin == -1 && box3.ymin == 0 && box3.zmin == -3 && box3.xmax == 4 && box3.ymax == 7 && box3.zmax == 5);
  EXPECT_DOUBLE_EQ(NC_Box3_DiagonalXY(&box3), std::hypot(5.0, 7.0));
  NC_Box3 a3{0, 0, 0, 1, 1, 1}, b3{0, 0, 1 + 1.5 * t, 1, 1, 2}, c3{0, 0, 1 + 2.5 * t, 1, 1, 2};
  EXPECT_TRUE(NC_Box3_Overlaps(&a3, &b3));
  EXPECT_FALSE(NC_Box3_Overlaps(&a3, &c3));
}

TEST_F(KernelBoxes, PointMeasuresAndBoxGrowth) {
  const double p[3] = {1, 2, 3}, q[3] = {4, -2, 15};
  EXPECT_EQ(NC_DistSq2d(p, q), 25);
  EXPECT_EQ(NC_DistSq3d(p, q), 169);
  EXPECT_EQ(NC_Dot3d(p, q), 4 - 4 + 45);
  EXPECT_TRUE(NC_PointsCloser2d(p, q, 5.000001));
  EXPECT_FALSE(NC_PointsCloser2d(p, q, 5));  // strictly below
  NC_Box3 box;
  NC_Box3_SetPoint(&box, p);
  EXPECT_TRUE(box.xmin == 1 && box.xmax == 1 && box.zmin == 3 && box.zmax == 3);
  NC_Box3_AddPoint(&box, q);
  EXPECT_TRUE(box.xmin == 1 && box.ymin == -2 && box.zmin == 3 && box.xmax == 4 && box.ymax == 2 && box.zmax == 15);
  NC_Box3 grown;
  const double r[3] = {-7, 0, 20};
  NC_Box3_UniteInto(&grown, &box, r);
  EXPECT_TRUE(grown.xmin == -7 && grown.zmax == 20 && grown.ymin == -2 && box.xmin == 1);
  NC_Box3_UniteInto(&box, &box, r);  // the target may be the box
  EXPECT_TRUE(box.xmin == -7 && box.zmax == 20);
  NC_Box3 other{-10, 5, 0, -9, 6, 1}, copy;
  NC_Box3_Union(&box, &other);
  EXPECT_TRUE(box.xmin == -10 && box.ymax == 6 && box.zmin == 0 && box.zmax == 20);
  NC_Box3_Copy(&copy, &box);
  EXPECT_EQ(std::memcmp(&copy, &box, sizeof box), 0);
  NC_Box3_FromPoints(&copy, q, p);
  EXPECT_TRUE(copy.xmin == 1 && copy.ymin == -2 && copy.zmax == 15);
  NC_Box3_Reset(&copy);
  EXPECT_TRUE(copy.xmin == 0 && copy.zmax == 0);
  const NC_Box2 b{-1, 2, 3, 8};
  const TPt3d lo = NC_Box2_MinCorner(&b), hi = NC_Box2_MaxCorner(&b), mid = NC_Box2_Centre(&b);
  EXPECT_TRUE(lo.x == -1 && lo.y == 2 && hi.x == 3 && hi.y == 8 && mid.x == 1 && mid.y == 5 && mid.z == 0);
  const TPt3d flat = NC_Point_ToXY(q);
  EXPECT_TRUE(flat.x == 4 && flat.y == -2 && flat.z == 0);
  NC_Box2 c{9, 9, 9, 9};
  NC_Copy32(&c, &b);
  EXPECT_EQ(std::memcmp(&c, &b, sizeof b), 0);
  NC_Box2_Set(&c, 1, 2, 3, 4);
  EXPECT_TRUE(c.xmin == 1 && c.ymin == 2 && c.xmax == 3 && c.ymax == 4);
  NC_Box2_AddPoint(&c, q);
  EXPECT_TRUE(c.xmax == 4 && c.ymin == -2 && c.xmin == 1 && c.ymax == 4);
  NC_Clear32(&c);
  EXPECT_TRUE(c.xmin == 0 && c.ymin == 0 && c.xmax == 0 && c.ymax == 0);
  EXPECT_TRUE(NC_Box2_ContainsPoint(&b, p) && !NC_Box2_ContainsPoint(&b, q));
}

TEST_F(KernelBoxes, PlanBoxesOfSolidBoxesDropTheirHeights) {
  const NC_Box3 k{1, 2, 3, 4, 5, 6};
  ExpectBox(NC_Box2_OfBox3(&k), 1, 2, 4, 5, 0, "kernel box");
  // The solids' box keeps its maximum corner first; the plan box is the same either way.
  CBox3d b = CBox3d::FromPoint(TPt3d{4, 5, -6});
  b.AddPoint(TPt3d{1, 2, 3});
  ExpectBox(NC_Box2_OfBox3(b), 1, 2, 4, 5, 0, "solid box");
  // A box that lies 0.45 beside it in x: within a margin of 0.5, not of 0.4.
  const NC_Box2 beside{4.45, 3, 6, 4};
  const NC_Box2 plan = NC_Box2_OfBox3(b);
  EXPECT_TRUE(NC_Box2_OverlapsTol(&beside, &plan, 0.5));
  EXPECT_FALSE(NC_Box2_OverlapsTol(&beside, &plan, 0.4));
}

}  // namespace
