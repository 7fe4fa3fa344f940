#include <gtest/gtest.h>

#include <algorithm>

#include "pathdata/offsets/path_offset.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

using namespace graphfix;

namespace {

// A pocket level: the pocket's own shapes (boundary first, islands under it) in the output
// path, and their offsets in a source path, each offset naming its pocket shape as parent.
class PocketLevel : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    AddParent(RectLoop(0, 0, 10, 10, true), 0);
  }
  int32_t AddParent(const std::vector<CFeature>& f, int32_t island) {
    parents.push_back(ShapeOver(output.append(f), island));
    const int32_t i = int32_t(parents.size()) - 1;
    if (i == 0)
      parents[0]->origins = {0};
    else
      AddTransitionPair(parents, 0, i);
    return i;
  }
  void AddOffset(const std::vector<CFeature>& f, int32_t parent) {
    shapes.push_back(ShapeOver(source.append(f), parents[size_t(parent)]->nesting_parity, parent));
  }
  // The new shapes the build appended: (island flag, signed area).
  std::vector<std::pair<int32_t, double>> Build(trLoopOptions o = {}) {
    o.direction = 1;
    first_new = int32_t(parents.size());
    PockLoopBuildFull(b, source.path, shapes, output.path, parents, o);
    std::vector<std::pair<int32_t, double>> out;
    for (size_t i = size_t(first_new); i < parents.size(); ++i)
      out.emplace_back(parents[i]->nesting_parity, SignedArea(output.path, parents[i]->first, parents[i]->last));
    return out;
  }

  TempPath output, source;
  trShapeList parents, shapes;
  PocketLoopBuilder b;
  int32_t first_new = 0;
};

TEST_F(PocketLevel, BoundaryWithOneIslandKeepsBoth) {
  AddParent(RectLoop(4, 4, 6, 6, false), 1);
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  AddOffset(RectLoop(3, 3, 7, 7, false), 1);
  const auto made = Build();
  ASSERT_EQ(b.done, 1);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].first, 0);
  EXPECT_NEAR(made[0].second, 64, 1e-9);
  EXPECT_EQ(made[1].first, 1);
  EXPECT_NEAR(made[1].second, -16, 1e-9);
  // Each new shape hangs under the pocket shape its loop came from.
  ASSERT_FALSE(parents[size_t(first_new + 1)]->parents.empty());
  EXPECT_EQ(parents[size_t(first_new + 1)]->parents[0].shape, 1);
  EXPECT_EQ(parents[size_t(first_new)]->parents[0].shape, 0);
}

TEST_F(PocketLevel, IslandOutsideEveryBoundaryIsDropped) {
  AddParent(RectLoop(12, 12, 14, 14, false), 1);
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  AddOffset(RectLoop(11, 11, 15, 15, false), 1);
  const auto made = Build();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].first, 0);
}

TEST_F(PocketLevel, OverlappingIslandOffsetsBecomeOneIsland) {
  AddParent(RectLoop(3, 3, 5, 5, false), 1);
  AddParent(RectLoop(4.5, 3, 6.5, 5, false), 1);
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  AddOffset(RectLoop(2.5, 2.5, 5.5, 5.5, false), 1);
  AddOffset(RectLoop(4, 2.5, 7, 5.5, false), 2);
  const auto made = Build();
  ASSERT_EQ(b.done, 1);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NEAR(made[0].second, 64, 1e-9);
  EXPECT_EQ(made[1].first, 1);
  EXPECT_NEAR(made[1].second, -(4.5 * 3), 1e-9);  // the union of the two offsets
  // The merged island hangs under both islands it came from.
  EXPECT_EQ(parents[size_t(first_new + 1)]->parents.size(), 2u);
}

TEST_F(PocketLevel, TouchingIslandCirclesStaySeparate) {
  AddParent({Circle({3, 5, 0}, 0.5, 0)}, 1);
  AddParent({Circle({5, 5, 0}, 0.5, 0)}, 1);
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  AddOffset({Circle({3, 5, 0}, 1, 0)}, 1);
  AddOffset({Circle({5, 5, 0}, 1, 0, 180)}, 2);
  const auto made = Build();
  EXPECT_EQ(b.nodes.size(), 3u);  // the start nodes only: a single touch adds none
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NEAR(made[1].second, -M_PI, 0.01);
  EXPECT_NEAR(made[2].second, -M_PI, 0.01);
}

