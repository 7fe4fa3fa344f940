#pragma once
// The Boost.Geometry overlays the test oracles measure with, behind plain functions. The
// library's overlay, buffer and hull algorithms are instantiated once, optimised, in
// bg_overlays.cpp (the library kv_bg_overlays, which every test executable may link), for a point
// type only the oracles use: a test file parses the model types alone, and the linker never keeps
// an unoptimised copy another file makes of the algorithms for the library's own point type.
#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/register/point.hpp>

namespace oracle {
struct Pt : boost::geometry::model::d2::point_xy<double> {
  using boost::geometry::model::d2::point_xy<double>::point_xy;
};
}  // namespace oracle
BOOST_GEOMETRY_REGISTER_POINT_2D_GET_SET(oracle::Pt, double, boost::geometry::cs::cartesian, x, y, x, y)

namespace oracle {

using Poly = boost::geometry::model::polygon<Pt>;  // clockwise outer rings, closed
using Multi = boost::geometry::model::multi_polygon<Poly>;
using Line = boost::geometry::model::linestring<Pt>;
using Cloud = boost::geometry::model::multi_point<Pt>;
using Box = boost::geometry::model::box<Pt>;

// The polygon's rings turned and closed as the overlays expect.
void Correct(Poly& p);

// Any sequence of points with x and y, as a polygon (turned clockwise, closed).
template <class Ring>
Poly ToPoly(const Ring& ring) {
  Poly p;
  for (const auto& q : ring) p.outer().push_back(Pt(q.x, q.y));
  Correct(p);
  return p;
}

double Area(const Multi& m);
double Distance(const Pt& a, const Pt& b);
Box Envelope(const Multi& m);
bool Disjoint(const Box& a, const Box& b);

Multi Union(const Multi& a, const Multi& b);
Multi Difference(const Multi& a, const Multi& b);
Multi Intersection(const Multi& a, const Multi& b);
Multi SymDifference(const Multi& a, const Multi& b);
// The pieces of the line inside m.
std::vector<Line> Intersection(const Line& line, const Multi& m);
Poly ConvexHull(const Cloud& cloud);

// Everything within d of g (d < 0: shrunk), with round joins and ends of perCircle points a
// full circle.
Multi Buffer(const Multi& g, double d, int perCircle);
Multi Buffer(const Poly& g, double d, int perCircle);
Multi Buffer(const Line& g, double d, int perCircle);
Multi Buffer(const Pt& g, double d, int perCircle);

}  // namespace oracle
