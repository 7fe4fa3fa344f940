// Shape starts, link features, moving a shape's entry, the walk down the sources and the offset
// retry, with the later stages' link tests answered through their seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/shape_starts.h"

namespace {

CFeature Side(TPt3d a, TPt3d b, int32_t source, int stock) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  f.u.std_feat.ref.slot = source;
  if (stock) f.set_nibble(1, stock, true);
  return f;
}

// Level 0: the 10 x 10 boundary (features 0-3). Level 1: its first offset ring (features 4-7,
// each sourced from the boundary side it follows).
class ShapeStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
    AddSquare(0, 10, -1);
    set_.close_level();
    AddSquare(1, 9, 0);
    set_.close_level();
    set_.shape(1).wall_class = 2;
    AddTransitionPair(set_.shapes, 0, 1);
    set_.shape(1).chosen_parent = 0;
    set_.shape(1).parents[0].feature = 5;
    std::fill(std::begin(info_.bytes), std::end(info_.bytes), uint8_t(0));
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  void AddSquare(double lo, double hi, int32_t source0) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.nesting_parity = 0;
    s.first = set_.path.count();
    const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    for (int k = 0; k < 4; ++k) set_.path.append(Side(c[k], c[(k + 1) % 4], source0 < 0 ? -1 : source0 + k, 1));
    s.last = set_.path.count() - 1;
  }
  void SetStock(int32_t f, int v) {
    CFeature e;
    set_.path.get(f, e);
    e.set_nibble(1, v, true);
    set_.path.put(f, e);
  }

  trPockShapes set_;
  trOpInfo info_;
};

TEST_F(ShapeStarts, AFirstFeatureNotToBeCutEndsTheSearchAtOnce) {
  int32_t asked = 0;
  PocketLinkSeams::Get().followLinkChain = [&](int32_t, int32_t, int32_t, trPockShapes&, bool) {
    ++asked;
    return true;
  };
  SetStock(4, 3);
  TPt3d p;
  int32_t mode = 7;
  EXPECT_EQ(FindShapeStart(1, 2, set_, false, p, mode), -1);
  EXPECT_EQ(asked, 0);
}

TEST_F(ShapeStarts, TheStartIsTheFirstFeatureWhoseLinkChainHolds) {
  struct Case {
    const char* what;
    int32_t from;  // the chain holds from this feature on; none when past the shape
    int32_t start;
  };
  const Case cases[] = {{"the first feature", 4, 4}, {"a later feature", 6, 6}, {"no feature", 8, -1}};
  for (const Case& c : cases) {
    std::vector<int32_t> steps;
    PocketLinkSeams::Get().followLinkChain = [&](int32_t f, int32_t, int32_t n, trPockShapes&, bool) {
      steps.push_back(n);
      return f >= c.from;
    };
    TPt3d p{-1, -1, -1};
    int32_t mode = 7;
    EXPECT_EQ(FindShapeStart(1, 2, set_, true, p, mode), c.start) << c.what;
    EXPECT_EQ(mode, 0) << c.what;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], 2) << c.what;  // over the level count
    if (c.start == 6) EXPECT_DOUBLE_EQ(p.x, 9) << c.what;  // the start of the third side
  }
}

TEST_F(ShapeStarts, OnOneLevelWithMarksTheStartFollowsTheFirstMoveInAir) {
  SetStock(5, 2);  // the second side runs in air
  TPt3d p;
  int32_t mode = 0;
  EXPECT_EQ(FindShapeStart(1, 1, set_, true, p, mode), 6);
  EXPECT_EQ(mode, 1);
  EXPECT_DOUBLE_EQ(p.x, 9);
  EXPECT_DOUBLE_EQ(p.y, 9);
  // A shape all on material takes the ordinary search: the first feature whose link chain holds
  // is the move in air, whose source lies on the boundary.
  set_.shape(1).wall_class = 1;
  EXPECT_EQ(FindShapeStart(1, 1, set_, true, p, mode), 5);
  EXPECT_EQ(mode, 0);
  EXPECT_DOUBLE_EQ(p.x, 9);
  EXPECT_DOUBLE_EQ(p.y, 1);
}

