#include "pathdata/intervals/interval_lists.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/tests/cs_fixture.h"

using V = std::vector<double>;

TEST(IntervalLists, SubtractCases) {
  struct Case {
    const char* what;
    V a, b, want;
  };
  const Case cases[] = {
      {"hole in the middle", {0, 3}, {1, 2}, {0, 1, 2, 3}},
      {"touching at the end", {0, 2}, {2, 3}, {0, 2}},
      {"covers the head", {0, 5}, {-1, 2}, {2, 5}},
      {"covers everything", {0, 5}, {-1, 9}, {}},
      {"b empty", {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
      {"a empty", {}, {0, 1}, {}},
      {"b after a", {0, 1}, {4, 5}, {0, 1}},
      {"across two intervals", {0, 2, 3, 6}, {1, 4}, {0, 1, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V a = c.a;
    EXPECT_TRUE(SubtractIntervals(a, c.b, kIntervalSubtract));
    EXPECT_EQ(a, c.want);
  }
  V a{0, 1};
  EXPECT_FALSE(SubtractIntervals(a, {0, 1}, 7));
  EXPECT_EQ(a, (V{0, 1}));
}

namespace {

// A random list of rising whole-number boundaries in [0, 40].
V RandomList(std::mt19937& rng) {
  std::vector<bool> used(41);
  const int n = 2 * std::uniform_int_distribution<int>(0, 4)(rng);
  V out;
  while (int(out.size()) < n) {
    const int v = std::uniform_int_distribution<int>(0, 40)(rng);
    if (used[size_t(v)]) continue;
    used[size_t(v)] = true;
    out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Covers(const V& list, double x) {
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (list[i] <= x && x <= list[i + 1]) return true;
  return false;
}

}  // namespace

// Against sets of sample points: inside every stretch (half steps) and at every whole number.
// Boundaries are closed, so a point of b's boundary is taken away from a.
TEST(IntervalLists, OperationsMatchPointSetsOnRandomLists) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 400; ++round) {
    const V a = RandomList(rng), b = RandomList(rng);
    for (int32_t op : {kIntervalUnion, kIntervalSubtract, kIntervalIntersect}) {
      V r = a;
      ASSERT_TRUE(SubtractIntervals(r, b, op));
      ASSERT_EQ(r.size() % 2, 0u);
      for (size_t i = 1; i < r.size(); ++i) ASSERT_LE(r[i - 1], r[i]);
      for (int k = -1; k <= 82; ++k) {
        const double x = k * 0.5;
        const bool inA = Covers(a, x), inB = Covers(b, x);
        const bool want = op == kIntervalUnion       ? inA || inB
                          : op == kIntervalIntersect ? inA && inB
                                                     : inA && !inB;
        const bool got = Covers(r, x);
        if (k % 2 != 0 || op == kIntervalUnion) {
          ASSERT_EQ(got, want) << "op " << op << " round " << round << " x " << x;
        } else if (op == kIntervalSubtract) {
          // Whole numbers: a boundary shared with b stays a boundary of the result (closed
          // intervals); every point that should remain is there.
          if (want) ASSERT_TRUE(got) << "round " << round << " x " << x;
          if (got) ASSERT_TRUE(inA) << "round " << round << " x " << x;
        } else {
          // Intersection: where a starts as b ends the single shared point is not kept.
          if (got) ASSERT_TRUE(want) << "round " << round << " x " << x;
        }
      }
    }
  }
}

TEST(IntervalLists, MapThroughXPartOfMatrix) {
  trMatrix mirror;
  mirror.m[0][0] = -1;
  mirror.m[0][3] = 10;
  V list{1, 2, 5, 6};
  MapIntervalsX(list, mirror);
  EXPECT_EQ(list, (V{4, 5, 8, 9}));

  trMatrix scaled;  // the size of s is not applied, only its sign and the shift
  scaled.m[0][0] = 3;
  scaled.m[0][3] = 2;
  list = {1, 2};
  MapIntervalsX(list, scaled);
  EXPECT_EQ(list, (V{3, 4}));

  trMatrix tiny;  // a shift below the unit tolerance changes nothing
  tiny.m[0][3] = UnitTolerance() / 2;
  list = {1, 2};
  MapIntervalsX(list, tiny);
  EXPECT_EQ(list, (V{1, 2}));
}

TEST(IntervalLists, TruncateAtFirstWideGap) {
  struct Case {
    V list;
    double g;
    V want;
  };
  const Case cases[] = {
      {{0, 1, 1.5, 2, 5, 6}, 1, {0, 1, 1.5, 2}},
      {{0, 1, 2, 3}, 1, {0, 1}},  // a gap of exactly g cuts
      {{0, 1, 1.5, 2}, 1, {0, 1, 1.5, 2}},
      {{0, 1}, 0, {0, 1}},
      {{}, 1, {}},
  };
  for (const Case& c : cases) {
    V list = c.list;
    TruncateAtGap(list, c.g);
    EXPECT_EQ(list, c.want);
  }
}

TEST(BoxList, EraseClampsTheRangeToTheList) {
  auto make = [] {
    BoxList l;
    for (int i = 0; i < 5; ++i) {
      CBox3d b;
      b.min = {double(i), 0, 0};
      b.max = {double(i), 1, 1};
      l.boxes.push_back(b);
    }
    return l;
  };
  auto firsts = [](const BoxList& l) {
    V out;
    for (const CBox3d& b : l.boxes) out.push_back(b.min.x);
    return out;
  };
  struct Case {
    int32_t i, n;
    V want;
  };
  const Case cases[] = {
      {1, 2, {0, 3, 4}},  {3, 10, {0, 1, 2}},  // runs past the end: boxes before stay
      {0, 5, {}},         {4, 1, {0, 1, 2, 3}}, {5, 1, {0, 1, 2, 3, 4}},
      {-1, 2, {0, 1, 2, 3, 4}}, {2, 0, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    BoxList l = make();
    l.erase(c.i, c.n);
    EXPECT_EQ(firsts(l), c.want) << c.i << ", " << c.n;
    EXPECT_EQ(l.count(), int32_t(c.want.size()));
  }
}

class CSKeys : public cstest::CSTest {};

TEST_F(CSKeys, NewKeyIsZeroWithIdentity) {
  const CSKey k;
  EXPECT_EQ(k.by_matrix, 0);
  EXPECT_EQ(k.cs, 0);
  EXPECT_EQ(k.workpiece, 0);
  EXPECT_TRUE(EqualMatrix(k.matrix, trMatrix{}));
}

TEST_F(CSKeys, OrdinaryByNumberTemporaryByWorkpieceAndMatrix) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 20, {}), 1, "A");
  const int16_t b = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 20, {}), 1, "B");
  const trMatrix m = cstest::Rot({0, 0, 1}, 10, {0, 0, 4});
  const int16_t t = AddTempCS(m, 2);
  const int16_t u = AddTempCS(m, 2);
  const int16_t other = AddTempCS(m, 3);
  const int16_t turned = AddTempCS(cstest::Rot({0, 0, 1}, 11, {0, 0, 4}), 2);
  ASSERT_TRUE(IsTempMachineCS(t));
  ASSERT_NE(t, u);

  auto key = [](int16_t n) {
    CSKey k;
    k.fill(n);
    return k;
  };
  EXPECT_EQ(key(t).by_matrix, 1);
  EXPECT_EQ(key(t).workpiece, 2);
  EXPECT_EQ(key(a).by_matrix, 0);
  EXPECT_EQ(key(a).workpiece, 0);  // not read for an ordinary CS

  EXPECT_TRUE(key(a).equals(key(a)));
  EXPECT_FALSE(key(a).equals(key(b)));  // same matrix, other number
  EXPECT_TRUE(key(t).equals(key(u)));
  EXPECT_FALSE(key(t).equals(key(other)));
  EXPECT_FALSE(key(t).equals(key(turned)));
  EXPECT_FALSE(key(t).equals(key(a)));
}
