#include "pathdata/readers/reader_refs.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

using ReaderRefsTest = PathFixture;

CFeature WithRef(CFeature f, int32_t slot, int32_t type) {
  *f.ref() = GeoRef{slot, type};
  return f;
}

TEST_F(ReaderRefsTest, CopyAppendsTheRestFromTheCurrentElementAndShowsEachFirst) {
  AddLines(5);
  CPathReader r(&path_);
  r.reset();
  r.next();
  r.next();  // copying starts at element 2, not at the first
  CPath dest;
  ASSERT_TRUE(dest.open(2, -2));
  std::vector<int32_t> seen;
  int32_t countWhenSeen = -1;
  ReaderCopyTarget target{[&](const CFeature& f) {
                            seen.push_back(f.u.std_feat.ref.slot);
                            countWhenSeen = dest.count();
                          },
                          7, &dest};
  CopyReaderToPath(r, target);
  EXPECT_EQ(seen, (std::vector<int32_t>{102, 103, 104}));
  EXPECT_EQ(countWhenSeen, 2) << "the last element is seen before it is appended";
  ASSERT_EQ(dest.count(), 3);
  std::vector<CFeature> got = PathElements(dest);
  for (int i = 0; i < 3; ++i) {
    const int32_t slot = got[size_t(i)].u.std_feat.ref.slot;  // packed: read by value
    EXPECT_EQ(slot, 102 + i);
    ExpectPt(got[size_t(i)].start(), {double(2 + i), 0, 0});
  }
  EXPECT_EQ(target.flag, 7);
  EXPECT_TRUE(r.at_end());

  // At its end already: nothing copied, the function never called.
  seen.clear();
  CopyReaderToPath(r, target);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(dest.count(), 3);
  dest.close();
}

TEST_F(ReaderRefsTest, FindMatchesOnlyTypesThatCarryAReference) {
  const GeoRef a{4, kGeoLine}, b{9, kGeoCircle};
  Add({
      WithRef(Control(20), a.slot, a.type),                  // 0: type 4 is no match
      WithRef(Line({0, 0, 0}, {1, 0, 0}), a.slot, kGeoCircle),  // 1: same slot, other type
      WithRef(Line({1, 0, 0}, {2, 0, 0}), b.slot, b.type),   // 2: the second member
      WithRef(Line({2, 0, 0}, {3, 0, 0}), a.slot, a.type),   // 3: the first member
  });
  struct Case {
    const char* name;
    int skip;  // elements advanced past before the search
    GeoRefPair pair;
    int32_t found;
  } cases[] = {
      {"either member, first in path order", 0, {a, b}, 2},
      {"from element 3", 3, {a, b}, 3},
      {"the first member alone", 0, {a, kNoGeoRef}, 3},
      {"a pair nothing carries", 0, {GeoRef{5, kGeoLine}, GeoRef{4, kGeoPoint}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathReader r(&path_);
    r.reset();
    for (int i = 0; i < c.skip; ++i) r.next();
    EXPECT_EQ(FindFeatureByRefs(r, c.pair), c.found);
    if (c.found >= 0) {
      EXPECT_EQ(r.index(), c.found) << "the reader stays on the match";
    } else {
      EXPECT_TRUE(r.at_end());
    }
  }
  CPathReader r(&path_);
  r.reset();
  while (!r.at_end()) r.next();
  EXPECT_EQ(FindFeatureByRefs(r, {a, b}), -1);
}

TEST(ReaderRefTypes, TheTypesThatCarryAReference) {
  const std::vector<int32_t> carry = {0, 1, 2, 3, 5, 12, 16, 17, 18, 19, 24, 32, 33, 34, 35, 36, 37, 38, 44};
  for (int32_t t = -1; t <= 50; ++t) {
    bool want = false;
    for (int32_t c : carry) want = want || c == t;
    EXPECT_EQ(FeatureTypeCarriesRef(t), want) << "type " << t;
  }
}

}  // namespace
