/*
 * Builds the model and the region under test as separate Boost.Geometry multipolygons and reduces
 * them to three areas. The two meet only in the symmetric difference, which also shows a region of
 * the right size in the wrong place.
 */
#include "toolpaths/tests/formtool/sweep_oracle.h"

#include "geometry/tests/support/bg_overlays.h"

namespace formtest {

using BMulti = oracle::Multi;
using oracle::Area;
using oracle::ToPoly;
using oracle::Union;

SweepMismatch CompareSweep(const Ring& loop, const std::vector<Ring>& pieces, const std::vector<Ring>& outlines) {
  // Hulls first, united pairwise, so that no union grows too large too early.
  std::vector<BMulti> parts;
  for (size_t k = 0; k < loop.size(); ++k) {
    const TPt3d& a = loop[k];
    const TPt3d& b = loop[(k + 1) % loop.size()];
    for (const Ring& piece : pieces) {
      oracle::Cloud cloud;
      // A convex piece moved along a straight segment covers exactly the hull of its two end
      // positions; a concave piece would have its hollows filled, hence the split into pieces.
      for (const TPt3d& at : {a, b})
        for (const TPt3d& v : piece) cloud.push_back(oracle::Pt(at.x + v.x, at.y + v.y));
      parts.push_back(BMulti{oracle::ConvexHull(cloud)});
    }
  }
  parts.push_back(BMulti{ToPoly(loop)});
  while (parts.size() > 1) {
    std::vector<BMulti> next;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(Union(parts[i], parts[i + 1]));
    if (parts.size() % 2) next.push_back(parts.back());
    parts.swap(next);
  }
  const BMulti model = parts.front();

  BMulti measured;
  for (const Ring& r : outlines) measured = Union(measured, BMulti{ToPoly(r)});

  SweepMismatch m;
  m.oracle = Area(model);
  m.measured = Area(measured);
  m.difference = Area(oracle::SymDifference(model, measured));
  return m;
}

}  // namespace formtest
