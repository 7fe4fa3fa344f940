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
  // The whole turn gives 2 pi 2 2 = 8 pi, about 25.13, and the quarter turn a fourth of that, 2
  // pi. The negative angle turns the other way and its area is still positive.
  for (const Case& c : {Case{360, 2 * M_PI * 2 * 2}, Case{-90, M_PI * 2}}) {
    SCOPED_TRACE(c.angle);
    // Taken anew in each pass, because the redo at the end of the first one leaves its sheet in
    // the table. The selection is made once, so the second pass also needs the line to be still
    // selected by then.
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
  // The limits are tried just past their ends, since 360 itself is accepted by the test above.
  // Zero, too large and too small an angle each have their own text in list 911, while a wrong
  // number of profiles is answered from list 56.
  for (const Case& c : {Case{"0 degrees", 1, 0, 911, 44}, Case{"360.0001", 1, 360.0001, 911, 46},
                        Case{"-360.0001", 1, -360.0001, 911, 45}, Case{"no profile", 0, 90, 56, 19},
                        Case{"two profiles", 2, 90, 56, 26}}) {
    SCOPED_TRACE(c.what);
    // Without this the selections would add up from case to case, and "no profile" would still
    // find the line.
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

namespace {

// At file scope because FixedStock is a plain function without access to the fixture. It reads the
// box at each call, so a test can install the hook once and then change the stock between
// commands.
CBox3d gStock;
bool FixedStock(int32_t, CBox3d& box) {
  box = gStock;
  return true;
}

class PlanarSheets : public profiletest::ProfileOpsTest {
 protected:
  void TearDown() override {
    // The hooks outlive the fixture object, so the defaults are put back here, also after a failed
    // assertion. Otherwise later tests would go on getting the stock box of this one.
    SetProfileSheetHooks(ProfileSheetHooks{});
    profiletest::ProfileOpsTest::TearDown();
  }
};

TEST_F(PlanarSheets, EachSelectedClosedProfileBoundsAFlatSheetOfItsArea) {
  Select(Square(0));
  Select(Polygon({{3, 0, 0}, {5, 0, 0}, {5, 3, 0}}));  // a right triangle of area 3
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  MakePlanarSheets();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  std::vector<double> areas;
  for (int32_t i : Solids()) {
    const CBiBody body(GetSolidBiId(i));
    EXPECT_EQ(body.type(), 5);
    EXPECT_EQ(body.check(), 0);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, i));
    EXPECT_EQ(r.opKind, kOpPlanarSheets);
    EXPECT_EQ(r.cs, cs_);
    areas.push_back(MassOf(i).area);
  }
  ASSERT_EQ(areas.size(), 2u) << BiError();
  // Solids() lists by ascending number, so these two lines also check that the sheets are made in
  // the order of selection: the square first, then the triangle of 2 * 3 / 2 = 3.
  EXPECT_NEAR(areas[0], 1, 1e-7);
  EXPECT_NEAR(areas[1], 3, 1e-7);
  EXPECT_EQ(UndoHistoryCount(), steps + 1) << "one step for all the sheets";
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

TEST_F(PlanarSheets, WithNoProfileOnePlaneLiesOverTheStockAtZeroClampedIntoItsHeight) {
  SetProfileSheetHooks(ProfileSheetHooks{FixedStock});
  struct Case {
    double zmin, zmax, want;
  };
  // The plane goes to z = 0 moved to the nearest height within the stock: a stock from -2 to -1
  // gives its top, -1 to 1 contains 0, and 0.5 to 3 gives its bottom.
  for (const Case& c : {Case{-2, -1, -1}, Case{-1, 1, 0}, Case{0.5, 3, 0.5}}) {
    SCOPED_TRACE(c.zmin);
    gStock.min = {0, 0, c.zmin};
    gStock.max = {4, 2, c.zmax};
    // The sheets of earlier cases stay in the table, so the count is compared with the one before
    // the command and the new sheet is taken as the highest number.
    const size_t had = Solids().size();
    MakePlanarSheets();
    ASSERT_EQ(Solids().size(), had + 1) << BiError();
    const int32_t s = Solids().back();
    EXPECT_EQ(CBiBody(GetSolidBiId(s)).check(), 0);
    CBox3d box;
    GetSolidPreciseBox(s, cs_, box);
    EXPECT_NEAR(box.min.z, c.want, 1e-7);
    EXPECT_NEAR(box.max.z, c.want, 1e-7);
    // Centred on the stock and reaching past it.
    EXPECT_NEAR(box.min.x + box.max.x, 4, 1e-7);
    EXPECT_NEAR(box.min.y + box.max.y, 2, 1e-7);
    // One side in each direction is enough given the centring above: if min.x is below 0, max.x is
    // above 4, and if max.y is above 2, min.y is below 0.
    EXPECT_LT(box.min.x, 0);
    EXPECT_GT(box.max.y, 2);
  }
}

}  // namespace
