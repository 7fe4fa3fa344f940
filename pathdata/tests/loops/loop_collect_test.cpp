#include "pathdata/loops/loop_collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/loop_test_support.h"

using namespace looptest;

namespace {

class LoopCollect : public ::testing::Test {
 protected:
  XAccuracyScope tol_{0.001};
};

std::vector<LoopHit> Collect(VecLoop& loop, TPt3d a, TPt3d b, bool overlaps = true,
                             bool commit_last = true) {
  FeaturePair pair;
  pair.record_overlap_start = pair.record_overlap_end = overlaps ? 1 : 0;
  pair.commit_last_vertex = commit_last ? 1 : 0;
  pair.set_line_probe(a, b);
  CollectLoopIntersections(loop, nullptr, pair);
  return pair.hits;
}

TEST_F(LoopCollect, CrossingsAndVerticesOfASquare) {
  // Square (0,0)-(2,2), elements 100..103 starting at (0,0), (2,0), (2,2), (0,2).
  struct Case {
    TPt3d a, b;
    std::vector<int> index, place;
  } cases[] = {
      {{1, -1, 0}, {1, 3, 0}, {100, 102}, {0, 0}},        // two edge interiors
      {{3, 1, 0}, {1, 3, 0}, {102}, {2}},                  // touches the vertex (2,2) only
      {{-1, 1, 0}, {1, -1, 0}, {100}, {2}},                // touches the loop's first vertex
      {{-1, -1, 0}, {3, 3, 0}, {100, 102}, {2, 2}},        // diagonal through two vertices
      {{5, 5, 0}, {6, 6, 0}, {}, {}},                      // misses
  };
  for (const Case& c : cases) {
    VecLoop loop(Square(0, 0, 2));
    const auto hits = Collect(loop, c.a, c.b);
    ASSERT_EQ(hits.size(), c.index.size()) << c.a.x << "," << c.a.y;
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(+hits[i].index, c.index[i]);
      EXPECT_EQ(+hits[i].place, c.place[i]);
      EXPECT_EQ(+hits[i].probe_place, 0);
      if (i) { EXPECT_LT(+hits[i - 1].distance, +hits[i].distance); }
    }
  }
}

TEST_F(LoopCollect, DistanceAndZAlongTheProbe) {
  VecLoop loop(Square(0, 0, 2));
  const auto hits = Collect(loop, {1, -1, 0}, {1, 3, 4});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 1.0, 1e-9);
  EXPECT_NEAR(hits[1].distance, 3.0, 1e-9);
  EXPECT_NEAR(hits[0].point[2], 1.0, 1e-9);  // z interpolated along the probe
  EXPECT_NEAR(hits[1].point[2], 3.0, 1e-9);
}

TEST_F(LoopCollect, OverlapAlongAnEdgeGivesBothEnds) {
  VecLoop loop(Square(0, 0, 2));
  auto hits = Collect(loop, {-1, 0, 0}, {5, 0, 0});
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& h : hits) EXPECT_EQ(h.overlap, 1);
  EXPECT_NEAR(hits[0].point[0], 0.0, 1e-9);
  EXPECT_NEAR(hits[1].point[0], 2.0, 1e-9);
  // Without overlap recording the stretch gives the one place where it leaves the probe.
  hits = Collect(loop, {-1, 0, 0}, {5, 0, 0}, false);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(+hits[0].overlap, 1);
  EXPECT_NEAR(hits[0].point[0], 2.0, 1e-9);
}

