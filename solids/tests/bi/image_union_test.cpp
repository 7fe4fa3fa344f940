// The union of spun images, judged by Boost.Geometry's union of the same polygons: its outer
// rings (holes filled), and where the axis closes the area, the union of the polygons' parts
// above the axis and their mirror images across it, cut back to r >= 0. Every corner we give must
// lie on the polygons' edges and the two areas must cover one another up to the tolerance along
// the boundary.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solids/bi/spin_image.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;
using BMulti = bg::model::multi_polygon<BPoly>;
using BLine = bg::model::linestring<BPt>;
using BLines = bg::model::multi_linestring<BLine>;
using bi::SpinPoint;
using Polygons = std::vector<std::vector<SpinPoint>>;

BPoly ToBoost(const std::vector<SpinPoint>& loop) {
  BPoly p;
  for (const SpinPoint& q : loop) p.outer().push_back(BPt(q.a, q.r));
  bg::correct(p);
  return p;
}

BPoly HalfPlaneBox(double a0, double a1, double r1) {
  BPoly half;
  bg::convert(bg::model::box<BPt>(BPt(a0, 0), BPt(a1, r1)), half);
  return half;
}

// Boost's union, holes dropped. With `floor` each polygon is first cut to r >= 0, the pieces and
// their mirror images across the axis are united, and the half below the axis is cut away again:
// the axis closes what the polygons leave open along it. The half-plane is a box just round the
// polygons: Boost rounds to a grid set by the inputs' extent, which a far larger box would coarsen.
BMulti Oracle(const Polygons& polys, bool floor) {
  double a0 = HUGE_VAL, a1 = -HUGE_VAL, r1 = 0;
  for (const auto& poly : polys)
    for (const SpinPoint& p : poly) a0 = std::min(a0, p.a), a1 = std::max(a1, p.a), r1 = std::max(r1, std::fabs(p.r));
  const double margin = 0.01 * (a1 - a0 + r1);
  const BPoly half = HalfPlaneBox(a0 - margin, a1 + margin, r1 + margin);
  BMulti all;
  for (const auto& poly : polys) {
    BMulti pieces;
    if (floor) bg::intersection(ToBoost(poly), half, pieces);
    else pieces.push_back(ToBoost(poly));
    for (const BPoly& piece : pieces) {
      BMulti next;
      bg::union_(all, piece, next);
      all = std::move(next);
      if (!floor) continue;
      BPoly mirror;
      for (const BPt& p : piece.outer()) mirror.outer().push_back(BPt(p.x(), -p.y()));
      bg::correct(mirror);
      bg::union_(all, mirror, next);
      all = std::move(next);
    }
  }
  BMulti filled;
  for (const BPoly& p : all) {
    BPoly outer;
    outer.outer() = p.outer();
    filled.push_back(outer);
  }
  if (!floor) return filled;
  BMulti cut;
  bg::intersection(filled, half, cut);
  return cut;
}

// A point of the union's boundary lies on an edge of one of the polygons (or on the axis, when
// it closes the area) and no deeper than `within` inside any of them. Judged on the polygons
// themselves: Boost rounds its crossings to a grid, which at a spike's shallow angle moves them
// far along the edges.
bool OnTheUnionsBoundary(const SpinPoint& p, const Polygons& polys, bool floor, double within) {
  const BPt q(p.a, p.r);
  bool onEdge = floor && std::fabs(p.r) <= within;
  for (const auto& poly : polys) {
    const BPoly b = ToBoost(poly);
    const BLine ring(b.outer().begin(), b.outer().end());
    if (bg::distance(q, ring) <= within) onEdge = true;
    else if (bg::within(q, b)) return false;
  }
  return onEdge;
}

