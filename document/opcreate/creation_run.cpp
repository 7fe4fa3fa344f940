/*
 * Runs one creation pass for the current process group: the list class picks a registered creator,
 * which fills newOps with operation numbers, and the later steps work from that list.
 * CreateOpsForProcessGroup fixes the insertion point and clears the shared run state before any
 * creator runs. It then deletes operations the new ones replace, corrects statuses and
 * compensation, and puts new operations in process order. Numbers can shift during a run, so steps
 * that must recognise an operation across moves compare its data index (slot) instead.
 */
#include "document/opcreate/creation_run.h"
#include "document/opcreate/debug_switches.h"
#include "platform/toolbox_util.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/sync_mover.h"
#include "document/op_utools.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "document/proc_group_queue.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/path_tables.h"
#include "services/alerts.h"
#include "services/run_mode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Indexed by list class, 0 to 12; a null entry makes Run return an empty list.
std::array<OpCreator, 13> gCreators{};
LatheOpCreator gLatheCreator = nullptr;

// The list is emptied even when the class is out of range or has no creator, so a caller never
// sees numbers left from an earlier run.
void Run(int16_t listClass, std::vector<int16_t>& newOps) {
  newOps.clear();
  if (listClass >= 0 && listClass < int16_t(gCreators.size()) && gCreators[size_t(listClass)])
    gCreators[size_t(listClass)](newOps);
}

// Classes that get a second pass of the lathe loop, for utility processes only, after their own
// creator.
bool IsMillClass(int16_t c) { return (c >= 0 && c <= 4) || c == 10; }

// Machine type 0 allows kinds 1 and 2; every other machine type is judged by the lathe rule, kinds
// 0 and 1.
bool CompensationOnForKind(const trOpInfo& info) {
  // Compensation means something for contour and pocket kinds and lathe contour and rough.
  const bool allows = info.machineType() == 0 ? (info.kind() == 1 || info.kind() == 2)
                                              : (info.kind() == 0 || info.kind() == 1);
  return allows && info.get(OpInfoCommon::kCutterComp) != 0;
}

}  // namespace

void SetOpCreator(int16_t listClass, OpCreator creator) {
  if (listClass >= 0 && listClass < int16_t(gCreators.size()))
    gCreators[size_t(listClass)] = creator;
}
void SetLatheOpCreator(LatheOpCreator creator) { gLatheCreator = creator; }
void ClearOpCreators() {
  gCreators.fill(nullptr);
  gLatheCreator = nullptr;
}

void RedoHoleOps(std::vector<int16_t>& newOps) { Run(0, newOps); }
void RedoContourOps(std::vector<int16_t>& newOps) { Run(1, newOps); }
void CreatePocketOps(std::vector<int16_t>& newOps) { Run(2, newOps); }
void RedoFaceMillOps(std::vector<int16_t>& newOps, int16_t listClass) { Run(listClass, newOps); }
void RedoSurfaceOps(std::vector<int16_t>& newOps) { Run(10, newOps); }
void CreateLatheOps(std::vector<int16_t>& newOps, bool utilityOnly) {
  newOps.clear();
  if (gLatheCreator) gLatheCreator(newOps, utilityOnly);
}

// Pairs each existing operation's number with its slot, in ascending number order. It must be
// taken before the creators run, since it later tells old operations from new ones.
std::vector<OpSnapshotEntry> TakeOpSnapshot() {
  std::vector<OpSnapshotEntry> snapshot;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStoredStatus(op) != 0) snapshot.push_back({op, GetOpDataIndex(op)});
  return snapshot;
}

