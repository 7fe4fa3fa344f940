/*
 * Runs the path helpers on small hand-made paths and reads the results back element by element.
 * The fixture tests fill the shared path_, call a helper and compare the elements that come out,
 * either of path_ itself or of a separate target that the test opens and closes. Geometry and slot
 * numbers are chosen so that both the order and the direction of an element can be told from the
 * result. Where the outcome hangs on the accuracy, a scope object sets it for the length of the
 * test.
 */
#include "pathdata/readers/path_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/readers/readers_trim.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

class PathUtils : public PathFixture {
 protected:
  // A closed unit square, counter-clockwise from the origin. Its length is 4, and side i starts at
  // corner i, which the expected points below rely on.
  void Square() {
    Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0}), Line({0, 1, 0}, {0, 0, 0})});
  }
};

TEST_F(PathUtils, TakeLengthWrapsTheRange) {
  Square();
  CPath out;
  ASSERT_TRUE(out.open(2, -2));
  CPathReader r(&path_);
  // 5 is one more than the perimeter of 4, so the first side comes out a second time as the fifth
  // element.
  TakeLength(r, 5, out);
  const auto got = PathElements(out);
  ASSERT_EQ(got.size(), 5u);
  ExpectPt(got[4].start(), {0, 0, 0});
  ExpectPt(got[4].end(), {1, 0, 0});
  // A part of an element: the last one is trimmed.
  out.clear();
  // The same reader is used again and the copy still begins with the first side: 1 for that side,
  // then 0.5 of the second, ending at (1, 0.5).
  TakeLength(r, 1.5, out);
  const auto part = PathElements(out);
  ASSERT_EQ(part.size(), 2u);
  ExpectPt(part[1].end(), {1, 0.5, 0});
  out.close();
}

// Neither element adds length, so a copy that waits for 3 to be reached would go round the range
// forever.
TEST_F(PathUtils, TakeLengthStopsOnARangeWithoutLength) {
  Add({Control(DummyFeature), Line({1, 1, 0}, {1, 1, 0})});
  CPath out;
  ASSERT_TRUE(out.open(2, -2));
  CPathReader r(&path_);
  TakeLength(r, 3, out);
  EXPECT_EQ(out.count(), 2);  // the range once, then the copy stops
  out.clear();
  // A length below the accuracy is already used up at the start, so not even one element is
  // copied.
  TakeLength(r, 0.5 * xAccuracy, out);
  EXPECT_EQ(out.count(), 0);
  out.close();
}

TEST_F(PathUtils, ReversedSubranges) {
  AddLines(5);  // a b c d e
  // Both bounds are inclusive. The elements 2 to 4 change order and each one is turned round, so c
  // d e becomes e d c and e now starts at x = 5.
  ReverseSubrange(path_, 2, 4, false);
  auto got = PathElements(path_);
  const int32_t want[5] = {100, 101, 104, 103, 102};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(+got[i].u.std_feat.ref.slot, want[i]) << i;
  ExpectPt(got[2].start(), {5, 0, 0});  // e reversed
  path_.clear();
  AddLines(5);
  // With the flag set, the first element of the subrange keeps its place and is just turned round,
  // while d e behind it become e d.
  ReverseSubrange(path_, 2, 4, true);
  got = PathElements(path_);
  const int32_t keep[5] = {100, 101, 102, 104, 103};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(+got[i].u.std_feat.ref.slot, keep[i]) << i;
  ExpectPt(got[2].start(), {3, 0, 0});  // c reversed in place
  ReverseSubrange(path_, 3, 2, false);  // nothing
  EXPECT_EQ(+PathElements(path_)[3].u.std_feat.ref.slot, 104);
}

// The first side stays first but runs the other way, so the loop now starts at (1, 0) and passes
// the old start point after one element. A plain reversal would put the last side first.
TEST_F(PathUtils, ReverseLoopKeepsTheStart) {
  Square();
  ReverseLoopKeepStart(path_);
  const auto got = PathElements(path_);
  ExpectPt(got[0].start(), {1, 0, 0});
  ExpectPt(got[0].end(), {0, 0, 0});
  ExpectPt(got[1].start(), {0, 0, 0});
  ExpectPt(got[1].end(), {0, 1, 0});
  EXPECT_TRUE(CheckPathContinuity(path_, false, true, nullptr));
}

