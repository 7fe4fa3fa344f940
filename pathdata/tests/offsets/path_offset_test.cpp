#include "pathdata/offsets/path_offset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/elements/feature_query.h"
#include "pathdata/tests/offsets/clipper_support.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

constexpr double kPi = 3.14159265358979323846;


class PathOffset : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ASSERT_TRUE(out_.open(2, -2));
  }
  void TearDown() override {
    out_.close();
    PathFixture::TearDown();
  }
  // A counter-clockwise square of the given side with its lower left corner at the origin.
  void Square(double a) {
    Add({Line({0, 0, 0}, {a, 0, 0}), Line({a, 0, 0}, {a, a, 0}), Line({a, a, 0}, {0, a, 0}), Line({0, a, 0}, {0, 0, 0})});
  }
  std::vector<CFeature> Offset(const OffsetSettings& s) {
    out_.clear();
    CPathReader r(&path_);
    StampPathCopyWith(r, out_, s, CIndexStamper());
    std::vector<CFeature> got;
    CFeature f;
    for (int32_t i = 0; i < out_.count(); ++i) {
      out_.get(i, f);
      got.push_back(f);
    }
    return got;
  }
  static void ExpectConnected(const std::vector<CFeature>& chain, bool closed) {
    for (size_t i = 1; i < chain.size(); ++i) {
      EXPECT_NEAR((chain[i].start() - chain[i - 1].end()).length(), 0, 1e-9) << i;
    }
    if (closed && !chain.empty()) {
      EXPECT_NEAR((chain.front().start() - chain.back().end()).length(), 0, 1e-9);
    }
  }
  CPath out_;
};

TEST(PathOffsetPlain, CornerSineInAnInchPart) {
  XAccuracyScope tol(0.00005);
  const double r = 0.00005 / 0.5;
  EXPECT_NEAR(CornerSine(0.5), 2 * r * std::sqrt(1 - r * r), 1e-18);
  EXPECT_NEAR(CornerSine(0.5), 1.99999999e-4, 1e-12);
  EXPECT_EQ(CornerSine(0.00001), 1);
}

TEST_F(PathOffset, SquareOutwardsGetsCornerArcs) {
  XAccuracyScope tol(1e-6);
  Square(1);
  OffsetSettings s;
  s.distance = 0.5;
  s.side = 1;  // right of a counter-clockwise loop: outwards
  s.closed = 1;
  const auto got = Offset(s);
  ASSERT_EQ(got.size(), 8u);
  int arcs = 0;
  for (const CFeature& f : got) {
    if (!IsCircleKind(f.type)) continue;
    ++arcs;
    EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, 0.5, 1e-12);
    const TPt3d c = FeatureCentre(f);
    EXPECT_NEAR(std::fabs(c.x - 0.5), 0.5, 1e-9);  // on a corner of the square
    EXPECT_NEAR(std::fabs(c.y - 0.5), 0.5, 1e-9);
    EXPECT_EQ(+f.u.std_feat.generated, 1);
  }
  EXPECT_EQ(arcs, 4);
  ExpectConnected(got, true);
  EXPECT_NEAR(cliptest::ChainArea(got), 3 + kPi / 4, 1e-9);
}

TEST_F(PathOffset, SharpAndInwardSquares) {
  XAccuracyScope tol(1e-6);
  Square(1);
  OffsetSettings s;
  s.distance = 0.5;
  s.side = 1;
  s.closed = 1;
  s.sharpCorners = 1;
  s.cornerThreshold = 1;  // every corner closed by meeting, never by an arc
  auto got = Offset(s);
  ASSERT_EQ(got.size(), 4u);
  ExpectConnected(got, true);
  EXPECT_NEAR(cliptest::ChainArea(got), 4, 1e-9);
  ExpectPt(got[0].start(), {-0.5, -0.5, 0});
  // Inwards by 0.25: the square of side 0.5.
  OffsetSettings in;
  in.distance = 0.25;
  in.side = 0;
  in.closed = 1;
  got = Offset(in);
  ASSERT_EQ(got.size(), 4u);
  ExpectConnected(got, true);
  EXPECT_NEAR(cliptest::ChainArea(got), 0.25, 1e-9);
  for (const CFeature& f : got) EXPECT_EQ(+f.u.std_feat.corner, kCornerInside);
  // The source indices are stamped on the offsets.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+got[size_t(i)].u.std_feat.ref.slot, i);
}

