#include "pathdata/twotip/two_tip_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

class TwoTipPaths : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    saved_ = xAccuracy;
    xAccuracy = 0.001;
  }
  void TearDown() override {
    xAccuracy = saved_;
    PathFixture::TearDown();
  }
  std::vector<CFeature> All() {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < path_.count(); ++i) {
      path_.get(i, f);
      out.push_back(f);
    }
    return out;
  }
  double saved_ = 0;
};

void ExpectXY(const TPt3d& a, double x, double y) {
  EXPECT_NEAR(a.x, x, 1e-12);
  EXPECT_NEAR(a.y, y, 1e-12);
}

TEST_F(TwoTipPaths, AppendFeatureFixArcDropsZeroLengthMoves) {
  CFeature thread = Arc({0, 0, 0}, 1, 0, 0.03, 1);  // ends 5.2e-4 apart: within xAccuracy
  thread.type = kFeatArcThread;
  CFeature dwell;
  MakeDwellFeature(0, 2, dwell);
  struct Case {
    const char* name;
    CFeature f;
    bool appended;
    int32_t type;  // of the appended element
  } cases[] = {
      {"line", Line({0, 0, 0}, {1, 0, 0}), true, kFeatLine},
      {"zero line", Line({1, 1, 0}, {1, 1, 0}), false, 0},
      {"plunge", Line({1, 1, 0}, {1, 1, -5}), false, 0},  // no move in x and y
      {"tiny line", Line({1, 1, 0}, {1.0000001, 1, 0}), false, 0},
      {"short line", Line({1, 1, 0}, {1.0001, 1, 0}), true, kFeatLine},
      {"full circle", Arc({0, 0, 0}, 1, 0, 360, 1), true, kFeatCircle},
      {"near-degenerate arc", Arc({0, 0, 0}, 1, 0, 0.03, 1), true, kFeatLine},
      {"near-degenerate arc thread", thread, true, kFeatThread},
      {"quarter arc", Arc({0, 0, 0}, 1, 0, 90, 1), true, kFeatCircle},
      {"dwell", dwell, false, 0},
      {"control", Control(5), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    EXPECT_EQ(AppendFeatureFixArc(c.f, path_), c.appended);
    ASSERT_EQ(path_.count(), c.appended ? 1 : 0);
    if (!c.appended) continue;
    CFeature got;
    path_.get(0, got);
    EXPECT_EQ(+got.type, c.type);
    ExpectXY(got.start(), c.f.start().x, c.f.start().y);
    ExpectXY(got.end(), c.f.end().x, c.f.end().y);
  }
}

TEST_F(TwoTipPaths, TipSideByTheTipAxisNormal) {
  const TPt3d n = TipAxisNormal({3, 0, 5});  // tips apart along x: N = (0, 1)
  ExpectXY(n, 0, 1);
  ExpectXY(TipAxisNormal({0, 0, 5}), 1, 0);  // no XY part
  struct Case {
    TPt3d v;
    int side, tip;
  } cases[] = {
      {{0, 1, 0}, 0, 1}, {{0, 1, 0}, 1, 0}, {{0, -1, 0}, 0, 0}, {{0, -1, 0}, 1, 1},
      {{1, 0, 0}, 0, -1}, {{1, 4e-5, 0}, 1, -1}, {{1, 6e-5, 0}, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TipSide(c.v, n, c.side), c.tip) << c.v.y << " side " << c.side;
}

TEST_F(TwoTipPaths, MajorArcsSweepMoreThanHalfATurn) {
  struct Case {
    const char* name;
    CFeature f;
    bool major;
  } cases[] = {
      {"quarter ccw", Arc({0, 0, 0}, 2, 0, 90, 1), false},
      {"three quarters ccw", Arc({0, 0, 0}, 2, 0, 270, 1), true},
      {"quarter cw", Arc({0, 0, 0}, 2, 90, 0, 0), false},
      {"three quarters cw", Arc({0, 0, 0}, 2, 0, -270, 0), true},
      {"full circle", Arc({0, 0, 0}, 2, 30, 390, 1), true},
      {"line", Line({0, 0, 0}, {1, 0, 0}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMajorArc(c.f), c.major) << c.name;
}

TEST_F(TwoTipPaths, ParallelSameWayUnlessARapidGoesEitherWay) {
  const CFeature p = Line({0, 0, 0}, {2, 0, 0});
  CFeature rapid = p;
  rapid.type = kFeatRapid;
  EXPECT_TRUE(ParallelSameWay(p, Line({5, 1, 0}, {6, 1, 0})));
  EXPECT_FALSE(ParallelSameWay(p, Line({6, 1, 0}, {5, 1, 0})));
  EXPECT_TRUE(ParallelSameWay(rapid, Line({6, 1, 0}, {5, 1, 0})));
  EXPECT_FALSE(ParallelSameWay(p, Line({0, 0, 0}, {1, 0.001, 0})));
  EXPECT_TRUE(ParallelSameWay(p, Line({0, 0, 0}, {1, 0.00004, 0})));
}

// A line followed by the switch line that brings it back to its start becomes one line; the
// switch lines run by the new tip.
TEST_F(TwoTipPaths, BufferMergesALineWithTheSwitchLineBack) {
  {
    CTwoTipBuffer buf(&path_);
    buf.add(Line({0, 0, 0}, {4, 0, 0}));
    AddTipSwitch(1, 0, {4, 0, 1}, {4, 0, 0}, false, buf);  // to the other tip: to (0, 0, -1)
  }
  auto got = All();
  ASSERT_EQ(got.size(), 1u);
  ExpectXY(got[0].start(), 0, 0);
  ExpectXY(got[0].end(), 0, 0);
  EXPECT_NEAR(got[0].end().z, -1, 1e-12);
  // Without the way back to the start, or after a move of another kind, nothing merges.
  path_.clear();
  {
    CTwoTipBuffer buf(&path_);
    buf.add(Line({0, 0, 0}, {4, 0, 0}));
    AddTipSwitch(0, 0, {1, 1, 0}, {4, 0, 0}, true, buf);  // back to the main tip: from (3, -1)
  }
  got = All();
  ASSERT_EQ(got.size(), 2u);
  ExpectXY(got[1].start(), 3, -1);
  ExpectXY(got[1].end(), 4, 0);
  EXPECT_EQ(got[1].nibble(0), 3);  // marked
}

TEST_F(TwoTipPaths, FixLoopStartMovesTheStartOffTheClosingLine) {
  // Element 0 a short line that the closing line passes over; element 1 starts on that line.
  Add({Line({1, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0}), Line({2, 2, 0}, {0, 2, 0}),
       Line({0, 2, 0}, {0, 0, 0}), Line({0, 0, 0}, {3, 0, 0})});
  FixLoopStart(path_);
  auto got = All();
  ASSERT_EQ(got.size(), 4u);
  ExpectXY(got[0].start(), 2, 0);
  ExpectXY(got[3].start(), 0, 0);
  ExpectXY(got[3].end(), 2, 0);
  // Element 1 starting beyond the closing line: unchanged.
  path_.clear();
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 0, 0})});
  FixLoopStart(path_);
  EXPECT_EQ(path_.count(), 3);
}

