// Element queries by kind: the record kinds (points, straight moves, arcs, cubics) are answered
// from the record; spline kinds from the spline read out of their block; the other block kinds
// through their element form (make_geom) or their spline form.
#include "pathdata/elements/feature_query.h"

#include <algorithm>
#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "pathdata/curves/curve_crossings.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/curves/curve_nearest.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/steppers/feat_stepper.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seeds the running extreme in Along, negated for a maximum, so that the first point offered
// replaces it.
constexpr double kBig = 3.4e38;

// length(), is_straight() and the extremes take these kinds as the chord between their ends;
// param() does so only when abc_is_straight() holds.
bool IsABC(int32_t t) { return t == kFeatLineABC || t == kFeatRapidABC; }
bool IsStraightOrABC(int32_t t) { return IsPlainStraight(t) || IsABC(t); }
bool IsSplineKind(int32_t t) { return t == kFeatSpline || t == kFeatSplineIJK; }
bool IsBlockCurve(int32_t t) { return t == kFeatArc3D || t == kFeatArcIJK || t == kFeatSpiral || t == kFeatSpiralIJK; }

double Coord(const TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
TPt3d CtrlPt(const Ctrl& c) { return {c.x, c.y, c.z}; }

// Flat: the ends of the arc at one height (within xAccuracy).
bool FlatArc(const trCircleGeo& a) { return std::fabs(a.start.z - a.end.z) <= xAccuracy; }

// The has_custom() test comes first, so the spline is read only when the element has a block to
// read it from.
bool SplineOf(const CFeature& f, Geom::Spline& s) { return f.has_custom() && f.get_spline(s); }

void Offer(const TPt3d& p, const TPlane& plane, bool max, double& d, TPt3d* bp) {
  if (max) KeepMaxAlong(p, plane, d, bp);
  else KeepMinAlong(p, plane, d, bp);
}

// Signed distance of the farthest point from the plane, built by offering candidate points one
// after another. For splines and cubics the inner control points are candidates, so the result
// bounds the curve and p may be a control point lying off it.
bool Along(const CFeature& f, const TPlane& plane, bool max, double& d, TPt3d* p) {
  const int32_t t = f.type;
  const bool motion = (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
  // On refusal d and p keep whatever the caller had in them.
  if (!motion) return false;
  d = max ? -kBig : kBig;
  Offer(f.start(), plane, max, d, p);
  if (t == kFeatPoint) return true;
  Offer(f.end(), plane, max, d, p);
  if (IsCircleKind(t)) {
    if (std::fabs(plane.direction.z) <= 5e-5) {
      TPt3d dir = plane.direction;
      // The lowest point along a direction is the highest along its opposite, so one on-arc test
      // serves both cases. For a minimum along (1,0) on a circle of radius 5 about the origin, the
      // flipped direction (-1,0) leads to (-5,0).
      if (!max) dir = -1.0 * dir;
      dir.z = 0;
      TPt3d q;
      // The direction has to be of unit length here, because PointOnArcInDirection multiplies it
      // by the radius to reach the arc.
      if (dir.ScaleXYToLength(1.0, 1e-15) && PointOnArcInDirection(FeatureCircleGeo(f), dir, q)) Offer(q, plane, max, d, p);
    }
  } else if (IsSplineKind(t)) {
    Geom::Spline s;
    // If the spline can't be read, the two ends already offered stand as the answer and the result
    // is still true.
    if (SplineOf(f, s))
      for (int i = 1; i + 1 < s.c_count(); ++i) Offer(CtrlPt(s.ctrl(i)), plane, max, d, p);
  } else if (t == kFeatCubic) {
    Ctrl b[4];
    f.to_bezier(b);
    Offer(CtrlPt(b[1]), plane, max, d, p);
    Offer(CtrlPt(b[2]), plane, max, d, p);
  }
  return true;
}

// Largest or smallest coordinate on one axis; out is written only when the result is true.
bool Extreme(const CFeature& f, int axis, bool max, double& out) {
  if (axis < 0 || axis > 2) return false;
  auto pick = [max](double a, double b) { return max ? std::max(a, b) : std::min(a, b); };
  const int32_t t = f.type;
  if (t == kFeatPoint) {
    out = Coord(f.start(), axis);
    return true;
  }
  // An arc's height is taken to run from one end to the other, so on z its ends are enough; on x
  // and y it can bulge past both and needs its box.
  if (IsStraightOrABC(t) || (IsCircleKind(t) && axis == 2)) {
    out = pick(Coord(f.start(), axis), Coord(f.end(), axis));
    return true;
  }
  if (IsCircleKind(t)) {
    CBox3d box;
    f.bbox(box);
    out = Coord(max ? box.max : box.min, axis);
    return true;
  }
  // The box in the header answers this without reading the whole spline.
  if (IsSplineKind(t)) {
    Geom::SplineHeader h;
    if (!f.spline_header(h)) return false;
    out = Coord(max ? h.box.max : h.box.min, axis);
    return true;
  }
  // A Bezier curve stays within the hull of its control points, so this is a bound that the curve
  // may not reach: control heights 0, 4, 4, 0 give a maximum of 4, while the curve itself peaks at
  // 3.
  if (t == kFeatCubic) {
    Ctrl b[4];
    f.to_bezier(b);
    out = Coord(CtrlPt(b[0]), axis);
    for (int i = 1; i < 4; ++i) out = pick(out, Coord(CtrlPt(b[i]), axis));
    return true;
  }
  CBox3d box;
  if (!f.bbox_3d(box)) return false;
  out = Coord(max ? box.max : box.min, axis);
  return true;
}

// Crossings through the spline form (fine arc pieces, as the crossing searches want them).
bool SplineFormPlane(const CFeature& f, const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) {
  Geom::Spline s;
  if (!f.to_spline(s, true)) return false;
  SplinePlaneCrossings(s, q, n, out);
  // This is a true "found" only because the callers clear out first; the same holds for
  // SplineFormCoord.
  return !out.empty();
}
bool SplineFormCoord(const CFeature& f, double x, int axis, std::vector<ParamPoint>& out) {
  Geom::Spline s;
  if (!f.to_spline(s, true)) return false;
  SplineCoordCrossings(s, x, axis, out);
  return !out.empty();
}

// A crossing of the chord of the element's end values a and b with 0; false when both lie on
// one side (0 counts as the non-negative side).
bool ChordCrossing(double a, double b, double& t) {
  // Values -2 and 6 cross at t = 2/8 = 0.25. Counting 0 as non-negative makes a path that passes
  // through the plane exactly at a joint count once: -5 to 0 crosses at t = 1, and the following 0
  // to 5 doesn't cross.
  if ((a >= 0 && b >= 0) || (a < 0 && b < 0)) return false;
  t = b == a ? 0 : -a / (b - a);
  return true;
}

bool IsSolverKind(int32_t t) { return IsPlainStraight(t) || IsCircleKind(t); }
trLineGeo LineOf(const CFeature& f) { return trLineGeo{f.start(), f.end()}; }

}  // namespace

// The caller seeds best below any distance it expects. The comparison is strict, so among equally
// far points the first one offered is kept; bestPoint may be null.
void KeepMaxAlong(const TPt3d& p, const TPlane& plane, double& best, TPt3d* bestPoint) {
  const double s = PlaneDist(p, plane);
  if (s > best) {
    best = s;
    if (bestPoint) *bestPoint = p;
  }
}

void KeepMinAlong(const TPt3d& p, const TPlane& plane, double& best, TPt3d* bestPoint) {
  const double s = PlaneDist(p, plane);
  if (s < best) {
    best = s;
    if (bestPoint) *bestPoint = p;
  }
}

// The axis may point up or down but must be within about 0.04 degrees of vertical. The angle is in
// degrees, so the 2.6e-7 radian slack is converted before it is added to the full turn.
bool IsXYCircleArc(const Geom::Arc& arc) {
  return std::fabs(arc.axis().z) > 0.99999974 && std::fabs(arc.angle()) <= 360 + 2.6e-7 * 180.0 / kPi;
}

// Finds where a ray from the centre meets the arc, and fails when that point lies outside the
// sweep. Ends that coincide in plan mean a full circle, which accepts any direction. The direction
// must be a unit vector in XY.
bool PointOnArcInDirection(const trCircleGeo& arc, const TPt3d& direction, TPt3d& out) {
  const TPt3d& c = arc.centre;
  if (!SamePoint2d(arc.start, arc.end)) {
    // Turned into the counter-clockwise sense, the direction must lie left of the start radius
    // and right of the end radius (with the major arcs taking the union of the half planes).
    double sx = arc.start.x - c.x, sy = arc.start.y - c.y, ex = arc.end.x - c.x, ey = arc.end.y - c.y;
    // A clockwise arc covers the same points as the counter-clockwise one from its end to its
    // start, so swapping the radii leaves a single case to test.
    if (arc.direction != 1) {
      std::swap(sx, ex);
      std::swap(sy, ey);
    }
    const double fromStart = sx * direction.y - sy * direction.x;
    const double toEnd = direction.x * ey - direction.y * ex;
    const double span = sx * ey - sy * ex;
    // Counter-clockwise from (5,0) to (0,5), direction (0.6,0.8) gives 4 and 3 and is inside,
    // while (-1,0) gives 0 and -5 and is not. With the end at (0,-5) the span is -25, a sweep over
    // 180 degrees, so one passing test is enough and (0,1) is accepted.
    const bool inside = span >= 0 ? (fromStart >= 0 && toEnd >= 0) : (fromStart >= 0 || toEnd >= 0);
    if (!inside) return false;
  }
  // The height is the centre's, not one interpolated between the ends of the arc.
  out = {c.x + arc.radius * direction.x, c.y + arc.radius * direction.y, c.z};
  return true;
}

double ArcRecLength(const trCircleGeo& arc) {
  // Ends that coincide in all three coordinates mean a full turn, not an arc of no length.
  if (SamePoint3d(arc.start, arc.end)) return 2 * kPi * arc.radius;
  const double plan = ArcLength(arc);
  const double h = arc.end.z - arc.start.z;
  // Unrolled, a rising arc is the hypotenuse over its plan length: plan 4 and rise 3 give 5.
  return std::fabs(h) > xAccuracy ? std::sqrt(h * h + plan * plan) : plan;
}

bool StepFeatureToPoints(const CFeature& e, double tol, std::vector<ParamPoint>& out) {
  FeatStepper::SegParams limits;
  limits.tol = tol;
  std::shared_ptr<FeatStepper> st = MakeFeatStepper(e, limits);
  // Without a stepper, out is left as it was; it is cleared only after this test.
  if (!st) return false;
  out.clear();
  st->reset();
  // The start of the first step opens the list and after that only step ends are added, so the
  // point shared by two steps appears once: two steps give three points.
  out.push_back({st->start_value(), st->start_pos()});
  // A stepper takes at most 32,000 steps; the bound only guards against a faulty one.
  for (int n = 0; !st->at_end() && n <= 40000; ++n) {
    out.push_back({st->end_value(), st->end_pos()});
    st->next();
  }
  return true;
}

// ---- CFeature members ----

bool CFeature::tangent_at_point(const TPt3d& p, TPt3d& tangent) const {
  // The direction is the same all along these kinds, so p plays no part and parameter 0 will do.
  if (type == kFeatPoint || IsStraightOrABC(type)) return tangent_at(0, tangent);
  // Arcs get the plan tangent, with no z part even when the arc rises.
  if (IsCircleKind(type)) return xy_tangent_at_point(p, tangent);
  return tangent_at(param(p), tangent);
}

bool CFeature::xy_tangent_at_point(const TPt3d& p, TPt3d& out) const {
  if (type == kFeatPoint || IsStraightOrABC(type)) return deriv_at(0, out);
  if (IsCircleKind(type)) {
    const TPt3d r = p - FeatureCentre(*this);
    // The radius turned by a quarter, to the side the arc runs: for r = (5,0) this gives (0,5)
    // counter-clockwise and (0,-5) clockwise, before scaling to length 1.
    out = u.std_feat.feat_type.acircle.direction != 0 ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, -0.0};
    if (out.ScaleXYToLength(1.0, 1e-15)) return true;
    // A point at the centre has no tangent; out still gets a valid unit vector, and only the false
    // result tells the caller.
    out = {1, 0, 0};
    return false;
  }
  return deriv_at(param(p), out);
}

