// Laying a solid on a face. Oracle: the block's box worked out by hand from the face picked (its
// centre goes to the origin and its outward normal to +Z, so the block ends below the XY plane
// with the picked face's extents across it).
#include "solids/transforms/place_on_face.h"

#include "solids/tests/transforms/xform_fixture.h"

namespace {

class PlaceOnFace : public xformtest::XformTest {
 protected:
  // The face of solid s whose centre lies at the extreme of the given axis (sign +1 top).
  static CBiFace FaceAt(int32_t s, int axis, int sign) {
    CBiFace best;
    double at = -1e300;
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox b = f.precise_bbox();
      const double lo[3] = {b.minpnt.x, b.minpnt.y, b.minpnt.z}, hi[3] = {b.maxpnt.x, b.maxpnt.y, b.maxpnt.z};
      if (hi[axis] - lo[axis] > 1e-12) continue;
      if (sign * lo[axis] > at) at = sign * lo[axis], best = f;
    }
    EXPECT_TRUE(best.is());
    return best;
  }
  static void SelectFace(int32_t s, const CBiFace& f) {
    GetSolidSelectList().Add(s, f.entity(), kSolidListFace, false);
  }
  // The solid that took the source's place: the one live solid made after it.
  static int32_t ImageOf(int32_t source) {
    const std::vector<int32_t> live = LiveSolids();
    return live.size() == 1 && live[0] != source ? live[0] : 0;
  }
};

TEST_F(PlaceOnFace, TheTopFaceAtFiftyBringsTheBlockDownByFiftyWithItsCentreOnTheOrigin) {
  // 4 x 2 x 10 from z 40 to 50, its top's centre at (3, 2, 50).
  const int32_t block = Box("block", {1, 1, 40}, {5, 3, 50});
  ASSERT_GT(block, 0);
  SetSolidType(block, 2);
  SelectFace(block, FaceAt(block, 2, +1));
  ASSERT_TRUE(PlaceSolidOnFace());
  const int32_t image = ImageOf(block);
  ASSERT_GT(image, 0);
  EXPECT_EQ(GetSolidStatus(block), 3);  // the source is hidden under the image
  const CBox3d b = BoxOf(image);
  ExpectPt(b.min, {-2, -1, -10});
  ExpectPt(b.max, {2, 1, 0});
  EXPECT_NEAR(Volume(image), 80, 1e-9);
  EXPECT_EQ(SolidTypeOf(image), 2);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, image));
  const int32_t kind = r.opKind;
  EXPECT_EQ(kind, kOpApiTransform);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  // One undo step takes it back.
  UndoLastStep();
  EXPECT_TRUE(IsSolidLive(block));
  EXPECT_FALSE(IsSolidLive(image));
  ExpectPt(BoxOf(block).max, {5, 3, 50});
}

TEST_F(PlaceOnFace, ASideFaceAlongXIsTurnedUp) {
  // 4 x 2 x 10: the +x side is 2 x 10; turned to +Z the block runs 4 deep under it.
  const int32_t block = Box("block", {0, 0, 0}, {4, 2, 10});
  SelectFace(block, FaceAt(block, 0, +1));
  ASSERT_TRUE(PlaceSolidOnFace());
  const int32_t image = ImageOf(block);
  ASSERT_GT(image, 0);
  const CBox3d b = BoxOf(image);
  EXPECT_NEAR(b.min.z, -4, 1e-9);
  EXPECT_NEAR(b.max.z, 0, 1e-9);
  // Across the plane the side's own 2 x 10, centred on the origin, whichever way it turned.
  const double dx = b.max.x - b.min.x, dy = b.max.y - b.min.y;
  EXPECT_NEAR(std::min(dx, dy), 2, 1e-9);
  EXPECT_NEAR(std::max(dx, dy), 10, 1e-9);
  EXPECT_NEAR(b.max.x + b.min.x, 0, 1e-9);
  EXPECT_NEAR(b.max.y + b.min.y, 0, 1e-9);
}

TEST_F(PlaceOnFace, AnythingButOneFaceOfALiveSolidChangesNothing) {
  const int32_t block = Box("block", {0, 0, 0}, {4, 2, 10});
  const int32_t count = SolidCount();
  // No face; two faces; a face of a solid that is no longer live.
  EXPECT_FALSE(PlaceSolidOnFace());
  SelectFace(block, FaceAt(block, 2, +1));
  SelectFace(block, FaceAt(block, 0, +1));
  EXPECT_FALSE(PlaceSolidOnFace());
  GetSolidSelectList().ClearQuiet();
  SelectFace(block, FaceAt(block, 2, +1));
  SetSolidStatus(block, 3);
  EXPECT_FALSE(PlaceSolidOnFace());
  EXPECT_EQ(SolidCount(), count);
  EXPECT_FALSE(CanUndo());
  ExpectPt(BoxOf(block).max, {4, 2, 10});
}

}  // namespace
