// Starts and visit order between offset levels: the numbering along a loop, reachability of
// islands, the relinking below a Fewest Offsets region and the start of a region.
#include <gtest/gtest.h>

#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/visit_order.h"
#include "toolpaths/tests/pocket/square_regions.h"

namespace {

// Checks how regions on successive offset levels are started, numbered and linked. The tests build
// small region trees by hand: squares with real sides where the geometry matters, and regions
// without features where only links and parities do. Transitions join a parent and a child, and
// the functions under test leave their results in the regions themselves: the chosen parent and
// entry point, the reachability in the first link state and the visit number in the second. Side
// numbers run on through the shared path, four to a square, so the order in which squares are
// added fixes the feature numbers expected later.
class VisitOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    // The seams are one global object, cleared before and after each test so that a hook set
    // elsewhere cannot steer the result.
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  // A square region from lo to hi whose sides come from features source + 0..3 (-1: none).
  int32_t Square(double lo, double hi, int32_t source) {
    return pockettest::AppendSquareRegion(set_, lo, hi, source);
  }
  int32_t Bare() {
    AppendDefaultRegion(set_.shapes);
    return set_.count() - 1;
  }
  // Links the two regions both ways, then fills in the parent's end only: the side of the parent's
  // loop, and the point on it, where the child is met.
  void Child(int32_t parent, int32_t child, int32_t feature, TPt3d at) {
    AddTransitionPair(set_.shapes, parent, child);
    trTransition& t = set_.shape(parent).children.back();
    t.feature = feature;
    t.set_point(at);
  }
  int32_t VisitOf(int32_t r) { return set_.shape(r).link_state[1]; }
  trPockShapes set_;
};

TEST_F(VisitOrder, ChildrenAreNumberedInTheOrderTheirPointsAreMetAlongTheLoop) {
  Square(-2, 14, -1);             // 0: boundary, features 0-3
  const int32_t ring = Square(0, 12, 0);  // 1: bottom 4, right 5, top 6, left 7
  AddTransitionPair(set_.shapes, 0, ring);
  set_.shape(ring).chosen_parent = 0;
  // The chosen parent is an index into the region's own parent list, not a region number, so the
  // entry side and point go into that same list entry.
  set_.shape(ring).parents[0].feature = 4;
  set_.shape(ring).parents[0].set_point({2, 0, 0});
  // The children are linked in a different order from the one expected, so list order cannot pass
  // by chance. From the entry at (2, 0) the loop meets x = 5, then x = 8 on the bottom, then the
  // right side and the top, and x = 1 last. With the ring as 1 they get 2 to 6, and the counter
  // ends on the last number given.
  const int32_t right = Bare(), bottom8 = Bare(), top = Bare(), bottom5 = Bare(), bottom1 = Bare();
  Child(ring, right, 5, {12, 6, 0});
  Child(ring, bottom8, 4, {8, 0, 0});
  Child(ring, top, 6, {6, 12, 0});
  Child(ring, bottom5, 4, {5, 0, 0});
  Child(ring, bottom1, 4, {1, 0, 0});  // behind the start: met last, after the loop comes round
  set_.levels = {{0, 0}, {1, 1}, {2, 6}};
  int32_t counter = 0;
  NumberRegionsAlongLoop(ring, set_, counter);
  EXPECT_EQ(VisitOf(ring), 1);
  const std::vector<int32_t> order = {bottom5, bottom8, right, top, bottom1};
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(VisitOf(order[k]), int32_t(k) + 2) << order[k];
  EXPECT_EQ(counter, 6);
  // Numbered regions are not numbered again.
  NumberRegionsAlongLoop(ring, set_, counter);
  EXPECT_EQ(counter, 6);
}

