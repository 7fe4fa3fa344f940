// Random star-shaped pockets with islands, offset inwards through the path offsetter and cleaned
// by the full loop builder, compared with Boost.Geometry's buffer of the same polygons.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <random>

#include "pathdata/offsets/path_offset.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;  // counter-clockwise outer rings
using BMulti = bg::model::multi_polygon<BPolygon>;
using BLine = bg::model::linestring<BPoint>;

using namespace graphfix;

namespace {

// A star-shaped polygon about c: n corners at even angles, radii drawn from [r0, r1].
std::vector<TPt3d> Star(std::mt19937& rng, TPt3d c, int n, double r0, double r1, bool ccw) {
  std::uniform_real_distribution<double> radius(r0, r1);
  std::vector<TPt3d> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = radius(rng);
    p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0});
  }
  if (!ccw) std::reverse(p.begin(), p.end());
  return p;
}

// The loop [first, last] of a path as points, arcs flattened so that no chord strays more than
// sag from its arc.
std::vector<BPoint> Flatten(CPath& p, int32_t first, int32_t last, double sag) {
  std::vector<BPoint> out;
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    p.get(i, f);
    int steps = 1;
    if (f.type == kFeatCircle) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double step = 2 * std::acos(std::max(-1.0, 1 - sag / r));
      steps = std::max(1, int(std::ceil(2 * M_PI / step)));
    }
    for (int k = 0; k < steps; ++k) {
      const TPt3d q = f.point_at(double(k) / steps);
      out.emplace_back(q.x, q.y);
    }
  }
  return out;
}

double Perimeter(const std::vector<TPt3d>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) s += std::hypot(p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].y - p[i].y);
  return s;
}

class PocketGraphProperty : public GraphTest {};

TEST_F(PocketGraphProperty, OffsetStarsWithIslandsAgreeWithBuffer) {
  const double tol = 1e-3;
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> u01(0, 1);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Every third pocket is pinched at its middle (two corners near the centre), so that the
    // offset of its boundary crosses itself and falls apart into two loops; it has no islands.
    const bool pinched = round % 3 == 2;
    const int n = pinched ? 4 * (2 + int(u01(rng) * 3)) : 8 + int(u01(rng) * 9);
    std::vector<TPt3d> outer = Star(rng, {0, 0, 0}, n, 3.0, 7.0, true);
    if (pinched)
      for (int q : {n / 4, 3 * n / 4}) {
        const double r = 0.5 + 0.3 * u01(rng), a = 2 * M_PI * q / n;
        outer[size_t(q)] = {r * std::cos(a), r * std::sin(a), 0};
      }
    std::vector<std::vector<TPt3d>> islands;
    const int k = pinched ? 0 : int(u01(rng) * 3);
    for (int i = 0; i < k; ++i) {
      const double a = 2 * M_PI * u01(rng), r = 2.2 * u01(rng);
      islands.push_back(Star(rng, {r * std::cos(a), r * std::sin(a), 0}, 5 + int(u01(rng) * 3), 0.4, 0.9, false));
    }
    const double d = 0.4 + 1.0 * u01(rng);

    // The pocket's own shapes in the output path, their raw offsets in the source path.
    TempPath output, source;
    trShapeList parents, shapes;
    const auto add = [&](const std::vector<TPt3d>& poly, int32_t island) {
      parents.push_back(ShapeOver(output.append(Polygon(poly)), island));
      const int32_t pi = int32_t(parents.size()) - 1;
      if (pi == 0)
        parents[0]->origins = {0};
      else
        AddTransitionPair(parents, 0, pi);
      trShape& ps = *parents[size_t(pi)];
      CPathReader r(&output.path, ps.first, ps.last);
      OffsetSettings o;
      o.distance = d;
      o.side = 0;  // the pocket lies left of a counter-clockwise boundary and of a clockwise island
      o.closed = 1;
      const int32_t before = source.path.count();
      StampPathCopy(r, source.path, o, true);
      shapes.push_back(ShapeOver({before, source.path.count() - 1}, island, pi));
    };
    add(outer, 0);
    for (const auto& isl : islands) add(isl, 1);
    double perimeter = Perimeter(outer);
    for (const auto& isl : islands) perimeter += Perimeter(isl);

    PocketLoopBuilder b;
    trLoopOptions opts;
    opts.direction = 1;
    const int32_t first_new = int32_t(parents.size());
    PockLoopBuildFull(b, source.path, shapes, output.path, parents, opts);
    ASSERT_EQ(b.done, 1);

    BPolygon poly;
    for (const TPt3d& p : outer) poly.outer().emplace_back(p.x, p.y);
    poly.outer().emplace_back(outer[0].x, outer[0].y);
    for (const auto& isl : islands) {
      BPolygon::ring_type ring;
      for (const TPt3d& p : isl) ring.emplace_back(p.x, p.y);
      ring.emplace_back(isl[0].x, isl[0].y);
      poly.inners().push_back(ring);
    }
    BMulti pocket;
    bg::union_(poly, BPolygon(), pocket);  // islands that overlap are merged first
    const int points = int(std::ceil(2 * M_PI / (2 * std::acos(1 - 0.1 * tol / d))));
    BMulti expected;
    bg::buffer(pocket, expected, bg::strategy::buffer::distance_symmetric<double>(-d),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(points),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_circle(points));
    size_t want_loops = 0;
    for (const BPolygon& p : expected) want_loops += 1 + p.inners().size();
    const double want_area = bg::area(expected);

    std::vector<BLine> loops;
    double area = 0;
    for (size_t i = size_t(first_new); i < parents.size(); ++i) {
      const trShape& s = *parents[i];
      const std::vector<BPoint> pts = Flatten(output.path, s.first, s.last, 0.1 * tol);
      BLine line(pts.begin(), pts.end());
      line.push_back(pts.front());
      loops.push_back(line);
      area += SignedArea(output.path, s.first, s.last);
      EXPECT_EQ(s.nesting_parity == 1, SignedArea(output.path, s.first, s.last) < 0) << "loop " << i;
    }
    EXPECT_EQ(loops.size(), want_loops);
    EXPECT_NEAR(area, want_area, tol * perimeter);
    for (size_t i = 0; i < loops.size(); ++i) {
      BPolygon ring;
      ring.outer().assign(loops[i].begin(), loops[i].end());
      bg::correct(ring);
      EXPECT_TRUE(bg::is_valid(ring)) << "loop " << i << " crosses itself";
      for (size_t j = i + 1; j < loops.size(); ++j)
        EXPECT_FALSE(bg::intersects(loops[i], loops[j])) << "loops " << i << " and " << j << " cross";
    }
  }
}

}  // namespace
