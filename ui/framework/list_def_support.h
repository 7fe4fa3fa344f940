#pragma once
// Pieces the program's list definitions share: the list behind the definition's argument, the
// packed cell, and bounded reads of records in handles.
#include "platform/lists.h"
#include "platform/memory.h"

#include <cstdint>
#include <cstring>

namespace listdefs {

// The list the manager passed, null when it is not a live list.
inline ListHandle ListOf(void* list) {
  ListHandle l = static_cast<ListHandle>(list);
  return l && IsValidListHandle(l) ? l : nullptr;
}

inline int16_t RowOf(int32_t cell) { return int16_t(uint32_t(cell) & 0xFFFF); }
inline int16_t ColumnOf(int32_t cell) { return int16_t(uint32_t(cell) >> 16); }

// The handle's size in bytes; 0 for a null or empty handle.
inline int32_t SizeOf(Handle h) { return h && *h ? int32_t(GetHandleSize(h)) : 0; }

// Copies `size` bytes at `offset` of the handle into out; false (out untouched) when they do not
// all lie inside it.
inline bool ReadAt(Handle h, int64_t offset, void* out, int32_t size) {
  const int64_t have = SizeOf(h);
  if (offset < 0 || size < 0 || offset + size > have) return false;
  std::memcpy(out, *h + offset, size_t(size));
  return true;
}

// The user handle's record of type T, when the handle holds at least one.
template <typename T>
bool UserRecord(ListHandle l, T* out) {
  return ReadAt((**l).userHandle, 0, out, int32_t(sizeof(T)));
}

// The text of a name block (up to its first NUL, within the handle).
inline void NameText(Handle h, char* out, size_t outSize) {
  const int32_t size = SizeOf(h);
  size_t n = 0;
  while (n + 1 < outSize && int32_t(n) < size && (*h)[n] != 0) {
    out[n] = (*h)[n];
    ++n;
  }
  out[n] = 0;
}

}  // namespace listdefs
