/*
 * Checks where a closed shape is started when it is written to a path, and which control code goes
 * in front of it. The tests fill small regions with loops, pass a shape and an aligner to
 * EmitAlignedShape and read the output back with ReadWritten. The aligner makes the choice: from
 * the column for its first shape, from the end of the previous path for a following one, and not
 * at all for an open shape. The column search is also called directly. The fixture sets the global
 * accuracy and puts it back afterwards.
 */
#include "pathdata/shapeorder/shape_align.h"

#include <gtest/gtest.h>

#include "pathdata/regions/path_region.h"
#include "pathdata/tests/shapeorder/shape_order_support.h"

namespace {

using namespace ordertest;

class ShapeAlign : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    // A fatal failure in the base SetUp does not stop this function by itself, so it has to be
    // asked for.
    if (HasFatalFailure()) return;
    saved_accuracy_ = xAccuracy;
    xAccuracy = 0.001;
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = 1;
    xAccuracy = saved_accuracy_;
    PathDocFixture::TearDown();
  }
  // A region at z with one closed shape per loop, in order.
  static void Fill(CPathRgn& r, const std::vector<std::vector<CFeature>>& loops) {
    // The region needs its path before a shape can be begun, and elements added between
    // begin_shape and end_shape belong to that shape.
    r.ensure_path();
    for (const auto& loop : loops) {
      r.begin_shape(true, true);
      for (const CFeature& f : loop) r.add(f);
      r.end_shape();
    }
  }
  // The default matters when SetUp returns early: TearDown still runs and writes this value back
  // to xAccuracy.
  double saved_accuracy_ = 0.001;
};

// The loop is taken by value, so the caller's elements stay unmarked.
std::vector<CFeature> Marked(std::vector<CFeature> loop, const std::vector<int>& which) {
  for (int i : which) loop[size_t(i)].set_nibble(0, 1, true);
  return loop;
}

// A counter-clockwise 2 x 6 rectangle from its short bottom side: element 1 is the first longest.
std::vector<CFeature> Tall(double z) {
  return {Line({0, 0, z}, {2, 0, z}), Line({2, 0, z}, {2, 6, z}), Line({2, 6, z}, {0, 6, z}),
          Line({0, 6, z}, {0, 0, z})};
}

TEST_F(ShapeAlign, ColumnStartCandidatesAndFallbacks) {
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    bool upward;
    int32_t index;
    double param;
  };
  const std::vector<Case> cases = {
      {"a full circle is tried from parameter 0", Circle(0, 0, 2, 0), false, 0, 0.0},
      {"a full circle upwards too", Circle(0, 0, 2, 0), true, 0, 0.0},
      {"a marked first side is skipped", Marked(Tall(0), {0}), false, 1, 0.5},
      {"flag 4 counts as unusable", [] {
         auto l = Tall(0);
         l[0].set_nibble(0, 4, true);
         l[1].set_nibble(0, 4, true);
         return l;
       }(), false, 2, 0.5},
      {"nothing usable downwards: middle of the first element", Marked(Tall(0), {0, 1, 2, 3}), false, 0, 0.5},
      {"nothing usable upwards: middle of the longest element", Marked(Tall(0), {0, 1, 2, 3}), true, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn r(1, 0);
    Fill(r, {c.loop});
    // With a single entry there is no lower level to object, so the result depends on the shape's
    // own elements and the search direction alone. Both directions get the same fully marked
    // rectangle and differ: down falls back to element 0, up to element 1, which is 6 long against
    // 2.
    const ShapeColumn column = {ColumnEntry{ShapeID{&r, 0}, {}, 3}};
    CProcInterrupter intr;
    const ShapeStartPos p = c.upward ? FindColumnStartUp(column, nullptr, 0, intr)
                                     : FindColumnStartDown(column, nullptr, 0, intr);
    EXPECT_EQ(p.id, (ShapeID{&r, 0}));
    EXPECT_EQ(p.index, c.index);
    EXPECT_DOUBLE_EQ(p.param, c.param);
  }
}

