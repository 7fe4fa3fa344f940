// Pass records from region chains and Trim walks, the cut regions they keep, and the drivers that
// pick the start regions of a level.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pass_drivers.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/region_output.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/visit_order.h"
#include "toolpaths/tests/pocket/square_regions.h"

namespace {

bool IsLink(const CFeature& f) { return f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4; }

// The length of the cutting moves of path (link lines and the moves of jumps between joined paths
// left out), checking that every move starts where the one before it ended.
double CutLength(CPath& path, const char* what) {
  double cut = 0;
  bool have = false, jump = false;
  TPt3d last;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (f.type == kFeatCTool) {
      if (f.u.ctool.code == NextShapeJmpStart || f.u.ctool.code == NextLevJmpStart) jump = true;
      if (f.u.ctool.code == EndJump) jump = false;
      continue;
    }
    if (f.type != kFeatLine && f.type != kFeatRapid && f.type != kFeatCircle) continue;
    if (have) {
      EXPECT_NEAR(f.start().x, last.x, xAccuracy) << what << " at " << i;
      EXPECT_NEAR(f.start().y, last.y, xAccuracy) << what << " at " << i;
    }
    have = true;
    last = f.end();
    if (!IsLink(f) && !jump) cut += f.length();
  }
  return cut;
}

// Region 0: the boundary 0..12; regions 1 to 3: rings 1..11, 2..10 and 3..9, each side coming from
// the side outside it. The ring perimeters are 40, 32 and 24.
class RingLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    SetOpCreationAborted(false);
    SetCurrentProcessSolidFlag(0);
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < 4; ++k) pockettest::AppendSquareRegion(set_, k, 12 - k, k == 0 ? -1 : 4 * (k - 1));
    set_.levels = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    for (int32_t r = 0; r < 4; ++r) {
      set_.shape(r).origins = {0};
      set_.shape(r).nesting_parity = 0;
    }
    for (int32_t r = 1; r < 4; ++r) AddTransitionPair(set_.shapes, r - 1, r);
    set_.shape(0).done = 1;  // the boundary is never cut
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    ResetWalkRepeatGuard();
    SetOpCreationAborted(false);
    for (trEntryHole& r : passes_) r.path.close();
    passes_.clear();
    set_.clear();
    ResetPathTables();
  }
  // Makes the first feature of region r its start, as a level's transition choice does.
  void StartAtFirstFeature(int32_t r) {
    CFeature first;
    set_.path.get(set_.shape(r).first, first);
    ChooseTransition(r, set_, set_.shape(r).first, first.start(), LevelOfShape(r, set_.levels));
  }
  // Every start search finds its first candidate: the chain test of the offset level loop.
  void AllowEveryLinkChain() {
    PocketLinkSeams::Get().followLinkChain = [](int32_t, int32_t, int32_t, trPockShapes&, bool) { return true; };
  }
  trPockShapes set_;
  trOpInfo info_;
  trPassList passes_;
};

TEST_F(RingLevel, AChainBecomesANewRecordStartingWhereItsPathStarts) {
  StartAtFirstFeature(3);
  BuildRegionPassRecord(3, 3, set_, 0, info_, passes_, nullptr, 1, false, false);
  ASSERT_EQ(passes_.size(), 1u);
  trEntryHole& r = passes_[0];
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(r.region, 3);
  EXPECT_EQ(r.group, 0);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.start_clip, 1);  // a closed plain region without a trim partner keeps the flag
  TPt3d first;
  ASSERT_TRUE(r.path.first_point(&first, nullptr));
  EXPECT_EQ(r.start.x, first.x);
  EXPECT_EQ(r.start.y, first.y);
  EXPECT_EQ(r.top, first.z);
  EXPECT_EQ(r.level_regions, (std::set<int32_t>{1, 2}));
  EXPECT_NEAR(CutLength(r.path, "chain"), 24 + 32 + 40, 1e-9);  // each ring once
  CFeature last;
  ASSERT_TRUE(r.path.get(r.path.count() - 1, last));
  EXPECT_FALSE(IsScanMotion(last) && IsLink(last));  // no trailing link line
  for (int32_t k = 1; k < 4; ++k) EXPECT_EQ(set_.shape(k).pass_record, 0) << k;
}