TEST_F(LoopCollect, TangentTouches) {
  // Upper half circle from (1,0) to (-1,0) about the origin, closed by a line.
  std::vector<CFeature> f{ArcAbout({1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 1), Line({-1, 0, 0}, {1, 0, 0})};
  VecLoop loop(f);
  EXPECT_TRUE(Collect(loop, {-2, 1, 0}, {2, 1, 0}).empty());  // tangent inside both
  // The vertical tangent at the arc's start: a hit at that vertex with the tangent flag.
  auto hits = Collect(loop, {1, 2, 0}, {1, -0.5, 0});
  ASSERT_GE(hits.size(), 1u);
  EXPECT_EQ(+hits[0].place, 2);
  EXPECT_EQ(+hits[0].index, 100);
}

TEST_F(LoopCollect, OpenLoopEndNeedsCommitLastVertex) {
  VecLoop loop(std::vector<CFeature>{Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0})});
  auto hits = Collect(loop, {1, 2, 0}, {3, 2, 0}, true, true);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(+hits[0].place, 3);
  EXPECT_EQ(+hits[0].index, 101);
  EXPECT_TRUE(Collect(loop, {1, 2, 0}, {3, 2, 0}, true, false).empty());
}

TEST_F(LoopCollect, ProbeStartingOnTheLoop) {
  VecLoop loop(Square(0, 0, 2));
  FeaturePair pair;
  pair.set_line_probe({1, 0, 0}, {1, 5, 0});
  CollectLoopIntersections(loop, nullptr, pair);
  EXPECT_EQ(pair.start_on_loop, 1);
  ASSERT_EQ(pair.hits.size(), 2u);
  EXPECT_EQ(+pair.hits[0].probe_place, 2);
  EXPECT_EQ(+pair.hits[0].distance, 0.0);
  // Just beside the loop, within the tolerance, also counts as on it.
  pair.set_line_probe({1, 0.0004, 0}, {1.0, -5, 0});
  CollectLoopIntersections(loop, nullptr, pair);
  EXPECT_EQ(pair.start_on_loop, 1);
}

int gCallbacks = 0;
void CountCallback(LoopCursor& cursor, FeaturePair&) {
  ++gCallbacks;
  EXPECT_TRUE(cursor.closed);
  EXPECT_EQ(cursor.first, 100);
  EXPECT_EQ(cursor.last, 103);
}

TEST_F(LoopCollect, InactiveProbeOrBoxMissGivesNothingAndNoCallback) {
  VecLoop loop(Square(0, 0, 2));
  FeaturePair pair;
  pair.set_line_probe({1, -1, 0}, {1, 3, 0});
  gCallbacks = 0;
  CollectLoopIntersections(loop, nullptr, pair, CountCallback);
  EXPECT_EQ(gCallbacks, 1);
  EXPECT_EQ(pair.hits.size(), 2u);
  pair.probe.u.std_feat.state = 0;
  CollectLoopIntersections(loop, nullptr, pair, CountCallback);
  EXPECT_TRUE(pair.hits.empty());
  EXPECT_EQ(gCallbacks, 1);
  pair.probe.u.std_feat.state = 1;
  CBox3d far;
  far.AddPoint({10, 10, 0});
  far.AddPoint({12, 12, 0});
  CollectLoopIntersections(loop, &far, pair, CountCallback);
  EXPECT_TRUE(pair.hits.empty());
  EXPECT_EQ(gCallbacks, 1);
}

TEST_F(LoopCollect, HitAtAProbeEndIsCarriedToTheNext) {
  VecLoop loop(Square(0, 0, 2));
  FeaturePair pair;
  pair.set_line_probe({1, 3, 0}, {1, 2, 0});  // ends on the top edge
  CollectLoopIntersections(loop, nullptr, pair);
  EXPECT_TRUE(pair.hits.empty());
  ASSERT_EQ(pair.carried.valid, 1);
  pair.set_line_probe({1, 2, 0}, {1, 1, 0});  // the chain goes on inside
  CollectLoopIntersections(loop, nullptr, pair);
  ASSERT_EQ(pair.hits.size(), 1u);
  EXPECT_EQ(+pair.hits[0].probe_place, 2);
  EXPECT_EQ(+pair.hits[0].index, 102);
  EXPECT_EQ(pair.start_on_loop, 1);
}

