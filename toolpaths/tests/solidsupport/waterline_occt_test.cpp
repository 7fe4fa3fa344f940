// The waterline run of a pocket process end to end: an OpenCASCADE block in the solid table with
// a stepped pocket (floors at -10 and -20 mm, vertical walls) and a round boss on the upper
// floor, tessellated by the modeller module and cut by the
// drop-cutter module of the program folder with a flat end mill. Oracles: OpenCASCADE's section
// of the part at each level and its distance tool (every loop vertex lies the tool radius from
// the section), and the pockets, boss and floors the part was built with.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/solid_level_regions.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/solidsupport/mill_run_services.h"
#include "solids/tests/table/part_solid.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr int16_t kTool = runtest::kRunTool;
constexpr double kRadius = 3;  // mm
constexpr double kTol = 0.01;
constexpr double kFixtureTol = 0.02;  // the record's own; 0 would leave one scan line
constexpr int kPartKind = 12;  // the module's stepped pocket with a boss
constexpr int kClampKind = 13;  // a clamp standing in its upper pocket: x 20..30, y 42..47, z -10..5
constexpr double kClampMidZ = -5;  // the clamp is a prism: its section there is its outline
constexpr double mm = 0.001;   // metres

using SectionDistances = bool (*)(int kind, double z, const double* xy, int n, double* out);
using BodyMaker = bi::Shape* (*)(int kind);

struct Vertex {
  double x, y;
};

std::vector<std::vector<Vertex>> Loops(CPathRgn& r) {
  std::vector<std::vector<Vertex>> out;
  for (const CPathShape& s : r.shapes()) {
    out.emplace_back();
    for (int32_t i = s.first; i <= s.last; ++i) {
      CFeature f;
      r.path()->get(i, f);
      if (IsPathMotionType(f.type)) out.back().push_back({f.start().x, f.start().y});
    }
  }
  return out;
}

struct Box {
  double x0, x1, y0, y1;
};
Box BoxOf(const std::vector<Vertex>& loop) {
  Box b{1e300, -1e300, 1e300, -1e300};
  for (const Vertex& v : loop)
    b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x), b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
  return b;
}

class WaterlineOcct : public holetest::HolePartTest {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the surfacing module is not built");
#else
    HolePartTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, false);
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(kRadius / 25.4);  // the tool is kept in inches
    services_.Install();
    started_ = true;
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    if (!SolidTableLoaded()) {
      ASSERT_TRUE(LoadSolidTable());
    }
    SetModellerScale(false);  // a millimetre part over the module's metres
    GetSolidSelectList().Clear(false);
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    const auto maker = reinterpret_cast<BodyMaker>(dlsym(m, "BiTestOcctBody"));
    distances_ = reinterpret_cast<SectionDistances>(dlsym(m, "BiTestOcctSectionDistances"));
    dlclose(m);
    ASSERT_NE(maker, nullptr);
    ASSERT_NE(distances_, nullptr);
    const CBiId part = bi::AddShapeBody(std::unique_ptr<bi::Shape>(maker(kPartKind)));
    ASSERT_NE(uint64_t(part), 0u);
    part_ = AddSolid(part, "part");
    ASSERT_GT(part_, 0);
    PickAll(part_, 0);
    info_ = MillInfo(2, 5.0, 1.0);
    info_.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info_.set(OpInfoCut::kOwnTolerance, kTol);
    info_.set(OpInfoField<double>{3488}, kFixtureTol);  // the record's own fixture tolerance
    info_.set(OpInfoMill::kTopZ, 0.0);
    info_.set(OpInfoMill::kBottomZ, -20.0);
    info_.set(OpInfoCut::kDepthStep, 4.0);
    info_.set(OpInfoSolidLevels::kStopAtFlats, uint8_t(1));
    MakeProcess(1, info_, kTool);
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetSolidSelectList().Clear(false);
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    bi::InstallTestKit();
    services_.Restore();
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  int32_t AddSolid(CBiId body, const char* name) {
    return solidtest::AddPartSolid(uint64_t(body), int16_t(cs_), name);
  }
  // Every face of the solid picked with the role mark (0 part).
  static void PickAll(int32_t solid, int32_t mark) {
    const CBiBody body(GetSolidBiId(solid));
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next())
      GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, mark, false);
  }
  // Every vertex of the part regions at the level against OpenCASCADE's section there: the
  // distance is the tool radius within the cut tolerance and the tessellation's.
  void ExpectToolRadiusFromSection(CPathRgn& region, double sectionZ) {
    std::vector<double> xy;
    for (const auto& loop : Loops(region))
      for (const Vertex& v : loop) xy.insert(xy.end(), {v.x * mm, v.y * mm});
    ASSERT_FALSE(xy.empty());
    std::vector<double> d(xy.size() / 2);
    ASSERT_TRUE(distances_(kPartKind, sectionZ * mm, xy.data(), int(d.size()), d.data()));
    int off = 0;
    for (size_t i = 0; i < d.size(); ++i)
      if (std::fabs(d[i] / mm - kRadius) > 2 * kTol) {
        if (++off <= 5)
          ADD_FAILURE() << "vertex " << xy[2 * i] / mm << ", " << xy[2 * i + 1] / mm << " lies " << d[i] / mm
                        << " from the section";
      }
    EXPECT_EQ(off, 0) << "of " << d.size();
  }
  // The clamp in the solid table, every face marked as the fixture's.
  void AddClamp() {
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    const auto maker = reinterpret_cast<BodyMaker>(dlsym(m, "BiTestOcctBody"));
    dlclose(m);
    ASSERT_NE(maker, nullptr);
    const CBiId clamp = bi::AddShapeBody(std::unique_ptr<bi::Shape>(maker(kClampKind)));
    ASSERT_NE(uint64_t(clamp), 0u);
    clamp_ = AddSolid(clamp, "clamp");
    ASSERT_GT(clamp_, 0);
    PickAll(clamp_, 1);
  }
  // OpenCASCADE's distances (mm) from the vertices to the section of test body kind at sectionZ.
  std::vector<double> DistancesToSection(int kind, const std::vector<Vertex>& vs, double sectionZ) {
    std::vector<double> xy;
    for (const Vertex& v : vs) xy.insert(xy.end(), {v.x * mm, v.y * mm});
    std::vector<double> d(vs.size());
    EXPECT_TRUE(distances_(kind, sectionZ * mm, xy.data(), int(d.size()), d.data()));
    for (double& x : d) x /= mm;
    return d;
  }
  bool started_ = false;
  int32_t clamp_ = 0;
  runtest::MillRunServices services_;
  trOpInfo info_;
  int32_t part_ = 0;
  SectionDistances distances_ = nullptr;
};

