/*
 * Checks a growable array made of a block, a count, a capacity and a growth step, through
 * construction, insertion, appending, resizing, searching and removal. Capacity starts at the step
 * and doubles until it holds the count, unless an exact size is asked for. Slots that hold no
 * given value must read as zero, which is why several tests look past the count or insert from a
 * null source. The last test repeats the moves with elements that own blocks themselves.
 */
#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"

#include <vector>

namespace {

TEST(TArray, EmptyHoldsNothing) {
  TArray<int32_t> a;
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.growth, 16);
}

TEST(TArray, FilledConstructionDoublesTheStepUntilItHoldsTheCount) {
  struct Case {
    int32_t n, step;
    int32_t growth, capacity;
  };
  // The step doubles until it reaches n: 40 with step 16 goes 16, 32, 64, and 100 with step 1 ends
  // at 128. A step of zero or less is replaced by 16.
  const Case cases[] = {
      {32, 32, 32, 32},  // the rasteriser's slot tables: exactly one step
      {64, 64, 64, 64},
      {1, 16, 16, 16},
      {17, 16, 16, 32},
      {40, 16, 16, 64},
      {33, 32, 32, 64},
      {5, 0, 16, 16},    // no step given: 16
      {20, -3, 16, 32},
      {100, 1, 1, 128},
  };
  for (const Case& c : cases) {
    TArray<int16_t> a(c.n, int16_t(-7), c.step);
    EXPECT_EQ(a.growth, c.growth) << c.n << "/" << c.step;
    EXPECT_EQ(a.capacity, c.capacity) << c.n << "/" << c.step;
    EXPECT_EQ(a.count, c.n);
    ASSERT_NE(a.data, nullptr);
    for (int32_t i = 0; i < a.count; ++i) EXPECT_EQ(a.data[i], -7) << i;
    // Slots between count and capacity are zero, not the fill value.
    for (int32_t i = a.count; i < a.capacity; ++i) EXPECT_EQ(a.data[i], 0) << i;
  }
}

TEST(TArray, FilledConstructionWithNoElementsAllocatesNothing) {
  // A negative count is treated as zero, yet the step is still stored for later growth.
  for (int32_t n : {0, -1}) {
    TArray<void*> a(n, nullptr, 32);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growth, 32);
  }
}

// The braces choose the iterator-range constructor, because pointers do not convert to int32_t
// elements.
std::vector<int32_t> Items(const TArray<int32_t>& a) { return {a.data, a.data + a.count}; }

TEST(TArray, InsertGrowsByDoublingTheStepAndClearsNewSlots) {
  struct Case {
    int32_t step, first, more;
    int32_t capacityAfterFirst, capacityAfterMore;
  };
  const Case cases[] = {
      {16, 3, 13, 16, 16},   // the step itself suffices twice
      {16, 16, 1, 16, 32},
      {4, 5, 12, 8, 32},     // 4 -> 8; 17 needs 32
      {1, 1, 2, 1, 4},
  };
  for (const Case& c : cases) {
    TArray<int32_t> a(c.step);
    std::vector<int32_t> src(size_t(c.first), 9);
    ASSERT_TRUE(IntArrayInsert(a, 0, c.first, src.data()));
    EXPECT_EQ(a.capacity, c.capacityAfterFirst) << c.step;
    // Inserting after the first element splits the nines: step 4 with 5 and 12 gives one 9, twelve
    // zeros, then four nines.
    ASSERT_TRUE(IntArrayInsert(a, 1, c.more, nullptr));  // cleared, not left over
    EXPECT_EQ(a.capacity, c.capacityAfterMore) << c.step;
    ASSERT_EQ(a.count, c.first + c.more);
    EXPECT_EQ(a.data[0], 9);
    for (int32_t i = 1; i <= c.more; ++i) EXPECT_EQ(a.data[i], 0) << i;
    for (int32_t i = c.more + 1; i < a.count; ++i) EXPECT_EQ(a.data[i], 9) << i;
  }
}

TEST(TArray, InsertKeepsTheTailAndRefusesBadPositions) {
  TArray<int32_t> a(2);
  const int32_t five[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(IntArrayInsert(a, 0, 5, five));
  const int32_t mid[] = {7, 8};
  ASSERT_TRUE(IntArrayInsert(a, 2, 2, mid));
  EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 7, 8, 3, 4, 5}));
  // The count is 7, so 8 lies beyond the end. A position equal to the count is allowed, as the
  // first insert into the empty array shows.
  EXPECT_FALSE(IntArrayInsert(a, 8, 1, mid));
  EXPECT_FALSE(IntArrayInsert(a, -1, 1, mid));
  EXPECT_FALSE(IntArrayInsert(a, 0, -1, mid));
  // Inserting no elements succeeds, even from a null source, and changes nothing.
  EXPECT_TRUE(IntArrayInsert(a, 3, 0, nullptr));
  TArray<int32_t> stuck(0);  // no step: can never grow
  EXPECT_FALSE(IntArrayInsert(stuck, 0, 1, mid));
  EXPECT_EQ(stuck.count, 0);
  EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 7, 8, 3, 4, 5}));
}

