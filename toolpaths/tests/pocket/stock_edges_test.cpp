// Stock edge marks and edge tests on small sets: a ring whose runs lie between stock hits, a
// stock trimmer with half and full circles, transition points at and inside a lead feature.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/stock_edges.h"

namespace {

// Builds small paths by hand, puts marks in nibbles 0 and 1 of their features, and checks what the
// stock edge functions mark, copy or answer for them. Most tests lay polygon rings into a shape
// set and close its levels themselves, while the run copying test fills a path region directly.
// Table rows give positions as offsets within a ring or shape, which become path indices by adding
// its first index.
CFeature Line(const TPt3d& a, const TPt3d& b, int mark1 = 0, int mark0 = 0) {
  CFeature f = graphfix::Line(a, b);
  f.set_nibble(0, mark0, true);
  f.set_nibble(1, mark1, true);
  return f;
}

// A unit arc about c from angle 0 to a1 degrees, counter-clockwise.
CFeature Arc(const TPt3d& c, double a1, bool flagged) {
  // With a1 at 0 the start and end coincide, which the tests use for a full circle and not for an
  // empty arc.
  CFeature f = graphfix::Arc(c, 1, 0, a1, 1);
  // This is the flag the run test speaks of: with it a half circle marks the run between two hits,
  // without it the same arc does not.
  f.u.std_feat.generated = flagged ? 1 : 0;
  return f;
}

// A ring of n lines round a regular polygon; marks[k] is nibble 1 of feature k.
int32_t AddRing(trPockShapes& set, const std::vector<int>& marks) {
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  const int n = int(marks.size());
  for (int k = 0; k < n; ++k) {
    // Feature k ends where k + 1 starts and the last one returns to angle 0, so the ring is closed
    // and counter-clockwise. Four marks give corners at (10, 0), (0, 10), (-10, 0) and (0, -10).
    const double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
    set.path.append(Line({10 * cos(a0), 10 * sin(a0), 0}, {10 * cos(a1), 10 * sin(a1), 0}, marks[size_t(k)]));
  }
  s.last = set.path.count() - 1;
  return set.count() - 1;
}

std::vector<int> Marks1(trPockShapes& set, int32_t region) {
  std::vector<int> out;
  CFeature f;
  for (int32_t i = set.shape(region).first; i <= set.shape(region).last; ++i) {
    set.path.get(i, f);
    out.push_back(f.nibble(1));
  }
  return out;
}

class StockEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  trPockShapes set_;
};

