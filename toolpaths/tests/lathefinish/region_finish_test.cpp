#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;

class RegionFinishTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    if (HasFatalFailure()) return;
    rec_.set(OpInfoCommon::kInsideOutside, int32_t(0));
    rec_.set(OpInfoCommon::kToolSide, uint8_t(2));
    rec_.set(OpInfoCommon::kClearance0, 30.0);
    ASSERT_TRUE(out_.open(2, -1));
  }
  // A closed shape through the points; the moves whose start index is in boundary are boundary
  // features (move class 1).
  void AddShape(CPathRgn& r, const std::vector<TPt3d>& pts, const std::vector<int>& boundary) {
    r.begin_shape(true, true);
    for (size_t k = 0; k < pts.size(); ++k) {
      CFeature f = lathetest::L(pts[k], pts[(k + 1) % pts.size()]);
      for (int b : boundary)
        if (size_t(b) == k) f.set_nibble(0, 1, false);
      r.add(f);
    }
    ASSERT_TRUE(r.end_shape());
  }
  trOpInfo rec_{};
  CPath out_;
};

// A stepped shaft, clockwise: the contour from the face down the steps, closed through the stock.
const std::vector<TPt3d> kShaft = {{0, 5, 0},  {10, 5, 0},  {10, 8, 0},
                                   {20, 8, 0}, {20, 20, 0}, {0, 20, 0}};

TEST_F(RegionFinishTest, StrokeProtocolWithoutLeads) {
  CPathRgn r(0, 0);
  AddShape(r, kShaft, {3, 4, 5});
  WriteRegionFinishPasses(r, 0, rec_, true, out_, false);
  EXPECT_EQ(Codes(out_), (std::vector<int32_t>{StartEntryCT, StrokeStartCT, CRCOnCT, EndEntryCT,
                                               -kFeatLine, -kFeatLine, -kFeatLine, StrokeEndCT,
                                               CRCOffCT}));
  CFeature f;
  ASSERT_TRUE(out_.get(4, f));
  EXPECT_TRUE(SamePoint2d(f.start(), {0, 5, 0}));
  ASSERT_TRUE(out_.get(6, f));
  EXPECT_TRUE(SamePoint2d(f.end(), {20, 8, 0}));
  // The cut was recorded and drawn.
  EXPECT_EQ(drawn_.size(), 3u);
}

TEST_F(RegionFinishTest, OnlyTheFirstContourRunAfterABoundaryIsWritten) {
  struct Case {
    std::vector<int> boundary;
    std::vector<TPt3d> firstAndLast;  // start of the run, end of the run
  };
  const Case cases[] = {
      {{3, 4, 5}, {{0, 5, 0}, {20, 8, 0}}},
      // The run after the first boundary feature; (0,5)-(10,5) follows a second boundary run.
      {{1, 4, 5}, {{10, 8, 0}, {20, 20, 0}}},
      {{2, 3}, {{20, 20, 0}, {10, 8, 0}}},  // the run wraps from the last feature to the first
  };
  for (const Case& c : cases) {
    CPathRgn r(0, 0);
    AddShape(r, kShaft, c.boundary);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    WriteRegionFinishPasses(r, 0, rec_, false, out, false);
    ASSERT_GT(out.count(), 0);
    CFeature a, b;
    ASSERT_TRUE(out.get(0, a) && out.get(out.count() - 1, b));
    EXPECT_TRUE(SamePoint2d(a.start(), c.firstAndLast[0]));
    EXPECT_TRUE(SamePoint2d(b.end(), c.firstAndLast[1]));
    for (const int32_t code : Codes(out)) EXPECT_LT(code, 0);  // no control features
  }
}

TEST_F(RegionFinishTest, BoundaryOnlyRegionWritesNothing) {
  CPathRgn r(0, 0);
  AddShape(r, kShaft, {0, 1, 2, 3, 4, 5});
  WriteRegionFinishPasses(r, 0, rec_, true, out_, false);
  EXPECT_EQ(out_.count(), 0);
}

TEST_F(RegionFinishTest, SecondShapeIsJoinedByARetractLink) {
  CPathRgn r(0, 0);
  AddShape(r, kShaft, {3, 4, 5});
  AddShape(r, {{30, 4, 0}, {40, 4, 0}, {40, 20, 0}, {30, 20, 0}}, {1, 2, 3});
  WriteRegionFinishPasses(r, 0, rec_, true, out_, false);
  const std::vector<int32_t> stroke1 = {StartEntryCT, StrokeStartCT, CRCOnCT, EndEntryCT,
                                        -kFeatLine,   -kFeatLine,    -kFeatLine, StrokeEndCT,
                                        CRCOffCT};
  std::vector<int32_t> want = stroke1;
  for (int32_t c : std::vector<int32_t>{StartEntryCT, -kFeatRapid, -kFeatRapid, -kFeatLine, EndEntryCT}) want.push_back(c);
  for (int32_t c : std::vector<int32_t>{StartEntryCT, StrokeStartCT, CRCOnCT, EndEntryCT, -kFeatLine, StrokeEndCT,
                    CRCOffCT})
    want.push_back(c);
  EXPECT_EQ(Codes(out_), want);
  // Every stroke start has its end, every compensation its switch-off.
  int open = 0, crc = 0;
  for (int32_t c : Codes(out_)) {
    open += c == StrokeStartCT ? 1 : c == StrokeEndCT ? -1 : 0;
    crc += c == CRCOnCT ? 1 : c == CRCOffCT ? -1 : 0;
    EXPECT_GE(open, 0);
    EXPECT_GE(crc, 0);
  }
  EXPECT_EQ(open, 0);
  EXPECT_EQ(crc, 0);
}

}  // namespace
