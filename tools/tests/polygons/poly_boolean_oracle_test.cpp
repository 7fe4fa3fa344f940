// The booleans against two outside implementations on the same integer inputs: boost.geometry
// (doubles) and Clipper (integers, even-odd fill). Snap rounding moves an edge by at most
// 0.71 grid units, so an area may differ by that much per unit of the operands' perimeter;
// axis-parallel rectangles with integer corners snap nothing and must agree exactly.
#include <clipper.hpp>
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/multi/geometries/multi_polygon.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "tools/polygons/poly_boolean.h"
#include "tools/tests/polygons/poly_test_support.h"

using namespace polytest;
namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;  // counter-clockwise outer rings
using BMulti = bg::model::multi_polygon<BPolygon>;

// One area: an outer ring and its holes, as given (outer counter-clockwise, holes clockwise).
using Area = std::vector<Ring>;

BMulti ToBoost(const std::vector<Area>& areas) {
  BMulti m;
  for (const Area& a : areas) {
    BPolygon p;
    for (auto [x, y] : a[0]) p.outer().push_back(BPoint(x, y));
    for (size_t k = 1; k < a.size(); ++k) {
      p.inners().emplace_back();
      for (auto [x, y] : a[k]) p.inners().back().push_back(BPoint(x, y));
    }
    bg::correct(p);
    m.push_back(p);
  }
  return m;
}

ClipperLib::Paths ToClipper(const std::vector<Area>& areas) {
  ClipperLib::Paths out;
  for (const Area& a : areas)
    for (const Ring& r : a) {
      out.emplace_back();
      for (auto [x, y] : r) out.back().push_back(ClipperLib::IntPoint(x, y));
    }
  return out;
}

double BoostArea(const BMulti& a, const BMulti& b, int op) {
  BMulti r;
  switch (op) {
    case kPolyUnion: bg::union_(a, b, r); break;
    case kPolyIntersection: bg::intersection(a, b, r); break;
    case kPolyDifference: bg::difference(a, b, r); break;
    default: bg::sym_difference(a, b, r); break;
  }
  return bg::area(r);
}

double ClipperArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b, int op) {
  static const ClipperLib::ClipType kinds[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                               ClipperLib::ctDifference, ClipperLib::ctXor};
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths r;
  c.Execute(kinds[op], r, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double s = 0;
  for (const auto& p : r) s += ClipperLib::Area(p);
  return s;
}

double Perimeter(const std::vector<Area>& areas) {
  double s = 0;
  for (const Area& a : areas)
    for (const Ring& r : a)
      for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        s += std::hypot(double(q.first - p.first), double(q.second - p.second));
      }
  return s;
}

// A star-shaped ring about (cx, cy): n angles, each jittered within its own sector (so that the
// ring holds the disc of radius r0 * cos(0.9 * 2 pi / n) about the centre), radii in [r0, r1].
Ring Star(std::mt19937& rng, int cx, int cy, int n, double r0, double r1, bool clockwise) {
  std::uniform_real_distribution<double> jitter(0, 0.9), rad(r0, r1);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + jitter(rng)) / n;
    const double d = rad(rng);
    const std::pair<int, int> p{cx + int(std::lround(d * std::cos(a))), cy + int(std::lround(d * std::sin(a)))};
    if (r.empty() || r.back() != p) r.push_back(p);
  }
  if (clockwise) std::reverse(r.begin(), r.end());
  return r;
}

struct Checked {
  double ours[4];
  double twiceA, twiceB;
};

// Runs the four operations on fresh sets and compares them with both outside implementations.
Checked CheckPair(const std::vector<Area>& a, const std::vector<Area>& b, double tolerance) {
  Checked out{};
  const BMulti ba = ToBoost(a), bb = ToBoost(b);
  const ClipperLib::Paths ca = ToClipper(a), cb = ToClipper(b);
  for (int op = 0; op < 4; ++op) {
    SCOPED_TRACE(op);
    PolySet sa = MakeSet(a), sb = MakeSet(b), r = nullptr;
    out.twiceA = double(TwiceArea(sa));
    out.twiceB = double(TwiceArea(sb));
    EXPECT_EQ(PolySetBoolean(&sa, &sb, &r, op), 0);
    ExpectPreparedSet(r);
    // The operands still describe the same regions, their edges bent through the hot pixels.
    EXPECT_NEAR(double(TwiceArea(sa)), out.twiceA, 2 * tolerance);
    EXPECT_NEAR(double(TwiceArea(sb)), out.twiceB, 2 * tolerance);
    out.ours[op] = double(TwiceArea(r)) / 2;
    EXPECT_NEAR(out.ours[op], BoostArea(ba, bb, op), tolerance);
    EXPECT_NEAR(out.ours[op], ClipperArea(ca, cb, op), tolerance);
    FreePolySet(&sa);
    FreePolySet(&sb);
    FreePolySet(&r);
  }
  EXPECT_NEAR(out.ours[kPolyUnion] + out.ours[kPolyIntersection], (out.twiceA + out.twiceB) / 2, tolerance);
  return out;
}

TEST(PolyBooleanOracle, RandomStarPairsAgreeWithinTheSnapBound) {
  std::mt19937 rng(20270101);
  std::uniform_int_distribution<int> centre(-3000, 3000), count(8, 40);
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE(pair);
    const bool holes = pair % 2 == 1;
    std::vector<Area> ab[2];
    for (auto& s : ab) {
      const int cx = centre(rng), cy = centre(rng);
      Area area{Star(rng, cx, cy, count(rng), 2500, 6000, false)};
      if (holes) area.push_back(Star(rng, cx, cy, count(rng), 300, 1200, true));
      s.push_back(area);
    }
    const double tolerance = (Perimeter(ab[0]) + Perimeter(ab[1])) * 0.71;
    try {
      CheckPair(ab[0], ab[1], tolerance);
    } catch (const PolyError& e) {
      ADD_FAILURE() << "error " << e.code;
    }
  }
}

TEST(PolyBooleanOracle, IntegerRectanglesAgreeExactly) {
  // Corners on a coarse lattice, so edges coincide and run collinear often.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> c(0, 6);
  auto rect = [&](bool withHole) {
    int x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
    if (x0 == x1) ++x1;
    if (y0 == y1) ++y1;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 *= 4, x1 *= 4, y0 *= 4, y1 *= 4;
    Area a{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    if (withHole && x1 - x0 >= 8 && y1 - y0 >= 8) a.push_back({{x0 + 2, y0 + 2}, {x0 + 2, y1 - 2}, {x1 - 2, y1 - 2}, {x1 - 2, y0 + 2}});
    return std::vector<Area>{a};
  };
  for (int pair = 0; pair < 60; ++pair) {
    SCOPED_TRACE(pair);
    CheckPair(rect(pair % 3 == 0), rect(pair % 5 == 0), 0);
  }
}

}  // namespace
