// The level cut of edges: which edges and levels are cut, one patch and one panel, vertical
// creases as exact arcs of the cutter's reach, arc fitting of joined runs, reversed silhouette
// panels, and random ridges whose cut points must lie on the cutter's tip surface around the
// edge (computed in the fixture from the two planes and the cutter).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

constexpr double kPiTest = 3.14159265358979323846;

template <class T>
T Val(T v) {
  return v;
}

class EdgeCut : public KernelEdgeTest {
 protected:
  void SetUp() override {
    KernelEdgeTest::SetUp();
    NC_Loop_Init(&loop_);
  }
  void TearDown() override {
    NC_Loop_Destroy(&loop_);
    NC_Edge_FreeList(&edges_);
    EXPECT_EQ(Held(), 0u);
    KernelEdgeTest::TearDown();
  }
  NC_Edge* Edge(std::vector<P3> pts, P3 na, P3 nb, const NC_Tool& tool, int32_t kind = NC_EdgeCrease, int32_t id = 5) {
    if (Dot(Cross(na, nb), Sub(pts[1], pts[0])) < 0) std::swap(na, nb);
    auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
    NC_Edge_Init(e);
    if (edges_) NC_Edge_AppendList(edges_, e);
    else edges_ = e;
    const double A[3] = {na.x, na.y, na.z}, B[3] = {nb.x, nb.y, nb.z};
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const double p0[3] = {pts[i].x, pts[i].y, pts[i].z}, p1[3] = {pts[i + 1].x, pts[i + 1].y, pts[i + 1].z};
      if (i == 0) NC_Edge_Constructor_2(e, kind, p0, A, B, p1, A, B, tool, id);
      else NC_Edge_addSegment(e, kind, p0, A, B, p1, A, B, tool, NC_ZeroTol, id);
    }
    return e;
  }
  void Cut(const NC_Tool& tool, std::vector<double> levels, double tol) {
    NC_Edge_ZCut(edges_, tool, int32_t(levels.size()), levels.data(), tol, &loop_);
  }
  NC_Loop loop_;
  NC_Edge* edges_ = nullptr;
};

TEST_F(EdgeCut, EdgesOutsideTheLevelOrOfKindTwoGiveNothing) {
  auto tool = MakeCutter(kCutters[0]);
  // A level ridge whose two lowest tips lie at one height: its zMin.
  NC_Edge* e = Edge({{0, 0, 0}, {1, 0, 0}}, {0, -0.6, 0.8}, {0, 0.6, 0.8}, *tool);
  NC_Edge_Blend(e, *tool, 0.002);
  const double mid = 0.5 * (e->zMin + e->zMax);
  struct Case {
    const char* name;
    double z;
    int32_t kind;
    bool cut;
  };
  const Case cases[] = {
      {"inside", mid, 1, true},
      {"above", e->zMax + 0.01, 1, false},
      {"below", e->zMin - 0.01, 1, false},
      {"kind 2", mid, 2, false},
      {"at zMin: the lowest sides", e->zMin, 1, true},
  };
  for (const Case& c : cases) {
    NC_Loop_Reset(&loop_);
    e->kind = c.kind;
    Cut(*tool, {c.z}, 0.002);
    EXPECT_EQ(Val(loop_.count) > 0, c.cut) << c.name;
  }
  e->kind = 1;
  // A single end point is no band.
  NC_EndPoint_FreeChain(&e->head->next);
  e->tail = e->head;
  e->endCount = 1;
  NC_Loop_Reset(&loop_);
  Cut(*tool, {mid}, 0.002);
  EXPECT_EQ(Val(loop_.count), 0);
}

TEST_F(EdgeCut, ALevelAtASilhouettesTopCutsItsPanelsTop) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Edge* e = Edge({{0, 0, 0}, {1, 0, 0}}, {0, -1, 0}, {0, -1, 0}, *tool, NC_EdgeSilhouette);
  e->zMin = -2;
  ASSERT_NEAR(e->zMax, -0.25, 1e-12);
  Cut(*tool, {e->zMax}, 0.001);
  ASSERT_EQ(Val(loop_.count), 1);
  EXPECT_NEAR(NC_Feature_Start(loop_.features).z, -0.25, 1e-12);
  EXPECT_NEAR(std::fabs(NC_Feature_End(loop_.features).x - NC_Feature_Start(loop_.features).x), 1, 1e-12);
}

