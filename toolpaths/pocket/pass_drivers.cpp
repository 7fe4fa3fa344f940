/*
 * Builds the pass records of one level in stages that communicate through flags kept in the region
 * set. Ring 1 is scanned first to find which wall classes it holds, and that result decides which
 * stages run. Every stage then treats a candidate region alike: find a start, hand it to
 * ChooseTransition, and build the record from it. The done flag keeps a region from being offered
 * as a start, so it must be set before the stages begin. The calling function returns early once
 * an abort is seen between stages.
 */
#include "toolpaths/pocket/pass_drivers.h"

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/wall_classes.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/shape_starts.h"
#include "toolpaths/pocket/stock_trim_setup.h"
#include "toolpaths/pocket/transition_walk.h"
#include "toolpaths/pocket/visit_order.h"

namespace {

// A motion feature that carries the mark of a feature not to be started on.
bool FirstFeatureNotToStart(trPockShapes& set, const trShape& s) {
  CFeature f;
  return s.has_features() && set.path.get(s.first, f) && IsScanMotion(f) && f.nibble(1) == 3;
}

// Calls visit for every region of levels deepest..1 that is not done, in index order; stops when
// visit answers false (an abort).
template <typename Visit>
void ForEachStartCandidate(trPockShapes& set, Visit visit) {
  // Level 0 is left out: with four levels the order is 3, 2, 1.
  for (int32_t level = int32_t(set.levels.size()) - 1; level >= 1; --level) {
    const trLevShapes range = set.levels[size_t(level)];
    for (int32_t i = range.first; i <= range.last; ++i) {
      // The done flag is read just before each visit, so a region marked during an earlier visit
      // is skipped when its turn comes.
      if (!set.valid_shape(i) || set.shape(i).done) continue;
      if (!visit(i, level)) return;
    }
  }
}

}  // namespace

void BuildStockTrimmerSet(PocketStockTrimmerSet& out, trPockShapes& set, double tool_radius, double stock_distance,
                          const trOpInfo& info, int32_t direction, int32_t tool) {
  out.trimmers.clear();
  // One trimmer serves all of level 0. A range whose last lies below its first is empty and gets
  // none.
  if (!set.levels.empty() && set.levels[0].last >= set.levels[0].first)
    out.trimmers.push_back(MakeG2StockTrimmer(set, tool_radius, stock_distance, 0, info, direction, tool));
  out.context.flag = 0;
  out.context.set = &set;
  // The context points into out itself and at the caller's set, so out must stay in place and set
  // must stay alive while the context is in use.
  out.context.stock_edges = out.stock_edges.is_open() ? &out.stock_edges : nullptr;
}

void BuildTrimRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, bool include_islands,
                           int32_t direction, PocketStockTrimmerSet& trimmers, CleanupRegionSet* cleanup,
                           trPassList& passes) {
  // Covers a caller that passes a trimmer set without having run BuildStockTrimmerSet; a context
  // already set is kept.
  if (!trimmers.context.set) trimmers.context.set = &set;
  ForEachStartCandidate(set, [&](int32_t i, int32_t level) {
    TPt3d p1, p2;
    const int32_t f = FindShapeDirectLink(i, level, set, p1, p2, trimmers.context, include_islands);
    if (f < 0) return true;
    // The link's feature f can belong to another region than candidate i, so the record is built
    // for g at g's own level. The done flag alone does not rule g out, because
    // BuildAdvancedLevelPasses sets it on Trim regions before one is cut; only together with a
    // walk_state of 1 or more does it mean already walked.
    const int32_t g = RegionOfFeature(f, set.shapes);
    if (!set.valid_shape(g)) return true;
    // The link may lead to a region an earlier record already walked: it is not cut twice.
    if (set.shape(g).done && set.shape(g).walk_state >= 1) return true;
    ChooseTransition(g, set, f, p1, LevelOfShape(g, set.levels));
    BuildTrimmedRegionPassRecord(g, set, tool, p2, info, passes, cleanup, direction);
    return !IsOpCreationAborted();
  });
}

void BuildOpenRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, int32_t direction,
                           CleanupRegionSet* cleanup, trPassList& passes, bool force_late_entry) {
  ForEachStartCandidate(set, [&](int32_t i, int32_t level) {
    TPt3d p;
    const int32_t f = OpenRegionStartPoint(i, set, p);
    // Returning true without a record only passes over this region; false is kept for an abort,
    // which ends the whole scan.
    if (f < 0) return true;
    ChooseTransition(i, set, f, p, level);
    BuildRegionPassRecord(i, level, set, tool, info, passes, cleanup, direction, force_late_entry, false);
    return !IsOpCreationAborted();
  });
}

void BuildClosedRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, bool include_islands,
                             bool material_present, int32_t direction, CleanupRegionSet* cleanup, trPassList& passes,
                             bool force_late_entry, bool entry_offset_only) {
  ForEachStartCandidate(set, [&](int32_t i, int32_t level) {
    // Islands wait for the run with include_islands set, except those OpenLevel1OnLevel1Parent
    // accepts, which are started in the first run already.
    if (!include_islands && IsIslandRegion(set.shape(i)) && !OpenLevel1OnLevel1Parent(set, i)) return true;
    TPt3d p;
    int32_t mode = 0;
    const int32_t f = FindShapeStart(i, level, set, material_present, p, mode);
    if (f < 0) return true;
    ChooseTransition(i, set, f, p, level);
    // A mode of 1 from FindShapeStart forces the late entry for this region alone, even when the
    // caller passed false.
    BuildRegionPassRecord(i, level, set, tool, info, passes, cleanup, direction, force_late_entry || mode == 1,
                          entry_offset_only);
    return !IsOpCreationAborted();
  });
}

void BuildAdvancedLevelPasses(trPockShapes& set, int16_t process, double tool_radius, double stock_distance,
                              trOpInfo& info, trPassList& passes, int32_t direction) {
  const int32_t tool = GetProcessTool(process);
  // Level 0 holds only the boundary, so a set without a further level yields no passes.
  if (set.levels.size() < 2) return;

  // The first ring: what it holds decides which loops run.
  bool plain_present = false, material_present = false, trim_needed = false, outer_trim_needed = false;
  const trLevShapes first = set.levels[1];
  for (int32_t i = first.first; i <= first.last; ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& s = set.shape(i);
    const bool outer = !IsIslandRegion(s);
    switch (s.wall_class) {
      case 2:
        // A region set aside here does not count as plain, so a ring with only such regions and
        // material walls is not reclassified below.
        if (FirstFeatureNotToStart(set, s)) s.done = 1;
        else plain_present = true;
        break;
      case 3:
        trim_needed = true;
        outer_trim_needed = outer_trim_needed || outer;
        break;
      case 1:
        material_present = true;
        // The region may be barred as a start, yet it still counts as material and can still ask
        // for trimming through its marked_fraction.
        if (!s.fewest_offsets) s.done = 1;
        if (s.marked_fraction > 0) {
          trim_needed = true;
          outer_trim_needed = outer_trim_needed || outer;
        }
        break;
      default:
        break;
    }
  }
  // Trim regions are cut from their stock side only, never as chain starts.
  for (size_t level = 1; level < set.levels.size(); ++level)
    for (int32_t i = set.levels[level].first; i <= set.levels[level].last; ++i)
      if (set.valid_shape(i) && UsesTrim(set.shape(i))) set.shape(i).done = 1;

  // Runs only when ring 1 mixes both classes, and after the done flags were set from the classes
  // found in the scan.
  if (plain_present && material_present) ReclassifyMixedShapes(set);
  LinkUnreachableRegions(set, info);
  if (IsOpCreationAborted()) return;

  std::unique_ptr<CleanupRegionSet> cleanup;
  CleanupRegionSet::Create(cleanup, set, tool, info, stock_distance);

  if (trim_needed) {
    PocketStockTrimmerSet trimmers;
    BuildStockTrimmerSet(trimmers, set, tool_radius, stock_distance, info, direction, tool);
    // The run without islands is worthwhile only if some region needing a trim is no island;
    // otherwise the next run covers everything.
    if (outer_trim_needed) {
      BuildTrimRegionPasses(set, info, tool, false, direction, trimmers, cleanup.get(), passes);
      if (IsOpCreationAborted()) return;
    }
    // This run offers the remaining candidates again, islands included; links to regions walked in
    // the first run are dropped inside the driver.
    BuildTrimRegionPasses(set, info, tool, true, direction, trimmers, cleanup.get(), passes);
    if (IsOpCreationAborted()) return;
  }

  BuildOpenRegionPasses(set, info, tool, direction, cleanup.get(), passes, false);
  if (IsOpCreationAborted()) return;

  const bool entry_offset_only = tool_radius <= 0;
  BuildClosedRegionPasses(set, info, tool, false, material_present, direction, cleanup.get(), passes, false,
                          entry_offset_only);
  if (IsOpCreationAborted()) return;
  BuildClosedRegionPasses(set, info, tool, true, material_present, direction, cleanup.get(), passes, false,
                          entry_offset_only);
}
