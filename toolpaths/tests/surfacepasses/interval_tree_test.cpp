#include "toolpaths/surfacepasses/interval_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "toolpaths/surfacepasses/cut_lists.h"

namespace {

// A tree as the cut processing builds it: [0, 0] subdivided to depth 8, then reset.
struct Tree {
  IntervalNode* top = nullptr;
  explicit Tree(double lo, double hi) {
    EXPECT_EQ(NewIntervalNode(&top, 0, 0), 0);
    EXPECT_EQ(SubdivideIntervalNode(top, 8), 0);
    ResetIntervalTree(top, lo, hi);
  }
  ~Tree() { FreeIntervalTree(top); }
};

// The node holding id, searched by walking the whole tree.
const IntervalNode* Holder(const IntervalNode* n, int32_t id, int* depth, int d = 0) {
  if (!n) return nullptr;
  for (int32_t k = 0; k < n->ids.count; ++k)
    if (n->ids.ids[k] == id) {
      *depth = d;
      return n;
    }
  if (const IntervalNode* h = Holder(n->low, id, depth, d + 1)) return h;
  return Holder(n->high, id, depth, d + 1);
}

// Cut items whose u extents are the intervals.
struct Items {
  std::vector<VSCutItem> items;
  VSCutList list;
  void add(double u0, double u1) {
    VSCutItem it{};
    it.cut.u0 = u0, it.cut.u1 = u1, it.t1 = 1;
    items.push_back(it);
    list.items = items.data();
    list.count = int32_t(items.size());
  }
};

}  // namespace

TEST(IntervalTree, DepthEightHas511NodesAndResetSplitsAtTheMiddle) {
  Tree t(2, 6);
  EXPECT_EQ(CountIntervalNodes(t.top), 511);
  EXPECT_EQ(t.top->low->lower, 2);
  EXPECT_EQ(t.top->low->upper, 4);
  EXPECT_EQ(t.top->high->lower, 4);
  EXPECT_EQ(t.top->high->upper, 6);
  // Children share the midpoint all the way down.
  const IntervalNode* n = t.top;
  for (int d = 0; d < 8; ++d, n = n->high) EXPECT_EQ(n->low->upper, n->high->lower);
  EXPECT_EQ(n->low, nullptr);
  EXPECT_EQ(n->high, nullptr);
}

TEST(IntervalTree, IntervalsGoToTheDeepestNodeThatHoldsThem) {
  Tree t(0, 8);
  struct Case {
    double lo, hi;
    bool force;
    double nodeLo, nodeHi;
    int depth;
  };
  const Case cases[] = {
      {1, 3, true, 0, 4, 1},       // reaches across 2: neither [0, 2] nor [2, 4]
      {1, 1.5, true, 1, 1.5, 4},   // four levels below the top
      {-1, 3, true, 0, 8, 0},      // outside the top's range: kept at the top
      {3, 5, false, 0, 8, 0},      // across the top's midpoint: filed in the top itself
      {4, 4, false, 3.96875, 4, 8},  // zero length at the top's midpoint: the low side wins
  };
  int32_t id = 0;
  for (const Case& c : cases) {
    const int32_t r = InsertInterval(t.top, id, c.lo, c.hi, c.force);
    int depth = -1;
    const IntervalNode* h = Holder(t.top, id, &depth);
    ASSERT_NE(h, nullptr) << c.lo << " " << c.hi;
    EXPECT_EQ(h->lower, c.nodeLo) << c.lo << " " << c.hi;
    EXPECT_EQ(h->upper, c.nodeHi) << c.lo << " " << c.hi;
    EXPECT_EQ(depth, c.depth) << c.lo << " " << c.hi;
    EXPECT_EQ(r, c.depth > 0 ? 2 : 1) << c.lo << " " << c.hi;
    ++id;
  }
  // [3, 5] fits the top but neither child: filed in the top itself.
  EXPECT_EQ(InsertInterval(t.top, 99, 3, 5, false), 1);
  // Outside the top without force: nothing is filed anywhere.
  EXPECT_EQ(InsertInterval(t.top, 100, -1, 3, false), 0);
  int depth = -1;
  EXPECT_EQ(Holder(t.top, 100, &depth), nullptr);
}

