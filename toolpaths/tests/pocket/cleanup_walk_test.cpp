// Offset pockets "With Cleanup" walked end to end: the rings of a rectangle at a wide stepover,
// their leftover loops, and the walk's corner detours and excursions, measured with Boost.Geometry
// against what a tool of the radius can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/visit_order.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using namespace pockettest;
using pockettest::Line;  // not the fixtures' element maker
using namespace graphfix;
using namespace OpInfoPocket;

constexpr double kRadius = PocketEngineEnv::kToolRadius;

// The cutting moves of the path as polylines (arcs flattened), broken at rapid moves.
std::vector<Line> CutRuns(CPath& path) {
  std::vector<Line> runs(1);
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (f.type != kFeatLine && f.type != kFeatCircle) {
      if (f.type == kFeatRapid && !runs.back().empty()) runs.emplace_back();
      continue;
    }
    Line& l = runs.back();
    const int steps = f.type == kFeatCircle ? 64 : 1;
    if (l.empty()) l.push_back(Pt(f.start().x, f.start().y));
    for (int k = 1; k <= steps; ++k) {
      const TPt3d q = steps == 1 ? f.end() : f.point_at(double(k) / steps);
      l.push_back(Pt(q.x, q.y));
    }
  }
  std::vector<Line> out;
  for (Line& l : runs)
    if (l.size() >= 2) out.push_back(l);
    else if (l.size() == 1) out.push_back(Line{l[0], l[0]});
  return out;
}

class CleanupWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<PocketEngineEnv>();
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(kOffsetRegions, uint8_t(1));
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    ResetPathTables();
    env_.reset();
  }

  // The rings of a w x h rectangle, every ring walked from its first feature (outermost first)
  // into out; the leftover set is built when the record asks for cleanup. Answers the set.
  std::unique_ptr<CleanupRegionSet> WalkRectangle(double w, double h, CPath& out, CPathRgn* cleared = nullptr) {
    trPockShapes set;
    EXPECT_TRUE(set.open_path());
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : RectLoop(0, 0, w, h, true)) set.path.append(f);
    s.last = set.path.count() - 1;
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
    std::vector<uint8_t> bits(size_t(set.count()), 1);
    EXPECT_TRUE(RunOffsetLevels(set, kRadius, 0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
    std::unique_ptr<CleanupRegionSet> cleanup;
    CleanupRegionSet::Create(cleanup, set, 1, info_, 0);
    // The level's link routing: the boundary at the entry clearance beyond the tool's radius.
    BuildEntryShapes(info_, set.levels[0].last + 1, set.shapes, set.path, kRadius, 0, 0);
    for (int32_t i = 0; i < set.count(); ++i) set.shape(i).done = LevelOfShape(i, set.levels) == 0;
    for (size_t L = 1; L < set.levels.size(); ++L) {
      for (int32_t r = set.levels[L].first; r <= set.levels[L].last; ++r) {
        if (!set.valid_shape(r) || set.shape(r).done || !set.shape(r).has_features()) continue;
        CFeature first;
        set.path.get(set.shape(r).first, first);
        ChooseTransition(r, set, set.shape(r).first, start_mid_ ? first.point_at(0.5) : first.start(), int32_t(L));
        uint8_t pending = 0;
        std::set<int32_t> visited;
        BuildRegionChain(r, int32_t(L), set, info_, 1, cleanup.get(), cleared, out, pending, visited, 0, false, 0);
      }
    }
    ClearEntryShapes();
    set.clear();
    return cleanup;
  }

  // The area a tool of the radius could reach in the rectangle but the path's cuts miss, shrunk
  // by a twentieth of the stepover.
  static double Missed(double w, double h, double step, CPath& path) {
    Poly rect;
    bg::read_wkt("POLYGON((0 0,0 " + std::to_string(h) + "," + std::to_string(w) + " " + std::to_string(h) + "," +
                     std::to_string(w) + " 0,0 0))",
                 rect);
    bg::correct(rect);
    const Area reach = Buffer(Buffer(rect, -kRadius), kRadius);
    Area swept;
    for (const Line& l : CutRuns(path)) {
      Area run = Buffer(l, kRadius), merged;
      Union(swept, run, merged);
      swept = merged;
    }
    Area left;
    Difference(reach, swept, left);
    return bg::area(Buffer(left, -0.05 * step));
  }

  // Every cutting move keeps the tool's centre its radius from the walls of the w x h rectangle.
  static void ExpectCentreInside(CPath& out, double w, double h) {
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i) {
      if (!out.get(i, f) || (f.type != kFeatLine && f.type != kFeatCircle)) continue;
      // A line lies in the rectangle when its ends do; an arc is walked at steps no longer than
      // the tolerance.
      const int n = f.type == kFeatLine ? 16 : std::max(16, int(std::ceil(f.length() / 2e-3)));
      for (int k = 0; k <= n; ++k) {
        const TPt3d q = f.type == kFeatLine ? (k == 0 ? f.start() : f.end()) : f.point_at(double(k) / n);
        ASSERT_GE(q.x, kRadius - 2e-3) << i;
        ASSERT_LE(q.x, w - kRadius + 2e-3) << i;
        ASSERT_GE(q.y, kRadius - 2e-3) << i;
        ASSERT_LE(q.y, h - kRadius + 2e-3) << i;
        if (f.type == kFeatLine && k == 1) break;
      }
    }
  }

  trOpInfo info_{};
  std::unique_ptr<PocketEngineEnv> env_;
  bool start_mid_ = false;  // each ring starts half way along its first side, not at its corner
};

}  // namespace

