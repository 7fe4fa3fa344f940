#include "tools/polygons/poly_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/tests/polygons/poly_test_support.h"

using namespace polytest;

namespace {

struct PrepareCase {
  const char* name;
  Ring in;
  bool ok;
  Ring out;  // the ring after preparing, from its smallest point
};

TEST(PolySetPrepare, CleansRingsAndSetsOrientation) {
  const PrepareCase cases[] = {
      {"doubled corners", {{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 4}}, true,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"midpoints", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}, true,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"spike", {{0, 0}, {4, 0}, {4, 4}, {6, 6}, {4, 4}, {0, 4}}, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"head is a midpoint", {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"last equals head", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"three collinear", {{0, 0}, {1, 1}, {2, 2}}, false, {}},
      {"two points", {{0, 0}, {3, 1}}, false, {}},
      {"figure of eight", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, {}},
  };
  for (const PrepareCase& c : cases) {
    SCOPED_TRACE(c.name);
    PolyContour* k = MakeContour(c.in);
    k->flags = 0x2;
    EXPECT_EQ(PrepareContour(k), c.ok);
    if (c.ok) {
      EXPECT_EQ(Canonical(RingOf(k)), c.out);
      EXPECT_EQ(k->count, c.out.size());
      EXPECT_TRUE(IsOuterContour(k));
      EXPECT_EQ(k->boxMin.g.x, 0);
      EXPECT_EQ(k->boxMax.g.y, 4);
    } else {
      EXPECT_EQ(k->flags, 0x2u);  // flags left as they were
    }
    FreeContour(&k);
    EXPECT_EQ(k, nullptr);
  }
}

TEST(PolySetPrepare, OrientationBitFollowsTheRing) {
  PolyContour* ccw = MakeContour({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ASSERT_TRUE(PrepareContour(ccw));
  EXPECT_TRUE(IsOuterContour(ccw));
  ReverseContour(ccw);
  EXPECT_FALSE(IsOuterContour(ccw));
  EXPECT_EQ(RingOf(ccw), (Ring{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  ASSERT_TRUE(PrepareContour(ccw));
  EXPECT_FALSE(IsOuterContour(ccw));
  FreeContour(&ccw);
}

TEST(PolySetQueries, PointInContourIsStrictAndExact) {
  PolyContour* c = MakeContour({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}});  // a notched square
  ASSERT_TRUE(PrepareContour(c));
  const struct {
    PolyGridPoint p;
    bool in;
  } cases[] = {{{1, 1}, true},  {{5, 2}, true},  {{5, 5}, false}, {{0, 5}, false}, {{5, 0}, false},
               {{10, 5}, false}, {{9, 8}, true}, {{1, 8}, true},  {{-1, 1}, false}, {{11, 1}, false}};
  for (const auto& k : cases) EXPECT_EQ(PointInContour(k.p, c), k.in) << k.p.x << "," << k.p.y;
  EXPECT_FALSE(PointInContour({1, 1}, nullptr));
  FreeContour(&c);
}

TEST(PolySetQueries, HolesJoinTheInnermostOuterAndPointsAvoidThem) {
  // A big square with a hole, an island inside the hole, and a hole added last inside the island.
  PolySet set = MakeSet({{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{10, 10}, {90, 10}, {90, 90}, {10, 90}}},
                         {{{20, 20}, {80, 20}, {80, 80}, {20, 80}}}});
  PolyContour* h = MakeContour({{40, 40}, {40, 60}, {60, 60}, {60, 40}});
  ASSERT_TRUE(PrepareContour(h));
  ASSERT_FALSE(IsOuterContour(h));
  AddContour(&set, h);
  const auto areas = AreasOf(set);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1]->contours->next, h);
  EXPECT_EQ(areas[0]->contours->next->next, nullptr);
  const struct {
    PolyGridPoint p;
    bool in;
  } cases[] = {{{5, 5}, true}, {{15, 15}, false}, {{30, 30}, true}, {{50, 50}, false}, {{200, 5}, false}};
  for (const auto& k : cases) EXPECT_EQ(PointInPolySet(k.p, set), k.in) << k.p.x << "," << k.p.y;

  PolyContour* inner = MakeContour({{45, 45}, {55, 45}, {55, 55}});
  PolyContour* ring = MakeContour({{25, 25}, {35, 25}, {35, 35}});
  PolyContour* gap = MakeContour({{12, 12}, {18, 12}, {18, 18}});
  for (PolyContour* c : {inner, ring, gap}) ASSERT_TRUE(PrepareContour(c));
  EXPECT_FALSE(ContourInPolySet(inner, set));
  EXPECT_TRUE(ContourInPolySet(ring, set));
  EXPECT_FALSE(ContourInPolySet(gap, set));
  EXPECT_TRUE(ContourInContour(inner, areas[0]->contours));
  EXPECT_FALSE(ContourInContour(areas[0]->contours, inner));
  for (PolyContour* c : {inner, ring, gap}) FreeContour(&c);

  PolyContour* outside = MakeContour({{200, 0}, {200, 10}, {210, 10}, {210, 0}});
  ASSERT_TRUE(PrepareContour(outside));
  try {
    AddContour(&set, outside);
    ADD_FAILURE() << "a hole outside every outer contour was added";
  } catch (const PolyError& e) {
    EXPECT_EQ(e.code, kPolyErrInvalid);
  }
  FreeContour(&outside);
  FreePolySet(&set);
  EXPECT_EQ(set, nullptr);
}

TEST(PolySetCopy, KeepsOrderFlagsBoxesAndTriangles) {
  PolySet set = MakeSet({{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}},
                          {{50, 50}, {50, 60}, {60, 60}}},
                         {{{200, 0}, {300, 0}, {250, 80}}}});
  set->contours->flags |= 0x3;
  // One triangle over the outer contour's first three vertices, to follow through the copy.
  set->triangles = static_cast<PolyVertex*(*)[3]>(std::calloc(1, sizeof(PolyVertex * [3])));
  set->triangleCount = 1;
  PolyVertex* h = set->contours->head;
  set->triangles[0][0] = h;
  set->triangles[0][1] = h->next;
  set->triangles[0][2] = h->next->next;

