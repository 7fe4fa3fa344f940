/*
 * Checks that a point is new to a list unless an entry's last three values match it within
 * tolerance; empty and null lists make it new.
 */
#include "geometry/param_points.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamPoints, DistinctWithinTheUnitTolerance) {
  const ParamPoint32 list[] = {{0.1, 1, 2, 3}, {0.2, 4, 5, 6}};
  EXPECT_FALSE(PointNotInList(TPt3d{4, 5, 6.00001}, list, 2));
  EXPECT_TRUE(PointNotInList(TPt3d{4, 5, 6.1}, list, 2));
  EXPECT_TRUE(PointNotInList(TPt3d{4, 5, 6}, list, 0));
  EXPECT_TRUE(PointNotInList(TPt3d{4, 5, 6}, static_cast<const ParamPoint32*>(nullptr), 3));
  const ParamPoint40 wide[] = {{0, 0, 1, 2, 3}};
  EXPECT_FALSE(PointNotInList(TPt3d{1, 2, 3}, wide, 1));
}

}  // namespace
