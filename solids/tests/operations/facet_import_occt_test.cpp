// Facet solids from triangles handed in by a module, with the OpenCASCADE module in an inch
// part. Oracles: the closed forms of the block the triangles bound (its box and volume, by
// OpenCASCADE's mass properties), and the modeller's own refusal of booleans on facet bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/bi_errors.h"
#include "solids/build/solid_history.h"
#include "solids/operations/primitive_solids.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

constexpr double kIn = 0.0254;

class FacetImportOcctTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
  }
  // The block from 0 to (1, 2, 3) inches: its eight corners and twelve triangles, the first of
  // each face's two wound one way and the second the other, with the faces' outward normals.
  struct Block {
    std::vector<float> points, normals;
    std::vector<int32_t> facets;
  };
  static Block BlockFacets() {
    Block b;
    for (int i = 0; i < 8; ++i) b.points.insert(b.points.end(), {float(i & 1), float(2 * (i >> 1 & 1)), float(3 * (i >> 2))});
    // Each face: its four corners going round it, and its normal.
    const std::array<std::array<int32_t, 4>, 6> quads = {{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (size_t f = 0; f < 6; ++f) {
      const auto& q = quads[f];
      b.facets.insert(b.facets.end(), {q[0], q[1], q[2], q[0], q[3], q[2]});
      for (int k = 0; k < 2; ++k) b.normals.insert(b.normals.end(), {n[f][0], n[f][1], n[f][2]});
    }
    return b;
  }
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (GetSolidStatus(s) == 0) out.push_back(s);
    return out;
  }
};

TEST_F(FacetImportOcctTest, TheTrianglesOfABlockBecomeAFacetSolidOfItsBoxAndVolume) {
  Block b = BlockFacets();
  const std::vector<int32_t> before = Live();
  ASSERT_TRUE(CreateFacetImportSolid(8, b.points.data(), 12, b.facets.data(), b.normals.data()));
  const std::vector<int32_t> after = Live();
  ASSERT_EQ(after.size(), before.size() + 1);
  const int32_t s = after.back();
  const CBiBody body(GetSolidBiId(s));
  EXPECT_TRUE(body.is_facet_body());
  const CBiBBox box = body.precise_bbox();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((&box.minpnt.x)[k], 0, 1e-6) << k;
    EXPECT_NEAR((&box.maxpnt.x)[k], (k + 1) * kIn, 1e-6) << k;
  }
  // The normals turned the second triangle of each face outward: the volume is the block's.
  EXPECT_NEAR(Volume(s) / (6 * kIn * kIn * kIn), 1, 1e-6);
  // The caller's points are in modeller coordinates now.
  EXPECT_NEAR(*std::max_element(b.points.begin(), b.points.end()), 3 * kIn, 1e-7);
  const SolidRec* rec = GetSolidRecPtr(s);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+rec->opKind, kOpFacetImport);
  // No modelling on a facet body.
  const CBiId tool = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  EXPECT_EQ(BiBoolean(body.id(), tool, 1), CBiId{});
  EXPECT_EQ(BiError(), kBiErrFacetBodyBoolean);
  BiBodyDestroy(tool);
  // One undo step takes it back.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(Live(), before);
}

