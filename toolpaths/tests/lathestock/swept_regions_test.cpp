/*
 * Checks the building blocks of a lathe cut's swept region against lengths and areas worked out by
 * hand. A cut polyline is first closed into a loop, which for an open path means running out and
 * back with zero width, and that loop is then grown into the band the cut covers. The remaining
 * tests take the parts singly: the arc step for an offset distance, the direction a cut runs, the
 * sweep of an outline along a vector and the plain offset. Regions are built within each test, and
 * scratch paths have to be opened before anything is appended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

using lathetest::AddRect;
using lathetest::L;
using lathetest::LatheRgnTest;
using lathetest::ShapeArea;

constexpr double kPi = 3.14159265358979323846;

TEST_F(LatheRgnTest, ArcStepIsOneNearZeroAndTheChordAngleBeyond) {
  const double a = xAccuracy;
  for (double d : {0.0, a, std::sqrt(2.0) * a, -std::sqrt(2.0) * a})
    EXPECT_EQ(OffsetArcStep(d), 1.0) << d;
  // With q = xAccuracy / |d| the expected step is 2q * sqrt(1 - q * q). It reaches 1 at q = 1 /
  // sqrt(2), which is why sqrt(2) * a still belongs to the loop above, and at 1.5 * a it has
  // dropped to about 0.994.
  EXPECT_NEAR(OffsetArcStep(100 * a), 0.02 * std::sqrt(0.9999), 1e-15);
  EXPECT_NEAR(OffsetArcStep(-100 * a), 0.0199990, 1e-7);
  EXPECT_LT(OffsetArcStep(1.5 * a), 1.0);
}

TEST_F(LatheRgnTest, CutDirectionFollowsTheIdOdCode) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(L({5, 1, 0}, {2, 3, 0}));  // runs towards -x and up
  struct Case {
    int32_t idod;
    int32_t forward;
  } cases[] = {{0, 1}, {1, 0}, {3, 1}, {2, 1}, {4, 1}};
  for (const Case& c : cases) {
    // A fresh info for each case, so that nothing but idod differs from the defaults.
    LatheOpCutInfo info;
    info.idod = c.idod;
    EXPECT_EQ(CutPathRunsForward(p, info), c.forward) << c.idod;
  }
  // The same line reversed has to flip the answers: the result depends on path and code together.
  p.clear();
  p.append(L({2, 3, 0}, {5, 1, 0}));
  LatheOpCutInfo info;
  for (int32_t code : {0, 3}) {
    info.idod = code;
    EXPECT_EQ(CutPathRunsForward(p, info), 0) << code;
  }
  info.idod = 1;
  EXPECT_EQ(CutPathRunsForward(p, info), 1);
  p.close();
}

// The cut path copied into one shape of a fresh region.
CPathRgn Closed(CPath& cut, int32_t side) {
  CPathRgn r(side == 0 ? 1 : 0, 0);
  r.begin_shape(true, true);
  CloseCutPath(cut, side, r);
  r.end_shape();
  return r;
}

TEST_F(LatheRgnTest, CutPathIsClosedOutAndBackUnlessAlreadyClosed) {
  CPath cut;
  ASSERT_TRUE(cut.open(2, -1));
  cut.append(L({10, 5, 0}, {4, 5, 0}));
  cut.append(L({4, 5, 0}, {4, 8, 0}));
  {
    CPathRgn r = Closed(cut, 0);
    ASSERT_EQ(r.shape_count(), 1);
    std::vector<CFeature> el = readtest::PathElements(*r.path());
    // Two elements out and two back. ASSERT, because el[2], the first one back, is read below.
    ASSERT_EQ(el.size(), 4u);
    readtest::ExpectPt(el.back().end(), {10, 5, 0});
    readtest::ExpectPt(el[2].start(), {4, 8, 0});
    EXPECT_NEAR(ShapeArea(r, 0), 0, 1e-12);  // zero width
    for (const CFeature& f : el) EXPECT_EQ(f.nibble(0), 1);
  }
  {
    CPathRgn r = Closed(cut, 2);  // the reference point on the path: the path itself
    EXPECT_EQ(r.path()->count(), 2);
  }
  // Appended only now, as the blocks above need an open path; it ends on the start point (10, 5).
  cut.append(L({4, 8, 0}, {10, 5, 0}));
  {
    CPathRgn r = Closed(cut, 1);  // closed already: not doubled
    EXPECT_EQ(r.path()->count(), 3);
  }
  cut.close();
}

TEST_F(LatheRgnTest, SweepAlongAVectorAddsTheAreaItCrosses) {
  struct Case {
    TPt3d v;
    bool cw;
    double area;
  } cases[] = {
      {{3, 0, 0}, false, 40 + 3 * 4},
      {{0, -2, 0}, false, 40 + 2 * 10},
      {{3, 0, 0}, true, 40 + 3 * 4},
      {{2, 2, 0}, false, 40 + 2 * 4 + 2 * 10},
      {{0, 0, 0}, false, 40},
  };
  // A rectangle swept by v gains |v.x| times its height and |v.y| times its width: for (2, 2), 40
  // + 8 + 20 = 68.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << (c.cw ? " cw" : " ccw"));
    CPathRgn r(c.cw ? 0 : 1, 0);
    AddRect(r, 0, 0, 10, 4, c.cw);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    SweepPathAlongVector(*r.path(), c.v, r.direction(), out);
    CPathRgn swept(r.direction(), 0);
    CPathReader rd(&out);
    ASSERT_TRUE(swept.add_shape(rd, true, true));
    // The absolute value lets clockwise and counter-clockwise outlines share one expected area.
    EXPECT_NEAR(std::fabs(ShapeArea(swept, 0)), c.area, 1e-9);
    out.close();
  }
}

TEST_F(LatheRgnTest, OffsetWithoutAToolGrowsByTheDistance) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 10, 4);
  CPathRgn out;
  OffsetRgn(r, out, 1, 1.0);
  ASSERT_EQ(out.shape_count(), 1);
  const CBox3d b = out.bbox();
  EXPECT_NEAR(b.min.x, -1, 1e-9);
  EXPECT_NEAR(b.max.y, 5, 1e-9);
  // The rectangle grown by 1 with its corners rounded.
  EXPECT_NEAR(ShapeArea(out, 0), 12 * 6 - (4 - kPi), 1e-9);

  // A distance within xAccuracy of 0 copies the shapes.
  CPathRgn same;
  OffsetRgn(r, same, 1, 0.5 * xAccuracy);
  ASSERT_EQ(same.shape_count(), 1);
  EXPECT_NEAR(ShapeArea(same, 0), 40, 1e-12);
}

TEST_F(LatheRgnTest, CutRegionOfAStraightCutIsItsSausage) {
  // Without a cutting tool the region is the zero-width loop itself (distance 0, side 2).
  CPath cut;
  ASSERT_TRUE(cut.open(2, -1));
  cut.append(L({10, 5, 0}, {4, 5, 0}));
  CPathRgn closed(1, 0);
  closed.begin_shape(true, true);
  CloseCutPath(cut, 0, closed);
  closed.end_shape();
  CPathRgn out;
  OffsetRgnByTool(closed, out, 0, false, 0, false, true, 0.5);
  ASSERT_EQ(out.shape_count(), 1);
  const CBox3d b = out.bbox();
  EXPECT_NEAR(b.min.x, 3.5, 1e-9);
  EXPECT_NEAR(b.max.x, 10.5, 1e-9);
  EXPECT_NEAR(b.min.y, 4.5, 1e-9);
  EXPECT_NEAR(b.max.y, 5.5, 1e-9);
  const double a = std::fabs(ShapeArea(out, 0));
  // A 6 by 1 band plus a half disc of radius 0.5 at each end, about 6.785 in all.
  EXPECT_NEAR(a, 6 * 1 + kPi * 0.25, 1e-9);
  cut.close();
}

}  // namespace
