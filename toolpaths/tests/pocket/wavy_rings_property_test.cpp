// The rings of a wavy pocket with round islands (toolpaths/tests/pocket/wavy_pocket.h: the small
// one, whose islands pass, merge and split the rings as the benchmark's large one does), tool
// radius 3, stepover 2.4. Checked against Boost.Geometry: each level's rings are as many as the
// rings of Boost.Geometry's buffer of the pocket by the level's offset, and each lies at that
// offset from the walls; the tool stays clear of every wall by its radius, and every point of the
// pocket at least a tool radius from the walls lies within the radius (and a twentieth of the
// stepover) of some ring.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/wavy_pocket.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Pt = bg::model::d2::point_xy<double>;
using Index = bgi::rtree<Pt, bgi::quadratic<16>>;
using Segment = bg::model::segment<Pt>;
using SegmentIndex = bgi::rtree<Segment, bgi::quadratic<16>>;

constexpr double kTol = 0.001;
constexpr double kRadius = 3.0;
constexpr double kStep = 2.4;

using pockettest::Wave;
using pockettest::WavyLoop;
using pockettest::WavyPocketLoops;

// Points along features [first, last] no further apart than step.
void Sample(CPath& path, int32_t first, int32_t last, double step, std::vector<Pt>& out) {
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f)) continue;
    // Arcs also by angle, 256 to the full turn, so a chord never stands off its arc by more than
    // 1e-4 of the radius.
    const double turns = f.type == kFeatCircle ? f.length() / (2 * M_PI * f.u.std_feat.feat_type.acircle.radius) : 0;
    const int n = std::max({1, int(std::ceil(turns * 256)), int(std::ceil(f.length() / step))});
    for (int k = 0; k < n; ++k) {
      const TPt3d q = f.point_at(double(k) / n);
      out.push_back(Pt(q.x, q.y));
    }
  }
}

// The segments of closed loops.
std::vector<Segment> LoopSegments(const std::vector<std::vector<TPt3d>>& loops) {
  std::vector<Segment> out;
  for (const auto& l : loops)
    for (size_t k = 0; k < l.size(); ++k) {
      const TPt3d& a = l[k];
      const TPt3d& b = l[(k + 1) % l.size()];
      out.emplace_back(Pt(a.x, a.y), Pt(b.x, b.y));
    }
  return out;
}

// The rings of Boost.Geometry's buffer of the pocket (the first loop its boundary, the others its
// islands) by -d with round joins: the outer and inner rings of every polygon left.
size_t BufferRingCount(const std::vector<std::vector<TPt3d>>& loops, double d) {
  pockettest::Poly pocket;
  for (size_t k = 0; k < loops.size(); ++k) {
    auto& ring = k == 0 ? pocket.outer() : (pocket.inners().emplace_back(), pocket.inners().back());
    for (const TPt3d& p : loops[k]) ring.push_back(Pt(p.x, p.y));
  }
  bg::correct(pocket);
  size_t rings = 0;
  for (const pockettest::Poly& p : pockettest::Buffer(pocket, -d)) rings += 1 + p.inners().size();
  return rings;
}

// The advanced pocket record of these tests: stepover kStep, round corners.
trOpInfo RingInfo() {
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoPocket::kStepOver, kStep);
  info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
  return info;
}

// One region per loop, in a new path of the set.
bool LoadLoops(const std::vector<std::vector<TPt3d>>& loops, trPockShapes& set) {
  if (!set.open_path()) return false;
  for (const auto& l : loops) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : graphfix::Polygon(l)) set.path.append(f);
    s.last = set.path.count() - 1;
  }
  return true;
}

class WavyRings : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTol_ = xAccuracy;
    xAccuracy = kTol;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t) { return kRadius; };
    SetOpServiceHooks(ops);
    SetOpCreationAborted(false);
  }
  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    gPollAbort = savedPoll_;
    xAccuracy = savedTol_;
  }
  double savedTol_ = 0;
  int savedPoll_ = 0;
  OpServiceHooks savedOps_;
};

