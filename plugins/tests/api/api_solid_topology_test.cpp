// The topology of solids through the exports on the OpenCASCADE modeller: counts and orders of
// the faces and edges of a block, a plate with a hole and a body of two lumps, both id forms,
// the loops of a face with a hole, the edges at a vertex, and the lump and loop bounds; the
// facet-body rules on the test kit's facet blocks. Oracles: the bodies' construction (a block
// has 6 faces and 12 edges, the hole is a triangle) and the body interface's own walk.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;

// Asks the exports about bodies of known construction and holds each answer against a walk of the
// same body. The usual path is to add a solid, ask for a count, size a buffer by it, fetch the
// list and compare entry by entry. An entity travels as a 64-bit id or as the 32-bit value
// PackBodyId makes of it, and both must name the same entity. Refusals are told apart by their
// codes. The last test turns on a shared facet-body switch, which its fixture turns off again.
int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }

// The count comes first because the list call is given a bare pointer and no capacity. The max
// keeps a count still at -1 from becoming a huge size_t when the vector is sized.
std::vector<int64_t> FaceIds(int32_t solid) {
  int32_t n = -1;
  EXPECT_EQ(qv_GetSolNumFaces(solid, &n), 0);
  std::vector<int64_t> ids(size_t(std::max(n, 0)));
  EXPECT_EQ(qv_GetSolFaceListLM(solid, ids.data()), 0);
  return ids;
}

class ApiSolidTopology : public OcctSolidPart {};

TEST_F(ApiSolidTopology, ABlockHasOneLumpSixFacesAndTwelveEdgesInBothIdForms) {
  // The sides are in metres and all differ, so a swapped axis would show in the box further down:
  // 0.0508 m must come back as 50.8 mm in x, 0.0254 m as 25.4 mm in y.
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {0.0508, 0.0254, 0.0127}), "block");
  int32_t lumps = -1, faces = -1, edges = -1;
  ASSERT_EQ(qv_GetSolNumLumps(s, &lumps), 0);
  ASSERT_EQ(qv_GetSolNumFaces(s, &faces), 0);
  ASSERT_EQ(qv_GetSolNumEdges(s, &edges), 0);
  EXPECT_EQ(lumps, 1);
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(edges, 12);

  // These lengths repeat the counts expected above. The list functions are not told how much room
  // they have, so a body with more faces or edges needs longer buffers here.
  std::vector<int32_t> compact(6), tags(6), compactEdges(12);
  std::vector<int64_t> whole(6), whole2(6), wholeEdges(12);
  ASSERT_EQ(qv_GetSolFaceList(s, compact.data()), 0);
  ASSERT_EQ(qv_GetSolFaceListLM(s, whole.data()), 0);
  ASSERT_EQ(qv_GetSolFaceListIdLM(s, tags.data(), whole2.data()), 0);
  ASSERT_EQ(qv_GetSolEdgeList(s, compactEdges.data()), 0);
  ASSERT_EQ(qv_GetSolEdgeListLM(s, wholeEdges.data()), 0);
  // The lists are compared with this walk position by position, so the exports must keep the
  // body's order and not merely return the same set.
  const std::vector<int32_t> walk = Faces(GetSolidBiId(s)), edgeWalk = Edges(GetSolidBiId(s));
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(compact[i], PackBodyId(CBiId(uint64_t(whole[i])))) << i;
    EXPECT_EQ(whole2[i], whole[i]) << i;
    EXPECT_EQ(UBiEntity(tags[i]), UBiEntity(walk[i])) << "the modeller's own order, face " << i;
    EXPECT_EQ(whole[i], Whole(CBiFace(UBiEntity(walk[i])))) << i;
  }
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(wholeEdges[i], Whole(CBiEdge(UBiEntity(edgeWalk[i])))) << i;
    EXPECT_EQ(compactEdges[i], PackBodyId(CBiId(uint64_t(wholeEdges[i])))) << i;
  }
  // Every face of a block has one loop of four edges.
  for (size_t i = 0; i < 6; ++i) {
    // The loop count is asked with the compact id and the edge count with the whole id, so one
    // pass covers both forms for each face.
    int32_t loops = -1, n = -1;
    ASSERT_EQ(qv_GetSolFaceNumLoops(s, compact[i], &loops), 0);
    ASSERT_EQ(qv_GetSolFaceNumEdgesLM(s, whole[i], &n), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(n, 4);
  }
  double box[6] = {};
  ASSERT_EQ(qv_GetSolLumpBBox(s, 0, box), 0);
  // Millimetres (the fixture's part); the modeller's quick box may stand out a little.
  const double want[6] = {0, 0, 0, 50.8, 25.4, 12.7};
  // Entries 0 to 2 are the minima and 3 to 5 the maxima. The one-sided checks let the box be too
  // large but not cut into the block: the x maximum may lie between 50.8 and 50.81, but not at
  // 50.79.
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(box[k], want[k] + 1e-9) << k;
    EXPECT_NEAR(box[k], want[k], 0.01) << k;
    EXPECT_GE(box[k + 3], want[k + 3] - 1e-9) << k;
    EXPECT_NEAR(box[k + 3], want[k + 3], 0.01) << k;
  }
  int32_t lumpTag = 0;
  ASSERT_EQ(qv_GetSolLumpId(s, 0, &lumpTag), 0);
  EXPECT_EQ(UBiEntity(lumpTag), CBiBody(GetSolidBiId(s)).first_topology().entity());
}

