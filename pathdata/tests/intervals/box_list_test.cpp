// The box list's merging and its XY queries. Oracle for the merge: the groups of boxes whose
// spans touch, found by joining any two touching group spans until none touch (independent of
// the order the boxes come in).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "pathdata/intervals/interval_lists.h"

namespace {

CBox3d Box(double x0, double y0, double x1, double y1, double z0 = 0, double z1 = 0) {
  CBox3d b;
  b.min = {x0, y0, z0};
  b.max = {x1, y1, z1};
  return b;
}

using Span = std::tuple<double, double, double, double>;  // x0, y0, x1, y1
std::vector<Span> Spans(const std::vector<CBox3d>& boxes) {
  std::vector<Span> out;
  for (const CBox3d& b : boxes) out.emplace_back(b.min.x, b.min.y, b.max.x, b.max.y);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<CBox3d> Groups(std::vector<CBox3d> g) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < g.size() && !joined; ++i)
      for (size_t j = i + 1; j < g.size() && !joined; ++j) {
        const CBox3d &a = g[i], &b = g[j];
        if (a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y) {
          g[i] = Box(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::max(a.max.x, b.max.x),
                     std::max(a.max.y, b.max.y));
          g.erase(g.begin() + std::ptrdiff_t(j));
          joined = true;
        }
      }
  }
  return g;
}

