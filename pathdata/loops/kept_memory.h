#pragma once
// Memory kept on its thread from one long computation to the next. A region boolean of long loops
// works through lists of megabytes (primitives, trees, crossings, the loops' nesting). Given back
// to the system when the boolean ends, the same amount comes back as fresh pages at the next one,
// each faulted in and cleared by the kernel: thousands of faults a boolean at 80,000 elements, a
// cost that only the long loops pay. So the large blocks such lists free stay on their thread, up
// to kKeptMost bytes in all, and go to the next list that fits in one; small lists use the heap as
// usual, and a list larger than the whole allowance is never kept.
//
// Two forms share the allowance: KeptVector, a std::vector whose large blocks are kept, for lists
// of the computation's own; and ScratchVector, a std::vector<T> lent for the length of a scope and
// taken back with its room, for the lists whose type callers fix (std::vector<T>&).
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Blocks smaller than this are not kept; nor more than kKeptMost bytes in all on a thread.
inline constexpr size_t kKeptLeast = size_t(256) << 10;
inline constexpr size_t kKeptMost = size_t(64) << 20;

// A block of at least bytes (kKeptLeast or more): a kept one that holds it without wasting more
// than three quarters, else a new one.
void* KeptTake(size_t bytes);
// Gives back a block KeptTake gave (on this thread or any other): kept when there is room.
void KeptGive(void* p);
// Bytes the calling thread holds in kept blocks and lent-back scratch lists.
size_t KeptBytesOnThread();

// Room for a scratch list of bytes more on the calling thread's allowance: true when it may be
// kept (counted until KeptScratchDropped), false when it must be freed.
bool KeptScratchHold(size_t bytes);
void KeptScratchDropped(size_t bytes);

// The allocator of KeptVector: blocks of kKeptLeast or more come from the thread's kept blocks.
template <class T>
struct KeptAllocator {
  using value_type = T;
  KeptAllocator() = default;
  template <class U>
  KeptAllocator(const KeptAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > size_t(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kKeptLeast) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(KeptTake(bytes));
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kKeptLeast) {
      ::operator delete(p);
      return;
    }
    KeptGive(p);
  }
  template <class U>
  bool operator==(const KeptAllocator<U>&) const {
    return true;
  }
};

template <class T>
using KeptVector = std::vector<T, KeptAllocator<T>>;

// A std::vector<T> lent for the scope: empty, with the room a list of the thread had when it was
// last given back (the most recently given first). Given back when the scope ends, cleared, its
// room kept when it is kKeptLeast or more and the thread's allowance has room for it.
template <class T>
class ScratchVector {
 public:
  ScratchVector() {
    if (gone_) return;
    Pool& p = pool();
    if (p.count > 0) {
      v_.swap(p.lists[--p.count]);
      KeptScratchDropped(v_.capacity() * sizeof(T));
    }
  }
  ~ScratchVector() {
    v_.clear();
    const size_t bytes = v_.capacity() * sizeof(T);
    if (gone_ || bytes < kKeptLeast) return;
    Pool& p = pool();
    if (p.count < kSlots && KeptScratchHold(bytes)) v_.swap(p.lists[p.count++]);
  }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;

  std::vector<T>& operator*() { return v_; }
  std::vector<T>* operator->() { return &v_; }

 private:
  static constexpr int kSlots = 4;
  struct Pool {
    std::vector<T> lists[kSlots];
    int count = 0;
    ~Pool() {
      for (int i = 0; i < count; ++i) KeptScratchDropped(lists[i].capacity() * sizeof(T));
      count = 0;
      gone_ = true;  // lists given back while the thread ends, after the pool, are freed
    }
  };
  static Pool& pool() {
    thread_local Pool p;
    return p;
  }
  static inline thread_local bool gone_ = false;
  std::vector<T> v_;
};
