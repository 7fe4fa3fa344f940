#include <gtest/gtest.h>

#include "geometry/plane_geom.h"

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
    for (int32_t i = a.count; i < a.capacity; ++i) EXPECT_EQ(a.data[i], 0) << i;
  }
}

TEST(TArray, FilledConstructionWithNoElementsAllocatesNothing) {
  for (int32_t n : {0, -1}) {
    TArray<void*> a(n, nullptr, 32);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growth, 32);
  }
}

}  // namespace
