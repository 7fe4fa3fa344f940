/*
 * Builds line and circle elements, walks steppers and compares points. Walk copies each step's
 * values before advancing, so a test can check counts, joints and ends after the stepper has moved
 * on. Circle makes arc geometry from angles in degrees, which CircleFeature packs into an element.
 */
#pragma once
// Small helpers shared by the stepper tests: elements, step walks and point checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/elements/feature.h"

namespace steptest {

constexpr double kPi = 3.14159265358979323846;

struct Step {
  double t0, t1;
  TPt3d p0, p1;
};

// Walks a stepper to its end (at most limit steps).
inline std::vector<Step> Walk(BasicStepper& s, int limit = 100000) {
  std::vector<Step> out;
  // The limit keeps a stepper that never ends from hanging the test. A stepper already at its end
  // gives an empty vector.
  while (!s.at_end() && int(out.size()) < limit) {
    out.push_back({s.start_value(), s.end_value(), s.start_pos(), s.end_pos()});
    s.next();
  }
  return out;
}

inline double Dist(const TPt3d& a, const TPt3d& b) { return (a - b).length(); }

inline void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

inline CFeature LineFeature(const TPt3d& a, const TPt3d& b, int32_t type = kFeatLine) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

inline CFeature CircleFeature(const trCircleGeo& g, int32_t type = kFeatCircle) {
  CFeature f;
  f.set_type(type);
  f.set_start(g.start);
  f.set_end(g.end);
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = g.radius;
  c.centre[0] = g.centre.x;
  c.centre[1] = g.centre.y;
  c.centre[2] = g.centre.z;
  c.direction = g.direction;
  return f;
}

inline trCircleGeo Circle(TPt3d c, double r, double a0deg, double a1deg, int dir, double z0 = 0, double z1 = 0) {
  trCircleGeo g;
  g.centre = c;
  g.radius = r;
  // Radius 5 about (1, 1) at 90 degrees gives (1, 6). Heights come from z0 and z1, not c.z;
  // unequal ones make a helix.
  g.start = {c.x + r * std::cos(a0deg * kPi / 180), c.y + r * std::sin(a0deg * kPi / 180), z0};
  g.end = {c.x + r * std::cos(a1deg * kPi / 180), c.y + r * std::sin(a1deg * kPi / 180), z1};
  g.direction = dir;
  return g;
}

}  // namespace steptest
