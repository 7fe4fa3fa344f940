// The faces and edges of solids asked about through the exported interface: the faces at an
// edge, its vertices, the lump holding it, ranges, boxes in the solid's CS and in the operation
// CS, tags, parameter information, attribute lists and selection modes. Oracles: the bodies'
// construction (a block's corners, a cylinder's radius and period, the second block of a pair),
// and the test's own CS formula (a quarter turn about Z).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;
using Box = std::array<double, 6>;

int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }
int32_t Packed(const CBiEntity& e) { return PackBodyId(e.id()); }
constexpr int64_t kNone = 0x7ffffff0;

void ExpectBox(const Box& got, const Box& want, double tol) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[size_t(k)], want[size_t(k)], tol) << "entry " << k;
}

class ApiSolidQueries : public OcctSolidPart {
 protected:
  // A CS turned a quarter turn about Z (its X along world Y) with its origin at world (10, 0, 0).
  static int16_t TurnedCS() {
    trMatrix m;
    const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }
};

TEST_F(ApiSolidQueries, EdgesReportTheirTwoFacesTheirEndsAndTheirLump) {
  const int32_t pair = Add(TwoBlocks(), "pair");
  const CBiBody body{GetSolidBiId(pair)};
  ASSERT_EQ(body.n_topologies(), 2);
  int32_t at = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next(), ++at) {
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
      // The faces that list the edge among theirs, by the body's walk.
      std::set<int64_t> want;
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        for (int i = 0; i < f.n_edges(); ++i)
          if (f.edge_n(i).entity() == e.entity()) want.insert(Whole(f));
      ASSERT_EQ(want.size(), 2u);
      int32_t count = -1;
      int64_t f1 = -1, f2 = -1;
      ASSERT_EQ(qv_GetEdgeFacesLM(pair, Whole(e), &count, &f1, &f2), 0);
      EXPECT_EQ(count, 2);
      EXPECT_EQ((std::set<int64_t>{f1, f2}), want);
      int32_t p1 = -1, p2 = -1;
      ASSERT_EQ(qv_GetEdgeFaces(pair, Packed(e), &count, &p1, &p2), 0);
      EXPECT_EQ((std::set<int64_t>{int64_t(uint64_t(UnpackBodyId(p1))), int64_t(uint64_t(UnpackBodyId(p2)))}), want);

      int64_t v1 = -1, v2 = -1;
      ASSERT_EQ(qv_GetEdgeVertsLM(pair, Whole(e), &count, &v1, &v2), 0);
      EXPECT_EQ(count, 2);
      EXPECT_EQ((std::set<int64_t>{v1, v2}), (std::set<int64_t>{Whole(e.vertex_n(0)), Whole(e.vertex_n(1))}));

      int32_t lump = -1;
      ASSERT_EQ(qv_GetEdgeLumpLM(pair, Whole(e), &lump), 0);
      EXPECT_EQ(lump, at);
    }
    int32_t lump = -1;
    ASSERT_EQ(qv_GetFaceLumpLM(pair, Whole(t.first_face()), &lump), 0);
    EXPECT_EQ(lump, at);
  }
  // The second lump holds the second block: its first edge lies at x >= 0.02.
  const CBiEdge second = body.topology_n(1).first_edge();
  EXPECT_GE(second.precise_bbox().minpnt.x, 0.02 - 1e-9);
  int32_t lump = -1;
  ASSERT_EQ(qv_GetEdgeLumpLM(pair, Whole(second), &lump), 0);
  EXPECT_EQ(lump, 1);

  // The outputs are zeroed before the tests that fail.
  int32_t count = -1;
  int64_t f1 = -1, f2 = -1;
  EXPECT_EQ(qv_GetEdgeFacesLM(pair, kNone, &count, &f1, &f2), -2);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
  f1 = f2 = -1;
  EXPECT_EQ(qv_GetEdgeVertsLM(0, Whole(second), &count, &f1, &f2), -1);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
  EXPECT_EQ(qv_GetEdgeLumpLM(pair, kNone, &lump), -2);
  EXPECT_EQ(qv_GetFaceLumpLM(0, Whole(second), &lump), -1);

  // A cylinder's rims are closed: no vertices.
  const int32_t cyl = Add(Revolved({{0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.02}, {0, 0, 0.02}, {0, 0, 0}}), "cyl");
  int closed = 0;
  for (int32_t tag : Edges(GetSolidBiId(cyl))) {
    const CBiEdge e{UBiEntity(tag)};
    if (e.n_vertices() != 0) continue;
    ++closed;
    int64_t v1 = -1, v2 = -1;
    ASSERT_EQ(qv_GetEdgeVertsLM(cyl, Whole(e), &count, &v1, &v2), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v2, 0);
  }
  EXPECT_GT(closed, 0);
}

