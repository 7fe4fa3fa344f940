// The plug-in interface's path calls: type codes, arc angles, attribute fields and the sagitta
// shapes, checked against the circle through the chord computed here from first principles.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"

namespace {

// The packed record's arc fields, read by value.
int32_t ArcDir(const CFeature& f) { return f.u.std_feat.feat_type.acircle.direction; }
double ArcRadius(const CFeature& f) { return f.u.std_feat.feat_type.acircle.radius; }

class PluginPathCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override { path_.close(); }

  void AddArc(double a0, double a1, int32_t dir) {
    const double r = 2;
    const TPt3d c{1, 1, 0};
    const TPt3d s{c.x + r * std::cos(a0 * M_PI / 180), c.y + r * std::sin(a0 * M_PI / 180), 0};
    const TPt3d e{c.x + r * std::cos(a1 * M_PI / 180), c.y + r * std::sin(a1 * M_PI / 180), 0};
    path_.append(MakeArcFeature(s, e, c, r, dir));
  }

  CPath path_;
};

TEST_F(PluginPathCalls, ApiTypeCodes) {
  struct Case {
    int32_t type;
    int32_t status;
    int32_t code;
  } cases[] = {{kFeatPoint, 0, 1},  {kFeatLine, 0, 2},    {kFeatCircle, 0, 3},  {kFeatRapid, 0, 8},
               {kFeatCTool, 0, 9},  {kFeatCurveSpan, 0, 4}, {kFeatSpline, 0, 4}, {kFeatLineIJK, 0, 7},
               {kFeatArcThread, 0, 30}, {kFeatNothing, -1, 77}, {kFeatCubic, -1, 77}, {13, -1, 77}};
  for (const Case& c : cases) {
    int32_t out = 77;
    EXPECT_EQ(ToApiFeatType(c.type, &out), c.status) << c.type;
    EXPECT_EQ(out, c.code) << c.type;
  }
}

TEST_F(PluginPathCalls, ArcAnglesFollowTheDirection) {
  AddArc(350, 10, 1);  // counter-clockwise across 0
  AddArc(10, 350, 0);  // clockwise across 0
  AddArc(90, 180, 1);
  AddArc(180, 90, 0);
  const double expect[][2] = {{350, 370}, {10, -10}, {90, 180}, {180, 90}};
  for (int32_t i = 0; i < 4; ++i) {
    double a0 = 0, a1 = 0;
    ASSERT_EQ(PathArcAngles(path_, i, &a0, &a1), 0);
    EXPECT_NEAR(a0, expect[i][0], 1e-9) << i;
    EXPECT_NEAR(a1, expect[i][1], 1e-9) << i;
  }
  TPt3d c;
  double r = 0;
  ASSERT_EQ(PathArcCircle(path_, 0, &c, &r), 0);
  EXPECT_DOUBLE_EQ(r, 2);
  EXPECT_DOUBLE_EQ(c.x, 1);
}

