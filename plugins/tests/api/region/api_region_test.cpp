// Regions for plug-ins on squares drawn through the path exports: loops read one by one, boxes,
// depth, direction, the point test, booleans, offsets, transforms and the split at an axis
// plane. Boxes and areas are worked out by hand from the corners (areas by the shoelace formula
// over the loops' end points).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/pocket/region_offset.h"

namespace {

using Box = std::array<double, 4>;

class ApiRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    for (QvPathHandle p : paths_) qv_PathDelete(p);
    for (void* r : regions_) qv_DeleteRegion(r);
    xAccuracy = savedTol_;
  }
  // A square loop through the path exports, counter-clockwise when ccw.
  QvPathHandle Square(double x0, double y0, double x1, double y1, bool ccw, double z = 0) {
    QvPathHandle p = nullptr;
    EXPECT_EQ(qv_PathCreate(&p), 0);
    paths_.push_back(p);
    std::vector<std::array<double, 3>> c = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    if (!ccw) std::swap(c[1], c[3]);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(qv_PathAddLine(p, c[k].data(), c[(k + 1) % 4].data(), 1), 0);
    return p;
  }
  void* Region(double z = 0) {
    void* r = nullptr;
    EXPECT_EQ(qv_CreateEmptyRegionEx(&r, 1, z), 0);
    regions_.push_back(r);
    return r;
  }
  // The square 0..10 with the island 3..6.
  void* WithIsland() {
    void* r = Region();
    EXPECT_EQ(qv_AddRegionLoop(r, Square(0, 0, 10, 10, true), 1), 0);
    EXPECT_EQ(qv_AddRegionLoop(r, Square(3, 3, 6, 6, false), 0), 0);
    return r;
  }
  static double LoopArea(QvPathHandle p) {
    double a = 0;
    for (int32_t i = 0; i < p->count(); ++i) {
      CFeature f;
      p->get(i, f);
      a += f.start().x * f.end().y - f.end().x * f.start().y;
    }
    return a / 2;
  }
  // Signed area of the whole region, loop by loop through qv_GetRegionLoop.
  double RegionArea(void* r) {
    int32_t n = 0;
    EXPECT_EQ(qv_GetRegionNumLoops(r, &n), 0);
    double a = 0;
    for (int32_t i = 0; i < n; ++i) {
      QvPathHandle p = nullptr;
      EXPECT_EQ(qv_GetRegionLoop(r, i, &p), 0);
      a += LoopArea(p);
      qv_PathDelete(p);
    }
    return a;
  }
  static void ExpectBox(const double* got, const Box& want, double tol = 1e-9) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[size_t(k)], tol) << "box value " << k;
  }
  std::vector<QvPathHandle> paths_;
  std::vector<void*> regions_;
  double savedTol_ = 0;
};

