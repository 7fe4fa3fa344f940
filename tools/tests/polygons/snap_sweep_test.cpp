#include "tools/polygons/snap_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/tests/polygons/poly_test_support.h"

using namespace polytest;

namespace {

struct Swept {
  std::vector<PolyContour*> rings;
  std::vector<SweepEdge> edges;
  std::vector<std::pair<PolyStub**, PolyVertex*>> calls;

  explicit Swept(std::vector<Ring> in) {
    for (const Ring& r : in) rings.push_back(MakeContour(r));
    for (PolyContour* c : rings) {
      PolyVertex* v = c->head;
      do {
        const PolyGridPoint a = v->point.g, b = v->next->point.g;
        const bool fwd = a.x < b.x || (a.x == b.x && a.y < b.y);
        edges.push_back(SweepEdge{fwd ? v : v->next, fwd ? v->next : v, nullptr, nullptr, uint8_t(fwd)});
        v = v->next;
      } while (v != c->head);
    }
    SweepState s;
    InitSweepState(&s, [](PolyStub** ring, PolyVertex* v, void* data) {
      static_cast<Swept*>(data)->calls.emplace_back(ring, v);
    }, this);
    SnapSweep(&s, edges.data(), uint32_t(edges.size()));
    EXPECT_TRUE(s.heap.empty());
  }
  ~Swept() {
    for (PolyContour*& c : rings) FreeContour(&c);
  }
  bool Reached(int x, int y) const {
    return std::any_of(calls.begin(), calls.end(), [&](auto& c) { return c.second->point.g.x == x && c.second->point.g.y == y; });
  }
};

TEST(SnapSweep, RoundQuotientHalvesGoUp) {
  const struct {
    int64_t n, d;
    int32_t q, side;
  } cases[] = {{5, 2, 3, -1}, {-5, 2, -2, -1}, {4, 2, 2, 0}, {1, 3, 0, 1}, {-1, 3, 0, -1},
               {2, 3, 1, -1}, {-2, 3, -1, 1}, {-7, 7, -1, 0}, {0, 9, 0, 0}, {-3, 2, -1, -1}};
  for (const auto& c : cases) {
    int32_t side = 9;
    EXPECT_EQ(RoundQuotient(c.n, c.d, &side), c.q) << c.n << "/" << c.d;
    EXPECT_EQ(side, c.side) << c.n << "/" << c.d;
  }
}

TEST(SnapSweep, CrossingsAtHalvesRoundTowardsPlusInfinity) {
  // y = x + 1 against y = 6 - x meet at (2.5, 3.5); the mirrored pair at (-2.5, -3.5).
  const struct {
    Ring a, b;
    int x, y;
  } cases[] = {
      {{{0, 1}, {5, 6}, {0, 8}}, {{0, 6}, {5, 1}, {7, 1}}, 3, 4},
      {{{-5, -6}, {0, -1}, {-5, 2}}, {{-5, -1}, {0, -6}, {2, -6}}, -2, -3},
  };
  for (const auto& c : cases) {
    int64_t xn, yn, d;
    ASSERT_TRUE(CrossEdges({c.a[0].first, c.a[0].second}, {c.a[1].first, c.a[1].second}, {c.b[0].first, c.b[0].second},
                           {c.b[1].first, c.b[1].second}, &xn, &yn, &d));
    EXPECT_EQ(RoundQuotient(xn, d, nullptr), c.x);
    EXPECT_EQ(RoundQuotient(yn, d, nullptr), c.y);
    Swept s({c.a, c.b});
    for (PolyContour* r : s.rings) {
      const Ring ring = RingOf(r);
      EXPECT_NE(std::find(ring.begin(), ring.end(), std::make_pair(c.x, c.y)), ring.end()) << c.x << "," << c.y;
    }
    EXPECT_TRUE(s.Reached(c.x, c.y));
  }
}

TEST(SnapSweep, OverlappingSquaresShareTheirCrossings) {
  Swept s({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}});
  EXPECT_EQ(RingOf(s.rings[0]), (Ring{{0, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}));
  EXPECT_EQ(RingOf(s.rings[1]), (Ring{{1, 1}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}}));
  // Every vertex, old and new, reached its pixel; the two crossing pixels hold one ring each.
  for (auto [x, y] : Ring{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {2, 1}, {1, 2}})
    EXPECT_TRUE(s.Reached(x, y)) << x << "," << y;
  for (auto& a : s.calls)
    for (auto& b : s.calls)
      if (PolyPointsEqual(a.second->point.g, b.second->point.g)) EXPECT_EQ(a.first, b.first);
}

