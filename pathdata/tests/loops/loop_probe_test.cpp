#include "pathdata/loops/loop_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/tests/loop_test_support.h"

using namespace looptest;

namespace {

TEST(ProbeStart, InsideOutsideAndOnTheLoop) {
  XAccuracyScope tol(0.001);
  VecLoop loop(Square(0, 0, 2));
  LoopCursor cursor;
  cursor.loop = &loop;
  struct Case {
    TPt3d a, b;
    bool inside;
  } cases[] = {
      {{1, 1, 0}, {5, 1, 0}, true},     // inside: one crossing on the way out
      {{-1, 1, 0}, {5, 1, 0}, false},   // outside: two crossings
      {{-1, 5, 0}, {5, 6, 0}, false},   // outside, the line misses the loop
      {{0, 1, 0}, {1, 1, 0}, true},     // on the left edge heading in
      {{2, 1, 0}, {3, 1, 0}, false},    // on the right edge heading out
  };
  for (const Case& c : cases) {
    FeaturePair pair;
    pair.set_line_probe(c.a, c.b);
    EXPECT_EQ(ProbeStartInside(cursor, pair), c.inside) << c.a.x << "," << c.a.y;
    pair.callback_flag = 0;  // a clear running state turns the answer round
    EXPECT_EQ(ProbeStartInside(cursor, pair), !c.inside) << c.a.x << "," << c.a.y;
  }
  // A whole-circle probe looks towards its centre.
  FeaturePair pair;
  pair.probe = ArcAbout({3, 1, 0}, {3, 1, 0}, {1, 1, 0}, 1);
  EXPECT_FALSE(ProbeStartInside(cursor, pair));  // from (3,1) towards (1,1): two crossings
  pair.probe = ArcAbout({1.5, 1, 0}, {1.5, 1, 0}, {1, 1, 0}, 1);
  EXPECT_TRUE(ProbeStartInside(cursor, pair));
}

}  // namespace

namespace {

size_t Kept(CLoopReader& loop, TPt3d a, TPt3d b, LoopHitCallback cb, uint8_t commit_end = 0) {
  FeaturePair pair;
  pair.commit_last_vertex = commit_end;
  pair.set_line_probe(a, b);
  CollectLoopIntersections(loop, nullptr, pair, cb);
  return pair.hits.size();
}

TEST(ProbeTransitions, CrossingsStayTouchesGo) {
  XAccuracyScope tol(0.001);
  VecLoop sq(Square(0, 0, 2));
  struct Case {
    TPt3d a, b;
    size_t raw, strict, loose;
  } cases[] = {
      {{-1, 1, 0}, {3, 1, 0}, 2, 2, 2},    // through two edge interiors
      {{-1, -1, 0}, {3, 3, 0}, 2, 2, 2},   // through two opposite corners
      {{-1, 1, 0}, {1, -1, 0}, 1, 0, 0},   // touches the corner (0,0) from outside
      // Along the bottom edge: the run is followed back to where the square came onto the
      // probe; it touches from one side, and the edge between the two ends counts as inside.
      {{-1, 0, 0}, {3, 0, 0}, 1, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kept(sq, c.a, c.b, nullptr), c.raw) << c.a.x << "," << c.a.y;
    EXPECT_EQ(Kept(sq, c.a, c.b, ProbeTransitionsStrict), c.strict) << c.a.x << "," << c.a.y;
    EXPECT_EQ(Kept(sq, c.a, c.b, ProbeTransitionsLoose), c.loose) << c.a.x << "," << c.a.y;
  }
}

TEST(ProbeTransitions, RunningStateFlipsPerKeptHit) {
  XAccuracyScope tol(0.001);
  VecLoop sq(Square(0, 0, 2));
  FeaturePair pair;
  pair.set_line_probe({-1, 1, 0}, {1, 1, 0});  // one crossing
  CollectLoopIntersections(sq, nullptr, pair, ProbeTransitionsStrict);
  EXPECT_EQ(pair.hits.size(), 1u);
  EXPECT_EQ(pair.callback_flag, 0);
}

TEST(ProbeTransitions, OpenLoopEndStays) {
  XAccuracyScope tol(0.001);
  VecLoop open({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0})});
  // The probe passes through the open end (2,2).
  EXPECT_EQ(Kept(open, {1, 2, 0}, {3, 2, 0}, nullptr, 1), 1u);
  EXPECT_EQ(Kept(open, {1, 2, 0}, {3, 2, 0}, ProbeTransitionsStrict, 1), 1u);
}

}  // namespace

