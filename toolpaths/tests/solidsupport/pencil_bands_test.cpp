// The geometry of pencil bands over hand-made rung paths: valley cross-sections whose reach
// follows from the wall angle, trims and step points at distances worked out by hand, the
// monotone test of connections, and the parallel passes linked from hand-placed step points.
#include "toolpaths/solidsupport/pencil_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/reader_copy.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/tests/links/links_test_support.h"

namespace {

constexpr double kDeg = M_PI / 180;

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

void ExpectPt(const TPt3d& got, const TPt3d& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

class PencilBands : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetRetractSettings();
    SetRetractMode(1);
    SetRetractHeights(5, 0);
    SetClearanceZ(10);
    SetGapTolerance(0.01);  // 20 x the cut tolerance: 0.2
    SetPathTolerance(0.01);
    ASSERT_TRUE(path_.open(2, -1));
    info_ = linktest::ContourInfo(10, 5, 1, 1);
  }
  void TearDown() override {
    path_.close();
    SetRetractSettings(saved_);
  }
  void Polyline(CPath& p, const std::vector<TPt3d>& pts) {
    p.clear();
    for (size_t i = 1; i < pts.size(); ++i) p.append(Line(pts[i - 1], pts[i]));
  }
  // A valley cross-section along X: walls rising at `slope` degrees either side of the origin.
  void Valley(double slope, double half = 5) {
    const double t = std::tan(slope * kDeg);
    Polyline(path_, {{-half, 0, half * t}, {0, 0, 0}, {half, 0, half * t}});
  }
  // Start of every move, then the last end.
  static std::vector<TPt3d> Points(CPath& p, std::vector<int32_t>* types = nullptr) {
    std::vector<TPt3d> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      p.get(i, f);
      if (!IsPathMotionType(f.type)) continue;
      if (out.empty()) out.push_back(f.start());
      out.push_back(f.end());
      if (types) types->push_back(int32_t(f.type));
    }
    return out;
  }

  RetractSettings saved_;
  trOpInfo info_;
  CPath path_;
};

