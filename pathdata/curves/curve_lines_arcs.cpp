/*
 * Breaks a spline into lines, arcs and spans, joining neighbours as they arrive.
 * SplineToArcsAndLines first offers the whole spline to the registered hook; failing that, it
 * brings a copy into Bezier form and sends the segments in order through BezierToLineOrArc and
 * MergeFeature. A SplineMergeState local to the conversion holds back one element until the next
 * shows whether it can be extended, so a run has to finish with a null element or its last piece
 * is lost.
 */
#include "pathdata/curves/curve_lines_arcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/arc_measures.h"
#include "geometry/bezier.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/store/stored_path.h"

namespace {

SplineArcHooks gArcHooks;

// Sample parameters of the arc test. 0.625 is left out on purpose: the fit has always been judged
// at these six.
constexpr double kArcSamples[] = {0.125, 0.25, 0.375, 0.5, 0.75, 0.875};
// Largest difference per component. Opposite normals do not match, so arcs that bend opposite ways
// stay apart even though both store direction 1.
constexpr double kNormalTol = 5e-5;

TPt3d CtrlPt(const Ctrl& c) { return {c.x, c.y, c.z}; }

void MakeLine(CFeature& f, const TPt3d& a, const TPt3d& b) {
  f.set_type(kFeatLine);
  std::memset(f.u.std_feat.feat_type.raw, 0, sizeof f.u.std_feat.feat_type.raw);
  f.set_start(a);
  f.trFeature::set_end(b);
}

void PutCircle(CFeature& f, const trCircleGeo& c) {
  f.set_type(kFeatCircle);
  f.set_start(c.start);
  f.trFeature::set_end(c.end);
  f.u.std_feat.feat_type.acircle.radius = c.radius;
  SetFeatureCentre(f, c.centre);
  f.u.std_feat.feat_type.acircle.direction = c.direction;
}

bool SameNormal(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= kNormalTol && std::fabs(a.y - b.y) <= kNormalTol &&
         std::fabs(a.z - b.z) <= kNormalTol;
}

// Distance of p from the line through o along the unit direction u.
double DistanceFromLine(const TPt3d& p, const TPt3d& o, const TPt3d& u) {
  return Length(Cross(p - o, u));
}

// Re-solves the arc's centre for its (new) ends in the plane of n, keeping the radius.
void FitCentre(CFeature& f, const TPt3d& n) {
  trCircleGeo arc = FeatureCircleGeo(f);
  ArcRecalcCenter3d(arc, n);
  PutCircle(f, arc);
}

}  // namespace

void SetSplineArcHooks(const SplineArcHooks& hooks) { gArcHooks = hooks; }

bool SplineAsArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal) {
  return gArcHooks.splineAsArc && gArcHooks.splineAsArc(spline, f, x, normal);
}

bool SplineFeatureAsArc(const CFeature& f, CFeature& out, double x, TPt3d& normal) {
  return gArcHooks.splineFeatureAsArc && gArcHooks.splineFeatureAsArc(f, out, x, normal);
}

bool CircleThrough3Points(const TPt3d& a, const TPt3d& m, const TPt3d& b, trCircleGeo& out,
                          TPt3d& normal) {
  // The legs are made unit length, so the cross product measures the sine of the turn at m
  // whatever the size of the arc. If a and b coincide the legs are opposite and the product
  // vanishes, so a closed segment is refused.
  TPt3d l1 = m - a, l2 = b - m;
  if (!l1.normalize() || !l2.normalize()) return false;
  TPt3d n = Cross(l1, l2);
  if (!n.normalize(1.0, std::max(xAccuracy, 1e-15))) return false;
  // The circumcentre: a + (|u|^2 (v x w) + |v|^2 (w x u)) / (2 |w|^2), u = m - a, v = b - a.
  const TPt3d u = m - a, v = b - a, w = Cross(u, v);
  const double w2 = Dot(w, w);
  if (!(w2 > 0)) return false;
  // For a = (1, 0, 0), m = (0, 1, 0), b = (-1, 0, 0): w = (0, 0, 2), w2 = 4, the sum is (-8, 0,
  // 0), and an eighth of it added to a gives the centre (0, 0, 0).
  const TPt3d c = a + (Dot(u, u) * Cross(v, w) + Dot(v, v) * Cross(w, u)) * (1.0 / (2.0 * w2));
  out.start = a;
  out.end = b;
  out.centre = c;
  out.radius = Length(a - c);
  out.direction = 1;
  normal = n;
  return true;
}

