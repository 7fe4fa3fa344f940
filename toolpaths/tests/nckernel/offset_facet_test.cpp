// The kernel's facet record: its plane in the degenerate cases, the horizontal offset of its
// corners, its box overlap, its occlusion of points and its cut at a level, over hand-worked
// triangles.
#include "toolpaths/nckernel/offset_facet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <vector>

#include "document/opcreate/debug_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

// Restores the process-wide switch record.
struct DebugSwitchesGuard {
  DebugSwitches saved = GetDebugSwitches();
  ~DebugSwitchesGuard() { GetDebugSwitches() = saved; }
};

class KernelFacet : public InchKernelTest {};

TEST_F(KernelFacet, PlanesAndFacingOfTheRecord) {
  OffsetFacet f;
  OffsetFacet_Init(&f);
  EXPECT_EQ(f.state, 3);
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.idB, kFacetNoId);
  EXPECT_EQ(f.normalC[2], 1);
  // Collinear corners, opposite normals: their mean cancels, so the plane is (0, 0, 1).
  const double a[3] = {0, 0, 1}, b[3] = {1, 1, 1}, c[3] = {2, 2, 1};
  const double up[3] = {0.6, 0, 0.8}, down[3] = {-0.6, 0, -0.8}, h = std::sqrt(0.75);
  const double e1[3] = {1, 0, 0}, e2[3] = {-0.5, h, 0}, e3[3] = {-0.5, -h, 0};
  OffsetFacet_SetWithNormals(&f, a, b, c, e1, e2, e3, 0, 1, 4, 5, 6);
  EXPECT_EQ(f.planeNormal[0], 0);
  EXPECT_EQ(f.planeNormal[2], 1);
  EXPECT_EQ(f.planeD, 1);
  EXPECT_EQ(f.idC, 6);
  OffsetFacet_SetWithNormals(&f, a, b, c, up, down, down, 0, 1, 4, 5, 6);
  EXPECT_NEAR(f.planeNormal[2], -0.8, 1e-15);  // the mean of up, down, down is down
  EXPECT_EQ(f.facing, 2);
  // Collinear, normals agreeing: their mean.
  OffsetFacet_SetWithNormals(&f, a, b, c, up, up, up, 0, 1, 4, 5, 6);
  EXPECT_NEAR(f.planeNormal[0], 0.6, 1e-15);
  EXPECT_EQ(f.facing, 0);
  // The flat form: the plane normal as all three vertex normals; (0, 0, 1) and offset 0 when degenerate.
  const double p[3] = {0, 0, 0}, q[3] = {1, 0, 1}, r[3] = {0, 1, 0};
  OffsetFacet_Set(&f, p, q, r, 0, 0, 1, 2, 3);
  const double s = 1 / std::sqrt(2.0);
  EXPECT_NEAR(f.planeNormal[0], -s, 1e-15);
  EXPECT_NEAR(f.normalB[2], s, 1e-15);
  EXPECT_NEAR(f.planeD, 0, 1e-15);
  OffsetFacet_Set(&f, a, b, c, 0, 0, 1, 2, 3);
  EXPECT_EQ(f.planeD, 0);
  EXPECT_EQ(f.normalA[2], 1);
}

TEST_F(KernelFacet, TheOffsetMovesCornersAlongTheHorizontalPartOfTheirNormals) {
  struct Case {
    double n[3];
    double d;
    double moved[3];
  } cases[] = {{{0.6, 0, 0.8}, 0.5, {1.5, 0, 0}},        // horizontal part (0.6, 0) becomes (1, 0)
               {{0, -0.28, 0.96}, 2, {1, -2, 0}},
               {{0, 0, 1}, 5, {1, 0, 0}},                // no horizontal part: no move
               {{3e-10, 0, 1}, 1e6, {1.0003, 0, 0}}};    // shorter than 1e-9: used as it is
  for (const Case& c : cases) {
    OffsetFacet f;
    OffsetFacet_Init(&f);
    const double a[3] = {1, 0, 0}, b[3] = {3, 0, 0}, cc[3] = {1, 2, 0};
    const double up[3] = {0, 0, 1};
    OffsetFacet_SetOffset(&f, a, b, cc, c.n, up, up, c.d, 0, 0, 1, 2, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.vertexA[k], c.moved[k], 1e-12) << c.d << " " << k;
    EXPECT_EQ(f.vertexB[0], 3);
    EXPECT_EQ(f.normalA[0], c.n[0]);  // the normals are kept
    EXPECT_NEAR(f.box.xmin, std::min(c.moved[0], 1.0), 1e-12);
  }
}