TEST_F(RingLevel, TheRecordKeepsTheNestedAndFirstRingsItCutAsItsRegion) {
  StartAtFirstFeature(3);
  BuildRegionPassRecord(3, 3, set_, 0, info_, passes_, nullptr, 1, false, false);
  ASSERT_EQ(passes_.size(), 1u);
  const std::shared_ptr<CPathRgn> cut = passes_[0].regions[0];
  ASSERT_NE(cut, nullptr);
  // Ring 2 (level 2) closed with its islands (none), then ring 1 (level 1) opened.
  ASSERT_EQ(cut->shape_count(), 2);
  EXPECT_TRUE(cut->shapes()[0].closed);
  EXPECT_FALSE(cut->shapes()[1].closed);
  EXPECT_EQ(passes_[0].regions[1], nullptr);  // no cleanup material was cut on the way
  // A record made while the process machines solids keeps none.
  TearDown();
  SetUp();
  SetCurrentProcessSolidFlag(1);
  StartAtFirstFeature(3);
  BuildRegionPassRecord(3, 3, set_, 0, info_, passes_, nullptr, 1, false, false);
  SetCurrentProcessSolidFlag(0);
  ASSERT_EQ(passes_.size(), 1u);
  EXPECT_EQ(passes_[0].regions[0], nullptr);
}

TEST_F(RingLevel, AChainBelowARegionOfAnotherRecordJoinsThatRecord) {
  // Record 0 already cut a small region inside ring 3.
  const int32_t inner = pockettest::AppendSquareRegion(set_, 5, 7, -1);
  set_.levels.push_back({inner, inner});
  set_.shape(inner).origins = {0};
  set_.shape(inner).nesting_parity = 0;
  AddTransitionPair(set_.shapes, 3, inner);
  set_.shape(inner).done = 1;
  set_.shape(inner).walk_state = 3;
  set_.shape(inner).pass_record = 0;
  trEntryHole owner;
  ASSERT_TRUE(owner.path.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start({5, 5, 0});
  f.set_end({7, 5, 0});
  owner.path.append(f);
  owner.index = 0;
  owner.region = inner;
  passes_.push_back(owner);

  StartAtFirstFeature(3);
  BuildRegionPassRecord(3, 3, set_, 0, info_, passes_, nullptr, 1, false, false);
  ASSERT_EQ(passes_.size(), 1u);  // no record of its own
  EXPECT_NEAR(CutLength(passes_[0].path, "joined"), 2 + 24 + 32 + 40, 1e-9);
  for (int32_t k = 1; k < 4; ++k) EXPECT_EQ(set_.shape(k).pass_record, 0) << k;
  ASSERT_NE(passes_[0].regions[0], nullptr);  // the joined chain's region went to the owner
  EXPECT_EQ(passes_[0].regions[0]->shape_count(), 2);
}

TEST_F(RingLevel, ANewRecordIsJoinedFromTheRingInsideItsTrimPartner) {
  struct Case {
    const char* what;
    double wall;  // the wall offset: how far inside the partner its ring lies
    bool clipped;
  };
  const Case cases[] = {
      {"the start lies outside the ring", 2.5, true},
      {"the ring still holds the start", 1.5, false},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // Level 1 of a fresh set: a material region cut by Trim (1..19) and a plain island (3..5) in
    // its group, whose trim partner it is.
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    pockettest::AppendSquareRegion(set_, 0, 20, -1);
    const int32_t partner = pockettest::AppendSquareRegion(set_, 1, 19, 0);
    const int32_t island = pockettest::AppendSquareRegion(set_, 3, 5, -1);
    set_.levels = {{0, 0}, {1, 2}};
    for (int32_t r = 0; r < 3; ++r) set_.shape(r).origins = {0};
    set_.shape(0).nesting_parity = 0;
    set_.shape(0).done = 1;
    set_.shape(partner).nesting_parity = 0;
    set_.shape(partner).wall_class = 1;
    set_.shape(partner).region_method = 1;
    set_.shape(partner).done = 1;
    set_.shape(island).nesting_parity = 1;
    AddTransitionPair(set_.shapes, 0, partner);
    AddTransitionPair(set_.shapes, 0, island);
    info_.set(OpInfoPocket::kFirstWallStock, c.wall);
    info_.set(OpInfoPocket::kStepOver, 1.0);
    // The island starts at its first corner, (3, 3).
    StartAtFirstFeature(island);
    BuildRegionPassRecord(island, 1, set_, 0, info_, passes_, nullptr, 0, false, true);
    ASSERT_EQ(passes_.size(), 1u) << c.what;
    trEntryHole& r = passes_[0];
    EXPECT_EQ(r.start_clip, c.clipped ? 0 : 1) << c.what;
    EXPECT_EQ(r.start.x, 3) << c.what;
    EXPECT_EQ(r.start.y, 3) << c.what;
    TPt3d first;
    ASSERT_TRUE(r.path.first_point(&first, nullptr));
    if (!c.clipped) {
      EXPECT_NEAR(first.x, 3, 1e-6) << c.what;  // the chain's own start
      EXPECT_NEAR(first.y, 3, 1e-6) << c.what;
      continue;
    }
    // A LINE from the nearest point of the ring (its corner 2.5 inside the partner's corner) to
    // the start leads the record.
    EXPECT_NEAR(first.x, 3.5, 1e-6) << c.what;
    EXPECT_NEAR(first.y, 3.5, 1e-6) << c.what;
    CFeature f;
    r.path.get(0, f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine)) << c.what;
    EXPECT_NEAR(f.end().x, 3, 1e-9) << c.what;
    EXPECT_NEAR(f.end().y, 3, 1e-9) << c.what;
  }
}

