// The regeneration of a chain contour against the solids: the operation's own closed shapes stay
// the pattern of the cut, but each level is clipped, trimmed and merged with the level regions a
// solid engine computes for its process.
#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/operations.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "services/surface_warning.h"
#include "services/user_abort.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/shape_columns.h"
#include "toolpaths/contour/solid_route.h"

namespace OC = OpInfoContour;

namespace {

// The boolean into a new set swapped into regions; whether the result differs from the old one.
bool ApplyBoolean(CRgnContainer*& regions, CRgnContainer* second, int op) {
  // Both inputs are modified: the first is numbered and the second loses its tags. Callers
  // therefore pass a copy or a temporary set as second.
  RgnContainerNumberShapes(regions);
  RgnContainerClearTags(second);
  CRgnContainer* result = op == 0   ? RgnSetUnion(regions, second)
                          : op == 1 ? RgnSetIntersect(regions, second)
                                    : RgnSetSubtract(regions, second);
  // The comparison has to precede the replacement, after which regions holds the result and there
  // is nothing left to compare.
  const bool changed = !RegionSetsEqual(result, regions);
  RgnSetReplace(&regions, result);
  return changed;
}

// The merge polls for a user stop before and after it.
bool StopAsked() { return CheckUserAbort(0); }

}  // namespace

bool ClipToRegions(CRgnContainer*& regions, CRgnContainer* clip) {
  // An empty clip means no limit: intersecting with it would remove everything, so the regions
  // stay as they are and count as unchanged.
  if (RgnSetEmpty(clip)) return false;
  CRgnContainer* copy = RgnSetCopy(clip);
  const bool changed = ApplyBoolean(regions, copy, 1);
  CloseRgnPath(&copy);
  return changed;
}

bool TrimByLevelRegions(CRgnContainer*& regions, CRgnContainer* levelRegions, int16_t process) {
  if (RgnSetEmpty(levelRegions)) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const int32_t tool = GetProcessTool(process);
  // The level regions are offset by the tool radius less the radius step, with a negative step
  // taken as 0. Radius 5 and step 2 give 3; radius 5 and step -1 give 5.
  const double distance = GetMTlRad(tool) - std::max(0.0, GetRadiusLessStep(tool, info));
  CRgnContainer* grown = nullptr;
  OpenRgnPath(&grown, 2, -1, 1, true);
  OffsetRegionSet(levelRegions, distance, grown);
  const bool changed = ApplyBoolean(regions, grown, 1);
  CloseRgnPath(&grown);
  return changed;
}

bool MergeCheckRegions(CRgnContainer*& regions, CRgnContainer* check, bool unite) {
  if (RgnSetEmpty(check)) return false;
  CRgnContainer* copy = RgnSetCopy(check);
  // Changed on the copy only, so the caller's check set keeps its features as they were for the
  // later finishing pass.
  if (copy->path.is_open()) copy->path.set_nibble(0, 4, false);
  const bool changed = ApplyBoolean(regions, copy, unite ? 0 : 2);
  CloseRgnPath(&copy);
  return changed;
}

// Sorts the shapes within each region by where their first genuine feature starts on the reference
// path. The stamped index of that feature must refer to the reference's own numbering. Region
// order, direction and Z are kept.
void ReorderShapesByReference(CRgnContainer*& regions, CPath& reference) {
  if (RgnSetEmpty(regions)) return;
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  struct Entry {
    int32_t shape;
    int32_t index;
    double parameter;
  };
  for (auto& region : regions->regions) {
    std::vector<Entry> entries;
    CFeature f, ref;
    for (int32_t i = 0; i < region->shape_count(); ++i) {
      const CPathShape& s = region->shapes()[size_t(i)];
      for (int32_t k = s.first; k <= s.last; ++k) {
        // Only the first genuine feature supplies a key. A shape without one gets no entry and is
        // left out of the rebuilt region.
        if (!region->path()->get(k, f) || !IsContourRunFeature(f)) continue;
        const int32_t index = f.u.std_feat.ref.slot;
        // A feature with no counterpart in the reference gets index -1, which places its shape
        // ahead of all matched ones.
        if (index < 0 || !reference.get(index, ref)) entries.push_back({i, -1, 0});
        else entries.push_back({i, index, ref.param(f.start())});
        break;
      }
    }
    // Keys (7, 0.2), (3, 0.9) and (3, 0.1) come out as third, second, first. The stable sort keeps
    // unmatched shapes in their previous order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.index != b.index ? a.index < b.index : a.parameter < b.parameter;
    });
    CPathRgn rebuilt(region->direction(), region->z());
    for (const Entry& e : entries) rebuilt.append_shape(*region, e.shape, false);
    RgnContainerAdd(out, rebuilt);
  }
  RgnSetReplace(&regions, out);
}

