#include "pathdata/loop_probe.h"

#include <gtest/gtest.h>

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
  pair.probe = ArcFeat({3, 1, 0}, {3, 1, 0}, {1, 1, 0}, 1);
  EXPECT_FALSE(ProbeStartInside(cursor, pair));  // from (3,1) towards (1,1): two crossings
  pair.probe = ArcFeat({1.5, 1, 0}, {1.5, 1, 0}, {1, 1, 0}, 1);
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
      {{-1, 0, 0}, {3, 0, 0}, 1, 0, 1},    // along the bottom edge: no side at its corner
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
