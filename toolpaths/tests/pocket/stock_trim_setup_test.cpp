// Setting up the stock trimmers from a pocket's shapes: the two offset sets of the 2-D trimmer
// and the open-side set with its run circles, its re-kinded shapes and its enclosing square.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/stock_trim_setup.h"

using namespace graphfix;

namespace {

trOpInfo Record(double boundary_allowance, double island_allowance) {
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.set(OpInfoField<double>{3119}, boundary_allowance);
  info.set(OpInfoField<double>{3334}, island_allowance);
  return info;
}

// A pocket: the boundary square (0,0)-(10,10) and the island square (4,4)-(6,6) inside it.
struct Pocket {
  trPockShapes set;
  Pocket(int32_t boundary_kind, int32_t boundary_stock, const std::vector<int>& marked_sides = {}) {
    set.open_path();
    std::vector<CFeature> outer = RectLoop(0, 0, 10, 10, true);
    for (int s : marked_sides) outer[size_t(s)].set_nibble(0, 1, true);
    for (const CFeature& f : outer) set.path.append(f);
    for (const CFeature& f : RectLoop(4, 4, 6, 6, false)) set.path.append(f);
    set.shapes.push_back(ShapeOver({0, 3}, 0));
    set.shapes.push_back(ShapeOver({4, 7}, 1, 0));
    set.shape(0).wall_class = boundary_kind;
    set.shape(0).region_method = boundary_stock;
    set.shape(1).wall_class = 2;
    set.close_level();
  }
  ~Pocket() { set.clear(); }
};

TEST(StockTrimSetup, PocketWithoutStockShapesLeavesBothSetsEmpty) {
  Pocket p(1, 0);
  G2StockTrimmer t;
  t.inner.shapes.shapes.push_back(std::make_shared<trShape>());  // stale content is zeroed
  BuildStockTrimSets(t, p.set, 1.0, 0.5, 0.1, Record(0, 0), 0, 0);
  EXPECT_EQ(t.inner.shapes.count(), 0);
  EXPECT_EQ(t.outer.shapes.count(), 0);
  EXPECT_EQ(p.set.shape(0).wall_class, 1);
}

TEST(StockTrimSetup, StockPocketIsCopiedIntoBothSetsAndPlainShapesDisabled) {
  for (int32_t d : {0, 1}) {
    Pocket p(1, 1);
    auto t = MakeG2StockTrimmer(p.set, 1.0, 0.5, 0.1, Record(0, 0), d, 0);
    for (StockTrimSet* s : {&t->inner, &t->outer}) {
      // The pocket's two shapes come first; the offset generator appends its levels after them.
      ASSERT_GE(s->shapes.count(), 2) << d;
      EXPECT_GE(s->shapes.path.count(), p.set.path.count());
      EXPECT_EQ(s->reversed, d == 0 ? 1 : 0);
      // The stock flags come back as they were; the island, not a stock shape, is disabled.
      EXPECT_EQ(s->shapes.shape(0).region_method, 1);
      EXPECT_EQ(s->shapes.shape(0).wall_class, 1);
      EXPECT_EQ(s->shapes.shape(1).region_method, 0);
      EXPECT_EQ(s->shapes.shape(1).wall_class, 0);
      // The copies do not share records with the pocket.
      EXPECT_NE(s->shapes.shapes[0].get(), p.set.shapes[0].get());
    }
    EXPECT_EQ(t->outer.overlap, 0.0);
    EXPECT_EQ(p.set.shape(1).wall_class, 2);
  }
}

TEST(StockTrimSetup, OpenSideSetPutsCirclesAtTheEndsOfMaterialRuns) {
  // Side 1 ((10,0)-(10,10)) is material: circles at its start and at the start of side 2.
  Pocket p(3, 0, {1});
  StockTrimSet set;
  BuildOpenSideTrimSet(0, p.set, 0.5, 0.1, Record(0.25, 0.75), set, 0, 0);
  ASSERT_EQ(set.circles.count(), 2);
  const TPt3d centres[2] = {{10, 0, 0}, {10, 10, 0}};
  for (int i = 0; i < 2; ++i) {
    CFeature c;
    ASSERT_TRUE(set.circles.get(i, c));
    EXPECT_EQ(int32_t(c.type), kFeatCircle);
    const FeatCircle& g = c.u.std_feat.feat_type.acircle;
    EXPECT_NEAR(g.radius, 0.75, 1e-12);  // b plus the boundary allowance
    EXPECT_NEAR(g.centre[0], centres[i].x, 1e-12);
    EXPECT_NEAR(g.centre[1], centres[i].y, 1e-12);
    EXPECT_EQ(c.u.std_feat.ref.slot, 0);
  }
}

TEST(StockTrimSetup, OpenSideSetTurnsWallsIntoBoundaries) {
  struct Case {
    int32_t d, reversed;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 0}}) {
    Pocket p(3, 1, {1});
    StockTrimSet set;
    BuildOpenSideTrimSet(0, p.set, 0.5, 0.1, Record(0, 0), set, c.d, 0);
    EXPECT_EQ(set.reversed, c.reversed) << c.d;
    // The mixed boundary becomes an island without a parent, so an enclosing square is added
    // as its parent; the plain island is disabled. The offset levels follow these three.
    ASSERT_GE(set.shapes.count(), 3) << c.d;
    const trShape& wall = set.shapes.shape(0);
    EXPECT_EQ(wall.wall_class, 2);
    EXPECT_EQ(wall.region_method, 0);
    EXPECT_EQ(wall.nesting_parity, 1);
    EXPECT_EQ(wall.parent_shape, 2);
    ASSERT_FALSE(wall.parents.empty());
    EXPECT_EQ(wall.parents[0].shape, 2);
    EXPECT_EQ(set.shapes.shape(1).wall_class, 0);
    const trShape& square = set.shapes.shape(2);
    EXPECT_EQ(square.nesting_parity, 0);
    EXPECT_EQ(square.wall_class, 2);
    EXPECT_EQ(square.last - square.first, 3);
    EXPECT_NEAR(std::fabs(SignedArea(set.shapes.path, square.first, square.last)), 4e8, 1.0);
  }
}

TEST(StockTrimSetup, OpenSideSetWithoutMixedShapesHasNoCircles) {
  Pocket p(1, 0);
  StockTrimSet set;
  BuildOpenSideTrimSet(0, p.set, 0.5, 0.1, Record(0, 0), set, 0, 0);
  EXPECT_EQ(set.circles.count(), 0);
  // A material boundary becomes an island too, and gets the enclosing square (shape 2; the
  // offset levels follow it).
  ASSERT_GE(set.shapes.count(), 3);
  EXPECT_EQ(set.shapes.shape(2).nesting_parity, 0);
  EXPECT_EQ(set.shapes.shape(0).nesting_parity, 1);
}

}  // namespace
