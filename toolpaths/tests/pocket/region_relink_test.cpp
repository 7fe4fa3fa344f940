// Moving the parent transitions of deeper rings from a split ring to its pieces, and the searches
// along a stock trimmer it relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/region_relink.h"
#include "toolpaths/pocket/region_visits.h"

namespace {

// Level 0: the boundary (region 0). Level 1: the ring T (1), split into the pieces P1..P4
// (regions 2 to 5, in ring order). Level 2: the ring S (6), split into the piece R (7).
// Features: T 0-7 (two per piece), S 8-13, R 9-10; the boundary 14.
class RegionRelink : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < 15; ++k) Append(-1);
    Region(14, 14);              // 0
    Region(0, 7);                // 1: T
    for (int p = 0; p < 4; ++p)  // 2..5: P1..P4
      Region(2 * p, 2 * p + 1).piece = 1;
    Region(8, 13);               // 6: S
    trShape& r = Region(9, 10);  // 7: R
    r.piece = 1;
    r.split_source = 6;
    set_.shape(1).runs = {2, 3, 4, 5};
    set_.shape(1).done = 1;
    set_.shape(6).runs = {7};
    set_.levels = {{0, 0}, {1, 5}, {6, 7}};
    AddTransitionPair(set_.shapes, 0, 1);
    AddTransitionPair(set_.shapes, 1, 6);
    AddTransitionPair(set_.shapes, 1, 7);
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  void Append(int32_t source) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start({double(set_.path.count()), 0, 0});
    f.set_end({double(set_.path.count()) + 1, 0, 0});
    f.u.std_feat.ref.slot = source;
    set_.path.append(f);
  }
  void SetSource(int32_t f, int32_t source) {
    CFeature e;
    set_.path.get(f, e);
    e.u.std_feat.ref.slot = source;
    set_.path.put(f, e);
  }
  trShape& Region(int32_t first, int32_t last) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = first;
    s.last = last;
    return s;
  }
  static trHitInfo Hit(int32_t b) {
    trHitInfo h;
    h.a = 1;
    h.b = b;
    return h;
  }
  std::vector<int32_t> ParentsOf(int32_t r) {
    std::vector<int32_t> out;
    for (const trTransition& t : set_.shape(r).parents) out.push_back(t.shape);
    return out;
  }
  bool ChildOf(int32_t parent, int32_t child) {
    const auto& c = set_.shape(parent).children;
    return std::any_of(c.begin(), c.end(), [&](const trTransition& t) { return t.shape == child; });
  }
  trPockShapes set_;
};

TEST_F(RegionRelink, AnOpenRegionMeetingPiecesThreeAndOneIsLinkedThroughTheWrap) {
  // Along the trimmer: P1's end, R's end, R's start, P3's start.
  set_.shape(7).stock_hits[9] = Hit(10);
  set_.shape(7).stock_hits[11] = Hit(6);
  LinkSplitMap splits = {{256, 7, Hit(10)}, {0, 2, Hit(5)}, {256, 4, Hit(11)}, {0, 7, Hit(6)}};
  RelinkToSplitPieces(set_, splits);
  EXPECT_EQ(ParentsOf(7), (std::vector<int32_t>{4, 5, 2}));
  for (int32_t p : {4, 5, 2}) EXPECT_TRUE(ChildOf(p, 7)) << p;
  EXPECT_FALSE(ChildOf(3, 7));
}

TEST_F(RegionRelink, OneEndMeetingAPieceLinksToThatPieceAlone) {
  set_.shape(7).stock_hits[9] = Hit(10);
  LinkSplitMap splits = {{256, 7, Hit(10)}, {256, 3, Hit(11)}};
  RelinkToSplitPieces(set_, splits);
  EXPECT_EQ(ParentsOf(7), (std::vector<int32_t>{3}));
}

