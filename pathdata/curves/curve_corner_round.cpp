/*
 * Replaces the corners of a spline in Bezier form by small arcs. FilletSplineCorners looks for a
 * corner, raises the degree to at least 3 and walks the joints; FilletOne trims the two segments
 * at a joint, fits an arc between them in the plane of their legs and splices it in as further
 * segments. Joint j is read at control point j * degree throughout, so the Bezier layout has to
 * hold before and after each splice. SmoothSplineCorners also resets a direction in the shared
 * offset-fit state.
 */
#include "pathdata/curves/curve_corner_round.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/bezier.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_offset_fit.h"

namespace {

TPt3d P(const Ctrl& c) { return {c.x, c.y, c.z}; }
void SetP(Ctrl& c, const TPt3d& p) {
  c.x = p.x;
  c.y = p.y;
  c.z = p.z;
}

bool LongerThanTol(const TPt3d& v, double t) {
  return std::fabs(v.x) > t || std::fabs(v.y) > t || std::fabs(v.z) > t;
}

// A closed spline has one more joint to test, the seam at its last knot.
int32_t LastJoint(const Geom::Spline& s) {
  return s.closed() ? s.k_count() - 1 : s.k_count() - 2;
}

// Incoming and outgoing legs at joint j (the seam's outgoing leg runs to control point 1).
void Legs(const Geom::Spline& s, int32_t j, TPt3d& in, TPt3d& out) {
  const int d = s.degree();
  const int32_t at = j * d;
  in = P(s.ctrl(at)) - P(s.ctrl(at - 1));
  const bool seam = j == s.k_count() - 1;
  out = (seam ? P(s.ctrl(1)) : P(s.ctrl(at + 1))) - P(s.ctrl(at));
}

// One Bezier segment as a spline on [0, 1] with the header's flags.
Geom::Spline OneSegment(const Geom::Spline& s, const std::vector<Ctrl>& ctrl) {
  Geom::Spline one;
  one.set_degree(s.degree());
  // Only the rational flag passes on, because a single piece of a closed spline is itself open.
  one.set_spline_flags(s.spline_flags() & Geom::kSplineRational);
  one.resize_knots(2);
  one.knot(0) = Knot{0, double(s.degree())};
  one.knot(1) = Knot{1, double(s.degree())};
  one.resize_ctrl(int32_t(ctrl.size()));
  for (size_t i = 0; i < ctrl.size(); ++i) one.ctrl(int(i)) = ctrl[i];
  one.calc_bbox();
  return one;
}

// [0, t] of a segment.
void KeepLeft(std::vector<Ctrl>& c, int d, bool rational, double t) {
  // BezierSplitRight keeps the part from its parameter to the end, so the segment is reversed, cut
  // and reversed back; t = 0.8 means a cut at 0.2.
  std::reverse(c.begin(), c.end());
  BezierSplitRight(c.data(), d + 1, 1 - t, d, rational);
  std::reverse(c.begin(), c.end());
}
void KeepRight(std::vector<Ctrl>& c, int d, bool rational, double t) {
  BezierSplitRight(c.data(), d + 1, t, d, rational);
}

void TransformCtrl(std::vector<Ctrl>& c, const trMatrix& m) {
  for (Ctrl& q : c) {
    TPt3d p = P(q);
    TransformPos(p, m);
    SetP(q, p);
  }
}

// Z of a fillet's inner point continuing the slope of a neighbour's leg (in the plane).
double SlopeZ(const TPt3d& leg, const TPt3d& filletLeg) {
  // The larger in-plane component serves as divisor. A leg (2, 1, 0.5) and a fillet leg with x =
  // 0.4 give 0.5 * 0.4 / 2 = 0.1.
  const bool useY = std::fabs(leg.y) > std::fabs(leg.x);
  const double base = useY ? leg.y : leg.x;
  if (std::fabs(base) < 1e-15) return 0;
  return leg.z * ((useY ? filletLeg.y : filletLeg.x) / base);
}

// Works on copies up to the write-back, so false leaves s untouched. theta must be above 0, since
// the radius is divided by it; a sharper turn gets a smaller arc.
bool FilletOne(Geom::Spline& s, int32_t j, double theta, int32_t& added) {
  added = 0;
  const int d = s.degree();
  const bool rational = s.rational();
  const int32_t k = s.k_count();
  const bool seam = j == k - 1;
  const double radius = 10 * UnitTolerance() / theta;
  std::vector<Ctrl> in(s.ctrls() + (j - 1) * d, s.ctrls() + j * d + 1);
  std::vector<Ctrl> out(s.ctrls() + (seam ? 0 : j * d), s.ctrls() + (seam ? 0 : j * d) + d + 1);
  TPt3d legIn, legOut;
  Legs(s, j, legIn, legOut);
  TPt3d n = Cross(legIn, legOut);
  // Legs that fold straight back have no cross product, so a fixed normal stands in.
  if (!n.normalize(1.0, 1e-15)) n = {1, 0, 0};
  const TPt3d corner = P(s.ctrl(j * d));
  const trMatrix m = CornerPlaneMatrix(corner, n, {0, 0, 1});
  std::vector<Ctrl> inPlane(in), outPlane(out);
  TransformCtrl(inPlane, m);
  TransformCtrl(outPlane, m);
  const Geom::Spline a = OneSegment(s, inPlane), b = OneSegment(s, outPlane);
  trCircleGeo arc;
  arc.radius = radius;
  {
    TPt3d ui = P(inPlane[d]) - P(inPlane[d - 1]), uo = P(outPlane[1]) - P(outPlane[0]);
    ui.normalize(1.0, 1e-15);
    uo.normalize(1.0, 1e-15);
    TPt3d bis = uo - ui;
    bis.z = 0;
    if (!bis.normalize(1.0, 1e-15)) return false;
    // A circle touching both legs has its centre on the bisector at radius / cos(theta / 2): a
    // right-angle turn from +x to +y puts it at (-radius, radius). The lower bound keeps the
    // distance finite when the path nearly reverses.
    arc.centre = bis * (radius / std::max(std::cos(theta / 2), 1e-6));
  }
  // These start values are the corner itself: the end of the incoming segment and the start of the
  // outgoing one.
  double ta = 1, tb = 0;
  if (!CurveFillet(a, b, arc, ta, tb, a.param_accy(UnitTolerance()), b.param_accy(UnitTolerance())))
    return false;
  // The same cuts are made in both frames: the plane copies supply the arc's ends and slopes,
  // while the originals go back into s without passing through the matrix.
  KeepLeft(in, d, rational, ta);
  KeepRight(out, d, rational, tb);
  KeepLeft(inPlane, d, rational, ta);
  KeepRight(outPlane, d, rational, tb);
  arc.start = P(inPlane[d]);
  arc.end = P(outPlane[0]);
  arc.start.z = arc.end.z = 0;
  Geom::Spline f;
  ArcToCubicSpline(arc, f, false);
  if (f.k_count() < 2 || f.c_count() < 2) return false;
  const int32_t fc = f.c_count();
  {
    const TPt3d leg = P(inPlane[d]) - P(inPlane[d - 1]);
    const TPt3d fleg = P(f.ctrl(1)) - P(f.ctrl(0));
    f.ctrl(0).z = inPlane[d].z;
    f.ctrl(1).z = inPlane[d].z + SlopeZ(leg, fleg);
    const TPt3d leg2 = P(outPlane[1]) - P(outPlane[0]);
    const TPt3d fleg2 = P(f.ctrl(fc - 1)) - P(f.ctrl(fc - 2));
    f.ctrl(fc - 1).z = outPlane[0].z;
    f.ctrl(fc - 2).z = outPlane[0].z - SlopeZ(leg2, fleg2);
  }
  trMatrix inv = m;
  InvertMatrix(inv);
  f.transform(inv);
  if (f.degree() < d) ElevateDegree(f, d);
  // The fillet joins exactly the cut neighbours.
  SetP(f.ctrl(0), P(in[d]));
  // Copying the end points exactly leaves no gap from the rounding of the transform and its
  // inverse.
  SetP(f.ctrl(f.c_count() - 1), P(out[0]));
  const double w = in[d].w;
  // One common factor on all weights leaves the arc's shape as it is and matches the weight where
  // the incoming segment was cut.
  for (int32_t i = 0; i < f.c_count(); ++i) f.ctrl(i).w *= w;
  // Parameter range of the fillet.
  const double lo = (s.knot(j - 1).value + s.knot(j).value) / 2;
  // Joint 1 of knots 0, 1, 2 gives the fillet the range 0.5 to 1.5. At the seam of the same knots
  // it gets 1.5 to 2.5, past the old last knot, because the first knot keeps its value.
  const double hi = seam ? s.knot(j).value + (s.knot(1).value - s.knot(0).value) / 2
                         : (s.knot(j).value + s.knot(j + 1).value) / 2;
  const int32_t fk = f.k_count();
  const double f0 = f.knot(0).value, f1 = f.knot(fk - 1).value;
  std::vector<Knot> fknots(size_t(fk), Knot{});
  for (int32_t i = 0; i < fk; ++i)
    fknots[size_t(i)] = Knot{lo + (hi - lo) * (f.knot(i).value - f0) / (f1 - f0), double(d)};

  // Write the cut neighbours back, then put the fillet in place of joint j.
  std::vector<Knot> knots(s.knots(), s.knots() + k);
  std::vector<Ctrl> ctrl(s.ctrls(), s.ctrls() + s.c_count());
  for (int i = 0; i < d; ++i) ctrl[size_t((j - 1) * d + i)] = in[size_t(i)];
  const int32_t outBase = seam ? 0 : j * d;
  for (int i = 1; i <= d; ++i) ctrl[size_t(outBase + i)] = out[size_t(i)];
  std::vector<Ctrl> fctrl(f.ctrls(), f.ctrls() + f.c_count());
  // The start point moves to the fillet's end as well, or the closed curve would still begin at
  // the old corner.
  if (seam) ctrl[0] = fctrl.back();
  const int32_t at = j * d;
  ctrl.erase(ctrl.begin() + at);
  ctrl.insert(ctrl.begin() + at, fctrl.begin(), fctrl.end());
  knots.erase(knots.begin() + j);
  knots.insert(knots.begin() + j, fknots.begin(), fknots.end());
  if (rational || std::any_of(fctrl.begin(), fctrl.end(), [](const Ctrl& c) { return c.w != 1; }))
    s.set_rational(true);
  s.resize_knots(int32_t(knots.size()));
  s.resize_ctrl(int32_t(ctrl.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  for (size_t i = 0; i < ctrl.size(); ++i) s.ctrl(int(i)) = ctrl[i];
  s.calc_bbox();
  added = fk - 1;
  return true;
}

}  // namespace

// Moves corner to the origin and turns normal onto zAxis. Both directions must have unit length,
// since the length of their cross product is used as the sine.
trMatrix CornerPlaneMatrix(const TPt3d& corner, const TPt3d& normal, const TPt3d& zAxis) {
  trMatrix t;
  TranslationMatrix(t, -corner);
  TPt3d axis = Cross(normal, zAxis);
  const double sine = axis.length();
  // Parallel or opposite directions give no rotation axis; the plane is already square to zAxis,
  // so the translation is enough.
  if (sine < 1e-15) return t;
  axis *= 1.0 / sine;
  trMatrix r;
  RotationMatrix(r, axis, sine, Dot(normal, zAxis));
  ConcatMatrices(r, t);
  return r;
}

bool SplineJointIsCorner(const Geom::Spline& s, int32_t j, double* theta) {
  const int d = s.degree();
  if (d < 1 || j < 1 || j > LastJoint(s) || j * d + 1 > s.c_count()) return false;
  TPt3d in, out;
  Legs(s, j, in, out);
  const double tol = UnitTolerance();
  // A leg within tolerance on all axes has no dependable direction, so such a joint does not count
  // as a corner.
  if (!LongerThanTol(in, tol) || !LongerThanTol(out, tol)) return false;
  in.normalize(1.0, 1e-15);
  out.normalize(1.0, 1e-15);
  if (!LongerThanTol(in - out, tol)) return false;
  // Rounding can push the dot product of two unit vectors just past 1, where acos would return
  // NaN.
  if (theta) *theta = std::acos(std::clamp(Dot(in, out), -1.0, 1.0));
  return true;
}

bool FilletSplineCorners(Geom::Spline& s) {
  if (!s.evaluable()) return false;
  bool any = false;
  // This scan comes before the elevation so that a spline without corners keeps its degree and
  // control points.
  for (int32_t j = 1; j <= LastJoint(s) && !any; ++j) any = SplineJointIsCorner(s, j, nullptr);
  if (!any) return false;
  // The arcs are cubic and FilletOne can only raise their degree, so the spline has to be at least
  // cubic too.
  if (s.degree() < 3) ElevateDegree(s, 3);
  for (int32_t j = 1; j <= LastJoint(s); ++j) {
    double theta = 0;
    if (!SplineJointIsCorner(s, j, &theta) || theta <= 0) continue;
    int32_t added = 0;
    // Skips the joints inside the new arc: an arc of three knots adds two, and the loop's own step
    // then lands on the next original joint. LastJoint is read afresh because the knot count has
    // grown.
    if (FilletOne(s, j, theta, added)) j += added;
  }
  return true;
}

void SmoothSplineCorners(Geom::Spline& spline) {
  FilletSplineCorners(spline);
  // Set whether or not a corner was rounded, so no direction from earlier work carries over.
  OffsetFitGlobals().lastX = {1, 0, 0};
}
