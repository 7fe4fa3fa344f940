// The offset level loop on small fixtures, its entries and the pocket status report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

using namespace graphfix;
using namespace OpInfoPocket;

// Runs the offset level loop on small rectangles whose offset areas can be worked out by hand,
// then checks the pocket status, the region helpers, the cutting of shapes at runs in air, the
// completeness check and the drawing of a new level. The fixture swaps process-wide settings on
// entry and puts them back on exit. A test fills the set through AddLoops, which appends features
// to the shared path and nests the regions, then calls the generator and reads the result back
// through Areas. After a run, level 0 holds the boundary loops and level 1 the first offset.
class OffsetLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    // Tool 0 has radius 0 and any other number radius 1, so a test chooses between having a tool
    // and having none by the number it passes.
    ops.getMTlRad = [](int32_t tool) { return tool ? 1.0 : 0.0; };
    SetOpServiceHooks(ops);
    // The record is wiped before its fields are set, so a field that a test does not write reads
    // as zero.
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(kStepOver, 1.5);
    SetOpCreationAborted(false);
    ResetPocketStatus();
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    // A fatal failure here skips the test body, but TearDown still runs and restores the globals.
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    set_.clear();
    gPollAbort = savedPoll_;
    SetOpServiceHooks(savedOps_);
    xAccuracy = savedTol_;
    ResetPocketStatus();
  }
  // A boundary region set nested as the level driver nests it.
  void AddLoops(const std::vector<std::vector<CFeature>>& loops) {
    // Shape ranges are inclusive indices into the one shared path: two rectangles of four sides
    // get 0 to 3 and 4 to 7. The start must be read before the loop's features are appended.
    for (const auto& l : loops) {
      trShape& s = AppendDefaultRegion(set_.shapes);
      s.first = set_.path.count();
      for (const CFeature& f : l) set_.path.append(f);
      s.last = set_.path.count() - 1;
    }
    // Directions are computed from the features on the path, so nesting has to wait until every
    // loop has been added.
    NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
  }
  // Signed areas of the shapes of level k.
  std::vector<double> Areas(size_t k) {
    std::vector<double> out;
    // A missing level throws here instead of reading past the end of the list.
    const trLevShapes l = set_.levels.at(k);
    for (int32_t i = l.first; i <= l.last; ++i) {
      const trShape& s = set_.shape(i);
      // Shapes marked done that have no features are passed over, as they have no range to
      // measure. The sign is kept: counterclockwise boundaries come out positive and clockwise
      // islands negative.
      if (!s.done || s.has_features()) out.push_back(SignedArea(set_.path, s.first, s.last));
    }
    return out;
  }

  trPockShapes set_;
  trOpInfo info_;
  OpServiceHooks savedOps_;
  double savedTol_ = 0;
  int savedPoll_ = 0;
};

TEST_F(OffsetLevels, OneLevelOfARectangleShrinksItByTheFirstDistance) {
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  GenerateOffsetLevels(set_, 1.0, 0.5, false, 0, info_, 0, 0, 0, CIndexStamper());
  ASSERT_EQ(set_.levels.size(), 2u);
  const auto a = Areas(1);
  ASSERT_EQ(a.size(), 1u);
  // The distance 1.0 comes off both ends of each side: 10 - 2 = 8 and 12 - 2 = 10.
  EXPECT_NEAR(a[0], 8.0 * 10.0, 1e-6);
}

TEST_F(OffsetLevels, WallAllowanceAddsToTheFirstDistance) {
  // The stock makes the first distance 1.0 + 0.5 = 1.5, so the sides lose 3 each and become 7 and
  // 9.
  info_.set(kFirstWallStock, 0.5);
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  GenerateOffsetLevels(set_, 1.0, 0.5, false, 0, info_, 0, 0, 0, CIndexStamper());
  ASSERT_EQ(set_.levels.size(), 2u);
  const auto a = Areas(1);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NEAR(a[0], 7.0 * 9.0, 1e-6);
}

