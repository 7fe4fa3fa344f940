#pragma once
// Boost.Geometry areas for the pocket property tests: the 2-D model types and a round-joined
// buffer of any geometry.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace pockettest {

namespace bg = boost::geometry;
using Pt = bg::model::d2::point_xy<double>;
using Poly = bg::model::polygon<Pt>;  // clockwise outer ring, counter-clockwise holes
using Line = bg::model::linestring<Pt>;
using Ring = bg::model::ring<Pt>;
using Area = bg::model::multi_polygon<Poly>;

// Everything within d of g (d < 0: shrunk), with round joins and ends.
template <typename G>
Area Buffer(const G& g, double d) {
  Area out;
  bg::strategy::buffer::distance_symmetric<double> dist(d);
  bg::strategy::buffer::join_round join(180);
  bg::strategy::buffer::end_round end(180);
  bg::strategy::buffer::point_circle circle(180);
  bg::strategy::buffer::side_straight side;
  bg::buffer(g, out, dist, side, join, end, circle);
  return out;
}

}  // namespace pockettest
