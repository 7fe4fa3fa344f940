/*
 * Turns the selected processes into operations. CreateSolidProcessOps splits them into a group
 * list and a plain list, runs CreateOpsForProcessList over the first once per usable geometry
 * group and over the second once with the saved selection restored, and has FinishList turn the
 * collected slots into operation keys and build the drilling at the entry points. Entry points
 * travel from the contour and pocket runs through a list of their own per pass into run, which is
 * moved to the holes after the passes. Surfacing processes go through CreateSurfaceOp, whose
 * builders sit in one shared, replaceable set.
 */
#include "toolpaths/solidops/solid_process_ops.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/feature_groups.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/op_tile_list_state.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "platform/util.h"
#include "services/log.h"
#include "services/progress.h"
#include "services/usage_stats.h"
#include "solids/selection/solid_list.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/facemill/face_mill.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/pocket/pass_record_entries.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/solidsupport/surface_kind0.h"
#include "toolpaths/solidsupport/surface_kind1.h"
#include "toolpaths/solidsupport/surface_kind2.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

constexpr int32_t kCreateEvent = 8;
constexpr int32_t kOpMadeEvent = 37;

// The fields of the surfacing record that the checks and the method choice read.
constexpr OpInfoField<double> kDepthLow{402};
constexpr OpInfoField<double> kDepthHigh{410};
constexpr OpInfoField<int32_t> kSurfaceMethod{425};
constexpr OpInfoField<double> kStepOver{465};
constexpr OpInfoField<double> kDepthStep{3244};
constexpr OpInfoField<int32_t> kMethod2Choice{3344};
constexpr OpInfoField<double> kMethod2Value{3352};
// Drill records: the two entry-point flags and the overlap of the holes, in percent.
constexpr OpInfoField<uint8_t> kEntryFlagA{3279};
constexpr OpInfoField<uint8_t> kEntryFlagB{3280};
constexpr OpInfoField<double> kEntryOverlap{3281};
// Pocket records: 1 and 3 pocket, 2 face mill.
constexpr OpInfoField<int32_t> kPocketStyle{3213};

// The one nonzero builder answer that keeps its operation; the codes below it come from
// CheckSurfaceProcess.
constexpr int16_t kNoToolpath = -5265;
constexpr int16_t kToolTooSmall = -5270;
constexpr int16_t kMethod2Allowance = -5273;
constexpr int16_t kDepthRangeUpsideDown = -5274;
constexpr int16_t kNoDepthStep = -5275;
// Serves both as the margin by which the upper depth must exceed the lower and as the smallest
// depth step accepted.
constexpr double kGeoTolerance = 5e-5;

int16_t BlendFaceDefault(int16_t op) { return MakeBlendFaceToolpath(op); }

SurfaceOpBuilders ProgramBuilders() {
  SurfaceOpBuilders b;
  b.method0 = RunSurfaceKind0;
  b.method1 = RunSurfaceKind1;
  b.method2 = RunSurfaceKind2;
  b.blendFace = BlendFaceDefault;
  return b;
}

// The set is filled with the program's builders on first use and handed out by reference, so a
// change made through it holds for later surfacing operations.
SurfaceOpBuilders& Builders() {
  static SurfaceOpBuilders builders = ProgramBuilders();
  return builders;
}

// Failed creations, 0 or negative, are dropped here, so callers may pass a result on untested.
void AddNewOp(int16_t op, std::vector<int16_t>& slots) {
  if (op <= 0) return;
  AddOpSlotToList(op, slots);
  RefreshOpDisplay(op);
}

// The plug-in answer to event 8 for a process of a custom type: 1 the run makes its one
// operation, 2 the plug-in made them; either is counted in the usage rows. 0 otherwise.
int32_t AskPlugInType(int16_t b, const std::string& type) {
  // A process without a custom type gets 0 and is made by the program's own creation.
  if (type.empty()) return 0;
  int32_t answer = 0;
  if (!OpCustomTypeEvent(type.c_str(), kCreateEvent, b, 0, &answer)) return 0;
  if (answer != 1 && answer != 2) return 0;
  RecordData(2, "CreateOps", type.c_str());
  return answer;
}