TEST_F(CleanupWalk, WithCleanupTheWalkLeavesNothingTheToolCouldReach) {
  struct Case {
    double w, h, step;
    bool plain_misses;  // the rings alone leave corner material
  };
  const Case cases[] = {
      {20, 12, 1.6, false},   // 0.8 of the diameter: the sharp ring corners still reach it
      {15, 9.5, 1.6, false},
      {20, 12, 1.9, true},    // wider than R (1 + 1/sqrt 2): material left at the corners
      {17, 11.3, 1.9, true},
  };
  for (const Case& c : cases) {
    for (const bool mid : {false, true}) {
      start_mid_ = mid;
      SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.step << (mid ? ", from mid-sides" : ""));
      info_.set(kStepOver, c.step);
      CPath plain, cleaned;
      ASSERT_TRUE(plain.open(2, -1));
      ASSERT_TRUE(cleaned.open(2, -1));
      info_.set(kWithCleanup, 0);
      CPathRgn cleared_plain(1, 0.0), cleared(1, 0.0);
      std::unique_ptr<CleanupRegionSet> none = WalkRectangle(c.w, c.h, plain, &cleared_plain);
      ASSERT_TRUE(none);
      EXPECT_TRUE(none->refs.empty());
      EXPECT_EQ(cleared_plain.shape_count(), 0);
      info_.set(kWithCleanup, 1);
      std::unique_ptr<CleanupRegionSet> set = WalkRectangle(c.w, c.h, cleaned, &cleared);
      // The cleanup moves' areas were collected, inside the rectangle.
      ASSERT_GT(cleared.shape_count(), 0);
      const CBox3d box = cleared.bbox();
      EXPECT_GE(box.min.x, -1e-6);
      EXPECT_GE(box.min.y, -1e-6);
      EXPECT_LE(box.max.x, c.w + 1e-6);
      EXPECT_LE(box.max.y, c.h + 1e-6);
      ASSERT_TRUE(set);
      ASSERT_GT(set->region.shape_count(), 0);
      // Every leftover loop was entered once.
      for (const CPathShape& s : set->region.shapes()) EXPECT_EQ(s.tag, 1);
      const double missed_plain = Missed(c.w, c.h, c.step, plain), missed = Missed(c.w, c.h, c.step, cleaned);
      if (c.plain_misses)
        EXPECT_GT(missed_plain, 1e-4);
      else
        EXPECT_NEAR(missed_plain, 0.0, 1e-9);
      EXPECT_NEAR(missed, 0.0, 1e-9);
      // The excursions add cutting moves.
      EXPECT_GT(cleaned.count(), plain.count());
      plain.close();
      cleaned.close();
    }
  }
}

