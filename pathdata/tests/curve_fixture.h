#pragma once
// Small splines with known shapes for the curve library tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/os.h"

namespace curvetest {

inline const double kW = std::sqrt(2.0) / 2;

inline void ExpectPt(const TPt3d& got, const TPt3d& want, double eps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

inline Geom::Spline Make(int degree, const std::vector<Knot>& knots, const std::vector<Ctrl>& ctrl,
                         bool rational = false) {
  Geom::Spline s;
  s.set_degree(degree);
  s.resize_knots(int32_t(knots.size()));
  s.resize_ctrl(int32_t(ctrl.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  for (size_t i = 0; i < ctrl.size(); ++i) s.ctrl(int(i)) = ctrl[i];
  s.set_rational(rational);
  s.calc_bbox();
  return s;
}

// Exact circle arcs of radius r about the origin as rational quadratics, one span per quarter,
// starting at (r, 0) counter-clockwise; quarters = 4 gives the closed full circle.
inline Geom::Spline Circle(double r, int quarters, double z = 0) {
  const TPt3d on[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const TPt3d corner[4] = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
  for (int q = 0; q <= quarters; ++q) knots.push_back({double(q), 2});
  for (int q = 0; q < quarters; ++q) {
    ctrl.push_back({r * on[q].x, r * on[q].y, z, 1});
    ctrl.push_back({r * corner[q].x, r * corner[q].y, z, kW});
  }
  const TPt3d& last = on[quarters % 4];
  ctrl.push_back({r * last.x, r * last.y, z, 1});
  Geom::Spline s = Make(2, knots, ctrl, true);
  if (quarters == 4) s.set_closed(true);
  return s;
}

// Straight cubic from a to b with evenly spaced control points, split into spans of the given
// lengths (fractions of the chord; the knots are 0, 1, 2, ...).
inline Geom::Spline StraightCubic(const TPt3d& a, const TPt3d& b, int spans = 1) {
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
  for (int i = 0; i <= spans; ++i) knots.push_back({double(i), 3});
  for (int i = 0; i <= 3 * spans; ++i) {
    const TPt3d p = a + (b - a) * (double(i) / (3 * spans));
    ctrl.push_back({p.x, p.y, p.z, 1});
  }
  return Make(3, knots, ctrl);
}

// x = 3t, y = 3t(1 - t): a parabola arch.
inline Geom::Spline Arch() {
  return Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}});
}

// Fine-sampled length between normalised parameters: an independent measure.
inline double SampledLength(const Geom::Spline& s, double a, double b, int n = 20000) {
  double sum = 0;
  TPt3d prev = s.eval(a);
  for (int i = 1; i <= n; ++i) {
    const TPt3d p = s.eval(a + (b - a) * i / n);
    sum += (p - prev).length();
    prev = p;
  }
  return sum;
}

// Tests run at the inch tolerance and see only their own alerts.
class CurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = xAccuracy;
    xAccuracy = 0.00005;
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    xAccuracy = saved_;
    OSKClearMessageBoxLog();
  }
  double saved_ = 0;
};

}  // namespace curvetest
