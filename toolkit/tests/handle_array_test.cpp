/*
 * Checks a growable array of fixed-size records through its public calls: a header handle
 * describes the array and a second handle holds the records. Most tests build an array with the
 * Array guard, fill it by appending, then compare returned indexes, the record contents read by
 * Ints, or the storage size read by DataBytes. Searching and sorted insertion take a comparison
 * callback and rely on the records already being in ascending order. The last tests cover the
 * limits: a disposed storage, the largest count, and handles that are not arrays at all.
 */
#include "toolkit/handle_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

int CompareInts(const void* a, const void* b) {
  const int32_t x = *static_cast<const int32_t*>(a);
  const int32_t y = *static_cast<const int32_t*>(b);
  // Comparing instead of subtracting avoids overflow, and keeps the sign within the low 16 bits: a
  // difference of 65536 would read as equal there.
  return x < y ? -1 : x > y ? 1 : 0;
}

// Compares on the key only, so records equal by key are told apart by their tag.
struct Tagged {
  // Must stay the first member: CompareInts reads an int32_t from the start of whatever record it
  // is given.
  int32_t key;
  int32_t tag;
};

// Owns the header for one test. Copying an Array would dispose the same handle twice, so tests
// pass on a.h instead.
struct Array {
  Handle h;
  Array(int16_t capacity, int16_t size, Handle existing = nullptr) : h(NewHandleArray(capacity, size, existing)) {}
  ~Array() { DisposeHandleArray(h); }
};

// Only for arrays of 4-byte records, since v has room for no more.
std::vector<int32_t> Ints(Handle a) {
  std::vector<int32_t> out;
  for (int16_t i = 0; i < int16_t(HandleArrayCount(a)); ++i) {
    int32_t v = 0;
    EXPECT_TRUE(HandleArrayGetItem(a, i, &v));
    out.push_back(v);
  }
  return out;
}

// Measures allocated bytes, unused capacity included, so it shows growth that the count does not.
Size DataBytes(Handle a) { return GetHandleSize(HandleArrayData(a)); }

TEST(HandleArray, LocateFindsTheLastRecordNotAfterTheKey) {
  Array empty(5, 4);
  const int32_t any = 7;
  EXPECT_EQ(HandleArrayLocate(empty.h, &any, &CompareInts), -1);

  Array a(5, 4);
  for (int32_t v : {10, 20, 30}) ASSERT_GE(HandleArrayAppend(a.h, &v), 0);
  struct Case {
    int32_t key;
    int16_t expected;
  };
  // Key 25 lies between 20 and 30 and gives index 1. Key 5 comes before every record yet gives 0,
  // not -1, so a result of 0 does not prove that record 0 is at or before the key.
  for (const Case c : {Case{25, 1}, Case{5, 0}, Case{35, 2}, Case{20, 1}, Case{10, 0}, Case{30, 2}, Case{15, 0}})
    EXPECT_EQ(HandleArrayLocate(a.h, &c.key, &CompareInts), c.expected) << "key " << c.key;
}

TEST(HandleArray, SearchFindsOnlyEqualRecords) {
  Array a(5, 4);
  const std::vector<int32_t> values{3, 8, 13, 21, 34, 55};
  for (int32_t v : values) HandleArrayAppend(a.h, &v);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(HandleArraySearch(a.h, &values[i], &CompareInts), int16_t(i));
  // The misses fall below the first record, in two gaps and above the last one.
  for (int32_t miss : {0, 4, 22, 99}) EXPECT_EQ(HandleArraySearch(a.h, &miss, &CompareInts), -1) << miss;
  Array empty(0, 4);
  EXPECT_EQ(HandleArraySearch(empty.h, &values[0], &CompareInts), -1);
}

