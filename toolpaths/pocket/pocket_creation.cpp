/*
 * Turns the current list of pocketing processes into operations. With no geometry items the solids
 * maker takes over; otherwise the list is split into processes that run once per feature group and
 * plain ones that run once, groups first. Each run walks its processes in list order and collects
 * operation slots, drill pairs and pass records; the drill pairs are then applied to the entry
 * points in those records. Contours take a route of their own through Z bands and XY passes, which
 * rewrite the process record while they run and put it back afterwards. The pre-drill settings,
 * pocket status and solid flag are shared state outside these functions, so they are reset at
 * fixed points.
 */
#include "toolpaths/pocket/pocket_creation.h"

#include "document/opcreate/feature_groups.h"
#include "geometry/select_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/op_paths.h"
#include "platform/util.h"
#include "services/custom_op_registries.h"
#include "services/progress.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/facemill/face_mill.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/holes/thread_mill.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_contours.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_record_entries.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/solidops/solid_process_ops.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

// The drilling fields of a mill drill record that make a second operation.
constexpr OpInfoField<uint8_t> kSecondOpA{3279};
constexpr OpInfoField<uint8_t> kSecondOpB{3280};
constexpr OpInfoField<double> kHoleStep{3281};

void AddNewOp(int16_t op, std::vector<int16_t>& slots) {
  AddOpSlotToList(op, slots);
  if (op > 0) RefreshOpDisplay(op);
}

// The record flag and the selection are tested before the body list is fetched, so a process
// without the flag costs no list query.
bool ProcessUsesSolids(int16_t p) {
  if (ProcessOpInfo(p).get(OpInfoPocket::kMultiZSolids) == 0 || !HasSolidSelection()) return false;
  std::vector<int32_t> bodies;
  GetProcessSolidList(p, bodies);
  return !bodies.empty();
}

// Searches from the back, so the last pocket process decides. A list without one gives 2, the same
// value as an open choice, which lets the caller fall through to the next list.
int32_t LastPocketSetting(const std::vector<int16_t>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (IsPocketProcess(*it)) return GetProcessInfoSetting(*it);
  return 2;
}

// Drills the entry holes of the run's records: the records that have entry points, ordered by
// nearest start point from the first, are appended to the run's records and the hole pairs drill
// at them.
void MakeEntryHoles(const std::vector<std::pair<int16_t, int16_t>>& holes, trPassList& made, trPassList& run) {
  // Without a drilling process nothing is appended to run, so the later move of entries to holes
  // has no records from this call.
  if (holes.empty()) return;
  trPassList entries;
  for (const trEntryHole& r : made)
    if (r.done && r.op_slot != 0xFFFF) entries.push_back(r);
  if (!entries.empty()) {
    PassRecordEntries view(entries);
    OrderEntries(0, view, 2, true);
  }
  // run gathers the entries of every group, while the drills of this call may see just their own.
  // With 5 records already in run and 3 new ones, first is 5 and tail holds records 5 to 7.
  const size_t first = run.size();
  run.insert(run.end(), entries.begin(), entries.end());
  std::vector<PreDrillOpPair> pairs;
  for (const auto& [a, b] : holes) pairs.push_back({a, b});
  trPassList tail(run.begin() + std::ptrdiff_t(first), run.end());
  PassRecordEntries view(tail);
  BuildPreDrillOps(pairs, &view);
}

// The items of a holder at or above a band's bottom: the shapes that reach down into the band.
class BandItems : public CProcGeo {
 public:
  // items_ maps an index in the band to the index in the holder, and every accessor goes through
  // it. An item without a start point counts as lying at 0. With a bottom of -10 and items
  // starting at 0, -20 and -10, items_ becomes {0, 2}; the tolerance keeps the shape that lies
  // exactly on the bottom.
  BandItems(const std::shared_ptr<CProcGeo>& holder, double bottom) : holder_(holder) {
    for (int32_t i = 0; i < holder->GetCount(); ++i) {
      TPt3d p;
      const double z = holder->GetStartPt(i, p) ? p.z : 0;
      if (z >= bottom - xAccuracy) items_.push_back(i);
    }
  }
  int32_t GetCount() const override { return int32_t(items_.size()); }
  CPath& GetPath(int32_t i, CPath& out) override { return holder_->GetPath(items_[size_t(i)], out); }
  CProcGeoID& GetID(CProcGeoID& id, int32_t i) override { return holder_->GetID(id, items_[size_t(i)]); }
  int32_t GetSide(int32_t i) override { return holder_->GetSide(items_[size_t(i)]); }
  bool GetStartPt(int32_t i, TPt3d& p) override { return holder_->GetStartPt(items_[size_t(i)], p); }

