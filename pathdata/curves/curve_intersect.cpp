/*
 * Finds where two curves meet in plan, the point at given distances from both, and the fillet arc
 * between them. CurveIntersections crosses the curves' polylines, then their control polygons, to
 * get seeds; each seed is refined, polished and added when it is a new point. Both refiners hand a
 * round to RunMeetRounds: project the current point onto both curves, stop when it has settled,
 * otherwise move it to where the tangents cross. The point and the two parameters are read as well
 * as written, so callers must seed them.
 */
#include "pathdata/curves/curve_intersect.h"

#include <algorithm>
#include <cmath>

#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/curves/curve_nearest.h"
#include "pathdata/curves/curve_util.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"

using Geom::GeomBase;
using Geom::Spline;

namespace {

constexpr double kTiny = 1e-15;
constexpr double kSinTol = 5e-5;

// The test is per axis, so two points that pass can lie up to about 1.41 x xAccuracy apart in
// plan; Z is ignored.
bool SameXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

bool MeetXY(const TPt3d& p1, const TPt3d& d1, const TPt3d& p2, const TPt3d& d2, TPt3d& out) {
  const trLineGeo l1{p1, p1 + d1}, l2{p2, p2 + d2};
  return LineLineIntersectPt(l1, l2, kSinTol, out);
}

// The spline form of a line or an arc; false for other kinds.
bool SplineForm(const GeomBase& c, Spline& out) {
  switch (c.type()) {
    case GeomBase::kLine:
    case GeomBase::kRapid:
    case GeomBase::kLineIJK:
    case GeomBase::kRapidIJK:
      LineSpline(c.sp(), c.ep(), out);
      return true;
    case GeomBase::kArc2D:
      ArcToCubicSpline(dynamic_cast<const Geom::Arc2D&>(c).record(), out, false);
      return out.evaluable();
    case GeomBase::kArc3D:
    case GeomBase::kArcIJK:
      Arc3DToSpline(dynamic_cast<const Geom::Arc3D&>(c), out, false);
      return out.evaluable();
    case GeomBase::kSpiral:
    case GeomBase::kSpiralIJK:
      // Step parameters kept, so that the seeds' parameters are the spiral's.
      return SpiralToSpline(dynamic_cast<const Geom::Spiral&>(c), out, true) && out.evaluable();
    default:
      return false;
  }
}

// The result points into c and lives no longer than it; null means that a spline form has to be
// built.
const Spline* AsSpline(const GeomBase& c) {
  if (c.type() == GeomBase::kSpline || c.type() == GeomBase::kSplineIJK)
    return static_cast<const Spline*>(&c);
  return nullptr;
}

// Turns the plan tangent a quarter turn left: (1, 0) with offset 2 gives (0, 2), and a negative
// offset lands on the right. A tangent without plan length, such as one along Z, falls back to +Y.
TPt3d LeftNormal(const TPt3d& t, double offset) {
  TPt3d n{-t.y, t.x, 0};
  if (!n.normalize(1.0, kTiny)) n = {0, 1, 0};
  return n * offset;
}

}  // namespace

bool CurvePolyline(const GeomBase& c, double tol, std::vector<ParamPoint>& out) {
  out.clear();
  if (const Spline* s = AsSpline(c)) return s->flatten(tol, out);
  Spline form;
  if (!SplineForm(c, form)) return false;
  return form.flatten(tol, out);
}

bool CurveControlPolygon(const GeomBase& c, std::vector<ParamPoint>& out) {
  out.clear();
  Spline form;
  const Spline* s = AsSpline(c);
  if (s == nullptr) {
    if (!SplineForm(c, form)) return false;
    s = &form;
  }
  if (!s->evaluable()) return false;
  // Neighbouring segments share the control point at their join, so j starts at 1 and a join
  // enters once: a cubic with 3 knots gives 1 + 2 x 3 = 7 points. Inner control points usually lie
  // off the curve, so their parameters (local 1/3 and 2/3 for a cubic) are only starting guesses.
  const int n = s->degree();
  out.push_back({0, s->sp()});
  for (int i = 0; i + 1 < s->k_count(); ++i)
    for (int j = 1; j <= n; ++j) {
      double t = 0;
      SplineGlobalParam(s->k_count(), s->knots(), i, double(j) / n, t);
      const Ctrl& cp = s->ctrl(i * n + j);
      out.push_back({t, {cp.x, cp.y, cp.z}});
    }
  return true;
}

