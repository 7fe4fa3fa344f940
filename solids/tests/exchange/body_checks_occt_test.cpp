// The body check, merge and simplify with the OpenCASCADE module. Oracles: OpenCASCADE's own
// BRepCheck_Analyzer (CBiBody::check) and volumes in closed form.
#include "solids/exchange/body_checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

using OcctChecksTest = solidtest::OcctSolidsTest;


// The bow-tie prism is the faulty body and the block, 1 m away along x, is the control. The return
// value must match both the number of alerts shown and the count from the modeller's own check,
// and only the prism may leave the selection.
TEST_F(OcctChecksTest, ABodyTheModellerFaultsIsReportedAndLeavesTheSelection) {
  const int32_t bad = Add(BowTiePrism(), "bow tie");
  ASSERT_GT(bad, 0);
  const int32_t good = Add(BiPrimitiveBlock({1, 0, 0}, {1.01, 0.01, 0.01}), "block");
  GetSolidSelectList().AddBody(bad, false);
  GetSolidSelectList().AddBody(good, false);
  // Emptied after the set-up, so that the size of the log counts nothing but the alerts of the
  // check below.
  OSKClearMessageBoxLog();
  const int32_t faults = CheckSelectedBodies(0);
  EXPECT_GE(faults, 1);
  EXPECT_EQ(OSKMessageBoxLog().size(), size_t(faults)) << "each fault reported";
  EXPECT_FALSE(GetSolidSelectList().HasBody(bad));
  EXPECT_TRUE(GetSolidSelectList().HasBody(good));
  // The faults name the entities at fault: faces or edges of the prism.
  std::vector<int> codes;
  std::vector<UBiEntity> entities;
  std::vector<CBiPoint> points;
  // Leaving the selection does not take the prism out of the solid table, so its body can still be
  // found by index and checked a second time for the codes and entities.
  ASSERT_EQ(CBiBody(GetSolidBiId(bad)).check(&codes, &entities, &points), faults);
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(codes[i], kBiErrCheckFault);
    // A fault may name no entity, given as 0. When it names one, the entity must belong to the
    // prism and not to the block.
    EXPECT_TRUE(entities[i] == 0 || CBiEntity(entities[i]).body_id() == GetSolidBiId(bad));
  }
  EXPECT_EQ(CBiBody(GetSolidBiId(good)).check(&codes, &entities, &points), 0);
}

// Two blocks that meet at x = 0.02 are united, which leaves seams where their long sides were
// joined. The merge must remove the seams, put a new body behind the same solid index and keep
// what belongs to the solid: name, comment and place in the selection.
TEST_F(OcctChecksTest, MergingTwoUnitedBlocksJoinsTheirSplitFacesAndKeepsTheSolid) {
  const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.01, 0.01});
  const CBiId b = BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01});
  const int32_t s = Add(BiBoolean(a, b, kBiUnion), "joined");
  ASSERT_GT(s, 0);
  // A precondition of the test: with six faces already here, the merge would have nothing to join
  // and the count of six below would prove nothing.
  ASSERT_GT(CBiBody(GetSolidBiId(s)).n_faces(), 6) << "the union keeps the split faces";
  SetSolidComment(s, "kept");
  GetSolidSelectList().AddBody(s, false);
  // Read before the merge, because afterwards the solid answers with its new body. The old id is
  // needed to show both that the body was replaced and that it no longer exists.
  const CBiId old = GetSolidBiId(s);
  RemoveUnTopologySolids();
  const CBiBody merged(GetSolidBiId(s));
  EXPECT_NE(GetSolidBiId(s), old);
  EXPECT_FALSE(CBiBody(old).is()) << "the old body is destroyed";
  // A plain box again: six faces and twelve edges, with no seam left at x = 0.02.
  EXPECT_EQ(merged.n_faces(), 6);
  EXPECT_EQ(merged.n_edges(), 12);
  EXPECT_EQ(merged.check(), 0);
  // The closed form is 3e-6 cubic metres. The tolerance of 1e-12 is less than a millionth of that,
  // so a lost or doubled piece would show.
  EXPECT_NEAR(Volume(s), 0.03 * 0.01 * 0.01, 1e-12);
  EXPECT_EQ(Name(s), "joined");
  char buf[256];
  EXPECT_STREQ(GetSolidComment(s, buf), "kept");
  EXPECT_TRUE(GetSolidSelectList().HasBody(s));
}

