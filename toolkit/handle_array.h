#pragma once
// A growable array of fixed-size records kept in a relocatable handle: a header handle holding
// the count, the element size and the handle of the record storage. Records lie back to back in
// the storage, record i at byte i * element size; the storage may hold spare room and never
// shrinks. Indexes are signed 16-bit with -1 for no record, so an array holds at most 32,767
// records: appending or inserting past that is refused rather than wrapping the count.
//
// Every operation checks that the handle it is given is a header (its size is that of the
// record); anything else is refused with the neutral answer. The storage is locked only for
// the length of one operation: callers keep indexes, never record addresses.
#include <cstdint>

#include "platform/types.h"

struct HandleArrayHeader {
  int16_t count;        // records in use
  int16_t elementSize;  // bytes per record
  Handle data;          // the record storage, null after HandleArrayDisposeData
};

inline constexpr int16_t kHandleArrayMaxCount = 32767;
inline constexpr int16_t kHandleArrayGrowth = 10;  // records of room added by each growth

// (key or new record, stored record): negative, zero or positive as for bsearch. The sorted
// insert and the locate look at the low 16 bits of the answer, taken as signed.
using HandleArrayCompare = int (*)(const void* key, const void* record);
using HandleArrayVisitor = void (*)(int16_t index, void* record, void* context);

// A new header. With `existing` the storage is adopted and the count is its size divided by the
// element size; without it an empty storage of capacity * element size bytes is allocated.
// Null when a handle cannot be had, the element size is not positive, or the adopted storage
// holds more records than an index can address.
Handle NewHandleArray(int16_t capacity, int16_t elementSize, Handle existing = nullptr);
uint16_t HandleArrayCount(Handle array);
int16_t HandleArrayElementSize(Handle array);  // 0 for a handle that is not a header
Handle HandleArrayData(Handle array);          // the storage, owned by the array
// The new record's index, or -1 (nothing stored) when the array is full or cannot grow.
int16_t HandleArrayAppend(Handle array, const void* record);
// Before the first stored record that does not compare below it; its index, or -1 as Append.
int16_t HandleArrayInsertSorted(Handle array, const void* record, HandleArrayCompare compare);
// Binary search; the index of a matching record or -1.
int16_t HandleArraySearch(Handle array, const void* key, HandleArrayCompare compare);
// The last record not after the key: an equal one, the one before the first greater one (0 when
// that is the first), count - 1 past the end, -1 for an empty array.
int16_t HandleArrayLocate(Handle array, const void* key, HandleArrayCompare compare);
// A NewPtr copy of the record, freed by the caller with DisposePtr; null out of range.
Ptr HandleArrayCopyItem(Handle array, int16_t index);
// Copies a record out into `out` (element size bytes); false out of range.
bool HandleArrayGetItem(Handle array, int16_t index, void* out);
void HandleArraySetItem(Handle array, int16_t index, const void* record);  // out of range: nothing
void HandleArrayDelete(Handle array, int16_t index);                       // out of range: nothing
void HandleArrayForEach(Handle array, HandleArrayVisitor visit, void* context);
// Frees the storage only; count 0. The owner disposes the header itself.
void HandleArrayDisposeData(Handle array);
// When the storage is full, adds room for ten more records (no more than an index can address).
// True when the storage has room for one more record afterwards.
bool HandleArrayGrow(Handle array);
// The storage and the header together, for owners that drop the whole array.
void DisposeHandleArray(Handle array);
