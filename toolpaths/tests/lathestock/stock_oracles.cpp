// The Boost.Geometry oracle and the region outlines both oracles read.
#include "toolpaths/tests/lathestock/stock_oracles.h"

#include <cmath>

#include "geometry/tests/support/bg_overlays.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"

namespace lathetest {

namespace {

using BPt = oracle::Pt;
using BPoly = oracle::Poly;
using BMulti = oracle::Multi;
using oracle::Area;

constexpr double kPi = 3.14159265358979323846;

// The region's shapes as clockwise polygons, arcs flattened finely.
BMulti ToBoost(CPathRgn& r) {
  BMulti out;
  for (const std::vector<TPt3d>& ring : RegionOutlines(r, 720)) {
    BPoly poly;
    for (const TPt3d& p : ring) poly.outer().push_back(BPt(p.x, p.y));
    oracle::Correct(poly);
    out.push_back(poly);
  }
  return out;
}

// The area the tool model covers along a polyline: each segment swept by the convex set
// disc(r) + [0, u1] + [0, u2] is the convex hull of its ends moved by every point of that set,
// and the polyline's area is the union over its segments.
BMulti SweptArea(const std::vector<TPt3d>& pts, double r, const TPt3d& u1, const TPt3d& u2) {
  const int n = 2880;
  BMulti out;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    oracle::Cloud cloud;
    for (const TPt3d& p : {pts[k], pts[k + 1]})
      for (const TPt3d& a : {TPt3d{0, 0, 0}, u1})
        for (const TPt3d& b : {TPt3d{0, 0, 0}, u2})
          for (int j = 0; j < n; ++j) {
            const double t = 2 * kPi * j / n;
            cloud.push_back(BPt(p.x + a.x + b.x + r * std::cos(t), p.y + a.y + b.y + r * std::sin(t)));
          }
    out = oracle::Union(out, BMulti{oracle::ConvexHull(cloud)});
  }
  return out;
}

}  // namespace

std::vector<std::vector<TPt3d>> RegionOutlines(CPathRgn& r, int perArc) {
  std::vector<std::vector<TPt3d>> out;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    std::vector<TPt3d> ring;
    CFeature f;
    for (int32_t k = s.first; k <= s.last; ++k) {
      if (!r.path()->get(k, f)) continue;
      if (f.type == kFeatCircle) {
        for (int j = 0; j < perArc; ++j) ring.push_back(f.point_at(double(j) / perArc));
      } else {
        ring.push_back(f.start());
      }
    }
    out.push_back(ring);
  }
  return out;
}

CutAreas BoostCutAreas(CPathRgn& stock, const std::vector<TPt3d>& cut, double noseRadius,
                       const TPt3d& u1, const TPt3d& u2) {
  const BMulti before = ToBoost(stock);
  const BMulti inside = oracle::Intersection(before, SweptArea(cut, noseRadius, u1, u2));
  return CutAreas{std::fabs(Area(before)), std::fabs(Area(inside))};
}

double BoostStockMismatch(CPathRgn& initial, CPathRgn& removed, CPathRgn& stock) {
  const BMulti expected = oracle::Difference(ToBoost(initial), ToBoost(removed));
  return Area(oracle::SymDifference(expected, ToBoost(stock)));
}

double BoostStockPieceMismatch(CPathRgn& initial, CPathRgn& removed, CPathRgn& stock) {
  const BMulti expected = oracle::Difference(ToBoost(initial), ToBoost(removed));
  const BMulti left = ToBoost(stock);
  double best = -1;
  for (const BPoly& piece : expected) {
    const double a = Area(oracle::SymDifference(BMulti{piece}, left));
    if (best < 0 || a < best) best = a;
  }
  return best < 0 ? Area(left) : best;
}

}  // namespace lathetest
