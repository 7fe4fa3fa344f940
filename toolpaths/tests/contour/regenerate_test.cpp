// Chain contours regenerated against the level regions of the solids: an operation that already
// matches is left alone, check regions are united or subtracted by the tool side and the
// orientation, a user stop keeps the chain path, and a chain contour made by the contour
// generator follows the engine's regions where they differ from the chain.
#include <gtest/gtest.h>

#include "document/op_info_setters.h"
#include "geometry/select_list.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/events.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

struct Stub {
  std::vector<std::vector<CFeature>> checks;  // set 2 at every level asked for
  std::vector<std::vector<CFeature>> clips;   // set 4
  std::vector<double> engineLevels;           // when the levels are not given
  int calls = 0;
};
Stub gStub;

int16_t StubSections(int16_t, LevelRecordList& records, int32_t, ContourRegionSets& sets, bool, bool useGiven) {
  ++gStub.calls;
  std::vector<double> zs;
  if (useGiven) {
    for (int32_t i = 0; i < records.count(); ++i) zs.push_back(records[i].z);
  } else {
    zs = gStub.engineLevels;
    for (double z : zs) {
      LevelRecord r{z, 0};
      records.Insert(records.count(), 1, &r);
    }
  }
  for (double z : zs) {
    std::vector<std::vector<CFeature>> c, k;
    for (const auto& s : gStub.checks) c.push_back(AtZ(s, z));
    for (const auto& s : gStub.clips) k.push_back(AtZ(s, z));
    if (!c.empty()) AddRegion(sets[2], z, c);
    if (!k.empty()) AddRegion(sets[4], z, k);
  }
  return 0;
}

class Regenerate : public SolidContourTest {
 protected:
  void SetUp() override {
    SolidContourTest::SetUp();
    gStub = Stub{};
    GetContourEngineHooks().faceSectionLevels = StubSections;
    saved_ = GetStepperServices();
    StepperServices steps = saved_;
    steps.GetToolType = [](int32_t) { return int32_t(0); };
    SetStepperServices(steps);
    InstallRegionEngineHooks();
    ToolRadius() = 1.0;
  }
  void TearDown() override {
    SetStepperServices(saved_);
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    SetOpCreationStopRequested(false);
    SolidContourTest::TearDown();
  }
  StepperServices saved_;

  // An operation whose toolpath is one closed pass of the square [0, 10]^2 at z -1, cut
  // counter-clockwise or clockwise, with the tool on side.
  int16_t ChainOp(uint8_t side, bool clockwise) {
    trOpInfo info = SolidInfo();
    info.set(OpInfoCommon::kToolSide, side);
    const int16_t op = MakeOp(info);
    std::vector<CFeature> pass = SquareFeatures(0, 0, 10, -1);
    if (clockwise) {
      std::reverse(pass.begin(), pass.end());
      for (CFeature& f : pass) f.reverse();
    }
    std::vector<CFeature> path = {Marker(EndEntryCT), Marker(CRCOnCT)};
    path.insert(path.end(), pass.begin(), pass.end());
    path.push_back(Marker(CRCOffCT));
    WriteOpPath(op, path);
    return op;
  }
  static double MaxX(const std::vector<CFeature>& path) {
    double x = -1e9;
    for (const CFeature& f : path)
      if (IsReaderMotion(f)) x = std::max({x, f.start().x, f.end().x});
    return x;
  }
  static bool ReachesX(const std::vector<CFeature>& path, double x, double y0, double y1) {
    for (const CFeature& f : path)
      if (IsReaderMotion(f))
        for (const TPt3d& p : {f.start(), f.end()})
          if (std::fabs(p.x - x) < 1e-6 && p.y > y0 - 1e-6 && p.y < y1 + 1e-6) return true;
    return false;
  }
};

TEST_F(Regenerate, AChainThatAlreadyMatchesTheSolidsIsLeftAlone) {
  gStub.clips = {SquareFeatures(-5, -5, 20, 0)};  // clipping by a larger region changes nothing
  const int16_t op = ChainOp(1, false);
  const std::vector<CFeature> before = OpPath(op);
  trOpInfo info;
  GetOpInfo(&info, op);
  info.set(OC::kMode, int32_t(1));
  SetOpInfo(op, info);
  RegenerateContourOp(op, 1, 1, false);
  EXPECT_EQ(gStub.calls, 1);
  EXPECT_EQ(Tokens(OpPath(op)), Tokens(before));
  trOpInfo after;
  GetOpInfo(&after, op);
  EXPECT_EQ(after.get(OC::kMode), 1);
  EXPECT_FALSE(IsOpCreationAborted());
}

