/*
 * Makes contour operations from solids: it checks process and tool, has an engine fill the region
 * sets, combines the sets and writes the result into operation paths. CreateSolidContourOps is the
 * full run for a process, from the choice of engine to finished paths and optional entry holes,
 * while ComputeContourSlicesForOp does the region work for an operation that already exists. Both
 * limit the part regions of set 0 by set 3 first and join set 2 afterwards, keeping a copy from
 * between these steps. In the full run an error sets the abort flag, which later stages test
 * before they go on.
 */
#include "toolpaths/contour/solid_route.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "services/user_abort.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/plugin_registries.h"
#include "services/progress.h"
#include "services/surface_warning.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/level_groups.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/shape_columns.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace OC = OpInfoContour;

// Accepts a tool of type 0 on machine type 0 whose radius is not below the tolerance plus
// xAccuracy. With a tolerance of 0.01 a radius of 0.005 is refused and one of 0.5 passes.
bool IsSurfaceToolUsable(int16_t process) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  if (info.machineType() != 0) return false;
  const int32_t tool = GetProcessTool(process);
  if (tool <= 0 || GetToolType(tool) != 0) return false;
  return !(GetMTlRad(tool) < GetOpInfoTolerance(info) + xAccuracy);
}

// May change the stored process record, so callers have to read the record after this call, as
// CreateSolidContourOps does.
bool PrepareContourProcess(int16_t process) {
  if (!IsSurfaceToolUsable(process)) {
    ReportSurfaceMachiningError(-5270);
    return false;
  }
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const double tolerance = GetOpInfoTolerance(info);
  // A depth step of 0 with a tolerance of 0.01 is stored as 0.01; a step at or above the tolerance
  // causes no write.
  if (info.get(OC::kDepthStep) < tolerance) {
    info.set(OC::kDepthStep, tolerance);
    SetProcessOpInfo(process, info);
  }
  return true;
}

bool CallDuz3TestInit() {
  static const char kName[] = "MRK:Duz3 test init";
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(kName, &proc) != 0 || !proc) return false;
  // The lookup yields a generic function pointer, so this cast has to match the signature the
  // callback was registered with. The callback receives its own name.
  reinterpret_cast<void (*)(const char*)>(proc)(kName);
  return true;
}

// A missing slot or a path that cannot be opened also gives false, so a caller cannot tell these
// from a path without moves.
bool OpPathHasMoves(int16_t op) {
  if (op < 1) return false;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return false;
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 0, 0)) return false;
  const bool moves = !path.has_no_moves(false);
  path.close();
  return moves;
}

int16_t RebuildOpPathFromShapes(int16_t) { return 0; }

namespace {
// The process's record chooses the Duz3 engine, the developer keyword bits included.
bool ProcessInfoUsesDuz3(int16_t process) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return UsesDuz3Engine(info);
}
}  // namespace

// Runs the Duz3 engine when the process record chooses it and solids are selected, and the face
// sections otherwise. With useGiven, levels is input as well as output. On the face-section route
// the flags are appended, so levelFlags must come in empty to stay parallel to levels, and groups
// is not touched.
int16_t RunContourLevelEngine(int16_t process, ContourRegionSets& sets, int32_t engineMode, bool passFlag,
                              bool useGiven, std::vector<double>& levels, std::vector<bool>* levelFlags,
                              NC_LoopGroups* groups) {
  std::vector<bool> unused;
  // The Duz3 driver takes its flags and groups by reference, so local ones stand in when the
  // caller passes null.
  std::vector<bool>& flags = levelFlags ? *levelFlags : unused;
  if (ProcessInfoUsesDuz3(process) && HasSolidSelection()) {
    NC_LoopGroups dropped;
    return RunDuz3ContourEngine(process, sets, levels, flags, groups ? *groups : dropped, useGiven);
  }
  LevelRecordList records;
  if (useGiven)
    for (double z : levels) {
      LevelRecord r{z, 0};
      records.Insert(records.count(), 1, &r);
    }
  const int16_t status = ComputeFaceSectionLevels(process, records, engineMode, sets, passFlag, useGiven);
  // Cleared only now because the given levels were read from it above. The records are copied back
  // whatever the status is.
  levels.clear();
  for (int32_t i = 0; i < records.count(); ++i) {
    levels.push_back(records[i].z);
    // Only the low byte decides: flags of 0x100 give false, 0x101 gives true.
    if (levelFlags) levelFlags->push_back((records[i].flags & 0xFF) != 0);
  }
  return status;
}

