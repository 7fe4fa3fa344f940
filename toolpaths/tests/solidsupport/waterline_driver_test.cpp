// The waterline run of one process over a part without solids: what it answers for a process
// without a mill tool, the levels it still builds (hand-computed from the record), the level
// lift it drops when there is no face, the sets it leaves empty, and the contour engine's
// face-section route that now runs it.
#include "toolpaths/solidsupport/waterline_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "document/opcreate/process_geometry.h"
#include "document/op_setters.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/solid_level_regions.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/solidsupport/mill_run_services.h"

namespace {

constexpr int16_t kTool = runtest::kRunTool;

// The process geometry of a test: closed rectangles, each at a height of its own, given out with
// their start points (and so their Z).
struct Rect {
  double x0, y0, x1, y1, z;
};
std::vector<Rect> gRects;
CFeature Seg(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
class RectHolder : public CProcGeo {
 public:
  int32_t GetCount() const override { return int32_t(gRects.size()); }
  CPath& GetPath(int32_t i, CPath& path) override {
    const Rect& r = gRects[size_t(i)];
    const TPt3d p[4] = {{r.x0, r.y0, r.z}, {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}};
    for (int k = 0; k < 4; ++k) path.append(Seg(p[k], p[(k + 1) % 4]));
    return path;
  }
  bool GetStartPt(int32_t i, TPt3d& pt) override {
    const Rect& r = gRects[size_t(i)];
    pt = TPt3d{r.x0, r.y0, r.z};
    return true;
  }
};
void RectHolders(int16_t, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary = std::make_shared<RectHolder>();
  secondary = std::make_shared<CProcGeo>();
}

class WaterlineDriver : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(0.25);
    services_.Install();
    savedContour_ = GetContourEngineHooks();
    // The slices of a process are what is left of its stock: the work pieces are this machine's
    // (none), not those an earlier test's machine left in the table.
    BuildWPTableNow();
  }
  void TearDown() override {
    GetContourEngineHooks() = savedContour_;
    services_.Restore();
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  // A pocket record from 0 to -1 in steps of at most 0.3.
  static trOpInfo PocketRecord() {
    trOpInfo info = MillInfo(2, 1.0, 0.1);
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, 0.001);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -1.0);
    info.set(OpInfoCut::kDepthStep, 0.3);
    info.set(OpInfoSolidLevels::kStopAtFlats, uint8_t(1));
    return info;
  }
  static void ExpectFourEvenLevels(const std::vector<double>& zs) {
    // 1 - 3 x 0.3 is beyond the tolerance: four even cuts of 0.25.
    const std::vector<double> want = {-0.25, -0.5, -0.75, -1};
    ASSERT_EQ(zs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(zs[i], want[i], 1e-12) << i;
  }
  runtest::MillRunServices services_;
  ContourEngineHooks savedContour_;
};

TEST_F(WaterlineDriver, AProcessWithoutAMillToolGetsNoLevelsAndNoRegions) {
  MakeProcess(1, PocketRecord(), 9);  // no tool 9
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, true, true, true, false);
  ZLevelList levels;
  EXPECT_EQ(ComputeWaterlineRegions(1, levels, 2, sets, false, false), -5253);
  EXPECT_EQ(levels.count, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RgnContainerCount(sets[i]), 0) << i;
}

TEST_F(WaterlineDriver, AProcessWithoutFacesDropsTheLevelLiftAndStillGetsItsLevels) {
  MakeProcess(1, PocketRecord(), kTool);
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, true, true, true, false);
  SetLevelLift(0.7);
  ZLevelList levels;
  ASSERT_EQ(ComputeWaterlineRegions(1, levels, 2, sets, true, false), 0);
  EXPECT_EQ(LevelLift(), 0);  // not the record's tolerance the parameters set first
  std::vector<double> zs;
  levels.ToZValues(zs);
  ExpectFourEvenLevels(zs);
  EXPECT_EQ(levels.data[3].lifted, 1);
  // No part and no fixture faces: nothing is written to any set.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RgnContainerCount(sets[i]), 0) << i;
}