TEST_F(RingLevel, ATrimWalkStartsAtTheGivenPointWithTheCompensationCodeFirst) {
  StartAtFirstFeature(1);
  const TPt3d p{0.5, 0.5, 0};
  BuildTrimmedRegionPassRecord(1, set_, 0, p, info_, passes_, nullptr, 1);
  ASSERT_EQ(passes_.size(), 1u);
  trEntryHole& r = passes_[0];
  EXPECT_EQ(r.region, 1);
  EXPECT_EQ(r.start_clip, 0);
  EXPECT_EQ(r.start.x, 0.5);
  EXPECT_EQ(r.top, 0.0);
  // Whatever the walk wrote first, no link line leads the record, and the first move leaves p.
  int32_t first_motion = -1, crc = -1;
  CFeature f;
  for (int32_t i = 0; i < r.path.count() && first_motion < 0; ++i) {
    r.path.get(i, f);
    if (f.type == kFeatCTool && f.u.ctool.code == CRCOnCT && crc < 0) crc = i;
    if (IsScanMotion(f)) first_motion = i;
  }
  ASSERT_GE(first_motion, 0);
  r.path.get(first_motion, f);
  EXPECT_FALSE(IsLink(f));
  EXPECT_NEAR(f.start().x, 0.5, 1e-12);
  EXPECT_NEAR(f.start().y, 0.5, 1e-12);
  // The compensation code the walk opened with comes before the lead line.
  ASSERT_GE(crc, 0);
  EXPECT_LT(crc, first_motion);
  EXPECT_NEAR(CutLength(r.path, "trim walk") - std::hypot(0.5, 0.5), 24 + 32 + 40, 1e-9);
}

TEST_F(RingLevel, ATrimRecordStartsWhereTheDirectLinkFromTheStockSideArrives) {
  // Every ring runs along material; ring 1 lies almost all on it (a stock region read backwards),
  // so the link search from ring 3 stops at ring 2, the last ring before it.
  CFeature f;
  for (int32_t i = 0; i < set_.path.count(); ++i) {
    set_.path.get(i, f);
    f.set_nibble(0, 1, true);
    set_.path.put(i, f);
  }
  for (int32_t r = 0; r < 4; ++r) set_.shape(r).wall_class = 3;
  set_.shape(1).wall_class = 1;
  set_.shape(1).marked_fraction = 0.95;
  std::vector<int32_t> asked;
  PocketLinkSeams::Get().findDirectLink = [&](int32_t a, int32_t, int32_t, int32_t, trPockShapes&, const void*,
                                              TPt3d& first, TPt3d& second) {
    asked.push_back(a);
    first = {4, 2, 0};
    second = {1.5, 1.5, 0};
    return true;
  };
  PocketStockTrimmerSet trimmers;
  trimmers.context.set = &set_;
  BuildTrimRegionPasses(set_, info_, 0, false, 1, trimmers, nullptr, passes_);
  ASSERT_EQ(passes_.size(), 1u);
  EXPECT_EQ(passes_[0].region, 2);
  EXPECT_EQ(passes_[0].start.x, 1.5);
  EXPECT_EQ(passes_[0].start.y, 1.5);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], set_.shape(2).first);  // ring 2's feature the link was asked for
  EXPECT_EQ(ChosenParentFeature(set_.shapes, 2), set_.shape(2).first);
  // The lead from the link's end to ring 2's start, then ring 2 with the rings it reaches, each
  // once; no other ring starts a record.
  EXPECT_NEAR(CutLength(passes_[0].path, "trim") - std::hypot(2.5, 0.5), 24 + 32 + 40, 1e-9);

  // A link from a ring not cut yet that leads to a ring an earlier record walked makes no second
  // record of that ring.
  set_.shape(3).done = 0;
  set_.shape(3).walk_state = 0;
  BuildTrimRegionPasses(set_, info_, 0, false, 1, trimmers, nullptr, passes_);
  EXPECT_EQ(passes_.size(), 1u);
}

