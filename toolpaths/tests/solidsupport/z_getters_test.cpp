// Z getters and their retry strategies. Oracle: the nudge sequences written out by hand from the
// step and the part tolerance (1, 3, 5, 7, 9 steps down; one step at a time up).
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/solidsupport/z_getters.h"

namespace {

// A getter whose levels the test lays out (flat or down, in order).
class TestGetter : public CZGetter {
 public:
  TestGetter(double nudge, const std::vector<std::pair<double, bool>>& levels) : CZGetter(nudge) {
    for (size_t i = 0; i < levels.size(); ++i) {
      index_ = int32_t(i);
      if (levels[i].second)
        levels_.push_back(std::make_shared<CFlatStrategy>(this, levels[i].first, 4, 0));
      else
        levels_.push_back(std::make_shared<CDownStrategy>(this, levels[i].first, 6, 0));
    }
    index_ = -1;
  }
};

std::vector<double> Retries(CZGetter& g, int32_t* last) {
  std::vector<double> out;
  double z = 0;
  while ((*last = g.Retry(z)) == 0) out.push_back(z);
  return out;
}

TEST(ZGetters, ADownLevelRetriesAtOneThreeFiveSevenNineStepsThenRefuses) {
  CNonPartZGetter g({0.0}, 0.001);
  double z = 1;
  ASSERT_EQ(g.First(z), 0);
  EXPECT_EQ(z, 0);
  int32_t last = 0;
  const std::vector<double> got = Retries(g, &last);
  const double want[] = {-0.001, -0.003, -0.005, -0.007, -0.009};
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
  EXPECT_EQ(last, 2);
  EXPECT_EQ(g.Retry(z), 2);  // still refused, state kept
}

TEST(ZGetters, ADownLevelIsClampedAboveTheNextLevel) {
  const double pt = UnitTolerance();
  CNonPartZGetter g({0.0, -0.002}, 0.001);
  double z = 1;
  ASSERT_EQ(g.First(z), 0);
  EXPECT_EQ(g.LowerLimit(), -0.002 + pt);
  EXPECT_EQ(g.UpperLimit(), kZLevelNoNeighbour);
  ASSERT_EQ(g.Retry(z), 0);
  EXPECT_NEAR(z, -0.001, 1e-15);
  ASSERT_EQ(g.Retry(z), 0);  // -0.003 crosses the limit
  EXPECT_DOUBLE_EQ(z, -0.002 + pt);
  EXPECT_EQ(g.Retry(z), 2);
  ASSERT_EQ(g.Next(z), 0);
  EXPECT_EQ(z, -0.002);
  EXPECT_EQ(g.LowerLimit(), -kZLevelNoNeighbour);
  EXPECT_DOUBLE_EQ(g.UpperLimit(), -0.002 + pt - pt);  // the previous level's current Z less the tolerance
}

TEST(ZGetters, AFlatLevelStartsAStepUpAndClimbsToThePreviousLevel) {
  const double pt = UnitTolerance();
  // Top level flat: nominal + step. Second flat level 0.0015 below the first: its start is
  // clamped to the upper limit.
  TestGetter g(0.001, {{0.0, true}, {-0.0015, true}});
  const auto& lv = g.Levels();
  EXPECT_DOUBLE_EQ(lv[0]->CurrentZ(), 0.001);
  EXPECT_DOUBLE_EQ(lv[1]->CurrentZ(), std::min(-0.0015 + 0.001, 0.001 - pt));
  EXPECT_TRUE(lv[0]->IsFlat());
  double z = 0;
  ASSERT_EQ(g.First(z), 0);
  EXPECT_DOUBLE_EQ(z, 0.001);
  int32_t last = 0;
  const std::vector<double> got = Retries(g, &last);
  ASSERT_EQ(got.size(), 3u);  // four attempts: three retries
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], 0.001 * double(i + 2), 1e-15);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(lv[0]->NominalZ(), 0.0);
}

TEST(ZGetters, ANonPartGetterGivesItsLevelsInOrderThenOneAndReplays) {
  const std::vector<double> zs = {5, 3, 4, -1};  // as given, not sorted
  CNonPartZGetter g(zs, 0.01);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> got;
    double z = 0;
    for (int32_t r = g.First(z); r == 0; r = g.Next(z)) got.push_back(z);
    EXPECT_EQ(got, zs);
    EXPECT_EQ(g.Next(z), 1);
  }
  CNonPartZGetter empty({}, 0.01);
  double z = 7;
  EXPECT_EQ(empty.First(z), 1);
  EXPECT_EQ(z, 7);
  EXPECT_EQ(empty.Retry(z), 2);
}

TEST(ZGetters, ASubsequentGetterTakesTheNominalLevelsAndTheirKinds) {
  TestGetter first(0.001, {{10, false}, {8, true}, {6, false}});
  double z = 0;
  ASSERT_EQ(first.First(z), 0);
  ASSERT_EQ(first.Retry(z), 0);  // the first level moved
  EXPECT_NEAR(first.Levels()[0]->CurrentZ(), 9.999, 1e-12);
  CSubseqPartZGetter next(first);
  ASSERT_EQ(next.Levels().size(), 3u);
  EXPECT_EQ(next.NudgeStep(), 0.001);
  std::vector<double> got;
  for (int32_t r = next.First(z); r == 0; r = next.Next(z)) got.push_back(z);
  EXPECT_EQ(got[0], 10);  // the nominal Z, not where the first getter's retry went
  EXPECT_DOUBLE_EQ(got[1], 8.001);  // a flat level starts a step up
  EXPECT_EQ(got[2], 6);
  EXPECT_FALSE(next.Levels()[0]->IsFlat());
  EXPECT_TRUE(next.Levels()[1]->IsFlat());
  // Its flat level has four attempts, its down levels six.
  ASSERT_EQ(next.First(z), 0);
  ASSERT_EQ(next.Next(z), 0);
  int32_t last = 0;
  EXPECT_EQ(Retries(next, &last).size(), 3u);
}

}  // namespace
