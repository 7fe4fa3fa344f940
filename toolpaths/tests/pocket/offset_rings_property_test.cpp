// Properties of the rings of whole offset series, checked against Boost.Geometry: the tool stays
// inside the boundary and keeps clear of the islands by its radius and the wall allowance, and
// it sweeps all the area it can reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/boost_areas.h"

namespace {

using namespace pockettest;
using pockettest::Line;  // not the fixtures' element maker

using namespace graphfix;
using namespace OpInfoPocket;

constexpr double kTol = 0.001;
constexpr double kRadius = 1.0;
constexpr double kStep = 1.2;  // stepover

namespace bgi = boost::geometry::index;
using Segment = bg::model::segment<Pt>;
using Box = bg::model::box<Pt>;

// A fixture: the loops as features and the same pocket as a Boost polygon.
struct Pocket {
  const char* name;
  std::vector<std::vector<CFeature>> loops;
  Poly shape;
};

Ring RingOf(const std::vector<TPt3d>& p) {
  Ring r;
  for (const TPt3d& q : p) r.push_back(Pt(q.x, q.y));
  r.push_back(r.front());
  return r;
}

std::vector<TPt3d> CirclePoints(double cx, double cy, double r, bool ccw) {
  std::vector<TPt3d> out;
  const int n = 720;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n * (ccw ? 1 : -1);
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return out;
}

std::vector<TPt3d> Reversed(std::vector<TPt3d> p) {
  std::reverse(p.begin(), p.end());
  return p;
}

Pocket MakePocket(const char* name, const std::vector<TPt3d>& outer, const std::vector<std::vector<TPt3d>>& holes,
                  std::vector<std::vector<CFeature>> loops) {
  Pocket p{name, std::move(loops), {}};
  p.shape.outer() = RingOf(outer);
  for (const auto& h : holes) p.shape.inners().push_back(RingOf(h));
  bg::correct(p.shape);
  return p;
}

std::vector<Pocket> Fixtures() {
  std::vector<Pocket> out;
  const std::vector<TPt3d> rect = {{0, 0, 0}, {20, 0, 0}, {20, 12, 0}, {0, 12, 0}};
  out.push_back(MakePocket("rectangle", rect, {}, {Polygon(rect)}));
  const std::vector<TPt3d> ell = {{0, 0, 0}, {20, 0, 0}, {20, 6, 0}, {7, 6, 0}, {7, 16, 0}, {0, 16, 0}};
  out.push_back(MakePocket("L", ell, {}, {Polygon(ell)}));
  const std::vector<TPt3d> slot = {{0, 0, 0}, {30, 0, 0}, {30, 3, 0}, {0, 3, 0}};
  out.push_back(MakePocket("narrow slot", slot, {}, {Polygon(slot)}));
  const std::vector<TPt3d> big = {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}};
  out.push_back(MakePocket("discs as islands", big, {CirclePoints(8, 10, 3, false), CirclePoints(21, 9, 2, false)},
                           {Polygon(big), {Circle({8, 10, 0}, 3, 0)}, {Circle({21, 9, 0}, 2, 0)}}));
  return out;
}

// The points of features [first, last], arcs flattened finely.
void Sample(CPath& path, int32_t first, int32_t last, Line& out) {
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f)) continue;
    const int steps = f.type == kFeatCircle ? 256 : 1;
    if (out.empty()) out.push_back(Pt(f.start().x, f.start().y));
    for (int k = 1; k <= steps; ++k) {
      const TPt3d q = steps == 1 ? f.end() : f.point_at(double(k) / steps);
      out.push_back(Pt(q.x, q.y));
    }
  }
}

