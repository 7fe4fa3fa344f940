// The transition tests of the region walk on a small set: a boundary (level 0), a ring (level 1)
// and its inner ring (level 2), with a mostly-material ring beside them for the stock parents.
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/shape_checkers.h"

namespace {

// Five nested squares: region 0, then 1 and 2 on one level, then 3 and 4. Region 3 has two
// parents, 1 and 2, and one child, 4. The case tables name regions by these numbers, so adding or
// reordering one in SetUp shifts them.
class ShapeCheckers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    Add(0);  // 0: boundary
    set_.close_level();
    Add(1);  // 1: ring
    Add(1);  // 2: stock ring (mostly material)
    set_.close_level();
    Add(2);  // 3: inner ring
    Add(2);  // 4: a second inner ring
    set_.close_level();
    AddTransitionPair(set_.shapes, 0, 1);
    AddTransitionPair(set_.shapes, 1, 3);
    AddTransitionPair(set_.shapes, 2, 3);
    // Regions 3 and 4 share a level, yet 3 is made the parent of 4, which gives the search for a
    // cuttable child a second step below region 1.
    AddTransitionPair(set_.shapes, 3, 4);
    // Regions 1 and 2 have the same outline; only these two values make 2 the stock ring.
    set_.shape(2).wall_class = 1;
    set_.shape(2).marked_fraction = 0.95;
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  void Add(double inset) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    // The range is inclusive: with four sides to a region, region 3 gets features 12 to 15.
    s.first = set_.path.count();
    const TPt3d c[4] = {{inset, inset, 0}, {10 - inset, inset, 0}, {10 - inset, 10 - inset, 0}, {inset, 10 - inset, 0}};
    for (int k = 0; k < 4; ++k) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(c[k]);
      f.set_end(c[(k + 1) % 4]);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
  }
  // Marks just the region's first feature, which is enough for the whole region to count as not to
  // be cut. The feature is read into a local, so it has to be put back.
  void MarkNotToBeCut(int32_t region) {
    CFeature f;
    const int32_t i = set_.shape(region).first;
    set_.path.get(i, f);
    f.set_nibble(1, 3, true);
    set_.path.put(i, f);
  }
  // A transition made by hand, with only target and state set. State 1 stands for the transition a
  // piece took, the default -1 for one not taken.
  trTransition To(int32_t target, int32_t state = -1) {
    trTransition t;
    t.shape = target;
    t.state = state;
    return t;
  }
  trPockShapes set_;
};

// A done parent is normally refused, with two exceptions: the chosen parent while not emitting,
// and the transition a piece took. While emitting, the chosen parent is refused even when it is
// not done.
TEST_F(ShapeCheckers, NonStockParent) {
  struct Case {
    const char* what;
    int32_t walked, target;
    bool piece, target_piece, target_done, chosen, emitting;
    int32_t target_state, transition_state;
    bool expected;
  };
  const Case cases[] = {
      {"a parent not yet done", 3, 1, false, false, false, false, false, 0, -1, true},
      {"a parent already done", 3, 1, false, false, true, false, false, 0, -1, false},
      {"the chosen parent while not emitting, even done", 3, 1, false, false, true, true, false, 0, -1, true},
      {"the chosen parent while emitting", 3, 1, false, false, false, true, true, 0, -1, false},
      {"a parent already entered", 3, 1, false, false, false, false, false, 2, -1, false},
      {"a piece parent on level 1", 3, 1, false, true, false, false, false, 0, -1, false},
      {"a piece stepping to the boundary", 1, 0, true, false, false, false, false, 0, -1, false},
      {"a piece to a whole ring: the taken transition", 3, 1, true, false, true, false, false, 0, 1, true},
      {"a piece to a whole ring: not taken", 3, 1, true, false, false, false, false, 0, -1, false},
      {"a mostly-material parent", 3, 2, false, false, false, false, false, 0, -1, false},
  };
  for (const Case& c : cases) {
    set_.shape(c.walked).piece = c.piece;
    set_.shape(c.target).piece = c.target_piece;
    set_.shape(c.target).done = c.target_done;
    set_.shape(c.target).walk_state = c.target_state;
    // chosen_parent holds an index into the region's parent transitions, not a region number, so
    // it is looked up by target; -1 means none is chosen.
    set_.shape(c.walked).chosen_parent = c.chosen ? ParentTransitionTo(c.walked, set_.shapes, c.target) : -1;
    WalkFlags flags;
    flags.emitting = c.emitting;
    CNonStockParentChecker check(c.walked, set_, flags);
    EXPECT_EQ(check.check(To(c.target, c.transition_state)), c.expected) << c.what;
    // Each case leaves its marks on the regions, so the set is cleared and built anew, with region
    // numbers starting at 0 again.
    TearDown();
    SetUp();
  }
}