TEST_F(ShapeStarts, TheParentTransitionMovesToTheFirstFeatureThatAllowsTheLinkEnds) {
  std::vector<int32_t> tried;
  PocketLinkSeams::Get().linkEndsAllowed = [&](int32_t f, const TPt3d&, bool, trPockShapes&, const trOpInfo&, int32_t,
                                                 int32_t) {
    tried.push_back(f);
    return f == 4;
  };
  ASSERT_TRUE(MoveParentTransitionPoint(1, set_, info_, 0, 0, false));
  EXPECT_EQ(tried, (std::vector<int32_t>{5, 6, 7, 4}));  // from the chosen feature on, wrapping
  EXPECT_EQ(set_.shape(1).parents[0].feature, 4);
  EXPECT_DOUBLE_EQ(set_.shape(1).parents[0].x, 5);  // the middle of the first side
  EXPECT_DOUBLE_EQ(set_.shape(1).parents[0].y, 1);

  // No feature passes: false after one round, the transition as it was.
  tried.clear();
  PocketLinkSeams::Get().linkEndsAllowed = [&](int32_t f, const TPt3d&, bool, trPockShapes&, const trOpInfo&, int32_t,
                                                 int32_t) {
    tried.push_back(f);
    return false;
  };
  EXPECT_FALSE(MoveParentTransitionPoint(1, set_, info_, 0, 0, true));
  EXPECT_EQ(tried.size(), 4u);
  EXPECT_EQ(set_.shape(1).parents[0].feature, 4);
  set_.shape(1).chosen_parent = -1;
  EXPECT_FALSE(MoveParentTransitionPoint(1, set_, info_, 0, 0, false));
}

TEST_F(ShapeStarts, ShortFeaturesArePassedOverOnlyWhenAsked) {
  // A ring whose second side is 0.004 long.
  trShape& s = AppendDefaultRegion(set_.shapes);
  s.first = set_.path.count();
  set_.path.append(Side({0, 0, 0}, {1, 0, 0}, -1, 1));
  set_.path.append(Side({1, 0, 0}, {1, 0.004, 0}, -1, 1));
  set_.path.append(Side({1, 0.004, 0}, {0, 0, 0}, -1, 1));
  s.last = set_.path.count() - 1;
  s.parents.push_back({});
  s.parents[0].feature = s.first + 1;
  s.chosen_parent = 0;
  const int32_t i = set_.count() - 1;
  PocketLinkSeams::Get().linkEndsAllowed = [](int32_t, const TPt3d&, bool, trPockShapes&, const trOpInfo&, int32_t,
                                              int32_t) { return true; };
  ASSERT_TRUE(MoveParentTransitionPoint(i, set_, info_, 0, 0, true));
  EXPECT_EQ(s.parents[0].feature, s.first + 2);
  s.parents[0].feature = s.first + 1;
  ASSERT_TRUE(MoveParentTransitionPoint(i, set_, info_, 0, 0, false));
  EXPECT_EQ(s.parents[0].feature, s.first + 1);
}

TEST_F(ShapeStarts, TheLinkFeatureTriesTheMiddleThenTheEndsOfEachChainFeature) {
  std::vector<std::pair<int32_t, double>> tried;
  PocketLinkSeams::Get().followLinkChain = [](int32_t f, int32_t, int32_t, trPockShapes&, bool) { return f >= 5; };
  PocketLinkSeams::Get().normalLinkToRegion = [&](const CFeature& f, double u, int32_t, int32_t, int32_t,
                                                  trPockShapes&, double, int32_t, int32_t& q, CFeature&) {
    tried.push_back({int32_t(f.start().y), u});
    q = 42;
    return f.start().y == 9 && u == 0.0;
  };
  int32_t feature = -1, q = -1;
  CFeature link;
  ASSERT_TRUE(FindLinkFeature(1, 0, 1, set_, 2.0, 0, feature, q, link));
  EXPECT_EQ(feature, 6);
  EXPECT_EQ(q, 42);
  // Feature 5 starts at (9, 1), feature 6 at (9, 9); feature 4 is not on the chain.
  const std::vector<std::pair<int32_t, double>> want = {{1, 0.5}, {1, 0.0}, {1, 1.0}, {9, 0.5}, {9, 0.0}};
  EXPECT_EQ(tried, want);
  PocketLinkSeams::Get().normalLinkToRegion = {};
  EXPECT_FALSE(FindLinkFeature(1, 0, 1, set_, 2.0, 0, feature, q, link));
}

TEST_F(ShapeStarts, TheWalkDownTheSourcesStopsOnPlainWallsAndIslands) {
  int32_t asked = 0;
  PocketLinkSeams::Get().findDirectLink = [&](int32_t, int32_t, int32_t, int32_t, trPockShapes&, const void*,
                                              TPt3d& a, TPt3d& b) {
    ++asked;
    a = {1, 2, 3};
    b = {4, 5, 6};
    return true;
  };
  struct Case {
    const char* what;
    int32_t wall_class;
    int32_t parity;
    bool allow_odd;
    int32_t found;
  };
  const Case cases[] = {
      {"mixed walls down to the boundary", 3, 0, false, 1},
      {"a plain-wall shape", 2, 0, false, -1},
      {"an island", 3, 1, false, -1},
      {"an island with odd allowed", 3, 1, true, 1},
  };
  for (const Case& c : cases) {
    asked = 0;
    for (int32_t i = 0; i < 2; ++i) {
      set_.shape(i).wall_class = c.wall_class;
      set_.shape(i).nesting_parity = c.parity;
    }
    TPt3d link[2];
    // Feature 5 of the ring comes from boundary side 1: the last feature seen is that side.
    EXPECT_EQ(FindLinkAlongSources(5, 1, 1, set_, nullptr, link, c.allow_odd), c.found) << c.what;
    EXPECT_EQ(asked, c.found >= 0 ? 1 : 0) << c.what;
    if (c.found >= 0) EXPECT_DOUBLE_EQ(link[1].z, 6) << c.what;
  }
  // The direct link test refuses: no link.
  PocketLinkSeams::Get().findDirectLink = {};
  for (int32_t i = 0; i < 2; ++i) set_.shape(i).nesting_parity = 0;
  TPt3d link[2];
  EXPECT_EQ(FindLinkAlongSources(5, 1, 1, set_, nullptr, link, false), -1);
}

