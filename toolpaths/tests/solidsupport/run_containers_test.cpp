// The containers of the surface runs: the room the chain lists make as they grow, insertion in
// front of existing lists, rungs, the value array's resize, the handle arrays grown sixteen
// records at a time and the drive curves that copy their ranges and share their path.
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "toolpaths/solidsupport/curve_ranges.h"
#include "toolpaths/solidsupport/point_lists.h"

namespace {

TEST(RunContainers, ChainListsGrowFromTheirStepByDoubling) {
  PassChainList lists(0, 1);
  EXPECT_EQ(lists.data, nullptr);
  EXPECT_EQ(lists.capacity, 0);
  const int32_t room[] = {1, 2, 4, 4, 8};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lists.AppendOne(), i);
    EXPECT_EQ(lists.capacity, room[i]) << i;
  }
  // A step of 0 or less counts as 16; n lists take the step doubled until they fit.
  struct Case {
    int32_t n, step, count, capacity;
  } cases[] = {{0, 0, 0, 0}, {3, 0, 3, 16}, {17, -2, 17, 32}, {5, 2, 5, 8}};
  for (const Case& c : cases) {
    PassChainList l(c.n, c.step);
    EXPECT_EQ(l.count, c.count) << c.n << " " << c.step;
    EXPECT_EQ(l.capacity, c.capacity) << c.n << " " << c.step;
    EXPECT_EQ(l.growth, c.step > 0 ? c.step : 16);
    for (int32_t i = 0; i < l.count; ++i) EXPECT_EQ(l[i].count, 0);
  }
}

TEST(RunContainers, InsertingInFrontMovesTheListsUpAndCopiesASource) {
  PassChainList lists;
  for (int32_t i = 0; i < 3; ++i) lists[lists.AppendOne()].AddPoint({double(i), 0, 0}, i, false);
  ASSERT_TRUE(lists.InsertAt(0, 2, nullptr));
  ASSERT_EQ(lists.count, 5);
  EXPECT_EQ(lists[0].count, 0);
  EXPECT_EQ(lists[1].count, 0);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(lists[i + 2].count, 1);
    EXPECT_EQ(lists[i + 2][0].tag, i);
  }
  // A source is copied list by list into the opened slots; the source keeps its points.
  TaggedPointList src[2];
  src[0].AddPoint({7, 7, 7}, 70, false);
  src[1].AddPoint({8, 8, 8}, 80, false);
  src[1].AddPoint({9, 9, 9}, 90, false);
  EXPECT_EQ(lists.Append(2, src), 5);
  ASSERT_EQ(lists.count, 7);
  EXPECT_EQ(lists[5][0].tag, 70);
  ASSERT_EQ(lists[6].count, 2);
  EXPECT_EQ(lists[6][1].tag, 90);
  EXPECT_NE(lists[6].data, src[1].data);
  EXPECT_FALSE(lists.InsertAt(8, 1, nullptr));  // beyond the end
  EXPECT_EQ(lists.count, 7);
}

TEST(RunContainers, ARungIsOneListOfItsTwoEndsTaggedByTheirSide) {
  PassChainList lists;
  lists.AddRung({1, 2, 3}, {1, 2, 3});  // equal ends are both kept: no repeat check
  ASSERT_EQ(lists.count, 1);
  ASSERT_EQ(lists[0].count, 2);
  EXPECT_EQ(lists[0][0].tag, 1);
  EXPECT_EQ(lists[0][1].tag, -1);
  const double z = lists[0][1].z;  // packed: read by value
  EXPECT_EQ(z, 3);
}

TEST(RunContainers, APointListCopyHasTheSourcesRoomAndAssignmentReplaces) {
  TaggedPointList a;
  for (int i = 0; i < 17; ++i) a.AddPoint({double(i), 0, 0}, i, false);
  ASSERT_EQ(a.capacity, 32);
  TaggedPointList b(a);
  EXPECT_EQ(b.count, 17);
  EXPECT_EQ(b.capacity, 32);
  EXPECT_NE(b.data, a.data);
  TaggedPointList c;
  c.AddPoint({5, 5, 5}, 5, false);
  c = b;
  EXPECT_EQ(c.count, 17);
  EXPECT_EQ(c[16].tag, 16);
}