TEST_F(RingLevel, TheSurveyOfTheFirstRingSetsAsideWhatNoChainStartsFrom) {
  struct Case {
    const char* what;
    int32_t wall_class;
    uint8_t fewest;
    int nibble;          // attribute nibble 1 of ring 1's first feature
    int32_t method2;     // region method of ring 2
    bool ring1_done, ring2_done;
  };
  const Case cases[] = {
      {"plain ring", 2, 0, 0, 0, false, false},
      {"plain ring whose first feature is not to be started on", 2, 0, 3, 0, true, false},
      {"material ring", 1, 0, 0, 0, true, false},
      {"material ring with fewest offsets", 1, 1, 0, 0, false, false},
      {"a Trim ring below", 2, 0, 0, 1, false, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    set_.shape(1).wall_class = c.wall_class;
    set_.shape(1).fewest_offsets = c.fewest;
    set_.shape(2).region_method = c.method2;
    CFeature f;
    set_.path.get(set_.shape(1).first, f);
    f.set_nibble(1, c.nibble, true);
    set_.path.put(set_.shape(1).first, f);
    // Stopped before any loop runs: only the survey has acted.
    SetOpCreationAborted(true);
    BuildAdvancedLevelPasses(set_, 0, 1.0, 0.0, info_, passes_, 1);
    SetOpCreationAborted(false);
    EXPECT_TRUE(passes_.empty()) << c.what;
    EXPECT_EQ(set_.shape(1).done != 0, c.ring1_done) << c.what;
    EXPECT_EQ(set_.shape(2).done != 0, c.ring2_done) << c.what;
    EXPECT_EQ(set_.shape(3).done, 0) << c.what;
  }
}

TEST_F(RingLevel, TheClosedLoopStartsFromTheDeepestRegionAndCutsEachRingOnce) {
  AllowEveryLinkChain();
  BuildAdvancedLevelPasses(set_, 0, 1.0, 0.0, info_, passes_, 1);
  ASSERT_EQ(passes_.size(), 1u);
  EXPECT_EQ(passes_[0].region, 3);
  EXPECT_NEAR(CutLength(passes_[0].path, "level"), 24 + 32 + 40, 1e-9);
  for (int32_t k = 1; k < 4; ++k) EXPECT_TRUE(set_.shape(k).done) << k;
}

TEST_F(RingLevel, IslandsWaitForTheSecondClosedLoop) {
  AllowEveryLinkChain();
  struct Case {
    const char* what;
    bool include_islands;
    int32_t start;  // the region of the record; -1 none
  };
  const Case cases[] = {{"islands left out", false, 2}, {"islands included", true, 3}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    AllowEveryLinkChain();
    set_.shape(3).nesting_parity = 1;
    BuildClosedRegionPasses(set_, info_, 0, c.include_islands, false, 1, nullptr, passes_, false, false);
    ASSERT_FALSE(passes_.empty()) << c.what;
    EXPECT_EQ(passes_[0].region, c.start) << c.what;
  }
}

TEST_F(RingLevel, OpenRegionsStartAtTheirFirstFeatureAndClosedOnesAreLeft) {
  set_.shape(2).piece = 1;
  BuildOpenRegionPasses(set_, info_, 0, 1, nullptr, passes_, false);
  ASSERT_EQ(passes_.size(), 1u);
  EXPECT_EQ(passes_[0].region, 2);
  EXPECT_EQ(passes_[0].start_clip, 0);  // an open region is never clipped to a partner
  CFeature first;
  set_.path.get(set_.shape(2).first, first);
  TPt3d p;
  ASSERT_TRUE(passes_[0].path.first_point(&p, nullptr));
  EXPECT_NEAR(p.x, first.start().x, 1e-12);
  EXPECT_NEAR(p.y, first.start().y, 1e-12);
}

TEST_F(RingLevel, AStopAfterARecordKeepsItAndEndsTheLoop) {
  AllowEveryLinkChain();
  // Two separate families: ring 3 and a second ring family under the boundary.
  const int32_t other = pockettest::AppendSquareRegion(set_, 20, 22, -1);
  set_.shape(other).origins = {0};
  set_.shape(other).nesting_parity = 0;
  set_.levels[3].last = other;  // beside ring 3 on the deepest level
  PocketLinkSeams::Get().followLinkChain = [](int32_t, int32_t, int32_t, trPockShapes&, bool) {
    SetOpCreationAborted(true);  // the user stops while the first start is looked for
    return true;
  };
  BuildClosedRegionPasses(set_, info_, 0, true, false, 1, nullptr, passes_, false, false);
  EXPECT_EQ(passes_.size(), 1u);
  SetOpCreationAborted(false);
}

TEST(TrailingLinks, LinkLinesAtTheEndGoButTheFirstTwoFeaturesStay) {
  struct Case {
    const char* what;
    const char* before;  // L a cut, K a link line, C a control code
    const char* after;
  };
  const Case cases[] = {
      {"links after the cut", "LLKK", "LL"},
      {"a link inside stays", "LKLK", "LKL"},
      {"two features stay whatever they are", "KK", "KK"},
      {"the second feature stays", "CKK", "CK"},
      {"nothing to drop", "LC", "LC"},
  };
  for (const Case& c : cases) {
    ResetPathTables();
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    for (const char* k = c.before; *k; ++k) {
      CFeature f;
      if (*k == 'C') {
        MakeControlCodeFeature(CRCOffCT, f);
      } else {
        f.set_type(kFeatLine);
        f.init_attributes();
        f.set_start({0, 0, 0});
        f.set_end({1, 0, 0});
        if (*k == 'K') f.u.std_feat.ref.slot = f.u.std_feat.ref.type = 4;
      }
      path.append(f);
    }
    DropTrailingLinkLines(path);
    std::string got;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      path.get(i, f);
      got += f.type == kFeatCTool ? 'C' : IsLink(f) ? 'K' : 'L';
    }
    EXPECT_EQ(got, c.after) << c.what;
    path.close();
  }
  ResetPathTables();
}

