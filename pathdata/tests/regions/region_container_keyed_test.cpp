// Region containers keyed by direction and height: a region added to a container joins the
// region of its own direction at its level and no other; the regions' areas are judged by
// Boost.Geometry.
#include <gtest/gtest.h>

#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/regions/boost_regions.h"

namespace {

// A square drawn as four lines at the region's height, counter-clockwise when ccw.
void AddSquare(CPathRgn& r, double x0, double y0, double x1, double y1, bool ccw) {
  std::vector<TPt3d> c = {{x0, y0, r.z()}, {x1, y0, r.z()}, {x1, y1, r.z()}, {x0, y1, r.z()}};
  if (!ccw) std::swap(c[1], c[3]);
  r.begin_shape(true, true);
  for (int k = 0; k < 4; ++k) r.add(MakeLineFeature(c[size_t(k)], c[size_t((k + 1) % 4)]));
  ASSERT_TRUE(r.end_shape());
}

double Area(CPathRgn& r) { return boostrgn::bg::area(boostrgn::ToBoost(r, 1e-4)); }

class RegionContainerKeyed : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    if (HasFatalFailure()) return;
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    OpenRgnPath(&c_, 2, -1, 1, true);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    CloseRgnPath(&c_);
    xAccuracy = savedTol_;
    PathDocFixture::TearDown();
  }
  CRgnContainer* c_ = nullptr;
  double savedTol_ = 0;
};

// Two regions of one direction and height become one region with both squares (area 1 + 4);
// the other direction at that height and the same direction elsewhere stay regions of their own.
TEST_F(RegionContainerKeyed, SameDirectionAndHeightAreOneRegion) {
  CPathRgn a(1, 2.0), b(1, 2.0), otherDir(0, 2.0), lower(1, -1.0);
  AddSquare(a, 0, 0, 1, 1, true);
  AddSquare(b, 5, 5, 7, 7, true);
  AddSquare(otherDir, 10, 0, 13, 1, false);
  AddSquare(lower, 0, 0, 2, 1, true);
  for (CPathRgn* r : {&a, &otherDir, &b, &lower}) ASSERT_NE(RgnContainerAddKeyed(c_, *r), nullptr);
  ASSERT_EQ(RgnContainerCount(c_), 3);
  // Ascending direction, then from the highest z down.
  struct Want {
    int32_t direction;
    double z;
    int32_t shapes;
    double area;
  };
  const Want want[] = {{0, 2.0, 1, 3.0}, {1, 2.0, 2, 5.0}, {1, -1.0, 1, 2.0}};
  for (size_t i = 0; i < 3; ++i) {
    CPathRgn& r = *c_->regions[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.direction(), want[i].direction);
    EXPECT_EQ(r.z(), want[i].z);
    EXPECT_EQ(r.shape_count(), want[i].shapes);
    EXPECT_NEAR(Area(r), want[i].area, 1e-9);
    EXPECT_FALSE(r.owns_path());
  }
  // The copies live on the container's path; the sources keep theirs.
  EXPECT_EQ(a.shape_count(), 1);
  EXPECT_EQ(c_->path.count(), 16);
}

// Heights within the container's level tolerance are one level; a region without shapes adds
// nothing and makes no region.
TEST_F(RegionContainerKeyed, LevelToleranceAndEmptyRegion) {
  CPathRgn a(1, 1.0), near(1, 1.0 + 0.01 * xAccuracy), far(1, 1.0 + 0.05 * xAccuracy), empty(1, 4.0);
  AddSquare(a, 0, 0, 1, 1, true);
  AddSquare(near, 2, 0, 3, 1, true);
  AddSquare(far, 4, 0, 5, 1, true);
  EXPECT_EQ(RgnContainerAddKeyed(c_, empty), nullptr);
  EXPECT_EQ(RgnContainerCount(c_), 0);
  CPathRgn* level = RgnContainerAddKeyed(c_, a);
  EXPECT_EQ(RgnContainerAddKeyed(c_, near), level);
  EXPECT_NE(RgnContainerAddKeyed(c_, far), nullptr);
  ASSERT_EQ(RgnContainerCount(c_), 2);  // the higher level first
  EXPECT_EQ(c_->regions[0]->shape_count(), 1);
  EXPECT_EQ(c_->regions[1]->shape_count(), 2);
  EXPECT_NEAR(c_->regions[1]->z(), 1.0, 1e-12);
}

// Written to a stored path and read back, regions of one direction at two heights keep their
// loops and areas.
TEST_F(RegionContainerKeyed, TableKeepsTheLevels) {
  CPathRgn a(1, 3.0), b(1, -2.0);
  AddSquare(a, 0, 0, 2, 2, true);
  AddSquare(b, 0, 0, 1, 3, true);
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, 0, 7, 1, false);
  ASSERT_NE(stored, nullptr);
  RgnContainerAddKeyed(stored, b);
  RgnContainerAddKeyed(stored, a);
  CloseRgnPath(&stored);
  OpenRgnPath(&stored, 0, 7, 0, false);
  ASSERT_EQ(RgnContainerCount(stored), 2);
  EXPECT_EQ(stored->regions[0]->z(), 3.0);
  EXPECT_NEAR(Area(*stored->regions[0]), 4.0, 1e-9);
  EXPECT_NEAR(Area(*stored->regions[1]), 3.0, 1e-9);
  CloseRgnPath(&stored);
}

}  // namespace