TEST(IntervalTree, ZeroLengthAtAMidpointGoesLow) {
  Tree t(0, 8);
  ASSERT_EQ(InsertInterval(t.top, 7, 2, 2, true), 2);
  int depth = -1;
  const IntervalNode* h = Holder(t.top, 7, &depth);
  ASSERT_NE(h, nullptr);
  // 2 is the upper end of [1.96875, 2], the deepest low-side node that holds it.
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(h->upper, 2);
}

TEST(IntervalTree, QueryMatchesABruteForceOverlapTest) {
  // Oracle: every interval that meets the range within 1e-10, tested directly.
  std::mt19937 rng(150);
  std::uniform_real_distribution<double> at(0, 100), len(0, 12);
  Tree t(0, 100);
  Items items;
  for (int i = 0; i < 400; ++i) {
    const double a = at(rng), b = std::min(100.0, a + len(rng) * (i % 5 == 0 ? 0.01 : 1));
    items.add(a, b);
    ASSERT_GT(InsertInterval(t.top, i, a, b, true), 0);
  }
  for (int q = 0; q < 200; ++q) {
    const double lo = at(rng) - 5, hi = lo + len(rng);
    const double range[2] = {lo, hi};
    IdList out;
    ASSERT_EQ(IdListInit(&out, 4), 0);
    const int32_t n = QueryIntervals(t.top, range, items.list, &out);
    std::vector<int32_t> got(out.ids, out.ids + out.count), want;
    for (int i = 0; i < 400; ++i)
      if (!(items.items[size_t(i)].cut.u0 - 1e-10 > hi || lo > items.items[size_t(i)].cut.u1 + 1e-10))
        want.push_back(i);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(n, out.count);
    EXPECT_EQ(got, want) << lo << " " << hi;
    IdListRelease(&out);
  }
}

TEST(IntervalTree, QueryEdgesTouchAndEnclosure) {
  Tree t(0, 8);
  Items items;
  items.add(1, 1.5);             // id 0: filed deep in [1, 1.5]
  items.add(3 + 5e-11, 3.5);     // id 1: starts less than 1e-10 above 3
  items.add(3 + 2e-10, 3.5);     // id 2: starts 2e-10 above 3
  items.add(-5, -4);             // id 3: outside the top, filed there by force
  for (int32_t i = 0; i < 4; ++i) InsertInterval(t.top, i, items.items[size_t(i)].cut.u0, items.items[size_t(i)].cut.u1, true);
  IdList out;
  IdListInit(&out, 100);
  const double touch[2] = {2, 3};
  QueryIntervals(t.top, touch, items.list, &out);
  std::vector<int32_t> got(out.ids, out.ids + out.count);
  EXPECT_EQ(got, std::vector<int32_t>{1});  // id 1 is still returned, id 2 is not
  // A range strictly around the top takes every id untested, the far one at the top too.
  out.count = 0;
  const double around[2] = {-1, 9};
  EXPECT_EQ(QueryIntervals(t.top, around, items.list, &out), 4);
  // Without a range, every id, children before their parent.
  out.count = 0;
  EXPECT_EQ(QueryIntervals(t.top, nullptr, items.list, &out), 4);
  EXPECT_EQ(out.ids[out.count - 1], 3);  // the top's own id comes last
  // A range beside the tree prunes the whole of it.
  out.count = 0;
  const double beside[2] = {8.5, 9};
  EXPECT_EQ(QueryIntervals(t.top, beside, items.list, &out), 0);
  IdListRelease(&out);
}

// The top holds the intervals that leave its range. A query or a search beyond the range still
// reads them: a ball's centre runs past the faces' range by its radius, and a cut there that the
// tree never gave back would be skipped by the walk.
TEST(IntervalTree, TheTopsIntervalsBeyondItsRangeAreFoundBesideTheTree) {
  Tree t(0, 8);
  Items items;
  items.add(-3, -2.5);  // id 0
  items.add(-2.5, -2);  // id 1
  items.add(1, 2);      // id 2
  items.add(9, 10);     // id 3
  items.add(10, 11);    // id 4
  for (int32_t i = 0; i < 5; ++i) InsertInterval(t.top, i, items.items[size_t(i)].cut.u0, items.items[size_t(i)].cut.u1, true);
  struct QueryCase {
    double lo, hi;
    std::vector<int32_t> want;
  };
  const QueryCase queries[] = {{-2.6, -2.5 + 1e-10, {0, 1}}, {-1.9, -1, {}}, {10.5, 12, {4}}, {8.5, 9, {3}}};
  for (const QueryCase& q : queries) {
    IdList out;
    ASSERT_EQ(IdListInit(&out, 4), 0);
    const double range[2] = {q.lo, q.hi};
    QueryIntervals(t.top, range, items.list, &out);
    EXPECT_EQ(std::vector<int32_t>(out.ids, out.ids + out.count), q.want) << q.lo << " " << q.hi;
    IdListRelease(&out);
  }
  auto key = [](int32_t id, const void* ctx) { return static_cast<const VSCutList*>(ctx)->items[id].cut.u0; };
  struct FindCase {
    double x;
    int32_t id;  // -1: none
  };
  for (const FindCase& c : {FindCase{-2.7, 1}, FindCase{-2.5, 2}, FindCase{8.5, 3}, FindCase{9, 4}, FindCase{10, -1}}) {
    double k = 0;
    int32_t id = -1;
    EXPECT_EQ(FindNextAbove(t.top, c.x, key, &items.list, &k, &id), c.id >= 0 ? 1 : 0) << c.x;
    EXPECT_EQ(id, c.id) << c.x;
  }
}