TEST_F(PathOffset, NegativeDistanceSwapsSideAndDefaultClass) {
  XAccuracyScope tol(1e-6);
  Add({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0}), Arc({1, 2, 0}, 1, 0, 180, 1)});
  OffsetSettings a;
  a.distance = -0.5;
  a.side = 0;
  a.defaultCornerClass = 1;
  OffsetSettings b;
  b.distance = 0.5;
  b.side = 1;
  b.defaultCornerClass = 0;
  const auto ga = Offset(a);
  const auto gb = Offset(b);
  ASSERT_EQ(ga.size(), gb.size());
  for (size_t i = 0; i < ga.size(); ++i) {
    EXPECT_EQ(int32_t{ga[i].type}, int32_t{gb[i].type});
    ExpectPt(ga[i].start(), gb[i].start());
    ExpectPt(ga[i].end(), gb[i].end());
  }
}

TEST_F(PathOffset, ArcOffsetPastItsCentreInverts) {
  XAccuracyScope tol(1e-6);
  Add({Arc({0, 0, 0}, 1, 0, 90, 1)});
  OffsetSettings s;
  s.distance = 1.5;
  s.side = 0;  // left of a counter-clockwise arc: towards the centre
  const auto got = Offset(s);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(int32_t{got[0].type}, kFeatLine);
  EXPECT_EQ(+got[0].u.std_feat.state, kFeatInverted);
  EXPECT_EQ(+got[0].u.std_feat.generated, 1);
  ExpectPt(got[0].start(), {-0.5, 0, 0});
  ExpectPt(got[0].end(), {0, -0.5, 0});
}

TEST_F(PathOffset, CornerRulesOfOpenChains) {
  XAccuracyScope tol(1e-6);
  // A tangent line-arc corner: the offsets meet without a corner element.
  Add({Line({-1, 0, 0}, {0, 0, 0}), Arc({0, 1, 0}, 1, -90, 0, 1)});
  OffsetSettings s;
  s.distance = 0.25;
  s.side = 1;
  auto got = Offset(s);
  ASSERT_EQ(got.size(), 2u);
  ExpectConnected(got, false);
  EXPECT_NEAR(got[1].u.std_feat.feat_type.acircle.radius, 1.25, 1e-12);
  // A reversal (a line running back over itself): a half-circle bridge round the turning point.
  path_.clear();
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0, 0})});
  s.defaultCornerClass = 1;
  got = Offset(s);
  ASSERT_EQ(got.size(), 3u);
  ExpectConnected(got, false);
  EXPECT_TRUE(IsCircleKind(got[1].type));
  ExpectPt(FeatureCentre(got[1]), {1, 0, 0}, 1e-9);
  // A vanished element (too short to keep its direction) is stepped over.
  path_.clear();
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})});
  got = Offset(s);
  ExpectConnected(got, false);
  for (const CFeature& f : got) EXPECT_NE(+f.u.std_feat.ref.slot, 1);
  // An inside corner of an open chain is trimmed to the meeting point.
  path_.clear();
  Add({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0})});
  s.side = 0;
  got = Offset(s);
  ASSERT_EQ(got.size(), 2u);
  ExpectPt(got[0].end(), {1.75, 0.25, 0});
  ExpectPt(got[1].start(), {1.75, 0.25, 0});
}

TEST_F(PathOffset, ClosedChainWrapsAtItsFirstElement) {
  XAccuracyScope tol(1e-6);
  // A loop whose seam lies in the middle of a side: the seam corner is tangent and stays joined.
  Add({Line({0.5, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0}), Line({0, 1, 0}, {0, 0, 0}),
       Line({0, 0, 0}, {0.5, 0, 0})});
  OffsetSettings s;
  s.distance = 0.1;
  s.side = 0;
  s.closed = 1;
  const auto got = Offset(s);
  ExpectConnected(got, true);
  EXPECT_NEAR(cliptest::ChainArea(got), 0.64, 1e-9);
}

