// The tracked kernel heap checked from outside: sizes and counts worked out by hand, a report
// compared line by line with a reference text, a small heap of numbered slots that hands
// addresses out again and fails on request, and the sanitizers for every block and every per-tag
// slot. The table keeps the size its heap reports for a block; the C library's heap may report
// more than was asked, and how much more depends on its state (a block grown in place, a chunk
// too small to split), so the tests that work sizes out by hand run on a heap that reports
// exactly the size asked, and one test checks the C library's own report.
#include "toolpaths/nckernel/nc_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "toolpaths/nckernel/kernel_clock.h"

namespace {

namespace fs = std::filesystem;

// Each reading of the clock is one tick later, so every heap call lasts one tick.
uint32_t gTick = 0;
uint32_t SteppingClock() { return gTick++; }

// A heap of eight numbered slots: the lowest free slot is handed out, so a freed address comes
// back at once; a request can be made to fail. Sizes are the sizes asked for.
struct SlotHeap {
  static constexpr int kSlots = 8;
  static constexpr size_t kSlotSize = 4096;
  alignas(16) static inline unsigned char arena[kSlots][kSlotSize];
  static inline size_t sizes[kSlots];
  static inline bool used[kSlots];
  static inline int failNext = 0;  // the next this many requests fail
  static inline int calls = 0;

  static int SlotOf(void* p) {
    for (int i = 0; i < kSlots; ++i)
      if (p == arena[i]) return i;
    return -1;
  }
  static void* Allocate(size_t n) {
    ++calls;
    if (failNext > 0) {
      --failNext;
      return nullptr;
    }
    if (n == 0 || n > kSlotSize) return nullptr;
    for (int i = 0; i < kSlots; ++i)
      if (!used[i]) {
        used[i] = true;
        sizes[i] = n;
        return arena[i];
      }
    return nullptr;
  }
  static void* Reallocate(void* p, size_t n) {
    if (!p) return Allocate(n);
    const int from = SlotOf(p);
    if (n == 0) {
      Release(p);
      return nullptr;
    }
    void* q = Allocate(n);  // always moves, so the old entry must be forgotten
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(n, sizes[from]));
    Release(p);
    return q;
  }
  static void Release(void* p) {
    ++calls;
    const int i = SlotOf(p);
    if (i >= 0) used[i] = false;
  }
  static size_t Size(void* p) {
    const int i = SlotOf(p);
    EXPECT_GE(i, 0) << "size asked of a block the heap does not hold";
    EXPECT_TRUE(i >= 0 && used[i]) << "size asked of a freed block";
    return i >= 0 ? sizes[i] : 0;
  }
  static void Reset() {
    std::memset(used, 0, sizeof used);
    failNext = 0;
    calls = 0;
  }
};

// A heap over the C library's that reports exactly the size asked for a block: the size sits in
// a header before the block, so the report's sizes do not depend on how the C heap rounds.
struct ExactHeap {
  static constexpr size_t kHeader = alignof(std::max_align_t);
  static unsigned char* Base(void* p) { return static_cast<unsigned char*>(p) - kHeader; }
  static void* Allocate(size_t n) {
    auto* base = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!base) return nullptr;
    std::memcpy(base, &n, sizeof n);
    return base + kHeader;
  }
  static void* Reallocate(void* p, size_t n) {
    if (!p) return Allocate(n);
    auto* base = static_cast<unsigned char*>(std::realloc(Base(p), n + kHeader));
    if (!base) return nullptr;
    std::memcpy(base, &n, sizeof n);
    return base + kHeader;
  }
  static void Release(void* p) {
    if (p) std::free(Base(p));
  }
  static size_t Size(void* p) {
    size_t n = 0;
    std::memcpy(&n, Base(p), sizeof n);
    return n;
  }
};

class TrackedHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedClock_ = NC_SetClockSource(SteppingClock);
    gTick = 0;
    NC_SetHeap(NC_Heap{ExactHeap::Allocate, ExactHeap::Reallocate, ExactHeap::Release, ExactHeap::Size});
    dir_ = fs::temp_directory_path() / ("kv_ncmem_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    NC_SetHeap(NC_Heap{});
    NC_SetClockSource(savedClock_);
    NC_MemTable_Release(&table_);
    fs::remove_all(dir_);
  }
  static void UseSlotHeap() {
    SlotHeap::Reset();
    NC_SetHeap(NC_Heap{SlotHeap::Allocate, SlotHeap::Reallocate, SlotHeap::Release, SlotHeap::Size});
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  static std::string Pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
  }
  static std::string Ptr(const void* p) {
    std::ostringstream s;
    s << p;
    return s.str();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  NC_ClockSource savedClock_ = nullptr;
  fs::path dir_;
  NC_MemTable table_;
};

TEST_F(TrackedHeapTest, WithNoTableTheCallsAreThePlainHeap) {
  UseSlotHeap();
  void* p = NC_Malloc(100, 5, nullptr);
  ASSERT_EQ(p, SlotHeap::arena[0]);
  std::memset(p, 7, 100);
  void* q = NC_Realloc(p, 200, 5, nullptr);
  EXPECT_EQ(q, SlotHeap::arena[1]);
  EXPECT_EQ(static_cast<unsigned char*>(q)[99], 7);
  EXPECT_EQ(NC_Free(q, nullptr), 0);
  EXPECT_FALSE(SlotHeap::used[1]);
  EXPECT_EQ(gTick, 0u);  // not even the clock is read
  NC_MemTable_Init(nullptr);
  NC_MemTable_Release(nullptr);
  const std::string file = File("none_MEMORY.txt");
  NC_MemReport(nullptr, file.c_str());
  EXPECT_FALSE(fs::exists(file));
}

