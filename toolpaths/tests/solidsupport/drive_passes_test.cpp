// Passes between two drive chains: arc-length resampling, the rung merge (zero-length end
// segments, one-point chains), the along pattern (separate passes, zig-zag, the spiral between
// two closed chains, shrinking towards a point) and the across pattern. Expected points come from
// the interpolation fractions and sample spacings worked out by hand for each fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/drive_passes.h"

namespace {

// A chain that owns its points.
struct Chain {
  std::vector<BoundaryPoint> pts;
  BoundaryChain c;
  explicit Chain(const std::vector<TPt3d>& p) {
    for (const TPt3d& q : p) pts.push_back({-1, q.x, q.y, q.z});
    c.count = int32_t(pts.size());
    c.points = pts.empty() ? nullptr : pts.data();
  }
  std::vector<double> Table() const {
    std::vector<double> t(std::max<size_t>(1, pts.size()));
    ChainArcLengths(c, t.data());
    return t;
  }
};

// A closed polygon of n sides about the origin, first vertex on +X, repeated at the end.
std::vector<TPt3d> Polygon(double r, int n) {
  std::vector<TPt3d> v;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    v.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return v;
}

void ExpectNear(const TPt3d& got, const TPt3d& want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}
TPt3d P(const ChainPoint& c) { return {c.x, c.y, c.z}; }

void* FailingAlloc(size_t) { return nullptr; }

class DrivePasses : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    SetDrivePassAlloc(nullptr);
    path_.close();
  }
  CFeature Element(int32_t i) {
    CFeature f;
    path_.get(i, f);
    return f;
  }
  CPath path_;
  PassChainList lists_{0, 1};
};

TEST_F(DrivePasses, ResampleByArcLength) {
  struct Case {
    std::vector<TPt3d> chain;
    int32_t n;
    std::vector<TPt3d> want;
  };
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {10, 0, 0}}, 5, {{0, 0, 0}, {2.5, 0, 0}, {5, 0, 0}, {7.5, 0, 0}, {10, 0, 0}}},
      // Length 7: the middle sample lies 3.5 along, half a unit up the second leg.
      {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 3, {{0, 0, 0}, {3, 0.5, 0}, {3, 4, 0}}},
      {{{1, 2, 3}, {1, 2, 3}}, 3, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},  // no length
      {{{0, 0, 0}, {4, 0, 0}}, 1, {{0, 0, 0}}},
      // Sloped in Z: the distances are 3-D.
      {{{0, 0, 0}, {3, 0, 4}, {3, 0, 9}}, 3, {{0, 0, 0}, {3, 0, 4}, {3, 0, 9}}},
  };
  for (const Case& c : cases) {
    const Chain ch(c.chain);
    const auto t = ch.Table();
    std::vector<TPt3d> out(size_t(c.n));
    ASSERT_EQ(ResampleChain(ch.c, t.data(), c.n, out.data()), c.n);
    for (size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], c.want[i]);
  }
  const Chain empty({});
  TPt3d unused;
  EXPECT_EQ(ResampleChain(empty.c, nullptr, 3, &unused), 0);
}

TEST_F(DrivePasses, RungsMergeByNormalisedArcLength) {
  // A has a vertex half-way; B has none: the middle rung takes B's half-way point.
  const Chain a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  const Chain b({{0, 10, 0}, {10, 10, 0}});
  const auto ta = a.Table(), tb = b.Table();
  std::vector<ChainRung> r(5);
  ASSERT_EQ(MatchChainRungs(a.c, b.c, ta.data(), tb.data(), r.data()), 3);
  ExpectNear(r[0].a, {0, 0, 0});
  ExpectNear(r[0].b, {0, 10, 0});
  ExpectNear(r[1].a, {5, 0, 0});
  ExpectNear(r[1].b, {5, 10, 0});
  ExpectNear(r[2].a, {10, 0, 0});
  ExpectNear(r[2].b, {10, 10, 0});
}

