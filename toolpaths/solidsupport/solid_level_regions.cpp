/*
 * Turns solid bodies into regions at a list of Z levels by tracing waterlines over their
 * tessellated faces. The pocket entry gathers the process's solids into a surface model, derives
 * the levels, builds the part regions, then the fixture regions at the same levels, and depending
 * on the record subtracts the second from the first. Part and fixture go through one shared
 * routine, while a separate entry traces a single solid at heights the caller gives. The order
 * within a run matters: parameters are filled first, then faces are gathered and tessellated, and
 * levels and regions come last.
 */
#include "toolpaths/solidsupport/solid_level_regions.h"

#include <string>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/opcreate/proc_geo_sources.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "platform/util.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/solid_clipping.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

// Non-zero makes PocketRegionsFromSolids skip the boundary chains.
constexpr OpInfoField<uint8_t> kNoBoundary{3523};

// The mode is read when the object is created, so it has to be declared ahead of any call that may
// change the mode; the destructor then covers the early error returns too.
struct ModeRestore {
  int32_t mode = GetSurfaceMode();
  ~ModeRestore() { SetSurfaceMode(mode); }
};

// A region set that lives as long as the scope, so results can be built aside and an early return
// still closes it.
struct TempSet {
  CRgnContainer* set = nullptr;
  TempSet() { OpenRgnPath(&set, 2, -1, 1, true); }
  ~TempSet() { CloseRgnPath(&set); }
};

}  // namespace

// The waterline run gives regions a tool radius away from the body; they are built in a temporary
// set, turned to directionType and offset back by that radius. They reach out only after the run
// has succeeded, so an error adds nothing to it. An empty zs is a success with nothing added.
int16_t BodyOutlinesAtLevels(int32_t solid, int32_t tool, const trOpInfo& info, int32_t directionType,
                             const std::vector<double>& zs, CRgnContainer& out) {
  if (zs.empty()) return 0;
  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));
  ModeRestore mode;
  SurfaceParams params;
  ResetSurfaceParams(params);
  if (const int16_t e = FillWaterlineParams(tool, info, params, 11); e != 0) return e;
  params.toolShape = 2;  // the outline is traced with a flat cutter of the same radius
  params.cornerRadius = 0;
  // Read from the filled parameters, because the same value must widen the face boxes and be taken
  // back out of the finished regions.
  const double radius = params.toolRadius;

  SurfaceModel model;
  RefBody rb;
  if (OpenRefBody(SolidBodyRef::OfSolid(solid), rb)) {
    // The farthest the tool centre can stand from a face: radius 5, allowances 0.5 and 0.2 and
    // tolerance 0.01 give 5.51. The larger allowance is used so that the box suffices for both.
    const double grow = radius + std::max(params.driveAllowance, params.checkAllowance) + params.stockTolerance;
    for (CBiTopology t = CBiBody(rb.body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        FaceEntry e;
        e.face = f.entity();
        e.solid = rb.solid;
        e.solidCS = rb.cs;
        const CBox3d b = GetGrownFaceBox(f, rb.cs, grow);
        e.maxX = b.max.x, e.maxY = b.max.y, e.minX = b.min.x, e.minY = b.min.y;
        e.faceClass = 3;
        e.isSolidBody = rb.isSolid ? 1 : 0;
        model.partList.Append(e);
      }
  }
  model.partList.Resize(model.partList.count, true);
  SetParamsBoxToModel(model, params, 1);
  // Sized from the part list, so faces must not be added to the list after this point.
  TessellationSet tessel(model.partList.count);
  if (const int16_t e = TessellatePartFaces(params, model, tessel, 0.25); e != 0) return e;

  ZLevelList levels;
  for (double z : zs) {
    const ZLevel l{z, 0, 0};
    TArrayAppend(levels, 1, &l);
  }
  const int32_t shown = ShowPasses();
  SetShowPasses(0);
  TempSet temp;
  PushSurfaceProgress(0.75);
  const int16_t r = WaterlineRegionsOfModel(*temp.set, params, model, levels, true, directionType != 1, 3, tessel,
                                            tool, params.stockTolerance);
  // The progress step and the pass display are put back before r is tested, so a failed run leaves
  // neither changed.
  PopSurfaceProgress();
  SetShowPasses(shown);
  if (r != 0) return r;
  const CIndexStamper stamper;
  for (const auto& region : temp.set->regions) {
    CPathRgn copy = *region;
    if (copy.direction() != directionType) copy.reverse(true);
    // Two steps that add up to exactly the radius: for radius 6, -3 and then -3. The second is
    // written as the remainder, so the halves cannot drift from the whole.
    copy.offset(-radius / 2, 0, nullptr, &stamper);
    copy.offset(-(radius - radius / 2), 0, nullptr, &stamper);
    RgnContainerAdd(&out, copy);
  }
  return 0;
}

