#include "platform/memory.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

constinit OSErr memory_detail::lastError = noErr;

namespace {

using memory_detail::MasterRec;
static_assert(offsetof(MasterRec, ptr) == 0);

constexpr int kMastersPerBlock = 256;

struct Zone {
  std::vector<std::unique_ptr<MasterRec[]>> masterBlocks;
  MasterRec* freeMasters = nullptr;
  // Live handles, so that a shortage can find purgeable blocks to empty.
  std::vector<MasterRec*> live;
  int64_t used = 0;
  int64_t limit = 0;  // 0: no limit of our own
  GrowZoneProcPtr growZone = nullptr;
  Handle gzSave = nullptr;
  DisposeHook resourceDispose = nullptr;
};

// Constant-initialised: every handle call asks for the zone, so none pays a first-use test. It
// is never destroyed: objects of other files that free their handles as the program ends (pools
// left at exit) may be destroyed after this file's own objects, and must still find it.
union LastingZone {
  Zone zone;
  constexpr LastingZone() : zone() {}
  ~LastingZone() {}
};
constinit LastingZone lasting;

Zone& Z() { return lasting.zone; }

// Plain blocks carry their size in front of the data, aligned for any type.
struct alignas(std::max_align_t) PtrHeader {
  int64_t size;
};

MasterRec* RecOf(Handle h) { return reinterpret_cast<MasterRec*>(h); }

void AddMasters() {
  Zone& z = Z();
  auto block = std::make_unique<MasterRec[]>(kMastersPerBlock);
  for (int i = kMastersPerBlock - 1; i >= 0; --i) {
    block[i].nextFree = z.freeMasters;
    z.freeMasters = &block[i];
  }
  z.masterBlocks.push_back(std::move(block));
}

MasterRec* TakeMaster() {
  Zone& z = Z();
  if (!z.freeMasters) AddMasters();
  MasterRec* m = z.freeMasters;
  z.freeMasters = m->nextFree;
  *m = MasterRec{};
  m->inUse = true;
  z.live.push_back(m);
  return m;
}

void ReleaseMaster(MasterRec* m) {
  Zone& z = Z();
  for (size_t i = z.live.size(); i-- > 0;) {
    if (z.live[i] == m) {
      z.live[i] = z.live.back();
      z.live.pop_back();
      break;
    }
  }
  *m = MasterRec{};
  m->nextFree = z.freeMasters;
  z.freeMasters = m;
}

bool Fits(int64_t extra) {
  const Zone& z = Z();
  return z.limit <= 0 || z.used + extra <= z.limit;
}

// Frees the data of purgeable, unlocked handles other than `keep`. Returns the bytes freed.
int64_t PurgeBlocks(MasterRec* keep) {
  Zone& z = Z();
  int64_t freed = 0;
  for (MasterRec* m : z.live) {
    if (m == keep || !m->ptr) continue;
    if ((m->state & kHandlePurgeableBit) && !(m->state & kHandleLockedBit)) {
      std::free(m->ptr);
      m->ptr = nullptr;
      z.used -= m->size;
      freed += m->size;
      m->size = 0;
    }
  }
  return freed;
}

// Makes room for `extra` more bytes: empties purgeable blocks, then asks the grow-zone
// procedure while it frees something. `attempt` performs the allocation and reports success.
template <typename Attempt>
bool AllocateWithGrowZone(int64_t extra, MasterRec* working, Attempt attempt) {
  Zone& z = Z();
  if (Fits(extra) && attempt()) return true;
  PurgeBlocks(working);
  if (Fits(extra) && attempt()) return true;
  if (!z.growZone) return false;
  Handle savedGz = z.gzSave;
  z.gzSave = working ? reinterpret_cast<Handle>(working) : nullptr;
  // A grow-zone procedure may leave by exception (a render step given up): the saved handle
  // is put back on the way out.
  struct RestoreGzSave {
    Handle& slot;
    Handle saved;
    ~RestoreGzSave() { slot = saved; }
  } restore{z.gzSave, savedGz};
  bool ok = false;
  // A procedure that keeps claiming to free memory without making room must not loop forever.
  for (int round = 0; round < 64; ++round) {
    int64_t needed = extra;
    if (z.limit > 0) needed = std::max<int64_t>(1, z.used + extra - z.limit);
    const int32_t freed = z.growZone(Size(std::min<int64_t>(needed, std::numeric_limits<Size>::max())));
    if (Fits(extra) && attempt()) {
      ok = true;
      break;
    }
    if (freed <= 0) break;
  }
  z.gzSave = savedGz;
  return ok;
}

bool ValidSize(Size n) { return n >= 0; }

// A new handle for a block of n bytes already allocated (std::malloc) and counted as fitting.
Handle AdoptBlock(char* data, Size n) {
  Zone& z = Z();
  MasterRec* m = TakeMaster();
  m->ptr = data;
  m->size = n;
  z.used += n;
  memory_detail::lastError = noErr;
  return reinterpret_cast<Handle>(m);
}

}  // namespace

