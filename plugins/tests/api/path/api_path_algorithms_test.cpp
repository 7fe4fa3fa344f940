// Path algorithms for plug-ins on small paths whose answers are worked out here by hand: the
// monotonic rewrite, the projection of a point onto lines and arcs of both directions and full
// circles, the point-in-path test, restarts, segmentation and the whole-path transforms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

class PathAlgorithms : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_EQ(qv_PathCreate(&path_), 0);
  }
  void TearDown() override { qv_PathDelete(path_); }
  void Line(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    ASSERT_EQ(qv_PathAddLine(path_, a, b, 1), 0);
  }
  void Lines(const std::vector<std::array<double, 2>>& corners) {
    for (size_t k = 0; k < corners.size(); ++k) {
      const auto& a = corners[k];
      const auto& b = corners[(k + 1) % corners.size()];
      Line(a[0], a[1], b[0], b[1]);
    }
  }
  std::vector<std::array<double, 6>> Ends() {
    int32_t n = 0;
    qv_GetPathNumFeat(path_, &n);
    std::vector<std::array<double, 6>> out;
    for (int32_t i = 0; i < n; ++i) {
      CFeature f;
      path_->get(i, f);
      out.push_back({f.start().x, f.start().y, f.start().z, f.end().x, f.end().y, f.end().z});
    }
    return out;
  }
  QvPathHandle path_ = nullptr;
};

TEST_F(PathAlgorithms, MonotonicInY) {
  struct Case {
    std::vector<std::array<double, 4>> lines;
    std::vector<std::array<double, 6>> expect;
  } cases[] = {
      // A dip is dropped and the next rising line starts where the dip began.
      {{{0, 0, 1, 0}, {1, 0, 2, 3}, {2, 3, 3, 2}, {3, 2, 4, 4}},
       {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 3, 0}, {2, 3, 0, 4, 4, 0}}},
      // The first line ends at y 0: it starts at the origin.
      {{{0, 1, 1, 0}, {1, 0, 2, 2}}, {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 2, 0}}},
      // The last line ends below the first: reversed to (7, 2)-(6, 5), (6, 5)-(5, 6); the smallest
      // start x is 6 and the smallest end y 5, so both move by (-6, -5): (1, -3)-(0, 0) ends at y
      // 0 and starts at the origin, (0, 0)-(-1, 1) rises and is kept.
      {{{5, 6, 6, 5}, {6, 5, 7, 2}}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, -1, 1, 0}}},
      // A first line ending left of x 0 mirrors the path: (0, 0)-(2, 1), (2, 1)-(3, 3); the
      // smallest end y is 1, so both move down by 1 and the first starts at the origin.
      {{{0, 0, -2, 1}, {-2, 1, -3, 3}}, {{0, 0, 0, 2, 0, 0}, {2, 0, 0, 3, 2, 0}}},
  };
  for (const Case& c : cases) {
    qv_PathClear(path_);
    for (const auto& l : c.lines) Line(l[0], l[1], l[2], l[3]);
    ASSERT_EQ(qv_MakePathMonotonic(path_), 0);
    const auto got = Ends();
    ASSERT_EQ(got.size(), c.expect.size());
    for (size_t k = 0; k < got.size(); ++k)
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(got[k][j], c.expect[k][j], 1e-12) << k << " " << j;
  }
  EXPECT_EQ(qv_MakePathMonotonic(nullptr), -1);
}

