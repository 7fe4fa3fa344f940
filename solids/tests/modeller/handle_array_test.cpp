// Handle-backed arrays and the plain id and int handles. Oracle: the handle's own byte size
// (GetHandleSize) against capacities worked out by hand.
#include "solids/modeller/handle_array.h"

#include <gtest/gtest.h>

#include "platform/memory.h"

namespace {

TEST(HandleArrayTest, CapacityDoublesFromSixteenUnlessExact) {
  struct Case {
    int32_t first;
    int32_t expectFirst;
    int32_t second;
    int32_t expectSecond;
  };
  // A count above 0 rounds up to 16 doubled as often as needed, so 33 gives 64 and 100 gives 128,
  // while 0 takes no room at all. The 17 then 20 row shows that a count which still fits leaves
  // the block alone.
  const Case cases[] = {
      {17, 32, 20, 32}, {16, 16, 17, 32}, {1, 16, 33, 64}, {0, 0, 100, 128}, {64, 64, 65, 128},
  };
  for (const Case& c : cases) {
    HandleArrayOf<uint64_t> a;
    ASSERT_TRUE(a.SetCount(c.first));
    EXPECT_EQ(a.Capacity(), c.expectFirst) << c.first;
    EXPECT_EQ(a.Count(), c.first);
    EXPECT_EQ(GetHandleSize(a.Data()), Size(c.expectFirst) * 8) << c.first;
    ASSERT_TRUE(a.SetCount(c.second));
    EXPECT_EQ(a.Capacity(), c.expectSecond) << c.first << " then " << c.second;
    EXPECT_EQ(GetHandleSize(a.Data()), Size(c.expectSecond) * 8);
  }
}

TEST(HandleArrayTest, ExactCountTrimsAndNegativeCountKeepsTheCount) {
  HandleArrayOf<double> a;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(a.Append(i * 1.5));
  EXPECT_EQ(a.Capacity(), 16);
  // A negative count means "keep the present one", and the exact flag drops the spare room: 16
  // slots become 5, or 40 bytes.
  ASSERT_TRUE(a.SetCount(-1, true));
  EXPECT_EQ(a.Count(), 5);
  EXPECT_EQ(a.Capacity(), 5);
  EXPECT_EQ(GetHandleSize(a.Data()), Size(5 * sizeof(double)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], i * 1.5) << "the elements survive the trim";
  EXPECT_EQ(*static_cast<double*>(a.Back()), 6.0);
  // Down to nothing: an owned handle goes.
  ASSERT_TRUE(a.SetCount(0, true));
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Back(), nullptr);
}

TEST(HandleArrayTest, ReserveAndSetCapacityAndABorrowedHandleThatIsNeverDisposed) {
  HandleArrayOf<int32_t> a;
  // Reserve takes the figure as given, so 7 stays 7 where SetCount(7) would round up to 16.
  ASSERT_TRUE(a.Reserve(7));
  EXPECT_EQ(a.Capacity(), 7);
  EXPECT_EQ(a.Count(), 0);
  ASSERT_TRUE(a.Reserve(3));
  EXPECT_EQ(a.Capacity(), 7) << "reserving less changes nothing";
  ASSERT_TRUE(a.SetCapacity(0));
  EXPECT_EQ(a.Data(), nullptr);

  Handle mine = NewHandleClear(10 * sizeof(int32_t));
  {
    HandleArrayOf<int32_t> b;
    // The false marks the handle as borrowed. Capacity comes from its size, 40 bytes / 4 = 10, and
    // the count from the argument.
    b.Attach(mine, 4, false);
    EXPECT_EQ(b.Capacity(), 10);
    EXPECT_EQ(b.Count(), 4);
    ASSERT_TRUE(b.SetCapacity(0));
    EXPECT_EQ(b.Data(), mine) << "a borrowed handle is resized, not disposed";
    EXPECT_EQ(GetHandleSize(mine), 0);
  }
  EXPECT_EQ(GetHandleSize(mine), 0);  // still there after the array went
  DisposeHandle(mine);

  HandleArrayOf<int32_t> c;
  // With a count of -1 the whole handle counts as filled: 24 bytes / 4 = 6 elements.
  c.Attach(NewHandleClear(6 * sizeof(int32_t)), -1, true);
  EXPECT_EQ(c.Count(), 6);
  // Release passes ownership to the caller and leaves the array empty, so the test must dispose of
  // the handle itself.
  Handle given = c.Release();
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(GetHandleSize(given), Size(6 * sizeof(int32_t)));
  EXPECT_EQ(c.Data(), nullptr);
  DisposeHandle(given);
}

TEST(IdHandleTest, SixteenIdsFillTheFirstBlockAndTheSeventeenthGrowsItToThirtyTwo) {
  Handle h = nullptr;
  int32_t count = 0;
  // The first append starts from a null handle; handle and count are both updated through their
  // pointers.
  for (uint64_t i = 1; i <= 16; ++i) ASSERT_TRUE(AppendBiId(&h, &count, CBiId(i * 100)));
  EXPECT_EQ(count, 16);
  EXPECT_EQ(GetHandleSize(h), Size(16 * 8));
  ASSERT_TRUE(AppendBiId(&h, &count, CBiId(1700)));
  EXPECT_EQ(count, 17);
  EXPECT_EQ(GetHandleSize(h), Size(32 * 8));
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(uint64_t(BiIdAt(h, i)), uint64_t(i + 1) * 100);
  EXPECT_EQ(uint64_t(BiIdAt(h, 16)), 1700u);
  // Index 32 is the first slot past the 32 allocated, and reading it gives a zero id.
  EXPECT_EQ(uint64_t(BiIdAt(h, 32)), 0u) << "outside the handle";
  DisposeHandle(h);
}

}  // namespace