TEST_F(EdgeCut, APatchInThePlaneGivesNothingASideInThePlaneGivesThatSide) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint t, w;
  NC_EndPoint_Init(&t);
  NC_EndPoint_Init(&w);
  const double up[3] = {0, 0, 1}, side[3] = {0, -1, 0};
  const double pt[3] = {0, 0, -1}, pw[3] = {1, 0, -1};
  double a0[3] = {0, 0, 0}, a1[3] = {0, 1, 0}, b0[3] = {1, 0, 0}, b1[3] = {1, 1, 0};
  NC_EndPoint_set2(&t, pt, a0, up, a1, up, 1);
  NC_EndPoint_set2(&w, pw, b0, up, b1, up, 1);
  t.next = &w;
  double p1[3], p2[3], n1[3], n2[3];
  EXPECT_EQ(NC_Edge_CutPatch(*tool, 0, 0.001, &t, &w, 0, p1, p2, n1, n2), 0) << "all four on the level";
  // Lift a1 and b1: the side a0-b0 lies on the level.
  a1[2] = b1[2] = 0.5;
  t.next = nullptr;  // w is on the stack: the set-up frees what follows t
  NC_EndPoint_set2(&t, pt, a0, side, a1, up, 1);
  NC_EndPoint_set2(&w, pw, b0, side, b1, up, 1);
  t.next = &w;
  EXPECT_EQ(NC_Edge_CutPatch(*tool, 0, 0.001, &t, &w, 0, p1, p2, n1, n2), 1);
  const bool forward = Dist(At(p1), {0, 0, 0}) < 1e-12 && Dist(At(p2), {1, 0, 0}) < 1e-12;
  const bool backward = Dist(At(p2), {0, 0, 0}) < 1e-12 && Dist(At(p1), {1, 0, 0}) < 1e-12;
  EXPECT_TRUE(forward || backward);
  EXPECT_TRUE(forward) << "the normal -y lies to the right of travel along +x";
  t.next = nullptr;
  NC_EndPoint_FreePoints(&t);
  NC_EndPoint_FreePoints(&w);
}

TEST_F(EdgeCut, AVerticalCreaseIsOneArcOfTheReach) {
  for (const CutterCase& c : kCutters) {
    NC_Loop_Reset(&loop_);
    NC_Edge_FreeList(&edges_);
    auto tool = MakeCutter(c);
    NC_Edge* e = Edge({{0.5, 0.5, 0}, {0.5, 0.5, -1}}, {1, 0, 0}, {0, 1, 0}, *tool);
    NC_Edge_Blend(e, *tool, 0.001);
    ASSERT_GE(e->head->count, 4) << c.name;
    Cut(*tool, {-0.5}, 0.001);
    ASSERT_EQ(Val(loop_.count), 1) << c.name;
    const NC_Feature* f = loop_.features;
    EXPECT_EQ(NC_Feature_Type(f), 2);
    EXPECT_EQ(NC_Feature_Sense(f), 1);
    EXPECT_EQ(NC_Feature_Kind(f), NC_Kind_VEdge);
    EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Exact);
    EXPECT_EQ(NC_Feature_Creator(f), 24);
    EXPECT_EQ(NC_Feature_OwnerId(f), -100);
    EXPECT_NEAR(NC_Feature_Radius(f), c.radius + c.offset, 1e-12);
    const TPt3d centre = NC_Feature_Centre(f), s = NC_Feature_Start(f), en = NC_Feature_End(f);
    EXPECT_NEAR(centre.x, 0.5, 1e-12);
    EXPECT_NEAR(centre.y, 0.5, 1e-12);
    EXPECT_NEAR(s.x, 0.5 + c.radius + c.offset, 1e-9) << "from the x wall";
    EXPECT_NEAR(en.y, 0.5 + c.radius + c.offset, 1e-9) << "to the y wall, counter-clockwise";
  }
}

