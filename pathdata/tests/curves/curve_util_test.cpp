// The curve library's small point helpers.
#include "pathdata/curves/curve_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The point at an angle and a distance from an origin, against cos and sin of the angle in
// radians; the height is the origin's whatever the angle.
TEST(CurveUtil, PointAtAngleKeepsTheOriginsHeight) {
  struct Case {
    double angle, length;
  } cases[] = {{0, 2}, {90, 2}, {210, 3.5}, {-45, 1}, {720 + 30, 4}};
  const TPt3d origin{1, -2, 7};
  for (const Case& c : cases) {
    TPt3d p{9, 9, 9};
    const TPt3d& got = PointAtAngle(p, origin, c.angle, c.length);
    EXPECT_EQ(&got, &p);
    const double a = c.angle * M_PI / 180;
    EXPECT_NEAR(p.x, 1 + c.length * std::cos(a), 1e-12) << c.angle;
    EXPECT_NEAR(p.y, -2 + c.length * std::sin(a), 1e-12) << c.angle;
    EXPECT_EQ(p.z, 7);
  }
}

}  // namespace