TEST_F(KernelFacet, OverlapsAndOcclusion) {
  OffsetFacet f;
  OffsetFacet_Init(&f);
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 2, 2};
  OffsetFacet_Set(&f, a, b, c, 0, 0, 1, 2, 3);
  const double onEdge[3] = {1, 1, 0}, beyond[3] = {1.001, 1, 0};
  EXPECT_TRUE(PointInNCFacet(&f, onEdge, 0));
  EXPECT_FALSE(PointInNCFacet(&f, beyond, 0));
  const NC_Box2 boxes[] = {{1.1, 1.1, 2, 2}, {1.0, 1.0, 2, 2}, {-1, 0.5, -0.001, 0.6}, {-0.5, 0.5, 0.5, 0.6}};
  const bool overlaps[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(OffsetFacet_OverlapsBox(&f, &boxes[i], 0), overlaps[i]) << i;
  EXPECT_TRUE(OffsetFacet_OverlapsBox(&f, &boxes[2], 0.01));
  // The plane is z = y; points under it by more than d are hidden, a set flag stays.
  const double pts[] = {0.5, 1, 0.5, 0.5, 1, 0.95, 0.5, 1, 0.99, 3, 3, 0, 0.2, 0.2, -5};
  uint8_t flags[] = {0, 0, 0, 0, 1};
  EXPECT_TRUE(OffsetFacet_TestPoints(&f, pts, 5, 0.02, flags));
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);  // 0.05 under
  EXPECT_EQ(flags[2], 0);  // 0.01 under: within d
  EXPECT_EQ(flags[3], 0);
  EXPECT_EQ(flags[4], 1);
  const double high[] = {0.5, 1, 2.5};
  uint8_t flag = 0;
  EXPECT_FALSE(OffsetFacet_TestPoints(&f, high, 1, 0.02, &flag));
  f.state = 1;
  OffsetFacet_ClearMark(&f);
  EXPECT_EQ(f.state, 0);
  f.state = 3;
  OffsetFacet_ClearMark(&f);
  EXPECT_EQ(f.state, 3);
}

// The unit sphere about the origin, reached along the ray from the origin.
class UnitSphere : public NC_SurfaceEvaluator {
 public:
  void ProjectToSurface(const double* p, const double*, double* out, double* n) const override {
    const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int k = 0; k < 3; ++k) out[k] = n[k] = p[k] / l;
  }
};

// The crease z = |x|, reached vertically.
class Crease : public NC_SurfaceEvaluator {
 public:
  void ProjectToSurface(const double* p, const double*, double* out, double* n) const override {
    out[0] = p[0], out[1] = p[1], out[2] = std::fabs(p[0]);
    n[0] = p[0] < 0 ? -0.7071067811865476 : 0.7071067811865476, n[1] = 0, n[2] = 0.7071067811865476;
  }
};