TEST(HandleArray, InsertSortedKeepsOrderAndPutsEqualsInFront) {
  Array a(2, int16_t(sizeof(Tagged)));
  struct Step {
    Tagged record;
    int16_t at;
  };
  // The array starts with room for two records, so the third insertion also has to grow it. Tag 4
  // repeats key 20 and lands at index 1, pushing tag 1 to index 2; key 40 then goes to the end at
  // 4.
  for (const Step s : {Step{{20, 1}, 0}, Step{{10, 2}, 0}, Step{{30, 3}, 2}, Step{{20, 4}, 1}, Step{{40, 5}, 4},
                       Step{{5, 6}, 0}})
    EXPECT_EQ(HandleArrayInsertSorted(a.h, &s.record, &CompareInts), s.at) << "tag " << s.record.tag;
  ASSERT_EQ(HandleArrayCount(a.h), 6);
  std::vector<int32_t> tags;
  for (int16_t i = 0; i < 6; ++i) {
    Tagged t{};
    HandleArrayGetItem(a.h, i, &t);
    tags.push_back(t.tag);
  }
  // 5, 10, 20 (the later one first), 20, 30, 40
  EXPECT_EQ(tags, (std::vector<int32_t>{6, 2, 4, 1, 3, 5}));
}

TEST(HandleArray, InsertSortedReadsOnlyTheLow16BitsOfTheComparison) {
  // 0x10000 reads as 0: the new record goes in front of the first record.
  auto wide = [](const void*, const void*) { return 0x10000; };
  Array a(4, 4);
  for (int32_t v : {1, 2}) HandleArrayAppend(a.h, &v);
  const int32_t v = 9;
  EXPECT_EQ(HandleArrayInsertSorted(a.h, &v, wide), 0);
  EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{9, 1, 2}));
}

TEST(HandleArray, GrowsByTenRecordsWhenFull) {
  Array a(10, 8);
  int64_t r = 0;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(HandleArrayAppend(a.h, &r), i);
  // Ten records of 8 bytes fill the 80 bytes exactly, so the eleventh append brings ten more: 20 *
  // 8 = 160.
  EXPECT_EQ(DataBytes(a.h), 80);
  EXPECT_EQ(HandleArrayAppend(a.h, &r), 10);
  EXPECT_EQ(DataBytes(a.h), 160);

  Array zero(0, 8);
  // Zero capacity still means a storage handle, only an empty one, so the first append can grow
  // it.
  EXPECT_EQ(DataBytes(zero.h), 0);
  EXPECT_EQ(HandleArrayAppend(zero.h, &r), 0);
  EXPECT_EQ(DataBytes(zero.h), 80);
}

TEST(HandleArray, AdoptsAnExistingStorage) {
  Handle data = NewHandleClear(580);
  (*data)[290] = 'x';
  Array a(25, 290, data);
  ASSERT_NE(a.h, nullptr);
  // The count comes from the storage size, 580 / 290 = 2, not from the capacity of 25. Record 1
  // therefore starts at byte 290, where the 'x' was put.
  EXPECT_EQ(HandleArrayCount(a.h), 2);
  EXPECT_EQ(HandleArrayData(a.h), data);  // adopted, no new storage
  // The copy is a separate block that the caller has to dispose.
  Ptr second = HandleArrayCopyItem(a.h, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[0], 'x');
  EXPECT_EQ(GetPtrSize(second), 290);
  DisposePtr(second);
}

TEST(HandleArray, OutOfRangeIndexesChangeNothing) {
  Array a(4, 4);
  for (int32_t v : {1, 2, 3}) HandleArrayAppend(a.h, &v);
  const int32_t nine = 9;
  // With three records, 3 is the first index past the end.
  for (int16_t bad : {int16_t(-1), int16_t(3), int16_t(100)}) {
    EXPECT_EQ(HandleArrayCopyItem(a.h, bad), nullptr) << bad;
    HandleArraySetItem(a.h, bad, &nine);
    HandleArrayDelete(a.h, bad);
    EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{1, 2, 3})) << bad;
  }
  HandleArraySetItem(a.h, 1, nullptr);
  EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{1, 2, 3}));
  HandleArraySetItem(a.h, 1, &nine);
  EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{1, 9, 3}));
  HandleArrayDelete(a.h, 0);
  EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{9, 3}));
  HandleArrayDelete(a.h, 1);
  EXPECT_EQ(Ints(a.h), (std::vector<int32_t>{9}));
}

