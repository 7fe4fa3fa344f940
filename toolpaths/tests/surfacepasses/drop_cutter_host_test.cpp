// The drop-cutter module of the program folder under the surfacing host: a sphere made through
// the body interface, tessellated into a turned operation CS by the host (offset data for ball
// cutters through the module), cut by GetFaceCuts, released with the run's tessellation set.
// Oracle: the exact corner-centre arc over the sphere, its centre carried into the operation CS
// by matrices multiplied out here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/surfacepasses/body_sphere_fixture.h"

namespace {

class DropCutterUnderHost : public BodySphereTest {
 protected:
  void SetUp() override {
    BodySphereTest::SetUp();
    if (!ready_) return;
    // The module the build puts beside the program, loaded as start-up loads it.
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    ASSERT_NE(ToolpathCoreTable().VS_get_cuts, nullptr);
    ASSERT_NE(ToolpathCoreTable().VS_get_cuts_bull, nullptr);
  }
  void TearDown() override {
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    BodySphereTest::TearDown();
  }
};

// The corner-centre height over a sphere of radius rs whose centre lies rho away in plan.
double SphereArc(double R, double r, double rs, double rho) {
  const double a = R - r;
  if (rho <= a) return rs + r;
  return std::sqrt((rs + r) * (rs + r) - (rho - a) * (rho - a));
}
bool Within60(double R, double r, double rs, double rho) {
  return rho - (R - r) <= (rs + r) * std::sin(std::numbers::pi / 3);
}

}  // namespace

