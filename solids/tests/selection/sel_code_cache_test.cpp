// Cached selection class codes of the faces, edges and face pairs of a test-kit block with some
// faces selected. Which faces an edge borders is found from the block's geometry (the boxes of
// the edge and the faces), not through the edge's own face walk.
#include "solids/selection/sel_code_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_codes.h"

namespace {

constexpr int32_t B = kSelCodeBase;

int32_t Tag(const CBiEntity& e) { return static_cast<int32_t>(e.entity()); }

class SelCodeCache : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    ClearSelCodeCache();
    body_ = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
    ASSERT_NE(body_, 0u);
    for (CBiFace f = CBiBody(body_).first_topology().first_face(); f.is(); f = f.next()) faces_.push_back(f);
    ASSERT_EQ(faces_.size(), 6u);
  }
  void TearDown() override {
    ClearSelCodeCache();
    GetEdgeClassCache().clear();
    BiDatabaseClose();
  }
  // The face lying in the plane coordinate axis = value.
  CBiFace FaceAt(int axis, double value) {
    for (const CBiFace& f : faces_) {
      const CBiBBox b = f.precise_bbox();
      const double lo[3] = {b.minpnt.x, b.minpnt.y, b.minpnt.z}, hi[3] = {b.maxpnt.x, b.maxpnt.y, b.maxpnt.z};
      if (std::fabs(lo[axis] - value) < 1e-9 && std::fabs(hi[axis] - value) < 1e-9) return f;
    }
    ADD_FAILURE() << "no face at axis " << axis << " = " << value;
    return CBiFace();
  }
  // The edge whose box lies on both planes.
  CBiEdge EdgeAt(int axisA, double a, int axisB, double b) {
    for (CBiEdge e = CBiBody(body_).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox x = e.precise_bbox();
      const double lo[3] = {x.minpnt.x, x.minpnt.y, x.minpnt.z}, hi[3] = {x.maxpnt.x, x.maxpnt.y, x.maxpnt.z};
      auto on = [&](int axis, double v) { return std::fabs(lo[axis] - v) < 1e-9 && std::fabs(hi[axis] - v) < 1e-9; };
      if (on(axisA, a) && on(axisB, b)) return e;
    }
    ADD_FAILURE() << "no edge";
    return CBiEdge();
  }
  CBiId body_{};
  std::vector<CBiFace> faces_;
};

TEST_F(SelCodeCache, FacesAnswerTheirSelection) {
  CBiFace x0 = FaceAt(0, 0), z3 = FaceAt(2, 0.03);
  x0.select(0);
  EXPECT_EQ(FaceSelCode(Tag(x0)), B + 1);
  EXPECT_EQ(FaceSelCode(Tag(z3)), B + 0);
  EXPECT_EQ(SelCodeCacheSize(), 2u);
}

TEST_F(SelCodeCache, EdgesAndPairsAnswerTheSelectionOfTheirTwoFaces) {
  CBiFace x0 = FaceAt(0, 0), y0 = FaceAt(1, 0), x1 = FaceAt(0, 0.01), z0 = FaceAt(2, 0);
  x0.select(0);
  y0.select(0);
  struct Case {
    CBiEdge edge;
    CBiFace a, b;
    int32_t code;
  };
  // Towards the tool axis (part -Z, the block lying in no solid) the x and y faces are walls
  // (class 2), z = 0 an underside (1), z = 0.03 the top (3).
  const Case cases[] = {
      {EdgeAt(0, 0, 1, 0), x0, y0, B + 1 + 4 + 8},           // both selected walls
      {EdgeAt(0, 0, 2, 0), x0, z0, B + 1},                   // the wall decides alone: selected
      {EdgeAt(0, 0.01, 2, 0), x1, z0, B + 0},                // ... not selected
      {EdgeAt(1, 0, 2, 0.03), y0, FaceAt(2, 0.03), B + 2 + 4 + 8},  // mixed, the axial one selected
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EdgeSelCode(Tag(c.edge)), c.code);
    EXPECT_EQ(FacePairSelCode(Tag(c.a), Tag(c.b)), c.code);
    EXPECT_EQ(PairSelCode(c.a, c.b), c.code);
  }
}

TEST_F(SelCodeCache, APairIsOneEntryInEitherOrder) {
  const int32_t a = Tag(faces_[0]), b = Tag(faces_[3]);
  faces_[0].select(0);
  const int32_t code = PairSelCode(faces_[0], faces_[3]);
  EXPECT_EQ(code & 3, 2) << "one of the two selected: mixed";
  const size_t before = SelCodeCacheSize();
  EXPECT_EQ(FacePairSelCode(b, a), code);
  EXPECT_EQ(SelCodeCacheSize(), before + 1);
  EXPECT_EQ(FacePairSelCode(a, b), code);
  EXPECT_EQ(SelCodeCacheSize(), before + 1);
}

