// The swept trace of a profile point: keywords of the part path, mitred corners, rails, section
// blending, and the fitted trace against the evaluated points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pathdata/curves/curve_offset_fit.h"
#include "pathdata/curves/curve_sweep.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::ExpectPt;
using curvetest::Make;

std::string gPath;
std::string PartPath() { return gPath; }

// Degree-1 spline through the points with knots evenly from 0 to 1.
Geom::Spline Polyline(const std::vector<TPt3d>& pts) {
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
  const double n = double(pts.size() - 1);
  for (size_t i = 0; i < pts.size(); ++i) {
    knots.push_back({double(i) / n, 1});
    ctrl.push_back({pts[i].x, pts[i].y, pts[i].z, 1});
  }
  return Make(1, knots, ctrl);
}

class Sweep : public curvetest::CurveTest {
 protected:
  void SetUp() override {
    curvetest::CurveTest::SetUp();
    gPath.clear();
    SetSweepPartPathQuery(PartPath);
    ResetSweepState();
    ResetOffsetFitState();
    params_.assign(2 * kSweepMaxSections, 0);
  }
  void TearDown() override {
    SetSweepPartPathQuery(nullptr);
    ResetSweepState();
    curvetest::CurveTest::TearDown();
  }
  // The swept point of one profile point on segment seg of the path at local t.
  TPt3d At(const Geom::Spline& path, int seg, double t, const std::vector<TPt3d>& sections) {
    const int d = path.degree();
    TPt3d p, tan;
    EXPECT_TRUE(SweepPointEval(opts_, path.ctrls() + seg * d, d, path.rational(), {0, 0, 1},
                               int32_t(sections.size()), sections.data(), params_.data(),
                               path.knot(seg).value, path.knot(seg + 1).value, t, p, tan));
    return p;
  }
  SweepOptions opts_;
  std::vector<double> params_;
};

