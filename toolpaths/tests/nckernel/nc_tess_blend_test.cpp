// Crease edges of a tessellation. Oracles: the model edges of the bodies as they were built
// (block edges, the rim of a height field) and the turn of the two faces' normals.
#include <algorithm>
#include <cmath>

#include "document/opcreate/debug_switches.h"

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

using namespace edgetest;
using bi::MeshBodySpec;

class Creases : public KitModellerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
  }
  // The body created and prepared for the cutter in t.
  void Prepared(const MeshBodySpec& s, const NC_Tool* tool, NC_Tess& t) {
    ASSERT_NO_FATAL_FAILURE(CreateTess(s, tool, -1, 0.001, t));
    ASSERT_EQ(NC_Tess_Prepare(&t), 0);
  }
};

int Count(const NC_Edge* e) {
  int n = 0;
  for (; e; e = e->next) ++n;
  return n;
}

TEST_F(Creases, ABlockHasCreasesOnItsTopAndVerticalEdgesOnly) {
  const P3 lo{1, 2, 3}, hi{4, 4, 5};
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    Prepared(bi::MeshBlock({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}), tool.get(), t);
    // The bottom edges face down: the cutter meets them from no side.
    EXPECT_EQ(Count(t.creases), 8);
    for (const NC_Edge* e = t.creases; e; e = e->next) {
      EXPECT_EQ(e->kind, NC_EdgeCrease);
      for (const NC_EndPoint* p = e->head; p; p = p->next) {
        const P3 q = At(p->point);
        const bool onX = q.x == lo.x || q.x == hi.x, onY = q.y == lo.y || q.y == hi.y;
        const bool top = q.z == hi.z && (onX || onY), vertical = onX && onY && q.z >= lo.z && q.z <= hi.z;
        EXPECT_TRUE(top || vertical) << q.x << " " << q.y << " " << q.z;
        EXPECT_GE(p->count, 2);
      }
    }
    EXPECT_NE(t.knobs, nullptr) << "three creases meet at each top corner";
  }
}

TEST_F(Creases, TheSegmentsOfOneModelEdgeJoinInEitherOrder) {
  auto tool = MakeCutter(kCutters[0]);
  // A flat height field: its top meets each side along 5 or 4 tessellation edges.
  std::vector<double> h(6 * 5, 2.0);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    MeshBodySpec s = bi::MeshHeightField(0, 0, 1, 1, 5, 4, h, 0);
    if (reversed) {
      std::reverse(s.triangles.begin(), s.triangles.end());
      std::reverse(s.normals.begin(), s.normals.end());
      std::reverse(s.triangleFace.begin(), s.triangleFace.end());
    }
    NC_Tess t;
    Prepared(s, tool.get(), t);
    ASSERT_EQ(Count(t.creases), 8);
    std::vector<int> points;
    for (const NC_Edge* e = t.creases; e; e = e->next) points.push_back(e->endCount);
    std::sort(points.begin(), points.end());
    // Four vertical edges of one segment, two sides of 4 cells and two of 5.
    EXPECT_EQ(points, (std::vector<int>{2, 2, 2, 2, 5, 5, 6, 6}));
  }
}