TEST_F(DrivePasses, RungsNeverRunPastAChainsLastVertex) {
  struct Case {
    std::vector<TPt3d> a, b;
    int32_t rungs;
  };
  const std::vector<Case> cases = {
      // Zero-length end segments on A: the tie at 1.0 finds B already at its last vertex.
      {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}}, {{0, 10, 0}, {10, 10, 0}}, 5},
      // ... and on B, with A's vertices ahead.
      {{{0, 0, 0}, {10, 0, 0}}, {{0, 10, 0}, {4, 10, 0}, {10, 10, 0}, {10, 10, 0}}, 4},
      // A one-point chain: its only vertex is its last.
      {{{0, 0, 0}, {4, 0, 0}, {10, 0, 0}}, {{5, 5, 0}}, 3},
      {{{5, 5, 0}}, {{0, 0, 0}, {10, 0, 0}}, 2},
      {{{5, 5, 0}}, {{1, 1, 0}}, 2},
  };
  for (const Case& c : cases) {
    const Chain a(c.a), b(c.b);
    const auto ta = a.Table(), tb = b.Table();
    std::vector<ChainRung> r(c.a.size() + c.b.size());
    const int32_t n = MatchChainRungs(a.c, b.c, ta.data(), tb.data(), r.data());
    ASSERT_EQ(n, c.rungs);
    for (int32_t i = 0; i < n; ++i) {  // every rung end lies on its own chain's span
      EXPECT_GE(r[size_t(i)].b.x, std::min(c.b.front().x, c.b.back().x) - 1e-12);
      EXPECT_LE(r[size_t(i)].b.x, std::max(c.b.front().x, c.b.back().x) + 1e-12);
      EXPECT_EQ(r[size_t(i)].b.y, c.b.front().y);
      EXPECT_EQ(r[size_t(i)].a.y, c.a.front().y);
    }
    ExpectNear(r[size_t(n - 1)].a, c.a.back());
    ExpectNear(r[size_t(n - 1)].b, c.b.back());
  }
}