TEST_F(ApiSolidTopology, AFaceWithAHoleHasTwoLoopsThatMakeUpItsEdgeList) {
  const int32_t s = Add(HoledBlock(), "plate");
  // The top face (z = 10 mm) holds the triangle.
  const CBiFace top(UBiEntity(FaceNear(GetSolidBiId(s), {0.02, 0.015, 0.01})));
  ASSERT_TRUE(top.is());
  const int32_t face = PackBodyId(top.id());
  int32_t loops = -1, total = -1, n0 = -1, n1 = -1;
  ASSERT_EQ(qv_GetSolFaceNumLoops(s, face, &loops), 0);
  ASSERT_EQ(loops, 2);
  ASSERT_EQ(qv_GetSolFaceNumEdges(s, face, &total), 0);
  ASSERT_EQ(qv_GetSolFaceLoopNumEdges(s, face, 0, &n0), 0);
  ASSERT_EQ(qv_GetSolFaceLoopNumEdgesLM(s, Whole(top), 1, &n1), 0);
  EXPECT_EQ(total, 7);
  // Which loop comes first is left open. The sum must be 7 and the smaller loop 3, so the other
  // has the 4 edges of the rectangle, whichever index it has.
  EXPECT_EQ(n0 + n1, total);
  EXPECT_EQ(std::min(n0, n1), 3) << "the triangle";

  std::vector<int32_t> all(7), senses(7), l0(static_cast<size_t>(n0)), l1(static_cast<size_t>(n1)), s0(static_cast<size_t>(n0)), s1(static_cast<size_t>(n1));
  ASSERT_EQ(qv_GetSolFaceEdgeList(s, face, all.data(), senses.data()), 0);
  ASSERT_EQ(qv_GetSolFaceLoopEdgeList(s, face, 0, l0.data(), s0.data()), 0);
  ASSERT_EQ(qv_GetSolFaceLoopEdgeList(s, face, 1, l1.data(), s1.data()), 0);
  std::vector<int32_t> joined = l0, joinedSenses = s0;
  joined.insert(joined.end(), l1.begin(), l1.end());
  joinedSenses.insert(joinedSenses.end(), s1.begin(), s1.end());
  // The face's list is loop 0 followed by loop 1, in edges and senses alike. A caller can
  // therefore split it by the loop counts: the first n0 entries belong to loop 0 and the rest to
  // loop 1.
  EXPECT_EQ(joined, all);
  EXPECT_EQ(joinedSenses, senses);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(all[i], PackBodyId(top.edge_n(int(i)).id())) << i;
    // The index runs on through both loops, as edge_n and fin_cv_same_dir number the edges across
    // the whole face. A sense of 1 means the edge's curve runs the same way as the fin, 0 the
    // opposite way.
    EXPECT_EQ(senses[i], top.fin_cv_same_dir(int(i)) ? 1 : 0) << i;
  }
  // The whole-id twins and a null sense array.
  std::vector<int64_t> wholeAll(7);
  std::vector<int32_t> idsOnly(7);
  ASSERT_EQ(qv_GetSolFaceEdgeListLM(s, Whole(top), wholeAll.data(), nullptr), 0);
  ASSERT_EQ(qv_GetSolFaceEdgeList(s, face, idsOnly.data(), nullptr), 0);
  EXPECT_EQ(idsOnly, all);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(wholeAll[i], Whole(top.edge_n(int(i)))) << i;

  // Bounds: a loop equal to the count, a negative loop, an id of no face.
  int32_t c = -9;
  // The code tells which argument was refused: -1 the solid, -2 the face, -3 the loop. With two
  // loops the valid indices are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(qv_GetSolFaceLoopNumEdges(s, face, 2, &c), -3);
  EXPECT_EQ(qv_GetSolFaceLoopEdgeList(s, face, -1, l0.data(), nullptr), -3);
  // This id is a real one of the same body but of the wrong kind, so looking it up is not enough;
  // the export must also check that it found a face.
  const int32_t edge = PackBodyId(top.edge_n(0).id());
  EXPECT_EQ(qv_GetSolFaceNumLoops(s, edge, &c), -2) << "an edge is not a face";
  EXPECT_EQ(qv_GetSolFaceNumEdgesLM(s, 0x7ffffff0, &c), -2);
  EXPECT_EQ(qv_GetSolFaceNumEdges(0, face, &c), -1);
}

