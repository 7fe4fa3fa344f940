/*
 * Samples a spline, lets an ArcFitter fit a circle to the points and writes the result as a CIRCLE
 * element. The two conversions differ in what gives way: the element form keeps the spline's ends
 * and solves the centre again, the bare spline form keeps the circle and moves the ends. The
 * fitter carries the samples in and the result out, so a caller that passes its own can still read
 * the plane's normal afterwards.
 */
#include "toolpaths/solidsupport/spline_to_arc.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "toolpaths/solidsupport/arc_fit.h"

namespace {

constexpr double kEndShift = 2e-5;

void WriteCircle(CFeature& f, const trCircleGeo& c) {
  f.set_type(kFeatCircle);
  f.set_start(c.start);
  // The qualified call goes straight to the base class's setter.
  f.trFeature::set_end(c.end);
  f.u.std_feat.feat_type.acircle.radius = c.radius;
  SetFeatureCentre(f, c.centre);
  f.u.std_feat.feat_type.acircle.direction = c.direction;
}

trCircleGeo FittedArc(const ArcFitResult& r, const TPt3d& s, const TPt3d& e) {
  trCircleGeo arc;
  arc.start = s;
  arc.end = e;
  arc.centre = r.centre;
  arc.radius = r.radius;
  arc.direction = r.sweep > 0 ? 1 : 0;
  return arc;
}

bool FitSpline(const Geom::Spline& spline, double x, ArcFitter& fitter) {
  // The fit runs only on a complete set of samples; its code 0 means success.
  return SampleSplineForArc(spline, fitter) && fitter.FitArcToSamples(x) == 0;
}

bool FeatureToArcHook(const CFeature& f, CFeature& out, double x, TPt3d& normal) {
  ArcFitter fitter;
  if (!SplineFeatureToArc(f, out, x, fitter)) return false;
  normal = fitter.result().normal;
  return true;
}

bool SplineToArcHook(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal) {
  return SplineToArc(spline, f, x, normal);
}

}  // namespace

int32_t ArcFitIntervals(double length) {
  // With a tolerance of 0.001 a step is 0.1 long: a length of 5.02 gives 51 intervals, a length of
  // 0.4 gives 4 and so the minimum of 10.
  const double n = std::ceil(length / (100 * UnitTolerance()));
  // Written as a negated test so that a NaN also ends up at 10.
  if (!(n >= 11)) return 10;
  // A spline long enough to overflow the count is no arc of the fit's radius range.
  if (n > 1e7) return 10000000;
  return static_cast<int32_t>(n);
}

bool SampleSplineForArc(const Geom::Spline& spline, ArcFitter& fitter) {
  std::vector<TPt3d>& samples = fitter.samples();
  samples.clear();
  if (!spline.valid()) return false;
  const TPt3d s = spline.first_cp(), e = spline.last_cp();
  double a = spline.param(s), b = spline.param(e);
  if (Length(e - s) == 0 || b <= a) {
    // A closed spline: its ends are one point, the nearest-point parameter of both the same.
    const int32_t knots = spline.k_count();
    if (knots < 2) return false;
    a = spline.knot(0).value;
    b = spline.knot(knots - 1).value;
  }
  const int32_t n = ArcFitIntervals(spline.length());
  const double dt = (b - a) / n;
  samples.reserve(static_cast<size_t>(n) + 1);
  // Both ends are taken from the control points and not evaluated, so rounding summed up in t
  // never reaches the last sample. n intervals give n + 1 samples.
  samples.push_back(s);
  double t = a;
  for (int32_t k = 1; k < n; ++k) {
    t += dt;
    samples.push_back(spline.eval(t));
  }
  samples.push_back(e);
  return true;
}

bool SplineFeatureToArc(const CFeature& f, CFeature& out, double x, ArcFitter& fitter) {
  if (f.type != kFeatSpline) return false;
  Geom::Spline spline;
  if (!f.get_spline(spline) || !FitSpline(spline, x, fitter)) return false;
  trCircleGeo arc = FittedArc(fitter.result(), spline.first_cp(), spline.last_cp());
  // The ends stay exactly the spline's; the centre is solved again for them.
  ArcRecalcCenter(arc);
  // Built aside and assigned last, so out may be the same object as f.
  CFeature result(f);
  WriteCircle(result, arc);
  out = result;
  return true;
}

bool SplineFeatureToArc(const CFeature& f, CFeature& out, double x) {
  ArcFitter fitter;
  return SplineFeatureToArc(f, out, x, fitter);
}

bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal,
                 ArcFitter& fitter) {
  if (!FitSpline(spline, x, fitter)) return false;
  const ArcFitResult& r = fitter.result();
  normal = r.normal;
  // The true ends are kept, since the projection overwrites those in arc and the shift is measured
  // against them.
  const TPt3d s0 = spline.first_cp(), e0 = spline.last_cp();
  trCircleGeo arc = FittedArc(r, s0, e0);
  ProjectToArc(arc.start, arc, nullptr);
  ProjectToArc(arc.end, arc, nullptr);
  WriteCircle(f, arc);
  // f and normal are already written here: false after a good fit means the ends moved too far,
  // not that f is unchanged.
  return Length(arc.start - s0) <= kEndShift && Length(arc.end - e0) <= kEndShift;
}

bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal) {
  ArcFitter fitter;
  return SplineToArc(spline, f, x, normal, fitter);
}

void InstallSplineToArc() {
  SplineArcHooks hooks;
  hooks.splineAsArc = &SplineToArcHook;
  hooks.splineFeatureAsArc = &FeatureToArcHook;
  SetSplineArcHooks(hooks);
}
