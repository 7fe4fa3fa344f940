// Silhouettes of a tessellation as edges (the older rule, "OLDBLEND"). Oracles: the bodies as they
// were built (the sphere's equator ring, the lines where hand-made normals turn horizontal) and
// the cutter tips written out from the cutter geometry.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "document/opcreate/debug_switches.h"
#include "solids/bi/testkit/mesh_body.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

using namespace edgetest;
using bi::MeshBodySpec;

P3 Of(const TPt3d& p) { return {p.x, p.y, p.z}; }

class Silhouettes : public KitModellerTest {
 protected:
  void SetUp() override {
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
  }
  void TearDown() override {
    GetDebugSwitches() = saved_;
    KitModellerTest::TearDown();
  }
  static void Switches(const char* path) {
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
  }
  void Created(const MeshBodySpec& s, const NC_Tool* tool, NC_Tess& t) {
    ASSERT_NO_FATAL_FAILURE(CreateTess(s, tool, -10, 0.001, t));
  }
  // Every end point's tips are the cutter's tips of its point with its normals.
  static void ExpectTips(const CutterCase& c, const NC_Edge* edges) {
    for (const NC_Edge* e = edges; e; e = e->next)
      for (const NC_EndPoint* p = e->head; p; p = p->next)
        for (int32_t k = 0; k < p->count; ++k)
          EXPECT_LT(Dist(At(p->tips + 3 * k), TipOf(c, At(p->point), At(p->normals + 3 * k))), 1e-12);
  }
  DebugSwitches saved_;
};

// One triangle on y = 0 facing +y whose normals lean up at the top and down at the bottom: its
// silhouette runs along z = 0 between the origin and (-1, 0, 0).
MeshBodySpec Fin(double lean) {
  MeshBodySpec s;
  s.points = {{0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
  s.triangles = {{0, 1, 2}};
  s.normals = {{CBiVector{0, 0.8, -lean}, CBiVector{0, 1, 0}, CBiVector{0, 0.8, lean}}};
  s.triangleFace = {0};
  s.faces.resize(1);
  return s;
}

TEST_F(Silhouettes, ASegmentWhollyBelowTheFloorAddsNothing) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Tess t;
  Created(Fin(0.6), tool.get(), t);
  NC_Facets_Classify(&t.facets);
  ASSERT_EQ(t.facets.borderCount, 1);
  const int32_t face = NC_Facets_FaceId(&t.facets, 0);
  struct Case {
    double floor;
    bool added;
  } cases[] = {{-0.5, true}, {0, true}, {1e-9, false}, {0.5, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.floor);
    NC_Loop loop;
    NC_Loop_Init(&loop);
    EXPECT_EQ(NC_Facets_SilSegment(&t.facets, k.floor, 0, &loop), k.added);
    ASSERT_EQ(int32_t(loop.count), k.added ? 1 : 0);
    if (k.added) {
      // The line where the normals turn horizontal: from the origin (halfway up the vertical
      // edge) to the vertex with the horizontal normal, turned so that its normal points to its right.
      const NC_Feature& g = loop.features[0];
      EXPECT_LT(Dist(Of(NC_Feature_Start(&g)), P3{0, 0, 0}), 1e-12);
      EXPECT_LT(Dist(Of(NC_Feature_End(&g)), P3{-1, 0, 0}), 1e-12);
      EXPECT_LT(Dist(Of(NC_Feature_NormalStart(&g)), P3{0, 1, 0}), 1e-12);
      EXPECT_EQ(NC_Feature_OwnerId(&g), -face);
      EXPECT_EQ(NC_Feature_GridIndex(&g), -face);
    }
    NC_Loop_Destroy(&loop);
  }
}

TEST_F(Silhouettes, TwoChainsStartingAtOnePointWithDifferentNormalsGetOneJunction) {
  // Two faces, each one border facet: the first's silhouette runs from the origin towards -x
  // with normal +y, the second's from the origin towards +y with normal +x (its normal is
  // horizontal at the origin itself).
  MeshBodySpec s = Fin(0.6);
  s.points.insert(s.points.end(), {{0, 0, 0}, {0, 1, -1}, {0, 1, 1}});
  s.triangles.push_back({3, 4, 5});
  s.normals.push_back({CBiVector{1, 0, 0}, CBiVector{0.8, 0, -0.6}, CBiVector{0.8, 0, 0.6}});
  s.triangleFace.push_back(1);
  s.faces.resize(2);
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    Created(s, tool.get(), t);
    NC_Facets_Classify(&t.facets);
    NC_Edge* edges = nullptr;
    NC_Facets_ComputeSil(&t.facets, &edges);
    int32_t count = 0, junctions = 0;
    for (const NC_Edge* e = edges; e; e = e->next) {
      ++count;
      EXPECT_EQ(e->kind, NC_EdgeSilhouette);
      EXPECT_LT(e->zMin, -10 - 2 * (c.radius + c.offset) + 1e-12);
      bool atOrigin = true;
      for (const NC_EndPoint* p = e->head; p; p = p->next) atOrigin = atOrigin && Len(At(p->point)) < 1e-12;
      junctions += atOrigin;
    }
    EXPECT_EQ(count, 3) << "two chains and their junction";
    EXPECT_EQ(junctions, 1);
    ExpectTips(c, edges);
    NC_Edge_FreeList(&edges);
  }
}