TEST_F(RegionRelink, AClosedRegionIsLinkedToThePiecesItWasOffsetFrom) {
  struct Case {
    const char* what;
    std::vector<int32_t> sources;  // of S's features 8-13
    std::vector<int32_t> parents;
  };
  const Case cases[] = {
      {"from P2 and P4", {2, 3, 6, 6, 7, 2}, {3, 5}},
      {"from no piece: the gap after P2", {-1, 3, 4, -1, -1, -1}, {3, 4}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // S is closed and whole here; R is dropped from the level.
    set_.shape(6).runs.clear();
    set_.levels = {{0, 0}, {1, 5}, {6, 6}};
    for (int k = 0; k < 6; ++k) SetSource(8 + k, c.sources[size_t(k)]);
    if (c.parents == std::vector<int32_t>{3, 4}) {
      // Sources between the pieces: the first feature's source lies in the gap of P2 and P3.
      set_.shape(3).first = 2;
      set_.shape(3).last = 2;
      set_.shape(4).first = 5;
      set_.shape(4).last = 5;
      SetSource(8, 4);
    }
    LinkSplitMap splits;
    RelinkToSplitPieces(set_, splits);
    EXPECT_EQ(ParentsOf(6), c.parents) << c.what;
  }
}

TEST_F(RegionRelink, AnOpenRegionOfAWholeParentKeepsItOnlyWhenOffsetFromIt) {
  set_.shape(1).runs.clear();
  set_.levels = {{0, 0}, {1, 1}, {6, 7}};
  LinkSplitMap splits;
  RelinkToSplitPieces(set_, splits);
  EXPECT_TRUE(ParentsOf(7).empty());  // nothing of R comes from T

  TearDown();
  SetUp();
  set_.shape(1).runs.clear();
  set_.levels = {{0, 0}, {1, 1}, {6, 7}};
  SetSource(10, 3);
  RelinkToSplitPieces(set_, splits);
  EXPECT_EQ(ParentsOf(7), (std::vector<int32_t>{1}));
  EXPECT_TRUE(ChildOf(1, 7));
  EXPECT_FALSE(ChildOf(1, 6));  // the split source's transition goes
}

TEST_F(RegionRelink, UpperLevelsTrimRegionsAndSplitRegionsAreLeftAlone) {
  set_.shape(7).region_method = 1;
  const std::vector<int32_t> before6 = ParentsOf(6), before7 = ParentsOf(7), before1 = ParentsOf(1);
  LinkSplitMap splits;
  RelinkToSplitPieces(set_, splits);
  EXPECT_EQ(ParentsOf(6), before6);  // split itself
  EXPECT_EQ(ParentsOf(7), before7);  // Trim
  EXPECT_EQ(ParentsOf(1), before1);  // level 1
}

TEST_F(RegionRelink, FirstPieceTransitionTargetPrefersAPieceWithoutAStart) {
  std::vector<trTransition> list = {{6, -1}, {3, -1}, {4, -1}};
  EXPECT_EQ(FirstPieceTransitionTarget(set_, 1, list), 3);
  set_.shape(3).walk_group = 1;  // P2 has a start
  EXPECT_EQ(FirstPieceTransitionTarget(set_, 1, list), 4);
  set_.shape(4).walk_group = 1;
  EXPECT_EQ(FirstPieceTransitionTarget(set_, 1, list), 3);
  EXPECT_EQ(FirstPieceTransitionTarget(set_, 6, {{0, -1}}), -1);
  EXPECT_EQ(FirstPieceTransitionTarget(set_, 0, list), -1);
}

TEST_F(RegionRelink, NextOpenChild) {
  // The boundary's open children: P1 and P2 under it.
  AddTransitionPair(set_.shapes, 0, 2);
  AddTransitionPair(set_.shapes, 0, 3);
  EXPECT_EQ(NextOpenChild(set_, 0), 2);
  set_.shape(2).done = 1;
  EXPECT_EQ(NextOpenChild(set_, 0), 3);
  set_.shape(3).done = 1;
  EXPECT_EQ(NextOpenChild(set_, 0), -1);
  // A closed region whose open child has a taken parent: the parent's other open child.
  AddTransitionPair(set_.shapes, 1, 4);
  AddTransitionPair(set_.shapes, 6, 4);
  set_.shape(4).parents[0].state = 1;  // taken from T
  AddTransitionPair(set_.shapes, 1, 5);
  EXPECT_EQ(NextOpenChild(set_, 6), 7);  // R: the first of T's open children, not done, other than P3
}

}  // namespace