TEST_F(PluginPathCalls, QueriesRefuseBadIndexAndWrongType) {
  ASSERT_EQ(AppendPathLine(path_, {0, 0, 0}, {1, 0, 0}, 1), 0);
  TPt3d s{9, 9, 9};
  int32_t dir = 7;
  double a = 5;
  int32_t n = 0;
  EXPECT_EQ(PathFeatCount(path_, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(PathLineEnds(path_, 1, &s, nullptr), -1);
  EXPECT_EQ(PathLineEnds(path_, -1, &s, nullptr), -1);
  EXPECT_EQ(PathArcEnds(path_, 0, &s, nullptr, &dir), -1);
  EXPECT_EQ(PathArcAngles(path_, 0, &a, nullptr), -1);
  EXPECT_EQ(s.x, 9);
  EXPECT_EQ(dir, 7);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(PathLineEnds(path_, 0, &s, nullptr), 0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(AppendPathLine(path_, {0, 0, 0}, {1, 0, 0}, 3), -1);
  EXPECT_EQ(path_.count(), 1);
  int32_t type = 0;
  ASSERT_EQ(AppendPathLine(path_, {0, 0, 0}, {1, 0, 0}, 0), 0);
  ASSERT_EQ(PathFeatApiType(path_, 1, &type), 0);
  EXPECT_EQ(type, 8);
}

TEST_F(PluginPathCalls, AttributeFields) {
  ASSERT_EQ(AppendPathLine(path_, {0, 0, 0}, {1, 0, 0}, 1), 0);
  int32_t v = 0;
  ASSERT_EQ(PathFeatAttField(path_, 0, 0, &v), 0);
  EXPECT_EQ(v, -1);  // a new element has no attribute fields
  for (int32_t n = 0; n < 3; ++n) {
    CFeature f;
    path_.get(0, f);
    f.set_nibble(n, n + 1, true);
    path_.put(0, f);
  }
  ASSERT_EQ(SetPathFeatAttField(path_, 0, 3, 2), 0);
  for (int32_t n = 0; n < 3; ++n) {
    ASSERT_EQ(PathFeatAttField(path_, 0, n, &v), 0);
    EXPECT_EQ(v, 0) << n;
  }
  ASSERT_EQ(PathFeatAttField(path_, 0, 3, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(PathFeatAttField(path_, 0, 8, &v), -1);
  EXPECT_EQ(PathFeatAttField(path_, 0, -1, &v), -1);
  EXPECT_EQ(SetPathFeatAttField(path_, 0, 8, 1), -1);
  EXPECT_EQ(SetPathFeatAttField(path_, 4, 0, 1), -1);
}

// Each segment of a shape: a LINE for sagitta 0 or a tiny chord; otherwise the arc whose middle
// lies the sagitta away from the chord's middle, to the right for a positive one.
TEST_F(PluginPathCalls, ShapeSegmentsFromSagittas) {
  struct Case {
    ShapePoint a, b;
    int32_t type;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 0}, kFeatLine},
      {{0, 0, 1}, {4, 0, 0}, kFeatCircle},    // minor arc, counter-clockwise
      {{0, 0, -1}, {4, 0, 0}, kFeatCircle},   // minor arc, clockwise
      {{0, 0, 3.5}, {4, 0, 0}, kFeatCircle},  // major arc (sagitta beyond the radius)
      {{1, 1, 2}, {1, 3, 0}, kFeatCircle},    // half circle
      {{0, 0, 0.5}, {1e-13, 0, 0}, kFeatLine},
  };
  for (const Case& c : cases) {
    path_.clear();
    const ShapePoint pts[2] = {c.a, c.b};
    ASSERT_EQ(AppendBulgeShape(path_, 2, pts, 1.5), 0);
    ASSERT_EQ(path_.count(), 1);
    CFeature f;
    path_.get(0, f);
    const int32_t type = f.type;
    ASSERT_EQ(type, c.type);
    EXPECT_EQ(f.start().z, 1.5);
    EXPECT_EQ(f.end().z, 1.5);
    EXPECT_NEAR(f.end().x, c.b.x, 1e-12);
    EXPECT_NEAR(f.end().y, c.b.y, 1e-12);
    if (c.type != kFeatCircle) continue;
    const double h = c.a.sagitta;
    const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y, len = std::hypot(dx, dy);
    // The arc's middle: the chord's middle moved h along the chord's right normal.
    const TPt3d want{(c.a.x + c.b.x) / 2 + h * dy / len, (c.a.y + c.b.y) / 2 - h * dx / len, 1.5};
    TPt3d mid;
    ASSERT_TRUE(f.eval(0.5, &mid, nullptr));
    EXPECT_NEAR(mid.x, want.x, 1e-9) << h;
    EXPECT_NEAR(mid.y, want.y, 1e-9) << h;
    const int32_t dir = f.u.std_feat.feat_type.acircle.direction;
    const double radius = f.u.std_feat.feat_type.acircle.radius;
    EXPECT_EQ(dir, h > 0 ? 1 : 0);
    EXPECT_NEAR(radius, (len * len / 4 + h * h) / (2 * std::fabs(h)), 1e-12);
  }
  path_.clear();
  const ShapePoint one[1] = {{0, 0, 0}};
  EXPECT_EQ(AppendBulgeShape(path_, 1, one, 0), 0);
  EXPECT_EQ(path_.count(), 0);
}

// The bulge arc of the half circle over (0, 0)-(10, 0): radius 5 about (5, 0), counter-clockwise
// through (5, -5) for bulge 5, the mirror through (5, 5) clockwise for -5; no arc for a zero
// bulge or a chord shorter than 1e-12.
TEST_F(PluginPathCalls, BulgeArcsOfAHalfCircle) {
  struct Case {
    double bulge;
    double radius;
    int32_t dir;
    TPt3d through;
  } cases[] = {{5, 5, 1, {5, -5, 0}}, {-5, -5, 0, {5, 5, 0}}};
  for (const Case& c : cases) {
    TPt3d centre{9, 9, 9};
    double r = 0;
    ASSERT_TRUE(BulgeToArcCenter({0, 0, 0}, {10, 0, 0}, c.bulge, &centre, &r)) << c.bulge;
    EXPECT_NEAR(r, c.radius, 1e-12);
    EXPECT_NEAR(centre.x, 5, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    CFeature f;
    MakeBulgeFeature({0, 0, 0}, {10, 0, 0}, c.bulge, f);
    ASSERT_EQ(int32_t(f.type), kFeatCircle);
    EXPECT_EQ(ArcDir(f), c.dir);
    EXPECT_NEAR(ArcRadius(f), 5, 1e-12);
    TPt3d mid;
    ASSERT_TRUE(f.eval(0.5, &mid, nullptr));
    EXPECT_NEAR(mid.x, c.through.x, 1e-9) << c.bulge;
    EXPECT_NEAR(mid.y, c.through.y, 1e-9) << c.bulge;
  }
  TPt3d centre{9, 9, 9};
  double r = 7;
  EXPECT_FALSE(BulgeToArcCenter({0, 0, 0}, {10, 0, 0}, 0, &centre, &r));
  EXPECT_FALSE(BulgeToArcCenter({1, 1, 0}, {1 + 1e-13, 1, 5}, 2, &centre, &r));
  EXPECT_EQ(r, 7);
  EXPECT_EQ(centre.x, 9);
  CFeature f;
  MakeBulgeFeature({1, 2, 3}, {4, 6, 3}, 0, f);
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  // The centre's height is halfway between the ends.
  ASSERT_TRUE(BulgeToArcCenter({0, 0, 2}, {10, 0, 4}, 5, &centre, nullptr));
  EXPECT_NEAR(centre.z, 3, 1e-12);
}

// A closed bulge shape, a 10 x 6 rectangle whose corner at (10, 6) is rounded with radius 2 (a
// quarter circle's bulge is r (1 - cos 45)), at z = -1; then the same in 3-D with its own
// heights. Every element starts where the one before ended, and the corner arc meets the
// circle about (8, 4) of radius 2 at its middle.
TEST_F(PluginPathCalls, BulgeShapesRunPointToPoint) {
  const double b = 2 * (1 - std::cos(M_PI / 4));
  const double pts[] = {0, 0, 0, 10, 0, 0, 10, 4, b, 8, 6, 0, 0, 6, 0, 0, 0, 0};
  ShapeFromBulgePoints(pts, 6, -1, path_);
  ASSERT_EQ(path_.count(), 5);
  const int32_t types[] = {kFeatLine, kFeatLine, kFeatCircle, kFeatLine, kFeatLine};
  for (int32_t i = 0; i < 5; ++i) {
    CFeature f;
    path_.get(i, f);
    EXPECT_EQ(int32_t(f.type), types[i]) << i;
    EXPECT_NEAR(f.start().x, pts[3 * i], 1e-12);
    EXPECT_NEAR(f.start().y, pts[3 * i + 1], 1e-12);
    EXPECT_NEAR(f.end().x, pts[3 * i + 3], 1e-12);
    EXPECT_NEAR(f.end().y, pts[3 * i + 4], 1e-12);
    EXPECT_EQ(f.start().z, -1);
    if (types[i] != kFeatCircle) continue;
    EXPECT_EQ(ArcDir(f), 1);
    TPt3d mid;
    ASSERT_TRUE(f.eval(0.5, &mid, nullptr));
    EXPECT_NEAR(mid.x, 8 + 2 * std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(mid.y, 4 + 2 * std::sin(M_PI / 4), 1e-9);
  }
  path_.clear();
  const double pts3[] = {0, 0, 0, 0, 4, 0, 2, -2, 4, 4, 5, 0};
  ShapeFromBulgePoints3d(pts3, 3, path_);
  ASSERT_EQ(path_.count(), 2);
  CFeature f;
  path_.get(0, f);
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  EXPECT_EQ(f.end().z, 2);
  path_.get(1, f);
  ASSERT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_EQ(ArcDir(f), 0);
  EXPECT_EQ(f.start().z, 2);
  EXPECT_EQ(f.end().z, 5);
  // Fewer than two points, or none given, append nothing.
  path_.clear();
  ShapeFromBulgePoints(pts, 1, 0, path_);
  ShapeFromBulgePoints(nullptr, 4, 0, path_);
  ShapeFromBulgePoints3d(pts3, 1, path_);
  EXPECT_EQ(path_.count(), 0);
}

// The positional kinds are the path layer's motion kinds; the move kinds add DWELL.
TEST(PluginElemKinds, PositionalKindsLeaveOutDwell) {
  for (int32_t t = -2; t <= 46; ++t) {
    EXPECT_EQ(IsPositionalElemKind(t), IsPathMotionType(t)) << t;
    EXPECT_EQ(IsMoveElemKind(t), IsPositionalElemKind(t) || t == kFeatDwell) << t;
  }
  EXPECT_TRUE(IsMoveElemKind(24));
  EXPECT_FALSE(IsPositionalElemKind(24));
  EXPECT_TRUE(IsPositionalElemKind(44));
  EXPECT_FALSE(IsPositionalElemKind(39));
}

}  // namespace
