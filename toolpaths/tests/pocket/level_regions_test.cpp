// Nesting of the boundary regions of a level, Z bands and distinct heights.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "document/opcreate/process_geometry.h"
#include "toolpaths/pocket/region_methods.h"

namespace {

using namespace graphfix;

// A region owns no geometry of its own: it refers to a range of feature numbers in one path. The
// list and the path therefore have to be replaced together, which is why tests that build a second
// set clear the regions and swap in an empty path.
class LevelRegions : public ::testing::Test {
 protected:
  // The tolerance is a global, so the old value is put back in TearDown and later tests in the
  // same run do not inherit 0.001.
  void SetUp() override {
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
  }
  void TearDown() override { xAccuracy = savedTol_; }
  // Returns the position in the region list, which is the number that parent_shape and the shape
  // fields of parents and children are compared with.
  int32_t Add(const std::vector<CFeature>& f) {
    regions.push_back(ShapeOver(path.append(f), 3));
    return int32_t(regions.size()) - 1;
  }
  // Directions are worked out from the loops on each call, so Nest has to run after the last Add.
  void Nest(bool prune) { NestRegions(regions, path.path, RegionDirections(regions, path.path), prune); }
  trShape& R(int32_t i) { return *regions[size_t(i)]; }

  TempPath path;
  trShapeList regions;
  double savedTol_ = 0;
};

TEST_F(LevelRegions, SingleOuterLoopIsAnUnlinkedRoot) {
  Add(RectLoop(0, 0, 10, 10, true));
  Nest(true);
  EXPECT_EQ(R(0).nesting_parity, 0);
  EXPECT_TRUE(R(0).parents.empty());
  EXPECT_TRUE(R(0).children.empty());
  EXPECT_EQ(R(0).parent_shape, -1);
  // With no material mark set on the rectangle the class is 2; the marked loops of a later test
  // get 1 and 3.
  EXPECT_EQ(R(0).wall_class, 2);
  EXPECT_EQ(RegionParities(regions), std::vector<int32_t>{0});
}

TEST_F(LevelRegions, DirectionsFollowTheLoops) {
  Add(RectLoop(0, 0, 10, 10, true));
  Add(RectLoop(2, 2, 4, 4, false));
  EXPECT_EQ(RegionDirections(regions, path.path), (std::vector<int32_t>{1, 0}));
}

TEST_F(LevelRegions, OuterLoopWithTwoIslands) {
  for (bool prune : {false, true}) {
    // The first island comes before the outer loop so both orders of a pair are tried.
    regions.clear();
    TempPath fresh;
    // Each pass starts on an empty path, so the feature ranges count from 0 again. The swap at the
    // end of the pass hands the fixture its own path back.
    std::swap(path.path, fresh.path);
    const int32_t a = Add(RectLoop(2, 2, 4, 4, false));
    const int32_t outer = Add(RectLoop(0, 0, 10, 10, true));
    const int32_t b = Add(RectLoop(6, 6, 8, 8, false));
    Nest(prune);
    for (int32_t island : {a, b}) {
      EXPECT_EQ(R(island).nesting_parity, 1) << prune;
      ASSERT_EQ(R(island).parents.size(), 1u) << prune;
      EXPECT_EQ(R(island).parents[0].shape, outer);
      EXPECT_EQ(R(island).parent_shape, outer);
      // Without pruning this is a position in the parents list, not a region number: the outer
      // loop is region 1, yet the value is 0. Pruning resets it to -1 but leaves the parents entry
      // and parent_shape in place.
      EXPECT_EQ(R(island).chosen_parent, prune ? -1 : 0);
    }
    EXPECT_EQ(R(outer).nesting_parity, 0);
    EXPECT_EQ(R(outer).children.size(), 2u);
    EXPECT_EQ(R(outer).parent_shape, -1);
    std::swap(path.path, fresh.path);
  }
}

TEST_F(LevelRegions, PocketInsideAnIslandIsARootAfterPruning) {
  const int32_t outer = Add(RectLoop(0, 0, 20, 20, true));
  const int32_t island = Add(RectLoop(4, 4, 16, 16, false));
  const int32_t inner = Add(RectLoop(8, 8, 12, 12, true));
  Nest(false);
  // Two loops enclose the inner one, and an even depth gives parity 0, the same as an outermost
  // loop. Of the two parents, parent_shape names the nearer, the island.
  EXPECT_EQ(R(inner).nesting_parity, 0);
  EXPECT_EQ(R(inner).parents.size(), 2u);
  EXPECT_EQ(R(inner).parent_shape, island);
  EXPECT_EQ(R(inner).chosen_parent, -1);

  regions.clear();
  TempPath fresh;
  std::swap(path.path, fresh.path);
  // The loops go in again in the same order, so outer, island and inner still stand for 0, 1 and 2
  // in the new list.
  Add(RectLoop(0, 0, 20, 20, true));
  Add(RectLoop(4, 4, 16, 16, false));
  Add(RectLoop(8, 8, 12, 12, true));
  Nest(true);
  // Pruning empties the parents list but keeps parent_shape, so a root of a family cannot be
  // recognised by parent_shape being -1.
  EXPECT_EQ(R(inner).parent_shape, island);
  EXPECT_TRUE(R(inner).parents.empty());
  ASSERT_EQ(R(island).parents.size(), 1u);
  EXPECT_EQ(R(island).parents[0].shape, outer);
  // The outer loop no longer lists the inner pocket among its children.
  ASSERT_EQ(R(outer).children.size(), 1u);
  EXPECT_EQ(R(outer).children[0].shape, island);
  // The inner pocket roots its own family: the island lists it no more.
  EXPECT_TRUE(R(island).children.empty());
  std::swap(path.path, fresh.path);
}

TEST_F(LevelRegions, SideBySideLoopsStayApart) {
  Add(RectLoop(0, 0, 10, 10, true));
  Add(RectLoop(10.0015, 0, 20, 10, true));  // boxes overlap within the tolerance, loops do not nest
  Add(RectLoop(30, 0, 40, 10, true));
  Nest(true);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(R(i).nesting_parity, 0);
    EXPECT_TRUE(R(i).parents.empty());
    EXPECT_TRUE(R(i).children.empty());
  }
}

