// Whole surfacing runs over the drop-cutter module of the program folder: a sphere made through
// the body interface, tessellated by the host, cut plane by plane, written as the operation's
// path. Oracles: the distance from each written ball centre to the modeller's own triangles
// (brute force over every triangle) and the exact offset sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/surfacepasses/body_sphere_fixture.h"
#include "toolpaths/tests/surfacepasses/surface_run_fixture.h"

namespace {

constexpr double kR = 0.125, kTol = 0.001;

using V3 = std::array<double, 3>;
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Along(const V3& a, const V3& d, double t) { return {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]}; }

// The distance from p to the segment ab.
double SegmentDistance(const V3& p, const V3& a, const V3& b) {
  const V3 d = Sub(b, a);
  const double l = Dot(d, d);
  const double t = l > 0 ? std::clamp(Dot(Sub(p, a), d) / l, 0.0, 1.0) : 0;
  const V3 q = Sub(p, Along(a, d, t));
  return std::sqrt(Dot(q, q));
}

// The distance from p to the triangle abc: the plane's foot when it falls inside, else the
// nearest edge.
double TriangleDistance(const V3& p, const V3& a, const V3& b, const V3& c) {
  const V3 e0 = Sub(b, a), e1 = Sub(c, a), w = Sub(p, a);
  const V3 n = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const double nn = Dot(n, n);
  if (nn > 0) {
    const double h = Dot(w, n) / nn;
    const V3 f = Along(p, n, -h);  // the foot
    const V3 g = Sub(f, a);
    const double d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(g, e0), d21 = Dot(g, e1);
    const double den = d00 * d11 - d01 * d01;
    const double v = (d11 * d20 - d01 * d21) / den, u = (d00 * d21 - d01 * d20) / den;
    if (v >= 0 && u >= 0 && u + v <= 1) return std::fabs(h) * std::sqrt(nn);
  }
  return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

struct Mesh {
  std::vector<std::array<V3, 3>> tris;
  std::vector<V3> mids;
  std::vector<double> reach;  // the farthest corner from the mid
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  double maxReach = 0;
  // The least distance from p to the triangles, exact when it is below within: every triangle
  // whose mid lies near enough in X is measured (mids are sorted by X).
  double Distance(const V3& p, double within) const {
    double best = 1e30;
    const double span = within + maxReach;
    const size_t lo = size_t(std::lower_bound(mids.begin(), mids.end(), p[0] - span,
                                              [](const V3& m, double x) { return m[0] < x; }) -
                             mids.begin());
    for (size_t i = lo; i < tris.size() && mids[i][0] <= p[0] + span; ++i) {
      const V3 d = Sub(p, mids[i]);
      if (std::sqrt(Dot(d, d)) - reach[i] > std::min(best, within)) continue;
      best = std::min(best, TriangleDistance(p, tris[i][0], tris[i][1], tris[i][2]));
    }
    return best;
  }
};

// The modeller's triangles as the host left them in the operation CS (every kind-2 entry).
Mesh MeshOf(const SBiTesselEntry* chain) {
  Mesh m;
  for (const SBiTesselEntry* e = chain; e; e = e->next) {
    if (e->kind != kBiEntryPointsNormals || !e->payload) continue;
    const auto* p = static_cast<const SBiEntryPoints*>(e->payload);
    for (int32_t t = 0; t < p->triangleCount; ++t) {
      std::array<V3, 3> tri;
      for (int c = 0; c < 3; ++c) {
        const double* q = p->positions + 3 * p->triangles[3 * t + c];
        tri[size_t(c)] = {q[0], q[1], q[2]};
        m.minX = std::min(m.minX, q[0]), m.maxX = std::max(m.maxX, q[0]);
        m.minY = std::min(m.minY, q[1]), m.maxY = std::max(m.maxY, q[1]);
      }
      V3 mid{};
      for (const V3& v : tri)
        for (int k = 0; k < 3; ++k) mid[size_t(k)] += v[size_t(k)] / 3;
      double r = 0;
      for (const V3& v : tri) r = std::max(r, std::sqrt(Dot(Sub(v, mid), Sub(v, mid))));
      m.tris.push_back(tri), m.mids.push_back(mid), m.reach.push_back(r);
      m.maxReach = std::max(m.maxReach, r);
    }
  }
  std::vector<size_t> order(m.tris.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m.mids[a][0] < m.mids[b][0]; });
  Mesh s = m;
  for (size_t i = 0; i < order.size(); ++i)
    s.tris[i] = m.tris[order[i]], s.mids[i] = m.mids[order[i]], s.reach[i] = m.reach[order[i]];
  return s;
}

