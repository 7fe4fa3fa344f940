#include "geometry/cs_find.h"
#include "geometry/tests/cs_fixture.h"

namespace {
using namespace cstest;

class CSFind : public CSTest {};

TEST_F(CSFind, ExactSearchPrefersTheCurrentCSWhenAsked) {
  LoadCSList();
  const trMatrix m = Rot({0, 0, 1}, 20, {1, 2, 3});
  const int16_t a = NewCSFromMatrix(m, 1, "A");
  const int16_t b = NewCSFromMatrix(m, 1, "B");
  const int16_t other = NewCSFromMatrix(m, 2, "Other work piece");
  ASSERT_TRUE(SetCurCS(b, false));
  CSMatchRec r;
  EXPECT_EQ(FindCSForMatrix(r, m, 0, true, 1, 0).cs, b);
  EXPECT_EQ(FindCSForMatrix(r, m, 0, false, 1, 0).cs, a);
  EXPECT_EQ(FindCSForMatrix(r, m, b, false, 1, 0).cs, b);  // preferred first
  EXPECT_EQ(FindCSForMatrix(r, m, 0, false, 2, 0).cs, other);
  EXPECT_EQ(r.planeMatch + r.reversed + r.turningMatch, 0);
  EXPECT_EQ(FindCSLikeCS(r, other, 0).cs, other);
}

TEST_F(CSFind, SamePlaneSearchByMode) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {0, 0, 5}), 1, "A");
  const int16_t flipped = NewCSFromMatrix(Rot({1, 0, 0}, 180, {3, 3, 7}), 1, "Under");
  struct Case {
    trMatrix m;
    int mode;
    int16_t cs;
    uint8_t reversed, plane;
  } cases[] = {
      {Rot({0, 0, 1}, 75, {9, 9, 5}), 0, 0, 0, 0},          // exact only
      {Rot({0, 0, 1}, 75, {9, 9, 5}), 2, a, 0, 1},          // same plane, other rotation
      {Rot({0, 0, 1}, 75, {9, 9, 6}), 2, 0, 0, 1},          // another height
      {Rot({0, 0, 1}, 75, {0, 0, 7}), 2, 0, 1, 1},          // only a reversed plane at 7
      {Rot({0, 0, 1}, 75, {0, 0, 7}), 3, flipped, 1, 1},
  };
  for (const Case& c : cases) {
    CSMatchRec r;
    FindCSForMatrix(r, c.m, 0, false, 1, c.mode);
    EXPECT_EQ(r.cs, c.cs) << c.mode;
    EXPECT_EQ(r.planeMatch, c.plane) << c.mode;
    if (c.cs != 0) {
      EXPECT_EQ(r.reversed, c.reversed) << c.mode;
    }
  }
}

TEST_F(CSFind, TurningCSsOfALatheWorkPiece) {
  machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsLatheCS(1));
  std::vector<int16_t> list;
  GetLatheCSsOfWP(1, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1}));
  // One lathe CS answers whatever the direction.
  const TPt3d along{1, 0, 0};
  EXPECT_EQ(FindTurningCS(1, false, &along), 1);
  EXPECT_EQ(FindTurningCS(2, false, &along), 0);  // work piece 2 does not spin

  trMatrix turned = Rot({0, 0, 1}, 90, {});
  ConcatMatrices(turned, *GetCSMatrix(1));
  const int16_t t = NewCSFromMatrix(turned, 1, "Turned");
  NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "Mill");
  GetLatheCSsOfWP(1, list);
  ASSERT_EQ(list.size(), 2u);
  const TPt3d zt{turned.m[0][2], turned.m[1][2], turned.m[2][2]};
  const TPt3d back{-zt.x, -zt.y, -zt.z};
  EXPECT_EQ(FirstCSWithZAlong(list, back), t);  // either sense
  EXPECT_EQ(FindTurningCS(1, false, &zt), t);
  EXPECT_EQ(FindTurningCS(1, false, nullptr), list[0]);

  CSMatchRec r;
  FindCSForMatrix(r, *GetCSMatrix(1), 0, false, 1, 1);
  EXPECT_EQ(r.cs, 1);
  EXPECT_EQ(r.turningMatch, 0);
  // A lathe matrix that no CS has exactly: mode 1 asks the turning search.
  trMatrix between = Rot({0, 0, 1}, 45, {});
  ConcatMatrices(between, *GetCSMatrix(1));
  FindCSForMatrix(r, between, 0, false, 1, 1);
  EXPECT_EQ(r.turningMatch, 1);
  EXPECT_EQ(r.planeMatch, 0);
  EXPECT_TRUE(r.cs == 1 || r.cs == t);
  FindCSForMatrix(r, between, 0, false, 1, 2);
  EXPECT_EQ(r.turningMatch, 0);
  EXPECT_EQ(r.planeMatch, 1);
  EXPECT_EQ(r.cs, 0);
}

TEST_F(CSFind, ZAxisRelations) {
  LoadCSList();
  const int16_t up = NewCSFromMatrix(Rot({0, 0, 1}, 40, {1, 2, 3}), 1, "Up");
  const int16_t down = NewCSFromMatrix(Rot({1, 0, 0}, 180, {}), 1, "Down");
  const int16_t side = NewCSFromMatrix(Rot({1, 0, 0}, 90, {}), 1, "Side");
  bool rev = true;
  EXPECT_TRUE(CSZAxesParallel(1, up, &rev));
  EXPECT_FALSE(rev);
  EXPECT_TRUE(CSZAxesParallel(1, down, &rev));
  EXPECT_TRUE(rev);
  EXPECT_TRUE(CSZAxesCoincide(1, up));
  EXPECT_FALSE(CSZAxesCoincide(1, down));
  EXPECT_FALSE(CSZAxesParallel(1, side, nullptr));
  EXPECT_TRUE(CSZAxisPerpendicular(1, side));
  EXPECT_FALSE(CSZAxisPerpendicular(1, up));
}

TEST(TurningPlane, FromPoints) {
  const double saved = xAccuracy;
  xAccuracy = 0.0001;  // points closer than 0.02 count as one
  struct Case {
    std::vector<TPt3d> pts;
    bool found;
    TPt3d normal;
  } cases[] = {
      {{}, false, {}},
      {{{0.01, 0.01, 5}}, false, {}},                       // on the spindle axis
      {{{0.01, 0, 1}, {0.01, 0, 9}}, false, {}},             // both on the axis, only Z differs
      {{{3, 0, 1}, {3, 0, 9}}, true, {0, -1, 0}},             // through the point and the axis
      {{{1, 1, 0}, {1.01, 1, 0}, {1, 4, 0}}, true, {-1, 0, 0}},  // the near point is skipped
  };
  for (const Case& c : cases) {
    TPt3d n{};
    ASSERT_EQ(TurningPlaneFromPoints(c.pts, n), c.found) << c.pts.size();
    if (!c.found) continue;
    EXPECT_NEAR(n.x, c.normal.x, 1e-12);
    EXPECT_NEAR(n.y, c.normal.y, 1e-12);
    EXPECT_EQ(n.z, 0);
  }
  xAccuracy = saved;
}

}  // namespace
