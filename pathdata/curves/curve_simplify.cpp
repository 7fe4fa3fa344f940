/*
 * Turns spline elements into lines and arcs that follow them within a tolerance. SimplifyPath
 * sends the elements of a path through SimplifyElement, which tries one arc for a whole spline and
 * otherwise lets CCurveSimpBuf cut it up; other kinds go to the buffer as they are. CCurveSimpBuf
 * works on one Bezier segment at a time: fit_range holds an element at each end of a range, tries
 * to bridge them and halves the range when the bridge does not hold. start_, mid_, end_ and
 * mid_tan_ carry the state between these steps, so the bridging methods depend on fit_range having
 * set them.
 */
#include "pathdata/curves/curve_simplify.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/bezier.h"
#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "geometry/constructions/tangent_constructions.h"
#include "pathdata/constructions/circle_tangent_three.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// Stands for a line while fit_bi_arc works with radii; a side that still has it at the end is
// written as a line.
constexpr double kLineRadius = 1e7;

// Curvature below which a curve counts as straight. The two values are one limit in two units,
// 5e-5 / 25.4 = 1.9685e-6: a radius above 20000 inches or 508000 mm gives a line.
double StraightCurvature() { return PartUnitsInches() ? 5e-5 : 1.968503937007874e-6; }

TPt3d XY(const TPt3d& p) { return {p.x, p.y, 0}; }
double CrossZ(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }
double LenXY(const TPt3d& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
TPt3d UnitXY(const TPt3d& a) {
  const double l = LenXY(a);
  return l > 1e-15 ? TPt3d{a.x / l, a.y / l, 0} : TPt3d{0, 0, 0};
}
double DistSq(const TPt3d& a, const TPt3d& b) {
  const TPt3d d = a - b;
  return Dot(d, d);
}

bool IsArc(const CFeature& e) { return e.type == kFeatCircle; }
bool IsLine(const CFeature& e) { return e.type == kFeatLine; }

TPt3d Centre(const CFeature& e) {
  const FeatCircle& c = e.u.std_feat.feat_type.acircle;
  return {c.centre[0], c.centre[1], c.centre[2]};
}
double Radius(const CFeature& e) { return e.u.std_feat.feat_type.acircle.radius; }
bool Ccw(const CFeature& e) { return e.u.std_feat.feat_type.acircle.direction != 0; }

trCircleGeo ArcOf(const CFeature& e) {
  trCircleGeo a;
  a.start = e.start();
  a.end = e.end();
  a.radius = Radius(e);
  a.centre = Centre(e);
  a.direction = Ccw(e) ? 1 : 0;
  return a;
}

// Replaces the kind, its data and the ends; the other fields of the element stay as they were.
void MakePoint(CFeature& e, const TPt3d& p) {
  e.set_type(kFeatPoint);
  std::memset(&e.u.std_feat.feat_type, 0, sizeof e.u.std_feat.feat_type);
  e.set_start(p);
  e.set_end(p);
}

void MakeArc(CFeature& e, const TPt3d& s, const TPt3d& en, double r, const TPt3d& c, bool ccw) {
  trCircleGeo a;
  a.start = s;
  a.end = en;
  a.radius = r;
  a.centre = c;
  a.direction = ccw ? 1 : 0;
  SetElementArc(e, a);
}

// Unit tangent of travel at the element's start (atStart) or end: a LINE its direction, an arc
// the tangent in its direction. False for other kinds or a degenerate element.
bool TravelTangent(const CFeature& e, bool atStart, TPt3d& t) {
  if (IsLine(e)) {
    t = UnitXY(e.end() - e.start());
    return LenXY(t) > 0;
  }
  if (IsArc(e)) {
    const TPt3d r = XY((atStart ? e.start() : e.end()) - Centre(e));
    const TPt3d ccw{-r.y, r.x, 0};
    t = UnitXY(Ccw(e) ? ccw : -ccw);
    return LenXY(t) > 0;
  }
  return false;
}

// Signed turn of an arc of direction ccw from a to b about c: positive when b lies ahead of a.
double Ahead(const TPt3d& c, const TPt3d& a, const TPt3d& b, bool ccw) {
  // This is the sine of the turn times both distances from c, so the sign holds for turns below
  // half a circle. About the origin, (1, 0) to (0, 1) gives +1 counter-clockwise and -1 clockwise.
  const double z = CrossZ(XY(a - c), XY(b - c));
  return ccw ? z : -z;
}

// The point of the element's circle that a circle about sc touches, with the direction the
// touching arc must take; false when the element's circle cannot be touched there.
bool ArcContact(const CFeature& e, const TPt3d& sc, double sr, TPt3d& q, bool& ccw) {
  const TPt3d ce = Centre(e);
  const double re = Radius(e);
  const TPt3d d = XY(sc - ce);
  const double dist = LenXY(d);
  if (dist < UnitTolerance()) return false;
  const TPt3d u = d * (1.0 / dist);
  // A touching circle that surrounds the element's circle meets it on the side away from sc. With
  // re = 1, sr = 3 and the centres 2 apart, the contact is at -1, and 2 + 1 = 3 is sr.
  const bool encloses = sr > re && sr > dist;
  q = ce + u * (encloses ? -re : re);
  q.z = e.start().z;
  // Circles that touch from outside run in opposite directions, one inside the other in the same
  // direction. Whether sr fits the distance is not tested: the circle must already be tangent.
  const bool external = dist > re && sr < dist;
  ccw = external ? !Ccw(e) : Ccw(e);
  return true;
}

}  // namespace