class ModuleRunTest : public BodySphereTest, protected SurfaceRunParts {
 protected:
  void SetUp() override {
    BodySphereTest::SetUp();
    if (!ready_) return;
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    StartRun(kTol);
    BodySphere sphere;
    ASSERT_NO_FATAL_FAILURE(MakeSphere(sphere));
    // The path is written in the solid's CS, neither the operation's nor the part's.
    SetCurPathCS(uint16_t(sphere.solidCS));
    pathToOp_ = sphere.solidToOp;
    centre_ = sphere.centre;
    FaceEntry e;
    e.face = sphere.face;
    e.solidCS = sphere.solidCS;
    e.faceClass = 1;
    e.isSolidBody = 1;
    model_.partList.Append(e);
  }
  void TearDown() override {
    FinishRun();
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    BodySphereTest::TearDown();
  }
  static VSJob BallJob(double spacing) { return RunJob(0, kR, kR, spacing, kTol); }
  // Tessellates the sphere into the run's set and gives the face the box of its triangles.
  Mesh Tessellate(const VSJob& j, TessellationSet& t) {
    EXPECT_EQ(TesselateSurfaceFaces(j, model_, t, kInch, 1 / kInch, 0.9, false, nullptr, nullptr, nullptr), 0);
    if (!t[0]) return {};
    Mesh m = MeshOf(t[0]);
    FaceEntry& e = model_.partList[0];
    e.minX = m.minX, e.maxX = m.maxX, e.minY = m.minY, e.maxY = m.maxY;
    return m;
  }
  V3 InOp(const TPt3d& p) const { return cstest::Apply(pathToOp_, {p.x, p.y, p.z}); }
  V3 centre_{};
  cstest::M4 pathToOp_{};  // the path's CS into the operation CS
  SurfaceModel model_;
};

}  // namespace

// The ball rides the tessellated sphere: no written centre comes nearer the modeller's triangles
// than R less the tolerance, each touches them within the tolerance, and all lie on the exact
// offset sphere within the tolerance and the tessellation's chord error.
TEST_P(ModuleRunTest, ABallOverATessellatedSphereNeverEntersTheMesh) {
  const VSJob j = BallJob(0.05);
  TessellationSet t(1);
  const Mesh mesh = Tessellate(j, t);
  ASSERT_GT(mesh.tris.size(), 50u);
  const double rs = kRadiusM / kInch, tess = kTol * 0.9;
  VSPlaneList planes;
  PlanCutPlanes(j, model_, planes, t);
  ASSERT_GT(planes.size(), 15u);
  ASSERT_EQ(RunCutPlanes(j, model_, &set_, t, planes, 0, 0, nullptr, nullptr, nullptr), 0);
  WritePasses(&set_, target_, info_, 1, j.cornerRadius);
  bool approach = false;
  const std::vector<std::vector<CFeature>> passes = Passes(&approach);
  EXPECT_TRUE(approach);
  ASSERT_GT(passes.size(), 15u);
  int checked = 0, alternating = 0;
  for (size_t k = 0; k < passes.size(); ++k) {
    ASSERT_FALSE(passes[k].empty()) << k;
    const double dir = InOp(passes[k].back().end())[0] - InOp(passes[k].front().start())[0];
    if (k > 0) {
      const double before = InOp(passes[k - 1].back().end())[0] - InOp(passes[k - 1].front().start())[0];
      alternating += (dir > 0) != (before > 0);
    }
    for (const CFeature& f : passes[k])
      for (const TPt3d& w : {f.start(), f.end()}) {
        const V3 q = InOp(w);
        const V3 ball = {q[0], q[1], q[2] + kR};
        const double d = mesh.Distance(ball, kR + 10 * kTol);
        EXPECT_GE(d, kR - kTol) << "pass " << k << " at " << q[0] << ", " << q[1] << ", " << q[2];
        EXPECT_LE(d, kR + kTol) << "pass " << k << " at " << q[0] << ", " << q[1] << ", " << q[2];
        const double r = std::sqrt(Dot(Sub(ball, centre_), Sub(ball, centre_)));
        EXPECT_LE(r, rs + kR + 1e-9);
        EXPECT_GE(r, rs + kR - kTol - 2 * tess);
        ++checked;
      }
  }
  EXPECT_EQ(alternating, int(passes.size()) - 1);
  EXPECT_GT(checked, 300);
}

// The adaptive planes read the module's triangles of the face: more planes than the plain
// stepover, closer where the sphere is steep than over its top.
TEST_P(ModuleRunTest, AdaptivePlanesCrowdWhereTheTessellatedSphereIsSteep) {
  VSJob j = BallJob(0.1);
  TessellationSet t(1);
  const Mesh mesh = Tessellate(j, t);
  ASSERT_GT(mesh.tris.size(), 50u);
  VSPlaneList plain, adaptive;
  PlanCutPlanes(j, model_, plain, t);
  ASSERT_NE(BiFindTesselEntry(t[0], kBiEntryModuleData), nullptr);
  ASSERT_NE(BiFindTesselEntry(t[0], kBiEntryVertices), nullptr);
  j.spacingByRule = 1;
  PlanCutPlanes(j, model_, adaptive, t);
  EXPECT_GT(adaptive.size(), plain.size() + 2);
  double rim = 1e30, top = 0;
  for (size_t i = 1; i < adaptive.size(); ++i) {
    const double gap = adaptive[i] - adaptive[i - 1];
    const double mid = 0.5 * (adaptive[i] + adaptive[i - 1]) - centre_[1];
    // Planes fall on the rule's grid of 90 steps a stepover.
    EXPECT_LE(gap, j.passSpacing * (1 + 1.0 / 80));
    if (std::fabs(mid) < 0.1) top = std::max(top, gap);
    if (std::fabs(mid) > 0.45 && std::fabs(mid) < 0.6) rim = std::min(rim, gap);
  }
  EXPECT_LT(rim, 0.5 * top);
}

INSTANTIATE_TEST_SUITE_P(BothModellers, ModuleRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OpenCascade" : "TestKit"; });
