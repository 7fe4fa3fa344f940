#pragma once
// The operations of the growable array TArray (geometry/plane_geom.h): insert with cleared new
// slots, append, resize exact or by growth, emptying, removal, and find on int arrays. Growth
// follows the array's own rule: the growth step doubled until the elements fit. Elements are
// moved when the block grows, so an array of arrays keeps its inner blocks; an element that is
// removed or cut off is cleared (an inner array is freed).
#include "geometry/plane_geom.h"

#include <cstdint>
#include <type_traits>

namespace tarray_detail {
template <class T>
void Take(T& to, T& from) {
  to = from;
}
template <class U>
void Take(TArray<U>& to, TArray<U>& from) {
  delete[] to.data;
  to.data = from.data;
  to.count = from.count;
  to.capacity = from.capacity;
  to.growth = from.growth;
  from.data = nullptr;
  from.count = from.capacity = 0;
}
template <class T>
void Clear(T& e) {
  e = T();
}
template <class U>
void Clear(TArray<U>& e) {
  delete[] e.data;
  e.data = nullptr;
  e.count = e.capacity = 0;
  e.growth = 16;
}
template <class T>
void Reallocate(TArray<T>& a, int32_t cap) {
  T* block = cap > 0 ? new T[static_cast<size_t>(cap)]() : nullptr;
  const int32_t keep = a.count < cap ? a.count : cap;
  for (int32_t i = 0; i < keep; ++i) Take(block[i], a.data[i]);
  delete[] a.data;
  a.data = block;
  a.capacity = cap;
  if (a.count > cap) a.count = cap;
}
// Room for at least n: the growth step doubled until it holds n. False when the step is 0 or
// less (the room would never come).
template <class T>
bool Grow(TArray<T>& a, int32_t n) {
  if (n <= a.capacity) return true;
  if (a.growth <= 0) return false;
  int64_t cap = a.growth;
  while (cap < n) cap *= 2;
  if (cap > INT32_MAX) cap = n;
  Reallocate(a, int32_t(cap));
  return true;
}
}  // namespace tarray_detail

// Inserts n elements before position at: the new slots are cleared, then copied from src when
// given. False, with the array unchanged, for a position outside [0, count], a negative n, or a
// growth step of 0 or less when more room is needed.
template <class T>
bool TArrayInsert(TArray<T>& a, int32_t at, int32_t n, const std::type_identity_t<T>* src) {
  if (n < 0 || at < 0 || at > a.count) return false;
  if (n == 0) return true;
  const int64_t needed = int64_t(a.count) + n;
  if (needed > INT32_MAX || !tarray_detail::Grow(a, int32_t(needed))) return false;
  for (int32_t i = a.count - 1; i >= at; --i) tarray_detail::Take(a.data[i + n], a.data[i]);
  for (int32_t i = 0; i < n; ++i) tarray_detail::Clear(a.data[at + i]);
  if constexpr (std::is_copy_assignable_v<T>) {
    if (src)
      for (int32_t i = 0; i < n; ++i) a.data[at + i] = src[i];
  }
  a.count += n;
  return true;
}

// Appends n elements (cleared, or copied from src); the old count, -1 when nothing was added.
template <class T>
int32_t TArrayAppend(TArray<T>& a, int32_t n, const std::type_identity_t<T>* src) {
  const int32_t old = a.count;
  return TArrayInsert(a, a.count, n, src) ? old : -1;
}

// count becomes n. Exact: the capacity becomes n; otherwise it stays when it holds n, else it
// is the growth step doubled until it does. Elements beyond n are cleared. False for a negative
// n or when the array cannot grow.
template <class T>
bool TArrayResize(TArray<T>& a, int32_t n, bool exact) {
  if (n < 0) return false;
  if (!exact && n > a.capacity && a.growth <= 0) return false;
  for (int32_t i = n; i < a.count; ++i) tarray_detail::Clear(a.data[i]);
  if (exact && n != a.capacity) tarray_detail::Reallocate(a, n);
  else if (!exact) tarray_detail::Grow(a, n);
  a.count = n;
  return true;
}

// Room for at least n elements (the growth step doubled until it holds n); the elements stay.
template <class T>
void TArrayReserve(TArray<T>& a, int32_t n) {
  tarray_detail::Grow(a, n);
}

// A cursor over an array: done once the index reaches the count.
template <class T>
struct TArrayIterator {
  TArray<T>* array;
  int32_t index = 0;
  explicit TArrayIterator(TArray<T>& a) : array(&a) {}
  bool done() const { return index >= array->count; }
  void advance() { ++index; }
  T* current() const { return array->data + index; }
};

// Empties the array; the block stays for reuse.
template <class T>
void TArrayClear(TArray<T>& a) {
  TArrayResize(a, 0, false);
}

// Removes the element at i and closes the gap; false for an index outside [0, count).
template <class T>
bool TArrayRemoveAt(TArray<T>& a, int32_t i) {
  if (i < 0 || i >= a.count) return false;
  for (int32_t k = i; k + 1 < a.count; ++k) tarray_detail::Take(a.data[k], a.data[k + 1]);
  tarray_detail::Clear(a.data[--a.count]);
  return true;
}

// The first index holding v, -1 when none does.
template <class T>
int32_t TArrayFind(const TArray<T>& a, const std::type_identity_t<T>& v) {
  for (int32_t i = 0; i < a.count; ++i)
    if (a.data[i] == v) return i;
  return -1;
}
template <class T>
bool TArrayContains(const TArray<T>& a, const std::type_identity_t<T>& v) {
  return TArrayFind(a, v) >= 0;
}
// Removes the first element equal to v; false when there is none.
template <class T>
bool TArrayRemoveValue(TArray<T>& a, const std::type_identity_t<T>& v) {
  return TArrayRemoveAt(a, TArrayFind(a, v));
}

// The insert of int arrays.
bool IntArrayInsert(TArray<int32_t>& array, int32_t at, int32_t n, const int32_t* src);