// Being chosen lets a done child through, unless the walked region is a stock ring and the
// emitting or child flag is up. A child not to be cut still passes while region 4 below it can be
// cut.
TEST_F(ShapeCheckers, Child) {
  struct Case {
    const char* what;
    int32_t walked, target;
    bool target_done, chosen, walked_stock, emitting, child_flag, not_to_be_cut, below_not_to_be_cut;
    bool expected;
  };
  const Case cases[] = {
      {"a child not yet done", 1, 3, false, false, false, false, false, false, false, true},
      {"a child already done", 1, 3, true, false, false, false, false, false, false, false},
      {"the chosen child, even done", 1, 3, true, true, false, false, false, false, false, true},
      {"the chosen child of a stock ring while emitting", 1, 3, false, true, true, true, false, false, false, false},
      {"the chosen child of a stock ring, child used", 1, 3, false, true, true, false, true, false, false, false},
      {"a child not to be cut that leads to a cuttable one", 1, 3, false, false, false, false, false, true, false,
       true},
      {"a child not to be cut with nothing cuttable below", 1, 3, false, false, false, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    set_.shape(c.target).done = c.target_done;
    set_.shape(c.walked).chosen_child = c.chosen ? ChildTransitionTo(c.walked, set_.shapes, c.target) : -1;
    if (c.walked_stock) {
      set_.shape(c.walked).wall_class = 1;
      set_.shape(c.walked).marked_fraction = 0.95;
    }
    if (c.not_to_be_cut) MarkNotToBeCut(c.target);
    if (c.below_not_to_be_cut) MarkNotToBeCut(4);
    WalkFlags flags;
    flags.emitting = c.emitting;
    flags.child = c.child_flag;
    CChildChecker check(c.walked, set_, flags);
    EXPECT_EQ(check.check(To(c.target)), c.expected) << c.what;
    TearDown();
    SetUp();
  }
}

// The unchosen, undone stock parent passes with all three flags up, so none of them blocks it.
// Once it is chosen, done matters while emitting; when not emitting, even a done parent passes if
// the child was used.
TEST_F(ShapeCheckers, StockParent) {
  struct Case {
    const char* what;
    int32_t target;
    bool chosen, target_done, emitting, parent_flag, child_flag;
    bool expected;
  };
  const Case cases[] = {
      {"a parent that is not a stock ring", 1, false, false, false, false, false, false},
      {"a stock parent not chosen, not done", 2, false, false, true, true, true, true},
      {"a stock parent not chosen, done", 2, false, true, false, false, false, false},
      {"chosen, parent taken, emitting", 2, true, false, true, true, false, false},
      {"chosen, parent not taken, emitting, not done", 2, true, false, true, false, false, true},
      {"chosen, parent not taken, emitting, done", 2, true, true, true, false, false, false},
      {"chosen, not emitting, child used", 2, true, true, false, true, true, true},
      {"chosen, not emitting, child not used", 2, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    set_.shape(c.target).done = c.target_done;
    set_.shape(3).chosen_parent = c.chosen ? ParentTransitionTo(3, set_.shapes, c.target) : -1;
    // Filled by position as emitting, parent, child. All three are bools, so a swapped pair would
    // still compile.
    WalkFlags flags{c.emitting, c.parent_flag, c.child_flag};
    CStockParentChecker check(3, set_, flags);
    EXPECT_EQ(check.check(To(c.target)), c.expected) << c.what;
    TearDown();
    SetUp();
  }
}

// The marks add up from step to step, so region 3 must be marked before region 4 to show the
// search going past a blocked child.
TEST_F(ShapeCheckers, ACuttableChildIsLookedForFurtherDown) {
  EXPECT_FALSE(HasCuttableChild(4, set_));  // no children
  EXPECT_TRUE(HasCuttableChild(1, set_));
  MarkNotToBeCut(3);
  EXPECT_TRUE(HasCuttableChild(1, set_));  // through 3 to 4
  MarkNotToBeCut(4);
  EXPECT_FALSE(HasCuttableChild(1, set_));
}

}  // namespace
