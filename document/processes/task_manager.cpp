/*
 * Loads an optional shared library at run time and turns calls from the program into numbered
 * events for its single entry function. LoadProcessBook opens the library and, once the entry is
 * resolved, registers the closing hooks; after that the senders pack their arguments into a
 * TaskManagerEvent and pass it on through Send. They share one bridge state and test Live first,
 * so without the library they do nothing or return a fixed answer. The qv_ functions offer the
 * senders to plug-ins.
 */
#include "document/processes/task_manager.h"

#include "platform/files.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/log.h"

#include <dlfcn.h>

#include <cstring>

namespace {

constexpr int32_t kPartClosingEvent = 8;

struct BridgeState {
  void* library = nullptr;
  ProcessBookRunProc entry = nullptr;
  bool loaded = false;
};
BridgeState gBridge;
TaskManagerHooks gHooks;

// Calls the entry unchecked, so a caller has to test Live first; a null entry would crash here.
int32_t Send(int32_t event, TaskManagerEvent& record, TaskManagerCallback callback,
             void* payload) {
  return gBridge.entry(event, &record, callback, payload);
}

// A fresh record (with at most one number in the first list) sent without a callback.
int32_t SendFresh(int32_t event, void* payload = nullptr) {
  TaskManagerEvent record;
  return Send(event, record, nullptr, payload);
}

int32_t SendNumber(int32_t event, int16_t number, void* payload = nullptr) {
  TaskManagerEvent record;
  record.first.push_back(number);
  return Send(event, record, nullptr, payload);
}

// Both parts are tested because SetProcessBookLoaded can raise the flag while no entry is
// resolved.
bool Live() { return gBridge.loaded && gBridge.entry; }

}  // namespace

void SetTaskName(TaskManagerEvent& record, const char* text) {
  // Zeroing all 262 bytes first supplies the terminator, since strncpy writes none when the text
  // fills its limit. A 300-character text leaves 261 characters and the zero at index 261.
  std::memset(record.name, 0, sizeof record.name);
  if (!text) return;
  std::strncpy(record.name, text, kTaskNameMax);
}

void SetTaskManagerHooks(const TaskManagerHooks& hooks) { gHooks = hooks; }

void LoadProcessBookFrom(const char* path) {
  // A failed dlopen leaves library null, so a later call tries again; a library without the entry
  // blocks further attempts until UnloadProcessBook.
  if (gBridge.library) return;  // once per run
  gBridge.library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (gBridge.library) {
    gBridge.entry =
        reinterpret_cast<ProcessBookRunProc>(dlsym(gBridge.library, kTaskManagerEntryName));
  } else {
    KvLogDebug("task-manager module not loaded: %s", dlerror());
  }
  if (gBridge.entry) {
    gBridge.loaded = true;
    RegisterProcessBookHooks();
  } else {
    // A library without the entry stays loaded until shutdown.
    gBridge.loaded = false;
  }
}

void LoadProcessBook() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  LoadProcessBookFrom((std::string(folder) + kTaskManagerModuleName).c_str());
}

void UnloadProcessBook() {
  // A library that loaded without the entry is freed as well.
  if (gBridge.library) {
    dlclose(gBridge.library);
    gBridge.library = nullptr;
  }
  qv_ClearFileIOCallBack(kPartClosingEvent, ProcessBookPartClosing);
  // With the entry and the flag cleared, Live turns false and later senders no longer call into
  // the closed library.
  gBridge.entry = nullptr;
  gBridge.loaded = false;
}

bool IsProcessBookLoaded() { return gBridge.loaded; }
void SetProcessBookLoaded(bool loaded) { gBridge.loaded = loaded; }

void RegisterProcessBookHooks() {
  qv_SetFileIOCallBack(kPartClosingEvent, ProcessBookPartClosing);
  // Skipped while SetTaskManagerHooks has not run, so the hooks have to be set before the module
  // is loaded.
  if (gHooks.addMainWindowCloseHook) gHooks.addMainWindowCloseHook();
}

