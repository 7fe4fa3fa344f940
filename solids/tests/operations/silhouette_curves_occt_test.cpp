// Silhouettes of selected faces imprinted by the OpenCASCADE module and turned into part
// geometry. Oracles: OpenCASCADE's BRepCheck_Analyzer (CBiBody::check) and its mass
// properties on the imprinted copy, and the closed forms of the silhouette: a sphere seen along
// its axis shows its equator, a circle of its radius; a cylinder seen from the side shows two
// lines along it at +r and -r from its axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/bi_errors.h"
#include "solids/operations/silhouette_curves.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

class SilhouetteOcctTest : public solidtest::OcctSolidsTest {
 protected:
  // A cylinder of radius r about the x axis from x = 0 to x = len.
  static CBiId CylinderAlongX(double r, double len) {
    EXPECT_EQ(BiShapeListBegin(), 0);
    EXPECT_EQ(BiShapeBegin(), 0);
    EXPECT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(1, 0, 0), CBiVector(0, r, 0), 1, 0, 2 * M_PI), 0);
    EXPECT_EQ(BiShapeEnd(), 0);
    EXPECT_EQ(BiShapeListEnd(), 0);
    return BiShapeExtrude(1, CBiVector(len, 0, 0), 0, 1);
  }
  static CBiFace FaceOfClass(const CBiBody& b, int cls) {
    for (int i = 0; i < b.n_faces(); ++i)
      if (b.face_n(i).surf_class() == cls) return b.face_n(i);
    return CBiFace();
  }
  static std::vector<CBiEdge> SelectedEdges(CBiId body) {
    std::vector<CBiEdge> out;
    const CBiBody b(body);
    for (int i = 0; i < b.n_edges(); ++i)
      if (b.edge_n(i).selected()) out.push_back(b.edge_n(i));
    return out;
  }
  static double BodyVolume(CBiId body) {
    double v = 0;
    EXPECT_EQ(CBiBody(body).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    return v;
  }
};

TEST_F(SilhouetteOcctTest, ASpheresFaceSeenAlongZIsImprintedWithItsEquator) {
  const double r = 0.3;
  const CBiId sphere = BiPrimitiveSphere({1, 2, 3}, r);
  const CBiBody b(sphere);
  ASSERT_EQ(b.n_faces(), 1);
  b.face_n(0).select();
  const int bodies = BiDatabaseCount();
  const CBiId copy = BiDraftImprintSelected(sphere, CBiUnitVector(0, 0, -1), 0);
  ASSERT_NE(copy, CBiId{});
  EXPECT_NE(copy, sphere);
  EXPECT_EQ(BiDatabaseCount(), bodies + 1);
  EXPECT_EQ(CBiBody(copy).check(), 0);
  EXPECT_NEAR(BodyVolume(copy) / (4.0 / 3 * M_PI * r * r * r), 1, 1e-6);
  const std::vector<CBiEdge> sel = SelectedEdges(copy);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].n_vertices(), 0) << "the equator is a closed edge";
  const CBiBBox e = sel[0].precise_bbox();
  EXPECT_NEAR(e.maxpnt.x - e.minpnt.x, 2 * r, 1e-6);
  EXPECT_NEAR(e.maxpnt.y - e.minpnt.y, 2 * r, 1e-6);
  EXPECT_NEAR(e.minpnt.z, 3, 1e-6);
  EXPECT_NEAR(e.maxpnt.z, 3, 1e-6);
  // Every point of it lies on the equator.
  std::vector<CBiPoint> pts;
  ASSERT_GT(sel[0].points(&pts), 0);
  for (const CBiPoint& p : pts) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), r, 1e-6);
  for (const CBiFace& f : {CBiBody(copy).face_n(0), CBiBody(copy).face_n(1)}) EXPECT_FALSE(f.selected());
  EXPECT_EQ(CBiBody(sphere).n_faces(), 1) << "the sphere itself is not split";
}

TEST_F(SilhouetteOcctTest, ACylinderSeenFromTheSideShowsTwoLinesAtItsRadius) {
  const double r = 0.2, len = 1.5;
  const CBiId cyl = CylinderAlongX(r, len);
  ASSERT_NE(cyl, CBiId{});
  const CBiBody b(cyl);
  CBiFace side = FaceOfClass(b, 3);
  ASSERT_TRUE(side.is());
  side.select();
  const CBiId copy = BiDraftImprintSelected(cyl, CBiUnitVector(0, 0, -1), 0);
  ASSERT_NE(copy, CBiId{});
  EXPECT_EQ(CBiBody(copy).check(), 0);
  EXPECT_NEAR(BodyVolume(copy) / (M_PI * r * r * len), 1, 1e-6);
  const std::vector<CBiEdge> sel = SelectedEdges(copy);
  ASSERT_EQ(sel.size(), 2u);
  std::vector<double> ys;
  for (const CBiEdge& e : sel) {
    const CBiBBox box = e.precise_bbox();
    EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, len, 1e-6);
    EXPECT_NEAR(box.maxpnt.y - box.minpnt.y, 0, 1e-6);
    EXPECT_NEAR(box.minpnt.z, 0, 1e-6);
    EXPECT_NEAR(box.maxpnt.z, 0, 1e-6);
    ys.push_back(box.minpnt.y);
  }
  EXPECT_NEAR(std::max(ys[0], ys[1]), r, 1e-6);
  EXPECT_NEAR(std::min(ys[0], ys[1]), -r, 1e-6);
  // Seen along its axis the side shows nothing of its own: a copy with no edge selected.
  const CBiId along = BiDraftImprintSelected(cyl, CBiUnitVector(1, 0, 0), 0);
  ASSERT_NE(along, CBiId{});
  EXPECT_TRUE(SelectedEdges(along).empty());
  EXPECT_EQ(CBiBody(along).n_edges(), b.n_edges());
}

