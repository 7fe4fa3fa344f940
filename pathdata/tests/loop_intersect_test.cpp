#include "pathdata/loop_intersect.h"

#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "pathdata/tests/loop_test_support.h"

using namespace looptest;

namespace {

struct Seen {
  int calls = 0;
  std::vector<LoopHit> fwd, back;
  std::vector<int> classes;
  uint8_t state = 9;
  int arg = -1;
};
Seen* g_seen = nullptr;

void Record(std::vector<LoopHit>& f, std::vector<LoopHit>& b, std::vector<int>& c, uint8_t s,
            int arg) {
  ++g_seen->calls;
  g_seen->fwd = f;
  g_seen->back = b;
  g_seen->classes = c;
  g_seen->state = s;
  g_seen->arg = arg;
}

TEST(SideOfVector, ClassesAndDeadBand) {
  struct Case {
    TPt3d a, b;
    int cls;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 1},       // b turns left of a
      {{1, 0, 0}, {0, -1, 0}, 0},      // b turns right
      {{1, 0, 0}, {-1, 0, 0}, 2},      // opposed
      {{1, 0, 0}, {1, 0.0009, 0}, 2},  // inside the dead band
      {{1, 0, 0}, {1, 0.002, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SideOfVector(c.a, c.b), c.cls) << c.b.x << "," << c.b.y;
}

TEST(LoopCursorSteps, WrapOnClosedLoopsStopOnOpenOnes) {
  XAccuracyScope tol(0.001);
  VecLoop sq(Square(0, 0, 2));  // indices 100..103
  LoopCursor c{&sq, true, 100, 103};
  int32_t i = 103;
  EXPECT_TRUE(c.next_index(i));
  EXPECT_EQ(i, 100);
  EXPECT_TRUE(c.prev_index(i));
  EXPECT_EQ(i, 103);
  EXPECT_EQ(c.next_index_or(101, -1), 102);
  c.closed = false;
  EXPECT_EQ(c.next_index_or(103, 7), 7);
  EXPECT_EQ(c.prev_index_or(100, 8), 8);
  EXPECT_EQ(c.next_index_or(99, 5), 5);  // outside the loop
  // Reading by index keeps the reader where it was.
  sq.reset();
  sq.next();
  CFeature f;
  ASSERT_TRUE(c.read_feature(103, f));
  EXPECT_EQ(f.start().y, 2);
  EXPECT_EQ(sq.index(), 101);
  EXPECT_FALSE(c.read_feature(104, f));
}

TEST(LoopCursorSideAt, CrossingsAndTangentTouches) {
  XAccuracyScope tol(0.001);
  // Element 100: a line along +x through the origin; 101: a ccw arc of radius 1 about (0,1)
  // starting at the origin (tangent +x there).
  VecLoop loop({Line({-1, 0, 0}, {1, 0, 0}), ArcFeat({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1)});
  LoopCursor c{&loop, false, 100, 101};
  const TPt3d o{0, 0, 0};
  int cls = -1;
  uint8_t opposed = 9, not_parallel = 1;
  // A probe going up: the line element runs to its right.
  EXPECT_TRUE(c.side_at(100, cls, &o, Line({0, -1, 0}, {0, 1, 0}), &opposed, &not_parallel));
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(opposed, 0);
  EXPECT_EQ(not_parallel, 0);
  EXPECT_TRUE(c.side_at(100, cls, &o, Line({0, 1, 0}, {0, -1, 0})));
  EXPECT_EQ(cls, 1);
  // Collinear and opposed: undecided.
  EXPECT_FALSE(c.side_at(100, cls, &o, Line({1, 0, 0}, {-1, 0, 0}), &opposed));
  EXPECT_EQ(cls, 2);
  EXPECT_EQ(opposed, 1);
  // A line tangent to the arc at its start: curvature decides (the arc bends to the left).
  const CFeature tangent = Line({-1, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(c.side_at(101, cls, &o, tangent));
  EXPECT_EQ(cls, 1);
  // Touches inside an arc, against a line along +x through the origin.
  struct ArcCase {
    CFeature arc;
    int cls;
  } arcs[] = {
      {ArcFeat({-1, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1), 1},  // lower half, counter-clockwise
      {ArcFeat({1, 1, 0}, {-1, 1, 0}, {0, 1, 0}, 0), 0},  // lower half, clockwise
  };
  for (const ArcCase& a : arcs) {
    VecLoop one({a.arc});
    LoopCursor c1{&one, false, 100, 100};
    EXPECT_TRUE(c1.side_at(100, cls, &o, tangent));
    EXPECT_EQ(cls, a.cls);
  }
}

TEST(VertexSide, CornerAgainstTwoEdges) {
  XAccuracyScope tol(0.001);
  const CFeature leaving = Line({0, 0, 0}, {2, 0, 0});    // first loop leaves the origin
  const CFeature arriving = Line({-2, 0, 0}, {0, 0, 0});  // first loop arrives there
  struct Case {
    const CFeature* f;
    bool reversed;
    TPt3d p0, n1;  // the other loop arrives from p0 and leaves towards n1
    int cls;
  } cases[] = {
      {&leaving, false, {-1, -1, 0}, {-1, 1, 0}, 1},
      {&leaving, false, {-1, 1, 0}, {-1, -1, 0}, 0},
      {&arriving, true, {1, -1, 0}, {1, 1, 0}, 1},  // taken reversed: the side is exchanged
      {&leaving, false, {-1, 0, 0}, {1, 0, 0}, 2},  // the other loop runs along: no side
  };
  for (const Case& c : cases) {
    const CFeature p = Line(c.p0, {0, 0, 0});
    const CFeature n = Line({0, 0, 0}, c.n1);
    EXPECT_EQ(VertexSide(*c.f, c.reversed, p, n), c.cls) << c.p0.x << "," << c.p0.y;
  }
}

TEST(IntersectLoops, SquaresOverlappingAtACornerCrossTwiceClass2) {
  XAccuracyScope tol(0.001);
  struct Case {
    double ax, ay, bx, by;
    uint8_t start_outside;
  } cases[] = {
      {0, 0, 1, 1, 1},  // a's first vertex (0,0) lies outside b
      {1, 1, 0, 0, 0},  // a's first vertex (1,1) lies inside b
  };
  for (const Case& c : cases) {
    VecLoop a(Square(c.ax, c.ay, 2), 10), b(Square(c.bx, c.by, 2), 20);
    Seen seen;
    g_seen = &seen;
    std::vector<LoopHit> hits;
    uint8_t start = 9;
    IntersectLoops(a, b, 5, Record, true, &start, hits);
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(seen.classes, (std::vector<int>{2, 2}));
    EXPECT_EQ(start, c.start_outside);
    EXPECT_EQ(seen.state, c.start_outside);
    EXPECT_EQ(seen.arg, 5);
    for (const LoopHit& h : hits) {
      EXPECT_EQ(+h.probe_place, 0);
      EXPECT_EQ(+h.place, 0);
      EXPECT_GE(+h.probe_index, 10);
      EXPECT_LE(+h.probe_index, 13);
      EXPECT_GE(+h.index, 20);
      EXPECT_LE(+h.index, 23);
    }
    // In a's order: (2,1) on a's first or second edge, then (1,2).
    EXPECT_NEAR(+hits[0].point[0], 2, 1e-9);
    EXPECT_NEAR(+hits[0].point[1], 1, 1e-9);
    EXPECT_NEAR(+hits[1].point[0], 1, 1e-9);
    EXPECT_NEAR(+hits[1].point[1], 2, 1e-9);
    EXPECT_EQ(seen.back.size(), 2u);
  }
}

TEST(IntersectLoops, ReaderNameGivesTheSameCrossings) {
  XAccuracyScope tol(0.001);
  VecLoop a(Square(0, 0, 2), 10), b(Square(1, 1, 2), 20);
  std::vector<LoopHit> h1, h2;
  uint8_t s1 = 9, s2 = 9;
  IntersectLoops(a, b, 0, nullptr, false, &s1, h1);
  a.collect_crossings(b, 0, nullptr, false, &s2, h2);
  ASSERT_EQ(h1.size(), h2.size());
  for (size_t i = 0; i < h1.size(); ++i) {
    EXPECT_EQ(+h1[i].index, +h2[i].index);
    EXPECT_EQ(+h1[i].probe_index, +h2[i].probe_index);
  }
  EXPECT_EQ(s1, s2);
}

TEST(IntersectLoops, NoCallbackWithoutAUsableState) {
  XAccuracyScope tol(0.001);
  Seen seen;
  g_seen = &seen;
  std::vector<LoopHit> hits;
  // Far apart: the boxes miss, nothing is reported and the state is left alone.
  {
    VecLoop a(Square(0, 0, 1)), b(Square(5, 5, 1));
    uint8_t start = 9;
    IntersectLoops(a, b, 0, Record, true, &start, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(start, 9);
  }
  // Identical loops: every sample of a lies on b, the lists are cleared.
  {
    VecLoop a(Square(0, 0, 2)), b(Square(0, 0, 2));
    uint8_t start = 9;
    IntersectLoops(a, b, 0, Record, true, &start, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(start, 9);
  }
  EXPECT_EQ(seen.calls, 0);
}

TEST(IntersectLoops, CrossingThroughAVertexIsClassified) {
  XAccuracyScope tol(0.001);
  // A diamond whose left vertex lies on a's right edge.
  VecLoop a(Square(0, 0, 2), 10);
  VecLoop b(Poly({{2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {3, 2, 0}}), 20);  // touches at (2,1)
  std::vector<LoopHit> hits;
  Seen seen;
  g_seen = &seen;
  IntersectLoops(a, b, 0, Record, true, nullptr, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(+hits[0].place, 2);       // b's vertex
  EXPECT_EQ(+hits[0].probe_place, 0); // inside a's right edge
  EXPECT_EQ(+hits[0].index, 20);
  EXPECT_NE(seen.classes.at(0), 2);  // a touch from outside: both b edges leave to one side
  // b entering a through its vertex on a's edge and leaving through a's top edge.
  VecLoop b2(Poly({{2, 1, 0}, {1, 0.5, 0}, {1, 3, 0}, {3, 3, 0}}), 30);
  IntersectLoops(a, b2, 0, Record, true, nullptr, hits);
  ASSERT_EQ(hits.size(), 2u);
  ASSERT_EQ(seen.classes.size(), 2u);
  int vertex_hits = 0;
  for (size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].place == 2) {
      ++vertex_hits;
      EXPECT_EQ(+hits[i].index, 30);
      EXPECT_NE(seen.classes[i], 2);
    } else {
      EXPECT_EQ(seen.classes[i], 2);  // the clean crossing of a's top edge
    }
  }
  EXPECT_EQ(vertex_hits, 1);
}

LoopHit Hit(int probe_place, int place, double x) {
  LoopHit h{};
  h.point[0] = x;
  h.probe_place = probe_place;
  h.place = place;
  return h;
}

TEST(HitFilters, KeepRemoveAndSwap) {
  // Lists: a clean hit, a vertex hit of class 1, a vertex hit of class 2.
  auto lists = [](std::vector<LoopHit>& f, std::vector<LoopHit>& b, std::vector<int>& c,
                  int cls1, int back_place) {
    f = {Hit(0, 0, 1), Hit(2, 2, 2), Hit(2, 0, 3)};
    b = f;
    b[1].place = back_place;
    b[1].point[1] = 7;  // marks the backward version
    c = {2, cls1, 2};
  };
  std::vector<LoopHit> f, b;
  std::vector<int> c;
  // Cut: with s set at the vertex (start 0, flipped by the clean hit), keep class 1 when arg 0.
  lists(f, b, c, 1, 2);
  CutHitFilter(f, b, c, 0, 0);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(+f[1].point[0], 2);
  lists(f, b, c, 1, 2);
  CutHitFilter(f, b, c, 0, 1);  // arg 1 turns the test round
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(c.size(), 1u);
  EXPECT_EQ(b.size(), 1u);
  // Union, s set at the vertex, k = (arg == 0) ^ (class == 1) false: the backward version
  // replaces the forward one.
  lists(f, b, c, 0, 2);
  UnionHitFilter(f, b, c, 0, 1);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(+f[1].point[1], 7);
  // k true and the versions differ in a place: both kept, the backward one first.
  lists(f, b, c, 1, 3);
  UnionHitFilter(f, b, c, 0, 1);  // k = true
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(+f[1].point[1], 7);
  EXPECT_EQ(+f[2].point[1], 0);
  EXPECT_EQ(c.size(), 3u);
  // k true, same places: removed.
  lists(f, b, c, 1, 2);
  UnionHitFilter(f, b, c, 0, 1);
  EXPECT_EQ(f.size(), 1u);
  // Union with s clear at the vertex keeps it only when k.
  lists(f, b, c, 0, 2);
  UnionHitFilter(f, b, c, 1, 0);  // s clear at the vertex, k = true
  EXPECT_EQ(f.size(), 2u);
  // Keep-side with s set at the vertex: keep when k = (arg == 1) ^ (class == 1).
  lists(f, b, c, 0, 2);
  KeepSideHitFilter(f, b, c, 0, 1);
  EXPECT_EQ(f.size(), 2u);
  lists(f, b, c, 1, 2);
  KeepSideHitFilter(f, b, c, 0, 1);
  EXPECT_EQ(f.size(), 1u);
  // Keep-side with s clear swaps in the backward version when k is false.
  lists(f, b, c, 1, 2);
  KeepSideHitFilter(f, b, c, 1, 1);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(+f[1].point[1], 7);
}

}  // namespace