void SetElementArc(CFeature& e, const trCircleGeo& arc) {
  e.set_type(kFeatCircle);
  std::memset(&e.u.std_feat.feat_type, 0, sizeof e.u.std_feat.feat_type);
  e.set_start(arc.start);
  e.set_end(arc.end);
  FeatCircle& c = e.u.std_feat.feat_type.acircle;
  c.radius = arc.radius;
  c.centre[0] = arc.centre.x;
  c.centre[1] = arc.centre.y;
  c.centre[2] = arc.centre.z;
  c.direction = arc.direction != 0 ? 1 : 0;
}

void SetElementLine(CFeature& e, const trLineGeo& line) {
  e.set_type(kFeatLine);
  std::memset(&e.u.std_feat.feat_type, 0, sizeof e.u.std_feat.feat_type);
  e.set_start(line.start);
  e.set_end(line.end);
}

// Matches the curve's place, direction and curvature at t in plan. A line gets the length of the
// first derivative; an arc starts and ends at p, and the caller moves one of its ends later.
void OscElement(const Ctrl* ctrl, int degree, bool rational, double t, bool startSide,
                CFeature& out) {
  TPt3d d[3];
  if (!BezierDerivs(ctrl, degree + 1, degree, rational, t, 2, d, 3, true)) {
    MakePoint(out, TPt3d{ctrl[0].x, ctrl[0].y, ctrl[0].z});
    return;
  }
  const TPt3d p = d[0];
  TPt3d d1 = d[1], d2 = d[2];
  d1.z = 0;
  d2.z = 0;
  const double l2 = Dot(d1, d1);
  if (l2 < 1e-15) {
    MakePoint(out, p);
    return;
  }
  const double l = std::sqrt(l2);
  const double cz = CrossZ(d1, d2);
  // With d1 = (2, 0) and d2 = (0, 4) this is 8 / 8 = 1, so the radius is 1 and the centre lies 1
  // to the left of p.
  const double k = std::fabs(cz) / (l2 * l);
  if (k < StraightCurvature()) {
    trLineGeo line;
    line.start = startSide ? p : p - d1;
    line.end = startSide ? p + d1 : p;
    SetElementLine(out, line);
    return;
  }
  const double r = 1.0 / k;
  const bool ccw = cz > 0;
  const TPt3d left{-d1.y / l, d1.x / l, 0};
  TPt3d c = p + (ccw ? left : -left) * r;
  c.z = p.z;
  MakeArc(out, p, p, r, c, ccw);
}