 private:
  // Shared ownership keeps the full geometry alive as long as the band's view of it is in use.
  std::shared_ptr<CProcGeo> holder_;
  std::vector<int32_t> items_;
};

// The level shapes of a contour: the geometry's nested regions with each loop's direction marked,
// so that each level loads every island the other way round from its outer loop.
void CollectLevelShapes(CProcGeo& geometry, trPockShapes& shapes) {
  shapes.clear();
  if (shapes.open_path()) CollectProcGeoRegions(geometry, shapes);
}

// Three routes: selected solids without the multi-Z flag go to the solid contour maker, shapes at
// several heights go band by band, and the rest runs as one set of XY passes. worked is left
// untouched on the first route, so the caller's surface recompute does not follow it.
void RunContour(int16_t f, int32_t setting, std::vector<int16_t>& slots, bool& worked) {
  const trOpInfo info = ProcessOpInfo(f);
  const bool solid_selection = HasSolidSelection();
  if (solid_selection && info.get(OpInfoPocket::kMultiZSolids) == 0) {
    GenerateSolidContour(f, 1, slots);
  } else {
    std::shared_ptr<CProcGeo> geometry, secondary;
    BuildProcessGeometry(f, geometry, secondary);
    trPockShapes shapes;
    CollectLevelShapes(*geometry, shapes);
    // Status and error are cleared before the levels run, so that the report at the end does not
    // pick up an earlier process's error.
    SetPocketStatus(0);
    SetPocketError(0, false);
    std::vector<double> heights;
    const bool solid = ProcessUsesSolids(f);
    // Bands need all three: no solid selection, at least two distinct heights and more than one
    // cut. A single cut takes all shapes together even when their heights differ.
    if (!solid_selection && CollectShapeLevels(*geometry, heights) &&
        info.get(OpInfoPocket::kNumCuts) > 1) {
      CreateContourOpsByZBand(f, heights, geometry, setting, solid, worked, slots);
    } else {
      RunContourXYPasses(f, info, geometry, shapes, setting, solid, slots);
      worked = true;
    }
    shapes.clear();
  }
  // The caller passes a list that is fresh for this process, so empty means that this contour made
  // nothing, whatever earlier processes made.
  if (slots.empty()) SetPocketStatus(-2);
  else ReportPocketError(GetPocketError());
}

}  // namespace

bool IsPocketProcess(int16_t process) {
  if (GetProcessStatus(process) != 2) return false;
  const trOpInfo info = ProcessOpInfo(process);
  return info.machineType() == 0 && info.kind() == 2;
}

// Example: outer shapes starting at 0 and -10 with an island at 5 give a top of 0; the island is
// lowered to 0, and the result is {-10, 0}, which is enough for bands. With no items heights is
// left empty.
bool CollectShapeLevels(CProcGeo& geometry, std::vector<double>& heights) {
  heights.clear();
  const int32_t n = geometry.GetCount();
  if (n == 0) return false;
  // The top of the outer shapes: no height lies above it, not even an island's.
  const double top = TopOfOuterRegions(geometry, ProcGeoRegionParities(geometry));
  for (int32_t i = 0; i < n; ++i) {
    TPt3d p;
    AddDistinctHeight(std::min(top, geometry.GetStartPt(i, p) ? p.z : 0), heights);
  }
  std::sort(heights.begin(), heights.end());
  return heights.size() >= 2;
}

// The level maker is given the process number, so each pass's allowance is written into the
// process record before the call. With 2 extra passes, an allowance of 0.1 and a spacing of 0.5,
// the passes leave 1.1, 0.6 and 0.1. A negative count is raised to 0, which still gives the one
// final pass.
void RunContourXYPasses(int16_t process, const trOpInfo& saved, const std::shared_ptr<CProcGeo>& geometry,
                        trPockShapes& shapes, int32_t setting, bool solid, std::vector<int16_t>& slots) {
  const int32_t n = std::max<int32_t>(0, saved.get(OpInfoPocket::kExtraPasses));
  const double allowance = saved.get(OpInfoPocket::kFirstWallStock);
  const double spacing = saved.get(OpInfoPocket::kExtraPassSpacing);
  for (int32_t i = 0; i <= n; ++i) {
    trOpInfo pass = saved;
    pass.set(OpInfoPocket::kFirstWallStock, allowance + (n - i) * spacing);
    if (i != n) pass.set(OpInfoPocket::kSpringPasses, int16_t(0));
    SetProcessOpInfo(process, pass);
    GenerateLevelContourOps(process, geometry, shapes, setting, solid, slots);
    // Leaves the loop rather than the function, so the saved record is written back after an abort
    // too.
    if (IsOpCreationAborted()) break;
  }
  SetProcessOpInfo(process, saved);
}