TEST_F(ApiRegion, LoopsOneByOne) {
  void* r = WithIsland();
  int32_t n = -1;
  ASSERT_EQ(qv_GetRegionNumLoops(r, &n), 0);
  ASSERT_EQ(n, 2);
  struct Case {
    int32_t index;
    int32_t outer;
    Box box;
    double area;
  } cases[] = {{0, 1, {0, 0, 10, 10}, 100}, {1, 0, {3, 3, 6, 6}, -9}};
  for (const Case& c : cases) {
    int32_t outer = -1;
    ASSERT_EQ(qv_GetRegionLoopOuter(r, c.index, &outer), 0);
    EXPECT_EQ(outer, c.outer) << c.index;
    double box[4] = {};
    ASSERT_EQ(qv_GetRegionLoopBBox(r, c.index, box), 0);
    ExpectBox(box, c.box);
    QvPathHandle p = nullptr;
    ASSERT_EQ(qv_GetRegionLoop(r, c.index, &p), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count(), 4);
    EXPECT_NEAR(LoopArea(p), c.area, 1e-9) << c.index;
    // The handle is a path of its own: emptying it leaves the region's loop whole.
    ASSERT_EQ(qv_PathClear(p), 0);
    qv_PathDelete(p);
  }
  EXPECT_NEAR(RegionArea(r), 91, 1e-9);
  double box[4] = {};
  ASSERT_EQ(qv_GetRegionBBox(r, box), 0);
  ExpectBox(box, {0, 0, 10, 10});

  // Indices outside the loops create no path; null regions and outputs are refused.
  for (int32_t bad : {2, -1}) {
    QvPathHandle p = nullptr;
    EXPECT_EQ(qv_GetRegionLoop(r, bad, &p), -2) << bad;
    EXPECT_EQ(p, nullptr);
    int32_t outer = 7;
    EXPECT_EQ(qv_GetRegionLoopOuter(r, bad, &outer), -2);
    EXPECT_EQ(outer, 7);
    double b[4] = {7, 7, 7, 7};
    EXPECT_EQ(qv_GetRegionLoopBBox(r, bad, b), -2);
    EXPECT_EQ(b[0], 7);
  }
  void* empty = Region();
  QvPathHandle p = nullptr;
  EXPECT_EQ(qv_GetRegionLoop(empty, 0, &p), -2);
  EXPECT_EQ(qv_GetRegionNumLoops(nullptr, &n), -1);
  EXPECT_EQ(qv_GetRegionNumLoops(r, nullptr), -1);
  EXPECT_EQ(qv_GetRegionLoop(nullptr, 0, &p), -1);
  EXPECT_EQ(qv_GetRegionLoop(r, 0, nullptr), -1);
  EXPECT_EQ(qv_GetRegionBBox(nullptr, box), -1);
  EXPECT_EQ(qv_GetRegionBBox(r, nullptr), -1);
  EXPECT_EQ(qv_GetRegionLoopOuter(r, 0, nullptr), -1);
}

TEST_F(ApiRegion, DepthChangesAloneLoopsKeepTheirZ) {
  void* r = Region(2);
  ASSERT_EQ(qv_AddRegionLoop(r, Square(0, 0, 4, 4, true, 2), 1), 0);
  double d = 0;
  ASSERT_EQ(qv_GetRegionDepth(r, &d), 0);
  EXPECT_EQ(d, 2);
  ASSERT_EQ(qv_SetRegionDepth(r, -5), 0);
  ASSERT_EQ(qv_GetRegionDepth(r, &d), 0);
  EXPECT_EQ(d, -5);
  QvPathHandle p = nullptr;
  ASSERT_EQ(qv_GetRegionLoop(r, 0, &p), 0);
  ASSERT_EQ(p->count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    CFeature f;
    p->get(i, f);
    EXPECT_EQ(f.start().z, 2) << i;
    EXPECT_EQ(f.end().z, 2) << i;
  }
  qv_PathDelete(p);
  double box[4] = {};
  ASSERT_EQ(qv_GetRegionLoopBBox(r, 0, box), 0);
  ExpectBox(box, {0, 0, 4, 4});
  EXPECT_EQ(qv_GetRegionDepth(nullptr, &d), -1);
  EXPECT_EQ(qv_GetRegionDepth(r, nullptr), -2);
  EXPECT_EQ(qv_SetRegionDepth(nullptr, 1), -1);
}

TEST_F(ApiRegion, PointsAgainstOuterLoopsAndIslands) {
  void* r = WithIsland();
  struct Case {
    std::array<double, 3> point;
    int32_t inside;
    int32_t status;
  } cases[] = {
      {{1, 1, 0}, 1, 0},    // between the outer loop and the island
      {{4, 4, 0}, 0, 0},    // in the island
      {{20, 5, 0}, 0, 0},   // outside
      {{0, 5, 0}, 0, -2},   // on the outer loop
      {{3, 4.5, 0}, 0, -2}, // on the island
      {{9, 9, 7}, 1, 0},    // z plays no part
  };
  for (const Case& c : cases) {
    int32_t inside = 9;
    EXPECT_EQ(qv_PointInRegion(r, c.point.data(), &inside), c.status) << c.point[0] << "," << c.point[1];
    EXPECT_EQ(inside, c.inside) << c.point[0] << "," << c.point[1];
  }
  const double pt[3] = {1, 1, 0};
  int32_t inside = 0;
  EXPECT_EQ(qv_PointInRegion(nullptr, pt, &inside), -1);
  EXPECT_EQ(qv_PointInRegion(r, nullptr, &inside), -1);
  EXPECT_EQ(qv_PointInRegion(r, pt, nullptr), -1);
}