TEST_F(EdgeCut, AVerticalCreaseWithEndsOffTheCircleGetsConnectors) {
  auto tool = MakeCutter(kCutters[0]);
  const double R = 0.25;
  NC_Edge* e = Edge({{0, 0, 0}, {0, 0, -1}}, {1, 0, 0}, {0, 1, 0}, *tool);
  NC_Edge_Blend(e, *tool, 0.001);
  // Both end points' first tips pulled 0.01 towards the axis: one end of the chain leaves the
  // circle of the reach.
  for (NC_EndPoint* p = e->head; p; p = p->next)
    for (int i = 0; i < 2; ++i) p->tips[i] = p->point[i] + (p->tips[i] - p->point[i]) * (R - 0.01) / R;
  Cut(*tool, {-0.5}, 0.001);
  ASSERT_EQ(Val(loop_.count), 2);
  const int a = NC_Feature_Type(loop_.features) == 2 ? 0 : 1;
  const NC_Feature* arc = loop_.features + a;
  const NC_Feature* line = loop_.features + 1 - a;
  EXPECT_EQ(a, 1) << "the connector comes before the arc";
  EXPECT_EQ(NC_Feature_Type(line), 1);
  EXPECT_EQ(NC_Feature_Fit(line), NC_Fit_Tail);
  EXPECT_EQ(NC_Feature_Kind(line), NC_Kind_VEdge);
  EXPECT_EQ(NC_Feature_Fit(arc), NC_Fit_Exact);
  const TPt3d ls = NC_Feature_Start(line), le = NC_Feature_End(line);
  const double rs = std::hypot(ls.x, ls.y), re = std::hypot(le.x, le.y);
  EXPECT_NEAR(std::min(rs, re), R - 0.01, 1e-9) << "from the chain's end";
  EXPECT_NEAR(std::max(rs, re), R, 1e-9) << "to the circle";
  const TPt3d as = NC_Feature_Start(arc), ae = NC_Feature_End(arc);
  EXPECT_TRUE(std::hypot(le.x - as.x, le.y - as.y) < 1e-9 || std::hypot(ls.x - ae.x, ls.y - ae.y) < 1e-9);
}

TEST_F(EdgeCut, AVerticalCreaseOfTwoSegmentsStaysLines) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Edge* e = Edge({{0, 0, 0}, {0, 0, -1}}, {1, 0, 0}, {0, 1, 0}, *tool);
  for (NC_EndPoint* p = e->head; p; p = p->next) NC_EndPoint_Blend_2(p, 3, *tool);
  Cut(*tool, {-0.5}, 0.001);
  ASSERT_EQ(Val(loop_.count), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(NC_Feature_Type(loop_.features + i), 1);
    EXPECT_EQ(NC_Feature_Fit(loop_.features + i), NC_Fit_Tail);
    EXPECT_EQ(NC_Feature_Kind(loop_.features + i), NC_Kind_VEdge);
  }
}

// Lines of a live run that were fitted into one arc: the arc takes the first slot, the others
// are marked deleted.
int LiveArcs(const NC_Loop& loop) {
  int arcs = 0;
  for (int32_t i = 0; i < loop.count; ++i)
    arcs += NC_Feature_Type(loop.features + i) == 2 && Val(loop.features[i].state) != NC_State_Deleted;
  return arcs;
}

TEST_F(EdgeCut, JoinedRunsAreFittedRunsWithAGapAreNot) {
  auto tool = MakeCutter(kCutters[0]);
  // Fans blended finely, cut with a looser tolerance: the chords of the cut lie well inside the
  // fitting band. A crease leaning a little off the vertical, its fan turning with the cut's
  // direction of travel: one joined run of short lines on (nearly) a circle.
  const double blend = 0.0005, cut = 0.01;
  const P3 d = Unit({-0.01, 0, 1});
  const P3 na = Unit({1, 0, 0.01}), nb = {0, 1, 0};
  const P3 a = {0, 0, -1}, b = Add(a, d);
  Edge({a, b}, na, nb, *tool);
  NC_Edge_Blend(edges_, *tool, blend);
  ASSERT_GE(edges_->head->count, 7);
  Cut(*tool, {-0.5}, cut);
  EXPECT_TRUE(NC_Loop_IsConnected(&loop_, 0, NC_ZeroTol));
  EXPECT_GE(LiveArcs(loop_), 1) << "the run of short lines became an arc";
  // The same run cut from two pieces of one edge with a step between them: not offered.
  NC_Loop_Reset(&loop_);
  NC_Edge_FreeList(&edges_);
  NC_Edge* e = Edge({a, b}, na, nb, *tool);
  const P3 c = Add(b, P3{0.02, 0, 0}), g = Add(c, Mul(-1, d));
  const double p1[3] = {c.x, c.y, c.z}, p2[3] = {g.x, g.y, g.z};
  const double A[3] = {na.x, na.y, na.z}, B[3] = {nb.x, nb.y, nb.z};
  ASSERT_EQ(NC_Edge_addSegment(e, 1, p1, A, B, p2, A, B, *tool, 0.05, 6), 1);
  NC_Edge_Blend(e, *tool, blend);
  Cut(*tool, {-0.5}, cut);
  ASSERT_GT(Val(loop_.count), 10);
  EXPECT_FALSE(NC_Loop_IsConnected(&loop_, 0, NC_ZeroTol));
  EXPECT_EQ(LiveArcs(loop_), 0);
}

