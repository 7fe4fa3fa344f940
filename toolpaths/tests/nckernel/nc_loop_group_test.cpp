// Loop groups: slot growth and reuse, copies, counts and boxes, and refused growth.
#include "toolpaths/nckernel/nc_loop_group.h"

#include <new>

#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

class KernelLoopGroup : public LoopFixture {
 protected:
  // A live square loop of side s at (x0, y0).
  NC_Loop* SquareLoop(double x0, double y0, double s) { return PolyLoop(Square(x0, y0, s)); }
};

TEST_F(KernelLoopGroup, SlotsGrowByTwentyAndAreReused) {
  NC_LoopGroup g;
  EXPECT_EQ(V(g.z), -9999999.0);
  NC_LGroup_GetMemory(&g, 0);
  EXPECT_EQ(V(g.capacity), 20);
  NC_Loop* sq = SquareLoop(0, 0, 1);
  for (int i = 0; i < 35; ++i) NC_LGroup_AddLoop(&g, sq);
  // 20, then 20 + 20 = 40 when the 21st came.
  EXPECT_EQ(V(g.capacity), 40);
  NC_LGroup_Reset3(&g, 35);
  EXPECT_EQ(V(g.capacity), 40);
  NC_LoopGroup full;
  NC_LGroup_Reset3(&full, 35);
  for (int i = 0; i < 35; ++i) NC_LGroup_AddLoop(&full, sq);
  EXPECT_EQ(V(full.capacity), 35);
  NC_LGroup_AddLoop(&full, sq);
  EXPECT_EQ(V(full.capacity), 55);
  EXPECT_EQ(V(full.count), 36);

  NC_LoopGroup h;
  for (int i = 0; i < 4; ++i) NC_LGroup_AddLoop(&h, sq);
  NC_Loop_Remove(&h.loops[2]);
  EXPECT_EQ(NC_LGroup_NewLoop(&h, 0), 2);
  EXPECT_EQ(V(h.count), 4);
  EXPECT_EQ(V(h.loops[2].count), 0);  // reset
  EXPECT_EQ(V(h.loops[2].removed), 0);
  // No free slot from 3 on: a new slot at the end.
  EXPECT_EQ(NC_LGroup_NewLoop(&h, 3), 4);
  EXPECT_EQ(V(h.count), 5);
}

TEST_F(KernelLoopGroup, CountsBoxesAndLiveCopies) {
  NC_LoopGroup g;
  NC_LGroup_AddLoop(&g, SquareLoop(0, 0, 10));
  NC_LGroup_AddLoop(&g, SquareLoop(20, 0, 5));
  NC_LGroup_AddLoop(&g, SquareLoop(40, 0, 2));
  NC_Loop_Remove(&g.loops[1]);
  const int32_t emptySlot = NC_LGroup_NewLoop(&g, 3);  // a live loop without features
  EXPECT_EQ(emptySlot, 3);
  EXPECT_EQ(NC_LGroup_LiveCount(&g), 3);
  EXPECT_EQ(NC_LGroup_FeatureCount(&g), 8);
  EXPECT_DOUBLE_EQ(NC_LGroup_Length(&g), 48);
  NC_Box2 box;
  NC_LGroup_UpdateBox(&g, &box);
  EXPECT_DOUBLE_EQ(V(box.xmin), 0);
  EXPECT_DOUBLE_EQ(V(box.xmax), 42);
  EXPECT_DOUBLE_EQ(V(box.ymax), 10);
  EXPECT_EQ(NC_LGroup_LargestLoop(&g, &box), 0);

  NC_LoopGroup live;
  g.retried = 1;
  g.z = -2.5;
  NC_LGroup_CopyLive(&live, &g);
  ASSERT_EQ(V(live.count), 3);
  EXPECT_DOUBLE_EQ(NC_Feature_Start(&live.loops[1].features[0]).x, 40);
  EXPECT_EQ(V(live.loops[2].count), 0);
  EXPECT_EQ(V(live.retried), 1);
  EXPECT_EQ(V(live.z), -2.5);

  // A copy owns its loops: editing it leaves the original as it was.
  auto copy = std::make_shared<NC_LoopGroup>(g);
  EXPECT_EQ(V(copy->count), 4);
  EXPECT_EQ(V(copy->loops[1].removed), 1);
  NC_Loop_Remove(&copy->loops[0]);
  EXPECT_EQ(V(g.loops[0].removed), 0);
  EXPECT_NE(V(copy->loops[2].features), V(g.loops[2].features));

  NC_LGroup_Reset(&g);
  EXPECT_EQ(V(g.z), -9999999.0);
  EXPECT_EQ(V(g.count), 0);
  EXPECT_EQ(V(g.retried), 0);
  EXPECT_EQ(NC_LGroup_LiveCount(&g), 0);
  EXPECT_DOUBLE_EQ(NC_LGroup_Length(&g), 0);
}

TEST_F(KernelLoopGroup, NestingOfBoxes) {
  NC_LoopGroup g;
  NC_LGroup_AddLoop(&g, SquareLoop(0, 0, 10));
  NC_LGroup_AddLoop(&g, SquareLoop(20, 0, 5));
  EXPECT_FALSE(NC_LGroup_HasNesting(&g));
  NC_LGroup_AddLoop(&g, SquareLoop(2, 2, 3));
  EXPECT_TRUE(NC_LGroup_HasNesting(&g));
  NC_Loop_Remove(&g.loops[0]);
  EXPECT_FALSE(NC_LGroup_HasNesting(&g));
  double z = 0;
  EXPECT_TRUE(NC_LGroup_FirstZ(&g, &z));
}

