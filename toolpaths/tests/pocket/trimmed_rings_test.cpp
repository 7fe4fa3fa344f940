// The ring series of an advanced pocket trimmed to the material ("Offset From Part, Trim to
// Material"): the stock outline (0,0)-(20,10) and a boss (6,1.5)-(14,8.5) whose first ring runs
// out of the material at top and bottom. The boss loop starts half way up its left side; the ring
// must still begin where a run in material begins, with its features in the air marked as such
// and its crossings where the state changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_generation.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/pass_drivers.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

using namespace graphfix;

class TrimmedRings : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    saved_tol_ = xAccuracy;
    xAccuracy = 0.001;
    saved_poll_ = gPollAbort;
    gPollAbort = 0;
    saved_ops_ = GetOpServiceHooks();
    OpServiceHooks ops = saved_ops_;
    ops.getMTlRad = [](int32_t tool) { return tool ? 1.0 : 0.0; };
    SetOpServiceHooks(ops);
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    set_.clear();
    SetOpServiceHooks(saved_ops_);
    gPollAbort = saved_poll_;
    xAccuracy = saved_tol_;
    CreationTest::TearDown();
  }
  void AddLoop(const std::vector<CFeature>& loop, bool material) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    for (CFeature f : loop) {
      if (material) f.set_nibble(0, 1, true);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
  }
  trPockShapes set_;
  OpServiceHooks saved_ops_;
  double saved_tol_ = 0;
  int saved_poll_ = 0;
};

TEST_F(TrimmedRings, FirstRingsStartWhereARunInMaterialBegins) {
  AddLoop(RectLoop(0, 0, 20, 10, true), true);
  AddLoop(Polygon({{6, 5, 0}, {6, 8.5, 0}, {14, 8.5, 0}, {14, 1.5, 0}, {6, 1.5, 0}}), false);
  NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
  set_.shape(0).wall_class = 1;  // the stock outline, cut by Trim
  set_.shape(0).region_method = 1;
  set_.shape(1).wall_class = 2;  // the part's boss

  trOpInfo info;
  std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoPocket::kStepOver, 1.5);
  info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
  info.set(OpInfoPocket::kOffsetTrimMode, int32_t(1));
  std::shared_ptr<CTrimmer> trimmer;
  GenerateWithStockTrimmer2D(set_, 1.0, 0.0, 0.0, 0, info, trimmer, 3, 0, 0, false, false);
  ASSERT_NE(dynamic_cast<G2StockTrimmer*>(trimmer.get()), nullptr);
  ASSERT_GE(set_.levels.size(), 2u);

  // The boss's first ring: the offset at the tool radius, trimmed where it leaves the material
  // (the stock less the tool radius: 1 <= y <= 9).
  int32_t ring = -1;
  for (int32_t i = set_.levels[1].first; i <= set_.levels[1].last; ++i)
    if (!set_.shape(i).piece && set_.shape(i).nesting_parity == 1 && set_.shape(i).has_features()) ring = i;
  ASSERT_GE(ring, 0);
  const trShape& r = set_.shape(ring);
  CFeature first, last, f;
  ASSERT_TRUE(set_.path.get(r.first, first));
  ASSERT_TRUE(set_.path.get(r.last, last));
  EXPECT_EQ(first.nibble(1), 1);  // in material...
  EXPECT_EQ(last.nibble(1), 2);   // ...right after a run in the air
  EXPECT_NEAR(first.start().x, 5, 1e-6);
  EXPECT_NEAR(first.start().y, 1, 1e-6);
  // Every feature outside the material is marked in the air, every one inside in material.
  int air = 0;
  for (int32_t i = r.first; i <= r.last; ++i) {
    ASSERT_TRUE(set_.path.get(i, f));
    const double y = 0.5 * (f.start().y + f.end().y);
    const bool inside = y > 1 - 1e-6 && y < 9 + 1e-6;
    EXPECT_EQ(f.nibble(1), inside ? 1 : 2) << i;
    air += inside ? 0 : 1;
  }
  EXPECT_GT(air, 0);
  // The crossings moved with their features: each hit sits where the state changes.
  ASSERT_EQ(r.stock_hits.size() % 2, 0u);
  ASSERT_FALSE(r.stock_hits.empty());
  for (const auto& [k, hit] : r.stock_hits) {
    ASSERT_TRUE(RegionContainsFeature(k, r));
    const int32_t prev = k == r.first ? r.last : k - 1;
    CFeature before;
    ASSERT_TRUE(set_.path.get(k, f));
    ASSERT_TRUE(set_.path.get(prev, before));
    EXPECT_NE(f.nibble(1), before.nibble(1)) << k;
  }
}

