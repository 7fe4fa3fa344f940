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
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/solidsupport/mill_run_services.h"

namespace {

constexpr int16_t kTool = runtest::kRunTool;
constexpr double kRadius = 3;  // mm
constexpr double kTol = 0.01;
constexpr double kFixtureTol = 0.02;  // the record's own; 0 would leave one scan line
constexpr int kPartKind = 12;  // the module's stepped pocket with a boss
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
    GTEST_SKIP() << "the OpenCASCADE module or the surfacing module is not built";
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
    // The packed record made where its body id (byte 10) falls on an 8-byte boundary.
    alignas(8) unsigned char space[sizeof(SolidRec) + 6];
    SolidRec& r = *new (space + 6) SolidRec;
    r.bodyId = uint64_t(body);
    r.cs = int16_t(cs_);
    const int32_t solid = AddSolidToList(r, name);
    if (solid > 0) SetSolidType(solid, 0);
    return solid;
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
  bool started_ = false;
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

}  // namespace
