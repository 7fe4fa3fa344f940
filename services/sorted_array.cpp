/*
 * Keeps a counted list of equal-sized elements in one relocatable handle and searches it with a
 * caller's comparison. Adding an element first makes room, which may move the block, so pointers
 * are taken from the handle again afterwards. Both searches rely on the order that inserting with
 * the same comparison keeps; appending and replacing do not check it.
 */
#include "services/sorted_array.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"

namespace {

struct Header {
  int32_t count;
  int32_t elementSize;
  int32_t capacity;
  int32_t growth;
};

Header* Head(Handle h) { return h && *h ? reinterpret_cast<Header*>(*h) : nullptr; }
char* Elements(Handle h) { return *h + sizeof(Header); }

// Grows only a full array: with 8-byte elements, capacity 4 and growth 2, it asks for 16 + 48
// bytes. The size is read back to see whether the resize worked, and capacity rises only if it
// did.
bool Room(Handle h) {
  Header* hd = Head(h);
  if (hd->count < hd->capacity) return true;
  const int32_t want = hd->capacity + std::max<int32_t>(1, hd->growth);
  const Size bytes = Size(sizeof(Header)) + Size(want) * hd->elementSize;
  SetHandleSize(h, bytes);
  if (GetHandleSize(h) != bytes) return false;
  Head(h)->capacity = want;
  return true;
}

}  // namespace

Handle SortedArrayNew(int32_t capacity, int32_t elementSize, int32_t growth) {
  if (capacity < 0 || elementSize <= 0) return nullptr;
  Handle h = NewHandleClear(Size(sizeof(Header)) + Size(capacity) * elementSize);
  if (!h || !*h) return h;
  *Head(h) = {0, elementSize, capacity, std::max<int32_t>(1, growth)};
  return h;
}

int32_t SortedArrayCount(Handle a) {
  const Header* hd = Head(a);
  return hd ? hd->count : 0;
}

int32_t SortedArrayElementSize(Handle a) {
  const Header* hd = Head(a);
  return hd ? hd->elementSize : 0;
}

void* SortedArrayAt(Handle a, int32_t i) {
  const Header* hd = Head(a);
  if (!hd || i < 0 || i >= hd->count) return nullptr;
  return Elements(a) + size_t(i) * size_t(hd->elementSize);
}

bool SortedArrayAppend(Handle a, const void* element) {
  if (!Head(a) || !Room(a)) return false;
  // Read again because growing may have moved the block.
  Header* hd = Head(a);
  std::memcpy(Elements(a) + size_t(hd->count) * size_t(hd->elementSize), element, size_t(hd->elementSize));
  ++hd->count;
  return true;
}

int32_t SortedArrayInsert(Handle a, const void* element, SortedArrayCompare compare) {
  if (!Head(a)) return -1;
  int32_t lo = 0, hi = Head(a)->count;
  // Finds the first place not below the new element: among 10, 20, 20, 30, a new 20 tries index 2,
  // 1, 0 and settles on 1.
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (compare(SortedArrayAt(a, mid), element) < 0) lo = mid + 1;
    else hi = mid;
  }
  if (!Room(a)) return -1;
  Header* hd = Head(a);
  const size_t es = size_t(hd->elementSize);
  char* at = Elements(a) + size_t(lo) * es;
  std::memmove(at + es, at, size_t(hd->count - lo) * es);
  std::memcpy(at, element, es);
  ++hd->count;
  return lo;
}

void SortedArrayDelete(Handle a, int32_t i) {
  Header* hd = Head(a);
  if (!hd || i < 0 || i >= hd->count) return;
  const size_t es = size_t(hd->elementSize);
  char* at = Elements(a) + size_t(i) * es;
  std::memmove(at, at + es, size_t(hd->count - i - 1) * es);
  --hd->count;
}

bool SortedArrayReplace(Handle a, int32_t i, const void* element) {
  void* at = SortedArrayAt(a, i);
  if (!at) return false;
  std::memcpy(at, element, size_t(Head(a)->elementSize));
  return true;
}

bool SortedArrayGetCopy(Handle a, int32_t i, void* out) {
  const void* at = SortedArrayAt(a, i);
  if (!at) return false;
  std::memcpy(out, at, size_t(Head(a)->elementSize));
  return true;
}

int32_t SortedArrayFind(Handle a, const void* key, SortedArrayCompare compare) {
  int32_t lo = 0, hi = SortedArrayCount(a) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = compare(SortedArrayAt(a, mid), key);
    // Of several equal elements the probed one wins: 20 in 10, 20, 20, 20, 30 gives 2, not 1.
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

int32_t SortedArrayScan(Handle a, const void* key, SortedArrayCompare compare) {
  const int32_t n = SortedArrayCount(a);
  if (n == 0) return -1;
  for (int32_t i = 0; i < n; ++i) {
    const int c = compare(SortedArrayAt(a, i), key);
    if (c == 0) return i;
    // In 10, 20, 30, key 25 stops at 30 and gives 1; key 5 gives 0, whose element is greater.
    if (c > 0) return i > 0 ? i - 1 : 0;
  }
  return n - 1;
}

void SortedArrayForEach(Handle a, SortedArrayVisit visit, void* context) {
  // The count is read on each pass, so a visit that changes it moves the end.
  for (int32_t i = 0; i < SortedArrayCount(a); ++i) visit(i, SortedArrayAt(a, i), context);
}