namespace {
// After a successful engine run: the further level regions marked as check edges, and the part
// regions offset and cleaned by a negative XY offset. False when the engine returned nothing.
bool PrepareEngineSets(const trOpInfo& info, int32_t tool, ContourRegionSets& sets) {
  if (RgnSetEmpty(sets[0]) && RgnSetEmpty(sets[2]) && RgnSetEmpty(sets[1]) && RgnSetEmpty(sets[3])) return false;
  // The marks go on before the callers join these sets with the part regions, while the edges can
  // still be told apart by their set.
  RgnSetMarkNibble0(sets[3], 4);
  RgnSetMarkNibble0(sets[2], 4);
  const double offset = info.get(OC::kXYOffset);
  // A zero or positive offset leaves the part regions unchanged here.
  if (offset < -xAccuracy) OffsetAndCleanRegionSet(sets[0], offset, GetOpInfoSetting(info, tool) != 0);
  return true;
}
}  // namespace

int16_t ComputeSolidContourLevels(int16_t process, int32_t tool, ContourRegionSets& sets, int32_t engineMode,
                                  bool passFlag, std::vector<double>& levels, std::vector<bool>& levelFlags) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  // Set 1 is released and not reopened; CreateSolidContourOps opens it later when flagged levels
  // are asked for.
  RenewPathBuffers(sets, true, false, true, true, false);
  // The face sections' level flags count only with the record's level-flag option.
  const bool flagsOn = info.get(OC::kLevelFlagOption) != 0 ||
                       (ProcessInfoUsesDuz3(process) && HasSolidSelection());
  const int16_t status =
      RunContourLevelEngine(process, sets, engineMode, passFlag, false, levels, flagsOn ? &levelFlags : nullptr);
  // An empty vector is how the caller recognises that no level is flagged, so three flags that are
  // all false become an empty vector.
  if (!levelFlags.empty() && std::none_of(levelFlags.begin(), levelFlags.end(), [](bool b) { return b; }))
    levelFlags.clear();
  if (status != 0) return status;
  // The result is not used: an engine run that yields no regions still counts as status 0.
  PrepareEngineSets(info, tool, sets);
  return 0;
}

namespace {

// The first error sets the abort flag and later calls return at once, so one cause does not lead
// to a row of messages. After an abort set elsewhere nothing is reported either.
void ReportAndAbort(int16_t status) {
  if (IsOpCreationAborted()) return;
  ReportSurfaceMachiningError(status);
  SetOpCreationAborted(true);
}

// Tests the same field as OrderContourShapes, so a path is split only when it was also due for
// ordering.
bool OpAsksOnePerChain(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info.get(OC::kOpPerChain) != 0;
}

}  // namespace

