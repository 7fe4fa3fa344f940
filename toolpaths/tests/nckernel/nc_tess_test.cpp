// The tessellation record on test-kit mesh bodies. Oracles: the per-face tolerances written out
// from the radii and the cutter, the bodies' corners in part units, and the cutter tips written
// out from the cutter geometry (TipOf).
#include <algorithm>

#include "document/opcreate/debug_switches.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

using namespace edgetest;
using bi::MeshBodySpec;

// Runs tessellation records through their life on small mesh bodies: creation from a body's faces,
// preparation for a cutter, point queries, relocation and release. The order matters, because
// creation yields contact points in part units and preparation then overwrites those positions
// with cutter tips, which the point queries work on. Some tests skip the body and feed hand-built
// node lists to the same functions. The debug switches and the modeller scale are global, so the
// fixture puts both back after each test.
class Tess : public KitModellerTest {
 protected:
  void SetUp() override {
    // Saved before the base set-up, which can fail and return early; TearDown still runs then and
    // needs the real value.
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
  }
  void TearDown() override {
    GetDebugSwitches() = saved_;
    ResetModellerScale();
    KitModellerTest::TearDown();
  }
  static void Switches(const char* path) {
    // Scanned into a fresh record that replaces the global one whole, so switches from an earlier
    // path don't pile up.
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
  }
  CBiId Body(const MeshBodySpec& s) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(s, &why);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_NE(uint64_t(b), 0u) << why;
    return b;
  }
  DebugSwitches saved_;
};

// Scales the points only. Face radii stay as they were, so a caller working in another unit must
// scale them itself.
MeshBodySpec Scaled(MeshBodySpec s, double k) {
  for (CBiPoint& p : s.points) p = {p.x * k, p.y * k, p.z * k};
  return s;
}

