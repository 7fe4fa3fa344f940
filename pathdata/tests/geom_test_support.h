#pragma once
// Small helpers shared by the tests of the analytic element classes.
#include <gtest/gtest.h>

#include "platform/vecmat.h"

namespace geomtest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-9;

inline void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

inline TPt3d Unit(TPt3d v) {
  v.normalize(1.0, 1e-15);
  return v;
}

}  // namespace geomtest
