#pragma once
// Growable arrays whose elements lie in a Handle, so that they can be handed to code that takes
// handles (the history recorders, the undo states) without a copy. The capacity is either
// exact or doubled from 16; an array that owns its handle disposes of it when it shrinks to
// nothing or goes, one that does not only resizes it.
//
// Beside them, the plain id handles that carry no count of their own: the caller keeps
// the count, and the handle grows 16 elements at a time.
#include <cstdint>

#include "platform/types.h"
#include "solids/bi/body_interface.h"

class HandleArray {
 public:
  explicit HandleArray(int32_t elementSize) : size_(elementSize) {}
  HandleArray(const HandleArray&) = delete;
  HandleArray& operator=(const HandleArray&) = delete;
  ~HandleArray();

  // New count n (the present count when n < 0). Without exact the capacity stays while it holds
  // the count, else becomes the smallest of 16, 32, 64, ... that does; with exact it becomes
  // the count. False (and nothing changed) when storage cannot be had.
  bool SetCount(int32_t n, bool exact = false);
  bool Reserve(int32_t n);       // capacity at least n, exactly n when it grows
  bool SetCapacity(int32_t n);   // capacity n (a count above it is cut to it)
  // Takes over a handle: the previous one goes when owned; capacity = its size / element size,
  // count = `count` (the capacity when negative or larger).
  void Attach(Handle h, int32_t count, bool owns);
  // Gives the handle up to the caller (trimmed to the count, null when empty); the array is
  // left empty.
  Handle Release();

  void* At(int32_t i) const;  // null outside the count
  void* Back() const { return At(count_ - 1); }
  bool Append(const void* element);
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ == 0; }
  Handle Data() const { return h_; }
  int32_t ElementSize() const { return size_; }

 private:
  bool Resize(int32_t capacity);

  Handle h_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  bool owns_ = true;
  int32_t size_;
};

// A typed face over the bytes: T must be trivially copyable.
template <class T>
class HandleArrayOf : public HandleArray {
 public:
  HandleArrayOf() : HandleArray(int32_t(sizeof(T))) {}
  T& operator[](int32_t i) const { return *static_cast<T*>(At(i)); }
  bool Append(const T& v) { return HandleArray::Append(&v); }
};

// ---- Id handles: CBiId values, count kept by the caller -------------------------------------
// Appending at count 0 makes room for 16 ids (creating the handle when it is null); appending
// at a non-zero multiple of 16 grows it to count + 16. False when memory runs out (nothing
// stored, the count unchanged).
bool AppendBiId(Handle* ids, int32_t* count, CBiId id);
CBiId BiIdAt(Handle ids, int32_t i);  // 0 outside the handle

// The 4-byte family of the same growth (GrowIntList, AppendIntToList, NewIntHandle) is the cut
// part's (display/cutpart/raster_memory.h).
