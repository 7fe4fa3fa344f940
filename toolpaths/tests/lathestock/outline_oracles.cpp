/*
 * Measures by polygon union, difference and intersection how much area a tool outline sweeps and
 * what stock it leaves, so that region results can be checked against plain areas. Swept turns
 * outline and moves into one area, Left takes that off the bar, and the area comparisons are built
 * on these two. The clearance and ray queries work on placed outlines and rings directly, while
 * PlacedInsertOutline produces an outline from a tool number. Nothing is kept between calls.
 */
#include "toolpaths/tests/lathestock/outline_oracles.h"

#include "geometry/tests/support/bg_overlays.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

namespace lathetest {

namespace {

using BPt = oracle::Pt;
using BPoly = oracle::Poly;
using BMulti = oracle::Multi;
using oracle::Area;
using oracle::ToPoly;

// The union of parts [first, last), halves first, so that each union stays small.
BMulti UniteRange(const std::vector<BMulti>& parts, size_t first, size_t last) {
  // The range must hold at least one part, since an empty one would never reach this case; Swept
  // answers an empty move list itself.
  if (last - first == 1) return parts[first];
  const size_t mid = first + (last - first) / 2;
  return oracle::Union(UniteRange(parts, first, mid), UniteRange(parts, mid, last));
}

BMulti Swept(const OutlineRing& outline, const OutlineMoves& moves) {
  std::vector<BMulti> hulls;
  for (const auto& m : moves) {
    // Each move gets its own hull, because one hull over the whole polyline would also fill the
    // inside of its bends. A move of zero length gives the hull of the outline at that place.
    oracle::Cloud cloud;
    for (const TPt3d& at : {m.first, m.second})
      for (const TPt3d& q : outline) cloud.push_back(BPt(at.x + q.x, at.y + q.y));
    hulls.push_back(BMulti{oracle::ConvexHull(cloud)});
  }
  return hulls.empty() ? BMulti{} : UniteRange(hulls, 0, hulls.size());
}

BMulti Grow(BMulti shape, double d, int perCircle) {
  if (d == 0) return shape;
  return oracle::Buffer(shape, d, perCircle);
}

BMulti Left(const OutlineRing& bar, const OutlineRing& outline, const OutlineMoves& moves) {
  return oracle::Difference(BMulti{ToPoly(bar)}, Swept(outline, moves));
}

}  // namespace

OutlineSweep CompareOutlineSweep(const OutlineRing& outline, const OutlineMoves& moves,
                                 const std::vector<OutlineRing>& rings) {
  const BMulti swept = Swept(outline, moves);
  BMulti measured;
  for (const OutlineRing& r : rings) measured = oracle::Union(measured, BMulti{ToPoly(r)});
  // Two areas of equal size in different places still show up here, which comparing the two totals
  // would miss.
  const BMulti sym = oracle::SymDifference(swept, measured);
  return {Area(swept), Area(measured), Area(sym)};
}

double OutlineSweptInside(const OutlineRing& outline, const OutlineMoves& moves,
                          const OutlineRing& zone, double d, int perCircle) {
  const BMulti grown = Grow(BMulti{ToPoly(zone)}, d, perCircle);
  return Area(oracle::Intersection(Swept(outline, moves), grown));
}

StockLeft OutlineStockLeft(const OutlineRing& bar, const OutlineRing& outline,
                           const OutlineMoves& moves, const OutlineRing& part, double r, double a,
                           int perCircle) {
  const BMulti left = Left(bar, outline, moves);
  // With r 0.8 and a 0.2 the part grows by 1 and shrinks by 0.8, so straight sides end 0.2 out.
  // Gaps the growth closes stay filled, as the nose cannot enter them.
  const BMulti reach = Grow(Grow(BMulti{ToPoly(part)}, a + r, perCircle), -r, perCircle);
  const BMulti best = oracle::Intersection(BMulti{ToPoly(bar)}, reach);
  const BMulti extra = oracle::Difference(left, best);
  const BMulti missing = oracle::Difference(best, left);
  // The three areas are tied together: left equals best plus extra less missing.
  return {Area(left), Area(extra), Area(missing)};
}

double OutlineStockMismatch(const OutlineRing& bar, const OutlineRing& outline,
                            const OutlineMoves& moves, CPathRgn& stock) {
  BMulti measured;
  for (const OutlineRing& r : RegionOutlines(stock, 720))
    measured = oracle::Union(measured, BMulti{ToPoly(r)});
  return Area(oracle::SymDifference(Left(bar, outline, moves), measured));
}

double OutlineClearDistance(const OutlineRing& outline, const OutlineRing& zone, double d,
                            const TPt3d& p, const TPt3d& n, double hmax, int perCircle) {
  const BMulti grown = Grow(BMulti{ToPoly(zone)}, d, perCircle);
  const auto clear = [&](double h) {
    OutlineRing placed;
    for (const TPt3d& q : outline)
      placed.push_back(TPt3d{p.x + h * n.x + q.x, p.y + h * n.y + q.y, 0});
    // The small tolerance lets an outline that only touches the zone count as clear.
    return Area(oracle::Intersection(BMulti{ToPoly(placed)}, grown)) <= 1e-12;
  };
  if (!clear(hmax)) return hmax;
  double lo = 0, hi = hmax;
  if (clear(lo)) return 0;
  // Throughout, lo is blocked and hi is clear, so the result is a distance that was tested clear.
  // From hmax 10 this takes 24 halvings.
  while (hi - lo > 1e-6) {
    const double mid = (lo + hi) / 2;
    (clear(mid) ? hi : lo) = mid;
  }
  return hi;
}

double RayEntry(const std::vector<OutlineRing>& rings, const TPt3d& p, const TPt3d& n, double len) {
  BMulti area;
  for (const OutlineRing& r : rings) area = oracle::Union(area, BMulti{ToPoly(r)});
  const oracle::Line ray{BPt(p.x, p.y), BPt(p.x + len * n.x, p.y + len * n.y)};
  double best = -1;
  for (const oracle::Line& l : oracle::Intersection(ray, area))
    for (const BPt& q : l) {
      // As n has unit length, this projection is the distance from p. A ray crossing an area from
      // 3 to 7 yields both values, and the smaller is kept whatever order the pieces come in.
      const double t = (q.x() - p.x) * n.x + (q.y() - p.y) * n.y;
      if (best < 0 || t < best) best = t;
    }
  return best;
}

OutlineRing PlacedInsertOutline(int32_t tool, int perArc) {
  CPath shape;
  if (!shape.open(2, -1)) return {};
  if (!GetPositionedLatheToolPath(shape, tool, 0, false, 2)) return {};
  CPathRgn r(1, 0);
  r.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < shape.count(); ++i)
    if (shape.get(i, f) && IsPathMotionType(f.type)) r.add(f);
  r.end_shape();
  shape.close();
  std::vector<OutlineRing> rings = RegionOutlines(r, perArc);
  return rings.empty() ? OutlineRing{} : rings.front();
}

}  // namespace lathetest
