#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/pocket/loop_ordering.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_fields.h"

using namespace OpInfoPocket;

namespace {

// Stops between the steps of a region offset: the caller's interrupter, else the creation stop.
bool Stopped(CInterrupter* interrupter) {
  if (interrupter && interrupter->IsInterrupted()) return true;
  return IsOpCreationAborted();
}

// 1 counter-clockwise, 0 clockwise, 2 when the loop cannot tell.
int32_t LoopDirection(trShape& s, CPath& path) {
  CPockShapeReader r(s, path);
  CSegReader seg(r, 10 * xAccuracy, 1);
  int dir = 2;
  return seg.is_clockwise(dir) ? dir : 2;
}

// The enclosing square is written in the region's direction, the way its outer loops run; as the
// boundary of a set whose islands they are it must run the other way. It is the last shape.
void TurnBoundary(trPockShapes& loops, int32_t b) {
  trShape& s = loops.shape(b);
  if (!s.has_features() || s.last != loops.path.count() - 1) return;
  CPath kept;
  if (!kept.open(2, -1)) return;
  if (s.first > 0) loops.path.copy_to(kept, 0, s.first - 1);
  const int32_t first = kept.count();
  loops.path.copy_reversed_to(kept, s.first, s.last);
  loops.path.close();
  loops.path = kept;
  s.first = first;
  s.last = loops.path.count() - 1;
  s.box_valid = 0;
}

// The loop graph finds an element's region by its source index, so while the level is made every
// offset element keeps the index of its source element in the set's path; the caller's stamper
// runs first and may set the element's other attributes.
class LevelIndexStamper : public CAttStamper {
 public:
  explicit LevelIndexStamper(const CAttStamper& own) : own_(own.clone()) {}
  LevelIndexStamper(const LevelIndexStamper& other) : CAttStamper(other), own_(other.own_->clone()) {}
  void init(const CLoopReader& source) override { own_->init(source); }
  void operator()(CFeature& f, int32_t source, int32_t second) override {
    (*own_)(f, source, second);
    f.u.std_feat.ref.slot = source;
  }
  LevelIndexStamper* clone() const override { return new LevelIndexStamper(*this); }

 private:
  std::unique_ptr<CAttStamper> own_;
};

// Every element of target whose source index names an element of the set's path takes that
// element's reference pair: the one the region's own element carried.
void RestoreSourceRefs(CPathRgn& target, CPath& from) {
  if (!target.has_path()) return;
  CPath& path = *target.path();
  CFeature f, s;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    const int32_t k = f.u.std_feat.ref.slot;
    if (k < 0 || k >= from.count() || !from.get(k, s)) continue;
    f.u.std_feat.ref = s.u.std_feat.ref;
    path.put(i, f);
  }
}

}  // namespace

int32_t PrepareOffsetLoops(CPathRgn& rgn, trPockShapes& loops, bool outward) {
  loops.clear();
  if (!loops.open_path()) return 0;
  int16_t boundary = -1;
  rgn.BuildRegionSet(loops.shapes, loops.path, outward, &boundary);
  if (boundary >= 0) TurnBoundary(loops, boundary);
  return rgn.shape_count();
}

bool OffsetPocketLoops(trPockShapes& loops, double distance, bool side, int32_t direction,
                       CInterrupter* interrupter, const CAttStamper* stamper) {
  if (loops.count() == 0 || distance <= 0 || Stopped(interrupter)) return false;
  // A record that asks for nothing but the distance: no wall allowance, round corners (the
  // offset of a region is everything within the distance of it), the side as given.
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.setMachineType(0);
  info.setKind(2);
  info.set(kDirectionFlag, uint8_t(side ? 1 : 0));
  info.set(kOffsetRegions, uint8_t(1));
  const int32_t setting = direction == 1 ? 0 : 1;
  if (stamper)
    GenerateOffsetLevelsSigned(loops, distance, distance, false, 0, info, 0, setting, 0, LevelIndexStamper(*stamper));
  else
    GenerateOffsetLevelsSigned(loops, distance, distance, false, 0, info, 0, setting, 0, CIndexStamper());
  if (Stopped(interrupter)) return false;
  return loops.levels.size() >= 2;
}

void RebuildRgnFromLoops(CPathRgn& target, trPockShapes& loops, int32_t boundary) {
  if (loops.levels.size() < 2) return;
  const trLevShapes level = loops.levels.back();
  if (level.last < level.first) return;
  // The loops keep the turn of the loops they were offset from: those turning as the target's
  // outer loops are its outer loops, the others its islands. The enclosing square's own offset
  // (the one loop traced from it) is left out.
  const int32_t outer_dir = target.direction() == 1 ? 1 : 0;
  for (int32_t i = level.first; i <= level.last; ++i) {
    if (!loops.valid_shape(i)) continue;
    trShape& s = loops.shape(i);
    bool from_boundary = false;
    for (const trTransition& t : s.parents) from_boundary = from_boundary || (boundary >= 0 && t.shape == boundary);
    if (from_boundary || !s.has_features()) {
      s.first = 0;
      s.last = -1;
      continue;
    }
    // A loop that encloses nothing has no turn; an island closed to a line may be left as a
    // sliver narrower than the tolerance when the level had to be retried a little short.
    const int32_t dir = LoopDirection(s, loops.path);
    const CBox3d& box = s.cached_box(loops.path);
    const double thin = 6 * xAccuracy;  // the cached box is grown by the tolerance each side
    if (dir == 2 || box.max.x - box.min.x < thin || box.max.y - box.min.y < thin) {
      s.first = 0;
      s.last = -1;
      continue;
    }
    s.nesting_parity = dir == outer_dir ? 0 : 1;
  }
  ShapesToRegion(target, level.first, level.last, loops.shapes, loops.path, 0, -1);
}

void OffsetRegionByEngine(CPathRgn& source, CPathRgn& target, double distance, int32_t option, bool side,
                          CInterrupter* interrupter, const CAttStamper* stamper) {
  (void)option;  // the engine's callers have no second offset style
  // Outwards when the side given is the one that leaves the region's outer loops.
  const bool outward = side == (source.direction() == 1);
  trPockShapes loops;
  const int32_t n = PrepareOffsetLoops(source, loops, outward);
  // Outwards the enclosing square is the set's boundary and runs against the region's loops.
  const int32_t boundary_dir = outward ? 1 - (source.direction() == 1 ? 1 : 0) : source.direction();
  if (n > 0 && OffsetPocketLoops(loops, distance, side, boundary_dir, interrupter, stamper)) {
    RebuildRgnFromLoops(target, loops, outward ? n : -1);
    if (stamper) RestoreSourceRefs(target, loops.path);
  }
  loops.clear();
}

CPath& CleanLoopPath(CPath& source, CPath& target, int32_t kind, int32_t direction, double tolerance,
                     bool stop_on_overlap) {
  // direction is the turn of boundary loops; the ordering takes the turn of loops of the kind.
  const int32_t turn = kind != 0 ? (direction == 1 ? 0 : 1) : direction;
  return OrderPathLoopsWithRetry(source, target, kind, turn, 0, tolerance,
                                 LoopOrderOptions{1, uint8_t(stop_on_overlap ? 1 : 0)});
}

void InstallRegionEngineHooks() {
  RegionEngineHooks& h = RegionEngineHooks::Get();
  h.offsetRegion = OffsetRegionByEngine;
  h.cleanLoopPath = [](CPath& from, CPath& to, int32_t direction) {
    CleanLoopPath(from, to, 1, direction, 0.0001, true);
  };
}