// Kills selected operations left from the group this one was opened from, then moves older
// operations down into the gaps, but never below the number they had before the run. An empty
// snapshot, as in a plug-in calculation, deletes nothing.
void DeleteSupersededOps(const std::vector<OpSnapshotEntry>& snapshot) {
  if (snapshot.empty()) return;
  // Only operations of the previous creation from this group are superseded: a selected
  // operation of another group (the place an inserting run was aimed at) is kept.
  const int16_t g = GetCurrentGroupId();
  const int16_t previous = GetOpenedFromGroupId();
  std::vector<int16_t> killed;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (!IsOpTileSelected(op) || GetOpStoredStatus(op) == 0) continue;
    const int16_t id = GetOpProcessID(op);
    if (id == g || id != previous) continue;
    KillOp(op);
    killed.push_back(op);
  }
  // Stays 0 for a slot that held no operation before the run; the closing loop takes that 0 as the
  // sign of a new operation.
  std::vector<int16_t> before(kMaxOpSlots, 0);  // number of each slot before the run
  for (const OpSnapshotEntry& e : snapshot)
    if (e.slot >= 0 && e.slot < kMaxOpSlots) before[size_t(e.slot)] = e.op;
  auto numberBefore = [&before](int16_t slot) -> int16_t {
    return slot >= 0 && slot < kMaxOpSlots ? before[size_t(slot)] : 0;
  };
  // Handles each run of consecutive killed numbers as one gap: killed 4, 5 and 9 give a gap of two
  // at 4 and a gap of one at 9.
  for (size_t i = 0; i < killed.size();) {
    size_t j = i + 1;
    while (j < killed.size() && killed[j] == killed[j - 1] + 1) ++j;
    const int32_t f = killed[i], n = int32_t(j - i);
    for (int32_t m = f + n; m <= kMaxOps; ++m) {
      if (GetOpStoredStatus(int16_t(m)) == 0) break;
      const int16_t o = numberBefore(GetOpDataIndex(int16_t(m)));
      if (o == 0) break;  // a new operation
      // Example: 4 and 5 were killed and the operation now at 6 was 5 before the run. max(6 - 2,
      // 5) gives 5, so it returns to its old number and does not slide on to 4.
      const int32_t target = std::max(m - n, int32_t(o));
      if (target < m) MoveOp(int16_t(m), int16_t(target));
    }
    i = j;
  }
}

// Rearranges the new operations among the numbers they already hold, so that they follow the order
// of their processes. Operations are matched to selected processes by process item, and the lowest
// matching process wins.
void ReorderNewOpsByProcess(const std::vector<int16_t>& newOps, bool utilityMade) {
  std::vector<int16_t> ops;
  for (int16_t op : newOps)
    if (op > 0 && GetOpStoredStatus(op) != 0) ops.push_back(op);
  std::sort(ops.begin(), ops.end());
  struct Pair {
    int16_t process;
    int16_t slot;
  };
  // The slot identifies the operation while the swaps below change its number; targets keeps the
  // numbers to be filled, in ascending order.
  std::vector<Pair> pairs;
  std::vector<int16_t> targets;
  for (int16_t op : ops) {
    const int16_t item = GetOpProcessItem(op);
    for (int16_t p = 1; p <= kMaxProcesses; ++p) {
      if (GetProcessStatus(p) != 2) continue;
      // Meeting a selected lathe process of type 4 before a match gives up the whole reordering,
      // unless the utility pass made operations.
      if (!utilityMade && GetProcessMachineType(p) == 1 && GetLProcessType(p) == 4) return;
      if (GetProcessItem(p) != item) continue;
      pairs.push_back({p, GetOpDataIndex(op)});
      targets.push_back(op);
      break;
    }
    // An operation whose item matches no selected process keeps its number.
  }
  // A stable sort keeps several operations of one process in their present order.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.process < b.process; });
  // Example: numbers 4, 5, 6 hold operations of processes 3, 1, 2. The first step swaps 4 and 5,
  // giving 1, 3, 2; the second swaps 5 and 6, giving 1, 2, 3. The current number is looked up by
  // slot each time because earlier swaps may have changed it.
  for (size_t k = 0; k < pairs.size(); ++k) {
    int16_t cur = 0;
    for (int16_t t : targets)
      if (GetOpStoredStatus(t) != 0 && GetOpDataIndex(t) == pairs[k].slot) cur = t;
    if (cur == 0 || cur == targets[k]) continue;
    // Number 0 serves as the spare place of the swap and is empty again after the third move.
    MoveOp(targets[k], 0);
    MoveOp(cur, targets[k]);
    MoveOp(0, cur);
  }
  UpdateCurOpFromSel();
}

// Looks at every process with a nonzero status, not just the selected ones (status 2).
bool AnyProcessIsCustom() {
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && !ProcessOpInfo(n).customName().empty()) return true;
  return false;
}