namespace {

struct Kept2d {
  double x, y;
};

std::vector<Kept2d> KeptPoints(CLoopReader& loop, TPt3d a, TPt3d b, LoopHitCallback cb,
                               uint8_t* state = nullptr) {
  FeaturePair pair;
  pair.set_line_probe(a, b);
  CollectLoopIntersections(loop, nullptr, pair, cb);
  if (state) *state = pair.callback_flag;
  std::vector<Kept2d> out;
  for (const LoopHit& h : pair.hits) out.push_back({h.point[0], h.point[1]});
  return out;
}

// Where the loop runs along the probe, the sides where it comes onto the probe and where it
// leaves decide; consecutive kept hits bound the inside pieces, in the probe's order, whichever
// way the probe goes along the run.
TEST(ProbeTransitions, RunsAlongTheProbeAreFollowedToWhereTheLoopParts) {
  XAccuracyScope tol(0.001);
  // Comes down onto y = 0 at x 1, runs to x 2 and goes on below: a crossing after a run.
  VecLoop cross(Poly({{0, 2, 0}, {1, 0, 0}, {2, 0, 0}, {3, -2, 0}, {5, -2, 0}, {5, 2, 0}}));
  // A slot from the top down to y = 0 between x 2 and 3: the loop touches y = 0 from inside.
  VecLoop notch(Poly({{0, -2, 0}, {4, -2, 0}, {4, 2, 0}, {3, 2, 0}, {3, 0, 0}, {2, 0, 0},
                      {2, 2, 0}, {0, 2, 0}}));
  VecLoop square(Square(0, 0, 2));
  struct Case {
    const char* name;
    CLoopReader* loop;
    TPt3d a, b;
    std::vector<Kept2d> kept;
  } cases[] = {
      {"crossing, probe with the run", &cross, {-1, 0, 0}, {6, 0, 0}, {{1, 0}, {5, 0}}},
      {"crossing, probe against the run", &cross, {6, 0, 0}, {-1, 0, 0}, {{5, 0}, {1, 0}}},
      {"touch from inside", &notch, {-1, 0, 0}, {5, 0, 0}, {{0, 0}, {4, 0}}},
      {"touch from inside, reversed", &notch, {5, 0, 0}, {-1, 0, 0}, {{4, 0}, {0, 0}}},
      {"square's bottom edge", &square, {-1, 0, 0}, {3, 0, 0}, {{0, 0}, {2, 0}}},
      {"square's bottom edge, reversed", &square, {3, 0, 0}, {-1, 0, 0}, {{2, 0}, {0, 0}}},
      {"square's top edge", &square, {-1, 2, 0}, {3, 2, 0}, {{0, 2}, {2, 2}}},
      // The probe starts on the run: only where the loop leaves the probe counts.
      {"probe starting on the run", &cross, {1.5, 0, 0}, {6, 0, 0}, {{2, 0}, {5, 0}}},
      // The probe ends on the run: the loop never leaves it within the probe.
      {"probe ending on the run", &cross, {-1, 0, 0}, {1.5, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    uint8_t state = 9;
    const std::vector<Kept2d> got = KeptPoints(*c.loop, c.a, c.b, ProbeTransitionsStrict, &state);
    ASSERT_EQ(got.size(), c.kept.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.kept[i].x, 1e-9) << c.name << " hit " << i;
      EXPECT_NEAR(got[i].y, c.kept[i].y, 1e-9) << c.name << " hit " << i;
    }
    EXPECT_EQ(state, c.kept.size() % 2 == 0 ? 1 : 0) << c.name;  // flipped once per kept hit
  }
}

// A loop lying wholly on the probe gives no side anywhere: the strict form drops the contact,
// the loose one keeps it.
TEST(ProbeTransitions, UndecidedVertexStrictDropsLooseKeeps) {
  XAccuracyScope tol(0.001);
  VecLoop flat({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {0, 0, 0})});
  EXPECT_EQ(Kept(flat, {-1, 0, 0}, {3, 0, 0}, nullptr), 1u);
  EXPECT_EQ(Kept(flat, {-1, 0, 0}, {3, 0, 0}, ProbeTransitionsStrict), 0u);
  EXPECT_EQ(Kept(flat, {-1, 0, 0}, {3, 0, 0}, ProbeTransitionsLoose), 1u);
}

// A chain of probes: the second starts where the first ended on the square's corner and runs
// along its bottom edge, so the side at its start is undecided. The strict form asks whether the
// start lies inside; the edge then counts as inside up to where the square leaves the probe.
TEST(ProbeTransitions, ChainedStartWithoutASideAsksWhetherTheStartIsInside) {
  XAccuracyScope tol(0.001);
  VecLoop square(Square(0, 0, 2));
  struct Case {
    LoopHitCallback cb;
    std::vector<Kept2d> kept;
  } cases[] = {
      {ProbeTransitionsStrict, {{0, 0}, {2, 0}}},
      {ProbeTransitionsLoose, {}},  // the undecided start stays only with the state clear
  };
  for (const Case& c : cases) {
    FeaturePair pair;
    pair.set_line_probe({-1, -1, 0}, {0, 0, 0});
    CollectLoopIntersections(square, nullptr, pair, nullptr);
    ASSERT_TRUE(pair.carried.valid);
    pair.set_line_probe({0, 0, 0}, {3, 0, 0});
    CollectLoopIntersections(square, nullptr, pair, c.cb);
    EXPECT_EQ(pair.start_carried, 1);
    ASSERT_EQ(pair.hits.size(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_NEAR(+pair.hits[i].point[0], c.kept[i].x, 1e-9);
      EXPECT_NEAR(+pair.hits[i].point[1], c.kept[i].y, 1e-9);
    }
  }
  // A fresh probe is not chained.
  FeaturePair fresh;
  fresh.set_line_probe({0, 0, 0}, {3, 0, 0});
  CollectLoopIntersections(square, nullptr, fresh, nullptr);
  EXPECT_EQ(fresh.start_carried, 0);
}

}  // namespace
