// The region a lathe tool covers while it moves along the spindle axis, from the operation's
// clearance position to its end or to a given depth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

class AxialToolRgn : public lathetest::InsertToolTest {
 protected:
  // The test insert: an 80-degree diamond with a 0.4 nose radius, as tool 10.
  int32_t PlaceInsert() { return lathetest::PlaceTestInsert(10); }
};

double Area(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += lathetest::ShapeArea(r, i);
  return std::fabs(a);
}

TEST_F(AxialToolRgn, TheToolCoversItsMoveFromTheClearancePosition) {
  const int32_t t = PlaceInsert();
  trOpInfo info;
  info.setMachineType(1);
  info.set(OpInfoCommon::kClearance0, 5.0);
  info.set(OpInfoCommon::kZValue, -3.0);
  // The move to the record's end gives the tool's reach on either side of its reference point.
  CPathRgn toEnd(0, 2.5);
  BuildLatheToolRgnAt(t, 1, info, toEnd);
  ASSERT_EQ(toEnd.shape_count(), 1);
  EXPECT_EQ(toEnd.direction(), 1);
  EXPECT_EQ(toEnd.z(), 0.0);
  const CBox3d whole = toEnd.bbox();
  const double lo = whole.min.x - -3.0, hi = whole.max.x - 5.0;
  EXPECT_LT(std::fabs(lo), 1.0);
  EXPECT_LT(std::fabs(hi), 1.0);
  const double perUnit = Area(toEnd) / 8.0;
  ASSERT_GT(perUnit, 0.1);

  struct Case {
    double depth;
  } cases[] = {{-1.0}, {7.0}, {2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    CPathRgn out(0, 2.5);
    BuildToolRgnAtDepth(t, 1, info, c.depth, out);
    ASSERT_EQ(out.shape_count(), 1);
    EXPECT_EQ(out.direction(), 1);
    // From the clearance position to the depth, whichever side of it the depth lies.
    const CBox3d b = out.bbox();
    EXPECT_NEAR(b.min.x, std::min(5.0, c.depth) + lo, 1e-6);
    EXPECT_NEAR(b.max.x, std::max(5.0, c.depth) + hi, 1e-6);
    EXPECT_NEAR(b.min.y, whole.min.y, 1e-6);
    EXPECT_NEAR(b.max.y, whole.max.y, 1e-6);
    EXPECT_LT(Area(out), Area(toEnd));
    EXPECT_GT(Area(out), 0.5 * perUnit * std::fabs(c.depth - 5.0));
  }
}

TEST_F(AxialToolRgn, AToolWithoutAShapeLeavesTheRegionEmpty) {
  trOpInfo info;
  info.setMachineType(1);
  info.set(OpInfoCommon::kClearance0, 5.0);
  info.set(OpInfoCommon::kZValue, -3.0);
  CPathRgn out(1, 2.5);
  lathetest::AddRect(out, 0, 0, 1, 1);
  BuildLatheToolRgnAt(42, 0, info, out);
  EXPECT_EQ(out.shape_count(), 0);
  EXPECT_EQ(out.direction(), 0);
  EXPECT_EQ(out.z(), 0.0);
}

// The outline as written by the tool, as one shape of a region (for its area and box).
void OutlineRegion(CPath& shape, CPathRgn& out) {
  out.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < shape.count(); ++i)
    if (shape.get(i, f)) out.add(f);
  ASSERT_TRUE(out.end_shape());
}

TEST_F(AxialToolRgn, TheToolAtRestCoversItsOutlineAndATravelAddsItsWidth) {
  const int32_t t = PlaceInsert();
  CPath shape;
  shape.open(2, -1);
  ASSERT_TRUE(GetToolShapePath(shape, t, 1, false));
  CPathRgn outline(1, 0);
  OutlineRegion(shape, outline);
  const double a = Area(outline);
  const CBox3d ob = outline.bbox();
  // The nose and both edges: more than the nose disc, less than the outline's box.
  EXPECT_GT(a, 3.14159 * 0.4 * 0.4);
  EXPECT_LT(a, (ob.max.x - ob.min.x) * (ob.max.y - ob.min.y));

  // A convex outline moved along a vector covers its own area plus the vector's length times its
  // width across the vector.
  const TPt3d at{3, 1, 0};
  struct Case {
    TPt3d travel;
  } cases[] = {{{0, 0, 0}}, {{2, 0, 0}}, {{-1.5, 0, 0}}, {{0, 0.75, 0}}, {{0, -0.5, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.travel.x << ", " << c.travel.y);
    CPathRgn out(1, 0);
    BuildToolRgnAt(shape, out, at, c.travel);
    ASSERT_EQ(out.shape_count(), 1);
    const double across = std::fabs(c.travel.x) * (ob.max.y - ob.min.y) +
                          std::fabs(c.travel.y) * (ob.max.x - ob.min.x);
    EXPECT_NEAR(Area(out), a + across, 1e-6);
    const CBox3d b = out.bbox();
    EXPECT_NEAR(b.min.x, ob.min.x + at.x + std::min(0.0, c.travel.x), 1e-6);
    EXPECT_NEAR(b.max.x, ob.max.x + at.x + std::max(0.0, c.travel.x), 1e-6);
    EXPECT_NEAR(b.min.y, ob.min.y + at.y + std::min(0.0, c.travel.y), 1e-6);
    EXPECT_NEAR(b.max.y, ob.max.y + at.y + std::max(0.0, c.travel.y), 1e-6);
  }
  shape.close();
}

}  // namespace