TEST(KeepsCutRegions, OnlyAMillPocketOrContourOfTwoLevelsWithoutSolids) {
  ResetPathTables();
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  pockettest::AppendSquareRegion(set, 0, 4, -1);
  pockettest::AppendSquareRegion(set, 1, 3, 0);
  set.levels = {{0, 0}, {1, 1}};
  struct Case {
    const char* what;
    int32_t machine, kind;
    uint8_t solids;
    size_t levels;
    bool keeps;
  };
  const Case cases[] = {
      {"mill pocket", 0, 2, 0, 2, true},   {"mill contour", 0, 1, 0, 2, true},
      {"machining solids", 0, 2, 1, 2, false}, {"one level", 0, 2, 0, 1, false},
      {"lathe", 1, 2, 0, 2, false},        {"mill drilling", 0, 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    trOpInfo info;
    std::memset(&info, 0, sizeof info);
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    SetCurrentProcessSolidFlag(c.solids);
    set.levels.resize(c.levels);
    EXPECT_EQ(KeepsCutRegions(info, set), c.keeps) << c.what;
    set.levels = {{0, 0}, {1, 1}};
  }
  SetCurrentProcessSolidFlag(0);
  set.clear();
  ResetPathTables();
}

// One region of a set, its features given, read back as the region output writes it.
class RegionOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    saved_tol_ = xAccuracy;
    xAccuracy = 0.001;
  }
  void TearDown() override {
    xAccuracy = saved_tol_;
    set_.clear();
    ResetPathTables();
  }
  // A square 0..10 whose sides carry the stock states given (nibble 1), with an optional
  // degenerate feature before it; with short_first the first side begins with a piece that long.
  int32_t Square(std::vector<int> states, bool degenerate_first, double short_first = 0) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    if (degenerate_first) set_.path.append(Line(c[0], {0.0005, 0, 0}));
    for (int k = 0; k < 4; ++k) {
      TPt3d from = k == 0 && degenerate_first ? TPt3d{0.0005, 0, 0} : c[k];
      if (k == 0 && short_first > 0) {
        CFeature piece = Line(from, {from.x + short_first, 0, 0});
        piece.set_nibble(1, states[0], true);
        set_.path.append(piece);
        from = piece.end();
      }
      CFeature f = Line(from, c[(k + 1) % 4]);
      f.set_nibble(1, states[size_t(k)], true);
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
    return set_.count() - 1;
  }
  static CFeature Line(const TPt3d& a, const TPt3d& b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  trPockShapes set_;
  double saved_tol_ = 0;
};