// The facet body is one face that carries the triangles, with no surface under them; its
// facets, area and volume are the block's closed forms, and it stays a facet body through the
// memory block the part file keeps it in.
TEST_F(FacetImportOcctTest, AFacetSolidIsOneSurfacelessFaceThatKeepsItsTrianglesThroughItsBlock) {
  Block b = BlockFacets();
  ASSERT_TRUE(CreateFacetImportSolid(8, b.points.data(), 12, b.facets.data(), b.normals.data()));
  const int32_t s = Live().back();
  const CBiBody body(GetSolidBiId(s));
  ASSERT_EQ(body.n_faces(), 1);
  EXPECT_EQ(body.n_edges(), 0);
  EXPECT_EQ(body.type(), 9) << "the triangles close: a solid region";
  const CBiFace face = body.face_n(0);
  CBiPoint p;
  EXPECT_LE(face.eval(0.5, 0.5, &p), 0) << "no surface to evaluate";
  // The display's polygons are the twelve triangles themselves, each wound outward: their
  // areas sum to the block's 2 (1*2 + 2*3 + 1*3) square inches, their tetrahedra with the origin
  // to its 6 cubic inches, and every corner is one of the block's.
  SBiFacetStrip* strips = nullptr;
  const int n = face.polygons(&strips);
  ASSERT_GT(n, 0);
  int triangles = 0;
  double area = 0, volume = 0;
  for (int i = 0; i < n; ++i) {
    const SBiFacetStrip& st = strips[i];
    for (int t = 0; t + 2 < st.n; ++t) {
      // Strip order: every second triangle turns the other way.
      const SBiFacetPoint& a = st.points[t];
      const SBiFacetPoint& c1 = st.points[t % 2 == 0 ? t + 1 : t + 2];
      const SBiFacetPoint& c2 = st.points[t % 2 == 0 ? t + 2 : t + 1];
      const double u[3] = {c1.x - a.x, c1.y - a.y, c1.z - a.z}, v[3] = {c2.x - a.x, c2.y - a.y, c2.z - a.z};
      const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      area += std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / 2;
      volume += (a.x * w[0] + a.y * w[1] + a.z * w[2]) / 6;
      ++triangles;
    }
    for (int k = 0; k < st.n; ++k) {
      const double q[3] = {st.points[k].x / kIn, st.points[k].y / kIn, st.points[k].z / kIn};
      EXPECT_TRUE(std::fabs(q[0]) < 1e-5 || std::fabs(q[0] - 1) < 1e-5) << q[0];
      EXPECT_TRUE(std::fabs(q[1]) < 1e-5 || std::fabs(q[1] - 2) < 1e-5) << q[1];
      EXPECT_TRUE(std::fabs(q[2]) < 1e-5 || std::fabs(q[2] - 3) < 1e-5) << q[2];
    }
  }
  EXPECT_EQ(triangles, 12);
  EXPECT_NEAR(area / (22 * kIn * kIn), 1, 1e-5);
  EXPECT_NEAR(volume / (6 * kIn * kIn * kIn), 1, 1e-5);
  double a = 0, v = 0;
  ASSERT_EQ(body.mass_props(1e-8, &a, &v, nullptr, nullptr), 0);
  EXPECT_NEAR(a / (22 * kIn * kIn), 1, 1e-6);
  EXPECT_NEAR(v / (6 * kIn * kIn * kIn), 1, 1e-6);

  // Written out and read back, it is the same facet body.
  std::vector<uint8_t> block;
  ASSERT_EQ(BiBodyTransmitToMemBlk(body.id(), block), 0);
  const CBiId back = BiBodyReceiveFromMemBlk(block.data(), block.size());
  ASSERT_NE(back, CBiId{}) << BiError();
  const CBiBody again(back);
  EXPECT_TRUE(again.is_facet_body());
  EXPECT_EQ(again.n_faces(), 1);
  double v2 = 0;
  ASSERT_EQ(again.mass_props(1e-8, nullptr, &v2, nullptr, nullptr), 0);
  EXPECT_NEAR(v2 / (6 * kIn * kIn * kIn), 1, 1e-6);
  const CBiBBox box = again.precise_bbox();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((&box.minpnt.x)[k], 0, 1e-6) << k;
    EXPECT_NEAR((&box.maxpnt.x)[k], (k + 1) * kIn, 1e-6) << k;
  }
  if (back != body.id()) BiBodyDestroy(back);
}