// What SplitByTips should write: a move (line or arc) or a tip-switch line, by its ends.
struct Want {
  char kind;  // 'L' line, 'A' arc, 'S' tip-switch line
  double sx, sy, ex, ey;
};

// With tip (0, 1), side 0, main tip 0 and flip set: moves towards -x are cut by tip 1 and written
// moved by (0, -1); moves towards +x by tip 0, unmoved.
struct SplitCase {
  const char* name;
  std::vector<CFeature> source;
  std::vector<Want> want;
  int main_tip = 0;
  bool flip = true;
  bool from_end = false;
};

TEST_F(TwoTipPaths, SplitByTipsMovesSwitchesAndSplitsArcs) {
  const SplitCase cases[] = {
      {"one side, main tip: copied", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0.5, 0})},
       {{'L', 0, 0, 1, 0}, {'L', 1, 0, 2, 0.5}}},
      {"one side, other tip: moved by -D", {Line({2, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0.5, 0})},
       {{'L', 2, -1, 1, -1}, {'L', 1, -1, 0, -0.5}}},
      {"main tip 1 reverses D", {Line({0, 0, 0}, {1, 0, 0})}, {{'L', 0, 1, 1, 1}}, 1},
      {"flip unset reverses D", {Line({2, 0, 0}, {1, 0, 0})}, {{'L', 2, 1, 1, 1}}, 0, false},
      {"lines changing tip",
       {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 1, 0})},
       {{'L', 0, 0, 1, 0}, {'S', 1, 0, 1, -1}, {'L', 1, -1, 0, 0}}},
      // The last element's end fixes the first tip: tip 1, so the path opens with a switch.
      {"first tip from the end",
       {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 1, 0})},
       {{'S', 0, -1, 0, 0}, {'L', 0, 0, 1, 0}, {'S', 1, 0, 1, -1}, {'L', 1, -1, 0, 0}}, 0, true,
       true},
      {"quarter arc on one side", {Arc({0, 0, 0}, 1, -90, 0, 1)}, {{'A', 0, -1, 1, 0}}},
      {"quarter arc of the other tip", {Arc({0, 0, 0}, 1, 90, 180, 1)},
       {{'A', 0, 0, -1, -1}}},
      {"semicircle on one side", {Arc({0, 0, 0}, 1, 0, 180, 1)}, {{'A', 1, -1, -1, -1}}},
      {"semicircle crossing the normal: split once", {Arc({0, 0, 0}, 1, -90, 90, 1)},
       {{'A', 0, -1, 1, 0}, {'S', 1, 0, 1, -1}, {'A', 1, -1, 0, 0}}},
      {"270 degrees crossing in the middle: three arcs", {Arc({0, 0, 0}, 1, 135, 405, 1)},
       {{'A', -0.70710678118654757, -0.29289321881345243, -1, -1},
        {'S', -1, -1, -1, 0},
        {'A', -1, 0, 1, 0},
        {'S', 1, 0, 1, -1},
        {'A', 1, -1, 0.70710678118654757, -0.29289321881345243}}},
      {"full circle: three arcs", {Arc({0, 0, 0}, 1, -90, 270, 1)},
       {{'A', 0, -1, 1, 0},
        {'S', 1, 0, 1, -1},
        {'A', 1, -1, -1, -1},
        {'S', -1, -1, -1, 0},
        {'A', -1, 0, 0, -1}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    for (const CFeature& f : c.source) path_.append(f);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    SplitByTips({0, 1, 0}, c.main_tip, 0, c.flip, c.from_end, path_, out);
    const std::vector<CFeature> got = PathElements(out);
    out.close();
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      const Want& w = c.want[k];
      EXPECT_EQ(+got[k].type, w.kind == 'A' ? kFeatCircle : kFeatLine);
      EXPECT_EQ(got[k].nibble(0) == 2, w.kind == 'S');
      EXPECT_NEAR(got[k].start().x, w.sx, 1e-9);
      EXPECT_NEAR(got[k].start().y, w.sy, 1e-9);
      EXPECT_NEAR(got[k].end().x, w.ex, 1e-9);
      EXPECT_NEAR(got[k].end().y, w.ey, 1e-9);
      if (k > 0) ExpectPt(got[k].start(), got[k - 1].end(), 1e-9);
    }
  }
}

