// Blend recognition on OpenCASCADE bodies whose rounds are known from how they were made: a
// block whose four vertical and four top edges the fillet maker rounded with radius 5 mm
// (valid by BRepCheck_Analyzer through the body check), and a cylindrical boss standing on a
// block with sharp edges.
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

constexpr double mm = 0.001, kPi = 3.14159265358979323846;
constexpr double W = 40 * mm, D = 30 * mm, H = 20 * mm, Rr = 5 * mm;

class BlendOcct : public BiTest<OcctImpl> {};

bool Flat(const CBiBBox& b) {
  const double t = 1e-7;
  return b.maxpnt.x - b.minpnt.x < t || b.maxpnt.y - b.minpnt.y < t || b.maxpnt.z - b.minpnt.z < t;
}

TEST_F(BlendOcct, EveryRoundOfARoundedBlockIsAConvexBlendOfItsRadiusAndThePlanesAreNone) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  ASSERT_NE(block, 0u);
  int picked = 0;
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    const bool vertical = b.maxpnt.z - b.minpnt.z > H / 2;
    const bool top = b.minpnt.z > H - 1e-9;
    if (vertical || top) e.select(), ++picked;
  }
  ASSERT_EQ(picked, 8);
  const CBiId rounded = BiRound(block, Rr);
  ASSERT_NE(rounded, 0u) << BiError();
  EXPECT_EQ(CBiBody(rounded).check(), 0);  // BRepCheck_Analyzer finds the body valid
  int rounds = 0, planes = 0;
  for (CBiFace f = CBiBody(rounded).first_topology().first_face(); f.is(); f = f.next()) {
    double r = -1;
    int32_t type = -1;
    const int answer = f.IsBlend(&r, &type);
    if (Flat(f.precise_bbox())) {
      ++planes;
      EXPECT_EQ(answer, kBiNotBlend);
      EXPECT_EQ(type, kBiNotBlend);
      continue;
    }
    ++rounds;
    EXPECT_EQ(answer, kBiBlendRound) << "surface class " << f.surf_class();
    EXPECT_EQ(type, kBiBlendRound);
    EXPECT_NEAR(r, Rr, 1e-3 * Rr);
  }
  EXPECT_EQ(planes, 6);
  EXPECT_GE(rounds, 8);  // the eight edge rounds and the corner pieces where three meet
}

TEST_F(BlendOcct, ABossMeetingTheTopAtASharpEdgeIsNoBlendNorIsAnEdgeBetweenPlanesSmooth) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                BiShapeEdgeEllipse({W / 2, D / 2, H}, CBiUnitVector(0, 0, 1), CBiVector(Rr, 0, 0), 1, 0, 2 * kPi) ||
                BiShapeEnd() || BiShapeListEnd(),
            0);
  const CBiId boss = BiShapeExtrude(1, CBiVector(0, 0, 10 * mm), 0, 1);
  ASSERT_NE(boss, 0u);
  const CBiId part = BiBoolean(block, boss, kBiUnion);
  ASSERT_NE(part, 0u);
  int cylinders = 0;
  for (CBiFace f = CBiBody(part).first_topology().first_face(); f.is(); f = f.next()) {
    double r = -1;
    int32_t type = -1;
    EXPECT_EQ(f.IsBlend(&r, &type), kBiNotBlend);
    if (!Flat(f.precise_bbox())) ++cylinders;
  }
  EXPECT_GE(cylinders, 1);
  // No edge of this part joins two faces smoothly; every edge of a rounded block's round does
  // along its planes.
  for (CBiEdge e = CBiBody(part).first_topology().first_edge(); e.is(); e = e.next())
    if (e.n_faces() == 2 && e.face_n(0).entity() != e.face_n(1).entity())
      EXPECT_EQ(e.is_smooth(kBlendSmoothAngle), 0);
}

TEST_F(BlendOcct, TheEdgeBetweenARoundAndItsPlaneIsSmoothAtTwoAndAHalfDegrees) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.minpnt.z > H - 1e-9 && b.maxpnt.y < 1e-9) e.select();  // the top edge at y 0
  }
  const CBiId rounded = BiRound(block, Rr);
  ASSERT_NE(rounded, 0u);
  int smooth = 0, sharp = 0;
  for (CBiEdge e = CBiBody(rounded).first_topology().first_edge(); e.is(); e = e.next()) {
    if (e.n_faces() != 2) continue;
    const bool roundEdge = !Flat(e.face_n(0).precise_bbox()) || !Flat(e.face_n(1).precise_bbox());
    const bool s = e.is_smooth(kBlendSmoothAngle) != 0;
    if (roundEdge && s) ++smooth;
    if (!s) ++sharp;
    if (!roundEdge) EXPECT_FALSE(s);
  }
  EXPECT_EQ(smooth, 2);  // the round meets the top and the front tangentially
  EXPECT_GE(sharp, 10);
}

}  // namespace
