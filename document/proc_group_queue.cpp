/*
 * Holds a fixed-size queue of process groups waiting for their operation modifiers, and beside it
 * a list of the groups a plug-in has reported as started. A group is queued while operations are
 * selected, marked started, and on its finished report can have the modifiers run on its
 * operations before it leaves the queue. Plug-in reports come in through
 * qvi_SetTPTProcGroupStateProc, which checks the started list, drives the queue and then calls the
 * event callbacks. Modifiers may empty the queue while they run, so indexes are checked again
 * afterwards.
 */
#include "document/proc_group_queue.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes/task_manager.h"
#include "services/plugin_registries.h"

namespace {

ProcGroupEntry gQueue[kMaxProcGroups];
int32_t gCount = 0;
ProcGroupQueueHooks gHooks;
std::vector<int16_t> gStarted;  // the plug-in interface's started groups, each once
bool gTptCallbacksEnabled = true;

int32_t CountSelectedOpTiles(int32_t* count) {
  int32_t n = 0;
  for (int16_t op = 1; op <= 16000; ++op)
    if (GetOpStatus(op) != 0 && IsOpTileSelected(op)) ++n;
  *count = n;
  return 0;
}

int32_t SelectedOps() {
  int32_t count = 0;
  const int32_t rc = gHooks.selectedOpCount ? gHooks.selectedOpCount(&count) : CountSelectedOpTiles(&count);
  return rc == 0 ? count : 0;
}

void RemoveAt(int32_t index) {
  for (int32_t i = index; i + 1 < gCount; ++i) gQueue[i] = gQueue[i + 1];
  --gCount;
}

}  // namespace

void SetProcGroupQueueHooks(const ProcGroupQueueHooks& hooks) { gHooks = hooks; }
const ProcGroupQueueHooks& GetProcGroupQueueHooks() { return gHooks; }

int32_t QueueProcGroup(int16_t id) {
  if (gCount >= kMaxProcGroups) return -1;
  // With nothing selected the id is not queued, yet the result is 0 as on success.
  if (SelectedOps() > 0) gQueue[gCount++] = ProcGroupEntry{id, 0, 0, 0};
  return 0;
}

int32_t ClearProcGroupQueue() {
  gCount = 0;
  return 0;
}

int32_t GetProcGroupCount() { return gCount; }

const ProcGroupEntry* GetProcGroupEntry(int32_t index) {
  // RemoveAt shifts later entries down, so this pointer may show another group after a removal.
  return index >= 0 && index < gCount ? &gQueue[index] : nullptr;
}

int16_t FindProcGroup(int16_t id) {
  for (int32_t i = 0; i < gCount; ++i)
    if (gQueue[i].id == id) return int16_t(i);
  return -1;
}

bool IsProcGroupBusy(int16_t id) {
  const int16_t i = FindProcGroup(id);
  return i >= 0 && gQueue[i].busy != 0;
}

void SetProcGroupBusy(int16_t id, bool value) {
  const int16_t i = FindProcGroup(id);
  if (i >= 0) gQueue[i].busy = value ? 1 : 0;
}

int32_t SetProcGroupState(int16_t id, int32_t report) {
  const int16_t index = FindProcGroup(id);
  if (index < 0) return -1;
  ProcGroupEntry& e = gQueue[index];
  if (report == kProcGroupStarted) {
    e.started = 1;
    return 0;
  }
  int32_t result = 0;
  if (report == kProcGroupFinished) {
    // A finish without a start gives 9999, which qvi_SetTPTProcGroupStateProc turns into 0 while
    // the group stays in the started list.
    if (e.started == 0) return 9999;
    // If the modifiers are switched off, state stays 0 and the entry remains queued.
    if (e.state == 0) result = RunProcGroupModifiers(index);
  } else {
    e.state = 2;
  }
  if (index < gCount && gQueue[index].state == 2) RemoveAt(index);
  return result;
}

int32_t RunProcGroupModifiers(int32_t index) {
  if (index < 0 || index >= gCount) return 0;
  if (!gTptCallbacksEnabled) return 0;
  if (!gHooks.modifierCallbacksEnabled || !gHooks.modifierCallbacksEnabled()) return 0;
  // The operations are gathered first, so changes a modifier makes to them do not alter the list
  // being walked.
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= 16000; ++op)
    if (GetOpStatus(op) == 2 && GetOpProcessID(op) == gQueue[index].id) ops.push_back(op);
  gQueue[index].state = 1;
  for (int16_t op : ops)
    if (gHooks.applyOpModifiers) gHooks.applyOpModifiers(op, 0);
  // A modifier may have emptied the queue meanwhile (a user abort).
  if (index < gCount) gQueue[index].state = 2;
  return 0;
}

int32_t qvi_SetTPTProcGroupStarted(int32_t group) {
  if (group < INT16_MIN || group > INT16_MAX) return -1;
  if (!IsTPTProcGroupStarted(int16_t(group))) gStarted.push_back(int16_t(group));
  return 0;
}

int32_t qvi_CancelPendingTPTProcGroups() { return ClearProcGroupQueue(); }

void SetTPTCallbacksEnabled(bool on) { gTptCallbacksEnabled = on; }
bool GetTPTCallbacksEnabled() { return gTptCallbacksEnabled; }

bool IsTPTProcGroupStarted(int16_t group) {
  return std::find(gStarted.begin(), gStarted.end(), group) != gStarted.end();
}

int32_t qvi_SetTPTProcGroupStateProc(int32_t group32, int32_t state) {
  // A group outside 16 bits is in no list: it is reported as a group not started.
  const bool inRange = group32 >= INT16_MIN && group32 <= INT16_MAX;
  const int16_t group = inRange ? int16_t(group32) : int16_t(0);
  // A modifier that reports its own group while the queue runs it is not heard again.
  if (inRange && IsProcGroupBusy(group)) return 0;
  TPTProcGroupReport report;
  report.group = group32;
  int32_t result = 0;
  if (gStarted.empty()) {
    result = -1;
  } else if (inRange && IsTPTProcGroupStarted(group)) {
    // Until the group's operations are all finished, the report ends here, with no callback and
    // the group still listed as started.
    if (!qv_AllProcGroupOpsFinished(group)) return 0;
    SetProcGroupBusy(group, true);
    const int32_t answer = SetProcGroupState(group, state);
    SetProcGroupBusy(group, false);
    if (answer == 9999) return 0;
    // An answer of -1, for a group that is not queued, still goes on to the callbacks.
    result = answer;
    if (state >= 1 && state <= 3) {
      report.state = state;
      gStarted.erase(std::find(gStarted.begin(), gStarted.end(), group));
    }
  }
  // The report is a local, so its address is good only while the callbacks run.
  CallEventCallbacks(38, 202, int64_t(reinterpret_cast<intptr_t>(&report)));
  return result;
}

// The hooks and the callback switch keep their values.
void ResetProcGroupQueue() {
  ClearProcGroupQueue();
  gStarted.clear();
}