// At a draft angle a the line is the isocline where the outward normal leans from square to the
// pull by a towards it: on a sphere of radius r the circle at polar angle 90 - a from the pull,
// of radius r cos a, r sin a along the pull from the centre; on a cylinder seen from the side
// the two lines at r cos a either side and r sin a along the pull.
TEST_F(SilhouetteOcctTest, AtADraftAngleTheLinesAreTheIsoclinesOfThatAngle) {
  const double r = 0.3;
  for (const double a : {0.2, -0.35}) {
    const CBiId sphere = BiPrimitiveSphere({1, 2, 3}, r);
    CBiBody(sphere).face_n(0).select();
    const CBiId copy = BiDraftImprintSelected(sphere, CBiUnitVector(0, 0, 1), a);
    ASSERT_NE(copy, CBiId{}) << a << " " << BiError();
    EXPECT_EQ(CBiBody(copy).check(), 0) << a;
    EXPECT_NEAR(BodyVolume(copy) / (4.0 / 3 * M_PI * r * r * r), 1, 1e-6) << a;
    const std::vector<CBiEdge> sel = SelectedEdges(copy);
    ASSERT_EQ(sel.size(), 1u) << a;
    std::vector<CBiPoint> pts;
    ASSERT_GT(sel[0].points(&pts), 0) << a;
    for (const CBiPoint& p : pts) {
      EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), r * std::cos(a), 1e-6) << a;
      EXPECT_NEAR(p.z - 3, r * std::sin(a), 1e-6) << a;
    }
    const CBiBBox e = sel[0].precise_bbox();
    EXPECT_NEAR(e.maxpnt.x - e.minpnt.x, 2 * r * std::cos(a), 1e-6) << a;
  }
  const double cr = 0.2, len = 1.5, a = 0.25;
  const CBiId cyl = CylinderAlongX(cr, len);
  ASSERT_NE(cyl, CBiId{});
  CBiFace side = FaceOfClass(CBiBody(cyl), 3);
  ASSERT_TRUE(side.is());
  side.select();
  const CBiId copy = BiDraftImprintSelected(cyl, CBiUnitVector(0, 0, -1), a);
  ASSERT_NE(copy, CBiId{}) << BiError();
  EXPECT_EQ(CBiBody(copy).check(), 0);
  EXPECT_NEAR(BodyVolume(copy) / (M_PI * cr * cr * len), 1, 1e-6);
  const std::vector<CBiEdge> sel = SelectedEdges(copy);
  ASSERT_EQ(sel.size(), 2u);
  std::vector<double> ys;
  for (const CBiEdge& e : sel) {
    const CBiBBox box = e.precise_bbox();
    EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, len, 1e-6);
    EXPECT_NEAR(box.maxpnt.y - box.minpnt.y, 0, 1e-6);
    EXPECT_NEAR(box.minpnt.z, -cr * std::sin(a), 1e-6);
    EXPECT_NEAR(box.maxpnt.z, -cr * std::sin(a), 1e-6);
    ys.push_back(box.minpnt.y);
  }
  EXPECT_NEAR(std::max(ys[0], ys[1]), cr * std::cos(a), 1e-6);
  EXPECT_NEAR(std::min(ys[0], ys[1]), -cr * std::cos(a), 1e-6);
  // A plane shows no isocline of its own: a copy with nothing selected.
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  CBiBody(block).face_n(0).select();
  const CBiId plain = BiDraftImprintSelected(block, CBiUnitVector(0, 0, 1), 0.1);
  ASSERT_NE(plain, CBiId{});
  EXPECT_TRUE(SelectedEdges(plain).empty());
  EXPECT_EQ(CBiBody(plain).n_edges(), 12);
}