// A square sheet on a flat B-spline surface, as an importer builds it.
CBiId SplineSquare(double a) {
  CUiBody body;
  CUiSheet* sheet = body.add_sheet(std::make_unique<CUiSheet>());
  CUiShell* shell = sheet->add_shell(std::make_unique<CUiShell>());
  auto s = std::make_unique<CUiBSurface>();
  // Degree 1 with two poles each way. Two distinct knots, 0 and 1, each of multiplicity 2, give 4
  // knots in all, which is poles + degree + 1 = 2 + 1 + 1 as a B-spline needs.
  s->degree_u = s->degree_v = 1;
  s->count_u = s->count_v = 2;
  s->knot_count_u = s->knot_count_v = 2;
  s->knot_mults_u = s->knot_mults_v = {2, 2};
  s->knot_values_u = s->knot_values_v = {0, 1};
  // Four poles as x, y, z triples: (0,0,0), (0,a,0), (a,0,0), (a,a,0). Every z is 0, so the
  // surface is flat although it is stored as a spline.
  s->vertices = {0, 0, 0, 0, a, 0, a, 0, 0, a, a, 0};
  CUiFace* face = shell->add_face(std::make_unique<CUiFace>(1, sheet->add_surface(std::move(s))));
  const CBiPoint corner[4] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  // Vertices get the ids 100 to 103 in the order of the corners. The edge loop below finds them
  // again by these ids, so the two loops must keep the same numbering.
  for (int i = 0; i < 4; ++i) {
    auto v = std::make_unique<CUiVertex>(100 + i);
    v->point.refer(sheet->add_point(std::make_unique<CUiPoint>(corner[i])));
    shell->add_vertex(std::move(v));
  }
  CUiLoop* loop = face->add_loop(std::make_unique<CUiLoop>(kUiLoopOuter));
  for (int i = 0; i < 4; ++i) {
    auto e = std::make_unique<CUiEdge>(200 + i);
    // The line starts at corner i and its direction is the difference to the next corner. The
    // remainder closes the outline: edge 3 runs from corner 3 back to corner 0.
    e->curve.refer(sheet->add_curve(std::make_unique<CUiLine>(corner[i], corner[(i + 1) % 4] - corner[i])));
    e->set_vertices(shell->get_vertex(100 + i), shell->get_vertex(100 + (i + 1) % 4));
    CUiEdge* edge = shell->add_edge(std::move(e));
    CUiCoEdge* c = loop->add_coedge(std::make_unique<CUiCoEdge>(1));
    c->edge.refer(edge);
    // With one face in the sheet an edge has a single coedge, so that one is also its first.
    edge->first_coedge = c;
  }
  const CBiIds ids = BiUniversalImport(&body);
  // Anything but exactly one imported body gives the null id, which the callers assert against
  // before they go on.
  return ids.size() == 1 ? ids[0] : CBiId{};
}

// A spline sheet and a solid block are simplified together. The sheet must move to a plane with
// its area unchanged and gain a note in its comment, while the block, already planar, stays valid
// and gets no comment.
TEST_F(OcctChecksTest, SimplifyingAOneFaceSplineSheetPutsItOnAPlaneAndSaysSo) {
  const CBiId sq = SplineSquare(0.01);
  ASSERT_NE(sq, 0u) << BiError();
  const int32_t sheet = Add(sq, "sheet");
  ASSERT_EQ(CBiBody(sq).face_n(0).surf_class(), 5);
  const int32_t block = Add(BiPrimitiveBlock({1, 0, 0}, {1.01, 0.01, 0.01}), "block");
  SetSolidComment(sheet, "sheet");
  GetSolidSelectList().AddBody(sheet, false);
  GetSolidSelectList().AddBody(block, false);
  // Measured before the call, since SimplifySolids puts another body behind the solid; the area
  // afterwards is compared with this and with 0.01 * 0.01 = 1e-4.
  double area0 = 0;
  CBiBody(sq).mass_props(1e-8, &area0, nullptr, nullptr, nullptr);
  SimplifySolids();
  const CBiBody now(GetSolidBiId(sheet));
  ASSERT_NE(GetSolidBiId(sheet), sq);
  EXPECT_EQ(now.face_n(0).surf_class(), 1);
  EXPECT_EQ(now.check(), 0);
  double area = 0;
  now.mass_props(1e-8, &area, nullptr, nullptr, nullptr);
  EXPECT_NEAR(area, 1e-4, 1e-10);
  EXPECT_NEAR(area, area0, 1e-10);
  char buf[256];
  // The note is appended to the comment the solid already had, \"sheet\", and does not replace it.
  EXPECT_STREQ(GetSolidComment(sheet, buf), "sheet--Simplify: BSURF to PLANE");
  EXPECT_STREQ(GetSolidComment(block, buf), "") << "a solid body gets no comment";
  EXPECT_TRUE(GetSolidSelectList().HasBody(sheet));
  EXPECT_TRUE(GetSolidSelectList().HasBody(block));
  EXPECT_EQ(CBiBody(GetSolidBiId(block)).check(), 0);
}