void SetProcessProgressText(CUtProgress* progress, int16_t b) {
  if (!progress) return;
  Str255 text{};
  GetIndString(text, 911, 35);
  // The resource text is a Pascal string: element 0 is its length and the characters start at
  // element 1.
  std::string line(reinterpret_cast<const char*>(text + 1), text[0]);
  line += std::to_string(b);
  (*progress)(line.c_str());
}

// One list or group done: its operations appended to out, its drill operations built at the
// thinned and ordered entry points (copies of which join the run's), and the plug-ins told.
void FinishList(std::vector<int16_t>& slots, std::vector<std::pair<int16_t, int16_t>>& drillPairs,
                trPassList& entries, trPassList& run, int32_t createdFlag, std::vector<int16_t>& out) {
  std::vector<int16_t> made;
  OpSlotsToOpList(slots, made);
  out.insert(out.end(), made.begin(), made.end());
  if (!drillPairs.empty()) {
    // Remembers where this list's entries begin in run, which may already hold those of earlier
    // groups.
    const size_t first = run.size();
    if (!entries.empty()) {
      PassRecordEntries view(entries);
      ThinEntries(view);
      OrderEntries(0, view, 0, true);
      for (const trEntryHole& r : entries)
        if (r.done) run.push_back(r);
    }
    // The drill pairs were recorded as slots; the pre-drilling wants operation keys.
    std::vector<PreDrillOpPair> pairs;
    // If a pair yields a single key, that key stands for both halves; if it yields none, the pair
    // is dropped.
    for (const auto& [a, c] : drillPairs) {
      std::vector<int16_t> ops;
      OpSlotsToOpList({a, c}, ops);
      if (ops.size() == 2) pairs.push_back({ops[0], ops[1]});
      else if (ops.size() == 1) pairs.push_back({ops[0], ops[0]});
    }
    // The drills get just the entries this list added. With 5 records in run before and 3 done
    // ones appended, tail holds records 5 to 7.
    trPassList tail(run.begin() + std::ptrdiff_t(first), run.end());
    PassRecordEntries view(tail);
    BuildPreDrillOps(pairs, &view);
  }
  // The plain list's announcement of an outermost creation run draws the process list again
  // first: its processes' tiles show what they made.
  if (createdFlag == 0 && GetOpListInsertionMark().depth == 1)
    if (const OpServiceHooks& hooks = GetOpServiceHooks(); hooks.refreshProcessTile) hooks.refreshProcessTile(0);
  // The announcement comes last, after the drill operations have been built.
  for (const int16_t op : made) AnnounceNewOp(op);
}

}  // namespace

SurfaceOpBuilders SetSurfaceOpBuilders(const SurfaceOpBuilders& builders) {
  // This is a copy, taken before the shared set changes, so passing it back later puts the earlier
  // builders in place again.
  const SurfaceOpBuilders previous = Builders();
  const SurfaceOpBuilders program = ProgramBuilders();
  SurfaceOpBuilders& b = Builders();
  b.method0 = builders.method0 ? builders.method0 : program.method0;
  b.method1 = builders.method1 ? builders.method1 : program.method1;
  b.method2 = builders.method2 ? builders.method2 : program.method2;
  b.blendFace = builders.blendFace ? builders.blendFace : program.blendFace;
  return previous;
}

// Process and tool numbers are tested before anything is looked up by them. CheckSurfaceProcess
// reports any false from here, also one for a missing tool or another machine, as kToolTooSmall.
bool ToolFitsTolerance(int16_t b) {
  if (b < 0 || GetProcessMachineType(b) != 0) return false;
  const int32_t tool = GetProcessTool(b);
  if (tool < 0 || GetToolType(tool) != 0) return false;
  return GetMTlRad(tool) >= GetOpInfoTolerance(ProcessOpInfo(b)) + xAccuracy;
}