double SqDistToElement(const TPt3d& p, const CFeature& e) {
  switch (e.type) {
    case kFeatPoint: return DistSq(p, e.start());
    case kFeatLine: {
      const TPt3d a = e.start(), b = e.end();
      const TPt3d ab = b - a;
      const double l2 = Dot(ab, ab);
      if (l2 < 1e-15 * 1e-15) return DistSq(p, a);
      const double s = std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0);
      return DistSq(p, a + ab * s);
    }
    case kFeatCircle: {
      const TPt3d c = Centre(e);
      const double r = Radius(e);
      const TPt3d v = XY(p - c);
      const double lv = LenXY(v);
      if (lv < 1e-15) {
        const TPt3d q = e.start();
        return DistSq(p, q);
      }
      const TPt3d u = v * (1.0 / lv);
      // F comes first counter-clockwise, G second.
      const TPt3d f = Ccw(e) ? e.start() : e.end();
      const TPt3d g = Ccw(e) ? e.end() : e.start();
      const double af = std::atan2(f.y - c.y, f.x - c.x);
      const double ag = std::atan2(g.y - c.y, g.x - c.x);
      const double au = std::atan2(u.y, u.x);
      // Angle counter-clockwise from f, in [0, 2 pi), which keeps arcs across the atan2 jump in
      // order: f at 170 and g at -170 degrees give a sweep of 20 degrees.
      auto ccwFrom = [&](double a) {
        double d = a - af;
        while (d < 0) d += TWO_PI;
        while (d >= TWO_PI) d -= TWO_PI;
        return d;
      };
      double sweep = ccwFrom(ag);
      if (SamePoint3d(f, g)) sweep = TWO_PI;  // equal ends: the whole circle
      if (ccwFrom(au) <= sweep) {
        TPt3d q = c + u * r;
        // Heights run linearly along the sweep.
        const double frac = sweep > 0 ? ccwFrom(au) / sweep : 0;
        q.z = f.z + (g.z - f.z) * frac;
        return DistSq(p, q);
      }
      return std::min(DistSq(p, f), DistSq(p, g));
    }
    default: return 1000000.0;
  }
}

// ---- CCurveSimpBuf ----

CCurveSimpBuf::CCurveSimpBuf(CPath* path, double tolerance)
    : PathBuffer(path, PathBufParams(0, 0, 1, tolerance, 2.6e-7 * kDegPerRad)), tol_(tolerance) {}

// The whole fit runs inside the constructor. A spline that cannot be read or brought to Bezier
// form adds nothing.
CCurveSimpBuf::CCurveSimpBuf(const CFeature& source, double tolerance, CPath* path)
    : CCurveSimpBuf(path, tolerance) {
  if (source.type != kFeatSpline) {
    add(source);
    return;
  }
  // Template for the written pieces: the source's fields, with the spline data replaced by a
  // point.
  blank_ = source;
  MakePoint(blank_, source.start());
  if (!source.get_spline(spline_)) return;
  if (!spline_.is_bezier() && !BSpline_to_Bezier(spline_, false)) return;
  const int d = spline_.degree();
  const int32_t k = spline_.k_count();
  // Neighbouring segments share a control point, so degree 3 with 3 knots needs 3 * 2 + 1 = 7.
  if (d < 1 || k < 2 || spline_.c_count() < d * (k - 1) + 1) return;
  for (int i = 0; i + 1 < k; ++i) fit_segment(i);
}

const Ctrl* CCurveSimpBuf::seg_ctrl() const { return spline_.ctrls() + seg_ * spline_.degree(); }

void CCurveSimpBuf::osc(double t, bool startSide, CFeature& out) const {
  out = blank_;
  OscElement(seg_ctrl(), spline_.degree(), spline_.rational(), t, startSide, out);
}

