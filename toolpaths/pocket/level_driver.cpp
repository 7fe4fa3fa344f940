#include "toolpaths/pocket/level_driver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_step.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/shape_rebuild.h"
#include "toolpaths/pocket/wall_profile_levels.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

constexpr int32_t kNoProfileGeometry = 60256;

// Restores the footprint flag however the level ends.
class FootprintScope {
 public:
  explicit FootprintScope(bool value) { SetFootprintFlag(saved_, value ? 1 : 0); }
  ~FootprintScope() {
    uint8_t ignored = 0;
    SetFootprintFlag(ignored, saved_);
  }
  FootprintScope(const FootprintScope&) = delete;
  FootprintScope& operator=(const FootprintScope&) = delete;

 private:
  uint8_t saved_ = 0;
};

// One progress level, left however the block ends.
class ProgressLevel {
 public:
  ProgressLevel(CUtProgress& progress, double weight) : progress_(progress) { progress_.push(weight); }
  ~ProgressLevel() { progress_.pop(); }
  ProgressLevel(const ProgressLevel&) = delete;
  ProgressLevel& operator=(const ProgressLevel&) = delete;

 private:
  CUtProgress& progress_;
};

bool HasWallClass(const trShapeList& shapes, int32_t wall_class) {
  for (const trShapePtr& s : shapes)
    if (s && s->wall_class == wall_class) return true;
  return false;
}

// Splits the level's mixed shapes (SplitMixedShapes) at height z. The pieces are laid out in the
// split's own path, so the level's path takes that path's features in place: the shapes and the
// path stay one, also for whoever shares the level's path. False when nothing was split.
bool SplitLevelShapes(CPath& path, trShapeList& shapes, CPathRgn* cleanup, int32_t tool, double z) {
  trPockShapes split_set;
  split_set.path = path;
  split_set.shapes = shapes;
  if (!SplitMixedShapes(split_set, cleanup, tool, z, cleanup != nullptr)) return false;
  shapes = split_set.shapes;
  path.clear();
  split_set.path.copy_to(path);
  return true;
}

// The levels of a pocket whose walls follow a wall profile: one pass step per profile level, with
// the profiles' wall offsets at that level's bottom as the level's allowances.
void WallProfileLevels(CPath& level_path, trPassList& list, const trShapeList& shapes, CPathRgn* cleanup,
                       int16_t process, bool solid_selection, bool as_is, int16_t op,
                       const std::shared_ptr<CProcGeo>& geometry, int32_t setting, trOpInfo& d, int32_t tool,
                       CUtProgress& progress) {
  PocketWallProfiles profiles;
  const int32_t n = profiles.Prepare(process, d, geometry, tool);
  const double r = GetMTlRadAtVal(tool, 0);
  bool routing = false;
  double widest = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Without profile stepping the first level starts below the bottom allowance.
    if (i == 0 && !profiles.LevelsFromProfile())
      d.set(OpInfoMill::kTopZ, d.get(OpInfoMill::kTopZ) - d.get(OpInfoCut::kZStock));
    double first = 0, second = 0;
    if (!profiles.Level(i, d, tool, first, second)) break;
    const double top = d.get(OpInfoMill::kTopZ);
    const double bottom = top - d.get(OpInfoPocket::kActualDepthStep);
    // Two profile points at one height make no level of their own.
    if (i > 0 && profiles.LevelsFromProfile() && std::abs(top - bottom) < xAccuracy) continue;

    ProgressLevel level_progress(progress, 0.75);
    trShapeList level_shapes;
    CopyShapeList(shapes, level_shapes);
    CPath path;
    if (!path.open(2, -1)) break;
    level_path.copy_set_coord(path, 2, bottom);
    d.set(OpInfoPocket::kFirstWallStock, first);
    d.set(OpInfoPocket::kSecondWallStock, second);

    bool split = false;
    if (as_is) {
      ProgressLevel rebuild_progress(progress, 0.5);
      split = SplitLevelShapes(path, level_shapes, cleanup, tool, bottom);
      trShapeList rebuilt;
      CopyShapeList(level_shapes, rebuilt);
      RebuildShapesAtHeight(op, process, d.get(OpInfoMill::kBottomZ), bottom, path, rebuilt);
      if (OnlyHereWallClass3(rebuilt, level_shapes)) SetPocketStatus(-4);
      level_shapes = rebuilt;
    }

    bool done = false;
    if (!IsOpCreationAborted()) {
      // The link routing follows the widest wall offset so far.
      if (!routing || first > widest) {
        if (routing) ClearEntryShapes();
        BuildEntryShapes(d, int32_t(level_shapes.size()), level_shapes, path, r, 0, setting);
        routing = true;
        widest = first;
      }
      done = RunPocketPassStep(level_shapes, path, r, 0, 0, process, d, split ? 1 : 0, geometry,
                               solid_selection ? 0 : 1, n > 1 ? 1 : 0, list);
    }
    path.close();
    if (IsOpCreationAborted() || !(done || as_is)) break;
    d.set(OpInfoPocket::kFirstWallStock, 0.0);
    d.set(OpInfoPocket::kSecondWallStock, 0.0);
    profiles.Advance(d);
  }
  if (routing) ClearEntryShapes();
}

}  // namespace