// The order of the checks decides which error is reported. A raised step-over is stored before the
// depth checks, so it stays in the process even when one of those then fails.
bool CheckSurfaceProcess(int16_t b) {
  trOpInfo info = ProcessOpInfo(b);
  const double cr = GetMTlCornerRad(GetProcessTool(b));
  const double tol = GetOpInfoTolerance(info);
  auto fail = [](int16_t code) {
    ReportSurfaceMachiningError(code);
    return false;
  };
  if (info.get(kSurfaceMethod) == 2) {
    // Tolerance and corner radius together must fit in the value: 0.01 and 0.5 against 0.5 fail,
    // against 0.51 or more they may pass.
    if (info.get(kMethod2Choice) == 1 && tol + cr > info.get(kMethod2Value)) return fail(kMethod2Allowance);
  } else if (tol > info.get(kStepOver)) {
    // With a tolerance of 0.02, a step-over of 0.01 becomes 0.02. Method 2 does not come this way.
    info.set(kStepOver, tol);
    SetProcessOpInfo(b, info);
  }
  // Equal depths fail too: 1 plus the margin of 0.00005 is greater than 1.
  if (info.get(kDepthLow) + kGeoTolerance > info.get(kDepthHigh)) return fail(kDepthRangeUpsideDown);
  if (info.get(kSurfaceMethod) == 0 && info.get(kDepthStep) < kGeoTolerance) return fail(kNoDepthStep);
  if (!ToolFitsTolerance(b)) return fail(kToolTooSmall);
  return true;
}

int16_t CreateSurfaceOp(int16_t b) {
  if (!IsToolpathCoreLoaded()) return 0;
  if (!CheckSurfaceProcess(b)) return 0;
  // Read after the check, because the check may have stored a larger step-over that the builder
  // has to see.
  const trOpInfo info = ProcessOpInfo(b);
  const SurfaceOpBuilders& builders = Builders();
  int16_t op = 0;
  int16_t code = 0;
  switch (const int32_t method = info.get(kSurfaceMethod)) {
    case 0: code = builders.method0(info, b, op); break;
    case 1: code = builders.method1(info, b, op); break;
    case 2: code = builders.method2(info, b, op); break;
    case 3:
      // The builders of methods 0 to 2 make the operation themselves and return it in op. This one
      // works on an existing operation, so it is created and given the process's record first.
      op = NewOpFromProcess(b, CProcGeoID{});
      if (op <= 0) return 0;
      RefreshOpDisplay(op);
      SetOpInfo(op, info);
      code = builders.blendFace(op);
      break;
    default:
      // A damaged record: nothing to make, but the log keeps which process it was.
      KvLogInfo("surfacing process %d has method %d, which no builder makes; no operation", int(b), int(method));
      return 0;
  }
  if (op <= 0) return 0;
  // Must be tested before the general failure below, since this code is nonzero as well and the
  // operation would be removed.
  if (code == kNoToolpath) {
    const int16_t slot = GetOpDataIndex(op);
    if (slot >= 0) DeleteStoredPath(int16_t(kOpPathToolpath), slot);
    SetOpStatus(op, 1);
    return op;
  }
  if (code != 0) {
    // The error is reported first, then the half-made operation is removed, so the caller gets 0
    // and no number to store.
    ReportSurfaceMachiningError(code);
    KillOp(op);
    // The operation dialog would otherwise go on showing a number that no longer exists.
    SetDialogOp(0);
    return 0;
  }
  RebuildOpPath(op);
  // The builders cut to the faces as they are; the bottom allowance lifts the finished path.
  ApplyZStock(op);
  return op;
}