bool AnySelectedPocketWithOption() {
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2 || GetProcessMachineType(n) != 0 || GetMProcessType(n) != 2)
      continue;
    const trOpInfo info = ProcessOpInfo(n);
    const int32_t style = info.get(OpInfoCut::kPocketType);
    if ((style == 1 || style == 3) && info.get(OpInfoField<uint8_t>{3522}) != 0) return true;
  }
  return false;
}

// Kind 3 is excluded on both machine types, and mill kind 0 counts only with a special drill
// cycle.
bool IsCompensationAllowanceCandidate(const trOpInfo& info) {
  if (info.machineType() == 1) return info.kind() != 3;
  if (info.machineType() != 0 || info.kind() == 3) return false;
  return info.kind() != 0 || IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle));
}

// The comparison is strict: a stock equal to xAccuracy does not count as below it.
bool InfoCompensationBelowTolerance(const trOpInfo& info) {
  return CompensationOnForKind(info) && info.GetStockA() < xAccuracy;
}

// Warns at most once per call, at the first selected process that qualifies, and does not stop the
// run. Processes with a custom name are passed over.
void CheckCompensationAllowance() {
  PartMachiningPref pref;
  LoadPartMachiningPref(pref);
  if (pref.flags[2] == 0 || qvi_GetSilent()) return;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    const trOpInfo info = ProcessOpInfo(n);
    if (!info.customName().empty() || !IsCompensationAllowanceCandidate(info)) continue;
    if (InfoCompensationBelowTolerance(info)) {
      OK_Alert(int16_t(911), int16_t(94));
      return;
    }
  }
}

// A slot holding -1 adds no text. Zero picks string 3 or 4, any other code string 1 or 2, and
// string 5 is added only when neither slot is zero. Codes 0 and -1 thus show string 3 alone; two
// nonzero codes show 1, 2 and 5.
void ShowOpCreationResults() {
  // Not while a script runs either: alerts are logged then, and this one only informs.
  if (qvi_GetSilent() || IsScript()) return;
  char a[256] = {}, b[256] = {}, tail[256] = {};
  bool zero = false;
  if (OpCreationResult(0) != -1) {
    zero = zero || OpCreationResult(0) == 0;
    getlocalresstr(a, 149, OpCreationResult(0) != 0 ? 1 : 3);
  }
  if (OpCreationResult(1) != -1) {
    zero = zero || OpCreationResult(1) == 0;
    getlocalresstr(b, 149, OpCreationResult(1) != 0 ? 2 : 4);
  }
  std::string text = a;
  if (*a || *b) text += b;
  if (!zero) {
    getlocalresstr(tail, 149, 5);
    text += tail;
  }
  OK_Alert(text.c_str());
}