TEST_F(ApiSolidTopology, ATwoLumpBodyListsItsFacesLumpByLump) {
  const int32_t s = Add(TwoBlocks(), "pair");
  int32_t lumps = -1;
  ASSERT_EQ(qv_GetSolNumLumps(s, &lumps), 0);
  ASSERT_EQ(lumps, 2);
  std::vector<int64_t> byLumps;
  int32_t edgeTotal = 0;
  for (int32_t l = 0; l < 2; ++l) {
    int32_t n = -1, e = -1;
    ASSERT_EQ(qv_GetSolLumpNumFaces(s, l, &n), 0);
    ASSERT_EQ(qv_GetSolLumpNumEdges(s, l, &e), 0);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(e, 12);
    std::vector<int64_t> ids(static_cast<size_t>(n)), edges(static_cast<size_t>(e));
    ASSERT_EQ(qv_GetSolLumpFaceListLM(s, l, ids.data()), 0);
    ASSERT_EQ(qv_GetSolLumpEdgeListLM(s, l, edges.data()), 0);
    // Each lump's list must start at that lump's own first face and edge. A list that began at the
    // body's first face would pass for lump 0 and fail for lump 1.
    const CBiTopology t = CBiBody(GetSolidBiId(s)).topology_n(l);
    EXPECT_EQ(ids.front(), Whole(t.first_face()));
    EXPECT_EQ(edges.front(), Whole(t.first_edge()));
    byLumps.insert(byLumps.end(), ids.begin(), ids.end());
    edgeTotal += e;
    double box[6];
    ASSERT_EQ(qv_GetSolLumpBBox(s, l, box), 0);
    EXPECT_NEAR(box[0], l == 0 ? 0.0 : 20.0, 0.01) << "the second block starts at x = 20 mm";
  }
  // Joining the two lump lists of 6 faces must give the body's list of 12 in the same order, so a
  // face's place in the full list follows from its lump and its place there.
  EXPECT_EQ(FaceIds(s), byLumps);
  int32_t edges = -1;
  ASSERT_EQ(qv_GetSolNumEdges(s, &edges), 0);
  EXPECT_EQ(edges, edgeTotal);

  // A bad lump index gives -2 from all six lump functions, unlike a bad loop index, which gives
  // -3. Index 2 equals the lump count and is already out of range.
  struct Case {
    int32_t lump, result;
  } cases[] = {{2, -2}, {-1, -2}, {100, -2}};
  for (const Case& c : cases) {
    int32_t n = -9, tag = 0;
    int64_t id = 0;
    double box[6];
    EXPECT_EQ(qv_GetSolLumpNumFaces(s, c.lump, &n), c.result) << c.lump;
    EXPECT_EQ(qv_GetSolLumpNumEdges(s, c.lump, &n), c.result) << c.lump;
    EXPECT_EQ(qv_GetSolLumpFaceListLM(s, c.lump, &id), c.result) << c.lump;
    EXPECT_EQ(qv_GetSolLumpEdgeListLM(s, c.lump, &id), c.result) << c.lump;
    EXPECT_EQ(qv_GetSolLumpBBox(s, c.lump, box), c.result) << c.lump;
    EXPECT_EQ(qv_GetSolLumpId(s, c.lump, &tag), c.result) << c.lump;
  }
}