Handle NewHandle(Size byteCount) {
  if (!ValidSize(byteCount)) {
    memory_detail::lastError = memFullErr;
    return nullptr;
  }
  char* data = nullptr;
  const bool ok = AllocateWithGrowZone(byteCount, nullptr, [&] {
    data = static_cast<char*>(std::malloc(byteCount > 0 ? size_t(byteCount) : 1));
    return data != nullptr;
  });
  if (!ok) {
    memory_detail::lastError = memFullErr;
    return nullptr;
  }
  return AdoptBlock(data, byteCount);
}

Handle NewHandleClear(Size byteCount) {
  Handle h = NewHandle(byteCount);
  if (h && byteCount > 0) std::memset(*h, 0, size_t(byteCount));
  return h;
}

void DisposeHandle(Handle h) {
  Zone& z = Z();
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  MasterRec* m = RecOf(h);
  if ((m->state & kHandleResourceBit) && z.resourceDispose) z.resourceDispose(h);
  if (m->ptr) {
    std::free(m->ptr);
    z.used -= m->size;
  }
  ReleaseMaster(m);
  memory_detail::lastError = noErr;
}

void SetHandleSize(Handle h, Size newSize) {
  Zone& z = Z();
  if (!h || !*h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  if (!ValidSize(newSize)) {
    memory_detail::lastError = memFullErr;
    return;
  }
  MasterRec* m = RecOf(h);
  const int64_t extra = int64_t(newSize) - m->size;
  char* data = nullptr;
  const bool ok = AllocateWithGrowZone(std::max<int64_t>(extra, 0), m, [&] {
    data = static_cast<char*>(std::realloc(m->ptr, newSize > 0 ? size_t(newSize) : 1));
    return data != nullptr;
  });
  if (!ok) {
    memory_detail::lastError = memFullErr;
    return;
  }
  m->ptr = data;
  z.used += extra;
  m->size = newSize;
  memory_detail::lastError = noErr;
}

void ReallocateHandle(Handle h, Size byteCount) {
  Zone& z = Z();
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  if (!ValidSize(byteCount)) {
    memory_detail::lastError = memFullErr;
    return;
  }
  MasterRec* m = RecOf(h);
  if (m->ptr) {
    std::free(m->ptr);
    z.used -= m->size;
    m->ptr = nullptr;
    m->size = 0;
  }
  char* data = nullptr;
  const bool ok = AllocateWithGrowZone(byteCount, m, [&] {
    data = static_cast<char*>(std::malloc(byteCount > 0 ? size_t(byteCount) : 1));
    return data != nullptr;
  });
  if (!ok) {
    memory_detail::lastError = memFullErr;
    return;
  }
  m->ptr = data;
  m->size = byteCount;
  z.used += byteCount;
  memory_detail::lastError = noErr;
}

void EmptyHandle(Handle h) {
  Zone& z = Z();
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  MasterRec* m = RecOf(h);
  if (m->ptr) {
    std::free(m->ptr);
    z.used -= m->size;
  }
  m->ptr = nullptr;
  m->size = 0;
  memory_detail::lastError = noErr;
}

namespace {
void SetBits(Handle h, SignedByte set, SignedByte clear) {
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  MasterRec* m = RecOf(h);
  m->state = SignedByte((m->state | set) & ~clear);
  memory_detail::lastError = noErr;
}
}  // namespace

void HLock(Handle h) { SetBits(h, kHandleLockedBit, 0); }
void HUnlock(Handle h) { SetBits(h, 0, kHandleLockedBit); }
void HPurge(Handle h) { SetBits(h, kHandlePurgeableBit, 0); }
void HNoPurge(Handle h) { SetBits(h, 0, kHandlePurgeableBit); }
void HSetRBit(Handle h) { SetBits(h, kHandleResourceBit, 0); }
void HClrRBit(Handle h) { SetBits(h, 0, kHandleResourceBit); }

SignedByte HGetState(Handle h) {
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return 0;
  }
  memory_detail::lastError = noErr;
  return RecOf(h)->state;
}