TEST_F(FacetImportOcctTest, FacetsTheModellerRefusesLeaveNoSolidAndNoUndoStep) {
  struct Case {
    const char* what;
    std::vector<int32_t> facets;
  };
  const Case cases[] = {
      {"facets of no area", {0, 0, 0, 1, 1, 1}},
      {"a point number out of range", {0, 1, 8}},
      {"a negative point number", {0, -1, 2}},
  };
  for (const Case& c : cases) {
    Block b = BlockFacets();
    const std::vector<int32_t> before = Live();
    const int bodies = BiDatabaseCount();
    std::vector<int32_t> facets = c.facets;
    EXPECT_FALSE(CreateFacetImportSolid(8, b.points.data(), int32_t(facets.size() / 3), facets.data(), nullptr))
        << c.what;
    EXPECT_EQ(Live(), before) << c.what;
    EXPECT_EQ(BiDatabaseCount(), bodies) << c.what << ": no block is left behind";
    EXPECT_FALSE(CanUndo()) << c.what;
    EXPECT_NEAR(*std::max_element(b.points.begin(), b.points.end()), 3 * kIn, 1e-7) << c.what;
  }
  float p[3] = {0, 0, 0};
  int32_t f[3] = {0, 0, 0};
  EXPECT_FALSE(CreateFacetImportSolid(0, p, 1, f, nullptr));
  EXPECT_FALSE(CreateFacetImportSolid(1, nullptr, 1, f, nullptr));
  EXPECT_FALSE(CreateFacetImportSolid(1, p, 0, f, nullptr));
  EXPECT_FALSE(CreateFacetImportSolid(1, p, 1, nullptr, nullptr));
  EXPECT_FALSE(CanUndo());
}