TPt3d CCurveSimpBuf::curve_point(double t) const {
  BezierResult r;
  BezierEval(r, 3, spline_.degree(), seg_ctrl(), spline_.degree() + 1, t, spline_.rational(),
             true);
  return {r.x, r.y, r.z};
}

bool CCurveSimpBuf::add(const CFeature& element) {
  if (element.type == kFeatPoint) return false;
  if (element.type == kFeatCircle) {
    const TPt3d s = element.start(), e = element.end();
    const double ut = UnitTolerance();
    // Equal ends stand for a whole circle in SqDistToElement, so an arc this short is written as a
    // line.
    if (std::fabs(s.x - e.x) <= ut && std::fabs(s.y - e.y) <= ut && std::fabs(s.z - e.z) <= ut) {
      CFeature line(element);
      SetElementLine(line, trLineGeo{s, e});
      PathBuffer::add(line);
      return true;
    }
  }
  PathBuffer::add(element);
  return true;
}

void CCurveSimpBuf::write_line(const TPt3d& a, const TPt3d& b) {
  CFeature line(blank_);
  SetElementLine(line, trLineGeo{a, b});
  add(line);
}

void CCurveSimpBuf::fit_segment(int index) {
  seg_ = index;
  osc(0, true, start_);
  osc(1, false, end_);
  fit_range(0, 1, 0);
}

// On entry start_ must begin at the curve point of a and end_ must end at the curve point of b.
// The first half is written before the second, which keeps the pieces in order of travel.
void CCurveSimpBuf::fit_range(double a, double b, int depth) {
  // At depth 21 the range is 1 / 2^21 of the segment; taking the chord here bounds the recursion.
  if (depth > 20) {
    write_line(start_.start(), end_.end());
    return;
  }
  const double c = (a + b) / 2;
  if (IsLine(start_) && IsLine(end_)) {
    CFeature m;
    osc(c, false, m);
    if (IsLine(m)) {
      write_line(start_.start(), end_.end());
      return;
    }
  }
  // A bridge rewrites start_ and end_ in place, so a rejected one is undone from these copies.
  const CFeature startCopy(start_), endCopy(end_);
  mid_ = blank_;
  // With a bi-arc mid_ stays this point, which check_samples() passes over and add() drops.
  MakePoint(mid_, curve_point(c));
  {
    TPt3d p, t;
    BezierPointTangent(p, spline_.degree(), seg_ctrl(), spline_.degree() + 1, c,
                       spline_.rational(), &t, true);
    t.z = 0;
    mid_tan_ = UnitXY(t);
  }
  // Only the first method that finds a bridge counts: if its pieces fail at the samples, the
  // others are not tried.
  const bool bridged = fit_tri_arc() || fit_bi_arc() || fit_tangent_line();
  if (bridged && check_samples(a, b)) {
    add(start_);
    add(mid_);
    add(end_);
    return;
  }
  start_ = startCopy;
  end_ = endCopy;
  // A short chord is written as one line only when it is below the tolerance itself and the line
  // stays within it at the samples: the chord alone says nothing about how far the curve bulges.
  const TPt3d p0 = start_.start(), p1 = end_.end();
  const double chordSq = DistSq(p0, p1);
  // The squared chord is held below the smaller of tol and its square: tol = 0.01 allows a chord
  // below 0.01, tol = 2 one below 1.41.
  if (chordSq < std::min(tol_, tol_ * tol_) && line_within(a, b, p0, p1)) {
    write_line(p0, p1);
    return;
  }
  osc(c, false, end_);
  fit_range(a, c, depth + 1);
  // The second half takes over end_ as the first half left it, after a bridge the piece just
  // written, so it sets out in the direction in which the first half arrived at c.
  start_ = end_;
  if (IsLine(start_)) {
    // A line moves on by its own length because it must keep a direction: (0, 0)-(2, 0) becomes
    // (2, 0)-(4, 0). An arc has its centre for that and may shrink to its end point.
    const TPt3d v = start_.end() - start_.start();
    start_.set_start(start_.end());
    start_.set_end(start_.end() + v);
  } else {
    start_.set_start(start_.end());
  }
  end_ = endCopy;
  fit_range(c, b, depth + 1);
}

