// The transforms on the OpenCASCADE modeller: every result passes the modeller's own check
// (BRepCheck_Analyzer) and is measured against its closed form: volumes of blocks and their
// unions, mirrored, turned and moved boxes, and the shrink factors' cube.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/build/solid_copies.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"

namespace {

// Works in inches on the outside while the modeller's lengths are metres. The helpers convert in
// both directions, so the tests can state their boxes and volumes in part units.
class TransformOcct : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip in the base SetUp ends just that function, so this one has to look for it and return
    // before it touches a modeller that may not be there.
    if (IsSkipped()) return;
    InstallSolidCopies();
    TransformHooks h;
    h.copySelectedToWorkgroup = xformtest::DuplicateSelection;
    SetTransformHooks(h);
    SetSolidOpViewHooks(SolidOpViewHooks{});  // no stop polls
    // Box, Inches3 and BoxOf all rest on this factor; in a part of another unit every closed form
    // below would be off.
    ASSERT_NEAR(ModellerToFactor(), 0.0254, 1e-15) << "an inch part";
  }
  // The framework calls this after a skipped SetUp too. The hooks and the selection are global, so
  // they are cleared here lest the next test inherit them.
  void TearDown() override {
    SetTransformHooks(TransformHooks{});
    GetGeoSelectList().Clear(false);
    solidtest::OcctSolidsTest::TearDown();
  }
  static int32_t Box(const TPt3d& lo, const TPt3d& hi) {
    const double k = ModellerToFactor();
    return Add(BiPrimitiveBlock({lo.x * k, lo.y * k, lo.z * k}, {hi.x * k, hi.y * k, hi.z * k}), "block");
  }
  static double Inches3(int32_t solid) {
    const double k = ModellerToFactor();
    // A volume scales with the cube of the length factor: a cubic inch is 0.0254 cubed, about
    // 1.64e-5 cubic metres.
    return Volume(solid) / (k * k * k);
  }
  static CBox3d BoxOf(int32_t solid) {
    const CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
    const double k = ModellerToFactor();
    // CBox3d takes its maximum corner first and the minimum second; the expected boxes in the
    // tests below are written in that order as well.
    return CBox3d{{b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k}, {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k}};
  }
  static void ExpectBox(const CBox3d& got, const CBox3d& want) {
    const double t = 1e-6;
    EXPECT_NEAR(got.min.x, want.min.x, t);
    EXPECT_NEAR(got.min.y, want.min.y, t);
    EXPECT_NEAR(got.min.z, want.min.z, t);
    EXPECT_NEAR(got.max.x, want.max.x, t);
    EXPECT_NEAR(got.max.y, want.max.y, t);
    EXPECT_NEAR(got.max.z, want.max.z, t);
  }
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (GetSolidStatus(n) == 0) out.push_back(n);
    return out;
  }
  static int32_t OnlySelected() {
    std::vector<int32_t> s;
    GetSolidSelectList().GetSolidsInOrder(s);
    // A failed expectation does not leave the function, so an empty selection yields 0, which
    // callers catch with ASSERT_GT before they use the number.
    EXPECT_EQ(s.size(), 1u);
    return s.empty() ? 0 : s[0];
  }
};

TEST_F(TransformOcct, TwoCubesWithThreeCopiesEachBecomeTwoSolidsOfTwoAndAHalfCubicInches) {
  const int32_t a = Box({0, 0, 0}, {1, 1, 1});
  const int32_t b = Box({0, 5, 0}, {1, 6, 1});
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(b, false);
  const std::vector<int32_t> before = Live();
  // Each row covers 0 to 2.5 in x: the last copy starts at 3 * 0.5 = 1.5 and is 1 long.
  const TranslateRecord rec = WriteTranslate({0.5, 0, 0, 0});
  EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 3, true, rec.data()));
  const std::vector<int32_t> live = Live();
  ASSERT_EQ(live.size(), 2u);
  for (int32_t n : live) {
    EXPECT_EQ(CBiBody(GetSolidBiId(n)).check(), 0) << n;
    EXPECT_NEAR(Inches3(n), 2.5, 1e-6);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, n));
    EXPECT_EQ(r.opKind, kOpTranslateCopies);
    EXPECT_EQ(r.copyCount, 3);
  }
  const CBox3d b0 = BoxOf(live[0]), b1 = BoxOf(live[1]);
  // The order of the two results is not relied on. Row a has its lowest y at 0 and row b at 5, so
  // 2.5 tells them apart.
  const bool firstIsA = b0.min.y < 2.5;
  ExpectBox(firstIsA ? b0 : b1, CBox3d{{2.5, 1, 1}, {0, 0, 0}});
  ExpectBox(firstIsA ? b1 : b0, CBox3d{{2.5, 6, 1}, {0, 5, 0}});
  UndoLastStep();
  EXPECT_EQ(Live(), before) << "one undo step restores the table";
  EXPECT_NEAR(Inches3(a), 1, 1e-6);
}

