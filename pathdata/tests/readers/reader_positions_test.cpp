/*
 * Checks positions on a path, given as an element index and a parameter from 0 to 1 along that
 * element. Positions are first normalised to a range, then used to cut spans out of a loop, and
 * found again as the nearest, highest or lowest point. Further tests trace the elements of one
 * region back to spans of another, and work out the limits and points for stepping along an
 * element. Most paths are unit lines along x, so that index and x together show exactly which part
 * was read.
 */
#include "pathdata/readers/reader_positions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What one read of a span gave: {3, 3.5, 4} is the second half of element 3. The index is that of
// the underlying path, not a count within the span.
struct Piece {
  int32_t index;
  double x0, x1;  // AddLines: element i runs along x from i to i + 1
};

std::vector<Piece> ReadPieces(CLoopReader& r) {
  std::vector<Piece> out;
  CFeature f;
  // The reset makes the result independent of where the reader stood. The limit of 100 ends the
  // loop if a reader keeps wrapping and never reports its end.
  for (r.reset(); !r.at_end() && out.size() < 100; r.next()) {
    r.current(f);
    out.push_back({r.index(), f.start().x, f.end().x});
  }
  return out;
}

void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want) {
  // On a mismatch this leaves the helper before the loop can index past the end of the shorter
  // list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].index, want[k].index);
    EXPECT_NEAR(got[k].x0, want[k].x0, 1e-12);
    EXPECT_NEAR(got[k].x1, want[k].x1, 1e-12);
  }
}

