#include "toolpaths/tests/lathestock/outline_oracles.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <boost/geometry/geometries/register/point.hpp>

#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

// The oracles' own point type, known to this file only: the library's algorithms are then
// instantiated here, optimised as this file is built, and not shared with an unoptimised copy
// another test file makes for the library's own point type (the linker keeps only one).
namespace lathetest {
namespace {
struct BPt : boost::geometry::model::d2::point_xy<double> {
  using boost::geometry::model::d2::point_xy<double>::point_xy;
};
}  // namespace
}  // namespace lathetest
BOOST_GEOMETRY_REGISTER_POINT_2D_GET_SET(lathetest::BPt, double, boost::geometry::cs::cartesian, x, y, x, y)

namespace lathetest {

namespace {

namespace bg = boost::geometry;
using BPoly = bg::model::polygon<BPt>;  // clockwise outer rings
using BMulti = bg::model::multi_polygon<BPoly>;

// Any sequence of points with x and y, as a polygon (turned clockwise, closed).
template <class Ring>
BPoly ToPoly(const Ring& ring) {
  BPoly p;
  for (const auto& q : ring) p.outer().push_back(BPt(q.x, q.y));
  bg::correct(p);
  return p;
}

// The union of parts [first, last), halves first, so that each union stays small.
BMulti UniteRange(const std::vector<BMulti>& parts, size_t first, size_t last) {
  if (last - first == 1) return parts[first];
  const size_t mid = first + (last - first) / 2;
  BMulti out;
  bg::union_(UniteRange(parts, first, mid), UniteRange(parts, mid, last), out);
  return out;
}

BMulti Swept(const OutlineRing& outline, const OutlineMoves& moves) {
  std::vector<BMulti> hulls;
  for (const auto& m : moves) {
    bg::model::multi_point<BPt> cloud;
    for (const TPt3d& at : {m.first, m.second})
      for (const TPt3d& q : outline) cloud.push_back(BPt(at.x + q.x, at.y + q.y));
    BPoly hull;
    bg::convex_hull(cloud, hull);
    hulls.push_back(BMulti{hull});
  }
  return hulls.empty() ? BMulti{} : UniteRange(hulls, 0, hulls.size());
}

BMulti Grow(BMulti shape, double d, int perCircle) {
  if (d == 0) return shape;
  BMulti g;
  bg::buffer(shape, g, bg::strategy::buffer::distance_symmetric<double>(d),
             bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
             bg::strategy::buffer::end_round(perCircle),
             bg::strategy::buffer::point_circle(perCircle));
  return g;
}

BMulti Left(const OutlineRing& bar, const OutlineRing& outline, const OutlineMoves& moves) {
  BMulti left;
  bg::difference(BMulti{ToPoly(bar)}, Swept(outline, moves), left);
  return left;
}

}  // namespace

OutlineSweep CompareOutlineSweep(const OutlineRing& outline, const OutlineMoves& moves,
                                 const std::vector<OutlineRing>& rings) {
  const BMulti oracle = Swept(outline, moves);
  BMulti measured;
  for (const OutlineRing& r : rings) {
    BMulti next;
    bg::union_(measured, BMulti{ToPoly(r)}, next);
    measured = std::move(next);
  }
  BMulti sym;
  bg::sym_difference(oracle, measured, sym);
  return {bg::area(oracle), bg::area(measured), bg::area(sym)};
}

double OutlineSweptInside(const OutlineRing& outline, const OutlineMoves& moves,
                          const OutlineRing& zone, double d, int perCircle) {
  const BMulti grown = Grow(BMulti{ToPoly(zone)}, d, perCircle);
  BMulti hit;
  bg::intersection(Swept(outline, moves), grown, hit);
  return bg::area(hit);
}

StockLeft OutlineStockLeft(const OutlineRing& bar, const OutlineRing& outline,
                           const OutlineMoves& moves, const OutlineRing& part, double r, double a,
                           int perCircle) {
  const BMulti left = Left(bar, outline, moves);
  const BMulti reach = Grow(Grow(BMulti{ToPoly(part)}, a + r, perCircle), -r, perCircle);
  BMulti best;
  bg::intersection(BMulti{ToPoly(bar)}, reach, best);
  BMulti extra, missing;
  bg::difference(left, best, extra);
  bg::difference(best, left, missing);
  return {bg::area(left), bg::area(extra), bg::area(missing)};
}

double OutlineStockMismatch(const OutlineRing& bar, const OutlineRing& outline,
                            const OutlineMoves& moves, CPathRgn& stock) {
  BMulti measured;
  for (const OutlineRing& r : RegionOutlines(stock, 720)) {
    BMulti next;
    bg::union_(measured, BMulti{ToPoly(r)}, next);
    measured = std::move(next);
  }
  BMulti sym;
  bg::sym_difference(Left(bar, outline, moves), measured, sym);
  return bg::area(sym);
}

double OutlineClearDistance(const OutlineRing& outline, const OutlineRing& zone, double d,
                            const TPt3d& p, const TPt3d& n, double hmax, int perCircle) {
  const BMulti grown = Grow(BMulti{ToPoly(zone)}, d, perCircle);
  const auto clear = [&](double h) {
    OutlineRing placed;
    for (const TPt3d& q : outline)
      placed.push_back(TPt3d{p.x + h * n.x + q.x, p.y + h * n.y + q.y, 0});
    BMulti hit;
    bg::intersection(BMulti{ToPoly(placed)}, grown, hit);
    return bg::area(hit) <= 1e-12;
  };
  if (!clear(hmax)) return hmax;
  double lo = 0, hi = hmax;
  if (clear(lo)) return 0;
  while (hi - lo > 1e-6) {
    const double mid = (lo + hi) / 2;
    (clear(mid) ? hi : lo) = mid;
  }
  return hi;
}

double RayEntry(const std::vector<OutlineRing>& rings, const TPt3d& p, const TPt3d& n, double len) {
  BMulti area;
  for (const OutlineRing& r : rings) {
    BMulti next;
    bg::union_(area, BMulti{ToPoly(r)}, next);
    area = std::move(next);
  }
  using BLine = bg::model::linestring<BPt>;
  BLine ray{BPt(p.x, p.y), BPt(p.x + len * n.x, p.y + len * n.y)};
  std::vector<BLine> inside;
  bg::intersection(ray, area, inside);
  double best = -1;
  for (const BLine& l : inside)
    for (const BPt& q : l) {
      const double t = (q.x() - p.x) * n.x + (q.y() - p.y) * n.y;
      if (best < 0 || t < best) best = t;
    }
  return best;
}

OutlineRing PlacedInsertOutline(int32_t tool, int perArc) {
  CPath shape;
  if (!shape.open(2, -1)) return {};
  if (!GetPositionedLatheToolPath(shape, tool, 0, false, 2)) return {};
  CPathRgn r(1, 0);
  r.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < shape.count(); ++i)
    if (shape.get(i, f) && IsPathMotionType(f.type)) r.add(f);
  r.end_shape();
  shape.close();
  std::vector<OutlineRing> rings = RegionOutlines(r, perArc);
  return rings.empty() ? OutlineRing{} : rings.front();
}

}  // namespace lathetest