// Parameter of the point on the element that belongs to p. A result of 0 is also what a curve that
// can't be read or built yields, so it doesn't prove that p is at the start.
double CFeature::param(const TPt3d& p) const {
  if (IsPlainStraight(type) || abc_is_straight()) {
    const TPt3d s = start(), d = end() - s;
    const double dd = Dot(d, d);
    // Not clamped: on a line from (0,0,0) to (10,0,0) the point (12,3,0) gives 120/100 = 1.2.
    // Callers that want only points on the element must test for 0..1 themselves. A line of no
    // length gives 0, which avoids the division.
    return dd <= 1e-15 ? 0 : Dot(p - s, d) / dd;
  }
  if (IsABC(type)) return 0;
  if (IsCircleKind(type)) return ArcParamByAngle(FeatureCircleGeo(*this), p);
  if (IsSplineKind(type)) {
    Geom::Spline s;
    return SplineOf(*this, s) ? s.param(p) : 0;
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    double t = 0;
    TPt3d at;
    return BezierNearestParam(b, 4, 3, false, true, p, t, at) ? t : 0;
  }
  auto g = make_geom();
  return g ? g->param(p) : 0;
}

// Moves p to the element's own height before asking for the parameter, as a point found in plan
// may carry another z. On a line from (0,0,0) to (10,0,10), the point (5,0,0) would give 50/200 =
// 0.25 by itself; lifted to z = 5 it gives the right 0.5.
double CFeature::param_on_z(const TPt3d& p) const {
  TPt3d q = p;
  if (IsPlainStraight(type)) {
    q.z = SegmentZAtPoint(LineOf(*this), p);
  } else if (IsCircleKind(type)) {
    const trCircleGeo arc = FeatureCircleGeo(*this);
    q.z = FlatArc(arc) ? arc.end.z : ArcZAtPoint(arc, p, true);
  }
  return param(q);
}

