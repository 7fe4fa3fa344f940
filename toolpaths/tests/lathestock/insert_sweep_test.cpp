// The region a turning insert sweeps along a cut is the cut's Minkowski sum with the insert's
// outline as it is placed: the nose radius and the two edges meeting at the nose, with the body
// between them, never the wedge the edges would span turned outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"
#include "toolpaths/tests/lathestock/test_insert.h"
#include "tools/tests/tool_test_support.h"

namespace {

class InsertSweep : public lathetest::InsertToolTest {
 protected:
};

// The region the tool sweeps along the polyline pts with the given side, and its moves.
void SweepPolyline(const std::vector<TPt3d>& pts, int32_t tool, int32_t side, CPathRgn& swept,
                   lathetest::OutlineMoves& moves) {
  CPath cut;
  ASSERT_TRUE(cut.open(2, -1));
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    cut.append(lathetest::L(pts[k], pts[k + 1]));
    moves.emplace_back(pts[k], pts[k + 1]);
  }
  LatheOpCutInfo info;
  info.tool = uint16_t(tool);
  info.side = side;
  BuildCutRgnFromPath(cut, info, swept);
  cut.close();
}

TEST_F(InsertSweep, ACutsRegionIsItsMovesSummedWithTheInsertOutline) {
  const int32_t t = lathetest::PlaceTestInsert(10);
  const lathetest::OutlineRing outline = lathetest::PlacedInsertOutline(t);
  ASSERT_GT(outline.size(), 8u);
  struct Case {
    const char* name;
    std::vector<TPt3d> pts;
    int32_t side;
  } cases[] = {
      {"straight along the bar", {{4, 1.5, 0}, {-2, 1.5, 0}}, 0},
      {"straight, other side", {{4, 1.5, 0}, {-2, 1.5, 0}}, 1},
      {"step down", {{4, 2.5, 0}, {1, 2.5, 0}, {1, 1.5, 0}, {-2, 1.5, 0}}, 0},
      {"step up", {{4, 1.5, 0}, {1, 1.5, 0}, {1, 2.5, 0}, {-2, 2.5, 0}}, 0},
      {"facing down", {{1, 3, 0}, {1, 0.5, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn swept;
    lathetest::OutlineMoves moves;
    SweepPolyline(c.pts, t, c.side, swept, moves);
    ASSERT_GT(swept.shape_count(), 0);
    const lathetest::OutlineSweep m =
        lathetest::CompareOutlineSweep(outline, moves, lathetest::RegionOutlines(swept, 720));
    EXPECT_GT(m.oracle, 1.0);
    EXPECT_LT(m.difference, 1e-3 * m.oracle) << m.oracle << " " << m.measured;
  }
}

// With its reference point on the cut the tool is taken without its nose: the region is the cut
// summed with the parallelogram the two edges span from the nose into the body.
TEST_F(InsertSweep, OnTheCutTheRegionIsTheCutSummedWithTheEdges) {
  const int32_t t = lathetest::PlaceTestInsert(10);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  const TPt3d b1 = -r1.dir, b2 = r2.dir;
  const lathetest::OutlineRing wedge = {{0, 0, 0}, b1, b1 + b2, b2};
  const std::vector<std::vector<TPt3d>> paths = {
      {{4, 1.5, 0}, {-2, 1.5, 0}},
      {{4, 1.5, 0}, {1, 1.5, 0}, {1, 2.5, 0}, {-2, 2.5, 0}},
      {{4, 2.5, 0}, {1, 2.5, 0}, {1, 1.5, 0}, {-2, 1.5, 0}},
  };
  for (const auto& pts : paths) {
    SCOPED_TRACE(pts.size());
    CPathRgn swept;
    lathetest::OutlineMoves moves;
    SweepPolyline(pts, t, 2, swept, moves);
    ASSERT_GT(swept.shape_count(), 0);
    const lathetest::OutlineSweep m =
        lathetest::CompareOutlineSweep(wedge, moves, lathetest::RegionOutlines(swept, 720));
    // The doubled path is swept as a loop a hair's width round it.
    EXPECT_LT(m.difference, 4e-3 * m.oracle) << m.oracle << " " << m.measured;
  }
}

// Each shape of a region is one loop: every element starts where the one before it ends.
void ExpectShapesAreLoops(CPathRgn& r) {
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    CFeature f, g;
    for (int32_t k = s.first; k <= s.last; ++k) {
      ASSERT_TRUE(r.path()->get(k, f));
      ASSERT_TRUE(r.path()->get(k == s.last ? s.first : k + 1, g));
      EXPECT_TRUE(SamePoint2d(f.end(), g.start())) << "shape " << i << " after element " << k;
    }
  }
}

// A pass that runs out and back along itself, its first move along one of the insert's edges:
// the loop round it starts where the edge's sweep turns, and the swept region still is the one
// loop of the cut summed with the insert, with nothing of the cut left out.
TEST_F(InsertSweep, ACutOutAndBackAlongAnEdgeIsSweptAsOneLoop) {
  const int32_t t = lathetest::PlaceTestInsert(10);
  lathetest::HoldAsTurningHolder(t, false);
  const lathetest::OutlineRing outline = lathetest::PlacedInsertOutline(t, 180);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  auto unit = [](const TPt3d& d) {
    const double l = std::hypot(d.x, d.y);
    return TPt3d{d.x / l, d.y / l, 0};
  };
  struct Case {
    const char* name;
    TPt3d first;  // direction of the first move
    int32_t side;
  } cases[] = {
      {"along the edge into the nose", unit(r1.dir), 0},
      {"along the edge into the nose, other side", unit(r1.dir), 1},
      {"against the edge into the nose", unit(-r1.dir), 0},
      {"along the edge away from the nose", unit(r2.dir), 0},
      {"along the edge away from the nose, other side", unit(r2.dir), 1},
      {"against the edge away from the nose", unit(-r2.dir), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPt3d p0{1, 2, 0};
    const TPt3d p1 = p0 + c.first * 0.5;
    const TPt3d p2 = p1 + TPt3d{-3, 0, 0};
    CPathRgn swept;
    lathetest::OutlineMoves moves;
    SweepPolyline({p0, p1, p2, p1, p0}, t, c.side, swept, moves);
    ASSERT_EQ(swept.shape_count(), 1);
    ExpectShapesAreLoops(swept);
    const lathetest::OutlineSweep m =
        lathetest::CompareOutlineSweep(outline, moves, lathetest::RegionOutlines(swept, 180));
    EXPECT_GT(m.oracle, 1.0);
    EXPECT_LT(m.difference, 1e-3 * m.oracle) << m.oracle << " " << m.measured;
  }
}

}  // namespace