TEST_F(PencilBands, StepCounts) {
  const struct {
    double M, S;
    int16_t steps;
  } cases[] = {{2.5, 1, 3}, {1, 1, 1}, {1 + 5e-11, 1, 1}, {0.9, 1, 0}, {2, 1, 2}, {-3.4e38, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(BandStepCount(c.M, c.S), c.steps) << c.M;
}

TEST_F(PencilBands, TheReachFollowsTheValleyAngle) {
  // Walls at 45 degrees meet at a right angle: the full reach; at 30 degrees they meet at 120
  // and the profile turns by 60 there: w / tan(60); a flat run keeps almost nothing. A valley
  // sharper than a right angle (walls at 60, turn 120) reads its turn as the supplement, 60.
  // The arcsine is ill-conditioned next to a right angle (an error of about sqrt(2 x 1e-16)).
  const struct {
    double slope, want;
  } cases[] = {{45, 4}, {30, 4 / std::tan(60 * kDeg)}, {60, 4 / std::tan(60 * kDeg)}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slope);
    Valley(c.slope);
    EXPECT_NEAR(AdjustReach(0, path_, {0, 0, 0}, 4), c.want, 1e-7);
  }
}

TEST_F(PencilBands, TrimmingKeepsTheReachEachSideOfTheNearestPoint) {
  // One straight element: the kept part runs 2 either side of the point nearest (1, 0.3).
  Polyline(path_, {{-5, 0, 0}, {5, 0, 0}});
  double reach = 2;
  TPt3d m;
  int32_t idx = -2;
  TrimRungPath({1, 0.3, 0}, path_, false, reach, &m, &idx);
  ExpectPt(m, {1, 0, 0});
  EXPECT_EQ(idx, 0);
  auto pts = Points(path_);
  ASSERT_EQ(pts.size(), 2u);
  ExpectPt(pts[0], {-1, 0, 0});
  ExpectPt(pts[1], {3, 0, 0});

  // A right-angled valley of three elements a side, adjusted (unchanged at 90 degrees): 2 along
  // each wall from the bottom.
  Polyline(path_, {{-6, 0, 6}, {-3, 0, 3}, {-1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {3, 0, 3}, {6, 0, 6}});
  reach = 2;
  TrimRungPath({0, 0, 0}, path_, true, reach, &m, &idx);
  EXPECT_NEAR(reach, 2, 1e-7);  // the arcsine next to a right angle, as above
  ExpectPt(m, {0, 0, 0});
  pts = Points(path_);
  const double s = std::sqrt(2.0);
  ASSERT_EQ(pts.size(), 5u);
  ExpectPt(pts.front(), {-s, 0, s}, 1e-7);
  ExpectPt(pts[1], {-1, 0, 1});
  ExpectPt(pts[2], {0, 0, 0});
  ExpectPt(pts.back(), {s, 0, s}, 1e-7);
  EXPECT_EQ(idx, 1);  // (-1, 0, 1) -> (0, 0, 0), the element the point was found on

  // A point beyond the path's end: the end is the nearest position.
  Polyline(path_, {{0, 0, 0}, {4, 0, 0}});
  reach = 1;
  TrimRungPath({9, 0, 0}, path_, false, reach, &m, &idx);
  ExpectPt(m, {4, 0, 0});
  pts = Points(path_);
  ExpectPt(pts.front(), {3, 0, 0});
  ExpectPt(pts.back(), {4, 0, 0});

  // No motion: nothing changes, index -1.
  path_.clear();
  TrimRungPath({0, 0, 0}, path_, true, reach, nullptr, &idx);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(PencilBands, PointsAlongThePath) {
  Polyline(path_, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 3, 0}, {2, 3, 4}});
  const struct {
    int32_t index;
    TPt3d p;
    double x;
    bool forward;
    TPt3d want;
  } cases[] = {
      {0, {1, 0, 0}, 0.5, true, {1.5, 0, 0}},
      {0, {1, 0, 0}, 2, true, {2, 1, 0}},
      {0, {1, 0, 0}, 4.5, true, {2, 3, 0.5}},  // over the empty element
      {0, {1, 0, 0}, 50, true, {2, 3, 4}},     // past the end: the last point
      {1, {2, 2, 0}, 2.5, false, {1.5, 0, 0}},
      {1, {2, 2, 0}, 50, false, {0, 0, 0}},
      {-1, {2, 2, 0}, 1, true, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    ExpectPt(PointAlongPath(path_, c.index, c.p, c.x, c.forward), c.want);
  }
}

TEST_F(PencilBands, StepPointsAtEvenDistancesOnEachSide) {
  // Reach 2.5 at stepover 1: three steps of 0.833 from the chain point at the origin.
  SurfaceParams params;
  params.bandSteps = BandStepCount(2.5, 1);
  ASSERT_EQ(params.bandSteps, 3);
  std::vector<RungPath> rungs(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(rungs[size_t(i)].path.open(2, -1));
    Polyline(rungs[size_t(i)].path, {{-2.5, double(i), 0}, {2.5, double(i), 0}});
    rungs[size_t(i)].x = 0;
    rungs[size_t(i)].y = i;
    rungs[size_t(i)].feature = 0;
    rungs[size_t(i)].reach = 2.5;
  }
  StepPointList pts;
  StepPointsOnRungs(rungs, params, pts, 1);
  StepPointsOnRungs(rungs, params, pts, -1);
  ASSERT_EQ(pts.count, 12);
  const double at[] = {2.5 / 3, 5.0 / 3, 2.5};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const BandStepPoint& p = pts.data[i];
    const int side = i < 6 ? 1 : -1;
    EXPECT_EQ(p.side, side);
    EXPECT_EQ(p.step, i % 3);
    EXPECT_NEAR(p.x, side * at[i % 3], 1e-12);
    EXPECT_NEAR(p.y, (i / 3) % 2, 1e-12);
  }
  for (RungPath& r : rungs) r.path.close();
}

TEST_F(PencilBands, ConnectionsThatTurnBackBecomeOneLine) {
  const struct {
    std::vector<TPt3d> pts;
    bool monotone;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 5}}, true},
      {{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}}, false},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},  // each pair turns at most 90 degrees
      {{}, true},
  };
  for (const auto& c : cases) {
    Polyline(path_, c.pts);
    EXPECT_EQ(IsMonotoneXY(path_), c.monotone);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    AppendConnection(path_, out);
    EXPECT_EQ(path_.count(), 0);
    EXPECT_EQ(out.count(), c.pts.empty() ? 0 : c.monotone ? int32_t(c.pts.size()) - 1 : 1);
    out.close();
  }
}