TEST_F(LoopCollect, CurvesAreCutIntoChordsThatKeepTheirElement) {
  // Upper half disc: a 3-D arc element (no exact arc form here) closed by a line.
  std::vector<CFeature> f{Arc3DFeat({0, 0, 0}, 1, 0, 180), Line({-1, 0, 0}, {1, 0, 0})};
  ASSERT_EQ(int32_t{f[0].type}, kFeatArc3D);
  VecLoop loop(f);
  auto hits = Collect(loop, {0.3, -1, 0}, {0.3, 3, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(+hits[1].index, 100);
  EXPECT_EQ(+hits[1].place, 0);
  EXPECT_NEAR(hits[1].point[1], std::sqrt(1 - 0.09), 10 * xAccuracy);
  // The top of the arc is a joint between chords: crossing it there is one plain hit...
  hits = Collect(loop, {0, -1, 0}, {0, 3, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(+hits[1].place, 0);
  EXPECT_EQ(+hits[1].index, 100);
  // ...and touching it there from outside is no hit at all.
  EXPECT_TRUE(Collect(loop, {-2, 1, 0}, {2, 1, 0}).empty());
}

TEST_F(LoopCollect, ArcProbe) {
  // A quarter arc probe of radius 2.5 about the square's corner crosses its right and top edges.
  VecLoop loop(Square(0, 0, 2));
  FeaturePair pair;
  pair.probe = ArcAbout({2.5, 0, 0}, {0, 2.5, 0}, {0, 0, 0}, 1);
  CollectLoopIntersections(loop, nullptr, pair);
  ASSERT_EQ(pair.hits.size(), 2u);
  EXPECT_EQ(+pair.hits[0].index, 101);
  EXPECT_EQ(+pair.hits[1].index, 102);
  EXPECT_LT(+pair.hits[0].distance, +pair.hits[1].distance);
}

}  // namespace

namespace {

TEST(LoopCollectTol, ToleranceForOneCallOnly) {
  XAccuracyScope outer(0.001);
  VecLoop loop(Square(0, 0, 2));
  FeaturePair pair;
  pair.set_line_probe({2.005, -1, 0}, {2.005, 3, 0});  // passes 0.005 beside the right edge
  CollectLoopIntersections(loop, nullptr, pair);
  EXPECT_TRUE(pair.hits.empty());
  CollectLoopIntersectionsTol(loop, nullptr, pair, nullptr, 0.01);  // now it runs along it
  ASSERT_EQ(pair.hits.size(), 1u);
  EXPECT_EQ(+pair.hits[0].overlap, 1);
  EXPECT_EQ(xAccuracy, 0.001);
}


// The loop of a cubic closed by three lines; the cubic is cut into chords for each collection.
std::vector<CFeature> CubicLoop(const std::vector<TPt3d>& c, double bottom) {
  std::vector<Ctrl> ctrl;
  for (const TPt3d& p : c) ctrl.push_back({p.x, p.y, 0, 1});
  CFeature cubic;
  cubic.set_geom(curvetest::Make(3, {{0, 3}, {1, 3}}, ctrl));
  const TPt3d s = c.front(), e = c.back();
  return {cubic, Line(e, {e.x, bottom, 0}), Line({e.x, bottom, 0}, {s.x, bottom, 0}),
          Line({s.x, bottom, 0}, s)};
}

// Crossings of the segment a-b with a closed polyline; false when one is too close to call
// (a glancing crossing, one near a probe end, or two close together).
bool ReferenceCrossings(const std::vector<TPt3d>& poly, const TPt3d& a, const TPt3d& b, int& n) {
  n = 0;
  std::vector<double> at;
  const TPt3d d = b - a;
  const double len = std::hypot(d.x, d.y);
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPt3d p = poly[i], q = poly[(i + 1) % poly.size()];
    const TPt3d e = q - p;
    const double den = d.x * e.y - d.y * e.x;
    if (den == 0) continue;
    const double u = ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / den;
    const double v = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
    if (u < 0 || u > 1 || v < 0 || v >= 1) continue;
    if (std::fabs(den) / (len * std::hypot(e.x, e.y)) < 0.2) return false;
    at.push_back(u * len);
  }
  std::sort(at.begin(), at.end());
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i] < 0.05 || at[i] > len - 0.05) return false;
    if (i > 0 && at[i] - at[i - 1] < 0.05) return false;
  }
  n = int(at.size());
  return true;
}

