#pragma once
// Small drawn fixtures of the pocket loop graph tests: paths of lines and arcs, shapes over them,
// and measures of written loops.
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include <gtest/gtest.h>

#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"

namespace graphfix {

inline CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_nibble(0, 0, true);  // a cutting move
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Arc about c from angle a0 to a1 (degrees), ccw 1 counter-clockwise.
inline CFeature Arc(TPt3d c, double r, double a0, double a1, int ccw) {
  const double k = M_PI / 180.0;
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  f.set_nibble(0, 0, true);
  f.set_start({c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), c.z});
  f.set_end({c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), c.z});
  SetArcGeometry(f, c, r, ccw);
  return f;
}

// A whole circle starting at angle a0.
inline CFeature Circle(TPt3d c, double r, int ccw, double a0 = 0) { return Arc(c, r, a0, a0, ccw); }

inline std::vector<CFeature> Polygon(const std::vector<TPt3d>& p) {
  std::vector<CFeature> out;
  for (size_t i = 0; i < p.size(); ++i) out.push_back(Line(p[i], p[(i + 1) % p.size()]));
  return out;
}

inline std::vector<CFeature> RectLoop(double x0, double y0, double x1, double y1, bool ccw) {
  std::vector<TPt3d> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (!ccw) std::swap(c[1], c[3]);
  return Polygon(c);
}

// A temporary path closed when the object goes.
struct TempPath {
  CPath path;
  TempPath() { path.open(2, -1); }
  explicit TempPath(const std::vector<CFeature>& f) : TempPath() { append(f); }
  ~TempPath() { path.close(); }
  // Appends the features; the range they take.
  std::pair<int32_t, int32_t> append(const std::vector<CFeature>& f) {
    const int32_t first = path.count();
    for (const CFeature& e : f) path.append(e);
    return {first, path.count() - 1};
  }
};

inline trShapePtr ShapeOver(std::pair<int32_t, int32_t> range, int32_t island, int32_t parent = -1) {
  auto s = std::make_shared<trShape>();
  s->first = range.first;
  s->last = range.second;
  s->nesting_parity = island;
  s->parent_shape = parent;
  return s;
}

// Signed area of features [first, last] (arcs by chords of at most 2 degrees).
inline double SignedArea(CPath& p, int32_t first, int32_t last) {
  double a = 0;
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    p.get(i, f);
    const int steps = (f.type == kFeatCircle) ? 180 : 1;
    TPt3d prev = f.start();
    for (int k = 1; k <= steps; ++k) {
      const TPt3d q = steps == 1 ? f.end() : f.point_at(double(k) / steps);
      a += prev.x * q.y - q.x * prev.y;
      prev = q;
    }
  }
  return a / 2;
}

inline double SignedArea(CPath& p) { return SignedArea(p, 0, p.count() - 1); }

// Writes every loop with flags 0; ranges in out.
inline std::vector<std::pair<int32_t, int32_t>> Written(PocketLoopBuilder& b, CPath& out) {
  std::vector<std::pair<int32_t, int32_t>> r;
  CollectPocketLoops(b, r, out);
  return r;
}

inline int LiveLoops(const PocketLoopBuilder& b) {
  int n = 0;
  for (const trPocketLoop& l : b.loops) n += l.flags == 0 ? 1 : 0;
  return n;
}

// The user's stop is not polled in these tests (the poll would start the event layer).
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gPollAbort;
    gPollAbort = 0;
    SetLoopGraphAborted(false);
  }
  void TearDown() override {
    gPollAbort = saved_;
    SetLoopGraphAborted(false);
  }

 private:
  int saved_ = 1;
};

}  // namespace graphfix