TEST_F(Sweep, KeywordValuesAreReadAfterTheirKeywords) {
  struct Case {
    const char* text;
    const char* keyword;
    bool found;
    double value;
  };
  const Case cases[] = {
      {"/PARTS/SWEEP ROT ANGLE(90).PRT", "ANGLE(", true, 90},
      {"/PARTS/SCALE( -2.5E1)X", "SCALE(", true, -25},
      {"/PARTS/SCALE(ABC)", "SCALE(", true, 0},
      {"/PARTS/ANGLE(", "ANGLE(", true, 0},
      {"/PARTS/ANGLE(.5", "ANGLE(", true, 0.5},
      {"/PARTS/ANGLE(3E", "ANGLE(", true, 3},
      {"/PARTS/ANGLE(INF", "ANGLE(", true, 0},
      {"/PARTS/PLAIN.PRT", "ANGLE(", false, 7},
      {"ANGLE(1) ANGLE(2)", "ANGLE(", true, 1},  // the first occurrence counts
  };
  for (const Case& c : cases) {
    double v = 7;
    EXPECT_EQ(SweepKeywordValue(c.text, c.keyword, v), c.found) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

TEST_F(Sweep, TwistAndScaleFollowThePartPath) {
  const Geom::Spline path = Polyline({{0, 0, 0}, {10, 0, 0}});
  const std::vector<TPt3d> profile = {{1, 0, 0}};
  struct Case {
    const char* partPath;
    TPt3d atEnd;
    TPt3d atMiddle;
  };
  const Case cases[] = {
      // X is the left of travel (+y), Y = T x X is +z.
      {"/parts/plain angle(90 scale(2.prt", {10, 1, 0}, {5, 1, 0}},
      {"/parts/Sweep rot Angle(90.prt", {10, 0, 1}, {5, std::sqrt(0.5), std::sqrt(0.5)}},
      {"/parts/sweep rot scale(2.prt", {10, 2, 0}, {5, 1.5, 0}},
      {"/parts/sweep rot scale(x).prt", {10, 0, 0}, {5, 0.5, 0}},
      {"/parts/sweep rot angle().prt", {10, 1, 0}, {5, 1, 0}},
  };
  for (const Case& c : cases) {
    gPath = c.partPath;
    ExpectPt(At(path, 0, 0, profile), {0, 1, 0}, 1e-9);
    ExpectPt(At(path, 0, 1, profile), c.atEnd, 1e-9);
    ExpectPt(At(path, 0, 0.5, profile), c.atMiddle, 1e-9);
  }
}

TEST_F(Sweep, AMitredRightAngleStretchesTheProfileBySqrtTwo) {
  const Geom::Spline path = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  PathCornerAngles(path);
  opts_.mitreCorners = 1;
  const std::vector<TPt3d> profile = {{1, 0, 0}};
  // At the corner the section lies along the bisector: the left offsets of both legs meet there.
  const TPt3d in = At(path, 0, 1, profile), out = At(path, 1, 0, profile);
  ExpectPt(in, {0, 1, 0}, 1e-9);
  ExpectPt(out, {0, 1, 0}, 1e-9);
  EXPECT_NEAR((in - TPt3d{1, 0, 0}).length(), std::sqrt(2.0), 1e-9);
  // Half way along a leg the section is square to the path again.
  ExpectPt(At(path, 0, 0, profile), {0, 1, 0}, 1e-9);
  FreePathCorners();
  ExpectPt(At(path, 0, 1, profile), {1, 1, 0}, 1e-9);
}

TEST_F(Sweep, RailsModeThreeScalesWithTheRailDistance) {
  const Geom::Spline rails[2] = {Polyline({{0, 0, 0}, {10, 0, 0}}),
                                 Polyline({{0, 1, 0}, {10, 2, 0}})};
  SetSweepRails(rails);
  opts_.railsMode = 3;
  const std::vector<TPt3d> profile = {{0.5, 0, 0}};
  EXPECT_NEAR(RailDistance(0, 0), 1, 1e-12);
  EXPECT_NEAR(RailDistance(1, 1), 2, 1e-12);
  // X runs from rail 1 to rail 2; the profile doubles where the rails are twice as far apart.
  ExpectPt(At(rails[0], 0, 0, profile), {0, 0.5, 0}, 1e-9);
  const TPt3d end = At(rails[0], 0, 1, profile);
  ExpectPt(end, {10, 1, 0}, 1e-9);
  opts_.railsMode = 2;  // only local X scales
  const std::vector<TPt3d> up = {{0.5, 0, 0.5}};
  const TPt3d e2 = At(rails[0], 0, 1, up);
  EXPECT_NEAR(e2.y, 1, 1e-9);
}

TEST_F(Sweep, TwoSectionsEaseAroundTheMiddle) {
  const Geom::Spline path = Polyline({{0, 0, 0}, {10, 0, 0}});
  const std::vector<TPt3d> sections = {{0, 0, 0}, {1, 0, 0}};
  params_[0] = 0;
  params_[1] = 1;
  opts_.sectionBlend = 1;
  opts_.blendKind = 1;
  opts_.easePower = 1;  // power 6
  EXPECT_NEAR(At(path, 0, 0.25, sections).y, 0.5 * std::pow(0.5, 6), 1e-12);
  EXPECT_NEAR(At(path, 0, 0.5, sections).y, 0.5, 1e-12);
  EXPECT_NEAR(At(path, 0, 0.75, sections).y, 1 - 0.5 * std::pow(0.5, 6), 1e-12);
  opts_.sectionBlend = 0;  // linear
  EXPECT_NEAR(At(path, 0, 0.25, sections).y, 0.25, 1e-12);
  // The part path moves the ease midpoint and its power.
  gPath = "/p/tanpos(0.25) tangent(0).prt";
  EXPECT_NEAR(SweepEase(0.5, 1, "/P/TANPOS(0.25) TANGENT(0).PRT"), 0.75, 1e-12);
}

TEST_F(Sweep, TheFittedTraceFollowsTheSweptPoints) {
  gPath = "/parts/sweep rot angle(180) scale(0.5).prt";
  const Geom::Spline path = Make(3, {{0, 3}, {0.5, 3}, {1, 3}},
                                 {{0, 0, 0, 1}, {2, 1, 0, 1}, {4, -1, 0, 1}, {6, 0, 0, 1},
                                  {8, 1, 0, 1}, {9, 2, 0, 1}, {10, 2, 0, 1}});
  const std::vector<TPt3d> profile = {{1, 0.5, 0}};
  opts_.tolerance = 0.001;
  Geom::Spline trace;
  SweepAlongPath(opts_, 1, path, trace, {0, 0, 1}, profile.data(), params_.data());
  ASSERT_GE(trace.k_count(), 2);
  EXPECT_EQ(trace.degree(), 3);
  std::vector<TPt3d> fitted;
  for (int i = 0; i <= 40000; ++i) fitted.push_back(trace.eval(i / 40000.0));
  for (int seg = 0; seg < 2; ++seg) {
    for (int i = 0; i <= 50; ++i) {
      const TPt3d want = At(path, seg, i / 50.0, profile);
      double best = 1e300;
      for (const TPt3d& q : fitted) best = std::min(best, (q - want).length());
      EXPECT_LT(best, 0.0015) << seg << " " << i;
    }
  }
  ExpectPt(trace.sp(), At(path, 0, 0, profile), 1e-9);
  ExpectPt(trace.ep(), At(path, 1, 1, profile), 1e-9);
}

}  // namespace
