// Group passes: split lists, loops cut where ends touch them, and loops absorbed by a loop they
// run along.
#include "toolpaths/nckernel/nc_group_split.h"

#include "solids/selection/sel_codes.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

class KernelGroupSplitBase : public LoopFixture {
 protected:
  // A group of open polylines.
  std::unique_ptr<NC_LoopGroup> Group(const std::vector<std::vector<Pt>>& lines, const std::vector<int32_t>& attr = {}) {
    auto g = std::make_unique<NC_LoopGroup>();
    for (size_t k = 0; k < lines.size(); ++k) {
      NC_Loop l;
      NC_Loop_Init(&l);
      for (size_t i = 0; i + 1 < lines[k].size(); ++i)
        AddLine(&l, lines[k][i], lines[k][i + 1], k < attr.size() ? attr[k] : 1, int32_t(k));
      NC_LGroup_AddLoop(g.get(), &l);
      NC_Loop_Destroy(&l);
    }
    return g;
  }
};

class KernelGroupSplit : public KernelGroupSplitBase {};

TEST_F(KernelGroupSplit, SplitListsGrowKeepOrderAndDropRepeats) {
  NC_Loop* l = PolyLoop(Square(0, 0, 10));
  NC_SplitList list;
  const double p[][3] = {{2, 0, 0}, {10, 5, 0}, {2, 0, 0}, {7, 0, 0}, {5, 10, 0}};
  const int32_t f[] = {0, 1, 0, 0, 2};
  NC_LGroup_InsertSplit(&list, l, f[0], p[0]);
  EXPECT_EQ(list.capacity, 3);
  for (int i = 1; i < 4; ++i) NC_LGroup_InsertSplit(&list, l, f[i], p[i]);
  EXPECT_EQ(list.count, 3);  // the same point twice on one feature is kept once
  EXPECT_EQ(list.capacity, 3);
  NC_LGroup_InsertSplit(&list, l, f[4], p[4]);  // the fourth insertion
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(list.capacity, 6);
  // Highest feature first, on one feature the farthest along first.
  const int32_t wantF[] = {2, 1, 0, 0};
  const double wantX[] = {5, 10, 7, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(V(list.points[i].feature), wantF[i]) << i;
    EXPECT_EQ(V(list.points[i].point[0]), wantX[i]) << i;
  }
}

TEST_F(KernelGroupSplit, LoopsAreCutWhereEndsTouchThem) {
  // Mode 1: the start of the second loop lies inside the first loop's first line.
  auto g = Group({{{0, 0}, {10, 0}, {10, 5}}, {{4, 0.0001}, {4, 6}}});
  EXPECT_TRUE(NC_LGroup_SplitLoops(g.get(), 1, 0.001));
  ASSERT_EQ(V(g->count), 3);
  EXPECT_EQ(NC_LGroup_LiveCount(g.get()), 3);
  EXPECT_NEAR(NC_Loop_LastEnd(&g->loops[0]).x, 4, 1e-9);
  EXPECT_NEAR(NC_Loop_FirstStart(&g->loops[2]).x, 4, 1e-9);
  EXPECT_DOUBLE_EQ(NC_Loop_LastEnd(&g->loops[2]).y, 5);

  // Mode 2: an open loop whose end comes back onto its own second feature is cut there, when
  // the group holds another loop.
  auto self = Group({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {10.0002, 5}}, {{50, 50}, {60, 50}}});
  EXPECT_TRUE(NC_LGroup_SplitLoops(self.get(), 2, 0.001));
  ASSERT_EQ(V(self->count), 3);
  EXPECT_EQ(V(self->loops[0].count), 2);  // up to the point on the second feature
  EXPECT_NEAR(NC_Loop_LastEnd(&self->loops[0]).y, 5, 1e-9);
  EXPECT_EQ(V(self->loops[2].count), 4);

  // A single loop is left as it is by both passes.
  auto one = Group({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {10.0002, 5}}});
  NC_LGroup_SplitLoops(one.get(), 2, 0.001);
  NC_LGroup_FindContainment(one.get(), 0.001, 1);
  ASSERT_EQ(V(one->count), 1);
  EXPECT_EQ(V(one->loops[0].count), 5);
  EXPECT_EQ(V(one->loops[0].removed), 0);
}

