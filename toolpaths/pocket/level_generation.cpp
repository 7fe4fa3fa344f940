/*
 * Makes the offset levels of a pocket's shape set, with a stock trimmer where the record asks for
 * advanced trimming and a shape needs it. Other records take the plain GenerateOffsetLevels in the
 * 2-D route and are left alone in the 3-D one. In 2-D the caller holds the trimmer and can pass it
 * in again; in 3-D it lives for one call. OffsetRegionsAsOne stands apart and offsets a list of
 * regions as a single region.
 */
#include "toolpaths/pocket/level_generation.h"

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "document/processes.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_stamp.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/shape_rebuild.h"
#include "toolpaths/pocket/stock_trim_setup.h"

bool IsAdvancedPocketInfo(const trOpInfo& info) {
  return info.machineType() == 0 && info.kind() == 2 && info.get(OpInfoCut::kAdvancedOffsetTrim) == 1;
}

bool IsAdvancedPocketProcess(int16_t process) {
  // The record is read only for a process of status 2; for others the answer is false.
  if (GetProcessStatus(process) != 2) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return IsAdvancedPocketInfo(info);
}

void PrepareRegionSet2D(trPockShapes& set, double a, double b, double v, int16_t process, const trOpInfo& info,
                        std::shared_ptr<CTrimmer>& trimmer, int32_t setting, int32_t f1, int32_t f2, bool f3,
                        bool h) {
  const int32_t tool = GetProcessTool(process);
  if (!IsAdvancedPocketInfo(info)) {
    GenerateOffsetLevels(set, a, b, false, 1, info, tool, setting, f1, CIndexStamper());
    return;
  }
  // f3 counts only while the one-operation-per-shape switch is on, so that switch must be set
  // before this call.
  GenerateWithStockTrimmer2D(set, a, b, v, f2, info, trimmer, tool, setting, f1, f3 && GetOneOpPerShapeSwitch(),
                             h);
}

void GenerateWithStockTrimmer2D(trPockShapes& set, double a, double b, double v, int32_t f2, const trOpInfo& info,
                                std::shared_ptr<CTrimmer>& trimmer, int32_t tool, int32_t setting, int32_t f1,
                                bool flag_p, bool h) {
  // A trimmer passed in is kept. Otherwise the first shape with region_method 1 triggers one for
  // the whole set: methods 0, 1, 1 make it at the second shape and stop. Without such a shape the
  // pointer goes on as null.
  if (!trimmer) {
    for (const trShapePtr& s : set.shapes) {
      if (!s || s->region_method != 1) continue;
      trimmer = MakeG2StockTrimmer(set, a, b, v, info, setting, tool);
      break;
    }
  }
  GenerateLevelsWithFallback(set, a, b, f2, info, trimmer, tool, setting, f1, flag_p, h);
}

void PrepareRegionSet3D(PocketRegionSource& source, trPockShapes& set, int16_t process, const trOpInfo& info,
                        bool f2) {
  if (!IsAdvancedPocketInfo(info)) return;
  const int32_t tool = GetProcessTool(process);
  // Must come first, since the wall classes of the filled shapes decide below whether a trimmer is
  // made.
  source.FillRegions(set, tool);
  GenerateWithStockTrimmer3D(source, set, info, tool, GetProcessInfoSetting(process), f2 && GetOneOpPerShapeSwitch());
}

void GenerateWithStockTrimmer3D(PocketRegionSource& source, trPockShapes& set, const trOpInfo& info, int32_t tool,
                                int32_t setting, bool flag_p) {
  std::shared_ptr<CTrimmer> trimmer;
  for (const trShapePtr& s : set.shapes) {
    if (!s || s->wall_class != 1) continue;
    trimmer = MakeG3StockTrimmer(source.StockRegion(), info, tool);
    break;
  }
  GenerateLevelsWithFallback(set, 0, 0, 1, info, trimmer, tool, setting, 0, flag_p, false);
  trimmer.reset();
}

void OffsetRegionsAsOne(double distance, int16_t process, double z, trShapeList& regions, CPath& path,
                        trShapeList& target, CPath& target_path) {
  // The direction argument is the setting reversed: 0 gives 1, any other value gives 0.
  CPathRgn one(GetProcessInfoSetting(process) == 0 ? 1 : 0, z);
  AllShapesToRegion(one, regions, path);
  const CIndexStamper stamper;
  one.offset(distance, 1, nullptr, &stamper);
  // Earlier contents of the target are dropped, but only after the input has been gathered and
  // offset.
  target.clear();
  target_path.clear();
  one.BuildRegionSet(target, target_path);
}