TEST_F(SelCodeCache, ACodeHoldsUntilTheCacheIsCleared) {
  CBiFace f = FaceAt(2, 0.03);  // not a face of the edge
  CBiEdge e = EdgeAt(0, 0, 1, 0);
  EXPECT_EQ(FaceSelCode(Tag(f)), B + 0);
  EXPECT_EQ(EdgeSelCode(Tag(e)), B + 4);  // two unselected walls
  f.select(0);
  FaceAt(0, 0).select(0);
  EXPECT_EQ(FaceSelCode(Tag(f)), B + 0) << "the first answer is kept for the computation";
  EXPECT_EQ(EdgeSelCode(Tag(e)), B + 4);
  ClearSelCodeCache();
  EXPECT_EQ(SelCodeCacheSize(), 0u);
  EXPECT_EQ(FaceSelCode(Tag(f)), B + 1);
  EXPECT_EQ(EdgeSelCode(Tag(e)), B + 2 + 4 + 16);  // one of the two walls selected
}

TEST_F(SelCodeCache, TheEdgeClassMapIsOneMapEmptiedWithTheCodes) {
  GetEdgeClassCache()[5] = 1;
  EXPECT_EQ(GetEdgeClassCache().size(), 1u) << "made once, the same map on every call";
  GetEdgeClassCache().clear();
  EXPECT_TRUE(GetEdgeClassCache().empty());
}

// A cylinder standing on its bottom disc: each circle edge is the crease between the side and
// one disc.
TEST_F(SelCodeCache, TheCirclesOfACylinderAnswerTheSideAndTheirDisc) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.01, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, 0.02), 0, 0);
  ASSERT_NE(uint64_t(cylinder), 0u) << BiError();
  CBiFace side, bottom, top;
  for (CBiFace f = CBiBody(cylinder).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 1e-6) side = f;
    else if (b.maxpnt.z < 0.01) bottom = f;
    else top = f;
  }
  ASSERT_TRUE(side.is() && bottom.is() && top.is());
  CBiEdge low, high;
  for (CBiEdge e = CBiBody(cylinder).first_topology().first_edge(); e.is(); e = e.next())
    (e.precise_bbox().maxpnt.z < 0.01 ? low : high) = e;
  ASSERT_TRUE(low.is() && high.is());
  side.select(0);
  top.select(0);
  // The side is a wall (class 2), the bottom an underside (1), the top faces the tool (3).
  EXPECT_EQ(EdgeSelCode(Tag(low)), B + 1) << "the selected side decides alone";
  EXPECT_EQ(EdgeSelCode(Tag(high)), B + 1 + 4 + 8) << "side and top both selected, the side axial";
  EXPECT_EQ(FacePairSelCode(Tag(bottom), Tag(side)), B + 1);
  EXPECT_EQ(FaceSelCode(Tag(bottom)), B + 0);
}

// A body that no solid holds is asked along part -Z as it lies.
TEST_F(SelCodeCache, WithoutASolidTheFacesAreAskedAlongPartZ) {
  const int classes[3][2] = {{kBiFaceSquare, kBiFaceSquare}, {kBiFaceSquare, kBiFaceSquare}, {kBiFaceAlong, kBiFaceFacing}};
  const double hi[3] = {0.01, 0.02, 0.03};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(FaceAxisClass(FaceAt(axis, 0)), classes[axis][0]) << axis;
    EXPECT_EQ(FaceAxisClass(FaceAt(axis, hi[axis])), classes[axis][1]) << axis;
  }
}

// The pair rule with the faces' classes given: codes written out field by field.
TEST(SelCodePairRule, AxialFacesAddTheirOwnSelection) {
  struct Case {
    bool a;
    int32_t g;
    bool b;
    int32_t h;
    int32_t code;
  };
  const Case cases[] = {
      {true, 1, true, 1, B + 1 + 4 + 8},   // both selected, both axial: 13
      {true, 1, false, 3, B + 2 + 4 + 8},  // the axial one selected: 14
      {false, 3, true, 2, B + 2 + 4 + 8},  // only the second axial, selected
      {false, 3, false, 1, B + 2 * 0 + 4}, // only the second axial, not selected
      {true, 2, false, 1, B + 1},          // the class-2 face decides alone: selected
      {false, 2, true, 1, B + 0},          // ... not selected
      {true, 1, false, 2, B + 0},
      {true, 2, false, 2, B + 2 + 4 + 16}, // both class 2: the axial state is the state
      {true, 0, false, 3, B + 2},          // no axial face
      {false, 0, false, 0, B + 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PairSelCodeOf(c.a, c.g, c.b, c.h), c.code) << c.a << c.g << c.b << c.h;
}

}  // namespace