TEST_F(EdgeCut, RandomRidgesAreCutOnTheTipSurface) {
  std::mt19937 rng(1143);
  std::uniform_real_distribution<double> slope(0.1, 1.45), unit(0.02, 0.98);
  const double tol = 0.002;
  for (const CutterCase& c : kCutters) {
    auto tool = MakeCutter(c);
    for (int trial = 0; trial < 4; ++trial) {
      NC_Loop_Reset(&loop_);
      NC_Edge_FreeList(&edges_);
      const double a = slope(rng), b = slope(rng);
      const P3 na = {0, -std::sin(a), std::cos(a)}, nb = {0, std::sin(b), std::cos(b)};
      NC_Edge* e = Edge({{0, 0, 0}, {1, 0, 0}}, na, nb, *tool);
      NC_Edge_Blend(e, *tool, tol);
      std::vector<double> levels;
      for (int i = 0; i < 5; ++i) levels.push_back(e->zMin + unit(rng) * (e->zMax - e->zMin));
      Cut(*tool, levels, tol);
      if (e->zMax - e->zMin > 1e-6) {
        EXPECT_GT(Val(loop_.count), 0) << c.name;
      }
      for (int32_t i = 0; i < loop_.count; ++i) {
        const NC_Feature* f = loop_.features + i;
        for (double s = 0; s <= 1; s += 0.25) {
          TPt3d p, d;
          ASSERT_TRUE(NC_Feature_EvalAt(f, s, &p, &d));
          EXPECT_LT(DistToEdgeSurface(c, {0, 0, 0}, {1, 0, 0}, 1, na, nb, {p.x, p.y, p.z}), tol)
              << c.name << " a " << a << " b " << b << " at z " << p.z;
        }
      }
    }
  }
}

// Distance from X to the tip surface over the rim of a cylinder of radius a whose top disc lies
// at z = top: the surface of revolution of the tips at (a, 0, top) for normals turning from +x
// up to +z, and for a flat bottom the ring it rests on over the disc.
double DistToRimSurface(const CutterCase& c, double a, double top, P3 X) {
  const double rho = std::hypot(X.x, X.y);
  auto at = [&](double phi) {
    const P3 t = TipOf(c, {a, 0, top}, {std::cos(phi), 0, std::sin(phi)});
    return std::hypot(rho - t.x, X.z - t.z);
  };
  // A coarse sweep of the profile, then a fine one about its best sample.
  const double step = (3.14159265358979323846 / 2) / 500;
  double best = 1e300, bestPhi = 0;
  for (int i = 0; i <= 500; ++i)
    if (at(i * step) < best) best = at(i * step), bestPhi = i * step;
  for (int i = -50; i <= 50; ++i) {
    const double phi = std::max(0.0, std::min(3.14159265358979323846 / 2, bestPhi + i * step / 50));
    best = std::min(best, at(phi));
  }
  if (c.kind != 1) {
    const double flat = c.kind == 2 ? c.radius - c.corner : c.radius;
    const double r = std::max(a - flat, std::min(a, rho));
    best = std::min(best, std::hypot(rho - r, X.z - (top + c.offset)));
  }
  return best;
}

TEST_F(EdgeCut, ACylinderRimIsCutOnItsTorus) {
  const double a = 1, top = 0.5, tol = 0.002;
  const int pieces = 120;  // chords of the rim stray from it by a (1 - cos 1.5 degrees) = 0.00034
  for (const CutterCase& c : kCutters) {
    NC_Loop_Reset(&loop_);
    NC_Edge_FreeList(&edges_);
    auto tool = MakeCutter(c);
    auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
    NC_Edge_Init(e);
    edges_ = e;
    // Clockwise seen from above, so that the fan (radial, up) turns about the rim's direction.
    const double up[3] = {0, 0, 1};
    for (int k = 0; k < pieces; ++k) {
      const double t0 = -2 * kPiTest * k / pieces, t1 = -2 * kPiTest * (k + 1) / pieces;
      const double p0[3] = {a * std::cos(t0), a * std::sin(t0), top}, p1[3] = {a * std::cos(t1), a * std::sin(t1), top};
      const double u0[3] = {std::cos(t0), std::sin(t0), 0}, u1[3] = {std::cos(t1), std::sin(t1), 0};
      ASSERT_EQ(NC_Edge_addSegment(e, 1, p0, u0, up, p1, u1, up, *tool, NC_ZeroTol, 9), 1);
    }
    NC_Edge_Blend(e, *tool, tol);
    Cut(*tool, {top - 0.5 * c.corner + 0.3 * c.offset, top - 0.05 * c.corner}, tol);
    if (c.corner > 0 || c.offset > 0) {
      EXPECT_GT(Val(loop_.count), pieces) << c.name;
    }
    for (int32_t i = 0; i < loop_.count; ++i) {
      const NC_Feature* f = loop_.features + i;
      if (Val(f->state) == NC_State_Deleted) continue;
      for (double s : {0.0, 0.5}) {
        TPt3d p, d;
        ASSERT_TRUE(NC_Feature_EvalAt(f, s, &p, &d));
        EXPECT_LT(DistToRimSurface(c, a, top, {p.x, p.y, p.z}), tol) << c.name << " at z " << p.z;
      }
    }
  }
}

