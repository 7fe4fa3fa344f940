// "ToolpathCore.so" as the surfacing host sees it: opened with dlopen, its entry points found by
// name, fed face tessellation chains and requests, its cuts read back as the host reads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "toolpaths/surfacepasses/engine/drop_cutter.h"
#include "toolpaths/surfacepasses/module/toolpath_core_module.h"
#include "toolpaths/tests/surfacepasses/core_module/core_chains.h"

namespace {

using namespace CoreTest;

using GetCutsFn = int16_t (*)(const VSCutRequest*, SBiTesselEntry*, int32_t*, VSCut**);
using FreeCutsFn = void (*)(VSCut*);
using OffsetFn = void (*)(void*, const double*, double, double, SBiTesselEntry*, int32_t);
using SideFn = void (*)(int32_t, SBiTesselEntry*, int32_t*, int32_t*);
using VersionFn = const char* (*)(int32_t);
using FreeFn = void (*)(SBiTesselEntry*);

struct Module {
  void* handle = nullptr;
  GetCutsFn getCuts = nullptr, getCutsBull = nullptr;
  FreeCutsFn freeCuts = nullptr;
  OffsetFn offset = nullptr;
  SideFn side = nullptr;
  VersionFn version = nullptr;
  FreeFn freeTubes = nullptr, freeOffset = nullptr;

