#pragma once
// Lathe region fixtures: a part document with its path tables, xAccuracy 0.0001, and rectangle
// and polyline builders in the lathe frame (X along the axis, Y the radius).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace lathetest {

inline CFeature L(TPt3d a, TPt3d b) {
  CFeature f = readtest::Line(a, b);
  f.init_attributes();
  return f;
}

// An arc from a to b about c of radius r; direction 1 counter-clockwise.
inline CFeature CircleArc(const TPt3d& a, const TPt3d& b, const TPt3d& c, double r, int direction) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  FeatCircle& k = f.u.std_feat.feat_type.acircle;
  k.centre[0] = c.x;
  k.centre[1] = c.y;
  k.centre[2] = 0;
  k.radius = r;
  k.direction = direction;
  return f;
}

// A closed polyline through the points as one shape of r.
inline void AddPoly(CPathRgn& r, const std::vector<TPt3d>& pts, bool outer = true) {
  r.begin_shape(true, outer);
  for (size_t k = 0; k < pts.size(); ++k) r.add(L(pts[k], pts[(k + 1) % pts.size()]));
  ASSERT_TRUE(r.end_shape());
}

// The rectangle [x0, x1] x [y0, y1], counter-clockwise unless cw.
inline void AddRect(CPathRgn& r, double x0, double y0, double x1, double y1, bool cw = false,
                    bool outer = true) {
  std::vector<TPt3d> p = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (cw) std::swap(p[1], p[3]);
  AddPoly(r, p, outer);
}

// Signed area of one shape of a region, arcs included: counter-clockwise positive.
inline double ShapeArea(CPathRgn& r, int32_t i) {
  const CPathShape& s = r.shapes()[size_t(i)];
  double a = 0;
  CFeature f;
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (!r.path()->get(k, f)) continue;
    const TPt3d p = f.start(), q = f.end();
    a += (p.x * q.y - q.x * p.y) / 2;
    if (f.type == kFeatCircle) {
      // The circular segment between the chord and the arc.
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      const double a0 = std::atan2(p.y - c.centre[1], p.x - c.centre[0]);
      const double a1 = std::atan2(q.y - c.centre[1], q.x - c.centre[0]);
      const double turn = 2 * 3.14159265358979323846;
      double sweep = c.direction == 1 ? a1 - a0 : a0 - a1;
      while (sweep <= 1e-12) sweep += turn;
      const double seg = c.radius * c.radius / 2 * (sweep - std::sin(sweep));
      a += c.direction == 1 ? seg : -seg;
    }
  }
  return a;
}

// Area of a region: the signed areas of its shapes summed.
inline double RegionArea(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += ShapeArea(r, i);
  return a;
}

inline int32_t Orientation(CPathRgn& r, int32_t i) {
  CPathShapeReader rd(r, i);
  int dir = 2;
  return rd.find_direction(dir) ? dir : 2;
}

class LatheRgnTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    if (HasFatalFailure()) return;
    saved_ = xAccuracy;
    xAccuracy = 0.0001;
    // No stop polls: the loop remover would otherwise open the event layer's port.
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = savedPoll_;
    xAccuracy = saved_;
    PathDocFixture::TearDown();
  }
  double saved_ = 0;
  int savedPoll_ = 0;
};

}  // namespace lathetest