  PolySet copy = CopyPolySet(set);
  const auto a = AreasOf(set), b = AreasOf(copy);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // The copy adds its holes one by one behind the outer contour: they come out newest first.
    std::vector<PolyContour*> xs, ys;
    for (PolyContour* x = a[i]->contours; x; x = x->next) xs.push_back(x);
    for (PolyContour* y = b[i]->contours; y; y = y->next) ys.push_back(y);
    ASSERT_EQ(xs.size(), ys.size());
    if (xs.size() > 1) std::reverse(ys.begin() + 1, ys.end());
    for (size_t k = 0; k < xs.size(); ++k) {
      PolyContour* x = xs[k];
      PolyContour* y = ys[k];
      EXPECT_NE(x, y);
      EXPECT_EQ(RingOf(x), RingOf(y));
      EXPECT_EQ(x->flags, y->flags);
      EXPECT_EQ(x->count, y->count);
      EXPECT_TRUE(PolyPointsEqual(x->boxMin.g, y->boxMin.g) && PolyPointsEqual(x->boxMax.g, y->boxMax.g));
    }
  }
  ASSERT_EQ(copy->triangleCount, 1u);
  PolyVertex* ch = copy->contours->head;
  EXPECT_EQ(copy->triangles[0][0], ch);
  EXPECT_EQ(copy->triangles[0][2], ch->next->next);
  FreePolySet(&copy);
  // The source is intact after the copy is freed.
  ExpectPreparedSet(set);
  EXPECT_EQ(TwiceArea(set), 2 * (10000 - 100 - 50 + 4000));
  FreePolySet(&set);
}

std::string Text(PolySet set) {
  std::string s;
  WritePolySetText(&s, set);
  return s;
}

