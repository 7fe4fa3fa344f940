// Wall profiles: the tapered profile's chain, the shift by allowance and taper, the rise and the
// stepping along a profile.
#include "pathdata/walls/wall_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/stored_path.h"

namespace {

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
  std::vector<CFeature> all() {
    std::vector<CFeature> v;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      p.get(i, f);
      v.push_back(f);
    }
    return v;
  }
};

double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Every element starts where the one before ends, the chain runs from the far left at height 0
// to the far right at height h, and every arc's ends lie on its circle.
void ExpectChain(const std::vector<CFeature>& els, double h) {
  ASSERT_GE(els.size(), 2u);
  EXPECT_NEAR(els.front().start().x, -100000, 1e-9);
  EXPECT_NEAR(els.front().start().y, 0, 1e-9);
  EXPECT_NEAR(els.back().end().x, 100000, 1e-9);
  EXPECT_NEAR(els.back().end().y, h, 1e-9);
  for (size_t i = 1; i < els.size(); ++i) EXPECT_LT(Dist(els[i - 1].end(), els[i].start()), 1e-9) << i;
  for (const CFeature& f : els) {
    if (f.type != kFeatCircle) continue;
    const auto& c = f.u.std_feat.feat_type.acircle;
    const TPt3d ctr{c.centre[0], c.centre[1], 0};
    EXPECT_NEAR(Dist(f.start(), ctr), c.radius, 1e-7);
    EXPECT_NEAR(Dist(f.end(), ctr), c.radius, 1e-7);
  }
}

TEST(TaperProfile, VerticalWallsAndNoHeight) {
  XAccuracyScope acc(5e-5);
  struct Case {
    double a, z0, z1, s;
    bool built;
    double wallX;  // x of the (vertical) wall after the shift
  } cases[] = {
      {0, 0, -10, 0, true, 0},
      {4e-5, 0, -10, 0, true, 0},
      {90 - 4e-5, 0, -10, 0.3, true, 0.3},  // near 90: the allowance alone
      {0, 0, -10, 0.5, true, 0.5},
      {0, 5, 5.00004, 0, false, 0},
  };
  for (const Case& c : cases) {
    TempPath t;
    EXPECT_EQ(BuildTaperProfile(0, c.a, 0, c.z0, c.z1, c.z0, c.s, t.p), c.built) << c.a;
    if (!c.built) {
      EXPECT_EQ(t.p.count(), 0);
      continue;
    }
    const std::vector<CFeature> els = t.all();
    ExpectChain(els, c.z1 - c.z0);
    ASSERT_EQ(els.size(), 3u);
    EXPECT_NEAR(els[1].start().x, c.wallX, 1e-9);
    EXPECT_NEAR(els[1].end().x, c.wallX, 1e-9);
  }
}

TEST(TaperProfile, ShiftByAllowanceAndTaper) {
  XAccuracyScope acc(5e-5);
  TempPath t;
  // 45 degrees, allowance 1, reference 2 above the top: shift 1/cos 45 + 2 tan 45.
  ASSERT_TRUE(BuildTaperProfile(0, 45, 0, 0, -4, 2, 1, t.p));
  const std::vector<CFeature> els = t.all();
  ExpectChain(els, -4);
  const double g = 1 / std::cos(3.14159265358979323846 / 4) + 2;
  EXPECT_NEAR(els[1].start().x, g, 1e-9);
  EXPECT_NEAR(els[1].end().x, g - 4, 1e-9);
}

TEST(TaperProfile, FilletsOfAFallingVerticalWall) {
  XAccuracyScope acc(5e-5);
  TempPath t;
  ASSERT_TRUE(BuildTaperProfile(1, 0, 2, 0, -10, 0, 0, t.p));
  std::vector<CFeature> els = t.all();
  ExpectChain(els, -10);
  ASSERT_EQ(els.size(), 5u);
  const int32_t types[] = {kFeatLine, kFeatCircle, kFeatLine, kFeatCircle, kFeatLine};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(int32_t(els[i].type), types[i]) << i;
  EXPECT_NEAR(els[1].start().x, -1, 1e-9);
  EXPECT_NEAR(els[1].end().y, -1, 1e-9);
  EXPECT_EQ(int32_t(els[1].u.std_feat.feat_type.acircle.direction), 0);  // clockwise into the wall
  EXPECT_EQ(int32_t(els[1].ref()->type), 2);
  EXPECT_EQ(int32_t(els[2].ref()->type), 1);
  EXPECT_NEAR(els[2].end().y, -8, 1e-9);
  EXPECT_EQ(int32_t(els[3].u.std_feat.feat_type.acircle.direction), 1);
  EXPECT_NEAR(els[3].end().x, 2, 1e-9);
}

