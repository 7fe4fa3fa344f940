// The generation entries of the pocket pass steps: one offset level for a plain pocket, the whole
// ring series for an advanced one, and the stock trimmers the regions ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_generation.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using namespace graphfix;

class LevelGeneration : public opcreatetest::CreationTest {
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
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    set_.clear();
    SetOneOpPerShapeSwitch(true);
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
  void Store(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
  }
  static void FillRect(trPockShapes& set) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : RectLoop(0, 0, 10, 12, true)) set.path.append(f);
    s.last = set.path.count() - 1;
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
  }
  trPockShapes set_;
  OpServiceHooks savedOps_;
  double savedTol_ = 0;
  int savedPoll_ = 0;
};

TEST_F(LevelGeneration, AdvancedMeansAMillPocketWithTheOffsetTrimSwitch) {
  struct Case {
    int32_t machine, kind;
    uint8_t flag;
    bool advanced;
  } cases[] = {{0, 2, 1, true}, {0, 2, 0, false}, {0, 1, 1, false}, {1, 2, 1, false}, {0, 2, 2, false}};
  int16_t n = 1;
  for (const Case& c : cases) {
    trOpInfo info = Pocket(c.flag);
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    EXPECT_EQ(IsAdvancedPocketInfo(info), c.advanced) << c.machine << " " << c.kind << " " << int(c.flag);
    Store(n, info);
    EXPECT_EQ(IsAdvancedPocketProcess(n), c.advanced) << n;
    SetProcessStatus(n, 1);  // not a valid process: never advanced
    EXPECT_FALSE(IsAdvancedPocketProcess(n));
    ++n;
  }
}

// A plain pocket gets the boundary and one offset level (the level fill cuts the rest); with the
// switch set the rings run until nothing is left.
TEST_F(LevelGeneration, PlainPocketGetsOneLevelAdvancedRunsTheRings) {
  for (uint8_t advanced : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(advanced));
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    FillRect(set_);
    const trOpInfo info = Pocket(advanced);
    Store(1, info);
    std::shared_ptr<CTrimmer> trimmer;
    PrepareRegionSet2D(set_, 1.0, 0.0, 0.0, 1, info, trimmer, 0, 0, 0, false, false);
    EXPECT_FALSE(trimmer);
    if (advanced) {
      // 10 x 12 shrunk by 1, then by the stepover 1.5 twice: 8 x 10, 5 x 7, 2 x 4.
      EXPECT_EQ(set_.levels.size(), 4u);
      const trLevShapes last = set_.levels.back();
      ASSERT_EQ(last.first, last.last);
      const trShape& s = set_.shape(last.first);
      EXPECT_NEAR(SignedArea(set_.path, s.first, s.last), 2.0 * 4.0, 1e-6);
    } else {
      ASSERT_EQ(set_.levels.size(), 2u);
      const trShape& s = set_.shape(set_.levels[1].first);
      EXPECT_NEAR(SignedArea(set_.path, s.first, s.last), 8.0 * 10.0, 1e-6);
    }
  }
}

TEST_F(LevelGeneration, ATrimRegionPutsOneTwoDimensionalTrimmerIntoTheHolder) {
  for (int32_t method : {0, 1}) {
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    FillRect(set_);
    set_.shape(0).region_method = method;
    const trOpInfo info = Pocket(1);
    std::shared_ptr<CTrimmer> trimmer;
    GenerateWithStockTrimmer2D(set_, 1.0, 0.0, 0.0, 0, info, trimmer, 3, 0, 0, false, false);
    EXPECT_EQ(trimmer != nullptr, method == 1) << method;
    if (trimmer) EXPECT_NE(dynamic_cast<G2StockTrimmer*>(trimmer.get()), nullptr);
    // A holder already filled keeps its trimmer.
    std::shared_ptr<CTrimmer> held = std::make_shared<G3StockTrimmer>();
    CTrimmer* before = held.get();
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    FillRect(set_);
    set_.shape(0).region_method = method;
    GenerateWithStockTrimmer2D(set_, 1.0, 0.0, 0.0, 0, info, held, 3, 0, 0, false, false);
    EXPECT_EQ(held.get(), before);
  }
}

