#include <gtest/gtest.h>

#include "pathdata/pocketgraph/wall_runs.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

using namespace graphfix;

namespace {

// A leading feature, then the rectangle (0,0)-(4,3) at indices 1 to 4 with the given sides
// marked as material.
std::vector<CFeature> MarkedRect(const std::vector<int>& sides) {
  std::vector<CFeature> f{Line({-1, 0, 0}, {0, 0, 0})};
  std::vector<CFeature> r = RectLoop(0, 0, 4, 3, true);
  for (int s : sides) r[size_t(s)].set_nibble(0, 1, true);
  f.insert(f.end(), r.begin(), r.end());
  return f;
}

TEST(WallRuns, MarkedRunsOfARectangle) {
  struct Case {
    const char* name;
    std::vector<int> marked;
    std::vector<RangePair> material, walls;
  };
  const Case cases[] = {
      {"one side", {1}, {{2, 2}}, {{3, 1}}},
      {"run wrapping over the range end", {3, 0}, {{4, 1}}, {{2, 3}}},
      {"two runs, in the order of the walk", {0, 2}, {{1, 1}, {3, 3}}, {{4, 4}, {2, 2}}},
      {"all sides", {0, 1, 2, 3}, {{1, 4}}, {}},
  };
  for (const Case& c : cases) {
    TempPath p(MarkedRect(c.marked));
    std::vector<RangePair> material, walls;
    ASSERT_TRUE(SplitMarkedRuns(p.path, {1, 4}, material, walls)) << c.name;
    EXPECT_EQ(material, c.material) << c.name;
    EXPECT_EQ(walls, c.walls) << c.name;
  }
}

TEST(WallRuns, LoopWithoutMarksHasNoRuns) {
  TempPath p(MarkedRect({}));
  std::vector<RangePair> material{{1, 1}}, walls{{1, 1}};
  EXPECT_FALSE(SplitMarkedRuns(p.path, {1, 4}, material, walls));
  EXPECT_TRUE(material.empty());
  EXPECT_TRUE(walls.empty());
}

TEST(WallRuns, PassRunsAlongUnmarkedWalls) {
  // Features 0 to 3: the walls, side 1 marked. Features 4 to 8: a pass whose first four follow
  // them by source reference and whose last is a connector without a source.
  std::vector<CFeature> f = RectLoop(0, 0, 4, 3, true);
  f[1].set_nibble(0, 1, true);
  std::vector<CFeature> pass = RectLoop(0.5, 0.5, 3.5, 2.5, true);
  for (int i = 0; i < 4; ++i) pass[size_t(i)].u.std_feat.ref.slot = i;
  CFeature connector = Line({0.5, 0.5, 0}, {0.5, 0.5, 0});
  connector.u.std_feat.ref.slot = -1;
  pass.push_back(connector);
  f.insert(f.end(), pass.begin(), pass.end());
  TempPath p(f), out;
  std::vector<WallRun> runs;
  SplitWallRuns(4, 8, p.path, out.path, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].out_first, 0);
  EXPECT_EQ(runs[0].out_last, 0);
  EXPECT_EQ(runs[0].source_first, 4);
  EXPECT_EQ(runs[0].source_last, 4);
  EXPECT_EQ(runs[1].out_first, 1);
  EXPECT_EQ(runs[1].out_last, 2);
  EXPECT_EQ(runs[1].source_first, 6);
  EXPECT_EQ(runs[1].source_last, 7);
  EXPECT_EQ(out.path.count(), 3);

  // A state-3 feature breaks a run as a missing source does.
  CFeature g;
  p.path.get(7, g);
  g.u.std_feat.state = 3;
  p.path.put(7, g);
  TempPath out2;
  SplitWallRuns(4, 8, p.path, out2.path, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].source_first, 6);
  EXPECT_EQ(runs[1].source_last, 6);
}

}  // namespace