// The same pocket made into passes with each traverse option: where a pass leaves the material
// and comes back, the cut is broken and the two runs are joined as the option asks: retract and
// rapid (0), a rapid at the cut's height (1), a feed move (2). Whatever the option, the tool
// moves on from where the previous run ended, and no move (cut, link or entry piece) brings the
// tool nearer the boss than its radius.
TEST_F(TrimmedRings, StockBreaksFollowTheTraverseOption) {
  namespace bg = boost::geometry;
  using Pt = bg::model::d2::point_xy<double>;
  using Segment = bg::model::segment<Pt>;
  using Poly = bg::model::polygon<Pt>;
  Poly boss;
  bg::read_wkt("POLYGON((6 1.5,6 8.5,14 8.5,14 1.5,6 1.5))", boss);
  bg::correct(boss);
  const double radius = 1.0;

  struct Count {
    int rapids = 0, retracts = 0;
  };
  Count counts[3];
  for (const int32_t option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    AddLoop(RectLoop(0, 0, 20, 10, true), true);
    AddLoop(Polygon({{6, 5, 0}, {6, 8.5, 0}, {14, 8.5, 0}, {14, 1.5, 0}, {6, 1.5, 0}}), false);
    NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
    set_.shape(0).wall_class = 1;
    set_.shape(0).region_method = 1;
    set_.shape(1).wall_class = 2;
    trOpInfo info;
    std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
    info.setMachineType(0);
    info.setKind(2);
    info.set(OpInfoPocket::kStepOver, 1.5);
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    info.set(OpInfoPocket::kOffsetTrimMode, int32_t(1));
    info.set(OpInfoPocket::kTraverseOption, option);
    std::shared_ptr<CTrimmer> trimmer;
    GenerateWithStockTrimmer2D(set_, 1.0, 0.0, 0.0, 0, info, trimmer, 3, 0, 0, false, false);
    trPassList passes;
    BuildAdvancedLevelPasses(set_, 0, 1.0, 0.0, info, passes, 0);
    ASSERT_FALSE(passes.empty());
    Count& c = counts[option];
    int in_material = 0;
    for (trEntryHole& r : passes) {
      CFeature f;
      bool any = false;
      TPt3d last{};
      for (int32_t i = 0; i < r.path.count(); ++i) {
        if (!r.path.get(i, f)) continue;
        const int32_t type = f.type;
        if (type == kFeatRapid) ++c.rapids;
        if (type == kFeatCTool && f.u.ctool.code == RetractStartCT) ++c.retracts;
        if (type == kFeatLine && f.nibble(1) == 1) ++in_material;
        if (!IsMoveElemKind(type)) continue;
        // Each move starts where the one before it ended: no piece starts elsewhere.
        if (any) {
          EXPECT_NEAR(f.start().x, last.x, 1e-6) << i;
          EXPECT_NEAR(f.start().y, last.y, 1e-6) << i;
        }
        any = true;
        last = f.end();
        const Segment move{Pt(f.start().x, f.start().y), Pt(f.end().x, f.end().y)};
        EXPECT_GE(bg::distance(move, boss), radius - 1e-6)
            << i << ": (" << f.start().x << ", " << f.start().y << ") -> (" << f.end().x << ", " << f.end().y << ")";
      }
    }
    EXPECT_GT(in_material, 0);
    for (trEntryHole& r : passes) FreeLoopTreeNode(r);
  }
  // Every break retracts with option 0; option 1 crosses the same breaks by rapids alone, and
  // option 2 by feed moves.
  EXPECT_GT(counts[0].retracts, 0);
  EXPECT_EQ(counts[1].retracts, 0);
  EXPECT_EQ(counts[1].rapids, counts[0].retracts);
  EXPECT_EQ(counts[2].retracts, 0);
  EXPECT_EQ(counts[2].rapids, 0);
}

}  // namespace