// Our loops against Boost's: each loop counter-clockwise with its corners on the union's
// boundary, and the area where it and Boost's union differ no more than `within` times the
// boundary's length.
void ExpectBoostUnion(const Polygons& polys, double tol, double gap, bool floor, int loopCount = -1) {
  const Polygons loops = bi::UniteFilled(polys, tol, gap, floor);
  ASSERT_FALSE(loops.empty());
  const BMulti oracle = Oracle(polys, floor);
  if (loopCount >= 0) EXPECT_EQ(int(loops.size()), loopCount);
  const double within = tol + gap;
  BMulti ours;
  for (const auto& loop : loops) {
    double s = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
      const SpinPoint &p = loop[i], &q = loop[(i + 1) % loop.size()];
      s += p.a * q.r - q.a * p.r;
    }
    EXPECT_GT(s, 0) << "a loop runs clockwise";
    for (const SpinPoint& p : loop) {
      EXPECT_TRUE(OnTheUnionsBoundary(p, polys, floor, within)) << p.a << ", " << p.r;
      if (floor) EXPECT_GE(p.r, 0.0);
    }
    ours.push_back(ToBoost(loop));
  }
  BMulti apart;
  bg::sym_difference(ours, oracle, apart);
  const double length = bg::perimeter(oracle);
  EXPECT_LE(bg::area(apart), within * length) << "ours " << bg::area(ours) << ", Boost's " << bg::area(oracle);
}

std::vector<SpinPoint> Rect(double a0, double r0, double a1, double r1) {
  return {{a0, r0}, {a1, r0}, {a1, r1}, {a0, r1}};
}

// Images as facets give them: rectangles, spikes, touching corners, a line shared within 1e-10,
// and with the axis closing them the sections of a solid cylinder and of a tube.
TEST(ImageUnion, ShapesAgreeWithBoostsUnion) {
  const double t = 1e-3;
  const struct {
    const char* name;
    Polygons polys;
    bool floor;
    int loops;
  } cases[] = {
      {"a frame of four strips: its hole is filled",
       {Rect(0, 0, 4, 1), Rect(3, 0, 4, 4), Rect(0, 3, 4, 4), Rect(0, 0, 1, 4)}, false, 1},
      {"three strips open on one side: the notch stays",
       {Rect(0, 0, 4, 1), Rect(3, 0, 4, 4), Rect(0, 0, 1, 4)}, false, 1},
      {"squares touching at a corner are two loops", {Rect(0, 0, 1, 1), Rect(1, 1, 2, 2)}, false, 2},
      {"squares sharing a side within 1e-10 are one", {Rect(0, 0, 1, 1), Rect(0, 1 + 1e-10, 1, 2)}, false, 1},
      {"a spike of 1e-3 rad along a square's top, its tip out past the corner",
       {Rect(0, 0, 1, 1), {{0.2, 1 - 1e-4}, {1.5, 1 - 1e-4 + 2e-3}, {0.2, 1 - 1e-4 + 1.3e-3}}}, false, 1},
      {"two spikes crossing at a shallow angle",
       {{{0, 0}, {2, 0.002}, {0, 0.0001}}, {{0, 0.002}, {2, 0.0}, {2, 0.0001}}}, false, 1},
      {"a solid cylinder's ends and side: the axis closes the section",
       {Rect(0, 0, t, 1), Rect(2 - t, 0, 2, 1), Rect(0, 1 - t, 2, 1)}, true, 1},
      {"a tube's section stays off the axis",
       {Rect(0, 0.5, t, 1), Rect(2 - t, 0.5, 2, 1), Rect(0, 1 - t, 2, 1), Rect(0, 0.5, 2, 0.5 + t)}, true, 1},
      {"a band across the axis is cut at it", {{{0, -0.0005}, {1, -0.0005}, {1, 0.3}, {0.5, 0.3}}}, true, 1},
      {"end faces seen edge-on as bands, their corners clusters of points a nanometre across",
       {{{0.019999999552965164, 0}, {0.019999999552965168, 0.03605551275463989}, {0.019974999552965167, 0.03605551275463989},
         {0.019974999552965163, 2.4056286313021164e-21}},
        {{2.5000000000000001e-05, -1.5308084989341916e-21}, {2.500000000000221e-05, 0.03605551275463989},
         {2.2077633687779084e-18, 0.03605551275463989}, {-4.5551407216762344e-26, 2.7892192522332826e-42}}},
       true, 2},
      {"a cone's image with a disc's", {{{0, 0}, {1, 0}, {1, 0.2}, {0, 0.7}}, Rect(0.4, 0, 0.6, 0.9)}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBoostUnion(c.polys, 1e-6, 1e-8, c.floor, c.loops);
  }
}

// Sets of random triangles, wide and spike-thin, some reaching across the axis: a fixed sequence of
// numbers (our own generator, the same on every library) and Boost as the judge.
TEST(ImageUnion, RandomTrianglesAgreeWithBoostsUnion) {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 53);
  };
  for (int set = 0; set < 24; ++set) {
    SCOPED_TRACE(set);
    Polygons polys;
    const int n = 2 + set % 5;
    for (int k = 0; k < n; ++k) {
      const SpinPoint p{next(), next()};
      SpinPoint q{next(), next()};
      SpinPoint r{next(), next()};
      if (k % 3 == 1) r = {p.a + (q.a - p.a) * 0.5 + 0.003 * (next() - 0.5), p.r + (q.r - p.r) * 0.5 + 0.003 * (next() - 0.5)};
      if (set % 4 == 3) q.r = -0.05 * next();  // across the axis: the images overlap their mirrors
      polys.push_back({p, q, r});
    }
    ExpectBoostUnion(polys, 1e-6, 1e-9, set % 2 == 1);
  }
}

