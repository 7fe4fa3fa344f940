// Sheets revolved from a selected profile with the OpenCASCADE module, measured by Pappus: a
// line at distance r from the axis sweeps 2 pi r h over a whole turn.
#include "solids/operations/profile_sheets.h"
#include "solids/tests/operations/profile_ops_fixture.h"

namespace {

using profiletest::MassOf;
using profiletest::Table;
using ProfileSheets = profiletest::ProfileOpsTest;

TEST_F(ProfileSheets, ALineBesideTheAxisRevolvesIntoACylinderSheetOfItsPappusArea) {
  // Parallel to y at x = 3, from y 0 to 2; the axis along y through x = 1: r = 2, h = 2.
  const GeoRef a = Point({3, 0, 0}), b = Point({3, 2, 0});
  Select({Line(a, b)});
  struct Case {
    double angle;
    double area;
  };
  for (const Case& c : {Case{360, 2 * M_PI * 2 * 2}, Case{-90, M_PI * 2}}) {
    SCOPED_TRACE(c.angle);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    const int32_t solid = RevolveSheetProfile(false, 1, c.angle);
    ASSERT_GT(solid, 0) << BiError();
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.type(), 5);
    EXPECT_EQ(body.check(), 0);
    EXPECT_NEAR(MassOf(solid).area, c.area, 1e-7);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, solid));
    EXPECT_EQ(r.opKind, kOpRevolvedSheet);
    char name[256];
    EXPECT_EQ(std::string(GetSolidName(solid, name)), Text(42, 3));
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    const std::vector<uint8_t> after = Table();
    UndoLastStep();
    EXPECT_EQ(Table(), before);
    RedoNextStep();
    EXPECT_EQ(Table(), after);
  }
}

TEST_F(ProfileSheets, AnglesOutsideAWholeTurnAndAnyButOneProfileAreRefused) {
  const GeoRef a = Point({3, 0, 0}), b = Point({3, 2, 0});
  const GeoRef line = Line(a, b);
  const std::vector<GeoRef> square = Square(5);
  struct Case {
    const char* what;
    int profiles;  // 0 none, 1 the line, 2 the line and the square
    double angle;
    int16_t list, text;
  };
  for (const Case& c : {Case{"0 degrees", 1, 0, 911, 44}, Case{"360.0001", 1, 360.0001, 911, 46},
                        Case{"-360.0001", 1, -360.0001, 911, 45}, Case{"no profile", 0, 90, 56, 19},
                        Case{"two profiles", 2, 90, 56, 26}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    if (c.profiles > 0) Select({line});
    if (c.profiles > 1) Select(square);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    EXPECT_EQ(RevolveSheetProfile(true, 0, c.angle), 0);
    ExpectAlert(c.list, c.text);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
  }
}

}  // namespace
