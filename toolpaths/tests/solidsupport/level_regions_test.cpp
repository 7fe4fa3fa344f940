// The process's multi-Z geometry sliced into one region per level: a shape counts at a level
// while it lies above it, every element of a region at the region's Z, and a level with no shape
// adds no region. Oracle: the selected rectangles and their heights.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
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
  LevelRegionContext ctx;
  ctx.direction = 1;
  ctx.process = 1;
  MakeLevelRegions(levels, levels + 3, ctx);
  ASSERT_EQ(ctx.regions.size(), 2u) << "nothing lies above 3";
  const int32_t shapes[] = {2, 1};
  for (size_t i = 0; i < 2; ++i) {
    CPathRgn& r = *ctx.regions[i];
    EXPECT_EQ(r.direction(), 1);
    EXPECT_EQ(r.z(), levels[i]);
    EXPECT_EQ(r.shape_count(), shapes[i]) << levels[i];
    CPath* p = r.path();
    ASSERT_GT(p->count(), 0);
    for (int32_t k = 0; k < p->count(); ++k) {
      CFeature f;
      p->get(k, f);
      if (f.type != kFeatLine) continue;
      EXPECT_NEAR(f.start().z, levels[i], 1e-12);
      EXPECT_NEAR(f.end().z, levels[i], 1e-12);
    }
  }
}

}  // namespace
