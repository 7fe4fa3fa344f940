// The region loop walk on small region sets: a ring with the ring inside it, the repeat guard
// and a region that must not be started.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/tests/pocket/square_regions.h"

namespace {

// Region 0: the boundary 0..12 (features 0-3). Region 1: its ring 1..11 (4-7). Region 2: the inner
// ring 3..9 (8-11). Each side comes from the side of the region outside it.
class RegionWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    ASSERT_TRUE(set_.open_path());
    Square(0, 12, -1);
    Square(1, 11, 0);
    Square(3, 9, 4);
    set_.levels = {{0, 0}, {1, 1}, {2, 2}};
    set_.shape(0).nesting_parity = 0;
    for (int32_t r = 0; r < 3; ++r) set_.shape(r).origins = {0};
    AddTransitionPair(set_.shapes, 0, 1);
    AddTransitionPair(set_.shapes, 1, 2);
    ASSERT_TRUE(out_.open(2, -1));
    info_.setMachineType(0);
    info_.setKind(2);
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    out_.close();
    set_.clear();
    ResetPathTables();
  }
  void Square(double lo, double hi, int32_t source) {
    pockettest::AppendSquareRegion(set_, lo, hi, source);
  }
  void Walk(int32_t r) {
    CPocketBuffer b(&out_);
    WalkFrameStack frames;
    WalkRegionLoop(r, set_, info_, nullptr, nullptr, b, pending_, visited_, 7, 1, false, frames);
    EXPECT_EQ(frames.count, 0);
  }
  trPockShapes set_;
  CPath out_;
  trOpInfo info_{};
  uint8_t pending_ = 0;
  std::set<int32_t> visited_;
};

TEST_F(RegionWalk, ARingAndItsInnerRingBecomeOneJoinedCut) {
  for (int32_t wall_class : {2, 1}) {
    TearDown();
    SetUp();
    set_.shape(1).wall_class = wall_class;
    set_.shape(0).done = 1;  // the chain's anchor: the boundary is never cut
    Walk(1);
    EXPECT_EQ(visited_, (std::set<int32_t>{1, 2})) << wall_class;
    for (int32_t r : {1, 2}) {
      EXPECT_TRUE(set_.shape(r).done) << wall_class;
      EXPECT_EQ(set_.shape(r).pass_record, 7) << wall_class;
    }
    EXPECT_EQ(set_.shape(0).walk_state, 0) << wall_class;
    // The motion features follow each other; the cuts cover both rings once.
    double cut = 0, link = 0;
    bool have_last = false;
    TPt3d last;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      const int32_t type = f.type;
      if (type != kFeatLine && type != kFeatRapid) continue;
      if (have_last) {
        EXPECT_NEAR(f.start().x, last.x, xAccuracy) << wall_class << " at " << i;
        EXPECT_NEAR(f.start().y, last.y, xAccuracy) << wall_class << " at " << i;
      }
      last = f.end();
      have_last = true;
      const bool is_link = f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4;
      (is_link ? link : cut) += f.length();
    }
    EXPECT_NEAR(cut, 40 + 24, 1e-9) << wall_class;
    EXPECT_NEAR(link, 4, 1e-9) << wall_class;  // 2 in, 2 back out
    EXPECT_EQ(pending_, 0) << wall_class;
  }
}

TEST_F(RegionWalk, ARegionThatMustNotBeStartedRaisesThePendingFlag) {
  CFeature f;
  set_.path.get(4, f);
  f.set_nibble(1, 3, true);
  set_.path.put(4, f);
  Walk(1);
  EXPECT_EQ(pending_, 1);
  EXPECT_FALSE(set_.shape(1).done);
  EXPECT_EQ(out_.count(), 0);
  EXPECT_EQ(visited_, (std::set<int32_t>{1}));
}

TEST_F(RegionWalk, TheRepeatGuardHoldsTheLastPairUntilALevelResetsIt) {
  // The last walk was the inner ring's, which found no open child.
  set_.shape(0).done = 1;
  Walk(1);
  int32_t region = -2, child = -2;
  WalkRepeatGuard(region, child);
  EXPECT_EQ(region, 2);
  EXPECT_EQ(child, -1);
  ResetWalkRepeatGuard();
  WalkRepeatGuard(region, child);
  EXPECT_EQ(region, -1);
  EXPECT_EQ(child, -1);
}

}  // namespace

namespace {

// Two open pieces under the ring: A leads to B as its child, and B, through the ring it was taken
// from, finds A again. B's walk gives the shared ring to A's side instead of walking A.
TEST_F(RegionWalk, TwoPiecesThatWouldHandOverForeverStopAfterOneRound) {
  set_.shape(0).done = 1;
  // Regions 3 (A) and 4 (B): the bottom and top halves of the inner ring, as pieces.
  trShape& a = AppendDefaultRegion(set_.shapes);
  a.first = 8;
  a.last = 9;
  a.piece = 1;
  trShape& b = AppendDefaultRegion(set_.shapes);
  b.first = 10;
  b.last = 11;
  b.piece = 1;
  set_.shape(2).done = 1;
  set_.levels = {{0, 0}, {1, 1}, {2, 4}};
  AddTransitionPair(set_.shapes, 1, 3);
  AddTransitionPair(set_.shapes, 1, 4);
  AddTransitionPair(set_.shapes, 3, 4);
  set_.shape(4).parents[0].state = 1;  // B was taken from the ring
  set_.shape(1).done = 1;
  Walk(3);
  EXPECT_EQ(set_.shape(4).parents[0].state, -1);  // handed over
  EXPECT_EQ(set_.shape(3).parents[0].state, 1);   // to A, at its last feature from the ring
  EXPECT_EQ(set_.shape(3).parents[0].feature, 9);
  EXPECT_TRUE(set_.shape(3).done);
  EXPECT_TRUE(set_.shape(4).done);
}

}  // namespace