TEST_F(ApiSolidQueries, BoxesStayInTheSolidsCSUnlessAskedInTheOperationCS) {
  Units(false);
  const int16_t turned = TurnedCS();
  ASSERT_GT(turned, 1);
  // The block lies in the turned CS; the current CS and operation CS are the world.
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), "block", turned);
  ASSERT_TRUE(SetCurCS(1, false));
  SetCurOpCS(1);
  const CBiBody body{GetSolidBiId(solid)};
  const CBiFace top{UBiEntity(FaceNear(GetSolidBiId(solid), {0.005, 0.01, 0.03}))};

  Box got{};
  ASSERT_EQ(qv_GetFaceBBoxLM(solid, Whole(top), got.data()), 0);
  ExpectBox(got, {0, 0, 30, 10, 20, 30}, 1e-6);
  ASSERT_EQ(qv_GetFaceBBox(solid, Packed(top), got.data()), 0);
  ExpectBox(got, {0, 0, 30, 10, 20, 30}, 1e-6);
  // In the world: a point (x, y) of the turned CS lies at (10 - y, x).
  ASSERT_EQ(qv_GetFaceBBoxInCS(solid, Whole(top), got.data()), 0);
  ExpectBox(got, {-10, 0, 30, 10, 10, 30}, 1e-3);
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next()) {
    Box mine{}, world{};
    ASSERT_EQ(qv_GetEdgeBBoxLM(solid, Whole(e), mine.data()), 0);
    ASSERT_EQ(qv_GetEdgeBBox(solid, Packed(e), got.data()), 0);
    ExpectBox(got, mine, 0);
    ASSERT_EQ(qv_GetEdgeBBoxInCS(solid, Whole(e), world.data()), 0);
    ExpectBox(world, {10 - mine[4], mine[0], mine[2], 10 - mine[1], mine[3], mine[5]}, 1e-3);
  }
  EXPECT_EQ(qv_GetFaceBBoxLM(solid, kNone, got.data()), -2);
  EXPECT_EQ(qv_GetEdgeBBoxInCS(solid, kNone, got.data()), -2);
  EXPECT_EQ(qv_GetFaceBBoxInCS(0, Whole(top), got.data()), -1);

  int32_t count = -1;
  void* strips = nullptr;
  ASSERT_EQ(qv_GetFaceFacetsLM(solid, Whole(top), &count, &strips), 0);
  EXPECT_GT(count, 0);
  EXPECT_NE(strips, nullptr);
  EXPECT_EQ(qv_GetFaceFacetsLM(solid, Whole(top), nullptr, &strips), -1);
  EXPECT_EQ(qv_GetFaceFacetsLM(0, Whole(top), &count, &strips), -2);
}

