/*
 * Turns the selected hole and face-mill processes into operations. Each class driver splits the
 * processes into those that work on feature groups and plain ones, runs its loop once per group
 * with that group's selection current, then restores the selection and runs the plain ones. The
 * loops offer each process to its custom type first and fall back on the creator for its kind.
 * They collect data slots, which the drivers convert to operation numbers, announce and add to the
 * result.
 */
#include "toolpaths/holes/hole_op_loops.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/feature_groups.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/custom_fields.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/custom_op_registries.h"
#include "services/progress.h"
#include "services/usage_stats.h"
#include "toolpaths/facemill/face_mill.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_queries.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/thread_mill.h"

#include <cstdint>
#include <string>

namespace {

constexpr int16_t kCreationTexts = 911;
constexpr int16_t kWorkingOnProcess = 35;

// Event 8 goes to every plug-in before the process is looked at.
void AnnounceProcess(int16_t p) {
  OpCallEventCallbacks(8, p, 0, nullptr);
  OpCustomTypeEvent("", 8, p, 0, nullptr);
}

std::string ProgressText(int16_t p) {
  Str255 text{};
  GetIndString(text, kCreationTexts, kWorkingOnProcess);
  char c[256];
  p2cstrcpy(c, text);
  return std::string(c) + std::to_string(p);
}

void AddNewOp(int16_t op, std::vector<int16_t>& slots) {
  // The slot list receives op whatever its value, while the display is refreshed only for a real
  // operation number.
  AddOpSlotToList(op, slots);
  if (op > 0) RefreshOpDisplay(op);
}

void AnnounceOps(const std::vector<int16_t>& ops) {
  for (int16_t op : ops)
    if (op > 0) AnnounceNewOp(op);
}

void StampWithGroup(const std::vector<int16_t>& ops, int16_t group) {
  // Operations whose status is 0 are passed over, as are numbers that are not positive.
  for (int16_t op : ops)
    if (op > 0 && GetOpStatus(op) != 0) SetOpProcessID(op, group);
}

}  // namespace

int32_t AskCustomProcess(int16_t p, const std::string& name, int64_t value) {
  if (!HasProcessCustomName(p)) return 0;
  int32_t answer = 0;
  // A failed call and any answer other than 1 or 2 both count as 0, so the built-in creators then
  // handle the process.
  if (!CustomOpEventCallbacks::Invoke(name.c_str(), 8, p, value, &answer)) return 0;
  if (answer != 1 && answer != 2) return 0;
  RecordData(2, "CreateOps", name.c_str());
  return answer;
}

bool FirstSelectedHoleFeature(GeoRef& out) {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  for (const GeoRef& r : refs)
    if (r.type == kGeoHole) {
      out = r;
      return true;
    }
  // The caller still gets a hole reference, with slot 0, that it can pass on without testing the
  // result.
  out = GeoRef{0, kGeoHole};
  return false;
}

void CreateHoleOpsForProcesses(const std::vector<int16_t>& processes, std::vector<int16_t>& slots,
                               const GeoRef& firstHole, FeatureGroupContext* groups,
                               int32_t group) {
  ProgressScope progress(CUtString(""), 1);
  const size_t n = processes.size();
  for (size_t i = 0; i < n; ++i) {
    const int16_t p = processes[i];
    // The fraction is one over the processes still to do: four processes give 1/4, 1/3, 1/2 and 1.
    progress->push(1.0 / double(n - i));
    (*progress)(ProgressText(p).c_str());
    AnnounceProcess(p);
    // Group values go in before the stock levels are refreshed and before the name and type are
    // read, so these steps see the process as set for this group.
    if (groups) groups->ApplyGroupToProcess(group, p);
    RefreshProcessStockLevels(p, 1);

    const std::string name = GetProcessCustomName(p);
    const int32_t answer = AskCustomProcess(p, name, 0);
    if (answer != 0) {
      // With answer 2 the plug-in has made its own operations and nothing is added to slots.
      if (answer == 1) AddNewOp(NewOpFromProcess(p, CProcGeoID{}), slots);
      // The continue skips the pop at the end of the loop, so this path needs its own to match the
      // push.
      progress->pop();
      continue;
    }

    switch (GetMProcessType(p)) {
      case 0: {
        double clearance = 0, retract = 0;
        const int16_t op = CreateDrillOp(p, &firstHole, &clearance, &retract);
        if (op > 0) {
          // CreateDrillOp reports the clearance and retract levels separately; they are put into
          // the finished operation's record by reading it, changing two fields and writing it
          // back.
          trOpInfo info;
          GetOpInfo(&info, op);
          info.set(OpInfoCommon::kClearance0, clearance);
          info.set(OpInfoCommon::kClearance1, retract);
          SetOpInfo(op, info);
        }
        AddOpSlotToList(op, slots);
        break;
      }
      case 3: AddOpSlotToList(CreateThreadMillOp(p), slots); break;
      default: break;
    }
    progress->pop();
    // The abort is looked at after the creator has finished, so what this process made stays in
    // slots.
    if (IsOpCreationAborted()) break;
  }
}