TEST_F(OffsetLevels, SeriesRunsUntilNothingIsLeft) {
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  // One flag for the single region in the set.
  std::vector<uint8_t> bits(1, 1);
  ASSERT_TRUE(RunOffsetLevels(set_, 1.0, 0.0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
  ASSERT_EQ(set_.levels.size(), 4u);
  // The offsets lie at 1.0, then 1.5 further each time: 2.5 gives 5 x 7 and 4.0 gives 2 x 4. At
  // 5.5 the side of 10 would need 11, so the series ends with four levels, the boundary included.
  const double want[] = {10 * 12, 8 * 10, 5 * 7, 2 * 4};
  for (size_t k = 0; k < 4; ++k) {
    const auto a = Areas(k);
    ASSERT_EQ(a.size(), 1u) << "level " << k;
    EXPECT_NEAR(a[0], want[k], 1e-6) << "level " << k;
  }
  // Running out of area is the normal end of a series and leaves no error status.
  EXPECT_EQ(GetPocketStatus(), 0);
}

TEST_F(OffsetLevels, IslandGrowsWhileTheBoundaryShrinks) {
  // The island 4 x 2 grown by 1: sharp corners unless the record offsets its regions, then
  // round ones (6 x 4 less the four corner squares plus a unit disc).
  struct Case {
    uint8_t offset_regions;
    double island;
  } cases[] = {{0, -24.0}, {1, -(6.0 * 4.0 - 4.0 + M_PI)}};
  for (const Case& c : cases) {
    // The set is emptied and its path opened again, or the second case would add its loops to the
    // levels of the first.
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    info_.set(kOffsetRegions, c.offset_regions);
    AddLoops({RectLoop(0, 0, 20, 10, true), RectLoop(8, 4, 12, 6, false)});
    GenerateOffsetLevels(set_, 1.0, 0.5, false, 0, info_, 0, 0, 0, CIndexStamper());
    ASSERT_EQ(set_.levels.size(), 2u);
    auto a = Areas(1);
    ASSERT_EQ(a.size(), 2u);
    // The island's area is negative, so sorting puts it first whatever order the generator stored
    // the two shapes in.
    std::sort(a.begin(), a.end());
    // With round corners the expected size is 24 - 4 + pi, about 23.14; with sharp ones it is the
    // full 24.
    EXPECT_NEAR(a[0], c.island, 1e-3) << int(c.offset_regions);
    // The boundary gives 18 x 8 in both cases, because the corners of a rectangle shrunk inwards
    // stay sharp.
    EXPECT_NEAR(a[1], 18.0 * 8.0, 1e-6);
  }
}

TEST_F(OffsetLevels, NarrowSlotLeavesNoLevel) {
  // The slot is 1.5 wide and the offset needs 1.0 from each side, 2.0 in all.
  AddLoops({RectLoop(0, 0, 20, 1.5, true)});
  GenerateOffsetLevels(set_, 1.0, 0.5, false, 0, info_, 0, 0, 0, CIndexStamper());
  EXPECT_EQ(set_.levels.size(), 1u);  // no trailing level: the offset left nothing
}

TEST_F(OffsetLevels, AbortKeepsTheLevelsMade) {
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  // The flag is raised before the run starts, so the loop stops with the boundary level alone. An
  // abort still returns true: it counts as an early end, not as a failure.
  SetOpCreationAborted(true);
  std::vector<uint8_t> bits(1, 1);
  EXPECT_TRUE(RunOffsetLevels(set_, 1.0, 0.0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
  EXPECT_EQ(set_.levels.size(), 1u);
  // The flag is process-wide and TearDown does not lower it.
  SetOpCreationAborted(false);
}

TEST_F(OffsetLevels, EngineHooksReachTheGenerator) {
  InstallPocketEngineHooks();
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  // The hook takes the record by pointer and has no display argument; the same distances as in the
  // direct call must again give one new level.
  PocketEngineHooks::Get().offsetLevels(set_, 1.0, 0.5, 0, &info_, CIndexStamper());
  EXPECT_EQ(set_.levels.size(), 2u);
}

TEST_F(OffsetLevels, RetryLeavesRecordUnchangedWhenAllTriesFail) {
  AddLoops({RectLoop(0, 0, 10, 12, true)});
  // The level list is rebuilt by hand, so that the set starts with one closed level over the
  // boundary region.
  set_.levels.clear();
  set_.close_level();
  trOpInfo before = info_;
  OffsetLevelArgs args;  // no record: every try fails
  LevelHeights h;
  EXPECT_FALSE(OffsetLevelWithRetry(set_, h, args, CIndexStamper()));
  // Failed tries must leave no extra regions behind: the boundary is still the only one.
  EXPECT_EQ(set_.count(), 1);
  EXPECT_EQ(std::memcmp(&before, &info_, sizeof info_), 0);
}

TEST(PocketStatus, ErrorIsKeptOrReplaced) {
  ResetPocketStatus();
  SetPocketStatus(-3);
  // With true as second argument a zero does not wipe a stored error, so -3 stays, while the new
  // error -4 replaces it. With false the zero is stored as well.
  SetPocketError(0, true);
  EXPECT_EQ(GetPocketError(), -3);
  SetPocketError(-4, true);
  EXPECT_EQ(GetPocketError(), -4);
  SetPocketError(0, false);
  EXPECT_EQ(GetPocketError(), 0);
  SetPocketStatus(0);
  EXPECT_EQ(GetPocketError(), 0);
  ResetPocketStatus();
}

TEST(PocketStatus, ReportShowsOnlyFailuresMeantForTheUser) {
  struct Case {
    int32_t code;
    bool script, silent, shown;
  } cases[] = {
      {-1, false, false, true}, {-3, false, false, true}, {-4, false, false, true}, {0, false, false, false},
      {-2, false, false, false}, {-5, false, false, false}, {-1, true, false, false}, {-4, false, true, false},
  };
  for (const Case& c : cases) {
    // The message log grows from call to call, so it is emptied before each case to make its size
    // the count for this code alone.
    OSKClearMessageBoxLog();
    SetScriptRunning(c.script);
    qvi_SetSilent(c.silent ? 1 : 0);
    ReportPocketError(c.code);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.shown ? 1u : 0u) << c.code << " " << c.script << " " << c.silent;
  }
  SetScriptRunning(false);
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
}

}  // namespace

namespace {

TEST(OffsetRegionTests, RangesCountsAndClasses) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  for (int k = 0; k < 3; ++k) AppendDefaultRegion(set.shapes);
  // Region 0 becomes the parent of 1 and 2, which gives it two child transitions and each of them
  // one parent.
  AddTransitionPair(set.shapes, 0, 1);
  AddTransitionPair(set.shapes, 0, 2);
  EXPECT_EQ(UnleveledRegionRange(set).first, 0);
  EXPECT_EQ(UnleveledRegionRange(set).last, 2);
  // Once a level covers regions 0 to 1, the unleveled range begins right after it, at 2.
  set.levels.push_back({0, 1});
  EXPECT_EQ(UnleveledRegionRange(set).first, 2);
  EXPECT_EQ(AllRegionsRange(set.shapes).last, 2);
  EXPECT_EQ(ChildTransitionCount(0, set.shapes), 2);
  EXPECT_EQ(ParentTransitionCount(2, set.shapes), 1);
  // An index beyond the three regions counts as having no parents.
  EXPECT_EQ(ParentTransitionCount(7, set.shapes), 0);
  trShapeList other;
  AppendDefaultRegion(other);
  // The answer is true only while the first list has a region of class 3 and the second has none;
  // the three checks go through neither, first only and both.
  EXPECT_FALSE(OnlyHereWallClass3(set.shapes, other));
  set.shape(1).wall_class = 3;
  EXPECT_TRUE(OnlyHereWallClass3(set.shapes, other));
  other[0]->wall_class = 3;
  EXPECT_FALSE(OnlyHereWallClass3(set.shapes, other));
  set.clear();
}

TEST(OffsetRegionTests, WallAllowanceBeyondTheTolerance) {
  const double saved = xAccuracy;
  xAccuracy = 0.001;
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.setMachineType(0);
  info.setKind(2);
  EXPECT_FALSE(HasWallAllowance(info));
  // Half the tolerance of 0.001 still counts as no allowance; ten times the tolerance does count.
  info.set(OpInfoCut::kAllowancePair1, 0.0005);
  EXPECT_FALSE(HasWallAllowance(info));
  info.set(OpInfoCut::kAllowancePair1, 0.01);
  EXPECT_TRUE(HasWallAllowance(info));
  xAccuracy = saved;
}

}  // namespace

namespace {

TEST(LinkRuns, ShapeWithFeaturesInAirIsCutIntoPieces) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  std::vector<CFeature> sq = RectLoop(0, 0, 10, 10, true);
  sq[1].set_nibble(1, 2, true);  // the second side runs in air
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = 0;
  for (const CFeature& f : sq) set.path.append(f);
  s.last = 3;
  s.plain_fraction = 0.5;
  // Hits are stored under the feature they belong to: 7 at the third side, 9 at the first.
  s.stock_hits[2].a = 7;
  s.stock_hits[0].a = 9;
  trShape& plain = AppendDefaultRegion(set.shapes);  // no feature in air: left alone
  plain.first = 4;
  for (const CFeature& f : RectLoop(20, 0, 30, 10, true)) set.path.append(f);
  plain.last = 7;

  LinkSplitMap splits;
  SplitShapesAtLinkRuns(set, {0, 1}, splits);
  ASSERT_EQ(set.count(), 4);
  // The source shape is kept but marked done, and its runs name the pieces appended behind the
  // existing shapes. The plain square stays open.
  EXPECT_EQ(set.shape(0).done, 1);
  EXPECT_EQ(set.shape(1).done, 0);
  EXPECT_EQ(set.shape(0).runs, (std::vector<int32_t>{2, 3}));
  // Side 1 is dropped, leaving side 0 as one piece and sides 2 to 3 as the other.
  const int32_t ranges[2][2] = {{0, 0}, {2, 3}};
  for (int k = 0; k < 2; ++k) {
    const trShape& p = set.shape(2 + k);
    EXPECT_EQ(p.first, ranges[k][0]);
    EXPECT_EQ(p.last, ranges[k][1]);
    EXPECT_EQ(p.piece, 1);
    EXPECT_EQ(p.split_source, 0);
    EXPECT_EQ(p.plain_fraction, 1.0);
    EXPECT_TRUE(p.runs.empty());
  }
  // Each piece takes the hit at its first feature (side 256) and the one after its last (side
  // 0; after the boundary's last feature comes its first).
  struct Want {
    // Piece 2 starts at side 0 and takes hit 9; side 1 follows it and has no hit, so it gets no
    // second entry. Piece 3 starts at side 2 with hit 7, and after side 3 the boundary wraps to
    // side 0, giving hit 9 again.
    int32_t side, shape, a;
  } want[] = {{256, 2, 9}, {256, 3, 7}, {0, 3, 9}};
  ASSERT_EQ(splits.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(splits[k].side, want[k].side) << k;
    EXPECT_EQ(splits[k].shape, want[k].shape) << k;
    EXPECT_EQ(splits[k].hit.a, want[k].a) << k;
  }
  EXPECT_EQ(set.shape(2).stock_hits.size(), 1u);
  EXPECT_EQ(set.shape(3).stock_hits.size(), 2u);
  set.clear();
}

}  // namespace

