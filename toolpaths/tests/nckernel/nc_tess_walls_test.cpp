// Crease segments of silhouette walls. Oracles: the ball cutter's tip written out (contact plus
// radius along the normal, less the radius in z) and the bisected normal angles of a halved
// segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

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

class CreaseSegs : public KitModellerTest {
 protected:
  // The body created and its facets classified (contact positions, before any offset).
  void Classified(const MeshBodySpec& s, const NC_Tool* tool, NC_Tess& t) {
    ASSERT_NO_FATAL_FAILURE(CreateTess(s, tool, -1, 0.001, t));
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


// Prepared bodies: the wall facets of the silhouettes and the seam facets of cone faces, against
// the cutter tips written out from the cutter geometry and the bodies as they were built.
class Walls : public CreaseSegs {
 protected:
  void Prepared(const MeshBodySpec& s, const NC_Tool* tool, double floorZ, NC_Tess& t) {
    ASSERT_NO_FATAL_FAILURE(CreateTess(s, tool, floorZ, kTol, t));
    ASSERT_EQ(NC_Tess_Prepare(&t), 0);
  }
  static std::vector<const OffsetFacet*> OfKind(const std::vector<OffsetFacet>& all, int32_t kind) {
    std::vector<const OffsetFacet*> out;
    for (const OffsetFacet& o : all)
      if (o.kind == kind) out.push_back(&o);
    return out;
  }
  // The contact point behind a tip reached with a horizontal normal.
  static P3 ContactOf(const CutterCase& c, const double* tip, const double* n) {
    return Sub(At(tip), TipOf(c, {0, 0, 0}, At(n)));
  }
  static constexpr double kTol = 0.001;
};

TEST_F(Walls, ASphereBeyondItsEquatorHangsAClosedWallBelowTheFloor) {
  // Four bands put a ring on the equator (positive facets meet negative ones along it); three
  // leave the equator inside border facets. Lifted above z 100, the facets' lowest z is far
  // from zero.
  const double R = 1, cut = -0.5;
  const int sides = 8;
  struct Case {
    int rings;
    double cz;
  } cases[] = {{4, 0}, {3, 0}, {4, 100.5}, {3, 100.5}};
  for (const Case& k : cases) {
    for (const CutterCase& c : kCutters) {
      SCOPED_TRACE(std::string(c.name) + " rings " + std::to_string(k.rings) + " z " + std::to_string(k.cz));
      auto tool = MakeCutter(c);
      NC_Tess t;
      const double lowest = k.cz + cut, floorZ = lowest;
      Prepared(bi::MeshSphereCap({0, 0, k.cz}, R, cut, k.rings, sides), tool.get(), floorZ, t);
      const std::vector<const OffsetFacet*> walls = OfKind(t.offsetFacets, 5);
      ASSERT_GE(walls.size(), size_t(sides));
      const double reach = c.radius + c.offset;
      for (const OffsetFacet* w : walls) {
        EXPECT_EQ(w->vertexA[0], w->vertexB[0]);
        EXPECT_EQ(w->vertexA[1], w->vertexB[1]);
        EXPECT_LT(w->vertexA[2], std::min(floorZ, lowest) - reach) << "hangs below every level";
        for (const double* n : {w->normalB, w->normalC}) EXPECT_EQ(n[2], 0);
        // Its top runs along the silhouette offset: the contact points lie on the sphere's
        // facets at the equator (on the ring itself when a ring lies there).
        for (const auto& [v, n] : {std::pair{w->vertexB, w->normalB}, std::pair{w->vertexC, w->normalC}}) {
          const P3 p = ContactOf(c, v, n);
          const double rho = std::hypot(p.x, p.y), d = Len(Sub(p, P3{0, 0, k.cz}));
          EXPECT_LE(d, R + 1e-12);
          EXPECT_GE(d, 0.9 * R);
          if (k.rings == 4) {
            EXPECT_NEAR(p.z, k.cz, 1e-12);
            EXPECT_GE(rho, R * std::cos(std::numbers::pi / sides) - 1e-12);
          }
        }
      }
      // Closed: every wall's top ends where another's begins, so no level slips past.
      for (const OffsetFacet* w : walls) {
        double gap = 1e9;
        for (const OffsetFacet* o : walls) gap = std::min(gap, Dist(At(w->vertexB), At(o->vertexC)));
        EXPECT_LT(gap, 1e-9);
      }
    }
  }
}

// Two vertical faces meeting along the z axis, each a single border facet whose normals lean
// up at the top and down at the bottom, one facing -y and one +x: on the far sides of the axis
// they make a convex corner, on the near sides a concave one. Their silhouettes run through the origin with the two faces' horizontal normals.
MeshBodySpec Corner(bool convex) {
  MeshBodySpec s;
  auto lean = [](P3 h, double z) { return CBiVector{0.8 * h.x, 0.8 * h.y, z}; };
  const P3 a{0, -1, 0}, b{1, 0, 0};  // the faces' horizontal normals
  if (convex) {
    // A on y = 0 towards -x, B on x = 0 towards +y.
    s.points = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}};
    s.triangles = {{0, 1, 2}, {1, 0, 3}};
    s.normals = {{lean(a, -0.6), lean(a, 0.6), CBiVector{a.x, a.y, 0}}, {lean(b, 0.6), lean(b, -0.6), CBiVector{b.x, b.y, 0}}};
  } else {
    // A on y = 0 towards +x, B on x = 0 towards -y.
    s.points = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
    s.triangles = {{1, 0, 2}, {0, 1, 3}};
    s.normals = {{lean(a, 0.6), lean(a, -0.6), CBiVector{a.x, a.y, 0}}, {lean(b, -0.6), lean(b, 0.6), CBiVector{b.x, b.y, 0}}};
  }
  s.triangleFace = {0, 1};
  s.faces.resize(2);
  return s;
}