// The section of a double cone: the images of its two sides are thin triangles standing on the
// axis at the tips and meeting at the rim. The axis closes the area between them although each
// reaches it only at a point (mirrored, they would touch their mirrors only there), so the
// outline is the whole triangle, worked out by hand.
TEST(ImageUnion, ImagesStandingOnTheAxisAtAPointEncloseTheAreaBetween) {
  const double tol = 1e-6;
  const Polygons polys = {{{0, 0}, {1, 1}, {1, 0.99}}, {{2, 0}, {1, 0.99}, {1, 1}}};
  const Polygons loops = bi::UniteFilled(polys, tol, 1e-8, true);
  ASSERT_EQ(loops.size(), 1u);
  const std::vector<SpinPoint> section = {{0, 0}, {2, 0}, {1, 1}};
  double s = 0;
  for (size_t i = 0; i < loops[0].size(); ++i) {
    const SpinPoint &p = loops[0][i], &q = loops[0][(i + 1) % loops[0].size()];
    s += p.a * q.r - q.a * p.r;
    double d = HUGE_VAL;
    for (size_t k = 0; k < 3; ++k) {
      const SpinPoint &u = section[k], &v = section[(k + 1) % 3];
      const double da = v.a - u.a, dr = v.r - u.r;
      const double t = std::clamp(((p.a - u.a) * da + (p.r - u.r) * dr) / (da * da + dr * dr), 0.0, 1.0);
      d = std::min(d, std::hypot(p.a - u.a - t * da, p.r - u.r - t * dr));
    }
    EXPECT_LE(d, tol) << p.a << ", " << p.r;
  }
  EXPECT_NEAR(s / 2, 1.0, 4 * tol);
}

struct Case {
  std::string name;
  double gap = 0;
  Polygons polys;
};

std::vector<Case> ReadCases(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "case") {
      cases.emplace_back();
      s >> cases.back().name >> cases.back().gap;
    } else if (word == "polygon") {
      if (!cases.empty()) cases.back().polys.emplace_back();
    } else if (!cases.empty() && !cases.back().polys.empty()) {
      SpinPoint p;
      std::istringstream v(line);
      if (v >> p.a >> p.r) cases.back().polys.back().push_back(p);
    }
  }
  return cases;
}

// Facet images that came from the milled block and the turned part, where loops touch, spikes of
// a few milliradians lie along other images, corners disagree by nanometres and images share a
// line: each pair is united at the tolerance facets are united at (a hundred times the gap) and
// at the gap itself.
TEST(ImageUnion, FacetImagesMetOnRealBodiesAgreeWithBoostsUnion) {
  const std::vector<Case> cases = ReadCases(std::string(KV_TEST_DATA) + "/image_union_cases.txt");
  ASSERT_EQ(cases.size(), 9u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.polys.empty());
    for (double tol : {100 * c.gap, c.gap}) ExpectBoostUnion(c.polys, tol, c.gap, false);
  }
}

TEST(ImageUnion, NoPolygonsOrABadToleranceGiveNoLoops) {
  EXPECT_TRUE(bi::UniteFilled({}, 1e-6, 1e-8, true).empty());
  EXPECT_TRUE(bi::UniteFilled({Rect(0, 0, 1, 1)}, 0, 1e-8, true).empty());
  EXPECT_TRUE(bi::UniteFilled({Rect(0, 0, 1, 1)}, 1e-6, -1, true).empty());
  EXPECT_TRUE(bi::UniteFilled({{{0, 0}, {0, 1}}}, 1e-6, 1e-8, false).empty());
}

}  // namespace
