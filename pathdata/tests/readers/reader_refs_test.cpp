/*
 * Exercises the reader helpers that start at a reader's current element and run towards its end:
 * two copies into another path, a search by geometry reference and a skip over flagged motion. The
 * tests advance or reset the reader first, because its position decides what gets copied or
 * searched. They then check both the result and where the reader was left, since callers can carry
 * on from a match. The small builders at the top of each block take an element by value, change
 * one property and return it, so paths can be written inline.
 */
#include "pathdata/readers/reader_refs.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

using ReaderRefsTest = PathFixture;

// Writes the reference whatever the element's type, so even a control can hold a matching one that
// the search has to pass over.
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
  // Overwritten on every call, so after the copy it holds the count seen at the last element: 2 of
  // the final 3.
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
  // A found of -1 means no match, and the reader must then be at its end. For {a, b} from the
  // start, element 0 fails on its type and element 1 pairs slot 4 with a circle, so element 2 wins
  // through b.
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
  // Elements 2 and 3 match, yet a reader already at its end finds nothing: the search does not
  // start over from the front.
  CPathReader r(&path_);
  r.reset();
  while (!r.at_end()) r.next();
  EXPECT_EQ(FindFeatureByRefs(r, {a, b}), -1);
}

TEST(ReaderRefTypes, TheTypesThatCarryAReference) {
  const std::vector<int32_t> carry = {0, 1, 2, 3, 5, 12, 16, 17, 18, 19, 24, 32, 33, 34, 35, 36, 37, 38, 44};
  // The range runs past both ends of the list, so negative types and those above 44 are checked as
  // carrying none.
  for (int32_t t = -1; t <= 50; ++t) {
    bool want = false;
    for (int32_t c : carry) want = want || c == t;
    EXPECT_EQ(FeatureTypeCarriesRef(t), want) << "type " << t;
  }
}

}  // namespace

namespace {

CFeature WithMoveClass(CFeature f, int value) {
  // The attributes are initialised first, so the class written into nibble 0 is the last change
  // made to them.
  f.init_attributes();
  f.set_nibble(0, value, true);
  return f;
}

// The copy into a path clears move class 4 alone; the copy through a target keeps it.
TEST_F(ReaderRefsTest, TheCopyIntoAPathClearsMoveClassFourAndTheTargetCopyKeepsIt) {
  Add({WithMoveClass(Line({0, 0, 0}, {1, 0, 0}), 4), WithMoveClass(Line({1, 0, 0}, {2, 0, 0}), 5),
       WithMoveClass(Line({2, 0, 0}, {3, 0, 0}), 0), WithMoveClass(Line({3, 0, 0}, {4, 0, 0}), 4)});
  auto classes = [](CPath& p) {
    std::vector<int> out;
    for (const CFeature& f : PathElements(p)) out.push_back(f.nibble(0));
    return out;
  };
  CPath cleared, kept;
  ASSERT_TRUE(cleared.open(2, -2));
  ASSERT_TRUE(kept.open(2, -3));
  CPathReader r(&path_);
  r.reset();
  EXPECT_EQ(&CopyReaderToPathUnflagged(r, cleared), &cleared);
  // The first copy ran the reader to its end, and a copy begun there would append nothing.
  r.reset();
  // The function is null here; the copy must still append all four elements.
  ReaderCopyTarget target{nullptr, 0, &kept};
  CopyReaderToPath(r, target);
  EXPECT_EQ(classes(cleared), (std::vector<int>{0, 5, 0, 0}));
  EXPECT_EQ(classes(kept), (std::vector<int>{4, 5, 0, 4}));
  cleared.close();
  kept.close();
}

// Flagged motion is skipped; the first unflagged element, or any element that is no motion,
// ends the search there.
TEST_F(ReaderRefsTest, TheFirstUnflaggedElementEndsTheSkip) {
  struct Case {
    const char* name;
    std::vector<CFeature> path;
    int skip;
    int32_t found;
  } cases[] = {
      {"flagged then plain",
       {WithMoveClass(Line({0, 0, 0}, {1, 0, 0}), 4), WithMoveClass(Line({1, 0, 0}, {2, 0, 0}), 6),
        WithMoveClass(Line({2, 0, 0}, {3, 0, 0}), 1)},
       0, 2},
      {"a control stops at once", {WithMoveClass(Line({0, 0, 0}, {1, 0, 0}), 4), Control(20)}, 0, 1},
      {"from the current element", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})}, 1, 1},
      {"all flagged", {WithMoveClass(Line({0, 0, 0}, {1, 0, 0}), 4)}, 0, -1},
  };
  // Each case opens its path under a fresh number, from -4 downwards.
  int16_t scratch = -4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, scratch--));
    for (const CFeature& f : c.path) p.append(f);
    CPathReader r(&p);
    r.reset();
    for (int i = 0; i < c.skip; ++i) r.next();
    // Classes 4 and 6 are skipped and class 1 ends the skip at index 2; when nothing ends it the
    // result is -1.
    EXPECT_EQ(FirstUnflaggedFeatureIndex(r), c.found);
    p.close();
  }
}

}  // namespace