TEST_F(PathOffset, FilletCornersOfAnOutwardOffset) {
  XAccuracyScope tol(1e-6);
  Square(2);
  OffsetSettings s;
  s.distance = 0.25;
  s.side = 1;
  s.closed = 1;
  s.filletRadius = 0.1;
  const auto got = Offset(s);
  ExpectConnected(got, true);
  int fillets = 0;
  for (const CFeature& f : got)
    if (IsCircleKind(f.type)) {
      ++fillets;
      EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, 0.35, 1e-9);
    }
  EXPECT_EQ(fillets, 4);
}

TEST_F(PathOffset, DistanceZeroWithSharpCornersCopies) {
  XAccuracyScope tol(1e-6);
  CFeature g = Line({0, 0, 0}, {1, 0, 0});
  g.u.std_feat.generated = 1;
  Add({g, Control(DummyFeature), Line({1, 0, 0}, {1, 1, 0})});
  OffsetSettings s;
  s.sharpCorners = 1;
  auto got = Offset(s);
  ASSERT_EQ(got.size(), 2u);  // the control element is dropped
  EXPECT_EQ(+got[0].u.std_feat.generated, 0);
  EXPECT_EQ(+got[1].u.std_feat.ref.slot, 2);
  s.dropNonMotion = 0;
  got = Offset(s);
  EXPECT_EQ(got.size(), 3u);
}

TEST_F(PathOffset, InwardOffsetWithInsideCornersPassesTheLoopTests) {
  XAccuracyScope tol(1e-6);
  Square(2);
  OffsetSettings s;
  s.distance = 0.5;
  s.side = 0;
  s.closed = 1;
  const auto got = Offset(s);
  ASSERT_EQ(got.size(), 4u);
  for (const CFeature& f : got) EXPECT_EQ(+f.u.std_feat.corner, kCornerInside);
  // The corner class word does not disturb the loop tests: direction and nesting as for any loop.
  CPathReader inner(&out_);
  CPathReader outer(&path_);
  int dir = -1;
  ASSERT_TRUE(inner.find_direction(dir));
  EXPECT_EQ(dir, 1);
  EXPECT_TRUE(inner.is_inside(outer, 1));
  EXPECT_FALSE(inner.meets_loop(outer));
}

// A finely sampled wavy loop turns at some corners by just above the sine that separates tangent
// corners from real ones, right after a tangent corner whose midpoint join has turned the offset
// between them a little. Those inside corners must still be closed by trimming: a bridge there
// would run straight back along the element before it. Every element of the inward offset runs
// the way its source does and lies at the offset distance from the source loop.
TEST_F(PathOffset, FineWavyLoopInwardsRunsForwardEverywhere) {
  XAccuracyScope tol(0.001);
  const int n = 20000;
  std::vector<TPt3d> pts;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * kPi * k / n, r = 100 + 5 * std::sin(16 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t), 0});
  }
  for (int k = 0; k < n; ++k) path_.append(Line(pts[size_t(k)], pts[size_t((k + 1) % n)]));
  OffsetSettings s;
  s.distance = 3;
  s.side = 0;  // left of a counter-clockwise loop: inwards
  s.closed = 1;
  const auto got = Offset(s);
  ASSERT_GT(got.size(), size_t(n / 2));
  ExpectConnected(got, true);
  int backwards = 0;
  for (const CFeature& f : got) {
    const int32_t k = f.u.std_feat.ref.slot;
    ASSERT_GE(k, 0);
    ASSERT_LT(k, n);
    const TPt3d a = pts[size_t(k)], b = pts[size_t((k + 1) % n)];
    const TPt3d d = f.end() - f.start();
    if (std::hypot(d.x, d.y) > 1e-9 && d.x * (b.x - a.x) + d.y * (b.y - a.y) < 0) ++backwards;
    // Distance of the element's midpoint from the source loop: near its own source element.
    const TPt3d m = 0.5 * (f.start() + f.end());
    double best = 1e9;
    for (int j = k - 40; j <= k + 40; ++j) {
      const TPt3d p = pts[size_t((j + n) % n)], q = pts[size_t((j + 1 + n) % n)];
      const TPt3d e = q - p;
      const double u = std::clamp(((m.x - p.x) * e.x + (m.y - p.y) * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
      best = std::min(best, std::hypot(m.x - p.x - u * e.x, m.y - p.y - u * e.y));
    }
    EXPECT_NEAR(best, 3, 0.001) << k;
  }
  EXPECT_EQ(backwards, 0);
}

}  // namespace
