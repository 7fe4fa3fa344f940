// Fan blending of edges: the fan size from the cutter's reach, equal tip counts along an edge,
// the tips of random convex ridges against the cutter geometry and the true tip arc, and the
// point test and triangle visit of the finished bands.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

// A ball whose reach reads as nothing: the fan size falls back to two.
class NoReachBall : public NC_Tool_BALL {
 public:
  double Reach() const override { return 0; }
};

class EdgeBlend : public KernelEdgeTest {
 protected:
  void TearDown() override {
    NC_Edge_FreeList(&edges_);
    EXPECT_EQ(Held(), 0u);
    KernelEdgeTest::TearDown();
  }
  // The edge p0-p1 between faces of normals na and nb, oriented so the fan turns about the
  // edge's direction.
  NC_Edge* Ridge(P3 a, P3 b, P3 na, P3 nb, const NC_Tool& tool, int32_t id = 1) {
    return AppendCreaseEdge(edges_, a, b, na, nb, tool, id);
  }
  NC_Edge* edges_ = nullptr;
};

// The largest distance of the true tip arc between two normals from the chord of their tips.
double ChordDeviation(const CutterCase& c, P3 p, P3 na, P3 nb) {
  const P3 ta = TipOf(c, p, na), tb = TipOf(c, p, nb);
  const double T = std::acos(std::max(-1.0, std::min(1.0, Dot(na, nb))));
  if (T < 1e-12) return 0;
  const P3 k = Unit(Cross(na, nb));
  double worst = 0;
  for (int s = 1; s < 64; ++s) {
    const P3 t = TipOf(c, p, Turn(na, k, T * s / 64));
    const P3 d = Sub(tb, ta);
    const double u = std::max(0.0, std::min(1.0, Dot(Sub(t, ta), d) / std::max(Dot(d, d), 1e-300)));
    worst = std::max(worst, Dist(t, Add(ta, Mul(u, d))));
  }
  return worst;
}

TEST_F(EdgeBlend, RandomConvexRidgesFollowTheTipArcWithinTheTolerance) {
  std::mt19937 rng(143);
  std::uniform_real_distribution<double> slope(0.1, 1.45);
  const double tol = 0.002;
  for (const CutterCase& c : kCutters) {
    auto tool = MakeCutter(c);
    for (int trial = 0; trial < 6; ++trial) {
      NC_Edge_FreeList(&edges_);
      const double a = slope(rng), b = slope(rng);
      const P3 na = {0, -std::sin(a), std::cos(a)}, nb = {0, std::sin(b), std::cos(b)};
      NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, na, nb, *tool);
      NC_Edge_Blend(e, *tool, tol);
      const int32_t n = e->head->count;
      for (const NC_EndPoint* s = e->head; s; s = s->next) {
        ASSERT_EQ(s->count, n) << "every end point at one count";
        EXPECT_LT(Dist(At(s->normals), At(e->head->normals)), 1e-12);
        for (int32_t i = 0; i < s->count; ++i) {
          const P3 m = At(s->normals + 3 * i);
          EXPECT_NEAR(Len(m), 1, 1e-9);
          EXPECT_NEAR(m.x, 0, 1e-9) << "the fan turns about the edge";
          EXPECT_LT(Dist(At(s->tips + 3 * i), TipOf(c, At(s->point), m)), 1e-9) << c.name;
          EXPECT_GE(s->tips[3 * i + 2], e->zMin - 1e-12);
          EXPECT_LE(s->tips[3 * i + 2], e->zMax + 1e-12);
          if (i + 1 < s->count) {
            EXPECT_LT(ChordDeviation(c, At(s->point), m, At(s->normals + 3 * i + 3)), tol)
                << c.name << " a " << a << " b " << b << " step " << i;
          }
        }
        // The fan runs the short way, over the top: its normals keep z above the lower end's.
        for (int32_t i = 0; i < s->count; ++i)
          EXPECT_GE(s->normals[3 * i + 2], std::min(na.z, nb.z) - 1e-9) << c.name;
      }
    }
  }
}

TEST_F(EdgeBlend, AReachOfNothingBlendsWithTwoNormals) {
  const double axis[3] = {0, 0, 1};
  NoReachBall none;
  ASSERT_EQ(none.Init(axis, {0, 0.5, 0.25, 0.25}), 0);
  auto ball = MakeCutter(kCutters[0]);
  // A quarter turn with tol 0.05. A ball of reach 0.25: the tip directions seen from the contact
  // point turn by 135 degrees (the last tip is the contact point itself, read as straight up),
  // so with the step acos(1 - 0.9 tol / R) = 0.6096 the fan takes int(2.356 / 0.6096 + 0.5 + 0.99)
  // = 5 normals, each chord within tol. Two normals leave one chord off by 0.073, which the
  // adaptive step halves once.
  const P3 na = {0, -1, 0}, nb = {0, 0, 1};
  NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, na, nb, none);
  NC_Edge_Blend(e, none, 0.05);
  EXPECT_EQ(e->head->count, 3);
  NC_Edge* f = Ridge({0, 5, 0}, {1, 5, 0}, na, nb, *ball);
  NC_Edge_Blend(f, *ball, 0.05);
  EXPECT_EQ(f->head->count, 5);
}

