/*
 * Runs the waterline computation for one process and fills the output sets its caller supplied.
 * ComputeWaterlineRegions reads the tool and parameters, gathers the faces, tessellates the part,
 * settles the depth levels and then uses those levels for the process geometry, the solid slices,
 * the fixture and finally the part. The fixture step borrows the same SurfaceModel with its lists
 * exchanged, so it must hand the model back before the part step reads it. A null set means that
 * output is not wanted. InstallWaterlineHooks makes these routines reachable from the contour and
 * Duz3 engines through thin adapters that convert level lists and set pointers.
 */
#include "toolpaths/solidsupport/waterline_driver.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/util.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/face_loop_set.h"
#include "toolpaths/adv3d/remaining_stock.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

// The fixture's regions: the model's part and fixture lists trade places for the run (and its
// box list is emptied), so that the fixture faces are cut with the fixture tolerance; in the
// point-tool mode the fixture is traced with the cutter's centre. All three are put back.
int16_t FixtureRegions(CRgnContainer& set, const SurfaceParams& params, SurfaceModel& model, const ZLevelList& levels,
                       int32_t setting, int32_t tool) {
  std::swap(model.partList, model.fixtureList);
  BoxList boxes;
  std::swap(model.boxList, boxes);
  // Both swaps are undone in a destructor because two error returns follow; either would otherwise
  // leave the caller's model with the fixture faces in its part list and no boxes. The guard is
  // declared after boxes, so it is destroyed first and the list it swaps back still exists.
  struct Restore {
    SurfaceModel& m;
    BoxList& b;
    ~Restore() {
      std::swap(m.boxList, b);
      std::swap(m.partList, m.fixtureList);
    }
  } restore{model, boxes};
  SurfaceParams copy = params;
  if (const int16_t e = ToolShapeFromTool(tool, copy); e != 0) return e;
  // The spacing comes from the real tool radius, so it has to be worked out before the next line
  // zeroes that radius in mode 5.
  copy.passSpacing = WaterlineSpacing(copy.toolRadius, copy.fixtureTolerance);
  if (copy.mode == 5) copy.toolShape = 0, copy.toolRadius = 0, copy.cornerRadius = 0;
  SetParamsBoxToModel(model, copy, 1);
  TessellationSet tessel(model.partList.count);
  if (const int16_t e = TessellatePartFaces(copy, model, tessel, 0.4); e != 0) return e;
  PushSurfaceProgress(0.4);
  const int16_t r = WaterlineRegionsOfModel(set, copy, model, levels, true, setting != 0, 4, tessel, tool,
                                            copy.fixtureTolerance);
  PopSurfaceProgress();
  return r;
}

}  // namespace

