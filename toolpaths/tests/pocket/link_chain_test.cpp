// The link chain test: moves in air followed down through their sources to a ring with none.
#include "toolpaths/pocket/link_chain.h"

#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/tests/pocket/feature_makers.h"

namespace {

constexpr int kMaterial = 1, kAir = 2;

// Three nested squares: the boundary (level 0, features 0-3, all in material), its first ring
// (level 1, features 4-7) and its second ring (level 2, features 8-11), each ring's side sourced
// from the side of the ring outside it. Move classes and wall classes are set per case.
class LinkChain : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
    for (int level = 0; level < 3; ++level) {
      AddSquare(level, 10 - level, level == 0 ? -1 : 4 * (level - 1));
      set_.close_level();
    }
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  void AddSquare(double lo, double hi, int32_t source0) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    for (int k = 0; k < 4; ++k) {
      CFeature f = pockettest::LineSegment(c[k], c[(k + 1) % 4]);
      f.u.std_feat.ref.slot = source0 < 0 ? -1 : source0 + k;
      f.set_nibble(1, kMaterial, true);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
  }
  void SetClass(int32_t f, int v) {
    CFeature e;
    set_.path.get(f, e);
    e.set_nibble(1, v, true);
    set_.path.put(f, e);
  }
  void SetSource(int32_t f, int32_t source) {
    CFeature e;
    set_.path.get(f, e);
    e.u.std_feat.ref.slot = source;
    set_.path.put(f, e);
  }

  trPockShapes set_;
};

// Feature 9 of the second ring lies in air over feature 5 of the first ring, which lies in air
// over feature 1 of the boundary (no move in air): the chain holds from 9 over two levels.
TEST_F(LinkChain, MovesInAirDownToARingWithoutAny) {
  SetClass(9, kAir);
  SetClass(5, kAir);
  struct Case {
    const char* what;
    int32_t feature, shape, steps;
    bool strict, holds;
  };
  const Case cases[] = {
      {"boundary without moves in air holds at once", 2, 0, 1, true, true},
      {"a ring without moves in air holds at once", 4, 0, 0, true, true},
      {"two levels of moves in air", 9, 2, 2, true, true},
      {"not strict, the last step lies in a plain-walled ring", 9, 2, 2, false, false},
      {"from the first ring, one level", 5, 1, 1, true, true},
      {"a move in material of a ring with moves in air", 8, 2, 2, true, false},
      {"not strict, in a plain ring, also fails", 8, 2, 2, false, false},
      {"no step asked", 8, 2, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FollowLinkChain(c.feature, c.shape, c.steps, set_, c.strict), c.holds);
  }
}

// Mixed walls pass the chain on (not strict) whatever the move's class while two or more levels
// are left; strict they do not.
TEST_F(LinkChain, MixedWallsPassTheChainOnWhenNotStrict) {
  SetClass(9, kAir);
  set_.shape(2).wall_class = 3;
  EXPECT_TRUE(FollowLinkChain(8, 2, 2, set_, false));  // 8 is in material, followed to 4 (no air)
  EXPECT_FALSE(FollowLinkChain(8, 2, 2, set_, true));
  // With one level left the mixed ring no longer passes it on.
  EXPECT_FALSE(FollowLinkChain(8, 2, 1, set_, false));
}

// On the last step, a move in air of a plain-walled ring fails the loose test; with another wall
// class it is followed.
TEST_F(LinkChain, TheLastStepInAPlainWalledRing) {
  SetClass(5, kAir);
  struct Case {
    int32_t wall_class;
    bool strict, holds;
  };
  const Case cases[] = {{2, false, false}, {2, true, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall_class * 10 + int(c.strict));
    set_.shape(1).wall_class = c.wall_class;
    EXPECT_EQ(FollowLinkChain(5, 1, 1, set_, c.strict), c.holds);
  }
}

// A move in air without a source, or whose source lies outside the path, breaks the chain; so
// does a control code where a move is read.
TEST_F(LinkChain, ABrokenSourceOrAControlCodeEndsTheChain) {
  SetClass(5, kAir);
  SetSource(5, -1);
  EXPECT_FALSE(FollowLinkChain(5, 1, 1, set_, true));
  SetSource(5, 400);
  EXPECT_FALSE(FollowLinkChain(5, 1, 1, set_, true));
  SetSource(5, 1);
  EXPECT_TRUE(FollowLinkChain(5, 1, 1, set_, true));
  CFeature code = pockettest::CodeFeature(CRCOnCT);
  set_.path.put(6, code);
  EXPECT_FALSE(FollowLinkChain(6, 1, 1, set_, true));
}

// The record test: flag clear, threshold above the value, and the chain from its feature.
TEST_F(LinkChain, TheRecordTest) {
  SetClass(5, kAir);
  SetClass(6, kAir);
  SetSource(6, -1);
  struct Case {
    LinkChainRecord record;
    double threshold;
    bool holds;
  };
  const Case cases[] = {
      {{1.0, 5, 0}, 2.0, true},
      {{1.0, 5, 1}, 2.0, false},   // flagged
      {{2.0, 5, 0}, 2.0, false},   // threshold not above the value
      {{1.0, 6, 0}, 2.0, false},   // the chain breaks
  };
  set_.shape(1).wall_class = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.index * 100 + c.record.value * 10 + c.record.flag);
    EXPECT_EQ(LinkChainTest(c.record, c.threshold, 1, 1, set_), c.holds);
  }
}

}  // namespace
