// The pass step of a pocket level: which fill runs, what the caller's regions keep, the silent
// entries and the batch run of the records already in the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "solids/bi/body_interface.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_generation.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/pass_step.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/tests/pocket/engine_env.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>

namespace {

using namespace graphfix;

struct FillCall {
  int calls = 0;
  int32_t first = -1, tool = -1, levels = 0;
  int32_t silent = -1;
};
FillCall gFill;

// Records what the level fill was asked and makes one pass record.
void RecordingFill(int32_t first, trShapeList& /*regions*/, trPockShapes& set, trOpInfo& /*info*/, trPassList& list,
                   int32_t tool) {
  ++gFill.calls;
  gFill.first = first;
  gFill.tool = tool;
  gFill.levels = int32_t(set.levels.size());
  gFill.silent = GetBiProgressSilent();
  trEntryHole record;
  InitContourSliceContext(record);
  record.index = int32_t(list.size());
  record.region = first;
  list.push_back(record);
}

class PassStep : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t tool) { return tool ? 1.0 : 0.0; };
    SetOpServiceHooks(ops);
    savedFill_ = SetLevelFillProc(RecordingFill);
    gFill = FillCall{};
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    SetLevelFillProc(savedFill_);
    SetOpCreationAborted(false);
    SetOpServiceHooks(savedOps_);
    gPollAbort = savedPoll_;
    xAccuracy = savedTol_;
    CreationTest::TearDown();
  }
  static trOpInfo Pocket(uint8_t advanced) {
    trOpInfo info;
    std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
    info.setMachineType(0);
    info.setKind(2);
    info.set(OpInfoPocket::kStepOver, 1.5);
    info.set(OpInfoCut::kAdvancedOffsetTrim, advanced);
    return info;
  }
  void Store(const trOpInfo& info) {
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 3);
    SetProcessOpInfo(1, info);
  }
  // A w x h rectangle at the origin as the level's one region.
  void Rectangle(double w, double h) {
    trShape& s = AppendDefaultRegion(regions_);
    s.first = path_.count();
    for (const CFeature& f : RectLoop(0, 0, w, h, true)) path_.append(f);
    s.last = path_.count() - 1;
    NestRegions(regions_, path_, RegionDirections(regions_, path_), true);
  }
  CPath path_;
  trShapeList regions_;
  OpServiceHooks savedOps_;
  LevelFillProc savedFill_ = nullptr;
  double savedTol_ = 0;
  int savedPoll_ = 0;
};

// A plain pocket: one offset level, and the level fill gets the first region of level 1 and the
// process tool; the caller's regions and path keep what they held.
TEST_F(PassStep, PlainPocketGoesToTheLevelFill) {
  Rectangle(10, 12);
  const trOpInfo info = Pocket(0);
  Store(info);
  const int32_t features = path_.count();
  trPassList list;
  EXPECT_TRUE(RunPocketPassStep(regions_, path_, 1.0, 0, 0, 1, info, 0, nullptr, 0, 0, list));
  EXPECT_EQ(gFill.calls, 1);
  EXPECT_EQ(gFill.first, 1);
  EXPECT_EQ(gFill.tool, 3);
  EXPECT_EQ(gFill.levels, 2);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(regions_.size(), 1u);
  EXPECT_GE(path_.count(), features);  // the level path is shared with the generation
  EXPECT_EQ(regions_[0]->first, 0);
  EXPECT_EQ(regions_[0]->last, features - 1);
}

// An advanced pocket never reaches the level fill: its own pass building makes its records; a
// level too small for the tool gives fewer than two levels and the step answers false without
// filling; a stop before the step does too.
TEST_F(PassStep, AdvancedPocketsAndEmptyLevelsSkipTheLevelFill) {
  struct Case {
    uint8_t advanced;
    double w;
    bool abort;
    bool result;
    int fills;
    bool records;
  } cases[] = {{1, 10, false, true, 0, true}, {0, 1.5, false, false, 0, false}, {0, 10, true, false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.advanced) * 100 + int(c.w) * 10 + c.abort);
    regions_.clear();
    path_.clear();
    gFill = FillCall{};
    Rectangle(c.w, 12);
    const trOpInfo info = Pocket(c.advanced);
    Store(info);
    SetOpCreationAborted(c.abort);
    trPassList list;
    EXPECT_EQ(RunPocketPassStep(regions_, path_, 1.0, 0, 0, 1, info, 0, nullptr, 0, 0, list), c.result);
    EXPECT_EQ(gFill.calls, c.fills);
    EXPECT_EQ(!list.empty(), c.records);
    for (trEntryHole& r : list) FreeLoopTreeNode(r);
    SetOpCreationAborted(false);
  }
}

