// The plug-in interface's path calls: type codes, arc angles, attribute fields and the sagitta
// shapes, checked against the circle through the chord computed here from first principles.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"

namespace {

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
    ASSERT_EQ(qv_GetPathArcAngles(path_, i, &a0, &a1), 0);
    EXPECT_NEAR(a0, expect[i][0], 1e-9) << i;
    EXPECT_NEAR(a1, expect[i][1], 1e-9) << i;
  }
  TPt3d c;
  double r = 0;
  ASSERT_EQ(qv_GetPathCircle(path_, 0, &c, &r), 0);
  EXPECT_DOUBLE_EQ(r, 2);
  EXPECT_DOUBLE_EQ(c.x, 1);
}

TEST_F(PluginPathCalls, QueriesRefuseBadIndexAndWrongType) {
  ASSERT_EQ(qv_PathAddLine(path_, {0, 0, 0}, {1, 0, 0}, 1), 0);
  TPt3d s{9, 9, 9};
  int32_t dir = 7;
  double a = 5;
  int32_t n = 0;
  EXPECT_EQ(qv_GetPathNumFeat(path_, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qv_GetPathLine(path_, 1, &s, nullptr), -1);
  EXPECT_EQ(qv_GetPathLine(path_, -1, &s, nullptr), -1);
  EXPECT_EQ(qv_GetPathArcEnds(path_, 0, &s, nullptr, &dir), -1);
  EXPECT_EQ(qv_GetPathArcAngles(path_, 0, &a, nullptr), -1);
  EXPECT_EQ(s.x, 9);
  EXPECT_EQ(dir, 7);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(qv_GetPathLine(path_, 0, &s, nullptr), 0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(qv_PathAddLine(path_, {0, 0, 0}, {1, 0, 0}, 3), -1);
  EXPECT_EQ(path_.count(), 1);
  int32_t type = 0;
  ASSERT_EQ(qv_PathAddLine(path_, {0, 0, 0}, {1, 0, 0}, 0), 0);
  ASSERT_EQ(qv_GetPathFeatType(path_, 1, &type), 0);
  EXPECT_EQ(type, 8);
}

TEST_F(PluginPathCalls, AttributeFields) {
  ASSERT_EQ(qv_PathAddLine(path_, {0, 0, 0}, {1, 0, 0}, 1), 0);
  int32_t v = 0;
  ASSERT_EQ(qv_GetPathFeatAtt(path_, 0, 0, &v), 0);
  EXPECT_EQ(v, -1);  // a new element has no attribute fields
  for (int32_t n = 0; n < 3; ++n) {
    CFeature f;
    path_.get(0, f);
    f.set_nibble(n, n + 1, true);
    path_.put(0, f);
  }
  ASSERT_EQ(qv_SetPathFeatAtt(path_, 0, 3, 2), 0);
  for (int32_t n = 0; n < 3; ++n) {
    ASSERT_EQ(qv_GetPathFeatAtt(path_, 0, n, &v), 0);
    EXPECT_EQ(v, 0) << n;
  }
  ASSERT_EQ(qv_GetPathFeatAtt(path_, 0, 3, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(qv_GetPathFeatAtt(path_, 0, 8, &v), -1);
  EXPECT_EQ(qv_GetPathFeatAtt(path_, 0, -1, &v), -1);
  EXPECT_EQ(qv_SetPathFeatAtt(path_, 0, 8, 1), -1);
  EXPECT_EQ(qv_SetPathFeatAtt(path_, 4, 0, 1), -1);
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
    ASSERT_EQ(qv_PathAddShape(path_, 2, pts, 1.5), 0);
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
  EXPECT_EQ(qv_PathAddShape(path_, 1, one, 0), 0);
  EXPECT_EQ(path_.count(), 0);
}

}  // namespace