TEST_F(ApiRegion, DirectionAndReverse) {
  void* r = WithIsland();
  int32_t dir = -1;
  ASSERT_EQ(qv_GetRegionDirection(r, &dir), 0);
  EXPECT_EQ(dir, 1);
  ASSERT_EQ(qv_ReverseRegion(r), 0);
  ASSERT_EQ(qv_GetRegionDirection(r, &dir), 0);
  EXPECT_EQ(dir, 0);
  // Every loop runs the other way: the signed areas change sign.
  EXPECT_NEAR(RegionArea(r), -91, 1e-9);
  void* other = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegion(&other, 2), 0);
  regions_.push_back(other);
  ASSERT_EQ(qv_GetRegionDirection(other, &dir), 0);
  EXPECT_EQ(dir, 0);  // only exactly 1 reads 1
  EXPECT_EQ(qv_GetRegionDirection(nullptr, &dir), -1);
  EXPECT_EQ(qv_GetRegionDirection(r, nullptr), -1);
  EXPECT_EQ(qv_ReverseRegion(nullptr), -1);
}

TEST_F(ApiRegion, IntersectAndUniteSquares) {
  void* a = Region(3);
  ASSERT_EQ(qv_AddRegionLoop(a, Square(0, 0, 10, 10, true, 3), 1), 0);
  void* b = Region(3);
  ASSERT_EQ(qv_AddRegionLoop(b, Square(5, 5, 15, 15, true, 3), 1), 0);
  struct Case {
    bool unite;
    Box box;
    double area;
  } cases[] = {{false, {5, 5, 10, 10}, 25}, {true, {0, 0, 15, 15}, 175}};
  for (const Case& c : cases) {
    void* out = nullptr;
    ASSERT_EQ(c.unite ? qv_UnionRegions(a, b, &out) : qv_IntersectRegions(a, b, &out), 0);
    ASSERT_NE(out, nullptr);
    regions_.push_back(out);
    double box[4] = {};
    ASSERT_EQ(qv_GetRegionBBox(out, box), 0);
    ExpectBox(box, c.box, 1e-6);
    EXPECT_NEAR(RegionArea(out), c.area, 1e-6) << c.unite;
    // The operands' direction and depth; the result owns its path, so it outlives them.
    int32_t dir = 0;
    double depth = -1;
    ASSERT_EQ(qv_GetRegionDirection(out, &dir), 0);
    ASSERT_EQ(qv_GetRegionDepth(out, &depth), 0);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(depth, 3);
    EXPECT_TRUE(static_cast<CPathRgn*>(out)->owns_path());
  }
  void* out = nullptr;
  EXPECT_EQ(qv_IntersectRegions(nullptr, b, &out), -1);
  EXPECT_EQ(qv_UnionRegions(a, nullptr, &out), -2);
  EXPECT_EQ(qv_IntersectRegions(a, b, nullptr), -3);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ApiRegion, CurvesAreRefusedUntilSegmented) {
  // A counter-clockwise loop: a line from (0, 0) to (4, 0) and a clamped cubic back over it.
  QvPathHandle p = nullptr;
  ASSERT_EQ(qv_PathCreate(&p), 0);
  paths_.push_back(p);
  const double s[3] = {0, 0, 0}, e[3] = {4, 0, 0};
  ASSERT_EQ(qv_PathAddLine(p, s, e, 1), 0);
  const int32_t mults[2] = {4, 4};
  const double knots[2] = {0, 1};
  const double pts[16] = {4, 0, 0, 1, 3, 2, 0, 1, 1, 2, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(qv_PathAddCurve(p, 3, 2, 4, mults, knots, pts), 0);
  void* curved = Region();
  ASSERT_EQ(qv_AddRegionLoop(curved, p, 1), 0);
  void* square = Region();
  ASSERT_EQ(qv_AddRegionLoop(square, Square(0, 0, 10, 10, true), 1), 0);

  int32_t has = -1;
  ASSERT_EQ(qv_RegionHasSplines(curved, &has), 0);
  EXPECT_EQ(has, 1);
  ASSERT_EQ(qv_RegionHasSplines(square, &has), 0);
  EXPECT_EQ(has, 0);
  for (bool curvedFirst : {true, false}) {
    void* out = nullptr;
    void* a = curvedFirst ? curved : square;
    void* b = curvedFirst ? square : curved;
    EXPECT_EQ(qv_IntersectRegions(a, b, &out), -4);
    EXPECT_EQ(qv_UnionRegions(a, b, &out), -4);
    EXPECT_EQ(out, nullptr);
  }
  const double pt[3] = {2, 0.5, 0};
  int32_t inside = 9;
  EXPECT_EQ(qv_PointInRegion(curved, pt, &inside), -3);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(qv_OffsetRegion(curved, 0.1), -3);

  ASSERT_EQ(qv_SegmentRegionSplines(curved), 0);
  ASSERT_EQ(qv_RegionHasSplines(curved, &has), 0);
  EXPECT_EQ(has, 0);
  int32_t n = 0;
  ASSERT_EQ(qv_GetRegionNumLoops(curved, &n), 0);
  ASSERT_EQ(n, 1);
  QvPathHandle loop = nullptr;
  ASSERT_EQ(qv_GetRegionLoop(curved, 0, &loop), 0);
  paths_.push_back(loop);
  EXPECT_GT(loop->count(), 3);  // more than the line and the cubic's chord
  // The cubic's top is at y 1.5 (the Bezier at t = 0.5: (0 + 3 x 2 + 3 x 2 + 0) / 8): (2, 0.5) is
  // inside, (2, 1.6) above it.
  EXPECT_EQ(qv_PointInRegion(curved, pt, &inside), 0);
  EXPECT_EQ(inside, 1);
  const double above[3] = {2, 1.6, 0};
  EXPECT_EQ(qv_PointInRegion(curved, above, &inside), 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(qv_RegionHasSplines(nullptr, &has), -1);
  EXPECT_EQ(qv_RegionHasSplines(curved, nullptr), -1);
  EXPECT_EQ(qv_SegmentRegionSplines(nullptr), -1);
}

TEST_F(ApiRegion, OffsetsAndTransforms) {
  // Offsetting the square 0..10 (direction 1) moves its sides out by a positive distance and in
  // by a negative one; a distance below a tenth of the tolerance changes nothing.
  struct Case {
    double distance;
    double halfSide;  // of the offset square's box about (5, 5)
  } cases[] = {{1, 6}, {-1, 4}, {2.5, 7.5}, {0.000005, 5}};
  for (const Case& c : cases) {
    void* r = Region();
    ASSERT_EQ(qv_AddRegionLoop(r, Square(0, 0, 10, 10, true), 1), 0);
    ASSERT_EQ(qv_OffsetRegion(r, c.distance), 0);
    double box[4] = {};
    ASSERT_EQ(qv_GetRegionBBox(r, box), 0);
    ExpectBox(box, {5 - c.halfSide, 5 - c.halfSide, 5 + c.halfSide, 5 + c.halfSide}, 1e-6);
  }
  EXPECT_EQ(qv_OffsetRegion(nullptr, 1), -1);

  void* r = WithIsland();
  // A quarter turn about the z axis, then a shift by (20, 0, 0): (x, y) goes to (20 - y, x).
  const double m[12] = {0, -1, 0, 20, 1, 0, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(qv_TransformRegion(r, m), 0);
  double box[4] = {};
  ASSERT_EQ(qv_GetRegionBBox(r, box), 0);
  ExpectBox(box, {10, 0, 20, 10}, 1e-9);
  ASSERT_EQ(qv_GetRegionLoopBBox(r, 1, box), 0);
  ExpectBox(box, {14, 3, 17, 6}, 1e-9);
  EXPECT_NEAR(RegionArea(r), 91, 1e-9);
  EXPECT_EQ(qv_TransformRegion(nullptr, m), -1);
  EXPECT_EQ(qv_TransformRegion(r, nullptr), -1);
}

TEST_F(ApiRegion, SplitKeepsTheRunAfterTheCut) {
  void* r = Region();
  ASSERT_EQ(qv_AddRegionLoop(r, Square(-5, -5, 5, 5, true), 1), 0);
  struct Case {
    int32_t axis;
    std::array<double, 2> start, end;
  } cases[] = {
      // x < 0 kept: after the cut along x = 0 (upwards) the loop runs over the top, the left side
      // and the bottom back to the cut.
      {0, {0, 5}, {0, -5}},
      // y < 0 kept: after the cut along y = 0 (leftwards) down the left side, along the bottom
      // and up the right side.
      {1, {-5, 0}, {5, 0}},
  };
  for (const Case& c : cases) {
    QvPathHandle p = nullptr;
    ASSERT_EQ(qv_SplitRegion(r, c.axis, &p), 0) << c.axis;
    ASSERT_NE(p, nullptr);
    paths_.push_back(p);
    ASSERT_EQ(p->count(), 3) << c.axis;
    CFeature first, last;
    p->get(0, first);
    p->get(2, last);
    EXPECT_NEAR(first.start().x, c.start[0], 1e-6) << c.axis;
    EXPECT_NEAR(first.start().y, c.start[1], 1e-6) << c.axis;
    EXPECT_NEAR(last.end().x, c.end[0], 1e-6) << c.axis;
    EXPECT_NEAR(last.end().y, c.end[1], 1e-6) << c.axis;
    double length = 0;
    for (int32_t i = 0; i < 3; ++i) {
      CFeature f;
      p->get(i, f);
      length += f.length();
    }
    EXPECT_NEAR(length, 20, 1e-6) << c.axis;
  }
  // Nothing lies below x = 0: -1 and no path.
  void* right = Region();
  ASSERT_EQ(qv_AddRegionLoop(right, Square(1, 1, 3, 3, true), 1), 0);
  QvPathHandle p = nullptr;
  EXPECT_EQ(qv_SplitRegion(right, 0, &p), -1);
  EXPECT_EQ(p, nullptr);
  // Wholly below: no loop is cut, -2.
  void* left = Region();
  ASSERT_EQ(qv_AddRegionLoop(left, Square(-3, -3, -1, -1, true), 1), 0);
  EXPECT_EQ(qv_SplitRegion(left, 0, &p), -2);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(qv_SplitRegion(nullptr, 0, &p), -1);
  EXPECT_EQ(qv_SplitRegion(r, 0, nullptr), -1);
  EXPECT_EQ(qv_SplitRegion(r, 2, &p), -1);
}

TEST_F(ApiRegion, NewContainersTakeRegions) {
  void* c = nullptr;
  ASSERT_EQ(qv_NewRegionContainer(&c), 0);
  ASSERT_NE(c, nullptr);
  auto* container = static_cast<CRgnContainer*>(c);
  EXPECT_TRUE(container->regions.empty());
  EXPECT_TRUE(container->path.is_open());
  ASSERT_EQ(qv_AddRegionToContainer(WithIsland(), c), 0);
  ASSERT_EQ(container->regions.size(), 1u);
  EXPECT_EQ(container->regions[0]->shape_count(), 2);
  // Two containers never share a path.
  void* c2 = nullptr;
  ASSERT_EQ(qv_NewRegionContainer(&c2), 0);
  EXPECT_GT(container->path.count(), 0);
  EXPECT_EQ(static_cast<CRgnContainer*>(c2)->path.count(), 0);
  EXPECT_EQ(qv_DeleteRegionContainer(c2), 0);
  EXPECT_EQ(qv_DeleteRegionContainer(c), 0);
  EXPECT_EQ(qv_NewRegionContainer(nullptr), -1);
}

}  // namespace
