#include "toolpaths/nckernel/nc_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <new>
#include <type_traits>

#include "toolpaths/nckernel/kernel_clock.h"

NC_MemTable* NC_CurrentMemTable = nullptr;

namespace {

// One table of data; tag 0 is never passed by a caller.
const char* const kOriginNames[kNCOriginCount] = {
    "NC_NoOrigin",              "NC_Loop_Copy",             "NC_Loop_Assignment",
    "NC_Loop_Reset3",           "NC_Loop_Reclaim",          "NC_Loop_GetMemory",
    "NC_Loop_LineIntersect",    "NC_Loop_GetNextFeature_F", "NC_Loop_GetNextFeature_B",
    "NC_Loop_SortLoop",         "NC_Loop_Insert",           "NC_Loop_MergeLines",
    "NC_LGroup_Reset3",         "NC_LGroup_GetMemory",      "NC_LGroup_Reclaim",
    "NC_LGroup_SplitPoint",     "NC_LGroup_SplitIntPoint",  "NC_LGroup_FindContainment",
    "NC_LGroup_InsertSplit",    "NC_LGroup_SplitLoops",     "NC_LGroup_CleanUp",
    "NC_LGroup_RemSelfInt",     "NC_LGroup_RemoveLoops",    "NC_LGroup_AddConnect",
    "NC_LGroup_BuildTree",      "NC_LGroup_ConnectSeg",     "NC_Tess_ZCut",
    "NC_Tess_Create",           "NC_Tess_Blend",            "NC_Facets_Set",
    "NC_Facets_SortZ",          "NC_Facets_ComputeSil",     "NC_Facets_BuildDome",
    "NC_Edge_Constructor",      "NC_Edge_addSegment",       "NC_Edge_addSegment2",
    "NC_Edge_ZCut",             "NC_Edge_CreateKnobs",      "NC_Edge_addSeg_SIL",
    "NC_Knob_ComputePoints",    "NC_Knob_AddPoint",         "NC_EndPoint_Copy",
    "NC_EndPoint_Assignment",   "NC_EndPoint_set",          "NC_EndPoint_set2",
    "NC_EndPoint_AddPoint",     "NC_EndPoint_Blend",        "NC_EndPoint_Blend2",
    "NC_Bucket_InsertPoint",    "NC_Bucket_InsertFeature",  "NC_BucketVertex_Insert",
    "NC_Dumpster_set",          "NC_DumpsterVertex_Build",  "NC_Sort_FindSpan",
    "NC_SortData_Memory",       "NC_IntersectInfo_Insert",  "NC_Tool_IntersectFct"};
const char kBlackHole[] = " A BLACK HOLE ";

bool KnownTag(int32_t tag) { return tag >= 0 && tag < kNCOriginCount; }
const char* OriginText(int32_t tag) { return KnownTag(tag) ? kOriginNames[tag] : kBlackHole; }

NC_Heap gHeap;

void* HeapAllocate(size_t n) { return gHeap.allocate ? gHeap.allocate(n) : std::malloc(n); }
void* HeapReallocate(void* p, size_t n) { return gHeap.reallocate ? gHeap.reallocate(p, n) : std::realloc(p, n); }
void HeapRelease(void* p) {
  if (gHeap.release) gHeap.release(p);
  else std::free(p);
}
// The size the heap reports for a live block; never asked of a null one.
uint64_t HeapSize(void* p) { return gHeap.usableSize ? gHeap.usableSize(p) : malloc_usable_size(p); }

int32_t Elapsed(uint32_t since) { return int32_t(NC_ClockTicks() - since); }

// Makes room for one more entry before the heap call, so that recording its result cannot fail
// once the heap has handed out or moved a block. The arrays come from the plain C heap.
void Reserve(NC_MemTable* t) {
  if (t->count < t->capacity) return;
  if (t->capacity > INT32_MAX / 2) throw std::bad_alloc();
  const int32_t grown = t->capacity > 0 ? t->capacity * 2 : kNCMemTableFirstCapacity;
  const size_t n = size_t(grown);
  // Each array is valid (and at least the old size) whichever reallocation fails, and capacity
  // changes only once all four have grown.
  auto grow = [&](auto*& array) {
    using T = std::remove_reference_t<decltype(*array)>;
    void* p = std::realloc(array, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    array = static_cast<T*>(p);
    std::memset(array + t->capacity, 0, (n - size_t(t->capacity)) * sizeof(T));
  };
  grow(t->blocks);
  grow(t->origins);
  grow(t->liveBytes);
  grow(t->megabytes);
  t->capacity = grown;
}

size_t RequestSize(int32_t size) {
  if (size < 0) throw std::bad_alloc();  // no heap can hand out a negative size
  return size_t(size);
}

}  // namespace

int32_t NC_MemTable_Grow(NC_MemTable* t) {
  Reserve(t);
  return t->count++;
}

void NC_MemTable_Record(NC_MemTable* t, void* block, int32_t tag) {
  if (!block) return;
  const int32_t i = NC_MemTable_Grow(t);
  const uint64_t s = HeapSize(block);
  t->blocks[i] = block;
  t->origins[i] = tag;
  t->liveBytes[i] += s;
  t->megabytes[i] += double(s) / 1000000.0;
  if (!KnownTag(tag) || !t->minBytes || !t->maxBytes) return;  // a caller's error: no slot of its own
  if (s < t->minBytes[tag]) t->minBytes[tag] = s;
  if (s > t->maxBytes[tag]) t->maxBytes[tag] = s;
}

int32_t NC_MemTable_Find(NC_MemTable* t, void* block) {
  if (!block) return -1;
  const uint64_t s = HeapSize(block);
  for (int32_t i = t->count - 1; i >= 0; --i)
    if (t->blocks[i] == block && t->liveBytes[i] == s) return i;
  return -1;
}

void NC_MemTable_Forget(NC_MemTable* t, void* block) {
  const int32_t i = NC_MemTable_Find(t, block);
  if (i >= 0) t->liveBytes[i] = 0;
}

void* NC_Malloc(int32_t size, int32_t tag, NC_MemTable* table) {
  const size_t n = RequestSize(size);
  if (table) Reserve(table);
  const uint32_t start = table ? NC_ClockTicks() : 0;
  void* p = HeapAllocate(n);
  if (table) table->mallocTicks += Elapsed(start);
  if (!p && n != 0) throw std::bad_alloc();
  if (table) NC_MemTable_Record(table, p, tag);
  return p;
}

void* NC_Realloc(void* block, int32_t size, int32_t tag, NC_MemTable* table) {
  const size_t n = RequestSize(size);
  if (!table) {
    void* p = HeapReallocate(block, n);
    if (!p && n != 0) throw std::bad_alloc();
    return p;
  }
  Reserve(table);
  // The entry is found while the old block is still valid, but forgotten only once the heap has
  // moved it: a failed realloc leaves the old block live, and it stays listed.
  const int32_t old = NC_MemTable_Find(table, block);
  const uint32_t start = NC_ClockTicks();
  void* p = HeapReallocate(block, n);
  table->reallocTicks += Elapsed(start);
  if (!p && n != 0) throw std::bad_alloc();
  if (old >= 0) table->liveBytes[old] = 0;
  NC_MemTable_Record(table, p, tag);
  return p;
}

int32_t NC_Free(void* block, NC_MemTable* table) {
  if (!table) {
    HeapRelease(block);
    return 0;
  }
  NC_MemTable_Forget(table, block);
  const uint32_t start = NC_ClockTicks();
  HeapRelease(block);
  const int32_t ticks = Elapsed(start);
  table->freeTicks += ticks;
  return ticks;
}

void NC_MemTable_Init(NC_MemTable* t) {
  if (!t) return;
  const size_t n = kNCMemTableFirstCapacity;
  t->blocks = static_cast<void**>(std::calloc(n, sizeof(void*)));
  t->origins = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
  t->liveBytes = static_cast<uint64_t*>(std::calloc(n, sizeof(uint64_t)));
  t->megabytes = static_cast<double*>(std::calloc(n, sizeof(double)));
  t->minBytes = static_cast<uint64_t*>(std::malloc(kNCOriginCount * sizeof(uint64_t)));
  t->maxBytes = static_cast<uint64_t*>(std::malloc(kNCOriginCount * sizeof(uint64_t)));
  if (!t->blocks || !t->origins || !t->liveBytes || !t->megabytes || !t->minBytes || !t->maxBytes) {
    NC_MemTable_Release(t);
    *t = NC_MemTable{};
    throw std::bad_alloc();
  }
  t->capacity = kNCMemTableFirstCapacity;
  t->count = 0;
  for (int32_t k = 0; k < kNCOriginCount; ++k) {
    t->minBytes[k] = 2147483647;
    t->maxBytes[k] = 0;
  }
  t->mallocTicks = t->reallocTicks = t->freeTicks = 0;
}

void NC_MemTable_Release(NC_MemTable* t) {
  if (!t) return;
  // The record and its counts stay as they are; only the arrays go (pointers cleared so that a
  // second release is harmless).
  for (void** array : {reinterpret_cast<void**>(&t->blocks), reinterpret_cast<void**>(&t->origins),
                       reinterpret_cast<void**>(&t->liveBytes), reinterpret_cast<void**>(&t->megabytes),
                       reinterpret_cast<void**>(&t->minBytes), reinterpret_cast<void**>(&t->maxBytes)}) {
    std::free(*array);
    *array = nullptr;
  }
}

void NC_OriginName(int32_t tag, char* buffer) {
  const char* name = OriginText(tag);
  std::memcpy(buffer, name, std::strlen(name) + 1);
}

namespace {

struct OriginSum {
  int32_t tag;
  int32_t calls;
  double megabytes;
};

int ByCalls(const void* a, const void* b) {
  const auto& x = *static_cast<const OriginSum*>(a);
  const auto& y = *static_cast<const OriginSum*>(b);
  if (x.calls != y.calls) return x.calls > y.calls ? -1 : 1;
  if (x.megabytes != y.megabytes) return x.megabytes > y.megabytes ? -1 : 1;
  return 0;
}

int ByMegabytes(const void* a, const void* b) {
  const auto& x = *static_cast<const OriginSum*>(a);
  const auto& y = *static_cast<const OriginSum*>(b);
  if (x.megabytes != y.megabytes) return x.megabytes > y.megabytes ? -1 : 1;
  if (x.calls != y.calls) return x.calls > y.calls ? -1 : 1;
  return 0;
}

}  // namespace

namespace {

void WriteReport(NC_MemTable* t, const char* title) {
  const char* name = title && *title ? title : "NC_memory.txt";
  // Opened for appending and created when missing; a file that cannot be opened loses the report.
  std::ofstream out(name, std::ios::out | std::ios::app);
  out << std::left << std::fixed << std::setprecision(5);

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  asctime_r(&local, date);
  out << "\n\n\n" << "********  " << name << "  ************************  " << date << "\n\n";

  double total = 0;
  for (int32_t i = 0; i < t->count; ++i) total += t->megabytes[i];
  out << " TOTAL MEMORY ALLOCATED (mb) " << total << "   number of allocations  " << t->count << "   max "
      << t->capacity << "\n\n";
  out << "  Time for Malloc  (sec)  " << t->mallocTicks / 1000.0 << "\n"
      << "  Time for Realloc (sec)  " << t->reallocTicks / 1000.0 << "\n"
      << "  Time for Free    (sec)  " << t->freeTicks / 1000.0 << "\n\n";

  for (int32_t i = 0; i < t->count; ++i)
    if (!t->blocks[i]) out << "\n" << "  found a null pointer at " << i << "\n";

  bool leaks = false;
  for (int32_t i = 0; i < t->count; ++i) {
    if (t->liveBytes[i] == 0) continue;
    if (!leaks)
      out << "  FOUND MEMORY LEAKS " << "\n\n" << "  INDEX           POINTER       SIZE (b)             ORIGIN    "
          << "\n\n";
    leaks = true;
    out << std::setw(15) << i << std::setw(15) << t->blocks[i] << std::setw(15) << t->liveBytes[i] << std::setw(30)
        << OriginText(t->origins[i]) << "\n";
  }
  if (!leaks) out << " NO MEMORY LEAKS " << "\n";

  // Each origin once, over all its allocations freed or not; the entries merged into an earlier
  // one lose their address, so a second report lists them as null.
  OriginSum* sums = static_cast<OriginSum*>(std::malloc(sizeof(OriginSum) * size_t(t->count > 0 ? t->count : 1)));
  if (!sums) return;  // the summary is lost with the memory
  int32_t n = 0;
  for (int32_t j = 0; j < t->count; ++j) {
    if (!t->blocks[j]) continue;
    OriginSum s{t->origins[j], 1, t->megabytes[j]};
    for (int32_t k = j + 1; k < t->count; ++k) {
      if (!t->blocks[k] || t->origins[k] != s.tag) continue;
      s.calls += 1;
      s.megabytes += t->megabytes[k];
      t->blocks[k] = nullptr;
    }
    sums[n++] = s;
  }

  std::qsort(sums, size_t(n), sizeof(OriginSum), ByCalls);
  out << "\n" << "         *** SORTED BY CALLS *** " << "\n\n"
      << " ORIGIN   " << "                NUMBER OF CALLS " << "       ALLOCATED (mb)" << "\n\n";
  for (int32_t r = 0; r < n; ++r)
    out << std::setw(30) << OriginText(sums[r].tag) << std::setw(20) << sums[r].calls << std::setw(12)
        << sums[r].megabytes << "\n";

  std::qsort(sums, size_t(n), sizeof(OriginSum), ByMegabytes);
  out << "\n\n" << "         *** SORTED BY ALLOCATION *** " << "\n\n"
      << " ORIGIN   " << "                NUMBER OF CALLS " << "       ALLOCATED (mb)"
      << "       MINIMUM ALLOCATED (b) " << "   MAXIMUM ALLOCATED (b)" << "\n\n";
  for (int32_t r = 0; r < n; ++r) {
    const int32_t tag = sums[r].tag;
    const bool known = KnownTag(tag) && t->minBytes && t->maxBytes;
    out << std::setw(30) << OriginText(tag) << std::setw(20) << sums[r].calls << std::setw(25) << sums[r].megabytes
        << std::setw(25) << (known ? t->minBytes[tag] : uint64_t{0}) << std::setw(25)
        << (known ? t->maxBytes[tag] : uint64_t{0}) << "\n";
  }
  out.close();
  std::free(sums);
}

}  // namespace

void NC_MemReport(NC_MemTable* t, const char* title) noexcept {
  if (!t) return;
  try {
    WriteReport(t, title);
  } catch (...) {
    // The scopes report from their destructors: a report that cannot be written is lost.
  }
}

NC_Heap NC_SetHeap(const NC_Heap& heap) {
  NC_Heap old = gHeap;
  gHeap = heap;
  return old;
}