int16_t LevelRegionsForRecord(const trOpInfo& info, TessellationSet& tessel, SurfaceParams& params,
                              SurfaceModel& model, int32_t setting, int32_t tool, const ZLevelList& levels,
                              CRgnContainer& regions) {
  const bool limit = info.get(OpInfoSolidLevels::kLimitToBox) != 0;
  // Box mode 3 needs both stock faces and the limit; with the limit on but no stock faces the mode
  // is 1, as it is with the limit off.
  SetParamsBoxToModel(model, params, model.stockList.count > 0 && limit ? 3 : 1);
  // A boundary takes precedence: the limit then affects only the box mode above. Without one,
  // check faces in the model switch off the extend flag even when the limit is on.
  const int16_t r = model.HasBoundary()
                        ? WaterlineRegionsInBoundary(regions, params, model, levels, setting != 0, tessel, tool)
                        : WaterlineRegionsOfModel(regions, params, model, levels, limit && !ModelHasCheckFaces(model),
                                                  setting != 0, 2, tessel, tool, params.driveTolerance);
  if (r != 0) return r;
  AddFaceOutlineRegions(info, tool, model, regions, 1);
  return 0;
}

namespace {

// The fixture half: the fixture solids (cut to the stock boxes grown by twice the tool radius
// when the part model has stock faces) run as part faces with the fixture's allowance and
// tolerance; their solid types are put back and their faces deselected whatever happens.
int16_t FixtureRegions(const trOpInfo& info, int32_t tool, const SurfaceParams& partParams, const SurfaceModel& partModel,
                       SolidRefList fixtures, int32_t setting, const ZLevelList& levels, CRgnContainer& set) {
  // The limit is forced on in a copy, so the caller's record keeps its own setting for the part.
  trOpInfo copy = info;
  copy.set(OpInfoSolidLevels::kLimitToBox, uint8_t(1));
  SurfaceParams params;
  ResetSurfaceParams(params);
  if (const int16_t e = FillWaterlineParams(tool, copy, params, 10); e != 0) return e;
  // LevelRegionsForRecord passes driveTolerance on to the waterline run, so the fixture's values
  // must be in the drive fields before that call, and after the fill that sets up params.
  params.driveAllowance = params.fixtureAllowance;
  params.driveTolerance = params.fixtureTolerance;
  PushSurfaceProgress(0.3);
  // Declared directly after the push so that each return below pops exactly once.
  struct Pop {
    ~Pop() { PopSurfaceProgress(); }
  } pop;
  if (partModel.stockList.count > 0) {
    BoxList boxes;
    const double grow = 2 * partParams.toolRadius;
    for (int32_t i = 0; i < partModel.stockList.count; ++i) {
      const FaceEntry& e = partModel.stockList[i];
      // The maximum corner comes first, then the minimum. With tool radius 5, a stock face
      // spanning X 0 to 100 gives a box from -10 to 110. Z is 0 in both corners, so the boxes
      // carry only an XY extent.
      boxes.boxes.push_back(CBox3d{{e.maxX + grow, e.maxY + grow, 0}, {e.minX - grow, e.minY - grow, 0}});
    }
    // Clipping comes before the loop that selects faces, which must see the clipped solids. The
    // list is a by-value parameter, so the caller's own list is not replaced.
    if (const int32_t e = ClipSolidsByBoxes(fixtures, boxes); e != 0) return int16_t(e);
  }
  // Filled as the loop below goes along, each entry before its change, so what is undone is what
  // was touched. It is destroyed after the return value has been computed, which keeps the changed
  // types in force for the whole run.
  struct TypeRestore {
    std::vector<std::pair<int32_t, int32_t>> types;
    std::vector<CBiId> bodies;
    ~TypeRestore() {
      for (const auto& [solid, type] : types) SetSolidType(solid, type);
      for (CBiId b : bodies)
        for (CBiTopology t = CBiBody(b).first_topology(); t.is(); t = t.next())
          for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.deselect(1);
    }
  } restore;
  for (const SolidBodyRef& r : fixtures) {
    // A reference with solid number 0 has no type to switch; its faces are still selected and
    // later let go.
    if (r.solid() != 0) {
      restore.types.emplace_back(r.solid(), SolidTypeOf(r.solid()));
      SetSolidType(r.solid(), 0);
    }
    restore.bodies.push_back(r.body());
    for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.select(1);
  }
  // The fixtures go in as the part argument of a model of their own, and no boundary chains are
  // made for it.
  SurfaceModel model;
  GatherSurfaceFaces(&fixtures, nullptr, nullptr, params, model);
  CollectFaceBoxes(model);
  TessellationSet tessel(model.partList.count);
  if (const int16_t e = TessellatePartFaces(params, model, tessel, 0.4); e != 0) return e;
  // The copy, limit-to-box set, runs the fixture: it turns the extend flag on, so the free
  // stretches of the scan lines beside the fixture's faces count in their profiles and a fixture
  // standing free (a clamp in the pocket) is crossed and outlined. With the caller's record
  // (limit off) the profiles keep to the faces alone, never come down past a level, and a convex
  // fixture gives no loop: nothing would be subtracted and the tool would cut through it.
  return LevelRegionsForRecord(copy, tessel, params, model, setting, tool, levels, set);
}

}  // namespace

