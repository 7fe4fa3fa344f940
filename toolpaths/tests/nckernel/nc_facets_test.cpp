// Facets of a tessellation by Z, on test-kit mesh bodies tessellated through the body
// interface. Oracles: the cutter tips written out from the cutter geometry (TipOf), the offset
// sphere of a ball about a sphere cap, and counts read off the bodies' construction.
#include <algorithm>
#include <map>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

using namespace edgetest;
using bi::MeshBodySpec;

class Facets : public KitModellerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
    NC_Facets_Init(&f_);
  }
  void TearDown() override {
    NC_Facets_Destroy(&f_);
    BiFreeTessel(list_);
    KitModellerTest::TearDown();
  }
  // The mesh as a body, tessellated whole and set up for the cutter.
  void Load(const MeshBodySpec& spec, const NC_Tool* tool, double chordTol = 0.001) {
    std::string why;
    body_ = bi::MakeMeshBody(spec, &why);
    ASSERT_NE(uint64_t(body_), 0u) << why;
    CBiBody b(body_);
    std::vector<UBiEntity> faces;
    for (int i = 0; i < b.n_faces(); ++i) faces.push_back(b.face_n(i).entity());
    std::vector<double> tols(faces.size(), chordTol);
    BiFreeTessel(list_);
    list_ = nullptr;
    ASSERT_EQ(VOZ_BiTesselateSolid(0, CBiEntity(body_).entity(), 371, 0, chordTol, CBiUnitVector(CBiVector{0, 0, -1}),
                                   faces.data(), tols.data(), int(faces.size()), &list_),
              0);
    for (SBiTessNode* n = list_; n; n = n->next) {
      if (n->type == kBiTessVertices) v_ = n->vertices;
      if (n->type == kBiTessFacets) t_ = n->facets;
    }
    NC_Facets_Set(&f_, -100, t_, v_, &t_->edges, tool, chordTol);
  }
  P3 Pos(int v) const { return At(v_->positions + 3 * v); }
  P3 Nrm(int v) const { return At(v_->normals + 3 * v); }

  CBiId body_{};
  SBiTessNode* list_ = nullptr;
  SBiTessVertices* v_ = nullptr;
  SBiTessFacets* t_ = nullptr;
  NC_Facets f_;
};

// One triangle of its own face, with the given corner normals.
MeshBodySpec Triangle(P3 a, P3 b, P3 c, P3 na, P3 nb, P3 nc) {
  MeshBodySpec s;
  s.points = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
  s.triangles = {{0, 1, 2}};
  s.normals = {{CBiVector{na.x, na.y, na.z}, CBiVector{nb.x, nb.y, nb.z}, CBiVector{nc.x, nc.y, nc.z}}};
  s.triangleFace = {0};
  s.faces.resize(1);
  return s;
}

const CutterCase kBall{"ball", 1, 0.25, 0.25, 0};

TEST_F(Facets, ClassifyCountsTheOrientationsOfTheBodies) {
  auto tool = MakeCutter(kBall);
  struct Case {
    const char* name;
    MeshBodySpec spec;
    int positive, negative, border;
  } cases[] = {
      // Sides are vertical (z 0): they count as positive.
      {"block", bi::MeshBlock({0, 0, 0}, {2, 3, 1}), 10, 2, 0},
      // 8 sides, rings at -17.5, 9.4, 36.3 and 63.1 degrees: the lowest band is border facets.
      {"sphere cap", bi::MeshSphereCap({0, 0, 0}, 1, -0.3, 4, 8), 8 * 5, 8, 16},
      {"frustum", bi::MeshFrustum({0, 0, 0}, 2, 1, 1, 12), 12 * 3, 12, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.spec, tool.get());
    NC_Facets_Classify(&f_);
    EXPECT_EQ(f_.positiveCount, c.positive);
    EXPECT_EQ(f_.negativeCount, c.negative);
    EXPECT_EQ(f_.borderCount, c.border);
    int kinds[10] = {};
    for (int i = 0; i < t_->count; ++i) ++kinds[f_.kinds[i]];
    EXPECT_EQ(kinds[0], c.positive);
    EXPECT_EQ(kinds[5], c.negative);
    EXPECT_EQ(kinds[6], c.border);
  }
}

