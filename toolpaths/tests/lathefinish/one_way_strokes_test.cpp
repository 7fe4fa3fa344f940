/*
 * Checks the exact feature sequence WriteFinishStrokes produces from a prepared pass and the
 * contour it came from. The fixture numbers contour lines through their slot, which ties a pass
 * move to its contour line even when it is reversed. One test passes the contour as its own pass;
 * the other reverses the second line to force a join.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "toolpaths/lathefinish/one_way_strokes.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;

class OneWayStrokesTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    if (HasFatalFailure()) return;
    rec_.set(OpInfoCommon::kInsideOutside, int32_t(0));
    rec_.set(OpInfoCommon::kToolSide, uint8_t(2));
    rec_.set(OpInfoCommon::kClearance0, 30.0);
    ASSERT_TRUE(contour_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
  }
  void Contour(const std::vector<TPt3d>& pts) {
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      CFeature f = lathetest::L(pts[k], pts[k + 1]);
      f.u.std_feat.ref.slot = int32_t(k);
      contour_.append(f);
    }
  }
  trOpInfo rec_{};
  CPath contour_, out_;
};

TEST_F(OneWayStrokesTest, MonotoneContourIsOneStroke) {
  Contour({{0, 5, 0}, {10, 5, 0}, {10, 8, 0}, {20, 8, 0}});
  CPathRgn region(0, 0);
  // Pass and contour are the same path here, so the stroke runs with the contour and gets CRCOnCT.
  WriteFinishStrokes(0, 0, false, rec_, {0, 5, 0}, {20, 8, 0}, contour_, contour_, out_, region);
  EXPECT_EQ(Codes(out_), (std::vector<int32_t>{StrokeStartCT, CRCOnCT, -kFeatLine, -kFeatLine,
                                               -kFeatLine, CRCOffCT, StrokeEndCT}));
  int moves = 0;
  for (const auto& d : drawn_) moves += d.f.type == kFeatLine ? 1 : 0;
  EXPECT_EQ(moves, 3);  // every contour move drawn once
}

TEST_F(OneWayStrokesTest, ASecondPieceIsCutBackwardsAfterAJoin) {
  // A peak: up to (10,8) and down again; the falling side is cut from its end backwards.
  Contour({{0, 5, 0}, {10, 8, 0}, {20, 5, 0}});
  CPath pass;
  ASSERT_TRUE(pass.open(2, -1));
  CFeature up, down;
  ASSERT_TRUE(contour_.get(0, up) && contour_.get(1, down));
  pass.append(up);
  CFeature back = lathetest::L({20, 5, 0}, {10, 8, 0});
  // The reversed line keeps slot 1, its place in the contour.
  back.u.std_feat.ref.slot = 1;
  pass.append(back);
  CPathRgn region(0, 0);
  // The first line ends at (10, 8) but the next starts at (20, 5), so the strokes need a linking
  // move between them.
  WriteFinishStrokes(0, 0, false, rec_, {0, 5, 0}, {20, 5, 0}, pass, contour_, out_, region);
  EXPECT_EQ(Codes(out_),
            (std::vector<int32_t>{StrokeStartCT, CRCOnCT, -kFeatLine, StrokeEndCT, CRCOffCT,
                                  StartEntryCT, -kFeatRapid, -kFeatRapid, -kFeatLine, EndEntryCT,
                                  StrokeStartCT, 12, -kFeatLine, CRCOffCT, StrokeEndCT}));
  CFeature f;
  ASSERT_TRUE(out_.get(12, f));
  EXPECT_TRUE(SamePoint2d(f.start(), {20, 5, 0}));
  // Against the contour the index counts from the other end: 2 - 1 - 1 = 0. With a first argument
  // of 0 it is slot 1 itself.
  EXPECT_EQ(ContourIndexForStroke(1, back, 2), 0);
  EXPECT_EQ(ContourIndexForStroke(0, back, 2), 1);
}

}  // namespace