int Read(const std::string& text, PolySet* set) {
  size_t pos = 0;
  try {
    ReadPolySetText(text.data(), text.size(), &pos, set);
  } catch (const PolyError& e) {
    return e.code;
  }
  return 0;
}

TEST(PolySetText, RoundTripKeepsAreasAndReversesHoleOrder) {
  PolySet set = MakeSet({{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}},
                          {{50, 50}, {50, 60}, {60, 60}}},
                         {{{-524288, -524288}, {-524200, -524288}, {-524288, 524287}}}});
  const std::string text = Text(set);
  EXPECT_EQ(text.substr(0, 13), "2\n3\n4\n0,0\n100");
  PolySet back = nullptr;
  ASSERT_EQ(Read(text, &back), 0);
  const auto a = AreasOf(set), b = AreasOf(back);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(RingOf(a[0]->contours), RingOf(b[0]->contours));
  EXPECT_EQ(RingOf(a[0]->contours->next), RingOf(b[0]->contours->next->next));
  EXPECT_EQ(RingOf(a[0]->contours->next->next), RingOf(b[0]->contours->next));
  EXPECT_EQ(RingOf(a[1]->contours), RingOf(b[1]->contours));
  ExpectPreparedSet(back);
  FreePolySet(&back);

  // The file forms, through a real file.
  const std::string path = (std::filesystem::temp_directory_path() / "kv_polyset_roundtrip.txt").string();
  ASSERT_EQ(SavePolySetFile(path.c_str(), set), 0);
  ASSERT_EQ(LoadPolySetFile(path.c_str(), &back), 0);
  EXPECT_EQ(TwiceArea(back), TwiceArea(set));
  EXPECT_EQ(LoadContourFile((path + ".missing").c_str(), &back->contours), kPolyErrIO);
  EXPECT_EQ(LoadPolySetFile(std::filesystem::temp_directory_path().c_str(), &back), kPolyErrIO);
  EXPECT_NE(back, nullptr);  // a failed load keeps what the set held
  std::remove(path.c_str());
  FreePolySet(&back);
  FreePolySet(&set);
}