TEST_F(Facets, OffsetVerticesPutEveryVertexOnItsCutterTip) {
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    Load(bi::MeshSphereCap({0.5, -0.25, 1}, 1.5, -0.7, 5, 12), tool.get());
    NC_Facets_Classify(&f_);
    std::vector<P3> contact, normal;
    for (int i = 0; i < v_->count; ++i) contact.push_back(Pos(i)), normal.push_back(Nrm(i));
    NC_Facets_OffsetVertices(&f_);
    for (int i = 0; i < v_->count; ++i) {
      EXPECT_LT(Dist(Pos(i), TipOf(c, contact[size_t(i)], normal[size_t(i)])), 1e-12) << i;
      EXPECT_EQ(Dist(Nrm(i), normal[size_t(i)]), 0) << "normals stay";
    }
  }
}

TEST_F(Facets, ALevelThroughABallOffsetSphereCapGivesOneClosedCounterClockwiseChain) {
  auto tool = MakeCutter(kBall);
  const P3 c{0, 0, 0};
  const double r = 1, R = kBall.radius;
  Load(bi::MeshSphereCap({c.x, c.y, c.z}, r, -0.3, 12, 48), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  NC_Facets_SortZ(&f_);
  // The tips of a ball on a sphere lie on the sphere of radius r + R about the centre lowered by R.
  const P3 tc{c.x, c.y, c.z - R};
  const double band = (M_PI / 2 - std::asin(-0.3 / r)) / 12, step = 2 * M_PI / 48;
  const double sag = (r + R) * (1 - std::cos(std::hypot(band, step) / 2));
  for (double z : {-0.2, 0.1, 0.45, 0.9}) {
    SCOPED_TRACE(z);
    NC_Facets_ResetLevel(&f_);
    const double ring = std::sqrt((r + R) * (r + R) - (z - tc.z) * (z - tc.z));
    std::vector<std::pair<P3, P3>> segs;
    for (int i = 0; i < t_->count; ++i) {
      if (NC_FacetKind_State(f_.kinds[i]) != 0 || z > f_.tops[i]) continue;
      double s[3], e[3], ns[3], ne[3];
      const int code = NC_Facets_CutAtZ(&f_, i, z, s, e, ns, ne);
      if (code == 0) continue;
      EXPECT_EQ(code, 1);
      EXPECT_EQ(s[2], z);
      EXPECT_EQ(e[2], z);
      segs.push_back({At(s), At(e)});
      // Chords of the tip sphere: inside the true ring by at most the sag of a facet's
      // diagonal, seen along the horizontal (divided by the cosine of the latitude).
      for (P3 p : {At(s), At(e)}) {
        const double d = std::hypot(p.x - tc.x, p.y - tc.y);
        EXPECT_LE(d, ring + 1e-9);
        EXPECT_GE(d, ring - sag / (ring / (r + R)));
      }
      EXPECT_GT(Cross(Sub(At(s), tc), Sub(At(e), At(s))).z, 0) << "counter-clockwise about the cap";
      EXPECT_NEAR(Dist(At(ns), Unit(Sub(At(s), tc))), 0, 0.05);
    }
    ASSERT_GE(segs.size(), 48u);
    // Every end is the start of exactly one other segment.
    for (auto& a : segs) {
      int starts = 0;
      for (auto& b : segs) starts += Dist(a.second, b.first) < 1e-9;
      EXPECT_EQ(starts, 1);
    }
  }
}

TEST_F(Facets, EdgeCasesOfTheLevelCut) {
  auto tool = MakeCutter(kBall);
  const P3 up{0, 0, 1};
  // A flat triangle at z 0 with normals up: its tips lie at z 0 too (a ball's tip touches).
  Load(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, up, up, up), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  double s[3], e[3], ns[3], ne[3];
  EXPECT_EQ(NC_Facets_CutAtZ(&f_, 0, 0, s, e, ns, ne), 0) << "in the level plane";
  EXPECT_EQ(f_.kinds[0], 0);
  EXPECT_EQ(NC_Facets_CutAtZ(&f_, 0, -0.5, s, e, ns, ne), 0) << "wholly above the level";
  EXPECT_EQ(f_.kinds[0], 1) << "settled at this level";
  NC_Facets_ResetLevel(&f_);
  EXPECT_EQ(f_.kinds[0], 0);

  // Touched only at its lowest vertex: nothing, and not settled.
  Load(Triangle({0, 0, 0}, {1, 0, 0.5}, {0, 1, 0.5}, up, up, up), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  EXPECT_EQ(NC_Facets_CutAtZ(&f_, 0, 0, s, e, ns, ne), 0);
  EXPECT_EQ(f_.kinds[0], 0);

  // A horizontal contact triangle whose normals differ: the tip triangle is tilted, the level
  // crosses it, and the facet counts as flat (code 2, or -2 when its offset turns over).
  const P3 n0 = Unit({0.3, 0, 1}), n1 = Unit({-0.2, 0.1, 1}), n2 = Unit({0, -0.3, 1});
  Load(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, n0, n1, n2), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  const double z0 = TipOf(kBall, {0, 0, 0}, n0).z, z1 = TipOf(kBall, {1, 0, 0}, n1).z;
  const int code = NC_Facets_CutAtZ(&f_, 0, (z0 + z1) / 2, s, e, ns, ne);
  EXPECT_TRUE(code == 2 || code == -2) << code;
}

TEST_F(Facets, ResetLevelTouchesOnlyTheSettledKinds) {
  auto tool = MakeCutter(kBall);
  Load(bi::MeshBlock({0, 0, 0}, {1, 1, 1}), tool.get());
  const NC_FacetKind before[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 7};
  const NC_FacetKind after[12] = {0, 0, 2, 3, 4, 5, 6, 6, 8, 9, 0, 6};
  std::copy(before, before + 12, f_.kinds);
  NC_Facets_ResetLevel(&f_);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f_.kinds[i], after[i]) << i;
}

TEST_F(Facets, ClipEdgeKeepsTheUpwardPartAndItsTip) {
  auto tool = MakeCutter(kBall);
  const P3 cA{0, 0, 0}, cB{1, 0, -1}, nA = Unit({0.8, 0, 0.6}), nB = Unit({0.98, 0, -0.2});
  const P3 tA = TipOf(kBall, cA, nA), tB = TipOf(kBall, cB, nB);
  double a[3][3] = {{cA.x, cA.y, cA.z}, {tA.x, tA.y, tA.z}, {nA.x, nA.y, nA.z}};
  double b[3][3] = {{cB.x, cB.y, cB.z}, {tB.x, tB.y, tB.z}, {nB.x, nB.y, nB.z}};
  double out[18];
  ASSERT_EQ(NC_Facets_ClipEdge(tool.get(), a[0], a[1], a[2], b[0], b[1], b[2], out), 2);
  const double t = nA.z / (nA.z - nB.z);
  const P3 c = Add(Mul(1 - t, cA), Mul(t, cB));
  const P3 m = Add(Mul(1 - t, nA), Mul(t, nB));
  const P3 n = Unit({m.x, m.y, 0});
  EXPECT_LT(Dist(At(out), cA), 1e-15);
  EXPECT_LT(Dist(At(out + 9), c), 1e-12);
  EXPECT_LT(Dist(At(out + 15), n), 1e-12);
  EXPECT_LT(Dist(At(out + 12), TipOf(kBall, c, n)), 1e-12);
  // The other way round the start is replaced; both down keeps nothing; both up keeps it all.
  ASSERT_EQ(NC_Facets_ClipEdge(tool.get(), b[0], b[1], b[2], a[0], a[1], a[2], out), 3);
  EXPECT_LT(Dist(At(out), c), 1e-12);
  EXPECT_EQ(NC_Facets_ClipEdge(tool.get(), b[0], b[1], b[2], b[0], b[1], b[2], out), 0);
  EXPECT_EQ(NC_Facets_ClipEdge(tool.get(), a[0], a[1], a[2], a[0], a[1], a[2], out), 1);
}

TEST_F(Facets, BorderFacetsGiveOffsetFacetsForTheirUpwardParts) {
  auto tool = MakeCutter(kBall);
  const P3 up = Unit({1, 0, 1}), down = Unit({1, 0, -1});
  struct Case {
    P3 n0, n1, n2;
    size_t pieces;
  } cases[] = {{up, up, down, 2}, {up, down, down, 1}, {down, up, up, 2}, {up, up, up, 1}, {down, down, down, 0}};
  for (const Case& c : cases) {
    NC_Facets_Release(&f_);
    Load(Triangle({0, 0, 0}, {0, 1, 0}, {0, 0.5, 1}, c.n0, c.n1, c.n2), tool.get());
    NC_Facets_Classify(&f_);
    NC_Facets_OffsetVertices(&f_);
    NC_Facets_BuildOffsetFacets(&f_, -0.01);
    ASSERT_EQ(f_.offsetFacets->size(), c.pieces);
    for (const OffsetFacet& o : *f_.offsetFacets) {
      EXPECT_EQ(o.kind, c.pieces == 1 && c.n2.z > 0 && c.n0.z > 0 ? 0 : 1);
      EXPECT_EQ(o.idB, t_->faces[0]);
      EXPECT_EQ(o.idC, 0);
      for (const double* p : {o.normalA, o.normalB, o.normalC}) EXPECT_GE(p[2], -1e-12);
    }
  }
}

TEST_F(Facets, SeamSmoothingJoinsTangentFacesAndLeavesCreasesAndCornerFacets) {
  auto tool = MakeCutter(kBall);
  // Two faces meeting along x = 0: their normals there differ by 'tilt'.
  for (double tilt : {1e-4, 0.01}) {
    SCOPED_TRACE(tilt);
    MeshBodySpec s;
    s.points = {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    s.triangles = {{0, 1, 2}, {1, 3, 2}};
    const CBiVector na = CBiUnitVector(CBiVector{-tilt, 0, 1}), nb = CBiUnitVector(CBiVector{tilt, 0, 1});
    s.normals = {{na, na, na}, {nb, nb, nb}};
    s.triangleFace = {0, 1};
    s.faces.resize(2);
    Load(s, tool.get());
    ASSERT_EQ(t_->edges.count, 2);
    NC_Facets_SmoothSeams(&f_);
    const bool tangent = na % nb > 0.99999;
    for (int k = 0; k < v_->cornerCount; ++k) EXPECT_EQ(f_.cornerFacet[k], k / 3);
    for (int i = 0; i < v_->count; ++i) {
      const P3 p = Pos(i), n = Nrm(i);
      if (p.x != 0) continue;  // off the seam
      if (tangent) EXPECT_LT(Dist(n, {0, 0, 1}), 1e-12);
      else EXPECT_NEAR(std::fabs(n.x), std::fabs(na.x), 1e-15);
    }
  }
}

TEST_F(Facets, TestPointsFlagsPointsUnderTheTopFaceWithinReach) {
  auto tool = MakeCutter(kBall);
  Load(bi::MeshBlock({0, 0, 0}, {4, 4, 2}), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  NC_Facets_BuildOffsetFacets(&f_, -0.0105);
  NC_Facets_GridOffsetFacets(&f_, 0.01);
  struct Case {
    P3 p;
    bool flagged;
  } cases[] = {{{2, 2, 1.9}, true}, {{1, 3, 0.5}, true}, {{2, 2, 2.1}, false}, {{2, 2, 1.995}, false}, {{5, 2, 1}, false}};
  for (const Case& c : cases) {
    const double p[3] = {c.p.x, c.p.y, c.p.z};
    uint8_t flag = 0;
    EXPECT_EQ(NC_Facets_TestPoints(&f_, p, 1, 0.01, &flag), c.flagged) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(flag != 0, c.flagged);
  }
}

TEST_F(Facets, FaceClassesFollowTheSurfaces) {
  auto tool = MakeCutter(kBall);
  struct Case {
    const char* name;
    MeshBodySpec spec;
    int face, cls;
  } cases[] = {
      {"cone", bi::MeshFrustum({0, 0, 0}, 2, 1, 1, 8), 1, 1},
      {"cylinder", bi::MeshFrustum({0, 0, 0}, 2, 2, 1, 8), 1, 0},
      {"sphere", bi::MeshSphereCap({0, 0, 0}, 1, 0, 3, 8), 1, 2},
      {"plane", bi::MeshBlock({0, 0, 0}, {1, 1, 1}), 1, 5},
      {"no surface", bi::MeshHeightField(0, 0, 1, 1, 1, 1, {1, 1, 1, 1}, 0), 0, 5},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.spec, tool.get());
    const UBiEntity face = CBiBody(body_).face_n(c.face).entity();
    int facet = -1;
    for (int i = 0; i < t_->count && facet < 0; ++i)
      if (UBiEntity(t_->faces[i]) == face) facet = i;
    ASSERT_GE(facet, 0);
    EXPECT_EQ(NC_Facets_FaceClass(&f_, facet), c.cls);
  }
}

TEST_F(Facets, EdgeSideTellsWhichFacetOfACreaseFacesTheCutter) {
  auto tool = MakeCutter(kBall);
  Load(bi::MeshBlock({0, 0, 0}, {2, 3, 1}), tool.get());
  const UBiEntity top = CBiBody(body_).face_n(1).entity(), bottom = CBiBody(body_).face_n(0).entity();
  int seen = 0;
  for (int e = 0; e < t_->edges.count; ++e) {
    const int c = t_->edges.corners[e], t = v_->cornerTwin[c];
    const UBiEntity fc = UBiEntity(t_->faces[c / 3]), ft = UBiEntity(t_->faces[t / 3]);
    int32_t a = -7, b = -7;
    ASSERT_TRUE(NC_Facets_EdgeSide(&f_, c, t, &a));
    ASSERT_TRUE(NC_Facets_EdgeSide(&f_, t, c, &b));
    EXPECT_NE(a, b) << "seen from the other facet the side turns";
    // The top and the sides: the side holds on the top facet; the bottom: on the side facet.
    if (fc == top || ft == top) {
      EXPECT_EQ(fc == top ? a : b, 1);
      ++seen;
    }
    if (fc == bottom || ft == bottom) {
      EXPECT_EQ(fc == bottom ? a : b, 0);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 16) << "each of the 8 edges from both sides";
  // The top's diagonal: both facets horizontal, nothing to tell.
  int diagonal = -1;
  for (int k = 0; k < 6 && diagonal < 0; ++k)
    if (UBiEntity(t_->faces[k / 3]) == top && v_->cornerTwin[k] >= 0 && UBiEntity(t_->faces[v_->cornerTwin[k] / 3]) == top)
      diagonal = k;
  for (int k = 0; k < v_->cornerCount && diagonal < 0; ++k)
    if (UBiEntity(t_->faces[k / 3]) == top && UBiEntity(t_->faces[v_->cornerTwin[k] / 3]) == top) diagonal = k;
  ASSERT_GE(diagonal, 0);
  int32_t flag = -7;
  EXPECT_FALSE(NC_Facets_EdgeSide(&f_, diagonal, v_->cornerTwin[diagonal], &flag));
  EXPECT_EQ(flag, -7);
}

int gDrawn = 0;
void CountDrawn(const CFeature&) { ++gDrawn; }

TEST_F(Facets, DebugDrawingsGoThroughTheDrawingSeam) {
  auto tool = MakeCutter(kBall);
  Load(bi::MeshSphereCap({0, 0, 0}, 1, -0.3, 4, 8), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_OffsetVertices(&f_);
  const DebugFeatureSink saved = SetDebugFeatureSink(CountDrawn);
  gDrawn = 0;
  NC_Facets_DrawAll(&f_, 0);
  EXPECT_EQ(gDrawn, 3 * t_->count);
  gDrawn = 0;
  NC_Facets_DrawPositive(&f_, 1);
  EXPECT_EQ(gDrawn, 3 * f_.positiveCount);
  gDrawn = 0;
  // The cap is built side by side: a base facet, then that side's run of 7 sphere facets; a
  // face is drawn over its first run only.
  NC_Facets_DrawFace(&f_, t_->faces[1], 2);
  EXPECT_EQ(gDrawn, 3 * 7);
  gDrawn = 0;
  // Each border facet of the lowest band: one up vertex (two lines to the crossings and the
  // joining line) or two (their edge, two lines and the joining line).
  NC_Facets_DrawBorderOffsets(&f_, tool.get(), 0);
  EXPECT_EQ(gDrawn, 8 * 3 + 8 * 4);
  SetDebugFeatureSink(saved);
}

}  // namespace

namespace {

TEST_F(Facets, BorderSilhouetteRunsWhereTheNormalsTurnHorizontal) {
  auto tool = MakeCutter(kBall);
  const P3 up = Unit({1, 0, 1}), down = Unit({1, 0, -1}), flat{1, 0, 0};
  const P3 a{0, 0, 0}, b{0, 1, 0}, c{0, 0.5, 1};
  // Vertex 0 horizontal, one up and one down: the crossing at vertex 0 counts once, the other
  // lies halfway along 1-2.
  Load(Triangle(a, b, c, flat, up, down), tool.get());
  NC_Facets_Classify(&f_);
  ASSERT_EQ(f_.kinds[0], 6);
  double s[3], ns[3], e[3], ne[3];
  ASSERT_TRUE(NC_Facets_BorderSilhouette(&f_, 0, s, ns, e, ne));
  const P3 mid = Mul(0.5, Add(b, c));
  const bool forward = Dist(At(s), a) < 1e-12;
  EXPECT_LT(Dist(forward ? At(e) : At(s), mid), 1e-12);
  EXPECT_LT(Dist(forward ? At(s) : At(e), a), 1e-12);
  for (const double* n : {ns, ne}) EXPECT_LT(Dist(At(n), flat), 1e-12);
  EXPECT_GE(Cross(At(ns), Sub(At(e), At(s))).z, 0);
  // Two up, one down: the crossings on 0-2 and 1-2, oriented the same way.
  Load(Triangle(a, b, c, up, up, down), tool.get());
  NC_Facets_Classify(&f_);
  ASSERT_TRUE(NC_Facets_BorderSilhouette(&f_, 0, s, ns, e, ne));
  EXPECT_NEAR(s[2], 0.5, 1e-12);
  EXPECT_NEAR(e[2], 0.5, 1e-12);
  EXPECT_GE(Cross(At(ns), Sub(At(e), At(s))).z, 0);
  // A facet that faces up has none.
  Load(Triangle(a, b, c, up, up, up), tool.get());
  NC_Facets_Classify(&f_);
  EXPECT_FALSE(NC_Facets_BorderSilhouette(&f_, 0, s, ns, e, ne));
}

}  // namespace

namespace {

TEST_F(Facets, DomesCoverThePositiveAndBorderFacets) {
  auto tool = MakeCutter(kBall);
  Load(bi::MeshSphereCap({0, 0, 0}, 1, -0.3, 4, 8), tool.get());
  NC_Facets_Classify(&f_);
  NC_Facets_BuildDome(&f_, 0.001);
  ASSERT_EQ(f_.domeCount, f_.positiveCount + f_.borderCount);
  // Each dome is its facet's triangle: every dome corner is a vertex of a non-negative facet.
  int k = 0;
  for (int i = 0; i < t_->count; ++i) {
    if (NC_FacetKind_Orientation(f_.kinds[i]) == 1) continue;
    const double* p[3];
    NC_Facets_Positions(&f_, i, p);
    const NC_Dome& d = f_.domes[k++];
    for (const double* q : {d.a, d.b, d.c}) {
      bool corner = false;
      for (const double* r : p) corner = corner || Dist(At(q), At(r)) == 0;
      EXPECT_TRUE(corner);
    }
  }
  // Built again, the array is reused and the grid laid out anew.
  NC_Facets_BuildDome(&f_, 0.001);
  EXPECT_EQ(f_.domeCount, f_.positiveCount + f_.borderCount);
}

}  // namespace
