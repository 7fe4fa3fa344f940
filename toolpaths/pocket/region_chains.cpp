#include "toolpaths/pocket/region_chains.h"

#include <deque>
#include <memory>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/link_routing.h"
#include "toolpaths/pocket/pass_moves.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/shape_starts.h"
#include "toolpaths/pocket/stock_edges.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

bool IsOpen(trPockShapes& set, int32_t r) { return set.shape(r).piece != 0; }

bool MaterialOnFirstRing(trPockShapes& set, int32_t r) {
  return set.shape(r).wall_class == 1 && LevelOfShape(r, set.levels) == 1;
}

// A fresh frame stack with room for 16 frames.
WalkFrameStack NewFrames() { return MakeRecordArray<WalkFrame>(0, 16); }

}  // namespace

bool StepoverExceedsTool(const trOpInfo& info, int32_t tool, bool percent_mode) {
  const double radius = GetMTlRad(tool);
  double step = info.get(OpInfoPocket::kStepOver);
  if (percent_mode) step = step / 100.0 * 2 * radius;
  return step > 2 * radius + xAccuracy;
}

void BuildRegionChain(int32_t s, int32_t level, trPockShapes& set, const trOpInfo& info, int32_t tool,
                      CleanupRegionSet* cleanup, CPathRgn* cleared, CPath& out, uint8_t& pending,
                      std::set<int32_t>& visited, int32_t direction, bool force_late_entry, int32_t pass) {
  if (!set.valid_shape(s)) return;
  // The repeat guard only has to hold within the walks of this chain; a pair left by another
  // chain, level or pocket must not undo a transition here.
  ResetWalkRepeatGuard();
  // 1. The anchor: the chain climbs no further than the first region already done above s.
  std::set<int32_t> anchors;
  MarkParentChain(s, set, anchors);

  // 2. Room for the exit over the wall allowance.
  if (NeedsAllowanceExit(s, set, level, info, force_late_entry)) {
    if (!MoveParentTransitionPoint(s, set, info, direction, 1, true) &&
        !MoveParentTransitionPoint(s, set, info, direction, 0, true))
      MoveParentTransitionPoint(s, set, info, direction, 0, false);
  }

  CPocketBuffer buffer(&out);
  const int32_t entry_mode = info.get(OpInfoPocket::kEntryMode);
  const bool late = level == 1 && (force_late_entry || StepoverExceedsTool(info, tool, false));
  auto entry_marks = [&]() -> std::unique_ptr<MarkMoves> {
    if (!info.IsLimitPairAscending()) return nullptr;
    return std::make_unique<MarkMoves>(buffer, StartEntryCT, EndEntryCT);
  };

  // 4. The entry before the walk.
  int32_t partner = -1;
  if (!late && !IsOpen(set, s) && !FindTrimPartner(set, s, partner)) {
    const TPt3d p = GetRegionEntryPoint(s, level, set, direction == 0 ? 1 : 0);
    if (entry_mode != 0) {
      CPath entry;
      if (entry.open(2, -1)) {
        BuildEntryMove(info, p, set.shape(s), tool, entry);
        TPt3d first, last;
        if (entry.first_point(&first, nullptr) && entry.last_point(&last, nullptr)) {
          buffer.sync();
          entry.copy_to(out, 0, -1);
        }
        entry.close();
      }
    }
    TPt3d any;
    if (!buffer.last_point(&any)) {
      CPockShapeReader loop(set, s);
      bool on = false;
      if (PointOutsideLoop(p, loop, on) && !on) {
        auto marks = entry_marks();
        AddLinkLine(p, p, buffer);
      }
    }
  }

  // 5. The start region.
  {
    WalkFrameStack frames = NewFrames();
    WalkRegionLoop(s, set, info, cleanup, cleared, buffer, pending, visited, pass, direction, true, frames);
    if (IsOpCreationAborted()) return;
  }

  // 6-8. Up the chosen parents, working off the queue on the first ring.
  int32_t current = s;
  auto climb = [&] {
  std::deque<int32_t> queue;
  bool climbed = false;
  for (int32_t guard = 0; guard <= 4 * set.count() + 4; ++guard) {
    // 6. A region closed by a neighbour: pass over the closed parents.
    if (set.shape(current).walk_state == 3) {
      int32_t x = current;
      for (int32_t up = 0; up <= set.count(); ++up) {
        const int32_t p = ChosenParentTarget(set.shapes, x);
        if (!set.valid_shape(p) || LevelOfShape(p, set.levels) == 0 || MaterialOnFirstRing(set, p)) return;
        if (set.shape(p).walk_state != 3) break;
        set.shape(p).done = 0;
        x = p;
      }
      current = x;
    }
    if (LevelOfShape(current, set.levels) <= 1) {
      // 7. The first ring: the regions queued on the way.
      bool walked_deeper = false;
      while (!queue.empty()) {
        const int32_t q = queue.front();
        queue.pop_front();
        if (!set.valid_shape(q) || set.shape(q).done) continue;
        if (MaterialOnFirstRing(set, q)) return;
        if (IsOpen(set, q)) pending = 1;
        WalkFrameStack frames = NewFrames();
        WalkRegionLoop(q, set, info, cleanup, cleared, buffer, pending, visited, pass, direction, !climbed, frames);
        if (IsOpCreationAborted()) return;
        if (LevelOfShape(q, set.levels) <= 1) return;
        current = q;
        walked_deeper = true;
        break;
      }
      if (!walked_deeper) return;
    }
    // 8. Deeper: the chosen parent next.
    const int32_t p = ChosenParentTarget(set.shapes, current);
    if (!set.valid_shape(p) || anchors.count(p)) return;
    queue.clear();
    for (const trTransition& t : set.shape(current).parents)
      if (set.valid_shape(t.shape) && !set.shape(t.shape).done && t.shape != p) queue.push_back(t.shape);
    if (MaterialOnFirstRing(set, p)) return;
    if (IsOpen(set, p)) pending = 1;
    // A parent a walk below already entered and cut is not cut again; the climb goes on above it.
    if (set.shape(p).walk_state == 0) {
      WalkFrameStack frames = NewFrames();
      WalkRegionLoop(p, set, info, cleanup, cleared, buffer, pending, visited, pass, direction, false, frames);
      climbed = true;
      if (IsOpCreationAborted()) return;
    }
    current = p;
  }
  };
  climb();
  if (IsOpCreationAborted()) return;

  // 9. The late entry goes in front of everything the chain wrote.
  if (late && entry_mode != 0 && set.valid_shape(current) && !IsOpen(set, current)) {
    buffer.sync();
    TPt3d first;
    if (out.first_point(&first, nullptr)) {
      CPath entry;
      if (entry.open(2, -1)) {
        BuildEntryMove(info, first, set.shape(current), tool, entry);
        TPt3d any;
        if (!entry.first_point(&any, nullptr)) {
          const TPt3d q = GetRegionEntryPoint(current, LevelOfShape(current, set.levels), set, direction == 0 ? 1 : 0);
          BuildEntryMove(info, q, set.shape(current), tool, entry);
          if (entry.first_point(&any, nullptr)) {
            CFeature line;
            line.set_type(kFeatLine);
            line.init_attributes();
            line.set_start(q);
            line.set_end(first);
            entry.append(line);
          }
        }
        // Without an entry move the chain keeps its own start.
        if (entry.first_point(&any, nullptr)) {
          out.copy_to(entry, 0, -1);
          out.clear();
          entry.copy_to(out, 0, -1);
          buffer.sync();  // what the path holds now is settled
        }
        entry.close();
      }
    }
  }
  // 10. The buffer flushes when it ends.
}