TEST(PathUtilsPlain, RotatedDirections) {
  // Turning by 90 alone would leave x at -0.001. With the flag the result lies exactly on the y
  // axis, hence the exact comparison.
  const TPt3d r = RotateDirection({1, 0.001, 0}, 90, true);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 1);
  const TPt3d u = RotateDirection({1, 0, 2}, 90, true);  // near an axis: unrotated
  EXPECT_EQ(u.x, 1);
  const TPt3d f = RotateDirection({1, 0, 2}, 90, false);
  EXPECT_NEAR(f.x, 0, 1e-15);
  EXPECT_NEAR(f.y, 1, 1e-15);
  EXPECT_EQ(f.z, 2);
}

TEST(PathUtilsPlain, ElementComparisons) {
  XAccuracyScope tol(1e-6);
  // The second line rises 1e-5 over a length of 2 and still counts as parallel. Position and
  // length play no part.
  EXPECT_TRUE(SameLineDirection({{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {7, 5.00001, 0}}, false));
  EXPECT_FALSE(SameLineDirection({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}, false));
  EXPECT_TRUE(SameLineDirection({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}, true));
  // Arcs on the same circle match whatever their angles, but not when their directions differ.
  EXPECT_TRUE(SameGeometry(Arc({0, 0, 0}, 1, 0, 90, 1), Arc({0, 0, 0}, 1, 180, 200, 1)));
  EXPECT_FALSE(SameGeometry(Arc({0, 0, 0}, 1, 0, 90, 1), Arc({0, 0, 0}, 1, 0, 90, 0)));
  EXPECT_TRUE(SameElement(Line({0, 0, 0}, {1, 0, 0}), Line({0, 0, 0}, {1, 0, 0})));
  EXPECT_FALSE(SameElement(Line({0, 0, 0}, {1, 0, 0}), Line({0, 0, 0}, {1, 1e-3, 0})));
  // (3, 4) is 5 away from the centre, so on the unit circle it becomes (3/5, 4/5).
  const TPt3d p = ProjectOnElement({3, 4, 0}, Arc({0, 0, 0}, 1, 0, 90, 1));
  EXPECT_NEAR(p.x, 0.6, 1e-12);
  EXPECT_NEAR(p.y, 0.8, 1e-12);
}

TEST_F(PathUtils, ContinuityRepairs) {
  XAccuracyScope tol(1e-4);
  // A gap of 0.5 is bridged; one of half the tolerance is closed by moving the start.
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1.5, 0, 0}, {2, 0, 0}), Line({2.00005, 0, 0}, {3, 0, 0})});
  CPath out;
  ASSERT_TRUE(out.open(2, -2));
  // The result tells how the input was, so it is false although the copy is repaired. The bridge
  // makes four elements out of three; the gap of 0.00005 adds none.
  EXPECT_FALSE(CheckPathContinuity(path_, false, false, &out));
  const auto got = PathElements(out);
  ASSERT_EQ(got.size(), 4u);
  ExpectPt(got[1].start(), {1, 0, 0});
  ExpectPt(got[1].end(), {1.5, 0, 0});
  ExpectPt(got[3].start(), {2, 0, 0});
  EXPECT_TRUE(CheckPathContinuity(out, false, false, nullptr));
  EXPECT_TRUE(CheckPathContinuity(path_, false, true, nullptr));  // joints not checked
  out.close();
}

TEST_F(PathUtils, FindingAndFlattening) {
  XAccuracyScope tol(1e-4);
  Square();
  int32_t idx = -1;
  double t = -1;
  EXPECT_EQ(FindElementAtPoint({1, 0.25, 0}, path_, idx, t), kLocInside);
  EXPECT_EQ(idx, 1);
  EXPECT_NEAR(t, 0.25, 1e-12);
  EXPECT_EQ(FindElementAtPoint({0.5, 0.5, 0}, path_, idx, t), kLocOutside);
  // A nearly straight arc becomes a line.
  path_.clear();
  // Over 0.02 degrees at radius 1000 the arc leaves its chord by about 0.000015, well below the
  // tolerance of 0.0001.
  CFeature flat = Arc({0, -1000, 0}, 1000, 89.99, 90.01, 1);
  path_.append(flat);
  path_.append(Arc({0, 0, 0}, 1, 0, 90, 1));
  CPathReader r(&path_);
  FlattenFlatArcs(r);
  const auto got = PathElements(path_);
  EXPECT_EQ(int32_t{got[0].type}, kFeatLine);
  EXPECT_EQ(int32_t{got[1].type}, kFeatCircle);
  CPathReader r2(&path_);
  EXPECT_FALSE(HasDegenerateElement(r2));
  path_.append(Line({2, 2, 0}, {2, 2, 0}));
  CPathReader r3(&path_);
  EXPECT_TRUE(HasDegenerateElement(r3));
}