TEST_F(RegionOutput, LoopsGoOpenedOrInPiecesBetweenTheStockMarks) {
  struct Case {
    const char* what;
    std::vector<int> states;  // 1 in material, 2 in air
    bool degenerate;
    std::vector<int32_t> pieces;  // features per shape written
    double first_x;               // start of the first shape
    int32_t first_id;             // its source id, from the region's first feature
    double short_first = 0;       // the length of a short first piece of the first side
  };
  const Case cases[] = {
      {"no marks: one open shape with a gap of 60 tolerances", {0, 0, 0, 0}, false, {4}, 0.06, 0},
      {"a first feature under 120 tolerances is opened at its middle", {0, 0, 0, 0}, false, {5}, 0.05, 0, 0.1},
      {"a first feature of 130 tolerances loses 60 of them", {0, 0, 0, 0}, false, {5}, 0.06, 0, 0.13},
      {"a degenerate first feature is dropped", {0, 0, 0, 0}, true, {4}, 0.0605, 1},
      {"one side in air: the three others in one piece", {1, 2, 1, 1}, false, {3}, 10, 2},
      {"two sides in air: two pieces", {1, 2, 1, 2}, false, {1, 1}, 10, 2},
      {"in air without a resume mark: nothing", {2, 2, 2, 2}, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const int32_t r = Square(c.states, c.degenerate, c.short_first);
    CPathRgn out(1, -2.0);
    CPockShapeReader loop(set_, r);
    OutputLoopPieces(loop, out);
    ASSERT_EQ(size_t(out.shape_count()), c.pieces.size()) << c.what;
    for (size_t k = 0; k < c.pieces.size(); ++k) {
      const CPathShape& s = out.shapes()[k];
      EXPECT_FALSE(s.closed) << c.what;
      EXPECT_EQ(s.last - s.first + 1, c.pieces[k]) << c.what << " piece " << k;
    }
    if (c.pieces.empty()) continue;
    CFeature f;
    out.path()->get(out.shapes()[0].first, f);
    EXPECT_NEAR(f.start().x, c.first_x, 1e-9) << c.what;
    EXPECT_EQ(f.start().z, -2.0) << c.what;  // at the region's height
    EXPECT_EQ(FeatureSourceId(f), set_.shape(r).first + c.first_id) << c.what;
  }
}

TEST(RegionOutputIslands, AnIslandGoesOnlyWithTheOuterRegionsHoldingItMostDirectly) {
  // Outer 1 holds islands 10 and 11; island 11 also lies in outer 2 (inside outer 1).
  ContainmentMap map = {{1, {10, 11}}, {2, {11}}, {10, {1}}, {11, {1, 2}}};
  std::vector<int32_t> list = map[1];
  KeepDirectIslands(list, map);
  EXPECT_EQ(list, (std::vector<int32_t>{10}));
  list = map[2];
  KeepDirectIslands(list, map);
  EXPECT_EQ(list, (std::vector<int32_t>{11}));
  list.clear();
  KeepDirectIslands(list, map);
  EXPECT_TRUE(list.empty());
}

}  // namespace