void HSetState(Handle h, SignedByte flags) {
  if (!h) {
    memory_detail::lastError = nilHandleErr;
    return;
  }
  constexpr SignedByte mask = SignedByte(kHandleLockedBit | kHandlePurgeableBit | kHandleResourceBit);
  RecOf(h)->state = SignedByte(flags & mask);
  memory_detail::lastError = noErr;
}

void MoveHHi(Handle h) { memory_detail::lastError = h ? noErr : nilHandleErr; }

OSErr HandToHand(Handle* theHndl) {
  if (!theHndl || !*theHndl || !**theHndl) return memory_detail::lastError = nilHandleErr;
  Handle src = *theHndl;
  const Size n = RecOf(src)->size;
  HLock(src);  // the copy's allocation may purge; the source must stay put
  const SignedByte saved = RecOf(src)->state;
  Handle copy = NewHandle(n);
  HSetState(src, SignedByte(saved & ~kHandleLockedBit));
  if (!copy) return memory_detail::lastError = memFullErr;
  if (n > 0) std::memcpy(*copy, *src, size_t(n));
  *theHndl = copy;
  return memory_detail::lastError = noErr;
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size) {
  if (!dstHndl || size < 0) return memory_detail::lastError = paramErr;
  Handle h = NewHandle(size);
  if (!h) return memory_detail::lastError = memFullErr;
  if (size > 0) std::memcpy(*h, srcPtr, size_t(size));
  *dstHndl = h;
  return memory_detail::lastError = noErr;
}

OSErr PtrAndHand(const void* ptr, Handle h, Size size) {
  if (!h || !*h) return memory_detail::lastError = nilHandleErr;
  if (size < 0) return memory_detail::lastError = paramErr;
  const Size old = RecOf(h)->size;
  if (int64_t(old) + size > std::numeric_limits<Size>::max()) return memory_detail::lastError = memFullErr;
  // The source may lie inside the handle itself; copy it out before the block moves.
  std::vector<char> tmp(static_cast<const char*>(ptr), static_cast<const char*>(ptr) + size);
  SetHandleSize(h, old + size);
  if (memory_detail::lastError != noErr) return memory_detail::lastError;
  if (size > 0) std::memcpy(*h + old, tmp.data(), size_t(size));
  return memory_detail::lastError = noErr;
}

OSErr HandAndHand(Handle src, Handle dst) {
  if (!src || !*src) return memory_detail::lastError = nilHandleErr;
  return PtrAndHand(*src, dst, RecOf(src)->size);
}

