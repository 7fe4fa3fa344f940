#pragma once
// The Boost.Geometry types the oracle tests measure with, and a ring of points read as a
// polygon (turned clockwise, closed).
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace bgtest {

using BPt = boost::geometry::model::d2::point_xy<double>;
using BPoly = boost::geometry::model::polygon<BPt>;  // clockwise outer rings
using BMulti = boost::geometry::model::multi_polygon<BPoly>;

// Any sequence of points with x and y.
template <class Ring>
BPoly ToPoly(const Ring& ring) {
  BPoly p;
  for (const auto& q : ring) p.outer().push_back(BPt(q.x, q.y));
  boost::geometry::correct(p);
  return p;
}

}  // namespace bgtest