TEST(IntervalTree, FindNextAboveIsStrictAndTakesTheSmallestKey) {
  Tree t(0, 8);
  Items items;
  const double starts[] = {5, 1, 3, 3, 7};
  for (double s : starts) items.add(s, s + 0.5);
  for (int32_t i = 0; i < 5; ++i) InsertInterval(t.top, i, items.items[size_t(i)].cut.u0, items.items[size_t(i)].cut.u1, true);
  auto key = [](int32_t id, const void* ctx) { return static_cast<const VSCutList*>(ctx)->items[id].cut.u0; };
  struct Case {
    double x;
    int32_t found;
    double key;
    int32_t id;
  };
  const Case cases[] = {
      {0, 1, 1, 1},    // smallest start above 0
      {1, 1, 3, 2},    // x equal to a key: not that id; of the two 3s the first keeps its place
      {3, 1, 5, 0},
      {6.9, 1, 7, 4},
      {7, 0, 0, -1},   // every key at or below x
      {9, 0, 0, -1},   // x above the tree
  };
  for (const Case& c : cases) {
    double k = -1;
    int32_t id = -1;
    EXPECT_EQ(FindNextAbove(t.top, c.x, key, &items.list, &k, &id), c.found) << c.x;
    if (c.found) {
      EXPECT_EQ(k, c.key) << c.x;
      EXPECT_EQ(id, c.id) << c.x;
    }
  }
}

TEST(IntervalTree, IdListGrowsInOrderAndStartsAgainAfterRelease) {
  IdList l;
  ASSERT_EQ(IdListInit(&l, 100), 0);
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(IdListPush(&l, i), 0);
  EXPECT_EQ(l.capacity, 100);
  ASSERT_EQ(IdListPush(&l, 100), 0);
  EXPECT_EQ(l.capacity, 200);
  EXPECT_EQ(l.count, 101);
  for (int32_t i = 0; i <= 100; ++i) EXPECT_EQ(l.ids[i], i);
  IdListRelease(&l);
  EXPECT_EQ(l.capacity, 0);
  EXPECT_EQ(l.ids, nullptr);
  // A push onto a list without storage grows it to 100 first instead of doubling 0.
  ASSERT_EQ(IdListPush(&l, 42), 0);
  EXPECT_EQ(l.capacity, 100);
  EXPECT_EQ(l.count, 1);
  EXPECT_EQ(l.ids[0], 42);
  IdListRelease(&l);
  ASSERT_EQ(IdListInit(&l, 100), 0);
  EXPECT_EQ(l.count, 0);
  ASSERT_EQ(IdListPush(&l, 5), 0);
  EXPECT_EQ(l.ids[0], 5);
  IdListRelease(&l);
}

TEST(IntervalTree, ResetKeepsStorageAndEmptiesEveryList) {
  Tree t(0, 8);
  for (int32_t i = 0; i < 300; ++i) InsertInterval(t.top, i, 3, 5, true);  // all at the top
  EXPECT_EQ(t.top->ids.count, 300);
  const int32_t capacity = t.top->ids.capacity;
  EXPECT_GE(capacity, 300);
  ResetIntervalTree(t.top, 10, 20);
  EXPECT_EQ(t.top->ids.count, 0);
  EXPECT_EQ(t.top->ids.capacity, capacity);
  EXPECT_EQ(t.top->low->upper, 15);
}
