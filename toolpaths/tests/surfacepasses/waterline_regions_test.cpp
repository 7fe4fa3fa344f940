// Waterline regions of a model through the stand-in module: both scan families are cut, the
// crossings traced into loops per level, and the loops held against the closed forms of the
// surfaces the stand-in answers (a flat rectangle, a sphere).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/waterline_loops.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"
#include "toolpaths/tests/surfacepasses/surface_run_fixture.h"

namespace {

constexpr double kTol = 0.001;

class WaterlineRegionsTest : public StandInModule, protected SurfaceRunParts {
 protected:
  void SetUp() override {
    Load(KV_TOOLPATH_CORE_DIR);
    InstallToolpathCoreHooks();  // the sets' release frees the offset data the run hangs on them
    StartRun(kTol);
    FreeCutBuffers();  // the run takes its own
    SetClearanceZ(10);
    SetLevelLift(0);
    OpenRgnPath(&regions_, 2, -1, 1, true);
    ASSERT_NE(regions_, nullptr);
  }
  void TearDown() override {
    CloseRgnPath(&regions_);
    ASSERT_EQ(InitCutBuffers(), 0);
    FinishRun();
    StandInModule::TearDown();
  }
  // One drive face over the box; the stand-in answers every plane of a batch with p.
  int16_t Run(const StandInPlane& p, const double* box, VSJob& job, const std::vector<double>& zs, int32_t type) {
    control().planes.assign(10, p);
    SurfaceModel m;
    FaceEntry e;
    e.face = 7, e.faceClass = 1, e.isSolidBody = 1;
    e.minX = box[0], e.minY = box[1], e.maxX = box[2], e.maxY = box[3];
    m.partList.Append(e);
    TessellationSet t(1);
    t[0] = MakeTriangleChain();
    ZLevelList levels;
    for (double z : zs) {
      const ZLevel l{z, 0, 0};
      TArrayAppend(levels, 1, &l);
    }
    return WaterlineRegionsOfModel(*regions_, job, m, levels, false, false, type, t, 1, kTol);
  }
  static std::vector<std::vector<TPt3d>> Loops(CPathRgn& r) {
    std::vector<std::vector<TPt3d>> out;
    for (const CPathShape& s : r.shapes()) {
      out.emplace_back();
      for (int32_t i = s.first; i <= s.last; ++i) {
        CFeature f;
        r.path()->get(i, f);
        out.back().push_back(f.start());
      }
    }
    return out;
  }
  CRgnContainer* regions_ = nullptr;
};

TEST_F(WaterlineRegionsTest, AFlatFloorGivesItsOutlineAboveAndNothingBelow) {
  StandInPlane p;
  p.flat = true;
  p.height = 0;
  p.rect[0] = -1, p.rect[1] = -1, p.rect[2] = 2, p.rect[3] = 1;
  p.chords = 4;
  const double box[4] = {-3, -3, 4, 3};
  VSJob job = RunJob(2, 0.25, 0, 0.1, kTol);
  ASSERT_EQ(Run(p, box, job, {0.5, -0.5}, 2), 0);
  ASSERT_EQ(RgnContainerCount(regions_), 1);
  CPathRgn& r = *regions_->regions[0];
  EXPECT_EQ(r.z(), 0.5);
  const auto loops = Loops(r);
  ASSERT_EQ(loops.size(), 1u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const TPt3d& q : loops[0]) {
    // Every vertex lies on the rectangle's outline.
    const bool onX = std::fabs(q.x + 1) < 1e-9 || std::fabs(q.x - 2) < 1e-9;
    const bool onY = std::fabs(q.y + 1) < 1e-9 || std::fabs(q.y - 1) < 1e-9;
    EXPECT_TRUE(onX || onY) << q.x << " " << q.y;
    EXPECT_NEAR(q.z, 0.5, 1e-12);
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  EXPECT_NEAR(minX, -1, 1e-9);
  EXPECT_NEAR(maxX, 2, 1e-9);
  EXPECT_NEAR(minY, -1, 1e-9);
  EXPECT_NEAR(maxY, 1, 1e-9);
  EXPECT_GT(control().count("VS_get_cuts") + control().count("VS_get_cuts_bull"), 0);
}

TEST_F(WaterlineRegionsTest, ABallOverASphereLeavesTheRingBetweenTheLevelCircleAndTheRim) {
  StandInPlane p;
  p.sphere = true;
  p.radius = 2;
  p.chords = 256;
  const double R = 0.5, g = 2 + R;
  const double box[4] = {-g, -g, g, g};
  VSJob job = RunJob(0, R, R, 0.1, kTol);
  const double L = 1;
  // The tip of the ball lies R below its centre on the grown sphere; the rim is where the
  // profile leaves the section (the centre at the sphere's equator).
  const double inner = std::sqrt(g * g - (L + R) * (L + R));
  ASSERT_EQ(Run(p, box, job, {L}, 3), 0);
  ASSERT_EQ(RgnContainerCount(regions_), 1);
  const auto loops = Loops(*regions_->regions[0]);
  ASSERT_EQ(loops.size(), 2u);
  int innerLoops = 0;
  for (const auto& loop : loops) {
    const bool isInner = std::hypot(loop[0].x, loop[0].y) < (inner + g) / 2;
    innerLoops += isInner;
    for (const TPt3d& q : loop) EXPECT_NEAR(std::hypot(q.x, q.y), isInner ? inner : g, 0.01) << q.x << " " << q.y;
  }
  EXPECT_EQ(innerLoops, 1);
}

TEST_F(WaterlineRegionsTest, InsideBoundaryChainsOnlyTheChainsAreaIsClear) {
  // A flat floor wider than a square boundary chain: the region at a level above the floor is
  // the chain's square.
  StandInPlane p;
  p.flat = true;
  p.height = 0;
  p.rect[0] = -2, p.rect[1] = -2, p.rect[2] = 3, p.rect[3] = 2;
  p.chords = 1;
  control().planes.assign(10, p);
  SurfaceModel m;
  FaceEntry e;
  e.face = 7, e.faceClass = 1, e.isSolidBody = 1;
  e.minX = -2, e.minY = -2, e.maxX = 3, e.maxY = 2;
  m.partList.Append(e);
  const double sq[5][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}};
  m.chains = static_cast<BoundaryChain*>(std::calloc(1, sizeof(BoundaryChain)));
  m.chainCount = 1;
  m.chains[0].count = 5;
  m.chains[0].points = static_cast<BoundaryPoint*>(std::calloc(5, sizeof(BoundaryPoint)));
  for (int i = 0; i < 5; ++i) m.chains[0].points[i].x = sq[i][0], m.chains[0].points[i].y = sq[i][1];
  TessellationSet t(1);
  t[0] = MakeTriangleChain();
  ZLevelList levels;
  const ZLevel l{0.5, 0, 0};
  TArrayAppend(levels, 1, &l);
  VSJob job = RunJob(2, 0.25, 0, 0.1, kTol);
  ASSERT_EQ(WaterlineRegionsInBoundary(*regions_, job, m, levels, false, t, 1), 0);
  ASSERT_EQ(RgnContainerCount(regions_), 1);
  const auto loops = Loops(*regions_->regions[0]);
  ASSERT_EQ(loops.size(), 1u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const TPt3d& q : loops[0]) {
    EXPECT_TRUE(std::fabs(std::fabs(q.x) - 0.5) < 1e-6 || std::fabs(std::fabs(q.y) - 0.5) < 1e-6) << q.x << " " << q.y;
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  // The outermost lines are moved in by a hundredth of the spacing.
  EXPECT_NEAR(minX, -0.5, 0.002);
  EXPECT_NEAR(maxX, 0.5, 0.002);
  EXPECT_NEAR(minY, -0.5, 0.002);
  EXPECT_NEAR(maxY, 0.5, 0.002);
}

TEST_F(WaterlineRegionsTest, OneScanLineIsTooFew) {
  StandInPlane p;
  p.flat = true;
  p.rect[0] = -1, p.rect[1] = -1, p.rect[2] = 1, p.rect[3] = 1;
  const double box[4] = {-1, -1, 1, 1};
  VSJob job = RunJob(2, 0.25, 0, 10, kTol);  // a spacing wider than the box: one line a family
  EXPECT_EQ(Run(p, box, job, {0.5}, 2), kWaterlineFewScanLines);
}

}  // namespace

namespace {

TEST(WaterlineSpacing, IsTheChordWhoseSagittaIsTheTolerance) {
  struct Case {
    double r, t, want;
  };
  for (const Case& c : {Case{0.25, 0.01, 2 * std::sqrt(0.005 - 0.0001)}, Case{0.25, 0.5, 1.0}, Case{0.25, 0.6, 1.2},
                        Case{1, 0.001, 2 * std::sqrt(0.002 - 0.000001)}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(WaterlineSpacing(c.r, c.t), c.want, 1e-15);
    // The sagitta of that chord on the circle of the tool's radius is the tolerance (while the
    // chord fits in the circle).
    if (c.t < 2 * c.r) EXPECT_NEAR(c.r - std::sqrt(c.r * c.r - c.want * c.want / 4), c.t, 1e-12);
  }
  EXPECT_NEAR(WaterlineSpacing(0.25, 0.01), 0.14, 1e-15);
}

}  // namespace
