// The tip of a hole's tool and the depth its cone adds.
#include "toolpaths/holes/hole_tool_tip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/op_services.h"

namespace {

struct TipCase {
  const char* what;
  HoleToolValues v;
  bool tip;
  double radius;
  double half;
};

TEST(HoleToolTip, RadiusAndHalfAngleByKind) {
  const TipCase cases[] = {
      {"drill 118", {6, 5, 0, 118, 5, 0}, true, 5, 59},
      {"flat end mill", {1, 0.25, 0.25, 180, 0.25, 0}, false, 0.25, 90},
      {"tip radius within 5e-5", {6, 0.5, 0.50004, 118, 0.5, 0}, false, 0.5, 59},
      {"angle under 0.001", {6, 0.5, 0, 0.0005, 0.5, 0}, true, 0.5, 90},
      {"angle over 179.999", {6, 0.5, 0, 179.9995, 0.5, 0}, true, 0.5, 90},
      {"angle just inside", {6, 0.5, 0, 179.998, 0.5, 0}, true, 0.5, 89.999},
      {"centre drill: shank and taper", {7, 0.0625, 0, 118, 0.25, 60}, true, 0.25, 30},
      {"centre drill with equal radii", {7, 0.25, 0, 118, 0.25, 60}, false, 0.25, 30},
  };
  for (const TipCase& c : cases) {
    double r = -1, h = -1;
    EXPECT_EQ(HoleToolTipFromValues(c.v, &r, &h), c.tip) << c.what;
    EXPECT_DOUBLE_EQ(r, c.radius) << c.what;
    EXPECT_NEAR(h, c.half, 1e-12) << c.what;
  }
}

TEST(HoleToolTip, NoToolOrAToolOfAnotherClassHasNoTip) {
  SetOpServiceHooks(OpServiceHooks{});
  double r = -1, h = -1;
  EXPECT_FALSE(HoleToolTipRadiusAngle(0, &r, &h));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(h, 90);
  EXPECT_FALSE(HoleToolTipRadiusAngle(-3, &r, &h));
  EXPECT_FALSE(HoleToolTipRadiusAngle(12, &r, &h));  // no tool at the number
}

TEST(HoleToolTip, TipLengthUsesTheSmallerOfToolAndHoleRadius) {
  EXPECT_NEAR(ToolTipLength(0.5, 0.25, 59), 0.15022, 5e-6);
  EXPECT_NEAR(ToolTipLength(0.3, 0.25, 59), 0.15 / std::tan(59 * M_PI / 180), 1e-12);
  EXPECT_NEAR(ToolTipLength(2.0, 0.25, 45), 0.25, 1e-12);
}

}  // namespace
