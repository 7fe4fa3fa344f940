// A chain of rings: the innermost ring walked first, then its parents climbed and walked, all into
// one path that follows on without gaps.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/visit_order.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/square_regions.h"

namespace {

// Region 0: the boundary 0..12; regions 1 to 3: rings 1..11, 2..10 and 3..9, each side coming from
// the side outside it.
class RegionChains : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < 4; ++k) Square(k, 12 - k, k == 0 ? -1 : 4 * (k - 1));
    set_.levels = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    set_.shape(0).nesting_parity = 0;
    for (int32_t r = 0; r < 4; ++r) set_.shape(r).origins = {0};
    for (int32_t r = 1; r < 4; ++r) AddTransitionPair(set_.shapes, r - 1, r);
    set_.shape(0).done = 1;  // the boundary is never cut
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
  trPockShapes set_;
  CPath out_;
  trOpInfo info_{};
};

TEST_F(RegionChains, TheInnermostRingClimbsToTheFirstRing) {
  struct Case {
    const char* what;
    int32_t start;
    double cut;  // the ring perimeters walked
    std::set<int32_t> visited;
  };
  const Case cases[] = {
      {"from the innermost ring", 3, 24 + 32 + 40, {1, 2, 3}},
      {"from the first ring: the rings below it come with it", 1, 24 + 32 + 40, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // The level's transition choice has given the start region its start.
    CFeature first;
    set_.path.get(set_.shape(c.start).first, first);
    ChooseTransition(c.start, set_, set_.shape(c.start).first, first.start(), c.start);
    uint8_t pending = 0;
    std::set<int32_t> visited;
    BuildRegionChain(c.start, int32_t(c.start), set_, info_, 0, nullptr, nullptr, out_, pending, visited, 1, false, 0);
    EXPECT_EQ(visited, c.visited) << c.what;
    EXPECT_EQ(pending, 0) << c.what;
    double cut = 0;
    bool have = false;
    TPt3d last;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      const int32_t type = f.type;
      if (type != kFeatLine && type != kFeatRapid) continue;
      if (have) {
        EXPECT_NEAR(f.start().x, last.x, xAccuracy) << c.what << " at " << i;
        EXPECT_NEAR(f.start().y, last.y, xAccuracy) << c.what << " at " << i;
      }
      have = true;
      last = f.end();
      if (!(f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4)) cut += f.length();
    }
    EXPECT_NEAR(cut, c.cut, 1e-9) << c.what;
    for (int32_t r = 1; r < 4; ++r) EXPECT_TRUE(set_.shape(r).done) << c.what << " " << r;
  }
}

// A first-level region whose start asks for a late entry: the entry is built after the walk, to
// the point where the walk begins, and goes in front of it; the walk itself is as without entry.
TEST_F(RegionChains, ALateEntryGoesInFrontOfTheWalk) {
  pockettest::PocketEngineEnv env;  // the entry settings are read through the engine hooks
  info_.set(OpInfoPocket::kEntryMode, int32_t(1));  // from a fixed point
  info_.set(OpInfoField<double>{3708}, 6.0);
  info_.set(OpInfoField<double>{3716}, 5.0);
  CFeature first;
  set_.path.get(set_.shape(1).first + 1, first);
  ChooseTransition(1, set_, set_.shape(1).first + 1, first.start(), 1);
  uint8_t pending = 0;
  std::set<int32_t> visited;
  BuildRegionChain(1, 1, set_, info_, 0, nullptr, nullptr, out_, pending, visited, 1, true, 0);
  std::vector<CFeature> moves;
  for (int32_t i = 0; i < out_.count(); ++i) {
    CFeature f;
    out_.get(i, f);
    const int32_t type = f.type;
    if (type == kFeatLine || type == kFeatRapid) moves.push_back(f);
  }
  ASSERT_GE(moves.size(), 2u);
  // The entry from the fixed point to where the walk of ring 1 begins.
  EXPECT_NEAR(moves[0].start().x, 6, 1e-9);
  EXPECT_NEAR(moves[0].start().y, 5, 1e-9);
  EXPECT_NEAR(moves[0].end().x, first.start().x, 1e-9);
  EXPECT_NEAR(moves[0].end().y, first.start().y, 1e-9);
  double cut = 0;
  for (size_t i = 1; i < moves.size(); ++i) {
    EXPECT_NEAR(moves[i].start().x, moves[i - 1].end().x, xAccuracy) << i;
    EXPECT_NEAR(moves[i].start().y, moves[i - 1].end().y, xAccuracy) << i;
    if (!(moves[i].u.std_feat.ref.slot == 4 && moves[i].u.std_feat.ref.type == 4)) cut += moves[i].length();
  }
  EXPECT_NEAR(cut, 24 + 32 + 40, 1e-9);  // every ring once, as without an entry
}

}  // namespace
