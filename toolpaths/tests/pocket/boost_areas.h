#pragma once
// Boost.Geometry areas for the pocket property tests: the 2-D model types and a round-joined
// buffer of any of them, with the overlays the tests judge by. The overlays run in the test
// oracles' one overlay library (geometry/tests/support/bg_overlays.h), built once, optimised,
// not in every test file that judges by them.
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
Area Buffer(const Poly& g, double d);
Area Buffer(const Area& g, double d);
Area Buffer(const Line& g, double d);
// Boost's union and difference of a and b into out.
void Union(const Area& a, const Area& b, Area& out);
void Difference(const Area& a, const Area& b, Area& out);

}  // namespace pockettest