TEST_F(KernelFacet, EdgeFacetsCutAtALevel) {
  OffsetFacet f;
  OffsetFacet_Init(&f);
  const double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, c[3] = {1, 0, 0}, side[3] = {0, -1, 0};
  OffsetFacet_SetWithNormals(&f, a, b, c, side, side, side, 0, 5, 1, 2, 3);
  double p[3], q[3], np[3], nq[3];
  ASSERT_TRUE(CutEdgeFacetAtZ(&f, 0, p, q, np, nq));  // at the height of both ends: the whole edge
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(q[0], 1);
  // Below the edge the strip under it is cut whole; above it there is nothing.
  ASSERT_TRUE(CutEdgeFacetAtZ(&f, -0.1, p, q, np, nq));
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(p[2], -0.1);
  EXPECT_EQ(q[2], -0.1);
  EXPECT_FALSE(CutEdgeFacetAtZ(&f, 0.1, p, q, np, nq));
  // Rising from (0, 0, 0) to (1, 0, 1): the part from z 0.5 up, ends at that height.
  const double c2[3] = {1, 0, 1};
  OffsetFacet_SetWithNormals(&f, a, b, c2, side, side, side, 0, 5, 1, 2, 3);
  ASSERT_TRUE(CutEdgeFacetAtZ(&f, 0.5, p, q, np, nq));
  EXPECT_NEAR(p[0], 0.5, 1e-15);
  EXPECT_NEAR(q[0], 1, 1e-15);
  EXPECT_EQ(p[2], 0.5);
  EXPECT_EQ(q[2], 0.5);
  // The plane normal on the other side reverses the segment.
  const double other[3] = {0, 1, 0};
  OffsetFacet_SetWithNormals(&f, a, b, c, other, other, other, 0, 5, 1, 2, 3);
  ASSERT_TRUE(CutEdgeFacetAtZ(&f, 0, p, q, np, nq));
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(q[0], 0);
  // A point: nothing.
  OffsetFacet_SetWithNormals(&f, a, b, b, side, side, side, 0, 5, 1, 2, 3);
  EXPECT_FALSE(CutEdgeFacetAtZ(&f, 0, p, q, np, nq));
}

TEST_F(KernelFacet, EdgeSubdivisionAndFansOnASphere) {
  const UnitSphere sphere;
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  // Every piece (from each point to the next, the last to b) ends within tol of the sphere at
  // its midpoint, measured here from the sphere's closed form; finer tolerances give more pieces.
  auto unit = [](const double* p, double* out) {
    const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int k = 0; k < 3; ++k) out[k] = p[k] / l;
  };
  size_t before = 0;
  for (const double tol : {0.1, 0.01, 0.001, 1e-5}) {
    std::vector<double> pts, nrm;
    SubdivideEdge(sphere, tol, a, a, b, b, &pts, &nrm);
    const size_t m = pts.size() / 3;
    EXPECT_GT(m, before) << tol;
    before = m;
    EXPECT_EQ(pts[0], 1);
    for (size_t i = 0; i < m; ++i) {
      const double* p = &pts[3 * i];
      const double* q = i + 1 < m ? &pts[3 * (i + 1)] : b;
      double sp[3], sq[3], mid[3], sm[3];
      unit(p, sp), unit(q, sq);
      for (int k = 0; k < 3; ++k) mid[k] = (p[k] + q[k]) / 2;
      unit(mid, sm);
      // Distance of sm from the chord sp-sq (its foot lies inside by symmetry).
      double d[3], w[3];
      for (int k = 0; k < 3; ++k) d[k] = sq[k] - sp[k], w[k] = sm[k] - sp[k];
      const double t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      double e = 0;
      for (int k = 0; k < 3; ++k) e += (w[k] - t * d[k]) * (w[k] - t * d[k]);
      EXPECT_LT(std::sqrt(e), tol) << tol << " piece " << i;
    }
  }
  const double c[3] = {0, 0, 1};
  const double* v[3] = {a, b, c};
  const bool none[3] = {false, false, false}, one[3] = {true, false, false};
  std::vector<OffsetFacet> fan;
  RefineNCFacetFan(sphere, 0.01, v, v, none, 0, 2, 7, 8, 9, &fan);
  ASSERT_EQ(fan.size(), 3u);
  EXPECT_NEAR(fan[0].vertexC[0], 1.0 / 3, 1e-15);  // the centre of the three corners
  EXPECT_EQ(fan[1].kind, 2);
  fan.clear();
  RefineNCFacetFan(sphere, 0.01, v, v, one, 0, 2, 7, 8, 9, &fan);
  EXPECT_EQ(fan.size(), 8u + 2u);  // edge ab in eight pieces
  std::vector<double> line, lineNormals;
  const double below[3] = {0, 0, -1}, above[3] = {0, 0, 1};
  EXPECT_FALSE(ProjectedEdgePolyline(sphere, 0.01, a, a, b, b, below, above, &line, &lineNormals));
  EXPECT_TRUE(line.empty());
  ASSERT_TRUE(ProjectedEdgePolyline(sphere, 0.01, a, a, b, b, above, above, &line, &lineNormals));
  EXPECT_EQ(line.size(), 3u * (8 + 1));  // the pieces of ab and b itself
  EXPECT_EQ(line[3 * 8 + 1], 1);
  std::vector<double> empty;
  double out[3];
  EXPECT_FALSE(CentroidOfPoints(&empty, out));
}

