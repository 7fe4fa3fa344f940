// The Duz3 engine's face set-up on OpenCASCADE solids: a solid's lumps replaced by copies whose
// faces are split where they turn from facing the tool to facing away, seen along the operation
// axis from where the solid is placed. The hook is filled as the program fills it. Oracles: the
// face areas OpenCASCADE measures (BRepGProp) against the closed forms of the halved cylinder
// and sphere, and the split plane square to the operation axis.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "platform/vecmat.h"
#include "solids/bi/body_store.h"
#include "solids/profiles/shadow_imprint.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/pocket/region_offset.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double mm = 0.001;
constexpr double kR = 5 * mm, kLength = 30 * mm;
const double kPi = std::acos(-1.0);

using AreasProc = int (*)(const bi::Shape*, double*, int);

// A quarter turn about part Y: the solid's own Z runs along part X.
int16_t TippedCS() {
  trMatrix m;
  RotationMatrix(m, TPt3d{0, 1, 0}, 1, 0);
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "tipped");
}

// A cylinder of radius kR along the body's own Z from 0 to kLength: one side face, two caps.
CBiId Cylinder() {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(kR, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, kLength), 0, 1);
}

std::vector<CBiFace> Faces(CBiId body) {
  std::vector<CBiFace> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}

struct CylinderCase {
  const char* what;
  bool tipped;
  std::vector<double> areas;  // smallest first
};
const double kSide = 2 * kPi * kR * kLength, kCap = kPi * kR * kR;

class OcctFaceSetUp : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("imprint.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);  // millimetres
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    saved_ = Duz3BodyHooks::Get();
    Duz3BodyHooks::Get() = Duz3BodyHooks{};
    Duz3BodyHooks::Get().imprintShadows = [](CBiId body, int16_t solidCS, int16_t viewCS) {
      return ShadowImprintCopy(body, solidCS, viewCS);
    };
    started_ = true;
    tipped_ = TippedCS();
    ASSERT_GT(tipped_, 1);
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    areas_ = reinterpret_cast<AreasProc>(dlsym(m, "BiTestOcctFaceAreas"));
    dlclose(m);
    ASSERT_NE(areas_, nullptr);
#endif
  }
  void TearDown() override {
    if (!started_) return;
    Duz3BodyHooks::Get() = saved_;
    SetCurOpCS(savedCS_);
    SolidTableTest::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  int32_t AddSolid(CBiId body, int16_t cs) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = cs;
    return AddSolidToList(r, "solid");
  }
  // OpenCASCADE's areas of the body's faces, smallest first.
  std::vector<double> Areas(CBiId body) {
    std::vector<double> a(16);
    const int n = areas_(bi::TheStore().body(uint64_t(body))->shape.get(), a.data(), int(a.size()));
    EXPECT_GE(n, 0);
    a.resize(size_t(std::max(n, 0)));
    std::sort(a.begin(), a.end());
    return a;
  }
  // The face set-up of the engine's solid outline: the solid's lumps, each imprinted.
  static std::vector<SolidBodyRef> SetUpFaces(int32_t solid) {
    std::vector<SolidBodyRef> lumps;
    SolidBodyRef::SplitLumps(SolidBodyRef::OfSolid(solid, kSolidBodyOutline), lumps);
    SolidBodyRef::ImprintAllShadows(lumps);
    return lumps;
  }
  // The face set-up over the cylinder of the case, against the case's closed-form areas.
  void ExpectCylinder(const CylinderCase& c) {
    SCOPED_TRACE(c.what);
    const CBiId body = Cylinder();
    ASSERT_NE(uint64_t(body), 0u);
    const int16_t cs = c.tipped ? tipped_ : 1;
    const int32_t solid = AddSolid(body, cs);
    ASSERT_GT(solid, 0);
    for (CBiFace f : Faces(body))
      if (f.precise_bbox().maxpnt.z - f.precise_bbox().minpnt.z > kLength / 2) f.select();
    const std::vector<SolidBodyRef> lumps = SetUpFaces(solid);
    ASSERT_EQ(lumps.size(), 1u);
    const SolidBodyRef& ref = lumps[0];
    ASSERT_NE(ref.body(), body) << "a copy, not the solid's own body";
    EXPECT_TRUE(ref.owned());
    EXPECT_EQ(ref.cs(), cs);
    EXPECT_EQ(GetSolidCS(ref.solid()), cs);
    EXPECT_EQ(CBiBody(ref.body()).check(), 0);
    const std::vector<double> areas = Areas(ref.body());
    ASSERT_EQ(areas.size(), c.areas.size()) << testing::PrintToString(areas);
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-6 * c.areas[i]) << i;
    // The side's pieces are selected as the side was, the caps are not.
    for (CBiFace f : Faces(ref.body())) {
      const CBiBBox b = f.precise_bbox();
      const bool onSide = b.maxpnt.z - b.minpnt.z > kLength / 2;
      EXPECT_EQ(f.selected(), onSide);
      if (onSide && c.tipped) {
        // Split along local X = 0 (the operation axis seen from the solid): each half on
        // one side of it.
        EXPECT_TRUE(std::fabs(b.minpnt.x) < 1e-7 || std::fabs(b.maxpnt.x) < 1e-7);
        EXPECT_TRUE(HasVisibilityAttribute(f));
      }
    }
  }
  AreasProc areas_ = nullptr;
  int16_t tipped_ = 0;
  uint16_t savedCS_ = 1;
  Duz3BodyHooks saved_;
  bool started_ = false;
};