TEST_F(Creases, EdgeCreaseByTheTurnOfTheNormals) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Tess t;
  t.tool = tool.get();
  const double up[3] = {0, 0, 1}, wall[3] = {1, 0, 0};
  std::vector<NC_CreaseSeg> out;
  // A floor meeting a wall in a concave corner: the floor's edge runs along -y.
  const double P[3] = {0, 1, 0}, Q[3] = {0, 0, 0};
  EXPECT_FALSE(NC_Tess_EdgeCrease(&t, P, Q, up, up, wall, wall, out));
  EXPECT_TRUE(out.empty());
  // The same two normals as a convex step: the top's edge runs along +y.
  EXPECT_TRUE(NC_Tess_EdgeCrease(&t, Q, P, up, up, wall, wall, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(Dist(At(out[0].start), At(Q)), 1e-15);
  EXPECT_LT(Dist(At(out[0].end), At(P)), 1e-15);
  // Two faces of one plane: no crease.
  out.clear();
  EXPECT_FALSE(NC_Tess_EdgeCrease(&t, Q, P, up, up, up, up, out));
  // The wall's normal turns from up to down along the edge: kept up to where its z is 0.
  const P3 b0 = Unit({1, 0, 0.5}), b1 = Unit({1, 0, -0.5});
  const double nb0[3] = {b0.x, b0.y, b0.z}, nb1[3] = {b1.x, b1.y, b1.z};
  EXPECT_TRUE(NC_Tess_EdgeCrease(&t, Q, P, up, up, nb1, nb0, out));
  ASSERT_FALSE(out.empty());
  double far = 0;
  for (const NC_CreaseSeg& s : out) {
    far = std::max({far, s.start[1], s.end[1]});
    for (const double* n : {s.nAStart, s.nAEnd, s.nBStart, s.nBEnd}) EXPECT_GE(n[2], 0);
  }
  EXPECT_NEAR(far, 0.5, 1e-9);
  // Every normal down: nothing.
  out.clear();
  const double down[3] = {0, 0, -1}, downWall[3] = {0.6, 0, -0.8};
  EXPECT_FALSE(NC_Tess_EdgeCrease(&t, Q, P, down, down, downWall, downWall, out));
}


TEST_F(Creases, TheOlderRuleCreasesABlockAlongItsConvexEdgesFromTheTips) {
  // Under "OLDBLEND" the creases are made after the vertex offset, from the tips taken back to
  // the surface.
  struct Restore {
    DebugSwitches saved = GetDebugSwitches();
    ~Restore() { GetDebugSwitches() = saved; }
  } restore;
  DebugSwitches old;
  ScanDebugPath(old, "/PARTS/OLDBLEND.EKVX");
  GetDebugSwitches() = old;
  const P3 lo{1, 2, 3}, hi{4, 4, 5};
  const P3 faceNormals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
  auto isFaceNormal = [&](P3 n) {
    return std::any_of(std::begin(faceNormals), std::end(faceNormals), [&](P3 m) { return Dist(m, n) < 1e-12; });
  };
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    Prepared(bi::MeshBlock({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}), tool.get(), t);
    EXPECT_EQ(Count(t.creases), 8);
    for (const NC_Edge* e = t.creases; e; e = e->next) {
      EXPECT_EQ(e->kind, NC_EdgeCrease);
      for (const NC_EndPoint* p = e->head; p; p = p->next) {
        const P3 q = At(p->point);
        auto on = [](double v, double a, double b) { return std::fabs(v - a) < 1e-12 || std::fabs(v - b) < 1e-12; };
        const bool onX = on(q.x, lo.x, hi.x), onY = on(q.y, lo.y, hi.y);
        const bool top = std::fabs(q.z - hi.z) < 1e-12 && (onX || onY);
        const bool vertical = onX && onY && q.z >= lo.z - 1e-12 && q.z <= hi.z + 1e-12;
        EXPECT_TRUE(top || vertical) << q.x << " " << q.y << " " << q.z;
        ASSERT_GE(p->count, 2);
        // The fan turns from one face's normal to the other's, its tips the cutter's.
        const P3 first = At(p->normals), last = At(p->normals + 3 * (p->count - 1));
        EXPECT_TRUE(isFaceNormal(first) && isFaceNormal(last) && Dist(first, last) > 1);
        for (int32_t k = 0; k < p->count; ++k)
          EXPECT_LT(Dist(At(p->tips + 3 * k), TipOf(c, q, At(p->normals + 3 * k))), 1e-12);
      }
    }
    EXPECT_NE(t.knobs, nullptr);
  }
}

}  // namespace