  Module() {
    handle = dlopen(KV_TOOLPATH_CORE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    getCuts = reinterpret_cast<GetCutsFn>(dlsym(handle, "VS_get_cuts"));
    getCutsBull = reinterpret_cast<GetCutsFn>(dlsym(handle, "VS_get_cuts_bull"));
    freeCuts = reinterpret_cast<FreeCutsFn>(dlsym(handle, "VS_free_cuts"));
    offset = reinterpret_cast<OffsetFn>(dlsym(handle, "HS_OffsetSurf"));
    side = reinterpret_cast<SideFn>(dlsym(handle, "HS_CheckSurfSide"));
    version = reinterpret_cast<VersionFn>(dlsym(handle, "VS_GetVersion"));
    freeTubes = reinterpret_cast<FreeFn>(dlsym(handle, "HS_FreeTubesFromTessel"));
    freeOffset = reinterpret_cast<FreeFn>(dlsym(handle, "HS_FreeOffsetSurf"));
  }
  ~Module() {
    if (handle) dlclose(handle);
  }
  bool Complete() const {
    return handle && getCuts && getCutsBull && freeCuts && offset && side && version && freeTubes && freeOffset;
  }
};

Module& M() {
  static Module m;
  return m;
}

VSCutRequest Request(double radius, double corner, double tol, const P3& point, const P3& normal) {
  VSCutRequest q;
  std::memset(&q, 0, sizeof q);
  q.faceClass = 1;
  q.sampleCount = 21;
  q.planePoint[0] = point.x;
  q.planePoint[1] = point.y;
  q.planePoint[2] = 0;
  q.planeNormal[0] = normal.x;
  q.planeNormal[1] = normal.y;
  q.planeNormal[2] = 0;
  q.cutterRadius = radius;
  q.cornerRadius = corner;
  q.radiusDiff = radius - corner;
  q.tolerance = tol;
  q.sideA = 1;
  q.planeCount = 1;
  return q;
}

// The corner-centre height over a sphere of radius rs about the origin with the cutter's axis at
// plan distance rho from its centre: the flat bottom on the top while it covers it, else the
// corner ring's nearest point at rs + r from the centre.
double SphereArc(double R, double r, double rs, double rho) {
  const double a = R - r;
  if (rho <= a) return rs + r;
  return std::sqrt((rs + r) * (rs + r) - (rho - a) * (rho - a));
}

// Whether the exact contact normal there is within 60 degrees of vertical.
bool Within60(double R, double r, double rs, double rho) {
  return rho - (R - r) <= (rs + r) * std::sin(std::numbers::pi / 3);
}

// The largest distance of a triangle from the sphere its vertices lie on: its plane's distance
// from the centre is rs less that much.
double MeasuredSag(TestChain& c, double rs) {
  const std::vector<double>& p = c.PointPositions();
  double worst = 0;
  for (size_t t = 0; t + 8 < p.size(); t += 9) {
    const double ux = p[t + 3] - p[t], uy = p[t + 4] - p[t + 1], uz = p[t + 5] - p[t + 2];
    const double vx = p[t + 6] - p[t], vy = p[t + 7] - p[t + 1], vz = p[t + 8] - p[t + 2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    worst = std::max(worst, rs - std::abs(nx * p[t] + ny * p[t + 1] + nz * p[t + 2]) / nl);
  }
  return worst;
}

class CutsHolder {
 public:
  ~CutsHolder() { Release(); }
  void Release() {
    for (VSCut*& a : arrays)
      if (a) M().freeCuts(a), a = nullptr;
  }
  int32_t counts[10] = {};
  VSCut* arrays[10] = {};
};

TEST(ToolpathCoreModule, ExportsItsEntryPointsByName) {
  ASSERT_TRUE(M().handle) << dlerror();
  EXPECT_TRUE(M().Complete());
  // The tessellation-file and debug entries are left out: the host resolves them and never calls them.
  for (const char* name : {"OpenTesselFile", "CloseTesselFile", "WriteTesselToFile", "ldDumpString",
                           "ldSetColor", "ldDumpPoint"})
    EXPECT_EQ(dlsym(M().handle, name), nullptr) << name;
  const char* v = M().version(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GT(std::strlen(v), 0u);
  EXPECT_LT(std::strlen(v), 64u);
}

// A hemisphere tessellated to 0.001, cut along the plane through its centre. The large cutters
// over the small dome sample it coarsely enough that only the splitting keeps the chords within
// the tolerance.
TEST(ToolpathCoreModule, HemisphereCutsFollowTheExactArc) {
  ASSERT_TRUE(M().Complete());
  const double tessTol = 0.001, chordTol = 0.01;
  struct Case {
    const char* name;
    double rs, R, r;
    bool ball;
    int faceClass;
  };
  for (const Case& k : {Case{"ball", 10, 1, 1, true, 1}, Case{"bull", 10, 1, 0.3, false, 2},
                        Case{"flat", 10, 1, 0, false, 3}, Case{"large ball", 4, 6, 6, true, 2},
                        Case{"large bull", 4, 6, 2, false, 1}}) {
    SCOPED_TRACE(k.name);
    const double rs = k.rs;
    TestChain chain;
    AddDome(chain, rs, tessTol);
    SBiTesselEntry* head = chain.Finish();
    ASSERT_LE(MeasuredSag(chain, rs), tessTol);
    const double workArea[3] = {};
    const double planeNormal[3] = {std::sin(0.7), -std::cos(0.7), 0};
    if (k.ball) M().offset(const_cast<double*>(workArea), planeNormal, k.r, k.R - k.r, head, 1);
    VSCutRequest q = Request(k.R, k.r, chordTol, {0, 0, 0}, {planeNormal[0], planeNormal[1], 0});
    q.faceClass = k.faceClass;
    const VSCutRequest before = q;
    CutsHolder out;
    ASSERT_EQ((k.ball ? M().getCuts : M().getCutsBull)(&q, head, out.counts, out.arrays), 0);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0) << "the module wrote into the request";
    ASSERT_GT(out.counts[0], 10);
    ASSERT_NE(out.arrays[0], nullptr);
    int checked = 0;
    for (int32_t i = 0; i < out.counts[0]; ++i) {
      const VSCut& c = out.arrays[0][i];
      EXPECT_EQ(c.attr, uint32_t(k.faceClass) << 8);
      ASSERT_LT(c.u0, c.u1);
      // One run from rim to rim: each cut starts where the last ended.
      if (i > 0) {
        ASSERT_EQ(c.u0, out.arrays[0][i - 1].u1);
      }
      for (const float* n : {c.n0, c.n1}) {
        EXPECT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1, 1e-6);
        EXPECT_GT(n[1], 0);
        // The plane holds the sphere's centre, so the contact normal lies in it.
        EXPECT_NEAR(n[2], 0, 0.01);
      }
      // The normal leans the way u grows on the far side of the top.
      if (c.u0 > 1.5 + k.R - k.r) {
        EXPECT_GT(c.n0[0], 0);
      }
      if (c.u1 < -1.5 - (k.R - k.r)) {
        EXPECT_LT(c.n1[0], 0);
      }
      for (double u : {c.u0, c.u1}) ASSERT_LE(std::abs(u), rs + k.R + 1e-9);
      EXPECT_LE(c.z0, SphereArc(k.R, k.r, rs, std::abs(c.u0)) + 1e-9);
      EXPECT_LE(c.z1, SphereArc(k.R, k.r, rs, std::abs(c.u1)) + 1e-9);
      const double um = 0.5 * (c.u0 + c.u1), zm = 0.5 * (c.z0 + c.z1);
      const double exact = SphereArc(k.R, k.r, rs, std::abs(um));
      EXPECT_LE(zm, exact + 1e-9) << "u " << um;
      if (Within60(k.R, k.r, rs, std::abs(um))) {
        EXPECT_GE(zm, exact - chordTol - 2 * tessTol) << "u " << um;
        ++checked;
      }
    }
    EXPECT_GT(checked, 10);
    // The run reaches past both sides of the dome.
    EXPECT_LT(out.arrays[0][0].u0, -rs);
    EXPECT_GT(out.arrays[0][out.counts[0] - 1].u1, rs);
    out.Release();
    M().freeTubes(head);
    M().freeOffset(head);
    EXPECT_EQ(head->next, &*BiFindTesselEntry(head, kBiEntryVertices)) << "the module's entry stays on the chain";
  }
}

// The highest corner-centre height among a plane's cuts.
double Highest(const VSCut* cuts, int32_t n) {
  double z = -INFINITY;
  for (int32_t i = 0; i < n; ++i) z = std::max({z, cuts[i].z0, cuts[i].z1});
  return z;
}

// A batch of planes over a dome of radius 8 under a ball of radius 1: the corner centre rides the
// sphere of radius 9, so a plane at offset o from the centre peaks at sqrt(81 - o^2).
TEST(ToolpathCoreModule, BatchPlanesFollowTheSpacingRule) {
  ASSERT_TRUE(M().Complete());
  const double rs = 8, R = 1, tessTol = 0.001, chordTol = 0.005;
  TestChain chain;
  AddDome(chain, rs, tessTol);
  SBiTesselEntry* head = chain.Finish();
  const double normal[3] = {0.6, 0.8, 0};
  double work[3] = {};
  M().offset(work, normal, R, 0, head, 1);
  const double first = -2.5;  // the batch's first plane, as an offset along n
  struct Case {
    const char* name;
    int32_t count;
    int32_t constant;
    std::vector<double> spacings;
    std::vector<double> offsets;  // of the planes beyond the first, from it
  };
  const std::vector<Case> cases = {
      {"one plane", 1, 0, {}, {0}},
      {"constant 1.5", 4, 1, {1.5}, {0, 1.5, 3.0, 4.5}},
      {"listed", 4, 0, {0.7, 2.0, 3.1}, {0, 0.7, 2.0, 3.1}},
      {"ten, constant 0.9", 10, 1, {0.9}, {0, 0.9, 1.8, 2.7, 3.6, 4.5, 5.4, 6.3, 7.2, 8.1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    VSCutRequest q = Request(R, R, chordTol, {first * normal[0], first * normal[1], 0}, {normal[0], normal[1], 0});
    q.planeCount = k.count;
    q.constantSpacing = k.constant;
    q.spacings = k.spacings.empty() ? nullptr : k.spacings.data();
    CutsHolder out;
    ASSERT_EQ(M().getCuts(&q, head, out.counts, out.arrays), 0);
    for (int32_t i = 0; i < k.count; ++i) {
      SCOPED_TRACE("plane " + std::to_string(i));
      const double o = first + k.offsets[size_t(i)];
      if (std::abs(o) >= rs + R) {
        EXPECT_EQ(out.counts[i], 0);
        EXPECT_EQ(out.arrays[i], nullptr);
        continue;
      }
      ASSERT_GT(out.counts[i], 0);
      ASSERT_NE(out.arrays[i], nullptr);
      // The peak of the plane's arc, where the contact normal is vertical.
      EXPECT_NEAR(Highest(out.arrays[i], out.counts[i]), std::sqrt((rs + R) * (rs + R) - o * o), 2 * tessTol);
      // u runs from the plane's own point: the peak lies at u = 0 (the sphere's centre projects
      // onto each plane's point).
      for (int32_t c = 0; c < out.counts[i]; ++c) {
        const VSCut& v = out.arrays[i][c];
        if (v.z0 == Highest(out.arrays[i], out.counts[i])) {
          EXPECT_NEAR(v.u0, 0, 0.2);
        }
      }
    }
    // Places beyond the batch are left alone.
    for (int32_t i = k.count; i < 10; ++i) {
      EXPECT_EQ(out.counts[i], 0);
      EXPECT_EQ(out.arrays[i], nullptr);
    }
  }
  M().freeTubes(head);
  M().freeOffset(head);
}

// A plane whose line misses the face's box grown by the cutter radius: status 0, no cuts. One
// just inside the grown box still touches the rim.
TEST(ToolpathCoreModule, PlaneMissingTheGrownBoxHasNoCuts) {
  ASSERT_TRUE(M().Complete());
  TestChain chain;
  AddDome(chain, 5, 0.01);
  SBiTesselEntry* head = chain.Finish();
  struct Case {
    double offset;
    bool cuts;
  };
  for (const Case& k : {Case{6.05, false}, Case{-40, false}, Case{5.9, true}, Case{-5.9, true}}) {
    SCOPED_TRACE(k.offset);
    for (GetCutsFn get : {M().getCuts, M().getCutsBull}) {
      VSCutRequest q = Request(1, 0.5, 0.01, {0, k.offset, 0}, {0, 1, 0});
      CutsHolder out;
      out.counts[0] = 77;
      ASSERT_EQ(get(&q, head, out.counts, out.arrays), 0);
      if (k.cuts) {
        EXPECT_GT(out.counts[0], 0);
        EXPECT_NE(out.arrays[0], nullptr);
      } else {
        EXPECT_EQ(out.counts[0], 0);
        EXPECT_EQ(out.arrays[0], nullptr);
      }
    }
  }
  M().freeTubes(head);
  M().freeOffset(head);
  // A face without triangles has nothing to touch.
  TestChain empty;
  SBiTesselEntry* none = empty.Finish();
  for (GetCutsFn get : {M().getCuts, M().getCutsBull}) {
    VSCutRequest q = Request(1, 0.5, 0.01, {0, 0, 0}, {0, 1, 0});
    CutsHolder out;
    out.counts[0] = 77;
    EXPECT_EQ(get(&q, none, out.counts, out.arrays), 0);
    EXPECT_EQ(out.counts[0], 0);
    EXPECT_EQ(out.arrays[0], nullptr);
  }
  int32_t a = 9, b = 9;
  M().side(0, none, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  M().freeOffset(none);
  EXPECT_EQ(none->next, BiFindTesselEntry(none, kBiEntryVertices));
}

// A point cutter (radius 0, corner 0) rides the facets themselves. Over the plane
// z = 0.5 x + 0.25 y on [0, 4]^2, cut at y = 3 and, a batch of two, y = 1 with u = x: the heights
// are 0.5 u + 0.75 and 0.5 u + 0.25, one run from x = 0 to 4, the normal the plane's.
TEST(ToolpathCoreModule, APointCutterRidesTheFacets) {
  ASSERT_TRUE(M().Complete());
  auto z = [](double x, double y) { return 0.5 * x + 0.25 * y; };
  TestChain chain;
  chain.Add({0, 0, z(0, 0)}, {4, 0, z(4, 0)}, {4, 4, z(4, 4)});
  chain.Add({0, 0, z(0, 0)}, {4, 4, z(4, 4)}, {0, 4, z(0, 4)});
  SBiTesselEntry* head = chain.Finish();
  const double chordTol = 0.01;
  const double L = std::sqrt(1 + 0.25 + 0.0625);
  for (GetCutsFn get : {M().getCuts, M().getCutsBull}) {
    VSCutRequest q = Request(0, 0, chordTol, {0, 3, 0}, {0, -1, 0});  // d = (1, 0)
    const double spacing = 2;
    q.planeCount = 2;
    q.constantSpacing = 1;
    q.spacings = &spacing;
    CutsHolder out;
    ASSERT_EQ(get(&q, head, out.counts, out.arrays), kCoreOk);
    for (int plane = 0; plane < 2; ++plane) {
      SCOPED_TRACE(plane);
      const double y = plane == 0 ? 3 : 1;
      ASSERT_GT(out.counts[plane], 0);
      const VSCut* c = out.arrays[plane];
      for (int32_t i = 0; i < out.counts[plane]; ++i) {
        EXPECT_LT(c[i].u0, c[i].u1);
        if (i > 0) {
          EXPECT_EQ(c[i].u0, c[i - 1].u1);  // one run
        }
        EXPECT_NEAR(c[i].z0, z(c[i].u0, y), 1e-12);
        EXPECT_NEAR(c[i].z1, z(c[i].u1, y), 1e-12);
        for (const float* n : {c[i].n0, c[i].n1}) {
          EXPECT_NEAR(n[0], -0.5 / L, 1e-6);
          EXPECT_NEAR(n[1], 1 / L, 1e-6);
          EXPECT_NEAR(n[2], 0.25 / L, 1e-6);
        }
      }
      // The run ends where the point leaves the face, found to a hundredth of the tolerance.
      EXPECT_GE(c[0].u0, 0);
      EXPECT_LE(c[0].u0, chordTol / 100);
      EXPECT_LE(c[out.counts[plane] - 1].u1, 4);
      EXPECT_GE(c[out.counts[plane] - 1].u1, 4 - chordTol / 100);
    }
  }
  M().freeTubes(head);
  M().freeOffset(head);
}

// Requests the contract does not allow: a non-zero status and no array, never a crash.
TEST(ToolpathCoreModule, UnusableRequestsGetAStatusAndNoArray) {
  ASSERT_TRUE(M().Complete());
  TestChain chain;
  AddDome(chain, 5, 0.01);
  SBiTesselEntry* head = chain.Finish();
  const double spacing = 1;
  struct Case {
    const char* name;
    void (*change)(VSCutRequest&);
    int16_t status;
  };
  const Case cases[] = {
      {"plane count 11", [](VSCutRequest& q) { q.planeCount = 11; }, kCoreBadPlaneCount},
      {"plane count 0", [](VSCutRequest& q) { q.planeCount = 0; }, kCoreBadPlaneCount},
      {"plane count -3", [](VSCutRequest& q) { q.planeCount = -3; }, kCoreBadPlaneCount},
      {"radius infinite", [](VSCutRequest& q) { q.cutterRadius = INFINITY; }, kCoreBadCutter},
      {"radius 0 with a corner", [](VSCutRequest& q) { q.cutterRadius = 0, q.cornerRadius = 0.1; }, kCoreBadCutter},
      {"radius -1", [](VSCutRequest& q) { q.cutterRadius = -1, q.cornerRadius = 0; }, kCoreBadCutter},
      {"radius not a number", [](VSCutRequest& q) { q.cutterRadius = NAN; }, kCoreBadCutter},
      {"corner above radius", [](VSCutRequest& q) { q.cornerRadius = 1.01; }, kCoreBadCutter},
      {"corner below 0", [](VSCutRequest& q) { q.cornerRadius = -0.1; }, kCoreBadCutter},
      {"tolerance 0", [](VSCutRequest& q) { q.tolerance = 0; }, kCoreBadTolerance},
      {"normal 0", [](VSCutRequest& q) { q.planeNormal[0] = q.planeNormal[1] = 0; }, kCoreBadPlane},
      {"point infinite", [](VSCutRequest& q) { q.planePoint[1] = INFINITY; }, kCoreBadPlane},
      {"batch without spacings", [](VSCutRequest& q) { q.planeCount = 3, q.constantSpacing = 1; }, kCoreBadPlane},
      {"face class 0", [](VSCutRequest& q) { q.faceClass = 0; }, kCoreBadFaceClass},
      {"face class 5", [](VSCutRequest& q) { q.faceClass = 5; }, kCoreBadFaceClass},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (GetCutsFn get : {M().getCuts, M().getCutsBull}) {
      VSCutRequest q = Request(1, 0.5, 0.01, {0, 0, 0}, {0, 1, 0});
      k.change(q);
      const VSCutRequest before = q;
      CutsHolder out;
      VSCut sentinel{};
      for (VSCut*& a : out.arrays) a = &sentinel;
      for (int32_t& c : out.counts) c = 5;
      EXPECT_EQ(get(&q, head, out.counts, out.arrays), k.status);
      EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
      const bool countKnown = q.planeCount >= 1 && q.planeCount <= 10;
      for (int32_t i = 0; i < 10; ++i) {
        // No array is handed out: the places of the planes asked for are cleared, the others
        // (all of them when the plane count itself is wrong) left as they were.
        const bool asked = countKnown && i < q.planeCount;
        EXPECT_EQ(out.arrays[i], asked ? nullptr : &sentinel) << i;
        EXPECT_EQ(out.counts[i], asked ? 0 : 5) << i;
        out.arrays[i] = nullptr;
      }
    }
  }
  // Null places and a null tessellation.
  VSCutRequest q = Request(1, 0.5, 0.01, {0, 0, 0}, {0, 1, 0});
  int32_t count = 3;
  VSCut* array = nullptr;
  EXPECT_EQ(M().getCutsBull(&q, nullptr, &count, &array), kCoreNullArgument);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(M().getCutsBull(&q, head, nullptr, &array), kCoreNullArgument);
  EXPECT_EQ(M().getCutsBull(&q, head, &count, nullptr), kCoreNullArgument);
  EXPECT_EQ(M().getCuts(nullptr, head, &count, &array), kCoreNullArgument);
  (void)spacing;
  M().freeTubes(head);
  M().freeOffset(head);
}

// Chains the module cannot read: a status, no array, and nothing hung on them.
TEST(ToolpathCoreModule, UnreadableChainsGetAStatus) {
  ASSERT_TRUE(M().Complete());
  struct Case {
    const char* name;
    void (*spoil)(TestChain&);
  };
  const Case cases[] = {
      {"index past the points", [](TestChain& c) { c.Points().triangles[4] = c.Points().count; }},
      {"negative index", [](TestChain& c) { c.Points().triangles[0] = -1; }},
      {"position not a number", [](TestChain& c) { c.Points().positions[7] = NAN; }},
      {"no kind-2 entry", [](TestChain& c) { c.Head()->kind = 3; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool withVertices : {true, false}) {
      TestChain chain;
      AddDome(chain, 5, 0.05);
      SBiTesselEntry* head = chain.Finish(withVertices);
      SBiTesselEntry* next = head->next;
      k.spoil(chain);
      // The kind-6 positions are merged copies: spoil them too where a position is spoilt.
      if (withVertices && std::string(k.name) == "position not a number")
        static_cast<SBiEntryVertices*>(next->payload)->positions[chain.IndexMap()[2] * 3 + 1] = NAN;
      VSCutRequest q = Request(1, 0.5, 0.01, {0, 0, 0}, {0, 1, 0});
      CutsHolder out;
      EXPECT_EQ(M().getCutsBull(&q, head, out.counts, out.arrays), kCoreBadTessel);
      EXPECT_EQ(out.arrays[0], nullptr);
      double work[3] = {};
      const double n[3] = {0, 1, 0};
      M().offset(work, n, 1, 0, head, 1);
      EXPECT_EQ(head->next, next) << "nothing is hung on an unreadable chain";
      int32_t a = 7, b = 7;
      M().side(0, head, &a, &b);
      EXPECT_EQ(a, 0);
      EXPECT_EQ(b, 0);
    }
  }
}

// Which sides face up and down, by the triangles' winding about their outward normals.
TEST(ToolpathCoreModule, CheckSurfSideAnswersByFacing) {
  ASSERT_TRUE(M().Complete());
  struct Case {
    const char* name;
    void (*build)(TestChain&);
    int32_t sideA, sideB;
  };
  const Case cases[] = {
      {"dome", [](TestChain& c) { AddDome(c, 5, 0.05); }, 1, 0},
      {"the dome's inside", [](TestChain& c) { AddDome(c, 5, 0.05, true); }, 0, 1},
      {"level square, upward", [](TestChain& c) {
         c.Add({0, 0, 1}, {1, 0, 1}, {1, 1, 1});
         c.Add({0, 0, 1}, {1, 1, 1}, {0, 1, 1});
       }, 1, 0},
      {"a box's top and bottom", [](TestChain& c) {
         c.Add({0, 0, 1}, {1, 0, 1}, {1, 1, 1});
         c.Add({0, 0, 0}, {1, 1, 0}, {1, 0, 0});
       }, 1, 1},
      {"vertical wall", [](TestChain& c) {
         c.Add({0, 0, 0}, {1, 0, 0}, {1, 0, 1});
         c.Add({0, 0, 0}, {1, 0, 1}, {0, 0, 1});
       }, 0, 0},
      {"a wall one part in 1e12 off plumb", [](TestChain& c) {
         c.Add({0, 0, 0}, {1, 0, 0}, {1, 1e-12, 1});
       }, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool hung : {false, true}) {
      TestChain chain;
      k.build(chain);
      SBiTesselEntry* head = chain.Finish();
      double work[3] = {};
      const double n[3] = {1, 0, 0};
      if (hung) M().offset(work, n, 1, 0, head, 1);
      int32_t a = 9, b = 9;
      M().side(0, head, &a, &b);
      EXPECT_EQ(a, k.sideA);
      EXPECT_EQ(b, k.sideB);
      M().side(0, head, nullptr, &b);  // a missing place is skipped
      EXPECT_EQ(b, k.sideB);
      M().freeTubes(head);
      M().freeOffset(head);
    }
  }
  int32_t a = 9, b = 9;
  M().side(0, nullptr, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

// The module's data rides on the chain as one kind-8 entry after the head, whose host-read
// part names the first side and the face's triangles in the kind-6 arrays; the release calls
// take it off again.
TEST(ToolpathCoreModule, ModuleDataHangsOnTheChainUntilReleased) {
  ASSERT_TRUE(M().Complete());
  for (bool byOffset : {true, false}) {
    SCOPED_TRACE(byOffset ? "HS_OffsetSurf" : "first bull request");
    TestChain chain;
    AddDome(chain, 5, 0.02);
    SBiTesselEntry* head = chain.Finish();
    SBiTesselEntry* six = head->next;
    VSCutRequest q = Request(1, byOffset ? 1 : 0.4, 0.01, {0, 0.5, 0}, {0, 1, 0});
    CutsHolder out;
    if (byOffset) {
      double work[3] = {};
      const double n[3] = {0, 1, 0};
      M().offset(work, n, 1, 0, head, 1);
    } else {
      ASSERT_EQ(M().getCutsBull(&q, head, out.counts, out.arrays), 0);
    }
    SBiTesselEntry* eight = BiFindTesselEntry(head, kBiEntryModuleData);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(head->next, eight);
    EXPECT_EQ(eight->next, six);
    const auto* data = static_cast<const SBiEntryModuleData*>(eight->payload);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->sideA, nullptr);
    EXPECT_EQ(data->sideB, nullptr);
    ASSERT_EQ(data->triangleCount, chain.TriangleCount());
    // Each triangle of the block, looked up in the kind-6 arrays, is the kind-2 triangle.
    const std::vector<double>& vp = chain.VertexPositions();
    const std::vector<double>& pp = chain.PointPositions();
    for (int32_t t = 0; t < data->triangleCount; ++t)
      for (int k = 0; k < 3; ++k) {
        const int32_t v = data->triangles[3 * t + k];
        ASSERT_GE(v, 0);
        ASSERT_LT(size_t(v), vp.size() / 3);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(vp[3 * size_t(v) + c], pp[9 * size_t(t) + 3 * k + c]);
      }
    ASSERT_NE(data->faces, nullptr);
    EXPECT_EQ(data->faces[0], 0);
    EXPECT_EQ(data->entity, 0);
    // A second request reuses the entry; without the drop index (released first) it builds it again.
    CutsHolder again, third;
    ASSERT_EQ(M().getCuts(&q, head, again.counts, again.arrays), 0);
    EXPECT_EQ(BiFindTesselEntry(head, kBiEntryModuleData), eight);
    M().freeTubes(head);
    EXPECT_EQ(BiFindTesselEntry(head, kBiEntryModuleData), eight);
    ASSERT_EQ(M().getCuts(&q, head, third.counts, third.arrays), 0);
    ASSERT_EQ(again.counts[0], third.counts[0]);
    ASSERT_GT(third.counts[0], 0);
    EXPECT_EQ(std::memcmp(again.arrays[0], third.arrays[0], sizeof(VSCut) * size_t(third.counts[0])), 0);
    M().freeOffset(head);
    EXPECT_EQ(head->next, six);
    EXPECT_EQ(BiFindTesselEntry(head, kBiEntryModuleData), nullptr);
    // Releasing again finds nothing to free.
    M().freeTubes(head);
    M().freeOffset(head);
    EXPECT_EQ(head->next, six);
  }
  // A chain without a kind-6 entry gets an empty triangle block: its triangles have no
  // kind-6 indices to give.
  TestChain chain;
  AddDome(chain, 5, 0.05);
  SBiTesselEntry* head = chain.Finish(false);
  double work[3] = {};
  const double n[3] = {0, 1, 0};
  M().offset(work, n, 1, 0, head, 1);
  SBiTesselEntry* eight = BiFindTesselEntry(head, kBiEntryModuleData);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(static_cast<const SBiEntryModuleData*>(eight->payload)->triangleCount, 0);
  VSCutRequest q = Request(1, 1, 0.01, {0, 0, 0}, {0, 1, 0});
  CutsHolder out;
  ASSERT_EQ(M().getCuts(&q, head, out.counts, out.arrays), 0);
  EXPECT_GT(out.counts[0], 0);
  M().freeOffset(head);
  EXPECT_EQ(head->next, nullptr);
}

// Random faces, random planes: every cut end is where the brute-force drop over the face's own
// kind-2 triangles puts the cutter, at the plane's point plus u along d, with that contact's
// normal in the plane's components. Catches a wrong index map, u direction, plane offset or
// normal order however the face and the planes lie.
TEST(ToolpathCoreModule, RandomFacesAgreeWithTheBruteForceDrop) {
  ASSERT_TRUE(M().Complete());
  std::mt19937 rng(151);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // A wavy grid of 12 x 12 points over [0, 10]^2, each triangle with points of its own.
    TestChain chain;
    SurfEngine::DropMesh brute;
    const int n = 12;
    const double phase = unit(rng) * 6, tilt = unit(rng) - 0.5;
    auto at = [&](int i, int j) {
      const double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
      return P3{x, y, std::sin(0.7 * x + phase) * std::cos(0.5 * y) + tilt * x};
    };
    auto tri = [&](const P3& a, const P3& b, const P3& c) {
      chain.Add(a, b, c);
      for (const P3& p : {a, b, c}) brute.vertices.push_back({p.x, p.y, p.z});
      const uint32_t k = uint32_t(brute.indices.size());
      brute.indices.insert(brute.indices.end(), {k, k + 1, k + 2});
      brute.faces.push_back(0);
    };
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j + 1 < n; ++j) {
        tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    SBiTesselEntry* head = chain.Finish(trial % 3 != 0);  // some without the kind-6 entry
    const double R = 0.5 + unit(rng), r = (trial % 3) * 0.5 * R;  // flat, bull, ball
    const double ang = unit(rng) * 2 * std::numbers::pi;
    const P3 normal{std::cos(ang), std::sin(ang), 0};
    const double o0 = 5 * std::cos(ang) + 5 * std::sin(ang) - 3 + 2 * unit(rng);
    const std::vector<double> spacings = {0.8 + unit(rng), 2.5 + unit(rng)};
    VSCutRequest q = Request(R, r, 0.002, {o0 * normal.x, o0 * normal.y, 0}, normal);
    q.planeCount = 3;
    q.spacings = spacings.data();
    CutsHolder out;
    ASSERT_EQ((r == R ? M().getCuts : M().getCutsBull)(&q, head, out.counts, out.arrays), 0);
    const SurfEngine::DropTool tool{R, r};
    const double dx = -normal.y, dy = normal.x;
    int joints = 0, runEnds = 0;
    for (int32_t i = 0; i < 3; ++i) {
      const double o = o0 + (i == 0 ? 0 : spacings[size_t(i - 1)]);
      ASSERT_GT(out.counts[i], 0) << "plane " << i;
      auto drop = [&](double u) {
        return SurfEngine::Drop(brute, tool, o * normal.x + u * dx, o * normal.y + u * dy);
      };
      const VSCut* cuts = out.arrays[i];
      for (int32_t c = 0; c < out.counts[i]; ++c) {
        const VSCut& v = cuts[c];
        ASSERT_LT(v.u0, v.u1);
        // Where a run starts or ends the drop rises steeply from the face's rim, and the last
        // bisection step lies at most a hundredth of the tolerance short of where contact
        // stops: the brute force touches just inside it.
        const bool startsRun = c == 0 || cuts[c - 1].u1 != v.u0;
        const bool endsRun = c + 1 == out.counts[i] || cuts[c + 1].u0 != v.u1;
        if (startsRun) {
          EXPECT_TRUE(drop(v.u0 + 1e-6).HasContact()) << "plane " << i << " u " << v.u0;
          ++runEnds;
        }
        if (endsRun) {
          EXPECT_TRUE(drop(v.u1 - 1e-6).HasContact()) << "plane " << i << " u " << v.u1;
          ++runEnds;
        }
        if (endsRun) continue;
        // A joint of two chords: an exact drop, with that contact's normal.
        const SurfEngine::DropContact d = drop(v.u1);
        ASSERT_TRUE(d.HasContact()) << "plane " << i << " u " << v.u1;
        EXPECT_NEAR(v.z1, d.height, 1e-9) << "plane " << i << " u " << v.u1;
        // Where two contacts tie the normals may differ; the heights may not.
        if (d.kind == SurfEngine::ContactKind::kFacet) {
          EXPECT_NEAR(v.n1[0], d.normal.x * dx + d.normal.y * dy, 1e-5);
          EXPECT_NEAR(v.n1[1], d.normal.z, 1e-5);
          EXPECT_NEAR(v.n1[2], d.normal.x * normal.x + d.normal.y * normal.y, 1e-5);
        }
        ++joints;
      }
    }
    EXPECT_GT(joints, 20);
    EXPECT_GE(runEnds, 6);
    out.Release();
    M().freeTubes(head);
    M().freeOffset(head);
  }
}

}  // namespace
