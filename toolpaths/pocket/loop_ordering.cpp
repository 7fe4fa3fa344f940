/*
 * Rebuilds closed loops from loose path moves. The moves are copied to a working path, the pocket
 * loop builder traces them by the options set here, and the loops it found are collected into the
 * output with their index ranges. OrderPathLoops and its retry go through TraceCleanLoops, while
 * OrderLoopsWithPocketReader drives the builder itself with overlaps kept.
 */
#include "toolpaths/pocket/loop_ordering.h"

#include "document/opcreate/creation_state.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {
constexpr double kOrderTolerance = 0.0001;
}

bool TraceCleanLoops(CPath& path, int32_t kind, bool boundary_ccw, bool stop, bool flag, double tolerance, CPath& out,
                     std::vector<std::pair<int32_t, int32_t>>& ranges) {
  CPath moves;
  if (!moves.open(2, -1)) return false;
  CFeature f;
  for (int32_t k = 0; k < path.count(); ++k)
    if (path.get(k, f) && IsMoveElemKind(f.type)) moves.append(f);
  PocketLoopBuilder b;
  trLoopOptions o;
  o.direction = boundary_ccw ? 1 : 0;
  o.value = tolerance;
  o.stop_on_overlap = stop ? 1 : 0;
  PockLoopBuildFromShape(b, moves, kind, flag, o);
  const bool done = b.done != 0;
  // Collected only after a finished build, so a failed one leaves out and ranges as they were.
  if (done) CollectPocketLoops(b, ranges, out);
  moves.close();
  return done;
}

bool OrderLoopsWithPocketReader(CPath& a, CPath& b, bool island, int32_t direction, double distance,
                                std::vector<std::pair<int32_t, int32_t>>& loops, bool flag, int32_t count) {
  loops.clear();
  if (!a.is_open() || !b.is_open()) return false;
  CPath moves;
  if (!moves.open(2, -1)) return false;
  CFeature f;
  for (int32_t k = 0; k < a.count(); ++k)
    if (a.get(k, f) && IsMoveElemKind(f.type)) moves.append(f);
  PocketLoopBuilder builder;
  trLoopOptions o;
  // For islands direction 1 becomes 0 and any other value becomes 1; for boundaries the value is
  // handed over unchanged.
  o.direction = island ? (direction != 1 ? 1u : 0u) : uint32_t(direction);
  o.value = distance;
  o.stop_on_overlap = 0;
  o.keep_overlaps = 1;
  o.trim_mode = int16_t(count);
  PockLoopBuildFromShape(builder, moves, island ? 1 : 0, flag, o);
  bool found = builder.done != 0 && !builder.loops.empty() && !IsOpCreationAborted();
  if (found) {
    CollectPocketLoops(builder, loops, b);
    found = !loops.empty();
  }
  moves.close();
  return found;
}

bool OrderPathLoops(CPath& path, CPath& out, int32_t kind, int32_t direction, int32_t flag,
                    const LoopOrderOptions& options) {
  // The builder is told the turn of boundary loops; island loops turn the other way.
  const bool ccw = direction == 1;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  // The turn is inverted for islands: kind 1 with direction 1 passes false, so the builder gets
  // direction 0.
  if (!TraceCleanLoops(path, kind, kind != 0 ? !ccw : ccw, options.variant != 0, flag != 0, kOrderTolerance, out,
                       ranges))
    return false;
  // A finished build that wrote no moves counts as a failed try too, which is what triggers the
  // retry below.
  return !out.has_no_moves(false);
}

CPath& OrderPathLoopsWithRetry(CPath& path, CPath& out, int32_t kind, int32_t direction, int32_t flag, double spare,
                               const LoopOrderOptions& options) {
  (void)spare;
  if (!path.is_open() || path.has_no_moves(false)) return out;
  if (OrderPathLoops(path, out, kind, direction, flag, options)) return out;
  LoopOrderOptions other = options;
  // Inverting the variant flips stop_on_overlap in the builder. The second result is not reported,
  // so a caller has to look at out for moves.
  other.variant = options.variant != 0 ? 0 : 1;
  OrderPathLoops(path, out, kind, direction, flag, other);
  return out;
}

// Besides answering, this changes the engine's switch, so later readers of the switch see the
// decision for this process.
bool CacheOneOpPerShape(int16_t process) {
  const bool value = UseOneOpPerShape(process);
  SetOneOpPerShapeSwitch(value);
  return value;
}

bool ContinuesForward(const CFeature& first, const CFeature& second) {
  if (second.type == kFeatCircle && second.u.std_feat.corner != 0) return true;
  TPt3d a, b;
  const TPt3d p = second.start();
  if (!first.tangent_at_point(p, a) || !second.tangent_at_point(p, b)) return true;
  // The tangents are compared in XY only. A right-angle turn gives 0 and does not count as
  // forward.
  return a.x * b.x + a.y * b.y > 0;
}