TEST_F(SilhouetteOcctTest, RefusalsMakeNoBody) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  const int bodies = BiDatabaseCount();
  struct Case {
    const char* what;
    bool selectFace;
    CBiUnitVector pull;
    double angle;
    int error;
  };
  CBiUnitVector zero;
  zero.x = zero.y = zero.z = 0;
  const Case cases[] = {
      {"no face selected", false, CBiUnitVector(0, 0, 1), 0, kBiErrBadArgument},
      {"a pull of no length", true, zero, 0, kBiErrBadArgument},
      {"a right angle", true, CBiUnitVector(0, 0, 1), M_PI / 2, kBiErrBadArgument},
      {"a right angle the other way", true, CBiUnitVector(0, 0, 1), -M_PI / 2, kBiErrBadArgument},
      {"an angle that is not a number", true, CBiUnitVector(0, 0, 1), std::nan(""), kBiErrBadArgument},
  };
  for (const Case& c : cases) {
    CBiBody(block).deselect(1);
    if (c.selectFace) CBiBody(block).face_n(0).select();
    EXPECT_EQ(BiDraftImprintSelected(block, c.pull, c.angle), CBiId{}) << c.what;
    EXPECT_EQ(BiError(), c.error) << c.what;
    EXPECT_EQ(BiDatabaseCount(), bodies) << c.what;
  }
}

TEST_F(SilhouetteOcctTest, TheCommandMakesCurvesForEachSolidAndLeavesSolidsAndSelectionAsTheyWere) {
  const double r = 0.25, len = 1, u = ModellerToFactor();
  const int32_t sphere = Add(BiPrimitiveSphere({3, 0, 0}, r), "sphere");
  const int32_t cyl = Add(CylinderAlongX(r, len), "cylinder");
  const CBiId sphereBody = GetSolidBiId(sphere), cylBody = GetSolidBiId(cyl);
  const double sphereVolume = Volume(sphere), cylVolume = Volume(cyl);
  CSolidList& list = GetSolidSelectList();
  const bool shown = list.HighlightFlag();
  // With nothing listed the command does nothing, not even an undo step.
  ASSERT_FALSE(CanUndo());
  EXPECT_EQ(MakeSilhouetteCurves(), 0);
  EXPECT_FALSE(CanUndo());

  const CBiFace side = FaceOfClass(CBiBody(cylBody), 3);
  const CBiFace cap = FaceOfClass(CBiBody(cylBody), 1);
  list.Add(sphere, CBiBody(sphereBody).face_n(0).entity(), kSolidListFace, false);
  list.Add(cyl, side.entity(), kSolidListFace, false);
  // A solid with only an edge listed has no silhouette to give, and does not stop the others.
  const int32_t block = Add(BiPrimitiveBlock({0, 3, 0}, {1, 4, 1}), "block");
  const CBiId blockBody = GetSolidBiId(block);
  list.Add(block, CBiBody(blockBody).edge_n(0).entity(), kSolidListEdge, false);
  const int16_t wg = GetCurWG();
  ASSERT_EQ(CountLiveCircles(wg) + CountLiveLines(wg), 0);
  const int bodies = BiDatabaseCount();

  EXPECT_EQ(MakeSilhouetteCurves(), 3);
  // The sphere's equator and the cylinder's two side lines.
  ASSERT_EQ(CountLiveCircles(wg), 1);
  ASSERT_EQ(CountLiveLines(wg), 2);
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle c{};
    if (GetCircleRecord(i, false, c) && IsValidGeo(GeoRef{i, kGeoCircle})) EXPECT_NEAR(c.radius, r / u, 1e-6 / u);
  }
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l{};
    if (!GetLineRecord(i, false, l) || !IsValidGeo(GeoRef{i, kGeoLine})) continue;
    EXPECT_NEAR(std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]), len / u, 1e-6 / u);
    EXPECT_NEAR(std::fabs(l.start[1]), r / u, 1e-6 / u);
  }
  // Both solids keep their bodies, unchanged, and no imprinted copy is left.
  EXPECT_EQ(GetSolidBiId(sphere), sphereBody);
  EXPECT_EQ(GetSolidBiId(cyl), cylBody);
  EXPECT_EQ(GetSolidBiId(block), blockBody);
  EXPECT_EQ(Volume(sphere), sphereVolume);
  EXPECT_EQ(Volume(cyl), cylVolume);
  EXPECT_EQ(BiDatabaseCount(), bodies);
  // The selection is the user's again; the geometry selection is empty.
  EXPECT_EQ(list.Count(kSolidListAny), 3);
  EXPECT_TRUE(list.Contains(sphere, CBiBody(sphereBody).face_n(0).entity()));
  EXPECT_TRUE(list.Contains(cyl, side.entity()));
  EXPECT_FALSE(list.Contains(cyl, cap.entity()));
  EXPECT_TRUE(list.Contains(block, CBiBody(blockBody).edge_n(0).entity()));
  EXPECT_EQ(list.HighlightFlag(), shown);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  // One undo step takes the curves back.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(CountLiveCircles(wg) + CountLiveLines(wg), 0);
}

}  // namespace
