#pragma once
// The slicing kernel's heap. Every kernel block is taken with NC_Malloc or NC_Realloc and given
// back with NC_Free under the tag of the operation that asks for it. While an allocation table is
// current (NC_CurrentMemTable not null) each block is entered in it with its tag and the size the
// heap reports for it, the time spent in the heap is summed, and NC_MemReport appends a report
// that lists the blocks never given back and the allocations per origin. With no table current
// the calls are the plain heap calls.
//
// Running out of memory is an error, never a null block: NC_Malloc and NC_Realloc throw
// std::bad_alloc (tracking on or off), and a failed NC_Realloc leaves the old block valid and
// still entered in the table. The owners of kernel data release it as the error passes.
#include <cstddef>
#include <cstdint>

constexpr int32_t kNCOriginCount = 57;          // tags 0..56
constexpr int32_t kNCOriginNameSize = 26;       // the longest name (25) and its zero
constexpr int32_t kNCMemTableFirstCapacity = 10000;

struct NC_MemTable {
  void** blocks = nullptr;       // the block of each entry (null once merged by a report)
  int32_t* origins = nullptr;    // its origin tag
  uint64_t* liveBytes = nullptr; // bytes it still holds: its heap size, 0 once freed or moved
  double* megabytes = nullptr;   // its heap size / 1,000,000, fixed when the entry is made
  int32_t count = 0;
  int32_t capacity = 0;
  uint64_t* minBytes = nullptr;  // per tag, kNCOriginCount slots
  uint64_t* maxBytes = nullptr;
  int32_t mallocTicks = 0;       // milliseconds of processor time inside malloc
  int32_t reallocTicks = 0;
  int32_t freeTicks = 0;
};

// The table kernel allocations are entered in; null: tracking off.
extern NC_MemTable* NC_CurrentMemTable;

void* NC_Malloc(int32_t size, int32_t tag, NC_MemTable* table);
void* NC_Realloc(void* block, int32_t size, int32_t tag, NC_MemTable* table);
// Returns the ticks spent in free (0 with no table).
int32_t NC_Free(void* block, NC_MemTable* table);

void NC_MemTable_Init(NC_MemTable* table);
void NC_MemTable_Release(NC_MemTable* table);
// Appends the report to the file named title ("NC_memory.txt" when title is null or empty). Never
// throws: a file that cannot be written loses the report.
void NC_MemReport(NC_MemTable* table, const char* title) noexcept;
// Copies the tag's name and its zero into buffer (at least kNCOriginNameSize bytes).
void NC_OriginName(int32_t tag, char* buffer);

void NC_MemTable_Record(NC_MemTable* table, void* block, int32_t tag);
int32_t NC_MemTable_Grow(NC_MemTable* table);
void NC_MemTable_Forget(NC_MemTable* table, void* block);
int32_t NC_MemTable_Find(NC_MemTable* table, void* block);

// The heap the three calls use; tests put one in that fails on request. A member left null is
// the C library's. The size query answers for live blocks of that heap.
struct NC_Heap {
  void* (*allocate)(size_t) = nullptr;
  void* (*reallocate)(void*, size_t) = nullptr;
  void (*release)(void*) = nullptr;
  size_t (*usableSize)(void*) = nullptr;
};
// Installs a heap (all null: the C library's) and returns the one it replaces.
NC_Heap NC_SetHeap(const NC_Heap& heap);
