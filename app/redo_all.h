#pragma once
// Redo all: every operation of the part regenerated from its process group, in one undo step;
// reached from the Edit menu (command 73), the operation tile menu, the plug-in interface and
// scripts. The run's status values are read by plug-ins and by the operation creation, which
// defers its per-group error reports to the end of a redo-all run.
#include <cstdint>

// True when it ran (also with nothing to redo), false when it was not allowed to start: the CAM
// palette (actions item 4) is hidden, or a plug-in answered the closing event 38's question (100)
// with a veto.
bool RedoAllOperations(bool async);
// Show the CAM palette first when it is hidden, then redo all; 0 when it ran, -1 otherwise.
int32_t qv_RedoAllOps();
int32_t qv_RedoAllOpsAsync();
int32_t qv_GetRedoAllOpStatus(int32_t* status);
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

// The material class codes a mill part shows in its other unit system: 3, 4, 5, 8 and above 10;
// none on a lathe part. The record form takes the code as decimal text in its first field.
bool MaterialClassUsesAltUnits(int32_t classCode);
bool MaterialClassUsesAltUnits(const char* classCodeText);

// Adjustments of a new mill process's record (the process-dialog opener applies them).
struct trOpInfo;
void ResetNewProcessOptions(trOpInfo& info);
void ClearNewProcessFields(trOpInfo& info);
