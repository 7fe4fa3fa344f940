#include "pathdata/loops/loop_intersect.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  VecLoop loop({Line({-1, 0, 0}, {1, 0, 0}), ArcAbout({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1)});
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
      {ArcAbout({-1, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1), 1},  // lower half, counter-clockwise
      {ArcAbout({1, 1, 0}, {-1, 1, 0}, {0, 1, 0}, 0), 0},  // lower half, clockwise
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
  // Identical loops: every sample of a lies on b, the lists are cleared; also when b starts at
  // another vertex or runs the other way round.
  {
    std::vector<CFeature> other_start = Square(0, 0, 2);
    std::rotate(other_start.begin(), other_start.begin() + 2, other_start.end());
    for (const std::vector<CFeature>& bf :
         {Square(0, 0, 2), other_start, Square(0, 0, 2, false)}) {
      VecLoop a(Square(0, 0, 2)), b(bf);
      uint8_t start = 9;
      IntersectLoops(a, b, 0, Record, true, &start, hits);
      EXPECT_TRUE(hits.empty());
      EXPECT_EQ(start, 9);
    }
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

struct Where {
  double x, y;
  int32_t probe_index, probe_place, index, place;
};

void ExpectAt(const LoopHit& h, const Where& w, const char* what) {
  EXPECT_NEAR(+h.point[0], w.x, 1e-9) << what;
  EXPECT_NEAR(+h.point[1], w.y, 1e-9) << what;
  EXPECT_EQ(+h.probe_index, w.probe_index) << what;
  EXPECT_EQ(+h.probe_place, w.probe_place) << what;
  EXPECT_EQ(+h.index, w.index) << what;
  EXPECT_EQ(+h.place, w.place) << what;
}

// Where two loops run together, a vertex hit is walked along the shared stretch: the forward
// version lands where the loops part going on along a, the backward one where they part going
// back, and the class is the side b takes where it leaves a going on (1: to a's left).
TEST(IntersectLoops, SharedStretchesAreWalkedToWhereTheLoopsPart) {
  XAccuracyScope tol(0.001);
  struct Expect {
    Where fwd, back;
    int cls;
  };
  struct Case {
    const char* name;
    std::vector<CFeature> a, b;
    std::vector<Expect> hits;
  } cases[] = {
      // b beside a, sharing a's right edge (run against each other): b stays outside, the
      // forward side and the backward one differ (a touch).
      {"squares sharing an edge", Square(0, 0, 2), Square(2, 0, 2),
       {{{2, 2, 12, 2, 23, 2}, {2, 0, 11, 2, 20, 2}, 1}}},
      {"the same, b clockwise", Square(0, 0, 2), Square(2, 0, 2, false),
       {{{2, 2, 12, 2, 21, 2}, {2, 0, 11, 2, 20, 2}, 0}}},
      {"sharing part of an edge", Square(0, 0, 2), Square(2, 1, 2),
       {{{2, 2, 12, 2, 23, 0}, {2, 1, 11, 0, 20, 2}, 1}}},
      // b inside a's corner, sharing pieces of two edges and the corner between them.
      {"squares sharing two edges", Square(0, 0, 2), Square(0, 0, 1),
       {{{1, 0, 10, 0, 21, 2}, {0, 1, 13, 0, 23, 2}, 1}}},
      // b inside a against one edge, running with it.
      {"inside, sharing one edge", Square(0, 0, 4), Square(0, 1, 2),
       {{{0, 1, 13, 0, 20, 2}, {0, 3, 13, 0, 23, 2}, 1}}},
      // The square against itself shifted by half: it leaves a at (2,0) going outside and enters
      // at (1,2), both after a stretch run together.
      {"a loop against itself shifted", Square(0, 0, 2), Square(1, 0, 2),
       {{{2, 0, 11, 2, 20, 0}, {1, 0, 10, 0, 20, 2}, 0},
        {{1, 2, 12, 0, 23, 2}, {2, 2, 12, 2, 22, 0}, 1}}},
      // b comes from below, runs along a's bottom edge from x 2 to 3 and goes in: a crossing,
      // with a clean crossing at (1,0) and a touch from inside at (4,1).
      {"crossing after a run", Square(0, 0, 4),
       Poly({{1, -1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {1, 1, 0}}),
       {{{1, 0, 10, 0, 24, 0}, {1, 0, 10, 0, 24, 0}, 2},
        {{3, 0, 10, 0, 22, 2}, {2, 0, 10, 0, 21, 2}, 1},
        {{4, 1, 11, 0, 23, 2}, {4, 1, 11, 0, 23, 2}, 1}}},
  };
  for (const Case& c : cases) {
    VecLoop a(c.a, 10), b(c.b, 20);
    Seen seen;
    g_seen = &seen;
    std::vector<LoopHit> hits;
    uint8_t start = 9;
    IntersectLoops(a, b, 0, Record, true, &start, hits);
    ASSERT_EQ(seen.calls, 1) << c.name;
    EXPECT_EQ(start, 1) << c.name;  // a starts at (0,0), outside b or on it only at a corner
    ASSERT_EQ(seen.fwd.size(), c.hits.size()) << c.name;
    ASSERT_EQ(seen.back.size(), c.hits.size()) << c.name;
    for (size_t i = 0; i < c.hits.size(); ++i) {
      ExpectAt(seen.fwd[i], c.hits[i].fwd, c.name);
      ExpectAt(seen.back[i], c.hits[i].back, c.name);
      EXPECT_EQ(seen.classes[i], c.hits[i].cls) << c.name << " hit " << i;
      EXPECT_EQ(+hits[i].index, +seen.fwd[i].index) << c.name;
    }
  }
}

// The walked classes turn the shifted squares into the boundary pieces of their boolean: the cut
// filter keeps where a goes into b and comes out of it, the keep-side filter the stretch of a
// inside b, ending where the shared top stretch begins.
TEST(IntersectLoops, WalkedHitsGiveTheTransitionsOfABoolean) {
  XAccuracyScope tol(0.001);
  VecLoop a(Square(0, 0, 2), 10), b(Square(1, 0, 2), 20);
  Seen seen;
  g_seen = &seen;
  std::vector<LoopHit> hits;
  uint8_t start = 9;
  IntersectLoops(a, b, 1, Record, true, &start, hits);
  ASSERT_EQ(seen.calls, 1);
  struct Run {
    LoopCrossingCallback filter;
    std::vector<TPt3d> kept;
  } runs[] = {
      {CutHitFilter, {{2, 0, 0}, {1, 2, 0}}},
      {KeepSideHitFilter, {{2, 0, 0}, {2, 2, 0}}},
  };
  for (const Run& r : runs) {
    std::vector<LoopHit> f = seen.fwd, bk = seen.back;
    std::vector<int> c = seen.classes;
    r.filter(f, bk, c, start, 1);
    ASSERT_EQ(f.size(), r.kept.size());
    for (size_t i = 0; i < f.size(); ++i) {
      EXPECT_NEAR(+f[i].point[0], r.kept[i].x, 1e-9);
      EXPECT_NEAR(+f[i].point[1], r.kept[i].y, 1e-9);
    }
  }
}

// The state handed to the callback is that at a's start, also with an odd number of hits.
TEST(IntersectLoops, StartStateIsTakenAtTheStartOfA) {
  XAccuracyScope tol(0.001);
  struct Case {
    std::vector<CFeature> a, b;
    uint8_t outside;
  } cases[] = {
      {Square(0, 0, 2), Square(2, 0, 2), 1},           // one walked hit, a starts outside
      {Square(0, 0, 2), Square(1, 0, 2), 1},
      {Square(1, 0.5, 2), Square(0, 0, 2), 0},  // a starts inside b
      // a starts on b's edge: the state is sampled half way along a's last edge, inside b, and
      // holds up to the first hit after that place, where a leaves b.
      {Square(1, 0, 2), Square(0, 0, 2), 0},
  };
  for (const Case& c : cases) {
    VecLoop a(c.a, 10), b(c.b, 20);
    Seen seen;
    g_seen = &seen;
    std::vector<LoopHit> hits;
    uint8_t start = 9;
    IntersectLoops(a, b, 0, Record, true, &start, hits);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(start, c.outside);
    EXPECT_EQ(seen.state, c.outside);
  }
  // The list of the last case starts where a leaves b, going on from the sampled place.
  VecLoop a(Square(1, 0, 2), 10), b(Square(0, 0, 2), 20);
  Seen seen;
  g_seen = &seen;
  std::vector<LoopHit> hits;
  uint8_t start = 9;
  IntersectLoops(a, b, 0, Record, true, &start, hits);
  ASSERT_EQ(seen.fwd.size(), 2u);
  EXPECT_NEAR(+seen.fwd[0].point[0], 2, 1e-9);
  EXPECT_NEAR(+seen.fwd[0].point[1], 0, 1e-9);
}

// b doubles back on itself along a's edge: the walk would go round for ever.
TEST(IntersectLoops, CycleGuardStopsAWalkThatGoesRound) {
  XAccuracyScope tol(0.001);
  struct Case {
    const char* name;
    std::vector<CFeature> b;
  } cases[] = {
      {"retraced stretch",
       {Line({1, 0, 0}, {3, 0, 0}), Line({3, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {1, 0, 0})}},
      {"zigzag", Poly({{1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 4, 0}})},
  };
  for (const Case& c : cases) {
    VecLoop a(Square(0, 0, 4), 10), b(c.b, 20);
    Seen seen;
    g_seen = &seen;
    std::vector<LoopHit> hits;
    uint8_t start = 9;
    EXPECT_THROW(IntersectLoops(a, b, 0, Record, true, &start, hits), LoopLoopException)
        << c.name;
    EXPECT_EQ(seen.calls, 0) << c.name;
    EXPECT_EQ(start, 9) << c.name;
    // Without the guard the walk gives up and the hits come back unresolved.
    IntersectLoops(a, b, 0, Record, false, &start, hits);
    EXPECT_FALSE(hits.empty()) << c.name;
  }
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