double CFeature::length() const {
  if (IsStraightOrABC(type)) return (end() - start()).length();
  if (IsCircleKind(type)) return ArcRecLength(FeatureCircleGeo(*this));
  if (IsSplineKind(type)) {
    Geom::Spline s;
    return SplineOf(*this, s) ? s.length() : 0;
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    return BezierLength(3, b, 4, 0, 1, false, 64);
  }
  if (type == kFeatMarker) {
    const CustomFeat& m = u.custom_feat;
    // A negative unit_length comes back as -1, a value param_accy() must not divide by; otherwise
    // a span from 0.25 to 0.75 with unit length 20 gives 10.
    return m.unit_length < 0 ? -1 : (m.t1 - m.t0) * m.unit_length;
  }
  auto g = make_geom();
  return g ? g->length() : 0;
}

// Turns a distance along the element into a parameter step: 0.01 on a length of 20 gives 0.0005.
double CFeature::param_accy(double distance) const {
  if (IsSplineKind(type)) {
    Geom::Spline s;
    if (SplineOf(*this, s)) return s.param_accy(distance);
  }
  const double len = length();
  // The step is capped at the whole range, 1, which also covers lengths of 0 or -1. A spline that
  // couldn't be read ends up here with length 0 and so gives 1.
  return distance > len || len <= 0 ? 1 : distance / len;
}