// The list createdOps holds data slots, not operation numbers, which is why OpSlotsToOpList comes
// before any loop over operations. The argument entries may be null; no entry points are collected
// then.
void CreateSolidContourOps(int16_t p, int32_t engineMode, bool passFlag, std::vector<int16_t>& createdOps,
                           std::vector<trEntryHole>* entries) {
  createdOps.clear();
  if (!PrepareContourProcess(p) || !IsToolpathCoreLoaded()) return;
  ProgressScope progress(1);
  progress->push(0.75, 1);
  // The region branch pops the first progress step itself once the regions are ready. The profiler
  // branch does not, and this flag tells the end of the function to do it.
  bool stepOpen = true;
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  const int32_t tool = GetProcessTool(p);
  // Derived anew on each run, 1 for level mode 2 and 0 otherwise. It is stored at once because
  // ComputeSolidContourLevels reads the process record and not this local copy.
  info.set(OC::kLevelFlagOption, uint8_t(info.get(OC::kLevelMode) == 2 ? 1 : 0));
  SetProcessOpInfo(p, info);
  SetClearanceZ(info.get(OC::kClearanceHeight));
  SetRetractHeights(info.get(OC::kRetractHeight), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);
  ContourRegionSets sets;
  // Here m keeps the part regions on their own and pr becomes the regions to cut. Both belong to
  // this function and are closed at its end.
  CRgnContainer* m = nullptr;
  CRgnContainer* pr = nullptr;

  if (UsesProfilerContour(p)) {
    const int16_t op = NewOpFromProcess(p, CProcGeoID{});
    if (op > 0) {
      AddOpSlotToList(op, createdOps);
      RefreshOpDisplay(op);
      const int16_t status = CreateProfilerContourOp(op, p, engineMode, passFlag, info);
      if (status != 0) ReportAndAbort(status);
    }
  } else {
    std::vector<double> levels;
    std::vector<bool> levelFlags;
    OpenRgnPath(&m, 2, -1, 1, true);
    // Starting with a non-zero status sends the run to the level engine when neither special
    // engine is chosen, the Duz3 case included.
    int16_t status = -5272;
    bool regionsReady = false;
    if (!UsesDuz3Engine(info)) {
      const uint8_t bits = info.get(OC::kEngineFlags);
      // Bit 5 is needed for both special engines. With bits 5, 0 and 1 all set the solid depth
      // engine runs, as it is tested first.
      if (OC::EngineFlagBit(bits, 5) && OC::EngineFlagBit(bits, 0)) {
        progress->push(0.5, 1);
        status = SolidDepthContourRegions(info, tool, sets, levels, levelFlags);
        progress->pop();
        RecordOpCreationResult(status, 0);
        regionsReady = status == 0;
      } else if (OC::EngineFlagBit(bits, 5) && OC::EngineFlagBit(bits, 1)) {
        progress->push(0.5, 1);
        status = SectionContourRegions(info, tool, sets, levels, levelFlags);
        progress->pop();
        RecordOpCreationResult(status, 1);
        regionsReady = status == 0;
      }
    }
    if (!regionsReady && status != 0) {
      CallDuz3TestInit();
      // A special engine that failed may have left levels or flags behind; they must not mix with
      // those of the level engine.
      levels.clear();
      levelFlags.clear();
      status = ComputeSolidContourLevels(p, tool, sets, engineMode, passFlag, levels, levelFlags);
      if (status != 0) ReportAndAbort(status);
    }
    if (!levelFlags.empty()) {
      info.set(OC::kFlaggedLevels, uint8_t(1));
      SetProcessOpInfo(p, info);
    }
    if (!IsOpCreationAborted() && info.get(OC::kFlaggedLevels) != 0) {
      CRgnContainer* fresh = nullptr;
      OpenRgnPath(&fresh, 2, -1, 1, true);
      // FlaggedLevelRegions gets the set pointer by value and cannot hand back a new one, so an
      // open set has to be in the slot first.
      RgnSetReplace(&sets[1], fresh);
      FlaggedLevelRegions(p, levels, sets[1]);
    }
    pr = RgnSetCopy(sets[0]);
    // An empty set 3 means no limit. Intersecting with it would remove all the part regions.
    if (!RgnSetEmpty(sets[3])) RgnSetReplace(&pr, RgnSetIntersect(pr, sets[3]));
    RestampRegionSet(pr);
    // Copied after the limit by set 3 and before the union with set 2, so that the search for
    // entry points sees just the outlines of the part.
    RgnSetReplace(&m, RgnSetCopy(pr));
    if (!RgnSetEmpty(sets[2])) RgnSetReplace(&pr, RgnSetUnion(pr, sets[2]));
    progress->pop();
    stepOpen = false;

    // The branch below tests levelFlags again, so an aborted run with flagged levels enters
    // neither of the two.
    if (!levelFlags.empty() && !IsOpCreationAborted()) {
      CreateLevelContourOps(p, pr, m, sets, levels, levelFlags, createdOps);
      std::vector<int16_t> ops;
      OpSlotsToOpList(createdOps, ops);
      for (int16_t op : ops) {
        const int16_t s = FinishContourToolpath(op, false, sets);
        if (s != 0) ReportAndAbort(s);
      }
    } else if (levelFlags.empty()) {
      const int16_t op = NewOpFromProcess(p, CProcGeoID{});
      if (op > 0) {
        AddOpSlotToList(op, createdOps);
        RefreshOpDisplay(op);
        if (!RgnSetEmpty(sets[1])) TrimByLevelRegions(pr, sets[1], p);
        if (!RgnSetEmpty(pr)) {
          trOpInfo opInfo;
          GetOpInfo(&opInfo, op);
          opInfo.set(OC::kMode, int32_t(0));
          opInfo.set(OC::kDepthCuts, uint16_t(1));
          SetOpInfo(op, opInfo);
          WriteRegionSetToOpPath(op, pr);
        }
        if (!IsOpCreationAborted() && OpPathHasMoves(op)) {
          progress->title(CUtString(GetSurfaceProgressTitle(4)));
          const int16_t rebuilt = RebuildOpPathFromShapes(op);
          if (rebuilt != 0) ReportAndAbort(rebuilt);
          if (!IsOpCreationAborted()) {
            AssembleContourOpPath(op, nullptr, RgnSetEmpty(m) ? nullptr : m, sets[1]);
            OrderContourShapes(op);
            // Finishing works on the path while it is in one piece. Splitting comes after it, as
            // the operations split off are not passed to FinishContourToolpath here.
            const int16_t s = FinishContourToolpath(op, false, sets);
            if (s != 0) ReportAndAbort(s);
            // Without one operation per chain the shapes stay in the one operation made.
            if (!IsOpCreationAborted() && OpAsksOnePerChain(op)) SplitOpAtShapeJumps(op, p, createdOps);
          }
        }
      }
    }
  }
  if (stepOpen) progress->pop();
  CloseRgnPath(&pr);
  // The list is read again because splitting may have added operations.
  std::vector<int16_t> ops;
  OpSlotsToOpList(createdOps, ops);
  if (IsOpCreationAborted()) {
    DiscardOpPaths(ops);
  } else {
    for (int16_t op : ops) RebuildOpPath(op);
    for (int16_t op : ops) BuildOpZRegions(op);
    // The plunges are read from the finished paths, where the pre-drilling will look for them.
    if (entries)
      for (int16_t op : ops) AddContourEntryPoints(op, m, GetMTlRad(tool), *entries);
  }
  CloseRgnPath(&m);
}

