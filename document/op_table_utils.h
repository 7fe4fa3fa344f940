#pragma once
// Operations on whole operations and on the operation table rather than on one field: copies,
// the owner of a data slot, orphan records, and the entries of status/slot list handles.
#include "platform/types.h"

class CPath;

#include <cstdint>
#include <vector>

// The operation number whose entry uses slot s; 0 for a negative slot or a slot no operation
// uses (a killed operation's slot included).
int16_t GetOpNumberOfSlot(int16_t slot);

// Gives to a copy of the operation at from: a fresh record with from's status, head fields,
// information record, stored paths, stock history, texts, custom data, utility tool set and
// tile flags. Whatever was at to is deleted first. Nothing when the numbers are equal or
// neither holds an operation; from without an operation only deletes to.
void CopyOp(int16_t from, int16_t to);

// Frees every record in use that no operation refers to. A table without such records is left
// as it is, its data-changed flag untouched.
void PurgeOrphanSlots();

// Copies the eleven per-slot stored paths of slot from to slot to (kind 5 under its own key; a
// slot whose key does not fit has no kind-5 path). Half a copy is deleted again.
void CopyOpSlotPaths(int16_t from, int16_t to);

// Whether a list of slots holds slot.
bool SlotListContains(int16_t slot, const std::vector<int16_t>& list);
// One entry of a status/slot list handle (16-bit entries): the 14 slot bits, or the 2 status
// bits (value shifted into bits 15-14), replaced, the other bits kept. Nothing for a number
// outside the handle; SetEntryStatus returns the new entry (0 then).
void SetEntrySlot(Handle list, int32_t number, int16_t value);
uint16_t SetEntryStatus(Handle list, int32_t number, int32_t value);
// A copy of the operation list handle; null when there is no list.
Handle SnapshotOpList();

// Appends every selected operation (tile flag 0x02) and then each of its sibling utility
// operations not yet in the list.
void CollectSelectedOpsWithSiblings(std::vector<int16_t>& list);
// The indices of every stored path of the per-slot kinds other than 5, sorted, no duplicates.
void CollectPathSlots(std::vector<int16_t>& list);
// The slots of every operation and every slot an undo state holds, sorted, no duplicates.
void CollectLiveSlots(std::vector<int16_t>& list);
// The first operation with status 2, a lathe record, chain flag 0 and op's creating process id
// and item; -1 when there is none.
int16_t FindSiblingLatheOp(int16_t op);
// Gives op a fresh data slot and keeps its number, status, head fields, information record,
// stored paths, texts, stock history and custom data. Nothing for a number without an operation.
void DupOpWithNewSlot(int16_t op);

// The process list's group marker: at 1 the current process group is saved before new
// operations are announced. 0 at start.
void SetProcessGroupMarker(uint8_t marker);
uint8_t GetProcessGroupMarker();
// Announces each operation of list in order (AnnounceNewOp); unless noSave, with the marker at 1
// the current process group is saved first.
void AnnounceNewOps(const std::vector<int16_t>& list, bool noSave);

// The check each complete process passes before its operations are made, and the alert of its
// code. The machine area fills them; empty, every process passes.
struct ProcessCreationCheckHooks {
  int32_t (*check)(int16_t process) = nullptr;  // 0 passes, else an error code
  void (*alert)(int32_t code) = nullptr;
};
void SetProcessCreationCheckHooks(const ProcessCreationCheckHooks& hooks);

// Splits the complete processes (status 2) for operation creation: first gets those that run
// over the selection sets they take solid geometry from (a custom type decides by answering
// event 40 with a non-zero value), second the rest; a drilling process that makes holes from
// its entries or its geometry lies in both. A process that fails its check is alerted and left
// out. With tidy both lists are sorted without duplicates. The lists are appended to.
void SplitProcessesForCreation(std::vector<int16_t>& first, std::vector<int16_t>& second,
                               bool tidy);

// The move check of a new toolpath: a motion element whose end points are not finite numbers
// cannot be run; with strict set, a plain line or rapid that goes nowhere fails as well.
bool PathMovesPass(CPath& path, bool strict);
// Appends to out every element of path but those that fail the move check.
void WriteCorrectedMoves(CPath& path, bool strict, CPath& out);

// Checks the toolpaths of operations just made by a process (mill contour, pocket and surface
// operations without a custom type; others are skipped): a toolpath that fails the move check
// is replaced by its corrected copy, and with the part's small-arc preference on its tiny arcs
// become lines. Answers -5267 when a toolpath was repaired, else -5265 when no listed operation
// had a toolpath (an empty list included), else 0.
int16_t ValidateNewOpPaths(const std::vector<int16_t>& list, bool strict);