bool CCurveSimpBuf::line_within(double a, double b, const TPt3d& p0, const TPt3d& p1) const {
  CFeature line(blank_);
  SetElementLine(line, trLineGeo{p0, p1});
  for (int k = 1; k <= 8; ++k) {
    if (SqDistToElement(curve_point(a + k * (b - a) / 9), line) > tol_ * tol_) return false;
  }
  return true;
}

bool CCurveSimpBuf::check_samples(double a, double b) const {
  const double t2 = tol_ * tol_;
  for (int k = 1; k <= 8; ++k) {
    const TPt3d p = curve_point(a + k * (b - a) / 9);
    if (SqDistToElement(p, start_) <= t2) continue;
    // A mid_ that is still a point will not be written, so nearness to it must not count.
    if (mid_.type != kFeatPoint && SqDistToElement(p, mid_) <= t2) continue;
    if (SqDistToElement(p, end_) <= t2) continue;
    return false;
  }
  return true;
}

// Looks for one arc through the middle point that touches start_ and end_, and trims both to the
// contacts. A candidate must meet start_ ahead of its start and end_ before its end, with the
// middle point on the arc between. The members change only on success.
bool CCurveSimpBuf::fit_tri_arc() {
  SolutionBlock block;
  const int n = CirclesTangentTo3(start_, mid_, end_, block, xAccuracy);
  if (n <= 0) return false;
  const TPt3d m = mid_.start();
  const double ut = UnitTolerance();
  bool found = false;
  double best = 0;
  trCircleGeo winner;
  for (int i = 0; i < block.circleCount; ++i) {
    TPt3d sc;
    double sr = 0;
    int32_t unusedDir = 0;
    SolutionCircle(block, i, sc, sr, unusedDir);
    if (sr < ut || sr > 10000) continue;
    sc.z = m.z;
    // Contact with the start element.
    TPt3d qs;
    bool ccw = true;
    if (IsLine(start_)) {
      const TPt3d a = start_.start();
      const TPt3d dir = UnitXY(start_.end() - a);
      const double s = Dot(XY(sc - a), dir);
      // The foot of the centre on the line is the contact; behind the start, the trimmed line
      // would run backwards.
      if (!(s > 0)) continue;
      qs = a + dir * s;
      qs.z = a.z;
      ccw = CrossZ(dir, XY(sc - a)) > 0;
    } else if (IsArc(start_)) {
      if (!ArcContact(start_, sc, sr, qs, ccw)) continue;
      if (Ahead(Centre(start_), start_.start(), qs, Ccw(start_)) < 0) continue;
    } else {
      qs = start_.start();
      // A point gives no direction, so the arc takes the shorter way round to the middle point.
      ccw = CrossZ(XY(qs - sc), XY(m - sc)) > 0;
    }
    // Contact with the end element, seen backwards from its end.
    TPt3d qe;
    if (IsLine(end_)) {
      const TPt3d e = end_.end();
      const TPt3d dir = UnitXY(e - end_.start());
      const double s = Dot(XY(sc - e), dir);
      if (!(s < 0)) continue;
      qe = e + dir * s;
      qe.z = e.z;
      // With the centre on the other side of the line the travel would reverse at the contact.
      if ((CrossZ(dir, XY(sc - e)) > 0) != ccw) continue;
    } else if (IsArc(end_)) {
      bool ccwEnd = true;
      if (!ArcContact(end_, sc, sr, qe, ccwEnd)) continue;
      if (ccwEnd != ccw) continue;
      if (Ahead(Centre(end_), qe, end_.end(), Ccw(end_)) < 0) continue;
    } else {
      qe = end_.end();
    }
    trCircleGeo arc;
    arc.start = qs;
    arc.end = qe;
    arc.radius = sr;
    arc.centre = sc;
    arc.direction = ccw ? 1 : 0;
    if (LocateOnArc(arc, m, true) == kLocOutside) continue;
    const TPt3d r = XY(m - sc);
    const TPt3d tan = UnitXY(ccw ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, 0});
    // Cosine between the directions of arc and curve at the middle: 1 when they agree, -1 when
    // reversed. The highest wins, and the first of equals.
    const double score = Dot(tan, mid_tan_);
    if (!found || score > best) {
      found = true;
      best = score;
      winner = arc;
    }
  }
  if (!found) return false;
  trCircleGeo arc = winner;
  // The neighbours take their ends from the arc after this call, so the three pieces share the
  // same points.
  ArcRecalcCenter(arc);
  SetElementArc(mid_, arc);
  start_.set_end(arc.start);
  end_.set_start(arc.end);
  return true;
}