TEST_P(DropCutterUnderHost, CutsOverATessellatedSphereFollowTheExactArc) {
  BodySphere sphere;
  ASSERT_NO_FATAL_FAILURE(MakeSphere(sphere));
  const UBiEntity face = sphere.face;
  const int16_t solidCS = sphere.solidCS;
  const std::array<double, 3> c = sphere.centre;
  const double rs = sphere.radius;
  const double tol = 0.0005;

  struct Case {
    const char* name;
    int32_t shape;  // 0 ball, 1 bull nose, 2 flat
    double R, r;
    int32_t sideA, sideB;  // what the host asks for
  };
  // A ball's sides come from the module's data on the face (the first side only); the others
  // from the side check, and a sphere faces both up and down.
  for (const Case& k : {Case{"ball", 0, 0.125, 0.125, 1, 0}, Case{"bull", 1, 0.125, 0.04, 1, 1},
                        Case{"flat", 2, 0.125, 0, 1, 1}}) {
    SCOPED_TRACE(k.name);
    SurfaceModel model;
    FaceEntry e;
    e.face = face;
    e.solidCS = solidCS;
    e.faceClass = 1;
    e.isSolidBody = 1;
    model.partList.Append(e);
    VSJob job;
    InitVSJob(job);
    job.toolShape = k.shape;
    job.toolRadius = k.R, job.cornerRadius = k.r;
    job.driveTolerance = job.stockTolerance = job.fixtureTolerance = job.checkTolerance = 0.001;
    job.mode = 3;
    TessellationSet set(1);
    ASSERT_EQ(TesselateSurfaceFaces(job, model, set, kInch, 1 / kInch, 0.9, false, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(set[0], nullptr);
    EXPECT_EQ(BiFindTesselEntry(set[0], kBiEntryModuleData) != nullptr, k.shape == 0)
        << "offset data only for a ball";
    const double tess = 0.001 * 0.9;  // the chordal tolerance of the tessellation, part units

    // The plane through the centre at cut angle 0: normal (0, 1), u = -x from (0, c.y).
    VSCutRequest q{};
    q.faceClass = 1;
    q.sampleCount = 21;
    q.planePoint[1] = c[1];
    q.planeNormal[1] = 1;
    q.cutterRadius = k.R, q.cornerRadius = k.r, q.radiusDiff = k.R - k.r;
    q.tolerance = tol;
    q.planeCount = 1;
    int32_t count = -1;
    VSCut* cuts = nullptr;
    ASSERT_EQ(GetFaceCuts(q, set[0], k.shape == 0, 0, &count, &cuts), 0);
    EXPECT_EQ(q.sideA, k.sideA);
    EXPECT_EQ(q.sideB, k.sideB);
    ASSERT_GT(count, 10);
    ASSERT_NE(cuts, nullptr);
    int checked = 0;
    for (int32_t i = 0; i < count; ++i) {
      const VSCut& v = cuts[i];
      EXPECT_EQ(v.attr, 256u);
      for (const float* n : {v.n0, v.n1}) {
        EXPECT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1, 1e-6);
        EXPECT_GT(n[1], 0);
      }
      // The sphere's centre lies at u = -c.x on the plane's line.
      const double rho0 = std::abs(v.u0 + c[0]), rho1 = std::abs(v.u1 + c[0]);
      EXPECT_LE(v.z0, c[2] + SphereArc(k.R, k.r, rs, rho0) + 1e-9);
      EXPECT_LE(v.z1, c[2] + SphereArc(k.R, k.r, rs, rho1) + 1e-9);
      const double um = 0.5 * (v.u0 + v.u1), zm = 0.5 * (v.z0 + v.z1), rho = std::abs(um + c[0]);
      const double exact = c[2] + SphereArc(k.R, k.r, rs, rho);
      EXPECT_LE(zm, exact + 1e-9) << "u " << um;
      if (Within60(k.R, k.r, rs, rho)) {
        EXPECT_GE(zm, exact - tol - 2 * tess) << "u " << um;
        ++checked;
      }
    }
    EXPECT_GT(checked, 10);
    ToolpathCoreTable().VS_free_cuts(cuts);
    // The set's release takes the module's entry off the chain before the modeller frees it.
  }
}

// The host's side rules over the module: a face flag asks for the first side alone; a ball on a
// face without module data asks for both; a bull nose asks for the sides the check finds, both
// when it finds none (a vertical face).
TEST_P(DropCutterUnderHost, SideRulesOverTheModule) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{0, 0, 0}, CBiPoint{0.01, 0.02, 0.03});
  CBiBody b(block);
  int checkedUp = 0, checkedDown = 0, checkedSide = 0;
  for (int f = 0; f < 6; ++f) {
    SBiTesselEntry* t = nullptr;
    ASSERT_EQ(BiTesselateFace(b.face_n(f).entity(), 0, 882, 0, 0.0001, CBiUnitVector(0, 0, -1), &t), 0);
    const auto* p = static_cast<const SBiEntryPoints*>(t->payload);
    const double nz = p->normals[2];
    VSCutRequest q{};
    q.faceClass = 2;
    q.planePoint[1] = 0.005;
    q.planeNormal[1] = 1;
    q.cutterRadius = 0.002, q.cornerRadius = 0.0005, q.radiusDiff = 0.0015;
    q.tolerance = 0.0001;
    q.planeCount = 1;
    int32_t count = -1;
    VSCut* cuts = nullptr;
    struct Rule {
      bool ball;
      int32_t faceFlag;
      int32_t sideA, sideB;
    };
    const int32_t upA = nz > 0.5 ? 1 : 0, downB = nz < -0.5 ? 1 : 0;
    const bool level = upA || downB;
    // The ball first: the module's first request on the face hangs its data on it, and a
    // ball would then read its sides from that data.
    for (const Rule& r : {Rule{true, 0, 1, 1}, Rule{false, 1, 1, 0},
                          Rule{false, 0, level ? upA : 1, level ? downB : 1}}) {
      q.cornerRadius = r.ball ? q.cutterRadius : 0.0005;
      q.radiusDiff = q.cutterRadius - q.cornerRadius;
      ASSERT_EQ(GetFaceCuts(q, t, r.ball, r.faceFlag, &count, &cuts), 0);
      EXPECT_EQ(q.sideA, r.sideA) << "face " << f << " ball " << r.ball << " flag " << r.faceFlag;
      EXPECT_EQ(q.sideB, r.sideB) << "face " << f << " ball " << r.ball << " flag " << r.faceFlag;
      // The line y = 0.005 runs over every face whose Y range, grown by the radius, holds it:
      // all but the two end faces, at y = 0 and y = 0.02.
      double yLo = INFINITY, yHi = -INFINITY;
      for (int32_t i = 0; i < p->count; ++i) {
        yLo = std::min(yLo, p->positions[3 * i + 1]);
        yHi = std::max(yHi, p->positions[3 * i + 1]);
      }
      const bool under = yLo - q.cutterRadius <= q.planePoint[1] && q.planePoint[1] <= yHi + q.cutterRadius;
      EXPECT_EQ(count > 0, under) << "face " << f;
      EXPECT_EQ(cuts != nullptr, under) << "face " << f;
      ToolpathCoreTable().VS_free_cuts(cuts);
      cuts = nullptr;
    }
    (nz > 0.5 ? checkedUp : nz < -0.5 ? checkedDown : checkedSide)++;
    SBiTesselEntry* released = t;
    ReleaseFaceTessellation(released);
    EXPECT_EQ(released, nullptr);
  }
  EXPECT_EQ(checkedUp, 1);
  EXPECT_EQ(checkedDown, 1);
  EXPECT_EQ(checkedSide, 4);
}

INSTANTIATE_TEST_SUITE_P(BothModellers, DropCutterUnderHost, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OpenCascade" : "TestKit"; });