void CreateContourOpsByZBand(int16_t process, const std::vector<double>& heights,
                             const std::shared_ptr<CProcGeo>& geometry, int32_t setting, bool solid, bool& worked,
                             std::vector<int16_t>& slots) {
  const trOpInfo saved = ProcessOpInfo(process);
  trOpInfo band = saved;
  const double bottom = saved.get(OpInfoMill::kBottomZ);
  for (;;) {
    const bool further = NextZBand(band, heights);
    // The band has its own depth, so the number of cuts is worked out again for it, provided the
    // hook is installed.
    if (GetInfoSetterHooks().calcNumCuts) GetInfoSetterHooks().calcNumCuts(band);
    auto items = std::make_shared<BandItems>(geometry, band.get(OpInfoMill::kBottomZ));
    if (items->GetCount() == 0) break;
    trPockShapes shapes;
    CollectLevelShapes(*items, shapes);
    RunContourXYPasses(process, band, items, shapes, setting, solid, slots);
    shapes.clear();
    worked = true;
    if (!further || IsOpCreationAborted()) break;
    // The next band starts where this one ended, and its bottom goes back to the full depth before
    // the next height is looked for. After a band from 0 to -10 in a process reaching -25, the
    // search starts again from -10 to -25.
    band.set(OpInfoMill::kTopZ, band.get(OpInfoMill::kBottomZ));
    band.set(OpInfoMill::kBottomZ, bottom);
  }
  // The XY passes put back the record they were given, which is the band's, so the process's own
  // depths have to be restored here.
  SetProcessOpInfo(process, saved);
}

void CreatePocketOpsForProcess(const std::vector<int16_t>& processes,
                               std::vector<std::pair<int16_t, int16_t>>& holes, trPassList& records,
                               std::vector<int16_t>& slots, int32_t setting, CUtProgress& progress,
                               FeatureGroupContext* group, int32_t index) {
  bool pocket_made = false;
  for (const int16_t f : processes) {
    OpCallEventCallbacks(8, f, 0, nullptr);
    OpCustomTypeEvent("", 8, f, 0, nullptr);
    if (group) group->ApplyGroupToProcess(index, f);
    RefreshProcessStockLevels(f, 0);

    const std::string name = GetProcessCustomName(f);
    int32_t extra = 0;
    // The handler gets the address of extra as an integer and can write a number there. Mode 1
    // makes one operation plus that many more, so 2 gives three; any other nonzero mode skips the
    // process without making one here.
    const int32_t mode = AskCustomProcess(f, name, int64_t(reinterpret_cast<intptr_t>(&extra)));
    if (mode != 0) {
      if (mode == 1) {
        AddNewOp(NewOpFromProcess(f, CProcGeoID{}), slots);
        for (int32_t k = 0; k < extra; ++k) AddNewOp(NewOpFromProcess(f, CProcGeoID{}), slots);
        CustomOpEventCallbacks::Invoke(name.c_str(), 37, f, 0, nullptr);
      }
      continue;
    }

    // Pushed after the custom branch, whose continue would otherwise skip the matching pop. The
    // breaks below leave the switch only, so they still reach it.
    progress.push(0.9);
    SetCurrentProcessSolidFlag(ProcessUsesSolids(f) ? 1 : 0);
    const trOpInfo info = ProcessOpInfo(f);
    std::vector<int16_t> own;
    bool worked = false;
    switch (GetMProcessType(f)) {
      case 0: {
        const int16_t first = CreateDrillOp(f, nullptr, nullptr, nullptr);
        if (first > 0) AddNewOp(first, own);
        // A drill with one operation is recorded as a pair naming it twice.
        int16_t second = first;
        if (info.get(kSecondOpA) && info.get(kSecondOpB)) {
          second = CreateDrillOp(f, nullptr, nullptr, nullptr);
          if (second <= 0) break;
          AddNewOp(second, own);
        }
        holes.push_back({first, second});
        // Drills listed ahead of the first pocket that made operations set the pre-drill values,
        // the last of them winning; later drills leave them alone.
        if (!pocket_made) {
          SetPreDrillOverlap(info.get(kHoleStep));
          SetPreDrillRadius(GetMTlRad(GetProcessTool(f)));
        }
        break;
      }
      case 1: RunContour(f, setting, own, worked); break;
      case 2: {
        const int32_t style = info.get(OpInfoCut::kPocketType);
        if (style == 1 || style == 3) GeneratePocketToolpath(records, f, own);
        else if (style == 2) CreateFaceMillOp(f, own);
        if (!own.empty()) pocket_made = true;
        break;
      }
      case 3: AddOpSlotToList(CreateThreadMillOp(f), own); break;
      default: break;
    }
    slots.insert(slots.end(), own.begin(), own.end());
    progress.pop();

    if (HasSolidSelection() && worked && !slots.empty()) {
      std::vector<int16_t> ops;
      OpSlotsToOpList({slots.back()}, ops);
      const int16_t op = ops.empty() ? 0 : ops.front();
      if (op > 0 && GetOpStatus(op) != 0) {
        trOpInfo record = info;
        // When the toolpath core is not loaded the code stays 0, and the path is rebuilt without a
        // recompute.
        const int32_t code = IsToolpathCoreLoaded() ? SurfaceRecomputeOp(record, op, GetProcessTool(f)) : 0;
        if (IsOpCreationAborted() || code != 0) {
          ReportSurfaceMachiningError(code);
          KillOp(op);
          slots.clear();
        } else {
          RebuildOpPath(op);
        }
      }
    }
    if (IsOpCreationAborted()) break;
  }
}

