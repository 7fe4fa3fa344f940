// The loop ordering and the names other code calls it by, on small loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/loop_ordering.h"
#include "toolpaths/pocket/path_overlaps.h"

namespace {

using graphfix::Line;

void AppendLoop(CPath& p, const std::vector<TPt3d>& pts) {
  for (const CFeature& f : graphfix::Polygon(pts)) p.append(f);
}

class LoopOrdering : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(in_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
  }
  void TearDown() override {
    in_.close();
    out_.close();
    ResetPathTables();
  }
  int Direction(CPath& p) {
    CPathReader r(&p);
    int d = 2;
    r.find_direction(d);
    return d;
  }
  CPath in_, out_;
};

TEST_F(LoopOrdering, APathWithoutMovesLeavesTheResultAsItWas) {
  out_.append(Line({0, 0, 0}, {1, 0, 0}));
  OrderPathLoopsWithRetry(in_, out_, 0, 1, 0, 0.001, LoopOrderOptions{1, 1});
  EXPECT_EQ(out_.count(), 1);
}

TEST_F(LoopOrdering, ASelfCrossingLoopKeepsItsOutline) {
  // A square with a bow at its top side: the side crosses itself, the small lobe turns the wrong
  // way and falls away.
  AppendLoop(in_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {4, 10, 0}, {6, 12, 0}, {6, 8, 0}, {4, 8, 0}, {6, 10, 0},
                   {0, 10, 0}});
  OrderPathLoopsWithRetry(in_, out_, 0, 1, 0, 0.001, LoopOrderOptions{1, 1});
  ASSERT_FALSE(out_.has_no_moves(false));
  CBox3d box;
  ASSERT_TRUE(out_.bbox_2d(box));
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 10, 1e-9);
  EXPECT_NEAR(box.max.y, 10, 1e-9);
}

TEST_F(LoopOrdering, ControlsInThePathBreakNoLoop) {
  CFeature code;
  code.set_type(kFeatCTool);
  in_.append(code);
  AppendLoop(in_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  OrderPathLoopsWithRetry(in_, out_, 0, 1, 0, 0.001, LoopOrderOptions{1, 1});
  int moves = 0;
  CFeature f;
  for (int32_t i = 0; i < out_.count(); ++i) moves += out_.get(i, f) && IsMoveElemKind(f.type) ? 1 : 0;
  EXPECT_EQ(moves, 4);
}

TEST_F(LoopOrdering, OverlapsAreResolvedToTheDirectionAsked) {
  AppendLoop(in_, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});  // clockwise
  ASSERT_EQ(Direction(in_), 0);
  ASSERT_TRUE(ResolvePathOverlaps(in_, out_, 1, 1, 0.0001, OverlapOptions{1, 1}));
  EXPECT_EQ(Direction(out_), 1);
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  const int32_t before = out_.count();
  EXPECT_FALSE(ResolvePathOverlaps(empty, out_, 1, 1, 0.0001, OverlapOptions{1, 1}));
  EXPECT_EQ(out_.count(), before);
  empty.close();
}

// The reader's loops come with their ranges: two separate squares give two loops, each turning the
// way asked of its kind; a loop turning the other way is not traced, and a path without moves gives
// nothing. The list is emptied first.
TEST_F(LoopOrdering, ThePocketReaderGivesEachLoopWithItsRange) {
  const std::vector<TPt3d> ccw_a{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const std::vector<TPt3d> ccw_b{{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}};
  struct Case {
    const char* what;
    bool clockwise, island;
    int32_t direction;
    int loops;
    int turn;  // of every loop written
  };
  const Case cases[] = {
      {"boundaries counter-clockwise", false, false, 1, 2, 1},
      {"boundaries clockwise", true, false, 0, 2, 0},
      {"islands of counter-clockwise boundaries turn clockwise", true, true, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPath a, b;
    ASSERT_TRUE(a.open(2, -1));
    ASSERT_TRUE(b.open(2, -1));
    for (const auto* pts : {&ccw_a, &ccw_b}) {
      std::vector<TPt3d> loop = *pts;
      if (c.clockwise) std::reverse(loop.begin(), loop.end());
      AppendLoop(a, loop);
    }
    std::vector<std::pair<int32_t, int32_t>> loops{{7, 9}};
    const bool found = OrderLoopsWithPocketReader(a, b, c.island, c.direction, 0.5, loops, false, 1);
    EXPECT_EQ(found, c.loops > 0);
    ASSERT_EQ(int(loops.size()), c.loops);
    for (const auto& [first, last] : loops) {
      EXPECT_EQ(last - first + 1, 4);
      CPathReader r(&b, first, last);
      int d = 2;
      r.find_direction(d);
      EXPECT_EQ(d, c.turn);
    }
    a.close();
    b.close();
  }
  std::vector<std::pair<int32_t, int32_t>> loops{{7, 9}};
  EXPECT_FALSE(OrderLoopsWithPocketReader(in_, out_, false, 1, 0.5, loops, false, 1));
  EXPECT_TRUE(loops.empty());
}

// The turn asked decides which part of a self-crossing loop is kept: a square with a bow at its
// top side keeps its outline as a boundary, and, asked for islands of the same turn, the lobe.
TEST_F(LoopOrdering, ThePocketReaderKeepsThePartTurningAsAsked) {
  AppendLoop(in_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {4, 10, 0}, {6, 12, 0}, {6, 8, 0}, {4, 8, 0}, {6, 10, 0},
                   {0, 10, 0}});
  for (const bool island : {false, true}) {
    SCOPED_TRACE(island);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    std::vector<std::pair<int32_t, int32_t>> loops;
    const bool found = OrderLoopsWithPocketReader(in_, out, island, 1, 0.5, loops, false, 1);
    EXPECT_TRUE(found);
    CBox3d box;
    ASSERT_TRUE(out.bbox_2d(box));
    if (island) {  // the lobe alone
      EXPECT_GE(box.min.x, 4 - 1e-9);
      EXPECT_LE(box.max.x, 6 + 1e-9);
      EXPECT_GE(box.min.y, 8 - 1e-9);
      EXPECT_LE(box.max.y, 12 + 1e-9);
    } else {  // the outline
      ASSERT_EQ(loops.size(), 1u);
      EXPECT_NEAR(box.min.x, 0, 1e-9);
      EXPECT_NEAR(box.max.x, 10, 1e-9);
      EXPECT_NEAR(box.max.y, 10, 1e-9);
    }
    out.close();
  }
}

TEST(ContinuesForward, Table) {
  struct Case {
    const char* what;
    TPt3d a0, a1, b0, b1;
    bool expected;
  };
  const Case cases[] = {
      {"straight on", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},
      {"a right angle", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},
      {"turning back", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0.1, 0}, false},
      {"a sharp turn short of back", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1.1, 1, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ContinuesForward(Line(c.a0, c.a1), Line(c.b0, c.b1)), c.expected) << c.what;
}

}  // namespace