TEST(BoxListMerge, Cases) {
  struct Case {
    const char* what;
    std::vector<CBox3d> in;
    std::vector<CBox3d> want;
  };
  const Case cases[] = {
      {"touching edges merge", {Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, {Box(0, 0, 2, 1)}},
      {"a corner touch merges", {Box(0, 0, 1, 1), Box(1, 1, 2, 2)}, {Box(0, 0, 2, 2)}},
      {"apart stays apart", {Box(0, 0, 1, 1), Box(1.5, 0, 2, 1)}, {Box(0, 0, 1, 1), Box(1.5, 0, 2, 1)}},
      {"a bridge joins both", {Box(0, 0, 1, 1), Box(3, 0, 4, 1), Box(0.5, 0.2, 3.5, 0.4)}, {Box(0, 0, 4, 1)}},
      // The grown box reaches a third that neither input touched.
      {"growth reaches further", {Box(0, 0, 1, 1), Box(0, 2, 1, 3), Box(0.5, 0.5, 3, 0.6), Box(2.5, 0.8, 3, 2.5)},
       {Box(0, 0, 3, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxList l;
    for (const CBox3d& b : c.in) l.MergeBox(b);
    EXPECT_EQ(Spans(l.boxes), Spans(c.want));
  }
}

TEST(BoxListMerge, RandomBoxesEndAsTheTouchingGroupsAndTouchNoOther) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(0, 100), size(0.5, 8);
  for (int round = 0; round < 50; ++round) {
    std::vector<CBox3d> in;
    BoxList l;
    for (int i = 0; i < 30; ++i) {
      const double x = at(rng), y = at(rng);
      in.push_back(Box(x, y, x + size(rng), y + size(rng), -1, 5));
      l.MergeBox(in.back());
    }
    ASSERT_EQ(Spans(l.boxes), Spans(Groups(in))) << round;
    for (size_t i = 0; i < l.boxes.size(); ++i) {
      EXPECT_EQ(l.boxes[i].min.z, 0);
      EXPECT_EQ(l.boxes[i].max.z, 0);
      for (size_t j = i + 1; j < l.boxes.size(); ++j) EXPECT_FALSE(BoxesTouchXY(l.boxes[i], l.boxes[j]));
    }
  }
}

TEST(BoxListMerge, AnAppendedBoxHasNoZExtentAndAMergedOneKeepsTheFirstBoxZ) {
  BoxList l;
  l.MergeBox(Box(0, 0, 1, 1, 3, 9));
  ASSERT_EQ(l.count(), 1);
  EXPECT_EQ(l.boxes[0].min.z, 0);
  EXPECT_EQ(l.boxes[0].max.z, 0);
  // AppendBox keeps Z and merges nothing.
  l.AppendBox(Box(0.5, 0.5, 2, 2, 3, 9));
  ASSERT_EQ(l.count(), 2);
  EXPECT_EQ(l.boxes[1].max.z, 9);
  l.MergeList(l);
  EXPECT_EQ(l.count(), 2) << "merging the list into itself does nothing";
}

TEST(BoxListQueries, InsideTouchesBoundsAndInflate) {
  BoxList l;
  l.AppendBox(Box(0, 0, 2, 2, 0, 1));
  l.AppendBox(Box(5, 0, 9, 9, -4, 0));
  // BoxInsideXY stops at the first box that touches without holding.
  EXPECT_TRUE(l.BoxInsideXY(Box(0, 0, 2, 2)));
  EXPECT_TRUE(l.BoxInsideXY(Box(6, 1, 7, 2)));
  EXPECT_FALSE(l.BoxInsideXY(Box(1, 1, 6, 2))) << "touches the first, held by none";
  BoxList order;
  order.AppendBox(Box(0, 0, 3, 3));
  order.AppendBox(Box(0, 0, 10, 10));
  EXPECT_FALSE(order.BoxInsideXY(Box(2, 2, 4, 4))) << "the first box touches it without holding it";
  EXPECT_FALSE(l.BoxInsideXY(Box(3, 3, 4, 4)));
  EXPECT_TRUE(l.TouchesBoxXY(Box(2, 2, 3, 3)));
  EXPECT_FALSE(l.TouchesBoxXY(Box(2.5, 0, 4.5, 1)));
  EXPECT_TRUE(l.ContainsPointXY(2, 2));
  EXPECT_FALSE(l.ContainsPointXY(3, 1));
  EXPECT_TRUE(l.TouchesListXY(l));
  BoxList none;
  EXPECT_FALSE(none.TouchesListXY(none));
  EXPECT_FALSE(l.TouchesListXY(none));
  CBox3d bounds;
  EXPECT_FALSE(none.GetBounds(bounds));
  ASSERT_TRUE(l.GetBounds(bounds));
  EXPECT_EQ(Spans({bounds}), Spans({Box(0, 0, 9, 9)}));
  EXPECT_EQ(bounds.min.z, -4);
  EXPECT_EQ(bounds.max.z, 1);
  l.InflateXY(0.5);
  EXPECT_EQ(Spans(l.boxes), Spans({Box(-0.5, -0.5, 2.5, 2.5), Box(4.5, -0.5, 9.5, 9.5)}));
  EXPECT_EQ(l.boxes[0].max.z, 1) << "Z is not inflated";
}

TEST(BoxListStorage, GrowsFromItsBaseByDoublingAndInsertsInPlace) {
  BoxList l;
  l.growth = 4;
  const CBox3d b = Box(0, 0, 1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.AppendBox(b), i);
  EXPECT_EQ(l.capacity(), 4);
  l.AppendBox(b);
  EXPECT_EQ(l.capacity(), 8);
  for (int i = 0; i < 12; ++i) l.AppendBox(b);
  EXPECT_EQ(l.count(), 17);
  EXPECT_EQ(l.capacity(), 32);
  const CBox3d two[2] = {Box(5, 5, 6, 6), Box(7, 7, 8, 8)};
  l.InsertBoxes(1, 2, two);
  EXPECT_EQ(l.boxes[1].min.x, 5);
  EXPECT_EQ(l.boxes[2].min.x, 7);
  EXPECT_EQ(l.boxes[3].min.x, 0);
  l.InsertBoxes(0, 1, nullptr);
  EXPECT_TRUE(l.boxes[0].IsEmpty());
  l.RemoveBoxes(0, 3);
  EXPECT_EQ(l.boxes[0].min.x, 7);
  EXPECT_EQ(l.count(), 17);
}

}  // namespace