TEST_F(TwoTipPaths, SplitByTipsMovedArcsKeepTheirRadius) {
  path_.append(Arc({0, 0, 0}, 1, -90, 90, 1));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  SplitByTips({0, 1, 0}, 0, 0, true, false, path_, out);
  const std::vector<CFeature> got = PathElements(out);
  out.close();
  ASSERT_EQ(got.size(), 3u);
  const FeatCircle& moved = got[2].u.std_feat.feat_type.acircle;
  EXPECT_NEAR(moved.radius, 1, 1e-12);
  EXPECT_NEAR(moved.centre[0], 0, 1e-12);
  EXPECT_NEAR(moved.centre[1], -1, 1e-12);
  // The moved half still turns counter-clockwise from (1, -1) to (0, 0) about (0, -1).
  EXPECT_NEAR(got[2].point_at(0.5).x, std::cos(PI / 4), 1e-9);
  EXPECT_NEAR(got[2].point_at(0.5).y, std::sin(PI / 4) - 1, 1e-9);
}

// A move back along the tip axis is cut by the other tip; the switch down and the move back up
// over it become one move.
TEST_F(TwoTipPaths, SplitByTipsMergesTheMoveBackOverASwitchLine) {
  struct Case {
    const char* name;
    double back_to;  // y the move back up along the axis ends at
    std::vector<Want> want;
  } cases[] = {
      {"shorter than the switch line", -0.2,
       {{'L', 0, 0, 1, 0}, {'L', 1, 0, 1, -0.5}, {'S', 1, -0.5, 1, -1.2}}},
      {"as long as the switch line", 0.5, {{'L', 0, 0, 1, 0}, {'L', 1, 0, 1, -0.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    path_.append(Line({0, 0, 0}, {1, 0, 0}));
    path_.append(Line({1, 0, 0}, {1, -0.5, 0}));
    path_.append(Line({1, -0.5, 0}, {1, c.back_to, 0}));
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    SplitByTips({0, 1, 0}, 0, 0, true, false, path_, out);
    const std::vector<CFeature> got = PathElements(out);
    out.close();
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].nibble(0) == 2, c.want[k].kind == 'S');
      ExpectPt(got[k].start(), {c.want[k].sx, c.want[k].sy, 0}, 1e-9);
      ExpectPt(got[k].end(), {c.want[k].ex, c.want[k].ey, 0}, 1e-9);
    }
  }
}

