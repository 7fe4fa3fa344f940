// Turn roughing of a turned profile measured with Boost.Geometry: a round-nosed tool of radius r
// is a disc on the path. The tool's centre may go where the part grown by the allowance and r
// is not; roughing must keep the disc out of the part grown by the allowance, and leave exactly
// the stock a disc can leave: the part grown by the allowance, with a fillet in each concave
// corner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/rough_test_support.h"
#include "toolpaths/tests/lathe/stored_moves.h"

namespace {
using roughtest::MotionOf;
using roughtest::Moves;
using roughtest::Ring;

constexpr double kNose = 0.06;      // r
constexpr double kAllowance = 0.02; // a
constexpr double kTol = 0.0005;     // t
constexpr int kPerCircle = 360;

class RoughOracleTest : public roughtest::RoughTest {};

// Below the profile down to -1: a chamfer at the end (x 0), the diameter 0.4 up to x -1.5, a
// step up to 0.7 whose outer corner is rounded with radius 0.1, and 0.7 up to the chuck (x -3).
Ring Part() {
  Ring p = {{-3, -1, 0}, {0, -1, 0}, {0, 0.3, 0}, {-0.1, 0.4, 0}, {-1.5, 0.4, 0}, {-1.5, 0.6, 0}};
  const double pi = 3.14159265358979323846;
  for (int k = 1; k < 90; ++k) {
    const double t = k * pi / 180.0;
    p.push_back(TPt3d{-1.6 + 0.1 * std::cos(t), 0.6 + 0.1 * std::sin(t), 0});
  }
  p.push_back(TPt3d{-1.6, 0.7, 0});
  p.push_back(TPt3d{-3, 0.7, 0});
  return p;
}

double ProfileLength() { return 0.3 + std::hypot(0.1, 0.1) + 1.4 + 0.2 + 0.1 * 3.14159265 / 2 + 1.4; }

TEST_F(RoughOracleTest, TheRoughedStockIsThePartGrownByTheAllowance) {
  const Ring part = Part();
  // Where the tool's centre may rough: the bar grown by r, less the part grown by a + r.
  CBox3d box;
  box.min = TPt3d{-3 - kNose, -0.5, 0};
  box.max = TPt3d{kNose, 1 + kNose, 0};
  const std::vector<Ring> rings = roughtest::BoxMinusGrown(box, part, kAllowance + kNose, kPerCircle);
  ASSERT_EQ(rings.size(), 1u);
  CPathRgn region(1, 0);
  roughtest::AddRingInBox(region, rings[0], box);
  if (HasFatalFailure()) return;

  info_.set(OpInfoField<double>{767}, 0.1);
  for (int32_t mode : {0, 2}) {
    info_.set(OpInfoField<int32_t>{439}, mode);
    std::vector<CPath> out(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(region, region, int16_t(tool_), 0, &info_, out);
    const Moves moves = MotionOf(out[0]);
    ASSERT_GT(moves.size(), 10u);
    // Never into the part, nor into its allowance.
    EXPECT_LT(roughtest::SweptInside(moves, kNose, part, -kTol, kPerCircle), 1e-12) << mode;
    EXPECT_LT(roughtest::SweptInside(moves, kNose, part, kAllowance - kTol, kPerCircle), 1e-9)
        << mode;
    // All the rest of the bar is gone.
    const Ring bar = {{-3, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-3, 1, 0}};
    const double err = roughtest::StockLeftError(bar, moves, kNose, part, kAllowance, kPerCircle);
    EXPECT_LT(err, kTol * ProfileLength()) << mode;
    out[0].close();
  }
}


// The outline sweep itself, against the area worked out by hand: a convex outline (swept as the
// hull of its two ends) and one with a notch (swept as the union of its edges' parallelograms).
struct OutlineSweepCase {
  const char* name;
  Ring outline;
  TPt3d along;
  double area;
};

class OutlineSweepArea : public testing::TestWithParam<OutlineSweepCase> {};

TEST_P(OutlineSweepArea, IsTheAreaTheOutlineCoversOnItsWay) {
  const OutlineSweepCase& c = GetParam();
  const Ring everywhere = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
  const Moves moves = {{TPt3d{0, 0, 0}, c.along}};
  EXPECT_NEAR(roughtest::OutlineSweptInside(c.outline, moves, everywhere, 0, kPerCircle), c.area,
              1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    EachShape, OutlineSweepArea,
    testing::Values(
        // The unit square along (2, 1): its area and the move's length times the square's width
        // across the move, sqrt(5) * 3 / sqrt(5).
        OutlineSweepCase{"Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {2, 1, 0}, 4},
        // An L of three unit cells moved 3 to the right: its lower row reaches over 5, its
        // upper over 4.
        OutlineSweepCase{"Notched",
                         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                         {3, 0, 0},
                         9}),
    [](const testing::TestParamInfo<OutlineSweepCase>& i) { return std::string(i.param.name); });

}  // namespace