TEST_F(WaterlineOcct, APocketRunStopsAtTheFloorsAndKeepsTheToolRadiusFromTheSections) {
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, false, false);
  ZLevelList levels;
  ASSERT_EQ(ComputeWaterlineRegions(1, levels, 2, sets, false, false), 0);
  std::vector<double> zs;
  levels.ToZValues(zs);
  // The floors are levels of their own, flagged flat; none lies below the lower floor.
  int floors = 0;
  for (int32_t i = 0; i < levels.count; ++i) {
    const ZLevel& l = levels.data[i];
    if (std::fabs(l.z + 10) < 1e-9 || std::fabs(l.z + 20) < 1e-9) {
      ++floors;
      EXPECT_TRUE(l.flat) << l.z;
    }
    EXPECT_GE(l.z, -20 - 1e-9);
  }
  EXPECT_EQ(floors, 2);
  EXPECT_EQ(levels.count, 6);  // -10/3 and -20/3 above the upper floor, two between the floors
  // The fixture's set was asked for, but there is no fixture solid: nothing is written to it.
  EXPECT_EQ(RgnContainerCount(sets[WaterlineSlot::kFixture]), 0);
  for (size_t i = 1; i < zs.size(); ++i) EXPECT_LE(zs[i - 1] - zs[i], 4 + 1e-9) << zs[i];

  ASSERT_EQ(RgnContainerCount(sets[WaterlineSlot::kPart]), levels.count);
  const double lift = LevelLift();
  for (int32_t i = 0; i < levels.count; ++i) {
    const ZLevel& l = levels.data[i];
    SCOPED_TRACE(testing::Message() << "level " << l.z);
    CPathRgn& r = *sets[WaterlineSlot::kPart]->regions[size_t(i)];
    EXPECT_NEAR(r.z(), l.z, 1e-9);
    // A lifted level's loops were computed at its height plus the lift, where the section is.
    ExpectToolRadiusFromSection(r, l.lifted ? l.z + lift : l.z);
    // By hand: above the upper floor the tool centre keeps inside the upper pocket less the
    // radius and outside the boss's circle grown by it; below, inside the lower pocket less it.
    const std::vector<Box> want = l.z > -10 - 1e-9 ? std::vector<Box>{{13, 77, 13, 47}, {54, 70, 22, 38}}
                                                   : std::vector<Box>{{23, 47, 23, 37}};
    std::vector<Box> got;
    for (const auto& loop : Loops(r)) got.push_back(BoxOf(loop));
    std::sort(got.begin(), got.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(got[k].x0, want[k].x0, 2 * kTol) << k;
      EXPECT_NEAR(got[k].x1, want[k].x1, 2 * kTol) << k;
      EXPECT_NEAR(got[k].y0, want[k].y0, 2 * kTol) << k;
      EXPECT_NEAR(got[k].y1, want[k].y1, 2 * kTol) << k;
    }
  }

}