TEST_F(EdgeCut, SilhouettePanelsAreCutUnlessReversed) {
  auto tool = MakeCutter(kCutters[0]);
  // A silhouette along x: the fan from a wall normal -y up a little, its panel hangs to the floor.
  NC_Edge* e = Edge({{0, 0, 0}, {1, 0, 0}}, {0, -1, 0}, Unit({0, -1, 0.2}), *tool, NC_EdgeSilhouette);
  e->zMin = -2;  // the floor of the list
  EXPECT_FALSE(NC_EndPoint_PanelReversed(e->head, NC_PointTol));
  Cut(*tool, {-1}, 0.001);
  ASSERT_EQ(Val(loop_.count), 1) << "only the panel reaches down to -1";
  const NC_Feature* f = loop_.features;
  const TPt3d s = NC_Feature_Start(f), en = NC_Feature_End(f);
  EXPECT_NEAR(s.y, -0.25, 1e-9);
  EXPECT_NEAR(en.y, -0.25, 1e-9);
  EXPECT_GT(en.x, s.x) << "the last normal (-y) lies to the right of travel along +x";
  // The second end point's last tip moved back behind the first: the panel runs backwards.
  NC_Loop_Reset(&loop_);
  e->tail->tips[3 * (e->tail->count - 1)] = -0.5;
  EXPECT_TRUE(NC_EndPoint_PanelReversed(e->head, NC_PointTol));
  Cut(*tool, {-1}, 0.001);
  EXPECT_EQ(Val(loop_.count), 0);
}

TEST_F(EdgeCut, APanelOfAFlaggedIdCarriesTheEdgeAttributeBase) {
  auto tool = MakeCutter(kCutters[0]);
  struct Case {
    int32_t id, attribute;
  };
  // Bit 2 set: the base 0x1EAF0000 with bits 3 to 7 of the id; otherwise the id as it is.
  const Case cases[] = {{0x1EAF0001, 0x1EAF0001}, {0x4 | 0x28 | 0x300, 0x1EAF0028}, {0x7C | 0x1, 0x1EAF0078}};
  for (const Case& c : cases) {
    NC_Loop_Reset(&loop_);
    NC_Edge_FreeList(&edges_);
    NC_Edge* e = Edge({{0, 0, 0}, {1, 0, 0}}, {0, -1, 0}, Unit({0, -1, 0.2}), *tool, NC_EdgeSilhouette, c.id);
    e->zMin = -2;
    Cut(*tool, {-1}, 0.001);
    ASSERT_EQ(Val(loop_.count), 1);
    EXPECT_EQ(NC_Feature_Attribute(loop_.features), c.attribute) << std::hex << c.id;
    EXPECT_EQ(NC_Feature_JointAttribute(loop_.features), c.attribute);
    EXPECT_EQ(NC_Feature_Kind(loop_.features), NC_Kind_HEdge) << "a level pair";
  }
}

TEST_F(EdgeCut, RefusedBlocksLeaveNothingHeld) {
  auto tool = MakeCutter(kCutters[1]);
  const int walked = WalkRefusals([&] {
    NC_Edge* list = nullptr;
    NC_Loop loop;
    NC_Loop_Init(&loop);
    struct Guard {
      NC_Edge** l;
      NC_Loop* loop;
      ~Guard() {
        NC_Edge_FreeList(l);
        NC_Loop_Destroy(loop);
      }
    } guard{&list, &loop};
    list = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
    NC_Edge_Init(list);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, -1}, na[3] = {0, 1, 0};
    const double nb[3] = {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)};
    NC_Edge_Constructor_2(list, 1, p0, nb, na, p1, nb, na, *tool, 1);
    NC_Edge_Blend(list, *tool, 0.002);
    const double levels[2] = {-0.3, -0.6};
    NC_Edge_ZCut(list, *tool, 2, levels, 0.002, &loop);
  });
  EXPECT_GE(walked, 8);
}

}  // namespace