TEST_F(WaterlineDriver, GivenLevelsAreKept) {
  MakeProcess(1, PocketRecord(), kTool);
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, false, false, false);
  ZLevelList levels;
  const ZLevel given[2] = {{-0.4, 1, 1}, {-0.9, 0, 0}};
  TArrayAppend(levels, 2, given);
  ASSERT_EQ(ComputeWaterlineRegions(1, levels, 1, sets, false, true), 0);
  ASSERT_EQ(levels.count, 2);
  EXPECT_EQ(levels.data[0].z, -0.4);
  EXPECT_EQ(levels.data[0].flat, 1);
  EXPECT_EQ(levels.data[1].z, -0.9);
}

TEST_F(WaterlineDriver, TheContourEnginesFaceSectionsComeFromTheWaterlineRun) {
  MakeProcess(1, PocketRecord(), kTool);
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, false, false, false);
  LevelRecordList records;
  // Without the hook the route computes nothing.
  GetContourEngineHooks() = ContourEngineHooks{};
  EXPECT_EQ(ComputeFaceSectionLevels(1, records, 2, sets, false, false), 0);
  EXPECT_EQ(records.count(), 0);
  InstallWaterlineHooks();
  ASSERT_EQ(ComputeFaceSectionLevels(1, records, 2, sets, false, false), 0);
  std::vector<double> zs;
  for (int32_t i = 0; i < records.count(); ++i) zs.push_back(records[i].z);
  ExpectFourEvenLevels(zs);
  // Levels handed in come back with their flat flag.
  LevelRecordList given;
  const LevelRecord r[2] = {{-0.4, 1}, {-0.9, 0}};
  given.Insert(0, 2, r);
  ASSERT_EQ(ComputeFaceSectionLevels(1, given, 2, sets, false, true), 0);
  ASSERT_EQ(given.count(), 2);
  EXPECT_EQ(given[0].z, -0.4);
  EXPECT_EQ(given[0].flags & 0xFF, 1);
  EXPECT_EQ(given[1].flags & 0xFF, 0);
  // A process without a mill tool reports its code through the route.
  MakeProcess(2, PocketRecord(), 9);
  LevelRecordList none;
  EXPECT_EQ(ComputeFaceSectionLevels(2, none, 2, sets, false, false), -5253);
}

TEST_F(WaterlineDriver, PocketRegionsWithoutASelectionOrABoxLimitAreEmpty) {
  const SolidSectionHooks saved = GetSolidSectionHooks();
  trOpInfo info = PocketRecord();
  info.set(OpInfoSolidLevels::kMergedLevels, uint8_t(1));
  CRgnContainer* part = nullptr;
  CRgnContainer* fixture = nullptr;
  OpenRgnPath(&part, 2, -1, 1, true);
  OpenRgnPath(&fixture, 2, -1, 1, true);
  std::vector<double> zs = {1, 2};
  std::vector<bool> flags = {true};
  EXPECT_EQ(PocketRegionsFromSolids(info, kTool, part, fixture, zs, flags), 0);
  EXPECT_TRUE(zs.empty());
  EXPECT_TRUE(flags.empty());
  EXPECT_EQ(RgnContainerCount(part), 0);
  EXPECT_EQ(RgnContainerCount(fixture), 0);
  zs = {1};
  EXPECT_EQ(PocketRegionsFromSolids(info, 9, part, fixture, zs, flags), -5253);
  EXPECT_TRUE(zs.empty());
  // The pocket engine's section regions now come from here, not the placeholder's 60281.
  SetSolidSectionHooks(SolidSectionHooks{});
  EXPECT_EQ(BuildSectionRgns(info, kTool, part, fixture, zs, flags), 60281);
  InstallSolidPocketRegionHooks();
  EXPECT_EQ(BuildSectionRgns(info, kTool, part, fixture, zs, flags), 0);
  EXPECT_EQ(BuildSectionRgns(info, 9, part, fixture, zs, flags), -5253);
  SetSolidSectionHooks(saved);
  CloseRgnPath(&part);
  CloseRgnPath(&fixture);
}

