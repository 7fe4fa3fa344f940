/*
 * Checks which elements AppendMotionClean appends as they are, turns into a line or leaves out,
 * under a tolerance of 0.001 that is set for each test and put back afterwards. Each row runs on
 * an emptied path, and an appended element must keep the end points of its source.
 */
#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/xform/motion_clean.h"

namespace {

using readtest::Arc;
using readtest::Line;

class MotionCleanTest : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    saved_ = xAccuracy;
    xAccuracy = 0.001;
  }
  void TearDown() override {
    xAccuracy = saved_;
    PathFixture::TearDown();
  }
  double saved_ = 0;
};

TEST_F(MotionCleanTest, DegenerateMovesAreDroppedOrStraightened) {
  CFeature marker;
  MakeMarkerFeature("MRK.test", marker);
  // An arc of 359.99 degrees about (0, 0) of radius 1: its ends lie 1.7e-4 apart.
  const CFeature nearlyClosed = Arc({0, 0, 0}, 1, 0, 359.99, 1);
  // A small gap between the ends is not enough to drop an element: the arc with ends 1.7e-4 apart
  // becomes a line, and the full circle, whose ends coincide, stays a circle. The line of length
  // 1e-7 goes, yet the one of 0.0005 stays although it is below the tolerance.
  struct Case {
    const char* name;
    CFeature f;
    int32_t count;   // elements appended
    int32_t type;    // of the appended element
  } cases[] = {
      {"line", Line({0, 0, 0}, {1, 0, 0}), 1, kFeatLine},
      {"zero-length line", Line({1, 1, 0}, {1, 1.0000001, 0}), 0, 0},
      {"short line kept", Line({0, 0, 0}, {0.0005, 0, 0}), 1, kFeatLine},
      {"full circle", Arc({0, 0, 0}, 1, 0, 360, 1), 1, kFeatCircle},
      {"nearly closed arc", nearlyClosed, 1, kFeatLine},
      {"half circle", Arc({0, 0, 0}, 1, 0, 180, 1), 1, kFeatCircle},
      {"marker", marker, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    AppendMotionClean(c.f, path_);
    ASSERT_EQ(path_.count(), c.count);
    if (c.count == 0) continue;
    CFeature got;
    ASSERT_TRUE(path_.get(0, got));
    EXPECT_EQ(int32_t(got.type), c.type);
    readtest::ExpectPt(got.start(), c.f.start());
    readtest::ExpectPt(got.end(), c.f.end());
  }
}

}  // namespace
