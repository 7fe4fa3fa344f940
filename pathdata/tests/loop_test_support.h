#pragma once
// A loop reader over a vector of elements, and builders of small loops.
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/tests/element_fixtures.h"

namespace looptest {

// Indices start at base so that a test sees the reader's index, not a position.
class VecLoop : public CRandomReader {
 public:
  explicit VecLoop(std::vector<CFeature> f, int32_t base = 100) : f_(std::move(f)), base_(base) {}
  void reset() override { pos_ = 0; }
  bool at_end() override { return pos_ >= static_cast<int32_t>(f_.size()); }
  void next() override { ++pos_; }
  CFeature& current(CFeature& out) override { return out = f_.at(pos_); }
  int32_t index() override { return base_ + pos_; }
  CLoopReader* clone() override { return new VecLoop(*this); }
  bool seek(int32_t i) override {
    if (i < base_ || i >= base_ + static_cast<int32_t>(f_.size())) return false;
    pos_ = i - base_;
    return true;
  }
  int32_t first() override { return base_; }
  int32_t last() override { return base_ + static_cast<int32_t>(f_.size()) - 1; }
  void prev() override { --pos_; }
  std::vector<CFeature>& elems() { return f_; }

 private:
  std::vector<CFeature> f_;
  int32_t base_;
  int32_t pos_ = 0;
};

inline CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

using elemfix::ArcAbout;

// A 3-D arc element (kind 34) in the XY plane: centre c, radius r, from angle a0 sweeping by
// sweep degrees (negative: clockwise). The tests meet it only through its chords.
inline CFeature Arc3DFeat(TPt3d c, double r, double a0, double sweep) {
  Geom::Arc3D_POD d;
  d.cp = c;
  d.rvec = {r * std::cos(a0 * rad_con), r * std::sin(a0 * rad_con), 0};
  d.axis = {0, 0, sweep >= 0 ? 1.0 : -1.0};
  d.angle = std::fabs(sweep);
  d.dstep = 0;
  CFeature f;
  f.set_geom(Geom::Arc3D(d));
  return f;
}

// Closed polygon through the points, in order.
inline std::vector<CFeature> Poly(const std::vector<TPt3d>& p) {
  std::vector<CFeature> out;
  for (size_t i = 0; i < p.size(); ++i) out.push_back(Line(p[i], p[(i + 1) % p.size()]));
  return out;
}

inline std::vector<CFeature> Square(double x0, double y0, double s, bool ccw = true) {
  std::vector<TPt3d> p{{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0}};
  if (!ccw) p = {{x0, y0, 0}, {x0, y0 + s, 0}, {x0 + s, y0 + s, 0}, {x0 + s, y0, 0}};
  return Poly(p);
}

inline std::vector<CFeature> Reversed(std::vector<CFeature> f) {
  std::vector<CFeature> out;
  for (auto it = f.rbegin(); it != f.rend(); ++it) {
    CFeature g = *it;
    g.reverse();
    out.push_back(g);
  }
  return out;
}

}  // namespace looptest