TEST_F(WaterlineDriver, BodyOutlinesOfNoLevelsLeaveTheSetAlone) {
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  CPathRgn held(1, -2);
  held.begin_shape(true, true);
  held.add(Seg({0, 0, -2}, {1, 0, -2}));
  held.add(Seg({1, 0, -2}, {0, 1, -2}));
  held.add(Seg({0, 1, -2}, {0, 0, -2}));
  held.end_shape();
  RgnContainerAdd(out, held);
  const trOpInfo info = PocketRecord();
  // No levels: nothing is done, not even the tool checked.
  EXPECT_EQ(BodyOutlinesAtLevels(1, 9, info, 1, {}, *out), 0);
  EXPECT_EQ(RgnContainerCount(out), 1);
  EXPECT_EQ(BodyOutlinesAtLevels(1, 9, info, 1, {-0.5}, *out), -5253);
  EXPECT_EQ(RgnContainerCount(out), 1);
  CloseRgnPath(&out);
}

class WaterlineProcGeo : public WaterlineDriver {
 protected:
  void SetUp() override {
    WaterlineDriver::SetUp();
    savedBuilder_ = SetProcessGeometryBuilder(RectHolders);
    gRects.clear();
  }
  void TearDown() override {
    SetProcessGeometryBuilder(savedBuilder_);
    gRects.clear();
    WaterlineDriver::TearDown();
  }
  ProcessGeometryBuilder savedBuilder_ = nullptr;
};

TEST_F(WaterlineProcGeo, TheLevelsOfTheBoundaryShapesLieBelowTheTopOfTheOuterOnes) {
  MakeProcess(1, PocketRecord(), kTool);
  std::vector<double> levels = {5};
  EXPECT_FALSE(GetProcGeoLevels(1, levels));  // no shape
  EXPECT_TRUE(levels.empty());
  gRects = {{0, 0, 10, 10, 0},                      // outer, its top
            {2, 2, 4, 4, -0.4},                     // islands of it
            {6, 6, 8, 8, -0.4},                     // the same level once
            {2, 6, 4, 8, -xAccuracy / 2},           // within the tolerance of the top
            {20, 0, 30, 10, -0.7}};                 // a second outer one, lower
  ASSERT_TRUE(GetProcGeoLevels(1, levels));
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0], -0.4);
  EXPECT_EQ(levels[1], -0.7);
  RectHolder h;
  EXPECT_EQ(MultiZTopZ(h), 0);
  gRects = {{2, 2, 4, 4, -0.4}};
  EXPECT_EQ(MultiZTopZ(h), -0.4);
  gRects.clear();
  EXPECT_EQ(MultiZTopZ(h), -3.4e38);
}

TEST_F(WaterlineProcGeo, ReplicatedBoundaryRegionsRepeatTheFirstLevelsRegionAtEveryLevel) {
  MakeProcess(1, PocketRecord(), kTool);  // tool side 0: regions of kind 1
  gRects = {{0, 0, 10, 10, 3}, {2, 2, 4, 4, 3}};
  CRgnContainer* a = nullptr;
  CRgnContainer* b = nullptr;
  OpenRgnPath(&a, 2, -1, 1, true);
  OpenRgnPath(&b, 2, -1, 1, true);
  // What the sets held before is dropped.
  CPathRgn old(0, 9);
  old.begin_shape(true, true);
  old.add(Seg({0, 0, 9}, {1, 0, 9}));
  old.add(Seg({1, 0, 9}, {0, 1, 9}));
  old.add(Seg({0, 1, 9}, {0, 0, 9}));
  old.end_shape();
  RgnContainerAdd(b, old);
  ASSERT_EQ(RgnContainerCount(b), 1);
  ProcGeoRegionsAtLevels(1, {-0.2, -0.5}, true, a, b);
  ASSERT_EQ(RgnContainerCount(a), 2);
  const double zs[2] = {-0.2, -0.5};
  for (int i = 0; i < 2; ++i) {
    CPathRgn& r = *a->regions[size_t(i)];
    EXPECT_EQ(r.z(), zs[i]);
    EXPECT_EQ(r.direction(), 1);
    ASSERT_EQ(r.shape_count(), 2) << i;
    for (const CPathShape& sh : r.shapes())
      for (int32_t k = sh.first; k <= sh.last; ++k) {
        CFeature f;
        r.path()->get(k, f);
        EXPECT_NEAR(f.start().z, zs[i], 1e-12) << i;
      }
  }
  EXPECT_EQ(RgnContainerCount(b), 0);  // the second geometry is empty
  CloseRgnPath(&a);
  CloseRgnPath(&b);
}