int16_t ComputeWaterlineRegions(int16_t process, ZLevelList& levels, int32_t runType, ContourRegionSets& outputs,
                                bool flag, bool levelsGiven) {
  const int32_t mode = runType == 1 ? 4 : 5;
  SurfaceModel model;
  const int32_t tool = GetProcessTool(process);
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  PassDrawingScope drawing;
  SurfaceParams params;
  ResetSurfaceParams(params);
  if (const int16_t e = FillWaterlineParams(tool, info, params, mode); e != 0) return e;
  const int32_t setting = GetProcessInfoSetting(process);
  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));

  SolidRefList part, fixture;
  GetProcessSolidRefs(&part, &fixture, nullptr);
  MarkFaceSelection(&part, &fixture, nullptr, nullptr, false);
  std::vector<double> flats;
  GetFlatFaceLevels(part, flats);
  CRgnContainer* partSet = outputs[WaterlineSlot::kPart];
  bool stopAtFlats = info.get(OpInfoSolidLevels::kStopAtFlats) != 0 && partSet != nullptr;
  const bool procGeoAsked = outputs[WaterlineSlot::kProcGeo] || outputs[WaterlineSlot::kProcGeo2];
  // Without flat faces the levels stop at the heights of the process's own boundary shapes; a
  // pocket list whose levels came from them takes one boundary region per level.
  bool fromGeometry = false;
  if (flats.empty() && procGeoAsked) {
    // This overwrites the record's option. The call answers true as soon as the geometry has
    // shapes, even if all of them lie at the top and flats stays empty, which is why fromGeometry
    // tests the list itself.
    stopAtFlats = GetProcGeoLevels(process, flats);
    fromGeometry = !flats.empty() && GetProcessListClass() == 2;
  }

  PushSurfaceProgress(0.05);
  GatherSurfaceFaces(&part, &fixture, nullptr, params, model);
  CollectFaceBoxes(model);
  GrowFaceBoxesByAllowance(info, params, model.boxList);
  PopSurfaceProgress();
  if (model.partList.count == 0 && model.stockList.count == 0 && model.fixtureList.count == 0) SetLevelLift(0);

  TessellationSet tessel(model.partList.count);
  if (const int16_t e = TessellatePartFaces(params, model, tessel, 0.4); e != 0) return e;

  progress.progress.title(CUtString(GetSurfaceProgressTitle(5)));
  // Given levels are used as they stand; otherwise old entries are dropped first and the list is
  // built with the help of the part's tessellation, which therefore has to be ready by now.
  if (!levelsGiven) {
    levels.count = 0;
    if (info.get(OpInfoSolidLevels::kMergedLevels) == 0)
      BuildDepthLevels(info, params.cornerRadius, flats, levels, &tessel, stopAtFlats);
    else
      BuildDepthLevelsMerged(info, params.cornerRadius, flats, levels, &tessel, stopAtFlats);
  }
  std::vector<double> zs;
  levels.ToZValues(zs);

  // When the levels came from the geometry of a pocket list, replicate is false and only the
  // kProcGeo set is filled; kProcGeo2 keeps its content. Otherwise each of the two sets gets its
  // own geometry's shapes repeated at every level.
  if (procGeoAsked)
    ProcGeoRegionsAtLevels(process, zs, !fromGeometry, outputs[WaterlineSlot::kProcGeo],
                           outputs[WaterlineSlot::kProcGeo2]);

  if (CRgnContainer* slices = outputs[WaterlineSlot::kSlices]) {
    PushSurfaceProgress(0.2);
    const int16_t e = SliceProcessSolid(process, zs, slices);
    PopSurfaceProgress();
    if (e != 0) return e;
  }

  if (CRgnContainer* fixtureSet = outputs[WaterlineSlot::kFixture]; fixtureSet && model.fixtureList.count > 0) {
    const int16_t e = FixtureRegions(*fixtureSet, params, model, levels, setting, tool);
    SurfaceRun().tessellation = &tessel;  // the part's faces are the run's again
    if (e != 0) return e;
  }

  int16_t status = 0;
  if (partSet && model.partList.count > 0) {
    // Only a pocket run can go without the extension: type 2 needs the caller's flag and a model
    // without check faces, while other types extend whatever the flag says.
    const bool extend = runType == 2 ? flag && !ModelHasCheckFaces(model) : true;
    params.passSpacing = WaterlineSpacing(params.toolRadius, GetOpInfoTolerance(info));
    SetParamsBoxToModel(model, params, 1);
    // A failing code does not stop the steps below: the regions made so far are still processed
    // and handed back together with the code. Outlines come before the inversion, so that in run
    // type 1 they would be turned inside out along with the rest.
    status = WaterlineRegionsOfModel(*partSet, params, model, levels, extend, setting != 0, runType, tessel, tool,
                                     params.driveTolerance);
    AddFaceOutlineRegions(info, tool, model, *partSet, 1);
    if (runType == 1) InvertRegionSet(*partSet);
    SetShowPasses(1);
  }
  return status;
}

bool WantsFaceOutlines(const trOpInfo&) { return false; }

bool AddFaceOutlineRegions(const trOpInfo& info, int32_t tool, const SurfaceModel& model, CRgnContainer& regions,
                           int32_t listKind) {
  if (!WantsFaceOutlines(info) || RgnContainerCount(&regions) == 0) return false;
  const FaceEntryList* list = listKind == 1   ? &model.partList
                              : listKind == 3 ? &model.stockList
                              : listKind == 5 ? &model.fixtureList
                                              : nullptr;
  if (!list || list->count == 0) return false;
  std::vector<FaceLoopFace> faces;
  for (int32_t i = 0; i < list->count; ++i) {
    const CBiFace f(CBiEntity(UBiEntity((*list)[i].face)));
    if (f.is()) faces.push_back(FaceLoopFace{f.id(), int16_t((*list)[i].solidCS), f.body_id()});
  }
  // The faces' boundaries flat at depth 0 of the operation CS, grown by the tool and the
  // allowance, go into the set's region at their depth.
  return BuildFaceMillRegions(faces, GetMTlRad(tool), SolidDriveAllowance(info), GetOpInfoTolerance(info),
                              regions) == 0;
}

double MultiZTopZ(CProcGeo& geometry) { return TopOfOuterRegions(geometry, ProcGeoRegionParities(geometry)); }

// With an outer shape at 0 and inner ones at -5, -5 and -12, the top is 0 and out gains -5 and
// -12; the shape at the top gives no level. Without an outer shape the top is -3.4e38, so no
// ordinary Z passes the test. The sort also covers entries that were in out before the call.
void AddProcGeoLevels(CProcGeo& geometry, std::vector<double>& out) {
  const double top = MultiZTopZ(geometry);
  for (int32_t i = 0; i < geometry.GetCount(); ++i) {
    const double z = GetProcGeoStartZ(geometry, i);
    if (z <= top - xAccuracy) AddUniqueLevel(z, out);
  }
  std::sort(out.begin(), out.end(), std::greater<double>());
}

bool GetProcGeoLevels(int16_t process, std::vector<double>& out) {
  out.clear();
  ProcGeoPtr primary, secondary;
  BuildProcessGeometry(process, primary, secondary);
  if (!primary || primary->GetCount() == 0) return false;
  AddProcGeoLevels(*primary, out);
  return true;
}