void ProcessBookPartClosing(const char*) {
  ResetTaskManager();
  if (gHooks.clearEngineTasks) gHooks.clearEngineTasks();
}

int32_t ProcessBookCloseRequest() {
  const int32_t answer = AskTaskManagerClose();
  if (gHooks.clearEngineTasks) gHooks.clearEngineTasks();
  return answer;
}

void ShowTaskManager() {
  if (Live()) SendFresh(kTaskShow);
}
void HideTaskManager() {
  if (Live()) SendFresh(kTaskHide);
}
void ResetTaskManager() {
  if (Live()) SendFresh(kTaskReset);
}
int32_t AskTaskManagerClose() { return Live() ? SendFresh(kTaskAskClose) : 0; }

int32_t SendTaskErrorReport(int32_t code) {
  if (!Live()) return 0;
  // The code travels twice: cut to 16 bits in the first list and whole through the payload. 70000
  // appears as 4464 in the list. The payload points at this call's own parameter, so it is valid
  // only until the entry returns.
  SendNumber(kTaskErrorReport, int16_t(code), &code);
  return 1;
}

void SendTaskErrorMessage(int16_t id, const char* text) {
  if (!Live()) return;
  TaskErrorMessage payload{id, text ? text : ""};
  SendNumber(kTaskErrorMessage, id, &payload);
}

void AddTaskManagerTask(TaskManagerEvent& record, TaskManagerCallback callback, void* data) {
  if (Live()) Send(kTaskAdd, record, callback, data);
}

bool SendTaskProgress(int16_t id, int16_t value, const char* text) {
  if (!Live()) return true;
  TaskProgress payload{id, value, text ? text : ""};
  // Only an answer of exactly 1 lets the task go on; 0 or another value reads as a stop.
  return SendNumber(kTaskProgress, id, &payload) == 1;
}

int32_t AskTaskOpDelete(int16_t op) { return Live() ? SendNumber(kTaskAskOpDelete, op) : 0; }
int32_t AskTaskToolDelete(int16_t tool) {
  return Live() ? SendNumber(kTaskAskToolDelete, tool) : 0;
}
int32_t SendAllOpsFinished() { return Live() ? SendFresh(kTaskAllOpsFinished) : 1; }

int32_t NotifyProcGroupOpsFinished(int16_t group) {
  if (!Live()) return 1;
  TaskManagerEvent record;
  // The group goes into number and the first list stays empty, unlike the events sent through
  // SendNumber.
  record.number = group;
  return Send(kTaskGroupOpsFinished, record, nullptr, nullptr);
}

bool qv_AllOpsFinished() { return SendAllOpsFinished() != 0; }
bool qv_AllProcGroupOpsFinished(int16_t group) { return NotifyProcGroupOpsFinished(group) != 0; }

void qv_AddTaskManager(int32_t task, const char* name, uint8_t flag, TaskManagerCallback callback,
                       void* data) {
  qv_AddTaskManagerEx(task, 0, nullptr, name, flag, callback, data);
}

void qv_AddTaskManagerEx(int32_t task, int32_t count, const int16_t* items, const char* name,
                         uint8_t flag, TaskManagerCallback callback, void* data) {
  if (!Live() || task < INT16_MIN || task > INT16_MAX) return;
  TaskManagerEvent record;
  // opProcess stays empty on this path; a caller that needs the map fills its own record and uses
  // AddTaskManagerTask.
  record.first.push_back(int16_t(task));
  if (count > 0 && items) record.second.assign(items, items + count);
  SetTaskName(record, name);
  record.flag = flag;
  AddTaskManagerTask(record, callback, data);
}

int32_t qv_ErrorReport(int32_t code) { return SendTaskErrorReport(code); }
void qv_ErrorMessage(int16_t id, const char* text) { SendTaskErrorMessage(id, text); }