TEST_F(TwoTipPaths, SplitByTipsOfAnEmptyPathWritesNothing) {
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  out.append(Line({5, 5, 0}, {6, 5, 0}));
  SplitByTips({0, 1, 0}, 0, 0, true, false, path_, out);
  EXPECT_EQ(out.count(), 1);
  out.close();
}

TEST_F(TwoTipPaths, ExtendRayToPathStopsAtTheNearestMeeting) {
  // Crosses y = 0 at x = 3 (element 0) and x = 5 (element 2); ends at (8, -2).
  path_.append(Line({3, -1, 0}, {3, 1, 0}));
  path_.append(Line({3, 1, 0}, {5, 1, 0}));
  path_.append(Line({5, 1, 0}, {5, -1, 0}));
  path_.append(Line({5, -1, 0}, {8, -2, 0}));
  struct Case {
    const char* name;
    TPt3d origin, direction;
    int32_t index;
    bool forward;
    TPt3d end;
    int32_t index_after;
    int written;
  } cases[] = {
      {"nearest of two", {0, 0, 0}, {2, 0, 0}, 0, true, {3, 0, 0}, 0, 1},
      {"from a later element", {0, 0, 0}, {1, 0, 0}, 1, true, {5, 0, 0}, 2, 1},
      {"backwards", {0, 0, 0}, {1, 0, 0}, 1, false, {3, 0, 0}, 0, 1},
      {"a meeting at the origin does not count", {3, 0, 0}, {1, 0, 0}, 0, true, {5, 0, 0}, 2, 1},
      {"nothing met: projection of the last end", {0, 0, 0}, {1, 0, 0}, 3, true, {8, 0, 0}, 4, 1},
      {"nothing met backwards: projection of the first start", {-10, 5, 0}, {1, 0, 0}, 3, false,
       {3, 5, 0}, -1, 1},
      {"projection behind the origin: no ray", {0, 0, 0}, {-1, 0, 0}, 0, true, {0, 0, 0}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    int32_t index = c.index;
    const TPt3d end = ExtendRayToPath(c.origin, c.direction, index, c.forward, path_, out);
    ExpectPt(end, c.end, 1e-9);
    EXPECT_EQ(index, c.index_after);
    const std::vector<CFeature> got = PathElements(out);
    out.close();
    ASSERT_EQ(static_cast<int>(got.size()), c.written);
    if (got.empty()) continue;
    EXPECT_EQ(+got[0].type, kFeatLine);
    ExpectPt(got[0].start(), c.origin, 1e-9);
    ExpectPt(got[0].end(), c.end, 1e-9);
  }
}

TEST_F(TwoTipPaths, ExtendRayToPathMeetsArcs) {
  path_.append(Arc({4, 0, 0}, 1, 90, 270, 1));  // the left half of a circle about (4, 0)
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  int32_t index = 0;
  const TPt3d end = ExtendRayToPath({0, 0.5, 0}, {1, 0, 0}, index, true, path_, out);
  out.close();
  EXPECT_NEAR(end.x, 4 - std::sqrt(0.75), 1e-9);
  EXPECT_NEAR(end.y, 0.5, 1e-12);
  EXPECT_EQ(index, 0);
}

// Mode 1 along +x: where the path turns left off a run along +x, a ray goes on along +x to where
// the path is met again, first going forward, then going back over the result.
TEST_F(TwoTipPaths, StraightenAgainstDirectionBridgesNotchesOnTheWorkingSide) {
  struct Case {
    const char* name;
    double notch;  // height of the notch between x = 1 and x = 2
    std::vector<Want> want;
  } cases[] = {
      {"notch to the left", 1, {{'L', 0, 0, 1, 0}, {'L', 1, 0, 2, 0}, {'L', 2, 0, 3, 0}}},
      // Each wall of this notch turns to the left seen from its floor: rays carry the floor out
      // to the projections of the path's ends.
      {"notch to the right", -1, {{'L', 0, -1, 1, -1}, {'L', 1, -1, 2, -1}, {'L', 2, -1, 3, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    path_.append(Line({0, 0, 0}, {1, 0, 0}));
    path_.append(Line({1, 0, 0}, {1, c.notch, 0}));
    path_.append(Line({1, c.notch, 0}, {2, c.notch, 0}));
    path_.append(Line({2, c.notch, 0}, {2, 0, 0}));
    path_.append(Line({2, 0, 0}, {3, 0, 0}));
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StraightenAgainstDirection({1, 0, 0}, {1, 0, 0}, nullptr, 1, path_, out);
    const std::vector<CFeature> got = PathElements(out);
    out.close();
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      ExpectPt(got[k].start(), {c.want[k].sx, c.want[k].sy, 0}, 1e-9);
      ExpectPt(got[k].end(), {c.want[k].ex, c.want[k].ey, 0}, 1e-9);
    }
  }
}

TEST_F(TwoTipPaths, StraightenAgainstDirectionBridgesAnArcToTheLeft) {
  path_.append(Line({0, 0, 0}, {1, 0, 0}));
  path_.append(Arc({2, 0, 0}, 1, 180, 0, 0));  // clockwise over the top
  path_.append(Line({3, 0, 0}, {4, 0, 0}));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  StraightenAgainstDirection({1, 0, 0}, {1, 0, 0}, nullptr, 1, path_, out);
  const std::vector<CFeature> got = PathElements(out);
  out.close();
  ASSERT_EQ(got.size(), 3u);
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(+got[k].type, kFeatLine);
    ExpectPt(got[k].start(), {k == 0 ? 0.0 : k == 1 ? 1.0 : 3.0, 0, 0}, 1e-9);
    ExpectPt(got[k].end(), {k == 1 ? 3.0 : k == 0 ? 1.0 : 4.0, 0, 0}, 1e-9);
  }
}

}  // namespace