TEST_F(Regenerate, CheckRegionsAreUnitedOrSubtractedByToolSideAndOrientation) {
  struct C {
    const char* name;
    uint8_t side;
    bool clockwise;
    bool united;
  };
  const std::vector<C> cases = {
      {"side 0, counter-clockwise", 0, false, false},
      {"side 1, counter-clockwise", 1, false, true},
      {"side 0, clockwise", 0, true, true},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    gStub = Stub{};
    gStub.checks = {SquareFeatures(8, 4, 4, 0)};  // over the right side of the pass
    const int16_t op = ChainOp(c.side, c.clockwise);
    ContourRegionSets sets;
    CRgnContainer* shapes = NewSet();
    bool changed = false;
    ASSERT_EQ(ComputeContourOpRegions(op, 1, changed, sets, shapes, 1, false), 0);
    CloseRgnPath(&shapes);
    EXPECT_TRUE(changed);
    // The regions written into the toolpath, before assembly: the outline grows round the check
    // region to x 12, or a notch runs in to x 8. The check region's sides carry nibble 4.
    const std::vector<CFeature> path = OpPath(op);
    EXPECT_EQ(ReachesX(path, 12, 4, 8), c.united);
    EXPECT_EQ(ReachesX(path, 8, 4, 8), !c.united);
    for (const CFeature& f : path)
      if (IsReaderMotion(f) && (std::fabs(f.start().x - 12) < 1e-6 || std::fabs(f.start().x - 8) < 1e-6))
        EXPECT_TRUE(FeatureHasFlag4(f));
    trOpInfo info;
    GetOpInfo(&info, op);
    EXPECT_EQ(info.get(OC::kMode), 0);
  }
}

TEST_F(Regenerate, AUserStopDuringTheMergeKeepsTheChainPathAndLeavesTheAbortFlagClear) {
  gStub.checks = {SquareFeatures(8, 4, 4, 0)};
  const int16_t op = ChainOp(1, false);
  const std::vector<CFeature> before = OpPath(op);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, ::Point{0, 0}, cmdKey}), noErr);
  RegenerateContourOp(op, 1, 1, false);
  EXPECT_EQ(Tokens(OpPath(op)), Tokens(before));
  EXPECT_FALSE(IsOpCreationAborted());
  // The chain route's loop sees the stop and regenerates no further operation.
  EXPECT_TRUE(IsOpCreationStopRequested());
}

TEST_F(Regenerate, AChainContourOfTheGeneratorFollowsTheEngineRegionsWhereTheyDiffer) {
  // A clip region that cuts the right part of every level away from x 5 on.
  gStub.clips = {SquareFeatures(-20, -20, 25, 0)};
  gStub.engineLevels = {-1, -2};
  std::vector<GeoRef> rect = Rectangle(0, 0, 10, 10);
  for (const GeoRef& g : rect) Select(g);
  trOpInfo info = ContourInfo();
  info.set(OC::kXYOffset, 0.0);
  MakeProcess(1, info);
  std::vector<int16_t> slots, ops;
  CreateContourOpsForProcess(1, false, false, slots, nullptr);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_GE(gStub.calls, 1);
  const std::vector<CFeature> path = OpPath(ops[0]);
  // The chain would be cut beyond x 10 (outside, tool radius 1); the clip keeps every cutting
  // move at or left of x 5, on both levels.
  EXPECT_LE(MaxX(path), 5 + 1e-6);
  bool lv1 = false, lv2 = false;
  for (const CFeature& f : path)
    if (IsReaderMotion(f) && std::fabs(f.start().x - 5) < 1e-6 && std::fabs(f.end().x - 5) < 1e-6) {
      lv1 = lv1 || std::fabs(f.start().z + 1) < 1e-6;
      lv2 = lv2 || std::fabs(f.start().z + 2) < 1e-6;
    }
  EXPECT_TRUE(lv1);
  EXPECT_TRUE(lv2);
}

}  // namespace