namespace {

void ReplicateProcGeoRegion(CProcGeo* geometry, const std::vector<double>& zs, int32_t kind, CRgnContainer* set) {
  if (!set) return;
  // Cleared before the geometry is looked at, so a missing geometry or an empty level list leaves
  // an empty set rather than the regions of an earlier run.
  RgnContainerClear(set);
  if (!geometry || zs.empty()) return;
  CPathRgn region(kind, zs[0]);
  // The shapes are filled in once; for the levels -2, -4 and -6 the set gets three regions that
  // differ only in their Z.
  geometry->FillRegion(region);
  if (region.shape_count() == 0) return;
  RgnContainerAdd(set, region);
  for (size_t i = 1; i < zs.size(); ++i) {
    region.set_z(zs[i]);
    RgnContainerAdd(set, region);
  }
}

}  // namespace

void ProcGeoRegionsAtLevels(int16_t process, const std::vector<double>& zs, bool replicate, CRgnContainer* a,
                            CRgnContainer* b) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const int32_t kind = info.get(OpInfoCommon::kToolSide) == 0 ? 1 : 0;
  if (!replicate) {
    if (!a) return;
    RgnContainerClear(a);
    LevelRegionContext context;
    context.direction = kind;
    context.process = process;
    // The pocket lists' boundary option (the first mill pocket of cut mode 1 or 3).
    context.stockSolid = GetPocketBoundaryFlag() != 0;
    context.regions = a;
    MakeLevelRegions(zs.data(), zs.data() + zs.size(), context);
    return;
  }
  ProcGeoPtr primary, secondary;
  BuildProcessGeometry(process, primary, secondary);
  ReplicateProcGeoRegion(primary.get(), zs, kind, a);
  ReplicateProcGeoRegion(secondary.get(), zs, kind, b);
}

int16_t SliceProcessSolid(int16_t process, const std::vector<double>& zs, CRgnContainer* regions) {
  if (!regions) return 0;
  // The sections are made in a set of their own, which then replaces what the caller's set held:
  // the caller keeps its set, the stock sections swap theirs.
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  std::vector<double> depths = zs;
  const uint16_t status = GetProcessRemainingStock(process, FindOpForProcess(process), depths, &set);
  RgnContainerClear(regions);
  if (set) {
    for (auto& held : set->regions)
      if (held) RgnContainerAdd(regions, *held);
    CloseRgnPath(&set);
  }
  // The unsigned status is turned back into a signed code: the user stop arrives as 60280 and
  // leaves as -5256.
  return int16_t(status);
}

namespace {

int16_t FaceSectionLevels(int16_t process, LevelRecordList& records, int32_t engineMode, ContourRegionSets& sets,
                          bool passFlag, bool useGiven) {
  ZLevelList levels;
  // Without useGiven the records are ignored and the run builds its own levels. Only the low byte
  // of the flags counts: 0x0100 gives 0 and 0x0102 gives 1.
  for (int32_t i = 0; useGiven && i < records.count(); ++i) {
    const ZLevel l{records[i].z, uint8_t((records[i].flags & 0xFF) != 0), 0};
    TArrayAppend(levels, 1, &l);
  }
  const int16_t status = ComputeWaterlineRegions(process, levels, engineMode, sets, passFlag, useGiven);
  LevelRecordList out;
  for (int32_t i = 0; i < levels.count; ++i) {
    LevelRecord r{levels.data[i].z, int16_t(levels.data[i].flat ? 1 : 0)};
    out.Insert(out.count(), 1, &r);
  }
  // The records are replaced on failure too, and each flag comes back as plain 0 or 1, so higher
  // flag bits do not survive the trip.
  records = out;
  return status;
}

int16_t SlicesOfLevels(int16_t process, const std::vector<double>& levels, CRgnContainer* set) {
  return SliceProcessSolid(process, levels, set);
}

}  // namespace

void InstallWaterlineHooks() {
  GetContourEngineHooks().faceSectionLevels = &FaceSectionLevels;
  GetContourEngineHooks().flaggedLevelRegions = &SlicesOfLevels;
  // A flagged level loses what the levels below it cut, grown by the tool.
  InstallRemainingStockHooks();
  Duz3ServiceHooks::Get().processGeoLevels = [](int16_t process, std::vector<double>& levels) {
    return GetProcGeoLevels(process, levels);
  };
  Duz3ServiceHooks::Get().processGeoRegions = [](int16_t process, const std::vector<double>& levels, bool flag,
                                                 CRgnContainer** a, CRgnContainer** b) {
    // The engine hands over addresses of set pointers; a null address and a null set are both
    // passed on as a null set, meaning not wanted.
    ProcGeoRegionsAtLevels(process, levels, flag, a ? *a : nullptr, b ? *b : nullptr);
  };
  Duz3ServiceHooks::Get().solidOutlines = [](int16_t process, const std::vector<double>& levels,
                                             CRgnContainer** set) -> int32_t {
    return set ? SliceProcessSolid(process, levels, *set) : 0;
  };
}