TEST_F(KernelLoopGroup, OpenLoopsWhoseEndsOverlapAreBridged) {
  NC_LoopGroup g;
  NC_Loop* a = NewLoop();
  AddLine(a, {0, 0}, {5, 0});
  AddLine(a, {5, 0}, {10, 0});
  NC_Loop* b = NewLoop();
  AddLine(b, {8, 0.001}, {10, 0.001});
  AddLine(b, {10, 0.001}, {10, 5});
  NC_LGroup_AddLoop(&g, a);
  NC_LGroup_AddLoop(&g, b);
  EXPECT_TRUE(NC_LGroup_MergeLoops(&g, 1, 0.01));
  EXPECT_EQ(NC_LGroup_LiveCount(&g), 1);
  EXPECT_DOUBLE_EQ(NC_Loop_LastEnd(&g.loops[0]).y, 5);
  EXPECT_DOUBLE_EQ(V(g.box.ymax), 5);

  // Other modes cut both loops back instead; both stay.
  NC_LoopGroup cut;
  NC_LGroup_AddLoop(&cut, a);
  NC_LGroup_AddLoop(&cut, b);
  EXPECT_TRUE(NC_LGroup_MergeLoops(&cut, 0, 0.01));
  EXPECT_EQ(NC_LGroup_LiveCount(&cut), 2);
  EXPECT_LT(NC_Loop_TotalLength(&cut.loops[0]) + NC_Loop_TotalLength(&cut.loops[1]),
            NC_Loop_TotalLength(a) + NC_Loop_TotalLength(b) - 1);
  // Closed loops are never merged.
  NC_LoopGroup closed;
  NC_LGroup_AddLoop(&closed, SquareLoop(0, 0, 10));
  NC_LGroup_AddLoop(&closed, SquareLoop(0, 0, 10));
  EXPECT_FALSE(NC_LGroup_MergeLoops(&closed, 1, 0.01));
  EXPECT_EQ(NC_LGroup_LiveCount(&closed), 2);
}

TEST_F(KernelLoopGroup, RefusedGrowthKeepsTheGroup) {
  NC_LoopGroup g;
  NC_Loop* sq = SquareLoop(0, 0, 1);
  for (int i = 0; i < 20; ++i) NC_LGroup_AddLoop(&g, sq);
  const NC_Heap old = NC_SetHeap(NC_Heap{CountedAlloc, CountedRealloc, nullptr, nullptr});
  gRequestsLeft = 0;
  EXPECT_THROW(NC_LGroup_AddLoop(&g, sq), std::bad_alloc);
  EXPECT_THROW(NC_LoopGroup{g}, std::bad_alloc);
  gRequestsLeft = -1;
  NC_SetHeap(old);
  EXPECT_EQ(V(g.count), 20);
  EXPECT_EQ(V(g.capacity), 20);
  EXPECT_EQ(NC_LGroup_FeatureCount(&g), 80);
  NC_LGroup_AddLoop(&g, sq);
  EXPECT_EQ(V(g.capacity), 40);
  EXPECT_GT(LiveBlocks(table_, NC_Tag_LGroupGetMemory), 0);
  NC_LGroup_Reclaim(&g);
  EXPECT_EQ(V(g.capacity), 21);
  EXPECT_EQ(NC_LGroup_FeatureCount(&g), 84);
}

}  // namespace

namespace {

using namespace looptest;

class KernelLoopGroupVisits : public LoopFixture {};

// Gouging where the point lies left of x = 15.
bool LeftOf15(void* context, const double* p) {
  ++*static_cast<int*>(context);
  return p[0] < 15;
}

TEST_F(KernelLoopGroupVisits, GougingLoopsAreRemovedAndLinesTurned) {
  NC_LoopGroup g;
  NC_LGroup_AddLoop(&g, PolyLoop(Square(0, 0, 10)));
  NC_LGroup_AddLoop(&g, PolyLoop(Square(20, 0, 10)));
  NC_LGroup_NewLoop(&g, g.count);  // empty: not tested
  int tested = 0;
  NC_LGroup_RemoveGouging(&g, LeftOf15, &tested);
  EXPECT_EQ(tested, 2);
  EXPECT_EQ(V(g.loops[0].removed), 1);
  EXPECT_EQ(V(g.loops[1].removed), 0);

  // A one-line loop between the end of one open loop and the start of another, running the
  // wrong way, is turned round.
  NC_LoopGroup h;
  NC_Loop* a = NewLoop();
  AddLine(a, {0, 0}, {5, 0});
  NC_Loop* b = NewLoop();
  AddLine(b, {6, 0}, {10, 0});
  NC_Loop* link = NewLoop();
  AddLine(link, {6, 0.0001}, {5, 0.0001});
  for (NC_Loop* l : {a, b, link}) NC_LGroup_AddLoop(&h, l);
  NC_LGroup_JoinOpenLoops(&h, 0.001, 2);
  EXPECT_DOUBLE_EQ(NC_Loop_FirstStart(&h.loops[2]).x, 5);
  EXPECT_DOUBLE_EQ(NC_Loop_LastEnd(&h.loops[2]).x, 6);
}

}  // namespace
