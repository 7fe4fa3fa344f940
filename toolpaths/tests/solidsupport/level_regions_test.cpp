// The process's multi-Z geometry sliced into one region per level: a shape counts at a level
// while it lies above it, every element of a region at the region's Z, and a level with no shape
// adds no region; the region set orders and joins the levels. Oracle: the selected rectangles
// and their heights.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/tests/contour/contour_test_support.h"

namespace {

class ProcessLevelRegions : public contourtest::ContourPartTest {
 protected:
  void SelectRect(double x0, double y0, double x1, double y1, double z) {
    for (const GeoRef& r : Rectangle(x0, y0, x1, y1, z)) Select(r);
  }
};

TEST_F(ProcessLevelRegions, OneRegionPerLevelThatStillHasAShapeAllAtItsZ) {
  SelectRect(0, 0, 20, 20, 0);
  SelectRect(30, 0, 35, 5, 2);
  const double levels[] = {-1, 1, 3};
  CRgnContainer set;
  LevelRegionContext ctx;
  ctx.direction = 1;
  ctx.process = 1;
  ctx.regions = &set;
  MakeLevelRegions(levels, levels + 3, ctx);
  ASSERT_EQ(RgnContainerCount(&set), 2) << "nothing lies above 3";
  // Highest first: the level at 1 holds the raised rectangle, the one at -1 both.
  const double zs[] = {1, -1};
  const int32_t shapes[] = {1, 2};
  const double perimeters[] = {20, 100};
  for (size_t i = 0; i < 2; ++i) {
    CPathRgn& r = *set.regions[i];
    EXPECT_EQ(r.direction(), 1);
    EXPECT_EQ(r.z(), zs[i]);
    EXPECT_EQ(r.shape_count(), shapes[i]) << zs[i];
    CPath* p = r.path();
    ASSERT_GT(p->count(), 0);
    double length = 0;
    for (const CPathShape& sh : r.shapes()) {
      TPt3d first{}, last{};
      for (int32_t k = sh.first; k <= sh.last; ++k) {
        CFeature f;
        p->get(k, f);
        if (f.type != kFeatLine) continue;
        if (k == sh.first) first = f.start();
        last = f.end();
        length += std::hypot(f.end().x - f.start().x, f.end().y - f.start().y);
        EXPECT_NEAR(f.start().z, zs[i], 1e-12);
        EXPECT_NEAR(f.end().z, zs[i], 1e-12);
      }
      EXPECT_NEAR(std::hypot(last.x - first.x, last.y - first.y), 0, 1e-12) << "each shape closes";
    }
    // The perimeters of the rectangles that lie above the level: 20 by 20 and 5 by 5.
    EXPECT_NEAR(length, perimeters[i], 1e-9) << zs[i];
  }
}

TEST_F(ProcessLevelRegions, LevelsGoInHighestFirstAndNearZsJoinTheLevelThere) {
  SelectRect(0, 0, 20, 20, 5);
  // Given lowest first, with a Z within the set's level tolerance (0.02 of the geometric one) of
  // 2, and one just outside it.
  const double near = 2 + 0.01 * xAccuracy, apart = 2 + 0.05 * xAccuracy;
  const double levels[] = {0, 2, 4, near, apart};
  CRgnContainer set;
  LevelRegionContext ctx;
  ctx.direction = 2;
  ctx.process = 1;
  ctx.regions = &set;
  MakeLevelRegions(levels, levels + 5, ctx);
  ASSERT_EQ(RgnContainerCount(&set), 4);
  const double zs[] = {4, apart, 2, 0};
  const int32_t shapes[] = {1, 1, 2, 1};  // the near Z's rectangle joined the level at 2
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(set.regions[i]->z(), zs[i]) << i;
    EXPECT_EQ(set.regions[i]->direction(), 2);
    EXPECT_EQ(set.regions[i]->shape_count(), shapes[i]) << i;
  }
  // A second call adds to the same set.
  const double again[] = {1};
  MakeLevelRegions(again, again + 1, ctx);
  ASSERT_EQ(RgnContainerCount(&set), 5);
  EXPECT_EQ(set.regions[3]->z(), 1);
}

TEST_F(ProcessLevelRegions, WithoutASetOrShapesNothingIsMade) {
  const double levels[] = {0, 1};
  LevelRegionContext ctx;
  ctx.process = 1;
  MakeLevelRegions(levels, levels + 2, ctx);  // no set: nothing to fill, no crash
  CRgnContainer set;
  ctx.regions = &set;
  MakeLevelRegions(levels, levels + 2, ctx);  // no shape in the process
  EXPECT_TRUE(RgnContainerIsEmpty(&set));
}

}  // namespace