bool ArcWithinTol(const trCircleGeo& arc, const TPt3d& centre, double radius, const TPt3d& normal,
                  double x) {
  // Only the midpoint is measured. MergeFeature lays the joined circle through the pending arc's
  // ends and the incoming arc's end, so the bulge between them is what remains to be checked.
  trMatrix frame;
  MatrixFromAxes(frame, normal, nullptr, nullptr);
  InvertMatrix(frame);
  trCircleGeo local = arc;
  TransformPos(local.start, frame);
  TransformPos(local.end, frame);
  TransformPos(local.centre, frame);
  TPt3d c = centre;
  TransformPos(c, frame);
  TPt3d mid = ArcPointAt(local, 0.5);
  mid.z = c.z;  // the arc lies in the circle's plane; only the distance in that plane counts
  return std::fabs(Length(mid - c) - radius) <= x;
}

void BezierToLineOrArc(const Ctrl* ctrl, int degree, bool rational, double x, CFeature& f,
                       TPt3d& normal) {
  const int count = degree + 1;
  const TPt3d p0 = CtrlPt(ctrl[0]), pn = CtrlPt(ctrl[degree]);
  MakeLine(f, p0, pn);
  normal = {0, 0, 0};
  if (degree <= 1) return;

  TPt3d mid;
  trCircleGeo circle;
  TPt3d cn;
  if (BezierPointTangent(mid, degree, ctrl, count, 0.5, rational, nullptr, true) &&
      CircleThrough3Points(p0, mid, pn, circle, cn)) {
    // Set before the samples are tried, so that a return from the loop leaves a span and not the
    // LINE put in above.
    f.set_type(kFeatCurveSpan);
    for (double t : kArcSamples) {
      TPt3d p;
      if (!BezierPointTangent(p, degree, ctrl, count, t, rational, nullptr, true)) return;
      const TPt3d off = p - circle.centre;
      if (std::fabs(Length(off) - circle.radius) > x) return;
      if (std::fabs(Dot(off, cn)) > circle.radius * x) return;
    }
    PutCircle(f, circle);
    normal = cn;
    return;
  }

  // No circle: straight when every control point lies on the line from P_0 towards the first
  // control point that stands clear of it.
  int first = -1;
  for (int i = 1; i <= degree; ++i) {
    if (Length(CtrlPt(ctrl[i]) - p0) > 0.02 * xAccuracy) {
      first = i;
      break;
    }
  }
  if (first < 0 || first == degree) return;
  TPt3d u = CtrlPt(ctrl[first]) - p0;
  u.normalize();
  // The curve's midpoint alone cannot tell a line from an S. Control points (0, 0), (1, 1), (2,
  // -1), (3, 0) put it at (1.5, 0), on the chord, so no circle is found; but (2, -1) is about 2.12
  // off the line through (1, 1).
  for (int i = first; i <= degree; ++i) {
    if (DistanceFromLine(CtrlPt(ctrl[i]), p0, u) > x) {
      f.set_type(kFeatCurveSpan);
      return;
    }
  }
}

void EmitFeature(const CFeature& f, const TPt3d& n, CPath& path, std::vector<TPt3d>& normals) {
  if (f.type == kFeatCircle) {
    CFeature arc(f);
    // Read before the push, so it is the index the normal is about to get.
    arc.u.std_feat.ref.slot = int32_t(normals.size());
    normals.push_back(n);
    path.append(arc);
    return;
  }
  path.append(f);
}

