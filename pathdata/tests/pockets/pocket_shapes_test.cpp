/*
 * Checks the shape set used for pockets: how shapes are classified, nested, linked, split,
 * extended and copied, and how readers scan and copy the features beneath them. A shape is an
 * inclusive index range first..last over the set's path, and links between shapes are indices into
 * the set's shape list, so the expected numbers depend on the order in which a test adds things.
 * Classification reads marks on the features and has to run again after those marks change. The
 * entry queries use a second, global set, rEntryShapes, which the shared fixture empties after
 * each test together with restoring the global tolerance xAccuracy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include <stdexcept>

#include "pathdata/loops/entry_shapes.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

// The mark is value 1 of nibble 0, which wall classification counts as marked length. The source
// is the index of the feature this one was derived from; -1 means it has none.
CFeature Line(TPt3d a, TPt3d b, bool marked = false, int32_t source = -1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  if (marked) f.set_nibble(0, 1, true);
  f.u.std_feat.ref.slot = source;
  return f;
}

// Swapping corners 1 and 3 reverses the direction but keeps the start at (x0, y0). Rect(10, 10,
// 30, 30, false) runs (10,10), (10,30), (30,30), (30,10).
std::vector<TPt3d> Rect(double x0, double y0, double x1, double y1, bool ccw) {
  std::vector<TPt3d> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (!ccw) std::swap(c[1], c[3]);
  return c;
}

// Appends to out without clearing it, so the returned indices and the features match by position
// only if out was empty on entry.
std::vector<int32_t> Read(CLoopReader& r, std::vector<CFeature>& out) {
  std::vector<int32_t> idx;
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    idx.push_back(r.index());
    out.push_back(r.current(f));
  }
  return idx;
}

// The assertion at the end leaves only this helper when it fails; the calling test goes on with
// the failure recorded.
void AddLoop(CPathRgn& r, const std::vector<TPt3d>& c, bool outer, bool closed = true) {
  r.begin_shape(closed, outer);
  // A closed loop has as many sides as corners, the modulus below joining the last corner to the
  // first. An open one has one side fewer: three corners give two lines.
  const size_t n = closed ? c.size() : c.size() - 1;
  for (size_t k = 0; k < n; ++k) r.add(Line(c[k], c[(k + 1) % c.size()]));
  ASSERT_TRUE(r.end_shape());
}

// Gives each test an empty set with an open path and a known tolerance, on top of the document set
// up by the base fixture.
class PocketShapesTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be tested here before going on.
    if (HasFatalFailure()) return;
    saved_tol_ = xAccuracy;
    // Expected values are worked out against this tolerance; a box 10 wide, for example, is
    // 10.0002 wide once grown on both sides.
    xAccuracy = 0.0001;
    ASSERT_TRUE(set_.open_path());
  }
  // The entry shapes and the tolerance are global, so whatever a test left in them would otherwise
  // reach the next test.
  void TearDown() override {
    set_.clear();
    ClearEntryShapes();
    xAccuracy = saved_tol_;
    PathDocFixture::TearDown();
  }

  // A shape over the given features appended to the set's path.
  int32_t AddShape(const std::vector<CFeature>& fs) {
    // The range starts at the path's count before the append and ends at the last feature added,
    // both ends inclusive. An empty list would give last = first - 1, the form an empty range
    // takes throughout.
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    for (const CFeature& f : fs) set_.path.append(f);
    s.last = set_.path.count() - 1;
    return set_.count() - 1;
  }
  // Closes the corner list into a loop. The marks go by side, side k running from corner k to the
  // next; a shorter mark list leaves the remaining sides plain.
  std::vector<CFeature> Poly(const std::vector<TPt3d>& c, const std::vector<bool>& marked = {}) {
    std::vector<CFeature> out;
    for (size_t k = 0; k < c.size(); ++k)
      out.push_back(Line(c[k], c[(k + 1) % c.size()], k < marked.size() && marked[k]));
    return out;
  }

  double saved_tol_ = 0;
  trPockShapes set_;
};

// ---- Wall classes ----

TEST_F(PocketShapesTest, WallClassFollowsThePlainShare) {
  // Class 2 is a plain wall, 1 a marked one and 3 a mixture, decided by each kind's share of the
  // total length.
  struct Case {
    double plain;   // length of the plain side
    double marked;  // length of the marked side
    int32_t wall_class;
  };
  // The first two rows bracket the tolerance on the share: a marked part of 1e-13 still counts as
  // wholly plain, one of 1e-11 makes the shape mixed. The third row shows the same tolerance from
  // the marked side.
  const Case cases[] = {
      {1.0, 1e-13, 2},  // plain share 1 - 1e-13
      {1.0, 1e-11, 3},  // 0.99999999999
      {1e-13, 1.0, 1},  // 1e-13
      {1.0, 1.0, 3},
      {0.0, 0.0, 2},    // no length at all
  };
  for (const Case& c : cases) {
    // The second line starts where the first ends, so the total length is plain + marked. Shapes
    // of earlier cases stay in the set, hence the use of the returned index.
    const int32_t i = AddShape({Line({0, 0, 0}, {c.plain, 0, 0}), Line({c.plain, 0, 0}, {c.plain + c.marked, 0, 0}, true)});
    ClassifyShape(set_.shape(i), set_.path);
    EXPECT_EQ(set_.shape(i).wall_class, c.wall_class) << c.plain << " " << c.marked;
    // With a total of zero no share can be divided out, so the fractions take fixed values that
    // agree with class 2.
    if (c.plain == 0 && c.marked == 0) {
      EXPECT_EQ(set_.shape(i).plain_fraction, 1.0);
      EXPECT_EQ(set_.shape(i).marked_fraction, 0.0);
    }
  }
}

// One feature with value 1 in nibble 4 is enough to clear the flag for its whole shape; the two
// loops differ in that single feature.
TEST_F(PocketShapesTest, ClassifyNotesShapesWithoutNibbleFourMarks) {
  std::vector<CFeature> a = Poly(Rect(0, 0, 1, 1, true));
  std::vector<CFeature> b = a;
  b[2].set_nibble(4, 1, true);
  const int32_t i = AddShape(a), j = AddShape(b);
  ClassifyShapes(set_.shapes, set_.path);
  EXPECT_EQ(set_.shape(i).no_nibble4_mark, 1);
  EXPECT_EQ(set_.shape(j).no_nibble4_mark, 0);
}

// Value 8 in nibble 0 keeps a feature out of both sums but not out of the total length: 2 plain of
// 4 gives 0.5, and marked stays 0. The two fractions therefore need not add up to 1.
TEST_F(PocketShapesTest, FeatureWithBitThreeIsNeitherPlainNorMarked) {
  CFeature f = Line({0, 0, 0}, {2, 0, 0});
  f.set_nibble(0, 8, true);
  const int32_t i = AddShape({f, Line({2, 0, 0}, {4, 0, 0})});
  set_.shape(i).ComputeWallFractions(set_.path);
  EXPECT_DOUBLE_EQ(set_.shape(i).plain_fraction, 0.5);
  EXPECT_DOUBLE_EQ(set_.shape(i).marked_fraction, 0.0);
}

// ---- Levels, boxes, offsets ----

TEST_F(PocketShapesTest, CloseLevelOnEmptySetsAndRepeatedCalls) {
  // Closing a level before there are shapes still records one, as the empty range 0..-1.
  set_.close_level();
  ASSERT_EQ(set_.levels.size(), 1u);
  EXPECT_EQ(set_.levels[0].first, 0);
  EXPECT_EQ(set_.levels[0].last, -1);
  AddShape(Poly(Rect(0, 0, 1, 1, true)));
  AddShape(Poly(Rect(2, 0, 3, 1, true)));
  set_.close_level();
  // No shape came in since the previous call, so this level is empty too: it starts at 2, after
  // the last shape, and ends at 1.
  set_.close_level();
  ASSERT_EQ(set_.levels.size(), 3u);
  EXPECT_EQ(set_.levels[1].first, 0);
  EXPECT_EQ(set_.levels[1].last, 1);
  EXPECT_EQ(set_.levels[2].first, 2);
  EXPECT_EQ(set_.levels[2].last, 1);
  EXPECT_EQ(LevelOfShape(1, set_.levels), 1);
  // A shape outside every level gives the number of levels, here 3, and not -1.
  EXPECT_EQ(LevelOfShape(7, set_.levels), 3);
  // The length is last - first + 1, so the empty level 2..1 comes out as 0.
  EXPECT_EQ(RangeLengthAt(set_.levels, 2), 0);
}

// The box is worked out on first use and then kept in the shape. Code that changes features
// afterwards has to refresh it, as UpdatePocketShape does further down.
TEST_F(PocketShapesTest, CachedBoxIsGrownOnceAndKept) {
  const int32_t i = AddShape(Poly(Rect(0, 0, 10, 5, true)));
  const double t = xAccuracy;
  const CBox3d b = set_.shape(i).cached_box(set_.path);
  // The box grows by one tolerance on each side, so the width gains two.
  EXPECT_NEAR(b.max.x - b.min.x, 10 + 2 * t, 1e-12);
  EXPECT_NEAR(b.max.y - b.min.y, 5 + 2 * t, 1e-12);
  // Moves a side out to -50 behind the shape's back; a box computed afresh would show it in min.
  set_.path.put(set_.shape(i).first, Line({-50, -50, 0}, {10, 0, 0}));
  const CBox3d again = set_.shape(i).cached_box(set_.path);
  EXPECT_EQ(again.min.x, b.min.x);
  EXPECT_EQ(again.min.y, b.min.y);
  // The reader hands out the same kept box, so it does not see the moved side either.
  CPockShapeReader r(set_, i);
  CBox3d viaReader;
  ASSERT_TRUE(r.bbox_2d(viaReader));
  EXPECT_EQ(viaReader.min.x, b.min.x);
}

// The new region starts at the path's count, where no feature exists yet, so it is the empty range
// 4..3 and counts as done at once. It takes over the source's nesting parity and notes that the
// distance was negative.
TEST_F(PocketShapesTest, OffsetRegionPastThePathEndIsDone) {
  const int32_t s = AddShape(Poly(Rect(0, 0, 1, 1, true)));
  set_.shape(s).nesting_parity = 1;
  set_.shape(s).wall_class = 1;
  const trShape& r = AppendOffsetRegion(set_.shapes, set_.shape(s), s, set_.path, set_.path.count(), -0.5);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.last, r.first - 1);
  EXPECT_EQ(r.negative_source, 1);
  EXPECT_EQ(r.parent_shape, s);
  EXPECT_EQ(r.nesting_parity, 1);
}

TEST_F(PocketShapesTest, WalksAndNearestStarts) {
  const int32_t a = AddShape(Poly(Rect(0, 0, 1, 1, true)));
  const int32_t b = AddShape(Poly(Rect(2, 0, 3, 1, true)));
  trShape& s = set_.shape(b);
  // The walk is circular: b covers features 4 to 7, so 7 is followed by 4.
  EXPECT_EQ(NextFeatureInRegion(s.last, s), s.first);
  EXPECT_EQ(StepAlongRegion(s.first, s), s.first + 1);
  // With class 1 and a marked share of 0.95 the step goes the other way round the loop, and from
  // the first feature it wraps back to the last.
  s.wall_class = 1;
  s.marked_fraction = 0.95;
  EXPECT_EQ(StepAlongRegion(s.first, s), s.last);
  // Both loops start at distance 1 from (1, 0): the first in the list wins.
  EXPECT_EQ(NearestRegionStart(set_, {1, 0, 0}, {b, a}), b);
  EXPECT_EQ(NearestRegionStart(set_, {1, 0, 0}, {a, b}), a);
  // Without candidates the answer is -1, not a default region.
  EXPECT_EQ(NearestRegionStart(set_, {1, 0, 0}, {}), -1);
}

// A gap is the part of a loop between two of its pieces. The results n and m are the positions, in
// the region's run list, of the pieces before and after the given feature.
TEST_F(PocketShapesTest, PieceGaps) {
  const int32_t r = AddShape(Poly(Rect(0, 0, 10, 10, true)));  // features 0..3
  trShape& p0 = AppendDefaultRegion(set_.shapes);
  p0.first = 1;
  p0.last = 1;
  trShape& p1 = AppendDefaultRegion(set_.shapes);
  p1.first = 3;
  p1.last = 3;
  // The list holds shape numbers: shape 1 covers feature 1 and shape 2 covers feature 3.
  set_.shape(r).runs = {1, 2};
  int32_t n = -1, m = -1;
  // Feature 0 is reached by wrapping round from feature 3, so the piece before it is position 1
  // and the piece after it position 0.
  ASSERT_TRUE(FindPieceGap(set_.shapes, 0, r, n, m));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 0);
  ASSERT_TRUE(FindPieceGap(set_.shapes, 2, r, n, m));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m, 1);
  // Feature 9 is not in the region's range 0..3, so there is no gap to report.
  EXPECT_FALSE(FindPieceGap(set_.shapes, 9, r, n, m));
  // A single piece bounds its gap at both ends, so n and m are the same position.
  set_.shape(r).runs = {1};
  ASSERT_TRUE(FindPieceGap(set_.shapes, 2, r, n, m));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m, 0);
}

// ---- Transitions ----

TEST_F(PocketShapesTest, AddTransitionPairOnceEachWay) {
  // With true as the last argument each region's selection index is set to its own position, as
  // the check on shape 2 shows.
  ResetRegions(set_.shapes, 3, true);
  set_.shape(0).origins = {0};
  set_.shape(1).origins = {1};
  AddTransitionPair(set_.shapes, 0, 1);
  // Repeating the pair must change nothing: there is still one child link, one parent link and one
  // added origin.
  AddTransitionPair(set_.shapes, 0, 1);
  EXPECT_EQ(set_.shape(0).children.size(), 1u);
  EXPECT_EQ(set_.shape(1).parents.size(), 1u);
  // The child takes over the parent's origins behind its own. Origins are how shapes are later
  // recognised as belonging together.
  EXPECT_EQ(set_.shape(1).origins, (std::vector<int32_t>{1, 0}));
  // A new link starts with state -1, meaning that no choice has been made on it.
  EXPECT_EQ(set_.shape(1).parents[0].state, -1);
  EXPECT_EQ(set_.shape(2).selection_index, 2);
}

// chosen_parent is a position in the child's parent list, not a shape number, so removing a link
// can make it stale. The test covers removing the chosen link and removing one in front of it.
TEST_F(PocketShapesTest, RemoveTransitionPairKeepsTheChoiceConsistent) {
  ResetRegions(set_.shapes, 4, false);
  for (int32_t i = 0; i < 4; ++i) set_.shape(i).origins = {i};
  AddTransitionPair(set_.shapes, 0, 3);
  AddTransitionPair(set_.shapes, 1, 3);
  AddTransitionPair(set_.shapes, 2, 3);
  // The parents of shape 3 are 0, 1, 2 in that order, so shape 1 sits at position 1.
  ASSERT_EQ(ChooseParentTransitionTo(set_.shapes, 3, 1), 1);
  // Removing the chosen link resets the choice to -1 and takes origin 1 back out of the child, as
  // well as the child link out of shape 1.
  RemoveTransitionPair(set_.shapes, 1, 3);
  EXPECT_EQ(set_.shape(3).chosen_parent, -1);
  EXPECT_EQ(set_.shape(1).children.size(), 0u);
  EXPECT_EQ(set_.shape(3).origins, (std::vector<int32_t>{3, 0, 2}));
  // The list is now 0, 2, so shape 2 has moved up to position 1.
  ASSERT_EQ(ChooseParentTransitionTo(set_.shapes, 3, 2), 1);
  // This link lies before the chosen one, so the choice has to move from position 1 to 0 to go on
  // naming shape 2.
  RemoveTransitionPair(set_.shapes, 0, 3);
  EXPECT_EQ(set_.shape(3).chosen_parent, 0);
  EXPECT_EQ(ChosenParentTarget(set_.shapes, 3), 2);
  SetChosenParentPoint(set_.shapes, 3, {1, 2, 3});
  SetChosenParentFeature(set_.shapes, 3, 7);
  EXPECT_EQ(ChosenParentFeature(set_.shapes, 3), 7);
  EXPECT_EQ(ChosenParentPoint(set_.shapes, 3).y, 2);
  // Both lookups return a position in a link list, or -1 if there is no such link; the one to
  // shape 0 was removed above.
  EXPECT_EQ(ChildTransitionTo(2, set_.shapes, 3), 0);
  EXPECT_EQ(ParentTransitionTo(3, set_.shapes, 0), -1);
}

TEST_F(PocketShapesTest, TrimNextToFewestOffsets) {
  ResetRegions(set_.shapes, 3, false);
  set_.shape(0).nesting_parity = 0;
  set_.shape(0).fewest_offsets = 1;
  set_.shape(1).nesting_parity = 1;  // material island under a fewest-offsets outer shape
  set_.shape(1).wall_class = 1;
  set_.shape(2).nesting_parity = 1;
  set_.shape(2).wall_class = 1;
  // Shapes 1 and 2 are alike except for this link, which is what makes shape 1 change its method
  // and leaves shape 2 as it was.
  AddTransitionPair(set_.shapes, 0, 1);
  EXPECT_TRUE(TrimNextToFewestOffsets(set_.shapes));
  EXPECT_EQ(set_.shape(1).region_method, 1);
  EXPECT_EQ(set_.shape(2).region_method, 0);
  // The result tells whether something changed. Shape 1 already has the method, so a second pass
  // finds nothing to do.
  EXPECT_FALSE(TrimNextToFewestOffsets(set_.shapes));
}

TEST_F(PocketShapesTest, CanTakeChildPrefersPieces) {
  ResetRegions(set_.shapes, 4, false);
  AddTransitionPair(set_.shapes, 0, 1);  // a closed child
  AddTransitionPair(set_.shapes, 0, 2);  // a piece
  set_.shape(2).piece = 1;
  // Shape 0 also has a piece among its children, so the closed shape 1 has to wait.
  EXPECT_FALSE(set_.CanTakeChild(1, 0));
  EXPECT_TRUE(set_.CanTakeChild(2, 0));
  EXPECT_EQ(set_.shape(2).parents[0].state, 0);  // the choice is recorded
  // A piece whose sibling piece is already taken elsewhere waits.
  AddTransitionPair(set_.shapes, 0, 3);
  set_.shape(3).piece = 1;
  // This is shape 3's second parent link, so parents[1] below is the link to shape 1, a parent
  // other than the one being asked about.
  AddTransitionPair(set_.shapes, 1, 3);
  set_.shape(3).parents[1].state = 1;
  EXPECT_FALSE(set_.CanTakeChild(2, 0));
}

// ---- Region sets from path regions ----

struct RegionCase {
  // The three expected lists run by shape number; with a boundary they have one entry more than
  // there are loops.
  const char* name;
  bool with_boundary;
  std::vector<std::vector<TPt3d>> loops;
  std::vector<bool> outer;
  std::vector<int32_t> parity;       // per shape, boundary last
  std::vector<int32_t> parent;       // immediate parent (parent shape field)
  // Differs from the immediate parent: in these cases only shapes of odd parity are linked to the
  // shape around them. A pocket inside an island has a parent shape but no link.
  std::vector<int32_t> parent_link;  // target of the single parent transition, -1 none
};

// The framework builds a new fixture for each case, so each one starts from an empty set.
class RegionSetTest : public PocketShapesTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionSetTest, NestingAndTransitions) {
  const RegionCase& c = GetParam();
  CPathRgn rgn(1, 0.0);
  for (size_t k = 0; k < c.loops.size(); ++k) AddLoop(rgn, c.loops[k], c.outer[k]);
  // Neither of the two expected results, so the check below also shows that the call wrote the
  // value.
  int16_t bnd = -7;
  rgn.BuildRegionSet(set_.shapes, set_.path, c.with_boundary, &bnd);
  ASSERT_EQ(set_.count(), int32_t(c.parity.size()));
  // The boundary is added after the loops, so its index equals the number of loops.
  EXPECT_EQ(bnd, c.with_boundary ? int16_t(c.loops.size()) : -1);
  for (int32_t i = 0; i < set_.count(); ++i) {
    const trShape& s = set_.shape(i);
    EXPECT_EQ(s.nesting_parity, c.parity[size_t(i)]) << c.name << " shape " << i;
    EXPECT_EQ(s.parent_shape, c.parent[size_t(i)]) << c.name << " shape " << i;
    if (c.parent_link[size_t(i)] < 0) {
      EXPECT_TRUE(s.parents.empty()) << c.name << " shape " << i;
    } else {
      ASSERT_EQ(s.parents.size(), 1u) << c.name << " shape " << i;
      EXPECT_EQ(s.parents[0].shape, c.parent_link[size_t(i)]);
      // A link is kept at both ends; the parent must list this shape among its children.
      EXPECT_GE(ChildTransitionTo(s.parents[0].shape, set_.shapes, i), 0);
    }
    // Building marks the shapes as done but chooses no parent, even where there is just one link.
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(s.chosen_parent, -1);
    ASSERT_FALSE(s.origins.empty());
    // Each shape starts its origins with its own index; origins gained through links come after
    // it.
    EXPECT_EQ(s.origins[0], i);
  }
}

// A boundary adds one level of nesting outside, which shifts the parities: the outer rectangle is
// 0 without it and 1 with it, and its island goes from 1 to 0. The tests are named by index
// because the case names contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RegionSetTest,
    ::testing::Values(
        RegionCase{"rectangle with two islands", false,
                   {Rect(0, 0, 100, 50, true), Rect(10, 10, 30, 30, false), Rect(60, 10, 80, 30, false)},
                   {true, false, false},
                   {0, 1, 1},
                   {-1, 0, 0},
                   {-1, 0, 0}},
        RegionCase{"pocket inside an island", false,
                   {Rect(0, 0, 100, 100, true), Rect(20, 20, 80, 80, false), Rect(40, 40, 60, 60, true)},
                   {true, false, true},
                   {0, 1, 0},
                   {-1, 0, 1},
                   {-1, 0, -1}},
        RegionCase{"single outer with boundary", true,
                   {Rect(0, 0, 10, 10, true)},
                   {true},
                   {1, 0},
                   {1, -1},
                   {1, -1}},
        RegionCase{"rectangle with islands and boundary", true,
                   {Rect(0, 0, 100, 50, true), Rect(10, 10, 30, 30, false)},
                   {true, false},
                   {1, 0, 0},
                   {2, 0, -1},
                   {2, -1, -1}}),
    [](const ::testing::TestParamInfo<RegionCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(PocketShapesTest, IslandGroupIsItsOuterShape) {
  CPathRgn rgn(1, 0.0);
  AddLoop(rgn, Rect(0, 0, 100, 50, true), true);
  AddLoop(rgn, Rect(10, 10, 30, 30, false), false);
  rgn.BuildRegionSet(set_.shapes, set_.path);
  // The group of an island is the shape around it; an outer shape is its own group.
  EXPECT_EQ(GetRegionGroup(1, set_.shapes), 0);
  EXPECT_EQ(GetRegionGroup(0, set_.shapes), 0);
  EXPECT_EQ(GroupOfFeature(set_.shape(1).first, set_.shapes), 0);
  // A feature index past the end of the path lies in no shape, which gives -1.
  EXPECT_EQ(GroupOfFeature(set_.path.count() + 3, set_.shapes), -1);
}

// The two lines from (0,0) over (5,0) to (5,5) are followed by the same lines reversed, in reverse
// order. That makes four features ending back at (0,0), so code that walks closed loops can take
// an open shape too.
TEST_F(PocketShapesTest, OpenShapeBecomesALoopAlongAndBack) {
  CPathRgn rgn(1, 0.0);
  AddLoop(rgn, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, true, false);
  rgn.BuildRegionSet(set_.shapes, set_.path);
  ASSERT_EQ(set_.count(), 1);
  const trShape& s = set_.shape(0);
  ASSERT_EQ(s.last - s.first + 1, 4);
  CFeature a, b;
  ASSERT_TRUE(set_.path.get(s.first, a));
  ASSERT_TRUE(set_.path.get(s.last, b));
  EXPECT_EQ(a.start().x, b.end().x);
  EXPECT_EQ(a.start().y, b.end().y);
  // The third feature is the second line turned round, from (5,5) back to (5,0).
  ASSERT_TRUE(set_.path.get(s.first + 2, b));
  EXPECT_EQ(b.start().y, 5);
  EXPECT_EQ(b.end().x, 5);
  EXPECT_EQ(b.end().y, 0);
}

// Built from a path region, copied and read back: the same features, classes and transitions.
TEST_F(PocketShapesTest, CopiedSetReadsBackTheSame) {
  CPathRgn rgn(1, 0.0);
  AddLoop(rgn, Rect(0, 0, 100, 50, true), true);
  AddLoop(rgn, Rect(10, 10, 30, 30, false), false);
  AddLoop(rgn, Rect(60, 10, 80, 30, false), false);
  rgn.BuildRegionSet(set_.shapes, set_.path);
  // Mixed walls on the first island.
  CFeature f;
  // get fills a separate feature, so the changed one has to be written back with put to reach the
  // path.
  set_.path.get(set_.shape(1).first, f);
  f.set_nibble(0, 1, true);
  set_.path.put(set_.shape(1).first, f);
  // The class stored in the shape dates from before the mark, so it is worked out again ahead of
  // the copy.
  ClassifyShapes(set_.shapes, set_.path);
  set_.close_level();
  trPockShapes copy;
  ASSERT_TRUE(CopyPocketShapes(0, set_.count() - 1, set_, copy));
  ASSERT_EQ(copy.count(), set_.count());
  ASSERT_EQ(copy.levels.size(), 1u);
  for (int32_t i = 0; i < set_.count(); ++i) {
    // The copy has shape records of its own; a change to one set must not show in the other.
    EXPECT_NE(copy.shapes[size_t(i)], set_.shapes[size_t(i)]);
    const trShape& a = set_.shape(i);
    const trShape& b = copy.shape(i);
    EXPECT_EQ(a.wall_class, b.wall_class);
    EXPECT_EQ(a.nesting_parity, b.nesting_parity);
    ASSERT_EQ(a.parents.size(), b.parents.size());
    ASSERT_EQ(a.children.size(), b.children.size());
    // Links are indices, and the copied range starts at shape 0, so the same numbers hold in both
    // sets.
    for (size_t k = 0; k < a.parents.size(); ++k) EXPECT_EQ(a.parents[k].shape, b.parents[k].shape);
    for (size_t k = 0; k < a.children.size(); ++k) EXPECT_EQ(a.children[k].shape, b.children[k].shape);
    CPockShapeReader ra(set_, i), rb(copy, i);
    std::vector<CFeature> fa, fb;
    // Comparing the indices as well shows that the copied features sit at the same places in the
    // new path.
    EXPECT_EQ(Read(ra, fa), Read(rb, fb));
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t k = 0; k < fa.size(); ++k) {
      EXPECT_EQ(fa[k].start().x, fb[k].start().x);
      EXPECT_EQ(fa[k].end().y, fb[k].end().y);
      EXPECT_EQ(fa[k].nibble(0), fb[k].nibble(0));
    }
  }
  // One marked side of 20 in a perimeter of 80 gives a marked share of 0.25, which is mixed.
  EXPECT_EQ(set_.shape(1).wall_class, 3);
  EXPECT_EQ(set_.shape(0).wall_class, 2);
  // A local set is not covered by the fixture's TearDown.
  copy.clear();
}

// Turns a set back into a path region, the reverse of BuildRegionSet: the outer loop comes first
// and its islands follow, flagged as not outer.
TEST_F(PocketShapesTest, ShapesToRegionGivesOuterWithIslands) {
  CPathRgn rgn(1, 0.0);
  AddLoop(rgn, Rect(0, 0, 100, 50, true), true);
  AddLoop(rgn, Rect(10, 10, 30, 30, false), false);
  AddLoop(rgn, Rect(60, 10, 80, 30, false), false);
  rgn.BuildRegionSet(set_.shapes, set_.path);
  CPathRgn out(1, 0.0);
  AllShapesToRegion(out, set_.shapes, set_.path);
  ASSERT_EQ(out.shape_count(), 3);
  EXPECT_EQ(out.shapes()[0].outer, 1);
  EXPECT_EQ(out.shapes()[1].outer, 0);
  EXPECT_EQ(out.shapes()[2].outer, 0);
}

TEST_F(PocketShapesTest, ShapesToRegionAddsNoIslandBetweenLoopsOfOneParity) {
  AddShape(Poly(Rect(0, 0, 100, 100, true)));
  AddShape(Poly(Rect(20, 20, 40, 40, true)));
  // The second rectangle lies inside the first, but equal parity makes it an outer loop of its
  // own. The parities are set by hand here, as nothing else assigns them to shapes added directly.
  set_.shape(0).nesting_parity = 0;
  set_.shape(1).nesting_parity = 0;
  CPathRgn out(1, 0.0);
  AllShapesToRegion(out, set_.shapes, set_.path);
  ASSERT_EQ(out.shape_count(), 2);
  EXPECT_EQ(out.shapes()[0].outer, 1);
  EXPECT_EQ(out.shapes()[1].outer, 1);
}

// ---- Lookups and scans ----

TEST_F(PocketShapesTest, RegionOfFeatureSkipsPieces) {
  AddShape(Poly(Rect(0, 0, 1, 1, true)));
  const int32_t p = AddShape(Poly(Rect(2, 0, 3, 1, true)));
  // Makes features 4 to 7 belong to a piece only, which the lookup passes over.
  set_.shape(p).piece = 1;
  EXPECT_EQ(RegionOfFeature(1, set_.shapes), 0);
  // Not found is reported as the number of shapes, unlike GroupOfFeature, which returns -1.
  // Callers have to compare before using the result as an index.
  EXPECT_EQ(RegionOfFeature(5, set_.shapes), set_.count());
  EXPECT_EQ(RegionOfFeature(-1, set_.shapes), set_.count());
}

TEST_F(PocketShapesTest, FindTrimWallFeatureIgnoresFeaturesOutsideEveryShape) {
  const int32_t open = AddShape(Poly(Rect(0, 0, 1, 1, true)));  // 0..3
  set_.shape(open).region_method = 1;
  set_.shape(open).wall_class = 2;
  const int32_t piece = AddShape(Poly(Rect(5, 0, 6, 1, true)));  // 4..7, only a piece
  set_.shape(piece).piece = 1;
  set_.shape(piece).region_method = 1;
  CPath pass;
  ASSERT_TRUE(pass.open(2, -1));
  pass.append(Line({0, 0, 0}, {1, 0, 0}, false, -1));  // no source
  pass.append(Line({0, 0, 0}, {1, 0, 0}, false, 5));   // source only in a piece
  pass.append(Line({0, 0, 0}, {1, 0, 0}, false, 2));   // source in the open shape
  // A last index of -1 means that the reader runs to the end of the path.
  CPathReader r(&pass, 0, -1);
  EXPECT_EQ(FindTrimWallFeature(r, set_), 2);
  // The scan tests the current feature first and does not move past a match, so a caller has to
  // call next() before looking for another.
  EXPECT_EQ(FindTrimWallFeature(r, set_), 2);  // stays on the match
  r.next();
  EXPECT_EQ(FindTrimWallFeature(r, set_), -1);
  EXPECT_TRUE(r.at_end());
  // Calling it with the reader already at the end is allowed and gives -1 again.
  EXPECT_EQ(FindTrimWallFeature(r, set_), -1);
  pass.close();
}

TEST_F(PocketShapesTest, ScansAtTheEndAndCopiesToAir) {
  CPath pass;
  ASSERT_TRUE(pass.open(2, -1));
  CFeature air = Line({0, 0, 1}, {1, 0, 1}, false, 3);
  air.set_nibble(1, 2, true);
  CFeature cut = Line({1, 0, 1}, {2, 0, 1}, false, 4);
  cut.set_nibble(1, 1, true);
  pass.append(air);
  pass.append(cut);
  {
    CPathReader r(&pass, 0, -1);
    EXPECT_EQ(FindFirstMarked1(r), 1);
    // The scans begin at the reader's position, which the scan before left at 1; without the reset
    // feature 0 would be missed.
    r.reset();
    EXPECT_EQ(FindFirstMarked2(r), 0);
    // The first feature has a source too, but its mark 2 in nibble 1 rules it out.
    EXPECT_EQ(FindSourcedFeatureNotInAir(r), 1);
    // The sources in this pass are 3 and 4, so none is as low as 2. The failed scan leaves the
    // reader at the end, which the next check relies on.
    EXPECT_EQ(FindFeatureUpToSourceId(r, 2), -1);
    EXPECT_EQ(FindFirstMarked1(r), -1);
  }
  CPathRgn rgn(1, 0.0);
  // The shape stays open over both copies below, so whatever they add ends up in one shape.
  rgn.begin_shape(false, true);
  {
    CPathReader r(&pass, 0, -1);
    // The reader already stands on a feature with mark 2, so the copy stops before taking anything
    // and the index stays at 0.
    CopyAtZToMark2(r, -5.0, nullptr, rgn);
    EXPECT_EQ(r.index(), 0);
  }
  {
    // Starting behind that feature, the copy runs to the end of the path and takes the one
    // remaining line, moved to the given z of -5.
    CPathReader r(&pass, 1, -1);
    CopyAtZToMark2(r, -5.0, nullptr, rgn);
  }
  rgn.end_shape();
  ASSERT_EQ(rgn.shape_count(), 1);
  CFeature g;
  ASSERT_EQ(rgn.path()->count(), 1);
  rgn.path()->get(0, g);
  EXPECT_EQ(g.start().z, -5.0);
  EXPECT_EQ(g.end().x, 2.0);
  pass.close();
}

TEST_F(PocketShapesTest, FilteredCopies) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  CFeature rapid = Line({0, 0, 0}, {1, 0, 0}, false, 1);
  rapid.set_type(kFeatRapid);
  CFeature marker;
  MakeCToolFeature(22, {0, 0, 0}, marker);
  CFeature dwell;
  MakeDwellFeature(0, 1.0, dwell);
  src.append(Line({0, 0, 0}, {1, 0, 0}, false, 0));
  src.append(rapid);
  src.append(marker);
  src.append(dwell);
  // With the fixture's tolerance this line is 1e-8 long, far too short for the copy that keeps
  // long features.
  src.append(Line({1, 0, 0}, {1 + 0.0001 * xAccuracy, 0, 0}, false, 4));  // tiny
  struct Case {
    const char* name;
    // The copy functions take different arguments; wrapping each in a callable lets one loop run
    // them.
    std::function<void(CLoopReader&, CPath&)> copy;
    std::vector<int32_t> types;
  };
  // The types in the source are 1 for a line, 3 for the rapid, 4 for the marker and 24 for the
  // dwell. The copy without rapids drops the marker as well as the rapid.
  const Case cases[] = {
      {"without rapids", [](CLoopReader& r, CPath& p) { CopyWithoutRapids(r, p); }, {1, 24, 1}},
      {"long with nibble", [](CLoopReader& r, CPath& p) { CopyLongWithNibble(r, 1, 3, true, p); }, {1, 3}},  // no length: dropped
      {"with nibble", [](CLoopReader& r, CPath& p) { CopyWithNibble(r, 1, 3, true, p); }, {1, 3, 4, 24, 1}},
      {"index stamper",
       [](CLoopReader& r, CPath& p) { CopyWithIndexStamper(r, CIndexIncStamper(50), p); },
       {1, 3, 4, 24, 1}},
  };
  for (const Case& c : cases) {
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    CPathReader r(&src, 0, -1);
    c.copy(r, out);
    std::vector<int32_t> types;
    CFeature f;
    // A feature that cannot be read is entered as -1, so it shows up as a mismatch in the list.
    for (int32_t i = 0; i < out.count(); ++i) types.push_back(out.get(i, f) ? f.type : -1);
    EXPECT_EQ(types, c.types) << c.name;
    out.get(0, f);
    // The case name decides which further checks run, so renaming a case can switch them off
    // without a failure.
    if (std::string(c.name).find("nibble") != std::string::npos) {
      EXPECT_EQ(f.nibble(1), 3) << c.name;
    }
    if (std::string(c.name) == "index stamper") {
      EXPECT_EQ(FeatureSourceId(f), 50);
      out.get(4, f);
      // The stamper counts up by one for each copied feature: the first gets 50, so the fifth gets
      // 54.
      EXPECT_EQ(FeatureSourceId(f), 54);
    }
    out.close();
  }
  src.close();
}

TEST_F(PocketShapesTest, ScansBySourceAndPoint) {
  CPath pass;
  ASSERT_TRUE(pass.open(2, -1));
  CFeature link = Line({0, 0, 0}, {1, 0, 0}, false, 4);
  // This reference type is what makes the feature a link; having a source, as it does here, is not
  // enough to make it count as cut geometry.
  link.u.std_feat.ref.type = 4;
  CFeature marker;
  MakeCToolFeature(22, {0, 0, 0}, marker);
  pass.append(link);
  pass.append(Line({1, 0, 0}, {3, 0, 0}, false, 7));
  pass.append(marker);
  pass.append(Line({3, 0, 0}, {3, 2, 0}, false, 7));
  CPathReader r(&pass, 0, -1);
  EXPECT_EQ(FindFirstNonLinkFeature(r), 1);
  r.reset();
  EXPECT_EQ(FindFeatureWithSourceId(r, 7), 1);
  r.reset();
  // Features 1 and 3 share source 7, but only the second of them, running from (3,0) to (3,2),
  // passes through (3,1).
  EXPECT_EQ(FindSourceIdFeatureAtPoint(r, 7, {3, 1, 0}), 3);
  r.reset();
  EXPECT_EQ(FindSourceIdFeatureAtPoint(r, 7, {2, 0.5, 0}), -1);  // off both lines
  r.reset();
  // Goes by position alone: the line from (1,0) to (3,0) is found without naming its source.
  EXPECT_EQ(FindFeatureThroughPoint(r, {2, 0, 0}), 1);
  r.seek(2);
  EXPECT_EQ(FindFirstNonLinkFeature(r), 2);  // a marker is not a link
  pass.close();
}

TEST_F(PocketShapesTest, HasNonCircleShape) {
  // A full circle has the same start and end point, so the radius, centre and direction have to be
  // set explicitly.
  auto circle = [](double r, int dir) {
    CFeature f;
    f.set_type(kFeatCircle);
    f.init_attributes();
    f.set_start({r, 0, 0});
    f.set_end({r, 0, 0});
    f.u.std_feat.feat_type.acircle.radius = r;
    f.u.std_feat.feat_type.acircle.direction = dir;
    SetFeatureCentre(f, {0, 0, 0});
    return f;
  };
  CPathRgn rgn(1, 0.0);
  rgn.ensure_path();
  rgn.path()->append(circle(2, 1));
  rgn.path()->append(circle(2, 1));
  // Shapes are ranges over the region's path, so the features have to be appended before the range
  // is added.
  ASSERT_TRUE(rgn.add_range(true, true, 0, 1));
  // Two equal circles in one shape still count as a circle shape; the radii 2 and 3 in the next
  // shape do not.
  EXPECT_FALSE(rgn.HasNonCircleShape());
  rgn.path()->append(circle(2, 1));
  rgn.path()->append(circle(3, 1));
  ASSERT_TRUE(rgn.add_range(true, false, 2, 3));
  EXPECT_TRUE(rgn.HasNonCircleShape());
}

TEST_F(PocketShapesTest, MarkUnmarkedInPlaceKeepsCountAndMarks) {
  const int32_t i = AddShape(Poly(Rect(0, 0, 4, 2, true), {true, false, false, false}));
  CFeature f;
  set_.path.get(2, f);
  // An unrelated nibble on an unmarked side shows whether marking leaves the other attributes
  // alone.
  f.set_nibble(2, 5, true);
  set_.path.put(2, f);
  const int32_t n = set_.path.count();
  CPockShapeReader r(set_, i);
  MarkReaderFeatures(r);
  // The features are changed where they are. Appending copies instead would shift no index but
  // leave the shape pointing at unmarked sides.
  EXPECT_EQ(set_.path.count(), n);
  for (int32_t k = 0; k < 4; ++k) {
    set_.path.get(k, f);
    EXPECT_EQ(f.nibble(0) & 1, 1);
  }
  set_.path.get(2, f);
  EXPECT_EQ(f.nibble(2), 5);
}

// ---- Mixed shapes ----

TEST_F(PocketShapesTest, SplitLoopAtMarksWithoutMarksGivesNothing) {
  CPath loop;
  ASSERT_TRUE(loop.open(2, -1));
  for (const CFeature& f : Poly(Rect(0, 0, 1, 1, true))) loop.append(f);
  std::vector<CPath> pieces;
  SplitLoopAtMarks(pieces, loop, true, true, true);
  // Without a mark there is no place to start from, and the loop is not returned whole either; a
  // caller has to handle the empty result.
  EXPECT_TRUE(pieces.empty());
  loop.close();
}

TEST_F(PocketShapesTest, SplitLoopAtMarksAlternatesRuns) {
  CPath loop;
  ASSERT_TRUE(loop.open(2, -1));
  // plain, marked, plain, plain, marked, plain: read from after the first mark.
  std::vector<TPt3d> c = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
  // Features 1 and 4 are marked, so from after the first mark the walk goes 2, 3, then 5, 0.
  const std::vector<bool> marked = {false, true, false, false, true, false};
  for (const CFeature& f : Poly(c, marked)) loop.append(f);
  std::vector<CPath> pieces;
  SplitLoopAtMarks(pieces, loop, true, true, false);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].count(), 2);  // features 2, 3
  EXPECT_EQ(pieces[1].count(), 2);  // features 5, 0
  CFeature f;
  // The second feature of this piece is feature 0 of the loop, so the run went on across the
  // loop's end instead of breaking there.
  pieces[1].get(1, f);
  EXPECT_EQ(f.start().x, 0);
  EXPECT_EQ(f.start().y, 0);
  EXPECT_EQ(f.nibble(4), 1);
  std::vector<CPath> marks;
  SplitLoopAtMarks(marks, loop, false, false, true);
  // Two marks that do not touch also make two runs.
  EXPECT_EQ(marks.size(), 2u);
  // The pieces come back as open paths and are closed by the caller.
  for (CPath& p : pieces) p.close();
  for (CPath& p : marks) p.close();
  loop.close();
}

TEST_F(PocketShapesTest, SplitMixedShapesMarksTheFormerShapeAndAddsPieces) {
  // An empty set has nothing to split, and the result says so.
  EXPECT_FALSE(SplitMixedShapes(set_, nullptr, 0, 0, false));
  const int32_t outer = AddShape(Poly(Rect(0, 0, 100, 50, true)));
  set_.shape(outer).nesting_parity = 0;
  set_.shape(outer).origins = {0};
  set_.shape(outer).selection_index = 4;
  // Sides 0 and 2 are marked, so the plain sides 1 and 3 do not touch and become two separate
  // pieces.
  const int32_t mixed = AddShape(Poly(Rect(10, 10, 30, 30, false), {true, false, true, false}));
  set_.shape(mixed).nesting_parity = 1;
  set_.shape(mixed).origins = {1};
  AddTransitionPair(set_.shapes, outer, mixed);
  // The split goes by the mixed class 3, so the classes have to be worked out first.
  ClassifyShapes(set_.shapes, set_.path);
  ASSERT_EQ(set_.shape(mixed).wall_class, 3);
  set_.close_level();
  ASSERT_TRUE(SplitMixedShapes(set_, nullptr, 0, 0, false));
  trShape& h = set_.shape(mixed);
  EXPECT_EQ(h.wall_class, 1);
  // It was 4 before; the split resets the selection even on a shape that it did not cut.
  EXPECT_EQ(set_.shape(outer).selection_index, -1);
  // Classifying again reads the features. Had the split left the two plain sides unmarked, the
  // class would go back to 3.
  ClassifyShape(h, set_.path);
  EXPECT_EQ(h.wall_class, 1);
  // The former shape stays in the list, so the pieces come after it as shapes 2 and 3 and existing
  // indices keep their meaning.
  ASSERT_EQ(set_.count(), 4);
  for (int32_t p = 2; p < 4; ++p) {
    const trShape& s = set_.shape(p);
    EXPECT_EQ(s.wall_class, 2);
    EXPECT_EQ(s.split_source, mixed);
    EXPECT_EQ(s.nesting_parity, 1);
    EXPECT_EQ(s.last - s.first + 1, 2);  // one plain side there and back
    ASSERT_EQ(s.parents.size(), 1u);
    EXPECT_EQ(s.parents[0].shape, outer);  // an island's pieces hang under its parent
    EXPECT_EQ(s.origins.front(), p);
    CFeature a, b;
    set_.path.get(s.first, a);
    set_.path.get(s.last, b);
    EXPECT_EQ(a.start().x, b.end().x);
    EXPECT_EQ(a.start().y, b.end().y);
    EXPECT_NE(a.nibble(4), 1);  // pieces of an island are not stamped
    EXPECT_EQ(s.no_nibble4_mark, 0);
  }
}

TEST_F(PocketShapesTest, ExtendOpenSidesAddsRunsAlongOpenSources) {
  // Level 0: an open (Trim, plain) shape and a plain wall; level 1: a ring sourced from both.
  const int32_t open = AddShape(Poly(Rect(0, 0, 10, 10, true)));  // 0..3
  // Region method 1 together with class 2 is what makes a shape count as open; the wall below has
  // method 0.
  set_.shape(open).region_method = 1;
  set_.shape(open).wall_class = 2;
  const int32_t wall = AddShape(Poly(Rect(20, 0, 30, 10, true)));  // 4..7
  set_.shape(wall).region_method = 0;
  set_.close_level();
  // These become features 8 to 11. Their sources, read in order, are wall, open, open, wall, so
  // the open stretch is sides 1 and 2.
  std::vector<CFeature> ring = Poly(Rect(1, 1, 9, 9, true));
  ring[0].u.std_feat.ref.slot = 4;  // wall
  ring[1].u.std_feat.ref.slot = 1;  // open
  ring[2].u.std_feat.ref.slot = 2;  // open
  ring[3].u.std_feat.ref.slot = 5;  // wall
  const int32_t r = AddShape(ring);
  AddTransitionPair(set_.shapes, open, r);
  set_.close_level();
  // The given length is how far a run is carried on past each end of its open stretch.
  ExtendOpenSides(set_, 3.0);
  ASSERT_EQ(set_.count(), 4);
  EXPECT_EQ(set_.shape(r).runs, (std::vector<int32_t>{3}));
  // The ring itself is now done; the run takes over the work on its open sides.
  EXPECT_EQ(set_.shape(r).done, 1);
  const trShape& run = set_.shape(3);
  EXPECT_EQ(run.piece, 1);
  EXPECT_EQ(run.split_source, r);
  EXPECT_EQ(run.wall_class, 2);
  // 3 back along side 0, the two open sides, 3 on along side 3.
  ASSERT_EQ(run.last - run.first + 1, 4);
  CFeature f;
  set_.path.get(run.first, f);
  EXPECT_NEAR(f.length(), 3.0, 1e-9);
  // The lead-in is the last 3 of side 0, from (6,1) to (9,1), where open side 1 begins.
  EXPECT_NEAR(f.end().x, 9, 1e-9);
  set_.path.get(run.last, f);
  EXPECT_NEAR(f.length(), 3.0, 1e-9);
  // The lead-out is the first 3 of side 3, which starts at (1,9).
  EXPECT_NEAR(f.start().x, 1, 1e-9);
  // The run joins the ring's level, whose last shape moves from 2 to 3.
  EXPECT_EQ(set_.levels[1].last, 3);
}

// The shapes come in with no parity, parent or links; nesting is worked out from their geometry,
// and the level is closed by the same call.
TEST_F(PocketShapesTest, FinishPocketShapesNestsNewShapes) {
  AddShape(Poly(Rect(0, 0, 100, 100, true)));
  AddShape(Poly(Rect(20, 20, 80, 80, false)));
  AddShape(Poly(Rect(40, 40, 60, 60, true)));
  FinishPocketShapes(set_);
  EXPECT_EQ(set_.shape(0).nesting_parity, 0);
  EXPECT_EQ(set_.shape(1).nesting_parity, 1);
  EXPECT_EQ(set_.shape(2).nesting_parity, 0);
  EXPECT_EQ(set_.shape(2).parent_shape, 1);
  EXPECT_EQ(set_.shape(1).parent_shape, 0);
  ASSERT_EQ(set_.shape(2).parents.size(), 1u);
  // Here the pocket inside the island does get a link to it, unlike a set made by BuildRegionSet.
  EXPECT_EQ(set_.shape(2).parents[0].shape, 1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(set_.shape(i).in_use, 1);
  ASSERT_EQ(set_.levels.size(), 1u);
  EXPECT_EQ(set_.levels[0].last, 2);
  EXPECT_TRUE(IsEvenUnderIslands(set_.shapes, 2));
  EXPECT_FALSE(IsEvenUnderIslands(set_.shapes, 1));
  // An even shape with nothing around it also passes; the odd island at 1 does not.
  EXPECT_TRUE(IsEvenUnderIslands(set_.shapes, 0));
}

TEST_F(PocketShapesTest, UpdatePocketShapeRefreshesBoxFractionsAndCentroid) {
  const int32_t i = AddShape(Poly(Rect(0, 0, 4, 2, true), {true, false, false, false}));
  trShape& s = set_.shape(i);
  s.wall_class = 3;
  // Fills the kept box with the old outline, so the check below fails unless the update replaces
  // it.
  s.cached_box(set_.path);
  // Raises the corner (4,2) to (4,8), changing the box, the lengths and the centroid together.
  set_.path.put(s.first + 1, Line({4, 0, 0}, {4, 8, 0}));
  set_.path.put(s.first + 2, Line({4, 8, 0}, {0, 2, 0}));
  UpdatePocketShape(s, set_.path);
  EXPECT_NEAR(s.box.max.y, 8 + xAccuracy, 1e-12);
  EXPECT_EQ(s.wall_class, 3);
  // The marked side is 4 long in a perimeter of about 21.2, a share near 0.19.
  EXPECT_GT(s.marked_fraction, 0);
  ASSERT_EQ(s.centroid_valid, 1);
  trShape sq;
  // first holds the new shape's index for a moment, just to look the shape up; two lines down it
  // becomes the feature index that it normally is.
  sq.first = AddShape(Poly(Rect(10, 10, 14, 12, true)));
  const trShape& added = set_.shape(sq.first);
  sq.first = added.first;
  sq.last = added.last;
  ASSERT_TRUE(sq.update_centroid(set_.path));
  EXPECT_NEAR(sq.centroid.x, 12, 1e-9);
  EXPECT_NEAR(sq.centroid.y, 11, 1e-9);
}

TEST_F(PocketShapesTest, SourceWalksAndBoundaryPieces) {
  // Level 0 features 0..3; level 1 features 4..7 sourced from 0..3; level 2 sourced from level 1.
  std::vector<CFeature> l0 = Poly(Rect(0, 0, 10, 10, true));
  std::vector<CFeature> l1 = Poly(Rect(1, 1, 9, 9, true));
  std::vector<CFeature> l2 = Poly(Rect(2, 2, 8, 8, true));
  for (int k = 0; k < 4; ++k) {
    // Feature numbers run on across the levels: level 1 starts at 4 and level 2 at 8, so the
    // sources chain 9 to 5 to 1.
    l1[size_t(k)].u.std_feat.ref.slot = k;
    l2[size_t(k)].u.std_feat.ref.slot = 4 + k;
  }
  AddShape(l0);
  set_.close_level();
  AddShape(l1);
  set_.close_level();
  AddShape(l2);
  set_.close_level();
  EXPECT_EQ(FollowSourceSteps(9, 1, set_), 5);
  EXPECT_EQ(FollowSourceSteps(9, 2, set_), 1);
  // Asking for more steps than the chain has is allowed and gives the last feature reached.
  EXPECT_EQ(FollowSourceSteps(9, 5, set_), 1);  // stops at a feature without source
  EXPECT_EQ(FindSourceOnLevelOne(9, 2, set_), 1);
  EXPECT_EQ(FindSourceOnLevelOne(9, 1, set_), 2);
  EXPECT_FALSE(set_.has_boundary_index(3));
  // The number is matched against the shapes' split_source; the set has no shape at index 3
  // itself.
  set_.shape(0).split_source = 3;
  EXPECT_TRUE(set_.has_boundary_index(3));
}

TEST_F(PocketShapesTest, ReclassifyMixedShapesWithoutMixedSources) {
  AddShape(Poly(Rect(0, 0, 10, 10, true)));
  set_.shape(0).wall_class = 3;  // a mixed boundary
  set_.close_level();
  std::vector<CFeature> a = Poly(Rect(1, 1, 9, 9, true));
  std::vector<CFeature> b = Poly(Rect(1, 1, 9, 9, true));
  // Feature 0 belongs to the mixed shape on level 0, which is the one difference between the two
  // loops.
  b[0].u.std_feat.ref.slot = 0;  // sourced from the mixed boundary
  AddShape(a);
  AddShape(b);
  set_.close_level();
  for (int32_t i = 1; i < 3; ++i) {
    set_.shape(i).wall_class = 3;
    // Both shapes claim to be wholly plain, so the fraction alone would turn both into class 2;
    // the source keeps the second one mixed.
    set_.shape(i).plain_fraction = 1.0;
  }
  ReclassifyMixedShapes(set_);
  EXPECT_EQ(set_.shape(0).wall_class, 3);  // level 0 is left alone
  EXPECT_EQ(set_.shape(1).wall_class, 2);
  EXPECT_EQ(set_.shape(2).wall_class, 3);
}

// ---- Entry clearance shapes ----

TEST_F(PocketShapesTest, BuildEntryShapesCopiesTheShapesBeforeAndSilencesPolls) {
  AddShape(Poly(Rect(0, 0, 100, 50, true)));
  AddShape(Poly(Rect(10, 10, 30, 30, false)));
  AddShape(Poly(Rect(60, 10, 80, 30, false)));
  set_.shape(0).origins = {0};
  trOpInfo* info = nullptr;
  std::vector<uint8_t> raw(4000, 0);
  info = reinterpret_cast<trOpInfo*>(raw.data());
  // The hooks are global, so they are kept here and put back at the end.
  PocketEngineHooks saved = PocketEngineHooks::Get();
  double distance = -1;
  int pollDuring = -1;
  PocketEngineHooks::Get().entryClearance = [](const trOpInfo&) { return 0.25; };
  // Records what the call sees while it runs, then throws, to show that the caller restores its
  // state on that way out too.
  PocketEngineHooks::Get().offsetLevels = [&](trPockShapes& set, double first, double, int32_t, const trOpInfo*,
                                              const CAttStamper&) {
    distance = first;
    pollDuring = gPollAbort;
    set.close_level();
    throw std::runtime_error("stop");
  };
  const int savedPoll = gPollAbort;
  gPollAbort = 1;
  EXPECT_THROW(BuildEntryShapes(*info, 2, set_.shapes, set_.path, 0.5, 1.0, 0), std::runtime_error);
  EXPECT_EQ(gPollAbort, 1);
  // Polling is switched off while the levels are made, and the value 1 set above is back
  // afterwards.
  EXPECT_EQ(pollDuring, 0);
  // The first offset is the 0.5 passed in plus the clearance of 0.25 from the hook.
  EXPECT_DOUBLE_EQ(distance, 0.75);
  // The index 2 passed in is exclusive: shapes 0 and 1 are copied with their four features each,
  // and shape 2 is left out.
  ASSERT_EQ(rEntryShapes.count(), 2);
  EXPECT_NE(rEntryShapes.shapes[0], set_.shapes[0]);
  EXPECT_EQ(rEntryShapes.shape(0).origins, (std::vector<int32_t>{0}));
  EXPECT_EQ(rEntryShapes.path.count(), 8);
  gPollAbort = savedPoll;
  PocketEngineHooks::Get() = saved;
  ClearEntryShapes();
  EXPECT_EQ(rEntryShapes.count(), 0);
  EXPECT_FALSE(rEntryShapes.path.is_open());
}

TEST_F(PocketShapesTest, ReaderSpansAndClamps) {
  const int32_t i = AddShape(Poly(Rect(0, 0, 4, 2, true)));  // 0..3
  AddShape(Poly(Rect(10, 0, 14, 2, true)));                   // 4..7
  CPockShapeReader r(set_, i);
  EXPECT_EQ(ClampIndexToReader(2, &set_.path, r), 2);
  // Feature 5 is in the same path but in the other shape's range, so the result falls back to 0,
  // the first index of this reader.
  EXPECT_EQ(ClampIndexToReader(5, &set_.path, r), 0);
  CPath other;
  // The index would fit the range, but it refers to a different path and so means nothing to this
  // reader.
  EXPECT_EQ(ClampIndexToReader(2, &other, r), 0);
  std::shared_ptr<CRandomReader> span = MakeReaderSpanAtPoint(r, 2, {2, 2, 0});
  ASSERT_TRUE(span);
  std::vector<CFeature> fs;
  const std::vector<int32_t> idx = Read(*span, fs);
  ASSERT_FALSE(idx.empty());
  EXPECT_EQ(idx.front(), 2);
  // Feature 2 runs from (4,2) to (0,2); the span cuts it at the given point, so reading starts at
  // x = 2.
  EXPECT_NEAR(fs.front().start().x, 2, 1e-9);
  EXPECT_TRUE(PointInBoxXY({1, 1, 9}, GrowBox(set_.shape(i).cached_box(set_.path), 0.5)));
  // The grown box begins at -0.5 less the tolerance, so -0.6 is just outside. In the check above,
  // the z of 9 plays no part.
  EXPECT_FALSE(PointInBoxXY({-0.6, 1, 0}, GrowBox(set_.shape(i).cached_box(set_.path), 0.5)));
}

// With no clearance set built, the distances are 0 and not kNoWallDistance. The last argument
// decides whether a point may pass without walls: 1 refuses it, 3 lets it through.
TEST_F(PocketShapesTest, EntryQueriesWithoutWalls) {
  trShape s;
  s.origins = {0};
  EXPECT_EQ(DistanceToWalls({0, 0, 0}, s), 0);
  EXPECT_EQ(RayDistanceToWalls({0, 0, 0}, {1, 0, 0}, s), 0);
  EXPECT_FALSE(IsEntryPointClear({0, 0, 0}, s, 1));
  EXPECT_TRUE(IsEntryPointClear({0, 0, 0}, s, 3));
}

TEST_F(PocketShapesTest, DistanceToFeatureCases) {
  CFeature circle;
  circle.set_type(kFeatCircle);
  circle.init_attributes();
  circle.set_start({5, 0, 0});
  circle.set_end({5, 0, 0});
  circle.u.std_feat.feat_type.acircle.radius = 5;
  circle.u.std_feat.feat_type.acircle.direction = 1;
  SetFeatureCentre(circle, {0, 0, 0});
  EXPECT_NEAR(DistanceToFeature({0, 0, 0}, circle), 5, 1e-12);
  // Inside a circle the distance runs outwards to the rim: 5 - 2 = 3.
  EXPECT_NEAR(DistanceToFeature({0, 2, 0}, circle), 3, 1e-9);
  const CFeature line = Line({0, 0, 0}, {4, 0, 0});
  EXPECT_NEAR(DistanceToFeature({2, 3, 0}, line), 3, 1e-12);
  // The foot of the perpendicular lies past the line, so the end point (4,0) counts: 3 across and
  // 4 up give 5.
  EXPECT_NEAR(DistanceToFeature({7, 4, 0}, line), 5, 1e-12);  // beyond the end
  CFeature marker;
  MakeCToolFeature(15, {0, 0, 0}, marker);
  // A marker has no outline to measure to, even from the very point where it stands.
  EXPECT_EQ(DistanceToFeature({0, 0, 0}, marker), kNoWallDistance);
}

TEST_F(PocketShapesTest, ShapesShareGroupNeedsAGroup) {
  trShape& a = AppendDefaultRegion(rEntryShapes.shapes);
  // A shape without origins belongs to no group, so it does not even match itself.
  EXPECT_FALSE(ShapesShareGroup(0, a));
  a.origins = {3};
  trShape b;
  b.origins = {5, 3};
  // One common origin is enough, wherever it stands in the list.
  EXPECT_TRUE(ShapesShareGroup(0, b));
  // There is no entry shape 1; an index past the list gives false.
  EXPECT_FALSE(ShapesShareGroup(1, b));
}

TEST_F(PocketShapesTest, EntryQueriesOverClearanceLoops) {
  ASSERT_TRUE(rEntryShapes.open_path());
  auto add = [&](const std::vector<CFeature>& fs, int32_t parity) {
    trShape& s = AppendDefaultRegion(rEntryShapes.shapes);
    s.first = rEntryShapes.path.count();
    for (const CFeature& f : fs) rEntryShapes.path.append(f);
    s.last = rEntryShapes.path.count() - 1;
    s.nesting_parity = parity;
    s.origins = {0};
  };
  // Puts the loops added next on level 1, after the level that holds the starting shapes.
  rEntryShapes.close_level();  // level 0 empty
  add(Poly(Rect(0, 0, 100, 50, true)), 0);
  add(Poly(Rect(40, 10, 60, 30, false)), 1);
  rEntryShapes.close_level();
  trShape mine;
  mine.origins = {0};
  // From (20,10) the bottom wall is 10 away, the left wall and the island 20 each.
  EXPECT_NEAR(DistanceToWalls({20, 10, 0}, mine), 10, 1e-9);
  // The ray goes right and meets the island's side at x = 40 before the outer wall at 100.
  EXPECT_NEAR(RayDistanceToWalls({20, 20, 0}, {1, 0, 0}, mine), 20, 1e-6);
  EXPECT_TRUE(IsEntryPointClear({20, 20, 0}, mine, 1));
  EXPECT_FALSE(IsEntryPointClear({50, 20, 0}, mine, 1));   // in the island
  EXPECT_FALSE(IsEntryPointClear({150, 20, 0}, mine, 1));  // outside the boundary
  trShape other;
  other.origins = {9};
  // Walls exist here, but none shares an origin with this shape, which gives the no-wall value and
  // not 0.
  EXPECT_EQ(DistanceToWalls({20, 20, 0}, other), kNoWallDistance);
  TPt3d d{1, 0, 0};
  OrientRampDirection({30, 20, 0}, d, mine);  // 10 to the island, 30 back to the wall
  EXPECT_EQ(d.x, -1);
}

TEST_F(PocketShapesTest, ClearEntryPointMovesHalfWayAcross) {
  ASSERT_TRUE(rEntryShapes.open_path());
  rEntryShapes.close_level();
  trShape& c = AppendDefaultRegion(rEntryShapes.shapes);
  c.first = 0;
  for (const CFeature& f : Poly(Rect(0, 0, 100, 50, true))) rEntryShapes.path.append(f);
  c.last = rEntryShapes.path.count() - 1;
  c.nesting_parity = 0;
  c.origins = {0};
  rEntryShapes.close_level();
  // Larger than the clearance loop by 10 all round, so it holds whichever loop point is found.
  const int32_t mine = AddShape(Poly(Rect(-10, -10, 110, 60, true)));
  set_.shape(mine).origins = {0};
  TPt3d onLoop, entry;
  ASSERT_TRUE(FindClearEntryPoint(set_, mine, 1, {50, -5, 0}, onLoop, entry));
  EXPECT_NEAR(onLoop.x, 50, 1e-9);
  EXPECT_NEAR(onLoop.y, 0, 1e-9);
  EXPECT_NEAR(entry.x, 50, 1e-6);
  // From (50,0) the opposite wall is at y = 50, and half of that way gives 25.
  EXPECT_NEAR(entry.y, 25, 1e-6);
  // Towards the outside nothing is hit: the point stays.
  const TPt3d same = CentreEntryPoint(rEntryShapes, 0, 1, 0, {50, 0, 0}, 0);
  EXPECT_NEAR(same.y, 0, 1e-12);
  // A caller's shape that does not hold the loop point gets no entry point.
  const int32_t small = AddShape(Poly(Rect(40, 10, 60, 20, true)));
  // The origins match, so what rules this shape out is its position: the loop point (50,0) lies
  // below its lower side at y = 10.
  set_.shape(small).origins = {0};
  EXPECT_FALSE(FindClearEntryPoint(set_, small, 1, {50, -5, 0}, onLoop, entry));
}

// ---- Small records ----

TEST(PocketFeatureTrim, TrimStartByTolerance) {
  // This test runs without the fixture, so it has to keep and restore the tolerance itself.
  const double saved = xAccuracy;
  xAccuracy = 0.001;
  struct Case {
    double length;
    double kept;
  };
  // At this tolerance the start moves by 0.06, but by no more than half the length. 0.12 is where
  // both limits meet; 0.1 loses 0.05 and 1.0 loses 0.06.
  const Case cases[] = {{0.1, 0.05}, {0.12, 0.06}, {1.0, 0.94}};
  for (const Case& c : cases) {
    CFeature f = Line({0, 0, 0}, {c.length, 0, 0});
    ASSERT_TRUE(f.TrimStartByTolerance());
    EXPECT_NEAR(f.length(), c.kept, 1e-12) << c.length;
    // The cut is taken at the start alone, so whatever follows the feature still joins on.
    EXPECT_NEAR(f.end().x, c.length, 1e-12);
  }
  xAccuracy = saved;
}

TEST(PocketStatus, NegativeValuesAreKeptAsWorst) {
  // The status is global, so values set by earlier tests have to go first.
  ResetPocketStatus();
  SetPocketStatus(-3);
  // A later 0 replaces the current status but must not hide the earlier failure, which stays in
  // the worst value until the next reset.
  SetPocketStatus(0);
  EXPECT_EQ(GetPocketStatus(), 0);
  EXPECT_EQ(GetWorstPocketStatus(), -3);
  ResetPocketStatus();
  EXPECT_EQ(GetWorstPocketStatus(), 0);
}

}  // namespace
