/*
 * Turns one contour process into operations: a changed copy of its record drives the offsetting of
 * the shapes, the offset levels become contour passes, and the passes become operations. Walls
 * that follow a profile get a fresh shape set per level, other walls a single set for the whole
 * depth. Both ways collect their passes in one list, which is closed and freed only after the
 * operations exist. The working copy is also stored in the process meanwhile and the first record
 * is put back on the last line, so an early return in between would leave the process changed.
 */
#include "toolpaths/pocket/level_contours.h"

#include <algorithm>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/boundary_contour_passes.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_ops.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/record_merging.h"
#include "toolpaths/pocket/wall_profile_levels.h"

namespace {

using namespace OpInfoPocket;

// Never null, since SetLevelContourProc replaces null by BuildLevelContourOps;
// GenerateLevelContourOps therefore calls it without a test.
LevelContourProc gProc = BuildLevelContourOps;
LevelContourObserver gObserver = nullptr;

// The contour's working record: no stepover, no multi-depth mark, the part's tolerance, the
// direction setting, both wall allowances the first one, half the tool diameter as tool share.
trOpInfo WorkingRecord(const trOpInfo& info, int32_t setting) {
  trOpInfo W = info;
  W.set(kStepOver, 0.0);
  W.set(kMultiDepthDone, uint8_t(0));
  W.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
  W.set(kDirectionSetting, setting);
  // The flag only tells zero from nonzero: a setting of 2 is kept as 2 above but gives a flag of
  // 1.
  W.set(kDirectionFlag, uint8_t(setting != 0 ? 1 : 0));
  W.set(kSecondWallStock, W.get(kFirstWallStock));
  W.set(kToolShare, 0.5);
  return W;
}

}  // namespace

LevelContourObserver SetLevelContourObserver(LevelContourObserver observer) {
  const LevelContourObserver old = gObserver;
  gObserver = observer;
  return old;
}

LevelContourProc SetLevelContourProc(LevelContourProc proc) {
  const LevelContourProc old = gProc;
  gProc = proc ? proc : BuildLevelContourOps;
  return old;
}

void GenerateLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                             int32_t setting, bool solid, std::vector<int16_t>& slots) {
  gProc(process, geometry, shapes, setting, solid, slots);
}

void BuildLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                          int32_t setting, bool solid, std::vector<int16_t>& slots) {
  // Holds a reference of its own, so the geometry outlives this call even if the caller's pointer
  // is reset meanwhile.
  const std::shared_ptr<CProcGeo> keep = geometry;
  SetOneOpPerShapeSwitch(UseOneOpPerShape(process));
  // Comes before the record is read, so that any change it makes there is in info and survives the
  // restore at the end.
  RefreshProcessStockLevels(process, 0);
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  trOpInfo W = WorkingRecord(info, setting);
  const int32_t tool = GetProcessTool(process);
  // Beside pockets, the contour's radius less stepover is the smallest of theirs (for a mill tool).
  SetInfoRadiusLessStep(tool, W, std::max(0.0, MinPocketRadiusLessStep()));
  SetProcessOpInfo(process, W);
  const bool display = !solid;
  const RetractSettingsSaver keep_retracts;
  // The caller's list may already hold slots of other processes; only those from this index on are
  // finished below.
  const size_t first_slot = slots.size();
  trPassList passes;
  bool level_clearance = false;

  if (PocketWallsFromProfile(W, process)) {
    // Walls that follow a profile: every level gets the wall offsets of the profiles at its Z.
    PocketWallProfiles profiles;
    const int32_t n = profiles.Prepare(process, W, keep, tool);
    const int32_t kind = IsOpInfoDrillSpecial(W) ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
      double first = 0, second = 0;
      if (!profiles.Level(i, W, tool, first, second)) break;
      trPockShapes set;
      if (!set.open_path()) break;
      CopyShapeList(shapes.shapes, set.shapes);
      if (keep) keep->LoadShapesAtZ(W, set);
      W.set(kFirstWallStock, first);
      W.set(kSecondWallStock, second);
      GenerateOffsetLevels(set, GetMTlRadAtVal(tool, 0), 0, display, 1, W, tool, setting, 0, CIndexStamper());
      if (gObserver) gObserver(set, W);
      const bool aborted = IsOpCreationAborted();
      // An abort or a level without regions ends the loop, not just this level. Passes and
      // operations of earlier levels stay and are still finished below.
      if (aborted || set.count() == 0) {
        set.clear();
        break;
      }
      // Marks where this level's records start in the shared list: with 5 records before and 3
      // added, the new ones are 5 to 7. The first level makes the operations, later levels try to
      // join them.
      const int32_t before = int32_t(passes.size());
      BuildContourPasses(set, W, tool, passes, setting);
      if (i == 0) {
        CreatePocketPassOps(set, keep, process, 0, passes, true, slots);
      } else {
        // A record no earlier operation takes gets an operation of its own.
        std::vector<int32_t> unplaced;
        AppendLevelRecordsToOps(false, kind, 0, before, passes, unplaced);
        for (int32_t r : unplaced) CreateOpForRecord(set, keep, process, passes, r, slots);
      }
      set.clear();
      // The allowances belong to this level alone, so they are zeroed before Advance works on the
      // record.
      W.set(kFirstWallStock, 0.0);
      W.set(kSecondWallStock, 0.0);
      profiles.Advance(W);
    }
  } else {
    // True only with at least two cuts, kSeveralDepths at zero and no solid selection; it also
    // decides on the depth passes at the end.
    level_clearance = !(W.get(kNumCuts) < 2 || W.get(OpInfoCut::kSeveralDepths) != 0 || solid);
    // With level_clearance the clearance is used as it stands. Otherwise the depth beyond one step
    // is added: top 0, bottom -10, clearance 5 and step 2 give 13, while a step of 10 gives just
    // 5.
    if (level_clearance)
      SetClearanceZ(W.get(OpInfoCommon::kClearance1));
    else
      SetClearanceZ(W.get(OpInfoMill::kTopZ) + W.get(OpInfoCommon::kClearance1) - W.get(OpInfoMill::kBottomZ) -
                    W.get(kActualDepthStep));
    SetRetractHeights(W.get(OpInfoCommon::kClearance0), GetRetractIncrement());
    SetRetractMode(IsOpInfoRapidIn(W) ? 0 : 1);

    trPockShapes set;
    if (set.open_path()) {
      CopyShapeList(shapes.shapes, set.shapes);
      if (keep) keep->LoadShapesAtZ(W, set);
      // Has to happen before GenerateOffsetLevels, which receives the set with these marks.
      for (trShapePtr& s : set.shapes)
        if (s && s->wall_class == 1) s->region_method = 1;
      // The radius is asked for at the full depth, so 3 cuts of 2 ask at 6; the profile branch
      // asks at 0 for each level.
      const double radius = GetMTlRadAtVal(tool, W.get(kNumCuts) * W.get(kActualDepthStep));
      GenerateOffsetLevels(set, radius, 0, display, 1, W, tool, setting, 0, CIndexStamper());
      if (gObserver) gObserver(set, W);
      if (!IsOpCreationAborted() && set.count() > 0) {
        // Read back from the process instead of reusing W, so that whatever is stored there now
        // returns once the operations are made.
        trOpInfo saved;
        GetProcessOpInfo(&saved, process);
        BuildContourPasses(set, W, tool, passes, setting);
        // The operations take the working record's values.
        SetProcessOpInfo(process, W);
        // Gets the process number and not W, which is why W has to be stored first.
        CreatePocketPassOps(set, keep, process, 0, passes, false, slots);
        SetProcessOpInfo(process, saved);
      }
      set.clear();
    }
  }

  for (trEntryHole& r : passes) r.path.close();
  std::vector<int16_t> made(slots.begin() + std::ptrdiff_t(first_slot), slots.end());
  std::vector<int16_t> ops;
  OpSlotsToOpList(made, ops);
  if (ops.empty()) {
    // The process is done, but empty.
    const int16_t op = NewOpFromProcess(process, CProcGeoID{});
    // Without a valid slot there is nothing to list or mark, and the process ends with no
    // operation.
    if (op > 0) {
      AddOpSlotToList(op, slots);
      SetOpStatus(op, 1);
      RefreshOpDisplay(op);
    }
  } else if (!solid || level_clearance) {
    if (!solid)
      for (int16_t op : ops) {
        RebuildOpPath(op);
        ApplyZStock(op);
      }
    // Runs after the paths are rebuilt and the Z stock is applied. As level_clearance implies that
    // solid is false, a solid process gets neither step.
    if (level_clearance) ApplyDepthPasses(ops);
  }
  for (trEntryHole& r : passes) FreeLoopTreeNode(r);
  SetProcessOpInfo(process, info);
}