TEST_F(Tess, CreationHandsTheModellerPerFaceTolerancesAndComesBackInPartUnits) {
  const double S = SetModellerScale(true);  // inches: 0.0254 metres a unit
  ASSERT_DOUBLE_EQ(S, 0.0254);
  const CutterCase ball{"ball 6", 1, 6, 6, 0};
  auto tool = MakeCutter(ball);
  // B is 0.0254 * 0.9 * 0.001 = 2.286e-5 metres, the unit of the expected factors below.
  const double tol = 0.001, B = S * 0.9 * tol;
  // Faces bottom, top, four sides; radii in inches, the modeller's in metres.
  MeshBodySpec s = Scaled(bi::MeshBlock({1, 2, 3}, {4, 6, 5}), S);
  // The expected factors follow |r| / (|r| + 6), with 6 from the cutter: -2 gives 2/8 = 0.25. For
  // -0.1 that would be 0.1/6.1, about 0.016, but 0.075 is expected unless SHOW3_U is on. A flat
  // face (0) gets 1, and so does radius 3, except under OLDRC, where it gets 3/9. TOLFACET20
  // doubles every factor.
  const double radii[6] = {-2, 3, -0.1, 0, -2, 3};
  for (int i = 0; i < 6; ++i) s.faces[size_t(i)].radius = radii[i] * S;
  const CBiId body = Body(s);
  struct Case {
    const char* path;
    double expect[6];  // in units of B
  } cases[] = {
      {"", {0.25, 1, 0.075, 1, 0.25, 1}},
      {"/PARTS/TOLFACET20.EKVX", {0.5, 2, 0.15, 2, 0.5, 2}},
      {"/PARTS/OLDRC.EKVX", {0.25, 1.0 / 3, 0.075, 1, 0.25, 1.0 / 3}},
      {"/PARTS/OLDRC_SHOW3_U.EKVX", {0.25, 1.0 / 3, 0.1 / 6.1, 1, 0.25, 1.0 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (*c.path) Switches(c.path);
    else GetDebugSwitches() = DebugSwitches{};
    NC_Tess t;
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(body, 0);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(NC_Tess_Create(&t, -10, faces.data(), int32_t(faces.size()), tool.get(), tol), 0);
    // Reads back what the body was meshed with, in metres; the smallest expected value is about
    // 3.7e-7, so 1e-15 is still a tight bound.
    const std::vector<double> got = bi::MeshBodyTolerances(body);
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[size_t(i)], c.expect[i] * B, 1e-15) << i;
    // Positions back in inches.
    ASSERT_TRUE(t.vertices);
    // The bounds start inside out, so the first vertex replaces them all.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (int v = 0; v < t.vertices->count; ++v)
      for (int k = 0; k < 3; ++k)
        lo[k] = std::min(lo[k], t.vertices->positions[3 * v + k]), hi[k] = std::max(hi[k], t.vertices->positions[3 * v + k]);
    EXPECT_NEAR(lo[0], 1, 1e-12);
    EXPECT_NEAR(lo[1], 2, 1e-12);
    EXPECT_NEAR(lo[2], 3, 1e-12);
    EXPECT_NEAR(hi[0], 4, 1e-12);
    EXPECT_NEAR(hi[1], 6, 1e-12);
    EXPECT_NEAR(hi[2], 5, 1e-12);
    EXPECT_EQ(t.body, 0) << "no solid holds the body";
    // Pointer equality: the facet set refers to the record's own block, not to a copy.
    EXPECT_EQ(t.facets.triangles, t.facetBlock);
    EXPECT_EQ(t.facets.floorZ, -10);
  }
}

TEST_F(Tess, PreparedVerticesAreTheCutterTipsOfTheirContactPoints) {
  const MeshBodySpec bodies[] = {bi::MeshBlock({0, 0, 100}, {3, 2, 101}), bi::MeshSphereCap({1, 1, 0}, 2, -0.5, 6, 16),
                                 bi::MeshFrustum({0, 0, 0}, 2, 1, 1.5, 12)};
  for (const MeshBodySpec& spec : bodies) {
    const CBiId body = Body(spec);
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(body, 0);
    for (const CutterCase& c : kCutters) {
      SCOPED_TRACE(c.name);
      auto tool = MakeCutter(c);
      NC_Tess t;
      ASSERT_EQ(NC_Tess_Create(&t, -1, faces.data(), int32_t(faces.size()), tool.get(), 0.001), 0);
      // Copied out first because preparation rewrites the positions in place; the comparison by
      // index also relies on it keeping the vertex order.
      std::vector<P3> contact;
      for (int v = 0; v < t.vertices->count; ++v) contact.push_back(At(t.vertices->positions + 3 * v));
      ASSERT_EQ(NC_Tess_Prepare(&t), 0);
      for (int v = 0; v < t.vertices->count; ++v) {
        const P3 n = At(t.vertices->normals + 3 * v);
        EXPECT_NEAR(Len(n), 1, 1e-12);
        EXPECT_LT(Dist(At(t.vertices->positions + 3 * v), TipOf(c, contact[size_t(v)], n)), 1e-12) << v;
      }
      EXPECT_FALSE(t.facets.offsetFacets->empty());
      // Each facet must land in exactly one of the three classes, so the counts add up to the
      // whole block.
      EXPECT_EQ(t.facets.positiveCount + t.facets.negativeCount + t.facets.borderCount, t.facetBlock->count);
    }
  }
}

TEST_F(Tess, TestPointsFlagsPointsUnderTheTopOfABlockAboveZ100) {
  const CBiId body = Body(bi::MeshBlock({0, 0, 100}, {3, 2, 101}));
  const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(body, 0);
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(c.name);
    auto tool = MakeCutter(c);
    NC_Tess t;
    ASSERT_EQ(NC_Tess_Create(&t, 99, faces.data(), int32_t(faces.size()), tool.get(), 0.001), 0);
    ASSERT_EQ(NC_Tess_Prepare(&t), 0);
    // The tips over the top face lie the allowance above it.
    const double top = 101 + c.offset;
    // With a tolerance of 0.01, 0.1 and 0.8 below the top count as under it, while 0.005 below
    // does not. The last point is lower than the top but at x = 4, past the block's edge at 3.
    const double pts[][3] = {{1, 1, top - 0.1}, {2.5, 0.5, top - 0.8}, {1, 1, top + 0.1}, {1, 1, top - 0.005}, {4, 1, 100.5}};
    const uint8_t want[] = {1, 1, 0, 0, 0};
    uint8_t flags[5];
    // Filled with 7 so that an expected 0 proves the entry was written.
    std::fill(flags, flags + 5, 7);
    EXPECT_TRUE(NC_Tess_TestPoints(&t, &pts[0][0], 5, 0.01, flags));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], want[i]) << i;
    // Only points above: none flagged, false.
    EXPECT_FALSE(NC_Tess_TestPoints(&t, &pts[2][0], 1, 0.01, flags));
    // This entry held 1 from the previous query, so the call must clear it, not just leave it
    // alone.
    EXPECT_EQ(flags[0], 0);
  }
}

TEST_F(Tess, ARecordWithoutAFacetBlockIsSkipped) {
  auto tool = MakeCutter(kCutters[0]);
  // A node list with a vertex block and points, but no facets.
  auto* v = new SBiTessVertices;
  // The blocks come from new, and the test deletes none of them after handing the list to Adopt.
  v->count = 2;
  v->positions = new double[6]{0, 0, 0, 1, 1, 1};
  v->normals = new double[6]{0, 0, 1, 0, 0, 1};
  auto* p = new SBiTessPoints;
  p->count = 1;
  p->positions = new double[3]{5, 5, 5};
  auto* second = new SBiTessNode;
  second->type = kBiTessPoints;
  second->points = p;
  auto* head = new SBiTessNode;
  head->type = kBiTessVertices;
  head->vertices = v;
  head->next = second;
  NC_Tess t;
  EXPECT_EQ(NC_Tess_Adopt(&t, 0, head, tool.get(), 0.001), 1);
  EXPECT_FALSE(NC_Tess_Usable(&t));
  EXPECT_EQ(NC_Tess_Prepare(&t), 1);
  const double q[3] = {0.5, 0.5, 0};
  // Starts at 9: even a record that can't be used must write 0 for the point.
  uint8_t flag = 9;
  EXPECT_FALSE(NC_Tess_TestPoints(&t, q, 1, 0.1, &flag));
  EXPECT_EQ(flag, 0);
  // An empty record, too.
  NC_Tess empty;
  EXPECT_EQ(NC_Tess_Prepare(&empty), 1);
}

