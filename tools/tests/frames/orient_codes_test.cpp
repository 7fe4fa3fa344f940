#include <gtest/gtest.h>

#include <cmath>

#include "geometry/plane_geom.h"
#include "tools/frames/tool_frames.h"

namespace {

// A rotation about a coordinate axis (0 X, 1 Y, 2 Z) by degrees, written out from the rotation
// formula so the test does not lean on the matrix library.
trMatrix Turn(int axis, double degrees) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  trMatrix m;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m.m[a][a] = c;
  m.m[a][b] = -s;
  m.m[b][a] = s;
  m.m[b][b] = c;
  m.cls = kMatOrient;
  return m;
}

struct CodeCase {
  const char* what;
  trMatrix m;
  int32_t map[8];
};

class OrientCodesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPartUnits(true); }
  void TearDown() override { SetPartUnits(true); }
};

TEST_F(OrientCodesTest, MillCodesFollowTheFrame) {
  const CodeCase cases[] = {
      {"identity", trMatrix{}, {0, 1, 2, 3}},
      {"half turn about Z", Turn(2, 180), {2, 3, 0, 1}},
      // A quarter turn about Z carries -X onto -Y and +Y onto -X.
      {"quarter turn about Z", Turn(2, 90), {3, 0, 1, 2}},
      {"half turn about X", Turn(0, 180), {0, 3, 2, 1}},
  };
  for (bool inches : {true, false}) {
    SetPartUnits(inches);
    for (const auto& c : cases) {
      for (int32_t code = 0; code < 4; ++code) {
        EXPECT_EQ(TransformMillOrientation(code, c.m), c.map[code]) << c.what << " code " << code;
      }
    }
  }
}

TEST_F(OrientCodesTest, LatheCodesFollowTheFrameAndTurnOverWithZ) {
  const CodeCase cases[] = {
      {"identity", trMatrix{}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"half turn about Z", Turn(2, 180), {2, 3, 0, 1, 6, 7, 4, 5}},
      // Z reversed: Y flips sign and the insert turns over; X keeps its direction.
      {"half turn about X", Turn(0, 180), {3, 2, 1, 0, 7, 6, 5, 4}},
      // Z reversed with X flipped: Y keeps its direction and the insert turns over.
      {"half turn about Y", Turn(1, 180), {1, 0, 3, 2, 5, 4, 7, 6}},
  };
  for (const auto& c : cases) {
    for (int32_t code = 0; code < 8; ++code) {
      EXPECT_EQ(TransformLatheOrientation(code, c.m), c.map[code]) << c.what << " code " << code;
    }
  }
}

TEST_F(OrientCodesTest, DirectionsMatchWithinThePartTolerance) {
  // 0.002 degrees moves a unit direction by about 3.5e-5: within the inch tolerance (5e-5) and
  // the millimetre one; 0.01 degrees (1.7e-4) is within neither, and the code stays as it was.
  SetPartUnits(true);
  EXPECT_EQ(TransformMillOrientation(0, Turn(2, 180.002)), 2);
  EXPECT_EQ(TransformLatheOrientation(0, Turn(2, 180.002)), 2);
  EXPECT_EQ(TransformMillOrientation(0, Turn(2, 180.01)), 0);
  // 0.05 degrees (8.7e-4) is within the millimetre tolerance (0.00127) only.
  EXPECT_EQ(TransformMillOrientation(1, Turn(2, 180.05)), 1);
  SetPartUnits(false);
  EXPECT_EQ(TransformMillOrientation(1, Turn(2, 180.05)), 3);
}

TEST_F(OrientCodesTest, UnknownCodesAndOffAxisTurnsKeepTheCode) {
  EXPECT_EQ(TransformMillOrientation(4, Turn(2, 180)), 4);
  EXPECT_EQ(TransformMillOrientation(-1, trMatrix{}), -1);
  EXPECT_EQ(TransformLatheOrientation(8, Turn(2, 180)), 8);
  EXPECT_EQ(TransformMillOrientation(2, Turn(2, 45)), 2);
  EXPECT_EQ(TransformLatheOrientation(5, Turn(2, 45)), 5);
}

TEST_F(OrientCodesTest, TablesGiveDirectionAndFlip) {
  TPt3d d;
  bool flip = false;
  ASSERT_TRUE(GetMillOrientDir(3, d));
  EXPECT_EQ(d.y, -1);
  ASSERT_TRUE(GetLatheOrientEntry(4, d, flip));
  EXPECT_EQ(d.x, 1);
  EXPECT_TRUE(flip);
  ASSERT_TRUE(GetLatheOrientEntry(7, d, flip));
  EXPECT_FALSE(flip);
  EXPECT_FALSE(GetMillOrientDir(4, d));
  EXPECT_FALSE(GetLatheOrientEntry(-1, d, flip));
}

}  // namespace