// The face boxes of a mode-4 run grow by how far the allowances reach past the cutter, and by
// the cutter itself when the scans are not extended by the boxes; other modes keep them.
TEST(WaterlineFaceBoxes, GrowByTheAllowanceReachInModeFourOnly) {
  struct Case {
    const char* what;
    int32_t mode;
    uint8_t extendByBox;
    double stockA, stockB, altA;
    double grow;  // by hand, for a cutter of radius 0.25
  };
  const Case cases[] = {
      {"the larger alternate less the radius, plus the radius", 4, 0, 0.1, 0.05, 0.5, 0.5},
      {"extended by the box: the reach alone", 4, 1, 0.1, 0.05, 0.5, 0.25},
      {"the larger primary", 4, 1, 0.6, 0.1, 0.5, 0.45},
      {"allowances within the cutter reach nothing", 4, 1, 0.1, 0.05, 0.01, 0},
      {"... and the radius when not extended", 4, 0, 0.1, 0.05, 0.01, 0.25},
      {"mode 5 keeps its boxes", 5, 0, 0.1, 0.05, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    info.set(OpInfoField<int32_t>{3555}, int32_t(0));  // primary allowance mode: single values
    info.set(OpInfoField<int32_t>{3559}, int32_t(0));  // alternate mode: single values
    info.set(OpInfoField<double>{3572}, c.stockA);
    info.set(OpInfoField<double>{3580}, c.stockB);
    info.set(OpInfoField<double>{3644}, c.altA);
    ASSERT_DOUBLE_EQ(info.GetStockA() + info.GetStockB(), c.stockA + c.stockB);
    ASSERT_DOUBLE_EQ(info.GetAltStockA() + info.GetAltStockB(), c.altA);
    SurfaceParams params;
    params.toolRadius = 0.25;
    params.mode = c.mode;
    params.extendByBox = c.extendByBox;
    const CBox3d a{{2, 1, 0}, {0, 0, 0}}, b{{9, 8, 0}, {5, 6, 0}};
    BoxList boxes;
    boxes.boxes = {a, b};
    GrowFaceBoxesByAllowance(info, params, boxes);
    ASSERT_EQ(boxes.count(), 2);
    for (int i = 0; i < 2; ++i) {
      const CBox3d& was = i == 0 ? a : b;
      const CBox3d& now = boxes.boxes[size_t(i)];
      EXPECT_NEAR(now.max.x, was.max.x + c.grow, 1e-12) << i;
      EXPECT_NEAR(now.max.y, was.max.y + c.grow, 1e-12) << i;
      EXPECT_NEAR(now.min.x, was.min.x - c.grow, 1e-12) << i;
      EXPECT_NEAR(now.min.y, was.min.y - c.grow, 1e-12) << i;
      EXPECT_EQ(now.max.z, 0);
      EXPECT_EQ(now.min.z, 0);
    }
    BoxList none;
    GrowFaceBoxesByAllowance(info, params, none);
    EXPECT_TRUE(none.IsEmpty());
  }
}

}  // namespace
