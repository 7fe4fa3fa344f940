/*
 * Judges an offset path against its source chain by independent geometry. The constructor cuts the
 * source's arcs into chords and keeps the outcome as points, as a Boost polygon for the validity
 * test and as an R-tree of boundary segments, which the distance and side queries search. The area
 * check instead flattens the kept chain again, with a chord error of its caller's choosing, and
 * gives it to Clipper as scaled integers.
 */
#include "pathdata/tests/offsets/offset_oracle.h"

#include <clipper.hpp>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace offsetoracle {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPt = bg::model::d2::point_xy<double>;
using BSeg = bg::model::segment<BPt>;
using BPoly = bg::model::polygon<BPt>;
using BBox = bg::model::box<BPt>;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points every chord along a closed chain, each arc cut so that no chord lies further than t from
// it; the closing point is left out.
std::vector<BPt> FlattenChain(const std::vector<CFeature>& chain, double t) {
  std::vector<BPt> out;
  for (const CFeature& f : chain) {
    if (!IsMoveElemKind(f.type)) continue;
    int n = 1;
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = f.length() / r;
      // A chord over angle s strays from its arc by r(1 - cos(s/2)), so this is the widest step
      // within t: r = 10 and t = 0.00001 give about 0.00283 rad, or 556 chords for a quarter
      // circle. When r is not above t, half turns are used instead.
      const double step = r > t ? 2 * std::acos(1 - t / r) : kPi;
      n = std::max(1, int(std::ceil(sweep / step)));
    }
    // Leaves out the element's end, which the next element's start supplies; a gap between
    // elements is therefore bridged by a straight edge.
    for (int i = 0; i < n; ++i) {
      const TPt3d p = f.point_at(double(i) / n);
      out.emplace_back(p.x, p.y);
    }
  }
  return out;
}

}  // namespace

struct SourceOracle::Impl {
  std::vector<CFeature> chain;
  std::vector<BPt> points;
  BPoly poly;
  bgi::rtree<BSeg, bgi::quadratic<16>> tree;
  // Largest x of the points; inside() ends its ray one unit beyond it.
  double xmax = -1e300;
};

SourceOracle::SourceOracle(const std::vector<CFeature>& chain, double chord) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.chain = chain;
  m.points = FlattenChain(chain, chord);
  std::vector<BSeg> segs;
  for (size_t i = 0; i < m.points.size(); ++i) {
    m.xmax = std::max(m.xmax, m.points[i].x());
    m.poly.outer().push_back(m.points[i]);
    segs.emplace_back(m.points[i], m.points[(i + 1) % m.points.size()]);
  }
  // Boost's default polygon is clockwise and repeats its first point at the end; this reverses and
  // closes the ring as needed before valid() tests it.
  bg::correct(m.poly);
  m.tree = decltype(m.tree)(segs.begin(), segs.end());
}

SourceOracle::~SourceOracle() = default;

bool SourceOracle::valid() const { return bg::is_valid(impl_->poly); }

double SourceOracle::distance(double x, double y) const {
  const BPt p(x, y);
  std::vector<BSeg> near;
  impl_->tree.query(bgi::nearest(p, 1), std::back_inserter(near));
  return near.empty() ? 1e300 : bg::distance(p, near.front());
}

// The crossings of the ray to +x with the boundary, the segments found through the index.
bool SourceOracle::inside(double x, double y) const {
  std::vector<BSeg> hit;
  impl_->tree.query(bgi::intersects(BBox(BPt(x, y), BPt(impl_->xmax + 1, y))), std::back_inserter(hit));
  bool in = false;
  for (const BSeg& s : hit) {
    const BPt &a = s.first, &b = s.second;
    // An end exactly at y counts as below, so a boundary passing through a vertex on the ray
    // toggles once, not twice. Horizontal edges are skipped as well, which keeps the divisor below
    // from being zero.
    if ((a.y() > y) == (b.y() > y)) continue;
    if (a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > x) in = !in;
  }
  return in;
}

PointReport SourceOracle::measure(const std::vector<CFeature>& result, double d, bool inward) const {
  PointReport r;
  // The segments near each point, found by a box query: a point further than cap from every
  // segment is reported at cap, far outside any tolerance.
  const double cap = d + 0.05;
  std::vector<BSeg> near;
  auto distance = [&](double x, double y) {
    const BPt p(x, y);
    near.clear();
    impl_->tree.query(bgi::intersects(BBox(BPt(x - cap, y - cap), BPt(x + cap, y + cap))), std::back_inserter(near));
    double best = cap;
    for (const BSeg& s : near) best = std::min(best, double(bg::distance(p, s)));
    return best;
  };
  for (int e = 0; e < int(result.size()); ++e) {
    const CFeature& f = result[size_t(e)];
    if (!IsMoveElemKind(f.type)) continue;
    const int n = IsCircleKind(f.type) ? 8 : 4;
    for (int k = 0; k < n; ++k) {
      // Dividing by n - 1 puts the last point on the element's end: a line is measured at 0, 1/3,
      // 2/3 and 1.
      const TPt3d p = f.point_at(double(k) / (n - 1));
      const double g = distance(p.x, p.y) - d;
      ++r.points;
      if (g < r.lowest) {
        r.lowest = g;
        r.lowestElement = e;
      }
      if (g > r.highest) {
        r.highest = g;
        r.highestElement = e;
      }
      // Points on the part itself are judged by their distance alone.
      if (g + d > 0.001 && inside(p.x, p.y) != inward && r.wrongSide++ == 0) r.wrongSideElement = e;
    }
  }
  return r;
}

double SourceOracle::clipper_offset_area(double d, bool inward, double arcTolerance, double chord) const {
  constexpr double kScale = 1e7;
  ClipperLib::Path in;
  for (const BPt& p : FlattenChain(impl_->chain, chord))
    in.push_back({ClipperLib::cInt(std::llround(p.x() * kScale)), ClipperLib::cInt(std::llround(p.y() * kScale))});
  if (!ClipperLib::Orientation(in)) ClipperLib::ReversePath(in);
  ClipperLib::ClipperOffset co(2.0, arcTolerance * kScale);
  co.AddPath(in, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths sol;
  co.Execute(sol, (inward ? -d : d) * kScale);
  double a = 0;
  for (const ClipperLib::Path& p : sol) a += ClipperLib::Area(p);
  // Areas carry the scale squared: a unit square measures 1e14 in Clipper's units.
  return a / (kScale * kScale);
}

double EnclosedArea(const std::vector<CFeature>& chain) {
  double a = 0;
  for (const CFeature& f : chain) {
    if (!IsMoveElemKind(f.type)) continue;
    const TPt3d s = f.start(), e = f.end();
    a += 0.5 * (s.x * e.y - e.x * s.y);
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = f.length() / r;
      // Area between the arc and its chord, valid past half a turn too, where the sine turns
      // negative. Four counter-clockwise quarter arcs of radius 10 add 28.54 each to the 200
      // inside their chords, 314.16 in all.
      const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
    }
  }
  return a;
}

double ChainLength(const std::vector<CFeature>& chain) {
  double l = 0;
  for (const CFeature& f : chain)
    if (IsMoveElemKind(f.type)) l += f.length();
  return l;
}

}  // namespace offsetoracle