TEST_F(ShapeAlign, FollowingShapeStartsUnderThePreviousEndOrIsForcedToRetract) {
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    int32_t code;
    TPt3d start;
  };
  const std::vector<Case> cases = {
      {"hit: the nearest crossing of the normal", Square(-1, -1, 6, -1), NextLevJmpStart, {-1, 0, -1}},
      {"miss: middle of the first element", Square(50, 50, 2, -1), ForceRetractCT, {51, 50, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath prev;
    ASSERT_TRUE(prev.open(2, -1));
    // The last side runs from (0, 4) to (0, 0), so the normal at its end is the line y = 0. The
    // 6x6 square crosses it at x = -1 and x = 5, and -1 is nearer. The square at (50, 50) is not
    // met, so its first side is halved at (51, 50).
    for (const CFeature& f : Square(0, 0, 4, 0)) prev.append(f);  // ends at (0, 0) heading down
    CPathRgn r(1, -1);
    Fill(r, {c.loop});
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    CNotFirstShapeAligner aligner(prev);
    EXPECT_EQ(EmitAlignedShape(ShapeID{&r, 0}, aligner, &out), 0);
    const WrittenPath w = ReadWritten(out);
    ASSERT_EQ(w.shapes.size(), 1u);
    EXPECT_EQ(w.codes, (std::vector<int32_t>{c.code, EndJump}));
    readtest::ExpectPt(w.shapes[0].elements.front().start(), c.start, 1e-9);
    // Start and end agree, so the loop is still closed after its start was moved.
    readtest::ExpectPt(w.shapes[0].elements.back().end(), c.start, 1e-9);
    out.close();
    prev.close();
  }
}

TEST_F(ShapeAlign, PreviousPathWithoutMotionForcesARetractAndKeepsTheShape) {
  CPath prev;
  ASSERT_TRUE(prev.open(2, -1));
  // A control record has no end point or direction, so there is nothing to align to. Unlike a
  // miss, this leaves the shape whole: four elements from its own corner, not five from the middle
  // of a side.
  prev.append(Control(EndEntryCT));
  CPathRgn r(1, -1);
  Fill(r, {Square(0, 0, 4, -1)});
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  CNotFirstShapeAligner aligner(prev);
  EmitAlignedShape(ShapeID{&r, 0}, aligner, &out);
  const WrittenPath w = ReadWritten(out);
  EXPECT_EQ(w.codes.front(), ForceRetractCT);
  ASSERT_EQ(w.shapes.size(), 1u);
  ASSERT_EQ(w.shapes[0].elements.size(), 4u);
  readtest::ExpectPt(w.shapes[0].elements.front().start(), {0, 0, -1});
  out.close();
  prev.close();
}

TEST_F(ShapeAlign, OpenShapeIsCopiedUnchanged) {
  CPathRgn r(1, 0);
  r.ensure_path();
  r.begin_shape(false, true);
  for (const CFeature& f : OpenPass(0, 0, 0)) r.add(f);
  r.end_shape();
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  COpenShapeAligner aligner;
  EXPECT_EQ(EmitAlignedShape(ShapeID{&r, 0}, aligner, &out), 0);
  const WrittenPath w = ReadWritten(out);
  EXPECT_EQ(w.codes, (std::vector<int32_t>{NextShapeJmpStart, EndJump}));
  ASSERT_EQ(w.shapes.size(), 1u);
  ASSERT_EQ(w.shapes[0].elements.size(), 2u);
  readtest::ExpectPt(w.shapes[0].elements[0].start(), {0, 0, 0});
  readtest::ExpectPt(w.shapes[0].elements[1].end(), {3, 2, 0});
  out.close();
}

TEST_F(ShapeAlign, FirstShapeOfAColumnStartsWhereTheStartCarriesThroughEveryLevel) {
  // The top square's first side is marked, so is the lower square's side under the middle of
  // the top square's second side: the third side's middle is the first start usable on both.
  CPathRgn top(1, 0), low(1, -1);
  // The search tries (4, 2) on the second top side first, but the normal there meets the lower
  // square at (5, 2), on its marked side. From (2, 4) it meets (2, 5), on an unmarked side, so
  // that start is taken.
  Fill(top, {Marked(Square(0, 0, 4, 0), {0})});
  Fill(low, {Marked(Square(-1, -1, 6, -1), {1})});
  const ShapeColumn column = {ColumnEntry{ShapeID{&top, 0}, {}, 3}, ColumnEntry{ShapeID{&low, 0}, {}, 3}};
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  CFirstShapeAligner aligner(column, 1, nullptr);  // the squares run with the cut: search down
  EXPECT_EQ(EmitAlignedShape(ShapeID{&top, 0}, aligner, &out), 0);
  const WrittenPath w = ReadWritten(out);
  EXPECT_EQ(w.codes, (std::vector<int32_t>{NextShapeJmpStart, EndJump}));
  ASSERT_EQ(w.shapes.size(), 1u);
  readtest::ExpectPt(w.shapes[0].elements.front().start(), {2, 4, 0}, 1e-9);
  out.close();
}

}  // namespace