void CreateFaceMillOpsForProcesses(const std::vector<int16_t>& processes,
                                   std::vector<int16_t>& slots, CUtProgress& progress,
                                   FeatureGroupContext* groups, int32_t group) {
  for (const int16_t p : processes) {
    AnnounceProcess(p);
    if (groups) groups->ApplyGroupToProcess(group, p);
    RefreshProcessStockLevels(p, 0);

    const std::string name = GetProcessCustomName(p);
    // The address of this local goes to the plug-in as a number, so it can ask for further
    // operations during the call: answer 1 with extra at 2 makes three in all.
    int32_t extra = 0;
    const int32_t answer =
        AskCustomProcess(p, name, int64_t(reinterpret_cast<intptr_t>(&extra)));
    if (answer != 0) {
      if (answer == 1) {
        AddNewOp(NewOpFromProcess(p, CProcGeoID{}), slots);
        for (int32_t k = 0; k < extra; ++k) AddNewOp(NewOpFromProcess(p, CProcGeoID{}), slots);
      }
      // Event 37 follows either answer, after the loop has made its operations for answer 1.
      CustomOpEventCallbacks::Invoke(name.c_str(), 37, p, 0, nullptr);
      progress.pop();
      continue;
    }

    switch (GetMProcessType(p)) {
      // With no first hole and no level outputs, this loop writes no clearances into the drill
      // record, unlike the hole loop.
      case 0: AddOpSlotToList(CreateDrillOp(p, nullptr, nullptr, nullptr), slots); break;
      case 2: {
        // The creator fills a list of its own, which is then appended, so slots gathered earlier
        // are kept whatever it does with its argument.
        std::vector<int16_t> own;
        CreateFaceMillOp(p, own);
        slots.insert(slots.end(), own.begin(), own.end());
        break;
      }
      case 3: AddOpSlotToList(CreateThreadMillOp(p), slots); break;
      default: break;
    }
    progress.pop();
    if (IsOpCreationAborted()) break;
  }
}

void CreateHoleOps(std::vector<int16_t>& result) {
  result.clear();
  std::vector<int16_t> group, plain;
  SplitSelectedProcesses(group, plain, false);
  if (group.empty() && plain.empty()) return;
  // Each group replaces the current selection, so the original is copied here and the first hole
  // is taken from it too; that same hole serves every group and the plain processes.
  const CSelectList saved(GetGeoSelectList());
  GeoRef firstHole{0, kGeoHole};
  FirstSelectedHoleFeature(firstHole);
  if (!group.empty()) {
    std::vector<int16_t> slots;
    {
      // The context lives only inside these braces: it is gone before the slots of all groups are
      // converted together.
      FeatureGroupContext groups(group, GetGeoSelectList(), true);
      for (int32_t i = 0, n = groups.GroupCount(); i < n; ++i) {
        GroupSelection gs;
        if (groups.FillGroupSelection(i, gs) != 0) continue;
        groups.MakeGroupSelectionCurrent(gs);
        CreateHoleOpsForProcesses(group, slots, firstHole, &groups, i);
      }
    }
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    AnnounceOps(ops);
    result.insert(result.end(), ops.begin(), ops.end());
  }
  // Done even when no plain process follows, so the caller gets its selection back.
  RestoreGeoSelection(saved);
  if (plain.empty()) return;
  std::vector<int16_t> slots, ops;
  CreateHoleOpsForProcesses(plain, slots, firstHole);
  OpSlotsToOpList(slots, ops);
  AnnounceOps(ops);
  result.insert(result.end(), ops.begin(), ops.end());
}

void CreateFaceMillOps(std::vector<int16_t>& result) {
  result.clear();
  std::vector<int16_t> group, plain;
  SplitSelectedProcesses(group, plain, true);
  if (group.empty() && plain.empty()) return;
  ProgressScope progress(CUtString(""), 1);
  // Read before any group runs, because the stamp inside the loop uses the id current at that
  // moment and the end of the run goes back to this one.
  const int16_t startGroup = GetCurrentGroupId();
  const CSelectList saved(GetGeoSelectList());
  if (!group.empty()) {
    FeatureGroupContext groups(group, GetGeoSelectList(), false);
    for (int32_t i = 0, n = groups.GroupCount(); i < n; ++i) {
      GroupSelection gs;
      if (groups.FillGroupSelection(i, gs) != 0) continue;
      groups.MakeGroupSelectionCurrent(gs);
      // Fresh lists for each group: its operations are converted and announced before the next
      // group starts.
      std::vector<int16_t> slots, ops;
      CreateFaceMillOpsForProcesses(group, slots, *progress, &groups, i);
      RefreshProcessGroup();
      OpSlotsToOpList(slots, ops);
      AnnounceOps(ops);
      result.insert(result.end(), ops.begin(), ops.end());
      // This stamps the whole result so far, not just the newest operations.
      StampWithGroup(result, GetCurrentGroupId());
    }
  }
  RestoreGeoSelection(saved);
  if (!plain.empty()) {
    std::vector<int16_t> slots, ops;
    CreateFaceMillOpsForProcesses(plain, slots, *progress);
    OpSlotsToOpList(slots, ops);
    AnnounceOps(ops);
    result.insert(result.end(), ops.begin(), ops.end());
  }
  // The final stamp replaces those of the loop, so the operations of groups and plain processes
  // end with the id current at the start.
  StampWithGroup(result, startGroup);
  SetCurrentGroupId(startGroup);
  StampOpsEngineVersion(result);
}

void InstallHoleOpCreators() {
  SetFeatureGroupHoleHooks(HoleQueriesReady, [](int32_t hole, int16_t* cs) {
    int32_t made = -1;
    const int32_t code = HoleQueryCreateCS(hole, &made);
    // A success code with a number outside 1 to 32767 becomes -1, and cs is written only on
    // success. The cast keeps the lambda's return type the same on all paths.
    if (code == 0 && (made <= 0 || made > INT16_MAX)) return int32_t(-1);
    if (code == 0) *cs = int16_t(made);
    return code;
  });
  SetOpCreator(0, CreateHoleOps);
  SetOpCreator(3, CreateFaceMillOps);
  SetOpCreator(4, CreateFaceMillOps);
}
