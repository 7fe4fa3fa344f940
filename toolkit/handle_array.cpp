/*
 * Keeps a growable array of equal-sized records in two handles: a small header with count and
 * record size, and the storage it points to. Each operation validates the header first, and those
 * that reach into the records lock the storage for their duration. Adding makes room before
 * locking, because resizing may have to move the block. Indexes start at 0, and the
 * index-returning functions answer -1 on failure.
 */
#include "toolkit/handle_array.h"

#include <cstdlib>

#include "platform/memory.h"

namespace {

HandleArrayHeader* HeaderOf(Handle array) {
  // The exact block size is the test for a header. Refusing record sizes of zero or less also
  // protects the divisions by elementSize elsewhere.
  if (!array || !*array || GetHandleSize(array) != Size(sizeof(HandleArrayHeader))) return nullptr;
  auto* h = reinterpret_cast<HandleArrayHeader*>(*array);
  if (h->elementSize <= 0 || h->count < 0) return nullptr;
  return h;
}

// Records the storage can hold as it stands.
int32_t Room(const HandleArrayHeader* h) {
  // Rounds down: 100 bytes of 12-byte records hold 8.
  return h->data ? int32_t(GetHandleSize(h->data) / h->elementSize) : 0;
}

char* Slot(Handle data, int16_t elementSize, int32_t index) { return *data + size_t(index) * size_t(elementSize); }

// Locks the storage for one operation and unlocks it when the operation returns.
class Locked {
 public:
  explicit Locked(Handle data) : data_(data) {
    if (data_) HLock(data_);
  }
  ~Locked() {
    if (data_) HUnlock(data_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Handle data_;
};

// A header whose storage has room for one more record, or null.
HandleArrayHeader* ReadyForOneMore(Handle array) {
  HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || h->count >= kHandleArrayMaxCount) return nullptr;
  if (!HandleArrayGrow(array)) return nullptr;
  // The header is itself in a relocatable block, and growing the storage can move it, so the
  // pointer is fetched afresh.
  return HeaderOf(array);
}

// Reduces a comparison result to its low 16 bits with sign: 65536 becomes 0 and 40000 becomes
// -25536. Comparison functions used for inserting and locating must therefore answer within the
// 16-bit range.
int16_t Low16(int v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFFu)); }

}  // namespace

// An existing handle is adopted, not copied: 50 bytes of 12-byte records give a count of 4, and
// DisposeHandleArray later frees the handle. When null is returned, the existing handle still
// belongs to the caller. A negative capacity counts as 0.
Handle NewHandleArray(int16_t capacity, int16_t elementSize, Handle existing) {
  if (elementSize <= 0) return nullptr;
  if (existing && GetHandleSize(existing) / elementSize > kHandleArrayMaxCount) return nullptr;
  Handle header = NewHandle(Size(sizeof(HandleArrayHeader)));
  if (!header) return nullptr;
  HandleArrayHeader h{0, elementSize, existing};
  if (existing) {
    h.count = int16_t(GetHandleSize(existing) / elementSize);
  } else {
    const int32_t records = capacity > 0 ? capacity : 0;
    h.data = NewHandle(Size(records) * elementSize);
    if (!h.data) {
      DisposeHandle(header);
      return nullptr;
    }
  }
  *reinterpret_cast<HandleArrayHeader*>(*header) = h;
  return header;
}

uint16_t HandleArrayCount(Handle array) {
  const HandleArrayHeader* h = HeaderOf(array);
  return h ? uint16_t(h->count) : uint16_t(0);
}

int16_t HandleArrayElementSize(Handle array) {
  const HandleArrayHeader* h = HeaderOf(array);
  return h ? h->elementSize : int16_t(0);
}

Handle HandleArrayData(Handle array) {
  const HandleArrayHeader* h = HeaderOf(array);
  return h ? h->data : nullptr;
}

// Does nothing while a free record remains. Otherwise it adds kHandleArrayGrowth records, capped
// at kHandleArrayMaxCount, and judges success by whether the storage really became larger.
bool HandleArrayGrow(Handle array) {
  HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data) return false;
  const int32_t room = Room(h);
  if (h->count < room) return true;
  if (room >= kHandleArrayMaxCount) return false;
  const int32_t records = room + kHandleArrayGrowth > kHandleArrayMaxCount ? kHandleArrayMaxCount : room + kHandleArrayGrowth;
  const Size before = GetHandleSize(h->data);
  SetHandleSize(h->data, Size(records) * h->elementSize);
  return GetHandleSize(h->data) > before;
}