namespace {

// A place where a toolpath's tool comes down to cut: the start of the first feed move after a
// rapid (or an entry marker after one), and the lowest Z the feed moves reach before the next.
struct ToolPlunge {
  TPt3d at;
  double level = 0;
};

// The plunges as MoveOpEntriesToHoles walks the path, so that an entry made here is the point it
// finds for that plunge.
std::vector<ToolPlunge> ToolpathPlunges(int16_t op) {
  std::vector<ToolPlunge> out;
  const int16_t slot = GetOpDataIndex(op);
  if (op < 1 || slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return out;
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 0, 0)) return out;
  // Starting with pending set makes a path that opens with a feed move count as a plunge too.
  bool pending = true, inZone = false;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    const int32_t t = f.type;
    if (t == kFeatLine || t == kFeatCircle || t == kFeatSpline) {
      const double low = std::min(f.start().z, f.end().z);
      // After a rapid, a feed from Z 5 to -3 and one from -3 to -6 give a single plunge that
      // starts at Z 5 and has level -6.
      if (pending) out.push_back({f.start(), low});
      else if (!out.empty()) out.back().level = std::min(out.back().level, low);
      pending = false;
      inZone = true;
    } else if (t == kFeatRapid) {
      pending = true;
      inZone = true;
    } else if (t == kFeatCTool) {
      // An entry marker counts only if a feed or rapid came since the last EndEntryCT, so a marker
      // directly after the end of an entry starts no new plunge.
      if (f.u.ctool.code == StartEntryCT && inZone) pending = true;
      if (f.u.ctool.code == EndEntryCT) inZone = false;
    }
  }
  path.close();
  return out;
}

// The part region of material nearest in Z to level, or null.
CPathRgn* RegionNearLevel(CRgnContainer* material, double level) {
  if (!material) return nullptr;
  CPathRgn* best = nullptr;
  // The comparison is strict, so on a tie the earlier region stays: for level -3 between regions
  // at -2 and -4, the first one in the set is returned.
  for (const auto& r : material->regions)
    if (r && r->shape_count() > 0 && (!best || std::fabs(r->z() - level) < std::fabs(best->z() - level)))
      best = r.get();
  return best;
}

// Whether the tool coming down at point cuts a closed loop of region enclosed by an outline of the
// part: the loop nearest to point is closed, and point lies inside a closed outer loop.
bool PlungesIntoMaterial(CPathRgn& region, const TPt3d& point) {
  const double tol = 10 * xAccuracy;
  int32_t nearest = -1;
  double distance = 0;
  bool enclosed = false;
  for (int32_t k = 0; k < region.shape_count(); ++k) {
    const CPathShape& shape = region.shapes()[size_t(k)];
    CPathShapeReader reader(region, k);
    const double d = DistanceToLoop(point, reader);
    if (nearest < 0 || d < distance) {
      nearest = k;
      distance = d;
    }
    if (shape.closed && shape.outer && !enclosed) {
      CPathShapeReader outline(region, k);
      CSegReader seg(outline, tol, 1);
      bool onLoop = false;
      // A point on the outline itself does not count as enclosed.
      enclosed = !PointOutsideLoop(point, seg, onLoop) && !onLoop;
    }
  }
  // Both conditions are needed: a point outside the part can be nearest to a closed outline, and a
  // point inside it can be nearest to an open shape.
  return nearest >= 0 && region.shapes()[size_t(nearest)].closed && enclosed;
}

}  // namespace

