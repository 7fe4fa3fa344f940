#pragma once
// The one undo history of the open part. Every undoable action pushes a state of its kind
// before it changes the document (PushUndoState, document/undo_registry.h); Edit > Undo and
// Redo swap the state before or at the cursor. Grouped pushes make one step, the history is
// trimmed from the front to its memory budget, and listeners hear every step replayed.
#include "document/undo_registry.h"

#include <cstdint>
#include <vector>

// The manager's side of PushUndoState, BeginMultipleUndo and EndMultipleUndo.
void RecordUndoStep(int32_t kind);
void OpenUndoGroup();
void CloseUndoGroup();

// A kind-30 step whose capture and swap are done by a plug-in callback.
void PushCustomUndoState(CustomUndoCallback callback, void* userData);
bool IsMultipleUndoOpen();

// Empties the whole history, then frees the slots held for undo (processes, tools, operations).
void CommitUndoStates();
// flag 1: the same. flag 0 ends an ordinary action: the manager records at push time, so this
// only closes an open group.
void CommitUndoStates(int32_t flag);
// The tool table's commit step (the tools area installs it at start-up). Empty: none.
void SetCommitToolSlotsHook(void (*hook)());
// Undoes the latest step and forgets it (its action was cancelled); no listener is told.
void RevertLastUndo();
// Appended to the latest undoable step; dropped when there is none.
void AttachAttributeEdit(const UndoAttributeEdit& edit);

// Both hold the synchronisation chart for their whole run (SetSyncWindowHold).
void UndoLastStep();
void RedoNextStep();
// The chart's hold: proc(true, -) holds it and answers the state it was in; proc(false, that
// state) gives it back. Null: nothing is held.
using SyncWindowHoldProc = bool (*)(bool hold, bool previous);
void SetSyncWindowHold(SyncWindowHoldProc proc);
bool CanUndo();
bool CanRedo();
// Every operation data slot that an operation list held in the history refers to.
void CollectUndoOpSlots(std::vector<int16_t>& slots);
// Every solid table a step of the history holds, on both sides of the cursor and in a group
// still open: each is what the table becomes when its step is replayed. The pointers stay
// valid until the history next changes.
void CollectUndoSolidTables(std::vector<const std::vector<uint8_t>*>& tables);

// GetLastUndoKind is the operation table's (document/op_services.h).
void SetLastUndoKind(int32_t kind);
int32_t UndoManagerLastKind();
bool IsToolCreateUndo();

// Listeners: (callback type 0, API undo type, event, user data); events 0 undone, 1 redone,
// 2 and 3 one member of a group undone or redone.
using UndoCallback = int32_t (*)(int32_t type, int32_t undoType, int32_t event, void* userData);
// Type 0 only; a pair already listed is not added again. False for another type.
bool AddUndoCallback(int32_t type, UndoCallback function, void* userData);
bool RemoveUndoCallback(int32_t type, UndoCallback function, void* userData);
void NotifyUndoCallbacks(int32_t type, int32_t kind, int32_t event);
void NotifyGroupedUndo(int32_t kind, int32_t event);
// The plug-in API's forms: -1 for a type other than 0; clearing an absent pair gives -2.
extern "C" int32_t qv_SetUndoCallBack(int32_t type, UndoCallback function, void* userData);
extern "C" int32_t qv_ClearUndoCallBack(int32_t type, UndoCallback function, void* userData);
bool qv_GetMultiUndo();
// A kind-30 step holding a copy of the plug-in's bytes (none for null data or a size below 1),
// when kind 30 may be recorded; always 0.
extern "C" int32_t qv_CreateCustomUndo(const void* data, int32_t size);

// The step an undo would replay (the one before the cursor); null when there is none.
const UndoState* LatestUndoStep();

// Budget and history figures.
int64_t UndoMemoryLimitBytes();
int64_t UndoHistoryBytes();
int32_t UndoHistoryCount();

// Forgets the history without discarding (program exit) and resets the module state, the
// selection-undo permission and the listeners; for tests and shutdown.
void ResetUndoManager();
