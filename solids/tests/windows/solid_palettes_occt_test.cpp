// The solid palettes' dialogs and items on the OpenCASCADE modeller, driven through their item
// hits: every result passes the modeller's own check (BRepCheck_Analyzer) and is measured
// against its closed form (sphere, block, prism, frustum, cylinder, loft of two squares, the
// union, difference and intersection of two cubes overlapping by half, lumps adding up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/operations/primitive_solids.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/tests/windows/palette_occt_fixture.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

// Each test lists the live solids, hits a dialog or palette item, and measures only what was added
// since. Solids from earlier steps may therefore stay in the table without disturbing a later
// measurement.
class PaletteSolids : public solidtest::OcctPaletteTest {
 protected:
  // The live solids, in slot order.
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (IsSolidLive(n)) out.push_back(n);
    return out;
  }
  // The live solids that were not live in `before`.
  static std::vector<int32_t> Made(const std::vector<int32_t>& before) {
    // Solids are compared by slot number alone, so a number live both before and after counts as
    // old. The list passed in must be taken just before the step under test.
    std::vector<int32_t> out;
    for (int32_t n : Live())
      if (std::find(before.begin(), before.end(), n) == before.end()) out.push_back(n);
    return out;
  }
  // The one solid made since `before`, checked by the modeller; its volume.
  static double NewSolidVolume(const std::vector<int32_t>& before) {
    const std::vector<int32_t> made = Made(before);
    EXPECT_EQ(made.size(), 1u);
    // With any other count than one the result is -1, which matches no expected volume, so the
    // caller's comparison fails as well.
    return made.size() == 1 ? Volume(made[0]) : -1;
  }
  static double Volume(int32_t solid) {
    const CBiBody b(GetSolidBiId(solid));
    EXPECT_EQ(b.check(), 0) << solid;
    double v = 0;
    EXPECT_EQ(b.mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    return v;
  }
  void Square(double z, double width = 1, double height = 1) {
    // The four corners are joined in turn into a closed outline, and its lines are added to the
    // geometry selection, where the dialogs find their profile. Nothing is cleared first: two
    // calls at different heights give the loft its two sections.
    const GeoRef a = Point({0, 0, z}), b = Point({width, 0, z}), c = Point({width, height, z}), d = Point({0, height, z});
    for (const GeoRef& l : {Line(a, b), Line(b, c), Line(c, d), Line(d, a)}) GetGeoSelectList().Add(l, false);
  }
  static void Set(int16_t w, int16_t item, double v) { SetItemRealValue(w, item, v); }
};