TEST(TaperProfile, FilletsLongerThanTheWallStayOneChain) {
  XAccuracyScope acc(5e-5);
  // Table of short walls where a fillet's tangent runs past the wall, then random profiles.
  struct Case {
    double r1, a, r2, h;
  } cases[] = {{2, 0, 1, -0.5}, {2, 10, 1, -0.5}, {0, 0, 3, -1}, {1, 20, 5, -3}, {1, 0, 1, 0.5}};
  for (const Case& c : cases) {
    TempPath t;
    ASSERT_TRUE(BuildTaperProfile(c.r1, c.a, c.r2, 0, c.h, 0, 0, t.p));
    ExpectChain(t.all(), c.h);
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> r(0, 3), ang(0, 40), hh(-8, 0);
  for (int i = 0; i < 200; ++i) {
    double h = hh(rng);
    if (std::fabs(h) < 0.01) continue;
    TempPath t;
    const double r1 = r(rng), a = ang(rng), r2 = r(rng);
    ASSERT_TRUE(BuildTaperProfile(r1, a, r2, 0, h, 0, 0, t.p));
    SCOPED_TRACE(testing::Message() << r1 << " " << a << " " << r2 << " " << h);
    ExpectChain(t.all(), h);
  }
}

TEST(WallProfile, RiseAndStepping) {
  XAccuracyScope acc(5e-5);
  struct Rise {
    TPt3d a, b;
    bool up;
    double rise;
  } rises[] = {{{0, 0, 0}, {1, 3, 0}, true, 3}, {{0, 2, 0}, {1, -1, 0}, false, -3}};
  for (const Rise& c : rises) {
    TempPath t;
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(c.a);
    f.set_end(c.b);
    t.p.append(f);
    double rise = 0;
    EXPECT_EQ(ProfileRise(t.p, rise), c.up);
    EXPECT_NEAR(rise, c.rise, 1e-12);
  }
  TempPath empty;
  double rise = 5;
  EXPECT_FALSE(ProfileRise(empty.p, rise));

  struct Step {
    double step;
    int points;
  } steps[] = {{3, 4}, {5, 2}, {10, 1}, {20, 1}};
  for (const Step& s : steps) {
    for (bool backwards : {false, true}) {
      TempPath t;
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start({0, 0, 0});
      f.set_end({10, 0, 0});
      t.p.append(f);
      std::vector<TPt3d> pts;
      TPt3d p;
      bool restart = true;
      while (StepWallProfile(t.p, s.step, restart, backwards, p, false)) {
        pts.push_back(p);
        restart = false;
        ASSERT_LT(pts.size(), 100u);
      }
      ASSERT_EQ(int(pts.size()), s.points) << s.step;
      EXPECT_NEAR(pts.back().x, backwards ? 0 : 10, 1e-12);
      EXPECT_NEAR(pts.front().x, backwards ? 10 - 10.0 / s.points : 10.0 / s.points, 1e-9);
    }
  }
}

TEST(WallProfile, PointTowardAndCrossLines) {
  TPt3d out;
  PointToward({10, 0, 0}, {0, 0, 0}, 2, out);
  EXPECT_NEAR(out.x, 2, 1e-12);
  CrossLines(out, {0, 1, 0}, {1, 0, 0}, {3, -1, 0}, {3, 5, 0});
  EXPECT_NEAR(out.x, 3, 1e-12);
  EXPECT_NEAR(out.y, 1, 1e-12);
}

}  // namespace

namespace {

TEST(WallProfile, PointAtHeight) {
  XAccuracyScope acc(5e-5);
  TempPath t;
  // A 45-degree wall falling from (0, 0) to (-4, -4), between the two level lines.
  ASSERT_TRUE(BuildTaperProfile(0, 45, 0, 0, -4, 0, 0, t.p));
  struct Case {
    double y;
    TPt3d want;
  } cases[] = {{-2, {-2, -2, 0}}, {-1, {-1, -1, 0}}, {-3.5, {-3.5, -3.5, 0}}};
  for (const Case& c : cases) {
    const TPt3d p = ProfilePointAt(t.p, c.y);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.y;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.y;
  }
  // Above the profile nothing is met and no element ends there: (0, 0).
  const TPt3d none = ProfilePointAt(t.p, 7);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

}  // namespace

namespace {

// The offset of a vertical wall 10 high: the level line, the wall and the far level line move
// by the distance; the inside corner at the foot is trimmed and the outside one at the top
// rounded, so the result stays one chain.
TEST(WallProfile, OffsetMovesTheWallAndKeepsOneChain) {
  struct Case {
    int32_t side;
    double distance, wallX;
  };
  const Case cases[] = {{0, 0.5, -0.5}, {1, 0.25, 0.25}};
  gPollAbort = 0;  // no user to ask for a stop
  for (const Case& c : cases) {
    TempPath profile, out;
    ASSERT_TRUE(BuildTaperProfile(0, 0, 0, 0, 10, 0, 0, profile.p));
    OffsetWallProfile(profile.p, c.distance, out.p, c.side);
    const auto els = out.all();
    ASSERT_FALSE(els.empty()) << c.side;
    for (size_t i = 1; i < els.size(); ++i)
      EXPECT_LT(Dist(els[i - 1].end(), els[i].start()), 1e-9) << c.side << " at " << i;
    int walls = 0;
    for (const CFeature& f : els)
      if (f.type == kFeatLine && std::fabs(f.start().x - f.end().x) < 1e-9 &&
          std::fabs(f.start().y - f.end().y) > 1) {
        ++walls;
        EXPECT_NEAR(f.start().x, c.wallX, 1e-9) << c.side;
      }
    EXPECT_EQ(walls, 1) << c.side;
    // The far level lines lie the distance above or below their levels.
    const double shift = c.side == 0 ? c.distance : -c.distance;
    EXPECT_NEAR(els.front().start().y, shift, 1e-9) << c.side;
    EXPECT_NEAR(els.back().end().y, 10 + shift, 1e-9) << c.side;
  }
  gPollAbort = 1;
  gNextAbortPollTick = 0;
}

}  // namespace
