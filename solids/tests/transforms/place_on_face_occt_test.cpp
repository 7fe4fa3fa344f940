// Placing on a face and expressing in the current CS on the OpenCASCADE modeller: every body made
// passes the modeller's check (BRepCheck_Analyzer) and is measured against its closed form: a
// 1-inch cube laid on any face fills x and y -0.5 to 0.5 and z -1 to 0 with its volume of 1; a
// cube of a CS turned a quarter about X lies where that turn puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/transforms/place_on_face.h"
#include "solids/transforms/selection_cs.h"

namespace {

class PlaceOnFaceOcct : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NEAR(ModellerToFactor(), 0.0254, 1e-15) << "an inch part";
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::OcctSolidsTest::TearDown();
  }
  static int32_t Cube(const TPt3d& lo, int16_t cs = 1) {
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * k, lo.y * k, lo.z * k}, {(lo.x + 1) * k, (lo.y + 1) * k, (lo.z + 1) * k}));
    r.cs = cs;
    return AddSolidToList(r, "cube");
  }
  static CBox3d BoxOf(CBiId body) {
    const CBiBBox b = CBiBody(body).precise_bbox();
    const double k = ModellerToFactor();
    return CBox3d{{b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k}, {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k}};
  }
  static double Inches3(int32_t solid) {
    const double k = ModellerToFactor();
    return Volume(solid) / (k * k * k);
  }
  static void ExpectBox(const CBox3d& got, const TPt3d& lo, const TPt3d& hi) {
    const double t = 1e-6;
    EXPECT_NEAR(got.min.x, lo.x, t);
    EXPECT_NEAR(got.min.y, lo.y, t);
    EXPECT_NEAR(got.min.z, lo.z, t);
    EXPECT_NEAR(got.max.x, hi.x, t);
    EXPECT_NEAR(got.max.y, hi.y, t);
    EXPECT_NEAR(got.max.z, hi.z, t);
  }
};

TEST_F(PlaceOnFaceOcct, ACubeLaidOnEachOfItsSixFacesFillsTheSameBoxUnderTheOrigin) {
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE("face " + std::to_string(face));
    const int32_t cube = Cube({2, 3, 4});
    ASSERT_GT(cube, 0);
    CBiFace f = CBiBody(GetSolidBiId(cube)).first_topology().first_face();
    for (int i = 0; i < face && f.is(); ++i) f = f.next();
    ASSERT_TRUE(f.is());
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().Add(cube, f.entity(), kSolidListFace, false);
    ASSERT_TRUE(PlaceSolidOnFace());
    ASSERT_EQ(GetSolidStatus(cube), 3);
    // The image: the one live solid the earlier rounds did not leave.
    int32_t image = 0;
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (IsSolidLive(n) && n != cube) image = n;
    ASSERT_GT(image, 0);
    GetSolidSelectList().ClearQuiet();
    SetSolidStatus(image, 3);  // out of the next rounds' way
    EXPECT_EQ(CBiBody(GetSolidBiId(image)).check(), 0);
    ExpectBox(BoxOf(GetSolidBiId(image)), {-0.5, -0.5, -1}, {0.5, 0.5, 0});
    EXPECT_NEAR(Inches3(image), 1, 1e-6);
    EXPECT_EQ(SolidTypeOf(image), SolidTypeOf(cube));
  }
}

// Local (x, y, z) of the turned CS stands at part (x + 5, 6 - z, y + 7).
TEST_F(PlaceOnFaceOcct, AnExpressedCubeKeepsItsSelectedFacesItsVolumeAndItsPlace) {
  trMatrix m;
  RotationMatrix(m, {1, 0, 0}, 1.0, 0.0);
  TranslateMatrix(m, {5, 6, 7});
  const int16_t turned = NewCSFromMatrix(m, GetCSWorkpiece(GetCurCS()), "turned");
  ASSERT_GT(turned, 0);
  const int16_t cur = GetCurCS();
  const int32_t cube = Cube({0, 0, 0}, turned);
  ASSERT_GT(cube, 0);
  // Its local top (z 1) and its local +x side.
  const double k = ModellerToFactor();
  CSolidList& list = GetSolidSelectList();
  for (CBiFace f = CBiBody(GetSolidBiId(cube)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.minpnt.z > 0.5 * k || b.minpnt.x > 0.5 * k) list.Add(cube, f.entity(), kSolidListFace, false);
  }
  ASSERT_EQ(list.Count(kSolidListFace), 2);
  EXPECT_EQ(ExpressSelectionInCurrentCS(), 1);
  EXPECT_EQ(GetSolidCS(cube), cur);
  const CBiId body = GetSolidBiId(cube);
  EXPECT_EQ(CBiBody(body).check(), 0);
  EXPECT_NEAR(Inches3(cube), 1, 1e-6);
  ExpectBox(BoxOf(body), {5, 5, 7}, {6, 6, 8});
  // The two faces are still the selection: the top now at part y 5, the side at part x 6.
  ASSERT_EQ(list.Count(kSolidListFace), 2);
  int top = 0, side = 0;
  list.ResetIterator(kSolidListFace);
  int32_t owner = 0;
  SolidListItem item;
  while (list.NextEntity(&owner, &item)) {
    EXPECT_EQ(owner, cube);
    const CBiBBox b = CBiFace(UBiEntity(item.tag)).precise_bbox();
    if (std::fabs(b.minpnt.y / k - 5) < 1e-6 && std::fabs(b.maxpnt.y / k - 5) < 1e-6) ++top;
    if (std::fabs(b.minpnt.x / k - 6) < 1e-6 && std::fabs(b.maxpnt.x / k - 6) < 1e-6) ++side;
  }
  EXPECT_EQ(top, 1);
  EXPECT_EQ(side, 1);
}

}  // namespace