TEST(SnapSweep, NearbyVerticesAndOverlapsBendEdges) {
  const struct {
    const char* name;
    std::vector<Ring> rings;
    std::vector<Ring> after;
  } cases[] = {
      // (0,0)-(10,1) passes (5,0) at y = 0.5 without touching the other triangle.
      {"vertex within half a unit", {{{0, 0}, {10, 1}, {0, 9}}, {{5, 0}, {2, -5}, {8, -5}}},
       {{{0, 0}, {5, 0}, {10, 1}, {0, 9}}, {{5, 0}, {2, -5}, {8, -5}}}},
      // Collinear overlap of two bottom and top edges: each gets the other's end.
      {"collinear overlap", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, -3}, {6, -3}, {6, 0}, {2, 0}}},
       {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, -3}, {6, -3}, {6, 0}, {4, 0}, {2, 0}}}},
      // A vertical edge bends through every hot pixel of its column, from end to end.
      {"vertical edge", {{{0, 5}, {5, 0}, {5, 10}}, {{5, 3}, {9, 1}, {9, 5}}, {{5, 7}, {9, 6}, {9, 9}}},
       {{{0, 5}, {5, 0}, {5, 3}, {5, 7}, {5, 10}}, {{5, 3}, {9, 1}, {9, 5}}, {{5, 7}, {9, 6}, {9, 9}}}},
      // The same edge run the other way gets its vertices in its own travel order.
      {"vertical edge backward", {{{0, 5}, {5, 10}, {5, 0}}, {{5, 3}, {9, 1}, {9, 5}}},
       {{{0, 5}, {5, 10}, {5, 3}, {5, 0}}, {{5, 3}, {9, 1}, {9, 5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Swept s(c.rings);
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(RingOf(s.rings[i]), c.after[i]);
  }
  // Collinear edges never make a crossing event.
  int64_t xn, yn, d;
  EXPECT_FALSE(CrossEdges({0, 0}, {4, 0}, {2, 0}, {6, 0}, &xn, &yn, &d));
}

TEST(SnapSweep, EventsOrderByColumnThenSidesThenKind) {
  const SweepEvent end{5, 3, 4, SweepEventFlags(kSweepEnd, 0, 0), nullptr, nullptr};
  const SweepEvent start{1, 3, 4, SweepEventFlags(kSweepStart, 0, 0), nullptr, nullptr};
  const SweepEvent crossLeft{9, 3, 4, SweepEventFlags(kSweepCrossing, -1, 0), nullptr, nullptr};
  const SweepEvent cross{8, 3, 4, SweepEventFlags(kSweepCrossing, 0, 0), nullptr, nullptr};
  const SweepEvent crossBelow{7, 3, 9, SweepEventFlags(kSweepCrossing, 0, -1), nullptr, nullptr};
  EXPECT_TRUE(CompareSweepEvents(end, cross));
  EXPECT_TRUE(CompareSweepEvents(cross, start));
  EXPECT_TRUE(CompareSweepEvents(crossLeft, end));
  EXPECT_TRUE(CompareSweepEvents(cross, crossBelow));
  EXPECT_FALSE(CompareSweepEvents(start, end));
  EXPECT_EQ(SweepEventXSide(crossLeft), -1);
  EXPECT_EQ(SweepEventYSide(crossBelow), -1);
  EXPECT_EQ(SweepEventKind(crossBelow), kSweepCrossing);
}

}  // namespace