// With a fixture solid the fixture's set is traced with the point of the tool (the cutter's
// centre on the fixture's own faces): at every level one loop, the clamp's outline, every vertex
// on OpenCASCADE's section of the clamp within the fixture tolerance. The part's regions stay
// one set per level beside it.
TEST_F(WaterlineOcct, AFixtureIsOutlinedByThePointOfTheToolAtEveryLevel) {
  AddClamp();
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, false, false);
  ZLevelList levels;
  ASSERT_EQ(ComputeWaterlineRegions(1, levels, 2, sets, false, false), 0);
  ASSERT_EQ(levels.count, 6);
  EXPECT_EQ(RgnContainerCount(sets[WaterlineSlot::kPart]), levels.count);
  ASSERT_EQ(RgnContainerCount(sets[WaterlineSlot::kFixture]), levels.count);
  for (int32_t i = 0; i < levels.count; ++i) {
    const ZLevel& l = levels.data[i];
    SCOPED_TRACE(testing::Message() << "level " << l.z);
    CPathRgn& r = *sets[WaterlineSlot::kFixture]->regions[size_t(i)];
    EXPECT_NEAR(r.z(), l.z, 1e-9);
    const auto loops = Loops(r);
    ASSERT_EQ(loops.size(), 1u);
    const Box b = BoxOf(loops[0]);
    EXPECT_NEAR(b.x0, 20, 2 * kFixtureTol);
    EXPECT_NEAR(b.x1, 30, 2 * kFixtureTol);
    EXPECT_NEAR(b.y0, 42, 2 * kFixtureTol);
    EXPECT_NEAR(b.y1, 47, 2 * kFixtureTol);
    const std::vector<double> d = DistancesToSection(kClampKind, loops[0], kClampMidZ);
    for (size_t k = 0; k < d.size(); ++k)
      ASSERT_LE(d[k], 2 * kFixtureTol) << loops[0][k].x << ", " << loops[0][k].y;
  }
}

// The pocket engine's regions with the clamp: the fixture's regions are subtracted level by
// level, so every vertex left lies the tool radius from the nearer of the part's section and the
// clamp's, none nearer to the clamp; above the upper floor the part's outer loop takes a notch
// round the clamp, below it the lower pocket is untouched.
TEST_F(WaterlineOcct, PocketRegionsKeepTheToolRadiusFromAFixtureInThePocket) {
  AddClamp();
  CRgnContainer* part = nullptr;
  CRgnContainer* fixture = nullptr;
  OpenRgnPath(&part, 2, -1, 1, true);
  OpenRgnPath(&fixture, 2, -1, 1, true);
  struct Close {
    CRgnContainer*& a;
    CRgnContainer*& b;
    ~Close() {
      CloseRgnPath(&a);
      CloseRgnPath(&b);
    }
  } close{part, fixture};
  std::vector<double> zs;
  std::vector<bool> flags;
  ASSERT_EQ(PocketRegionsFromSolids(info_, kTool, part, fixture, zs, flags), 0);
  ASSERT_EQ(zs.size(), 6u);
  EXPECT_EQ(RgnContainerCount(fixture), 0);  // subtracted, then cleared
  const double lift = LevelLift();
  for (double z : zs) {
    SCOPED_TRACE(testing::Message() << "level " << z);
    std::vector<Vertex> vs;
    for (const auto& region : part->regions)
      if (std::fabs(region->z() - z) < 1e-9)
        for (const auto& loop : Loops(*region)) vs.insert(vs.end(), loop.begin(), loop.end());
    ASSERT_FALSE(vs.empty());
    // The floors are lifted levels: their loops were computed at z plus the lift.
    const bool floor = std::fabs(z + 10) < 1e-9 || std::fabs(z + 20) < 1e-9;
    const std::vector<double> dp = DistancesToSection(kPartKind, vs, floor ? z + lift : z);
    const std::vector<double> dc = DistancesToSection(kClampKind, vs, kClampMidZ);
    int notch = 0, off = 0;
    for (size_t k = 0; k < vs.size(); ++k) {
      EXPECT_GE(dc[k], kRadius - 2 * kTol) << vs[k].x << ", " << vs[k].y;
      if (std::fabs(std::min(dp[k], dc[k]) - kRadius) > 2 * kTol && ++off <= 5)
        ADD_FAILURE() << "vertex " << vs[k].x << ", " << vs[k].y << " lies " << dp[k] << " from the part, "
                      << dc[k] << " from the clamp";
      if (std::fabs(dc[k] - kRadius) <= 2 * kTol) ++notch;
    }
    EXPECT_EQ(off, 0) << "of " << vs.size();
    if (z > -10 - 1e-9) {
      EXPECT_GT(notch, 10);
    } else {
      EXPECT_EQ(notch, 0);
    }
  }
}

}  // namespace
