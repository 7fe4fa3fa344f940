// A sphere made through the body interface, tessellated for a surfacing run in an operation CS
// turned by 30 degrees about Z, on the test kit and on OpenCASCADE. Oracle: the sphere itself,
// its centre carried into the operation CS by matrices multiplied out here.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/tests/cs_fixture.h"
#include "solids/bi/face_tessel.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr double kInch = 0.0254;
const double kCentreM[3] = {0.01, 0.02, 0.005};  // metres, in the solid's CS
constexpr double kRadiusM = 0.0127;               // half an inch

class SphereTessel : public cstest::CSTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    occt_ = GetParam();
    if (occt_) {
#ifdef KV_BI_MODULE
      BiFreeLibrary();
      ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
#else
      GTEST_SKIP() << "the OpenCASCADE module is not built";
#endif
    } else {
      bi::InstallTestKit();
    }
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    inches_ = PartUnitsInches();
    SetPartUnits(true);
    ready_ = true;
  }
  void TearDown() override {
    if (ready_) {
      SetPartUnits(inches_);
      BiDatabaseClose();
      if (occt_) BiFreeLibrary();
      SetCurOpCS(0);
    }
    CSTest::TearDown();
  }
  bool occt_ = false, inches_ = false, ready_ = false;
};

}  // namespace

