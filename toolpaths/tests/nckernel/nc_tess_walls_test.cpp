// Crease segments of silhouette walls. Oracles: the ball cutter's tip written out (contact plus
// radius along the normal, less the radius in z) and the bisected normal angles of a halved
// segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;
using bi::MeshBodySpec;

NC_CreaseSeg Seg(P3 s, P3 e, P3 nAs, P3 nAe, P3 nB) {
  NC_CreaseSeg g{};
  const P3* src[] = {&s, &e, &nAs, &nAe, &nB, &nB};
  double* dst[] = {g.start, g.end, g.nAStart, g.nAEnd, g.nBStart, g.nBEnd};
  for (int i = 0; i < 6; ++i) dst[i][0] = src[i]->x, dst[i][1] = src[i]->y, dst[i][2] = src[i]->z;
  return g;
}

// The ball's tip for a contact point and normal, written out.
P3 BallTip(P3 p, P3 n, double r) { return {p.x + r * n.x, p.y + r * n.y, p.z + r * n.z - r}; }

double ChordGap(const NC_CreaseSeg& g, double r) {
  const P3 s = At(g.start), e = At(g.end), m = Mul(0.5, Add(s, e));
  const P3 ns = At(g.nAStart), ne = At(g.nAEnd), nm = Unit(Add(ns, ne));
  const P3 os = BallTip(s, ns, r), oe = BallTip(e, ne, r), om = BallTip(m, nm, r);
  const P3 d = Sub(oe, os);
  const double u = std::clamp(Dot(Sub(om, os), d) / Dot(d, d), 0.0, 1.0);
  return Dist(om, Add(os, Mul(u, d)));
}

TEST(CreaseSplit, AStraightOffsetStaysWhole) {
  auto tool = MakeCutter(kCutters[0]);
  const NC_CreaseSeg g = Seg({0, 0, 1}, {1, 0, 1}, {0, -1, 0}, {0, -1, 0}, {0, 0, 1});
  std::vector<NC_CreaseSeg> out;
  NC_Tess_CreaseSplit(g, tool.get(), 1e-4, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(At(out[0].start).x, 0);
  EXPECT_EQ(At(out[0].end).x, 1);
}

TEST(CreaseSplit, ATurningNormalIsHalvedUntilTheOffsetFollowsItsChord) {
  auto tool = MakeCutter(kCutters[0]);  // ball, radius 0.25
  const double r = 0.25, limit = 1e-3;
  // Side A faces away (horizontal) and turns a quarter along the segment; B faces up.
  const NC_CreaseSeg g = Seg({0, 0, 1}, {1, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  ASSERT_GT(ChordGap(g, r), limit);
  std::vector<NC_CreaseSeg> out;
  NC_Tess_CreaseSplit(g, tool.get(), limit, out);
  ASSERT_GT(out.size(), 2u);
  double x = 0;
  for (const NC_CreaseSeg& p : out) {
    EXPECT_NEAR(p.start[0], x, 1e-12) << "pieces run from start to end in order";
    x = p.end[0];
    EXPECT_LE(ChordGap(p, r), limit);
    // Halving bisects the normal's angle: at x its turn is a quarter times x.
    for (const double* q : {p.start, p.end}) {
      const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * q[0];
      const double* n = q == p.start ? p.nAStart : p.nAEnd;
      EXPECT_NEAR(n[0], std::cos(a), 1e-9);
      EXPECT_NEAR(n[1], std::sin(a), 1e-9);
      EXPECT_NEAR(p.nBStart[2], 1, 1e-12);
    }
  }
  EXPECT_NEAR(x, 1, 1e-12);
}

class CreaseSegs : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ClearSelCodeCache();
  }
  void TearDown() override { BiDatabaseClose(); }
  // The body created and its facets classified (contact positions, before any offset).
  void Classified(const MeshBodySpec& s, const NC_Tool* tool, NC_Tess& t) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(s, &why);
    ASSERT_NE(uint64_t(b), 0u) << why;
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(b, 0);
    ASSERT_EQ(NC_Tess_Create(&t, -1, faces.data(), int32_t(faces.size()), tool, 0.001), 0);
    NC_Facets_SmoothSeams(&t.facets);
    NC_Facets_Classify(&t.facets);
  }
  // Every edge once, with its twin.
  static std::vector<NC_CreaseSeg> AllSegs(const NC_Tess& t) {
    std::vector<NC_CreaseSeg> out;
    for (int32_t c = 0; c < t.vertices->cornerCount; ++c) {
      const int32_t d = t.vertices->cornerTwin[c];
      if (d >= c) NC_Tess_CreaseSegs(&t, c, d, out);
    }
    return out;
  }
};

TEST_F(CreaseSegs, FacetsFacingTheSameWayGiveNone) {
  // A block's sides have horizontal normals: they face up as its top does, and the bottom
  // meets them on the side away from every cutter.
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    Classified(bi::MeshBlock({0, 0, 0}, {2, 1, 1}), tool.get(), t);
    EXPECT_TRUE(AllSegs(t).empty());
  }
}

TEST_F(CreaseSegs, AWallMeetingABorderFacetGivesTheWholeEdge) {
  // The edge (0,0,0)-(1,0,0) of a table: a vertical wall below it facing +y (horizontal
  // normals, the side the cutter cannot reach from above) and a top leaning towards the wall
  // whose far corner faces down, so that it straddles the silhouette.
  MeshBodySpec s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0, -1}, {0.5, -1, 0}};
  s.triangles = {{0, 1, 2}, {0, 3, 1}};
  s.normals = {{CBiVector{0, 1, 0}, CBiVector{0, 1, 0}, CBiVector{0, 1, 0}},
               {CBiVector{0, 0.8, 0.6}, CBiVector{0, 0.8, -0.6}, CBiVector{0, 0.8, 0.6}}};
  s.triangleFace = {0, 1};
  s.faces.resize(2);
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    Classified(s, tool.get(), t);
    ASSERT_EQ(t.facets.borderCount, 1);
    const std::vector<NC_CreaseSeg> segs = AllSegs(t);
    ASSERT_EQ(segs.size(), 1u) << "a straight offset needs no split";
    const NC_CreaseSeg& g = segs[0];
    EXPECT_NEAR(std::min(g.start[0], g.end[0]), 0, 1e-12);
    EXPECT_NEAR(std::max(g.start[0], g.end[0]), 1, 1e-12);
    for (const double* p : {g.start, g.end}) EXPECT_EQ(std::hypot(p[1], p[2]), 0);
    const bool aAway = g.nAStart[2] == 0 && g.nAEnd[2] == 0, bAway = g.nBStart[2] == 0 && g.nBEnd[2] == 0;
    EXPECT_TRUE(aAway != bAway) << "one side is the wall's";
    // Handed in from either facet, the edge gives the same crease.
    for (int32_t c = 0; c < t.vertices->cornerCount; ++c) {
      const int32_t d = t.vertices->cornerTwin[c];
      if (d < 0) continue;
      std::vector<NC_CreaseSeg> one;
      ASSERT_TRUE(NC_Tess_CreaseSegs(&t, c, d, one));
      ASSERT_EQ(one.size(), 1u);
      EXPECT_EQ(At(one[0].start).x, At(g.start).x);
      EXPECT_EQ(At(one[0].end).x, At(g.end).x);
    }
  }
}

}  // namespace