TEST_F(KernelFacet, AdaptiveRefinement) {
  const UnitSphere sphere;
  // Corners inside the sphere: their surface points lie beyond the facet's plane.
  const double s = 0.9 / std::sqrt(3.0);
  const double a[3] = {0.9, 0, 0}, b[3] = {0, 0.9, 0}, c[3] = {0, 0, 0.9}, n[3] = {s, s, s};
  OffsetFacet f;
  OffsetFacet_SetWithNormals(&f, a, b, c, n, n, n, 0, 1, 4, 5, 6);
  const bool all[3] = {true, true, true}, none[3] = {false, false, false};
  std::vector<OffsetFacet> out;
  EXPECT_EQ(RefineNCFacetAdaptive(&f, sphere, 0.01, none, &out), 0);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(RefineNCFacetAdaptive(&f, sphere, 0.01, all, &out), 1);
  EXPECT_GT(out.size(), 4u);
  for (const OffsetFacet& g : out) {
    for (const double* p : {g.vertexA, g.vertexB, g.vertexC})  // re-projected onto the sphere
      EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-12);
    EXPECT_EQ(g.idB, 5);
    EXPECT_EQ(g.kind, 1);
  }
  out.clear();
  EXPECT_EQ(RefineNCFacetAdaptive(&f, sphere, 10, all, &out), 0);  // nothing strays: nothing added
  EXPECT_TRUE(out.empty());
  // Across a crease every straddling piece strays however small: the split stops ten levels down.
  const Crease crease;
  const double p[3] = {-1, 0, -0.5}, q[3] = {1.3, 0, -0.5}, r[3] = {0.2, 1, -0.5}, up[3] = {0, 0, 1};
  OffsetFacet_SetWithNormals(&f, p, q, r, up, up, up, 0, 0, 1, 2, 3);
  ASSERT_EQ(RefineNCFacetAdaptive(&f, crease, 1e-300, all, &out), 1);
  const double area0 = 0.5 * 2.3 * 1;
  bool straddling = false;
  for (const OffsetFacet& g : out) {
    const double area = 0.5 * std::fabs((g.vertexB[0] - g.vertexA[0]) * (g.vertexC[1] - g.vertexA[1]) -
                                        (g.vertexB[1] - g.vertexA[1]) * (g.vertexC[0] - g.vertexA[0]));
    EXPECT_GE(area, area0 / std::pow(4.0, 10) * (1 - 1e-9));
    const double lo = std::min({g.vertexA[0], g.vertexB[0], g.vertexC[0]});
    const double hi = std::max({g.vertexA[0], g.vertexB[0], g.vertexC[0]});
    if (lo < 0 && hi > 0) straddling = true;
  }
  EXPECT_TRUE(straddling);  // appended unsplit at the limit
  EXPECT_LT(out.size(), 20000u);
}

TEST_F(KernelFacet, TheCutterGivesTheSurfaceBehindItsTipSurface) {
  const auto ball = std::make_shared<NC_Tool_BALL>();
  const double axis[3] = {0, 0, 1};
  ASSERT_EQ(ball->Init(axis, {0.02, 0.5, 0.25, 0.25}), 0);
  const NC_ToolSurface surface(ball);
  const double p[3] = {1, 2, 3}, n[3] = {0, 0.6, 0.8};
  double t[3], back[3], m[3];
  ball->TipFromContact(p, n, t);
  surface.ProjectToSurface(t, n, back, m);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-15);
  EXPECT_EQ(m[1], 0.6);
}

std::vector<int> gClasses;
void Record(const CFeature& f) { gClasses.push_back(f.nibble(0)); }

