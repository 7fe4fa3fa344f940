/*
 * Slices solids at Z levels and stores the loops in region sets. Both runs share one course: make
 * a cutter from the tool, split bodies into lumps, tessellate the lumps for that cutter into an
 * NC_TessSet, prepare the set, then cut it at the levels. The full run cuts the part first, with a
 * Z getter supplying the levels, and its stock, boundary and outline steps reuse them. The section
 * run takes its levels from the caller and offsets the loops back by the cutter radius. The entry
 * points turn memory exceptions into a status.
 */
#include "toolpaths/duz3/duz3_driver.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/opcreate/debug_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region_table.h"
#include "services/progress.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_fields.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/solidsupport/z_getters.h"

namespace {

// What every way out of an engine run restores, in the order it was set up: the offscreen flag
// and the timer on the outside, the caches cleared again last of all.
class RunScope {
 public:
  explicit RunScope(bool timed) : timed_(timed) {
    if (timed_) StartProfileCounter(kProfileTotal);
  }
  // Locals declared after the scope are destroyed first, so bodies, tessellations and progress are
  // gone before the caches are emptied. The port flag is put back only if SelectPort ran; a run
  // that never called it leaves the flag alone.
  ~RunScope() {
    ClearSolidClassCaches();
    if (port_) SetGeoOffscreen(saved_);
    if (timed_) StopProfileCounter(kProfileTotal);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  void SelectPort() {
    BeginGeoWindowPortDraw(&saved_, false);
    port_ = true;
  }

 private:
  bool timed_;
  bool port_ = false;
  bool saved_ = false;
};

// The tolerance of a pass: the record's own when it is above 0, else the cut tolerance.
double PassTolerance(double own, double cut) { return own > 0 ? own : cut; }

int16_t ComputePaths(int16_t process, ContourRegionSets& set, std::vector<double>& levels,
                     std::vector<bool>& levelFlags, NC_LoopGroups& levelGroups, bool useGivenLevels) {
  const int16_t tool = GetProcessTool(process);
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  GetDebugSwitches();
  RunScope scope(true);
  scope.SelectPort();
  SetSolidPassMode(0);

  // A negative radial allowance counts as none: -0.5 gives 0, while 0.5 stays 0.5. The normal
  // allowance is passed with its sign.
  std::shared_ptr<NC_Tool> cutter =
      MakeNCTool(tool, Duz3NormalAllowance(info), std::max(Duz3RadialAllowance(info), 0.0));
  if (!cutter) return kDuz3BadTool;
  ClearSolidClassCaches();

  const double tol = GetOpInfoTolerance(info);
  // One tolerance below the depth, so that a level at the depth itself still lies above the floor:
  // depth -10 with tolerance 0.01 gives -10.01.
  const double floorZ = info.get(OpInfoDuz3::kDepthValue) - tol;
  ProgressScope progress(CUtString(GetSurfaceProgressTitle(5)), 1);
  progress->push(0.05);
  std::vector<SolidBodyRef> partBodies, stockBodies;
  NC_TessSet tessSet;
  std::vector<double> flatZs;
  const double reach = Duz3ReachDistance(*cutter, info);
  if (const int r = Duz3CollectBodies(reach, partBodies, stockBodies); r != 0) return int16_t(r);
  CollectFlatFaceZs(partBodies, flatZs);

  const bool flatSwitch = info.get(OpInfoDuz3::kFlatLevels) != 0;
  const uint8_t levelFlagSwitch = info.get(OpInfoDuz3::kLevelFlags);
  bool useFlats = flatSwitch && set[0];
  bool processLevels = false;
  // Process geometry stands in when the part has no flat faces and set 3 is wanted. It then
  // decides useFlats alone, whatever the record's flat switch says. In a process of list class 2
  // such levels also clear the flag given to WriteBoundaryRegions, which asks for one geometry per
  // level instead of both at every level.
  if (flatZs.empty() && set[3]) {
    useFlats = GetProcessGeoZs(process, flatZs);
    processLevels = !flatZs.empty() && GetProcessListClass() == 2;
  }

  progress->pop();
  (*progress)(GetSurfaceProgressTitle(0).c_str());
  progress->push(0.4);
  if (const int32_t r = TessellateBodies(partBodies, cutter, floorZ, tol, &tessSet); r != 0) return int16_t(r);
  // Leaves before anything has been written into the caller's sets or levels.
  if (tessSet.count == 0) return kDuz3NoMaterial;
  progress->pop();
  (*progress)(GetSurfaceProgressTitle(1).c_str());

  std::shared_ptr<CZGetter> getter;
  if (useGivenLevels)
    getter = std::make_shared<CNonPartZGetter>(levels, tol);
  else
    getter = MakeFirstPartZGetter(process, cutter->CornerRadius(), flatZs, useFlats,
                                  useFlats ? levelFlagSwitch : uint8_t(0), &tessSet);

  const int32_t direction = GetProcessInfoSetting(process) != 0 ? 1 : 0;
  int32_t result = 0;
  if (set[0]) {
    progress->push(0.1);
    // Preparation comes between tessellating and cutting in each pass; the stock pass below
    // repeats it after its own tessellation.
    NC_TessSet_PrepareAll(&tessSet);
    progress->pop();
    progress->push(0.7);
    result = NC_TessSet_CutPart(&tessSet, getter, direction, &set.sets[0], levelGroups);
    progress->pop();
  } else {
    // Without part loops the getter is still run through its levels so that it knows them. Only
    // 0 goes on: a getter that fails would be asked for ever.
    double z = 0;
    // An answer of 0 means a level was delivered and 1 means the levels are used up. Three levels
    // answer 0, 0, 0, 1 and leave result at 0; any other last answer becomes kDuz3GetterFailed.
    int32_t a = getter->First(z);
    while (a == 0) a = getter->Next(z);
    if (a != 1) result = kDuz3GetterFailed;
  }

  // Done even when the cut failed, so the caller's list is replaced on that path too. It has to
  // come before the stock, boundary and outline steps, which read levels rather than the getter.
  if (!useGivenLevels) {
    GetLevelZs(*getter, levels);
    if (useFlats && levelFlagSwitch) {
      GetLevelFlags(*getter, levelFlags);
      // Flags 1, 0, 1 come back as 1, 0, 0.
      if (!levelFlags.empty()) levelFlags.back() = false;
    }
  }

  if (result == 0) {
    if (set[2]) {
      progress->push(0.5);
      // The stock gets a cutter of its own, with the record's separate allowance and no radial
      // one. The part cutter is released here, after its last use.
      cutter = MakeNCTool(tool, info.GetKindParamA(), 0);
      if (!cutter) return kDuz3BadTool;
      progress->push(0.4);
      // Only the tessellation takes the record's own stock tolerance, and only if it is above 0;
      // the cut below keeps tol. A failure from here on returns with the part loops already in set
      // 0.
      result = TessellateBodies(stockBodies, cutter, floorZ, PassTolerance(info.GetKindParamB(), tol), &tessSet);
      progress->pop();
      if (result == 0) {
        progress->push(0.1);
        NC_TessSet_PrepareAll(&tessSet);
        progress->pop();
        result = NC_TessSet_CutStock(&tessSet, levels, tol, direction, &set.sets[2]);
      }
      if (result != 0) return int16_t(result);
      progress->pop();
    }
    if (set[3]) WriteBoundaryRegions(process, levels, !processLevels, &set.sets[3], &set.sets[4]);
    if (set[1]) result = WriteSolidOutlines(process, levels, &set.sets[1]);
  }
  return int16_t(result);
}

// The loops are first cut into a temporary set, so a failed tessellation or cut leaves *regions as
// it was. A user stop during the final offsetting keeps the regions added up to then.
int16_t BodySections(const SolidBodyRef& ref, int16_t tool, const trOpInfo& info, int32_t direction,
                     const std::vector<double>& levels, CRgnContainer** regions) {
  // No timer and no port change: this scope only empties the caches at the end.
  RunScope scope(false);
  ProgressScope progress(1);
  if (levels.empty()) return 0;
  std::shared_ptr<NC_Tool> cutter = MakeFlatNCTool(tool);
  if (!cutter) return kDuz3BadTool;
  std::vector<SolidBodyRef> lumps;
  SolidBodyRef::SplitLumps(ref, lumps);
  SolidBodyRef::ImprintAllShadows(lumps);

  struct TempSet {
    CRgnContainer* c = nullptr;
    TempSet() { OpenRgnPath(&c, 2, -1, 1, true); }
    ~TempSet() { CloseRgnPath(&c); }
  } temp;
  const double tol = GetOpInfoTolerance(info);
  double own = 0;
  // A record without the parameter counts as 0 and so falls back to tol: with tol 0.01, an own
  // value of 0.02 gives 0.02 and a missing one gives 0.01.
  const double tessTol = PassTolerance(info.GetKindParamC(&own) ? own : 0, tol);
  NC_TessSet tessSet;
  progress->push(0.4);
  if (const int32_t r = TessellateBodies(lumps, cutter, info.get(OpInfoDuz3::kDepthValue) - tol, tessTol, &tessSet);
      r != 0)
    return int16_t(r);
  progress->pop();
  progress->push(0.1);
  NC_TessSet_PrepareAll(&tessSet);
  progress->pop();
  progress->push(0.8);
  if (const int32_t r = NC_TessSet_CutStock(&tessSet, levels, tol, direction, &temp.c); r != 0) return int16_t(r);
  progress->pop();

  const CIndexStamper stamper;
  for (const auto& region : temp.c->regions) {
    if (NC_PollUserStop()) return kDuz3UserStop;
    CPathRgn copy(*region);
    // The loops describe the tool centre, one radius away from the solid; a cutter of radius 5 is
    // offset by -5 to bring them back. The work is done on a copy, so the region in the temporary
    // set stays as cut.
    copy.offset(-cutter->Radius(), 1, nullptr, &stamper);
    copy.mark_all();
    RgnContainerAdd(*regions, copy);
  }
  return 0;
}

// Memory that cannot be had ends the run like any other failure: the scopes release what it
// made on the way out.
template <class F>
int16_t Guarded(F&& run) {
  // Unwinding runs the scopes inside run before the status is returned. Only the two memory
  // exceptions are caught; others pass on to the caller.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return kDuz3NoMemory;
  } catch (const XBiMemory&) {
    return kDuz3NoMemory;
  }
}

}  // namespace

