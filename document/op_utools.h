#pragma once
// The per-operation utility tools as the operation table, operation creation and the undo
// states reach them. The sets themselves belong to the tools area, which fills these hooks at
// start-up; an empty hook does nothing, as for an operation without a set.
#include <cstdint>

#include "platform/types.h"

struct UToolServiceHooks {
  void (*moveOpUTools)(int16_t from, int16_t to) = nullptr;
  void (*deleteOpUTools)(int16_t op) = nullptr;
  void (*copyOpUTools)(int16_t from, int16_t to) = nullptr;
  void (*syncOpUToolSet)(int16_t op) = nullptr;
  void (*resetOpUTools)(int16_t op, bool keep) = nullptr;
  void (*updateSelectedOpUTools)() = nullptr;
  void (*initOpUTools)(int16_t op) = nullptr;
  void (*checkOpUTools)(int16_t op) = nullptr;
  // Whether a new operation with compensation on needs automatic on/off pairs. Empty: false.
  bool (*checkOpCRCUTools)(int16_t op) = nullptr;
  // Undo snapshot: the records and text pool of every set (new handles), and the exchange of a
  // snapshot with the current sets. Empty: null handles, nothing exchanged.
  void (*buildSnapshot)(Handle* records, Handle* pool) = nullptr;
  void (*swapSnapshot)(Handle* records, Handle* pool) = nullptr;
};
void SetUToolServiceHooks(const UToolServiceHooks& hooks);
const UToolServiceHooks& GetUToolServiceHooks();

// Sets follow their operation's number (MoveOp) and go with it (KillOp).
void MoveOpUTools(int16_t from, int16_t to);
void DeleteOpUTools(int16_t op);
void CopyOpUTools(int16_t from, int16_t to);
void SyncOpUToolSet(int16_t op);
// Whether KillOp deletes the killed operation's set (a run-wide flag, initially true).
bool DeleteUToolsWithOp();
void SetDeleteUToolsWithOp(bool on);
// Keeps (keep = true: marked for a check against the new path) or deletes op's set before the
// operation is made again from its process.
void ResetOpUTools(int16_t op, bool keep);
void UpdateSelectedOpUTools();
void InitOpUTools(int16_t op);
bool CheckOpCRCUTools(int16_t op);
void CheckOpUTools(int16_t op);