TEST_F(ApiSolidTopology, AVertexOfABlockMeetsThreeEdges) {
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "cube");
  const CBiVertex v = CBiBody(GetSolidBiId(s)).first_topology().first_vertex();
  ASSERT_TRUE(v.is());
  int32_t n = -1;
  ASSERT_EQ(qv_GetVertNumEdgesLM(s, Whole(v), &n), 0);
  ASSERT_EQ(n, 3);
  std::vector<int64_t> ids(3);
  ASSERT_EQ(qv_GetVertEdgeListLM(s, Whole(v), ids.data()), 0);
  for (int i = 0; i < 3; ++i) {
    // A whole id has meaning only together with its body, so the edge is found again from the pair
    // before its ends can be read.
    const CBiEdge e(UBiEntity(CBiEntity(GetSolidBiId(s), CBiId(uint64_t(ids[size_t(i)]))).entity()));
    ASSERT_TRUE(e.is()) << i;
    // The direction of an edge is not fixed by the vertex it was listed for, so the vertex may be
    // at either end.
    EXPECT_TRUE(e.vertex_n(0).entity() == v.entity() || e.vertex_n(1).entity() == v.entity()) << i;
  }
  const int64_t face = Whole(CBiBody(GetSolidBiId(s)).first_topology().first_face());
  // The 9 is there to be overwritten: the refusal below must also set the count to 0, so a caller
  // that ignores the result sees no edges.
  n = 9;
  EXPECT_EQ(qv_GetVertNumEdgesLM(s, face, &n), -2) << "a face is not a vertex";
  EXPECT_EQ(n, 0);
  EXPECT_EQ(qv_GetVertEdgeListLM(s, face, ids.data()), -2);
  EXPECT_EQ(qv_GetVertNumEdgesLM(SolidCount() + 1, Whole(v), &n), -1);
  // The solid and the vertex are both good here, so the -4 can come only from the null output
  // pointer.
  EXPECT_EQ(qv_GetTopoGeoIDLM(s, Whole(v), nullptr), -4);
  int32_t geo = 5;
  EXPECT_EQ(qv_GetTopoGeoIDLM(0, Whole(v), &geo), -1);
  EXPECT_EQ(geo, 0);
}

