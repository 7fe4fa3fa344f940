#pragma once
// Sorted arrays of fixed-size packed elements in one handle: a small header (count, element
// size, room, growth) followed by the elements. The record file's lists are such arrays; the
// record's data handle is the array itself, so disposing the handle releases the whole list.
#include <cstdint>

#include "platform/types.h"

using SortedArrayCompare = int (*)(const void* a, const void* b);
using SortedArrayVisit = void (*)(int32_t index, const void* element, void* context);

// A new empty array with room for `capacity` elements, growing by `growth` (at least 1) when full.
// Null when the handle cannot be had.
Handle SortedArrayNew(int32_t capacity, int32_t elementSize, int32_t growth);
int32_t SortedArrayCount(Handle array);  // 0 for null
int32_t SortedArrayElementSize(Handle array);
// The element's bytes inside the handle (valid until the array changes); null out of range.
void* SortedArrayAt(Handle array, int32_t index);
bool SortedArrayAppend(Handle array, const void* element);  // false when it cannot grow
// Inserted before the first element that compares equal or greater; its index, -1 when the array
// cannot grow.
int32_t SortedArrayInsert(Handle array, const void* element, SortedArrayCompare compare);
void SortedArrayDelete(Handle array, int32_t index);  // out of range: ignored
bool SortedArrayReplace(Handle array, int32_t index, const void* element);
bool SortedArrayGetCopy(Handle array, int32_t index, void* out);  // false out of range
// Binary search: the index of an element that compares equal, or -1.
int32_t SortedArrayFind(Handle array, const void* key, SortedArrayCompare compare);
// The first equal element; on the first greater one, the previous index (or 0); at the end the
// last index; -1 for an empty array.
int32_t SortedArrayScan(Handle array, const void* key, SortedArrayCompare compare);
void SortedArrayForEach(Handle array, SortedArrayVisit visit, void* context);
