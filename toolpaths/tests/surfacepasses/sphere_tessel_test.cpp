// A sphere made through the body interface, tessellated for a surfacing run in an operation CS
// turned by 30 degrees about Z, on the test kit and on OpenCASCADE. Oracle: the sphere itself,
// its centre carried into the operation CS by matrices multiplied out here.
#include <gtest/gtest.h>

#include <cmath>

#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/surfacepasses/body_sphere_fixture.h"

namespace {

// Checks the triangles made from solid faces, first on a sphere and then on block faces. The
// sphere goes through the surfacing job's own tessellation step, and its points, normals,
// triangles and merged vertices are measured against the known centre and radius. The block tests
// call the modeller's one-face and many-face functions directly and check refusals, skipped faces,
// a stop and memory running out. Results come back as linked entries told apart by kind; the block
// tests free theirs, and expect null in every place after a failure.
class SphereTessel : public BodySphereTest {};

}  // namespace

TEST_P(SphereTessel, EveryVertexLiesOnTheSphereInTheOperationCS) {
  BodySphere sphere;
  // A fatal assertion inside a helper only returns from that helper, so this wrapper is what ends
  // the test before an unfilled sphere is used.
  ASSERT_NO_FATAL_FAILURE(MakeSphere(sphere));
  const UBiEntity face = sphere.face;
  const int16_t solidCS = sphere.solidCS;
  const std::array<double, 3> c = sphere.centre;
  const double r = sphere.radius;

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
    // The tolerance of 0.001 times the 0.9 factor passed to the call above: centres may sink at
    // most 0.0009 below the sphere.
    const double chord = 0.001 * 0.9;  // part units
    SBiTesselEntry* two = BiFindTesselEntry(set[0], kBiEntryPointsNormals);
    SBiTesselEntry* six = BiFindTesselEntry(set[0], kBiEntryVertices);
    ASSERT_NE(two, nullptr);
    // Both entries must be present before their payloads are cast, since the kind is all that
    // tells which struct a payload holds.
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
      // The cosine between the normal and the outward radius, as both have length 1 after dividing
      // by r. Above 0.999 the normal leans less than about 2.6 degrees, and an inward one would
      // give about -1.
      const double out = ((q[0] - c[0]) * n[0] + (q[1] - c[1]) * n[1] + (q[2] - c[2]) * n[2]) / r;
      EXPECT_GT(out, 0.999) << "normal " << i << " points out";
    }
    EXPECT_LT(worstVertex, 1e-9) << mode;
    for (int32_t k = 0; k < p->triangleCount; ++k) {
      const double* a = p->positions + 3 * p->triangles[3 * k];
      const double* b = p->positions + 3 * p->triangles[3 * k + 1];
      const double* d = p->positions + 3 * p->triangles[3 * k + 2];
      const double m[3] = {(a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3, (a[2] + b[2] + d[2]) / 3};
      // Corners on the sphere put a triangle's centre on or inside it, so the gap is the sag there
      // and may be negative only by rounding.
      const double gap = r - dist(m);
      worstCentre = std::max(worstCentre, gap);
      EXPECT_GT(gap, -1e-9) << "a centre outside the sphere";
      // Counter-clockwise seen from outside.
      const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      // The cross product of the two edges, dotted below with the direction from the sphere's
      // centre; a triangle wound the wrong way gives a negative value, one without area gives zero
      // and passes.
      const double nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2], nz = e1[0] * e2[1] - e1[1] * e2[0];
      EXPECT_GE(nx * (m[0] - c[0]) + ny * (m[1] - c[1]) + nz * (m[2] - c[2]), 0) << k;
    }
    EXPECT_LE(worstCentre, chord) << mode;
    // The merged vertices: the same sphere, and every point maps onto a vertex at its place.
    ASSERT_EQ(v->pointCount, p->count);
    // Merging can only lower the count, never add vertices.
    ASSERT_LE(v->count, p->count);
    for (int32_t i = 0; i < v->count; ++i) EXPECT_NEAR(dist(v->positions + 3 * i), r, 1e-9);
    for (int32_t i = 0; i < p->count; ++i) {
      // One entry per point, giving its merged vertex; the range is asserted before it is used as
      // an index.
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
// False on the first poll and true from the second on, so the run is already under way when it is
// told to stop.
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
  // One bad input per row: the options, a zero tolerance, a tolerance that is not a number, no
  // face, and a body in place of a face. NaN makes every ordered comparison false, so a plain test
  // for tol <= 0 would let it through.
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
  // A zero tolerance here only skips the face, whereas the one-face call refuses it as a bad
  // argument.
  const double tol[3] = {0.001, 0.001, 0};
  SBiTesselEntry* out[3];
  ASSERT_EQ(BiTesselateFaces(faces, use, tol, flags, 3, 882, 0, CBiUnitVector(0, 0, -1), out, nullptr, nullptr,
                             nullptr),
            0);
  EXPECT_NE(out[0], nullptr);
  EXPECT_EQ(out[1], nullptr);  // not used
  EXPECT_EQ(out[2], nullptr);  // no tolerance
  BiFreeTessel(out[0]);
  // The count is shared and must restart at zero for the stop to fall on the second poll.
  gStops = 0;
  const double tols[3] = {0.001, 0.001, 0.001};
  const int32_t all[3] = {1, 1, 1};
  EXPECT_NE(BiTesselateFaces(faces, all, tols, flags, 3, 882, 0, CBiUnitVector(0, 0, -1), out, StopAtSecond,
                             nullptr, nullptr),
            0);
  for (SBiTesselEntry* e : out) EXPECT_EQ(e, nullptr);
}

TEST_F(FaceTesselCalls, MemoryRunningOutRaisesTheModellerExceptionWithNothingLeftAllocated) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{0, 0, 0}, CBiPoint{0.01, 0.02, 0.03});
  CBiBody b(block);
  const CBiUnitVector view(0, 0, -1);
  SBiTesselEntry* t = reinterpret_cast<SBiTesselEntry*>(&gStops);
  bi::SetTestKitFaceMeshMemoryAfter(0);
  EXPECT_THROW(BiTesselateFace(b.face_n(0).entity(), 0, 882, 0, 0.001, view, &t), XBiMemory);
  EXPECT_EQ(t, nullptr);
  // The one call: the third face runs out; the two made before are freed (the leak checker
  // sees them otherwise) and every place is null.
  const UBiEntity faces[3] = {b.face_n(0).entity(), b.face_n(1).entity(), b.face_n(2).entity()};
  const int32_t use[3] = {1, 1, 1}, flags[3] = {0, 0, 0};
  const double tol[3] = {0.001, 0.001, 0.001};
  SBiTesselEntry* out[3];
  // Two meshes succeed and the third fails, so there is finished work to undo.
  bi::SetTestKitFaceMeshMemoryAfter(2);
  EXPECT_THROW(BiTesselateFaces(faces, use, tol, flags, 3, 882, 0, view, out, nullptr, nullptr, nullptr),
               XBiMemory);
  for (SBiTesselEntry* e : out) EXPECT_EQ(e, nullptr);
  // Lifts the limit; the same call then succeeds, showing that the failure left the faces usable.
  bi::SetTestKitFaceMeshMemoryAfter(-1);
  ASSERT_EQ(BiTesselateFaces(faces, use, tol, flags, 3, 882, 0, view, out, nullptr, nullptr, nullptr), 0);
  for (SBiTesselEntry* e : out) {
    EXPECT_NE(e, nullptr);
    BiFreeTessel(e);
  }
}
