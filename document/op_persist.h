#pragma once
// The operation table in the part document: 'ocel' 0 "Operation cell list" (16,001 16-bit
// entries, exactly 32,002 bytes) and 'ops ' 0 "Operation list" (slot count x 4,031 bytes),
// and the part resources keyed by a data slot that follow a record when it changes slot:
// 'opcm' s, 'hist' s, 'util' s+1 and ~s, 'cust' s and 'cusx' s.
#include "platform/types.h"

#include <cstdint>

// Part open. A missing list or table gives an empty one. A list that is not exactly 32,002
// bytes, a table of more than 16,384 records, an entry with a nonzero status whose slot lies
// past the table, or two such entries naming the same slot refuses the part: an alert says so,
// the table stays empty and false is returned; nothing is written back over the stored
// resources.
bool LoadOpList();
// Writes whichever of the two resources changed (an unchanged table writes nothing), then the
// stored-path tables. A flag is cleared only once its resource is in the part file, so a
// refused add is tried again at the next save. True when everything that was due is written.
bool SaveOpList();
// Deletes every process group resource that no operation refers to.
void PruneProcessResources();

void MoveOpCommentRes(int16_t from, int16_t to);
void MoveOpStockHistoryRes(int16_t from, int16_t to);
void MoveOpUtilRes(int16_t from, int16_t to);
// Replace the slot's 'cust' / 'cusx' by a copy of h; a null h only deletes.
void StoreOpCustomCopy(int16_t slot, Handle h);
void StoreOpCustomXCopy(int16_t slot, Handle h);

// The 'cust' (ex false) or 'cusx' (ex true) resource of a slot, loaded; null when there is none.
Handle GetSlotCustomHandle(int16_t slot, bool ex);

// Plain and raw named-stream custom data of an operation (its slot's 'cust' and 'cusx').
Handle GetOpCustomDataHandle(int16_t op);
Handle GetOpCustomDataExHandle(int16_t op);
int32_t GetOpCustomDataSize(int16_t op);
int32_t GetOpCustomDataExSize(int16_t op);
// Copies the plain block into dst when given; returns its length (0 when absent).
int32_t GetOpCustomData(int16_t op, void* dst);
// length > 0: the plain block becomes a copy of source; 0: it is removed. Reports the change.
void SetOpCustomData(int16_t op, int32_t length, const void* source);

// True while the stored table was refused at load (the part must not be saved over it).
bool OpTableDamaged();