// A 10 x 12 rectangle as the slice's one region; counts what it is asked and whether the
// modeller's progress was silent then.
class SliceRect : public PocketRegionSource {
 public:
  void FillRegions(trPockShapes& set, int32_t tool) override {
    ++fills;
    asked_tool = tool;
    silent = GetBiProgressSilent();
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : RectLoop(0, 0, 10, 12, true)) set.path.append(f);
    s.last = set.path.count() - 1;
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
  }
  CPathRgn* StockRegion() override { return nullptr; }
  int fills = 0;
  int32_t asked_tool = -1, silent = -1;
};

// The slice entry: only an advanced pocket takes the source's regions (for the process tool) and
// builds its passes, silently, the setting put back afterwards; a plain pocket's slice makes
// nothing and still succeeds; a stop makes the entry answer false.
TEST_F(PassStep, SliceEntryBuildsThePassesOfAnAdvancedPocketsSourceRegions) {
  struct Case {
    uint8_t advanced;
    bool abort;
    bool result;
    int fills;
    bool records;
  } cases[] = {{1, false, true, 1, true}, {0, false, true, 0, false}, {1, true, false, 1, false}};
  BiProgressSilent(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.advanced) * 10 + c.abort);
    const trOpInfo info = Pocket(c.advanced);
    Store(info);
    SetOpCreationAborted(c.abort);
    SliceRect source;
    trPassList list;
    EXPECT_EQ(RunSlicePassStepSilent(source, list, 1, info, 0), c.result);
    EXPECT_EQ(source.fills, c.fills);
    if (c.fills) {
      EXPECT_EQ(source.asked_tool, 3);
      EXPECT_EQ(source.silent, 1);
    }
    EXPECT_EQ(!list.empty(), c.records);
    EXPECT_EQ(gFill.calls, 0);
    EXPECT_EQ(GetBiProgressSilent(), 0);
    for (trEntryHole& r : list) FreeLoopTreeNode(r);
    SetOpCreationAborted(false);
  }
}

// The silent entry switches the modeller's progress off around the step, whatever the result,
// and leaves the earlier setting in place afterwards.
TEST_F(PassStep, SilentEntryRestoresTheProgressSetting) {
  Rectangle(10, 12);
  const trOpInfo info = Pocket(0);
  Store(info);
  for (int32_t before : {0, 1}) {
    BiProgressSilent(before);
    trPassList list;
    EXPECT_TRUE(RunPocketPassStepSilent(path_, regions_, 0, 0, list, 1, info, 0));
    EXPECT_EQ(gFill.silent, 1);
    EXPECT_EQ(GetBiProgressSilent(), before);
  }
  BiProgressSilent(0);
}

TEST_F(PassStep, LastBatchStartFindsTheTrailingRun) {
  struct Case {
    std::vector<int32_t> batches;
    int32_t m;
  } cases[] = {{{}, 0}, {{4}, 0}, {{1, 1, 1}, 0}, {{1, 2, 2}, 1}, {{2, 2, 1}, 2}};
  for (const Case& c : cases) {
    trPassList list(c.batches.size());
    for (size_t i = 0; i < c.batches.size(); ++i) list[i].batch = c.batches[i];
    EXPECT_EQ(LastBatchStart(list), c.m) << c.batches.size();
  }
}

// Regions in a group that holds a piece: Offset regions of mixed or material walls become plain
// walls above level 0; at level 1 a material region goes back to material and is marked done.
TEST_F(PassStep, PieceGroupsAreReclassedAboveLevelZero) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  for (int i = 0; i < 5; ++i) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.origins = {0};
    s.nesting_parity = 0;
  }
  set.levels = {{0, 0}, {1, 2}, {3, 4}};
  set.shape(0).wall_class = 1;
  set.shape(1).wall_class = 1;  // level 1, material: stays material, done
  set.shape(2).wall_class = 3;  // level 1, mixed: plain
  set.shape(3).wall_class = 1;  // level 2: plain
  set.shape(4).wall_class = 3;
  set.shape(4).region_method = 1;  // Trim: untouched
  set.shape(2).piece = 1;
  ReclassPieceGroups(set);
  EXPECT_EQ(set.shape(0).wall_class, 1);
  EXPECT_EQ(set.shape(1).wall_class, 1);
  EXPECT_EQ(set.shape(1).done, 1);
  EXPECT_EQ(set.shape(2).wall_class, 2);
  EXPECT_EQ(set.shape(3).wall_class, 2);
  EXPECT_EQ(set.shape(4).wall_class, 3);
  set.clear();
}

}  // namespace