TEST_F(EdgeBlend, EndPointsOfDifferentCountsEndAtTheLargest) {
  auto tool = MakeCutter(kCutters[2]);
  NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, {0, -0.6, 0.8}, {0, 0.6, 0.8}, *tool);
  const double p2[3] = {2, 0, 0}, a[3] = {0, -1, 0}, b[3] = {0, 1, 0};
  const double p1[3] = {1, 0, 0}, na[3] = {0, -0.6, 0.8}, nb[3] = {0, 0.6, 0.8};
  ASSERT_EQ(NC_Edge_addSegment(e, 1, p1, na, nb, p2, a, b, *tool, 0.001, 1), 1);
  NC_EndPoint_Blend_2(e->tail, 6, *tool);
  NC_Edge_BlendFans(e, *tool);
  for (const NC_EndPoint* s = e->head; s; s = s->next) {
    EXPECT_EQ(s->count, 6);
    for (int32_t i = 0; i < s->count; ++i)
      EXPECT_LT(Dist(At(s->tips + 3 * i), TipOf(kCutters[2], At(s->point), At(s->normals + 3 * i))), 1e-9);
  }
  EXPECT_LE(e->zMin, e->head->zMin);
}

TEST_F(EdgeBlend, TheBandsHideThePointsUnderThem) {
  const CutterCase& c = kCutters[0];
  auto tool = MakeCutter(c);
  NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, Unit({0, -1, 1}), Unit({0, 1, 1}), *tool);
  NC_Edge_Blend(e, *tool, 0.001);
  // Over the ridge the tips lie at the reach above the centre (0, y, -r).
  const double top = c.radius - c.radius;  // tip of the vertical normal: z = R - r
  const double pts[4][3] = {{0.5, 0, top - 0.05}, {0.5, 0.1, -0.1}, {0.5, 0, top + 0.05}, {3, 0, -0.1}};
  uint8_t flags[4] = {0, 0, 0, 0};
  EXPECT_TRUE(NC_Edge_TestPoints(e, pts[0], 4, 0.001, flags));
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0) << "above the band";
  EXPECT_EQ(flags[3], 0) << "beyond the edge";
  uint8_t none[1] = {0};
  const double high[3] = {0.5, 0, 1};
  EXPECT_FALSE(NC_Edge_TestPoints(e, high, 1, 0.001, none));
}

TEST_F(EdgeBlend, TheVisitorSeesEveryBandTriangleFacingOut) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, Unit({0, -1, 1}), Unit({0, 1, 1}), *tool, 7);
  NC_Edge_Blend(e, *tool, 0.001);
  struct Collect : NC_FacetVisitor {
    int n = 0, out = 0, kind2 = 0;
    void Visit(const OffsetFacet& f) override {
      ++n;
      // Away from the axis of the ball centres (y = 0, z = -r).
      const double cy = (f.vertexA[1] + f.vertexB[1] + f.vertexC[1]) / 3;
      const double cz = (f.vertexA[2] + f.vertexB[2] + f.vertexC[2]) / 3 + 0.25;
      out += f.planeNormal[1] * cy + f.planeNormal[2] * cz > 0;
      kind2 += f.kind == 2 && f.idA == 7;
    }
  } collect;
  NC_Edge_Visit(e, collect);
  // Two triangles per fan step, less those of no area.
  int expected = 0;
  const NC_EndPoint *t = e->head, *w = e->tail;
  for (int32_t i = 0; i + 1 < t->count; ++i) {
    const P3 a0 = At(t->tips + 3 * i), a1 = At(t->tips + 3 * i + 3), b0 = At(w->tips + 3 * i), b1 = At(w->tips + 3 * i + 3);
    expected += Len(Cross(Sub(a1, a0), Sub(b0, a0))) > 1e-12;
    expected += Len(Cross(Sub(b1, a1), Sub(b0, a1))) > 1e-12;
  }
  EXPECT_GT(expected, 20);
  EXPECT_EQ(collect.n, expected);
  EXPECT_EQ(collect.out, collect.n);
  EXPECT_EQ(collect.kind2, collect.n);
}

TEST_F(EdgeBlend, ASilhouetteAlsoSendsTheTrianglesOfItsPanels) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Edge* e = Ridge({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, Unit({0, -1, 0.5}), *tool, 3);
  e->kind = NC_EdgeSilhouette;
  e->zMin = -2;  // the floor of the list
  struct Collect : NC_FacetVisitor {
    int bands = 0, panels = 0, facing = 0;
    double lowest = 1e300;
    void Visit(const OffsetFacet& f) override {
      if (f.kind == 2) ++bands;
      if (f.kind != 4) return;
      ++panels;
      facing += f.planeNormal[1] < 0;  // the panel hangs on the -y side and faces it
      lowest = std::min({lowest, f.vertexA[2], f.vertexB[2], f.vertexC[2]});
    }
  } collect;
  NC_Edge_Visit(e, collect);
  EXPECT_EQ(collect.bands, 2);
  EXPECT_EQ(collect.panels, 2);
  EXPECT_EQ(collect.facing, 2);
  EXPECT_EQ(collect.lowest, -2);
}

TEST_F(EdgeBlend, RefusedBlocksLeaveNothingHeld) {
  auto tool = MakeCutter(kCutters[3]);
  const int walked = WalkRefusals([&] {
    NC_Edge* list = nullptr;
    struct Guard {
      NC_Edge** l;
      ~Guard() { NC_Edge_FreeList(l); }
    } guard{&list};
    list = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
    NC_Edge_Init(list);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, na[3] = {0, -0.6, 0.8}, nb[3] = {0, 0.6, 0.8};
    NC_Edge_Constructor_2(list, 1, p0, nb, na, p1, nb, na, *tool, 1);
    NC_Edge_Blend(list, *tool, 0.001);
  });
  EXPECT_GE(walked, 8);
}

}  // namespace
