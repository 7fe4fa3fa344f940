// The outline way of the regions from chosen solid faces on OpenCASCADE, which turns faces into
// sheets and cuts them: a block of 40 x 30 x 20 mm with its walls and top chosen for the part
// pass, and a sphere's face. Oracles: the closed form of a W x H rectangle grown by r
// (W H + 2 r (W + H) + pi r^2) and the block's corners; for the sphere of radius R the circle the
// tool's corner centre runs on at a level z, sqrt((R + c)^2 - (z + c)^2) + (r - c) for corner
// radius c; the levels are the test's level strategy's (15 and 5).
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
#include "toolpaths/pocket/pocket_levels.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/pocket/solid_profile_paths.h"
#include "toolpaths/solidsupport/solid_face_regions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kFlat = 1, kBall = 2, kBull = 3;

double ToolRadius(int32_t tool) { return tool == kFlat || tool == kBall || tool == kBull ? 2.0 : 0; }
double CornerRadius(int32_t tool) { return tool == kBall ? 2.0 : tool == kBull ? 1.0 : 0; }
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

// A flat end mill with no allowance cuts the sheets as they are (no sheet offset) and its flat
// part, the radius, grows the loops. A corner radius or an allowance grows the sheets first (by
// corner radius + allowance, the walls and the top kept joined round the block's edges) and the
// flat part (radius + extra wall + allowance - that) grows the loops or, for a pocket, moves the
// regions: either way the outline is the block grown by radius + extra + allowance.
TEST_F(OcctSolidFaceRegions, ContourRegionsGoRoundTheWallsGrownByTheTool) {
  struct Case {
    const char* name;
    int32_t tool;
    bool pocket;
    double allowance, extra;
    bool sheetsOffset;
    double grown;
  } cases[] = {
      {"flat end mill, contour", kFlat, false, 0, 0, false, 2},
      {"flat end mill, contour with extra wall", kFlat, false, 0, 0.5, false, 2.5},
      {"flat end mill, pocket: regions moved by the flat part", kFlat, true, 0, 0, false, 2},
      {"flat end mill with an allowance, contour", kFlat, false, 0.5, 0, true, 2.5},
      {"flat end mill with an allowance, pocket", kFlat, true, 0.5, 0, true, 2.5},
      {"ball mill, contour: no flat part", kBall, false, 0, 0, true, 2},
      {"ball mill with an allowance, contour", kBall, false, 0.5, 0, true, 2.5},
      {"ball mill, pocket: regions not moved", kBall, true, 0, 0, true, 2},
      {"bull nose, contour", kBull, false, 0, 0, true, 2},
      {"bull nose with allowance and extra wall, contour", kBull, false, 0.5, 0.25, true, 2.75},
      {"bull nose with an allowance, pocket", kBull, true, 0.5, 0, true, 2.5},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const int32_t solid = Block();
    ListWallsAndTop(solid);
    trOpInfo info = info_;
    CRgnContainer* out = nullptr;
    bool made = !c.sheetsOffset;
    ASSERT_EQ(BuildSolidFaceRegions(info, c.tool, &out, 0, c.pocket, c.allowance, c.extra, &made, true, {}, {}), 0)
        << c.name;
    EXPECT_EQ(made, c.sheetsOffset) << c.name;
    ExpectGrownBlock(out, c.grown, c.name);
    CloseRgnPath(&out);
    SetSolidStatus(solid, 2);
  }
}

// A sphere's face: the tool's corner centre keeps corner radius + allowance from the surface,
// so at a level z it runs at height z + c on the circle of radius sqrt((R + c + d)^2 - (z + c)^2)
// about the axis, and the flat part adds r - c. Slicing the face at the level and growing the
// section in the plane would give sqrt(R^2 - (z + c)^2) + r + d instead, which the tolerance tells
// apart.
TEST_F(OcctSolidFaceRegions, ACurvedFaceIsGrownInSpaceBeforeItIsCut) {
  const double R = 20;
  struct Case {
    const char* name;
    int32_t tool;
    double allowance;
  } cases[] = {{"ball mill", kBall, 0}, {"bull nose", kBull, 0}, {"bull nose with an allowance", kBull, 0.5}};
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    SolidRec rec;
    rec.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, R / 1000));
    rec.cs = 1;
    const int32_t solid = AddSolidToList(rec, "sphere");
    ASSERT_GT(solid, 0);
    if (SolidRec* r = GetSolidRecPtr(solid)) r->selected = 1;
    const CBiBody b(GetSolidBiId(solid));
    GetSolidSelectList().AddWithValue(solid, b.first_topology().first_face().entity(), kSolidListFace, 0, false);
    trOpInfo info = info_;
    CRgnContainer* out = nullptr;
    struct Closer {
      CRgnContainer*& set;
      ~Closer() { CloseRgnPath(&set); }
    } closer{out};
    bool made = false;
    ASSERT_EQ(BuildSolidFaceRegions(info, c.tool, &out, 0, false, c.allowance, 0, &made, true, {}, {}), 0) << c.name;
    EXPECT_TRUE(made) << c.name;
    ASSERT_NE(out, nullptr);
    const double cr = CornerRadius(c.tool), r = ToolRadius(c.tool);
    for (double z : {15.0, 5.0}) {
      CPathRgn* g = out->find_level(z);
      ASSERT_NE(g, nullptr) << c.name << " z " << z;
      ASSERT_EQ(g->shape_count(), 1) << c.name;
      const double m = cr + c.allowance;
      const double expected = std::sqrt((R + m) * (R + m) - (z + cr) * (z + cr)) + (r - cr);
      const double planar = std::sqrt(R * R - (z + cr) * (z + cr)) + r + c.allowance;
      // Ten times the tolerance below at least.
      ASSERT_GT(std::fabs(expected - planar), 0.02) << c.name;
      CBox3d box;
      ASSERT_TRUE(g->path()->bbox(box, g->shapes()[0].first, g->shapes()[0].last)) << c.name;
      EXPECT_NEAR(box.max.x, expected, 2e-3) << c.name << " z " << z;
      EXPECT_NEAR(-box.min.y, expected, 2e-3) << c.name << " z " << z;
      EXPECT_NEAR(ShapeArea(*g, 0), kPi * expected * expected, 0.02 * expected) << c.name << " z " << z;
    }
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