StringHandle NewString(ConstStr255Param s) {
  const Size n = s ? Size(s[0]) + 1 : 1;
  Handle h = NewHandle(n);
  if (!h) return nullptr;
  if (s)
    std::memcpy(*h, s, size_t(n));
  else
    **h = 0;
  return reinterpret_cast<StringHandle>(h);
}

Ptr NewPtr(Size byteCount) {
  Zone& z = Z();
  if (!ValidSize(byteCount)) {
    memory_detail::lastError = memFullErr;
    return nullptr;
  }
  PtrHeader* hdr = nullptr;
  const bool ok = AllocateWithGrowZone(byteCount, nullptr, [&] {
    hdr = static_cast<PtrHeader*>(std::malloc(sizeof(PtrHeader) + size_t(byteCount)));
    return hdr != nullptr;
  });
  if (!ok) {
    memory_detail::lastError = memFullErr;
    return nullptr;
  }
  hdr->size = byteCount;
  z.used += byteCount;
  memory_detail::lastError = noErr;
  return reinterpret_cast<Ptr>(hdr + 1);
}

Ptr NewPtrClear(Size byteCount) {
  Ptr p = NewPtr(byteCount);
  if (p && byteCount > 0) std::memset(p, 0, size_t(byteCount));
  return p;
}

void DisposePtr(Ptr p) {
  Zone& z = Z();
  if (!p) {
    memory_detail::lastError = noErr;
    return;
  }
  PtrHeader* hdr = reinterpret_cast<PtrHeader*>(p) - 1;
  z.used -= hdr->size;
  std::free(hdr);
  memory_detail::lastError = noErr;
}

Size GetPtrSize(Ptr p) {
  if (!p) return 0;
  return Size((reinterpret_cast<PtrHeader*>(p) - 1)->size);
}

OSErr MemError() { return memory_detail::lastError; }

void BlockMove(const void* src, void* dst, Size byteCount) {
  if (byteCount > 0 && src != dst) std::memmove(dst, src, size_t(byteCount));
}

Size MaxBlock() {
  const Zone& z = Z();
  constexpr int64_t cap = std::numeric_limits<Size>::max();
  if (z.limit <= 0) return Size(cap);
  return Size(std::clamp<int64_t>(z.limit - z.used, 0, cap));
}

Size FreeMem() { return MaxBlock(); }

void SetGrowZone(GrowZoneProcPtr proc, int32_t, int32_t) { Z().growZone = proc; }
Handle GZSaveHnd() { return Z().gzSave; }
void MaxApplZone() {}
void MoreMasters() { AddMasters(); }