// The cylinder's side face, selected, is halved along the two lines where it turns away from
// the operation axis when the cylinder lies across it; seen along its own axis nothing splits.
// Lying, its seam faces the eye, inside one of the halves: that half stays one face. The caps
// stay whole and unselected; the copy is a temporary solid in the solid's CS.
TEST_F(OcctFaceSetUp, ACylinderKeepsItsSideStandingAndHalvesItLying) {
  const CylinderCase cases[] = {{"standing on the axis", false, {kCap, kCap, kSide}},
                                {"lying across the axis", true, {kCap, kCap, kSide / 2, kSide / 2}}};
  for (const CylinderCase& c : cases) ExpectCylinder(c);
}

// A sphere in the tipped CS splits into two hemispheres on the plane square to the operation
// axis (the solid's own X = 0), not on its own equator; the hemisphere holding its whole seam
// stays one face.
TEST_F(OcctFaceSetUp, ASphereSplitsSquareToTheOperationAxisWhereverItsCSPointsIt) {
  const int32_t solid = AddSolid(BiPrimitiveSphere({0, 0, 0}, kR), tipped_);
  ASSERT_GT(solid, 0);
  const std::vector<SolidBodyRef> lumps = SetUpFaces(solid);
  ASSERT_EQ(lumps.size(), 1u);
  EXPECT_EQ(CBiBody(lumps[0].body()).check(), 0);
  const std::vector<double> areas = Areas(lumps[0].body());
  ASSERT_EQ(areas.size(), 2u) << testing::PrintToString(areas);
  for (double a : areas) EXPECT_NEAR(a, 2 * kPi * kR * kR, 1e-6 * a);
  for (CBiFace f : Faces(lumps[0].body())) {
    const CBiBBox b = f.precise_bbox();
    EXPECT_TRUE(std::fabs(b.minpnt.x) < 1e-7 || std::fabs(b.maxpnt.x) < 1e-7);
    EXPECT_NEAR(b.maxpnt.z - b.minpnt.z, 2 * kR, 1e-7);
  }
}

// A ring (a tube of radius 3 mm about a circle of radius 10 mm) lying with its axis along part
// X: seen along Z it turns away along its top and bottom circles and along its two sides, four
// faces in all, two outer halves of r pi (R pi + 2 r) and two inner ones of r pi (R pi - 2 r).
// Its tube starts on top and outwards, so both its seams cross the upper outer half, which
// stays one face.
TEST_F(OcctFaceSetUp, ALyingRingSplitsIntoItsFourQuarters) {
  constexpr double R = 10 * mm, r = 3 * mm;
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                BiShapeEdgeEllipse({0, 0, R}, CBiUnitVector(0, 1, 0), CBiVector(0, 0, r), 1, 0, 2 * kPi) ||
                BiShapeEnd() || BiShapeListEnd(),
            0);
  const CBiId ring = BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), 2 * kPi);
  ASSERT_NE(uint64_t(ring), 0u);
  const int32_t solid = AddSolid(ring, 1);
  ASSERT_GT(solid, 0);
  const std::vector<SolidBodyRef> lumps = SetUpFaces(solid);
  ASSERT_EQ(lumps.size(), 1u);
  EXPECT_EQ(CBiBody(lumps[0].body()).check(), 0);
  const std::vector<double> areas = Areas(lumps[0].body());
  ASSERT_EQ(areas.size(), 4u) << testing::PrintToString(areas);
  const double inner = r * kPi * (R * kPi - 2 * r), outer = r * kPi * (R * kPi + 2 * r);
  const double want[4] = {inner, inner, outer, outer};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(areas[i], want[i], 1e-5 * want[i]) << i;
}