// A pocket machined from chosen faces: the four walls of a 20 x 10 mm cavity from z 2 to the top
// of the block. The pocket engine's part builder, with no builder of its own installed, reads the
// part-side profile path back as its regions: at each level the cavity's outline moved in by
// radius + allowance (its corners stay sharp: they are the walls' concave edges), the levels
// those of the regions, highest first, and no stock-side region without a stock solid. With no
// face chosen nothing is built and the caller's sets stay as they were.
TEST_F(OcctSolidFaceRegions, APocketsPartRegionsComeFromTheChosenWallsProfilePaths) {
  const SolidProfileHooks savedProfile = SolidProfileHooks::Get();
  const SolidSectionHooks savedSections = GetSolidSectionHooks();
  SetSolidSectionHooks(SolidSectionHooks{});
  InstallSolidFaceRegions();
  struct Restore {
    SolidProfileHooks p;
    SolidSectionHooks s;
    ~Restore() {
      SolidProfileHooks::Get() = p;
      SetSolidSectionHooks(s);
    }
  } restore{savedProfile, savedSections};

  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const CBiId cavity = BiPrimitiveBlock({0.01, 0.01, 0.002}, {0.03, 0.02, 0.03});
  const uint64_t pocketed = uint64_t(BiBoolean(block, cavity, 3));
  ASSERT_NE(pocketed, 0u) << BiError();
  SolidRec rec;
  rec.bodyId = pocketed;
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "pocketed");
  ASSERT_GT(solid, 0);
  if (SolidRec* r = GetSolidRecPtr(solid)) r->selected = 1;

  struct Case {
    const char* name;
    int32_t tool;
    double allowance;
  } cases[] = {{"flat end mill", kFlat, 0}, {"ball mill", kBall, 0}, {"bull nose with an allowance", kBull, 0.5}};
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const CBiBody b(GetSolidBiId(solid));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox box = f.precise_bbox();
      const bool wall = box.maxpnt.z - box.minpnt.z > 1e-9;
      const bool inside = box.minpnt.x > 0.005 && box.maxpnt.x < 0.035 && box.minpnt.y > 0.005 && box.maxpnt.y < 0.025;
      if (wall && inside) GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
    }
    ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 4) << c.name;
    trOpInfo info = info_;
    info.set(OpInfoField<double>{3444}, c.allowance);
    ScratchSet part, extra;
    std::vector<double> levels;
    std::vector<bool> bits;
    ASSERT_EQ(BuildSolidPartRgns(info, c.tool, part.c, extra.c, levels, bits), 0) << c.name;
    EXPECT_EQ(levels, (std::vector<double>{15, 5})) << c.name;
    EXPECT_TRUE(bits.empty()) << c.name;
    EXPECT_TRUE(extra.c->regions.empty()) << c.name;
    const double in = ToolRadius(c.tool) + c.allowance;
    for (double z : {15.0, 5.0}) {
      CPathRgn* g = part.c->find_level(z);
      ASSERT_NE(g, nullptr) << c.name << " z " << z;
      ASSERT_EQ(g->shape_count(), 1) << c.name;
      EXPECT_EQ(g->shapes()[0].closed, 1) << c.name;
      EXPECT_NEAR(ShapeArea(*g, 0), (20 - 2 * in) * (10 - 2 * in), 0.05) << c.name << " z " << z;
      CBox3d box;
      ASSERT_TRUE(g->path()->bbox(box, g->shapes()[0].first, g->shapes()[0].last)) << c.name;
      EXPECT_NEAR(box.min.x, 10 + in, 1e-3) << c.name;
      EXPECT_NEAR(box.max.x, 30 - in, 1e-3) << c.name;
      EXPECT_NEAR(box.min.y, 10 + in, 1e-3) << c.name;
      EXPECT_NEAR(box.max.y, 20 - in, 1e-3) << c.name;
    }
  }

  // No face chosen: nothing to use; what an earlier build filled in stays as it was.
  ScratchSet part, extra;
  std::vector<double> levels;
  std::vector<bool> bits;
  ASSERT_EQ(BuildSolidPartRgns(info_, kFlat, part.c, extra.c, levels, bits), 0);
  ASSERT_EQ(part.c->regions.size(), 2u);
  GetSolidSelectList().ClearQuiet();
  EXPECT_EQ(BuildSolidPartRgns(info_, kFlat, part.c, extra.c, levels, bits), int32_t(kSolidProfileNothing));
  EXPECT_EQ(part.c->regions.size(), 2u);
  EXPECT_EQ(levels, (std::vector<double>{15, 5}));
}

}  // namespace
