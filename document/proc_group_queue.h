#pragma once
// The process groups whose operation modifiers (the toolpath transformations of the
// operation-modifier manager) wait for their group's generation to finish. The operation
// creation queues a group, the plug-in interface reports its states, the user-abort poll
// empties the queue. At most 99 entries; user-interface thread only.
#include <cstdint>

constexpr int32_t kMaxProcGroups = 99;

struct ProcGroupEntry {
  int16_t id = 0;       // the resource id of the process (GetOpProcessID of its operations)
  int16_t state = 0;    // 0 waiting, 1 modifiers running, 2 finished
  uint8_t started = 0;  // reported started
  uint8_t busy = 0;     // set by the caller while it reports a state change
};

// Reports of SetProcGroupState.
enum : int32_t { kProcGroupFinished = 1, kProcGroupStarted = 4 };

// -1 when 99 entries are queued; otherwise appends {id, 0, 0, 0} when at least one operation is
// selected. 0 in both cases.
int32_t QueueProcGroup(int16_t id);
int32_t ClearProcGroupQueue();  // 0
int32_t GetProcGroupCount();
const ProcGroupEntry* GetProcGroupEntry(int32_t index);  // null outside 0..count-1
int16_t FindProcGroup(int16_t id);                       // first index with id, -1 none
bool IsProcGroupBusy(int16_t id);                        // false when not queued
void SetProcGroupBusy(int16_t id, bool value);
// Started (4) marks the entry and answers 0. Finished (1) before started answers 9999 and
// changes nothing; after it, a waiting entry runs its modifiers. Any other report finishes the
// entry. A finished entry leaves the queue. -1 when id is not queued.
int32_t SetProcGroupState(int16_t id, int32_t report);
// 0 at once, the state unchanged, when the manager's callbacks are not enabled. Otherwise
// applies the modifiers of every operation 1..16000 of status 2 and the entry's process id,
// in ascending order, from their first modifier; the state goes 1 and then 2.
int32_t RunProcGroupModifiers(int32_t index);

// What the queue asks of the layers above (plug-in API, operation-modifier manager); they fill
// it at start-up. selectedOpCount empty: the operation tiles' selection is counted.
struct ProcGroupQueueHooks {
  // qv_GetNumSelOps: 0 and the count on success.
  int32_t (*selectedOpCount)(int32_t* count) = nullptr;
  bool (*modifierCallbacksEnabled)() = nullptr;  // empty: not enabled
  // ApplyOpModifiers(operation, first modifier) of the manager of GetTptManager.
  int32_t (*applyOpModifiers)(int16_t op, int32_t firstModifier) = nullptr;
};
void SetProcGroupQueueHooks(const ProcGroupQueueHooks& hooks);
const ProcGroupQueueHooks& GetProcGroupQueueHooks();

// ---- The plug-in interface's side: the groups whose generation has started -----------------
// What operation event 38 with code 202 carries (its address is the event's data).
struct TPTProcGroupReport {
  int32_t group = 0;
  int32_t state = 0;  // the reported state once the group has left the started list, else 0
};
// The exported forms, C linkage as modules call them by name. A group is a 16-bit id passed in
// an int: one outside that range is never started.
extern "C" {
// Appends the group to the started list unless it is there; 0 (-1 for a group outside 16 bits).
int32_t qvi_SetTPTProcGroupStarted(int32_t group);
// Empties the queue (the started list stays); 0.
int32_t qvi_CancelPendingTPTProcGroups(void);
// A nested call for a busy group answers 0 and does nothing. For a started group whose
// operations are all finished, the state goes to the queue (SetProcGroupState, the entry busy
// meanwhile): an answer of 9999 (finished before started) answers 0 at once and keeps the
// group started; states 1 to 3 take the group off the started list. Then operation event 38
// is raised with 202 and the report. -1 when the started list is empty; 0 for a group not in
// it; else the queue's answer.
int32_t qvi_SetTPTProcGroupStateProc(int32_t group, int32_t state);
}
// The modifier switch of the module's groups: at 0 a finished group runs no modifiers
// (RunProcGroupModifiers answers 0 and leaves the group as it is). 1 at start.
void SetTPTCallbacksEnabled(bool on);
bool GetTPTCallbacksEnabled();
bool IsTPTProcGroupStarted(int16_t group);
// Both lists emptied, as at the start of a run.
void ResetProcGroupQueue();
