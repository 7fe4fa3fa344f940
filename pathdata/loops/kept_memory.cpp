#include "pathdata/loops/kept_memory.h"

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KV_KEPT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KV_KEPT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KV_KEPT_POISON(p, n) ((void)(p), (void)(n))
#define KV_KEPT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Bytes of the scratch lists the thread's pools hold (a plain figure: it outlives every pool).
thread_local size_t tScratchBytes = 0;

// The thread's kept blocks: a few of them, and with the scratch lists at most kKeptMost bytes.
class KeptBlocks {
 public:
  static constexpr int kCount = 12;

  ~KeptBlocks() {
    for (int i = 0; i < count_; ++i) release(blocks_[i].at);
    count_ = 0;
    kept_bytes_ = 0;
    gone_ = true;
  }

  // The thread's blocks; once they are gone (a list freed while the thread ends, after them), a
  // block goes straight back to the heap.
  static void* take_on_thread(size_t bytes) { return gone_ ? fresh(bytes) : mine().take(bytes); }
  static void give_on_thread(void* p) {
    if (gone_) release(static_cast<std::byte*>(p) - kAlign);
    else mine().give(p);
  }
  static size_t bytes_on_thread() { return gone_ ? 0 : mine().kept_bytes_; }

  // The smallest kept block that holds bytes without wasting more than three quarters, else a new
  // one. Under the address sanitizer a kept block is poisoned but for the bytes it is taken for, so
  // that a list reading past its room or a block used after it was given back is caught.
  void* take(size_t bytes) {
    int best = -1;
    for (int i = 0; i < count_; ++i)
      if (blocks_[i].bytes >= bytes && blocks_[i].bytes / 4 <= bytes &&
          (best < 0 || blocks_[i].bytes < blocks_[best].bytes))
        best = i;
    if (best < 0) return fresh(bytes);
    void* at = blocks_[best].at;
    kept_bytes_ -= blocks_[best].bytes;
    blocks_[best] = blocks_[--count_];
    std::byte* p = static_cast<std::byte*>(at) + kAlign;
    KV_KEPT_UNPOISON(p, bytes);
    return p;
  }

  // A block take gave: kept when there is room, in place of smaller ones if need be.
  void give(void* p) {
    void* at = static_cast<std::byte*>(p) - kAlign;
    const size_t bytes = static_cast<Header*>(at)->bytes;
    auto full = [&] { return count_ == kCount || kept_bytes_ + tScratchBytes + bytes > kKeptMost; };
    if (bytes > kKeptMost) {  // it would push out every other for nothing
      release(at);
      return;
    }
    while (count_ > 0 && full()) {
      int least = 0;
      for (int i = 1; i < count_; ++i)
        if (blocks_[i].bytes < blocks_[least].bytes) least = i;
      if (blocks_[least].bytes >= bytes) break;
      kept_bytes_ -= blocks_[least].bytes;
      release(blocks_[least].at);
      blocks_[least] = blocks_[--count_];
    }
    if (full()) {
      release(at);
      return;
    }
    KV_KEPT_POISON(static_cast<std::byte*>(p), bytes);
    blocks_[count_++] = {at, bytes};
    kept_bytes_ += bytes;
  }

 private:
  static constexpr size_t kAlign = 64;  // the header's room, and a cache line
  struct Header {
    size_t bytes;
  };
  struct Block {
    void* at;
    size_t bytes;
  };

  static KeptBlocks& mine() {
    thread_local KeptBlocks kept;
    return kept;
  }
  // A new block with its size in front.
  static void* fresh(size_t bytes) {
    Header* h = static_cast<Header*>(::operator new(bytes + kAlign, std::align_val_t(kAlign)));
    h->bytes = bytes;
    return reinterpret_cast<std::byte*>(h) + kAlign;
  }
  // Back to the heap: a block with its header at at.
  static void release(void* at) {
    KV_KEPT_UNPOISON(static_cast<std::byte*>(at) + kAlign, static_cast<Header*>(at)->bytes);
    ::operator delete(at, std::align_val_t(kAlign));
  }

  static thread_local bool gone_;
  Block blocks_[kCount] = {};
  int count_ = 0;
  size_t kept_bytes_ = 0;
};

thread_local bool KeptBlocks::gone_ = false;

}  // namespace

void* KeptTake(size_t bytes) { return KeptBlocks::take_on_thread(bytes); }

void KeptGive(void* p) { KeptBlocks::give_on_thread(p); }

size_t KeptBytesOnThread() { return KeptBlocks::bytes_on_thread() + tScratchBytes; }

bool KeptScratchHold(size_t bytes) {
  if (bytes > kKeptMost || KeptBlocks::bytes_on_thread() + tScratchBytes + bytes > kKeptMost) return false;
  tScratchBytes += bytes;
  return true;
}

void KeptScratchDropped(size_t bytes) { tScratchBytes -= bytes < tScratchBytes ? bytes : tScratchBytes; }
