/*
 * Checks reading part of a path between two positions, trimming one element by parameters, and the
 * pacing of a timer. The trimming tests lay unit lines along x, so that a position's index plus
 * its parameter is its x coordinate and the expected pieces can be read off directly. The timer
 * tests replace the tick source with a variable they set by hand.
 */
#include "pathdata/readers/readers_trim.h"

#include <gtest/gtest.h>

#include <memory>

#include "pathdata/tests/readers_test_support.h"
#include "services/ticks.h"

using namespace readtest;

namespace {

using TrimReaderTest = PathFixture;

struct Piece {
  int32_t index;
  double x0, x1;  // the element runs along x from x0 to x1
};

std::vector<Piece> ReadPieces(CLoopReader& r) {
  std::vector<Piece> out;
  CFeature f;
  // Resets the reader first, so the result does not depend on how far it was read before.
  for (r.reset(); !r.at_end() && out.size() < 100; r.next()) {
    r.current(f);
    out.push_back({r.index(), f.start().x, f.end().x});
  }
  return out;
}

TEST_F(TrimReaderTest, PositionsAreNormalisedAndTheEndsTrimmed) {
  AddLines(8);  // element i runs from x = i to x = i + 1
  struct Case {
    const char* name;
    // A position is an element index and a parameter from 0 to 1 along that element. In the first
    // case {3, 1.0} is the end of element 3 and {5, 0.0} the start of element 5, so neither
    // contributes and only element 4 is left.
    CPathPos from, to;
    std::vector<Piece> want;
  };
  const Case cases[] = {
      {"ends of elements move inwards", {3, 1.0}, {5, 0.0}, {{4, 4, 5}}},
      {"one element, its middle half", {3, 0.25}, {3, 0.75}, {{3, 3.25, 3.75}}},
      {"first and last trimmed, middle whole", {1, 0.5}, {3, 0.25}, {{1, 1.5, 2}, {2, 2, 3}, {3, 3, 3.25}}},
      {"parameters clamped", {6, -2}, {7, 3}, {{6, 6, 7}, {7, 7, 8}}},
      {"to the end of the path", {6, 0.5}, {-1, 1.0}, {{6, 6.5, 7}, {7, 7, 8}}},
      {"backwards", {5, 0.5}, {3, 0.5}, {}},
      {"same place", {3, 0.5}, {3, 0.5}, {}},
      {"start at the end of the last element", {5, 1.0}, {5, 0.5}, {}},
      {"end at the start of the first element", {5, 0.5}, {5, 0.0}, {}},
      {"beyond the path", {6, 0}, {12, 0.5}, {}},
      {"before the path", {-3, 0.5}, {2, 0.5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTrimReader r(&path_, c.from, c.to);
    // Asked before ReadPieces resets the reader, so the constructor alone must have found the
    // range empty or not.
    EXPECT_EQ(r.at_end(), c.want.empty());
    const auto got = ReadPieces(r);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].index, c.want[k].index);
      EXPECT_NEAR(got[k].x0, c.want[k].x0, 1e-12);
      EXPECT_NEAR(got[k].x1, c.want[k].x1, 1e-12);
    }
    if (!c.want.empty()) {
      // The box is that of the trimmed elements, also in a clone.
      std::unique_ptr<CLoopReader> cl(r.clone());
      // The clone is taken from a reader already at its end, so the box must not depend on the
      // position.
      CBox3d box;
      ASSERT_TRUE(cl->bbox(box));
      EXPECT_NEAR(box.min.x, c.want.front().x0, 1e-9);
      EXPECT_NEAR(box.max.x, c.want.back().x1, 1e-9);
    }
  }
}

TEST_F(TrimReaderTest, ArcIsTrimmedOnTheArc) {
  path_.append(Arc({0, 0, 0}, 2, 0, 180, 1));
  CTrimReader r(&path_, {0, 0.25}, {0, 0.75});
  CFeature f;
  // A quarter of 180 degrees is 45, where both coordinates are 2 * cos 45 = 1.414. Trimming along
  // the chord would give x = 1 and y = 0 instead.
  r.current(f);
  EXPECT_EQ(+f.type, kFeatCircle);
  EXPECT_NEAR(f.start().x, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(f.start().y, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(f.end().x, -std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(f.end().y, std::sqrt(2.0), 1e-9);
}

TEST_F(TrimReaderTest, RangeReaderWrapsPastTheLoopEnd) {
  AddLines(6);
  CPathReader loop(&path_);
  auto wrapped = MakeRangeReader(loop, {4, 0.5}, {1, 0.5}, true);
  const auto got = ReadPieces(*wrapped);
  const std::vector<Piece> want = {{4, 4.5, 5}, {5, 5, 6}, {0, 0, 1}, {1, 1, 1.5}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].index, want[k].index);
    EXPECT_NEAR(got[k].x0, want[k].x0, 1e-12);
    EXPECT_NEAR(got[k].x1, want[k].x1, 1e-12);
  }
  // Without the last argument set, the same backward range is empty; with it, a range that already
  // runs forwards is not wrapped.
  EXPECT_TRUE(MakeRangeReader(loop, {4, 0.5}, {1, 0.5}, false)->at_end());
  EXPECT_EQ(ReadPieces(*MakeRangeReader(loop, {1, 0.5}, {2, 0.5}, true)).size(), 2u);
}

TEST(TrimFeatureToTest, RefusesAReversedRange) {
  CFeature f = Line({0, 0, 0}, {4, 0, 0});
  TPt3d a, b;
  EXPECT_FALSE(TrimFeatureTo(f, 0.75, 0.25, &a, &b));
  // A refused trim leaves the element as it was.
  EXPECT_EQ(f.end().x, 4);
  ASSERT_TRUE(TrimFeatureTo(f, 0.25, 0.5, &a, &b));
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(b.x, 2);
}

uint32_t g_ticks = 0;
uint32_t FakeTicks() { return g_ticks; }

class PacingTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTickSource(FakeTicks); }
  // Takes FakeTicks out again, so later tests do not run on the frozen tick.
  void TearDown() override { SetTickSource(nullptr); }
};

TEST_F(PacingTimerTest, BurstGoesAtOnceThenOncePerInterval) {
  g_ticks = 1000;
  PacingTimer t(30, false);
  t.set_burst(4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.due()) << i;
  EXPECT_TRUE(t.due());  // the first tick since tick 0
  struct Step {
    uint32_t tick;
    bool due;
  };
  // More than 30 ticks must pass since the last due tick: 1030 is exactly 30 after 1000 and not
  // due, 1031 is. The count then restarts from 1031, so 1061 is too early and 1062 is due.
  const Step steps[] = {{1001, false}, {1030, false}, {1031, true}, {1031, false}, {1061, false}, {1062, true}};
  for (const Step& s : steps) {
    g_ticks = s.tick;
    EXPECT_EQ(t.due(), s.due) << s.tick;
  }
  PacingTimer one(30, true);
  g_ticks = 10;
  EXPECT_TRUE(one.due());   // the burst of one
  EXPECT_FALSE(one.due());  // 10 ticks since 0
}

}  // namespace
