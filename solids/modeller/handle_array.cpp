/*
 * Keeps elements as raw bytes in one Handle, whose value stays the same when its block is resized
 * although the bytes may move, so an address from At holds only until the next resize. Append and
 * Release go through SetCount, which picks the capacity and leaves the allocation to Resize. The
 * id functions at the end do the same job on a bare Handle, with the count passed in by the
 * caller.
 */
#include "solids/modeller/handle_array.h"

#include <cstring>

#include "platform/memory.h"

HandleArray::~HandleArray() {
  if (owns_ && h_) DisposeHandle(h_);
}

bool HandleArray::Resize(int32_t capacity) {
  if (capacity < 0) return false;
  if (capacity == 0 && owns_) {
    if (h_) DisposeHandle(h_);
    h_ = nullptr;
    capacity_ = 0;
    return true;
  }
  const Size bytes = Size(capacity) * Size(size_);
  if (!h_) {
    Handle h = NewHandle(bytes);
    if (!h) return false;
    h_ = h;
  } else {
    SetHandleSize(h_, bytes);
    // capacity_ is written after this test, so a refused resize leaves the old capacity standing.
    if (MemError() != 0 || GetHandleSize(h_) != bytes) return false;
  }
  capacity_ = capacity;
  return true;
}

bool HandleArray::SetCount(int32_t n, bool exact) {
  const int32_t count = n < 0 ? count_ : n;
  int32_t capacity = capacity_;
  if (exact) {
    capacity = count;
  } else if (capacity_ < count) {
    // A count of 40 takes the capacity through 16 and 32 to 64; the test before each doubling
    // keeps it from overflowing.
    capacity = 16;
    while (capacity < count) {
      if (capacity > INT32_MAX / 2) return false;
      capacity *= 2;
    }
  }
  if (capacity != capacity_ && !Resize(capacity)) return false;
  count_ = count;
  return true;
}

bool HandleArray::Reserve(int32_t n) {
  if (capacity_ >= n) return true;
  return Resize(n);
}

bool HandleArray::SetCapacity(int32_t n) {
  if (!Resize(n)) return false;
  if (count_ > n) count_ = n;
  return true;
}

void HandleArray::Attach(Handle h, int32_t count, bool owns) {
  // Attaching the handle that is already held must not dispose of it, hence the comparison.
  if (owns_ && h_ && h_ != h) DisposeHandle(h_);
  h_ = h;
  owns_ = owns;
  capacity_ = h ? int32_t(GetHandleSize(h) / Size(size_)) : 0;
  count_ = count < 0 || count > capacity_ ? capacity_ : count;
}

Handle HandleArray::Release() {
  Handle h = nullptr;
  // The trim needs h_ still in place. An empty array yields null, and its handle is disposed of
  // only when owned.
  if (count_ > 0 && SetCount(-1, true)) h = h_;
  else if (h_ && owns_) DisposeHandle(h_);
  h_ = nullptr;
  count_ = capacity_ = 0;
  owns_ = true;
  return h;
}

void* HandleArray::At(int32_t i) const {
  if (!h_ || i < 0 || i >= count_) return nullptr;
  return *h_ + size_t(i) * size_t(size_);
}

bool HandleArray::Append(const void* element) {
  if (!SetCount(count_ + 1)) return false;
  std::memcpy(At(count_ - 1), element, size_t(size_));
  return true;
}

namespace {

// Room for the element at `count`, in steps of 16 elements of `size` bytes.
bool Grow(Handle* h, int32_t count, Size size) {
  if (!h || count < 0) return false;
  if (count == 0) {
    if (!*h) {
      *h = NewHandle(16 * size);
      return *h != nullptr;
    }
    SetHandleSize(*h, 16 * size);
    return MemError() == 0;
  }
  if (!*h) return false;
  // Between multiples of 16 the room was made earlier and is only verified: at count 17, ids of 8
  // bytes need 18 * 8 = 144 bytes.
  if (count % 16 != 0) return GetHandleSize(*h) >= Size(count + 1) * size;
  SetHandleSize(*h, Size(count + 16) * size);
  return MemError() == 0 && GetHandleSize(*h) == Size(count + 16) * size;
}

}  // namespace

bool AppendBiId(Handle* ids, int32_t* count, CBiId id) {
  if (!count || !Grow(ids, *count, Size(sizeof(uint64_t)))) return false;
  const uint64_t v = uint64_t(id);
  std::memcpy(**ids + size_t(*count) * sizeof v, &v, sizeof v);
  ++*count;
  return true;
}

CBiId BiIdAt(Handle ids, int32_t i) {
  if (!ids || i < 0 || Size(i + 1) * Size(sizeof(uint64_t)) > GetHandleSize(ids)) return CBiId{};
  uint64_t v = 0;
  std::memcpy(&v, *ids + size_t(i) * sizeof v, sizeof v);
  return CBiId(v);
}