class OffsetRings : public ::testing::TestWithParam<double> {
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

TEST_P(OffsetRings, RingsStayInsideKeepClearOfIslandsAndSweepWhatTheToolReaches) {
  const double allowance = GetParam();
  for (const Pocket& p : Fixtures()) {
    SCOPED_TRACE(p.name);
    trOpInfo info;
    std::memset(&info, 0, sizeof info);
    info.setMachineType(0);
    info.setKind(2);
    info.set(kStepOver, kStep);
    info.set(kFirstWallStock, allowance);
    info.set(kSecondWallStock, allowance);
    info.set(kOffsetRegions, uint8_t(1));  // round corners
    trPockShapes set;
    ASSERT_TRUE(set.open_path());
    for (const auto& loop : p.loops) {
      trShape& s = AppendDefaultRegion(set.shapes);
      s.first = set.path.count();
      for (const CFeature& f : loop) set.path.append(f);
      s.last = set.path.count() - 1;
    }
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
    std::vector<uint8_t> bits(size_t(set.count()), 1);
    ASSERT_TRUE(RunOffsetLevels(set, kRadius, 0, false, info, 1, 0, 0, false, false, bits, nullptr, false, false));
    ASSERT_GE(set.levels.size(), 2u);

    // Every ring point: inside the pocket and at least R + a - tolerance from each wall.
    // The nearest of all the walls' segments gives the nearest wall; an index finds it without
    // walking the 720 sides of each island for every point.
    std::vector<Segment> wall_segments;
    auto add_wall = [&](const Ring& r) {
      for (size_t k = 0; k + 1 < r.size(); ++k) wall_segments.emplace_back(r[k], r[k + 1]);
    };
    add_wall(p.shape.outer());
    for (const Ring& h : p.shape.inners()) add_wall(h);
    const bgi::rtree<Segment, bgi::quadratic<16>> walls(wall_segments.begin(), wall_segments.end());
    // Inside the pocket: inside its outer ring and on no island, which a point outside an
    // island's box cannot be on.
    std::vector<Box> hole_boxes;
    for (const Ring& h : p.shape.inners()) hole_boxes.push_back(bg::return_envelope<Box>(h));
    auto inside = [&](const Pt& q) {
      if (!bg::within(q, p.shape.outer())) return false;
      for (size_t k = 0; k < hole_boxes.size(); ++k)
        if (bg::covered_by(q, hole_boxes[k]) && bg::covered_by(q, p.shape.inners()[k])) return false;
      return true;
    };
    std::vector<Line> rings;
    for (size_t k = 1; k < set.levels.size(); ++k) {
      for (int32_t i = set.levels[k].first; i <= set.levels[k].last; ++i) {
        const trShape& s = set.shape(i);
        if (!s.has_features()) continue;
        Line l;
        Sample(set.path, s.first, s.last, l);
        if (l.size() >= 2) rings.push_back(l);
      }
    }
    ASSERT_FALSE(rings.empty());
    const double clearance = kRadius + allowance - kTol;
    for (const Line& l : rings) {
      for (const Pt& q : l) {
        ASSERT_TRUE(inside(q)) << bg::wkt(q);
        std::vector<Segment> nearest;
        walls.query(bgi::nearest(q, 1), std::back_inserter(nearest));
        ASSERT_GE(bg::distance(q, nearest.front()), clearance) << bg::wkt(q);
      }
    }

    // What a tool of radius R can reach (the pocket shrunk by R + a and grown again by R) less
    // what the rings sweep, shrunk by a twentieth of the stepover, is empty.
    const Area reach = Buffer(Buffer(p.shape, -(kRadius + allowance)), kRadius);
    Area swept;
    for (const Line& l : rings) {
      Area disc_run = Buffer(l, kRadius), merged;
      Union(swept, disc_run, merged);
      swept = merged;
    }
    Area left;
    Difference(reach, swept, left);
    const Area missed = Buffer(left, -0.05 * kStep);
    EXPECT_NEAR(bg::area(missed), 0.0, 1e-9) << bg::wkt(missed);

    set.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Allowances, OffsetRings, ::testing::Values(0.0, 0.3));

}  // namespace
