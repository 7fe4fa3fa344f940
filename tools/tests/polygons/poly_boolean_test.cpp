/*
 * Checks the polygon booleans on small integer shapes, where areas and vertex counts can be worked
 * out by hand and compared exactly. Most cases go through BoolArea, which builds fresh operands,
 * since PolySetBoolean takes them by address and may add vertices to them or move them into the
 * result. The tests that call it directly look at those side effects, at refused input and at the
 * limits of the grid. Sets are raw pointers, so each one has to be freed by the test.
 */
#include "tools/polygons/poly_boolean.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/tests/polygons/poly_test_support.h"

using namespace polytest;

namespace {

// Corners run counter-clockwise from (x0, y0), provided x0 < x1 and y0 < y1; swapping one pair
// would turn the ring into a clockwise one.
Ring Square(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct Result {
  int code;
  PolySet set;
  ~Result() { FreePolySet(&set); }
};

// Runs op on fresh copies of the two sets and checks the result's invariants.
long long BoolArea(const std::vector<std::vector<Ring>>& a, const std::vector<std::vector<Ring>>& b, int op,
                   std::vector<size_t>* counts = nullptr) {
  PolySet sa = MakeSet(a), sb = MakeSet(b), r = nullptr;
  EXPECT_EQ(PolySetBoolean(&sa, &sb, &r, op), 0);
  ExpectPreparedSet(r);
  // Counts are listed area by area, and within an area contour by contour. {4, 4} can therefore
  // mean a square with a square hole or two separate squares.
  if (counts)
    for (PolyArea* ar : AreasOf(r))
      for (PolyContour* c = ar->contours; c; c = c->next) counts->push_back(c->count);
  const long long area = TwiceArea(r);
  FreePolySet(&sa);
  FreePolySet(&sb);
  FreePolySet(&r);
  return area;
}

TEST(PolyBoolean, OverlappingSquares) {
  // Each square has area 4 and they share 1, so the union is 7, or 14 when doubled. Its 8 vertices
  // are three outer corners of each square plus the crossings (2,1) and (1,2).
  const std::vector<std::vector<Ring>> a{{Square(0, 0, 2, 2)}}, b{{Square(1, 1, 3, 3)}};
  const struct {
    int op;
    long long twiceArea;
    std::vector<size_t> counts;
  } cases[] = {{kPolyUnion, 14, {8}}, {kPolyIntersection, 2, {4}}, {kPolyDifference, 6, {6}}, {kPolyXor, 12, {6, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<size_t> counts;
    EXPECT_EQ(BoolArea(a, b, c.op, &counts), c.twiceArea);
    EXPECT_EQ(counts, c.counts);
  }
  // The intersection is the square (1,1)-(2,2) itself; the exclusive or leaves out its centre and
  // holds both L-shaped parts.
  PolySet sa = MakeSet(a), sb = MakeSet(b), r = nullptr;
  ASSERT_EQ(PolySetBoolean(&sa, &sb, &r, kPolyIntersection), 0);
  EXPECT_EQ(Canonical(RingOf(r->contours)), Square(1, 1, 2, 2));
  FreePolySet(&r);
  // The operands gained the crossings and still describe the same squares.
  EXPECT_EQ(sa->contours->count, 6u);
  EXPECT_EQ(TwiceArea(sa), 8);
  EXPECT_EQ(TwiceArea(sb), 8);
  // Reuses operands that already carry their crossing vertices, so a second run must cope with
  // edges split by the first.
  ASSERT_EQ(PolySetBoolean(&sa, &sb, &r, kPolyXor), 0);
  const auto areas = AreasOf(r);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0]->contours->boxMax.g.x, 2);
  EXPECT_EQ(areas[1]->contours->boxMin.g.x, 1);
  FreePolySet(&r);
  FreePolySet(&sa);
  FreePolySet(&sb);
}

TEST(PolyBoolean, NestedSquares) {
  // Areas 100 and 4: the difference is 96, doubled 192, with the hole as a second contour. Taking
  // the big square from the small one leaves nothing.
  const std::vector<std::vector<Ring>> big{{Square(0, 0, 10, 10)}}, small{{Square(3, 3, 5, 5)}};
  const struct {
    bool bigFirst;
    int op;
    long long twiceArea;
    std::vector<size_t> counts;
  } cases[] = {{true, kPolyUnion, 200, {4}},       {true, kPolyIntersection, 8, {4}}, {true, kPolyDifference, 192, {4, 4}},
               {false, kPolyDifference, 0, {}},    {true, kPolyXor, 192, {4, 4}},     {false, kPolyUnion, 200, {4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<size_t> counts;
    EXPECT_EQ(c.bigFirst ? BoolArea(big, small, c.op, &counts) : BoolArea(small, big, c.op, &counts), c.twiceArea);
    EXPECT_EQ(counts, c.counts);
  }
  PolySet sb = MakeSet(big), ss = MakeSet(small), r = nullptr;
  ASSERT_EQ(PolySetBoolean(&sb, &ss, &r, kPolyDifference), 0);
  ASSERT_EQ(AreasOf(r).size(), 1u);
  ASSERT_NE(r->contours->next, nullptr);
  EXPECT_FALSE(IsOuterContour(r->contours->next));
  EXPECT_FALSE(PointInPolySet({4, 4}, r));
  EXPECT_TRUE(PointInPolySet({1, 1}, r));
  FreePolySet(&r);
  FreePolySet(&sb);
  FreePolySet(&ss);
}

TEST(PolyBoolean, SharedEdgesAndCorners) {
  // Contact along an edge or at a point has no area, so such intersections are empty. A union
  // drops vertices left in the middle of a straight side, giving 4 for two squares sharing a whole
  // side, but keeps (4,1) and (4,3), where the outline turns. Squares touching at a corner stay
  // two areas.
  const struct {
    const char* name;
    Ring a, b;
    int op;
    long long twiceArea;
    std::vector<size_t> counts;
  } cases[] = {
      {"shared edge union", Square(0, 0, 2, 2), Square(2, 0, 4, 2), kPolyUnion, 16, {4}},
      {"shared edge intersection", Square(0, 0, 2, 2), Square(2, 0, 4, 2), kPolyIntersection, 0, {}},
      {"shared edge difference", Square(0, 0, 2, 2), Square(2, 0, 4, 2), kPolyDifference, 8, {4}},
      {"shared part of an edge union", Square(0, 0, 4, 4), Square(4, 1, 6, 3), kPolyUnion, 40, {8}},
      {"corner union", Square(0, 0, 2, 2), Square(2, 2, 4, 4), kPolyUnion, 16, {4, 4}},
      {"corner intersection", Square(0, 0, 2, 2), Square(2, 2, 4, 4), kPolyIntersection, 0, {}},
      {"same square union", Square(0, 0, 2, 2), Square(0, 0, 2, 2), kPolyUnion, 8, {4}},
      {"same square intersection", Square(0, 0, 2, 2), Square(0, 0, 2, 2), kPolyIntersection, 8, {4}},
      {"same square difference", Square(0, 0, 2, 2), Square(0, 0, 2, 2), kPolyDifference, 0, {}},
      {"inner edge difference", Square(0, 0, 4, 4), Square(0, 0, 2, 4), kPolyDifference, 16, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> counts;
    EXPECT_EQ(BoolArea({{c.a}}, {{c.b}}, c.op, &counts), c.twiceArea);
    EXPECT_EQ(counts, c.counts);
  }
  // Small fixtures near the grid's far corner.
  std::vector<size_t> counts;
  // The triangle lies inside the square with its tip (10,9) on the right side. That point must not
  // survive as a fifth vertex.
  EXPECT_EQ(BoolArea({{Square(0, 0, 10, 10)}}, {{{{0, 0}, {10, 9}, {0, 10}}}}, kPolyUnion, &counts), 200);
  EXPECT_EQ(counts, std::vector<size_t>{4});
}

TEST(PolyBoolean, EmptyOperandsAreMovedNotCopied) {
  for (int op = 0; op < 4; ++op) {
    SCOPED_TRACE(op);
    PolySet a = MakeSet({{Square(0, 0, 2, 2)}}), b = nullptr, r = nullptr;
    // The address is kept because a move sets the operand to null. Comparing pointers, not areas,
    // is what shows that nothing was copied.
    PolyArea* was = a;
    ASSERT_EQ(PolySetBoolean(&a, &b, &r, op), 0);
    EXPECT_EQ(r, op == kPolyIntersection ? nullptr : was);
    EXPECT_EQ(a, op == kPolyIntersection ? was : nullptr);
    FreePolySet(&r);
    FreePolySet(&a);
    PolySet b2 = MakeSet({{Square(0, 0, 2, 2)}}), a2 = nullptr;
    was = b2;
    ASSERT_EQ(PolySetBoolean(&a2, &b2, &r, op), 0);
    // With the first operand empty, the difference is empty as well, so only union and exclusive
    // or take over the second; otherwise it stays with the caller.
    const bool moved = op == kPolyUnion || op == kPolyXor;
    EXPECT_EQ(r, moved ? was : nullptr);
    EXPECT_EQ(b2, moved ? nullptr : was);
    FreePolySet(&r);
    FreePolySet(&b2);
  }
  // The copying form never hands back an operand.
  PolySet a = MakeSet({{Square(0, 0, 2, 2)}}), r = nullptr;
  ASSERT_EQ(PolySetBooleanCopy(a, nullptr, &r, kPolyUnion), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, a);
  EXPECT_EQ(TwiceArea(r), 8);
  FreePolySet(&r);
  PolySet b = MakeSet({{Square(1, 1, 3, 3)}});
  ASSERT_EQ(PolySetBooleanCopy(a, b, &r, kPolyUnion), 0);
  EXPECT_EQ(TwiceArea(r), 14);
  EXPECT_EQ(a->contours->count, 4u);  // untouched: no crossing vertices added
  FreePolySet(&r);
  FreePolySet(&a);
  FreePolySet(&b);
}

TEST(PolyBoolean, OperandsOffTheGridAreRefusedUnchanged) {
  for (int which = 0; which < 2; ++which) {
    PolySet a = MakeSet({{Square(0, 0, 2, 2)}}), b = MakeSet({{Square(1, 1, 3, 3)}}), r = nullptr;
    PolySet& off = which ? b : a;
    off->contours->head->point.g.x = kPolyGridMax + 1;
    EXPECT_EQ(PolySetBoolean(&a, &b, &r, kPolyUnion), kPolyErrInvalid);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(a->contours->count, 4u);
    EXPECT_EQ(CountPolySetVertices(a) + CountPolySetVertices(b), 8u);
    EXPECT_EQ(PolySetBooleanCopy(a, b, &r, kPolyXor), kPolyErrInvalid);
    EXPECT_EQ(RunPolyBoolean(a, b, &r, kPolyIntersection), kPolyErrInvalid);
    EXPECT_EQ(CountPolySetVertices(a) + CountPolySetVertices(b), 8u);
    PolySet none = nullptr;
    // An empty partner would normally let the other set be moved straight into the result, but the
    // grid check still applies first.
    EXPECT_EQ(PolySetBoolean(&off, &none, &r, kPolyUnion), kPolyErrInvalid);
    EXPECT_EQ(r, nullptr);
    FreePolySet(&a);
    FreePolySet(&b);
  }
}

TEST(PolyBoolean, GridCornersKeepExactArithmetic) {
  // Edges spanning the whole grid: the largest products the arithmetic meets.
  const Ring big{{kPolyGridMin, kPolyGridMin}, {kPolyGridMax, kPolyGridMin}, {kPolyGridMax, kPolyGridMax}, {kPolyGridMin, kPolyGridMax}};
  const Ring diamond{{0, kPolyGridMin}, {kPolyGridMax, 0}, {0, kPolyGridMax}, {kPolyGridMin, 0}};
  const Ring tri{{kPolyGridMin, kPolyGridMin}, {kPolyGridMax, kPolyGridMax - 1}, {kPolyGridMin, kPolyGridMax}};
  // The cast widens before the subtraction. The doubled area of the full square is 2 * w * w; the
  // diamond, with both diagonals w long, has half of that.
  const long long w = (long long)kPolyGridMax - kPolyGridMin;
  PolyContour* d = MakeContour(diamond);
  const long long diamondArea = TwiceArea(d);
  FreeContour(&d);
  EXPECT_EQ(BoolArea({{big}}, {{diamond}}, kPolyIntersection), diamondArea);
  EXPECT_EQ(BoolArea({{diamond}}, {{big}}, kPolyUnion), 2 * w * w);
  EXPECT_EQ(BoolArea({{big}}, {{diamond}}, kPolyXor), 2 * w * w - diamondArea);
  const long long i = BoolArea({{big}}, {{tri}}, kPolyIntersection);
  const long long u = BoolArea({{big}}, {{tri}}, kPolyUnion);
  EXPECT_EQ(u, 2 * w * w);
  EXPECT_GT(i, 0);
  // The triangle has base w and height w, so its doubled area is w * w; the bound leaves 2 * w
  // above that.
  EXPECT_LT(i, w * w + 2 * w);
}

}  // namespace