void CreateOpsForProcessGroup() {
  LoadContourDebugKeywords();
  const int16_t g = GetCurrentGroupId();
  // A refusal must come before the group is queued, otherwise it would wait for a finish that is
  // never reported.
  if (!AskOpEventVeto(102, g)) return;
  // The group waits for its operation modifiers until it is reported finished at the end.
  QueueProcGroup(g);
  qvi_SetTPTProcGroupStarted(g);
  const int16_t listClass = GetProcessListClass();
  const bool plugInCalc = IsPlugInCalcRunning();
  std::vector<OpSnapshotEntry> snapshot;
  if (!plugInCalc) snapshot = TakeOpSnapshot();

  // New operations go in after this number: a first selected operation 5 gives 4, and 1 gives 0.
  // With no selection the result is -1, and the highest existing number is used instead, as it is
  // for a plug-in calculation.
  int16_t point = int16_t(GetFirstSelectedOp() - 1);
  if (point < 0 || plugInCalc) {
    point = 0;
    for (int16_t op = kMaxOps; op >= 1; --op)
      if (GetOpStoredStatus(op) != 0) {
        point = op;
        break;
      }
  }
  SetOpInsertionPoint(point);

  OpListInsertionMark& mark = GetOpListInsertionMark();
  // Only the outermost run remembers the insertion place, sends event 39 for its selected
  // processes and saves the group; nested runs share the same mark.
  if (mark.depth == 0) {
    RememberOpListInsertion();
    for (int16_t n = 1; n <= kMaxProcesses; ++n) {
      if (GetProcessStatus(n) != 2) continue;
      const std::string name = ProcessOpInfo(n).customName();
      OpCustomTypeEvent(name.c_str(), 39, n, 0, nullptr);
    }
    SaveProcessGroup();
  }
  // Matched by the decrement after the creators; a return added between the two would leave later
  // runs looking nested.
  ++mark.depth;
  ForgetLastMatchRecord();
  ReadDebugSwitches(GetDebugSwitches());
  SetOpCreationStartTick(TickCount());
  // Cleared before the creators, so that the abort test ahead of the utility pass speaks of this
  // run alone.
  SetOpCreationAborted(false);
  SetOpCreationStopRequested(false);
  ClearOpCreationResults();
  CheckCompensationAllowance();

  std::vector<int16_t> newOps;
  bool utilityMade = false;
  switch (listClass) {
    case 0: RedoHoleOps(newOps); break;
    case 1: RedoContourOps(newOps); break;
    case 2: CreatePocketOps(newOps); break;
    case 3:
    case 4: RedoFaceMillOps(newOps, listClass); break;
    case 10: RedoSurfaceOps(newOps); break;
    case 6: case 7: case 8: case 9: case 11: CreateLatheOps(newOps, false); break;
    default: break;
  }
  if (IsMillClass(listClass) && !IsOpCreationAborted()) {
    std::vector<int16_t> utility;
    CreateLatheOps(utility, true);
    newOps.insert(newOps.end(), utility.begin(), utility.end());
    utilityMade = !utility.empty();
  }

  --mark.depth;
  if (mark.depth == 0 || IsForceSaveProcessGroup()) {
    // A creator's list may hold numbers that are no longer in use, so the first one still existing
    // is taken. When there is none, the pending move is cancelled and the group is not saved.
    const auto first = std::find_if(newOps.begin(), newOps.end(), [](int16_t op) {
      return op > 0 && GetOpStoredStatus(op) != 0;
    });
    if (first != newOps.end()) {
      if (mark.pending) mark.firstNewOp = *first;
      SaveProcessGroup();
    } else {
      mark.pending = 0;
    }
  }
  // DeleteSupersededOps reads the current group id to decide what to keep, so it is set to g
  // first.
  SetCurrentGroupId(g);
  SetForceSaveProcessGroup(false);

  DeleteSupersededOps(snapshot);
  UpdateCurOpFromSel();
  // Status 2 needs a stored path: a new operation without one drops to 1. Utility operations are
  // exempt.
  for (int16_t op : newOps) {
    if (op <= 0 || GetOpStatus(op) != 2) continue;
    trOpInfo info;
    GetOpInfo(&info, op);
    if (!IsLUtilityInfo(info) && !StoredPathExists(0, GetOpDataIndex(op))) SetOpStatus(op, 1);
  }
  if (OpCreationResultCount() != 0) ShowOpCreationResults();
  UpdateSelectedOpUTools();
  if (const int16_t first = GetFirstSelectedOp()) InitOpUTools(first);
  for (int16_t op : newOps) {
    if (op <= 0 || GetOpStatus(op) != 2) continue;
    trOpInfo info;
    GetOpInfo(&info, op);
    if (CompensationOnForKind(info) && info.get(OpInfoCommon::kToolSide) != 2 &&
        CheckOpCRCUTools(op))
      SetOpCompFlag(op, false);
  }
  if (mark.depth == 0 && mark.pending) MoveNewOpsToInsertion();
  StartGroupAfterCreate();
  // A redoing run (mode 2) keeps its numbers unless utility operations were made; a nested run
  // leaves the ordering to the outermost one.
  if (mark.depth == 0 && (GetOpCreationRunMode() != 2 || utilityMade))
    ReorderNewOpsByProcess(newOps, utilityMade);
  // The group's toolpaths were made here, in this run, not by a generator working apart that
  // reports its own start: the queue hears the start now, so that the finish below runs the
  // group's operation modifiers (once all its operations are finished).
  SetProcGroupState(g, kProcGroupStarted);
  qvi_SetTPTProcGroupStateProc(g, kProcGroupFinished);
}
