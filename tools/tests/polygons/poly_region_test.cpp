#include "tools/polygons/poly_region.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/multi/geometries/multi_polygon.hpp>

#include <cmath>
#include <random>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "tools/tests/polygons/poly_test_support.h"

using namespace polytest;

namespace {

CPoly3D Ring3(std::initializer_list<std::pair<double, double>> pts) {
  CPoly3D r;
  for (auto [x, y] : pts) r.points.push_back({x, y, 0});
  r.update_box();
  return r;
}

PolyRegion Region(std::initializer_list<std::pair<double, double>> pts) {
  PolyRegion r;
  EXPECT_TRUE(r.SetFromPoly3D(Ring3(pts)));
  return r;
}

// The signed area of a path region's shapes, read back from its LINE elements.
double PathRgnArea(CPathRgn& rgn) {
  double s = 0;
  for (int32_t i = 0; i < rgn.shape_count(); ++i) {
    CPathShapeReader r(rgn, i);
    for (r.reset(); !r.at_end(); r.next()) {
      CFeature f;
      r.current(f);
      EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
      const TPt3d a = f.start(), b = f.end();
      s += 0.5 * (a.x * b.y - b.x * a.y);
    }
  }
  return s;
}

class PolyRegionTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPolyGridBox(0, 0, 100, 50); }
};

TEST_F(PolyRegionTest, GridRoundTripMovesByHalfAStepAtMost) {
  const double stepX = 100.02 / 1048575, stepY = 50.02 / 1048575;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 200; ++i) {
    const double x = u(rng) * 100, y = u(rng) * 50;
    double bx, by;
    GridToPoint(PointToGrid(x, y), &bx, &by);
    ASSERT_LE(std::abs(bx - x), stepX / 2 * (1 + 1e-9));
    ASSERT_LE(std::abs(by - y), stepY / 2 * (1 + 1e-9));
  }
  EXPECT_EQ(PointToGrid(-0.01, -0.01).x, kPolyGridMin);
  EXPECT_EQ(PointToGrid(100.01, 50.01).y, kPolyGridMax);
}