TEST_P(SphereTessel, EveryVertexLiesOnTheSphereInTheOperationCS) {
  const CBiId body = BiPrimitiveSphere(CBiPoint{kCentreM[0], kCentreM[1], kCentreM[2]}, kRadiusM);
  ASSERT_NE(uint64_t(body), 0u);
  const UBiEntity face = CBiBody(body).face_n(0).entity();
  ASSERT_NE(face, 0u);
  // The solid sits in a CS of its own; the operation CS is turned 30 degrees about Z and moved.
  const int16_t solidCS = NewCSFromMatrix(cstest::Rot({1, 0, 0}, 10, {0.5, -0.25, 0.125}), 1, "Solid");
  const int16_t opCS = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Operation");
  ASSERT_GT(solidCS, 0);
  ASSERT_GT(opCS, 0);
  SetCurOpCS(uint16_t(opCS));
  // Oracle: the centre in part units through the solid CS's matrix and the inverse of the
  // operation CS's, multiplied out independently.
  const cstest::M4 toPart = cstest::ToM4(*GetCSMatrix(solidCS));
  const cstest::M4 fromPart = cstest::Inverse(cstest::ToM4(*GetCSMatrix(opCS)));
  const std::array<double, 3> c =
      cstest::Apply(cstest::Mul(fromPart, toPart), {kCentreM[0] / kInch, kCentreM[1] / kInch, kCentreM[2] / kInch});
  const double r = kRadiusM / kInch;

  for (int mode : {3, 4}) {  // one call for all faces, and face by face
    SurfaceModel model;
    FaceEntry e;
    e.face = face;
    e.solidCS = solidCS;
    e.faceClass = 1;
    e.isSolidBody = 1;
    model.partList.Append(e);
    VSJob job;
    InitVSJob(job);
    job.toolShape = 1;
    job.toolRadius = 0.25, job.cornerRadius = 0.0625;
    job.driveTolerance = job.stockTolerance = job.fixtureTolerance = job.checkTolerance = 0.001;
    job.mode = mode;
    TessellationSet set(1);
    ASSERT_EQ(TesselateSurfaceFaces(job, model, set, kInch, 1 / kInch, 0.9, mode == 3, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(set[0], nullptr) << mode;
    const double chord = 0.001 * 0.9;  // part units
    SBiTesselEntry* two = BiFindTesselEntry(set[0], kBiEntryPointsNormals);
    SBiTesselEntry* six = BiFindTesselEntry(set[0], kBiEntryVertices);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(six, nullptr);
    const auto* p = static_cast<const SBiEntryPoints*>(two->payload);
    const auto* v = static_cast<const SBiEntryVertices*>(six->payload);
    ASSERT_GT(p->triangleCount, 50);
    auto dist = [&](const double* q) { return std::hypot(q[0] - c[0], q[1] - c[1], q[2] - c[2]); };
    double worstVertex = 0, worstCentre = 0;
    for (int32_t i = 0; i < p->count; ++i) {
      const double* q = p->positions + 3 * i;
      const double* n = p->normals + 3 * i;
      worstVertex = std::max(worstVertex, std::fabs(dist(q) - r));
      EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1, 1e-9) << i;
      const double out = ((q[0] - c[0]) * n[0] + (q[1] - c[1]) * n[1] + (q[2] - c[2]) * n[2]) / r;
      EXPECT_GT(out, 0.999) << "normal " << i << " points out";
    }
    EXPECT_LT(worstVertex, 1e-9) << mode;
    for (int32_t k = 0; k < p->triangleCount; ++k) {
      const double* a = p->positions + 3 * p->triangles[3 * k];
      const double* b = p->positions + 3 * p->triangles[3 * k + 1];
      const double* d = p->positions + 3 * p->triangles[3 * k + 2];
      const double m[3] = {(a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3, (a[2] + b[2] + d[2]) / 3};
      const double gap = r - dist(m);
      worstCentre = std::max(worstCentre, gap);
      EXPECT_GT(gap, -1e-9) << "a centre outside the sphere";
      // Counter-clockwise seen from outside.
      const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      const double nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2], nz = e1[0] * e2[1] - e1[1] * e2[0];
      EXPECT_GE(nx * (m[0] - c[0]) + ny * (m[1] - c[1]) + nz * (m[2] - c[2]), 0) << k;
    }
    EXPECT_LE(worstCentre, chord) << mode;
    // The merged vertices: the same sphere, and every point maps onto a vertex at its place.
    ASSERT_EQ(v->pointCount, p->count);
    ASSERT_LE(v->count, p->count);
    for (int32_t i = 0; i < v->count; ++i) EXPECT_NEAR(dist(v->positions + 3 * i), r, 1e-9);
    for (int32_t i = 0; i < p->count; ++i) {
      const int32_t w = v->indexMap[i];
      ASSERT_GE(w, 0);
      ASSERT_LT(w, v->count);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v->positions[3 * w + k], p->positions[3 * i + k], 1e-9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothModellers, SphereTessel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OpenCascade" : "TestKit"; });

namespace {
int gStops = 0;
bool StopAtSecond() { return ++gStops >= 2; }
}  // namespace

class FaceTesselCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  void TearDown() override { BiDatabaseClose(); }
};

TEST_F(FaceTesselCalls, BadArgumentsAreRefusedWithoutAChain) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{0, 0, 0}, CBiPoint{0.01, 0.02, 0.03});
  const UBiEntity f = CBiBody(block).face_n(0).entity();
  const CBiUnitVector view(0, 0, -1);
  struct Case {
    UBiEntity face;
    int32_t options;
    double tol;
    int error;
  };
  const Case cases[] = {{f, 514, 0.001, kBiErrBadArgument}, {f, 1010, 0, kBiErrBadArgument},
                        {f, 882, std::nan(""), kBiErrBadArgument}, {0, 882, 0.001, kBiErrNoSuchEntity},
                        {CBiBody(block).entity(), 882, 0.001, kBiErrNoSuchEntity}};
  for (const Case& c : cases) {
    SBiTesselEntry* t = reinterpret_cast<SBiTesselEntry*>(&gStops);  // must come back null
    EXPECT_EQ(BiTesselateFace(c.face, 0, c.options, 0, c.tol, view, &t), c.error);
    EXPECT_EQ(t, nullptr);
  }
  // A block face: two triangles turning about its outward normal, four points, four vertices.
  SBiTesselEntry* t = nullptr;
  ASSERT_EQ(BiTesselateFace(f, 1, 1010, 0.006, 0.001, view, &t), 0);
  const auto* p = static_cast<const SBiEntryPoints*>(t->payload);
  EXPECT_EQ(t->kind, kBiEntryPointsNormals);
  EXPECT_EQ(p->count, 4);
  EXPECT_EQ(p->triangleCount, 2);
  ASSERT_NE(t->next, nullptr);
  EXPECT_EQ(t->next->kind, kBiEntryVertices);
  EXPECT_EQ(static_cast<const SBiEntryVertices*>(t->next->payload)->count, 4);
  BiFreeTessel(t);
}

TEST_F(FaceTesselCalls, TheOneCallSkipsUnusedFacesAndUndoesEverythingOnAStop) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{0, 0, 0}, CBiPoint{0.01, 0.02, 0.03});
  CBiBody b(block);
  const UBiEntity faces[3] = {b.face_n(0).entity(), b.face_n(1).entity(), b.face_n(2).entity()};
  const int32_t use[3] = {1, 0, 1}, flags[3] = {0, 0, 0};
  const double tol[3] = {0.001, 0.001, 0};
  SBiTesselEntry* out[3];
  ASSERT_EQ(BiTesselateFaces(faces, use, tol, flags, 3, 882, 0, CBiUnitVector(0, 0, -1), out, nullptr, nullptr,
                             nullptr),
            0);
  EXPECT_NE(out[0], nullptr);
  EXPECT_EQ(out[1], nullptr);  // not used
  EXPECT_EQ(out[2], nullptr);  // no tolerance
  BiFreeTessel(out[0]);
  gStops = 0;
  const double tols[3] = {0.001, 0.001, 0.001};
  const int32_t all[3] = {1, 1, 1};
  EXPECT_NE(BiTesselateFaces(faces, all, tols, flags, 3, 882, 0, CBiUnitVector(0, 0, -1), out, StopAtSecond,
                             nullptr, nullptr),
            0);
  for (SBiTesselEntry* e : out) EXPECT_EQ(e, nullptr);
}