TEST_F(PencilBands, ParallelPassesZigZagFromOneSideOverTheChainToTheOther) {
  SurfaceParams params;
  params.bandSteps = 1;
  StepPointList pts;
  for (int side : {1, -1})
    for (int x = 0; x <= 4; ++x) {
      BandStepPoint p;
      p.side = side;
      p.step = 0;
      p.x = x;
      p.y = side;
      pts.Add(p);
    }
  Polyline(path_, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  CPathReader chain(&path_, 0, path_.count() - 1);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  ASSERT_EQ(LinkParallelPasses(pts, params, chain, out, 9, info_), 0);
  std::vector<int32_t> types;
  const auto got = Points(out, &types);
  const std::vector<TPt3d> want = {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}, {3, -1, 0}, {4, -1, 0}, {4, 0, 0},
                                   {2, 0, 0},  {0, 0, 0},  {0, 1, 0},  {1, 1, 0},  {2, 1, 0},  {3, 1, 0},
                                   {4, 1, 0}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ExpectPt(got[i], want[i]);
  for (int32_t t : types) EXPECT_EQ(t, kFeatLine);
  out.close();
}

TEST_F(PencilBands, AGapBreaksThePassAndNearEndsCloseIt) {
  SurfaceParams params;
  params.bandSteps = 1;
  StepPointList pts;
  // Side +1 only: x = 0 .. 4, then 9 .. 13 (a gap of 5 beyond sqrt(9)); each part is longer
  // than sqrt(9), so neither is closed.
  for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, 9.0, 10.0, 11.0, 12.0, 13.0}) {
    BandStepPoint p;
    p.side = 1;
    p.x = x;
    p.y = 1;
    pts.Add(p);
  }
  path_.clear();
  CPathReader chain(&path_, 0, -1);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  ASSERT_EQ(LinkParallelPasses(pts, params, chain, out, 9, info_), 0);
  std::vector<int32_t> types;
  const auto got = Points(out, &types);
  ExpectPt(got.front(), {0, 1, 0});
  ExpectPt(got.back(), {13, 1, 0});
  // The gap is crossed by a retract (rapids), not by a feed line.
  int rapids = 0;
  for (int32_t t : types) rapids += t == kFeatRapid;
  EXPECT_GT(rapids, 0);
  for (size_t i = 0; i + 1 < got.size(); ++i)
    if (types[i] == kFeatLine && got[i].z == 0 && got[i + 1].z == 0) EXPECT_LE(std::fabs(got[i + 1].x - got[i].x), 1 + 1e-9);
  out.close();

  // A ring of points whose ends meet within sqrt(a): closed by a LINE back to its first point
  // beside a closed chain; beside an open chain the pass ends where its points end, as a line
  // back would cut straight across the band.
  StepPointList ring;
  const TPt3d sq[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}};
  for (const TPt3d& q : sq) {
    BandStepPoint p;
    p.side = -1;
    p.x = q.x;
    p.y = q.y;
    ring.Add(p);
  }
  CPath loop;
  ASSERT_TRUE(loop.open(2, -1));
  for (const auto& [a, b] : {std::pair<TPt3d, TPt3d>{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 0, 0}}})
    loop.append(Line(a, b));
  CPathReader ringChain(&loop, 0, -1);
  CPath closed;
  ASSERT_TRUE(closed.open(2, -1));
  ASSERT_EQ(LinkParallelPasses(ring, params, ringChain, closed, 9, info_), 0);
  const auto r = Points(closed);
  ExpectPt(r.front(), {0, 0, 0});
  ExpectPt(r.back(), {0, 0, 0});
  closed.close();
  loop.close();
  CPath open;
  ASSERT_TRUE(open.open(2, -1));
  ASSERT_EQ(LinkParallelPasses(ring, params, chain, open, 9, info_), 0);
  const auto o = Points(open);
  ExpectPt(o.front(), {0, 0, 0});
  ExpectPt(o.back(), {0, 1, 0});
  open.close();
}

}  // namespace