// The range is elements 2 to 9, both included. A result of false means that the position ran over
// the end of the range, and it stays false when wrap moves it on: forwards {9, 1} becomes {2, 0}
// and still returns false. Callers therefore have to look at the position as well as at the
// result.
TEST(CPathPosTest, NormalisesForwardsAndBackwardsWithinTheRange) {
  struct Case {
    const char* name;
    CPathPos pos;
    bool forward, wrap;
    bool ok;
    CPathPos want;
  };
  const Case cases[] = {
      {"inside stays", {4, 0.5}, true, false, true, {4, 0.5}},
      {"negative clamped to 0", {4, -0.25}, true, false, true, {4, 0}},
      {"end of an element is the next start", {4, 1}, true, false, true, {5, 0}},
      {"beyond 1 too", {4, 1.5}, true, true, true, {5, 0}},
      {"end of the last element, no wrap", {9, 1}, true, false, false, {9, 1}},
      {"end of the last element wraps to the first start", {9, 1}, true, true, false, {2, 0}},
      {"backwards: inside stays", {4, 0.5}, false, false, true, {4, 0.5}},
      {"backwards: above 1 clamped", {4, 1.25}, false, false, true, {4, 1}},
      {"backwards: start is the previous end", {4, 0}, false, false, true, {3, 1}},
      {"backwards: start of the first, no wrap", {2, 0}, false, false, false, {2, 0}},
      {"backwards: start of the first wraps to the last end", {2, -1}, false, true, false, {9, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathPos p = c.pos;
    const bool ok = c.forward ? p.normalize_forward(2, 9, c.wrap) : p.normalize_backward(2, 9, c.wrap);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(p.index, c.want.index);
    EXPECT_EQ(p.parameter, c.want.parameter);
  }
}

using ReaderSpanTest = PathFixture;

// Equal start and end mean the whole loop, not an empty span. Element 3 is cut at its middle and
// comes out twice, as its second half first and its first half last, so ten elements give eleven
// pieces.
TEST_F(ReaderSpanTest, SamePositionWithWrapReadsTheLoopOnceFromThere) {
  AddLines(10);
  CPathReader loop(&path_);
  std::vector<Piece> want = {{3, 3.5, 4}};
  for (int i = 4; i < 10; ++i) want.push_back({i, double(i), double(i + 1)});
  for (int i = 0; i < 3; ++i) want.push_back({i, double(i), double(i + 1)});
  want.push_back({3, 3, 3.5});
  ExpectPieces(ReadPieces(*MakeReaderSpan(loop, {3, 0.5}, {3, 0.5}, true)), want);
  ExpectPieces(ReadPieces(*MakeReaderSpanAt(loop, {3, 0.5})), want);
  // A negative index takes the reader's current element.
  ASSERT_TRUE(loop.seek(3));
  ExpectPieces(ReadPieces(*MakeReaderSpanAtParam(loop, -1, 0.5)), want);
  // The span has been read to its end, yet the loop it was made from still stands on element 3.
  EXPECT_EQ(loop.index(), 3);
}

TEST_F(ReaderSpanTest, AnEndBeforeTheStartWrapsOnlyWhenAsked) {
  AddLines(10);
  CPathReader loop(&path_);
  ExpectPieces(ReadPieces(*MakeReaderSpan(loop, {7, 0}, {2, 1}, true)),
               {{7, 7, 8}, {8, 8, 9}, {9, 9, 10}, {0, 0, 1}, {1, 1, 2}, {2, 2, 3}});
  // Without wrap an end before the start gives a reader that is at its end at once, not a null
  // pointer.
  EXPECT_TRUE(MakeReaderSpan(loop, {7, 0}, {2, 1}, false)->at_end());
  // Without wrap a negative end is the last element; with wrap indices past either end wrap.
  ExpectPieces(ReadPieces(*MakeReaderSpan(loop, {8, 0.5}, {-1, 1}, false)), {{8, 8.5, 9}, {9, 9, 10}});
  // Wrapping is no modulo: index 12 goes to the first element, not to 2, and -3 to the last, not
  // to 7. The parameter is kept, so the span ends at 9.5.
  ExpectPieces(ReadPieces(*MakeReaderSpan(loop, {12, 0}, {-3, 0.5}, true)),
               {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 5, 6}, {6, 6, 7}, {7, 7, 8},
                {8, 8, 9}, {9, 9, 9.5}});
  // The end of the last element with wrap starts at the first element: the whole loop once.
  EXPECT_EQ(ReadPieces(*MakeReaderSpanAt(loop, {9, 1})).size(), 10u);
}

// The wrap goes from element 5 back to 2, the bounds of the reader, although the path goes on to
// element 9.
TEST_F(ReaderSpanTest, SpansStayWithinAShapesRange) {
  AddLines(10);
  CPathReader shape(&path_, 2, 5);
  ExpectPieces(ReadPieces(*MakeReaderSpanAt(shape, {4, 0.5})),
               {{4, 4.5, 5}, {5, 5, 6}, {2, 2, 3}, {3, 3, 4}, {4, 4, 4.5}});
}

using ReaderPosTest = PathFixture;

TEST_F(ReaderPosTest, NearestPositionIsFoundInXYOverMotionOnly) {
  Add({Control(4), Line({0, 0, 5}, {4, 0, 5}), Control(4), Line({4, 0, 5}, {4, 4, 5}),
       Arc({4, 6, 0}, 2, 270, 450, 1)});
  CPathReader r(&path_);
  ASSERT_TRUE(r.seek(2));
  int32_t index = -5;
  double t = -5;
  // The height of -100 does not count. In XY the point is 1 away from the upright line at x = 4, a
  // quarter of the way along it.
  ASSERT_TRUE(NearestReaderPos(r, {5, 1, -100}, index, t));
  EXPECT_EQ(index, 3);
  EXPECT_NEAR(t, 0.25, 1e-12);
  EXPECT_EQ(r.index(), 2);  // the reader's own position is kept
  EXPECT_FALSE(r.at_end());
  // The arc about (4, 6) passes (6, 6) halfway, which is the point nearest to (7, 6).
  ASSERT_TRUE(NearestReaderPos(r, {7, 6, 0}, index, t));
  EXPECT_EQ(index, 4);
  EXPECT_NEAR(t, 0.5, 1e-9);
  // Beyond an end the parameter is clamped; equal distances go to the first element.
  ASSERT_TRUE(NearestReaderPos(r, {-3, 0, 0}, index, t));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(t, 0);
  // The end of element 1 and the start of element 3 both lie at this point, and the earlier one is
  // reported.
  ASSERT_TRUE(NearestReaderPos(r, {4, 0, 0}, index, t));
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(t, 1, 1e-12);
}

// The outputs are written even though the result is false: the index becomes the first element of
// the range and the parameter 0.
TEST_F(ReaderPosTest, NearestPositionOnToolChangesOnlyIsFalse) {
  Add({Control(4), Control(4), Control(48)});
  CPathReader r(&path_, 1, 2);
  int32_t index = -5;
  double t = 0.7;
  EXPECT_FALSE(NearestReaderPos(r, {0, 0, 0}, index, t));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(t, 0);
}

TEST_F(ReaderPosTest, HighestAndLowestPositions) {
  Add({Line({0, 0, 1}, {1, 0, 3}), Control(4), Line({1, 0, 3}, {2, 0, 0}), Line({2, 0, 0}, {3, 0, 3}),
       Line({3, 0, -2}, {4, 0, -2})});
  CPathReader r(&path_);
  struct Case {
    int axis;
    bool highest;
    int32_t index;
    double t;
  };
  const Case cases[] = {
      {2, true, 0, 1},    // first of the elements reaching z = 3; rises
      {2, false, 4, 0},   // flat: parameter 0
      {0, true, 4, 1},
      {0, false, 0, 0},
      {1, true, 0, 0},    // every element at y = 0: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis * 2 + c.highest);
    const CPathPos p = c.highest ? HighestReaderPos(r, c.axis) : LowestReaderPos(r, c.axis);
    EXPECT_EQ(p.index, c.index);
    EXPECT_EQ(p.parameter, c.t);
  }
  // This range holds just the control element, so there is no position to report and the index is
  // -1. An axis beyond Z gives the same answer.
  CPathReader none(&path_, 1, 1);
  EXPECT_EQ(HighestReaderPos(none, 2).index, -1);
  EXPECT_EQ(HighestReaderPos(r, 3).index, -1);
}

// The source word of an element made from element e of shape s of another region.
int32_t Word(int32_t shape, int32_t element) { return int32_t(uint32_t(INT32_MIN) | uint32_t(shape << 17) | uint32_t(element)); }

// The sign bit of a slot marks a source word, with the shape from bit 17 up and the element below.
// Slots 7, 9 and 11 lack that bit and so separate the runs.
TEST_F(ReaderPosTest, SourceSpansOfARegionInAnother) {
  // b: one shape of eight unit lines along x, element i from x = i to i + 1.
  CPath bp;
  ASSERT_TRUE(bp.open(2, -7));
  for (int i = 0; i < 8; ++i) bp.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  CPathRgn bb(&bp, 1, 0);
  ASSERT_TRUE(bb.add_range(false, true, 0, 7));

  // a: parts of b's lines (run 1: elements 2 to 3; run 2: element 6), with own elements between.
  auto made = [](TPt3d s, TPt3d e, int32_t word) {
    CFeature f = Line(s, e);
    f.u.std_feat.ref.slot = word;
    return f;
  };
  path_.append(made({0, 5, 0}, {2.25, 0, 0}, 7));
  path_.append(made({2.25, 0, 0}, {3, 0, 0}, Word(3, 2)));
  path_.append(made({3, 0, 0}, {3.5, 0, 0}, Word(3, 3)));
  path_.append(Control(4));
  path_.append(made({3.5, 0, 0}, {6.25, 0, 0}, 9));
  path_.append(made({6.25, 0, 0}, {6.75, 0, 0}, Word(5, 6)));
  path_.append(made({6.75, 0, 0}, {0, 5, 0}, 11));
  CPathRgn a(&path_, 1, 0);
  ASSERT_TRUE(a.add_range(true, true, 0, path_.count() - 1));

  // Starting with three entries shows that the call replaces old contents and does not append to
  // them.
  std::vector<SourceSpan> spans(3);
  CollectSourceSpans(a, bb, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start_shape, 3);
  EXPECT_EQ(spans[0].start.index, 2);
  // Parameters are measured on b's element, not on a's: x = 2.25 on the line from 2 to 3 gives
  // 0.25.
  EXPECT_NEAR(spans[0].start.parameter, 0.25, 1e-12);
  EXPECT_EQ(spans[0].end.index, 3);
  EXPECT_NEAR(spans[0].end.parameter, 0.5, 1e-12);
  EXPECT_EQ(spans[1].start_shape, 5);
  EXPECT_EQ(spans[1].end_shape, 5);
  EXPECT_EQ(spans[1].start.index, 6);
  EXPECT_NEAR(spans[1].start.parameter, 0.25, 1e-12);
  EXPECT_NEAR(spans[1].end.parameter, 0.75, 1e-12);
  bp.close();
}

// A stand-in tool table: tool 7 is a mill tool of length 4.
double TestToolLength(int32_t tool) { return tool == 7 ? 4.0 : 0.0; }

// The stepper services are shared beyond one test, so the old set is saved and put back. The copy
// changes just the tool length lookup.
class StepLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetStepperServices();
    StepperServices s = saved_;
    s.GetMTlLen = &TestToolLength;
    SetStepperServices(s);
  }
  void TearDown() override { SetStepperServices(saved_); }
  StepperServices saved_;
};