TEST_F(PaletteSolids, TheSphereAndBlockDialogsMakeTheirClosedForms) {
  ToggleSphereDialog(true);
  for (int16_t i : {2, 5, 8}) Set(kSphereWindow, i, 0);
  // With the centre fields at zero and a radius of 2, the volume is 4/3 * pi * 8 = 32 * pi / 3,
  // about 33.51.
  Set(kSphereWindow, 11, 2);
  std::vector<int32_t> before = Live();
  SphereItemHit(1);
  EXPECT_NEAR(NewSolidVolume(before), 32 * M_PI / 3, 1e-6);

  ToggleBlockDialog(true);
  // The sides are 1, 2 and 3, giving a volume of 6.
  const double corners[][2] = {{0, 1}, {0, 2}, {0, 3}};  // x, y, z: first and second corner
  const int16_t first[] = {2, 8, 14}, second[] = {5, 11, 17};
  for (int i = 0; i < 3; ++i) {
    Set(kBlockWindow, first[i], corners[i][0]);
    Set(kBlockWindow, second[i], corners[i][1]);
  }
  before = Live();
  BlockItemHit(1);
  EXPECT_NEAR(NewSolidVolume(before), 6, 1e-9);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(PaletteSolids, TheExtrudeDialogMakesAPrismOrWithItsDraftBoxAFrustumFromZero) {
  ToggleExtrudeDialog(true);
  Square(0);
  // Item 2 is the end of the sweep and item 5 its start: the unit square swept from 0 to 2 has
  // volume 2.
  Set(kExtrudeWindow, 2, 2);
  Set(kExtrudeWindow, 5, 0);
  std::vector<int32_t> before = Live();
  ExtrudeItemHit(1);
  EXPECT_NEAR(NewSolidVolume(before), 2, 1e-9);

  // Draft on: the start (item 5) is ignored, the sweep runs from 0 with item 9's angle.
  Square(0);
  ExtrudeItemHit(11);
  // A start that was wrongly used would show: the height would be 1.3 instead of 2.
  Set(kExtrudeWindow, 5, 0.7);
  Set(kExtrudeWindow, 9, 5);
  before = Live();
  ExtrudeItemHit(1);
  // Over a height of 2 each side leans in by 2 * tan 5 degrees, about 0.175, so the top is about
  // 0.65 wide.
  const double top = 1 - 2 * 2 * std::tan(5 * M_PI / 180);
  // A frustum holds h / 3 * (A1 + A2 + sqrt(A1 * A2)). The areas are 1 and top * top, whose root
  // is top, so this comes to about 1.382.
  const double frustum = 2.0 / 3.0 * (1 + top * top + top);
  EXPECT_NEAR(NewSolidVolume(before), frustum, 1e-6 * frustum);
}

TEST_F(PaletteSolids, TheRevolveDialogTurnsASquareAgainstTheAxisIntoACylinder) {
  ToggleRevolveDialog(true);
  ASSERT_TRUE(TKGetItemValue(kRevolveWindow, 3));  // about Y
  Square(0);
  Set(kRevolveWindow, 4, 0);
  // No offset and a full turn: the unit square touching the Y axis sweeps a cylinder of radius 1
  // and height 1, volume pi.
  Set(kRevolveWindow, 7, 360);
  std::vector<int32_t> before = Live();
  RevolveItemHit(1);
  EXPECT_NEAR(NewSolidVolume(before), M_PI, 1e-6);
  // A 1 x 2 rectangle against both axes: about Y radius 1 and height 2, about X (button 2)
  // radius 2 and height 1.
  const struct {
    int16_t button;
    double volume;
  } cases[] = {{3, 2 * M_PI}, {2, 4 * M_PI}};
  // The unit square would give pi about either axis, so only unequal sides can tell the buttons
  // apart. The offset and angle entered above stay in force for both cases.
  for (const auto& c : cases) {
    RevolveItemHit(c.button);
    EXPECT_TRUE(TKGetItemValue(kRevolveWindow, c.button));
    Square(0, 1, 2);
    before = Live();
    RevolveItemHit(1);
    EXPECT_NEAR(NewSolidVolume(before), c.volume, 1e-6) << c.button;
  }
}

TEST_F(PaletteSolids, TheLoftDialogJoinsTwoSquaresOneApart) {
  ToggleLoftDialog(true);
  // The same unit outline at z = 0 and z = 1 makes the loft a unit cube.
  Square(0);
  Square(1);
  const std::vector<int32_t> before = Live();
  LoftItemHit(1);
  EXPECT_NEAR(NewSolidVolume(before), 1, 1e-6);
}

TEST_F(PaletteSolids, TheBooleanItemsCombineTwoCubesOverlappingByHalf) {
  ToggleSolidModelingPalette(true);
  const struct {
    int16_t item;
    double volume;
  } cases[] = {{6, 1.5}, {7, 0.5}, {8, 0.5}};
  // The cubes share the slab from x = 0.5 to 1, volume 0.5. The union holds 1 + 1 - 0.5 = 1.5, and
  // the difference and the intersection hold 0.5 each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<int32_t> at = Live();
    ASSERT_TRUE(CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(1, 1, 1)));
    const int32_t a = Made(at).at(0);
    at = Live();
    ASSERT_TRUE(CreateBlockSolid(CBiPoint(0.5, 0, 0), CBiPoint(1.5, 1, 1)));
    const int32_t b = Made(at).at(0);
    // Taken again after both cubes exist, so that only the result of the operation counts as new.
    at = Live();
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddBody(a, false);
    GetSolidSelectList().AddBody(b, false);
    // The whole operation must add exactly one undo step, whatever happens to its two sources.
    const int32_t steps = UndoHistoryCount();
    SolidModelingItemHit(c.item, false);
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    EXPECT_NEAR(NewSolidVolume(at), c.volume, 1e-9);
  }
}

TEST_F(PaletteSolids, TheLumpsItemSplitsABodyOfTwoIntoPiecesThatAddUp) {
  ToggleSolidModelingPalette(true);
  std::vector<int32_t> at = Live();
  ASSERT_TRUE(CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(1, 1, 1)));
  const int32_t a = Made(at).at(0);
  at = Live();
  // This block is 2 long and starts at x = 3, clear of the first one ending at x = 1. Their union
  // is one body of two separate lumps with volume 1 + 2 = 3.
  ASSERT_TRUE(CreateBlockSolid(CBiPoint(3, 0, 0), CBiPoint(5, 1, 1)));
  const int32_t b = Made(at).at(0);
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(b, false);
  const int32_t two = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(two, 0);
  const double whole = Volume(two);
  EXPECT_NEAR(whole, 3, 1e-9);
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(two, false);
  at = Live();
  SolidModelingItemHit(9, false);
  const std::vector<int32_t> pieces = Made(at);
  // This has to stop the test on a wrong count, because both pieces are indexed next.
  ASSERT_EQ(pieces.size(), 2u);
  const double v1 = Volume(pieces[0]), v2 = Volume(pieces[1]);
  EXPECT_NEAR(v1 + v2, whole, 1e-9);
  // The order of the pieces is left open, so the smaller one is checked: with a sum of 3, a
  // smaller piece of 1 leaves 2 for the other.
  EXPECT_NEAR(std::min(v1, v2), 1, 1e-9);
}

}  // namespace
