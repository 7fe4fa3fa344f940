// The transition walk over a boundary, its ring and an inner ring, the link between regions and
// the parent chain.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

// Region 0: the boundary (features 0-3). Region 1: the ring, a 12 x 12 square of twelve sides
// (features 4-15: bottom 4-6, right 7-9, top 10-12, left 13-15), entered on feature 10 at
// (10, 12). Region 2: the inner ring (features 16-19: bottom, right, top from (11, 10) to (2, 10),
// left).
class TransitionWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
    Polygon({{-2, -2, 0}, {14, -2, 0}, {14, 14, 0}, {-2, 14, 0}});
    std::vector<TPt3d> ring;
    for (int k = 0; k < 3; ++k) ring.push_back({4.0 * k, 0, 0});
    for (int k = 0; k < 3; ++k) ring.push_back({12, 4.0 * k, 0});
    for (int k = 0; k < 3; ++k) ring.push_back({12 - 4.0 * k, 12, 0});
    for (int k = 0; k < 3; ++k) ring.push_back({0, 12 - 4.0 * k, 0});
    Polygon(ring);
    Polygon({{2, 2, 0}, {11, 2, 0}, {11, 10, 0}, {2, 10, 0}});
    set_.levels = {{0, 0}, {1, 1}, {2, 2}};
    AddTransitionPair(set_.shapes, 0, 1);
    AddTransitionPair(set_.shapes, 1, 2);
    set_.shape(0).walk_group = 0;
    set_.shape(1).walk_group = 1;
    set_.shape(1).chosen_parent = 0;
    set_.shape(1).parents[0].feature = 10;
    set_.shape(1).parents[0].set_point({10, 12, 0});
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  void Polygon(const std::vector<TPt3d>& p) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    for (size_t k = 0; k < p.size(); ++k) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(p[k]);
      f.set_end(p[(k + 1) % p.size()]);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
  }
  void SetSources(const std::vector<int32_t>& sources) {
    for (size_t k = 0; k < sources.size(); ++k) {
      CFeature f;
      set_.path.get(16 + int32_t(k), f);
      f.u.std_feat.ref.slot = sources[k];
      set_.path.put(16 + int32_t(k), f);
    }
  }
  trPockShapes set_;
};

TEST_F(TransitionWalk, TheChildIsEnteredAtTheFirstSourceFromTheParentsEntryOn) {
  struct Case {
    const char* what;
    std::vector<int32_t> sources;  // of the inner ring's four features
    int32_t child_feature;         // -1: left unplaced
    int32_t parent_feature;
    TPt3d child_point, parent_point;  // the parent point is clamped to the source feature
  };
  const Case cases[] = {
      {"M+3 before M-1", {13, 9, -1, -1}, 16, 13, {2, 2, 0}, {0, 8, 0}},
      {"M-5 before M-1", {9, 5, -1, -1}, 17, 5, {11, 2, 0}, {8, 0, 0}},
      {"a feature from M under the entry is taken at once, at the foot", {13, 9, 10, -1}, 18, 10, {10, 10, 0},
       {10, 12, 0}},
      {"no feature from the ring", {-1, -1, -1, -1}, -1, -1, {}, {}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SetSources(c.sources);
    TransitionWalkRecords records;
    WalkTransitions(1, 1, set_, records);
    const trShape& child = set_.shape(2);
    if (c.child_feature < 0) {
      EXPECT_LT(child.walk_group, 0) << c.what;
      EXPECT_LT(child.chosen_parent, 0) << c.what;
      continue;
    }
    EXPECT_EQ(child.walk_group, 1) << c.what;
    EXPECT_EQ(ChosenParentTarget(set_.shapes, 2), 1) << c.what;
    EXPECT_EQ(ChosenParentFeature(set_.shapes, 2), c.child_feature) << c.what;
    const TPt3d cp = ChosenParentPoint(set_.shapes, 2);
    EXPECT_NEAR(cp.x, c.child_point.x, 1e-9) << c.what;
    EXPECT_NEAR(cp.y, c.child_point.y, 1e-9) << c.what;
    const trShape& ring = set_.shape(1);
    ASSERT_EQ(ring.chosen_child, 0) << c.what;
    EXPECT_EQ(ring.children[0].feature, c.parent_feature) << c.what;
    EXPECT_NEAR(ring.children[0].x, c.parent_point.x, 1e-9) << c.what;
    EXPECT_NEAR(ring.children[0].y, c.parent_point.y, 1e-9) << c.what;
    EXPECT_EQ(records.count, 2) << c.what;  // the ring and its child
  }
}

TEST_F(TransitionWalk, TheWalkGoesUpToPlaceAParentNotYetReached) {
  // Walk from the inner ring, entered at its bottom (sourced from the ring's bottom feature 5).
  SetSources({5, 8, 11, 14});
  set_.shape(1).walk_group = -1;
  set_.shape(1).chosen_parent = -1;
  set_.shape(2).walk_group = 2;
  set_.shape(2).chosen_parent = 0;
  set_.shape(2).parents[0].feature = 16;
  set_.shape(2).parents[0].set_point({6, 2, 0});
  // The ring's features come from the boundary's.
  for (int32_t f = 4; f <= 15; ++f) {
    CFeature e;
    set_.path.get(f, e);
    e.u.std_feat.ref.slot = (f - 4) / 3;
    set_.path.put(f, e);
  }
  TransitionWalkRecords records;
  WalkTransitions(2, 2, set_, records);
  EXPECT_EQ(set_.shape(1).walk_group, 2);
  EXPECT_EQ(ChosenParentTarget(set_.shapes, 1), 0);
  EXPECT_EQ(ChosenParentFeature(set_.shapes, 1), 5);
  EXPECT_NEAR(ChosenParentPoint(set_.shapes, 1).x, 6, 1e-9);
  EXPECT_NEAR(ChosenParentPoint(set_.shapes, 1).y, 0, 1e-9);
}

TEST_F(TransitionWalk, RegionsAreLinkedOnlyInOneGroupWithOverlappingBoxes) {
  // Two islands side by side (regions 3 and 4, clockwise), 1 apart.
  Polygon({{20, 0, 0}, {20, 4, 0}, {24, 4, 0}, {24, 0, 0}});
  Polygon({{25, 0, 0}, {25, 4, 0}, {29, 4, 0}, {29, 0, 0}});
  set_.levels = {{0, 0}, {1, 1}, {2, 4}};
  set_.shape(0).nesting_parity = 0;
  set_.shape(1).nesting_parity = 0;  // two outer regions: two groups
  int32_t asked = 0;
  PocketLinkSeams::Get().followLinkChain = [&](int32_t, int32_t, int32_t, trPockShapes&, bool) {
    ++asked;
    return true;
  };
  struct Case {
    const char* what;
    int32_t group3, group4;
    double stepover;
    bool linked;
  };
  const Case cases[] = {
      {"different groups", 0, 1, 2.0, false},
      {"boxes apart after growing", 0, 0, 0.25, false},
      {"one group, boxes overlapping", 0, 0, 2.0, true},
  };
  for (const Case& c : cases) {
    set_.shape(3).origins = {c.group3};
    set_.shape(4).origins = {c.group4};
    set_.shape(3).children.clear();
    set_.shape(4).parents.clear();
    trOpInfo info{};
    info.set(OpInfoPocket::kStepOver, c.stepover);
    EXPECT_EQ(LinkRegions(3, 4, 2, set_, info), c.linked) << c.what;
    if (c.linked) {
      ASSERT_EQ(set_.shape(3).children.size(), 1u);
      EXPECT_EQ(set_.shape(3).children[0].shape, 4);
      EXPECT_NEAR(set_.shape(3).children[0].x, 24, 1e-9);
      EXPECT_NEAR(set_.shape(4).parents[0].x, 25, 1e-9);
      EXPECT_EQ(set_.shape(3).link_state[0], 1);
    }
  }
  EXPECT_GT(asked, 0);
}

TEST_F(TransitionWalk, MarkParentChainStopsAtTheFirstDoneRegion) {
  set_.shape(2).chosen_parent = 0;
  set_.shape(0).done = 1;
  std::set<int32_t> out;
  MarkParentChain(2, set_, out);
  EXPECT_TRUE(set_.shape(2).done);
  EXPECT_TRUE(set_.shape(1).done);
  EXPECT_EQ(out, (std::set<int32_t>{0}));
}

}  // namespace

