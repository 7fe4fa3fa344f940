#include "toolpaths/tests/pocket/boost_areas.h"

namespace pockettest {

namespace {
template <typename G>
Area BufferOf(const G& g, double d) {
  Area out;
  bg::strategy::buffer::distance_symmetric<double> dist(d);
  bg::strategy::buffer::join_round join(180);
  bg::strategy::buffer::end_round end(180);
  bg::strategy::buffer::point_circle circle(180);
  bg::strategy::buffer::side_straight side;
  bg::buffer(g, out, dist, side, join, end, circle);
  return out;
}
}  // namespace

Area Buffer(const Poly& g, double d) { return BufferOf(g, d); }
Area Buffer(const Area& g, double d) { return BufferOf(g, d); }
Area Buffer(const Line& g, double d) { return BufferOf(g, d); }
void Union(const Area& a, const Area& b, Area& out) { bg::union_(a, b, out); }
void Difference(const Area& a, const Area& b, Area& out) { bg::difference(a, b, out); }

}  // namespace pockettest
