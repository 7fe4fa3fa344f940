// The outline way of the regions from chosen solid faces on OpenCASCADE, which turns faces into
// sheets and cuts them: a block of 40 x 30 x 20 mm with its walls and top chosen for the part
// pass. Oracles: the closed form of a W x H rectangle grown by r (W H + 2 r (W + H) + pi r^2) and
// the block's corners; the levels are the test's level strategy's (15 and 5).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/tests/support/test_skip.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/solid_face_regions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kFlat = 1, kBall = 2;

double ToolRadius(int32_t tool) { return tool == kFlat || tool == kBall ? 2.0 : 0; }
double CornerRadius(int32_t tool) { return tool == kBall ? 2.0 : 0; }
double Grown(double w, double h, double r) { return w * h + 2 * r * (w + h) + kPi * r * r; }

double ShapeArea(CPathRgn& r, int32_t i) {
  std::vector<TPt3d> pts;
  CFeature f;
  for (int32_t j = r.shapes()[size_t(i)].first; j <= r.shapes()[size_t(i)].last; ++j) {
    if (!r.path()->get(j, f)) continue;
    const int n = f.type == kFeatLine ? 1 : 256;
    for (int k = 0; k < n; ++k) pts.push_back(f.point_at(double(k) / n));
  }
  double a = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TPt3d& u = pts[k];
    const TPt3d& v = pts[(k + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(0.5 * a);
}

void Levels(const trOpInfo&, double, const std::vector<double>&, bool, bool, ZLevelList& out) {
  out.resize(2, false);
  out.data[0] = ZLevel{15, 0, 0};
  out.data[1] = ZLevel{5, 0, 0};
}

class OcctSolidFaceRegions : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("face_regions.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops;
    ops.getMTlRad = ToolRadius;
    ops.getMTlCornerRad = CornerRadius;
    SetOpServiceHooks(ops);
    savedLevels_ = GetSliceLoopLevelHooks();
    SliceLoopLevelHooks h;
    h.levels = &Levels;
    SetSliceLoopLevelHooks(h);
    savedRegions_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    info_.setMachineType(0);
    info_.setKind(1);
    info_.set(OpInfoField<uint8_t>{3524}, uint8_t(1));
    info_.set(OpInfoField<double>{3472}, 0.01);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    RegionEngineHooks::Get() = savedRegions_;
    SetSliceLoopLevelHooks(savedLevels_);
    SetOpServiceHooks(savedOps_);
    xAccuracy = savedTol_;
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  static int32_t Block() {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "block");
    if (SolidRec* rec = GetSolidRecPtr(solid)) rec->selected = 1;
    return solid;
  }
  static void ListWallsAndTop(int32_t solid) {
    const CBiBody b(GetSolidBiId(solid));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox box = f.precise_bbox();
      if (box.maxpnt.z - box.minpnt.z > 1e-9 || box.minpnt.z > 0.01)
        GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
    }
  }
  static void ExpectGrownBlock(CRgnContainer* set, double r, const char* name) {
    ASSERT_NE(set, nullptr) << name;
    ASSERT_EQ(set->regions.size(), 2u) << name;
    for (double z : {15.0, 5.0}) {
      CPathRgn* g = set->find_level(z);
      ASSERT_NE(g, nullptr) << name << " z " << z;
      ASSERT_EQ(g->shape_count(), 1) << name;
      EXPECT_NEAR(ShapeArea(*g, 0), Grown(40, 30, r), 0.05) << name << " z " << z;
      CBox3d box;
      ASSERT_TRUE(g->path()->bbox(box, g->shapes()[0].first, g->shapes()[0].last)) << name;
      EXPECT_NEAR(box.min.x, -r, 1e-3) << name;
      EXPECT_NEAR(box.max.y, 30 + r, 1e-3) << name;
    }
  }

  bool started_ = false;
  trOpInfo info_{};
  double savedTol_ = 0;
  OpServiceHooks savedOps_;
  SliceLoopLevelHooks savedLevels_;
  RegionEngineHooks savedRegions_;
};

// Contour (pocket flag off): a flat end mill with no allowance cuts the sheets as they are
// (no sheet offset) and its flat part, the radius, grows the loops; a ball mill offsets the
// sheets by its corner radius and has no flat part.
TEST_F(OcctSolidFaceRegions, ContourRegionsGoRoundTheWallsGrownByTheTool) {
  struct Case {
    const char* name;
    int32_t tool;
    bool pocket;
    double extra;
    bool sheetsOffset;
    double grown;
  } cases[] = {
      {"flat end mill, contour", kFlat, false, 0, false, 2},
      {"flat end mill, contour with extra wall", kFlat, false, 0.5, false, 2.5},
      {"flat end mill, pocket: regions moved by the flat part", kFlat, true, 0, false, 2},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const int32_t solid = Block();
    ListWallsAndTop(solid);
    trOpInfo info = info_;
    CRgnContainer* out = nullptr;
    bool made = !c.sheetsOffset;
    ASSERT_EQ(BuildSolidFaceRegions(info, c.tool, &out, 0, c.pocket, 0, c.extra, &made, true, {}, {}), 0) << c.name;
    EXPECT_EQ(made, c.sheetsOffset) << c.name;
    ExpectGrownBlock(out, c.grown, c.name);
    CloseRgnPath(&out);
    SetSolidStatus(solid, 2);
  }
}

// One wall alone cuts into an open piece per level: a pocket has no closed loop left (-5271) and
// the caller's regions stay as they were; a contour keeps the open piece.
TEST_F(OcctSolidFaceRegions, AnOpenOutlineIsNoPocket) {
  const int32_t solid = Block();
  const CBiBody b(GetSolidBiId(solid));
  for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox box = f.precise_bbox();
    // The wall at x = 0.
    if (box.maxpnt.x < 1e-9 && box.maxpnt.z - box.minpnt.z > 1e-9)
      GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  }
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  ASSERT_NE(out, nullptr);
  trOpInfo info = info_;
  EXPECT_EQ(BuildSolidFaceRegions(info, kFlat, &out, 0, true, 0, 0, nullptr, true, {}, {}), kFaceRegionsNoLoop);
  EXPECT_TRUE(out->regions.empty());
  ASSERT_EQ(BuildSolidFaceRegions(info, kFlat, &out, 0, false, 0, 0, nullptr, true, {}, {}), 0);
  ASSERT_EQ(out->regions.size(), 2u);
  for (const auto& r : out->regions) {
    ASSERT_EQ(r->shape_count(), 1);
    EXPECT_EQ(r->shapes()[0].closed, 0);
    // The piece lies on the wall's side grown by the tool: x = -2 along y from 0 to 30.
    CBox3d box;
    ASSERT_TRUE(r->path()->bbox(box, r->shapes()[0].first, r->shapes()[0].last));
    EXPECT_NEAR(box.min.x, -2, 1e-3);
    EXPECT_NEAR(box.max.x, -2, 1e-3);
  }
  CloseRgnPath(&out);
}

}  // namespace