int16_t ComputeContourOpRegions(int16_t op, int16_t process, bool& changed, ContourRegionSets& sets,
                                CRgnContainer*& opShapes, int32_t engineMode, bool passFlag) {
  changed = false;
  if (GetOpStatus(op) == 0) return 0;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.get(OC::kSpringExpanded) != 0) return 0;
  RenewPathBuffers(sets, false, UsesCurrentSelection(process), true, true, false);
  OpPathToRegionSet(op, opShapes);
  if (RgnSetEmpty(opShapes)) return 0;
  // Stamping precedes both the reference copy and the booleans, because reordering later reads the
  // stamps as positions in that copy.
  RestampRegionSet(opShapes);
  ScratchPath reference;
  bool haveReference = false;
  {
    CFeature f;
    // The reference is needed only if the operation's shapes hold a marked or flag 4 motion
    // feature; otherwise the order left by the booleans stands.
    for (int32_t i = 0; i < opShapes->path.count() && !haveReference; ++i)
      haveReference = opShapes->path.get(i, f) && IsReaderMotion(f) && (FeatureIsMarked(f) || FeatureHasFlag4(f));
    if (haveReference) opShapes->path.copy_to(reference.p);
  }
  std::vector<double> levels;
  // In mode 0 with several depths the list goes to the engine empty, and afterwards the
  // operation's shapes are repeated at the levels in it. In other cases the shapes' own Z values
  // are given to the engine.
  if (!(info.get(OC::kMode) == 0 && info.get(OC::kSeveralDepths) != 0)) ListRegionZs(levels, opShapes);
  const bool useGiven = !levels.empty();
  const int16_t status = RunContourLevelEngine(process, sets, engineMode, passFlag, useGiven, levels, nullptr);
  if (status != 0) return status;
  if (RgnSetEmpty(sets[2]) && RgnSetEmpty(sets[1]) && RgnSetEmpty(sets[4])) return 0;
  if (!useGiven) ReplicateRegionAtLevels(levels, opShapes);
  // The set keeps the uncut shapes, from which assembly later takes its start point, while h is
  // the working copy that gets cut. Every exit from here on must close h.
  RgnSetReplace(&sets[3], RgnSetCopy(opShapes));
  CRgnContainer* h = RgnSetCopy(sets[3]);
  if (!RgnSetEmpty(sets[4])) changed = ClipToRegions(h, sets[4]);
  // The call stands to the left of the or, so trimming runs even when clipping has already changed
  // something; the merge below relies on the same order.
  if (!RgnSetEmpty(sets[1])) changed = TrimByLevelRegions(h, sets[1], process) || changed;
  if (StopAsked()) {
    CloseRgnPath(&h);
    return -5256;
  }
  // Orientation 1 with tool side 0 subtracts the check regions, and orientation 1 with another
  // side unites them; any other orientation swaps the two.
  const bool unite = (FirstRegionOrientation(sets[3]) == 1) != (GetOpToolSide(op) == 0);
  changed = MergeCheckRegions(h, sets[2], unite) || changed;
  if (StopAsked()) {
    CloseRgnPath(&h);
    return -5256;
  }
  // Without a change neither the operation's info nor its stored toolpath is touched, and the
  // caller skips the rebuild too.
  if (changed) {
    trOpInfo opInfo;
    GetOpInfo(&opInfo, op);
    opInfo.set(OC::kMode, int32_t(0));
    opInfo.set(OC::kDepthCuts, uint16_t(1));
    SetOpInfo(op, opInfo);
    if (haveReference && !reference.p.has_no_moves(false)) ReorderShapesByReference(h, reference.p);
    WriteRegionSetToOpPath(op, h);
  }
  CloseRgnPath(&h);
  return 0;
}

// Runs the region computation and then, only if it changed something, rebuilds, assembles, orders
// and finishes the path in that sequence. Each stage works on the operation's path as the one
// before left it, and a failure in the rebuild skips the rest.
void RegenerateContourOp(int16_t op, int16_t process, int32_t engineMode, bool passFlag) {
  ContourRegionSets sets;
  CRgnContainer* opShapes = nullptr;
  OpenRgnPath(&opShapes, 2, -1, 1, true);
  bool changed = false;
  const int16_t status = ComputeContourOpRegions(op, process, changed, sets, opShapes, engineMode, passFlag);
  if (status != 0) {
    ReportSurfaceMachiningError(status);
    SetOpCreationAborted(true);
    // A stop the user asked for ends the chain route's regeneration loop, even though the abort
    // flag is cleared below for the next operation's sake.
    if (status == -5256) SetOpCreationStopRequested(true);
  }
  if (!IsOpCreationAborted() && changed) {
    const int16_t rebuilt = RebuildOpPathFromShapes(op);
    if (rebuilt != 0) {
      ReportSurfaceMachiningError(rebuilt);
      SetOpCreationAborted(true);
    }
    if (!IsOpCreationAborted()) {
      // The uncut shapes give the start, the operation's own shapes are the boundaries to detour
      // along, and the engine's set 1 supplies the flagged levels. This is why opShapes stays open
      // until the end.
      AssembleContourOpPath(op, sets[3], opShapes, sets[1]);
      OrderContourShapes(op);
      const int16_t finished = FinishContourToolpath(op, true, sets, process);
      if (finished != 0) {
        ReportSurfaceMachiningError(finished);
        SetOpCreationAborted(true);
        if (finished == -5256) SetOpCreationStopRequested(true);
      }
    }
  }
  CloseRgnPath(&opShapes);
  // A failed regeneration is reported but lets the caller regenerate its next operation.
  if (IsOpCreationAborted()) SetOpCreationAborted(false);
}
