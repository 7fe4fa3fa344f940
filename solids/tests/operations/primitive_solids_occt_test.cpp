// New block and sphere solids with the OpenCASCADE module, in an inch part. Outside oracles:
// OpenCASCADE's BRepCheck_Analyzer (CBiBody::check) and the closed-form volumes of a block and
// of a ball.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/build/solid_history.h"
#include "solids/operations/primitive_solids.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/operations/language_file.h"

namespace {

// Metres in an inch: the tests give dimensions in inches and the bodies are measured in metres, so
// lengths are multiplied or divided by kIn and volumes divided by its cube.
constexpr double kIn = 0.0254;
constexpr double kCubicInch = kIn * kIn * kIn;

class PrimitiveSolidsOcctTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, so it is tested again
    // here. On this return language_ stays null, which the reset in TearDown accepts.
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
    language_ = std::make_unique<solidtest::LanguageFile>();
  }
  void TearDown() override {
    // Closes the language file and puts the former string file back before the base fixture is
    // torn down. Left to the member's destructor, this would happen after the whole TearDown.
    language_.reset();
    solidtest::OcctSolidsTest::TearDown();
  }
  // Walks down from the highest number past solids of status 1, the status an undone solid shows.
  // The result is 0 when no other solid is found.
  static int32_t NewestSolid() {
    int32_t s = SolidCount();
    while (s > 0 && GetSolidStatus(s) == 1) --s;
    return s;
  }
  std::unique_ptr<solidtest::LanguageFile> language_;
};

TEST_F(PrimitiveSolidsOcctTest, ABlockAndASphereArePartSolidsOfTheirClosedFormVolumes) {
  struct Case {
    const char* what;
    bool (*make)();
    double volume;  // cubic inches
    const char* name;
    int32_t kind;
  };
  const Case cases[] = {
      {"block", [] { return CreateBlockSolid({0, 0, 0}, {1, 2, 3}); }, 6, "Block", kOpBlock},
      {"sphere", [] { return CreateSphereSolid({1, 1, 1}, 1); }, 4.0 / 3 * M_PI, "Sphere", kOpSphere},
  };
  for (const Case& c : cases) {
    // A listed solid is deselected by the creation.
    const int32_t other = Add(BiPrimitiveBlock({5 * kIn, 0, 0}, {6 * kIn, kIn, kIn}), "Other");
    GetSolidSelectList().AddBody(other, false);
    // Entry i - 1 tells whether number i was in use before the creation. The new solid is then the
    // number in use now that was free or beyond the table before: with live = {true, false},
    // either 2 or 3 would be found.
    std::vector<bool> live;
    for (int32_t i = 1; i <= SolidCount(); ++i) live.push_back(GetSolidStatus(i) != 1);
    const int32_t count = LiveSolidCount();
    ASSERT_TRUE(c.make()) << c.what;
    EXPECT_EQ(LiveSolidCount(), count + 1) << c.what;
    int32_t s = 0;
    for (int32_t i = 1; i <= SolidCount(); ++i)
      if (GetSolidStatus(i) != 1 && (size_t(i) > live.size() || !live[size_t(i - 1)])) s = i;
    ASSERT_GT(s, 0) << c.what;
    EXPECT_EQ(CBiBody(GetSolidBiId(s)).check(), 0) << c.what;
    // Compared as a ratio, so that 1e-6 is a relative tolerance and serves both the block of 6 and
    // the ball of about 4.19 cubic inches.
    EXPECT_NEAR(Volume(s) / kCubicInch / c.volume, 1, 1e-6) << c.what;
    EXPECT_EQ(Name(s), c.name) << c.what;
    const SolidRec* rec = GetSolidRecPtr(s);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(+(rec->opKind), c.kind) << c.what;
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0) << c.what;
    EXPECT_TRUE(CanUndo()) << c.what;
    UndoLastStep();
    EXPECT_EQ(GetSolidStatus(s), 1) << c.what << ": one undo step takes the solid back";
  }
}

TEST_F(PrimitiveSolidsOcctTest, TheHistoryKeepsTheDimensionsInPartUnits) {
  ASSERT_TRUE(CreateBlockSolid({0.5, 0, -1}, {1, 2, 3}));
  const SolidRec* block = GetSolidRecPtr(NewestSolid());
  ASSERT_NE(block, nullptr);
  const double expected[6] = {0.5, 0, -1, 1, 2, 3};
  // Byte offsets of six consecutive doubles in the operation's data: x, y, z of the first corner,
  // then of the second. The sphere's data has its centre's z at 72 as well, with the radius
  // following at 80.
  const int offsets[6] = {56, 64, 72, 80, 88, 96};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(SolidOpDouble(*block, offsets[i]), expected[i]) << i;
  ASSERT_TRUE(CreateSphereSolid({1, 2, 3}, 0.25));
  const SolidRec* sphere = GetSolidRecPtr(NewestSolid());
  ASSERT_NE(sphere, nullptr);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*sphere, 72), 3);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*sphere, 80), 0.25);
  // The record holds inches while the body is in metres. Divided by kIn, the box must start at x =
  // 1 - 0.25 = 0.75 and end at z = 3 + 0.25 = 3.25.
  const CBiBBox box = CBiBody(GetSolidBiId(NewestSolid())).precise_bbox();
  EXPECT_NEAR(box.minpnt.x / kIn, 0.75, 1e-6) << "the body in modeller units";
  EXPECT_NEAR(box.maxpnt.z / kIn, 3.25, 1e-6);
}

TEST_F(PrimitiveSolidsOcctTest, DimensionsTheModellerRefusesAddNothingAndOpenNoStep) {
  const int32_t count = LiveSolidCount();
  // Both corners have x = 1, so the block has no thickness although its y and z extents are 1 and
  // 2.
  EXPECT_FALSE(CreateBlockSolid({1, 1, 1}, {1, 2, 3})) << "a flat block";
  EXPECT_FALSE(CreateSphereSolid({0, 0, 0}, 0));
  EXPECT_FALSE(CreateSphereSolid({0, 0, 0}, -1));
  EXPECT_EQ(LiveSolidCount(), count);
  EXPECT_FALSE(CanUndo());
}

TEST_F(PrimitiveSolidsOcctTest, DuringAHistoryEditTheNewBodyReplacesTheEditedSolid) {
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn}), "Edited");
  const int32_t count = LiveSolidCount();
  SetEditSolid(true, s);
  ASSERT_TRUE(CreateSphereSolid({0, 0, 0}, 2));
  EXPECT_EQ(LiveSolidCount(), count) << "no solid is added";
  EXPECT_EQ(Name(s), "Edited");
  // A ball of radius 2 has 4/3 pi 8, about 33.5 cubic inches. The edited cube had 1, so this shows
  // that the body under the same number was exchanged, while the name stayed.
  EXPECT_NEAR(Volume(s) / kCubicInch, 4.0 / 3 * M_PI * 8, 1e-5 * 32);
  EXPECT_EQ(+(GetSolidRecPtr(s)->opKind), kOpSphere);
}

}  // namespace