void MergeFeature(SplineMergeState& s, const CFeature* f, const TPt3d& n, double x, CPath& path,
                  std::vector<TPt3d>& normals) {
  if (!f) {
    if (s.hasPending) EmitFeature(s.pending, s.normal, path, normals);
    s.hasPending = false;
    s.merged = false;
    return;
  }
  CFeature in(*f);
  // A piece without length is dropped while something is pending, as the chain stays unbroken
  // without it. With nothing pending it is held as a POINT, to be written when an element with
  // length or the flush follows.
  if (in.type == kFeatPoint || (in.type == kFeatLine && in.start() == in.end())) {
    if (s.hasPending) return;
    in.set_type(kFeatPoint);
    in.trFeature::set_end(in.start());
    s.pending = in;
    s.runStart = in;
    s.normal = n;
    s.hasPending = true;
    s.merged = false;
    return;
  }

  bool taken = false;
  if (s.hasPending && in.type == s.pending.type) {
    CFeature& a = s.pending;
    // Testing against the run's first element as well keeps small deviations from adding up over
    // many merges. Before the first merge both are the same element, so the second test is
    // skipped.
    const CFeature& b = s.runStart;
    if (in.type == kFeatLine) {
      if (SameGeometry(a, in) && (!s.merged || SameGeometry(b, in))) {
        a.trFeature::set_end(in.end());
        taken = true;
      }
    } else if (in.type == kFeatCircle && SameNormal(n, s.normal)) {
      if (SameGeometry(a, in) && (!s.merged || SameGeometry(b, in))) {
        a.trFeature::set_end(in.end());
        FitCentre(a, s.normal);
        taken = true;
      } else {
        // Arcs not recognised as one circle may still fit a common one within x, laid through the
        // pending start, the joint and the new end.
        trCircleGeo joined;
        TPt3d jn;
        if (CircleThrough3Points(a.start(), a.end(), in.end(), joined, jn) &&
            ArcWithinTol(FeatureCircleGeo(a), joined.centre, joined.radius, n, x) &&
            ArcWithinTol(FeatureCircleGeo(in), joined.centre, joined.radius, n, x) &&
            (!s.merged ||
             ArcWithinTol(FeatureCircleGeo(b), joined.centre, joined.radius, n, x))) {
          PutCircle(a, joined);
          s.normal = jn;
          FitCentre(a, s.normal);
          taken = true;
        }
      }
    } else if (in.type == kFeatCurveSpan) {
      // Neighbouring spans follow the same spline, so no test is needed and t0 stays: 0 to 0.25
      // and 0.25 to 0.5 become 0 to 0.5. Segments must therefore arrive in order.
      a.trFeature::set_end(in.end());
      a.u.std_feat.feat_type.aspan.t1 = in.u.std_feat.feat_type.aspan.t1;
      taken = true;
    }
  }
  if (taken) {
    s.merged = true;
    return;
  }
  if (s.hasPending) EmitFeature(s.pending, s.normal, path, normals);
  s.pending = in;
  s.runStart = in;
  s.normal = n;
  s.hasPending = true;
  s.merged = false;
}

std::shared_ptr<CPath> SplineToArcsAndLines(const Geom::Spline& spline, double x,
                                            std::vector<TPt3d>& normals) {
  auto path = std::make_shared<CPath>();
  normals.clear();
  if (!path->open(2, -1)) return nullptr;
  Geom::Spline s(spline);
  s.make_own();
  SplineMergeState state;
  CFeature f;
  TPt3d n;
  if (SplineAsArc(s, f, x, n)) {
    MergeFeature(state, &f, n, x, *path, normals);
    MergeFeature(state, nullptr, n, x, *path, normals);
    return path;
  }
  if (!s.is_bezier() && !BSpline_to_Bezier(s, false)) return path;
  const int degree = s.degree();
  const int32_t knots = s.k_count();
  // Neighbouring segments share a control point: 3 cubic segments have 4 knots and need 3 * 3 + 1
  // = 10 points. Too few give an empty path, not null.
  if (degree < 1 || knots < 2 || s.c_count() < degree * (knots - 1) + 1) return path;
  const double k0 = s.knot(0).value, kLast = s.knot(knots - 1).value;
  const double range = kLast - k0;
  for (int32_t i = 1; i < knots; ++i) {
    BezierToLineOrArc(s.ctrls() + (i - 1) * degree, degree, s.rational(), x, f, n);
    if (f.type == kFeatCurveSpan) {
      // Knots 2, 4, 10 give the first segment 0 and (4 - 2) / 8 = 0.25. An empty knot range cannot
      // be divided by, so 0 and 1 are used.
      const double a = range > 0 ? (s.knot(i - 1).value - k0) / range : 0.0;
      const double b = range > 0 ? (s.knot(i).value - k0) / range : 1.0;
      f.u.std_feat.feat_type.aspan.t0 = float(a);
      f.u.std_feat.feat_type.aspan.t1 = float(b);
    }
    MergeFeature(state, &f, n, x, *path, normals);
  }
  MergeFeature(state, nullptr, n, x, *path, normals);
  return path;
}
