#pragma once
// Relocatable memory of the toolbox layer: handles (pointers to master pointers), plain
// blocks, purgeable blocks and the grow-zone mechanism that frees memory on a shortage.
//
// Every block is counted against one application zone. The zone has no limit of its own
// unless one is set (SetApplLimit); tests set one to drive the shortage path, and the
// shortage path is taken too when the system allocator itself fails.
#include "platform/types.h"

// Handle state byte (HGetState / HSetState).
enum : SignedByte {
  kHandleLockedBit = SignedByte(0x80),
  kHandlePurgeableBit = 0x40,
  kHandleResourceBit = 0x20,
};

using GrowZoneProcPtr = int32_t (*)(Size bytesNeeded);

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
namespace memory_detail {
// A master pointer with the bookkeeping of its block. `ptr` is the first member, so a Handle
// (the address of `ptr`) is also the address of the record.
struct MasterRec {
  char* ptr = nullptr;
  Size size = 0;          // logical size of the block; 0 while empty
  SignedByte state = 0;   // locked / purgeable / resource bits
  bool inUse = false;
  MasterRec* nextFree = nullptr;
};
// The result of the last memory call, as MemError reports it.
extern constinit OSErr lastError;
}  // namespace memory_detail

// 0 for a null or empty handle (MemError -109 then). Inline: the size of a handle is read at every
// record of a posting run.
inline Size GetHandleSize(Handle h) {
  if (!h || !*h) {
    memory_detail::lastError = nilHandleErr;
    return 0;
  }
  memory_detail::lastError = noErr;
  return reinterpret_cast<const memory_detail::MasterRec*>(h)->size;
}
void SetHandleSize(Handle h, Size newSize);   // keeps the leading bytes; the block may move
void ReallocateHandle(Handle h, Size byteCount);  // new block for an empty handle, contents undefined
void EmptyHandle(Handle h);                   // frees the block, keeps the master pointer (null)
void HLock(Handle h);
void HUnlock(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
SignedByte HGetState(Handle h);
void HSetState(Handle h, SignedByte flags);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
void MoveHHi(Handle h);
OSErr HandToHand(Handle* theHndl);            // *theHndl replaced by a new copy of it
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
OSErr PtrAndHand(const void* ptr, Handle h, Size size);  // appends bytes to the handle
OSErr HandAndHand(Handle src, Handle dst);
StringHandle NewString(ConstStr255Param s);

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);

OSErr MemError();
void BlockMove(const void* src, void* dst, Size byteCount);  // overlapping ranges allowed
Size MaxBlock();
Size FreeMem();

// Grow zone: the procedure is called with the bytes still needed when an allocation cannot be
// met, after purgeable blocks were emptied; the allocation is retried while it frees memory.
// The two trailing values are accepted for callers that pass them and have no effect here.
void SetGrowZone(GrowZoneProcPtr proc, int32_t reserved1 = 0, int32_t reserved2 = -1);
Handle GZSaveHnd();      // the handle the memory manager is working for during a grow-zone call
void MaxApplZone();
void MoreMasters();

// Maps the pages of a fresh block of n bytes at p in one call, before it is filled: a block of
// a few hundred kilobytes would otherwise cost the kernel a fault for every 4 KB first touched.
// Only a hint, for blocks of 64 KB or more; kernels without it leave the faults to the writes.
void PrefaultBlock(void* p, Size n);

// As NewHandle, with the block's pages mapped (PrefaultBlock). The first size of 64 KB or more
// asked for this way is kept ready a few blocks ahead by a thread of the memory manager's own,
// so a caller asking for block after block (a toolpath's pages) does not wait on the kernel.
// The contents are undefined, as NewHandle's.
Handle NewMappedHandle(Size byteCount);

// Zone accounting: bytes held by live blocks, and the optional limit (0 = none).
Size ApplZoneUsed();
void SetApplLimit(int64_t bytes);

// The resource layer learns of a resource handle being disposed behind its back, so that
// its map never keeps a dangling handle.
using DisposeHook = void (*)(Handle h);
void SetResourceDisposeHook(DisposeHook hook);
