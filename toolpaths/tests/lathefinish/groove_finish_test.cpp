#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathefinish/groove_finish.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

class GrooveFinishTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    if (HasFatalFailure()) return;
    LatheFinish().idod = 0;  // OD: approach from +y, floors along x
    rec_.set(OpInfoField<double>{785}, 0.5);
    rec_.set(OpInfoCommon::kClearance0, 30.0);
    rec_.set(OpInfoCommon::kClearance1, 40.0);
    ASSERT_TRUE(pass_.open(2, -1));
  }
  void Poly(const std::vector<TPt3d>& pts) {
    for (size_t k = 0; k + 1 < pts.size(); ++k) pass_.append(lathetest::L(pts[k], pts[k + 1]));
  }
  // L a line, W a dwell, + and - the offset switches, | a cut delimiter.
  std::string Shape() {
    std::string s;
    CFeature f;
    for (int32_t i = 0; i < pass_.count(); ++i) {
      if (!pass_.get(i, f)) continue;
      if (f.type == kFeatLine) s += 'L';
      else if (f.type == kFeatDwell) s += 'W';
      else if (IsSecondOffsetMarker(f)) s += '+';
      else if (IsCutDelimiter(f)) s += '|';
      else if (f.is_marker("MRK.UTool.TlOffset")) s += '-';
      else s += '?';
    }
    return s;
  }
  CFeature At(int32_t i) {
    CFeature f;
    pass_.get(i, f);
    return f;
  }
  trOpInfo rec_{};
  CPath pass_;
};

TEST_F(GrooveFinishTest, AFloorIsCutAtTheSecondOffsetAndHandedBackBeforeTheWall) {
  // Down the left wall, along the floor, up the right wall.
  Poly({{10, 20, 0}, {10, 10, 0}, {15, 10, 0}, {15, 20, 0}});
  InsertGrooveOffsetSwitches(rec_, pass_, 0);
  ASSERT_EQ(Shape(), "L+|L|LL-|LL|LLL");
  // Up to the offset level plus the clearance (10 + 0.5 + 0.2), down to the level, the floor at
  // that level stopping the clearance short of its end.
  EXPECT_TRUE(SamePoint2d(At(3).end(), {10, 10.7, 0}));
  EXPECT_TRUE(SamePoint2d(At(5).end(), {10, 10.5, 0}));
  EXPECT_TRUE(SamePoint2d(At(6).start(), {10, 10.5, 0}));
  EXPECT_TRUE(SamePoint2d(At(6).end(), {14.8, 10.5, 0}));
  // Back by half the clearance, lift, down to the floor and on to its end.
  EXPECT_TRUE(SamePoint2d(At(9).end(), {14.7, 10.5, 0}));
  EXPECT_TRUE(SamePoint2d(At(10).end(), {14.7, 10.7, 0}));
  EXPECT_TRUE(SamePoint2d(At(12).end(), {14.7, 10.0, 0}));
  EXPECT_TRUE(SamePoint2d(At(13).end(), {15, 10, 0}));
}

TEST_F(GrooveFinishTest, FloorCases) {
  struct Case {
    const char* name;
    std::vector<TPt3d> pts;
    std::string shape;
  };
  const Case cases[] = {
      // Shorter than half the clearance, ending at a wall: a dwell of 4 and no last line.
      {"short floor", {{10, 20, 0}, {10, 10, 0}, {10.05, 10, 0}, {10.05, 20, 0}}, "L+|L|LL-|WL|LL"},
      // Two floors end to start share one switch and one level.
      {"two floors", {{10, 20, 0}, {10, 10, 0}, {12, 10, 0}, {15, 10, 0}, {15, 20, 0}},
       "L+|L|LLL-|LL|LLL"},
      // The pass ends on a floor: back to the own offset and a lift of the clearance.
      {"last floor", {{10, 20, 0}, {10, 10, 0}, {15, 10, 0}}, "L+|L|LL-|L"},
      // No floor: unchanged.
      {"no floor", {{10, 20, 0}, {10, 10, 0}, {14, 6, 0}}, "LL"},
  };
  for (const Case& c : cases) {
    pass_.clear();
    Poly(c.pts);
    InsertGrooveOffsetSwitches(rec_, pass_, 0);
    EXPECT_EQ(Shape(), c.shape) << c.name;
  }
  // The short floor's dwell is a 4.
  pass_.clear();
  Poly(cases[0].pts);
  InsertGrooveOffsetSwitches(rec_, pass_, 0);
  const CFeature w = At(9);
  const int32_t type = w.type;
  const double amount = w.u.std_feat.feat_type.adwell.amount;
  ASSERT_EQ(type, int32_t(kFeatDwell));
  EXPECT_DOUBLE_EQ(amount, 4.0);
  // Two floors share the level: the second floor line starts where the first one's level is.
  pass_.clear();
  Poly(cases[1].pts);
  InsertGrooveOffsetSwitches(rec_, pass_, 0);
  EXPECT_NEAR(At(7).start().y, 10.5, 1e-12);
}

