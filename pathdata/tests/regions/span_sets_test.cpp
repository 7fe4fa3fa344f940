/*
 * Checks the set algebra on spans of closed shapes: uniting, intersecting and subtracting, plus
 * the handling of the groups that spans of one region and shape form. Case tables fill sets from
 * short literals, run one operation and compare the text form of the result. A span whose end lies
 * before its start runs over the end of the shape into its beginning, and one whose start equals
 * its end covers the whole shape. Adding leaves a set unnormalised; reading it through Text brings
 * it into sorted, united form, which the expected strings rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/regions/span_sets.h"

namespace {

// A shape of four elements 0..3 in each case; spans are written (shape, elem, param, elem, param).
struct S {
  int shape;
  int e0;
  double p0;
  int e1;
  double p1;
};

// Two regions in one array, so that region A comes before region B in the position order.
CPathRgn g_regions[2];
CPathRgn& g_region_a = g_regions[0];
CPathRgn& g_region_b = g_regions[1];

// Both ends get the same region and shape, as AddSpan demands; the refusal test has to alter one
// end afterwards to build an invalid span.
ShapeSpan Make(const S& s, CPathRgn* r = &g_region_a) {
  return {{r, s.shape, s.e0, s.p0}, {r, s.shape, s.e1, s.p1}};
}

void Fill(ShapeSpanSet& set, const std::vector<S>& spans, CPathRgn* r = &g_region_a) {
  for (const S& s : spans) set.AddSpan(Make(s, r));
}

// Not a pure read: walking the set normalises it, so the set is taken by non-const reference.
// Parameters are cut to four characters, not rounded, so 0.5 prints as 0.50. Region B is marked
// with a B, region A is left unmarked.
std::string Text(ShapeSpanSet& set) {
  std::string out;
  for (auto it = set.First(); it != set.End(); ++it) {
    if (!out.empty()) out += " ";
    out += (it->start.region == &g_region_b ? "B" : "") + std::to_string(it->start.shape) + ":" +
           std::to_string(it->start.elem) + "/" + std::to_string(it->start.param).substr(0, 4) +
           "-" + std::to_string(it->end.elem) + "/" + std::to_string(it->end.param).substr(0, 4);
  }
  return out;
}

struct NormCase {
  const char* name;
  std::vector<S> in;
  const char* expected;
};

TEST(ShapeSpanSetTest, NormaliseUnitesOverlapsWithinOneShapeOnly) {
  // In the chain case the third span bridges the two others: it starts inside 0/0.0-0/0.4 and ends
  // inside 2/0.0-2/0.4, so one span from 0/0.0 to 2/0.4 remains. Touching ends unite as well, but
  // equal positions on different shapes do not.
  const std::vector<NormCase> cases = {
      {"overlap", {{0, 1, 0.5, 2, 0.5}, {0, 1, 0.2, 1, 0.7}}, "0:1/0.20-2/0.50"},
      {"contained", {{0, 0, 0.1, 3, 0.9}, {0, 1, 0.2, 1, 0.7}}, "0:0/0.10-3/0.90"},
      {"disjoint", {{0, 2, 0.0, 2, 0.5}, {0, 0, 0.0, 0, 0.5}}, "0:0/0.00-0/0.50 0:2/0.00-2/0.50"},
      {"touching", {{0, 0, 0.0, 0, 0.5}, {0, 0, 0.5, 1, 0.5}}, "0:0/0.00-1/0.50"},
      {"other shape", {{1, 0, 0.1, 0, 0.6}, {0, 0, 0.2, 0, 0.8}}, "0:0/0.20-0/0.80 1:0/0.10-0/0.60"},
      // The span over the end reaches the earlier span's start and takes in its end.
      {"over the end", {{0, 0, 0.05, 0, 0.2}, {0, 3, 0.8, 0, 0.1}}, "0:3/0.80-0/0.20"},
      {"over the end both", {{0, 3, 0.5, 0, 0.1}, {0, 3, 0.8, 1, 0.1}}, "0:3/0.50-1/0.10"},
      // A later span going round past the first one's start covers the whole shape.
      {"round", {{0, 0, 0.2, 1, 0.5}, {0, 1, 0.1, 0, 0.3}}, "0:0/0.20-0/0.20"},
      {"chain", {{0, 0, 0.0, 0, 0.4}, {0, 2, 0.0, 2, 0.4}, {0, 0, 0.3, 2, 0.1}}, "0:0/0.00-2/0.40"},
  };
  for (const NormCase& c : cases) {
    ShapeSpanSet set;
    Fill(set, c.in);
    EXPECT_FALSE(set.IsNormalised()) << c.name;
    EXPECT_EQ(Text(set), c.expected) << c.name;
    EXPECT_TRUE(set.IsNormalised()) << c.name;
  }
}

struct CombineCase {
  const char* name;
  bool intersect;
  std::vector<S> a;
  std::vector<S> b;
  const char* expected;
};

TEST(ShapeSpanSetTest, IntersectAndSubtractSweepTheShapeCyclically) {
  // Pieces that merely touch have no length and vanish from an intersection. In "two pieces" the
  // second span runs from 1/0.5 over the end to 0/0.5 and so meets the first at both of its ends.
  // In "whole minus" the rest is a single span from 2/0.4 round to 2/0.2, with no cut left at
  // 1/0.0 where the whole shape was noted to start. Results are listed by start position, so a
  // piece over the end comes last.
  const std::vector<CombineCase> cases = {
      {"end of shape", true, {{0, 3, 0.8, 0, 0.1}}, {{0, 0, 0.05, 0, 0.2}}, "0:0/0.05-0/0.10"},
      {"both over end", true, {{0, 3, 0.8, 0, 0.1}}, {{0, 3, 0.5, 0, 0.3}}, "0:3/0.80-0/0.10"},
      {"overlap", true, {{0, 0, 0.1, 0, 0.5}}, {{0, 0, 0.2, 0, 0.6}}, "0:0/0.20-0/0.50"},
      {"touch", true, {{0, 0, 0.1, 0, 0.3}}, {{0, 0, 0.3, 0, 0.5}}, ""},
      {"touch over end", true, {{0, 3, 0.5, 0, 0.2}}, {{0, 0, 0.2, 1, 0.0}}, ""},
      {"two pieces", true, {{0, 0, 0.0, 2, 0.0}}, {{0, 1, 0.5, 0, 0.5}},
       "0:0/0.00-0/0.50 0:1/0.50-2/0.00"},
      {"whole shape", true, {{0, 1, 0.0, 1, 0.0}}, {{0, 2, 0.2, 2, 0.4}}, "0:2/0.20-2/0.40"},
      {"split", false, {{0, 0, 0.0, 2, 0.0}}, {{0, 1, 0.0, 1, 0.5}}, "0:0/0.00-1/0.00 0:1/0.50-2/0.00"},
      {"touch diff", false, {{0, 0, 0.1, 0, 0.3}}, {{0, 0, 0.3, 0, 0.5}}, "0:0/0.10-0/0.30"},
      {"diff over end", false, {{0, 3, 0.8, 0, 0.5}}, {{0, 0, 0.05, 0, 0.2}},
       "0:0/0.20-0/0.50 0:3/0.80-0/0.05"},
      {"whole minus", false, {{0, 1, 0.0, 1, 0.0}}, {{0, 2, 0.2, 2, 0.4}}, "0:2/0.40-2/0.20"},
      {"covered", false, {{0, 1, 0.2, 1, 0.4}}, {{0, 3, 0.5, 1, 0.5}}, ""},
  };
  for (const CombineCase& c : cases) {
    ShapeSpanSet a;
    ShapeSpanSet b;
    Fill(a, c.a);
    Fill(b, c.b);
    if (c.intersect) {
      a.IntersectWith(b);
    } else {
      a.SubtractSet(b);
    }
    EXPECT_EQ(Text(a), c.expected) << c.name;
  }
}

TEST(ShapeSpanSetTest, GroupsWithoutPartnerLeaveAnIntersectionAndStayInADifference) {
  // Region A shapes 0, 1, 2 against region A shape 1 and region B shape 0.
  auto build = [](ShapeSpanSet& a, ShapeSpanSet& b) {
    // Partners must agree in region and shape. Shape 0 of region B therefore does not touch shape
    // 0 of region A, and shape 1 is the one group that both sets share.
    Fill(a, {{0, 0, 0.1, 0, 0.9}, {1, 0, 0.1, 0, 0.9}, {2, 0, 0.1, 0, 0.9}});
    Fill(b, {{1, 0, 0.5, 1, 0.0}});
    Fill(b, {{0, 0, 0.0, 3, 1.0}}, &g_region_b);
  };
  ShapeSpanSet a;
  ShapeSpanSet b;
  build(a, b);
  a.IntersectWith(b);
  EXPECT_EQ(Text(a), "1:0/0.50-0/0.90");

  ShapeSpanSet c;
  ShapeSpanSet d;
  build(c, d);
  c.SubtractSet(d);
  EXPECT_EQ(Text(c), "0:0/0.10-0/0.90 1:0/0.10-0/0.50 2:0/0.10-0/0.90");
  EXPECT_EQ(Text(d), "1:0/0.50-1/0.00 B0:0/0.00-3/1.00");  // the other set is only read
}

TEST(ShapeSpanSetTest, EmptySets) {
  ShapeSpanSet a;
  ShapeSpanSet empty;
  Fill(a, {{0, 0, 0.1, 0, 0.9}});
  a.SubtractSet(empty);
  EXPECT_EQ(Text(a), "0:0/0.10-0/0.90");
  a.IntersectWith(empty);
  EXPECT_EQ(a.Count(), 0u);
  // An emptied set must still be iterable, with First equal to End.
  EXPECT_EQ(a.First(), a.End());

  ShapeSpanSet b;
  Fill(b, {{0, 0, 0.1, 0, 0.9}});
  empty.IntersectWith(b);
  EXPECT_EQ(empty.Count(), 0u);
}

TEST(ShapeSpanSetTest, SpanAcrossTwoShapesIsRefused) {
  ShapeSpanSet set;
  Fill(set, {{0, 0, 0.1, 0, 0.9}});
  ASSERT_EQ(Text(set), "0:0/0.10-0/0.90");  // normalises
  ShapeSpan other_shape = Make({1, 0, 0.1, 0, 0.2});
  other_shape.end.shape = 2;
  ShapeSpan other_region = Make({0, 0, 0.1, 0, 0.2});
  other_region.end.region = &g_region_b;
  EXPECT_FALSE(set.AddSpan(other_shape));
  EXPECT_FALSE(set.AddSpan(other_region));
  // A refused span must leave the set as it was, including its normalised state; the earlier Text
  // call put it into that state so that a change would show.
  EXPECT_TRUE(set.IsNormalised());
  EXPECT_EQ(Text(set), "0:0/0.10-0/0.90");
}

TEST(ShapeSpanSetTest, GroupRangeAndNextGroupWalkKeys) {
  ShapeSpanSet set;
  Fill(set, {{2, 0, 0.0, 0, 0.1}, {0, 1, 0.0, 1, 0.1}, {2, 1, 0.0, 1, 0.1}});
  Fill(set, {{0, 0, 0.0, 0, 0.1}}, &g_region_b);
  auto [b, e] = set.GroupRange(&g_region_a, 2);
  ASSERT_NE(b, set.End());
  EXPECT_EQ(std::distance(b, e), 2);
  EXPECT_EQ(b->start.elem, 0);
  // A missing group yields End twice, not the place where it would be inserted, which here would
  // be the start of shape 2.
  EXPECT_EQ(set.GroupRange(&g_region_a, 1).first, set.End());
  EXPECT_EQ(set.GroupRange(&g_region_a, 1).second, set.End());
  auto first = set.First();
  EXPECT_EQ(first->start.shape, 0);
  // Shape 1 has no spans, so the step goes from shape 0 straight to shape 2.
  EXPECT_EQ(set.NextGroup(first), b);
  EXPECT_EQ(set.NextGroup(set.End()), set.End());
}

TEST(ShapeSpanSetTest, ReplaceGroupSplicesInPlace) {
  ShapeSpanSet set;
  Fill(set, {{0, 0, 0.0, 0, 0.1}, {1, 0, 0.0, 0, 0.1}, {2, 0, 0.0, 0, 0.1}});
  auto [b, e] = set.GroupRange(&g_region_a, 1);
  ShapeSpanSet::List list = {Make({1, 2, 0.0, 2, 0.5}), Make({1, 3, 0.0, 3, 0.5})};
  // The new spans are moved out of the list, which is left empty, and the returned iterator stands
  // on the first span behind the replaced group, here shape 2. That lets a caller go on with the
  // next group without searching again.
  auto after = set.ReplaceGroup(b, e, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(after->start.shape, 2);
  EXPECT_EQ(Text(set), "0:0/0.00-0/0.10 1:2/0.00-2/0.50 1:3/0.00-3/0.50 2:0/0.00-0/0.10");
}

}  // namespace
