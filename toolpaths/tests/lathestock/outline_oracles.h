#pragma once
// The area a convex tool outline covers along a polyline of moves, with Boost.Geometry: along
// each move the outline placed at the move's two ends spans a convex hull, and the moves' hulls
// are united. This is the Minkowski sum of the moves with the outline, independent of the
// edge-vector model the region code sweeps with. Only the oracle source includes the library.
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"

class CPathRgn;

namespace lathetest {

using OutlineRing = std::vector<TPt3d>;  // closed, last point not repeated, either turn
using OutlineMoves = std::vector<std::pair<TPt3d, TPt3d>>;

struct OutlineSweep {
  double oracle = 0;      // area the outline covers
  double measured = 0;    // area of the rings under test
  double difference = 0;  // area of their symmetric difference
};

// The outline (relative to the tool's reference point) swept along the moves, against the rings
// of a region under test.
OutlineSweep CompareOutlineSweep(const OutlineRing& outline, const OutlineMoves& moves,
                                 const std::vector<OutlineRing>& rings);

// The area the outline covers along the moves inside the ring zone grown by d (d may be
// negative); arcs of the growth flattened to perCircle points a circle.
double OutlineSweptInside(const OutlineRing& outline, const OutlineMoves& moves,
                          const OutlineRing& zone, double d, int perCircle);

// What the outline leaves of bar along the moves, against the best a round nose of radius r can
// leave with an allowance a: the part grown by a with a fillet of radius r + a in each concave
// corner (the part grown by a + r, then shrunk by r), within the bar.
struct StockLeft {
  double area = 0;     // of the stock left
  double extra = 0;    // left beyond the best: material the moves did not take
  double missing = 0;  // of the best, taken: the moves cut into the allowance
};
StockLeft OutlineStockLeft(const OutlineRing& bar, const OutlineRing& outline,
                           const OutlineMoves& moves, const OutlineRing& part, double r, double a,
                           int perCircle);

// The area by which the region stock differs from bar less the outline swept along the moves.
double OutlineStockMismatch(const OutlineRing& bar, const OutlineRing& outline,
                            const OutlineMoves& moves, CPathRgn& stock);

// How far along the unit normal n from p the outline's reference point must stand for the outline
// to keep out of the zone grown by d: the least such distance in [0, hmax], found to within 1e-6;
// hmax when even that is not clear.
double OutlineClearDistance(const OutlineRing& outline, const OutlineRing& zone, double d,
                            const TPt3d& p, const TPt3d& n, double hmax, int perCircle);

// Where the ray from p along the unit direction n first enters the area of the rings (a region's
// outlines), as a distance along it; -1 when it does not within len.
double RayEntry(const std::vector<OutlineRing>& rings, const TPt3d& p, const TPt3d& n, double len);

// The lathe tool's outline as it is placed about its nose centre, each arc flattened to perArc
// points; empty when the tool has none.
OutlineRing PlacedInsertOutline(int32_t tool, int perArc = 720);

}  // namespace lathetest
