#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/cutpart/sector_breaks.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "pathdata/elements/feature.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr auto Move = lathefix::Line;

TPt3d Unit(double x, double y, double z) {
  TPt3d v{x, y, z};
  v.normalize(1.0, 1e-15);
  return v;
}

// The swept side of unit direction (a, e) turned by t about z, against the view: a (vx cos t + vy sin t)
// - e vz, zero on the silhouette. Written out here from the geometry, not from the code.
double Edge(double a, double e, const TPt3d& v, double deg) {
  const double t = deg * kPi / 180;
  return a * (v.x * std::cos(t) + v.y * std::sin(t)) - e * v.z;
}

TEST(SectorBreaks, SilhouetteAnglesStandSquareToTheView) {
  struct Case {
    double a, e;
    TPt3d v;
  };
  const Case cases[] = {{1, 0, Unit(0, 1, 0.3)},       {-1, 0, Unit(0.2, 1, 0.4)},
                        {0.8, 0.6, Unit(0.3, 0.9, 0.5)}, {0.6, -0.8, Unit(-0.5, 0.5, 0.2)},
                        {-std::sqrt(0.5), std::sqrt(0.5), Unit(1, 0.2, -0.6)}};
  for (const Case& c : cases) {
    double ang[2];
    ASSERT_TRUE(SweepSilhouetteAngles(c.a, c.e, c.v, ang)) << c.a << " " << c.e;
    EXPECT_LE(ang[0], ang[1]);
    for (double t : ang) {
      EXPECT_NEAR(Edge(c.a, c.e, c.v, t), 0, 1e-6) << c.a << " " << c.e << " at " << t;
      // The facing really changes there.
      EXPECT_NE(FacesViewerAt(c.a, c.e, c.v, t - 1), FacesViewerAt(c.a, c.e, c.v, t + 1)) << t;
    }
  }
  // Seen square to the spindle (the view without x or z in slot space) both silhouettes lie
  // half a turn apart, where the swept side passes edge-on above and below the axis; the solver
  // gave the same angle twice, and a whole turn was drawn as one chunk folded onto itself.
  for (const Case& c : {Case{1, 0, TPt3d{0, 1, 0}}, Case{0.8, 0.6, TPt3d{0, -1, 0}}}) {
    double ang[2];
    ASSERT_TRUE(SweepSilhouetteAngles(c.a, c.e, c.v, ang)) << c.a;
    EXPECT_NEAR(ang[1] - ang[0], 180, 1e-9) << c.a;
    for (double t : ang) EXPECT_NEAR(Edge(c.a, c.e, c.v, t), 0, 1e-9) << c.a << " at " << t;
  }
  double ang[2];
  EXPECT_FALSE(SweepSilhouetteAngles(0.001, 1, Unit(0, 1, 0.3), ang));  // a radial move
  EXPECT_FALSE(SweepSilhouetteAngles(1, 0, TPt3d{0, 0, 1}, ang));      // looking along z
  EXPECT_FALSE(SweepSilhouetteAngles(0.3, 0.95, Unit(0, 0.2, 1), ang));  // never edge-on
}

TEST(SectorBreaks, MoveSectorsAreTheBoundariesWhereTheFacingFlips) {
  const TPt3d v = Unit(0.3, 0.9, 0.5);
  for (const CFeature& m : {Move(0, 0, 2, 1.5), Move(3, 1, 1, 1), Move(0, 2, 1.2, 0.4)}) {
    int32_t sa = -1, sb = -1;
    ASSERT_TRUE(MoveSilhouetteSectors(m, v, sa, sb));
    const TPt3d d = m.end() - m.start();
    const double L = std::hypot(d.x, d.y), a = d.x / L, e = d.y / L;
    for (int32_t b : {sa, sb}) {
      EXPECT_GE(b, 0);
      EXPECT_LE(b, 32);
      // Half a sector either side of the boundary the side faces differently: the silhouette
      // lies within that sector pair.
      EXPECT_NE(Edge(a, e, v, (b - 0.5) * 11.25) > 0, Edge(a, e, v, (b + 0.5) * 11.25) > 0) << b;
    }
  }
  int32_t sa, sb;
  EXPECT_FALSE(MoveSilhouetteSectors(Move(1, 1, 1, 1), v, sa, sb));
}

TEST(SectorBreaks, BreaksAreInsertedInOrderOnce) {
  std::vector<int32_t> list{32};
  struct Step {
    int32_t s;
    std::vector<int32_t> want;
  };
  const Step steps[] = {{5, {5, 32}},          {0, {5, 32}},         {5, {5, 32}},
                        {3, {3, 5, 32}},       {20, {3, 5, 20, 32}}, {32, {3, 5, 20, 32}},
                        {1, {1, 3, 5, 20, 32}}};
  for (const Step& st : steps) {
    InsertSectorBreak(list, st.s);
    EXPECT_EQ(list, st.want) << st.s;
  }
}

}  // namespace
