// A solid sliced into a plug-in's region: the block of 40 x 30 x 10 mm with a triangular hole
// right through it, cut by the XY plane of a coordinate system 5 mm up, is the 40 x 30 rectangle
// with the triangle (0.01, 0.01), (0.03, 0.01), (0.02, 0.02) m as its island: 1200 - 100 mm2 by
// the shoelace formula over the loops.
#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"

namespace {

class ApiRegionSlice : public solidpart::OcctSolidPart {
 protected:
  static double SignedArea(CPathRgn& r, int32_t shape) {
    CPathShapeReader loop(r, shape);
    CSegReader pieces(loop, 1e-3, 1);
    double a = 0;
    CFeature f;
    for (pieces.reset(); !pieces.at_end(); pieces.next()) {
      pieces.current(f);
      a += f.start().x * f.end().y - f.end().x * f.start().y;
    }
    return a / 2;
  }
};

TEST_F(ApiRegionSlice, TheSectionOfAHoledBlock) {
  const int32_t solid = Add(solidpart::HoledBlock(), "holed");
  ASSERT_GT(solid, 0);
  trMatrix up;
  up.m[2][3] = 5;
  ClassifyMatrix(up);
  const int16_t cs = NewCSFromMatrix(up, 1, "mid");
  ASSERT_GT(cs, 0);

  void* region = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegionEx(&region, 1, 0), 0);
  ASSERT_EQ(qv_RegionSliceSolidWithCS(solid, cs, region), 0);
  int32_t loops = 0;
  ASSERT_EQ(qv_GetRegionNumLoops(region, &loops), 0);
  ASSERT_EQ(loops, 2);
  double box[4];
  ASSERT_EQ(qv_GetRegionBBox(region, box), 0);
  EXPECT_NEAR(box[0], 0, 1e-6);
  EXPECT_NEAR(box[1], 0, 1e-6);
  EXPECT_NEAR(box[2], 40, 1e-6);
  EXPECT_NEAR(box[3], 30, 1e-6);
  CPathRgn& r = *static_cast<CPathRgn*>(region);
  const double total = SignedArea(r, 0) + SignedArea(r, 1);
  EXPECT_NEAR(std::fabs(total), 1100, 1e-3);
  int32_t outer0 = -1, outer1 = -1;
  ASSERT_EQ(qv_GetRegionLoopOuter(region, 0, &outer0), 0);
  ASSERT_EQ(qv_GetRegionLoopOuter(region, 1, &outer1), 0);
  EXPECT_EQ(outer0 + outer1, 1) << "one outer loop and its island";

  // A plane above the block cuts nothing.
  trMatrix high;
  high.m[2][3] = 50;
  ClassifyMatrix(high);
  const int16_t above = NewCSFromMatrix(high, 1, "above");
  void* empty = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegionEx(&empty, 1, 0), 0);
  ASSERT_EQ(qv_RegionSliceSolidWithCS(solid, above, empty), 0);
  ASSERT_EQ(qv_GetRegionNumLoops(empty, &loops), 0);
  EXPECT_EQ(loops, 0);

  // Refusals leave the region as it was.
  struct Case {
    int32_t solid, cs;
    int32_t status;
  } cases[] = {{solid + 7, cs, -1}, {0, cs, -1}, {solid, 999, -2}};
  for (const Case& c : cases) EXPECT_EQ(qv_RegionSliceSolidWithCS(c.solid, c.cs, empty), c.status) << c.solid;
  EXPECT_EQ(qv_RegionSliceSolidWithCS(solid, cs, nullptr), -1);
  ASSERT_EQ(qv_GetRegionNumLoops(empty, &loops), 0);
  EXPECT_EQ(loops, 0);
  qv_DeleteRegion(region);
  qv_DeleteRegion(empty);
}

}  // namespace
