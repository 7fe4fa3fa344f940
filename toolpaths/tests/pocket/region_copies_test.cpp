// Region boxes, booleans and copies on small squares.
#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/region_copies.h"

namespace {

using graphfix::Line;

std::vector<CFeature> Square(double x0, double y0, double x1, double y1, bool ccw = true) {
  return graphfix::RectLoop(x0, y0, x1, y1, ccw);
}

class RegionCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  int32_t Add(const std::vector<CFeature>& fs, int parity) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    for (const CFeature& f : fs) set_.path.append(f);
    s.last = set_.path.count() - 1;
    s.nesting_parity = parity;
    return set_.count() - 1;
  }
  trPockShapes set_;
};

TEST_F(RegionCopies, OuterRegionsBox) {
  CBox3d box;
  Add(Square(2, 2, 4, 4, false), 1);
  OuterRegionsBox(set_, box);
  EXPECT_TRUE(box.IsEmpty());  // islands only
  EXPECT_DOUBLE_EQ(box.max.x, -3.4e38);
  EXPECT_DOUBLE_EQ(box.min.z, 3.4e38);
  Add(Square(0, 0, 10, 10), 0);
  Add(Square(20, -5, 30, 5), 0);
  OuterRegionsBox(set_, box);
  // The cached boxes are grown by the tolerance.
  EXPECT_NEAR(box.min.x, 0, 1e-3);
  EXPECT_NEAR(box.min.y, -5, 1e-3);
  EXPECT_NEAR(box.max.x, 30, 1e-3);
  EXPECT_NEAR(box.max.y, 10, 1e-3);
  EXPECT_DOUBLE_EQ(box.max.z, -3.4e38);
  CBox3d grown;
  EXPECT_NEAR(RegionBoxGrown(1, set_, 2, grown), -2, 1e-3);
  EXPECT_NEAR(grown.max.x, 12, 1e-3);
}

TEST_F(RegionCopies, IntersectingEqualRegionsKeepsThem) {
  CPathRgn a(1, 0), b(1, 0), out(1, 0);
  for (CPathRgn* r : {&a, &b}) {
    r->begin_shape(true, true);
    for (const CFeature& f : Square(0, 0, 10, 10)) r->add(f);
    ASSERT_TRUE(r->end_shape());
  }
  EXPECT_TRUE(IntersectRegionsKeepingWalls(a, b, out));
  ASSERT_EQ(out.shape_count(), 1);
  EXPECT_NEAR(out.bbox().max.x, 10, 1e-6);
}

TEST_F(RegionCopies, OffsetSingleRegionOfAnIslandBringsItsGroupRegion) {
  const int32_t outer = Add(Square(0, 0, 20, 20), 0);
  const int32_t island = Add(Square(5, 5, 8, 8, false), 1);
  set_.shape(outer).origins = {outer};
  set_.shape(island).origins = {outer};
  AddTransitionPair(set_.shapes, outer, island);
  trPockShapes n;
  ASSERT_TRUE(n.open_path());
  trOpInfo info{};
  OffsetSingleRegion(set_, island, n, -1, info);
  ASSERT_GE(n.count(), 2);
  ASSERT_FALSE(n.levels.empty());
  EXPECT_EQ(n.levels[0].first, 0);
  EXPECT_EQ(n.levels[0].last, 1);
  EXPECT_EQ(n.shape(0).nesting_parity, 0);
  EXPECT_EQ(n.shape(1).nesting_parity, 1);
  EXPECT_EQ(n.shape(0).origins, (std::vector<int32_t>{0}));
  EXPECT_EQ(n.shape(1).origins, (std::vector<int32_t>{1, 0}));
  ASSERT_GE(n.shape(0).children.size(), 1u);  // the offset adds the rings below
  EXPECT_EQ(n.shape(0).children[0].shape, 1);
  ASSERT_EQ(n.shape(1).parents.size(), 1u);
  EXPECT_EQ(n.shape(1).parents[0].shape, 0);
  EXPECT_EQ(n.shape(0).last - n.shape(0).first, 3);
  EXPECT_EQ(n.shape(1).first, 4);
  n.clear();
  // An outer region comes alone.
  trPockShapes m;
  ASSERT_TRUE(m.open_path());
  OffsetSingleRegion(set_, outer, m, -1, info);
  ASSERT_FALSE(m.levels.empty());
  EXPECT_EQ(m.levels[0].last, 0);
  EXPECT_TRUE(m.shape(0).parents.empty());
  m.clear();
}

TEST_F(RegionCopies, RegionFromPath) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CPathRgn region(1, 0);
  CFeature code;
  code.set_type(kFeatCTool);
  path.append(code);
  RegionFromPath(path, region);
  EXPECT_EQ(region.shape_count(), 0);  // controls only: untouched
  for (const CFeature& f : Square(0, 0, 4, 4)) path.append(f);
  RegionFromPath(path, region);
  ASSERT_EQ(region.shape_count(), 1);
  CFeature f;
  int marked = 0;
  for (int32_t k = 0; k < region.path()->count(); ++k)
    if (region.path()->get(k, f) && IsMoveElemKind(f.type)) marked += FeatureIsMarked(f) ? 1 : 0;
  EXPECT_EQ(marked, region.path()->count());
  path.close();
}

TEST_F(RegionCopies, PickPathBySource) {
  CPath p, a, b, out;
  for (CPath* x : {&p, &a, &b, &out}) ASSERT_TRUE(x->open(2, -1));
  CFeature f = Line({0, 0, 0}, {1, 0, 0});
  f.u.std_feat.ref.slot = 7;
  p.append(f);
  CFeature g = Line({0, 0, 0}, {2, 0, 0});
  g.u.std_feat.ref.slot = 3;
  a.append(g);
  g.u.std_feat.ref.slot = 7;
  b.append(g);
  b.append(g);
  PickPathBySource(p, {&a, &b}, out);
  EXPECT_EQ(out.count(), 2);  // b holds the feature made from 7
  out.clear();
  PickPathBySource(p, {&a}, out);
  EXPECT_EQ(out.count(), 1);  // a single path is taken as it is
  for (CPath* x : {&p, &a, &b, &out}) x->close();
}

}  // namespace
