/*
 * Exercises first-match searches, driven by a callback with context or by a predicate object, and
 * the appending of a reader's elements to a path, on small in-memory loops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/loop_removal.h"
#include "pathdata/tests/loop_test_support.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using looptest::Line;
using looptest::VecLoop;

// The context must point to a live double; an end exactly at the limit does not match.
bool EndsRightOf(const CFeature& f, void* context) {
  return f.end().x > *static_cast<double*>(context);
}

class LongerThan : public FeaturePredicate {
 public:
  explicit LongerThan(double d) : d_(d) {}
  bool test(const CFeature& f) override {
    return std::hypot(f.end().x - f.start().x, f.end().y - f.start().y) > d_;
  }

 private:
  double d_;
};

TEST(FindFirstTest, PositionsCountFromTheReadersStart) {
  // Indices start at 100 in the reader: the answer is a position, not a reader index.
  VecLoop loop({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {3, 0, 0}), Line({3, 0, 0}, {2, 0, 0})});
  struct Case {
    double limit;
    int32_t first_true;
    int32_t first_false;
  };
  // The ends lie at x = 1, 3, 2: limit 1.5 gives false, true, true, hence 1 and 0, while 0.5
  // leaves no false element, hence -1.
  for (const Case& c : {Case{0.5, 0, -1}, Case{1.5, 1, 0}, Case{2.5, 1, 0}, Case{5.0, -1, 0}}) {
    double limit = c.limit;
    EXPECT_EQ(FindFirstTrue(loop, EndsRightOf, &limit), c.first_true) << c.limit;
    EXPECT_EQ(FindFirstFalse(loop, EndsRightOf, &limit), c.first_false) << c.limit;
  }
  // The lengths are 1, 2 and 1, so just the middle line passes.
  LongerThan longer(1.5);
  EXPECT_EQ(FindFirstMatch(loop, longer), 1);
  LongerThan none(10);
  EXPECT_EQ(FindFirstMatch(loop, none), -1);
}

TEST(FindFirstTest, EmptyReaderHasNoMatch) {
  VecLoop empty({});
  // With no element to test, both searches must miss whatever the limit.
  double limit = -1;
  EXPECT_EQ(FindFirstTrue(empty, EndsRightOf, &limit), -1);
  EXPECT_EQ(FindFirstFalse(empty, EndsRightOf, &limit), -1);
}

class CopyReaderTest : public readtest::PathFixture {};

TEST_F(CopyReaderTest, AppendsEveryElementAfterWhatIsThere) {
  AddLines(1);
  VecLoop loop({Line({5, 0, 0}, {6, 0, 0}), Line({6, 0, 0}, {6, 2, 0})});
  loop.next();  // the copy starts from the reader's start wherever it stands
  CopyReaderToPath(loop, path_);
  ASSERT_EQ(path_.count(), 3);
  CFeature f;
  // Position 0 belongs to the line added beforehand, so the copies sit at 1 and 2.
  ASSERT_TRUE(path_.get(1, f));
  EXPECT_EQ(f.start().x, 5);
  ASSERT_TRUE(path_.get(2, f));
  EXPECT_EQ(f.end().y, 2);
  VecLoop empty({});
  CopyReaderToPath(empty, path_);
  EXPECT_EQ(path_.count(), 3);
}

}  // namespace