void PolylineIntersections(const std::vector<ParamPoint>& l1, const std::vector<ParamPoint>& l2,
                           std::vector<CurveHit>& out) {
  // Hits are appended, so a caller that wants only its own must clear out first.
  if (l1.size() < 2 || l2.size() < 2) return;
  auto box = [](const TPt3d& a, const TPt3d& b, double g, double lo[2], double hi[2]) {
    lo[0] = std::min(a.x, b.x) - g, hi[0] = std::max(a.x, b.x) + g;
    lo[1] = std::min(a.y, b.y) - g, hi[1] = std::max(a.y, b.y) + g;
  };
  // Position of p along a-b in plan, 0 at a and 1 at b. dd is a squared length, hence the squared
  // limit; a segment with no plan length yields 0.
  auto fraction = [](const TPt3d& a, const TPt3d& b, const TPt3d& p) {
    const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
    return dd < kTiny * kTiny ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd;
  };
  for (size_t i = 1; i < l1.size(); ++i) {
    const trLineGeo s1{l1[i - 1].pt, l1[i].pt};
    double lo1[2], hi1[2];
    box(s1.start, s1.end, xAccuracy, lo1, hi1);
    for (size_t j = 1; j < l2.size(); ++j) {
      const trLineGeo s2{l2[j - 1].pt, l2[j].pt};
      double lo2[2], hi2[2];
      box(s2.start, s2.end, xAccuracy, lo2, hi2);
      if (lo1[0] > hi2[0] || lo2[0] > hi1[0] || lo1[1] > hi2[1] || lo2[1] > hi1[1]) continue;
      TPt3d p;
      if (!LineLineIntersectPt(s1, s2, kSinTol, p)) continue;
      const int w1 = LocateOnSegment(s1, p), w2 = LocateOnSegment(s2, p);
      // A crossing at a vertex shared by two segments belongs to the one that ends there; the next
      // segment sees it at its start and drops it. The first segment has no predecessor, so its
      // start counts too.
      auto ok = [](int where, bool first) {
        return where == kLocInside || where == kLocAtEnd || (where == kLocAtStart && first);
      };
      if (!ok(w1, i == 1) || !ok(w2, j == 1)) continue;
      const double f1 = fraction(s1.start, s1.end, p), f2 = fraction(s2.start, s2.end, p);
      // With f1 = 0.4 on a segment whose parameters run from 0.25 to 0.5, the seed parameter is
      // 0.25 + 0.4 x 0.25 = 0.35.
      out.push_back({l1[i - 1].t + f1 * (l1[i].t - l1[i - 1].t),
                     l2[j - 1].t + f2 * (l2[j].t - l2[j - 1].t), p});
    }
  }
}

namespace {

// Up to 20 rounds at the given tolerances until a round reports the meeting point settled, then
// up to 4 refining rounds at a tenth of them (a failed refinement keeps the settled point).
template <class Round>
bool RunMeetRounds(Round& round, double tolA, double tolB) {
  // A round that returns false ends this search as failed at once, and so does running out of the
  // 20 rounds; done only says that the point has settled.
  bool converged = false;
  for (int i = 0; i < 20 && !converged; ++i) {
    bool done = false;
    if (!round(tolA, tolB, done)) return false;
    converged = done;
  }
  if (!converged) return false;
  for (int i = 0; i < 4; ++i) {
    bool done = false;
    if (!round(tolA / 10, tolB / 10, done) || done) break;
  }
  return true;
}

}  // namespace

// Example with straight curves along y = 0 and y = x and the seed (1, 0.2): the projections are
// (1, 0) and (0.6, 0.6), too far from p, so p moves to the tangents' crossing (0, 0). The next
// round projects onto that same point and reports it settled. Parallel tangents have no crossing
// and fail the search.
bool CurveCurveIntersect2d(const GeomBase& a, const GeomBase& b, TPt3d& p, TPt3d& pa, TPt3d& pb,
                           double& ta, double& tb, double tolA, double tolB) {
  // One round: project onto both; then either converged, or the tangents' meeting point.
  auto round = [&](double tA, double tB, bool& done) {
    done = false;
    if (!CurveNewtonNearest2d(a, p, ta, pa, tA) || !CurveNewtonNearest2d(b, p, tb, pb, tB))
      return false;
    if (SameXY(pa, p) && SameXY(pb, p)) {
      done = true;
      return true;
    }
    TPt3d da, db, meet;
    if (!a.eval_tan(ta, da) || !b.eval_tan(tb, db)) return false;
    if (!MeetXY(pa, da, pb, db, meet)) return false;
    p = meet;
    return true;
  };
  return RunMeetRounds(round, tolA, tolB);
}

