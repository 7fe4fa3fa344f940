// Shapes of a pocket shape set copied into regions: one closed region per outer shape of level 1
// with its direct islands at the pocket's first cut, and single shapes as open shapes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_output.h"

namespace {

using pockettest::LineSegment;
CFeature Segment(const TPt3d& a, const TPt3d& b) { return LineSegment(a, b); }

class OuterRegions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    tol_ = xAccuracy;
    xAccuracy = 0.001;
  }
  void TearDown() override {
    xAccuracy = tol_;
    set_.clear();
    ResetPathTables();
  }
  // A square lo..hi at height z, counter-clockwise for an outer shape and clockwise for an island,
  // whose sides carry the stock states given (nibble 1).
  int32_t Square(double lo, double hi, double z, int32_t parity, std::vector<int> states = {0, 0, 0, 0}) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.nesting_parity = parity;
    s.first = set_.path.count();
    TPt3d c[4] = {{lo, lo, z}, {hi, lo, z}, {hi, hi, z}, {lo, hi, z}};
    if (parity == 1) std::swap(c[1], c[3]);
    for (int k = 0; k < 4; ++k) {
      CFeature f = Segment(c[k], c[(k + 1) % 4]);
      f.set_nibble(1, states[size_t(k)], true);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
    return set_.count() - 1;
  }
  trPockShapes set_;
  double tol_ = 0;
};

// Level 1 holds an outer square with an island and a second outer square: two regions at the z of
// the path's first point (one cut), the first with the island after its outer shape.
TEST_F(OuterRegions, OneRegionPerOuterShapeWithItsIslands) {
  Square(-1, 31, -0.5, 0);  // level 0: the boundary
  set_.close_level();
  Square(0, 10, -0.5, 0);
  Square(4, 6, -0.5, 1);
  Square(20, 30, -0.5, 0);
  set_.close_level();
  trOpInfo info{};
  info.set(OpInfoPocket::kNumCuts, uint16_t(1));
  std::vector<std::shared_ptr<CPathRgn>> regions;
  BuildOuterShapeRegions(set_, info, 0, regions);
  ASSERT_EQ(regions.size(), 2u);
  ASSERT_EQ(regions[0]->shape_count(), 2);
  EXPECT_TRUE(regions[0]->shapes()[0].outer);
  EXPECT_TRUE(regions[0]->shapes()[0].closed);
  EXPECT_FALSE(regions[0]->shapes()[1].outer);
  EXPECT_EQ(regions[1]->shape_count(), 1);
  for (const auto& r : regions) EXPECT_DOUBLE_EQ(r->z(), -0.5);
  const CBox3d island = regions[0]->shapes()[1].bbox(regions[0]->path());
  EXPECT_NEAR(island.max.x, 6, 1e-9);
}

// One shape as an open shape: a Trim shape up to its first side in air, any other opened 60
// tolerances after its start with every side.
TEST_F(OuterRegions, SingleShapesGoOpen) {
  struct Case {
    const char* what;
    int32_t method;
    int32_t features;
    double first_x;
  };
  const Case cases[] = {{"trim: up to the side in air", 1, 2, 0}, {"offset: opened at the start", 0, 4, 0.06}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const int32_t r = Square(0, 10, 0, 0, {1, 1, 2, 1});
    set_.shape(r).region_method = c.method;
    CPathRgn out(1, -1.0);
    OutputShapeOpen(set_, r, out);
    ASSERT_EQ(out.shape_count(), 1) << c.what;
    const CPathShape& s = out.shapes()[0];
    EXPECT_FALSE(s.closed) << c.what;
    EXPECT_EQ(s.last - s.first + 1, c.features) << c.what;
    CFeature f;
    out.path()->get(s.first, f);
    EXPECT_NEAR(f.start().x, c.first_x, 1e-9) << c.what;
    EXPECT_EQ(f.start().z, -1.0) << c.what;
  }
}

}  // namespace