TEST_F(KernelFacet, DebugDrawingsFollowTheirSwitches) {
  const DebugSwitchesGuard guard;
  DebugFeatureSink previous = SetDebugFeatureSink(Record);
  DebugSwitches& sw = GetDebugSwitches();
  sw = DebugSwitches{};
  sw.found = 1;
  OffsetFacet f;
  OffsetFacet_Init(&f);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  struct Case {
    int32_t kind, sw;
    size_t lines;
    int moveClass;
  } cases[] = {{0, 123, 3, 4}, {0, 124, 0, 0}, {1, 124, 3, 1}, {3, 126, 3, 0}, {8, 128, 3, 4},
               {8, 122, 3, 4}, {6, 122, 0, 0}, {5, 122, 1, 0}, {5, 127, 0, 0}};
  for (const Case& k : cases) {
    OffsetFacet_Set(&f, a, b, c, 0, k.kind, 1, 2, 3);
    sw = DebugSwitches{};
    sw.found = 1;
    sw.flags[k.sw] = 1;
    gClasses.clear();
    OffsetFacet_DebugDraw(&f);
    ASSERT_EQ(gClasses.size(), k.lines) << k.kind << " " << k.sw;
    if (k.lines) EXPECT_EQ(gClasses[0], k.moveClass) << k.kind;
  }
  sw.flags[123] = sw.flags[kSwitchShow3P] = 1;
  OffsetFacet_Set(&f, a, b, c, 0, 0, 1, 2, 3);
  gClasses.clear();
  OffsetFacet_DebugDraw(&f);
  EXPECT_EQ(gClasses.size(), 4u);  // and the plane normal
  sw.found = 0;
  gClasses.clear();
  OffsetFacet_DebugDraw(&f);
  EXPECT_TRUE(gClasses.empty());  // outside debug mode nothing
  OffsetFacet_Set(&f, a, b, c, 0, 5, 1, 2, 3);
  OffsetFacet_ShowMarks(&f, true, false);
  EXPECT_EQ(gClasses.size(), 1u);
  OffsetFacet_Set(&f, a, b, c, 0, 4, 1, 2, 3);
  OffsetFacet_ShowMarks(&f, true, true);
  EXPECT_EQ(gClasses.size(), 1u);
  SetDebugFeatureSink(previous);
}

// ---- Level cuts ----

// Surfaces for the level cut: the point itself; mirrored in z = 0; lifted by x^2; flattened onto
// z = 0; collapsed onto the x axis.
class MappedSurface : public NC_SurfaceEvaluator {
 public:
  enum Map { kSame, kMirror, kBump, kFlat, kLine };
  explicit MappedSurface(Map m) : m_(m) {}
  void ProjectToSurface(const double* p, const double* n, double* out, double* on) const override {
    out[0] = p[0], out[1] = m_ == kLine ? 0 : p[1];
    out[2] = m_ == kMirror ? -p[2] : m_ == kBump ? p[2] + p[0] * p[0] : (m_ == kSame ? p[2] : 0);
    for (int k = 0; k < 3; ++k) on[k] = n[k];
  }

 private:
  Map m_;
};

void Unit3(const double* v, double* out) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) out[k] = v[k] / l;
}

// The triangle A (0, 0, 0), B (4, 0, 2), C (0, 4, 1) on the plane z = x / 2 + y / 4, with three
// different upward vertex normals.
const double kA[3] = {0, 0, 0}, kB[3] = {4, 0, 2}, kC[3] = {0, 4, 1};
const double kNA[3] = {0, 0, 1}, kNB[3] = {0.6, 0, 0.8}, kNC[3] = {0, 0.6, 0.8};

OffsetFacet Tilted() {
  OffsetFacet f;
  OffsetFacet_SetWithNormals(&f, kA, kB, kC, kNA, kNB, kNC, 0, 0, 1, 2, 3);
  return f;
}

