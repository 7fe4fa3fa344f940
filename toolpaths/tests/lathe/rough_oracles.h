#pragma once
// An independent measure of a roughing run with Boost.Geometry: a round-nosed tool of radius r
// modelled as a disc on the path, the part and the allowance as polygons. Only the oracle source
// includes the library.
#include <utility>
#include <vector>

#include "platform/vecmat.h"

namespace roughtest {

using Ring = std::vector<TPt3d>;  // a closed outline, counter-clockwise, the last point not repeated
using Moves = std::vector<std::pair<TPt3d, TPt3d>>;

// A straight piece of a toolpath in its order, and whether it is a rapid.
struct PathMove {
  TPt3d from;
  TPt3d to;
  bool rapid = false;
};
using PathMoves = std::vector<PathMove>;

// A rapid that cuts: its place among the moves, its ends and the area of material it meets.
struct RapidCut {
  size_t index = 0;
  TPt3d from;
  TPt3d to;
  double area = 0;
};

// The outer rings of box minus (part grown by d), counter-clockwise; arcs of the growth are
// flattened to perCircle points a circle.
std::vector<Ring> BoxMinusGrown(const CBox3d& box, const Ring& part, double d, int perCircle);

// The area the disc covers along the moves inside (part grown by d; d may be negative).
double SweptInside(const Moves& moves, double r, const Ring& part, double d, int perCircle);

// The area the disc covers along the moves inside bar that the rings of region, grown by d, leave
// out: what a cut region stored for the moves misses of what they cut.
double SweptOutsideRegion(const Moves& moves, double r, const Ring& bar,
                          const std::vector<Ring>& region, double d, int perCircle);

// The stock left when the disc has swept the moves through bar, against the stock a disc of that
// radius can leave at best: bar less everything outside (part grown by a + r) shrunk by r, which
// is the part grown by the allowance with a fillet of radius r + a in each concave corner. The
// area of their symmetric difference.
double StockLeftError(const Ring& bar, const Moves& moves, double r, const Ring& part, double a,
                      int perCircle);
// The same within box only: where the moves are meant to reach.
double StockLeftErrorInBox(const Ring& bar, const Moves& moves, double r, const Ring& part,
                           double a, const CBox3d& box, int perCircle);

// Walking the moves in order, the rapids that meet material: for each rapid, what the disc of
// radius r - d swept along it takes of bar less everything the feeds before it swept (rapids
// remove nothing). A feed sweeps the disc of radius r, or, given the insert's outline about its
// reference point, that outline: the insert's edges cut beside the nose. Those whose area
// exceeds minArea, in order.
std::vector<RapidCut> RapidsIntoMaterial(const PathMoves& moves, double r, const Ring& bar,
                                         double d, double minArea, int perCircle,
                                         const Ring* feedOutline = nullptr);

// A tool outline that need not be convex (a grooving insert whose body steps out behind its
// tip), given about the tool's reference point, swept along the moves: along each straight move
// the outline at both ends and every edge carried along the move, which is their Minkowski sum.
// Collinear moves that overlap are merged first; they sweep the same area.
// The area of that sweep inside (part grown by d; d may be negative).
double OutlineSweptInside(const Ring& outline, const Moves& moves, const Ring& part, double d,
                          int perCircle);
// The area of what the sweep leaves of bar inside the box.
double OutlineLeftInBox(const Ring& bar, const Ring& outline, const Moves& moves, const CBox3d& box);
// The area by which the rings of a stock differ from what the sweep leaves of bar (their
// symmetric difference).
double OutlineLeftMismatch(const Ring& bar, const Ring& outline, const Moves& moves,
                           const std::vector<Ring>& stock);

}  // namespace roughtest