TEST_F(PolyRegionTest, RingsBecomeOuterContoursWithoutRepeats) {
  const struct {
    const char* name;
    CPoly3D ring;
    bool ok;
    uint32_t count;
  } cases[] = {
      {"clockwise", Ring3({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true, 4},
      {"repeats and a closing point", Ring3({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), true, 4},
      {"empty", CPoly3D{}, false, 0},
      {"collinear", Ring3({{0, 0}, {5, 0}, {10, 0}}), false, 0},
      {"off the grid", Ring3({{0, 0}, {200, 0}, {10, 10}}), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PolyRegion r = Region({{1, 1}, {2, 1}, {2, 2}});
    EXPECT_EQ(r.SetFromPoly3D(c.ring), c.ok);
    EXPECT_EQ(r.IsEmpty(), !c.ok);
    if (!c.ok) continue;
    ASSERT_NE(r.Set(), nullptr);
    EXPECT_TRUE(IsOuterContour(r.Set()->contours));
    EXPECT_EQ(r.Set()->contours->count, c.count);
    EXPECT_TRUE(r.BoxValid());
    EXPECT_EQ(r.Box().maxX, 10);
  }
}

TEST_F(PolyRegionTest, BoxTestsSkipTheBooleans) {
  PolyRegion a = Region({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  PolyRegion right = Region({{20, 0}, {30, 0}, {30, 10}});
  const uint64_t runs = PolyRegion::BooleanRuns();
  a -= right;
  EXPECT_EQ(PolyRegion::BooleanRuns(), runs);
  EXPECT_TRUE(a.BoxValid());
  EXPECT_EQ(a.Set()->contours->count, 4u);
  PolyRegion b = a;
  b &= right;
  EXPECT_EQ(PolyRegion::BooleanRuns(), runs);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_FALSE(a.IsEmpty());

  // Overlapping boxes run the boolean; the other operand is left as it was.
  PolyRegion c = Region({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  PolyRegion u = a;
  u |= c;
  EXPECT_TRUE(u.BoxValid());
  EXPECT_EQ(u.Box().maxX, 15);
  EXPECT_EQ(u.Box().minY, 0);
  EXPECT_EQ(c.Set()->contours->count, 4u);
  PolyRegion d = a;
  d -= c;
  EXPECT_FALSE(d.BoxValid());
  PolyRegion i = a;
  i &= c;
  EXPECT_GT(PolyRegion::BooleanRuns(), runs + 2);
  const double cell = (100.02 / 1048575) * (50.02 / 1048575);
  const double twiceU = double(TwiceArea(u.Set())), twiceD = double(TwiceArea(d.Set())), twiceI = double(TwiceArea(i.Set()));
  EXPECT_NEAR(twiceU * cell / 2, 175, 0.01);
  EXPECT_NEAR(twiceD * cell / 2, 75, 0.01);
  EXPECT_NEAR(twiceI * cell / 2, 25, 0.01);
  i.UpdateBox();
  EXPECT_NEAR(i.Box().minX, 5, 1e-3);
  EXPECT_NEAR(i.Box().maxY, 10, 1e-3);
  PolyRegion self = a;
  self -= self;
  EXPECT_TRUE(self.IsEmpty());
}

TEST_F(PolyRegionTest, UpdateBoxCoversSeparateAreas) {
  PolyRegion a = Region({{1, 1}, {3, 1}, {3, 3}});
  PolyRegion b = Region({{60, 40}, {70, 40}, {70, 45}});
  a |= b;
  PolyRegion copy = a;
  copy -= b;  // box no longer valid
  copy |= b;
  copy.Clear();
  EXPECT_FALSE(copy.BoxValid());
  PolyRegion c;
  c = a;
  PolyRegion d = c;
  d &= a;  // recomputes both boxes
  d.UpdateBox();
  EXPECT_NEAR(d.Box().minX, 1, 1e-3);
  EXPECT_NEAR(d.Box().maxX, 70, 1e-3);
  EXPECT_NEAR(d.Box().maxY, 45, 1e-3);
}

TEST_F(PolyRegionTest, UnionOfTrianglesWritesThePathRegionBoostFinds) {
  namespace bg = boost::geometry;
  using BPoint = bg::model::d2::point_xy<double>;
  using BPolygon = bg::model::polygon<BPoint, false>;
  using BMulti = bg::model::multi_polygon<BPolygon>;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> px(2, 98), py(2, 48), d(-2, 2);
  std::vector<PolyRegion> ours;
  std::vector<BMulti> theirs;
  double perimeter = 0;
  for (int i = 0; i < 500; ++i) {
    const double x = px(rng), y = py(rng);
    CPoly3D t = Ring3({{x, y}, {x + d(rng), y + d(rng)}, {x + d(rng), y + d(rng)}});
    PolyRegion r;
    if (!r.SetFromPoly3D(t)) continue;
    // The oracle gets the triangle as it lies on the grid, corner for corner.
    BPolygon p;
    for (const TPt3d& q : t.points) {
      double gx, gy;
      GridToPoint(PointToGrid(q.x, q.y), &gx, &gy);
      p.outer().push_back(BPoint(gx, gy));
    }
    bg::correct(p);
    for (size_t k = 0; k < 3; ++k) perimeter += bg::distance(p.outer()[k], p.outer()[k + 1]);
    ours.push_back(r);
    theirs.push_back(BMulti{p});
  }
  ASSERT_GT(ours.size(), 450u);
  // Both unions pairwise, level by level: the same union as one by one, in far fewer vertex visits.
  while (ours.size() > 1) {
    std::vector<PolyRegion> o;
    std::vector<BMulti> t;
    for (size_t k = 0; k + 1 < ours.size(); k += 2) {
      o.push_back(ours[k]);
      o.back() |= ours[k + 1];
      t.emplace_back();
      bg::union_(theirs[k], theirs[k + 1], t.back());
    }
    if (ours.size() % 2) {
      o.push_back(ours.back());
      t.push_back(theirs.back());
    }
    ours.swap(o);
    theirs.swap(t);
  }
  PolyRegion& all = ours[0];
  const BMulti& oracle = theirs[0];
  CPathRgn out;
  ASSERT_TRUE(RegionToPathRgn(all, false, out));
  EXPECT_GT(out.shape_count(), 1);
  const double step = std::max(100.02, 50.02) / 1048575;
  EXPECT_NEAR(PathRgnArea(out), bg::area(oracle), perimeter * 0.71 * step);
  PolyRegion none;
  EXPECT_FALSE(RegionToPathRgn(none, false, out));
}

}  // namespace
