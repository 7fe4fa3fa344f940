#include "toolpaths/pocket/level_driver.h"

#include <algorithm>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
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

bool HasWallClass(const trShapeList& shapes, int32_t wall_class) {
  for (const trShapePtr& s : shapes)
    if (s && s->wall_class == wall_class) return true;
  return false;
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
    // The profile levels come from the wall-profile builders; with no level nothing is run.
    BuildWallProfile(d, process, tool);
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
  trPockShapes split_set;
  split_set.path = level_path;
  split_set.shapes = level_shapes;
  const bool split = SplitMixedShapes(split_set, cleanup, tool, top - depth, cleanup != nullptr);
  level_shapes = split_set.shapes;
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