void PrefaultBlock(void* p, Size n) {
#ifdef MADV_POPULATE_WRITE
  constexpr Size kMin = 64 * 1024;
  if (!p || n < kMin) return;
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (uintptr_t(p) + size_t(n)) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

// ---- blocks mapped ahead ----
// A toolpath of millions of moves asks for page after page of the same size, and mapping a
// fresh page of memory costs the kernel more than filling it. A thread of the memory manager's
// own keeps a few blocks of that size mapped ahead, so the kernel's share is paid on another core
// while the caller fills the last block. The thread only mallocs and maps; a block becomes a
// handle (and counts against the zone) on the caller's thread when it is taken. The caller never
// waits for the thread: with no block ready it makes one itself, as it always did.
namespace {

class BlockReserve {
 public:
  // A block of n bytes made ahead, or null (none ready, another size, or the thread gone).
  char* Take(Size n) {
    if (n != size_) {
      if (size_ != 0 || !Start(n)) return nullptr;
    }
    for (std::atomic<char*>& slot : slots_) {
      if (char* p = slot.exchange(nullptr, std::memory_order_acquire)) {
        Wake();
        return p;
      }
    }
    Wake();
    return nullptr;
  }


  // Ends the thread and frees the blocks it made; later calls find none ready.
  void Stop() {
    if (!running_) return;
    stop_.store(true, std::memory_order_release);
    Wake();
    pthread_join(thread_, nullptr);
    running_ = false;
    for (std::atomic<char*>& slot : slots_) std::free(slot.exchange(nullptr));
  }

 private:
  static constexpr int kDepth = 8;

  bool Start(Size n) {
    if (started_) return false;  // one size only, and never again after the thread ended
    started_ = true;
    size_ = n;
    // The thread takes no signals: the program's handlers expect its own threads.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    const int made = pthread_create(&thread_, nullptr, &BlockReserve::Run, this);
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (made != 0) return false;
    running_ = true;
    // Registered after the sanitizers' own exit checks, so it runs before them: no thread of
    // ours is left when the leak checker stops the program's threads.
    std::atexit([] { Instance().Stop(); });
    static const bool forkHooks = [] {
      pthread_atfork(&BlockReserve::BeforeFork, &BlockReserve::AfterForkParent, &BlockReserve::AfterForkChild);
      return true;
    }();
    (void)forkHooks;
    return true;
  }

  void Wake() {
    demand_.fetch_add(1, std::memory_order_release);
    demand_.notify_one();
  }

  static void* Run(void* self) {
    static_cast<BlockReserve*>(self)->Fill();
    return nullptr;
  }

  void Fill() {
    while (!stop_.load(std::memory_order_acquire)) {
      const uint32_t seen = demand_.load(std::memory_order_acquire);
      for (std::atomic<char*>& slot : slots_) {
        if (stop_.load(std::memory_order_acquire)) return;
        if (slot.load(std::memory_order_acquire)) continue;
        // A fork waits for the block in hand: the child, which has no thread of ours, must not
        // inherit one half made and owned by nobody.
        pthread_mutex_lock(&making_);
        char* p = static_cast<char*>(std::malloc(size_t(size_)));
        if (p) {
          PrefaultBlock(p, size_);
          char* none = nullptr;
          if (!slot.compare_exchange_strong(none, p, std::memory_order_release)) std::free(p);
        }
        pthread_mutex_unlock(&making_);
        if (!p) break;  // no memory: the callers' own allocation meets the shortage
      }
      demand_.wait(seen, std::memory_order_acquire);
    }
  }

  static void BeforeFork() { pthread_mutex_lock(&Instance().making_); }
  static void AfterForkParent() { pthread_mutex_unlock(&Instance().making_); }
  static void AfterForkChild() {
    BlockReserve& r = Instance();
    // The child keeps the blocks already made and makes the rest itself.
    r.running_ = false;
    pthread_mutex_init(&r.making_, nullptr);
  }

 public:
  static BlockReserve& Instance() {
    // Never destroyed: a block may be asked for while other static objects are destroyed.
    static auto* r = new BlockReserve;
    return *r;
  }

 private:
  Size size_ = 0;
  bool started_ = false;
  bool running_ = false;
  pthread_t thread_{};
  pthread_mutex_t making_ = PTHREAD_MUTEX_INITIALIZER;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> demand_{0};
  std::atomic<char*> slots_[kDepth] = {};
};

}  // namespace

Handle NewMappedHandle(Size byteCount) {
  constexpr Size kAheadMin = 64 * 1024;
  if (byteCount >= kAheadMin) {
    if (char* data = BlockReserve::Instance().Take(byteCount)) {
      if (Fits(byteCount)) {
        return AdoptBlock(data, byteCount);
      }
      // Over the zone's limit: the usual path empties purgeable blocks and asks the grow zone.
      std::free(data);
    }
  }
  Handle h = NewHandle(byteCount);
  if (h) PrefaultBlock(*h, byteCount);
  return h;
}

Size ApplZoneUsed() {
  return Size(std::min<int64_t>(Z().used, std::numeric_limits<Size>::max()));
}
void SetApplLimit(int64_t bytes) { Z().limit = bytes; }

void SetResourceDisposeHook(DisposeHook hook) { Z().resourceDispose = hook; }