TEST_F(KernelGroupSplit, AShortLoopAlongALongerOneIsAbsorbed) {
  struct Case {
    const char* name;
    bool shortFirst;
  } cases[] = {{"short loop in the higher slot", false}, {"short loop in the lower slot", true}};
  for (const Case& c : cases) {
    const std::vector<Pt> longer = {{0, 0}, {10, 0}, {10, 5}}, shorter = {{2, 0.0002}, {8, 0.0002}};
    auto g = c.shortFirst ? Group({shorter, longer}, {1, 0}) : Group({longer, shorter}, {0, 1});
    const int32_t keep = c.shortFirst ? 1 : 0, gone = 1 - keep;
    NC_LGroup_FindContainment(g.get(), 0.001, 1);
    EXPECT_EQ(V(g->loops[gone].removed), 1) << c.name;
    const NC_Loop* l = &g->loops[keep];
    ASSERT_EQ(V(l->removed), 0) << c.name;
    // The longer loop now carries the selected stretch as a mixed piece.
    bool mixed = false;
    for (int32_t i = 0; i < l->count; ++i)
      if (V(l->features[i].attribute) == MergeSelCodes(1, 0)) mixed = true;
    EXPECT_TRUE(mixed) << c.name;
    EXPECT_EQ(V(l->count), 4) << c.name;
  }
  // Two copies of one loop: the lower slot keeps its loop.
  auto twins = Group({{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}});
  NC_LGroup_FindContainment(twins.get(), 0.001, 0);
  EXPECT_EQ(V(twins->loops[0].removed), 0);
  EXPECT_EQ(V(twins->loops[1].removed), 1);
  // Far apart in x: never compared, both kept.
  auto apart = Group({{{0, 0}, {10, 0}}, {{30, 0}, {40, 0}}});
  NC_LGroup_FindContainment(apart.get(), 0.001, 0);
  EXPECT_EQ(NC_LGroup_LiveCount(apart.get()), 2);
}

}  // namespace

namespace {

using namespace looptest;

class KernelGroupSplitMore : public KernelGroupSplitBase {};

TEST_F(KernelGroupSplitMore, OtherSplitPasses) {
  // Another loop's start on a loop's first line.
  auto g = Group({{{0, 0}, {10, 0}, {10, 5}}, {{4, 0.0001}, {4, 6}}});
  NC_LGroup_SplitPoint(g.get(), 0.001);
  ASSERT_EQ(V(g->count), 3);
  EXPECT_NEAR(NC_Loop_LastEnd(&g->loops[0]).x, 4, 1e-9);
  EXPECT_NEAR(NC_Loop_FirstStart(&g->loops[2]).x, 4, 1e-9);
  EXPECT_EQ(LiveBlocks(table_, NC_Tag_LGroupSplitPoint), 0);

  // Cut before an own feature whose start another loop's start touches.
  auto h = Group({{{0, 0}, {4, 0}, {10, 0}}, {{4.0005, 0.0003}, {4, 6}}});
  NC_LGroup_SplitIntPoint(h.get(), 0.001);
  ASSERT_EQ(V(h->count), 3);
  EXPECT_EQ(V(h->loops[0].count), 1);
  EXPECT_DOUBLE_EQ(NC_Loop_FirstStart(&h->loops[2]).x, 4);

  // b's head runs along a's tail: both are cut where they touch.
  auto t = Group({{{0, 0}, {10, 0}}, {{8, 0.0001}, {10, 0.0001}, {10, 5}}});
  EXPECT_TRUE(NC_LGroup_SplitAtTouch(t.get(), 0, 1, 0.001));
  ASSERT_EQ(V(t->count), 4);
  EXPECT_NEAR(NC_Loop_LastEnd(&t->loops[0]).x, 8, 1e-9);
  EXPECT_EQ(V(t->loops[1].count), 1);
  auto apart = Group({{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}});
  EXPECT_FALSE(NC_LGroup_SplitAtTouch(apart.get(), 0, 1, 0.001));
  EXPECT_EQ(V(apart->count), 2);
}

TEST_F(KernelGroupSplitMore, OwnEndsComingBackOntoTheLoop) {
  for (bool nearest : {false, true}) {
    auto g = Group({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {10.0002, 5}}});
    if (nearest) NC_LGroup_SplitOwnEnds2(g.get(), 0.001);
    else NC_LGroup_SplitOwnEnds(g.get(), 0.001);
    ASSERT_EQ(V(g->count), 2) << nearest;
    EXPECT_EQ(V(g->loops[0].count), 2) << nearest;
    EXPECT_NEAR(NC_Loop_LastEnd(&g->loops[0]).y, 5, 1e-9) << nearest;
    EXPECT_EQ(V(g->loops[1].count), 4) << nearest;
    EXPECT_NEAR(NC_Loop_FirstStart(&g->loops[1]).y, 5, 1e-9) << nearest;
  }
}

}  // namespace
