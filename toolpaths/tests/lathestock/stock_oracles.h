#pragma once
// Two computations of a lathe cut's effect on the stock that share nothing with the region code
// under test: one with Boost.Geometry, one with CGAL's exact Minkowski sums. Both sweep the same
// tool model along the cut polyline: a disc of the nose radius plus the two cutting-edge vectors,
// disc(r) + [0, u1] + [0, u2], never the insert's outline. Only the oracle sources include the
// two libraries, so the tests that call them stay light to compile.
#include <cstdint>
#include <vector>

#include "geometry/plane_geom.h"

class CPathRgn;

namespace lathetest {

// The stock's area before a cut, and the area of the cut's swept region that lies inside it.
struct CutAreas {
  double stock = 0;
  double inside = 0;
  double Left() const { return stock - inside; }
};

// The outline of each shape of r, every arc flattened into perArc points.
std::vector<std::vector<TPt3d>> RegionOutlines(CPathRgn& r, int perArc);

// The tool model swept along the polyline cut, measured against stock with Boost.Geometry (the
// disc a fine point cloud, each segment's sweep its convex hull).
CutAreas BoostCutAreas(CPathRgn& stock, const std::vector<TPt3d>& cut, double noseRadius,
                       const TPt3d& u1, const TPt3d& u2);
// The same with CGAL's exact kernel: along each segment the disc (a fine regular polygon) is
// summed with the zonotope of u1, u2 and the segment by minkowski_sum_2.
CutAreas ExactCutAreas(CPathRgn& stock, const std::vector<TPt3d>& cut, double noseRadius,
                       const TPt3d& u1, const TPt3d& u2);

// With Boost.Geometry: the area by which stock differs from initial minus removed (the area of
// their symmetric difference).
double BoostStockMismatch(CPathRgn& initial, CPathRgn& removed, CPathRgn& stock);
// The same against the one piece of initial minus removed that stock is nearest to: a cut that
// parts the material leaves the stock one of the pieces.
double BoostStockPieceMismatch(CPathRgn& initial, CPathRgn& removed, CPathRgn& stock);

}  // namespace lathetest