TEST_F(KernelFacet, ALevelCutsATiltedFacetAlongThePlaneFormula) {
  const MappedSurface same(MappedSurface::kSame), mirror(MappedSurface::kMirror), line(MappedSurface::kLine);
  for (const double z : {0.25, 0.5, 0.999, 1.0, 1.5, 1.9}) {
    // On x / 2 + y / 4 = z: edge AB at x = 2z (t = z / 2 from A); below z 1 edge CA at y = 4z
    // (t = 1 - z from C), from z 1 edge BC at (4 - 4s, 4s), s = 2 - z (t = s from B).
    const double e1[3] = {2 * z, 0, z};
    double m1[3], m2[3], e2[3];
    const double t1 = z / 2;
    const double blend1[3] = {kNA[0] + t1 * (kNB[0] - kNA[0]), 0, kNA[2] + t1 * (kNB[2] - kNA[2])};
    Unit3(blend1, m1);
    if (z < 1) {
      e2[0] = 0, e2[1] = 4 * z, e2[2] = z;
      const double t = 1 - z;
      const double blend[3] = {0, kNC[1] + t * (kNA[1] - kNC[1]), kNC[2] + t * (kNA[2] - kNC[2])};
      Unit3(blend, m2);
    } else {
      const double t = 2 - z;
      e2[0] = 4 - 4 * t, e2[1] = 4 * t, e2[2] = z;
      const double blend[3] = {kNB[0] + t * (kNC[0] - kNB[0]), kNB[1] + t * (kNC[1] - kNB[1]),
                               kNB[2] + t * (kNC[2] - kNB[2])};
      Unit3(blend, m2);
    }
    // Uphill (the gradient (1/2, 1/4)) lies to the left of the segment.
    const double d[2] = {e2[0] - e1[0], e2[1] - e1[1]};
    const bool e1First = d[0] * 0.25 - d[1] * 0.5 > 0;
    const double* want0 = e1First ? e1 : e2;
    const double* want1 = e1First ? e2 : e1;
    const double* wantN0 = e1First ? m1 : m2;
    struct Way {
      const NC_SurfaceEvaluator* surface;
      bool reversed;  // the mirrored surface's plane turns the other way
    } ways[] = {{&same, false}, {&mirror, true}, {&line, false}};
    for (const Way& w : ways) {
      OffsetFacet f = Tilted();
      double p0[3], p1[3], n0[3], n1[3];
      ASSERT_EQ(SliceNCFacet(&f, *w.surface, z, p0, p1, n0, n1), 1) << z;
      const double* q0 = w.reversed ? p1 : p0;
      const double* q1 = w.reversed ? p0 : p1;
      const double* r0 = w.reversed ? n1 : n0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(q0[k], want0[k], 1e-12) << z << " " << w.reversed;
        EXPECT_NEAR(q1[k], want1[k], 1e-12) << z << " " << w.reversed;
        EXPECT_NEAR(r0[k], wantN0[k], 1e-12) << z;
      }
      EXPECT_EQ(p0[2], z);
      EXPECT_EQ(f.state, 0);
    }
    // Through a ball cutter: the contact plane lies parallel to the facet's (one normal for all
    // three vertices), so the facet's own crossing comes back in the same order.
    const auto ball = std::make_shared<NC_Tool_BALL>();
    const double axis[3] = {0, 0, 1};
    ASSERT_EQ(ball->Init(axis, {0.02, 0.5, 0.25, 0.25}), 0);
    OffsetFacet g;
    OffsetFacet_Set(&g, kA, kB, kC, 0, 0, 1, 2, 3);
    double p0[3], p1[3], n0[3], n1[3];
    ASSERT_EQ(OffsetFacet_ZCut(&g, ball, z, p0, p1, n0, n1), 1) << z;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p0[k], want0[k], 1e-12) << z;
    EXPECT_EQ(OffsetFacet_ZCut(&g, nullptr, z, p0, p1, n0, n1), 0);
  }
}

TEST_F(KernelFacet, CrossingsCarryTheirEdgesSurfacePoints) {
  // At z 0.5 edge AB is crossed at (1, 0, 0.5), a quarter of its length from A: the surface point
  // lies a quarter of the way from A's surface point (0, 0, 0) to B's (4, 0, 2 + 16).
  const MappedSurface bump(MappedSurface::kBump);
  OffsetFacet f = Tilted();
  double s[3][3], unused[3];
  bump.ProjectToSurface(kA, kNA, s[0], unused);
  bump.ProjectToSurface(kB, kNB, s[1], unused);
  bump.ProjectToSurface(kC, kNC, s[2], unused);
  const double* sp[3] = {s[0], s[1], s[2]};
  NCFacetCut cut;
  ASSERT_EQ(NCFacetCrossingsAtZ(&f, bump, sp, 0.5, &cut), 2);
  EXPECT_NEAR(cut.p[0][0], 1, 1e-15);
  EXPECT_NEAR(cut.s[0][0], 1, 1e-15);
  EXPECT_NEAR(cut.s[0][2], 4.5, 1e-14);
  // Edge CA at (0, 2, 0.5), half way from C (surface z 1) to A (0).
  EXPECT_NEAR(cut.s[1][1], 2, 1e-15);
  EXPECT_NEAR(cut.s[1][2], 0.5, 1e-15);
}

