/*
 * Passes the questions of the grid walks on to the shared Bezier and span routines, adding a unit
 * tangent and, for some calls, a plain return value in place of an output argument.
 */
#include "pathdata/curves/net_curves.h"

#include "pathdata/curves/curve_length.h"

namespace {

// A tangent that has no length is no direction; the walks take the u axis instead.
TPt3d UnitOrX(const TPt3d& v) {
  const double l = v.length();
  // Written as a negated comparison so that a NaN length also takes the fallback instead of
  // reaching the division.
  if (!(l >= 1e-15)) return {1, 0, 0};
  return {v.x / l, v.y / l, v.z / l};
}

}  // namespace

bool EvalNetCurve(TPt3d& point, int degree, const Ctrl* ctrl, int count, double t, bool rational,
                  TPt3d* tangent, bool snap) {
  TPt3d d;
  if (!BezierPointTangent(point, degree, ctrl, count, t, rational, &d, snap)) {
    if (tangent) *tangent = {};
    return false;
  }
  if (tangent) *tangent = UnitOrX(d);
  return true;
}

TPt3d EvalNetCurveTangent(int degree, const Ctrl* ctrl, int count, double t, bool rational,
                          TPt3d* tangent) {
  TPt3d p;
  EvalNetCurve(p, degree, ctrl, count, t, rational, tangent, true);
  return p;
}

double NetCurveLength(int degree, const Ctrl* ctrl, int count, double t0, double t1, bool rational,
                      int chordCount) {
  return BezierLength(degree, ctrl, count, t0, t1, rational, chordCount);
}

bool NetPolygonHasInflection(int count, const Ctrl* ctrl) {
  if (count < 3) return false;
  // All the points form one Bezier polygon, so its degree is count - 1.
  return CtrlTurnsBack(count - 1, ctrl, count);
}

bool FindKnotSpan(int knotCount, const Knot* knots, double t, double tol, int& span, double& local) {
  return SplineFindSpan(knotCount, knots, t, tol, span, local);
}

double KnotSpanParam(int knotCount, const Knot* knots, int span, double s) {
  // Preset because the success flag of the call below is dropped.
  double t = 0;
  SplineGlobalParam(knotCount, knots, span, s, t);
  return t;
}
