// The outline of a vertical round of a block rounded by OpenCASCADE's fillet maker (radius 5 mm
// on the four vertical and four top edges): a parameter box with four edges, every sample on
// the face's boundary, as OpenCASCADE's projection of the sample on the nearest boundary edge
// (CBiEdge::param) tells.
#include <gtest/gtest.h>

#include <string>

#include "toolpaths/surfacepasses/blend_face.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/tests/surfacepasses/occt_round_fixture.h"

namespace {

using namespace occt_round;

class BlendOutlineOcct : public OcctRoundTest {};

TEST_F(BlendOutlineOcct, AVerticalRoundIsABoxWhoseEdgeSamplesLieOnItsBoundary) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    // Selects eight edges: the four vertical ones, whose z extent H exceeds H / 2, and the four
    // top ones, which lie wholly at z = H. The bottom edges fail both tests. BiRound takes no edge
    // list, so this selection is what tells it where to round.
    const CBiBBox b = e.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > H / 2 || b.minpnt.z > H - 1e-9) e.select();
  }
  const CBiId rounded = BiRound(block, Rr);
  ASSERT_NE(rounded, 0u);
  int checked = 0;
  for (CBiFace f = CBiBody(rounded).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox box = f.precise_bbox();
    // Planar side faces have no thickness in x or y, and the top, the bottom and the rounds along
    // the top edges are too low in z, so only the four vertical rounds get past this test.
    if (!(box.maxpnt.z - box.minpnt.z > H / 2) || box.maxpnt.x - box.minpnt.x < 1e-7 ||
        box.maxpnt.y - box.minpnt.y < 1e-7)
      continue;  // not a vertical round
    stBlendInfo info;
    ASSERT_EQ(f.IsBlend(&info.radius, &info.type), kBiBlendRound);
    EXPECT_NEAR(info.radius, Rr, 1e-3 * Rr);
    const double tol = 1e-5;
    boost::shared_ptr<CBlendFace> b(new CBlendFace(f.id(), f.body_id(), 4, info));
    // A round's trim loops are asked for at half the tolerance times radius / (radius + corner):
    // here 5 / (5 + 2) / 2 of 1e-5, about 3.6e-6. The samples are then held to the full tol.
    b->PrepareOutline(tol, 2 * mm);
    EXPECT_EQ(b->outline.faceKind, kFaceUVBox);
    ASSERT_EQ(b->outline.edges.size(), 4u);
    for (const stBlendEdge& e : b->outline.edges) {
      EXPECT_GE(e.samples.size(), 2u);
      for (const stBlendEdgePoint& s : e.samples) {
        // Starts huge so that a sample which projects on none of the edges fails the check instead
        // of passing unnoticed.
        double best = 1e9;
        for (int i = 0; i < f.n_edges(); ++i) {
          double t = 0;
          CBiPoint q;
          if (f.edge_n(i).param(s.point, &t) && f.edge_n(i).eval(t, &q)) best = std::min(best, (q - s.point).length());
        }
        EXPECT_LE(best, tol);
      }
    }
    ++checked;
  }
  // Without this count the test would pass even if the filter had skipped every face.
  EXPECT_EQ(checked, 4);
}

TEST_F(BlendOutlineOcct, ARingFaceIsItsOwnNeighbourAndAClosedChainAndTheRoundsPassTheBlendCheck) {
  constexpr double kPi = 3.14159265358979323846;
  // Each call returns 0 on success, and the || chain stops at the first failure. An ellipse of
  // ratio 1 over 0 to 2 pi is a full circle of radius Rr.
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(Rr, 0, 0), 1, 0, 2 * kPi) ||
                BiShapeEnd() || BiShapeListEnd(),
            0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, H), 0, 1);
  ASSERT_NE(cylinder, 0u);
  CBlendFaceJob job;
  CBiFace side, disc;
  for (CBiFace f = CBiBody(cylinder).first_topology().first_face(); f.is(); f = f.next()) {
    job.faceBodies[f.id()] = cylinder;
    (f.n_edges() == 2 ? side : disc) = f;
  }
  ASSERT_TRUE(side.is());
  ASSERT_TRUE(disc.is());
  EXPECT_TRUE(job.AreNeighbours(side.id(), side.id()));
  EXPECT_FALSE(job.AreNeighbours(disc.id(), disc.id()));
  EXPECT_TRUE(job.AreNeighbours(side.id(), disc.id()));
  boost::shared_ptr<CBlendFace> ring(new CBlendFace(side.id(), cylinder, 4, {}));
  // The ring has no co-edges, so a chain of this one face closes only because the face is its own
  // neighbour.
  EXPECT_TRUE(IsChainClosed(job, {ring}));

  // The rounds of a rounded block all pass the blend check with radius 5 and type 2; the block's
  // planar top among them makes it fail and empties the blend faces.
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > H / 2 || b.minpnt.z > H - 1e-9) e.select();
  }
  const CBiId rounded = BiRound(block, Rr);
  ASSERT_NE(rounded, 0u);
  CBlendFaceJob rounds;
  CBiId top{0};
  for (CBiFace f = CBiBody(rounded).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    // Must come before the thickness filter, which drops the flat top because its z extent is
    // zero.
    if (b.minpnt.z > H - 1e-9) top = f.id();
    if (b.maxpnt.x - b.minpnt.x < 1e-7 || b.maxpnt.y - b.minpnt.y < 1e-7 || b.maxpnt.z - b.minpnt.z < 1e-7) continue;
    rounds.openFaces.insert(f.id());
    rounds.faceBodies[f.id()] = rounded;
  }
  // Four vertical and four top rounds at least; corner patches between them may add more.
  ASSERT_GE(rounds.openFaces.size(), 8u);
  ASSERT_TRUE(rounds.CheckBlendFaces());
  EXPECT_EQ(rounds.blendData.size(), rounds.openFaces.size());
  for (const auto& [id, data] : rounds.blendData) {
    EXPECT_NEAR(data.radius, Rr, 1e-3 * Rr);
    EXPECT_EQ(data.type, kBiBlendRound);
  }
  ASSERT_NE(top, 0u);
  rounds.openFaces.insert(top);
  rounds.faceBodies[top] = rounded;
  // Gives blendFaces an entry, so that finding it empty afterwards proves the failed check cleared
  // it.
  rounds.blendFaces[top] = boost::shared_ptr<CBlendFace>(new CBlendFace(top, rounded, 4, {}));
  EXPECT_FALSE(rounds.CheckBlendFaces());
  EXPECT_TRUE(rounds.blendFaces.empty());
}

}  // namespace
