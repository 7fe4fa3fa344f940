#include "services/grow_array24.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

void FillX(GrowArray24& a) {
  for (int32_t i = 0; i < a.count(); ++i) a[i] = TPt3d{double(i), double(10 * i), 0};
}

TEST(GrowArray24, GrowthDoublesTheStartCapacity) {
  struct Case {
    int32_t start, first, n;
    bool exact;
    int32_t capacity;
  } cases[] = {
      {4, 8, 20, false, 32},  // 4, 8, 16, 32
      {4, 8, 6, false, 8},    // already holds it
      {4, 8, 3, true, 3},
      {4, 8, 0, true, 0},
      {0, 0, 5, false, 8},   // a start of 0 counts as 1: 1, 2, 4, 8
      {-3, 0, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.n);
    GrowArray24 a(c.start);
    ASSERT_TRUE(a.Resize(c.first, true));
    ASSERT_TRUE(a.Resize(c.n, c.exact));
    EXPECT_EQ(a.count(), c.n);
    EXPECT_EQ(a.capacity(), c.capacity);
    EXPECT_EQ(a.data() == nullptr, c.capacity == 0);
  }
}

TEST(GrowArray24, ResizingKeepsTheFirstElements) {
  GrowArray24 a(4);
  ASSERT_TRUE(a.Resize(8, true));
  FillX(a);
  ASSERT_TRUE(a.Resize(3, true));
  ASSERT_EQ(a.capacity(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].y, 10.0 * i);
  ASSERT_TRUE(a.Resize(20, false));
  EXPECT_EQ(a.capacity(), 32);
  EXPECT_EQ(a[2].y, 20.0);
}

TEST(GrowArray24, ACapacityBeyondTheCountFailsAndKeepsTheArray) {
  GrowArray24 a(4);
  ASSERT_TRUE(a.Resize(5, false));
  FillX(a);
  EXPECT_FALSE(a.Resize(std::numeric_limits<int32_t>::max(), false));  // 2^31 does not fit
  EXPECT_FALSE(a.Resize(-1, false));
  EXPECT_EQ(a.count(), 5);
  EXPECT_EQ(a.capacity(), 8);
  EXPECT_EQ(a[4].x, 4.0);
}

TEST(GrowArray24, ReverseSwapsAroundTheMiddle) {
  for (int32_t n : {0, 1, 2, 5, 6}) {
    SCOPED_TRACE(n);
    GrowArray24 a(4);
    ASSERT_TRUE(a.Resize(n, false));
    FillX(a);
    a.Reverse();
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(a[i].x, double(n - 1 - i));
  }
}

TEST(EqualWithin, TheTwoTolerances) {
  struct Case {
    bool (*eq)(double, double);
    double a, b;
    bool equal;
  } cases[] = {
      {EqualWithin5e5, 1.0, 1.00005, true},   {EqualWithin5e5, 1.0, 1.0001, false},
      {EqualWithin5e5, -2.0, -2.00004, true}, {EqualWithin5e5, 1.00005, 1.0, true},
      {EqualWithin1e7, 1.0, 1.0000001, true}, {EqualWithin1e7, 1.0, 1.0000003, false},
      {EqualWithin1e7, 0.0, 2e-7, false},     {EqualWithin1e7, 5.0, 5.0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.eq(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