// Three tags, some blocks freed, one moved, two never given back: the report, line by line.
TEST_F(TrackedHeapTest, TheReportOfAScriptedRunMatchesTheReferenceText) {
  NC_MemTable_Init(&table_);
  NC_MemTable* t = &table_;
  void* a = NC_Malloc(40, 1, t);     // entry 0
  void* b = NC_Malloc(1000, 48, t);  // entry 1
  void* c = NC_Malloc(24, 48, t);    // entry 2
  void* d = NC_Malloc(104, 26, t);   // entry 3
  b = NC_Realloc(b, 2008, 48, t);    // entry 4; entry 1 is given back
  NC_Free(a, t);
  NC_Free(c, t);
  void* e = NC_Malloc(56, 1, t);     // entry 5
  NC_Free(e, t);
  EXPECT_EQ(t->count, 6);
  const uint64_t live[] = {0, 0, 0, 104, 2008, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t->liveBytes[i], live[i]) << i;
  EXPECT_EQ(t->mallocTicks, 5);
  EXPECT_EQ(t->reallocTicks, 1);
  EXPECT_EQ(t->freeTicks, 3);

  const std::string file = File("Scripted_MEMORY.txt");
  NC_MemReport(t, file.c_str());
  const std::vector<std::string> want = {
      "",
      "",
      "",
      "(date line)",
      "",
      "",
      " TOTAL MEMORY ALLOCATED (mb) 0.00323   number of allocations  6   max 10000",
      "",
      "  Time for Malloc  (sec)  0.00500",
      "  Time for Realloc (sec)  0.00100",
      "  Time for Free    (sec)  0.00300",
      "",
      "  FOUND MEMORY LEAKS ",
      "",
      "  INDEX           POINTER       SIZE (b)             ORIGIN    ",
      "",
      Pad("3", 15) + Pad(Ptr(d), 15) + Pad("104", 15) + Pad("NC_Tess_ZCut", 30),
      Pad("4", 15) + Pad(Ptr(b), 15) + Pad("2008", 15) + Pad("NC_Bucket_InsertPoint", 30),
      "",
      "         *** SORTED BY CALLS *** ",
      "",
      " ORIGIN                   NUMBER OF CALLS        ALLOCATED (mb)",
      "",
      Pad("NC_Bucket_InsertPoint", 30) + Pad("3", 20) + Pad("0.00303", 12),
      Pad("NC_Loop_Copy", 30) + Pad("2", 20) + Pad("0.00010", 12),
      Pad("NC_Tess_ZCut", 30) + Pad("1", 20) + Pad("0.00010", 12),
      "",
      "",
      "         *** SORTED BY ALLOCATION *** ",
      "",
      " ORIGIN                   NUMBER OF CALLS        ALLOCATED (mb)       MINIMUM ALLOCATED (b)    MAXIMUM "
      "ALLOCATED (b)",
      "",
      Pad("NC_Bucket_InsertPoint", 30) + Pad("3", 20) + Pad("0.00303", 25) + Pad("24", 25) + Pad("2008", 25),
      Pad("NC_Tess_ZCut", 30) + Pad("1", 20) + Pad("0.00010", 25) + Pad("104", 25) + Pad("104", 25),
      Pad("NC_Loop_Copy", 30) + Pad("2", 20) + Pad("0.00010", 25) + Pad("40", 25) + Pad("56", 25),
  };
  const std::vector<std::string> got = Lines(Read(file));
  ASSERT_EQ(got.size(), want.size()) << Read(file);
  for (size_t k = 0; k < want.size(); ++k)
    if (k != 3) {
      EXPECT_EQ(got[k], want[k]) << "line " << k;
    }
  const std::string head = "********  " + file + "  ************************  ";
  ASSERT_EQ(got[3].rfind(head, 0), 0u) << got[3];
  EXPECT_TRUE(std::regex_match(got[3].substr(head.size()),
                               std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d\d:\d\d:\d\d \d{4})")))
      << got[3];
  ExactHeap::Release(b);  // merged into entry 1 by the report: no longer found, so given back plainly
  ExactHeap::Release(d);
}

TEST_F(TrackedHeapTest, TenThousandAndOneBlocksDoubleTheTableAndKeepEveryEntry) {
  NC_SetHeap(NC_Heap{});  // the C library's heap and its own report of each block
  NC_MemTable_Init(&table_);
  EXPECT_EQ(table_.capacity, 10000);
  std::vector<void*> blocks;
  for (int i = 0; i < 10001; ++i) blocks.push_back(NC_Malloc(24, 1 + i % 56, &table_));
  EXPECT_EQ(table_.capacity, 20000);
  ASSERT_EQ(table_.count, 10001);
  for (int i = 0; i < 10001; ++i) {
    ASSERT_EQ(table_.blocks[i], blocks[size_t(i)]) << i;
    ASSERT_EQ(table_.origins[i], 1 + i % 56) << i;
    // The table keeps what the heap says the block holds: the 24 asked under a sanitizer's
    // allocator, more under glibc's, which rounds a block up to its chunk.
    ASSERT_EQ(table_.liveBytes[i], malloc_usable_size(blocks[size_t(i)])) << i;
    ASSERT_GE(table_.liveBytes[i], 24u) << i;
  }
  for (int i = 10000; i < 20000; ++i) ASSERT_EQ(table_.blocks[i] == nullptr && table_.liveBytes[i] == 0, i > 10000);
  for (size_t i = blocks.size(); i-- > 0;) NC_Free(blocks[i], &table_);
  for (int i = 0; i < 10001; ++i) ASSERT_EQ(table_.liveBytes[i], 0u) << i;
}

// An address handed out again gets an entry of its own; its next free clears the newest entry.
// A block taken with tracking off is freed without touching the table.
TEST_F(TrackedHeapTest, AReusedAddressHasItsOwnEntryAndUntrackedBlocksAreIgnored) {
  UseSlotHeap();
  NC_MemTable_Init(&table_);
  void* first = NC_Malloc(40, 10, &table_);
  NC_Free(first, &table_);
  void* again = NC_Malloc(40, 11, &table_);
  ASSERT_EQ(again, first);
  ASSERT_EQ(table_.count, 2);
  EXPECT_EQ(table_.liveBytes[0], 0u);
  EXPECT_EQ(table_.liveBytes[1], 40u);
  EXPECT_EQ(NC_MemTable_Find(&table_, again), 1);
  NC_Free(again, &table_);
  EXPECT_EQ(table_.liveBytes[1], 0u);

  void* untracked = NC_Malloc(72, 12, nullptr);
  NC_Free(untracked, &table_);
  EXPECT_EQ(table_.count, 2);
  EXPECT_EQ(table_.freeTicks, 3);
  EXPECT_FALSE(SlotHeap::used[0]);
}

// Every block freed: no leaks, and both sorted tables still list each origin with its calls.
// A second report finds the entries the first one merged as null addresses.
TEST_F(TrackedHeapTest, AllFreedReportsNoLeaksAndASecondReportFindsTheMergedEntries) {
  NC_MemTable_Init(&table_);
  std::vector<void*> blocks;
  for (int tag : {20, 20, 20, 33, 20}) blocks.push_back(NC_Malloc(88, tag, &table_));
  for (void* p : blocks) NC_Free(p, &table_);
  const std::string file = File("Freed_MEMORY.txt");
  NC_MemReport(&table_, file.c_str());
  const std::string first = Read(file);
  EXPECT_EQ(Count(first, " NO MEMORY LEAKS \n"), 1u);
  EXPECT_EQ(Count(first, "FOUND MEMORY LEAKS"), 0u);
  EXPECT_EQ(Count(first, Pad("NC_LGroup_CleanUp", 30) + Pad("4", 20)), 2u);
  EXPECT_EQ(Count(first, Pad("NC_Edge_Constructor", 30) + Pad("1", 20)), 2u);
  EXPECT_EQ(Count(first, "found a null pointer"), 0u);

  NC_MemReport(&table_, file.c_str());
  const std::string both = Read(file);
  ASSERT_EQ(both.rfind(first, 0), 0u);  // appended
  const std::string second = both.substr(first.size());
  for (int merged : {1, 2, 4})
    EXPECT_EQ(Count(second, "\n  found a null pointer at " + std::to_string(merged) + "\n"), 1u) << merged;
  EXPECT_EQ(Count(second, "found a null pointer"), 3u);
  EXPECT_EQ(Count(second, Pad("NC_LGroup_CleanUp", 30) + Pad("1", 20)), 2u);  // only the head is left
}

TEST_F(TrackedHeapTest, AnEmptyTableReportsNoLeaksAndHeadingsOnly) {
  NC_MemTable_Init(&table_);
  const std::string file = File("Empty_MEMORY.txt");
  NC_MemReport(&table_, file.c_str());
  const std::vector<std::string> got = Lines(Read(file));
  ASSERT_EQ(got.size(), 24u) << Read(file);
  EXPECT_EQ(got[6], " TOTAL MEMORY ALLOCATED (mb) 0.00000   number of allocations  0   max 10000");
  EXPECT_EQ(got[12], " NO MEMORY LEAKS ");
  EXPECT_EQ(got[14], "         *** SORTED BY CALLS *** ");
  EXPECT_EQ(got[16], " ORIGIN                   NUMBER OF CALLS        ALLOCATED (mb)");
  EXPECT_EQ(got[20], "         *** SORTED BY ALLOCATION *** ");
  EXPECT_EQ(got[22].rfind(" ORIGIN ", 0), 0u);
  EXPECT_EQ(got[23], "");
}

// Equal numbers of calls: more megabytes first in the table by calls; the table by allocation
// puts it first as well.
TEST_F(TrackedHeapTest, EqualCallsAreOrderedByMegabytes) {
  NC_MemTable_Init(&table_);
  std::vector<void*> blocks;
  for (int i = 0; i < 2; ++i) blocks.push_back(NC_Malloc(24, 3, &table_));
  for (int i = 0; i < 2; ++i) blocks.push_back(NC_Malloc(1000, 4, &table_));
  for (int i = 0; i < 3; ++i) blocks.push_back(NC_Malloc(24, 9, &table_));
  for (void* p : blocks) NC_Free(p, &table_);
  const std::string file = File("Ties_MEMORY.txt");
  NC_MemReport(&table_, file.c_str());
  const std::string text = Read(file);
  const size_t byAlloc = text.find("*** SORTED BY ALLOCATION ***");
  ASSERT_NE(byAlloc, std::string::npos);
  const std::string calls = text.substr(0, byAlloc), alloc = text.substr(byAlloc);
  // by calls: NC_Loop_SortLoop (3), then NC_Loop_Reclaim (2, 0.002 mb), then NC_Loop_Reset3
  EXPECT_LT(calls.find("NC_Loop_SortLoop"), calls.find("NC_Loop_Reclaim"));
  EXPECT_LT(calls.find("NC_Loop_Reclaim"), calls.find("NC_Loop_Reset3"));
  // by allocation: NC_Loop_Reclaim (0.002), NC_Loop_SortLoop (0.000072), NC_Loop_Reset3 (0.000048)
  EXPECT_LT(alloc.find("NC_Loop_Reclaim"), alloc.find("NC_Loop_SortLoop"));
  EXPECT_LT(alloc.find("NC_Loop_SortLoop"), alloc.find("NC_Loop_Reset3"));
}

TEST_F(TrackedHeapTest, OriginNamesAndTheBlackHole) {
  struct Case {
    int32_t tag;
    const char* name;
  } cases[] = {{0, "NC_NoOrigin"},          {1, "NC_Loop_Copy"},         {17, "NC_LGroup_FindContainment"},
               {38, "NC_Edge_addSeg_SIL"},  {48, "NC_Bucket_InsertPoint"}, {56, "NC_Tool_IntersectFct"},
               {57, " A BLACK HOLE "},      {-1, " A BLACK HOLE "},      {1000000, " A BLACK HOLE "}};
  for (const Case& c : cases) {
    char buffer[kNCOriginNameSize];
    std::memset(buffer, 'x', sizeof buffer);
    NC_OriginName(c.tag, buffer);
    EXPECT_STREQ(buffer, c.name) << c.tag;
  }
  size_t longest = 0;
  for (int32_t tag = 0; tag < kNCOriginCount; ++tag) {
    char buffer[kNCOriginNameSize];
    NC_OriginName(tag, buffer);
    longest = std::max(longest, std::strlen(buffer));
  }
  EXPECT_EQ(longest, 25u);
}

// A tag outside the table is entered and named, but never indexes the 57 per-tag slots (the
// sanitizer would stop an access past them).
TEST_F(TrackedHeapTest, ABlackHoleTagIsListedWithoutTouchingThePerTagSlots) {
  NC_MemTable_Init(&table_);
  void* p = NC_Malloc(40, 57, &table_);
  void* q = NC_Malloc(40, -3, &table_);
  for (int k = 0; k < kNCOriginCount; ++k) {
    ASSERT_EQ(table_.minBytes[k], 2147483647u);
    ASSERT_EQ(table_.maxBytes[k], 0u);
  }
  const std::string file = File("Hole_MEMORY.txt");
  NC_MemReport(&table_, file.c_str());
  const std::string text = Read(file);
  EXPECT_EQ(Count(text, Pad(" A BLACK HOLE ", 30)), 2u + 4u);  // two leaks, and two per sorted table
  NC_Free(p, nullptr);
  NC_Free(q, nullptr);
}

// Exhaustion is an error with tracking on or off; the table stays as it was, and the old block of
// a failed reallocation is still valid and still listed.
TEST_F(TrackedHeapTest, AFailedAllocationThrowsAndLeavesTheTableConsistent) {
  UseSlotHeap();
  SlotHeap::failNext = 1;
  EXPECT_THROW(NC_Malloc(40, 1, nullptr), std::bad_alloc);
  NC_MemTable_Init(&table_);
  SlotHeap::failNext = 1;
  EXPECT_THROW(NC_Malloc(40, 1, &table_), std::bad_alloc);
  EXPECT_EQ(table_.count, 0);

  void* block = NC_Malloc(40, 5, &table_);
  std::memcpy(block, "kept", 5);
  SlotHeap::failNext = 1;
  EXPECT_THROW(NC_Realloc(block, 400, 5, &table_), std::bad_alloc);
  ASSERT_EQ(table_.count, 1);
  EXPECT_EQ(NC_MemTable_Find(&table_, block), 0);
  EXPECT_EQ(table_.liveBytes[0], 40u);
  EXPECT_TRUE(SlotHeap::used[0]);
  EXPECT_STREQ(static_cast<char*>(block), "kept");
  SlotHeap::failNext = 1;
  EXPECT_THROW(NC_Realloc(block, 400, 5, nullptr), std::bad_alloc);
  EXPECT_TRUE(SlotHeap::used[0]);

  // The same reallocation once the heap has room: moved, the old entry given back.
  void* moved = NC_Realloc(block, 400, 5, &table_);
  EXPECT_STREQ(static_cast<char*>(moved), "kept");
  ASSERT_EQ(table_.count, 2);
  EXPECT_EQ(table_.liveBytes[0], 0u);
  EXPECT_EQ(table_.liveBytes[1], 400u);
  EXPECT_EQ(table_.minBytes[5], 40u);
  EXPECT_EQ(table_.maxBytes[5], 400u);

  EXPECT_THROW(NC_Malloc(-1, 1, &table_), std::bad_alloc);
  EXPECT_THROW(NC_Realloc(moved, -8, 1, &table_), std::bad_alloc);
  EXPECT_EQ(table_.liveBytes[1], 400u);
  NC_Free(moved, &table_);
  EXPECT_EQ(table_.liveBytes[1], 0u);
}

// Zero bytes is no failure, though the heap answers null; nothing is entered for a null block.
TEST_F(TrackedHeapTest, AZeroByteRequestIsNotAFailure) {
  UseSlotHeap();
  NC_MemTable_Init(&table_);
  EXPECT_EQ(NC_Malloc(0, 1, &table_), nullptr);
  EXPECT_EQ(NC_Malloc(0, 1, nullptr), nullptr);
  void* p = NC_Malloc(40, 1, &table_);
  EXPECT_EQ(NC_Realloc(p, 0, 1, &table_), nullptr);  // this heap frees the block
  EXPECT_EQ(table_.count, 1);
  EXPECT_EQ(table_.liveBytes[0], 0u);
  EXPECT_FALSE(SlotHeap::used[0]);
}

TEST_F(TrackedHeapTest, AFileThatCannotBeOpenedLosesTheReportAndNoTitleWritesNCMemory) {
  NC_MemTable_Init(&table_);
  const std::string nowhere = File("missing/folder/X_MEMORY.txt");
  EXPECT_NO_THROW(NC_MemReport(&table_, nowhere.c_str()));
  EXPECT_FALSE(fs::exists(nowhere));
  const fs::path saved = fs::current_path();
  fs::current_path(dir_);
  NC_MemReport(&table_, nullptr);
  NC_MemReport(&table_, "");
  fs::current_path(saved);
  const std::string text = Read(File("NC_memory.txt"));
  EXPECT_EQ(Count(text, "********  NC_memory.txt  ************************  "), 2u);
}

}  // namespace
