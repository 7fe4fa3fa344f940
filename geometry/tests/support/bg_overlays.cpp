/*
 * Passes each call to the matching Boost.Geometry algorithm on the oracle types and returns the
 * result by value. Functions that build a shape start from an empty output, and no state is kept
 * between calls. Polygons need closed, clockwise rings before they reach the overlays, which is
 * what Correct provides.
 */
#include "geometry/tests/support/bg_overlays.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/convex_hull.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/difference.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/sym_difference.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/strategies/strategies.hpp>

namespace oracle {

namespace bg = boost::geometry;

namespace {

// Arcs become chords between points on the circle, so a round shape comes out slightly small: a
// point with d 1 and perCircle 4 gives a square of area 2, not pi. perCircle must be positive,
// since the strategies take it as an unsigned count.
template <class G>
Multi BufferOf(const G& g, double d, int perCircle) {
  Multi out;
  bg::buffer(g, out, bg::strategy::buffer::distance_symmetric<double>(d),
             bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
             bg::strategy::buffer::end_round(perCircle),
             bg::strategy::buffer::point_circle(perCircle));
  return out;
}

}  // namespace

// Reverses and closes rings where needed, but does not repair a ring that crosses itself.
void Correct(Poly& p) { bg::correct(p); }
double Area(const Multi& m) { return bg::area(m); }
double Distance(const Pt& a, const Pt& b) { return bg::distance(a, b); }

Box Envelope(const Multi& m) {
  Box box;
  bg::envelope(m, box);
  return box;
}

// Boxes that merely touch are not disjoint.
bool Disjoint(const Box& a, const Box& b) { return bg::disjoint(a, b); }

Multi Union(const Multi& a, const Multi& b) {
  Multi out;
  bg::union_(a, b, out);
  return out;
}

Multi Difference(const Multi& a, const Multi& b) {
  Multi out;
  bg::difference(a, b, out);
  return out;
}

Multi Intersection(const Multi& a, const Multi& b) {
  Multi out;
  bg::intersection(a, b, out);
  return out;
}

// The area of this result measures how far two shapes differ: it is 0 when they cover the same
// region.
Multi SymDifference(const Multi& a, const Multi& b) {
  Multi out;
  bg::sym_difference(a, b, out);
  return out;
}

std::vector<Line> Intersection(const Line& line, const Multi& m) {
  std::vector<Line> out;
  bg::intersection(line, m, out);
  return out;
}

Poly ConvexHull(const Cloud& cloud) {
  Poly hull;
  bg::convex_hull(cloud, hull);
  return hull;
}

// The template is local to this file, so a further geometry type needs its own overload here.
Multi Buffer(const Multi& g, double d, int perCircle) { return BufferOf(g, d, perCircle); }
Multi Buffer(const Poly& g, double d, int perCircle) { return BufferOf(g, d, perCircle); }
Multi Buffer(const Line& g, double d, int perCircle) { return BufferOf(g, d, perCircle); }
Multi Buffer(const Pt& g, double d, int perCircle) { return BufferOf(g, d, perCircle); }

}  // namespace oracle