TEST_F(PocketLevel, RingShapedIslandKeepsItsInnerLoopAsABoundary) {
  // A square ring with a narrow slot on its right: offset outwards by more than half the slot,
  // the island's offset crosses itself in the slot and falls into an outer loop, an inner loop
  // around the hole and a wrong lobe in the slot.
  std::vector<TPt3d> c = {{3, 3, 0}, {7, 3, 0}, {7, 4.9, 0}, {6, 4.9, 0}, {6, 4, 0}, {4, 4, 0},
                          {4, 6, 0}, {6, 6, 0}, {6, 5.1, 0}, {7, 5.1, 0}, {7, 7, 0}, {3, 7, 0}};
  std::reverse(c.begin(), c.end());  // islands run clockwise
  AddParent(Polygon(c), 1);
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  CPathReader r(&output.path, parents[1]->first, parents[1]->last);
  OffsetSettings o;
  o.distance = 0.3;
  o.closed = 1;
  const int32_t before = source.path.count();
  StampPathCopy(r, source.path, o, true);
  shapes.push_back(ShapeOver({before, source.path.count() - 1}, 1, 1));

  auto made = Build();
  ASSERT_EQ(b.done, 1);
  ASSERT_EQ(made.size(), 3u);
  int32_t hole_shape = -1;
  for (size_t i = 0; i < made.size(); ++i)
    if (made[i].second > 0 && made[i].second < 10) hole_shape = first_new + int32_t(i);
  std::sort(made.begin(), made.end(), [](auto& x, auto& y) { return x.second < y.second; });
  EXPECT_EQ(made[0].first, 1);
  // The rounded square, less a notch where the corner arcs of the slot's mouth meet.
  EXPECT_NEAR(made[0].second, -(16 + 4 * 4 * 0.3 + M_PI * 0.09), 2e-3);
  EXPECT_GT(made[0].second, -(16 + 4 * 4 * 0.3 + M_PI * 0.09));
  // The inner loop acts as a boundary: written with island flag 0 and mark 0 around the hole
  // shrunk by the offset (the rounded corners at the slot's mouth add a sliver).
  EXPECT_EQ(made[1].first, 0);
  EXPECT_GT(made[1].second, 1.4 * 1.4);
  EXPECT_LT(made[1].second, 1.4 * 1.4 + 0.01);
  ASSERT_GE(hole_shape, 0);
  EXPECT_EQ(parents[size_t(hole_shape)]->fewest_offsets, 0);
  EXPECT_EQ(made[2].first, 0);
  EXPECT_NEAR(made[2].second, 64, 1e-9);
}

TEST_F(PocketLevel, AnyTrimmerButTheTwoSetOneLeavesLoopsUntrimmed) {
  AddOffset(RectLoop(1, 1, 9, 9, true), 0);
  trLoopOptions o;
  CPathRgn stock(1, 0);
  TempPath stock_path(RectLoop(-5, -5, 5, 5, true));
  stock.attach(&stock_path.path, 1, 0);
  stock.add_range(true, true, 0, 3);
  o.trimmer = std::make_shared<G3StockTrimmer>(stock);
  const auto made = Build(o);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(made[0].second, 64, 1e-9);
}

TEST(RegionLoops, RunThatDoublesBackIsWrittenApartFromTheLoop) {
  TempPath p({Line({-1, 0, 0}, {0, 0, 0}), Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0}),
              Line({2, 2, 0}, {0, 2, 0}), Line({0, 2, 0}, {0, 0, 0}), Line({0, 0, 0}, {-1, 0, 0})});
  CPathRgn in(1, 0);
  in.attach(&p.path, 1, 0);
  in.add_range(false, true, 0, 5);
  CPathRgn out;
  RebuildRgnLoops(in, out);
  ASSERT_EQ(out.shape_count(), 2);
  const CPathShape& run = out.shapes()[0];
  const CPathShape& loop = out.shapes()[1];
  EXPECT_EQ(run.last - run.first, 0);
  EXPECT_EQ(loop.last - loop.first, 3);
  CFeature f;
  out.path()->get(loop.first, f);
  EXPECT_NEAR(f.start().x, 2 * std::min(0.5, 60 * xAccuracy / 2), 1e-12);
  EXPECT_EQ(out.direction(), 1);
}

TEST(RegionLoops, EmptyRegionGivesNothing) {
  CPathRgn in(0, 2.5), out;
  RebuildRgnLoops(in, out);
  EXPECT_EQ(out.shape_count(), 0);
  EXPECT_DOUBLE_EQ(out.z(), 2.5);
}

}  // namespace
