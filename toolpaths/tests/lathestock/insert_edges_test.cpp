// The cutting edges of a turning insert as the swept regions see them: where they lie around
// the nose, and what a turning pass covers with them.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

class InsertEdges : public lathetest::InsertToolTest {
 protected:
};

double CrossZ(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }
double AngleDeg(const TPt3d& a, const TPt3d& b) {
  return std::atan2(std::fabs(CrossZ(a, b)), a.x * b.x + a.y * b.y) / kDeg;
}

// Placed as it is drawn, the 80-degree insert points its nose along the feed (toward the
// chuck, -X of the lathe frame). The first edge runs into the nose, the second away from it;
// the insert's body lies behind the nose between them, 40 degrees either side of the feed
// line, and on the side away from the bar both edges climb.
TEST_F(InsertEdges, AnOdInsertsEdgesStraddleItsFeedLineBehindTheNose) {
  const int32_t t = lathetest::PlaceTestInsert(10);
  const TPt3d feed = LTlDirectionVector(t, false);
  EXPECT_NEAR(feed.x, -1, 1e-9);
  EXPECT_NEAR(feed.y, 0, 1e-9);

  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  const TPt3d into = r1.dir;                               // along the edge toward the nose
  const TPt3d back1 = {-into.x, -into.y, 0}, back2 = r2.dir;  // from the nose into the body
  const TPt3d behind = {-feed.x, -feed.y, 0};
  EXPECT_GT(back1.x * behind.x + back1.y * behind.y, 0);
  EXPECT_GT(back2.x * behind.x + back2.y * behind.y, 0);
  EXPECT_LT(CrossZ(behind, back1) * CrossZ(behind, back2), 0);  // one on each side
  EXPECT_NEAR(AngleDeg(behind, back1), 40, 1e-6);
  EXPECT_NEAR(AngleDeg(behind, back2), 40, 1e-6);
  EXPECT_NEAR(AngleDeg(back1, back2), 80, 1e-6);
  EXPECT_GT(r1.dir.y, 0);
  EXPECT_GT(r2.dir.y, 0);
}

// A turning pass along the bar takes the material the whole insert passes through: above the
// nose the leading edge's climb, and below it the trailing edge, which an insert held square to
// the feed drags under the nose.
TEST_F(InsertEdges, ATurningPassReachesAsFarAsTheInsertsBody) {
  const int32_t t = lathetest::PlaceTestInsert(10);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  struct Case {
    double from, to, centre;
  } cases[] = {{4, -2, 1.5}, {-2, 4, 1.5}, {3, 0, 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    CPath cut;
    cut.open(2, -1);
    cut.append(lathetest::L({c.from, c.centre, 0}, {c.to, c.centre, 0}));
    LatheOpCutInfo info;
    info.tool = uint16_t(t);
    info.side = 0;
    CPathRgn swept;
    BuildCutRgnFromPath(cut, info, swept);
    cut.close();
    ASSERT_GT(swept.shape_count(), 0);
    const CBox3d b = swept.bbox();
    // The body lies along -r1 (down, behind the nose) and r2 (up) from the nose.
    EXPECT_NEAR(b.min.y, c.centre - lathetest::kInsertNose - r1.dir.y, 1e-6);
    EXPECT_NEAR(b.max.y, c.centre + lathetest::kInsertNose + r2.dir.y, 1e-6);
  }
}

}  // namespace