// Either set pointer may be null: the levels are worked out regardless and only the regions asked
// for are built. A return of 0 with zs empty means there was nothing to machine, so callers must
// look at zs as well as the status.
int32_t PocketRegionsFromSolids(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* fixture,
                                std::vector<double>& zs, std::vector<bool>& flatFlags) {
  zs.clear();
  flatFlags.clear();
  PassDrawingScope drawing;
  SurfaceModel model;
  if (info.get(kNoBoundary) == 0)
    if (const int16_t e = MakeBoundaryChains(model, info.get(OpInfoMill::kBottomZ), 0); e != 0) return e;
  const int32_t setting = GetOpInfoSetting(info, tool);
  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));
  SurfaceParams params;
  ResetSurfaceParams(params);
  if (const int16_t e = FillWaterlineParams(tool, info, params, 10); e != 0) return e;

  SolidRefList partRefs, fixtureRefs, stockRefs;
  GetProcessSolidRefs(&partRefs, &fixtureRefs, &stockRefs);
  MarkFaceSelection(&partRefs, &fixtureRefs, &stockRefs, nullptr, false);
  std::vector<double> flats;
  GetFlatFaceLevels(partRefs, flats);
  PushSurfaceProgress(0.05);
  GatherSurfaceFaces(&partRefs, nullptr, &stockRefs, params, model);
  CollectFaceBoxes(model);
  PopSurfaceProgress();
  const bool limit = info.get(OpInfoSolidLevels::kLimitToBox) != 0;
  // With the limit on, the run continues even without part faces, and levels are still built.
  if (!limit && (!HasSolidSelection() || model.partList.count == 0)) return 0;

  TessellationSet tessel(model.partList.count);
  if (const int16_t e = TessellatePartFaces(params, model, tessel, 0.4); e != 0) return e;
  ZLevelList levels;
  const bool stopAtFlats = info.get(OpInfoSolidLevels::kStopAtFlats) != 0;
  if (info.get(OpInfoSolidLevels::kMergedLevels) != 0) {
    BuildDepthLevelsMerged(info, params.cornerRadius, flats, levels, &tessel, stopAtFlats);
    // Only the merged way fills flatFlags; the other leaves it empty, so its size cannot be
    // assumed to match zs.
    for (int32_t i = 0; i < levels.count; ++i) flatFlags.push_back(levels.data[i].flat != 0);
  } else {
    BuildDepthLevels(info, params.cornerRadius, flats, levels, &tessel, stopAtFlats);
  }
  levels.ToZValues(zs);

  progress.progress.title(CUtString(GetSurfaceProgressTitle(5)));
  int16_t status = 0;
  if (part) {
    PushSurfaceProgress(0.3);
    status = LevelRegionsForRecord(info, tessel, params, model, setting, tool, levels, *part);
    PopSurfaceProgress();
  }
  if (status == 0 && fixture && !fixtureRefs.empty())
  {
    status = FixtureRegions(info, tool, params, model, fixtureRefs, setting, levels, *fixture);
    SurfaceRun().tessellation = &tessel;  // the part's faces are the run's again
  }

  // With the limit on, no boundary and no check faces, nothing is subtracted here: the caller gets
  // both sets back as built, with the fixture regions still in theirs.
  if (part && (model.HasBoundary() || !limit || ModelHasCheckFaces(model))) {
    if (!RgnSetEmpty(fixture)) {
      // Into a set of our own, then back into the caller's: the in-place boolean would free
      // the caller's set and leave it holding a dead pointer.
      TempSet result;
      RgnContainerSubtractInto(part, fixture, result.set, xAccuracy);
      // Adding appends, so the unsubtracted regions must go first or they would remain beside the
      // results.
      RgnContainerClear(part);
      for (const auto& r : result.set->regions) RgnContainerAdd(part, *r);
      RgnContainerClear(fixture);
    }
    // A boundary that leaves no part region also drops the levels, so the caller sees no depths to
    // cut; without a boundary the levels stay even if part is empty.
    if (model.HasBoundary() && RgnSetEmpty(part)) {
      zs.clear();
      flatFlags.clear();
    }
  }
  SetShowPasses(1);
  return status;
}

void InstallSolidPocketRegionHooks() {
  // The current hooks are copied and written back with one entry changed, which keeps those
  // installed elsewhere.
  SolidSectionHooks s = GetSolidSectionHooks();
  s.sectionRgns = &PocketRegionsFromSolids;
  SetSolidSectionHooks(s);
}