TEST_F(LevelRegions, WallClassComesFromTheMaterialMarks) {
  std::vector<CFeature> all = RectLoop(0, 0, 10, 10, true);
  for (CFeature& f : all) f.set_nibble(0, 1, true);
  std::vector<CFeature> one = RectLoop(20, 0, 30, 10, true);
  for (CFeature& f : one) f.set_nibble(0, 1, true);
  // One feature of four now differs from the rest, and this mix gives class 3 instead of the 1 of
  // a uniformly marked loop.
  one[2].set_nibble(0, 0, true);
  Add(all);
  Add(one);
  Nest(true);
  EXPECT_EQ(R(0).wall_class, 1);
  EXPECT_EQ(R(1).wall_class, 3);
  // The reader has to agree with the class stored by nesting, and each loop answers to exactly one
  // of the three classes.
  for (int32_t cls : {1, 2, 3}) {
    CPockShapeReader r0(R(0), path.path), r1(R(1), path.path);
    EXPECT_EQ(ReaderWallClassIs(r0, cls), cls == 1);
    EXPECT_EQ(ReaderWallClassIs(r1, cls), cls == 3);
  }
}

TEST_F(LevelRegions, LevelRegionsComeFromTheCollectionLevelAtZ) {
  CRgnContainer* levels = nullptr;
  OpenRgnPath(&levels, 2, -1, 1, true);
  ASSERT_NE(levels, nullptr);
  CPathRgn top(1, 0.0);
  bool outer = true;
  for (const auto& loop : {RectLoop(0, 0, 10, 10, true), RectLoop(2, 2, 4, 4, false)}) {
    // The second argument is true for the boundary and false for the island, so the flag is
    // cleared after the first loop.
    top.begin_shape(true, outer);
    for (const CFeature& f : loop) top.add(f);
    ASSERT_TRUE(top.end_shape());
    outer = false;
  }
  RgnContainerAdd(levels, top);
  CPathRgn low(1, -1.0);
  low.begin_shape(true, true);
  for (const CFeature& f : RectLoop(0, 0, 5, 5, true)) low.add(f);
  ASSERT_TRUE(low.end_shape());
  RgnContainerAdd(levels, low);

  BuildLevelRegions(levels, 0.0, path.path, regions);
  ASSERT_EQ(regions.size(), 2u);
  // Two loops of four features each: the boundary takes 0 to 3 and the island starts at 4. The
  // single loop at -1 adds nothing.
  EXPECT_EQ(path.path.count(), 8);
  EXPECT_EQ(R(0).first, 0);
  EXPECT_EQ(R(0).last, 3);
  EXPECT_EQ(R(1).selection_index, 1);
  EXPECT_EQ(R(0).nesting_parity, 0);
  EXPECT_EQ(R(1).nesting_parity, 1);
  EXPECT_EQ(R(1).done, 1);

  // The height lies midway between the levels at 0 and -1. Neither is taken as a nearest match,
  // and the two regions of the previous call are dropped, not kept.
  BuildLevelRegions(levels, -0.5, path.path, regions);  // no level there
  EXPECT_TRUE(regions.empty());
  CloseRgnPath(&levels);
}