TEST_F(PathUtils, MonotonePaths) {
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {2, 1, 0})});
  EXPECT_TRUE(IsMonotonePath(path_));
  // Until here x and y never decrease; this line takes x back from 2 to 1.5.
  path_.append(Line({2, 1, 0}, {1.5, 1, 0}));
  EXPECT_FALSE(IsMonotonePath(path_));
}

TEST_F(PathUtils, ReadElementsKeepsThePathOrder) {
  Add({Control(5), Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 3, 0})});
  const std::vector<CFeature> got = ReadElements(path_);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(+got[0].type, kFeatCTool);
  EXPECT_EQ(+got[1].type, kFeatLine);
  ExpectPt(got[1].end(), {2, 0, 0});
  ExpectPt(got[2].end(), {2, 3, 0});
  CPath unopened;
  EXPECT_TRUE(ReadElements(unopened).empty());
}

}  // namespace

namespace {

// Motion points near positions of [CTOOL, line a, CTOOL, arc b, CTOOL].
TEST_F(PathUtils, MotionPointNearLooksOnThenBack) {
  // The arc runs from (2, 0) through (3, 1) to (2, 2).
  Add({Control(5), Line({0, 0, 0}, {2, 0, 0}), Control(5), Arc({2, 1, 0}, 1, -90, 90, 1), Control(5)});
  struct Case {
    int32_t index;
    double parameter;
    TPt3d want;
  } cases[] = {
      {0, 0, {0, 0, 0}},    // on to a's start
      {1, 0, {0, 0, 0}},
      {1, 0.5, {1, 0, 0}},  // the point at the position on a moving element
      {2, 0.7, {2, 0, 0}},  // on to b's start
      {3, 0.5, {3, 1, 0}},
      {4, 0, {2, 2, 0}},    // nothing follows: back to b's end
      {9, 0, {2, 2, 0}},    // beyond the path
      {-3, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The odd start value shows whether the call wrote the point.
    TPt3d p{-7, -7, -7};
    ASSERT_TRUE(MotionPointNear(path_, CPathPos{c.index, c.parameter}, p)) << c.index;
    ExpectPt(p, c.want);
  }
  CPath none;
  ASSERT_TRUE(none.open(2, -2));
  none.append(Control(5));
  TPt3d p{-7, -7, -7};
  EXPECT_FALSE(MotionPointNear(none, CPathPos{0, 0}, p));
  EXPECT_EQ(p.x, -7);  // nothing written
  none.clear();
  EXPECT_FALSE(MotionPointNear(none, CPathPos{0, 0}, p));
  none.close();
}

TEST_F(PathUtils, WritePathWithCoordSetsOneCoordinateOfEveryElement) {
  CPath src, out;
  ASSERT_TRUE(src.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  src.append(Line({0, 0, 1}, {1, 0, 2}));
  src.append(Control(24));
  src.append(Arc({1, 1, 3}, 1, -90, 0, 1));
  CPathReader reader(&src);
  // Coordinate 2 is Z. The control element has to pass through in its place, or the indices of the
  // copy would shift.
  WritePathWithCoord(reader, out, 2, -5);
  ASSERT_EQ(out.count(), 3);
  CFeature f;
  out.get(0, f);
  ExpectPt(f.start(), {0, 0, -5});
  ExpectPt(f.end(), {1, 0, -5});
  out.get(1, f);
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatCTool));
  out.get(2, f);
  ExpectPt(f.end(), {2, 1, -5});
  src.close();
  out.close();
}

}  // namespace