int32_t AddContourEntryPoints(int16_t op, CRgnContainer* material, double toolRadius,
                              std::vector<trEntryHole>& entries) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !material) return 0;
  // Marks where this operation's holes begin. Holes already in the list are kept but are not
  // considered in the search for a hole above.
  const size_t first = entries.size();
  for (const ToolPlunge& plunge : ToolpathPlunges(op)) {
    CPathRgn* region = RegionNearLevel(material, plunge.level);
    if (!region || !PlungesIntoMaterial(*region, plunge.at)) continue;
    // A deeper level of a region already entered comes down in the hole drilled from its top.
    auto above = [&](const trEntryHole& e) {
      // With a tool radius of 5 and a hole at X 0, Y 0 and level -2, a plunge at X 3, Y 0 and
      // level -6 gets no hole of its own.
      return e.start.z > plunge.level + 10 * xAccuracy &&
             std::hypot(e.start.x - plunge.at.x, e.start.y - plunge.at.y) < toolRadius;
    };
    const bool below = std::any_of(entries.begin() + std::ptrdiff_t(first), entries.end(), above);
    if (below) continue;
    trEntryHole e;
    // The record is initialised first so that this cannot overwrite the values set below.
    InitContourSliceContext(e);
    e.done = 1;
    e.op_slot = uint16_t(slot);
    e.start = {plunge.at.x, plunge.at.y, plunge.level};
    e.top = plunge.level;
    // The position in the whole list, taken before the append: with three entries present the new
    // one gets 3.
    e.index = int32_t(entries.size());
    entries.push_back(std::move(e));
  }
  return int32_t(entries.size() - first);
}

int16_t ComputeContourSlicesForOp(int16_t op, int16_t process, ContourRegionSets& sets, CRgnContainer*& out,
                                  int32_t engineMode, bool passFlag, std::vector<double>& levels,
                                  NC_LoopGroups* groups) {
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t tool = GetOpTool(op);
  // Set 1 is opened only when the process uses the current selection; otherwise the trimming below
  // finds it empty and is skipped.
  RenewPathBuffers(sets, true, UsesCurrentSelection(process), true, true, false);
  const int16_t status = RunContourLevelEngine(process, sets, engineMode, passFlag, false, levels, nullptr, groups);
  if (status != 0) return status;
  // With nothing found the call succeeds, and out and the operation's path stay as they were.
  if (!PrepareEngineSets(info, tool, sets)) return 0;
  CRgnContainer* p = RgnSetCopy(sets[0]);
  if (!RgnSetEmpty(sets[3])) RgnSetReplace(&p, RgnSetIntersect(p, sets[3]));
  RestampRegionSet(p);
  // Any set that out held is closed here, so it must be null or a valid set on entry. The copy is
  // taken before trimming and before the union with set 2.
  RgnSetReplace(&out, RgnSetCopy(p));
  if (CheckUserAbort(0)) {
    // Only the working copy is released on an abort; out already holds its own regions and stays
    // with the caller.
    CloseRgnPath(&p);
    return -5256;
  }
  if (!RgnSetEmpty(sets[1])) TrimByLevelRegions(p, sets[1], process);
  if (CheckUserAbort(0)) {
    CloseRgnPath(&p);
    return -5256;
  }
  if (!RgnSetEmpty(sets[2])) RgnSetReplace(&p, RgnSetUnion(p, sets[2]));
  // If trimming leaves no shapes, neither the operation's record nor its path is written, and the
  // status is still 0.
  if (!RgnSetEmpty(p)) {
    info.set(OC::kMode, int32_t(0));
    info.set(OC::kDepthCuts, uint16_t(1));
    SetOpInfo(op, info);
    WriteRegionSetToOpPath(op, p);
  }
  CloseRgnPath(&p);
  return 0;
}