TEST(TArray, AppendReturnsTheOldCount) {
  TArray<int32_t> a;
  const int32_t v[] = {4, 6};
  EXPECT_EQ(TArrayAppend(a, 2, v), 0);
  // The result is the index of the first new element. A null source appends a zero.
  EXPECT_EQ(TArrayAppend(a, 1, nullptr), 2);
  EXPECT_EQ(TArrayAppend(a, 2, v), 3);
  EXPECT_EQ(Items(a), (std::vector<int32_t>{4, 6, 0, 4, 6}));
  EXPECT_EQ(TArrayAppend(a, -1, v), -1);
}

TEST(TArray, ResizeExactOrByGrowth) {
  // An exact resize makes the capacity equal n, down to 0. Otherwise the block is kept while it is
  // large enough and doubled when it is not: 40 goes 16, 32, 64.
  struct Case {
    int32_t n;
    bool exact;
    int32_t capacity;
  };
  // Each from 5 elements 1..5 in a block of 16 (step 16).
  const Case cases[] = {{3, false, 16}, {16, false, 16}, {17, false, 32},
                        {40, false, 64}, {3, true, 3},   {20, true, 20}, {0, true, 0}};
  for (const Case& c : cases) {
    TArray<int32_t> a;
    const int32_t five[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(IntArrayInsert(a, 0, 5, five));
    ASSERT_TRUE(TArrayResize(a, c.n, c.exact));
    EXPECT_EQ(a.count, c.n);
    EXPECT_EQ(a.capacity, c.capacity) << c.n << (c.exact ? " exact" : "");
    for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(a.data[i], i < 5 ? i + 1 : 0) << i;
  }
  // Shrinking then growing again does not bring the old elements back.
  TArray<int32_t> a;
  const int32_t five[] = {1, 2, 3, 4, 5};
  IntArrayInsert(a, 0, 5, five);
  TArrayResize(a, 2, false);
  // Both sizes fit the same block of 16, so the old 3 and 4 would reappear if nothing cleared
  // them.
  TArrayResize(a, 4, false);
  EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 0, 0}));
  EXPECT_FALSE(TArrayResize(a, -1, false));
}

TEST(TArray, FindContainsAndRemoveTheFirstEqualValue) {
  TArray<int32_t> a;
  const int32_t v[] = {3, 8, 3, -1};
  IntArrayInsert(a, 0, 4, v);
  struct Case {
    int32_t value, index;
  };
  // 3 occurs twice and is found at its first index. The value -1 is found at 3, while the result
  // -1 for 5 means not found.
  for (const Case& c : {Case{3, 0}, Case{8, 1}, Case{-1, 3}, Case{5, -1}}) {
    EXPECT_EQ(TArrayFind(a, c.value), c.index) << c.value;
    EXPECT_EQ(TArrayContains(a, c.value), c.index >= 0) << c.value;
  }
  // Only the first 3 goes, and the later elements move down one place in order.
  EXPECT_TRUE(TArrayRemoveValue(a, 3));
  EXPECT_EQ(Items(a), (std::vector<int32_t>{8, 3, -1}));
  EXPECT_FALSE(TArrayRemoveValue(a, 5));
  EXPECT_EQ(Items(a), (std::vector<int32_t>{8, 3, -1}));
  EXPECT_EQ(a.data[3], 0);  // the freed slot is cleared
  const int32_t* block = a.data;
  TArrayClear(a);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.data, block);  // kept for reuse
  // The search stops at the count, whatever the kept block holds.
  EXPECT_FALSE(TArrayContains(a, 8));
}

TEST(TArray, ArraysOfArraysMoveAndFreeTheirInnerArrays) {
  // A step of 1 forces the block to grow from 1 to 4 at the second append, so the filled inner
  // array must move.
  TArray<TArray<int32_t>> outer(1);
  ASSERT_EQ(TArrayAppend(outer, 1, nullptr), 0);
  const int32_t v[] = {1, 2, 3};
  IntArrayInsert(outer.data[0], 0, 3, v);
  ASSERT_EQ(TArrayAppend(outer, 3, nullptr), 1);  // grows and moves the first inner array
  EXPECT_EQ(Items(outer.data[0]), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(outer.data[3].count, 0);
  // New inner arrays get the default step of 16. Zeroed bytes would leave them with no step and
  // unable to grow.
  EXPECT_EQ(outer.data[3].growth, 16);
  ASSERT_TRUE(TArrayInsert(outer, 0, 1, nullptr));
  EXPECT_EQ(Items(outer.data[1]), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(outer.data[0].count, 0);
  ASSERT_TRUE(TArrayResize(outer, 1, true));  // the inner array at 1 is freed (the leak check sees it)
  EXPECT_EQ(outer.count, 1);
}

}  // namespace
