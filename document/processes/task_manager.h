#pragma once
// The task-manager module: an optional shared object ("ProcessBook.so" in the program folder)
// that shows long machining tasks, their progress and errors, and is told when operations,
// tools or the part go away. The program reaches it through its one entry "ProcessBook_Run"
// with an event code and an event record; without the module every sender answers neutrally.
//
// `TaskManagerEvent` is handed to the module by pointer and holds standard containers, so a
// module must be built against this header with the same compiler and standard library. The
// fields and their order are fixed: number, name, first number list, second number list, flag,
// the operation-to-process map.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr const char* kTaskManagerModuleName = "ProcessBook.so";
constexpr const char* kTaskManagerEntryName = "ProcessBook_Run";
constexpr size_t kTaskNameMax = 261;  // characters; the field holds the terminator besides

// Event codes of the entry.
enum TaskManagerEventCode : int32_t {
  kTaskShow = 0,
  kTaskHide = 1,
  kTaskReset = 2,
  kTaskAskClose = 3,
  kTaskErrorReport = 4,
  kTaskErrorMessage = 5,
  kTaskAdd = 6,
  kTaskProgress = 7,
  kTaskAskOpDelete = 8,
  kTaskAskToolDelete = 9,
  kTaskAllOpsFinished = 10,
  kTaskGroupOpsFinished = 11,
};

struct TaskManagerEvent {
  int16_t number = 0;                 // the process group of event 11
  char name[kTaskNameMax + 1] = {};   // NUL-terminated
  std::vector<int16_t> first;         // the numbers the event concerns
  std::vector<int16_t> second;        // further numbers of a task (event 6)
  uint8_t flag = 1;
  std::map<int16_t, int16_t> opProcess;  // operation number -> process number (event 6)
};

// Copies the text into the record's name, cut to 261 characters.
void SetTaskName(TaskManagerEvent& record, const char* text);

// Payloads of events 5 and 7 (event 4 hands a pointer to the int32 error code).
struct TaskErrorMessage {
  int16_t id;
  std::string text;
};
struct TaskProgress {
  int16_t id;
  int16_t value;
  std::string text;
};

using TaskManagerCallback = uint8_t (*)(int32_t message, TaskManagerEvent* record, int64_t a,
                                        int64_t b);
using ProcessBookRunProc = int32_t (*)(int32_t event, TaskManagerEvent* record,
                                       TaskManagerCallback callback, void* payload);

// Calls the bridge needs from layers above and from subsystems that come later.
struct TaskManagerHooks {
  // Registers the main window's close-request hook (message 16, hook row 1); the hook calls
  // ProcessBookCloseRequest and returns its answer.
  void (*addMainWindowCloseHook)() = nullptr;
  // Empties the task table of the advanced 3-D engine bridge.
  void (*clearEngineTasks)() = nullptr;
};
void SetTaskManagerHooks(const TaskManagerHooks& hooks);

// ---- Module lifetime --------------------------------------------------------------------------
// Loads "ProcessBook.so" from the program folder; a missing library or entry is not reported.
// The hooks are registered once, only when the entry was found.
void LoadProcessBook();
void LoadProcessBookFrom(const char* path);
// Frees the library when the module was loaded; the flag is cleared.
void UnloadProcessBook();
bool IsProcessBookLoaded();
void SetProcessBookLoaded(bool loaded);
// The part-closing hook (file-I/O event 8) and the main window's close-request hook.
void RegisterProcessBookHooks();
void ProcessBookPartClosing(const char* path);
// Event 3; -1 makes the main window swallow the close request.
int32_t ProcessBookCloseRequest();

// ---- Senders ----------------------------------------------------------------------------------
void ShowTaskManager();
void HideTaskManager();
void ResetTaskManager();
int32_t AskTaskManagerClose();             // 0 without the module
int32_t SendTaskErrorReport(int32_t code); // 1 when sent, 0 without the module
void SendTaskErrorMessage(int16_t id, const char* text);
void AddTaskManagerTask(TaskManagerEvent& record, TaskManagerCallback callback, void* data);
bool SendTaskProgress(int16_t id, int16_t value, const char* text);  // true: go on
int32_t AskTaskOpDelete(int16_t op);       // 0 (no veto) without the module
int32_t AskTaskToolDelete(int16_t tool);   // 0 without the module
int32_t SendAllOpsFinished();              // 1 without the module
int32_t NotifyProcGroupOpsFinished(int16_t group);  // 1 without the module

// The plug-in functions over the senders (exported with C names).
extern "C" {
bool qv_AllOpsFinished();
bool qv_AllProcGroupOpsFinished(int16_t group);
}
// The exports: event 6 with the task number in the first list, the first `count` items (none
// for a null array or a count below 1) in the second, the name cut to 261 characters and the
// flag. Nothing without the module, and nothing for a task number outside the 16-bit range
// (refused rather than wrapped).
extern "C" {
void qv_AddTaskManager(int32_t task, const char* name, uint8_t flag, TaskManagerCallback callback,
                       void* data);
void qv_AddTaskManagerEx(int32_t task, int32_t count, const int16_t* items, const char* name,
                         uint8_t flag, TaskManagerCallback callback, void* data);
}
extern "C" {
int32_t qv_ErrorReport(int32_t code);
void qv_ErrorMessage(int16_t id, const char* text);
}