// Without a copy made the lump stays the solid's own reference.
TEST_F(OcctFaceSetUp, NoCopyLeavesTheLumpAlone) {
  const int32_t solid = AddSolid(BiPrimitiveSphere({0, 0, 0}, kR), 1);
  Duz3BodyHooks::Get().imprintShadows = [](CBiId, int16_t, int16_t) { return CBiId(); };
  const std::vector<SolidBodyRef> lumps = SetUpFaces(solid);
  ASSERT_EQ(lumps.size(), 1u);
  EXPECT_EQ(lumps[0].body(), GetSolidBiId(solid));
  EXPECT_FALSE(lumps[0].owned());
}

// The engine's outline of one solid sees the solid where its CS places it, and so imprints it
// along the operation axis from there: a 10 x 20 x 30 mm block turned a quarter about Z and
// moved 100 mm along part X covers part x 80..100, y 0..10, and its section at z 15 is that
// rectangle (within the cut tolerance), not the block's own 0..10 x 0..20.
TEST_F(OcctFaceSetUp, TheSolidsOutlineIsCutWhereTheSolidIsPlaced) {
  trMatrix m;
  RotationMatrix(m, 1, 0);
  TranslateMatrix(m, {100, 0, 0});
  ClassifyMatrix(m);
  const int16_t turned = NewCSFromMatrix(m, 1, "turned");
  ASSERT_GT(turned, 1);
  const int32_t solid = AddSolid(BiPrimitiveBlock({0, 0, 0}, {10 * mm, 20 * mm, 30 * mm}), turned);
  ASSERT_GT(solid, 0);
  const OpServiceHooks savedTools = GetOpServiceHooks();
  OpServiceHooks tools = savedTools;
  tools.getMTlRad = [](int32_t) { return 1.0; };
  tools.getMTlRadAtZero = [](int32_t) { return 1.0; };
  SetOpServiceHooks(tools);
  InstallRegionEngineHooks();
  NC_SetTolerances();
  std::vector<std::pair<int16_t, int16_t>> seen;
  Duz3BodyHooks::Get().imprintShadows = [&](CBiId body, int16_t solidCS, int16_t viewCS) {
    seen.push_back({solidCS, viewCS});
    return ShadowImprintCopy(body, solidCS, viewCS);
  };
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  info.set(OpInfoCommon::kTolerance, 0.01);
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  EXPECT_EQ(Duz3SolidOutline(solid, 1, info, 1, {15}, &out), 0);
  SetOpServiceHooks(savedTools);
  RegionEngineHooks::Get().offsetRegion = nullptr;
  RegionEngineHooks::Get().cleanLoopPath = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, turned);
  EXPECT_EQ(seen[0].second, 1);
  ASSERT_EQ(RgnContainerCount(out), 1);
  CPathRgn& r = *out->regions[0];
  ASSERT_EQ(r.shape_count(), 1);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  CPathShapeReader shape(r, 0);
  CFeature f;
  for (shape.reset(); !shape.at_end(); shape.next()) {
    shape.current(f);
    for (const TPt3d& p : {f.start(), f.end()}) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  CloseRgnPath(&out);
  EXPECT_NEAR(x0, 80, 0.02);
  EXPECT_NEAR(x1, 100, 0.02);
  EXPECT_NEAR(y0, 0, 0.02);
  EXPECT_NEAR(y1, 10, 0.02);
}

}  // namespace
