// The passes of a whole advanced pocket level on a wavy pocket with round islands
// (toolpaths/tests/pocket/wavy_pocket.h: the small one, whose islands pass, merge and split the
// rings as the benchmark's large one does), tool radius 3, stepover 2.4, every region method
// Offset. Checked against Boost.Geometry indexes of densely sampled walls and
// moves: every move keeps the tool clear of every wall by its radius (so it never leaves the
// boundary nor touches an island), the moves follow each other without gaps, and every point of
// the pocket at least a tool radius from the walls lies within the radius (and a twentieth of the
// stepover) of a cutting move.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pass_step.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/wavy_pocket.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Pt = bg::model::d2::point_xy<double>;
using Index = bgi::rtree<Pt, bgi::quadratic<16>>;

constexpr double kTol = 0.001;
constexpr double kRadius = 3.0;
constexpr double kStep = 2.4;

using pockettest::Wave;
using pockettest::WavyPocketLoops;

void Sample(const CFeature& f, double step, std::vector<Pt>& out) {
  // Arcs also by angle, 256 to the full turn, so a chord never stands off its arc by more than
  // 1e-4 of the radius.
  const double turns = f.type == kFeatCircle ? f.length() / (2 * M_PI * f.u.std_feat.feat_type.acircle.radius) : 0;
  const int n = std::max({1, int(std::ceil(turns * 256)), int(std::ceil(f.length() / step))});
  for (int k = 0; k <= n; ++k) {
    const TPt3d q = f.point_at(double(k) / n);
    out.push_back(Pt(q.x, q.y));
  }
}

class WavyPocketPasses : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    PocketLinkSeams::Get() = {};
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRad = [](int32_t) { return kRadius; };
    ops.getMTlRadAtZero = [](int32_t) { return kRadius; };
    SetOpServiceHooks(ops);
    ResetWalkRepeatGuard();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    ResetWalkRepeatGuard();
    env_.reset();
    PocketLinkSeams::Get() = {};
    CreationTest::TearDown();
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  CPath path_;
  trShapeList regions_;
};

TEST_F(WavyPocketPasses, TheToolKeepsClearOfTheWallsAndClearsTheInside) {
  const pockettest::WavyPocket w = pockettest::SmallWavyPocket();
  const std::vector<std::vector<TPt3d>> loops = WavyPocketLoops(w);
  std::vector<Pt> centres;
  for (const TPt3d& c : w.islands) centres.push_back(Pt(c.x, c.y));
  std::vector<Pt> wall_points;
  for (const auto& l : loops) {
    trShape& s = AppendDefaultRegion(regions_);
    s.first = path_.count();
    for (const CFeature& f : graphfix::Polygon(l)) {
      path_.append(f);
      Sample(f, 0.05, wall_points);
    }
    s.last = path_.count() - 1;
  }
  NestRegions(regions_, path_, RegionDirections(regions_, path_), true);
  MarkAllShapesDone(regions_);  // as the boundary regions of a level are handed over: never cut

  trOpInfo info;
  std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoCut::kPocketType, int32_t(1));
  info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
  info.set(OpInfoPocket::kStepOver, kStep);
  info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
  info.set(OpInfoPocket::kNumCuts, uint16_t(1));
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, info);
  trPassList list;
  ASSERT_TRUE(RunPocketPassStep(regions_, path_, kRadius, 0, 0, 1, info, 0, nullptr, 1, 0, list));
  ASSERT_FALSE(list.empty());

  const Index walls(wall_points.begin(), wall_points.end());
  auto nearest = [](const Index& index, const Pt& p) {
    std::vector<Pt> hit;
    index.query(bgi::nearest(p, 1), std::back_inserter(hit));
    return bg::distance(p, hit.front());
  };
  std::vector<Pt> cut_points;
  for (trEntryHole& r : list) {
    bool have = false;
    TPt3d last{};
    CFeature f;
    for (int32_t i = 0; i < r.path.count(); ++i) {
      if (!r.path.get(i, f) || !IsPathMotionType(f.type)) continue;
      if (have) {
        ASSERT_NEAR(f.start().x, last.x, kTol) << "record " << r.index << " feature " << i;
        ASSERT_NEAR(f.start().y, last.y, kTol) << "record " << r.index << " feature " << i;
      }
      have = true;
      last = f.end();
      if (f.type != kFeatLine && f.type != kFeatCircle) continue;
      std::vector<Pt> points;
      Sample(f, 0.1, points);
      // A sampled wall can only seem further than it is by a hair at this spacing.
      for (const Pt& p : points)
        ASSERT_GE(nearest(walls, p), kRadius - kTol - 2e-4)
            << "record " << r.index << " feature " << i << " at " << bg::wkt(p);
      cut_points.insert(cut_points.end(), points.begin(), points.end());
    }
  }
  ASSERT_FALSE(cut_points.empty());
  const Index cuts(cut_points.begin(), cut_points.end());
  int checked = 0;
  const double reach = w.base + w.amplitude + 1;
  for (double x = -reach; x <= reach; x += 0.5) {
    for (double y = -reach; y <= reach; y += 0.5) {
      const double r = std::hypot(x, y), t = std::atan2(y, x);
      if (r >= Wave(t, w)) continue;
      bool in_island = false;
      for (const Pt& c : centres) in_island = in_island || bg::distance(Pt(x, y), c) <= pockettest::kIslandRadius;
      if (in_island) continue;
      const Pt p(x, y);
      if (nearest(walls, p) < kRadius) continue;
      ++checked;
      // Move samples lie 0.1 apart: the nearest one is at most 0.05 further than the move.
      ASSERT_LE(nearest(cuts, p), kRadius + 0.05 * kStep + 0.05) << bg::wkt(p);
    }
  }
  EXPECT_GT(checked, 0);
  for (trEntryHole& r : list) FreeLoopTreeNode(r);
}

}  // namespace
