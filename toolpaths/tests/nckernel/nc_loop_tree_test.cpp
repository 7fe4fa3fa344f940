// The loop tree: nesting of squares over levels, the level rules and their bad lists, level
// removal, and the "TREESTUFF.txt" dumps.
#include "toolpaths/nckernel/nc_loop_tree.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/nckernel/nc_loop_reader.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

// Tests build groups of square loops, insert them level by level into one tree under root_, then
// compare the nesting, the levels the checks report and the dumped text with values worked out by
// hand. Tree nodes and loops point at each other, so the groups must stay alive as long as the
// tree refers to them. Tests that start over clear the tree first and then build new groups.
class KernelLoopTree : public LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    // The switches are shared through a reference, so a copy is kept here and put back in
    // TearDown; otherwise flags set by the dump test would carry over into later tests.
    switches_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
  }
  void TearDown() override {
    // Clearing the tree resets the node pointer inside each linked loop, so it has to come before
    // the groups that own those loops are destroyed.
    NC_LoopNode_Clear(&root_);
    groups_.clear();
    GetDebugSwitches() = switches_;
    LoopFixture::TearDown();
  }
  // A level group of squares (x0, y0, side); clockwise ones are holes.
  NC_LoopGroup* Level(const std::vector<std::vector<Pt>>& polys) {
    // Each group has its own heap allocation, so the pointer returned here stays valid when
    // groups_ grows.
    groups_.push_back(std::make_unique<NC_LoopGroup>());
    NC_LoopGroup* g = groups_.back().get();
    for (const auto& p : polys) {
      NC_Loop l;
      NC_Loop_Init(&l);
      // The modulo closes the polygon: for a square, i = 3 draws the edge from corner 3 back to
      // corner 0.
      for (size_t i = 0; i < p.size(); ++i) AddLine(&l, p[i], p[(i + 1) % p.size()]);
      NC_LGroup_AddLoop(g, &l);
      NC_Loop_Destroy(&l);
    }
    NC_LGroup_SetDirections(g);
    return g;
  }
  void Insert(NC_LoopGroup* g, int32_t level) { NC_LoopNode_InsertLevel(&root_, g->loops, g->count, level, 0.001); }
  std::vector<int32_t> Bad() {
    std::vector<int32_t> out(bad_, bad_ + badCount_);
    return out;
  }
  bool Check() {
    // Bad() returns the first badCount_ entries, so the count restarts here to keep levels from an
    // earlier check out of the result.
    badCount_ = 0;
    return NC_LoopNode_CheckLevels(&root_, bad_, &badCount_);
  }
  DebugSwitches switches_;
  std::vector<std::unique_ptr<NC_LoopGroup>> groups_;
  NC_LoopNode root_;
  int32_t bad_[100] = {};
  int32_t badCount_ = 0;
};

TEST_F(KernelLoopTree, DisjointLoopsAndALoopAroundThem) {
  NC_LoopGroup* low = Level({Square(0, 0, 2), Square(5, 0, 2)});
  Insert(low, 0);
  ASSERT_EQ(root_.children.size(), 2u);
  EXPECT_EQ(root_.children[0]->loop, &low->loops[0]);
  EXPECT_EQ(V(low->loops[1].node), root_.children[1]);
  // This square spans -1 to 9 on both axes and so encloses both earlier ones, which must move from
  // the root to beneath it.
  NC_LoopGroup* high = Level({Square(-1, -1, 10)});
  Insert(high, 1);
  ASSERT_EQ(root_.children.size(), 1u);
  NC_LoopNode* big = root_.children[0];
  EXPECT_EQ(big->loop, &high->loops[0]);
  ASSERT_EQ(big->children.size(), 2u);
  EXPECT_EQ(big->children[0]->loop, &low->loops[0]);  // in their earlier order
  EXPECT_EQ(big->children[1]->loop, &low->loops[1]);
  EXPECT_EQ(big->children[0]->parent, big);
  EXPECT_TRUE(Check());

  // Taking the big loop's level out gives its children back to the root, after the others.
  NC_LoopGroup* apart = Level({Square(50, 50, 1)});
  Insert(apart, 0);
  ASSERT_EQ(root_.children.size(), 2u);
  // The call takes loops, not a level number. The root's children go from [high, apart] to [apart,
  // low 0, low 1].
  NC_LoopNode_RemoveLevel(&root_, high->loops, high->count);
  EXPECT_EQ(V(high->loops[0].node), nullptr);
  ASSERT_EQ(root_.children.size(), 3u);
  EXPECT_EQ(root_.children[0]->loop, &apart->loops[0]);
  EXPECT_EQ(root_.children[1]->loop, &low->loops[0]);
  EXPECT_EQ(root_.children[2]->parent, &root_);
  NC_LoopNode_Clear(&root_);
  EXPECT_TRUE(root_.children.empty());
  EXPECT_EQ(V(low->loops[0].node), nullptr);
}

