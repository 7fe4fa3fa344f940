// Paths handed to the solid modeller, and the projection of a plug-in's path onto a solid. The
// shapes are judged by the modeller itself: a 10 x 20 mm rectangle and a circle of radius 5 mm,
// extruded 5 mm, give bodies of 1000 mm3 and 125 pi mm3. A line over a 40 x 30 x 10 mm block
// projected down (and normally) becomes geometry on the block's top at the hand-computed
// coordinates, the whole geometry selection. The projection's refusals and what it leaves as it
// was (the current coordinate system, the face and edge selection, the solid's body, the
// modeller's bodies) are checked on the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/build/path_shapes.h"

namespace {

class ApiProjPath : public solidpart::OcctSolidPart {
 protected:
  void TearDown() override {
    if (path_) qv_PathDelete(path_);
    solidpart::OcctSolidPart::TearDown();
  }
  QvPathHandle NewPath() {
    EXPECT_EQ(qv_PathCreate(&path_), 0);
    return path_;
  }
  // The volume (m3) of the body the path's one shape makes when extruded 5 mm.
  double ExtrudedVolume(QvPathHandle p, int32_t* edges) {
    BiShapeListBegin();
    CPathReader reader(p);
    *edges = PathToModellerShapes(reader, 0, GetCurCS());
    BiShapeListEnd();
    const CBiId body = BiShapeExtrude(1, CBiVector(0, 0, 0.005), 0, 1);
    double area = 0, volume = 0, ab = 0, vb = 0;
    EXPECT_EQ(CBiBody(body).mass_props(1e-6, &area, &volume, &ab, &vb), 0);
    BiBodyDestroy(body);
    return volume;
  }
  QvPathHandle path_ = nullptr;
};

TEST_F(ApiProjPath, PathsBecomeTheModellersShapes) {
  QvPathHandle p = NewPath();
  const double c[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}};
  for (int k = 0; k < 4; ++k) ASSERT_EQ(qv_PathAddLine(p, c[k], c[(k + 1) % 4], 1), 0);
  int32_t edges = 0;
  EXPECT_NEAR(ExtrudedVolume(p, &edges), 10e-3 * 20e-3 * 5e-3, 1e-12);
  EXPECT_EQ(edges, 4);

  qv_PathClear(p);
  const double start[3] = {5, 0, 0}, centre[3] = {0, 0, 0};
  ASSERT_EQ(qv_PathAddArc(p, start, nullptr, centre, 5, 1), 0);  // a full circle
  EXPECT_NEAR(ExtrudedVolume(p, &edges), 3.14159265358979 * 25e-6 * 5e-3, 1e-12);
  EXPECT_EQ(edges, 1);
}

TEST_F(ApiProjPath, RefusalsAndWhatTheProjectionLeaves) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.01}), "block");
  ASSERT_GT(solid, 0);
  QvPathHandle p = NewPath();
  const double a[3] = {5, 5, 20}, b[3] = {35, 25, 20}, down[3] = {0, 0, -1};
  ASSERT_EQ(qv_PathAddLine(p, a, b, 1), 0);
  EXPECT_EQ(qv_ProjPathOnBody(solid, nullptr, 0, down), -1);
  EXPECT_EQ(qv_ProjPathOnBody(solid + 5, p, 0, down), -1);
  EXPECT_EQ(qv_ProjPathOnBody(0, p, 0, down), -1);

  // In a coordinate system of its own, the current one is put back afterwards.
  trMatrix shifted;
  shifted.m[0][3] = 100;
  ClassifyMatrix(shifted);
  const int16_t own = NewCSFromMatrix(shifted, 1, "own");
  ASSERT_GT(own, 0);
  const int32_t other = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "other", own);
  const int16_t current = GetCurCS();
  const int before = GetSolidSelectList().Count(0);
  EXPECT_EQ(qv_ProjPathOnBody(other, p, 0, down), 0);
  EXPECT_EQ(qv_ProjPathOnBody(solid, p, 0, nullptr), 0);
  EXPECT_EQ(GetCurCS(), current);
  EXPECT_EQ(GetSolidSelectList().Count(0), before);
  // The path is the plug-in's, as it was.
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathNumFeat(p, &n), 0);
  EXPECT_EQ(n, 1);
}


// The geometry selection's entities with their ends in the current CS.
struct Made {
  GeoRef ref;
  double a[3], b[3];
};
std::vector<Made> SelectedGeometry() {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  std::vector<Made> out;
  for (const GeoRef& r : refs) {
    Made m{r, {}, {}};
    EXPECT_TRUE(GetGeoStartInCS(r, GetCurCS(), m.a));
    EXPECT_TRUE(GetGeoEndInCS(r, GetCurCS(), m.b));
    out.push_back(m);
  }
  return out;
}