TEST_F(KernelFacet, FlatFacetsAndFacetsInTheLevel) {
  // The facet z = s x over the unit corner, cut at z = s / 2: its normal's z is 1 / sqrt(1 + s^2),
  // above 0.9999 up to s = 0.014142.
  const MappedSurface same(MappedSurface::kSame), flat(MappedSurface::kFlat);
  const struct {
    double slope;
    int32_t answer;
  } slopes[] = {{0.001, 2}, {0.01, 2}, {0.0141, 2}, {0.0142, 1}, {0.02, 1}, {1, 1}};
  double p0[3], p1[3], n0[3], n1[3];
  for (const auto& c : slopes) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, c.slope}, cc[3] = {0, 1, 0};
    OffsetFacet f;
    OffsetFacet_Set(&f, a, b, cc, 0, 0, 1, 2, 3);
    EXPECT_EQ(SliceNCFacet(&f, same, c.slope / 2, p0, p1, n0, n1), c.answer) << c.slope;
    // The plane that answers is the surface's: flattened, every facet is flat.
    EXPECT_EQ(SliceNCFacet(&f, flat, c.slope / 2, p0, p1, n0, n1), 2) << c.slope;
  }
  // A level through the facet's plane cuts nothing, also when a vertex stands within 1e-9 of it;
  // 1e-8 above, the bottom edge is the segment.
  const struct {
    double rise;
    int32_t answer;
  } lifts[] = {{0, 0}, {1e-10, 0}, {-1e-10, 0}, {1e-8, 2}};
  for (const auto& c : lifts) {
    const double a[3] = {0, 0, 1}, b[3] = {1, 0, 1}, cc[3] = {0, 1, 1 + c.rise};
    OffsetFacet f;
    OffsetFacet_Set(&f, a, b, cc, 0, 0, 1, 2, 3);
    EXPECT_EQ(SliceNCFacet(&f, same, 1, p0, p1, n0, n1), c.answer) << c.rise;
  }
  // An edge within 1e-12 of the level is the segment itself, its ends set to the level.
  const double a[3] = {0, 0, 1e-13}, b[3] = {1, 0, -1e-13}, cc[3] = {0, 1, 1};
  OffsetFacet f;
  OffsetFacet_Set(&f, a, b, cc, 0, 0, 1, 2, 3);
  ASSERT_EQ(SliceNCFacet(&f, same, 0, p0, p1, n0, n1), 1);
  EXPECT_EQ(p0[0], 0);
  EXPECT_EQ(p1[0], 1);
  EXPECT_EQ(p0[2], 0);
  EXPECT_EQ(p1[1], 0);
}

TEST_F(KernelFacet, TheSweepMarkAndTheBoxGateTheCut) {
  const MappedSurface same(MappedSurface::kSame);
  double p0[3], p1[3], n0[3], n1[3];
  const struct {
    int32_t state;
    bool down;  // vertex normals pointing down: facing 1
    double z;
    int32_t answer, stateAfter;
  } cases[] = {
      {0, false, 1.0, 1, 0},  {3, false, 1.0, 0, 3},  {1, false, 1.0, 0, 1}, {0, true, 1.0, 0, 0},
      {0, false, 2.5, 0, 0},  {0, false, -0.1, 0, 1}, {3, false, -0.1, 0, 3},
      {0, false, 2.0, 0, 0},  // the top vertex alone: both ends coincide
      {0, false, 0.0, 0, 0},  // the bottom vertex alone
  };
  for (const auto& c : cases) {
    OffsetFacet f = Tilted();
    if (c.down) {
      const double down[3] = {0, 0, -1};
      OffsetFacet_SetWithNormals(&f, kA, kB, kC, down, down, down, 0, 0, 1, 2, 3);
    }
    f.state = c.state;
    EXPECT_EQ(SliceNCFacet(&f, same, c.z, p0, p1, n0, n1), c.answer) << c.state << " " << c.z;
    EXPECT_EQ(f.state, c.stateAfter) << c.state << " " << c.z;
  }
  // A facet marked by a level below it is cut again once the mark is cleared.
  OffsetFacet f = Tilted();
  ASSERT_EQ(SliceNCFacet(&f, same, -1, p0, p1, n0, n1), 0);
  EXPECT_EQ(SliceNCFacet(&f, same, 1, p0, p1, n0, n1), 0);
  OffsetFacet_ClearMark(&f);
  EXPECT_EQ(SliceNCFacet(&f, same, 1, p0, p1, n0, n1), 1);
}

