#include "toolpaths/tests/formtool/sweep_oracle.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "toolpaths/tests/bg_rings.h"

namespace formtest {

namespace {

namespace bg = boost::geometry;
using bgtest::BMulti;
using bgtest::BPoly;
using bgtest::BPt;
using bgtest::ToPoly;

BMulti Unite(const BMulti& a, const BMulti& b) {
  BMulti out;
  bg::union_(a, b, out);
  return out;
}

}  // namespace

SweepMismatch CompareSweep(const Ring& loop, const std::vector<Ring>& pieces, const std::vector<Ring>& outlines) {
  // Hulls first, united pairwise, so that no union grows too large too early.
  std::vector<BMulti> parts;
  for (size_t k = 0; k < loop.size(); ++k) {
    const TPt3d& a = loop[k];
    const TPt3d& b = loop[(k + 1) % loop.size()];
    for (const Ring& piece : pieces) {
      bg::model::multi_point<BPt> cloud;
      for (const TPt3d& at : {a, b})
        for (const TPt3d& v : piece) cloud.push_back(BPt(at.x + v.x, at.y + v.y));
      BPoly hull;
      bg::convex_hull(cloud, hull);
      parts.push_back(BMulti{hull});
    }
  }
  parts.push_back(BMulti{ToPoly(loop)});
  while (parts.size() > 1) {
    std::vector<BMulti> next;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(Unite(parts[i], parts[i + 1]));
    if (parts.size() % 2) next.push_back(parts.back());
    parts.swap(next);
  }
  const BMulti model = parts.front();

  BMulti measured;
  for (const Ring& r : outlines) measured = Unite(measured, BMulti{ToPoly(r)});

  BMulti diff;
  bg::sym_difference(model, measured, diff);
  SweepMismatch m;
  m.oracle = bg::area(model);
  m.measured = bg::area(measured);
  m.difference = bg::area(diff);
  return m;
}

}  // namespace formtest