TEST_F(StockEdges, RunsBetweenHitsOnTheStock) {
  struct Case {
    const char* what;
    int32_t hit1, hit2;  // trimmer features of the hits before and after the run
    bool marked;
  };
  // The numbers are indices into the trimmer path filled below, so they depend on the order of its
  // appends. A run is marked when both hits lie on one and the same flagged arc that is not a full
  // circle.
  const Case cases[] = {
      {"the same flagged half circle", 0, 0, true},
      {"two different trimmer features", 0, 2, false},
      {"a full circle", 1, 1, false},
      {"a half circle without the flag", 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing drops the path too, so it has to be opened again before a ring is added.
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    const int32_t r = AddRing(set_, {2, 0, 0, 2, 2, 0});
    set_.close_level();
    StockTrimSet inner;
    ASSERT_TRUE(inner.shapes.open_path());
    inner.shapes.path.append(Arc({0, 0, 0}, 180, true));
    inner.shapes.path.append(Arc({0, 0, 0}, 0, true));  // a full circle
    inner.shapes.path.append(Arc({5, 0, 0}, 180, true));
    inner.shapes.path.append(Arc({0, 0, 0}, 180, false));
    auto trimmer = std::make_shared<G2StockTrimmer>(std::move(inner), StockTrimSet{});
    trHitInfo h1, h2;
    h1.b = c.hit1;
    h2.b = c.hit2;
    // Hits are keyed by path index. Here that equals the ring offset, because the ring is the
    // first thing in a fresh set.
    set_.shape(r).stock_hits[1] = h1;
    set_.shape(r).stock_hits[3] = h2;
    MarkStockEdges(set_, set_.levels[0], trimmer);
    const int m = c.marked ? 2 : 0;
    // Hits at 1 and 3 enclose features 1 and 2, the ones that change from 0 to 2 in the marked
    // case.
    EXPECT_EQ(Marks1(set_, r), (std::vector<int>{2, m, m, 2, 2, 0}));
    // The final run is the single line 5, which only a flagged circle would mark.
  }
}

TEST_F(StockEdges, RegionWithoutStockFeaturesIsLeftAlone) {
  const int32_t r = AddRing(set_, {0, 1, 0, 0});
  set_.close_level();
  set_.shape(r).stock_hits[0] = trHitInfo{};
  set_.shape(r).stock_hits[2] = trHitInfo{};
  // Without a trimmer the hits have no stock features to refer to, so neither the marks nor the
  // hits may change.
  MarkStockEdges(set_, set_.levels[0], nullptr);
  EXPECT_EQ(Marks1(set_, r), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(set_.shape(r).stock_hits.size(), 2u);
}

TEST_F(StockEdges, NeedsExitAtStart) {
  struct Case {
    const char* what;
    std::vector<int> marks;
    int32_t feature;   // transition feature (offset in the ring)
    double along;      // where on it the transition point lies
    bool expected;
  };
  // A true answer takes three things: nibble 1 of the transition feature is 1, the point lies at
  // its start, and the feature before it, counted round the ring, is not 1. In the last row
  // feature 0 is marked and its predecessor, feature 3, is not. In the row above it feature 0 is
  // unmarked, so the marked feature 3 does not help.
  const Case cases[] = {
      {"at the start of a lead feature after a cut one", {0, 1, 0, 0}, 1, 0.0, true},
      {"inside the lead feature", {0, 1, 0, 0}, 1, 0.5, false},
      {"the feature before is a lead feature too", {1, 1, 0, 0}, 1, 0.0, false},
      {"not a lead feature", {0, 0, 0, 0}, 1, 0.0, false},
      {"wrapping to the last feature before the first", {0, 0, 0, 1}, 0, 0.0, false},
      {"the first feature after a cut last one", {1, 0, 0, 0}, 0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    const int32_t p = AddRing(set_, {0, 0, 0, 0});
    const int32_t r = AddRing(set_, c.marks);
    // The setters below fill in parent entry 0 of region r, so the pair has to be linked first.
    AddTransitionPair(set_.shapes, p, r);
    const int32_t f = set_.shape(r).first + c.feature;
    CFeature g;
    set_.path.get(f, g);
    SetParentTransitionFeature(set_.shapes, r, 0, f);
    SetParentTransitionPoint(set_.shapes, r, 0, g.point_at(c.along));
    SetChosenParentTransition(set_.shapes, r, 0);
    EXPECT_EQ(NeedsExitAtStart(r, set_), c.expected);
  }
  // The last round leaves two regions, so index 7 is out of range and must answer false.
  EXPECT_FALSE(NeedsExitAtStart(7, set_));
}

TEST_F(StockEdges, InsideRegionBoxOnlyEveryFifthLevel) {
  const CBox3d inside{{1, 1, 0}, {-1, -1, 0}};
  // The larger corner comes first. (9, 1) is still inside the eight-sided ring, but only about
  // 0.54 from its nearest side, less than the 2.0 passed along with the box.
  const CBox3d across{{9, 1, 0}, {-1, -1, 0}};
  struct Case {
    int levels;
    const CBox3d* box;
    bool island;
    bool expected;
  };
  // The same box is accepted at 5 and 10 levels and refused at 4 and 6.
  const Case cases[] = {
      {4, &inside, false, false}, {5, &inside, false, true},  {6, &inside, false, false},
      {10, &inside, false, true}, {5, &across, false, false}, {5, &inside, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < c.levels; ++k) {
      const int32_t r = AddRing(set_, {0, 0, 0, 0, 0, 0, 0, 0});
      set_.shape(r).nesting_parity = c.island ? 1 : 0;
      set_.close_level();
    }
    EXPECT_EQ(InsideRegionBox(set_, *c.box, 2.0), c.expected);
  }
  set_.clear();
  // Zero is a multiple of five as well, so the empty set needs its own answer.
  EXPECT_FALSE(InsideRegionBox(set_, inside, 0));  // no level at all
}

TEST_F(StockEdges, InsideRegionBoxSkipsRegionsNotToBeStarted) {
  for (int k = 0; k < 5; ++k) {
    // The level count and box match a row accepted above; what differs in the rings is the 3 in
    // nibble 1 of the fifth ring's first feature.
    AddRing(set_, {k == 4 ? 3 : 0, 0, 0, 0, 0, 0, 0, 0});
    set_.close_level();
  }
  EXPECT_FALSE(InsideRegionBox(set_, CBox3d{{1, 1, 0}, {-1, -1, 0}}, 0));
}

TEST_F(StockEdges, CopyUnmarkedRun) {
  struct Case {
    const char* what;
    std::vector<int> marked;  // nibble 0 of each feature
    int32_t a;
    std::vector<int32_t> copied;  // ends copied, as feature offsets
  };
  // The run grows both ways from feature a until it meets a marked one, and is copied in ring
  // order. In the second row it goes back from 0 over 4 to 3 and forward to 1, stopping at the
  // marked 2, which gives 3, 4, 0, 1. With no marked feature the run has no ends, and nothing is
  // copied.
  const Case cases[] = {
      {"from the middle of a run", {1, 0, 0, 0, 1}, 2, {1, 2, 3}},
      {"a run wrapping over the first feature", {0, 0, 1, 0, 0}, 0, {3, 4, 0, 1}},
      {"a marked feature", {1, 0, 0, 0, 1}, 0, {}},
      {"a shape without a marked feature", {0, 0, 0, 0, 0}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPathRgn region(1, 0);
    std::vector<CFeature> fs;
    region.begin_shape(true, true);
    const int n = int(c.marked.size());
    for (int k = 0; k < n; ++k) {
      const double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
      fs.push_back(Line({cos(a0), sin(a0), 0}, {cos(a1), sin(a1), 0}, 0, c.marked[size_t(k)]));
      region.add(fs.back());
    }
    ASSERT_TRUE(region.end_shape());
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    CopyUnmarkedRun(region.shapes()[0].first + c.a, region, out);
    ASSERT_EQ(out.count(), int32_t(c.copied.size()));
    CFeature f;
    for (int32_t k = 0; k < out.count(); ++k) {
      out.get(k, f);
      // The five corners are all different, so equal start points prove both which features were
      // copied and their order.
      EXPECT_TRUE(SamePoint3d(f.start(), fs[size_t(c.copied[size_t(k)])].start()));
    }
  }
}

}  // namespace