TEST_F(ApiSolidTopology, EveryWalkRefusesASolidThatIsNotLive) {
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "cube");
  // The face id is taken while the solid is live, so the refusals below come from the status and
  // not from a bad id.
  const int64_t face = Whole(CBiBody(GetSolidBiId(s)).first_topology().first_face());
  // Status 1 is deleted without undo, 2 deleted with undo and 3 dormant. The body is still in the
  // table, yet each of them must be refused like a number out of range, with -1.
  for (int32_t status : {1, 2, 3}) {
    SetSolidStatus(s, status);
    int32_t n = 0;
    int64_t id = 0;
    double tol = 0;
    EXPECT_EQ(qv_GetSolNumLumps(s, &n), -1) << status;
    EXPECT_EQ(qv_GetSolNumFaces(s, &n), -1) << status;
    EXPECT_EQ(qv_GetSolFaceListLM(s, &id), -1) << status;
    EXPECT_EQ(qv_GetSolNumEdges(s, &n), -1) << status;
    EXPECT_EQ(qv_GetSolFacetTol(s, &tol), -1) << status;
    EXPECT_EQ(qv_GetSolLumpNumFaces(s, 0, &n), -1) << status;
    EXPECT_EQ(qv_GetSolFaceNumLoopsLM(s, face, &n), -1) << status;
  }
  // Back at status 0 the same solid answers again, with exactly the value read from its body.
  SetSolidStatus(s, 0);
  double tol = -1;
  ASSERT_EQ(qv_GetSolFacetTol(s, &tol), 0);
  double want = 0;
  GetBodyFacetTolerance(GetSolidBiId(s), &want);
  EXPECT_GT(tol, 0);
  EXPECT_DOUBLE_EQ(tol, want);
}

// The facet rules, on the test kit's facet blocks (the OpenCASCADE module makes none).
class ApiFacetTopology : public solidtest::SolidTableTest {
 protected:
  // Both switches outlive a test, so they are turned off here, before the base class takes the
  // table down.
  void TearDown() override {
    SetApiHandleFacetBodies(false);
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
};

TEST_F(ApiFacetTopology, AFacetBodyIsOneFaceOrRefusedUntilFacetBodiesAreHandled) {
  bi::SetTestKitFacetBlocks(true);
  const int32_t s = AddBlock("mesh");
  // The switch matters while the block is made. Turning it off at once leaves this one body
  // faceted and later blocks ordinary.
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(s));
  const CBiBody body(GetSolidBiId(s));
  // The true count is read from the body itself, past the exports. It must exceed 1, or the single
  // face reported below would prove nothing.
  const int realFaces = int(solidpart::Faces(GetSolidBiId(s)).size());
  ASSERT_GT(realFaces, 1);

  SetApiHandleFacetBodies(false);
  int32_t n = -1;
  ASSERT_EQ(qv_GetSolNumLumps(s, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(qv_GetSolNumFaces(s, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qv_GetSolNumEdges(s, &n), -1);
  // Lump 7 does not exist, but with the switch off a facet body answers one face whatever lump is
  // asked for, while the edge counts are refused.
  ASSERT_EQ(qv_GetSolLumpNumFaces(s, 7, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qv_GetSolLumpNumEdges(s, 0, &n), -1);
  int32_t one = 0;
  int64_t oneWhole = 0;
  ASSERT_EQ(qv_GetSolFaceList(s, &one), 0);
  ASSERT_EQ(qv_GetSolFaceListLM(s, &oneWhole), 0);
  EXPECT_EQ(one, PackBodyId(CBiId(uint64_t(oneWhole))));
  const CBiFace f(CBiEntity(GetSolidBiId(s), CBiId(uint64_t(oneWhole))).entity());
  ASSERT_TRUE(f.is());
  SBiFacetStrip* strips = nullptr;
  EXPECT_GT(f.polygons(&strips), 0) << "the face shown is one with facets";
  // The compact-id face functions answer; their whole-id twins refuse.
  EXPECT_EQ(qv_GetSolFaceNumEdges(s, one, &n), 0);
  EXPECT_EQ(qv_GetSolFaceNumEdgesLM(s, oneWhole, &n), -1);
  double tol = 0;
  EXPECT_EQ(qv_GetSolFacetTol(s, &tol), -1);

  // Same body and same ids with the switch now on: the true face count appears, and the edge
  // counts refused above with -1 return 0.
  SetApiHandleFacetBodies(true);
  ASSERT_EQ(qv_GetSolNumFaces(s, &n), 0);
  EXPECT_EQ(n, realFaces);
  EXPECT_EQ(qv_GetSolNumEdges(s, &n), 0);
  EXPECT_EQ(qv_GetSolFaceNumEdgesLM(s, oneWhole, &n), 0);
  EXPECT_EQ(qv_GetSolFacetTol(s, &tol), -1) << "whatever the switch";
}

}  // namespace