void CreateOpsForProcessList(const std::vector<int16_t>& processes,
                             std::vector<std::pair<int16_t, int16_t>>& drillPairs, trPassList& entries,
                             std::vector<int16_t>& slots, FeatureGroupContext* groups, int32_t group,
                             CUtProgress* progress) {
  // These three flags carry from one process to the next, so the order of the list affects how
  // contours are made.
  bool pocketRan = false;
  bool pocketTakesSelection = false;
  bool firstContourToCome = true;
  for (size_t k = 0; k < processes.size(); ++k) {
    const int16_t b = processes[k];
    OpCallEventCallbacks(kCreateEvent, b, 0, nullptr);
    OpCustomTypeEvent("", kCreateEvent, b, 0, nullptr);
    // The fraction grows as fewer processes remain: for four processes it is 1/4, 1/3, 1/2 and 1,
    // which gives equal parts when each is taken from what is left.
    if (progress) progress->push(1.0 / double(processes.size() - k));
    SetProcessProgressText(progress, b);
    // The group's data and the stock levels go into the process before its record is read below,
    // so the creation works from the updated record.
    if (groups) groups->ApplyGroupToProcess(group, b);
    RefreshProcessStockLevels(b, 0);

    const std::string type = ProcessOpInfo(b).customName();
    if (const int32_t answer = AskPlugInType(b, type)) {
      // On answer 2 the plug-in has made the operations itself, and nothing is added to slots
      // here.
      if (answer == 1) {
        const int16_t op = NewOpFromProcess(b, CProcGeoID{});
        if (op > 0) {
          AddNewOp(op, slots);
          OpCustomTypeEvent(type.c_str(), kOpMadeEvent, b, 0, nullptr);
        }
      }
      // The continue skips the pop at the end of the loop, so the push is balanced here.
      if (progress) progress->pop();
      continue;  // no stop poll after a plug-in's process
    }

    const trOpInfo info = ProcessOpInfo(b);
    const int32_t tool = GetProcessTool(b);
    // Gathers the slots of this process alone. The breaks inside the cases leave only the switch,
    // so whatever was made before a failure is still appended to slots below.
    std::vector<int16_t> own;
    switch (GetMProcessType(b)) {
      case 0: {
        const int16_t first = CreateDrillOp(b, nullptr, nullptr, nullptr);
        if (first <= 0) break;
        AddNewOp(first, own);
        // Unless both entry flags are set, second stays equal to first and the pair names the same
        // slot twice.
        int16_t second = first;
        if (info.get(kEntryFlagA) && info.get(kEntryFlagB)) {
          second = CreateDrillOp(b, nullptr, nullptr, nullptr);
          // The first operation stays in own, but no pair is recorded, so it takes no part in the
          // drilling of entry points.
          if (second <= 0) break;
          AddNewOp(second, own);
        }
        drillPairs.push_back({GetOpDataIndex(first), GetOpDataIndex(second)});
        // Each drill process that gets this far sets overlap and radius again, so with several in
        // one list the last one's values are passed last.
        SetPreDrillOverlap(info.get(kEntryOverlap));
        SetPreDrillRadius(GetMTlRad(tool));
        break;
      }
      case 1:
        // Only the first contour, and only when no pocket ran before it, hands its plunges to the
        // drills: a later contour comes down where that contour or a pocket has already cut.
        CreateSolidContourOps(b, pocketRan ? 1 : 0, pocketTakesSelection, own,
                              firstContourToCome && !pocketRan ? &entries : nullptr);
        // Cleared by the first contour whether or not it received the entry list, so a later
        // contour gets a null list in any case.
        firstContourToCome = false;
        break;
      case 2: {
        const int32_t style = info.get(kPocketStyle);
        if (style == 1 || style == 3) {
          GeneratePocketToolpath(entries, b, own);
          // Set even when the pocket made no operation. A face mill, style 2, leaves both pocket
          // flags as they were.
          pocketRan = true;
          pocketTakesSelection = UsesCurrentSelection(b);
        } else if (style == 2) {
          CreateFaceMillOp(b, own);
        }
        break;
      }
      case 4: AddOpSlotToList(CreateSurfaceOp(b), own); break;
      default: break;  // thread mills are not made from solids
    }
    // The slots are passed on before the abort is polled, so the operations of the process during
    // which the user stopped still reach FinishList.
    slots.insert(slots.end(), own.begin(), own.end());
    if (progress) progress->pop();
    if (IsOpCreationAborted()) break;
  }
}

