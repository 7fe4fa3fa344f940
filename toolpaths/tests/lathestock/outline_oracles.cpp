#include "toolpaths/tests/lathestock/outline_oracles.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace lathetest {

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;  // clockwise outer rings
using BMulti = bg::model::multi_polygon<BPoly>;

BPoly ToPoly(const OutlineRing& ring) {
  BPoly p;
  for (const TPt3d& q : ring) p.outer().push_back(BPt(q.x, q.y));
  bg::correct(p);
  return p;
}

BMulti Swept(const OutlineRing& outline, const OutlineMoves& moves) {
  BMulti out;
  for (const auto& m : moves) {
    bg::model::multi_point<BPt> cloud;
    for (const TPt3d& at : {m.first, m.second})
      for (const TPt3d& q : outline) cloud.push_back(BPt(at.x + q.x, at.y + q.y));
    BPoly hull;
    bg::convex_hull(cloud, hull);
    BMulti next;
    bg::union_(out, BMulti{hull}, next);
    out = std::move(next);
  }
  return out;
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
  BMulti grown{ToPoly(zone)};
  if (d != 0) {
    BMulti g;
    bg::buffer(grown, g, bg::strategy::buffer::distance_symmetric<double>(d),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
               bg::strategy::buffer::end_round(perCircle),
               bg::strategy::buffer::point_circle(perCircle));
    grown = std::move(g);
  }
  BMulti hit;
  bg::intersection(Swept(outline, moves), grown, hit);
  return bg::area(hit);
}

}  // namespace lathetest