bool CurveOffsetIntersect2d(const GeomBase& a, const GeomBase& b, double da, double db, TPt3d& p,
                            double& ta, double& tb, double tolA, double tolB) {
  auto round = [&](double tA, double tB, bool& done) {
    done = false;
    TPt3d pa, pb;
    if (!CurveNewtonNearest2d(a, p, ta, pa, tA) || !CurveNewtonNearest2d(b, p, tb, pb, tB))
      return false;
    const double ra = std::hypot(p.x - pa.x, p.y - pa.y), rb = std::hypot(p.x - pb.x, p.y - pb.y);
    // Distances are compared without sign; the sides given by da and db act only when the shifted
    // tangents are crossed below. The seed should therefore start on the intended sides.
    if (std::fabs(ra - std::fabs(da)) <= xAccuracy && std::fabs(rb - std::fabs(db)) <= xAccuracy) {
      done = true;
      return true;
    }
    TPt3d ua, ub, meet;
    if (!a.eval_tan(ta, ua) || !b.eval_tan(tb, ub)) return false;
    if (!MeetXY(pa + LeftNormal(ua, da), ua, pb + LeftNormal(ub, db), ub, meet)) return false;
    p = meet;
    return true;
  };
  return RunMeetRounds(round, tolA, tolB);
}

bool CurveFillet(const GeomBase& a, const GeomBase& b, trCircleGeo& arc, double& ta, double& tb,
                 double tolA, double tolB) {
  TPt3d ua, ub;
  if (!a.eval_tan(ta, ua) || !b.eval_tan(tb, ub)) return false;
  ua.z = ub.z = 0;
  if (!ua.normalize(1.0, kTiny) || !ub.normalize(1.0, kTiny)) return false;
  // With unit plan tangents s is the sine of the angle between them, negative when b heads to the
  // left of a. For ua = (1, 0) and ub = (0, 1), s = -1: the centre goes r to the left of both
  // curves and direction is 1. The limit 0.01745 is the sine of one degree.
  const double s = ub.x * ua.y - ub.y * ua.x;
  if (std::fabs(s) < 0.01745) return false;
  const double r = arc.radius;
  const double off = s < 0 ? r : -r;
  arc.direction = s < 0 ? 1 : 0;
  // Refined in a copy, so a failed search leaves arc.centre as it was; arc.direction has already
  // been set by then.
  TPt3d centre = arc.centre;
  if (!CurveOffsetIntersect2d(a, b, off, off, centre, ta, tb, tolA, tolB)) return false;
  arc.centre = centre;
  arc.start = a.eval(ta);
  arc.end = b.eval(tb);
  return true;
}

namespace {

// Brings the two curve points of a meeting together: Newton on A(ta) - B(tb) = 0 in plan. The
// rounds stop once each point lies within xAccuracy of a common point, which can leave the two
// twice that apart; a step is kept only while it brings them closer.
void PolishMeeting(const GeomBase& a, const GeomBase& b, double& ta, double& tb, TPt3d& pa,
                   TPt3d& pb) {
  auto gapOf = [](const TPt3d& p, const TPt3d& q) { return std::hypot(p.x - q.x, p.y - q.y); };
  double gap = gapOf(pa, pb);
  for (int it = 0; it < 12 && gap > 1e-3 * xAccuracy; ++it) {
    TPt3d da[2], db[2];
    a.derivs(ta, 1, da);
    b.derivs(tb, 1, db);
    // Example: A = (ta, 0) and B = (1, tb) at ta = 0, tb = 2 give e = (-1, -2) and det = -1, so
    // dta = 1 and dtb = -2, which lands both on (1, 0).
    const double ex = da[0].x - db[0].x, ey = da[0].y - db[0].y;
    // [A'  -B'] (dta, dtb) = -(A - B), by Cramer's rule.
    const double det = -da[1].x * db[1].y + db[1].x * da[1].y;
    // Written as a negation so that a NaN determinant stops the loop as well as parallel tangents
    // do.
    if (!(std::fabs(det) > 1e-300)) break;
    const double dta = (ex * db[1].y - db[1].x * ey) / det;
    const double dtb = (-da[1].x * ey + ex * da[1].y) / det;
    int mark = 0;
    const double na = WrapOrClamp(ta + dta, a.closed(), mark);
    const double nb = WrapOrClamp(tb + dtb, b.closed(), mark);
    const TPt3d qa = a.eval(na), qb = b.eval(nb);
    const double next = gapOf(qa, qb);
    // Breaking before the assignment keeps the last parameters and points that agree with each
    // other.
    if (!(next < gap)) break;
    ta = na, tb = nb, pa = qa, pb = qb, gap = next;
  }
}

}  // namespace

