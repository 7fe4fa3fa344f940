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
