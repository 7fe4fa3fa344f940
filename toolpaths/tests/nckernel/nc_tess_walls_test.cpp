// Crease segments of silhouette walls. Oracles: the ball cutter's tip written out (contact plus
// radius along the normal, less the radius in z) and the bisected normal angles of a halved
// segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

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

}  // namespace