// A probe passing within the tolerance of a joint between two chords of one curve crosses the
// curve once: random cubic loops probed through points at the chords' dyadic joints, slightly
// off them, against crossings of the densely sampled loop, and the probes' starts against its
// winding number; the loop and probe that once counted one crossing twice (and put the point on
// the wrong side) among them.
TEST_F(LoopCollect, ProbesThroughChordJointsCountEachCrossingOnce) {
  const std::vector<TPt3d> example{{-8.187983277734606, -8.3954766121138888, 0},
                                   {-3.5471165435131184, -10.12208209926272, 0},
                                   {-0.090960954550439843, -4.1466899550975818, 0},
                                   {4.63448242370771, -6.423141803227959, 0}};
  {
    VecLoop loop(CubicLoop(example, -12));
    const TPt3d from{3.1755255575853969, -0.038103408803549677, 0};
    const double a = 246.6 * rad_con;
    const auto hits = Collect(loop, from, {from.x + 40 * std::cos(a), from.y + 40 * std::sin(a), 0});
    EXPECT_EQ(hits.size(), 2u);
    bool on = true;
    EXPECT_TRUE(PointOutsideLoop(from, loop, on));
    EXPECT_FALSE(on);
  }
  std::mt19937 rng(75010);
  std::uniform_real_distribution<double> c(-8, 8), ang(0, 2 * PI), off(-1, 1);
  std::uniform_int_distribution<int> joint(1, 63);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<TPt3d> ctrl{{-8, c(rng) / 2, 0}, {c(rng), c(rng), 0}, {c(rng), c(rng), 0},
                            {8, c(rng) / 2, 0}};
    const std::vector<CFeature> f = CubicLoop(ctrl, -12);
    VecLoop loop(f);
    auto g = f[0].make_geom();
    ASSERT_TRUE(g);
    std::vector<TPt3d> poly;
    for (int k = 0; k < 4000; ++k) poly.push_back(g->eval(k / 4000.0));
    for (int k = 1; k < 4; ++k) poly.push_back(f[k].start());
    const TPt3d at = g->eval(joint(rng) / 64.0) + TPt3d{off(rng), off(rng), 0} * xAccuracy;
    const double a = ang(rng);
    const TPt3d dir{std::cos(a), std::sin(a), 0};
    const TPt3d from = at - dir * 30, to = at + dir * 30;
    int want = 0;
    if (!ReferenceCrossings(poly, from, to, want)) continue;
    ++checked;
    EXPECT_EQ(int(Collect(loop, from, to).size()), want) << "case " << i;
    // And the probe's start is put on the side the winding number of the dense loop gives.
    double near = 1e300;
    int winding = 0;
    for (size_t k = 0; k < poly.size(); ++k) {
      const TPt3d p = poly[k], q = poly[(k + 1) % poly.size()];
      const TPt3d e = q - p;
      const double u = std::clamp(((from.x - p.x) * e.x + (from.y - p.y) * e.y) /
                                      std::max(1e-300, e.x * e.x + e.y * e.y),
                                  0.0, 1.0);
      near = std::min(near, std::hypot(p.x + u * e.x - from.x, p.y + u * e.y - from.y));
      const double side = e.x * (from.y - p.y) - (from.x - p.x) * e.y;
      if (p.y <= from.y && q.y > from.y && side > 0) ++winding;
      if (p.y > from.y && q.y <= from.y && side < 0) --winding;
    }
    if (near > 0.05) {
      bool on = true;
      EXPECT_EQ(PointOutsideLoop(from, loop, on), winding == 0) << "case " << i;
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