// After the change of kind both points are set again together with the axes, so nothing depends on
// the points surviving that change.
CFeature LineIJK(TPt3d s, TPt3d e, TPt3d as, TPt3d ae) {
  CFeature f = Line(s, e);
  f.set_type(kFeatLineIJK);
  f.set_start(s);
  f.set_end(e);
  f.set_start_ijk(as);
  f.set_end_ijk(ae);
  return f;
}

TEST_F(StepLimitsTest, ToolAxisElementsWithAMillToolGetAngleAndFractionLimits) {
  // The axis tilts from upright to 45 degrees; h keeps it a unit vector.
  const double h = std::sqrt(0.5);
  const CFeature f = LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {h, 0, h});
  FeatStepper::SegParams p = MakeStepLimits(f, 7, 0.001, 0.5);
  EXPECT_EQ(p.tol, 0.001);
  EXPECT_EQ(p.max_step, 0.5);
  // A chord over the angle a leaves a circle of radius 4 by 4 * (1 - cos(a / 2)). Setting that to
  // 0.001 gives cos(a / 2) = 1 - 0.001 / 4 = 0.99975.
  EXPECT_NEAR(p.max_angle, 2 * std::acos(0.99975) * 180 / kPi, 1e-12);
  EXPECT_NEAR(p.max_angle, 2.5624, 1e-4);
  // Tool tops (0, 0, 4) and (1 + 4h, 0, 4h).
  const double d = std::hypot(1 + 4 * h, 4 * h - 4);
  EXPECT_NEAR(p.max_frac, 0.5 / d, 1e-12);
  EXPECT_EQ(p.tol2, 0);
  EXPECT_EQ(p.max_rot, 0);

  struct Case {
    const char* name;
    CFeature f;
    int32_t tool;
    double tol, step;
  };
  const Case off[] = {
      {"no mill tool", f, 3, 0.001, 0.5},
      {"not a tool-axis kind", Line({0, 0, 0}, {1, 0, 0}), 7, 0.001, 0.5},
      {"tolerance not below the length, step not exceeded", f, 7, 4, 100},
      {"no tolerance, no step", f, 7, 0, 0},
  };
  // Each case switches both limits off, while tolerance and step are still handed through
  // unchanged. A tolerance of 4 equals the tool length, and a step of 100 exceeds the 4.004
  // between the tops.
  for (const Case& c : off) {
    SCOPED_TRACE(c.name);
    const FeatStepper::SegParams q = MakeStepLimits(c.f, c.tool, c.tol, c.step);
    EXPECT_EQ(q.max_angle, 0);
    EXPECT_EQ(q.max_frac, 0);
    EXPECT_EQ(q.tol, c.tol);
    EXPECT_EQ(q.max_step, c.step);
  }
}

TEST_F(StepLimitsTest, ElementPositionsRunFromStartToEnd) {
  std::vector<double> values;
  std::vector<TPt3d> points;
  ASSERT_TRUE(StepElementPositions(Arc({0, 0, 0}, 1, 0, 90, 1), 7, 0.01, 0, [&](double v, const TPt3d& p, const TPt3d&) {
    values.push_back(v);
    points.push_back(p);
  }));
  // A single chord across the quarter circle would miss it by 1 - cos 45, about 0.29, so a
  // tolerance of 0.01 needs points between the ends.
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values.front(), 0);
  EXPECT_EQ(values.back(), 1);
  // Strictly rising values also rule out a position being reported twice, at the end for example.
  for (size_t k = 1; k < values.size(); ++k) EXPECT_GT(values[k], values[k - 1]);
  EXPECT_NEAR(points.front().x, 1, 1e-9);
  EXPECT_NEAR(points.back().y, 1, 1e-9);
  // A kind without a stepper gives nothing.
  EXPECT_FALSE(StepElementPositions(Control(4), 7, 0.01, 0, [](double, const TPt3d&, const TPt3d&) {}));
}

}  // namespace
