/*
 * Checks image arrays and int lists through the sizes of their memory blocks, comparing bytes held
 * with the element counts asked for. Creating calls also hand the new block back through a pointer
 * argument, and the tests dispose of what they create. Plan distance and box growth are checked
 * last, on plain values.
 */
#include <gtest/gtest.h>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "platform/memory.h"

namespace {

TEST(RasterMemory, ImageArraysCountTheirRecordsFromTheBlockSize) {
  EXPECT_EQ(ImageCount(nullptr), 0);
  CPRImage* out = nullptr;
  CPRImage* images = NewImageArray(3, &out);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(out, images);
  // Three records of 32 bytes each; ImageCount gets 3 back from these 96 bytes.
  EXPECT_EQ(GetPtrSize(reinterpret_cast<Ptr>(images)), 96);
  EXPECT_EQ(ImageCount(images), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i].tileCount, 0);
    EXPECT_EQ(images[i].tiles, nullptr);
  }
  DisposeImages(&images);
  EXPECT_EQ(images, nullptr);
  CPRImage* one = nullptr;
  NewImageRecord(&one);
  EXPECT_EQ(ImageCount(one), 1);
  DisposeImages(&one);
}

TEST(RasterMemory, IntListsAllocateAtZeroAndGrowAtEachMultipleOfSixteen) {
  Handle list = nullptr;
  Handle firstBlock = nullptr;
  int allocations = 0;
  int resizes = 0;
  Size lastSize = 0;
  for (int32_t i = 0; i <= 16; ++i) {
    Handle before = list;
    AppendIntToList(i, &list, 100 + i);
    ASSERT_NE(list, nullptr);
    if (before != list) ++allocations;
    if (i == 0) firstBlock = list;
    // A changed size under an unchanged handle is growth in place, expected once, at i = 16.
    if (before == list && GetHandleSize(list) != lastSize) ++resizes;
    lastSize = GetHandleSize(list);
  }
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(list, firstBlock);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(GetHandleSize(list), 32 * 4);
  const auto* v = reinterpret_cast<const int32_t*>(*list);
  for (int32_t i = 0; i <= 16; ++i) EXPECT_EQ(v[i], 100 + i);
  // Between multiples of 16 nothing changes.
  GrowIntList(20, &list);
  EXPECT_EQ(GetHandleSize(list), 32 * 4);
  DisposeHandle(list);

  Handle out = nullptr;
  Handle h = NewIntHandleOut(&out, 5);
  EXPECT_EQ(out, h);
  EXPECT_EQ(GetHandleSize(h), 20);
  SetIntHandleCount(h, 2);
  EXPECT_EQ(GetHandleSize(h), 8);
  DisposeHandle(h);
}

TEST(RasterMemory, PlanDistanceAndBoxGrowth) {
  // 3 x 3 + 4 x 4 = 25; the z of 100 is ignored.
  EXPECT_DOUBLE_EQ(SquaredDistance2d({1, 2}, {4, 6, 100}), 25.0);
  // Fields run maxX, maxY, minX, minY, so maxima precede minima.
  CBox2d a{1, 2, -1, 0};
  Extend2d(a, {0.5, 5, -3, 1});
  EXPECT_EQ(a.maxX, 1);
  EXPECT_EQ(a.maxY, 5);
  EXPECT_EQ(a.minX, -3);
  EXPECT_EQ(a.minY, 0);
}

}  // namespace