TEST(HandleArray, ForEachVisitsInIndexOrderWithTheContext) {
  Array a(4, 4);
  for (int32_t v : {4, 5, 6}) HandleArrayAppend(a.h, &v);
  std::vector<std::pair<int16_t, int32_t>> seen;
  // The callback captures nothing; the vector reaches it through the context pointer.
  HandleArrayForEach(
      a.h,
      [](int16_t i, void* record, void* context) {
        static_cast<std::vector<std::pair<int16_t, int32_t>>*>(context)->push_back({i, *static_cast<int32_t*>(record)});
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<std::pair<int16_t, int32_t>>{{0, 4}, {1, 5}, {2, 6}}));
}

TEST(HandleArray, DisposeDataLeavesAValidEmptyHeader) {
  // A bare handle rather than an Array, whose destructor would dispose the header a second time
  // after the test has done so.
  Handle h = NewHandleArray(4, 4);
  const int32_t v = 1;
  HandleArrayAppend(h, &v);
  HandleArrayDisposeData(h);
  EXPECT_EQ(HandleArrayCount(h), 0);
  EXPECT_EQ(HandleArrayData(h), nullptr);
  EXPECT_EQ(HandleArrayAppend(h, &v), -1);  // no storage to hold it
  EXPECT_EQ(HandleArrayElementSize(h), 4);
  DisposeHandle(h);  // the owner's part
}

// One-byte records make the storage size equal the capacity. Growing by tens from 0 reaches 32760,
// where a full step would give 32770, so the last one adds only 7.
TEST(HandleArray, TheCountStopsAt32767) {
  Array a(0, 1);
  const char c = 'a';
  for (int i = 0; i < kHandleArrayMaxCount; ++i) ASSERT_EQ(HandleArrayAppend(a.h, &c), i);
  EXPECT_EQ(DataBytes(a.h), kHandleArrayMaxCount);  // the last growth stops at what an index addresses
  EXPECT_FALSE(HandleArrayGrow(a.h));
  EXPECT_EQ(HandleArrayAppend(a.h, &c), -1);
  EXPECT_EQ(HandleArrayInsertSorted(a.h, &c, [](const void*, const void*) { return -1; }), -1);
  EXPECT_EQ(HandleArrayCount(a.h), kHandleArrayMaxCount);
  EXPECT_EQ(DataBytes(a.h), kHandleArrayMaxCount);
  const char z = 'z';
  HandleArraySetItem(a.h, kHandleArrayMaxCount - 1, &z);
  Ptr last = HandleArrayCopyItem(a.h, kHandleArrayMaxCount - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(*last, 'z');
  DisposePtr(last);

  // Storage already past what an index can address is not adopted.
  Handle big = NewHandle(Size(kHandleArrayMaxCount) + 1);
  // A refused storage stays with the caller, which is why the test disposes it.
  EXPECT_EQ(NewHandleArray(0, 1, big), nullptr);
  DisposeHandle(big);
}

TEST(HandleArray, RefusesAHandleThatIsNotAHeader) {
  Handle wrong = NewHandleClear(Size(sizeof(HandleArrayHeader)) + 2);
  const int32_t v = 5;
  EXPECT_EQ(HandleArrayAppend(wrong, &v), -1);
  EXPECT_EQ(HandleArrayInsertSorted(wrong, &v, &CompareInts), -1);
  EXPECT_EQ(HandleArrayCount(wrong), 0);
  EXPECT_EQ(HandleArrayLocate(wrong, &v, &CompareInts), -1);
  EXPECT_EQ(HandleArraySearch(wrong, &v, &CompareInts), -1);
  EXPECT_EQ(HandleArrayCopyItem(wrong, 0), nullptr);
  EXPECT_FALSE(HandleArrayGrow(wrong));
  HandleArrayDisposeData(wrong);  // nothing to free in a handle that is not a header
  // The bytes were zero at the start, so this shows that none of the calls above wrote into the
  // foreign handle.
  for (Size i = 0; i < GetHandleSize(wrong); ++i) EXPECT_EQ((*wrong)[i], 0);
  DisposeHandle(wrong);
  EXPECT_EQ(HandleArrayCount(nullptr), 0);
  EXPECT_EQ(NewHandleArray(4, 0), nullptr);
  EXPECT_EQ(NewHandleArray(4, -3), nullptr);
}

}  // namespace
