#include "toolpaths/tests/lathestock/outline_oracles.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "toolpaths/tests/bg_rings.h"

#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

namespace lathetest {

namespace {

namespace bg = boost::geometry;
using bgtest::BMulti;
using bgtest::BPoly;
using bgtest::BPt;
using bgtest::ToPoly;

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

OutlineRing PlacedInsertOutline(int32_t tool) {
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
  std::vector<OutlineRing> rings = RegionOutlines(r, 720);
  return rings.empty() ? OutlineRing{} : rings.front();
}

}  // namespace lathetest
