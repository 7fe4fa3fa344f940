#pragma once
// Element fixtures of the block kinds shared by the conversion, query and editing tests: a rising
// tilted 3-D arc, a rising spiral, a flat spiral, a bent cubic and its spline form; and the plain
// arc record that the path, loop, replay and posting tests build their paths from.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_geom.h"

namespace elemfix {

// An arc record from s to e about c (the centre's z kept), its radius taken from the start; dir is
// the record's direction (1 counter-clockwise).
inline CFeature ArcAbout(TPt3d s, TPt3d e, TPt3d c, int32_t dir) {
  return MakeArcFeature(s, e, c, std::hypot(s.x - c.x, s.y - c.y), dir);
}

// Radius 3, 200 degrees about an axis tilted 45 degrees, rising 0.75 along it.
inline Geom::Arc3D_POD TiltedArc() {
  Geom::Arc3D_POD d;
  d.cp = {1, -2, 0.5};
  TPt3d axis{0, 1, 1};
  axis.normalize();
  d.axis = axis;
  d.rvec = {3, 0, 0};
  d.angle = 200;
  d.dstep = 0.75;
  return d;
}

// Almost two turns, growing 0.5 and falling 0.2 a turn.
inline Geom::Spiral_POD RisingSpiral() {
  Geom::Spiral_POD d;
  d.centre = {2, 1, 0};
  d.radius0 = 1;
  d.radius_per_turn = 0.5;
  d.rise_per_turn = -0.2;
  d.start_angle = 30;
  d.end_angle = 700;
  return d;
}

inline Geom::Spiral_POD FlatSpiral() {
  Geom::Spiral_POD d = RisingSpiral();
  d.rise_per_turn = 0;
  d.end_angle = 300;
  return d;
}

inline CFeature FromGeom(const Geom::GeomBase& g) {
  CFeature f;
  f.set_geom(g);
  return f;
}

inline CFeature CubicFeature() {
  const Ctrl q[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
  CFeature c;
  c.set_cubic(q);
  return c;
}

inline CFeature SplineFeature() {
  CFeature c = CubicFeature();
  EXPECT_TRUE(c.to_spline_in_place());
  return c;
}

}  // namespace elemfix
