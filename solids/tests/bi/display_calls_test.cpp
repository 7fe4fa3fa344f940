// What the display reads of a body, on both implementations: face tessellations as point and
// facet tables (checked against the block's own faces: areas and outward normals), edge points
// as floats, and the body events that drop the display's caches.
#include "solids/tests/bi/bi_fixture.h"

#include <algorithm>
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

namespace {

template <class Impl>
class RegionTessellation : public BiTest<Impl> {};
TYPED_TEST_SUITE(RegionTessellation, Impls);

double FacetArea(const SBiTesselPoints* pts, const int32_t* idx) {
  const double* p[3];
  for (int v = 0; v < 3; ++v) p[v] = pts->positions + 3 * idx[v];
  const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

// A region gives one table for all its faces: each facet names its face, and the facets of a
// face cover that face of the block (a × b, b × c or c × a by its normal axis).
TYPED_TEST(RegionTessellation, ARegionsTablesNameTheFaceOfEveryFacet) {
  const double a = 0.01, b = 0.02, c = 0.03;
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {a, b, c}));
  const CBiTopology region = body.first_topology();
  ASSERT_TRUE(region.is());
  SBiTesselNode* tess = nullptr;
  ASSERT_EQ(BiTesselateFace(region.entity(), 0, 514, 0, 0.0, CBiUnitVector(0, 0, -1), &tess), 0);
  ASSERT_NE(tess, nullptr);
  ASSERT_NE(tess->next, nullptr);
  const auto* pts = static_cast<const SBiTesselPoints*>(tess->data);
  const auto* fct = static_cast<const SBiTesselFacets*>(tess->next->data);
  for (int32_t p = 0; p < pts->count; ++p) ASSERT_EQ(pts->indexMap[p], p);
  std::vector<UBiEntity> faces;
  for (CBiFace f = region.first_face(); f.is(); f = f.next()) faces.push_back(f.entity());
  ASSERT_EQ(faces.size(), 6u);
  std::vector<double> area(faces.size(), 0.0);
  size_t last = 0;
  for (int32_t k = 0; k < fct->count; ++k) {
    const auto it = std::find(faces.begin(), faces.end(), UBiEntity(fct->groups[k]));
    ASSERT_NE(it, faces.end()) << "facet " << k;
    const size_t i = size_t(it - faces.begin());
    EXPECT_GE(i, last) << "facets come face by face in walk order";
    last = i;
    area[i] += FacetArea(pts, fct->indices + 3 * k);
  }
  const double expected[3] = {b * c, c * a, a * b};  // normal along x, y, z
  for (size_t i = 0; i < faces.size(); ++i) {
    const CBiBBox box = CBiFace(faces[i]).precise_bbox();
    const double size[3] = {box.maxpnt.x - box.minpnt.x, box.maxpnt.y - box.minpnt.y, box.maxpnt.z - box.minpnt.z};
    const int axis = size[0] < 1e-9 ? 0 : size[1] < 1e-9 ? 1 : 2;
    EXPECT_NEAR(area[i], expected[axis], 1e-10) << "face " << i;
  }
  BiFreeTessel(tess);
}

// A tessellation at another tolerance is the caller's alone: the body keeps its tolerance and
// its facets (no event), and a coarser tolerance gives fewer facets on a sphere.
TYPED_TEST(RegionTessellation, AnotherToleranceLeavesTheBodyAsItWas) {
  CBiBody body(BiPrimitiveSphere({0, 0, 0}, 0.05));
  const CBiTopology region = body.first_topology();
  ASSERT_TRUE(region.is());
  const double own = BiFacetTolerance(body.id());
  ASSERT_GT(own, 0);
  ASSERT_EQ(body.facet(), 0);
  Events().clear();
  BiSetFacetBodyCallback([](int kind, UBiEntity* tag) { Events().push_back({kind, *tag}); });
  auto facets = [&](double tolerance) {
    SBiTesselNode* tess = nullptr;
    EXPECT_EQ(BiTesselateFace(region.entity(), 0, 514, 0, tolerance, CBiUnitVector(0, 0, -1), &tess), 0);
    const int32_t n = tess && tess->next ? static_cast<const SBiTesselFacets*>(tess->next->data)->count : -1;
    BiFreeTessel(tess);
    return n;
  };
  const int32_t fine = facets(0.0);
  const int32_t coarse = facets(own * 20);
  BiSetFacetBodyCallback(BiFacetBodyEventProc{});
  EXPECT_GT(fine, 0);
  EXPECT_GT(coarse, 0);
  EXPECT_LT(coarse, fine);
  EXPECT_EQ(BiFacetTolerance(body.id()), own);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(body.has_facets(), 1);
}

}  // namespace
