// Region kinds, the method each takes from the record and the distance each offset takes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/op_info.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_methods.h"

namespace {

using namespace OpInfoPocket;

struct Methods {
  int32_t pocket = 0, boss = 0, fill = 0, void_ = 0;
};

trOpInfo Record(const Methods& m) {
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.set(kPocketMethod, m.pocket);
  info.set(kBossMethod, m.boss);
  info.set(kFillMethod, m.fill);
  info.set(kVoidMethod, m.void_);
  return info;
}

// A root of the given class with islands of the given classes.
trShapeList Family(int32_t root_class, std::vector<int32_t> island_classes) {
  trShapeList s;
  auto add = [&](int32_t cls, int32_t parity) {
    auto r = std::make_shared<trShape>();
    r->wall_class = cls;
    r->nesting_parity = parity;
    s.push_back(r);
  };
  add(root_class, 0);
  for (int32_t c : island_classes) {
    add(c, 1);
    AddTransitionPair(s, 0, int32_t(s.size()) - 1);
  }
  return s;
}

enum Use { kPlain, kTrim, kFewest };
Use UseOf(const trShape& s) { return UsesTrim(s) ? kTrim : UsesFewestOffsets(s) ? kFewest : kPlain; }

TEST(RegionMethods, FamiliesKeepTrimAndFewestOffsetsOnlyWhereTheyMayStay) {
  struct Case {
    const char* name;
    Methods m;
    int32_t root;
    std::vector<int32_t> islands;
    bool trim_material;
    std::vector<Use> want;
  } cases[] = {
      {"fewest offsets pocket with a plain island keeps it", {2, 0, 0, 0}, 2, {2}, false, {kFewest, kPlain}},
      {"loses it when its only island is trimmed", {2, 0, 0, 1}, 2, {1}, false, {kPlain, kTrim}},
      {"trim fill without islands becomes plain", {0, 0, 1, 0}, 1, {}, false, {kPlain}},
      {"mixed walls always offset", {1, 1, 1, 1}, 3, {3}, false, {kPlain, kPlain}},
      {"trim material trims a material island", {0, 0, 0, 0}, 2, {1}, true, {kPlain, kTrim}},
      {"trimmed root clears fewest offsets of islands", {1, 2, 0, 0}, 2, {2, 2}, false, {kPlain, kFewest, kFewest}},
      {"trimmed root with a plain island keeps trim", {1, 2, 0, 0}, 2, {2, 3}, false, {kTrim, kPlain, kPlain}},
  };
  for (const Case& c : cases) {
    trShapeList s = Family(c.root, c.islands);
    AssignRegionMethods(Record(c.m), s, c.trim_material);
    ASSERT_EQ(s.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(UseOf(*s[i]), c.want[i]) << c.name << ", region " << i;
    for (const trShapePtr& r : s) EXPECT_NE(r->region_method, 2) << c.name;
  }
}

TEST(RegionMethods, NeverNestedRegionKeepsItsMethod) {
  trShapeList s = Family(2, {2});
  s[1]->nesting_parity = 3;  // under a root, so the root rules do not reach it
  s[1]->region_method = 1;
  AssignRegionMethods(Record({0, 0, 0, 0}), s, false);
  EXPECT_EQ(s[1]->region_method, 1);
}

TEST(RegionMethods, AllRegionsOffsetLooksOnlyAtKindsPresent) {
  const trShapeList s = Family(2, {1});  // a Pocket with a Void
  EXPECT_TRUE(AllRegionsOffset(s, Record({0, 2, 1, 0})));
  EXPECT_FALSE(AllRegionsOffset(s, Record({1, 0, 0, 0})));
  EXPECT_FALSE(AllRegionsOffset(s, Record({0, 0, 0, 2})));
}

TEST(RegionMethods, MethodNames) {
  EXPECT_EQ(std::string(OffsetMethodName(0)), "Offset");
  EXPECT_EQ(std::string(OffsetMethodName(1)), "Trim");
  EXPECT_EQ(std::string(OffsetMethodName(2)), "Fewest Offsets");
  EXPECT_EQ(std::string(OffsetMethodName(3)), "");
  EXPECT_EQ(std::string(OffsetMethodName(-1)), "");
}

TEST(RegionMethods, DistanceCategoryByClassMethodAndCount) {
  struct Case {
    int32_t cls, method;
    uint8_t fewest;
    bool first, keep_trim;
    int32_t n, want;
  } cases[] = {
      {1, 0, 0, false, false, 2, 3}, {1, 0, 1, false, false, 2, 4}, {2, 0, 0, false, false, 2, 4},
      {2, 1, 0, false, false, 1, 0}, {1, 1, 0, false, false, 1, 3}, {2, 1, 0, false, false, 2, 3},
      {2, 1, 0, false, true, 1, 0},  {1, 1, 0, true, true, 1, 2},   {2, 0, 0, false, false, 1, 0},
      {3, 0, 0, false, false, 1, 3}, {1, 0, 0, false, false, 1, 1}, {1, 0, 0, true, false, 1, 2},
      {2, 0, 0, false, false, 3, 4}, {1, 0, 0, false, false, 7, 4},
  };
  for (const Case& c : cases) {
    trShape g;
    g.wall_class = c.cls;
    g.region_method = c.method;
    g.fewest_offsets = c.fewest;
    EXPECT_EQ(RegionDistanceCategory(g, c.first, c.keep_trim, c.n), c.want)
        << "class " << c.cls << " method " << c.method << " fewest " << int(c.fewest) << " n " << c.n;
  }
}

TEST(RegionMethods, OffsetDistanceTakesTheExchangedSideForExactlyOneOfMarkAndIsland) {
  const OffsetDistanceTable t = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  trShape g;
  g.wall_class = 2;
  struct Case {
    uint8_t mark;
    int32_t parity;
    double want;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    g.no_nibble4_mark = c.mark;
    g.nesting_parity = c.parity;
    EXPECT_DOUBLE_EQ(RegionOffsetDistance(g, false, false, 1, t), c.want);
  }
  g.no_nibble4_mark = 0;
  g.nesting_parity = 0;
  EXPECT_DOUBLE_EQ(RegionOffsetDistance(g, false, false, 5, t), 8);
}

TEST(RegionMethods, ForwardBitsClearOnlyForMostlyMaterialRegions) {
  trShapeList s = Family(1, {1, 2});
  s[0]->marked_fraction = 0.95;
  s[1]->marked_fraction = 0.9;  // exactly 0.9 is not more than 0.9
  s[2]->marked_fraction = 1.0;  // class 2
  std::vector<uint8_t> bits = {7};
  ForwardRegionBits(s, bits);
  EXPECT_EQ(bits, (std::vector<uint8_t>{7, 0, 1, 1}));
}

TEST(RegionPredicates, KindsOfRegionsAndTheirDistanceSide) {
  struct Case {
    int32_t wall_class, parity;
    uint8_t mark;
    double marked;
    bool boss, pocket, reversed, larger;
  };
  // Table: category 1 is {5, 1}, category 2 is {4, 2}: the first side compares 5 > 4, the second
  // 1 > 2.
  const OffsetDistanceTable t = {0, 0, 5, 1, 4, 2, 0, 0, 0, 0};
  const Case cases[] = {
      {2, 1, 0, 0.0, true, false, false, false},   // island, mark clear: second side
      {2, 0, 0, 0.0, false, true, false, true},    // outer, mark clear: first side
      {2, 1, 1, 0.0, true, false, false, true},    // island with the mark: first side
      {1, 0, 0, 0.95, false, false, true, true},   // almost all material
      {1, 0, 0, 0.9, false, false, false, true},   // the share must exceed 0.9
      {3, 0, 1, 0.95, false, false, false, false}, // mixed, outer with the mark: second side
  };
  for (const Case& c : cases) {
    trShape g;
    g.wall_class = c.wall_class;
    g.nesting_parity = c.parity;
    g.no_nibble4_mark = c.mark;
    g.marked_fraction = c.marked;
    SCOPED_TRACE(testing::Message() << c.wall_class << " " << c.parity << " " << int(c.mark));
    EXPECT_EQ(IsBossRegion(g), c.boss);
    EXPECT_EQ(IsPocketRegion(g), c.pocket);
    EXPECT_EQ(IsReversedStockRegion(g), c.reversed);
    EXPECT_EQ(IsCategoryOneDistanceLarger(g, t), c.larger);
  }
}

TEST(RegionPredicates, OnlyReachableRegionsInTheRangeBecomeUndecided) {
  trPockShapes set;
  const int32_t states[] = {0, 0, 1, 3, 0, 0};
  for (const int32_t s : states) AppendDefaultRegion(set.shapes).link_state[0] = s;
  ResetReachStates(1, 4, set);
  const int32_t want[] = {0, 2, 1, 3, 2, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(set.shape(i).link_state[0], want[i]) << i;
  ResetReachStates(4, 9, set);  // a range past the end stops at the last region
  EXPECT_EQ(set.shape(5).link_state[0], 2);
}

}  // namespace
