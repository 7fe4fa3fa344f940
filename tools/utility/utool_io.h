#pragma once
// The utility tools of all operations in the part file ('UTls': 34-byte records in operation
// order, 'UTxt': the texts of the text tools) and the same two blocks held as an undo snapshot.
#include <cstdint>

#include "platform/types.h"

// A new records handle (CountAllUTools() × 34 bytes) of the current sets; the run's text pool is
// replaced by a new one holding their texts.
Handle BuildUToolRecords();
// Appends the tools of the records to their operations' sets (made in window 171 when missing).
// Whole records only; unknown kinds and operation numbers outside 0..16,000 are skipped.
void ReadUToolRecords(Handle records);
// The run's current text pool (may be null) and a copy of it.
Handle CurrentUToolText();
Handle CopyUToolText();
// Makes pool (taken) the run's text pool; the old one is disposed.
void SetUToolText(Handle pool);

void SaveUTools(int16_t id);
void LoadUTools(int16_t id);
void DeleteUToolResources(int16_t id);
void RenumberUToolResources(int16_t from, int16_t to);
void SaveUToolsCopy();
void RestoreUToolsCopy();
void DeleteUToolsCopies();
// Exchanges the current tools with the snapshot (records, pool); the snapshot's handles are
// replaced by those of the tools it replaced. Twice returns to the first state.
void SwapUToolSnapshot(Handle& records, Handle& pool);