// A source that hands out one rectangle and records what it was asked.
class RectSource : public PocketRegionSource {
 public:
  void FillRegions(trPockShapes& set, int32_t tool) override {
    ++fills;
    asked_tool = tool;
    if (!set.path.is_open()) set.open_path();
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : RectLoop(0, 0, 10, 12, true)) set.path.append(f);
    s.last = set.path.count() - 1;
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
    s.wall_class = wall_class;
  }
  CPathRgn* StockRegion() override {
    ++stock_asks;
    return nullptr;
  }
  int fills = 0, stock_asks = 0;
  int32_t asked_tool = -1, wall_class = 2;
};

TEST_F(LevelGeneration, SliceEntryRunsOnlyForAdvancedPocketsAndTrimsMaterialRegions) {
  struct Case {
    uint8_t advanced;
    int32_t wall_class;
    int fills, stock_asks;
  } cases[] = {{0, 2, 0, 0}, {1, 2, 1, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.advanced) * 10 + c.wall_class);
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    const trOpInfo info = Pocket(c.advanced);
    Store(1, info);
    RectSource source;
    source.wall_class = c.wall_class;
    PrepareRegionSet3D(source, set_, 1, info, true);
    EXPECT_EQ(source.fills, c.fills);
    EXPECT_EQ(source.stock_asks, c.stock_asks);
    if (c.fills) {
      EXPECT_EQ(source.asked_tool, 3);
      EXPECT_GE(set_.levels.size(), 2u);
    } else {
      EXPECT_EQ(set_.count(), 0);
    }
  }
}

}  // namespace

namespace {

// The regions of a set as one: two 4 x 4 squares 1 apart, or a 10 x 10 square with a 2 x 2
// island. Grown by 0.6 the squares close the gap and become one region; shrunk by 0.6 they stay
// two; the square with its island shrunk by 1 keeps the grown island inside it as its island.
TEST_F(LevelGeneration, RegionsOffsetAsOneAreBuiltAgainAsARegionSet) {
  struct Case {
    std::vector<std::vector<CFeature>> loops;
    double distance;
    std::vector<int32_t> parities;  // of the rebuilt regions, in order
    double min_x, max_x;            // of all rebuilt features
  };
  const Case cases[] = {
      {{RectLoop(0, 0, 4, 4, true), RectLoop(5, 0, 9, 4, true)}, 0.6, {0}, -0.6, 9.6},
      {{RectLoop(0, 0, 4, 4, true), RectLoop(5, 0, 9, 4, true)}, -0.6, {0, 0}, 0.6, 8.4},
      {{RectLoop(0, 0, 10, 10, true), RectLoop(4, 4, 6, 6, false)}, -1.0, {0, 1}, 1.0, 9.0},
  };
  pockettest::PocketEngineEnv engine;  // the region offsets
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    trPockShapes source;
    ASSERT_TRUE(source.open_path());
    for (const auto& loop : c.loops) {
      trShape& s = AppendDefaultRegion(source.shapes);
      s.first = source.path.count();
      for (const CFeature& f : loop) source.path.append(f);
      s.last = source.path.count() - 1;
    }
    NestRegions(source.shapes, source.path, RegionDirections(source.shapes, source.path), true);
    trPockShapes target;
    ASSERT_TRUE(target.open_path());
    AppendDefaultRegion(target.shapes);  // emptied first
    OffsetRegionsAsOne(c.distance, 0, 0.0, source.shapes, source.path, target.shapes, target.path);
    std::vector<int32_t> parities = RegionParities(target.shapes);
    std::sort(parities.begin(), parities.end());
    EXPECT_EQ(parities, c.parities);
    CBox3d box;
    ASSERT_TRUE(target.path.bbox_2d(box));
    EXPECT_NEAR(box.min.x, c.min_x, 1e-3);
    EXPECT_NEAR(box.max.x, c.max_x, 1e-3);
    for (const trShapePtr& s : target.shapes) EXPECT_TRUE(s && s->has_features());
    target.clear();
    source.clear();
  }
}

}  // namespace