TEST_F(Silhouettes, PreparedWithTheOlderRuleASphereGetsOneEdgeAlongItsEquator) {
  // A ring on the equator (four bands from 30 degrees south): facets facing up meet facets
  // facing down along it. With three bands the equator runs inside border facets.
  const double R = 1;
  const int sides = 8;
  for (const int rings : {4, 3}) {
    for (const CutterCase& c : kCutters) {
      SCOPED_TRACE(std::string(c.name) + " rings " + std::to_string(rings));
      Switches("/PARTS/OLDBLEND.EKVX");
      auto tool = MakeCutter(c);
      NC_Tess t;
      Created(bi::MeshSphereCap({0, 0, 0}, R, -0.5, rings, sides), tool.get(), t);
      ASSERT_EQ(NC_Tess_Prepare(&t), 0);
      EXPECT_EQ(t.creases, nullptr);
      EXPECT_TRUE(t.offsetFacets.empty()) << "no walls under the older rule";
      ASSERT_NE(t.silhouettes, nullptr);
      EXPECT_EQ(t.silhouettes->next, nullptr) << "one closed chain, no junction";
      std::vector<P3> points;
      for (const NC_EndPoint* p = t.silhouettes->head; p; p = p->next) {
        const P3 q = At(p->point);
        points.push_back(q);
        EXPECT_LE(Len(q), R + 1e-12);
        EXPECT_GE(Len(q), 0.9 * R);
        if (rings == 4) {
          EXPECT_NEAR(q.z, 0, 1e-12);
          EXPECT_GE(std::hypot(q.x, q.y), R * std::cos(std::numbers::pi / sides) - 1e-12);
        }
        for (int32_t k = 0; k < p->count; ++k) EXPECT_NEAR(p->normals[3 * k + 2], 0, 1e-12) << "horizontal";
      }
      // It goes all the way round: every sector of the ring holds end points.
      std::vector<bool> sector(size_t(sides), false);
      for (const P3& q : points) {
        const double a = std::atan2(q.y, q.x) + 2 * std::numbers::pi;
        sector[size_t(int(std::floor(a / (2 * std::numbers::pi / sides) + 0.5)) % sides)] = true;
      }
      EXPECT_EQ(std::count(sector.begin(), sector.end(), true), sides);
      ExpectTips(c, t.silhouettes);
      // Without "OLDBLEND" the silhouette is walled instead.
      GetDebugSwitches() = DebugSwitches{};
      NC_Tess u;
      Created(bi::MeshSphereCap({0, 0, 0}, R, -0.5, rings, sides), tool.get(), u);
      ASSERT_EQ(NC_Tess_Prepare(&u), 0);
      EXPECT_EQ(u.silhouettes, nullptr);
      EXPECT_FALSE(u.offsetFacets.empty());
    }
  }
}