TEST_F(PathAlgorithms, ProjectionOntoLinesAndArcs) {
  Line(0, 0, 10, 0);
  struct Case {
    double p[3];
    double q[3];
    double pos;
    double dist;
  } lines[] = {{{4, 3, 0}, {4, 0, 0}, 0.4, 3}, {{12, 0, 0}, {10, 0, 0}, 1, 2}, {{-3, -4, 0}, {0, 0, 0}, 0, 5}};
  for (const Case& c : lines) {
    double q[3], pos = -1, d = -1;
    ASSERT_EQ(qv_ProjPointOnPath(path_, c.p, q, &pos, &d), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], c.q[k], 1e-12);
    EXPECT_NEAR(pos, c.pos, 1e-12);
    EXPECT_NEAR(d, c.dist, 1e-12);
  }
  // A quarter arc counter-clockwise from (12, 0) to (10, 2) about (10, 0), then clockwise back.
  const double s[3] = {12, 0, 0}, e[3] = {10, 2, 0}, c[3] = {10, 0, 0};
  ASSERT_EQ(qv_PathAddArc(path_, s, e, c, 2, 1), 0);
  ASSERT_EQ(qv_PathAddArc(path_, e, s, c, 2, 0), 0);
  const double r = 2, h = std::sqrt(0.5);
  const double at45[3] = {10 + 3 * h, 3 * h, 0};
  double q[3], pos = 0, d = 0;
  ASSERT_EQ(qv_ProjPointOnPath(path_, at45, q, &pos, &d), 0);
  EXPECT_NEAR(q[0], 10 + r * h, 1e-12);
  EXPECT_NEAR(pos, 1.5, 1e-9) << "half way along the first arc; the second ties and loses";
  EXPECT_NEAR(d, 1, 1e-12);
  // 30 degrees: a third of the way along the counter-clockwise arc.
  const double at30[3] = {10 + 4 * std::cos(M_PI / 6), 4 * std::sin(M_PI / 6), 0};
  ASSERT_EQ(qv_ProjPointOnPath(path_, at30, q, &pos, &d), 0);
  EXPECT_NEAR(pos, 1 + 1.0 / 3, 1e-9);
  EXPECT_NEAR(d, 2, 1e-12);

  // Full circles: the parameter runs from the start angle with the direction.
  for (int32_t dir : {1, 0}) {
    qv_PathClear(path_);
    const double start[3] = {2, 0, 0}, centre[3] = {0, 0, 0};
    ASSERT_EQ(qv_PathAddArc(path_, start, nullptr, centre, 2, dir), 0);
    const double above[3] = {0, 5, 0};
    ASSERT_EQ(qv_ProjPointOnPath(path_, above, q, &pos, &d), 0);
    EXPECT_NEAR(q[1], 2, 1e-12);
    EXPECT_NEAR(pos, dir == 1 ? 0.25 : 0.75, 1e-9) << dir;
    EXPECT_NEAR(d, 3, 1e-12);
  }
}

TEST_F(PathAlgorithms, ProjectionTiesKeepTheEarlierFeatureAndAnEmptyPathGivesThePoint) {
  const double p[3] = {1, 5, 2};
  double q[3] = {9, 9, 9}, pos = -1, d = -1;
  ASSERT_EQ(qv_ProjPointOnPath(path_, p, q, &pos, &d), 0);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[2], 2);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(d, 0);
  Line(0, 0, 2, 0);
  Line(2, 0, 2, 2);
  Line(2, 2, 0, 2);
  const double mid[3] = {1, 1, 0};  // 1 from all three lines
  ASSERT_EQ(qv_ProjPointOnPath(path_, mid, q, &pos, &d), 0);
  EXPECT_NEAR(pos, 0.5, 1e-12);
  EXPECT_EQ(qv_ProjPointOnPath(nullptr, mid, q, &pos, &d), -1);
  EXPECT_EQ(qv_ProjPointOnPath(path_, nullptr, q, &pos, &d), -1);
}