int CurveIntersections(const GeomBase& ga, const GeomBase& gb, std::vector<CurveHit>& out) {
  out.clear();
  // A curve without derivatives of its own (a spiral) is refined on its spline form, whose
  // parameters follow the curve's.
  Spline formA, formB;
  const bool useA = !ga.valid_deriv_impl() && SplineForm(ga, formA);
  const bool useB = !gb.valid_deriv_impl() && SplineForm(gb, formB);
  const GeomBase& a = useA ? formA : ga;
  const GeomBase& b = useB ? formB : gb;
  const double tolA = a.param_accy(xAccuracy), tolB = b.param_accy(xAccuracy);
  auto refine = [&](const std::vector<CurveHit>& seeds) {
    for (const CurveHit& seed : seeds) {
      TPt3d p = seed.pt, pa, pb;
      double ta = seed.t1, tb = seed.t2;
      // A seed that does not converge is dropped without ending the search for the others.
      if (!CurveCurveIntersect2d(a, b, p, pa, pb, ta, tb, tolA, tolB)) continue;
      PolishMeeting(a, b, ta, tb, pa, pb);
      if (IsNewCurveHit(pa, out)) out.push_back({ta, tb, pa});
      // Curves that cross in plan at different heights yield two hits with the same parameters,
      // one at each curve's own Z.
      if (std::fabs(pa.z - pb.z) > xAccuracy && IsNewCurveHit(pb, out)) out.push_back({ta, tb, pb});
    }
  };
  std::vector<ParamPoint> la, lb;
  std::vector<CurveHit> seeds;
  // The polylines can be coarse, 20 x xAccuracy, because they only supply seeds.
  if (CurvePolyline(a, 20 * xAccuracy, la) && CurvePolyline(b, 20 * xAccuracy, lb)) {
    PolylineIntersections(la, lb, seeds);
    refine(seeds);
  }
  seeds.clear();
  // The second pass can add meetings that the polylines missed; those found before are held back
  // by IsNewCurveHit, since out is not cleared in between.
  if (CurveControlPolygon(a, la) && CurveControlPolygon(b, lb)) {
    PolylineIntersections(la, lb, seeds);
    refine(seeds);
  }
  return int(out.size());
}

namespace {
// Copies the first degree + 1 points into a spline with knots 0 and 1, so its parameter is the
// segment's own; further points are ignored.
bool OneSegment(const Ctrl* c, int count, int degree, bool rational, Spline& out) {
  if (c == nullptr || degree < 1 || degree > kBezierMaxDegree || count < degree + 1) return false;
  out.reset();
  out.set_degree(degree);
  out.set_rational(rational);
  out.resize_knots(2);
  out.knot(0) = {0, double(degree)};
  out.knot(1) = {1, double(degree)};
  out.resize_ctrl(degree + 1);
  for (int i = 0; i <= degree; ++i) out.ctrl(i) = c[i];
  out.calc_bbox();
  return out.evaluable();
}
}  // namespace

bool BezierBezierIntersect(const Ctrl* a, int countA, int degreeA, bool rationalA, const Ctrl* b,
                           int countB, int degreeB, bool rationalB, TPt3d& p, double& ta,
                           double& tb) {
  Spline sa, sb;
  if (!OneSegment(a, countA, degreeA, rationalA, sa) || !OneSegment(b, countB, degreeB, rationalB, sb))
    return false;
  const double tolA = sa.param_accy(xAccuracy), tolB = sb.param_accy(xAccuracy);
  // The parameter tolerances are taken before xAccuracy is lowered, so only the accuracy tests
  // made during the call become finer.
  XAccuracyScope finer(xAccuracy / 10);
  TPt3d pa, pb;
  return CurveCurveIntersect2d(sa, sb, p, pa, pb, ta, tb, tolA, tolB);
}