namespace {

TEST(LevelCompleteness, MaterialRegionsAskForAnotherRunOnce) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  trShape& stock = AppendDefaultRegion(set.shapes);
  stock.wall_class = 1;
  stock.marked_fraction = 0.95;
  AppendDefaultRegion(set.shapes);
  set.close_level();
  LevelHeights h;
  std::vector<uint8_t> bits;
  // The empty list is sized to the two regions and both flags are set, although only the first
  // region is mostly material. False asks for another run; the next call finds the flags already
  // set and returns true, which keeps the caller from repeating without end.
  EXPECT_FALSE(CheckLevelCompleteness(set, false, h, bits));
  EXPECT_EQ(bits, (std::vector<uint8_t>{1, 1}));
  EXPECT_TRUE(CheckLevelCompleteness(set, false, h, bits));  // nothing changed the second time
  set.shape(0).marked_fraction = 0.9;                          // not more than 0.9: not material
  // Emptied so that the result comes from the fraction and not from flags left by the earlier
  // calls.
  bits.clear();
  EXPECT_TRUE(CheckLevelCompleteness(set, false, h, bits));
  set.clear();
}

TEST(LevelCompleteness, MixedRingUnderAMaterialRegionMarksIt) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  trShape& stock = AppendDefaultRegion(set.shapes);  // 0: level 0, mostly material
  stock.wall_class = 1;
  stock.marked_fraction = 1.0;
  AppendDefaultRegion(set.shapes);                    // 1: level 0, plain
  set.close_level();
  set.shape(1).wall_class = 2;
  trShape& ring = AppendDefaultRegion(set.shapes);    // 2: level 1, mixed, inside 0
  ring.wall_class = 3;
  AddTransitionPair(set.shapes, 0, 2);
  trShape& other = AppendDefaultRegion(set.shapes);   // 3: level 1, mixed, inside the plain one
  other.wall_class = 3;
  AddTransitionPair(set.shapes, 1, 3);
  set.close_level();
  LevelHeights h;
  for (bool gap : {false, true}) {
    // Fresh flags for each pass, since a flag already set would count as no change.
    std::vector<uint8_t> bits(4, 0);
    EXPECT_EQ(CheckLevelCompleteness(set, gap, h, bits), gap) << gap;
    // Without the gap, ring 2 marks its parent 0, which is mostly material, while ring 3 marks
    // nothing because its parent 1 is plain. With the gap no flag changes and the level passes as
    // complete.
    EXPECT_EQ(bits, (std::vector<uint8_t>{uint8_t(gap ? 0 : 1), 0, 0, 0})) << gap;
  }
  set.clear();
}

}  // namespace