bool CFeature::max_coord(int axis, double& out) const { return Extreme(*this, axis, true, out); }
bool CFeature::min_coord(int axis, double& out) const { return Extreme(*this, axis, false, out); }
bool CFeature::max_along(const TPlane& plane, double& d, TPt3d* p) const { return Along(*this, plane, true, d, p); }
bool CFeature::min_along(const TPlane& plane, double& d, TPt3d* p) const { return Along(*this, plane, false, d, p); }

bool CFeature::is_closed() const {
  if (IsCircleKind(type)) return SamePoint3d(start(), end());
  if (IsSplineKind(type)) {
    Geom::SplineHeader h;
    // Meeting ends aren't enough for a spline; its header must carry the closed flag too.
    return SamePoint3d(start(), end()) && spline_header(h) && (h.flags & Geom::kSplineClosed) != 0;
  }
  if (type == kFeatArc3D || type == kFeatArcIJK) {
    Geom::Arc3D a;
    return get_arc(a) && a.closed();
  }
  return false;
}

bool CFeature::is_axis_parallel(int axis, double tol) const {
  if (type < 1 || type > 44) return true;
  if (IsStraightOrABC(type)) {
    const TPt3d d = end() - start();
    // The other two coordinates may differ by at most tol, so an element of no length counts as
    // parallel to every axis. Written as a negated <=, the test also rejects NaN.
    for (int i = 0; i < 3; ++i)
      if (i != axis && !(std::fabs(Coord(d, i)) <= tol)) return false;
    return true;
  }
  switch (type) {
    case 2: case 28: case 29: case 34: case 35: case 37: case 38: case 39: case 41: case 42: case 43: case 44:
      return false;
    case 16: case 17: case 36: {
      Geom::Spline s;
      return to_spline(s, false) && s.is_axis_parallel(axis, tol);
    }
    default:
      return true;
  }
}