TEST_F(WavyRings, ToolKeepsClearOfTheWallsAndSweepsTheInside) {
  const pockettest::WavyPocket w = pockettest::SmallWavyPocket();
  const std::vector<std::vector<TPt3d>> loops = WavyPocketLoops(w);
  std::vector<Pt> centres;
  for (const TPt3d& c : w.islands) centres.push_back(Pt(c.x, c.y));
  const trOpInfo info = RingInfo();
  trPockShapes set;
  ASSERT_TRUE(LoadLoops(loops, set));
  const int32_t walls_end = set.path.count() - 1;
  NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
  ASSERT_TRUE(GenerateLevelsWithFallback(set, kRadius, 0, 0, info, nullptr, 1, 0, 0, false, false));
  // Level k holds the rings at the tool radius plus k - 1 stepovers from the walls: as many as the
  // buffer of the pocket by that offset has, each at the offset from the walls. A level is offset
  // from the level before, each within the tolerance, so a ring may stand further off by that
  // much a level; it never comes nearer. After the last level the buffer is empty.
  const std::vector<Segment> wall_segments = LoopSegments(loops);
  const SegmentIndex wall_index(wall_segments.begin(), wall_segments.end());
  auto wall_distance = [&](const Pt& p) {
    std::vector<Segment> hit;
    wall_index.query(bgi::nearest(p, 1), std::back_inserter(hit));
    return bg::distance(p, hit.front());
  };
  ASSERT_GE(set.levels.size(), 5u);  // four levels of rings at least: the small pocket is deep enough
  for (size_t k = 1; k <= set.levels.size(); ++k) {
    SCOPED_TRACE("level " + std::to_string(k));
    const double offset = kRadius + double(k - 1) * kStep;
    size_t rings = 0;
    if (k < set.levels.size()) {
      for (int32_t i = set.levels[k].first; i <= set.levels[k].last; ++i) {
        if (!set.valid_shape(i) || !set.shape(i).has_features()) continue;
        ++rings;
        // Samples lie on the ring, so each one's distance is the ring's own there.
        std::vector<Pt> pts;
        Sample(set.path, set.shape(i).first, set.shape(i).last, 0.25, pts);
        for (const Pt& p : pts) {
          const double d = wall_distance(p);
          ASSERT_GE(d, offset - kTol) << "ring " << i << " at " << bg::wkt(p);
          ASSERT_LE(d, offset + double(k) * kTol) << "ring " << i << " at " << bg::wkt(p);
        }
      }
    }
    EXPECT_EQ(rings, BufferRingCount(loops, offset));
  }

  std::vector<Pt> wall_points;
  Sample(set.path, 0, walls_end, 0.05, wall_points);
  const Index walls(wall_points.begin(), wall_points.end());
  std::vector<Pt> ring_points;
  for (size_t k = 1; k < set.levels.size(); ++k)
    for (int32_t i = set.levels[k].first; i <= set.levels[k].last; ++i)
      if (set.valid_shape(i) && set.shape(i).has_features())
        Sample(set.path, set.shape(i).first, set.shape(i).last, 0.1, ring_points);
  ASSERT_FALSE(ring_points.empty());
  const Index rings(ring_points.begin(), ring_points.end());

  auto nearest = [](const Index& index, const Pt& p) {
    std::vector<Pt> hit;
    index.query(bgi::nearest(p, 1), std::back_inserter(hit));
    return bg::distance(p, hit.front());
  };
  // A sampled wall can only seem further than it is by a hair at this spacing.
  for (const Pt& p : ring_points) ASSERT_GE(nearest(walls, p), kRadius - kTol - 2e-4) << bg::wkt(p);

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
      // Ring samples lie 0.1 apart: the nearest one is at most 0.05 further than the ring.
      ASSERT_LE(nearest(rings, p), kRadius + 0.05 * kStep + 0.05) << bg::wkt(p);
    }
  }
  EXPECT_GT(checked, 0);  // the grid reached the inside at all
  set.clear();
}

// The first offset level of the same pocket with its wall sampled ten times finer (7,200
// vertices, segments as short as the large pocket's 20,000): the tiny segments turn by about the
// sine that tells a tangent corner from a real one, and the level must still come out whole.
// Measured against the wall's segments (Boost.Geometry): the rings are as many as the buffer's
// at the tool radius, every ring lies at the tool radius from the walls within the tolerance, and
// every wall point has a ring at the tool radius, so no ring is missing.
TEST_F(WavyRings, AFinelySampledWallGetsItsFirstLevelAtTheToolRadius) {
  pockettest::WavyPocket w = pockettest::SmallWavyPocket();
  w.vertices *= 10;
  // Only the islands the tool passes round on every side: where an island comes nearer the wall
  // than the tool's diameter, the wall there has no ring at the tool radius by rights.
  w.islands.resize(5);
  for (bool islands : {false, true}) {
    SCOPED_TRACE(islands ? "with islands" : "without islands");
    const std::vector<std::vector<TPt3d>> loops = WavyPocketLoops(w, islands);
    const trOpInfo info = RingInfo();
    trPockShapes set;
    ASSERT_TRUE(LoadLoops(loops, set));
    const std::vector<Segment> wall_segments = LoopSegments(loops);
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
    OffsetDistanceTable table{};
    ToolDistanceTable(kRadius, 0, info, 1, table);
    set.levels.clear();
    set.close_level();
    std::vector<uint8_t> bits(size_t(set.count()), 1);
    OffsetLevelArgs args;
    args.info = &info;
    args.tool = 1;
    args.bits = &bits;
    args.final_level = 1;
    ASSERT_TRUE(OffsetLevelWithRetry(set, HeightsOfTable(table), args, CIndexStamper()));
    const trLevShapes made{set.levels.back().last + 1, set.count() - 1};
    std::vector<Segment> ring_segments;
    int rings = 0;
    for (int32_t i = made.first; i <= made.last; ++i) {
      if (!set.valid_shape(i) || !set.shape(i).has_features()) continue;
      ++rings;
      std::vector<Pt> pts;
      Sample(set.path, set.shape(i).first, set.shape(i).last, 0.05, pts);
      for (size_t k = 0; k < pts.size(); ++k) ring_segments.emplace_back(pts[k], pts[(k + 1) % pts.size()]);
    }
    EXPECT_EQ(size_t(rings), BufferRingCount(loops, kRadius));
    EXPECT_EQ(rings, islands ? 6 : 1);  // one round the wall and one round each island
    ASSERT_FALSE(ring_segments.empty());
    const SegmentIndex walls(wall_segments.begin(), wall_segments.end());
    const SegmentIndex ring_index(ring_segments.begin(), ring_segments.end());
    auto distance = [](const SegmentIndex& index, const Pt& p) {
      std::vector<Segment> hit;
      index.query(bgi::nearest(p, 1), std::back_inserter(hit));
      return bg::distance(p, hit.front());
    };
    for (const Segment& r : ring_segments) ASSERT_NEAR(distance(walls, r.first), kRadius, kTol) << bg::wkt(r.first);
    // Ring samples 0.05 apart stand for arcs within a hair of their chords.
    for (const Segment& w : wall_segments) ASSERT_NEAR(distance(ring_index, w.first), kRadius, kTol + 1e-4) << bg::wkt(w.first);
    set.clear();
  }
}

}  // namespace