int16_t Duz3ComputePaths(int16_t process, ContourRegionSets& set, std::vector<double>& levels,
                         std::vector<bool>& levelFlags, NC_LoopGroups& levelGroups, bool useGivenLevels) {
  // Checked before any scope is opened, so this refusal touches neither the caches, the port nor
  // the timer.
  if (HasNonSolidBody()) return kDuz3SheetBody;
  return Guarded([&] { return ComputePaths(process, set, levels, levelFlags, levelGroups, useGivenLevels); });
}

int16_t Duz3BodySections(CBiId body, int16_t tool, const trOpInfo& info, int32_t direction,
                         const std::vector<double>& levels, CRgnContainer** regions) {
  return Guarded([&] {
    // The reference is built inside the guard, so memory running out there also ends in a status.
    return BodySections(SolidBodyRef::OfBody(body, kSolidBodyOutline), tool, info, direction, levels, regions);
  });
}

int16_t Duz3SolidOutline(int32_t solid, int16_t tool, const trOpInfo& info, int32_t direction,
                         const std::vector<double>& levels, CRgnContainer** regions) {
  if (levels.empty()) return 0;
  // The solid's own CS goes with its body: the shadow is imprinted along the operation axis as
  // it sees the solid where the solid is placed.
  return Guarded([&] {
    return BodySections(SolidBodyRef::OfSolid(solid, kSolidBodyOutline), tool, info, direction, levels, regions);
  });
}

int32_t Duz3PocketSectionBody(int16_t process, CRgnContainer* part, std::vector<double>& levels,
                              std::vector<bool>& mergeBits) {
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, false, false, false);
  NC_LoopGroups groups;
  const int16_t status = Duz3ComputePaths(process, sets, levels, mergeBits, groups, false);
  // On a failure part keeps its old content, although levels and mergeBits may already have been
  // changed. A null part is allowed and yields only the levels and flags.
  if (status == 0 && part) {
    RgnContainerClear(part);
    if (sets[0])
      for (const auto& r : sets[0]->regions) RgnContainerAdd(part, *r);
  }
  return status;
}

void InstallDuz3EngineHooks() {
  GetContourEngineHooks().runDuz3 = &Duz3ComputePaths;
  // The section hooks are read, changed in one member and set again, so that the calls other
  // subsystems have installed there survive.
  SolidSectionHooks s = GetSolidSectionHooks();
  s.sectionBody = &Duz3PocketSectionBody;
  SetSolidSectionHooks(s);
}