TEST_F(ApiSolidQueries, TagsRangesAndParameterInformation) {
  const double r = 0.01;
  const int32_t cyl = Add(Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, 0.02}, {0, 0, 0.02}, {0, 0, 0}}), "cyl");
  const CBiId body = GetSolidBiId(cyl);
  const CBiFace side{UBiEntity(FaceNear(body, {0, 0, 0.01}))};
  const CBiFace bottom{UBiEntity(FaceNear(body, {0, 0, 0}))};

  int32_t tag = 0;
  ASSERT_EQ(qv_GetFaceIdLM(cyl, Whole(side), &tag), 0);
  EXPECT_EQ(tag, int32_t(side.entity()));
  ASSERT_EQ(qv_GetFaceId(cyl, Packed(side), &tag), 0);
  EXPECT_EQ(tag, int32_t(side.entity()));
  ASSERT_EQ(qv_GetFaceIdLM(cyl, kNone, &tag), 0);  // no existence test
  EXPECT_EQ(tag, -1);
  int32_t node = 0;
  ASSERT_EQ(qv_GetFaceNodeIdLM(cyl, Whole(side), &node), 0);
  EXPECT_EQ(node, side.node_id());

  const CBiEdge rim = side.edge_n(0);
  ASSERT_TRUE(rim.is());
  ASSERT_EQ(qv_GetEdgeIdLM(cyl, Whole(rim), &tag), 0);
  EXPECT_EQ(tag, int32_t(rim.entity()));
  EXPECT_EQ(qv_GetEdgeId(cyl, PackBodyId(CBiId(uint64_t(kNone))), &tag), -2);
  double t0, t1, bounds[2] = {};
  ASSERT_EQ(rim.param_bounds(&t0, &t1), 1);
  ASSERT_EQ(qv_GetEdgeBounds(cyl, Packed(rim), bounds), 0);
  EXPECT_EQ(bounds[0], t0);
  EXPECT_EQ(bounds[1], t1);
  // A full circle: its range is one turn, on the side face as well.
  EXPECT_NEAR(t1 - t0, 2 * kPi, 1e-9);
  ASSERT_EQ(qv_GetFaceEdgeBoundsLM(cyl, Whole(side), Whole(rim), bounds), 0);
  EXPECT_NEAR(bounds[1] - bounds[0], 2 * kPi, 1e-9);
  ASSERT_EQ(qv_GetFaceEdgeBounds(cyl, Packed(side), Packed(rim), bounds), 0);
  EXPECT_EQ(qv_GetFaceEdgeBoundsLM(cyl, kNone, Whole(rim), bounds), -2);

  double uv[4] = {};
  ASSERT_EQ(qv_GetFaceUVBoxLM(cyl, Whole(side), uv), 0);
  double u0, u1, v0, v1;
  ASSERT_EQ(side.param_bounds(&u0, &u1, &v0, &v1), 1);
  EXPECT_EQ(std::vector<double>(uv, uv + 4), (std::vector<double>{u0, u1, v0, v1}));
  EXPECT_NEAR(u1 - u0, 2 * kPi, 1e-9);

  // The side is periodic once round in u, not in v; the bottom disc in neither.
  int32_t isBox = -1, ints[2] = {-1, -1}, up = -1, vp = -1, loops = -1;
  double d[6] = {};
  ASSERT_EQ(qv_GetFaceParamInfoLM(cyl, Whole(side), &isBox, d, ints, &up, &vp, &loops), 0);
  EXPECT_EQ(isBox, 1);
  EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{u0, u1, v0, v1}));
  EXPECT_NEAR(d[4], 2 * kPi, 1e-12);
  EXPECT_EQ(d[5], 0);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(vp, 0);
  EXPECT_EQ(ints[0], 0);
  EXPECT_EQ(ints[1], 0);
  EXPECT_EQ(loops, side.n_loops());
  ASSERT_EQ(qv_GetFaceParamInfo(cyl, Packed(bottom), nullptr, d, ints, &up, &vp, &loops), 0);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(up, 0);
  EXPECT_EQ(vp, 0);
  EXPECT_EQ(qv_GetFaceParamInfoLM(cyl, kNone, &isBox, d, ints, &up, &vp, &loops), -2);
}

