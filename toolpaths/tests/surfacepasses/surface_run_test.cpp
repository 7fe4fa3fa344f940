// Whole surfacing runs through the stand-in module: planes, batches, envelopes and the written
// operation path, checked against the closed forms of the surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/op_services.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"
#include "toolpaths/tests/surfacepasses/surface_run_fixture.h"

namespace {

constexpr double kS = 2, kR = 0.5, kTol = 0.001;

// A sphere of radius S at the origin tessellated as the modeller and the module would leave it:
// kind 2 head, the merged vertices (kind 6) and the module's triangle record (kind 8) of face id.
SBiTesselEntry* SphereChain(int32_t faceId) {
  const int lat = 24, lon = 48;
  std::vector<double> pos, nor;
  for (int i = 0; i <= lat; ++i)
    for (int k = 0; k < lon; ++k) {
      const double th = M_PI * i / lat, ph = 2 * M_PI * k / lon;
      const double n[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      for (double c : n) nor.push_back(c), pos.push_back(kS * c);
    }
  std::vector<int32_t> tris;
  for (int i = 0; i < lat; ++i)
    for (int k = 0; k < lon; ++k) {
      const int a = i * lon + k, b = i * lon + (k + 1) % lon, c = a + lon, d = b + lon;
      for (int v : {a, c, b, b, c, d}) tris.push_back(v);
    }
  auto* vx = static_cast<SBiEntryVertices*>(std::calloc(1, sizeof(SBiEntryVertices)));
  vx->count = int32_t(pos.size() / 3);
  vx->positions = static_cast<double*>(std::malloc(pos.size() * sizeof(double)));
  vx->normals = static_cast<double*>(std::malloc(nor.size() * sizeof(double)));
  std::copy(pos.begin(), pos.end(), vx->positions);
  std::copy(nor.begin(), nor.end(), vx->normals);
  auto* md = static_cast<SBiEntryModuleData*>(std::calloc(1, sizeof(SBiEntryModuleData)));
  md->triangleCount = int32_t(tris.size() / 3);
  md->triangles = static_cast<int32_t*>(std::malloc(tris.size() * sizeof(int32_t)));
  md->faces = static_cast<int32_t*>(std::malloc(size_t(md->triangleCount) * sizeof(int32_t)));
  std::copy(tris.begin(), tris.end(), md->triangles);
  for (int32_t t = 0; t < md->triangleCount; ++t) md->faces[t] = faceId;
  md->entity = faceId;
  SBiTesselEntry* head = MakeTriangleChain();
  auto* e6 = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  auto* e8 = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  e6->kind = kBiEntryVertices, e6->payload = vx;
  e8->kind = kBiEntryModuleData, e8->payload = md;
  head->next = e6;
  e6->next = e8;
  return head;
}

void FreeSphereChain(SBiTesselEntry* head) {
  SBiTesselEntry* e6 = head->next;
  SBiTesselEntry* e8 = e6->next;
  auto* vx = static_cast<SBiEntryVertices*>(e6->payload);
  auto* md = static_cast<SBiEntryModuleData*>(e8->payload);
  std::free(vx->positions), std::free(vx->normals), std::free(vx);
  std::free(md->triangles), std::free(md->faces), std::free(md);
  std::free(e6), std::free(e8);
  head->next = nullptr;
  BiFreeTessel(head);
}

class SurfaceRunTest : public StandInModule, protected SurfaceRunParts {
 protected:
  void SetUp() override {
    Load(KV_TOOLPATH_CORE_DIR);
    StartRun(kTol);
  }
  void TearDown() override {
    FinishRun();
    SetOpServiceHooks(OpServiceHooks{});
    StandInModule::TearDown();
  }
  static VSJob Job(int32_t shape, double radius, double corner) { return RunJob(shape, radius, corner, 0.5, kTol); }
  // The stand-in answers every plane as p, over one face with the box (min X, min Y, max X,
  // max Y); the planes are planned and run, and the passes written with the corner radius as the
  // Z shift. The run's status.
  int16_t RunOneFace(const StandInPlane& p, const double* box, const VSJob& j, int32_t curveFlag, VSPlaneList& planes) {
    control().planes.assign(10, p);
    SurfaceModel m;
    FaceEntry e;
    e.face = 7, e.faceClass = 1, e.isSolidBody = 1;
    e.minX = box[0], e.minY = box[1], e.maxX = box[2], e.maxY = box[3];
    m.partList.Append(e);
    TessellationSet t(1);
    t[0] = MakeTriangleChain();
    PlanCutPlanes(j, m, planes, t);
    const int16_t rc = RunCutPlanes(j, m, &set_, t, planes, curveFlag, 0, nullptr, nullptr, nullptr);
    if (rc == 0) WritePasses(&set_, target_, info_, 1, j.cornerRadius);
    return rc;
  }
  // The sphere of radius S at the origin, in chords of the arc of radius S + R within the
  // tolerance.
  static StandInPlane SpherePlane() {
    StandInPlane p;
    p.sphere = true;
    p.radius = kS;
    p.chords = 64;
    return p;
  }
  static constexpr double kSphereBox[4] = {-kS, -kS, kS, kS};
};

TEST_F(SurfaceRunTest, ABallOverASphereRunsZigZagOnTheOffsetSphere) {
  const VSJob j = Job(0, kR, kR);
  VSPlaneList planes;
  ASSERT_EQ(RunOneFace(SpherePlane(), kSphereBox, j, 0, planes), 0);
  ASSERT_EQ(planes.size(), 9u);
  ASSERT_EQ(control().count("VS_get_cuts"), 1);
  bool approach = false;
  const std::vector<std::vector<CFeature>> passes = Passes(&approach);
  EXPECT_TRUE(approach);
  ASSERT_EQ(passes.size(), 9u);
  int checked = 0;
  for (size_t k = 0; k < passes.size(); ++k) {
    ASSERT_FALSE(passes[k].empty()) << k;
    const double dir = passes[k].back().end().x - passes[k].front().start().x;
    // Alternating: the first pass is reversed to run along +X, the next along -X, ...
    EXPECT_EQ(dir > 0, k % 2 == 0) << k;
    // One face, one run: every chord of the plane's arc is walked, each from the last one's end.
    for (size_t i = 1; i < passes[k].size(); ++i) {
      const TPt3d a = passes[k][i - 1].end(), b = passes[k][i].start();
      EXPECT_NEAR(std::hypot(b.x - a.x, b.z - a.z), 0, 1e-9) << k << " " << i;
    }
    for (const CFeature& f : passes[k])
      for (const TPt3d& q : {f.start(), f.end()}) {
        EXPECT_NEAR(q.y, planes[k], 1e-9);
        const double r = std::sqrt(q.x * q.x + q.y * q.y + (q.z + kR) * (q.z + kR));
        EXPECT_LE(r, kS + kR + 1e-9);
        EXPECT_GE(r, kS + kR - kTol);
        ++checked;
      }
  }
  EXPECT_GT(checked, 500);
  // Every later pass begins with the connect markers (entry moves off).
  int markers = 0;
  for (int32_t i = 0; i < target_.count(); ++i) {
    CFeature f;
    target_.get(i, f);
    markers += f.type == kFeatCTool && f.u.ctool.code == ConnectStartCT;
  }
  EXPECT_EQ(markers, 8);
}

// In curve mode each plane's pieces over the one face join into one run, written as one curve:
// every point of it, raised by R, lies on the sphere of radius S + R within the tolerance.
TEST_F(SurfaceRunTest, InCurveModeEachPassIsOneCurveOnTheOffsetSphere) {
  OpServiceHooks tools;
  tools.getMTlRad = [](int32_t tool) { return tool == 1 ? kR : 0.0; };
  SetOpServiceHooks(tools);
  const VSJob j = Job(0, kR, kR);
  VSPlaneList planes;
  ASSERT_EQ(RunOneFace(SpherePlane(), kSphereBox, j, 1, planes), 0);
  ASSERT_EQ(planes.size(), 9u);
  EXPECT_EQ(control().calls.front().request.curveFlag, 1);
  bool approach = false;
  const std::vector<std::vector<CFeature>> passes = Passes(&approach, kFeatSpline);
  EXPECT_TRUE(approach);
  ASSERT_EQ(passes.size(), 9u);
  for (size_t k = 0; k < passes.size(); ++k) {
    ASSERT_EQ(passes[k].size(), 1u) << k;
    const CFeature& f = passes[k][0];
    EXPECT_EQ((f.end().x - f.start().x) > 0, k % 2 == 0) << k;
    double worst = 0;
    for (int i = 0; i <= 500; ++i) {
      const TPt3d q = f.point_at(i / 500.0);
      EXPECT_NEAR(q.y, planes[k], 1e-9);
      worst = std::max(worst, std::fabs(std::sqrt(q.x * q.x + q.y * q.y + (q.z + kR) * (q.z + kR)) - (kS + kR)));
    }
    EXPECT_LE(worst, kTol) << k;
    // The curve runs from rim to rim of the plane's circle.
    const double rho = std::sqrt((kS + kR) * (kS + kR) - planes[k] * planes[k]);
    EXPECT_NEAR(std::fabs(f.start().x), rho, 1e-9) << k;
    EXPECT_NEAR(std::fabs(f.end().x), rho, 1e-9) << k;
  }
}

TEST_F(SurfaceRunTest, ABullNoseOverAPlaneRunsAtThePlanesHeight) {
  StandInPlane p;
  p.flat = true;
  p.height = 3;
  p.rect[0] = -1, p.rect[1] = -1, p.rect[2] = 2, p.rect[3] = 1;
  p.chords = 5;
  const double box[4] = {-1, -1, 2, 1};
  VSPlaneList planes;
  ASSERT_EQ(RunOneFace(p, box, Job(1, 1, 0.25), 0, planes), 0);
  ASSERT_EQ(planes.size(), 5u);
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 1);
  bool approach = false;
  const std::vector<std::vector<CFeature>> passes = Passes(&approach);
  EXPECT_TRUE(approach);
  ASSERT_EQ(passes.size(), 5u);
  for (size_t k = 0; k < passes.size(); ++k) {
    double lo = 1e9, hi = -1e9;
    for (const CFeature& f : passes[k])
      for (const TPt3d& q : {f.start(), f.end()}) {
        EXPECT_NEAR(q.z, 3, 1e-12);
        EXPECT_NEAR(q.y, planes[k], 1e-12);
        lo = std::min(lo, q.x), hi = std::max(hi, q.x);
      }
    EXPECT_NEAR(lo, -1, 1e-12);
    EXPECT_NEAR(hi, 2, 1e-12);
  }
}

TEST_F(SurfaceRunTest, TheAdaptiveFlagPlacesMorePlanesWhereTheSphereIsSteep) {
  SurfaceModel m;
  FaceEntry e;
  e.face = 7, e.faceClass = 1, e.isSolidBody = 1;
  e.minX = e.minY = -kS - kR, e.maxX = e.maxY = kS + kR;
  m.partList.Append(e);
  TessellationSet t(1);
  t.owned = 0;
  t[0] = SphereChain(7);
  VSJob j = Job(0, kR, kR);
  VSPlaneList constant, adaptive;
  PlanCutPlanes(j, m, constant, t);
  j.spacingByRule = 1;
  PlanCutPlanes(j, m, adaptive, t);
  EXPECT_GT(adaptive.size(), constant.size());
  double nearCentre = 1e9, nearRim = 1e9;
  for (size_t i = 1; i < adaptive.size(); ++i) {
    const double gap = adaptive[i] - adaptive[i - 1], mid = std::fabs(adaptive[i] + adaptive[i - 1]) / 2;
    ASSERT_GT(gap, 0);
    // A plane goes in at the first sample past the limit: at most one sample step (the range
    // over 90 x range / stepover - 1) beyond the stepover.
    ASSERT_LE(gap, 0.5 + 5.0 / 899 + 1e-9);
    if (mid < 0.5) nearCentre = std::min(nearCentre, gap);
    if (mid > 2) nearRim = std::min(nearRim, gap);
  }
  EXPECT_LT(nearRim, 0.5 * nearCentre);
  // A face that is not selected (a check face) steers nothing.
  m.partList[0].faceClass = 2;
  PlanCutPlanes(j, m, adaptive, t);
  ASSERT_GT(adaptive.size(), 2u);
  for (size_t i = 1; i < adaptive.size(); ++i) {
    EXPECT_GE(adaptive[i] - adaptive[i - 1], 0.5 - 1e-9) << i;
    EXPECT_LE(adaptive[i] - adaptive[i - 1], 0.5 + 5.0 / 899 + 1e-9) << i;
  }
  // The adaptive run through the module: spacings from the batch's first plane.
  m.partList[0].faceClass = 1;
  PlanCutPlanes(j, m, adaptive, t);
  StandInPlane p;
  p.sphere = true;
  p.radius = kS;
  p.chords = 64;
  control().planes.assign(10, p);
  ASSERT_EQ(RunCutPlanes(j, m, &set_, t, adaptive, 0, 0, nullptr, nullptr, nullptr), 0);
  const StandInCall& first = control().calls.front();
  EXPECT_EQ(first.request.constantSpacing, 0);
  ASSERT_EQ(first.spacings.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(first.spacings[i], adaptive[i + 1] - adaptive[0], 1e-12);
  FreeSphereChain(t[0]);
  t[0] = nullptr;
}

}  // namespace