// Joins the ends by two tangent arcs that turn the same way. The end nearer the corner of the two
// tangents gets radius h, and the other radius follows from it.
bool CCurveSimpBuf::fit_bi_arc() {
  if (IsArc(start_) && IsArc(end_) && Ccw(start_) != Ccw(end_)) return false;
  if (start_.type == kFeatPoint || end_.type == kFeatPoint) return false;
  TPt3d t0, t1;
  if (!TravelTangent(start_, true, t0) || !TravelTangent(end_, false, t1)) return false;
  const double r0 = IsArc(start_) ? Radius(start_) : kLineRadius;
  const double r1 = IsArc(end_) ? Radius(end_) : kLineRadius;
  const TPt3d p0 = start_.start(), p1 = end_.end();
  const TPt3d n = Cross(t0, t1);
  // Both normals point to the inside of the turn: t0 = (1, 0) and t1 = (0, 1) give n0 = (0, 1) and
  // n1 = (-1, 0).
  const TPt3d n0 = UnitXY(Cross(n, t0)), n1 = UnitXY(Cross(n, t1));
  const double det = t0.x * t1.y - t0.y * t1.x;
  // det is the sine of the angle between the tangents; near zero they have no usable corner.
  if (std::fabs(det) < 5e-5) return false;
  const TPt3d dp = XY(p1 - p0);
  // Distances to the corner, forwards from p0 and backwards from p1. With t0 = (1, 0), t1 = (0,
  // 1), p0 = (0, 0) and p1 = (3, 2), c = 3, e = 2 and the corner is (3, 0). A negative distance
  // puts the corner on the wrong side of its end.
  const double c = (dp.x * t1.y - dp.y * t1.x) / det;
  const double e = (t0.x * dp.y - t0.y * dp.x) / det;
  if (c < 0 || e < 0) return false;
  const bool endSide = c > e;
  const double leg = std::min(c, e);
  const TPt3d bis = UnitXY(t0 - t1);
  const double cosPhi = std::clamp(Dot(t0, bis), -1.0, 1.0);
  // Radius of the circle touching both tangents at distance leg from the corner, 2 in the example
  // above. A larger circle would cross the other tangent.
  const double rmax = leg * std::fabs(std::tan(std::acos(cosPhi)));
  const TPt3d& ps = endSide ? p1 : p0;
  const TPt3d& po = endSide ? p0 : p1;
  const TPt3d& ns = endSide ? n1 : n0;
  const TPt3d& no = endSide ? n0 : n1;
  double h = endSide ? r1 : r0;
  if (h > rmax) {
    // With k halfway between the normals, h is solved so that both arcs meet where their common
    // normal is k. The example gives h = 1.29 and 3.71 for the other arc. A value outside the
    // range falls back to rmax.
    TPt3d k = UnitXY(n0 + n1);
    if (LenXY(k) == 0) k = {1, 0, 0};
    // ps + H (ns - k) = po + L (no - k)
    const TPt3d a = ns - k, bvec = -(no - k), rhs = XY(po - ps);
    const double dd = a.x * bvec.y - a.y * bvec.x;
    double hh = std::fabs(dd) > 1e-15 ? (rhs.x * bvec.y - rhs.y * bvec.x) / dd : 0;
    if (hh <= UnitTolerance() || hh > rmax) hh = rmax;
    h = hh;
  }
  const TPt3d cs = ps + ns * h;
  const TPt3d coH = po + no * h;
  TPt3d co;
  double ro = 0;
  TPt3d join;
  bool otherLine = false;
  // coH is the other centre if both radii were h. When it coincides with cs, one circle serves
  // both ends and the join is put on the side of the corner.
  if (LenXY(cs - coH) < UnitTolerance() * 0.0002) {
    co = coH;
    ro = h;
    const TPt3d midC = (cs + coH) * 0.5;
    const TPt3d corner = p0 + t0 * c;
    join = midC + UnitXY(corner - midC) * h;
  } else {
    const TPt3d midC = (cs + coH) * 0.5;
    const TPt3d dc = XY(coH - cs);
    trLineGeo bisector{midC, midC + TPt3d{-dc.y, dc.x, 0}};
    trLineGeo normalLine{po, po + no};
    TPt3d meet;
    // On the normal at po, the point equally far from cs and coH is the centre of the arc through
    // po that touches the first circle. Where bisector and normal do not meet, that arc becomes a
    // line.
    if (LineLineIntersectPt(bisector, normalLine, 5e-5, meet)) {
      co = meet;
      ro = LenXY(meet - po);
      join = meet + UnitXY(cs - meet) * ro;
    } else {
      otherLine = true;
      ro = kLineRadius;
      join = cs - no * h;
    }
  }
  join.z = ps.z;
  const bool ccw = n.z > 0;
  const double rs0 = endSide ? ro : h, rs1 = endSide ? h : ro;
  const TPt3d c0 = endSide ? co : cs, c1 = endSide ? cs : co;
  const bool line0 = rs0 >= kLineRadius || (endSide && otherLine);
  const bool line1 = rs1 >= kLineRadius || (!endSide && otherLine);
  if (line0) SetElementLine(start_, trLineGeo{p0, join});
  else MakeArc(start_, p0, join, rs0, TPt3d{c0.x, c0.y, p0.z}, ccw);
  if (line1) SetElementLine(end_, trLineGeo{join, p1});
  else MakeArc(end_, join, p1, rs1, TPt3d{c1.x, c1.y, p1.z}, ccw);
  return true;
}

