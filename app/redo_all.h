#pragma once
// Redo all: every operation of the part regenerated from its process group, in one undo step;
// reached from the Edit menu (command 73), the operation tile menu, the plug-in interface and
// scripts. The run's status values are read by plug-ins and by the operation creation, which
// defers its per-group error reports to the end of a redo-all run.
#include <cstdint>
#include <vector>

// True when it ran (also with nothing to redo), false when it was not allowed to start: the CAM
// palette (actions item 4) is hidden, or a plug-in answered the closing event 38's question (100)
// with a veto.
bool RedoAllOperations(bool async);
// The process groups the part's operations were made from, each once, in the order of their
// first operation (the list is emptied first).
void CollectOpProcesses(std::vector<int16_t>& groups);
// Show the CAM palette first when it is hidden, then redo all; 0 when it ran, -1 otherwise.
extern "C" {
int32_t qv_RedoAllOps();
int32_t qv_RedoAllOpsAsync();
int32_t qv_GetRedoAllOpStatus(int32_t* status);
}
bool IsRedoAllRunning();
// The sync status: 1 while a run of the synchronous entry goes on. Do-It sets it for its own run.
void SetRedoAllOpSyncStatus(int32_t status);
int32_t GetRedoAllOpSyncStatus();

// The operation opened for a single regeneration: it and the operations of its process
// selected in the operation tiles, its process group loaded and its process current. False for
// an operation that does not exist.
bool OpenOpForRedo(int16_t op);

// The Do-It-pending and process-batch flags.
void SetDoItPending(int32_t on);
int32_t IsDoItPending();
void SetProcessBatch(int32_t on);
int32_t IsProcessBatch();

// MaterialClassUsesAltUnits, which the calculator's labels read, is the cutting data's
// (tools/material/speeds_feeds.h).

// Adjustments of a new mill process's record (the process-dialog opener applies them).
struct trOpInfo;
void ResetNewProcessOptions(trOpInfo& info);
void ClearNewProcessFields(trOpInfo& info);

// Reversing one operation's toolpath (direction flag 0) or its levels (flag 1: existing mill
// contours and pockets whose group has not both a solid and a shape selection); false when it
// did not apply. A lathe operation keeps its flags. The geometry window is repainted, the
// operation's cached display paths dropped and its cut-part render marked out of date.
bool ReverseOpToolpath(int16_t op);
bool ReverseOpToolpathHV(int16_t op);

// What the operation commands ask of windows not built here; empty entries do nothing and
// answer no (nothing cached dropped, no caption changed, no wizard, no dialog up, no CS).
struct OpCommandShellHooks {
  void (*dropCachedPaths)(int16_t op) = nullptr;
  // Item 1 of the CAM palette: its busy caption while redo all re-creates a group (true), its
  // own caption again at the end (false).
  void (*setRedoCaption)(bool busy) = nullptr;
  // The hole wizard manager re-read after a group with stored hole data was loaded; a wizard
  // closed.
  void (*refreshHoleWizards)() = nullptr;
  void (*closeHoleWizard)(int32_t wizard) = nullptr;
  // The operation dialog module's window or the operation data dialog is up; op shown in the
  // operation dialog.
  bool (*opDialogUp)() = nullptr;
  void (*showOpInDialog)(int16_t op) = nullptr;
  // The coordinate system that matches the tool's orientation on the current machine; -1 none.
  int32_t (*toolOrientationCS)(int32_t tool) = nullptr;
};
void SetOpCommandShellHooks(const OpCommandShellHooks& hooks);
const OpCommandShellHooks& GetOpCommandShellHooks();

// The openers of a process's dialog, one for mill and one for lathe processes, each registered
// by its dialogs. mode: 0 a new process, 1 a tool assigned, 2 the kind changed, 3 opened as it
// stands (a double click on its row); previousKind is the kind before the change.
using ProcessDialogOpener = void (*)(int16_t process, int16_t mode, int16_t previousKind);
void SetProcessDialogOpener(bool lathe, ProcessDialogOpener opener);
// Opens process n's dialog with the opener of its machine kind (lathe for machine type 1);
// nothing when that opener is not registered.
void OpenProcessDialog(int16_t process, int16_t mode, int16_t previousKind);
// Event 7 (a process's dialog is about to open) told to the plug-ins and to the custom process
// types; true when the process is of a custom type whose callback answered non-zero: that type
// shows its own dialog and no built-in one opens.
bool CustomTypeTakesProcessDialog(int16_t process);
// Lets the operation transforms of the tile menu and of the plug-in calls reach the shell's
// repaint after a reversal.
void InstallOpCommandHooks();

// The operation dialogs brought in line with a newly selected operation; for an operation that
// does not exist the utility markers' window is closed.
void OpSelectionChanged(int16_t op);
// With the dialog preference that follows processes (byte 6) on: the first process whose item
// number is the one that created op becomes current, its dialog opened when it is selected.
void SelectProcessOfOp(int16_t op);
// The machine-definition errors of a process or a tool fixed where they can be; true when every
// error found was handled (a left-alone process code 3 or 6 counts as handled).
bool RepairProcessErrors(int16_t process);
bool RepairToolErrors(int32_t tool);
// On a machine with a rotary axis and with at most one selected process: the current operation
// and path coordinate systems become the one that suits the process's tool.
void SetCSFromProcessTool(int16_t process);