TEST_F(TransformOcct, ABlockMirroredTurnedAndMovedKeepsItsVolumeAndTakesTheImageBox) {
  // The boxes are images of 0..1, 0..2, 0..3. The mirror takes x to 10 - x, so 0..1 becomes 9..10;
  // the quarter turn takes (x, y) to (-y, x), so y in 0..2 becomes x in -2..0; the move adds its
  // vector to both corners.
  struct Case {
    const char* name;
    bool (*run)();
    CBox3d want;
  } cases[] = {
      {"mirror through the YZ plane at x = 5",
       [] { return MirrorSelection(WriteMirror({true, false, false, 5, 0, 0, 0}), true); },
       CBox3d{{10, 2, 3}, {9, 0, 0}}},
      {"quarter turn about Z", [] { return RotateSelection(WriteRotate({0, 0, 1, 90, 0}), true, nullptr); },
       CBox3d{{0, 1, 3}, {-2, 0, 0}}},
      {"move by (1, 2, 3)", [] { return TranslateSelection(WriteTranslate({1, 2, 3, 0}), true, nullptr); },
       CBox3d{{2, 4, 6}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetSolidSelectList().ClearQuiet();
    const int32_t s = Box({0, 0, 0}, {1, 2, 3});
    GetSolidSelectList().AddBody(s, false);
    // False means that the step ran to its end without a stop.
    EXPECT_FALSE(c.run());
    const int32_t image = OnlySelected();
    ASSERT_GT(image, 0);
    EXPECT_NE(image, s);
    EXPECT_EQ(CBiBody(GetSolidBiId(image)).check(), 0);
    EXPECT_NEAR(Inches3(image), 6, 1e-6);
    ExpectBox(BoxOf(image), c.want);
    // Each case asks for replacement, so the source is retired with status 3 and its image is a
    // solid of a different number.
    EXPECT_EQ(GetSolidStatus(s), 3);
  }
}

TEST_F(TransformOcct, AShrunkCubeGrowsByTheCubeOfItsFactors) {
  // Mode 1 applies its one percentage to all axes: 2 percent gives 1 / 0.98 per axis and a volume
  // of about 1.0625. Mode 2 takes a percentage for each axis: 1, 2 and 3 percent give about
  // 1.0626.
  struct Case {
    ShrinkParams p;
    double volume;
  } cases[] = {
      {{1, 2, 0, 0, 0}, 1 / (0.98 * 0.98 * 0.98)},
      {{2, 0, 1, 2, 3}, 1 / (0.99 * 0.98 * 0.97)},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const int32_t s = Box({0, 0, 0}, {1, 1, 1});
    GetSolidSelectList().AddBody(s, false);
    EXPECT_FALSE(ShrinkSelection(WriteShrink(c.p), true));
    const int32_t image = OnlySelected();
    ASSERT_GT(image, 0);
    EXPECT_EQ(CBiBody(GetSolidBiId(image)).check(), 0);
    // Compared as a ratio, so the tolerance is relative to the expected volume.
    EXPECT_NEAR(Inches3(image) / c.volume, 1, 1e-6);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, image));
    EXPECT_EQ(r.opKind, kOpScale);
  }
}

TEST_F(TransformOcct, FacesSelectedBeforeATranslateAreSelectedOnTheImage) {
  const int32_t s = Box({0, 0, 0}, {1, 1, 1});
  const CBiBody body(GetSolidBiId(s));
  ASSERT_EQ(body.n_faces(), 6);
  // Two of its faces, each listed with a value of its own.
  std::vector<int> picked;
  for (int i = 0; i < body.n_faces() && picked.size() < 2; ++i) picked.push_back(i);
  for (int i : picked) {
    // The value 10 + i carries the face's index into the image, where the entity itself is a
    // different one. The picked indices are 0 and 1, so they also index the boxes stored below.
    GetSolidSelectList().AddWithValue(s, body.face_n(i).entity(), kSolidListFace, 10 + i, false);
  }
  // Boxes are taken before the step, while the source is still the solid in place.
  std::vector<CBiBBox> before;
  for (int i : picked) before.push_back(body.face_n(i).precise_bbox());
  EXPECT_FALSE(TranslateSelection(WriteTranslate({0, 0, 2, 0}), true, nullptr));
  const int32_t image = OnlySelected();
  ASSERT_GT(image, 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 2);
  const CBiBody moved(GetSolidBiId(image));
  const double k = ModellerToFactor();
  int found = 0;
  // All faces of the image are searched by value, so the test does not depend on the modeller
  // keeping the order of faces. A value below 10 is not one of the picked faces.
  for (int f = 0; f < moved.n_faces(); ++f) {
    const int32_t v = GetSolidSelectList().GetValue(image, moved.face_n(f).entity());
    if (v < 10) continue;
    ++found;
    // The listed face of the image is the moved picked face.
    const CBiBBox want = before[size_t(v - 10)];
    const CBiBBox got = moved.face_n(f).precise_bbox();
    // These boxes are in the modeller's lengths, so the move of 2 inches appears as 2 * k; x must
    // not change.
    EXPECT_NEAR(got.minpnt.z, want.minpnt.z + 2 * k, 1e-9);
    EXPECT_NEAR(got.maxpnt.x, want.maxpnt.x, 1e-9);
  }
  EXPECT_EQ(found, 2);
}

}  // namespace