TEST_F(OcctChecksTest, TheBoundaryEdgeToleranceReachesASheetsRimOnly) {
  // A one-face sheet: each of its four edges is on its rim.
  const CBiId a = SplineSquare(0.01);
  ASSERT_NE(a, 0u);
  const int32_t s = Add(a, "sheet");
  // Starts from an empty selection, so that the edges added below are the whole of it.
  GetSolidSelectList().ClearQuiet();
  const CBiBody b(a);
  for (int i = 0; i < b.n_edges(); ++i) GetSolidSelectList().Add(s, b.edge_n(i).entity(), kSolidListEdge, false);
  // The value is divided by the modeller factor here and reads back as 0.001 from the edges, so
  // the function takes part units and scales them itself.
  SetBoundaryEdgeTolerance(0.001 / ModellerToFactor());
  for (int i = 0; i < b.n_edges(); ++i) EXPECT_NEAR(b.edge_n(i).tolerance(), 0.001, 1e-12);
}

// A face is checked alone: the crossed end faces have faults that name the face itself or its own
// edges and vertices, the side faces none; the body's check finds the end faces among its faults.
TEST_F(OcctChecksTest, AFaceCheckFindsTheFaultsOfThatFaceAlone) {
  // The body is used straight from the modeller, without a solid or a selection, because the check
  // of a face needs neither.
  const CBiBody body(BowTiePrism());
  ASSERT_TRUE(body.is());
  ASSERT_EQ(body.n_faces(), 6);
  int faulted = 0;
  for (int i = 0; i < body.n_faces(); ++i) {
    SCOPED_TRACE(i);
    const CBiFace f = body.face_n(i);
    std::vector<int> codes;
    std::vector<UBiEntity> entities;
    std::vector<CBiPoint> points;
    const int n = f.check(&codes, &entities, &points);
    // Ruled out before the cast below: a negative count turned into size_t would become a huge
    // number.
    ASSERT_GE(n, 0);
    ASSERT_EQ(codes.size(), size_t(n));
    if (n > 0) ++faulted;
    // Each fault names the face, one of its edges or one of their vertices (or nothing).
    std::vector<UBiEntity> own{f.entity()};
    // The edges of face f are found from the other side: walk the edges of the body and keep those
    // that list f among their faces. A vertex shared by two such edges is pushed twice, which does
    // no harm to the search.
    for (int e = 0; e < body.n_edges(); ++e) {
      const CBiEdge edge = body.edge_n(e);
      bool onFace = false;
      for (int k = 0; k < edge.n_faces(); ++k) onFace = onFace || edge.face_n(k).entity() == f.entity();
      if (!onFace) continue;
      own.push_back(edge.entity());
      for (int v = 0; v < edge.n_vertices(); ++v) own.push_back(edge.vertex_n(v).entity());
    }
    for (UBiEntity e : entities)
      EXPECT_TRUE(e == 0 || std::find(own.begin(), own.end(), e) != own.end()) << e;
  }
  // The two ends of the prism lie on the crossed outline; its four sides are plain quadrilaterals.
  EXPECT_EQ(faulted, 2);
  // The three output lists may be null when only the number of faults is wanted.
  EXPECT_GE(body.check(nullptr, nullptr, nullptr), 1);
}

}  // namespace
