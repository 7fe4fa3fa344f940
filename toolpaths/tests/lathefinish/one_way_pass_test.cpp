/*
 * Runs BuildOneWayFinishPass on small contours and checks how it divides them into strokes that
 * advance along x. Each test fills the fixture's contour, builds the pass into an output path
 * opened during setup, then counts control codes or searches the output for expected moves. A
 * contour that turns back in x must give two strokes with opposite cutting senses; one that never
 * turns back stays whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;

class OneWayPassTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    // A fatal assertion in the base setup only returns from that function, so without this check
    // the setup would carry on after the failure.
    if (HasFatalFailure()) return;
    rec_.set(OpInfoCommon::kInsideOutside, int32_t(3));
    rec_.set(OpInfoCommon::kToolSide, uint8_t(2));
    rec_.set(OpInfoCommon::kClearance0, 30.0);
    ASSERT_TRUE(contour_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
  }
  void Contour(const std::vector<TPt3d>& pts) {
    for (size_t k = 0; k + 1 < pts.size(); ++k) contour_.append(lathetest::L(pts[k], pts[k + 1]));
  }
  int Count(int32_t code) {
    const std::vector<int32_t> c = Codes(out_);
    return int(std::count(c.begin(), c.end(), code));
  }
  // Every contour point the output's moves pass through, in part coordinates.
  bool HasMoveThrough(const TPt3d& a, const TPt3d& b) {
    CFeature f;
    for (int32_t i = 0; i < out_.count(); ++i) {
      if (!out_.get(i, f) || f.type != kFeatLine) continue;
      // Either direction matches, because a stroke may cut a contour line from its end to its
      // start.
      if ((SamePoint2d(f.start(), a) && SamePoint2d(f.end(), b)) ||
          (SamePoint2d(f.start(), b) && SamePoint2d(f.end(), a)))
        return true;
    }
    return false;
  }
  trOpInfo rec_{};
  CPath contour_, out_;
  CPathRgn region_{0, 0};
};

TEST_F(OneWayPassTest, AnEmptyContourWritesNothing) {
  BuildOneWayFinishPass(rec_, 0, contour_, out_, region_, false);
  EXPECT_EQ(out_.count(), 0);
}

TEST_F(OneWayPassTest, AMonotoneContourIsOneStrokeWithoutAJoin) {
  // Rising along x the whole way, with a flat step in between.
  Contour({{0, 5, 0}, {10, 5, 0}, {10, 8, 0}, {20, 8, 0}});
  BuildOneWayFinishPass(rec_, 0, contour_, out_, region_, false);
  EXPECT_EQ(Count(StrokeStartCT), 1);
  EXPECT_EQ(Count(StrokeEndCT), 1);
  EXPECT_EQ(Count(StartEntryCT), 0);
  EXPECT_EQ(LatheFinish().idod, 3);
  // The middle line stays at x = 10, and a move without x travel does not end the stroke.
  for (auto [a, b] : {std::pair<TPt3d, TPt3d>{{0, 5, 0}, {10, 5, 0}},
                      {{10, 5, 0}, {10, 8, 0}},
                      {{10, 8, 0}, {20, 8, 0}}})
    EXPECT_TRUE(HasMoveThrough(a, b));
}

// x climbs from 0 to 10 and then falls to 4, so the turn at (10, 8) separates the strokes.
TEST_F(OneWayPassTest, APeakGivesTwoStrokesOneCutAgainstTheContourAndAJoin) {
  Contour({{0, 5, 0}, {10, 8, 0}, {4, 12, 0}});
  BuildOneWayFinishPass(rec_, 0, contour_, out_, region_, false);
  EXPECT_EQ(Count(StrokeStartCT), 2);
  EXPECT_EQ(Count(StrokeEndCT), 2);
  EXPECT_EQ(Count(CRCOnCT) + Count(12), 2);
  // Codes gives geometry as negated types, so a positive 12 is a control code; it takes the place
  // of CRCOnCT on the reversed stroke.
  EXPECT_EQ(Count(12), 1);  // one stroke runs against the contour
  EXPECT_EQ(Count(StartEntryCT), 1);
  EXPECT_TRUE(HasMoveThrough({0, 5, 0}, {10, 8, 0}));
  EXPECT_TRUE(HasMoveThrough({10, 8, 0}, {4, 12, 0}));
}

TEST_F(OneWayPassTest, AnArcOverItsTopIsSplitThere) {
  // Half a circle from (8, 5) round x = 11 to (8, 11): its top in the tool's frame is (11, 8).
  contour_.append(lathetest::L({0, 5, 0}, {8, 5, 0}));
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({8, 5, 0});
  arc.set_end({8, 11, 0});
  SetFeatureCentre(arc, {8, 8, 0});
  arc.u.std_feat.feat_type.acircle.radius = 3;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  contour_.append(arc);
  BuildOneWayFinishPass(rec_, 0, contour_, out_, region_, false);
  EXPECT_EQ(Count(StrokeStartCT), 2);
  int halves = 0;
  CFeature f;
  for (int32_t i = 0; i < out_.count(); ++i) {
    if (!out_.get(i, f) || f.type != kFeatCircle) continue;
    // x peaks at centre plus radius, 8 + 3 = 11, so both quarter arcs must touch (11, 8),
    // whichever way each is cut.
    if (SamePoint2d(f.start(), {11, 8, 0}) || SamePoint2d(f.end(), {11, 8, 0})) ++halves;
  }
  EXPECT_EQ(halves, 2);
}

}  // namespace