TEST_F(Tess, TransformNodeMovesPointsScaledAndTurnsNormals) {
  trMatrix m;
  TranslationMatrix(m, {10, 0, 0});
  trMatrix r;
  // The arguments are the sine and cosine of 90 degrees.
  RotationMatrix(r, 1, 0);  // a quarter turn about z
  ConcatMatrices(m, r);     // turn, then move
  SBiTessPoints pts;
  double pos[3] = {1, 0, 2}, nrm[3] = {1, 0, 0};
  pts.count = 1;
  pts.positions = pos;
  pts.normals = nrm;
  SBiTessNode node;
  node.type = kBiTessPointsNormals;
  // Scale comes first, then the matrix: (1, 0, 2) doubles to (2, 0, 4), turns to (0, 2, 4) and
  // moves to (10, 2, 4). The move itself is not doubled, and the normal is neither scaled nor
  // moved.
  node.points = &pts;
  NC_Tess_TransformNode(&node, m, 2);
  EXPECT_NEAR(pos[0], 10, 1e-12);
    EXPECT_NEAR(pos[1], 2, 1e-12);
    EXPECT_NEAR(pos[2], 4, 1e-12);
  EXPECT_NEAR(nrm[0], 0, 1e-12);
    EXPECT_NEAR(nrm[1], 1, 1e-12);
    EXPECT_NEAR(nrm[2], 0, 1e-12);
  // Type 1 has no normals to turn; other types are left alone.
  node.type = kBiTessPoints;
  // Starts from the previous result: (10, 2, 4) turns to (-2, 10, 4) and moves to (8, 10, 4).
  NC_Tess_TransformNode(&node, m, 1);
  EXPECT_NEAR(pos[0], 8, 1e-12);
    EXPECT_NEAR(pos[1], 10, 1e-12);
  EXPECT_NEAR(nrm[1], 1, 1e-12);
  node.type = 3;
  NC_Tess_TransformNode(&node, m, 1);
  EXPECT_NEAR(pos[0], 8, 1e-12);
}

TEST_F(Tess, CountersReleaseAndRelocation) {
  NC_Tess t;
  ASSERT_EQ(t.counters.size(), 24u);
  NC_Tess_CountInc(&t, 0);
  NC_Tess_CountAdd(&t, 23, 5);
  NC_Tess_CountDec(&t, 3);
  // Valid indices are 0 to 23; 24 and -1 must be ignored, which leaves 24 - 3 = 21 counters at
  // zero.
  NC_Tess_CountInc(&t, 24);
  NC_Tess_CountAdd(&t, -1, 9);
  EXPECT_EQ(t.counters[0], 1);
  EXPECT_EQ(t.counters[23], 5);
  EXPECT_EQ(t.counters[3], -1);
  EXPECT_EQ(std::count(t.counters.begin(), t.counters.end(), 0), 21);
  NC_Tess_CountCopy(&t, std::vector<int32_t>(3, 4));
  EXPECT_EQ(t.counters, std::vector<int32_t>(24, 0)) << "another size resets";
  std::vector<int32_t> other(24, 2);
  NC_Tess_CountCopy(&t, other);
  EXPECT_EQ(t.counters, other);

  auto tool = MakeCutter(kCutters[2]);
  const CBiId body = Body(bi::MeshBlock({0, 0, 0}, {1, 1, 1}));
  const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(body, 0);
  // The same record is reused on purpose: creation and preparation must leave the counters at 2,
  // as checked after the move.
  ASSERT_EQ(NC_Tess_Create(&t, 0, faces.data(), 6, tool.get(), 0.001), 0);
  ASSERT_EQ(NC_Tess_Prepare(&t), 0);
  // A relocated record keeps everything; the old one is empty and can be destroyed.
  std::vector<NC_Tess> set;
  set.push_back(std::move(t));
  EXPECT_FALSE(NC_Tess_Usable(&t));
  for (int i = 0; i < 4; ++i) set.emplace_back();  // the vector grows and relocates
  // Taken only after the vector has grown, since reallocation would leave an earlier reference
  // dangling.
  NC_Tess& moved = set[0];
  ASSERT_TRUE(NC_Tess_Usable(&moved));
  EXPECT_EQ(moved.counters, other);
  const double q[3] = {0.5, 0.5, 0.5};
  uint8_t flag = 0;
  // The point is inside the unit block, so finding it shows that the facets' links to their
  // vertices survived relocation.
  EXPECT_TRUE(NC_Tess_TestPoints(&moved, q, 1, 0.01, &flag));
  NC_Tess_Release(&moved);
  // Release drops the counters altogether; a reset must then bring back all 24.
  EXPECT_TRUE(moved.counters.empty());
  EXPECT_EQ(moved.nodes, nullptr);
  NC_Tess_CountReset(&moved);
  EXPECT_EQ(moved.counters, std::vector<int32_t>(24, 0));
}

}  // namespace
