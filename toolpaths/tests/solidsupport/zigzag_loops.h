#pragma once
// Loops for the zig-zag fill tests: closed polygons of LINE elements, whole circles as one CIRCLE
// element, and their Boost.Geometry and Clipper forms for the outside checks.
#include <clipper.hpp>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace zigzagtest {

namespace bg = boost::geometry;
using Pt = bg::model::d2::point_xy<double>;
using Poly = bg::model::polygon<Pt>;  // clockwise outer ring, counter-clockwise holes
using XY = std::pair<double, double>;

inline CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A closed loop through the points in their order.
inline void AddPolygon(CPath& path, const std::vector<XY>& pts, double z = 0) {
  for (size_t i = 0; i < pts.size(); ++i) {
    const XY& a = pts[i];
    const XY& b = pts[(i + 1) % pts.size()];
    path.append(Line({a.first, a.second, z}, {b.first, b.second, z}));
  }
}

inline std::vector<XY> RectLoop(double x0, double y0, double x1, double y1, bool ccw) {
  if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// A whole circle as one element starting at angle 0.
inline void AddCircle(CPath& path, double cx, double cy, double r, bool ccw, double z = 0) {
  const TPt3d s{cx + r, cy, z};
  path.append(MakeArcFeature(s, s, {cx, cy, z}, r, ccw ? 1 : 0));
}

inline std::vector<XY> CirclePoints(double cx, double cy, double r, int n) {
  std::vector<XY> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

// A region: the boundary and the islands, each as points in any order of travel.
inline Poly MakeRegion(const std::vector<XY>& outer, const std::vector<std::vector<XY>>& holes) {
  Poly p;
  for (const XY& q : outer) bg::append(p.outer(), Pt(q.first, q.second));
  p.inners().resize(holes.size());
  for (size_t h = 0; h < holes.size(); ++h)
    for (const XY& q : holes[h]) bg::append(p.inners()[h], Pt(q.first, q.second));
  bg::correct(p);
  return p;
}

constexpr double kClipScale = 1e6;

inline ClipperLib::Path ToClipper(const std::vector<XY>& pts) {
  ClipperLib::Path out;
  for (const XY& q : pts)
    out.push_back({static_cast<ClipperLib::cInt>(std::llround(q.first * kClipScale)),
                   static_cast<ClipperLib::cInt>(std::llround(q.second * kClipScale))});
  return out;
}

// The inside pieces of the horizontal line y = v (cut angle 0) clipped by Clipper against the
// loops under the even-odd rule, as x intervals in ascending order.
inline std::vector<std::pair<double, double>> ClipHorizontal(const std::vector<std::vector<XY>>& loops, double v,
                                                             double x0, double x1) {
  ClipperLib::Clipper c;
  ClipperLib::Paths subj{ToClipper({{x0, v}, {x1, v}})};
  ClipperLib::Paths clip;
  for (const auto& l : loops) clip.push_back(ToClipper(l));
  c.AddPaths(subj, ClipperLib::ptSubject, false);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  std::vector<std::pair<double, double>> out;
  for (const auto& p : open) {
    if (p.size() < 2) continue;
    double a = p.front().X / kClipScale, b = p.back().X / kClipScale;
    if (a > b) std::swap(a, b);
    out.push_back({a, b});
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace zigzagtest