namespace {

TEST_F(TransitionWalk, GraphQueries) {
  SetSources({5, 8, 11, 14});
  // The inner ring's features come from the ring: found at its place in the list.
  EXPECT_EQ(FindRegionFromSource(1, set_, {0, 2}), 1);
  EXPECT_EQ(FindRegionFromSource(0, set_, {0, 2}), -1);

  set_.shape(0).wall_class = 1;
  EXPECT_TRUE(ChosenParentIsClass1(1, set_));
  EXPECT_FALSE(ChosenParentIsClass1(2, set_));  // no chosen parent

  TPt3d p;
  EXPECT_EQ(OpenRegionStartPoint(2, set_, p), -1);  // closed
  set_.shape(2).piece = 1;
  EXPECT_EQ(OpenRegionStartPoint(2, set_, p), 16);
  EXPECT_DOUBLE_EQ(p.x, 2);

  // A piece on level 1 over a split boundary, or over another level-1 region.
  set_.shape(1).piece = 1;
  EXPECT_FALSE(OpenLevel1OnSplitParent(set_, 1));
  set_.shape(0).split_source = 7;
  EXPECT_TRUE(OpenLevel1OnSplitParent(set_, 1));
  EXPECT_FALSE(OpenLevel1OnLevel1Parent(set_, 1));
  set_.levels = {{0, 0}, {1, 2}};
  EXPECT_TRUE(OpenLevel1OnLevel1Parent(set_, 2));
}

}  // namespace

namespace {

TEST_F(TransitionWalk, TheStockRegionAtAPoint) {
  for (int32_t r = 0; r < 3; ++r) set_.shape(r).origins = {0};
  set_.shape(0).nesting_parity = 0;
  set_.shape(1).wall_class = 1;  // material, offset
  set_.shape(2).wall_class = 2;
  EXPECT_EQ(FindStockRegionAtPoint({6, 6, 0}, set_, 0), -1);  // no trimmed plain region in the group
  set_.shape(2).region_method = 1;
  EXPECT_EQ(FindStockRegionAtPoint({6, 6, 0}, set_, 0), 1);
  EXPECT_EQ(FindStockRegionAtPoint({20, 20, 0}, set_, 0), -1);
  set_.shape(0).wall_class = 1;  // a material parent of one ring: the parent
  EXPECT_EQ(FindStockRegionAtPoint({6, 6, 0}, set_, 0), 0);
}

}  // namespace