// Loops at their own heights, each with its first point as its start point (an item without
// features has none).
class Loops : public CProcGeo {
 public:
  std::vector<std::vector<CFeature>> items;
  int32_t GetCount() const override { return int32_t(items.size()); }
  // Appends to the caller's path without clearing it, so several items can be gathered into one
  // path.
  CPath& GetPath(int32_t i, CPath& out) override {
    for (const CFeature& f : items[size_t(i)]) out.append(f);
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    if (items[size_t(i)].empty()) return false;
    p = items[size_t(i)].front().start();
    return true;
  }
  // The loop is taken by value, so the caller's features keep their heights. Both ends of every
  // feature get z, which makes z the height of the start point too.
  void Add(std::vector<CFeature> loop, double z) {
    for (CFeature& f : loop) {
      f.set_start({f.start().x, f.start().y, z});
      f.set_end({f.end().x, f.end().y, z});
    }
    items.push_back(loop);
  }
};

// A process geometry's items nest as a level's regions do: an outer loop drawn counter-clockwise,
// an island inside it drawn the same way but higher, and a second outer loop drawn clockwise and
// lower. Each island is marked by its parity and each counter-clockwise loop by its done mark; the
// top of the outer shapes ignores the island, so the distinct heights of the items stop at it.
TEST_F(LevelRegions, ProcessGeometryItemsNestAndTheOuterTopIgnoresIslands) {
  Loops loops;
  loops.Add(RectLoop(0, 0, 10, 10, true), 0.0);
  loops.Add(RectLoop(2, 2, 4, 4, true), 1.0);
  loops.Add(RectLoop(20, 0, 30, 10, false), -1.0);
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  CollectProcGeoRegions(loops, set);
  ASSERT_EQ(set.count(), 3);
  EXPECT_EQ(RegionParities(set.shapes), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(set.shape(1).parent_shape, 0);
  std::vector<int32_t> done;
  for (const trShapePtr& s : set.shapes) done.push_back(s->done);
  EXPECT_EQ(done, (std::vector<int32_t>{1, 1, 0}));
  // The first two items fill features 0 to 7, so the third runs from 8 to 11.
  EXPECT_EQ(set.shape(2).first, 8);
  EXPECT_EQ(set.shape(2).last, 11);
  set.clear();

  const std::vector<int32_t> parities = ProcGeoRegionParities(loops);
  EXPECT_EQ(parities, (std::vector<int32_t>{0, 1, 0}));
  // The heights are 0, 1 and -1; the island's 1 is skipped because its parity is 1, leaving 0 as
  // the highest.
  EXPECT_DOUBLE_EQ(TopOfOuterRegions(loops, parities), 0.0);
  // With every item marked as an island no height is considered, and the result is this very low
  // value, which callers must not take for a real height.
  EXPECT_EQ(TopOfOuterRegions(loops, {1, 1, 1}), -3.4e38);
  std::vector<double> heights;
  EXPECT_TRUE(CollectShapeLevels(loops, heights));
  // The heights come out ascending although the items start with 0, and the island's 1 is missing
  // because it lies above the outer top.
  EXPECT_EQ(heights, (std::vector<double>{-1.0, 0.0}));
  // An item without a start point counts at 0.
  Loops open;
  open.Add(RectLoop(0, 0, 10, 10, true), 2.0);
  open.items.push_back({});
  // Parity 1 rules out the item at 2, so the empty item alone decides: its 0 counts as a height,
  // unlike the case with no outer item.
  EXPECT_DOUBLE_EQ(TopOfOuterRegions(open, {1, 0}), 0.0);
}

TEST(ZBands, NextZBandSkipsTheFirstHeightAndStaysInsideTheBand) {
  const double saved = xAccuracy;
  xAccuracy = 0.001;
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  struct Case {
    std::vector<double> list;
    double bottom, top;
    bool moved;
    double want;
  } cases[] = {
      {{1, 2, 3}, 0, 3, true, 2}, {{1, 2, 3}, 2, 3, false, 2}, {{2}, 0, 3, false, 0},
      {{}, 0, 3, false, 0},       {{3, 1.0005, 2.5}, 1, 3, true, 2.5},
  };
  // In the last case the list is unsorted: 1.0005 is within 0.001 of the bottom and 3 is the top,
  // so 2.5 is the one height inside the band. When nothing moves, the bottom must keep its value.
  for (const Case& c : cases) {
    info.set(OpInfoMill::kBottomZ, c.bottom);
    info.set(OpInfoMill::kTopZ, c.top);
    EXPECT_EQ(NextZBand(info, c.list), c.moved);
    EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kBottomZ), c.want);
  }
  xAccuracy = saved;
}

TEST(ZBands, DistinctHeightsUseAnAbsoluteGap) {
  std::vector<double> list = {1.0};
  // A difference of 0.00003 counts as the same height and the first value stays, while 0.0001
  // makes a new entry. This gap is much finer than the 0.001 the other tests set as tolerance.
  AddDistinctHeight(1.00003, list);
  EXPECT_EQ(list, std::vector<double>{1.0});
  AddDistinctHeight(1.0001, list);
  EXPECT_EQ(list, (std::vector<double>{1.0, 1.0001}));
}

}  // namespace