TEST_F(PathAlgorithms, PointInClosedPathsOnly) {
  Line(0, 0, 4, 0);
  Line(4, 0, 4, 3);
  int32_t inside = 7, on = 7;
  const double p[3] = {1, 1, 0};
  EXPECT_EQ(qv_IsPathClosed(path_), 0);
  EXPECT_EQ(qv_PointInPath(path_, p, &inside, &on), -1) << "an open path";
  EXPECT_EQ(inside, 7);
  Line(4, 3, 0, 0);
  EXPECT_EQ(qv_IsPathClosed(path_), 1);
  const double tol = xAccuracy;
  struct Case {
    double p[3];
    int32_t inside, on;
  } cases[] = {{{3, 1, 0}, 1, 0}, {{1, 2, 0}, 0, 0}, {{2, 0, 0}, 0, 1}, {{5, 1, 0}, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(qv_PointInPath(path_, c.p, &inside, &on), 0);
    EXPECT_EQ(inside, c.inside) << c.p[0] << "," << c.p[1];
    EXPECT_EQ(on, c.on) << c.p[0] << "," << c.p[1];
    EXPECT_EQ(xAccuracy, tol) << "the tolerance is put back";
  }
  // At a thousandth of the tolerance a point half a tolerance inside is no longer on the path.
  const double near[3] = {2, tol / 2, 0};
  ASSERT_EQ(qv_PointInPath(path_, near, &inside, &on), 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(qv_IsPathClosed(nullptr), -1);
}

TEST_F(PathAlgorithms, TransformsRestartsAndSegments) {
  Lines({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
  const double v[3] = {1, 2, -0.05};
  ASSERT_EQ(qv_PathTranslate(path_, v), 0);
  double box[6];
  ASSERT_EQ(qv_GetPathBBox(path_, box), 0);
  EXPECT_NEAR(box[0], 1, 1e-3);
  EXPECT_NEAR(box[2], -0.05, 1e-3);
  EXPECT_NEAR(box[4], 3, 1e-3);
  // A quarter turn about Z through (1, 2): (3, 2) goes to (1, 4).
  const double c[3] = {1, 2, 0}, z[3] = {0, 0, 1};
  ASSERT_EQ(qv_PathRotate(path_, c, z, 90), 0);
  double s[3], e[3];
  ASSERT_EQ(qv_GetPathLine(path_, 0, s, e), 0);
  EXPECT_NEAR(e[0], 1, 1e-12);
  EXPECT_NEAR(e[1], 4, 1e-12);
  // The matrix rows: x' = -y, y' = x + 10, z' = z.
  const double m[12] = {0, -1, 0, 0, 1, 0, 0, 10, 0, 0, 1, 0};
  ASSERT_EQ(qv_PathTransform(path_, m), 0);
  ASSERT_EQ(qv_GetPathLine(path_, 0, s, e), 0);
  EXPECT_NEAR(e[0], -4, 1e-12);
  EXPECT_NEAR(e[1], 11, 1e-12);
  EXPECT_EQ(qv_PathTransform(path_, nullptr), -1);
  EXPECT_EQ(qv_PathTranslate(nullptr, v), -1);

  // Restart half way along feature 2; the path still closes and keeps its length.
  qv_PathClear(path_);
  Lines({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
  ASSERT_EQ(qv_PathRestartClosed(path_, 2, 0.5), 0);
  double start[3], end[3];
  ASSERT_EQ(qv_GetPathEndPts(path_, start, end), 0);
  EXPECT_NEAR(start[0], 1, 1e-12);
  EXPECT_NEAR(start[1], 1, 1e-12);
  EXPECT_EQ(qv_IsPathClosed(path_), 1);
  ASSERT_EQ(qv_PathReverse(path_), 0);
  ASSERT_EQ(qv_GetPathEndPts(path_, start, end), 0);
  EXPECT_NEAR(end[0], 1, 1e-12);

  // A full circle segmented: only lines, every corner on the circle.
  qv_PathClear(path_);
  const double cs[3] = {2, 0, 0}, cc[3] = {0, 0, 0};
  ASSERT_EQ(qv_PathAddArc(path_, cs, nullptr, cc, 2, 1), 0);
  int32_t has = 7;
  ASSERT_EQ(qv_PathHasSplines(path_, &has), 0);
  EXPECT_EQ(has, 0);
  ASSERT_EQ(qv_PathSegment(path_, 5, 0.01), 0);
  int32_t n = 0;
  qv_GetPathNumFeat(path_, &n);
  EXPECT_GT(n, 8);
  for (int32_t i = 0; i < n; ++i) {
    int32_t type = 0;
    ASSERT_EQ(qv_GetPathFeatType(path_, i, &type), 0);
    EXPECT_EQ(type, 2);
    ASSERT_EQ(qv_GetPathLine(path_, i, s, e), 0);
    EXPECT_NEAR(std::hypot(e[0], e[1]), 2, 1e-9);
    // The chord's middle stays within the tolerance of the circle.
    EXPECT_GT(std::hypot((s[0] + e[0]) / 2, (s[1] + e[1]) / 2), 2 - 0.01 - 1e-9);
  }
}

TEST_F(PathAlgorithms, SplinesAreSegmentedOnlyWhenThere) {
  path_->append(elemfix::SplineFeature());
  int32_t has = 0;
  ASSERT_EQ(qv_PathHasSplines(path_, &has), 0);
  EXPECT_EQ(has, 1);
  ASSERT_EQ(qv_SegmentPathSplines(path_), 0);
  ASSERT_EQ(qv_PathHasSplines(path_, &has), 0);
  EXPECT_EQ(has, 0);
  int32_t n = 0;
  qv_GetPathNumFeat(path_, &n);
  EXPECT_GT(n, 1);
  EXPECT_EQ(qv_PathHasSplines(path_, nullptr), -1);
}

TEST_F(PathAlgorithms, FeatureObjects) {
  API_Feature* f = nullptr;
  ASSERT_EQ(qv_CreateEmptyFeat(&f), 0);
  const double a[3] = {1, 0, 0}, b[3] = {3, 0, 0};
  ASSERT_EQ(qv_SetFeatLine(f, a, b, 1), 0);
  ASSERT_EQ(qv_ReverseFeat(f), 0);
  EXPECT_EQ(f->feat.start().x, 3);
  const double m[12] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};  // x' = 2x + 1
  ASSERT_EQ(qv_TransformFeat(f, m), 0);
  EXPECT_NEAR(f->feat.start().x, 7, 1e-12);
  EXPECT_NEAR(f->feat.end().x, 3, 1e-12);
  EXPECT_EQ(qv_TransformFeat(f, nullptr), -2);
  EXPECT_EQ(qv_ReverseFeat(nullptr), -1);
  qv_DeleteFeat(f);
}

}  // namespace

namespace {

// Without an open part nothing is sorted (the sort itself is tested with the solid transforms).
TEST(PathSortFeats, SortsNothingAndSaysSo) {
  EXPECT_EQ(qv_SortFeats(1, 0, 0.0, 0.0, 0, 0), -1);
}

}  // namespace
