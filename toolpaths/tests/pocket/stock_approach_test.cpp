// Passes turned round to start from the stock side: a pass that ends in a stock region is cut
// backwards from a line off that region's offset ring, its retract block rebuilt as one link; a
// pass that ends elsewhere stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using pockettest::CodeFeature;
using pockettest::MoveFeature;

CFeature Move(int32_t type, TPt3d a, TPt3d b) { return MoveFeature(type, a, b); }
CFeature Code(int32_t code) { return CodeFeature(code); }

class StockApproach : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    saved_ = GetRetractSettings();
    SetClearanceZ(5);
    SetRetractHeights(1, 0);
    ASSERT_TRUE(set_.open_path());
    // Level 0: the part wall (cut with Trim); level 1: a ring on the stock (material only).
    Square(-2, 14);
    Square(0, 12);
    set_.levels = {{0, 0}, {1, 1}};
    AddTransitionPair(set_.shapes, 0, 1);
    for (int32_t r = 0; r < 2; ++r) set_.shape(r).origins = {0};
    set_.shape(0).nesting_parity = 0;
    set_.shape(0).region_method = 1;
    set_.shape(1).wall_class = 1;
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    set_.clear();
    env_.reset();
    ResetPathTables();
  }
  void Square(double lo, double hi) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    for (int k = 0; k < 4; ++k) set_.path.append(Move(kFeatLine, c[k], c[(k + 1) % 4]));
    s.last = set_.path.count() - 1;
  }
  // A pass from (2, 2) over a retract block to an end at `end`.
  static trEntryHole Pass(const TPt3d& end) {
    trEntryHole r;
    r.group = 0;
    r.region = 1;
    r.start = {2, 2, 0};
    EXPECT_TRUE(r.path.open(2, -1));
    r.path.append(Code(StartEntryMark));
    r.path.append(Code(EndEntryMark));
    r.path.append(Move(kFeatLine, {2, 2, 0}, {4, 2, 0}));
    r.path.append(Code(RetractStartCT));
    r.path.append(Move(kFeatRapid, {4, 2, 0}, {4, 2, 9}));
    r.path.append(Move(kFeatRapid, {4, 2, 9}, {4, 4, 9}));
    r.path.append(Move(kFeatLine, {4, 4, 9}, {4, 4, 0}));
    r.path.append(Code(RetractEndCT));
    r.path.append(Move(kFeatLine, {4, 4, 0}, end));
    return r;
  }
  static std::vector<CFeature> Moves(CPath& p) {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f) && IsPathMotionType(f.type)) out.push_back(f);
    return out;
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  RetractSettings saved_;
  trPockShapes set_;
};

TEST_F(StockApproach, APassEndingOffTheStockStaysAsItWas) {
  trPassList list;
  list.push_back(Pass({20, 20, 0}));  // outside the stock ring
  const int32_t count = list[0].path.count();
  ReverseStockApproachPasses(set_, set_.shapes, set_.path, 0, list, 0, 1, trOpInfo{}, 0);
  EXPECT_EQ(list[0].path.count(), count);
  EXPECT_EQ(list[0].region, 1);
  EXPECT_DOUBLE_EQ(list[0].start.x, 2);
}

// The pass ends at (6, 6) on the stock: it now comes in from the stock ring's offset, runs back
// to (4, 4), takes one new retract link over to (4, 2) and ends at the old start.
TEST_F(StockApproach, APassEndingOnTheStockIsCutBackwards) {
  trPassList list;
  list.push_back(Pass({6, 6, 0}));
  ReverseStockApproachPasses(set_, set_.shapes, set_.path, 0, list, 0, 1, trOpInfo{}, 0);
  const std::vector<CFeature> moves = Moves(list[0].path);
  ASSERT_GE(moves.size(), 4u);
  EXPECT_EQ(int32_t(moves[0].type), int32_t(kFeatLine));
  EXPECT_NEAR(moves[0].end().x, 6, 1e-9);  // the approach ends where the pass ended
  EXPECT_NEAR(moves[0].end().y, 6, 1e-9);
  EXPECT_NEAR(moves[1].end().x, 4, 1e-9);  // the last cut, reversed
  EXPECT_NEAR(moves[1].end().y, 4, 1e-9);
  EXPECT_NEAR(moves.back().start().x, 4, 1e-9);  // the first cut, reversed, ends at the old start
  EXPECT_NEAR(moves.back().end().x, 2, 1e-9);
  for (const CFeature& f : moves) EXPECT_NE(f.end().z, 9) << "an old retract move is left";
  CFeature f;
  int starts = 0, marks = 0;
  for (int32_t i = 0; i < list[0].path.count(); ++i) {
    list[0].path.get(i, f);
    if (f.type != kFeatCTool) continue;
    starts += f.u.ctool.code == RetractStartCT ? 1 : 0;
    marks += f.u.ctool.code == StartEntryMark ? 1 : 0;
  }
  EXPECT_EQ(starts, 1);  // one new retract link
  EXPECT_EQ(marks, 0);   // the old entry marks are dropped
  EXPECT_DOUBLE_EQ(list[0].start.x, 2);
  EXPECT_DOUBLE_EQ(list[0].start.y, 2);
  EXPECT_EQ(list[0].region, 0);  // the group key
}

}  // namespace