TEST_F(KernelFacet, EdgeFacetsAreCutThroughTheirEdge) {
  // The edge from (0, 0, 0) to (1, 0, 1), its normals (0, -0.6, -0.8) facing down; the plane
  // normal (their mean) points to -y, so the segment runs towards +x.
  const double b[3] = {0, 0, 0}, c[3] = {1, 0, 1}, side[3] = {0, -0.6, -0.8};
  OffsetFacet f;
  OffsetFacet_SetWithNormals(&f, b, b, c, side, side, side, 0, 5, 1, 2, 3);
  ASSERT_EQ(f.facing, 1);
  const MappedSurface same(MappedSurface::kSame);
  double p0[3], p1[3], n0[3], n1[3];
  // The strip under the edge, cut at 0.5: the part of the edge from there up.
  ASSERT_EQ(SliceNCFacet(&f, same, 0.5, p0, p1, n0, n1), 1);
  EXPECT_NEAR(p0[0], 0.5, 1e-15);
  EXPECT_EQ(p1[0], 1);
  EXPECT_EQ(p0[2], 0.5);
  EXPECT_EQ(p1[2], 0.5);
  EXPECT_EQ(n1[1], -0.6);
  // Below the edge it is cut whole, above it not at all; the cutter's cut refuses a level above
  // the box and marks the facet on one below it.
  EXPECT_EQ(SliceNCFacet(&f, same, -0.5, p0, p1, n0, n1), 1);
  EXPECT_EQ(p0[0], 0);
  EXPECT_EQ(p1[0], 1);
  EXPECT_EQ(SliceNCFacet(&f, same, 1.5, p0, p1, n0, n1), 0);  // above both ends
  const auto ball = std::make_shared<NC_Tool_BALL>();
  const double axis[3] = {0, 0, 1};
  ASSERT_EQ(ball->Init(axis, {0.02, 0.5, 0.25, 0.25}), 0);
  EXPECT_EQ(OffsetFacet_ZCut(&f, ball, 1.5, p0, p1, n0, n1), 0);
  ASSERT_EQ(OffsetFacet_ZCut(&f, ball, 0.5, p0, p1, n0, n1), 1);
  EXPECT_NEAR(p0[0], 0.5, 1e-15);
  EXPECT_EQ(OffsetFacet_ZCut(&f, ball, -0.5, p0, p1, n0, n1), 0);
  EXPECT_EQ(f.state, 1);
  EXPECT_EQ(OffsetFacet_ZCut(&f, ball, 0.5, p0, p1, n0, n1), 0);
}

TEST_F(KernelFacet, LevelCutDebugSwitchesDrawTheSegment) {
  const DebugSwitchesGuard guard;
  DebugFeatureSink previous = SetDebugFeatureSink(Record);
  EXPECT_STREQ(DebugKeyword(kSwitchShow4I), "SHOW4_I");
  EXPECT_STREQ(DebugKeyword(kSwitchShow4II), "SHOW4_II");
  const MappedSurface same(MappedSurface::kSame);
  double p0[3], p1[3], n0[3], n1[3];
  const struct {
    bool first, second;
    size_t lines;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 2}};
  for (const auto& c : cases) {
    DebugSwitches& sw = GetDebugSwitches();
    sw = DebugSwitches{};
    sw.found = 1;
    sw.flags[kSwitchShow4I] = c.first;
    sw.flags[kSwitchShow4II] = c.second;
    gClasses.clear();
    OffsetFacet f = Tilted();
    ASSERT_EQ(SliceNCFacet(&f, same, 0.5, p0, p1, n0, n1), 1);
    ASSERT_EQ(gClasses.size(), c.lines);
    for (int moveClass : gClasses) EXPECT_EQ(moveClass, 4);  // colour 1: a segment of class 0
  }
  SetDebugFeatureSink(previous);
}

}  // namespace