TEST_F(Silhouettes, AnEdgeWhoseNormalsTurnDownOnOneSideIsCutWhereTheyTurnHorizontal) {
  // Facet A's normals along the edge (0,0,0)-(1,0,0) turn from (0, .6, .8) to (0, .8, -.6); facet
  // B below it faces down all along. The silhouette is the part where A faces up and B down: from
  // the origin to where A's interpolated normal turns horizontal, at t = .8 / (.8 + .6).
  MeshBodySpec s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0.5}, {0.5, 1, -1}};
  s.triangles = {{0, 1, 2}, {1, 0, 3}};
  const CBiVector up{0, 0.6, 0.8}, turned{0, 0.8, -0.6}, down{0, -0.8, -0.6};
  s.normals = {{up, turned, up}, {down, down, down}};
  s.triangleFace = {0, 1};
  s.faces.resize(2);
  auto tool = MakeCutter(kCutters[0]);
  NC_Tess t;
  Created(s, tool.get(), t);
  NC_Facets_Classify(&t.facets);
  ASSERT_EQ(t.facets.borderCount, 1);
  ASSERT_EQ(t.facets.negativeCount, 1);
  int32_t c = -1;
  for (int32_t k = 0; k < 3; ++k)
    if (t.vertices->cornerTwin[k] >= 0) c = k;
  ASSERT_GE(c, 0);
  const std::vector<int32_t> facetsBefore(t.facets.cornerFacet, t.facets.cornerFacet + t.vertices->cornerCount);
  std::vector<bool> visited(size_t(t.vertices->cornerCount), false);
  NC_Loop loop;
  NC_Loop_Init(&loop);
  ASSERT_TRUE(NC_Facets_SilEdge(&t.facets, -10, c, &loop, visited));
  ASSERT_EQ(int32_t(loop.count), 1);
  const NC_Feature& g = loop.features[0];
  const double x = 0.8 / 1.4;
  const P3 a = Of(NC_Feature_Start(&g)), b = Of(NC_Feature_End(&g));
  const P3 lo = a.x < b.x ? a : b, hi = a.x < b.x ? b : a;
  EXPECT_LT(Dist(lo, P3{0, 0, 0}), 1e-12);
  EXPECT_LT(Dist(hi, P3{x, 0, 0}), 1e-12);
  const P3 nHi = Of(a.x < b.x ? NC_Feature_NormalEnd(&g) : NC_Feature_NormalStart(&g));
  EXPECT_LT(Dist(nHi, P3{0, 1, 0}), 1e-12) << "A's normal where it turns horizontal";
  EXPECT_EQ(NC_Feature_GridIndex(&g), std::min(NC_Facets_FaceId(&t.facets, 0), NC_Facets_FaceId(&t.facets, 1)));
  EXPECT_EQ(NC_Feature_OwnerId(&g), std::max(NC_Facets_FaceId(&t.facets, 0), NC_Facets_FaceId(&t.facets, 1)));
  // Both corners of the edge are visited; the twin gives nothing more and the tessellation's
  // own table is as it was.
  EXPECT_TRUE(visited[size_t(c)]);
  EXPECT_TRUE(visited[size_t(t.vertices->cornerTwin[c])]);
  EXPECT_FALSE(NC_Facets_SilEdge(&t.facets, -10, t.vertices->cornerTwin[c], &loop, visited));
  EXPECT_EQ(int32_t(loop.count), 1);
  EXPECT_EQ(std::vector<int32_t>(t.facets.cornerFacet, t.facets.cornerFacet + t.vertices->cornerCount), facetsBefore);
  NC_Loop_Destroy(&loop);
}

}  // namespace