TEST_F(KernelLoopTree, LevelRulesListTheLevelsThatBreakThem) {
  // The child spans 2 to 5 inside a parent spanning 0 to 10, so the nesting is the same in each
  // case and just the levels and the direction differ. A failing pair lists the whole range from
  // child to parent: 5 and 3 give 3, 4, 5.
  struct Case {
    const char* name;
    int32_t parentLevel, childLevel;
    bool childHole;
    std::vector<int32_t> bad;
  } cases[] = {
      {"outer one level below its outer", 5, 4, false, {}},
      {"outer two levels below", 5, 3, false, {3, 4, 5}},
      {"outer above its outer", 5, 7, false, {}},
      {"hole at its outer's level", 5, 5, true, {}},
      {"hole at another level", 5, 3, true, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    NC_LoopNode_Clear(&root_);
    NC_LoopGroup* parent = Level({Square(0, 0, 10)});
    NC_LoopGroup* child = Level({c.childHole ? Reversed(Square(2, 2, 3)) : Square(2, 2, 3)});
    Insert(parent, c.parentLevel);
    Insert(child, c.childLevel);
    ASSERT_EQ(root_.children.size(), 1u) << c.name;
    ASSERT_EQ(root_.children[0]->children.size(), 1u) << c.name;
    EXPECT_EQ(Check(), c.bad.empty()) << c.name;
    EXPECT_EQ(Bad(), c.bad) << c.name;
  }
  // A clockwise top node: the top check fails and lists its level.
  NC_LoopNode_Clear(&root_);
  Insert(Level({Square(0, 0, 10)}), 2);
  Insert(Level({Reversed(Square(20, 0, 3))}), 2);
  badCount_ = 0;
  EXPECT_FALSE(NC_LoopNode_CheckTop(&root_, 2, bad_, &badCount_));
  EXPECT_EQ(Bad(), std::vector<int32_t>{2});
  // The tree is unchanged and both top nodes are at level 2, so asking for level 3 must fail as
  // well; here just the result is checked, not the list.
  badCount_ = 0;
  EXPECT_FALSE(NC_LoopNode_CheckTop(&root_, 3, bad_, &badCount_));
}

// Towers of squares at random places, each level's square inside the next level's, with a hole
// in some: the tree gives every square its tower's next level as parent; a tower whose middle
// level is left out lists that level and its two neighbours.
TEST_F(KernelLoopTree, TowersOfSquaresNestByLevel) {
  std::mt19937 rng(1231);
  for (int trial = 0; trial < 6; ++trial) {
    NC_LoopNode_Clear(&root_);
    groups_.clear();
    const int32_t levels = 4, towers = 3;
    const int32_t broken = trial % 2 == 1 ? 0 : -1;  // the tower whose level 1 is missing
    std::uniform_real_distribution<double> jitter(0, 5);
    std::vector<std::vector<std::vector<Pt>>> byLevel(levels);
    for (int32_t t = 0; t < towers; ++t) {
      // Centres are more than 95 apart even with jitter, and the widest square reaches 29 from its
      // centre, so neighbouring towers stay at least 37 apart.
      const double cx = 100.0 * t + jitter(rng), cy = jitter(rng);
      for (int32_t k = 0; k < levels; ++k) {
        if (t == broken && k == 1) continue;
        // Half sides are 5, 13, 21 and 29 around one centre, so each square lies strictly inside
        // the next.
        const double h = 5 + 8 * k;
        byLevel[size_t(k)].push_back(Square(cx - h, cy - h, 2 * h));
        // The hole starts 15 right of the centre, outside the level 1 square (13) but inside the
        // level 2 square (21), so its direct parent is the level 2 outer loop.
        if (k == 2 && t == 1) byLevel[size_t(k)].push_back(Reversed(Square(cx + 15, cy - 1, 2)));
      }
    }
    std::vector<NC_LoopGroup*> groups;
    for (int32_t k = 0; k < levels; ++k) groups.push_back(Level(byLevel[size_t(k)]));
    // Levels inserted in a shuffled order: the nesting does not depend on it.
    std::vector<int32_t> order = {0, 1, 2, 3};
    std::shuffle(order.begin(), order.end(), rng);
    for (int32_t k : order) Insert(groups[size_t(k)], k);
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    EXPECT_EQ(root_.children.size(), size_t(towers));
    for (int32_t k = 0; k < levels; ++k) {
      const NC_LoopGroup* g = groups[size_t(k)];
      for (int32_t i = 0; i < g->count; ++i) {
        const NC_LoopNode* node = g->loops[i].node;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->level, k);
        if (g->loops[i].direction != 1) {
          EXPECT_EQ(node->parent->level, k);  // a hole sits in its own level's outer loop
          continue;
        }
        if (k == levels - 1) {
          EXPECT_EQ(node->parent, &root_);
          continue;
        }
        // With a square missing, an index within a group no longer tells the tower, so position
        // does: tower 0 has its level 0 xmin below 0, tower 1 at 95 or more.
        const bool skipsOne = k == 0 && node->loop->box.xmin < 50 && broken == 0;
        EXPECT_EQ(node->parent->level, skipsOne ? 2 : k + 1);
      }
    }
    EXPECT_EQ(Check(), broken < 0);
    EXPECT_EQ(Bad(), (broken < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{0, 1, 2}));
    // The missing square is at level 1, so the top check must pass in broken trials too: the three
    // level 3 squares are still the root's children.
    badCount_ = 0;
    EXPECT_TRUE(NC_LoopNode_CheckTop(&root_, levels - 1, bad_, &badCount_));
  }
}