TEST_F(ApiProjPath, ALineOverABlockBecomesGeometryOnItsTopAndTheWholeSelection) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.01});
  const int32_t solid = Add(body, "block");
  ASSERT_GT(solid, 0);
  QvPathHandle p = NewPath();
  const double a[3] = {5, 5, 20}, b[3] = {35, 25, 20}, down[3] = {0, 0, -1};
  ASSERT_EQ(qv_PathAddLine(p, a, b, 1), 0);
  struct Case {
    const char* what;
    const double* direction;
  };
  const double none[3] = {0, 0, 0};
  const Case cases[] = {{"down", down}, {"normally", nullptr}, {"a direction of no length, normally", none}};
  // The user's face selection (the block's top) is put aside for the call and comes back.
  const int32_t top = FaceNear(body, {0.02, 0.015, 0.01});
  ASSERT_NE(top, 0);
  GetSolidSelectList().Add(solid, UBiEntity(top), kSolidListFace, false);
  std::vector<GeoRef> before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int bodies = BiDatabaseCount();
    EXPECT_EQ(qv_ProjPathOnBody(solid, p, 0, c.direction), 0);
    const std::vector<Made> made = SelectedGeometry();
    ASSERT_FALSE(made.empty()) << "the projected line is the geometry selection";
    // Pieces of the line from (5, 5, 10) to (35, 25, 10) on the top, end to end.
    double lo = 1e300, hi = -1e300, length = 0;
    for (const Made& m : made) {
      for (const double* q : {m.a, m.b}) {
        EXPECT_NEAR(q[2], 10, 1e-4) << "on the block's top";
        EXPECT_NEAR((q[0] - 5) * 20 - (q[1] - 5) * 30, 0, 1e-3) << "under the path";
        lo = std::min(lo, q[0]);
        hi = std::max(hi, q[0]);
      }
      length += std::hypot(m.b[0] - m.a[0], m.b[1] - m.a[1]);
      for (const GeoRef& old : before) EXPECT_FALSE(m.ref == old) << "the former selection is gone";
    }
    EXPECT_NEAR(lo, 5, 1e-4);
    EXPECT_NEAR(hi, 35, 1e-4);
    EXPECT_NEAR(length, std::hypot(30, 20), 1e-3) << "the pieces cover the line once";
    EXPECT_EQ(BiDatabaseCount(), bodies) << "the projected body is destroyed";
    EXPECT_EQ(GetSolidBiId(solid), body) << "the solid keeps its own body";
    EXPECT_TRUE(GetSolidSelectList().Contains(solid, UBiEntity(top))) << "the face list is as it was";
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListEdge), 0) << "no projected edge is left listed";
    before.clear();
    for (const Made& m : made) before.push_back(m.ref);
  }

  // A path the projection cannot land anywhere leaves the selection as it was.
  QvPathHandle beside = nullptr;
  ASSERT_EQ(qv_PathCreate(&beside), 0);
  const double c[3] = {50, 5, 20}, d[3] = {70, 25, 20};
  ASSERT_EQ(qv_PathAddLine(beside, c, d, 1), 0);
  EXPECT_EQ(qv_ProjPathOnBody(solid, beside, 0, down), 0);
  qv_PathDelete(beside);
  std::vector<GeoRef> after;
  GetGeoSelectList().CollectAll(after);
  EXPECT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size() && i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]);
}


// On the test kit, which projects nothing: a facet solid is refused, and a projection the modeller
// cannot make answers 0 and leaves the geometry selection and the face and edge list alone.
class ApiProjPathKit : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    GetSolidSelectList().ClearQuiet();
    GetGeoSelectList().Clear(false);
    solidtest::SolidTableTest::TearDown();
  }
};

TEST_F(ApiProjPathKit, AFacetSolidIsRefusedAndAFailedProjectionChangesNothing) {
  const int32_t plain = AddBlock("plain");
  bi::SetTestKitFacetBlocks(true);
  const int32_t faceted = AddBlock("faceted");
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(faceted));
  QvPathHandle p = nullptr;
  ASSERT_EQ(qv_PathCreate(&p), 0);
  const double a[3] = {0.1, 0.1, 5}, b[3] = {0.5, 0.9, 5}, down[3] = {0, 0, -1};
  ASSERT_EQ(qv_PathAddLine(p, a, b, 1), 0);
  const CBiEdge edge = CBiBody(GetSolidBiId(plain)).first_topology().first_edge();
  GetSolidSelectList().Add(plain, edge.entity(), kSolidListEdge, false);
  const int bodies = BiDatabaseCount();
  EXPECT_EQ(qv_ProjPathOnBody(faceted, p, 0, down), -1);
  EXPECT_EQ(qv_ProjPathOnBody(plain, p, 0, down), 0) << "the modeller's failure is no refusal";
  EXPECT_EQ(qv_ProjPathOnBody(plain, p, 0, nullptr), 0);
  EXPECT_TRUE(GetGeoSelectList().Empty());
  EXPECT_TRUE(GetSolidSelectList().Contains(plain, edge.entity()));
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListEdge), 1);
  EXPECT_EQ(BiDatabaseCount(), bodies);
  qv_PathDelete(p);
}

}  // namespace