bool CFeature::is_straight(double tol) const {
  if (IsStraightOrABC(type)) return true;
  if (type == kFeatSpline || type == kFeatCubic || type == kFeatSplineIJK) {
    Geom::Spline s;
    return to_spline(s, false) && s.is_straight(tol);
  }
  return false;
}

bool CFeature::is_const_coord(int axis, double tol) const {
  if (type < 1 || type > 44) return true;
  if (IsStraightOrABC(type)) return std::fabs(Coord(start(), axis) - Coord(end(), axis)) <= tol;
  // An arc sweeps through x and y, so only its height can be constant.
  if (IsCircleKind(type)) return axis == 2 && std::fabs(start().z - end().z) <= tol;
  // A circle of radius r about unit axis ax reaches r * sqrt(1 - c * c) to each side along a
  // coordinate, c being the axis component there. That is the length of r * ax with the component
  // removed. With radius 10 and axis (0,0,1) it is 0 for z and 10 for x.
  auto flatVector = [&](const TPt3d& ax, double r) {
    TPt3d v = r * ax;
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = 0;
    return Dot(v, v) < tol * tol;
  };
  switch (type) {
    case 16: case 17: case 36: {
      Geom::Spline s;
      return to_spline(s, false) && s.is_const_coord(axis, tol);
    }
    case 28: case 29: case 39: case 41: case 42: case 43:
      return false;
    case 34: case 35: {
      Geom::Arc3D a;
      if (!get_arc(a) || std::fabs(a.dstep()) > xAccuracy) return false;
      return flatVector(a.axis(), a.radius());
    }
    case 37: case 38: {
      Geom::Spiral s;
      if (!get_spiral(s) || std::fabs(s.data().rise_per_turn) >= xAccuracy) return false;
      // The larger end radius stands for the whole spiral, so the test covers its widest turn.
      const double r = std::max(s.radius_at(s.data().start_angle), s.radius_at(s.data().end_angle));
      return flatVector(s.data().axis, r);
    }
    default:
      return true;  // kinds without geometry
  }
}

// The caller's tol counts only for splines and cubics; arcs and spirals are judged flat by
// xAccuracy.
bool CFeature::plane_normal(double tol, TPt3d* normal) const {
  if (IsStraightOrABC(type)) {
    // A line lies in many planes; this picks the upright one by turning the plan direction a
    // quarter to the left, so a move along +x gives (0,1,0).
    TPt3d n{-(end().y - start().y), end().x - start().x, 0};
    n.normalize(1.0, 1e-15);
    if (normal) *normal = n;
    return true;
  }
  if (IsCircleKind(type)) {
    // The normal is written before flatness is tested, here and for the block arcs and spirals, so
    // it can be set even when the result is false.
    if (normal) *normal = {0, 0, 1};
    return std::fabs(start().z - end().z) <= xAccuracy;
  }
  if (IsSplineKind(type)) {
    Geom::Spline s;
    return SplineOf(*this, s) && s.is_planar(tol, normal);
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    return CtrlPlanar(4, b, tol, normal);
  }
  if (type == kFeatArc3D || type == kFeatArcIJK) {
    Geom::Arc3D a;
    if (!get_arc(a)) return false;
    if (normal) *normal = a.axis();
    return std::fabs(a.dstep()) <= xAccuracy;
  }
  if (type == kFeatSpiral || type == kFeatSpiralIJK) {
    Geom::Spiral s;
    if (!get_spiral(s)) return false;
    if (normal) *normal = s.data().axis;
    return std::fabs(s.data().rise_per_turn) < xAccuracy;
  }
  return false;
}