// A file that cannot be opened gives an empty string, the same as an empty file, so the test for
// an absent dump opens the file itself.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(KernelLoopTree, TreeDumpsHaveTheirExactText) {
  const std::string path = NC_TreeStuffPath();
  ASSERT_FALSE(path.empty());
  std::remove(path.c_str());
  NC_LoopGroup* outer = Level({Square(0, 0, 10)});
  NC_LoopGroup* inner = Level({Square(2, 2, 3)});
  // The hole spans 6 to 7 and the inner square 2 to 5, so they become siblings under the outer
  // one.
  NC_LoopGroup* hole = Level({Reversed(Square(6, 6, 1))});
  NC_Loop_SetZ(&outer->loops[0], -1.5);
  Insert(outer, 3);
  Insert(inner, 1);  // two levels below: breaks the rule
  Insert(hole, 3);
  // Outside debug mode nothing is written.
  NC_LoopNode_Dump(&root_);
  // This check finds a broken rule, yet with the switches at their defaults it must not create the
  // file either.
  Check();
  EXPECT_FALSE(std::ifstream(path).good());

  DebugSwitches& sw = GetDebugSwitches();
  sw.found = 1;
  sw.flags[NC_SwitchIndex("SHOW2_R")] = 1;
  NC_LoopNode_Dump(&root_);
  const NC_LoopNode* top = root_.children[0];
  const NC_LoopNode* a = top->children[0];
  const NC_LoopNode* b = top->children[1];
  // Node addresses differ between runs, so the expected text is formatted from the live nodes.
  char line[400];
  std::string want = " \n ***** \n";
  std::snprintf(line, sizeof line, "       node %p  level %d num_children %d  z %f dir %s len %f \n",
                static_cast<const void*>(&root_), -9999, 1, -99999999999.0, " ", -9999999999.0);
  want += line;
  // The length is the perimeter: 4 * 10 = 40 here, then 12 and 4 for the two children.
  std::snprintf(line, sizeof line, "              node %p level %d z %f  dir %s len %f \n",
                static_cast<const void*>(top), 3, -1.5, " CCW", 40.0);
  want += line;
  want += "  \n";
  want += " \n ***** \n";
  std::snprintf(line, sizeof line, "       node %p  level %d num_children %d  z %f dir %s len %f \n",
                static_cast<const void*>(top), 3, 2, -1.5, " CCW", 40.0);
  want += line;
  std::snprintf(line, sizeof line, "              node %p level %d z %f  dir %s len %f \n",
                static_cast<const void*>(a), 1, 0.0, " CCW", 12.0);
  want += line;
  std::snprintf(line, sizeof line, "              node %p level %d z %f  dir %s len %f \n",
                static_cast<const void*>(b), 3, 0.0, " CW", 4.0);
  want += line;
  want += "  \n";
  // Parents come before their children, so the two leaves close the dump, each with a header and
  // no child lines.
  for (const NC_LoopNode* leaf : {a, b}) {
    want += " \n ***** \n";
    std::snprintf(line, sizeof line, "       node %p  level %d num_children %d  z %f dir %s len %f \n",
                  static_cast<const void*>(leaf), leaf->level, 0, 0.0, leaf == a ? " CCW" : " CW",
                  leaf == a ? 12.0 : 4.0);
    want += line;
    want += "  \n";
  }
  EXPECT_EQ(Slurp(path), want);
  EXPECT_NE(want.find("dir  CCW"), std::string::npos);

  // The level check under "SHOW2_S": one block per level put on the bad list.
  std::remove(path.c_str());
  sw.flags[NC_SwitchIndex("SHOW2_R")] = 0;
  sw.flags[NC_SwitchIndex("SHOW2_S")] = 1;
  EXPECT_FALSE(Check());
  EXPECT_EQ(Bad(), (std::vector<int32_t>{1, 2, 3}));
  std::string blocks;
  // One pair, levels 3 and 1, puts three levels on the list, and the block names the pair rather
  // than the listed level, so the same text appears three times. The hole adds nothing, as it
  // shares its parent's level.
  for (int32_t level = 1; level <= 3; ++level) {
    std::snprintf(line, sizeof line, "  \n bad 1   pnode %p  pLevel %d  cnode %p cLevel %d  \n",
                  static_cast<const void*>(top), 3, static_cast<const void*>(a), 1);
    blocks += line;
    blocks += "           ppoint 0.000000  0.000000  \n";
    blocks += "           cpoint 2.000000  2.000000  \n";
  }
  EXPECT_EQ(Slurp(path), blocks);
  std::remove(path.c_str());
}

}  // namespace
