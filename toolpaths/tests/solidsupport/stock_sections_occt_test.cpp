// A stock solid on OpenCASCADE sliced by the stock sections at five depths: through the
// modeller's body slices (mill option bit 4 set, not the Duz3 method) and through the Duz3
// engine's sections (the Duz3 method), against OpenCASCADE's own section areas of the same body
// and the areas worked by hand.
#include "toolpaths/solidsupport/stock_sections.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <boost/geometry.hpp>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_store.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/solidsupport/stock_depths.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr int32_t kOptionBits = 3521;  // the mill option bits of a contour or pocket record

CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * M_PI) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

// A block 40 x 30 x 5 mm about the Z axis, its top at 0, with a through hole of radius 6: the
// stock of every depth of the shared table (none above the top or below the bottom).
CBiId HoledBlock() {
  const CBiId block = BiPrimitiveBlock({-0.02, -0.015, -0.005}, {0.02, 0.015, 0});
  return BiBoolean(block, Cylinder(0, 0, -0.01, 0.02, 0.006), kBiSubtraction);
}

class OcctStockSections : public solidtest::SolidTableTest {
 protected:
  using AreaProc = double (*)(const bi::Shape*, double);
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("stock.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    started_ = true;
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    area_ = reinterpret_cast<AreaProc>(dlsym(m, "BiTestOcctSectionArea"));
    dlclose(m);
    ASSERT_NE(area_, nullptr);
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
    savedOpCS_ = GetCurOpCS();
    SetCurOpCS(1);
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SetCurOpCS(savedOpCS_);
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }
  double OcctArea(CBiId body, double zmm) {
    return area_(bi::TheStore().body(uint64_t(body))->shape.get(), zmm / 1000) * 1e6;
  }
  bool started_ = false;
  AreaProc area_ = nullptr;
  double savedTol_ = 0;
  uint16_t savedOpCS_ = 0;
};

TEST_F(OcctStockSections, AStockSolidIsCutByTheModellerAtEveryDepth) {
  // A block 40 x 30 x 5 mm about the Z axis, its top at 0, with a through hole of radius 6.
  const CBiId body = HoledBlock();
  ASSERT_NE(uint64_t(body), 0u);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(body);
  const int32_t solid = AddSolidToList(r, "stock");
  ASSERT_GT(solid, 0);
  SetSolidType(solid, 1);

  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  BitSet(info.bytes + kOptionBits, 4);
  const std::vector<double>& depths = stocktest::kDepths;
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetStockSlices(1, 0, info, 1, depths, *set), 0);
  for (const double d : depths) {
    CPathRgn* region = set->find_level(d);
    const double want = d <= 0 && d >= -5 ? OcctArea(body, d) : 0.0;
    const double got = region ? std::fabs(boost::geometry::area(boostrgn::ToBoost(*region, 1e-4))) : 0.0;
    if (d > 0) {
      EXPECT_EQ(region, nullptr) << d;
      continue;
    }
    // Below the bottom the plane misses the body: the lowest section is repeated there.
    if (d >= -5) EXPECT_NEAR(want, 1200 - M_PI * 36, 0.01) << d;
    EXPECT_NEAR(got, 1200 - M_PI * 36, 0.02) << d;
    if (region) EXPECT_EQ(region->shape_count(), 2) << d;
  }
  CloseRgnPath(&set);
}

// The tool decides what the Duz3 engine sees, the modeller's slices see the body alone. The
// block 40 x 30 (1200) with its hole of radius 6 (36 pi): a cutter of radius 1 reaches into the
// hole, one of radius 8 cannot, and the engine's section then has no hole. Without a cutter
// (tool radius 0) the engine fails, the dispatcher goes on to the other descriptions, and this
// part's work piece has no stock box: no section could be made.
TEST_F(OcctStockSections, TheDuz3MethodTakesTheEnginesSectionsWhichSeeTheTool) {
  const CBiId body = HoledBlock();
  ASSERT_NE(uint64_t(body), 0u);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(body);
  const int32_t solid = AddSolidToList(r, "stock");
  ASSERT_GT(solid, 0);
  SetSolidType(solid, 1);

  // Tool n has radius n (tool 0 none); the engine's sections are offset back onto the solid by
  // the pocket engine's region offsets.
  struct Hooks {
    OpServiceHooks saved = GetOpServiceHooks();
    Hooks() {
      OpServiceHooks tools = saved;
      tools.getMTlRad = [](int32_t t) { return double(t); };
      tools.getMTlRadAtZero = [](int32_t t) { return double(t); };
      SetOpServiceHooks(tools);
      InstallRegionEngineHooks();
    }
    ~Hooks() {
      SetOpServiceHooks(saved);
      RegionEngineHooks::Get().offsetRegion = nullptr;
      RegionEngineHooks::Get().cleanLoopPath = nullptr;
    }
  } hooks;
  // A plain machine whose work piece (when it has one) has a stock box of no size, whatever ran
  // before: nothing to fall back to.
  struct NoStockBox {
    CMachDef saved = GetMachineSourceDef();
    NoStockBox() {
      SetCurrentMachineDef(CMachDef{});
      const int32_t w = GetCSWorkpiece(1);
      CBox3d box;
      if (GetWPStockBox(w, 0, box)) SetWPStockBox(w, 0, CBox3d{{0, 0, 0}, {0, 0, 0}});
    }
    ~NoStockBox() { SetCurrentMachineDef(saved); }
  } noStockBox;
  {
    CBox3d box;
    if (GetWPStockBox(GetCSWorkpiece(1), 0, box)) ASSERT_FALSE(box.max.x > box.min.x);
    ASSERT_FALSE(IsLatheWP(GetCSWorkpiece(1)));
  }

  const double withHole = 1200 - 36 * M_PI;
  // Below the block's bottom the modeller's slices repeat the lowest section; the engine's cut
  // finds no material there.
  struct Case {
    const char* route;
    bool duz3;
    int32_t tool;
    int16_t status;
    double area;  // between the top and the bottom; none above the top
    int32_t shapes;
    bool repeatsBelow;
  };
  const Case cases[] = {
      {"body slices, radius 8", false, 8, 0, withHole, 2, true},
      {"Duz3, radius 1", true, 1, 0, withHole, 2, false},
      {"Duz3, radius 8", true, 8, 0, 1200, 1, false},
      {"Duz3, no cutter", true, 0, -5271, 0, 0, false},
  };
  const std::vector<double>& depths = stocktest::kDepths;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(2);
    info.set(OpInfoCommon::kTolerance, 0.01);
    BitSet(info.bytes + kOptionBits, 4);
    if (c.duz3) info.set(OpInfoMill::GeneratorField(info), 2);
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 2, -1, 1, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(GetStockSlices(1, c.tool, info, 1, depths, *set), c.status);
    for (const double d : depths) {
      CPathRgn* region = set->find_level(d);
      const bool inside = d <= 0 && d >= -5;
      if (c.shapes == 0 || d > 0 || (!inside && !c.repeatsBelow)) {
        EXPECT_EQ(region, nullptr) << d;
        continue;
      }
      ASSERT_NE(region, nullptr) << d;
      EXPECT_NEAR(std::fabs(boost::geometry::area(boostrgn::ToBoost(*region, 1e-4))), c.area, 0.05) << d;
      EXPECT_EQ(region->shape_count(), c.shapes) << d;
      if (c.shapes == 2 && inside) EXPECT_NEAR(OcctArea(body, d), c.area, 0.01) << d;
    }
    CloseRgnPath(&set);
  }
}

}  // namespace