TEST_F(ShapeStarts, TheOffsetIsRetriedOnceWithTwiceTheToleranceAdded) {
  struct Case {
    int32_t succeed_on;  // call number that succeeds; 0 none
    bool result;
    size_t calls;
  };
  const Case cases[] = {{1, true, 1}, {2, true, 2}, {0, false, 2}};
  for (const Case& c : cases) {
    std::vector<std::pair<double, bool>> calls;
    PocketLinkSeams::Get().offsetShapeRange = [&](trPockShapes&, CPath&, double d, const trLevShapes&, int32_t,
                                                  int32_t, int32_t, int32_t, bool first) {
      calls.push_back({d, first});
      return int32_t(calls.size()) == c.succeed_on;
    };
    EXPECT_EQ(OffsetWithRetry(set_, set_.path, 0.5, set_.levels[1], 0, 0, 0, 1), c.result);
    ASSERT_EQ(calls.size(), c.calls);
    EXPECT_EQ(calls[0], std::make_pair(0.5, true));
    if (c.calls == 2) {
      EXPECT_DOUBLE_EQ(calls[1].first, 0.5 + 2 * xAccuracy);
      EXPECT_FALSE(calls[1].second);
    }
  }
}

TEST_F(ShapeStarts, ALevelRedoneAsOneStartsFromTheSourceShapes) {
  // The source: one material boundary cut by Trim and one plain boundary.
  trPockShapes source;
  ASSERT_TRUE(source.open_path());
  for (int k = 0; k < 2; ++k) {
    trShape& s = AppendDefaultRegion(source.shapes);
    s.first = source.path.count();
    source.path.append(Side({0, 0, 0}, {1.0 + k, 0, 0}, -1, 1));
    source.path.append(Side({1.0 + k, 0, 0}, {0, 0, 0}, -1, 1));
    s.last = source.path.count() - 1;
    s.wall_class = k == 0 ? 1 : 2;
    s.region_method = 1;
  }
  std::vector<trLevShapes> rebuilt;
  int32_t levels_seen = -1;
  std::vector<int32_t> methods;
  PocketLinkSeams::Get().rebuildOpenRegions = [&](trPockShapes&, const trLevShapes& r, CPath*,
                                                  const std::vector<int32_t>*, int32_t) { rebuilt.push_back(r); };
  LevelHeights heights;
  LevelOffsetOptions options;

  // The level cannot be made: the set keeps what it held and nothing is rebuilt.
  EXPECT_FALSE(RedoLevelAsOne(set_, source, heights, options, nullptr));
  EXPECT_EQ(set_.count(), 2);
  EXPECT_EQ(set_.path.count(), 8);
  EXPECT_TRUE(rebuilt.empty());

  PocketLinkSeams::Get().offsetLevelWithRetry = [&](trPockShapes& s, const LevelHeights&, const LevelOffsetOptions&,
                                                    const CAttStamper&) {
    levels_seen = int32_t(s.levels.size());
    for (const trShapePtr& p : s.shapes) methods.push_back(p->region_method);
    AppendRegionCopy(s.shapes, s.shape(0));  // one new offset shape, not yet in a level
    return true;
  };
  ASSERT_TRUE(RedoLevelAsOne(set_, source, heights, options, nullptr));
  EXPECT_EQ(levels_seen, 1);                               // the source became level 0
  EXPECT_EQ(methods, (std::vector<int32_t>{0, 1}));        // material shapes cut by Offset
  ASSERT_EQ(set_.count(), 3);
  EXPECT_EQ(set_.path.count(), 4);
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_EQ(rebuilt[0].first, 2);                          // the new shape after level 0
  EXPECT_EQ(rebuilt[0].last, 2);
  EXPECT_EQ(rebuilt[1].first, 2);                          // the former set has none
  EXPECT_EQ(rebuilt[1].last, 1);
  EXPECT_EQ(source.shape(0).region_method, 1);             // the source is left as it was
  source.clear();
}

}  // namespace