namespace {

// An advanced pocket whose outer wall is a part wall cut by Trim, around a boss that reaches
// within the tool's diameter of the wall: the level is generated once more on a copy of its
// regions, which splits into the two sides of the boss, and the passes built there join the
// level's record of each side after a shape jump. No cutting move of a record, the level's own
// rings trimmed at the wall or the passes along it, crosses the part wall less the tool radius or
// comes nearer the boss than the tool radius; the passes touch both. Each record keeps its side's
// region.
TEST_F(PassStep, TrimRegionsAreGeneratedAgainAndTheirPassesJoinTheLevelsRecord) {
  namespace bg = boost::geometry;
  using Pt = bg::model::d2::point_xy<double>;
  using Poly = bg::model::polygon<Pt>;
  using Segment = bg::model::segment<Pt>;
  pockettest::PocketEngineEnv env;
  const double radius = pockettest::PocketEngineEnv::kToolRadius;
  Poly boss, reach;  // the boss, and where the tool's centre may go inside the pocket wall
  bg::read_wkt("POLYGON((6 1.5,6 8.5,14 8.5,14 1.5,6 1.5))", boss);
  bg::read_wkt("POLYGON((1 1,1 9,19 9,19 1,1 1))", reach);
  bg::correct(boss);
  bg::correct(reach);

  for (const CFeature& f : RectLoop(0, 0, 20, 10, true)) path_.append(f);
  trShape& outer = AppendDefaultRegion(regions_);
  outer.first = 0;
  outer.last = path_.count() - 1;
  trShape& island = AppendDefaultRegion(regions_);
  island.first = path_.count();
  for (const CFeature& f : Polygon({{6, 5, 0}, {6, 8.5, 0}, {14, 8.5, 0}, {14, 1.5, 0}, {6, 1.5, 0}})) path_.append(f);
  island.last = path_.count() - 1;
  NestRegions(regions_, path_, RegionDirections(regions_, path_), true);
  trOpInfo info = Pocket(1);
  info.set(OpInfoPocket::kOffsetTrimMode, int32_t(3));
  info.set(OpInfoPocket::kPocketMethod, int32_t(1));
  Store(info);
  trPassList list;
  ASSERT_TRUE(RunPocketPassStep(regions_, path_, 1.0, 0, 0, 1, info, 0, nullptr, 0, 0, list));
  ASSERT_EQ(list.size(), 2u);  // one record for each side of the boss

  double nearest_boss = 1e9, nearest_wall = 1e9;
  for (trEntryHole& r : list) {
    SCOPED_TRACE(r.index);
    EXPECT_NE(r.regions[0], nullptr);
    CFeature f;
    int jumps = 0, ring_moves = 0, wall_moves = 0;
    for (int32_t i = 0; i < r.path.count(); ++i) {
      ASSERT_TRUE(r.path.get(i, f));
      if (f.type == kFeatCTool && f.u.ctool.code == NextShapeJmpStart) ++jumps;
      if (f.type != kFeatLine) continue;
      ++(jumps == 0 ? ring_moves : wall_moves);
      const Segment move{Pt(f.start().x, f.start().y), Pt(f.end().x, f.end().y)};
      EXPECT_LE(std::max(bg::distance(move.first, reach), bg::distance(move.second, reach)), 1e-9) << i;
      const double to_boss = bg::distance(move, boss);
      EXPECT_GE(to_boss, radius - 1e-6) << i;
      nearest_boss = std::min(nearest_boss, to_boss);
      if (jumps > 0) nearest_wall = std::min(nearest_wall, bg::distance(move, reach.outer()));
    }
    EXPECT_GE(jumps, 1);
    EXPECT_GT(ring_moves, 0);
    EXPECT_GT(wall_moves, 0);
  }
  EXPECT_NEAR(nearest_boss, radius, 1e-6);  // the passes follow the boss at the tool radius...
  EXPECT_NEAR(nearest_wall, 0, 1e-6);       // ...and the pocket wall
  for (trEntryHole& r : list) FreeLoopTreeNode(r);
}

}  // namespace
