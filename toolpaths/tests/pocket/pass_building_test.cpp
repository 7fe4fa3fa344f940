// A pocket level from its boundary to its passes: the rings of a rectangle with two islands are
// offset, the drivers pick their start regions, and the records' passes cut every ring once, each
// move starting where the one before it ended.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_drivers.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_walk.h"

namespace {

using namespace graphfix;
using namespace OpInfoPocket;

constexpr double kTol = 0.001;
constexpr double kRadius = 1.0;
constexpr double kStep = 1.2;

bool IsLink(const CFeature& f) { return f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4; }

class PassBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_tol_ = xAccuracy;
    xAccuracy = kTol;
    saved_poll_ = gPollAbort;
    gPollAbort = 0;
    saved_ops_ = GetOpServiceHooks();
    OpServiceHooks ops = saved_ops_;
    ops.getMTlRad = [](int32_t) { return kRadius; };
    SetOpServiceHooks(ops);
    SetOpCreationAborted(false);
    SetCurrentProcessSolidFlag(0);
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(kStepOver, kStep);
    info_.set(kOffsetRegions, uint8_t(1));
  }
  void TearDown() override {
    for (trEntryHole& r : passes_) r.path.close();
    passes_.clear();
    set_.clear();
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    SetOpServiceHooks(saved_ops_);
    gPollAbort = saved_poll_;
    xAccuracy = saved_tol_;
    ResetPathTables();
  }
  void Build(const std::vector<std::vector<CFeature>>& loops) {
    ASSERT_TRUE(set_.open_path());
    for (const auto& loop : loops) {
      trShape& s = AppendDefaultRegion(set_.shapes);
      s.first = set_.path.count();
      for (const CFeature& f : loop) set_.path.append(f);
      s.last = set_.path.count() - 1;
    }
    NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
    MarkAllShapesDone(set_.shapes);  // as the boundary regions of a level are handed over: never cut
    std::vector<uint8_t> bits(size_t(set_.count()), 1);
    ASSERT_TRUE(RunOffsetLevels(set_, kRadius, 0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
    ASSERT_GE(set_.levels.size(), 3u);
  }
  trPockShapes set_;
  trOpInfo info_;
  trPassList passes_;
  double saved_tol_ = 0;
  int saved_poll_ = 0;
  OpServiceHooks saved_ops_;
};

TEST_F(PassBuilding, ARectangleWithTwoIslandsIsCutRingByRingEachOnce) {
  Build({Rect(0, 0, 30, 20, true), {Circle({8, 10, 0}, 3, 0)}, {Circle({21, 9, 0}, 2, 0)}});
  // Every start search finds its first candidate: the chain test of the offset level loop.
  PocketLinkSeams::Get().followLinkChain = [](int32_t, int32_t, int32_t, trPockShapes&, bool) { return true; };

  double rings = 0;
  int32_t ring_count = 0;
  for (size_t level = 1; level < set_.levels.size(); ++level)
    for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i) {
      if (!set_.valid_shape(i) || !set_.shape(i).has_features()) continue;
      ++ring_count;
      CFeature f;
      for (int32_t k = set_.shape(i).first; k <= set_.shape(i).last; ++k)
        if (set_.path.get(k, f)) rings += f.length();
    }
  ASSERT_GT(ring_count, 3);

  BuildAdvancedLevelPasses(set_, 0, kRadius, 0, info_, passes_, 1);
  ASSERT_FALSE(passes_.empty());

  double cut = 0;
  for (size_t n = 0; n < passes_.size(); ++n) {
    SCOPED_TRACE(n);
    trEntryHole& r = passes_[n];
    EXPECT_EQ(r.index, int32_t(n));
    bool have = false;
    TPt3d last;
    CFeature f;
    for (int32_t i = 0; i < r.path.count(); ++i) {
      if (!r.path.get(i, f) || (f.type != kFeatLine && f.type != kFeatCircle && f.type != kFeatRapid)) continue;
      if (have) {
        EXPECT_NEAR(f.start().x, last.x, kTol) << "feature " << i;
        EXPECT_NEAR(f.start().y, last.y, kTol) << "feature " << i;
      }
      have = true;
      last = f.end();
      if (!IsLink(f)) cut += f.length();
      // Every move, links included, keeps the tool inside the boundary and off the islands.
      for (int k = 0; k <= 16; ++k) {
        const TPt3d q = f.point_at(k / 16.0);
        EXPECT_GE(q.x, kRadius - kTol);
        EXPECT_LE(q.x, 30 - kRadius + kTol);
        EXPECT_GE(q.y, kRadius - kTol);
        EXPECT_LE(q.y, 20 - kRadius + kTol);
        EXPECT_GE(std::hypot(q.x - 8, q.y - 10), 3 + kRadius - kTol) << "feature " << i;
        EXPECT_GE(std::hypot(q.x - 21, q.y - 9), 2 + kRadius - kTol) << "feature " << i;
      }
    }
    // The record's region holds what its passes cut.
    ASSERT_NE(r.regions[0], nullptr);
    EXPECT_GT(r.regions[0]->shape_count(), 0);
  }
  EXPECT_NEAR(cut, rings, 1e-6);
  for (size_t level = 1; level < set_.levels.size(); ++level)
    for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i)
      if (set_.valid_shape(i) && set_.shape(i).has_features()) EXPECT_TRUE(set_.shape(i).done) << "ring " << i;
}

}  // namespace