TEST(PolySetText, BadTextFailsWithItsCodeAndLeavesNoSet) {
  const struct {
    const char* name;
    std::string text;
    int code;
  } cases[] = {
      {"second contour of 2 points", "1\n2\n4\n0,0\n10,0\n10,10\n0,10\n2\n1,1\n2,2\n", kPolyErrInvalid},
      {"blank before the comma", "1\n1\n3\n0,0\n10 ,0\n10,10\n", kPolyErrIO},
      {"blank after the comma reads", "1\n1\n3\n0,0\n10, 0\n10,10\n", 0},
      {"truncated", "1\n1\n4\n0,0\n10,0\n10,", kPolyErrIO},
      {"empty", "", kPolyErrIO},
      {"zero areas", "0\n", kPolyErrInvalid},
      {"point off the grid", "1\n1\n3\n0,0\n524288,0\n10,10\n", kPolyErrInvalid},
      {"point far off the grid", "1\n1\n3\n0,0\n99999999999999999999,0\n10,10\n", kPolyErrInvalid},
      {"lowest grid value reads", "1\n1\n3\n-524288,-524288\n0,0\n10,-5\n", 0},
      {"collinear contour", "1\n1\n3\n0,0\n1,1\n2,2\n", kPolyErrInvalid},
      {"hole outside", "1\n2\n4\n0,0\n10,0\n10,10\n0,10\n3\n20,20\n30,20\n30,30\n", kPolyErrInvalid},
      {"letters", "1\n1\nx\n", kPolyErrIO},
      {"second area missing", "2\n1\n3\n0,0\n10,0\n10,10\n", kPolyErrIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PolySet set = nullptr;
    EXPECT_EQ(Read(c.text, &set), c.code);
    EXPECT_EQ(set == nullptr, c.code != 0);
    if (c.code == 0) ExpectPreparedSet(set);
    FreePolySet(&set);
  }
}

TEST(PolySetGrid, ConversionKeepsTheFormulaAndDropsCollapsedContours) {
  const PolyRealPoint lo{-10, 0}, hi{30, 5};
  EXPECT_EQ(GridFromPoint(lo, lo, hi).x, kPolyGridMin);
  EXPECT_EQ(GridFromPoint(hi, lo, hi).y, kPolyGridMax);
  EXPECT_FALSE(PolyPointOnGrid(GridFromPoint({1e30, 0}, lo, hi)));
  EXPECT_FALSE(PolyPointOnGrid(GridFromPoint({31, 0}, lo, hi)));
  const double stepX = 40.0 / 1048575, stepY = 5.0 / 1048575;
  for (double t : {0.0, 0.123456, 0.5, 0.77777, 1.0}) {
    const PolyRealPoint p{lo.x + t * 40, lo.y + (1 - t) * 5};
    const PolyRealPoint q = PointFromGrid(GridFromPoint(p, lo, hi), lo, hi);
    EXPECT_LE(std::abs(q.x - p.x), stepX / 2 + 1e-12);
    EXPECT_LE(std::abs(q.y - p.y), stepY / 2 + 1e-12);
  }
  // A set in doubles: a square, a sliver hole that collapses, and a second area that collapses.
  auto real = [](std::initializer_list<PolyRealPoint> pts) {
    PolyContour* c = nullptr;
    for (PolyRealPoint p : pts) {
      AppendVertex(&c, {0, 0});
      c->head->prev->point.r = p;
    }
    return c;
  };
  PolySet set = nullptr;
  PolyArea* a = NewPolyArea();
  a->contours = real({{0, 0}, {20, 0}, {20, 4}, {0, 4}});
  a->contours->next = real({{5, 1}, {5, 1 + 1e-9}, {5 + 1e-9, 1}});
  AppendArea(&set, a);
  PolyArea* b = NewPolyArea();
  b->contours = real({{25, 1}, {25 + 1e-9, 1}, {25, 1 + 1e-9}});
  AppendArea(&set, b);
  PolyRealPoint bmin{1e9, 1e9}, bmax{-1e9, -1e9};
  PolySetRealBox(set, &bmin, &bmax);
  EXPECT_EQ(bmin.x, 0);
  EXPECT_EQ(bmax.x, 25 + 1e-9);
  PolySetToGrid(&set, lo, hi);
  ASSERT_EQ(AreasOf(set).size(), 1u);
  EXPECT_EQ(set->contours->next, nullptr);
  EXPECT_EQ(set->contours->count, 4u);
  EXPECT_EQ(set->contours->boxMin.g.x, GridFromPoint({0, 0}, lo, hi).x);
  PolySetFromGrid(set, lo, hi);
  EXPECT_NEAR(set->contours->head->next->point.r.x, 20, stepX);
  EXPECT_NEAR(set->contours->boxMax.r.y, 4, stepY);
  FreePolySet(&set);
}

}  // namespace

namespace {

// A removal late in the walk leaves an earlier vertex straight between its new neighbours: the
// vertex before a removed one, and the head once the ring's last vertices go.
TEST(PolySetPrepare, RemovalsThatStraightenEarlierVerticesAreFollowedUp) {
  const struct {
    const char* name;
    Ring in;
    Ring out;
  } cases[] = {
      {"head straightened by the end", {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {0, 0}, {1, 0}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"back-turn after a corner", {{0, 0}, {4, 0}, {6, 0}, {5, 0}, {4, 4}, {0, 4}}, {{0, 0}, {5, 0}, {4, 4}, {0, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PolyContour* k = MakeContour(c.in);
    ASSERT_TRUE(PrepareContour(k));
    EXPECT_EQ(Canonical(RingOf(k)), c.out);
    EXPECT_EQ(k->count, c.out.size());
    FreeContour(&k);
  }
}

}  // namespace