int16_t HandleArrayAppend(Handle array, const void* record) {
  HandleArrayHeader* h = record ? ReadyForOneMore(array) : nullptr;
  if (!h) return -1;
  Locked lock(h->data);
  BlockMove(record, Slot(h->data, h->elementSize, h->count), h->elementSize);
  return h->count++;
}

// Expects records already in the order of compare. The new one goes before the first that is not
// smaller, so it precedes its equals: 20 into 10, 20, 30 lands at index 1.
int16_t HandleArrayInsertSorted(Handle array, const void* record, HandleArrayCompare compare) {
  HandleArrayHeader* h = record && compare ? ReadyForOneMore(array) : nullptr;
  if (!h) return -1;
  Locked lock(h->data);
  int16_t at = h->count;
  for (int16_t i = 0; i < h->count; ++i) {
    if (Low16(compare(record, Slot(h->data, h->elementSize, i))) <= 0) {
      at = i;
      break;
    }
  }
  // The tail must move up before the record is written, or the record at that place would be lost.
  // BlockMove copes with the overlap.
  if (at < h->count)
    BlockMove(Slot(h->data, h->elementSize, at), Slot(h->data, h->elementSize, at + 1),
              Size(h->count - at) * h->elementSize);
  BlockMove(record, Slot(h->data, h->elementSize, at), h->elementSize);
  ++h->count;
  return at;
}

// A binary search, so the records must be sorted by the same compare; among equal records any one
// may be found.
int16_t HandleArraySearch(Handle array, const void* key, HandleArrayCompare compare) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || h->count == 0 || !key || !compare) return -1;
  Locked lock(h->data);
  const void* found = std::bsearch(key, *h->data, size_t(h->count), size_t(h->elementSize), compare);
  return found ? int16_t((static_cast<const char*>(found) - *h->data) / h->elementSize) : int16_t(-1);
}

// Finds the equal record or else the one before the first greater. In 10, 20, 30 the key 25 gives
// 1, 5 gives 0 and 35 gives 2; an empty array gives -1.
int16_t HandleArrayLocate(Handle array, const void* key, HandleArrayCompare compare) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || !key || !compare) return -1;
  Locked lock(h->data);
  for (int16_t i = 0; i < h->count; ++i) {
    const int16_t c = Low16(compare(key, Slot(h->data, h->elementSize, i)));
    if (c == 0) return i;
    if (c < 0) return i == 0 ? int16_t(0) : int16_t(i - 1);
  }
  return int16_t(h->count - 1);
}

// The caller owns the returned block, which stays valid whatever happens to the array afterwards.
Ptr HandleArrayCopyItem(Handle array, int16_t index) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || index < 0 || index >= h->count) return nullptr;
  Ptr copy = NewPtr(h->elementSize);
  if (!copy) return nullptr;
  Locked lock(h->data);
  BlockMove(Slot(h->data, h->elementSize, index), copy, h->elementSize);
  return copy;
}

bool HandleArrayGetItem(Handle array, int16_t index, void* out) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || !out || index < 0 || index >= h->count) return false;
  Locked lock(h->data);
  BlockMove(Slot(h->data, h->elementSize, index), out, h->elementSize);
  return true;
}

void HandleArraySetItem(Handle array, int16_t index, const void* record) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || !record || index < 0 || index >= h->count) return;
  Locked lock(h->data);
  BlockMove(record, Slot(h->data, h->elementSize, index), h->elementSize);
}

void HandleArrayDelete(Handle array, int16_t index) {
  HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || index < 0 || index >= h->count) return;
  Locked lock(h->data);
  // The last record has nothing behind it to move. The storage keeps its size, and the freed place
  // serves the next addition.
  if (index + 1 < h->count)
    BlockMove(Slot(h->data, h->elementSize, index + 1), Slot(h->data, h->elementSize, index),
              Size(h->count - index - 1) * h->elementSize);
  --h->count;
}

void HandleArrayForEach(Handle array, HandleArrayVisitor visit, void* context) {
  const HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data || !visit) return;
  Locked lock(h->data);
  // The count is read again for every record: a visitor may delete the one it is given.
  for (int16_t i = 0; i < h->count; ++i) visit(i, Slot(h->data, h->elementSize, i), context);
}

// The header stays valid with a count of 0, but without storage it accepts no further records.
void HandleArrayDisposeData(Handle array) {
  HandleArrayHeader* h = HeaderOf(array);
  if (!h || !h->data) return;
  DisposeHandle(h->data);
  h->data = nullptr;
  h->count = 0;
}

void DisposeHandleArray(Handle array) {
  if (!array) return;
  // The storage goes first, because its handle is known only from the header.
  HandleArrayDisposeData(array);
  DisposeHandle(array);
}