TEST_F(CleanupWalk, EveryEntryKindKeepsTheToolInsideAndTheCutComplete) {
  // Entry fields of the record: kind, style (or the fixed point's x), height, fixed y, slope,
  // pitch factor, clearance, ramp angle or helix diameter, helix start angle or centre x, centre y.
  struct Case {
    const char* what;
    int32_t kind, style;
    double fixed_x, fixed_y, angle_or_diameter, start_or_x, centre_y;
  };
  const Case cases[] = {
      {"none", 0, 0, 0, 0, 0, 0, 0},
      {"from a point inside", 1, 0, 10, 6, 0, 0, 0},
      {"automatic ramp", 2, 0, 0, 0, 0, 0, 0},
      {"ramp along x", 2, 1, 0, 0, 0, 0, 0},
      {"ramp along y", 2, 2, 0, 0, 0, 0, 0},
      {"ramp at an angle", 2, 3, 0, 0, 30, 0, 0},
      {"automatic helix", 3, 0, 0, 0, 0, 0, 0},
      {"centred helix", 3, 1, 0, 0, 0, 0, 0},
      {"helix of a diameter that fits", 3, 2, 0, 0, 3.0, 45, 0},
      {"helix about a point inside", 3, 4, 0, 0, 3.0, 10, 6},
  };
  constexpr double w = 20, h = 12, step = 1.6;
  // Entries start where the level's start choice would put them: along a side, clear of corners.
  start_mid_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info_.set(kStepOver, step);
    info_.set(kWithCleanup, 1);
    info_.set(OpInfoField<int32_t>{3346}, c.kind);
    info_.set(OpInfoField<int32_t>{3708}, c.style);
    info_.set(OpInfoField<double>{3712}, 1.0);   // entry height
    info_.set(OpInfoField<double>{3720}, 0.2);   // slope
    info_.set(OpInfoField<double>{3728}, 0.5);   // pitch factor
    info_.set(OpInfoField<double>{3736}, 0.1);   // clearance
    info_.set(OpInfoField<double>{3744}, c.angle_or_diameter);
    info_.set(OpInfoField<double>{3752}, c.start_or_x);
    info_.set(OpInfoField<double>{3760}, c.centre_y);
    // The fixed point's doubles lie over the style, the height and the slope, which it does not use.
    if (c.kind == 1) {
      info_.set(OpInfoField<double>{3708}, c.fixed_x);
      info_.set(OpInfoField<double>{3716}, c.fixed_y);
    }
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    std::unique_ptr<CleanupRegionSet> set = WalkRectangle(w, h, out);
    ASSERT_TRUE(set);
    // The tool's centre keeps its radius from the walls on every cutting move, entries included.
    ExpectCentreInside(out, w, h);
    bool descends = false;
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i)
      if (out.get(i, f) && (f.type == kFeatLine || f.type == kFeatCircle))
        descends = descends || f.start().z > f.end().z + 1e-9;
    EXPECT_EQ(descends, c.kind >= 2);
    EXPECT_NEAR(Missed(w, h, step, out), 0.0, 1e-9);
    out.close();
  }
}

// Closed passes entered and left through lead arcs with extensions, from mid-sides and from
// corners: the leads stay clear of the walls and the rings still clear everything.
TEST_F(CleanupWalk, LeadsKeepTheToolInsideAndTheCutComplete) {
  struct Case {
    double step;
    bool mid, cleanup;
  };
  const Case cases[] = {{1.6, true, true}, {1.6, false, true}, {1.6, true, false}, {1.6, false, false},
                        {1.9, true, true}, {1.9, false, true}};
  constexpr double w = 20, h = 12;
  PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
    out = LeadSettings{};
    out.entry.extension = out.exit.extension = 0.3;
    out.entry.radius = out.exit.radius = 0.5;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << (c.mid ? ", from mid-sides" : ", from corners")
                                      << (c.cleanup ? ", with cleanup" : ""));
    start_mid_ = c.mid;
    info_.set(kStepOver, c.step);
    info_.set(kWithCleanup, c.cleanup ? 1 : 0);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    std::unique_ptr<CleanupRegionSet> set = WalkRectangle(w, h, out);
    ASSERT_TRUE(set);
    // Some lead arc was written.
    bool arcs = false;
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i) arcs = arcs || (out.get(i, f) && f.type == kFeatCircle);
    EXPECT_TRUE(arcs);
    ExpectCentreInside(out, w, h);
    // The moves run one after the other: each starts where the one before ended.
    bool have = false;
    TPt3d last{};
    for (int32_t i = 0; i < out.count(); ++i) {
      if (!out.get(i, f) || (f.type != kFeatLine && f.type != kFeatCircle && f.type != kFeatRapid)) continue;
      if (have) EXPECT_LT(std::hypot(f.start().x - last.x, f.start().y - last.y), 1e-6) << i;
      last = f.end();
      have = true;
    }
    if (c.cleanup || c.step < 1.7) {
      EXPECT_NEAR(Missed(w, h, c.step, out), 0.0, 1e-9);
    }
    out.close();
  }
}
