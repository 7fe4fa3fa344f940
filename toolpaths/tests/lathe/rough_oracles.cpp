#include "toolpaths/tests/lathe/rough_oracles.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "toolpaths/tests/bg_rings.h"

namespace roughtest {

namespace {
namespace bg = boost::geometry;
using bgtest::BMulti;
using bgtest::BPoly;
using bgtest::BPt;
using bgtest::ToPoly;
using BLine = bg::model::linestring<BPt>;

BMulti Grow(const BMulti& m, double d, int perCircle) {
  if (d == 0) return m;
  BMulti out;
  bg::buffer(m, out, bg::strategy::buffer::distance_symmetric<double>(d),
             bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
             bg::strategy::buffer::end_round(perCircle),
             bg::strategy::buffer::point_circle(perCircle));
  return out;
}

BMulti Swept(const Moves& moves, double r, int perCircle) {
  std::vector<BMulti> pieces;
  for (const auto& m : moves) {
    BMulti piece;
    const bool point = bg::distance(BPt(m.first.x, m.first.y), BPt(m.second.x, m.second.y)) < 1e-12;
    if (point) {
      bg::buffer(BPt(m.first.x, m.first.y), piece,
                 bg::strategy::buffer::distance_symmetric<double>(r),
                 bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
                 bg::strategy::buffer::end_round(perCircle),
                 bg::strategy::buffer::point_circle(perCircle));
    } else {
      BLine line{BPt(m.first.x, m.first.y), BPt(m.second.x, m.second.y)};
      bg::buffer(line, piece, bg::strategy::buffer::distance_symmetric<double>(r),
                 bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(perCircle),
                 bg::strategy::buffer::end_round(perCircle),
                 bg::strategy::buffer::point_circle(perCircle));
    }
    pieces.push_back(std::move(piece));
  }
  // United pairwise: each union then works on pieces of similar size.
  while (pieces.size() > 1) {
    std::vector<BMulti> next;
    for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
      BMulti both;
      bg::union_(pieces[k], pieces[k + 1], both);
      next.push_back(std::move(both));
    }
    if (pieces.size() % 2 == 1) next.push_back(std::move(pieces.back()));
    pieces.swap(next);
  }
  return pieces.empty() ? BMulti{} : std::move(pieces.front());
}
}  // namespace

std::vector<Ring> BoxMinusGrown(const CBox3d& box, const Ring& part, double d, int perCircle) {
  const Ring rect = {{box.min.x, box.min.y, 0}, {box.max.x, box.min.y, 0},
                     {box.max.x, box.max.y, 0}, {box.min.x, box.max.y, 0}};
  BMulti grown = Grow(BMulti{ToPoly(part)}, d, perCircle);
  BMulti diff;
  bg::difference(BMulti{ToPoly(rect)}, grown, diff);
  std::vector<Ring> out;
  for (const BPoly& p : diff) {
    Ring ring;
    // Clockwise in Boost: read backwards for counter-clockwise, without the closing point.
    const auto& o = p.outer();
    for (size_t k = o.size() - 1; k-- > 0;) ring.push_back(TPt3d{o[k].x(), o[k].y(), 0});
    out.push_back(ring);
  }
  return out;
}

double SweptInside(const Moves& moves, double r, const Ring& part, double d, int perCircle) {
  BMulti zone = Grow(BMulti{ToPoly(part)}, d, perCircle);
  BMulti hit;
  bg::intersection(Swept(moves, r, perCircle), zone, hit);
  return bg::area(hit);
}

double SweptOutsideRegion(const Moves& moves, double r, const Ring& bar,
                          const std::vector<Ring>& region, double d, int perCircle) {
  BMulti held;
  for (const Ring& ring : region) {
    BMulti next;
    bg::union_(held, BMulti{ToPoly(ring)}, next);
    held = std::move(next);
  }
  BMulti cut, missed;
  bg::intersection(Swept(moves, r, perCircle), BMulti{ToPoly(bar)}, cut);
  bg::difference(cut, Grow(held, d, perCircle), missed);
  return bg::area(missed);
}

double StockLeftError(const Ring& bar, const Moves& moves, double r, const Ring& part, double a,
                      int perCircle) {
  const BMulti b{ToPoly(bar)};
  BMulti left;
  bg::difference(b, Swept(moves, r, perCircle), left);
  const BMulti reach = Grow(Grow(BMulti{ToPoly(part)}, a + r, perCircle), -r, perCircle);
  BMulti best;
  bg::intersection(b, reach, best);
  BMulti sym;
  bg::sym_difference(left, best, sym);
  return bg::area(sym);
}

}  // namespace roughtest