TEST_F(ApiSolidQueries, AttributeListsAndSelectionModes) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const CBiTopology top = CBiBody(GetSolidBiId(solid)).first_topology();
  const CBiFace face = top.first_face(), other = face.next();
  const CBiEdge edge = top.first_edge();

  void* list = nullptr;
  EXPECT_EQ(qv_GetFaceAttList(solid, Whole(face), &list), -3);
  EXPECT_EQ(qv_GetEdgeAttList(solid, Whole(edge), &list), -3);
  EXPECT_EQ(qv_GetFaceAttList(solid, kNone, &list), -2);
  void* made = nullptr;
  ASSERT_EQ(qv_AddFaceAttList(solid, Whole(face), &made), 0);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(qv_GetFaceAttList(solid, Whole(face), &list), 0);
  EXPECT_EQ(list, made);
  EXPECT_EQ(qv_GetFaceAttList(solid, Whole(face), nullptr), 0);
  ASSERT_EQ(qv_AddEdgeAttList(solid, Whole(edge), &made), 0);
  ASSERT_EQ(qv_GetEdgeAttList(solid, Whole(edge), &list), 0);
  EXPECT_EQ(list, made);

  GetSolidSelectList().ClearQuiet();
  ASSERT_EQ(qv_AddSolFaceSelLM2(solid, Whole(face), 7, 0), 0);
  int32_t mode = -1;
  ASSERT_EQ(qv_GetFaceSelectionMode(solid, Whole(face), &mode), 0);
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(qv_GetFaceSelectionMode(solid, Whole(other), &mode), -3);
  GetSolidSelectList().ClearQuiet();
  EXPECT_EQ(qv_GetFaceSelectionMode(solid, Whole(face), &mode), -3);
  ASSERT_EQ(qv_GetEdgeSelectionMode(&mode), 0);
  EXPECT_EQ(mode, GetSolidSelMode2());
}

TEST_F(ApiSolidQueries, TheOlderSplineExportsTouchNothing) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t face = Packed(CBiBody(GetSolidBiId(solid)).first_topology().first_face());
  int32_t (*const calls[])(int32_t, int32_t, void*) = {
      qv_GetEdgeCurve, qv_GetEdgeCurveData, qv_GetFaceOrientation, qv_GetFaceSpline, qv_GetFaceSplineSurfInfo,
      qv_GetFaceSplineTrimSurfInfo, qv_GetFaceSplineTrimSurfLoopInfo, qv_GetFaceSplineTrimSurfLoopCurveInfo,
      qv_GetFaceSplineTrimSurfLoopCurvePoints};
  std::array<unsigned char, 64> data;
  data.fill(0xa5);
  for (auto call : calls) EXPECT_EQ(call(solid, face, data.data()), 0);
  EXPECT_EQ(qv_FreeFaceSpline(data.data()), 0);
  EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](unsigned char c) { return c == 0xa5; }));
}

// A facet body of the test kit answers its whole box for any face.
class ApiSolidQueriesKit : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
};

TEST_F(ApiSolidQueriesKit, AFacetBodysFaceBoxInTheOperationCSIsTheWholeBody) {
  SetPartUnits(false);
  SetModellerScale(false);
  bi::SetTestKitFacetBlocks(true);
  const int32_t solid = AddBlock("faceted", 1, 0.01);
  bi::SetTestKitFacetBlocks(false);
  const CBiBody body{GetSolidBiId(solid)};
  ASSERT_TRUE(body.is_facet_body());
  SetCurOpCS(1);
  // The block runs 10 x 20 x 30 mm from the origin.
  for (int64_t face : {Whole(body.first_topology().first_face()), kNone, int64_t(0)}) {
    Box got{};
    ASSERT_EQ(qv_GetFaceBBoxInCS(solid, face, got.data()), 0);
    ExpectBox(got, {0, 0, 0, 10, 20, 30}, 1e-4);
  }
}

}  // namespace
