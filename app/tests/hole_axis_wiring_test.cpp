// The first selected hole feature's axis as the tools made from tool requests read it: in the
// hole's work piece XY CS, with that work piece; nothing while no hole feature is selected.
#include "app/hole_wizard_wiring.h"
#include "app_test_support.h"
#include "toolpaths/holes/hole_tables.h"

namespace apptest {
namespace {

class HoleAxisWiring : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ResetHoleTables();
  }
  void TearDown() override {
    ResetHoleTables();
    AppTest::TearDown();
  }
  // A hole feature on circle `circle` of the current workgroup, its axis and work piece as given.
  static int32_t CircleHole(int32_t circle, const double axis[3], int32_t workPiece) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    r->geoKey = circle * 20 + 2;
    r->workPiece = workPiece;  // kept while the circle gives none
    for (int i = 0; i < 3; ++i) r->axis[i] = axis[i];
    r->segments.push_back(HoleSegment{1, 1, 0, 8, 8, 0, 10});
    return h;
  }
};

TEST_F(HoleAxisWiring, TheFirstSelectedHoleFeatureGivesItsAxisAndWorkPiece) {
  const double up[3] = {0, 0, 1}, side[3] = {-1, 0, 0};
  const int32_t first = CircleHole(1, up, 1), second = CircleHole(2, side, 2);
  double axis[3] = {9, 9, 9};
  int32_t wp = -7;
  EXPECT_FALSE(FirstSelectedHoleAxis(axis, &wp)) << "nothing selected";
  SetHoleSelected(second, true);
  ASSERT_TRUE(FirstSelectedHoleAxis(axis, &wp));
  EXPECT_NEAR(axis[0], -1, 1e-12);
  EXPECT_NEAR(axis[1], 0, 1e-12);
  EXPECT_NEAR(axis[2], 0, 1e-12);
  EXPECT_EQ(wp, 2);
  SetHoleSelected(first, true);
  ASSERT_TRUE(FirstSelectedHoleAxis(axis, &wp));
  EXPECT_NEAR(axis[2], 1, 1e-12) << "the lower number is the first selected";
  EXPECT_EQ(wp, 1);
  // A hole feature without a work piece gives no axis to turn a tool to.
  GetHoleRec(first)->workPiece = -1;
  EXPECT_FALSE(FirstSelectedHoleAxis(axis, &wp));
}

}  // namespace
}  // namespace apptest