TEST_F(DrivePasses, AlongPassesOnePerFraction) {
  // 10 apart at stepover 3: 10 / 3 + 1.5 = 4.83, four passes at t = 0, 1/3, 2/3 and 1.
  Chain ch[2] = {Chain({{0, 0, 0}, {20, 0, 0}}), Chain({{0, 10, 0}, {20, 10, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAlongPasses(0, chains, 3, false, false, false, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 4);
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_EQ(lists_[i].count, 2);
    ExpectNear(P(lists_[i][0]), {0, 10.0 * i / 3, 0});  // all forward
    ExpectNear(P(lists_[i][1]), {20, 10.0 * i / 3, 0});
  }
  // One LINE per pass and one joining each pass end to the next pass start.
  ASSERT_EQ(path_.count(), 7);
  EXPECT_EQ(lists_[1][0].tag, 1);
  const CFeature join = Element(1);
  ExpectNear(join.start(), {20, 0, 0});
  ExpectNear(join.end(), {0, 10.0 / 3, 0});
  // Each point's tag names the LINE that ends at it.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t k = 0; k < 2; ++k) {
      if (i == 0 && k == 0) continue;
      ExpectNear(Element(lists_[i][k].tag).end(), P(lists_[i][k]));
    }
}

TEST_F(DrivePasses, AlongPassesZigZagAlternateInOneList) {
  Chain ch[2] = {Chain({{0, 0, 0}, {20, 0, 0}}), Chain({{0, 10, 0}, {20, 10, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAlongPasses(0, chains, 3, true, false, false, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 1);
  ASSERT_EQ(lists_[0].count, 8);
  for (int32_t i = 0; i < 4; ++i) {
    const double y = 10.0 * i / 3;
    const double x0 = i % 2 == 0 ? 0 : 20;
    ExpectNear(P(lists_[0][2 * i]), {x0, y, 0});
    ExpectNear(P(lists_[0][2 * i + 1]), {20 - x0, y, 0});
  }
  EXPECT_EQ(path_.count(), 7);
}

TEST_F(DrivePasses, SpiralBetweenTwoClosedChains) {
  // Radii 10 and 4 on the same rays: rung 1 is 6 long, 6 / 3 + 1.5 gives 3 passes, the spiral two
  // more. Pass 0 is the outer chain, the last the inner one, the spiral runs between them.
  Chain ch[2] = {Chain(Polygon(10, 8)), Chain(Polygon(4, 8))};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAlongPasses(0, chains, 3, false, true, true, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 1);
  const TaggedPointList& l = lists_[0];
  // Each pass closes on the +X ray and the next starts there: radii 10 (the outer loop's start and
  // end), 8 and 6 at the spiral's fractions 1/3 and 2/3, 4 at its end and at the inner loop's end.
  std::vector<double> onRay;
  double before = 1e9;
  for (int32_t k = 0; k < l.count; ++k) {
    const double rad = std::hypot(l[k].x, l[k].y);
    EXPECT_LE(rad, before + 1e-9) << k;  // never outwards: one continuous spiral
    before = rad;
    if (std::fabs(l[k].y) < 1e-9 && l[k].x > 0) onRay.push_back(rad);
  }
  const std::vector<double> want = {10, 10, 8, 6, 4, 4};
  ASSERT_EQ(onRay.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(onRay[i], want[i], 1e-9);
  // The spiral's points lie on rays between the chains' vertices at the interpolated fraction.
  ExpectNear(P(l[0]), {10, 0, 0});
  ExpectNear(P(l[l.count - 1]), {4, 0, 0});
}

TEST_F(DrivePasses, AlongPassesShrinkTowardsAPoint) {
  // A square and a one-point second curve (a LINE from the point to itself: two equal points).
  Chain ch[2] = {Chain({{-6, -6, 0}, {6, -6, 0}, {6, 6, 0}, {-6, 6, 0}, {-6, -6, 0}}),
                 Chain({{0, 0, 0}, {0, 0, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAlongPasses(0, chains, 3, false, false, true, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 1);
  // Rung 1 runs from (6, -6) to the point: 8.49 / 3 + 1.5 = 4.33, four passes.
  const TaggedPointList& l = lists_[0];
  ExpectNear(P(l[0]), {-6, -6, 0});
  ExpectNear(P(l[l.count - 1]), {0, 0, 0});
  for (int32_t k = 0; k < l.count; ++k) {
    const double m = std::max(std::fabs(l[k].x), std::fabs(l[k].y));
    const bool onRing = std::fabs(m - 6) < 1e-9 || std::fabs(m - 4) < 1e-9 || std::fabs(m - 2) < 1e-9 || m < 1e-9;
    EXPECT_TRUE(onRing) << k;
  }
}

TEST_F(DrivePasses, AChainOfOnePointGetsTwoPasses) {
  Chain ch[2] = {Chain({{5, 5, 0}}), Chain({{0, 0, 0}, {10, 0, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAlongPasses(0, chains, 1, false, false, false, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 2);
  ExpectNear(P(lists_[0][0]), {5, 5, 0});
  ExpectNear(P(lists_[1][0]), {0, 0, 0});
  ExpectNear(P(lists_[1][lists_[1].count - 1]), {10, 0, 0});
}

TEST_F(DrivePasses, AcrossPassesSampleBothChains) {
  // Lengths 10 and 4 at stepover 3: m = 3, K = 4 samples on each.
  Chain ch[2] = {Chain({{0, 0, 0}, {10, 0, 0}}), Chain({{3, 5, 0}, {7, 5, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  ASSERT_EQ(MakeAcrossPasses(2, chains, 3, false, lists_, path_), 0);
  ASSERT_EQ(lists_.count, 4);
  for (int32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(lists_[k].count, 2);
    ExpectNear(P(lists_[k][0]), {10.0 * k / 3, 0, 0});
    ExpectNear(P(lists_[k][1]), {3 + 4.0 * k / 3, 5, 0});
  }
  EXPECT_EQ(path_.count(), 7);  // four passes, three joins

  PassChainList zig(0, 1);
  CPath p2;
  ASSERT_TRUE(p2.open(2, -1));
  ASSERT_EQ(MakeAcrossPasses(2, chains, 3, true, zig, p2), 0);
  ASSERT_EQ(zig.count, 1);
  ASSERT_EQ(zig[0].count, 8);
  for (int32_t k = 0; k < 4; ++k) {
    const TPt3d pa{10.0 * k / 3, 0, 0}, pb{3 + 4.0 * k / 3, 5, 0};
    ExpectNear(P(zig[0][2 * k]), k % 2 == 0 ? pa : pb);
    ExpectNear(P(zig[0][2 * k + 1]), k % 2 == 0 ? pb : pa);
  }
  p2.close();
}

TEST_F(DrivePasses, AcrossPassesOfAShortPairAndOfAPairThatGoesOn) {
  struct Case {
    std::vector<TPt3d> a2, b2;  // the second pair
    int32_t lists, points, lines;
  };
  // First pair: lengths 10 and 4, K = 4, zig-zag: its last pass runs B to A and ends at (10, 0).
  // Second pair of length 5 < 2 stepovers: K = 2.
  const std::vector<Case> cases = {
      // Starting where the first ended: its first sample is skipped, same list, joined.
      {{{10, 0, 0}, {15, 0, 0}}, {{10, 6, 0}, {15, 6, 0}}, 1, 10, 9},
      // Starting elsewhere: a new list, no joining LINE, A to B again.
      {{{20, 0, 0}, {25, 0, 0}}, {{20, 6, 0}, {25, 6, 0}}, 2, 12, 10},
  };
  for (const Case& c : cases) {
    PassChainList lists(0, 1);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    Chain ch[4] = {Chain({{0, 0, 0}, {10, 0, 0}}), Chain({{3, 5, 0}, {7, 5, 0}}), Chain(c.a2), Chain(c.b2)};
    const BoundaryChain chains[4] = {ch[0].c, ch[1].c, ch[2].c, ch[3].c};
    ASSERT_EQ(MakeAcrossPasses(4, chains, 3, true, lists, path), 0);
    ASSERT_EQ(lists.count, c.lists);
    int32_t points = 0;
    for (int32_t i = 0; i < lists.count; ++i) points += lists[i].count;
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(path.count(), c.lines);
    const TaggedPointList& last = lists[lists.count - 1];
    // The second pair's samples are 0 and 5 along; the last pass runs A to B or B to A.
    if (c.lists == 1) {
      ExpectNear(P(last[last.count - 2]), c.a2.back());
      ExpectNear(P(last[last.count - 1]), c.b2.back());
    } else {
      ExpectNear(P(last[0]), c.a2.front());
      ExpectNear(P(last[1]), c.b2.front());
      ExpectNear(P(last[2]), c.b2.back());
      ExpectNear(P(last[3]), c.a2.back());
    }
    path.close();
  }
}

TEST_F(DrivePasses, NoMemoryForTheWorkArraysEndsWithTheCode) {
  Chain ch[2] = {Chain({{0, 0, 0}, {20, 0, 0}}), Chain({{0, 10, 0}, {20, 10, 0}})};
  const BoundaryChain chains[2] = {ch[0].c, ch[1].c};
  SetDrivePassAlloc(FailingAlloc);
  EXPECT_EQ(MakeAlongPasses(0, chains, 3, true, false, false, lists_, path_), -5262);
  EXPECT_EQ(MakeAcrossPasses(2, chains, 3, true, lists_, path_), -5262);
  EXPECT_EQ(lists_.count, 0);
  EXPECT_EQ(path_.count(), 0);
}

}  // namespace