TEST_F(Walls, AConvexCornerBetweenTwoWallsIsRoundedAndAConcaveOneIsNot) {
  for (const bool convex : {true, false}) {
    for (const CutterCase& c : kCutters) {
      SCOPED_TRACE(std::string(c.name) + (convex ? " convex" : " concave"));
      auto tool = MakeCutter(c);
      NC_Tess t;
      Prepared(Corner(convex), tool.get(), -1, t);
      const std::vector<const OffsetFacet*> all = OfKind(t.offsetFacets, 5);
      // The corner facets: both top corners are tips of the origin.
      std::vector<const OffsetFacet*> corner;
      for (const OffsetFacet* w : all)
        if (Len(ContactOf(c, w->vertexB, w->normalB)) < 1e-12 && Len(ContactOf(c, w->vertexC, w->normalC)) < 1e-12)
          corner.push_back(w);
      EXPECT_EQ(all.size() - corner.size(), 2u) << "one wall along each silhouette";
      if (!convex) {
        EXPECT_TRUE(corner.empty());
        continue;
      }
      ASSERT_GE(corner.size(), 2u);
      // Ordered by the angle of their normals, they turn from -y to +x without a gap, and
      // each chord keeps within the tolerance of the tip circle about the origin.
      auto angle = [](const double* n) { return std::atan2(n[1], n[0]); };
      std::sort(corner.begin(), corner.end(),
                [&](const OffsetFacet* x, const OffsetFacet* y) { return angle(x->normalC) < angle(y->normalC); });
      EXPECT_NEAR(angle(corner.front()->normalC), -std::numbers::pi / 2, 1e-12);
      EXPECT_NEAR(angle(corner.back()->normalB), 0, 1e-12);
      const double rho = std::hypot(TipOf(c, {0, 0, 0}, {1, 0, 0}).x, 0.0);
      for (size_t i = 0; i < corner.size(); ++i) {
        const OffsetFacet* w = corner[i];
        if (i + 1 < corner.size()) {
          EXPECT_LT(Dist(At(w->vertexB), At(corner[i + 1]->vertexC)), 1e-12);
        }
        const double turn = angle(w->normalB) - angle(w->normalC);
        EXPECT_GT(turn, 0);
        EXPECT_LE(rho * (1 - std::cos(turn / 2)), kTol * (1 + 1e-9));
        EXPECT_LT(w->vertexA[2], -1 - (c.radius + c.offset));
      }
    }
  }
}

// A frustum whose side facets carry their own plane normals: neighbouring quads of the side
// have different normals at their common edge, so their offset facets part there.
MeshBodySpec Faceted(MeshBodySpec s) {
  for (size_t i = 0; i < s.triangles.size(); ++i) {
    if (s.triangleFace[i] != 1) continue;
    const CBiPoint& a = s.points[size_t(s.triangles[i][0])];
    const CBiPoint& b = s.points[size_t(s.triangles[i][1])];
    const CBiPoint& c = s.points[size_t(s.triangles[i][2])];
    const P3 n = Unit(Cross(P3{b.x - a.x, b.y - a.y, b.z - a.z}, P3{c.x - a.x, c.y - a.y, c.z - a.z}));
    for (CBiVector& v : s.normals[i]) v = {n.x, n.y, n.z};
  }
  return s;
}

TEST_F(Walls, AConeFaceGetsSeamFacetsWhereItsOffsetFacetsPartAndACylinderNone) {
  const int sides = 8;
  struct Case {
    const char* name;
    MeshBodySpec body;
    size_t seams;  // two over every open edge between the side's quads
  } cases[] = {
      {"faceted cone", Faceted(bi::MeshFrustum({0, 0, 0}, 2, 1, 1.5, sides)), 2 * sides},
      {"faceted cylinder", Faceted(bi::MeshFrustum({0, 0, 0}, 2, 2, 1.5, sides)), 0},
      {"smooth cone", bi::MeshFrustum({0, 0, 0}, 2, 1, 1.5, sides), 0},
  };
  for (const Case& k : cases) {
    for (const CutterCase& c : kCutters) {
      SCOPED_TRACE(std::string(c.name) + " " + k.name);
      auto tool = MakeCutter(c);
      NC_Tess t;
      Prepared(k.body, tool.get(), -1, t);
      const std::vector<const OffsetFacet*> seams = OfKind(t.offsetFacets, 7);
      EXPECT_EQ(seams.size(), k.seams);
      EXPECT_EQ(OfKind(*t.facets.offsetFacets, 7).size(), k.seams) << "each also in the facets' gouge set";
      for (const OffsetFacet* o : seams) {
        // Every corner is the tip of a corner of the side with the normal of one of its quads.
        const double* vs[] = {o->vertexA, o->vertexB, o->vertexC};
        const double* ns[] = {o->normalA, o->normalB, o->normalC};
        P3 mean{0, 0, 0};
        for (int i = 0; i < 3; ++i) {
          double best = 1e9;
          for (const CBiPoint& p : k.body.points) best = std::min(best, Dist(At(vs[i]), TipOf(c, {p.x, p.y, p.z}, At(ns[i]))));
          EXPECT_LT(best, 1e-12);
          mean = Add(mean, At(ns[i]));
        }
        EXPECT_FALSE(Dist(At(o->normalA), At(o->normalB)) < 1e-12 && Dist(At(o->normalA), At(o->normalC)) < 1e-12)
            << "it spans two quads";
        EXPECT_GE(Dot(At(o->planeNormal), mean), 0) << "it faces out with the surface";
      }
    }
  }
}

}  // namespace