// The solid tessellation of a facet solid is its triangles joined at the block's eight corners:
// every side has its twin running the other way, and the facets close the block's volume.
TEST_F(FacetImportOcctTest, TheSolidMeshOfAFacetSolidIsItsTrianglesJoinedAtTheirSides) {
  Block b = BlockFacets();
  ASSERT_TRUE(CreateFacetImportSolid(8, b.points.data(), 12, b.facets.data(), b.normals.data()));
  const CBiBody body(GetSolidBiId(Live().back()));
  const UBiEntity face = body.face_n(0).entity();
  const double tol = 1e-4;
  SBiTessNode* list = nullptr;
  ASSERT_EQ(VOZ_BiTesselateSolid(0, CBiEntity(body.id()).entity(), 371, 0, tol, CBiUnitVector(0, 0, 1), &face, &tol, 1, &list), 0)
      << BiError();
  const SBiTessVertices* v = nullptr;
  const SBiTessFacets* f = nullptr;
  for (SBiTessNode* n = list; n; n = n->next) {
    if (n->type == 6) v = n->vertices;
    if (n->type == 8) f = n->facets;
  }
  ASSERT_NE(v, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(v->count, 8);
  ASSERT_EQ(f->count, 12);
  ASSERT_EQ(v->cornerCount, 36);
  double volume = 0;
  for (int32_t t = 0; t < f->count; ++t) {
    const double* p[3];
    for (int k = 0; k < 3; ++k) p[k] = v->positions + 3 * v->cornerVertex[3 * t + k];
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    volume += (p[0][0] * (u[1] * w[2] - u[2] * w[1]) + p[0][1] * (u[2] * w[0] - u[0] * w[2]) +
               p[0][2] * (u[0] * w[1] - u[1] * w[0])) / 6;
  }
  EXPECT_NEAR(volume / (6 * kIn * kIn * kIn), 1, 1e-6);
  for (int32_t c = 0; c < v->cornerCount; ++c) {
    const int32_t t = v->cornerTwin[c];
    ASSERT_GE(t, 0) << c << ": a closed block has no boundary";
    ASSERT_LT(t, v->cornerCount);
    EXPECT_EQ(v->cornerTwin[t], c) << c;
    EXPECT_NE(t / 3, c / 3) << c << ": the twin lies on the neighbouring facet";
  }
  BiFreeTessel(list);
}

// Moved, mirrored or copied, a facet solid stays a facet solid: its triangles follow the map
// (mirrored and stretched, x -> -x + 1 in, z -> 2 z, the block doubles its volume and stays turned
// outward), and the queries that need a surface refuse it instead of reading one.
TEST_F(FacetImportOcctTest, AFacetSolidMovesWithItsTrianglesAndRefusesWhatNeedsASurface) {
  Block b = BlockFacets();
  ASSERT_TRUE(CreateFacetImportSolid(8, b.points.data(), 12, b.facets.data(), b.normals.data()));
  const CBiId id = GetSolidBiId(Live().back());
  trMatrix m;
  m.m[0][0] = -1, m.m[1][1] = 1, m.m[2][2] = 2;
  m.m[0][3] = kIn;
  ClassifyMatrix(m);
  const CBiId moved = BiTransformNonAffine(id, CBiTransform(m));
  ASSERT_NE(moved, CBiId{}) << BiError();
  const CBiBody mb(moved);
  EXPECT_TRUE(mb.is_facet_body());
  EXPECT_EQ(mb.n_faces(), 1);
  double v = 0;
  ASSERT_EQ(mb.mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  EXPECT_NEAR(v / (12 * kIn * kIn * kIn), 1, 1e-6);
  const CBiBBox box = mb.precise_bbox();
  const double hi[3] = {kIn, 2 * kIn, 6 * kIn};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((&box.minpnt.x)[k], 0, 1e-6) << k;
    EXPECT_NEAR((&box.maxpnt.x)[k], hi[k], 1e-6) << k;
  }
  const CBiId copy = BiBodyDuplicate(id);
  ASSERT_NE(copy, CBiId{}) << BiError();
  EXPECT_TRUE(CBiBody(copy).is_facet_body());
  double cv = 0;
  ASSERT_EQ(CBiBody(copy).mass_props(1e-8, nullptr, &cv, nullptr, nullptr), 0);
  EXPECT_NEAR(cv / (6 * kIn * kIn * kIn), 1, 1e-6);

  const CBiFace face = CBiBody(id).face_n(0);
  CBiUnitVector n;
  double u = 0, w = 0;
  EXPECT_LE(face.normal(0, 0, &n), 0);
  EXPECT_LE(face.param(CBiPoint(0, 0, 0), &u, &w), 0);
  EXPECT_EQ(BiRadiusOfCurvature(face.entity(), CBiEntity(id).entity()), 0);
  EXPECT_NE(BiError(), 0);
  EXPECT_TRUE(BiBodyFacesToSheets(id, 0).empty());
  BiBodyDestroy(moved);
  BiBodyDestroy(copy);
}

// Saved with the part and opened again, the solid is still a facet solid of the block's box and
// volume, and the modeller still refuses a boolean with it.
TEST_F(FacetImportOcctTest, ASavedPartOpensWithItsFacetSolidStillAFacetSolid) {
  Block b = BlockFacets();
  ASSERT_TRUE(CreateFacetImportSolid(8, b.points.data(), 12, b.facets.data(), b.normals.data()));
  const int32_t s = Live().back();
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("cut.ekvx"));
  ASSERT_TRUE(SolidTableLoaded());
  ASSERT_EQ(GetSolidStatus(s), 0);
  const CBiBody body(GetSolidBiId(s));
  ASSERT_NE(body.id(), CBiId{});
  EXPECT_TRUE(body.is_facet_body());
  EXPECT_EQ(body.n_faces(), 1);
  EXPECT_NEAR(Volume(s) / (6 * kIn * kIn * kIn), 1, 1e-6);
  const CBiBBox box = body.precise_bbox();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((&box.minpnt.x)[k], 0, 1e-6) << k;
    EXPECT_NEAR((&box.maxpnt.x)[k], (k + 1) * kIn, 1e-6) << k;
  }
  const CBiId tool = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  EXPECT_EQ(BiBoolean(body.id(), tool, 1), CBiId{});
  EXPECT_EQ(BiError(), kBiErrFacetBodyBoolean);
  BiBodyDestroy(tool);
}

}  // namespace