namespace {

// The drawing hooks are lambdas without captures, so what they observe is collected in these
// globals and reset for each case.
std::vector<int16_t> gDisplayCS;
int gFeaturesDrawn = 0;

TEST_F(OffsetLevels, LastLevelIsDrawnInTheOperationCSUnlessSilentOrAMixedContourLevel) {
  PathDrawHooks hooks;
  hooks.drawPathFeature = [](const CFeature&, int, int) { ++gFeaturesDrawn; };
  hooks.getDisplayCS = [](int16_t& cs, int32_t& flag) {
    cs = 5;
    flag = 1;
  };
  hooks.setDisplayCS = [](int16_t cs, int32_t flag) {
    // Only calls with flag 1, the value getDisplayCS hands out, are recorded; a drawn level must
    // make exactly one.
    if (flag == 1) gDisplayCS.push_back(cs);
  };
  SetPathDrawHooks(hooks);
  struct Case {
    const char* name;
    bool display, silent;
    int32_t kind, tool;
    bool mixed, drawn;
  } cases[] = {
      {"pocket", true, false, 2, 0, false, true},
      {"no display", false, false, 2, 0, false, false},
      {"silent", true, true, 2, 0, false, false},
      {"contour with a tool and a mixed level", true, false, 1, 1, true, false},
      {"contour without a tool", true, false, 1, 0, true, true},
      {"contour with a plain level", true, false, 1, 1, false, true},
  };
  for (const Case& c : cases) {
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    gDisplayCS.clear();
    gFeaturesDrawn = 0;
    qvi_SetSilent(c.silent ? 1 : 0);
    info_.setKind(c.kind);
    // A mixed region with a tool is offset as a range: give the range offset a ring.
    PocketLinkSeams::Get().offsetShapeRange = [](trPockShapes&, CPath& path, double, const trLevShapes&, int32_t,
                                                 int32_t, int32_t, int32_t, bool) {
      // This is the 10 x 12 loop moved in by 1.0, with one side on material as in the source, so
      // the new level is mixed too.
      std::vector<CFeature> ring = RectLoop(1, 1, 9, 11, true);
      ring[0].set_nibble(0, 1, true);
      for (const CFeature& f : ring) path.append(f);
      return true;
    };
    std::vector<CFeature> loop = RectLoop(0, 0, 10, 12, true);
    if (c.mixed) loop[0].set_nibble(0, 1, true);  // one side on material
    AddLoops({loop});
    GenerateOffsetLevels(set_, 1.0, 0.5, c.display, 0, info_, c.tool, 0, 0, CIndexStamper());
    // The level must exist in every case, so a case without drawing cannot pass merely because
    // nothing was offset.
    ASSERT_EQ(set_.levels.size(), 2u) << c.name;
    EXPECT_EQ(gFeaturesDrawn > 0, c.drawn) << c.name;
    EXPECT_EQ(gDisplayCS.size(), c.drawn ? 1u : 0u) << c.name;
  }
  // The silent flag, the draw hooks and the range seam are process-wide and TearDown does not
  // reset them.
  qvi_SetSilent(0);
  SetPathDrawHooks(PathDrawHooks{});
  PocketLinkSeams::Get().offsetShapeRange = nullptr;
}

}  // namespace