bool CCurveSimpBuf::fit_tangent_line() {
  if (!IsArc(start_) || !IsArc(end_)) return false;
  SolutionBlock block;
  const trCircleGeo a0 = ArcOf(start_), a1 = ArcOf(end_);
  if (TangentLinesCircleCircle(a0, a1, 1, block) != 1) return false;
  TPt3d l0, l1;
  SolutionLine(block, 0, l0, l1);
  // l0 must be the contact on the start arc, so the points are swapped when each lies nearer the
  // other arc's centre.
  if (DistSq(XY(l0), XY(a1.centre)) < DistSq(XY(l1), XY(a1.centre)) &&
      DistSq(XY(l1), XY(a0.centre)) < DistSq(XY(l0), XY(a0.centre)))
    std::swap(l0, l1);
  l0.z = start_.start().z;
  l1.z = end_.end().z;
  // The contacts must lie ahead on the start arc and before the end of the end arc. Both tests
  // come before a member changes, so a refusal leaves the state as it was.
  if (Ahead(a0.centre, start_.start(), l0, Ccw(start_)) < 0) return false;
  if (Ahead(a1.centre, l1, end_.end(), Ccw(end_)) < 0) return false;
  CFeature line(blank_);
  SetElementLine(line, trLineGeo{l0, l1});
  mid_ = line;
  start_.set_end(l0);
  end_.set_start(l1);
  return true;
}

// ---- Callers ----

CPath& SegmentSplineFeature(const CFeature& element, double tolerance, CPath& path) {
  { CCurveSimpBuf buf(element, tolerance, &path); }
  // The inner block has ended the buffer's life before path is handed back.
  return path;
}

