#pragma once
// An independent model of the area a tool outline sweeps round a closed loop, computed with
// Boost.Geometry: the loop's own area united with, for every segment of the loop, the convex
// hull of each convex tool piece placed at the segment's two ends. Only the oracle source
// includes the library.
#include <vector>

#include "geometry/plane_geom.h"

namespace formtest {

using Ring = std::vector<TPt3d>;

struct SweepMismatch {
  double oracle = 0;      // area of the model
  double measured = 0;    // area of the outlines under test
  double difference = 0;  // area of their symmetric difference
};

// loop: the closed loop's points in order (the last joins the first); pieces: convex tool pieces
// in tool coordinates; outlines: the rings of the region under test.
SweepMismatch CompareSweep(const Ring& loop, const std::vector<Ring>& pieces, const std::vector<Ring>& outlines);

}  // namespace formtest
