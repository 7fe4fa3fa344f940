// The body properties' mass values of the real modeller's bodies in an inch part, against closed
// forms: a 1 x 2 inch planar sheet shows its area and its boundary length, a sphere of radius
// 1 inch its area and volume, each within the bound shown beside it.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/curves/modeller_units.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/windows/body_properties.h"

namespace {

constexpr double kIn = 0.0254;

class BodyPropertiesOcct : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
  }
};

TEST_F(BodyPropertiesOcct, ASheetShowsItsAreaAndBoundaryLengthAndASphereItsAreaAndVolume) {
  // The rectangle swept from a 1-inch line by 2 inches.
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() || BiShapeEdgeLine({0, 0, 0}, {kIn, 0, 0}) || BiShapeEnd() ||
                BiShapeListEnd(),
            0);
  const int32_t sheet = Add(BiShapeExtrude(1, CBiVector(0, 2 * kIn, 0), 0, 1), "sheet");
  const int32_t ball = Add(BiPrimitiveSphere({0, 0, 0}, kIn), "ball");
  const struct {
    const char* what;
    int32_t solid;
    double area, second;  // the second value: the boundary length of the sheet, the ball's volume
  } cases[] = {{"sheet", sheet, 2, 6}, {"ball", ball, 4 * M_PI, 4.0 / 3 * M_PI}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(GetSolidBiId(c.solid), 0u);
    double out[4] = {-1, -1, -1, -1};
    ASSERT_EQ(ComputeSolidMassValues(c.solid, 0.875, out), 4);
    EXPECT_NEAR(out[0], c.area, std::max(out[1], 1e-9 * c.area));
    EXPECT_NEAR(out[2], c.second, std::max(out[3], 1e-9 * c.second));
    EXPECT_GE(out[1], 0);
    EXPECT_GE(out[3], 0);
    EXPECT_LT(out[1], 1e-3 * c.area);
    EXPECT_LT(out[3], 1e-3 * c.second);
  }
}

}  // namespace