void CreateSolidProcessOps(std::vector<int16_t>& out) {
  out.clear();
  // The pre-drill settings outlive a run, so they are reset before the lists are split and nothing
  // from an earlier run carries over.
  SetPreDrillOverlap(0);
  SetPreDrillRadius(0);
  SetPreDrillEnabled(false);
  std::vector<int16_t> groupList, plain;
  SplitSelectedProcesses(groupList, plain, false);
  // A group list of drills alone has nothing whose entry points they could drill; the plain
  // list still makes them.
  if (std::all_of(groupList.begin(), groupList.end(), [](int16_t p) { return GetMProcessType(p) == 0; }))
    groupList.clear();
  if (groupList.empty() && plain.empty()) return;
  ProgressScope progress(CUtString(""), 1);
  progress->push(0.9);
  SetPreDrillOverlap(0);
  SetPreDrillRadius(0);

  // Each group makes its own selection current, so the present one is kept here and put back
  // before the plain list, which works from it. The restore also happens after an abort.
  const CSelectList savedGeometry(GetGeoSelectList());
  // Collects the finished entry points of all passes. They are needed until the end, when they are
  // moved to the holes.
  trPassList run;
  if (!groupList.empty()) {
    FeatureGroupContext groups(groupList, GetGeoSelectList(), false);
    for (int32_t i = 0, n = groups.GroupCount(); i < n; ++i) {
      GroupSelection gs;
      if (groups.FillGroupSelection(i, gs) != 0) continue;  // skipped without a word
      groups.MakeGroupSelectionCurrent(gs);
      // Pairs, entries and slots start empty for each group, so a group's drills see the plunges
      // of that group and not those of another.
      std::vector<std::pair<int16_t, int16_t>> drillPairs;
      trPassList entries;
      std::vector<int16_t> slots;
      CreateOpsForProcessList(groupList, drillPairs, entries, slots, &groups, i, &*progress);
      FinishList(slots, drillPairs, entries, run, 1, out);
      // FinishList still reads the entries, so their loop tree nodes are freed only after it
      // returns.
      for (trEntryHole& r : entries) FreeLoopTreeNode(r);
      if (IsOpCreationAborted()) break;
    }
  }
  RestoreGeoSelection(savedGeometry);
  if (!plain.empty() && !IsOpCreationAborted()) {
    std::vector<std::pair<int16_t, int16_t>> drillPairs;
    trPassList entries;
    std::vector<int16_t> slots;
    CreateOpsForProcessList(plain, drillPairs, entries, slots, nullptr, -1, &*progress);
    FinishList(slots, drillPairs, entries, run, 0, out);
    for (trEntryHole& r : entries) FreeLoopTreeNode(r);
  }
  progress->pop();

  std::vector<int16_t> valid;
  // Operations with status 0 are left out of the closing steps but remain in out. A surfacing
  // operation without a toolpath has status 1 and is kept.
  for (const int16_t op : out)
    if (op > 0 && GetOpStatus(op) != 0) valid.push_back(op);
  if (!valid.empty()) {
    StampOpsEngineVersion(valid);
    // The entries are moved to the holes only if a valid operation exists, and before the paths
    // are checked.
    if (!run.empty()) {
      PassRecordEntries view(run);
      MoveEntriesToHoles(view);
    }
    if (const int16_t code = CheckOpPaths(valid)) ReportSurfaceMachiningError(code);
  }
  // Outside the test above, so the nodes are freed also when no operation was valid.
  for (trEntryHole& r : run) FreeLoopTreeNode(r);
}

void CreatePocketClassOps(std::vector<int16_t>& out) {
  if (HasSolidSelection()) CreateSolidProcessOps(out);
  else CreateFaceMillOps(out);
}

void InstallSolidProcessOpCreator() {
  SetOpCreator(10, CreateSolidProcessOps);
  SetOpCreator(3, CreatePocketClassOps);
  SetOpCreator(4, CreatePocketClassOps);
}
