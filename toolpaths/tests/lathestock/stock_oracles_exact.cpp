// The CGAL oracle: exact Minkowski sums of the tool model along the cut.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/minkowski_sum_2.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

namespace lathetest {

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Pt = K::Point_2;
using Poly = CGAL::Polygon_2<K>;
using PolyWithHoles = CGAL::Polygon_with_holes_2<K>;
using Set = CGAL::Polygon_set_2<K>;

constexpr double kPi = 3.14159265358979323846;

Poly Ccw(Poly p) {
  if (p.is_clockwise_oriented()) p.reverse_orientation();
  return p;
}

// Along each segment d of the polyline the tool covers disc(r) + zonotope(u1, u2, d), the
// zonotope being the convex hull of the sums of any of the three vectors.
Set SweptArea(const std::vector<TPt3d>& pts, double r, const TPt3d& u1, const TPt3d& u2) {
  const int n = 360;
  Poly disc;
  for (int j = 0; j < n; ++j) {
    const double t = 2 * kPi * j / n;
    disc.push_back(Pt(r * std::cos(t), r * std::sin(t)));
  }
  // Every piece first, then one union of them all: the same exact set as joining them one by
  // one, without re-checking each piece (convex sums, simple by construction) against the
  // growing set.
  std::vector<PolyWithHoles> pieces;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const TPt3d& p = pts[k];
    const TPt3d d{pts[k + 1].x - p.x, pts[k + 1].y - p.y, 0};
    std::vector<Pt> corners, hull;
    for (const TPt3d& a : {TPt3d{0, 0, 0}, u1})
      for (const TPt3d& b : {TPt3d{0, 0, 0}, u2})
        for (const TPt3d& c : {TPt3d{0, 0, 0}, d})
          corners.push_back(Pt(p.x + a.x + b.x + c.x, p.y + a.y + b.y + c.y));
    CGAL::convex_hull_2(corners.begin(), corners.end(), std::back_inserter(hull));
    const Poly zonotope(hull.begin(), hull.end());
    pieces.push_back(CGAL::minkowski_sum_2(disc, Ccw(zonotope)));
  }
  Set out;
  if (!pieces.empty()) out.join(pieces.begin(), pieces.end());
  return out;
}

Set FromRegion(CPathRgn& r) {
  Set out;
  for (const std::vector<TPt3d>& ring : RegionOutlines(r, 180)) {
    Poly poly;
    for (const TPt3d& p : ring) poly.push_back(Pt(p.x, p.y));
    out.join(Ccw(poly));
  }
  return out;
}

double Area(const Set& s) {
  std::vector<PolyWithHoles> parts;
  s.polygons_with_holes(std::back_inserter(parts));
  double a = 0;
  for (const PolyWithHoles& p : parts) {
    a += CGAL::to_double(p.outer_boundary().area());
    for (auto h = p.holes_begin(); h != p.holes_end(); ++h) a -= std::fabs(CGAL::to_double(h->area()));
  }
  return a;
}

}  // namespace

CutAreas ExactCutAreas(CPathRgn& stock, const std::vector<TPt3d>& cut, double noseRadius,
                       const TPt3d& u1, const TPt3d& u2) {
  const Set before = FromRegion(stock);
  Set inside = before;
  inside.intersection(SweptArea(cut, noseRadius, u1, u2));
  return CutAreas{Area(before), Area(inside)};
}

}  // namespace lathetest