TEST(RunContainers, ValueArrayResizeKeepsOrFreesItsRoom) {
  ValueArray v;
  ASSERT_TRUE(v.Resize(20, false));
  EXPECT_EQ(v.capacity, 32);
  for (int32_t i = 0; i < 20; ++i) v[i] = i;
  ASSERT_TRUE(v.Resize(0, false));
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.capacity, 32);
  EXPECT_NE(v.data, nullptr);
  ASSERT_TRUE(v.Resize(3, true));
  EXPECT_EQ(v.capacity, 3);
  ASSERT_TRUE(v.Resize(0, true));
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.capacity, 0);
}

TEST(RunContainers, PlainRecordListsInsertAddAndFree) {
  StepPointList s;
  s.Add({1, 2, 0, 0, 0});
  s.Add({3, 4, 0, 0, 0});
  const BandStepPoint mid{9, 9, 1, 1, 1};
  ASSERT_TRUE(s.InsertAt(1, 1, &mid));
  ASSERT_EQ(s.count, 3);
  EXPECT_EQ(s[0].side, 1);
  EXPECT_EQ(s[1].side, 9);
  EXPECT_EQ(s[2].step, 4);
  s.Free();
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.count, 0);
  ChainPointList c;
  EXPECT_EQ(c.Add({1, 2, 3, 7}), 0);
  EXPECT_EQ(c[0].tag, 7);
  EXPECT_EQ(c.growth, 16);
}

TEST(RunContainers, HandleArraysGrowSixteenRecordsAtATime) {
  DriveCurve d;
  for (int32_t i = 0; i < 16; ++i) ASSERT_TRUE(d.AddRange({i, i + 1}));
  EXPECT_EQ(GetHandleSize(d.ranges), Size(16 * sizeof(CurveRange)));
  ASSERT_TRUE(d.AddRange({16, 17}));
  EXPECT_EQ(GetHandleSize(d.ranges), Size(32 * sizeof(CurveRange)));
  EXPECT_EQ(d.rangeCount, 17);
  for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(d.Range(i).last, i + 1);
  // The first record of a fresh array gets room for sixteen.
  Handle h = nullptr;
  ASSERT_TRUE(GrowHandleArray(&h, 0, 24));
  EXPECT_EQ(GetHandleSize(h), Size(16 * 24));
  ASSERT_TRUE(GrowHandleArray(&h, 5, 24));
  EXPECT_EQ(GetHandleSize(h), Size(16 * 24));
  DisposeHandle(h);
}

TEST(RunContainers, ADriveCurveCopyOwnsItsRangesAndSharesItsPath) {
  DriveCurve a;
  ASSERT_TRUE(a.path.open(2, -1));
  a.featureCount = 4;
  ASSERT_TRUE(a.AddRange({3, 1}));  // wraps on a closed curve
  {
    DriveCurve b(a);
    ASSERT_NE(b.ranges, nullptr);
    EXPECT_NE(b.ranges, a.ranges);
    EXPECT_EQ(b.rangeCount, 1);
    EXPECT_EQ(b.Range(0).first, 3);
    EXPECT_EQ(b.Range(0).last, 1);
    CFeature f;
    f.set_type(kFeatLine);
    b.path.append(f);
    EXPECT_EQ(a.path.count(), 1);  // one path behind both records
    DriveCurve c;
    c = b;
    EXPECT_NE(c.ranges, b.ranges);
    EXPECT_EQ(c.featureCount, 4);
  }
  // The copies are gone; the original's ranges and path are whole.
  EXPECT_EQ(a.Range(0).first, 3);
  EXPECT_TRUE(a.path.is_open());
  a.path.close();
  DriveCurve zeroed;
  DriveCurve copy(zeroed);
  EXPECT_EQ(copy.ranges, nullptr);
  EXPECT_EQ(copy.rangeCount, 0);
}

}  // namespace
