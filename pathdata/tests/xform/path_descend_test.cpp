// A path turned round to run downward from where it started, and the paths left alone.
#include "pathdata/xform/path_descend.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::ExpectPt;
using readtest::Line;

class PathDescendTest : public readtest::PathFixture {};

TEST_F(PathDescendTest, ARisingPathIsReversedAndMovedDownByItsRise) {
  // (0,0) -> (1,1) -> (2,3), a marker in front: the rise is 3.
  Add({readtest::Control(1), Line({0, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {2, 3, 0.5})});
  double d = 0;
  EXPECT_TRUE(PathRise(path_, &d));
  EXPECT_DOUBLE_EQ(d, 3);
  MakePathDescend(path_);
  // Reversed, (2,3) -> (1,1) -> (0,0), then moved by (0, -3, 0).
  TPt3d first{}, last{};
  ASSERT_TRUE(path_.first_point(&first, nullptr));
  ASSERT_TRUE(path_.last_point(&last, nullptr));
  ExpectPt(first, {2, 0, 0.5});
  ExpectPt(last, {0, -3, 0});
  EXPECT_FALSE(PathRise(path_, &d));
  EXPECT_DOUBLE_EQ(d, -3);
}

TEST_F(PathDescendTest, LevelAndDescendingPathsAreLeftAsTheyAre) {
  const std::vector<std::vector<CFeature>> paths = {
      {Line({0, 5, 0}, {1, 4, 0}), Line({1, 4, 0}, {2, 1, 0})},  // descending
      {Line({0, 2, 0}, {1, 7, 0}), Line({1, 7, 0}, {2, 2, 0})},  // level ends, a bump between
      {readtest::Control(1)},                                      // no motion
  };
  for (const auto& elements : paths) {
    path_.clear();
    Add(elements);
    const std::vector<CFeature> before = readtest::PathElements(path_);
    MakePathDescend(path_);
    const std::vector<CFeature> after = readtest::PathElements(path_);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      ExpectPt(after[i].start(), before[i].start());
      ExpectPt(after[i].end(), before[i].end());
    }
  }
}

}  // namespace