double SplitToolShare(double share, double radius, double tolerance) {
  if (2.5 * tolerance > radius * (1 - 2 * share) && radius > 0)
    // A radius below 2.5 x tolerance would give a negative share of the diameter.
    return std::max(0.0, std::min(0.499, (radius - 2.5 * tolerance) / (2 * radius)));
  return share;
}

std::vector<int16_t>& GeneratePocketLevel(CPath& level_path, trPassList& list, const trShapeList& shapes,
                                          CPathRgn* cleanup, int16_t process, bool solid_selection,
                                          bool single_level, std::vector<int16_t>& slots,
                                          trPockShapes* kept) {
  ProgressScope progress(1);
  slots.clear();
  trOpInfo d;
  GetProcessOpInfo(&d, process);
  const int32_t tool = GetProcessTool(process);
  d.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
  double stepover = PercentOfToolDia(tool, d.get(OpInfoPocket::kStepOver));
  if (HasWallClass(shapes, 1)) stepover = std::max(stepover, 100 * xAccuracy);
  d.set(OpInfoPocket::kStepOver, stepover);
  // A tool without a radius runs its rings on the walls themselves, where no link between them
  // finds room, and a stepover below the tolerance never closes the rings in: neither makes a
  // toolpath, and the level is left without one (the operation reads incomplete).
  if (GetMTlRad(tool) < xAccuracy || stepover < xAccuracy) {
    SetPocketStatus(-2);
    return slots;
  }

  SetOneOpPerShapeSwitch(UseOneOpPerShape(process));
  const bool as_is = UsesSelectionAsIs(process) && GetCurrentProcessSolidFlag() == 0;
  const int16_t op = FindOpForProcess(process);
  std::shared_ptr<CProcGeo> geometry, secondary;
  BuildProcessGeometry(process, geometry, secondary);
  const int32_t setting = GetProcessInfoSetting(process);
  const double top = d.get(OpInfoMill::kTopZ);
  const double depth = d.get(OpInfoPocket::kActualDepthStep);

  if (PocketWallsFromProfile(d, process)) {
    // Walls that follow a profile: the profiles give the levels and the wall offsets of each.
    if (geometry->GetCount() + secondary->GetCount() == 0) {
      ReportSurfaceMachiningError(kNoProfileGeometry);
      return slots;
    }
    WallProfileLevels(level_path, list, shapes, cleanup, process, solid_selection, as_is, op, geometry, setting, d,
                      tool, *progress);
    return slots;
  }

  // Vertical walls: one pass step for the level.
  trShapeList level_shapes;
  CopyShapeList(shapes, level_shapes);
  const double r = GetMTlRadAtVal(tool, d.get(OpInfoPocket::kNumCuts) * depth);
  if (as_is) {
    progress->push(0.5);
    trShapeList rebuilt;
    CopyShapeList(level_shapes, rebuilt);
    RebuildShapesAtHeight(op, process, d.get(OpInfoMill::kBottomZ), top - depth, level_path, rebuilt);
    if (OnlyHereWallClass3(rebuilt, level_shapes)) SetPocketStatus(-4);
    level_shapes = rebuilt;
    progress->pop();
  }
  const bool split = SplitLevelShapes(level_path, level_shapes, cleanup, tool, top - depth);
  if (split) d.set(OpInfoPocket::kSplitShare, SplitToolShare(d.get(OpInfoPocket::kSplitShare), r, xAccuracy));

  if (!IsOpCreationAborted()) {
    FootprintScope footprint(single_level);
    BuildEntryShapes(d, int32_t(level_shapes.size()), level_shapes, level_path, r, 0, setting);
    RunPocketPassStep(level_shapes, level_path, r, 0, 0, process, d, split ? 1 : 0, geometry,
                      solid_selection ? 0 : 1, 0, list, kept);
    ClearEntryShapes();
  }
  return slots;
}
