// What the display reads of a body, on both implementations: face tessellations as point and
// facet tables (checked against the block's own faces: areas and outward normals), edge points
// as floats, and the body events that drop the display's caches.
#include "solids/tests/bi/bi_fixture.h"

#include <vector>

namespace {

template <class Impl>
class DisplayCalls : public BiTest<Impl> {};
using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(DisplayCalls, Impls);

struct Event {
  int kind;
  UBiEntity tag;
};
std::vector<Event>& Events() {
  static std::vector<Event> e;
  return e;
}

TYPED_TEST(DisplayCalls, FaceTablesCoverEachBlockFaceAndTurnOutward) {
  const double a = 0.0254, b = 0.0508, c = 0.0762;
  const CBiId id = BiPrimitiveBlock({0, 0, 0}, {a, b, c});
  CBiBody body(id);
  ASSERT_TRUE(body.is());
  const double centre[3] = {a / 2, b / 2, c / 2};
  double total = 0;
  int faces = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    for (CBiFace f = t.first_face(); f.is(); f = f.next(), ++faces) {
      SBiTesselNode* tess = nullptr;
      ASSERT_EQ(BiTesselateFace(f.entity(), 0, 514, 0, 0.0, CBiUnitVector(0, 0, -1), &tess), 0);
      ASSERT_NE(tess, nullptr);
      ASSERT_EQ(tess->kind, kBiTesselPoints);
      ASSERT_NE(tess->next, nullptr);
      ASSERT_EQ(tess->next->kind, kBiTesselFacets);
      const auto* pts = static_cast<const SBiTesselPoints*>(tess->data);
      const auto* fct = static_cast<const SBiTesselFacets*>(tess->next->data);
      ASSERT_GT(fct->count, 0);
      double area = 0;
      for (int k = 0; k < fct->count; ++k) {
        const double* p[3];
        for (int v = 0; v < 3; ++v) {
          ASSERT_GE(fct->indices[3 * k + v], 0);
          ASSERT_LT(fct->indices[3 * k + v], pts->count);
          p[v] = pts->positions + 3 * fct->indices[3 * k + v];
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len < 1e-14) continue;  // a degenerate strip triangle
        area += len / 2;
        // Outward: from the block's centre towards the facet.
        const double out[3] = {p[0][0] - centre[0], p[0][1] - centre[1], p[0][2] - centre[2]};
        EXPECT_GT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0) << "face " << faces << " facet " << k;
      }
      total += area;
      BiFreeTessel(tess);
    }
  }
  EXPECT_EQ(faces, 6);
  EXPECT_NEAR(total, 2 * (a * b + b * c + a * c), 1e-9);
  SBiTesselNode* none = nullptr;
  EXPECT_NE(BiTesselateFace(0, 0, 514, 0, 0.0, CBiUnitVector(0, 0, -1), &none), 0);
  EXPECT_EQ(none, nullptr);
}

TYPED_TEST(DisplayCalls, EdgePointsAsFloatsFollowTheEdge) {
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {0.0254, 0.0508, 0.0762}));
  int edges = 0;
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next(), ++edges) {
    std::vector<CBiPoint> exact;
    const SBiFacetPoint* pts = nullptr;
    const int n = e.points(&pts);
    ASSERT_EQ(n, e.points(&exact));
    ASSERT_GE(n, 2);
    ASSERT_NE(pts, nullptr);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(pts[i].x, exact[size_t(i)].x, 1e-7);
      EXPECT_NEAR(pts[i].z, exact[size_t(i)].z, 1e-7);
    }
    EXPECT_EQ(e.is_boundary(), 0);  // every edge of a solid has two faces
  }
  EXPECT_EQ(edges, 12);
}

TYPED_TEST(DisplayCalls, BodyEventsReachTheCallbackOnceAndNotInsideItself) {
  Events().clear();
  BiSetFacetBodyCallback([](int kind, UBiEntity* body) {
    Events().push_back({kind, *body});
    // A change made inside the callback tells nobody.
    BiFacetDestroy(CBiEntity(*body).body_id());
  });
  const CBiId id = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  CBiBody body(id);
  const UBiEntity tag = body.entity();
  ASSERT_EQ(body.facet(), 0);
  ASSERT_EQ(body.facet(), 0);  // remade: the cached facets are stale
  ASSERT_EQ(BiBodyDestroy(id), 0);
  BiSetFacetBodyCallback(BiFacetBodyEventProc{});
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[0].kind, 2);
  EXPECT_EQ(Events()[0].tag, tag);
  EXPECT_EQ(Events()[1].kind, 0);
  EXPECT_EQ(Events()[1].tag, tag);
}

}  // namespace
