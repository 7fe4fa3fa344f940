// The edit of a move and the rebuild of the union made from it, with the OpenCASCADE module.
// Oracles: OpenCASCADE's own BRepCheck_Analyzer (CBiBody::check) on every result and the
// volumes in closed form: a 1-inch block A at the origin moved by (0, 0, 0) and united with a
// 1-inch block B over x 0.5 to 1.5 is 1.5 in³; A's move edited to (0.5, 0, 0) puts A on B, and
// the rebuilt union is 1 in³.
#include <gtest/gtest.h>

#include <string>

#include "pathdata/curves/modeller_units.h"
#include "solids/build/operation_edit.h"
#include "solids/build/rebuild.h"
#include "solids/build/solid_booleans.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "toolkit/debug_report.h"

namespace {

class OcctRebuild : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    OcctSolidsTest::SetUp();
    if (IsSkipped()) return;
    ResetRebuildState();
    InstallOperationEdit();
    ClearDebugReports();
  }
  void TearDown() override {
    EndSolidEdit();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    ResetRebuildState();
    OcctSolidsTest::TearDown();
  }
  static int32_t Cube(const char* name, double x0) {
    const double k = ModellerToFactor();
    const int32_t s = Add(BiPrimitiveBlock({x0 * k, 0, 0}, {(x0 + 1) * k, k, k}), name);
    const double lo[3] = {x0, 0, 0}, hi[3] = {x0 + 1, 1, 1};
    RecordBlock(s, lo, hi);
    return s;
  }
  static int32_t Move(int32_t source, double dx) {
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(source, false);
    TranslateSelection(WriteTranslate({dx, 0, 0, 0}), true, nullptr);
    const int32_t image = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    return image;
  }
  static double Inches3(int32_t solid) {
    const double k = ModellerToFactor();
    return Volume(solid) / (k * k * k);
  }
};

TEST_F(OcctRebuild, AnEditedMoveUnderAUnionIsRebuiltIntoTheSameSolid) {
  const int32_t a = Cube("A", 0);
  const int32_t b = Cube("B", 0.5);
  const int32_t moved = Move(a, 0);
  ASSERT_GT(moved, 0);
  const int32_t u = BooleanSolids(kBoolOpUnion, moved, b);
  ASSERT_GT(u, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(u)).check(), 0);
  EXPECT_NEAR(Inches3(u), 1.5, 1e-6);
  const std::string unionName = Name(u);

  // The edit: the move reopened, its operand shown, and applied again with the new X.
  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(GetSolidStatus(a), 0);
  EXPECT_EQ(Move(a, 0.5), moved);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetSolidStatus(a), 3);
  EXPECT_EQ(CBiBody(GetSolidBiId(moved)).check(), 0);
  EXPECT_NEAR(Inches3(moved), 1, 1e-6);
  EXPECT_NEAR(Inches3(u), 1.5, 1e-6);

  GetSolidSelectList().AddBody(u, false);
  RebuildSelectedSolids();
  EXPECT_TRUE(LastRebuildFailures().empty());
  EXPECT_TRUE(DebugReportsSeen().empty());
  EXPECT_EQ(CBiBody(GetSolidBiId(u)).check(), 0);
  EXPECT_NEAR(Inches3(u), 1, 1e-6);
  const CBiBBox box = CBiBody(GetSolidBiId(u)).precise_bbox();
  EXPECT_NEAR(box.minpnt.x / ModellerToFactor(), 0.5, 1e-6);
  EXPECT_NEAR(box.maxpnt.x / ModellerToFactor(), 1.5, 1e-6);
  EXPECT_EQ(Name(u), unionName);
  EXPECT_EQ(GetSolidStatus(u), 0);
  EXPECT_EQ(+GetSolidRecPtr(u)->sourceRevision, +GetSolidRecPtr(moved)->revision);
}

}  // namespace