TEST_F(GrooveFinishTest, PlungePointsAreTheCornersUnderRisingWalls) {
  struct Case {
    const char* name;
    std::vector<TPt3d> pts;
    std::vector<TPt3d> expect;
  };
  const Case cases[] = {
      {"vertical walls", {{10, 20, 0}, {10, 10, 0}, {15, 10, 0}, {15, 20, 0}}, {}},
      {"inclined walls", {{8, 20, 0}, {10, 10, 0}, {15, 10, 0}, {17, 20, 0}},
       {{10, 10, 0}, {15, 10, 0}}},
      {"one inclined wall", {{10, 20, 0}, {10, 10, 0}, {15, 10, 0}, {17, 20, 0}}, {{15, 10, 0}}},
      // The wall after the floor falls away from the approach side: no corner there.
      {"falling wall", {{8, 20, 0}, {10, 10, 0}, {15, 10, 0}, {17, 5, 0}}, {{10, 10, 0}}},
  };
  for (const Case& c : cases) {
    pass_.clear();
    Poly(c.pts);
    LatheFinish().plunges.clear();
    CollectPlungePoints(0, pass_);
    CollectPlungePoints(0, pass_);  // the same corners again are not added twice
    const auto& got = LatheFinish().plunges;
    ASSERT_EQ(got.size(), c.expect.size()) << c.name;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(SamePoint2d(got[k], c.expect[k])) << c.name;
  }
}

TEST_F(GrooveFinishTest, PlungeStartsAtTheFirstClearanceAndRetractsToTheSecond) {
  EXPECT_TRUE(SamePoint2d(PlungeRetractPoint(1, rec_, {12, 10, 0}), {12, 30, 0}));
  EXPECT_TRUE(SamePoint2d(PlungeRetractPoint(0, rec_, {12, 10, 0}), {12, 40, 0}));
  LatheFinish().idod = 3;  // along x: the clearance coordinates are x levels
  EXPECT_TRUE(SamePoint2d(PlungeRetractPoint(1, rec_, {12, 10, 0}), {30, 10, 0}));
}

TEST_F(GrooveFinishTest, MarkersReadBack) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  AppendToolOffsetMarker(true, p);
  AppendToolOffsetMarker(false, p);
  AppendCutDelimiter(p);
  CFeature f;
  ASSERT_TRUE(p.get(0, f));
  EXPECT_TRUE(IsSecondOffsetMarker(f));
  EXPECT_FALSE(IsCutDelimiter(f));
  ASSERT_TRUE(p.get(1, f));
  EXPECT_FALSE(IsSecondOffsetMarker(f));
  ASSERT_TRUE(p.get(2, f));
  EXPECT_TRUE(IsCutDelimiter(f));
  EXPECT_FALSE(IsSecondOffsetMarker(f));
}

TEST_F(GrooveFinishTest, GroovePassPlungesFirstThenCutsTheFloorWithTheSecondOffset) {
  // A groove with inclined walls, as the one-direction writer hands it over.
  Poly({{8, 20, 0}, {10, 10, 0}, {15, 10, 0}, {17, 20, 0}});
  CPath contour, out;
  ASSERT_TRUE(contour.open(2, -1) && out.open(2, -1));
  pass_.copy_to(contour);
  CPathRgn region(0, 0);
  WriteGrooveFinishStrokes(0, 0, false, rec_, {8, 20, 0}, {17, 20, 0}, pass_, contour, out, region,
                           false);
  // The first plunge: a line down from the first clearance to the left corner, a rapid back to
  // the second clearance.
  CFeature f;
  ASSERT_TRUE(out.get(0, f));
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
  EXPECT_TRUE(SamePoint2d(f.start(), {10, 30, 0}));
  EXPECT_TRUE(SamePoint2d(f.end(), {10, 10, 0}));
  ASSERT_TRUE(out.get(1, f));
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatRapid));
  EXPECT_TRUE(SamePoint2d(f.end(), {10, 40, 0}));
  // Brackets match, no delimiter reaches the output, the switch follows the stroke's start.
  int open = 0, strokeStart = -1, second = -1;
  bool delimiter = false, plungedRight = false;
  for (int32_t i = 0; i < out.count(); ++i) {
    if (!out.get(i, f)) continue;
    if (f.type == kFeatCTool) {
      const int32_t code = f.u.ctool.code;
      if (code == StrokeStartCT) {
        ++open;
        if (strokeStart < 0) strokeStart = i;
      }
      if (code == StrokeEndCT) --open;
      EXPECT_GE(open, 0);
    }
    if (IsCutDelimiter(f)) delimiter = true;
    if (IsSecondOffsetMarker(f) && second < 0) second = i;
    if (f.type == kFeatLine && SamePoint2d(f.end(), {15, 10, 0}) && SamePoint2d(f.start(), {15, 30, 0}))
      plungedRight = true;
  }
  EXPECT_EQ(open, 0);
  EXPECT_FALSE(delimiter);
  EXPECT_TRUE(plungedRight);
  ASSERT_GE(strokeStart, 0);
  EXPECT_GT(second, strokeStart);
}

TEST_F(GrooveFinishTest, LeadsGiveEachStrokeItsCompensationTheWayItRuns) {
  rec_.set(OpInfoCommon::kToolSide, uint8_t(2));  // no lead elements: only the codes
  CPath contour, reversed;
  ASSERT_TRUE(contour.open(2, -1) && reversed.open(2, -1));
  CFeature up = lathetest::L({0, 5, 0}, {10, 8, 0}), down = lathetest::L({10, 8, 0}, {20, 5, 0});
  up.u.std_feat.ref.slot = 0;
  down.u.std_feat.ref.slot = 1;
  contour.append(up);
  contour.append(down);
  contour.copy_reversed_to(reversed);
  CFeature back = down;
  back.reverse();
  pass_.append(up);
  pass_.append(back);  // the second stroke runs against the contour
  CPathRgn region(0, 0);
  AddGrooveLeads(0, rec_, pass_, contour, reversed, region, false, 0);
  EXPECT_EQ(finishtest::Codes(pass_), (std::vector<int32_t>{CRCOnCT, -kFeatLine, CRCOffCT, 12,
                                                             -kFeatLine, CRCOffCT}));
}

}  // namespace
