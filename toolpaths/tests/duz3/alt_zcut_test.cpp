// The older Z-cut entries over a test-kit block: the nudge sequence of a fixed level, the levels
// that are given up and take a neighbour's loops, the whole fixed-level cut against Clipper's
// offset of the block, and the removal of a nested loop the cutter does not fit into.
#include "toolpaths/duz3/alt_zcut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

constexpr double kTol = 0.01;

class AltZCut : public ZCutFixture {
 protected:
  NC_Tess* Block() { return Prepare(bi::MeshBlock({0, 0, 0}, {20, 20, 10}), Cutter(0, 3, 0, 0), -1, kTol); }
  // The block's loop at a level: Clipper's round offset of its square by the cutter's reach.
  static void ExpectBlockLoop(const NC_LoopGroup* g) {
    const auto loops = LiveLoops(g);
    ASSERT_EQ(loops.size(), 1u);
    const ClipperLib::Paths want = RoundOffset({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}, 3, 0.1 * kTol);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_LE(Hausdorff(Flatten(loops[0], 0.1 * kTol), FromPath(want[0])), 2 * kTol);
  }
  static double Z(const NC_LoopGroup& g) {
    const double z = g.z;
    return z;
  }
};

// A level of mode 1 is tried at its Z, then 0.1, 0.3, 0.6 and 1.0 tol below, then given up;
// mode 2 goes up the same way; a limit ends it sooner.
TEST_F(AltZCut, AFixedLevelIsNudgedFourTimesThenGivenUp) {
  struct Case {
    int32_t mode;
    double next;  // the neighbour that limits it
    std::vector<double> zs;
  } cases[] = {
      {1, 0, {5, 5 - 0.001, 5 - 0.003, 5 - 0.006, 5 - 0.010}},
      {2, 10, {5, 5 + 0.001, 5 + 0.003, 5 + 0.006, 5 + 0.010}},
      {1, 4.995, {5, 5 - 0.001, 5 - 0.003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.next);
    NC_ZStep s[2];
    const double z[2] = {c.mode == 1 ? 5.0 : c.next, c.mode == 1 ? c.next : 5.0};
    const int32_t modes[2] = {c.mode, c.mode};
    NC_ZStep_Init(s, 2, z, modes, kTol);
    NC_ZStep& level = s[c.mode == 1 ? 0 : 1];
    std::vector<double> tried;
    while (NC_ZStep_Next(&level)) tried.push_back(level.z);
    ASSERT_EQ(tried.size(), c.zs.size());
    for (size_t i = 0; i < tried.size(); ++i) EXPECT_NEAR(tried[i], c.zs[i], 1e-12) << i;
    EXPECT_FALSE(NC_ZStep_Next(&level));
  }
}

TEST_F(AltZCut, TheFixedLevelCutGivesTheBlocksLoopAtEveryLevel) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  const double z[3] = {8, 5, 2};
  std::vector<NC_LoopGroup> groups(3);
  ASSERT_EQ(NC_Tess_ZCut_3(t, 3, z, nullptr, groups.data()), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Z(groups[size_t(i)]), z[i]);
    ExpectBlockLoop(&groups[size_t(i)]);
    EXPECT_EQ(groups[size_t(i)].retried, 0);
  }
}

// With the tree dump switched on the NET pass writes the tree of the three levels to
// "TREESTUFF.txt" (a block for the root and one for each level's loop) and leaves the loops as
// they were cut; without it, or outside debug mode, nothing is written.
TEST_F(AltZCut, TheTreeDumpOfTheNetPassWritesEveryNodeAndKeepsTheLoops) {
  const std::string path = NC_TreeStuffPath();
  ASSERT_FALSE(path.empty());
  struct Case {
    const char* switches;
    bool debug;  // the debug marker found
    int blocks;
  } cases[] = {{"/P/SHOW2_R/", true, 4}, {"/P/", true, 0}, {"/P/SHOW2_R/", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.switches << c.debug);
    std::remove(path.c_str());
    Switches(c.switches);
    GetDebugSwitches().found = c.debug ? 1 : 0;
    NC_Tess* t = Block();
    ASSERT_TRUE(t);
    const double z[3] = {8, 5, 2};
    std::vector<NC_LoopGroup> groups(3);
    ASSERT_EQ(NC_Tess_ZCut_3(t, 3, z, nullptr, groups.data()), 0);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Z(groups[size_t(i)]), z[i]);
      ExpectBlockLoop(&groups[size_t(i)]);
      EXPECT_EQ(groups[size_t(i)].retried, 0);
    }
    std::ifstream in(path);
    std::stringstream text;
    if (in) text << in.rdbuf();
    const std::string dump = text.str();
    int blocks = 0;
    for (size_t at = dump.find(" ***** "); at != std::string::npos; at = dump.find(" ***** ", at + 1)) ++blocks;
    EXPECT_EQ(blocks, c.blocks);
    if (c.blocks == 0) continue;
    EXPECT_EQ(dump.rfind(" \n ***** \n       node ", 0), 0u);
    EXPECT_NE(dump.find("level -9999 num_children 1  z -99999999999.000000 dir   len -9999999999.000000"),
              std::string::npos);
    EXPECT_NE(dump.find("dir  CCW"), std::string::npos);
  }
  std::remove(path.c_str());
}