namespace Pocketing {

int32_t CreatePocketOps(std::vector<int16_t>& ops) {
  ops.clear();
  if (CountCurrentProcGeoItems() == 0) {
    CreateSolidProcessOps(ops);
    SetCurrentProcessSolidFlag(0);
    return GetPocketStatus();
  }
  std::vector<int16_t> group, plain;
  SplitSelectedProcesses(group, plain, false);
  if (group.empty() && plain.empty()) {
    SetCurrentProcessSolidFlag(0);
    return 0;
  }
  ProgressScope progress(CUtString(""), 1);
  progress->push(0.9);
  SetPreDrillOverlap(0);
  SetPreDrillRadius(0);
  SetPreDrillEnabled(true);

  // The direction setting: the last pocket process of the group list, unless it leaves the
  // choice open (2); then the plain list's.
  int32_t setting = group.empty() ? 2 : LastPocketSetting(group);
  trPassList run;
  if (!group.empty()) {
    // The groups replace the current selection one after another, so it is copied first and put
    // back once the group context has gone out of scope; the plain processes then work on the
    // user's own selection.
    const CSelectList saved(GetGeoSelectList());
    {
      FeatureGroupContext groups(group, GetGeoSelectList(), false);
      for (int32_t i = 0, n = groups.GroupCount(); i < n; ++i) {
        GroupSelection gs;
        if (groups.FillGroupSelection(i, gs) != 0) continue;
        groups.MakeGroupSelectionCurrent(gs);
        // Fresh lists for each group keep its drills paired with the entries of its own pockets.
        std::vector<std::pair<int16_t, int16_t>> holes;
        trPassList made;
        std::vector<int16_t> slots, made_ops;
        CreatePocketOpsForProcess(group, holes, made, slots, setting, *progress, &groups, i);
        OpSlotsToOpList(slots, made_ops);
        MakeEntryHoles(holes, made, run);
        ops.insert(ops.end(), made_ops.begin(), made_ops.end());
      }
    }
    RestoreGeoSelection(saved);
  }
  // A direction found in the group list also holds for the plain run; the plain list is asked only
  // if that one was open or absent.
  if (setting == 2) setting = LastPocketSetting(plain);
  if (!plain.empty()) {
    std::vector<std::pair<int16_t, int16_t>> holes;
    trPassList made;
    std::vector<int16_t> slots, made_ops;
    CreatePocketOpsForProcess(plain, holes, made, slots, setting, *progress, nullptr, -1);
    OpSlotsToOpList(slots, made_ops);
    MakeEntryHoles(holes, made, run);
    ops.insert(ops.end(), made_ops.begin(), made_ops.end());
  }
  progress->pop();

  bool valid = false;
  for (int16_t op : ops) valid = valid || (op > 0 && GetOpStatus(op) != 0);
  if (valid) {
    for (int16_t op : ops) {
      if (op <= 0 || GetOpStatus(op) == 0) continue;
      trOpInfo o;
      GetOpInfo(&o, op);  // normalised on the way out
      SetOpInfo(op, o);
    }
    // Waits until both runs have finished, because run then holds the entries of all groups and of
    // the plain list.
    if (!run.empty()) {
      PassRecordEntries view(run);
      MoveEntriesToHoles(view);
    }
  }
  SetCurrentProcessSolidFlag(0);
  // The nodes are released last, since the step above still works on these records.
  for (trEntryHole& r : run) FreeLoopTreeNode(r);
  return GetPocketStatus();
}

}  // namespace Pocketing

namespace {
// Adapts the driver to the creator's signature; the status dropped here can still be read through
// GetPocketStatus.
void RunPocketCreation(std::vector<int16_t>& ops) { Pocketing::CreatePocketOps(ops); }
}  // namespace

void InstallPocketOpCreator() { SetOpCreator(2, RunPocketCreation); }
