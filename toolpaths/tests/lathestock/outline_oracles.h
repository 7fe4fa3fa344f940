#pragma once
// The area a convex tool outline covers along a polyline of moves, with Boost.Geometry: along
// each move the outline placed at the move's two ends spans a convex hull, and the moves' hulls
// are united. This is the Minkowski sum of the moves with the outline, independent of the
// edge-vector model the region code sweeps with. Only the oracle source includes the library.
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"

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

// The lathe tool's outline as it is placed about its nose centre, arcs flattened finely; empty
// when the tool has none.
OutlineRing PlacedInsertOutline(int32_t tool);

}  // namespace lathetest
