#pragma once
// Raster finishing over a triangle mesh: parallel straight passes at a stepover and an angle,
// the cutter dropped onto the mesh along each pass, kept inside the containment. Everything is
// in millimetres; heights of the passes are tool-tip heights (the drop-cutter's corner-centre
// height less the corner radius).
//
// The containment is a set of closed loops in XY: a point is inside when it lies inside some
// outer loop and inside no island. A pass is cut over the stretches where its line is inside;
// where the cutter finds no triangle under it the stretch breaks and the pass goes on after the
// gap. Passes are numbered from the low side of the region across the pass direction and run
// zig-zag: even passes along the direction, odd passes against it.
//
// Every point of a cut is an exact drop of the cutter onto the mesh; along each move between two
// points no drop at its quarter, middle or three-quarter point lies more than the tolerance above
// the move (moves are split where one does).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace Adv3DEngine {

struct XY {
  double x = 0, y = 0;
};
using Loop = std::vector<XY>;  // closed: the last point joins the first

struct Containment {
  std::vector<Loop> outer;
  std::vector<Loop> islands;
};

struct RasterParams {
  double stepover = 1;      // mm between passes, above 0
  double angleDeg = 0;      // pass direction from +X, counter-clockwise
  double tolerance = 0.01;  // chordal tolerance of the heights along a pass, above 0
  unsigned threads = 0;     // passes cut at once (0: the machine's cores); the cuts are the same
};

// One stretch cut without a break: tip positions in cutting order.
struct RasterCut {
  int32_t pass = 0;
  std::vector<TPt3d> points;
};

// Called after each pass with (passes done, passes in all); false stops the run.
using RasterProgress = std::function<bool(int32_t done, int32_t total)>;

// The inside intervals of the line p + u d (d unit) against the containment, sorted, disjoint.
std::vector<std::pair<double, double>> InsideIntervals(const Containment& c, const XY& p,
                                                       const XY& d);

// The raster cuts over the containment. False without cutting anything for a stepover or
// tolerance not above 0 (or not finite), an invalid tool or index, or a containment without an
// outer loop; false with the cuts made so far when progress asks to stop (*stopped set).
bool RasterCuts(const SurfEngine::DropIndex& index, const SurfEngine::DropTool& tool,
                const Containment& region, const RasterParams& params,
                std::vector<RasterCut>& cuts, const RasterProgress& progress = {},
                bool* stopped = nullptr);

}  // namespace Adv3DEngine