bool FitSingleArc(const CFeature& spline, CFeature& out, double tolerance) {
  if (spline.type != kFeatSpline) return false;
  CFeature arc(spline);
  TPt3d normal;
  if (!SplineFeatureAsArc(spline, arc, tolerance, normal)) return false;
  // Only an arc in the XY plane can stand for a planar curve of the geometry.
  if (std::fabs(normal.x) > 5e-5 || std::fabs(normal.y) > 5e-5 || arc.type != kFeatCircle)
    return false;
  // A normal along +Z means counter-clockwise, along -Z clockwise. out is written only once the
  // tests have passed.
  arc.u.std_feat.feat_type.acircle.direction = normal.z > 0 ? 1 : 0;
  arc.u.std_feat.ref = spline.u.std_feat.ref;
  out = arc;
  return true;
}

void SimplifyElement(const CFeature& element, double tolerance, PathBuffer& buffer) {
  if (element.type != kFeatSpline) {
    buffer.add(element);
    return;
  }
  CFeature arc;
  if (FitSingleArc(element, arc, tolerance)) {
    buffer.add(arc);
    return;
  }
  CPath temp;
  if (!temp.open(2, -1)) return;
  SegmentSplineFeature(element, tolerance, temp);
  CFeature f;
  for (int32_t i = 0; i < temp.count(); ++i) {
    if (temp.get(i, f)) buffer.add(f);
  }
  temp.close();
}

bool SimplifyPath(CPath& path, double tolerance) {
  if (!path.is_open()) return false;
  CPath temp;
  if (!temp.open_ex(2, -1, true, 1, path.type())) return false;
  {
    PathBuffer buf(&temp, PathBufParams(0, 1, 1, tolerance / 10, 2.6e-7 * kDegPerRad));
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      if (path.get(i, f)) SimplifyElement(f, tolerance, buf);
    }
    // Must come before the swap, so that elements the buffer still holds reach temp.
    buf.flush();
  }
  // The new elements replace the old ones only here, so path is unchanged on both false returns.
  // temp then holds the old contents and closes them.
  temp.swap(path);
  temp.close();
  return true;
}

bool SplineEndElement(const CFeature& spline, bool atStart, bool keepRaw, CFeature& out) {
  if (spline.type != kFeatSpline) return false;
  Geom::Spline s;
  if (!spline.get_spline(s) || s.k_count() < 2) return false;
  if (!s.is_bezier() && !BSpline_to_Bezier(s, false)) return false;
  const int d = s.degree();
  const int segs = s.k_count() - 1;
  if (d < 1 || s.c_count() < d * segs + 1) return false;
  out = spline;
  MakePoint(out, spline.start());
  // With 3 cubic segments the last one starts at control point 2 * 3 = 6.
  const Ctrl* ctrl = s.ctrls() + (atStart ? 0 : (segs - 1) * d);
  OscElement(ctrl, d, s.rational(), atStart ? 0.0 : 1.0, atStart, out);
  // Without keepRaw a line is laid outside the spline and made as long as the spline: length 10
  // and direction (1, 0) at a start of (0, 0) give (-10, 0)-(0, 0). At the other end it leads away
  // from the last point.
  if (!keepRaw && IsLine(out)) {
    const TPt3d t = UnitXY(out.end() - out.start());
    const double len = s.length();
    if (atStart) {
      const TPt3d p = s.first_cp();
      SetElementLine(out, trLineGeo{p - t * len, p});
    } else {
      const TPt3d p = s.last_cp();
      SetElementLine(out, trLineGeo{p, p + t * len});
    }
  }
  return true;
}

// Returns -1 only for a null path, and 0 also when SimplifyPath leaves the path as it was.
int32_t qv_PathSimplify(CPath* path, double tolerance) {
  if (path == nullptr) return -1;
  SimplifyPath(*path, tolerance);
  return 0;
}
