// Pocket levels from their boundaries to their passes: the rings are offset, the drivers pick their
// start regions, and the records' passes cut every ring once, each move starting where the one
// before it ended, the tool inside the boundary and off the islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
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
// The radius hook, the offsetting in Build and the pass driver all take this value, and the
// clearance check expects it, so they have to change together.
constexpr double kRadius = 1.0;
constexpr double kStep = 1.2;

// A feature whose source reference has slot and type both 4 is a link between rings. Links are
// left out of the cut length, but are still checked for continuity and clearance.
bool IsLink(const CFeature& f) { return f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4; }

class PassBuilding : public ::testing::Test {
 protected:
  // Process-wide settings are saved before they are changed, so that TearDown can put them back.
  // The test also calls the two itself between pockets.
  void SetUp() override {
    ResetPathTables();
    saved_tol_ = xAccuracy;
    xAccuracy = kTol;
    saved_poll_ = gPollAbort;
    gPollAbort = 0;
    saved_ops_ = GetOpServiceHooks();
    // The radius hook is replaced in a copy of the saved table, which keeps the other services as
    // they were.
    OpServiceHooks ops = saved_ops_;
    ops.getMTlRad = [](int32_t) { return kRadius; };
    SetOpServiceHooks(ops);
    SetOpCreationAborted(false);
    SetCurrentProcessSolidFlag(0);
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    // Zeroing comes before the setters, as it would wipe out what they store; fields not set below
    // read as zero.
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(kStepOver, kStep);
    info_.set(kOffsetRegions, uint8_t(1));
  }
  // The records' paths are closed before their list is cleared, and the path tables are reset
  // last, once set_ has been cleared too.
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
  // Appends the loops as shapes 0, 1 and so on in the order given, then offsets them into rings.
  // The test relies on that order when it reads loop b as shape b.
  void Build(const std::vector<std::vector<CFeature>>& loops) {
    ASSERT_TRUE(set_.open_path());
    for (const auto& loop : loops) {
      trShape& s = AppendDefaultRegion(set_.shapes);
      // Positions in the shared path are inclusive: a loop of four features that follows another
      // of four gets first 4 and last 7.
      s.first = set_.path.count();
      for (const CFeature& f : loop) set_.path.append(f);
      s.last = set_.path.count() - 1;
    }
    NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
    MarkAllShapesDone(set_.shapes);  // as the boundary regions of a level are handed over: never cut
    std::vector<uint8_t> bits(size_t(set_.count()), 1);
    ASSERT_TRUE(RunOffsetLevels(set_, kRadius, 0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
    // Level 0 is the boundary, so three levels mean at least two levels of rings for the passes to
    // connect.
    ASSERT_GE(set_.levels.size(), 3u);
  }
  trPockShapes set_;
  trOpInfo info_;
  trPassList passes_;
  double saved_tol_ = 0;
  int saved_poll_ = 0;
  OpServiceHooks saved_ops_;
};

// Distance in XY from q to the segment a-b. The projection is clamped to the ends: for q (5, 3)
// and a segment from (0, 0) to (4, 0), t is 20/16, clamped to 1, and the distance is hypot(1, 3).
// A segment without length counts as the point a.
double SegmentDistance(const TPt3d& q, const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

struct Pocket {
  const char* name;
  std::vector<std::vector<CFeature>> loops;  // the outer boundary first, then the islands
};

TEST_F(PassBuilding, EveryRingIsCutOnceInsideTheBoundaryAndOffTheIslands) {
  const std::vector<TPt3d> ell = {{0, 0, 0}, {20, 0, 0}, {20, 6, 0}, {7, 6, 0}, {7, 16, 0}, {0, 16, 0}};
  // In the last pocket the islands' centres are 7.5 apart and their radii add up to 6. The gap of
  // 1.5 is narrower than the tool's 2, so no ring fits between them.
  const Pocket pockets[] = {
      {"a rectangle with two islands", {RectLoop(0, 0, 30, 20, true), {Circle({8, 10, 0}, 3, 0)}, {Circle({21, 9, 0}, 2, 0)}}},
      {"an L", {Polygon(ell)}},
      {"two islands the rings close round together",
       {RectLoop(0, 0, 30, 20, true), {Circle({10, 10, 0}, 3, 0)}, {Circle({17.5, 10, 0}, 3, 0)}}},
  };
  for (const Pocket& p : pockets) {
    SCOPED_TRACE(p.name);
    // The fixture is set up once per test, so each pocket gets fresh tables, settings and records
    // here.
    TearDown();
    SetUp();
    Build(p.loops);

    // The ring length is summed before the drivers run, so it does not depend on what they do to
    // the set.
    double rings = 0;
    for (size_t level = 1; level < set_.levels.size(); ++level)
      for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i) {
        if (!set_.valid_shape(i) || !set_.shape(i).has_features()) continue;
        CFeature f;
        for (int32_t k = set_.shape(i).first; k <= set_.shape(i).last; ++k)
          if (set_.path.get(k, f)) rings += f.length();
      }
    // The boundary as fine segments, for the clearance of every move.
    std::vector<std::pair<TPt3d, TPt3d>> walls;
    // A chord sags from its arc: for a full circle of radius 3 in 256 pieces by about 0.00023,
    // which stays within the kTol allowed below.
    for (const auto& loop : p.loops)
      for (const CFeature& f : loop)
        for (int k = 0; k < 256; ++k) walls.push_back({f.point_at(k / 256.0), f.point_at((k + 1) / 256.0)});

    BuildAdvancedLevelPasses(set_, 0, kRadius, 0, info_, passes_, 1);
    ASSERT_FALSE(passes_.empty());
    double cut = 0;
    for (size_t n = 0; n < passes_.size(); ++n) {
      SCOPED_TRACE(n);
      trEntryHole& r = passes_[n];
      EXPECT_EQ(r.index, int32_t(n));
      // Reset for each record: moves must join up within a record, not from one record to the
      // next.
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
        // A rapid that is not a link counts as cutting length too.
        if (!IsLink(f)) cut += f.length();
        // Every move, links included, keeps the tool inside the boundary and off the islands.
        for (int k = 0; k <= 16; ++k) {
          // Seventeen samples, with both ends included.
          const TPt3d q = f.point_at(k / 16.0);
          for (int32_t b = 0; b < int32_t(p.loops.size()); ++b) {
            CPockShapeReader loop(set_, b);
            bool on = false;
            const bool outside = PointOutsideLoop(q, loop, on);
            // Loop 0 is the boundary and must hold the point; the other loops are islands and must
            // not.
            EXPECT_EQ(outside, b != 0) << "feature " << i << " loop " << b;
          }
          double clearance = 1e9;
          for (const auto& w : walls) clearance = std::min(clearance, SegmentDistance(q, w.first, w.second));
          EXPECT_GE(clearance, kRadius - kTol) << "feature " << i;
        }
      }
      // The record's region holds what its passes cut.
      ASSERT_NE(r.regions[0], nullptr);
      EXPECT_GT(r.regions[0]->shape_count(), 0);
    }
    // A ring left out or cut twice shifts this sum. Two such errors of equal length could cancel
    // out, which is why the done marks are checked as well.
    EXPECT_NEAR(cut, rings, 1e-6);
    for (size_t level = 1; level < set_.levels.size(); ++level)
      for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i)
        if (set_.valid_shape(i) && set_.shape(i).has_features()) EXPECT_TRUE(set_.shape(i).done) << "ring " << i;
  }
}

}  // namespace