TEST_F(VisitOrder, RegionReachable) {
  const int32_t outer = Bare(), material_island = Bare(), island = Bare(), under = Bare(), other = Bare();
  set_.levels = {{0, 0}, {1, 1}, {2, 2}, {3, 4}};
  set_.shape(outer).nesting_parity = 0;
  for (int32_t r : {material_island, island}) set_.shape(r).nesting_parity = 1;
  set_.shape(material_island).wall_class = 1;
  set_.shape(under).nesting_parity = 0;
  set_.shape(other).nesting_parity = 0;
  AddTransitionPair(set_.shapes, island, under);
  struct Case {
    const char* what;
    int32_t region;
    bool second_parent_unreachable;
    bool reachable;
  };
  const Case cases[] = {
      {"an outer region", outer, false, false},
      {"a material island on the first ring", material_island, false, false},
      {"an island over an even region", island, false, true},
      {"an island whose child has an unreachable second parent", island, true, false},
  };
  for (const Case& c : cases) {
    // 2 is neither answer, so a 0 (reachable) or 1 (not) found after the call must have been
    // written by it.
    for (int32_t r = 0; r < set_.count(); ++r) set_.shape(r).link_state[0] = 2;
    // This link stays in place for the rest of the loop, so the case that adds it has to come
    // after the one expecting the island to be reachable.
    if (c.second_parent_unreachable) AddTransitionPair(set_.shapes, material_island, under);
    EXPECT_EQ(RegionReachable(c.region, -1, set_), c.reachable) << c.what;
    EXPECT_EQ(set_.shape(c.region).link_state[0], c.reachable ? 0 : 1) << c.what;
  }
}

TEST_F(VisitOrder, TheRingsBelowAFewestOffsetsRegionHangFromTheFirstRing) {
  Square(0, 12, -1);                          // 0: boundary, 0-3
  const int32_t ring = Square(1, 11, 0);      // 1: 4-7
  const int32_t fewest = Square(2, 10, 4);    // 2: 8-11
  const int32_t inner = Square(3, 9, 4);      // 3: 12-15, its features come from the first ring
  set_.levels = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  AddTransitionPair(set_.shapes, 0, ring);
  AddTransitionPair(set_.shapes, ring, fewest);
  // The links put the inner ring under the Fewest Offsets region, yet its sides name features 4-7
  // of the first ring as their source. Relinking follows the sources, and the exact child list
  // checked below shows that the old link is gone too.
  AddTransitionPair(set_.shapes, fewest, inner);
  set_.shape(fewest).fewest_offsets = 1;
  RelinkFewestOffsetChildren(set_);
  EXPECT_TRUE(set_.shape(fewest).done);
  EXPECT_FALSE(set_.shape(ring).done);
  ASSERT_EQ(set_.shape(inner).parents.size(), 1u);
  EXPECT_EQ(set_.shape(inner).parents[0].shape, ring);
  std::vector<int32_t> ring_children;
  for (const trTransition& t : set_.shape(ring).children) ring_children.push_back(t.shape);
  EXPECT_EQ(ring_children, (std::vector<int32_t>{inner}));
}

TEST_F(VisitOrder, ChooseTransitionStartsTheRegionAndPlacesTheRingsBelow) {
  Square(0, 12, -1);                      // 0: boundary
  const int32_t ring = Square(1, 11, 0);  // 1: sides from the boundary's
  const int32_t inner = Square(2, 10, 4);  // 2: sides from the ring's
  set_.levels = {{0, 0}, {1, 1}, {2, 2}};
  set_.shape(0).nesting_parity = 0;
  AddTransitionPair(set_.shapes, 0, ring);
  AddTransitionPair(set_.shapes, ring, inner);
  EXPECT_EQ(ChooseTransition(ring, set_, 5, {11, 6, 0}, 1), 0);
  EXPECT_EQ(ChosenParentTarget(set_.shapes, ring), 0);
  EXPECT_EQ(ChosenParentFeature(set_.shapes, ring), 5);
  EXPECT_DOUBLE_EQ(ChosenParentPoint(set_.shapes, ring).y, 6);
  // A negative group means not yet placed.
  EXPECT_GE(set_.shape(ring).walk_group, 0);
  // The inner ring is entered on its side offset from the ring's entry side.
  EXPECT_EQ(ChosenParentTarget(set_.shapes, inner), ring);
  // The ring is entered on feature 5, its right side at x = 11. The inner square's sides 8-11 have
  // sources 4-7, so side 9 matches, and (11, 6) drops onto it at (10, 6).
  EXPECT_EQ(ChosenParentFeature(set_.shapes, inner), 9);
  EXPECT_DOUBLE_EQ(ChosenParentPoint(set_.shapes, inner).x, 10);
  EXPECT_DOUBLE_EQ(ChosenParentPoint(set_.shapes, inner).y, 6);
  EXPECT_GT(set_.shape(ring).link_state[1], 0);
  EXPECT_GT(set_.shape(inner).link_state[1], set_.shape(ring).link_state[1]);
}

}  // namespace