// A level that has used up its nudges is given up: it takes the loops of the nearest following
// accepted level at its own Z and is marked retried. When no level after it is accepted, every
// group from it to the last is emptied.
TEST_F(AltZCut, AGivenUpLevelBorrowsTheNextAcceptedLevelsLoopsOrEmptiesTheRest) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  NC_Facets_SortZ(&t->facets);
  const double z[4] = {8, 6, 4, 2};
  struct Case {
    std::vector<int32_t> spent;  // levels whose nudges are used up
    std::vector<int> from;       // each level's loops: its own (itself), another's, or none (-1)
  } cases[] = {{{1}, {0, 2, 2, 3}}, {{1, 2}, {0, 3, 3, 3}}, {{2, 3}, {0, 1, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spent.front() * 10 + c.spent.back());
    NC_ZStep steps[4];
    NC_ZStep_Init(steps, 4, z, nullptr, kTol);
    for (int32_t i : c.spent) steps[i].retries = NC_ZStepRetries;
    std::vector<NC_LoopGroup> groups(4);
    NC_Loop raw, loopB;
    NC_Loop_Init(&raw);
    NC_Loop_Init(&loopB);
    NC_LoopGroup a, b;
    ASSERT_EQ(NC_Tess_ZCutLevels(t, 4, steps, groups.data(), &raw, &loopB, &a, &b), 0);
    NC_Loop_Destroy(&raw);
    NC_Loop_Destroy(&loopB);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(steps[i].status, 1);
      const NC_LoopGroup& g = groups[size_t(i)];
      if (c.from[size_t(i)] < 0) {
        EXPECT_TRUE(LiveLoops(&g).empty());
        continue;
      }
      EXPECT_EQ(Z(g), z[i]);
      ExpectBlockLoop(&g);
      EXPECT_EQ(NC_Feature_Start(&LiveLoops(&g)[0]->features[0]).z, z[i]);
      EXPECT_EQ(g.retried, c.from[size_t(i)] != i ? 1 : 0);
    }
  }
}

// A group of two nested squares at 5: one a millimetre outside the block's tool-centre loop,
// one inside the block's footprint below its top. The cutter cannot be at the inner one, so it
// goes; the outer one stays. An accepted level is not probed.
TEST_F(AltZCut, ANestedLoopTheCutterDoesNotFitIntoIsRemoved) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  NC_Facets_BuildDome(&t->facets, 1);
  auto square = [](NC_LoopGroup* g, double x0, double x1) {
    NC_Loop l;
    NC_Loop_Init(&l);
    const double p[4][3] = {{x0, x0, 5}, {x1, x0, 5}, {x1, x1, 5}, {x0, x1, 5}};
    for (int i = 0; i < 4; ++i) NC_Loop_AddLine(&l, p[i], p[(i + 1) % 4], 1, i);
    NC_LGroup_AddLoop(g, &l);
    NC_Loop_Destroy(&l);
  };
  const double z[1] = {5};
  for (int32_t status : {0, 1}) {
    SCOPED_TRACE(status);
    NC_LoopGroup g;
    square(&g, -4, 24);
    square(&g, 8, 12);
    g.z = 5;
    ASSERT_TRUE(NC_LGroup_HasNesting(&g));
    NC_ZStep steps[1];
    NC_ZStep_Init(steps, 1, z, nullptr, kTol);
    steps[0].status = status;
    NC_Tess_ZCut(t, &g, 1, steps);
    EXPECT_EQ(g.loops[0].removed, 0);
    EXPECT_EQ(g.loops[1].removed, status == 0 ? 1 : 0);
  }
}

}  // namespace