// Crossings with the plane through q with normal n, true when at least one is found. n needn't
// have unit length, as the straight case uses only a ratio and the flat arc case divides by its
// plan length.
bool CFeature::plane_intersections(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const {
  out.clear();
  if (IsStraightOrABC(type)) {
    double t;
    if (!ChordCrossing(Dot(start() - q, n), Dot(end() - q, n), t)) return false;
    out.push_back({t, start() + t * (end() - start())});
    return true;
  }
  if (IsCircleKind(type)) {
    const trCircleGeo arc = FeatureCircleGeo(*this);
    const double nxy = std::hypot(n.x, n.y);
    if (FlatArc(arc)) {
      // A flat arc parallel to the plane reports nothing, even when it lies in it.
      if (nxy < 1e-12) return false;
      const TPt3d nn{n.x / nxy, n.y / nxy, 0};
      // l is the signed distance from the centre to the line where the plane cuts the arc's level.
      // The full n goes into the product, so a tilted plane is met at the height of the arc.
      const double l = Dot(q - arc.centre, n) / nxy;
      if (std::fabs(l) > arc.radius) return false;
      // Half the chord, by Pythagoras: radius 5 and the plane x = 3 about the origin give sqrt(2 *
      // 8) = 4, hence (3,-4) and (3,4).
      const double m = std::sqrt((arc.radius - l) * (arc.radius + l));
      for (double sgn : {1.0, -1.0}) {
        const TPt3d c{arc.centre.x + l * nn.x + sgn * m * nn.y, arc.centre.y + l * nn.y - sgn * m * nn.x, arc.centre.z};
        const double t = param(c);
        // Both points lie on the full circle; the parameter range keeps those on the arc itself.
        if (t >= 0 && t <= 1) out.push_back({t, c});
      }
      return !out.empty();
    }
    // An upright or tilted plane can cut a rising arc in places the ends don't reveal, so it goes
    // through the spline form. A horizontal plane needs only the end heights.
    if (nxy >= 1e-12) return SplineFormPlane(*this, q, n, out);
    double t;
    if (!ChordCrossing(Dot(start() - q, n), Dot(end() - q, n), t)) return false;
    // The fraction of the rise is used as the arc parameter: from z = 0 to 10, the plane z = 4
    // gives t = 0.4.
    out.push_back({t, point_at(t)});
    return true;
  }
  if (IsSplineKind(type)) {
    Geom::Spline s;
    if (!SplineOf(*this, s)) return false;
    SplinePlaneCrossings(s, q, n, out);
    return !out.empty();
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    return BezierPlaneCrossings(b, 4, 3, false, q, n, out) > 0;
  }
  if (IsBlockCurve(type)) return SplineFormPlane(*this, q, n, out);
  return false;
}

bool CFeature::plane_crossings(double x, int axis, std::vector<ParamPoint>& out) const {
  out.clear();
  if (axis < 0 || axis > 2) return false;
  if (IsStraightOrABC(type)) {
    double t;
    if (!ChordCrossing(Coord(start(), axis) - x, Coord(end(), axis) - x, t)) return false;
    out.push_back({t, start() + t * (end() - start())});
    return true;
  }
  if (IsCircleKind(type)) {
    const trCircleGeo arc = FeatureCircleGeo(*this);
    if (FlatArc(arc)) {
      // A flat arc has a single height, so it never counts as crossing a z level.
      if (axis == 2) return false;
      const double d = x - Coord(arc.centre, axis);
      if (arc.radius < std::fabs(d)) return false;
      // For centre (0,0), radius 5 and x = 3 on axis 0, f is 4 and the candidates are (3,4) and
      // (3,-4).
      const double f = std::sqrt((arc.radius - d) * (arc.radius + d));
      for (double sgn : {1.0, -1.0}) {
        TPt3d c = arc.centre;
        if (axis == 0) {
          c.x = x;
          c.y += sgn * f;
        } else {
          c.y = x;
          c.x += sgn * f;
        }
        const double t = param(c);
        if (t >= 0 && t <= 1) out.push_back({t, c});
      }
      return !out.empty();
    }
    if (axis != 2) return SplineFormCoord(*this, x, axis, out);
    double t;
    if (!ChordCrossing(start().z - x, end().z - x, t)) return false;
    out.push_back({t, point_at(t)});
    return true;
  }
  if (IsSplineKind(type)) {
    Geom::Spline s;
    if (!SplineOf(*this, s)) return false;
    SplineCoordCrossings(s, x, axis, out);
    return !out.empty();
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    return BezierCoordCrossings(b, 4, 3, false, x, axis, out) > 0;
  }
  if (IsBlockCurve(type)) return SplineFormCoord(*this, x, axis, out);
  return false;
}

bool CFeature::intersections(const CFeature& other, double tol, std::vector<FeatHit>& hits) const {
  hits.clear();
  if (IsSolverKind(type) && IsSolverKind(other.type)) {
    SolutionBlock block;
    const bool thisArc = IsCircleKind(type), otherArc = IsCircleKind(other.type);
    // Of the solvers used here only the line-line one takes tol. The mixed solver wants the line
    // first, so the two elements change places when this one is the arc.
    if (!thisArc && !otherArc) IntersectLineLine(LineOf(*this), LineOf(other), tol, block);
    else if (thisArc && otherArc) IntersectArcArc(FeatureCircleGeo(*this), FeatureCircleGeo(other), block);
    else if (thisArc) IntersectLineArc(LineOf(other), FeatureCircleGeo(*this), block);
    else IntersectLineArc(LineOf(*this), FeatureCircleGeo(other), block);
    for (int i = 0; i < block.pointCount; ++i) {
      const TPt3d p = SolutionPoint(block, i);
      // Each element gets its parameter at its own height, this one's first. The values aren't
      // limited to 0..1 here.
      hits.push_back({param_on_z(p), other.param_on_z(p), p});
    }
    return !hits.empty();
  }
  // Any other pair goes through the general curve search, which isn't given tol; if either element
  // has no such form, the result is false with hits empty.
  auto a = GetDerivGeom(*this), b = GetDerivGeom(other);
  if (!a || !b) return false;
  std::vector<CurveHit> found;
  CurveIntersections(*a, *b, found);
  for (const CurveHit& h : found) hits.push_back({h.t1, h.t2, h.pt});
  return !hits.empty();
}

void ProjectPointOnFeature(TPt3d& out, const TPt3d& p, const CFeature& f) {
  // Set first, so other kinds and the degenerate cases below return p unchanged.
  out = p;
  const TPt3d s = f.start(), e = f.end();
  if (f.type == kFeatLine || f.type == kFeatLineIJK) {
    const double dx = e.x - s.x, dy = e.y - s.y, l2 = dx * dx + dy * dy;
    if (l2 <= 1e-20) return;
    // The foot is found in plan and the height follows from it, so p.z has no effect: on a line
    // from (0,0,0) to (10,0,5) the point (4,3,9) gives t = 0.4 and lands on (4,0,2). It may fall
    // beyond either end.
    const double t = ((p.x - s.x) * dx + (p.y - s.y) * dy) / l2;
    out = TPt3d{s.x + t * dx, s.y + t * dy, s.z + t * (e.z - s.z)};
    return;
  }
  if (f.type == kFeatCircle || f.type == kFeatArcThread) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    const double vx = p.x - c.centre[0], vy = p.y - c.centre[1], l = std::hypot(vx, vy);
    // At the centre no radial direction exists to move along.
    if (l <= 1e-15) return;
    out.x = c.centre[0] + c.radius * vx / l;
    out.y = c.centre[1] + c.radius * vy / l;
    // The swept angle from the start to the moved point, in the arc's own sense.
    const double a0 = std::atan2(s.y - c.centre[1], s.x - c.centre[0]);
    const double a1 = std::atan2(e.y - c.centre[1], e.x - c.centre[0]);
    const double ap = std::atan2(vy, vx);
    const double twoPi = 2 * 3.14159265358979323846;
    // Brings the angle into 0 up to a full turn, so crossing the atan2 seam does no harm:
    // counter-clockwise from 170 to -170 degrees is -340, which becomes 20.
    auto sweep = [&](double from, double to) {
      double d = c.direction != 0 ? to - from : from - to;
      while (d < 0) d += twoPi;
      while (d >= twoPi) d -= twoPi;
      return d;
    };
    double total = sweep(a0, a1);
    // Ends at the same angle mean a full turn; this also keeps the division below from being by
    // zero.
    if (total <= 1e-12) total = twoPi;
    const double t = sweep(a0, ap) / total;
    // Halfway round an arc rising from 0 to 10 the height is 5. Past the end of the arc the point
    // stays on the full circle and takes the start height.
    out.z = t <= 1 ? s.z + t * (e.z - s.z) : s.z;
  }
}
