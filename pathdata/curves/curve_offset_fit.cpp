/*
 * Fits cubic splines to a displaced copy of a source spline. OffsetSpline walks the source's
 * spans, samples each at 2d + 1 parameters through the chosen evaluator and hands the samples to
 * FitSamples, which recurses on halves and appends cubics to result from left to right. The two
 * frame evaluators go through EvalWithFrame and OffsetFrame and share gState: the X axis found for
 * one point is the fallback for a later one. Near a degenerate frame the result therefore depends
 * on the order of the evaluations before it.
 */
#include "pathdata/curves/curve_offset_fit.h"

#include <cmath>

#include "geometry/bezier.h"
#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/curve_fit.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

// Serves two tests: the shortest X axis that OffsetFrame still normalises, and the largest |R . T|
// at which the source tangent is kept as the tangent of the displaced curve.
constexpr double kFrameTol = 5e-5;
constexpr int kMaxFitDepth = 16;
constexpr uint32_t kSpinTicks = 20;

OffsetFitState gState;

// Leaves v untouched when it is shorter than tol, so the caller can still replace it.
bool NormalizeTo(TPt3d& v, double tol) {
  const double l = v.length();
  if (l < tol) return false;
  v *= 1.0 / l;
  return true;
}

bool PointAndTangent(const Ctrl* ctrl, int degree, bool rational, double t, TPt3d& p, TPt3d& tan) {
  TPt3d d[2];
  if (!BezierDerivs(ctrl, degree + 1, degree, rational, t, 1, d, 2, true)) return false;
  p = d[0];
  tan = d[1];
  if (!NormalizeTo(tan, 1e-15)) {
    // A vanishing derivative at an end: the control polygon gives the direction of travel.
    TPt3d q;
    BezierPointTangent(q, degree, ctrl, degree + 1, t, rational, &tan, true);
    if (!NormalizeTo(tan, 1e-15)) tan = {1, 0, 0};
  }
  return true;
}

// Displaces the point by off along the frame axes. When the source tangent leans towards ref by
// more than kFrameTol, the returned direction comes from the chord between two nearby displaced
// points instead.
bool EvalWithFrame(int32_t kind, bool& guard, const Ctrl* ctrl, int degree, bool rational,
                   const TPt3d& ref, const TPt3d& off, double t, TPt3d& point, TPt3d& tangent) {
  TPt3d p, tan;
  if (!PointAndTangent(ctrl, degree, rational, t, p, tan)) return false;
  TPt3d x, y, z;
  OffsetFrame(kind, tan, ref, x, y, z);
  point = p + x * off.x + y * off.y + z * off.z;
  tangent = tan;
  if (guard && std::fabs(Dot(ref, tan)) > kFrameTol) {
    // Cleared while the neighbours are evaluated: the nested calls then skip this block, which
    // would otherwise recurse again. It is set back after the loop, also when an evaluation fails.
    guard = false;
    // Steps away from the nearer end, so the neighbour stays inside [0, 1]: t = 0 looks at 1.1e-7,
    // t = 1 at 1 - 1.1e-7.
    const double step = t <= 0.5 ? 1.1e-7 : -1.1e-7;
    TPt3d diff;
    bool found = false;
    for (double s = t + step; s >= 0 && s <= 1; s += step) {
      TPt3d q, qt;
      if (!EvalWithFrame(kind, guard, ctrl, degree, rational, ref, off, s, q, qt)) break;
      diff = q - point;
      if (Dot(diff, diff) > 1e-30) {
        found = true;
        break;
      }
    }
    guard = true;
    // A backward step gives a chord against the travel, so its sign is turned. Without a usable
    // chord the source tangent stays.
    if (found && NormalizeTo(diff, 1e-15)) tangent = step > 0 ? diff : -diff;
  }
  return true;
}

class SegmentSource : public SampleSource {
 public:
  SegmentSource(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref, const TPt3d& off,
                OffsetEvaluator eval)
      : ctrl_(ctrl), degree_(degree), rational_(rational), ref_(ref), off_(off), eval_(eval) {}
  bool sample(double local, TPt3d& point, TPt3d& tangent) override {
    return eval_(ctrl_, degree_, rational_, ref_, off_, local, point, tangent);
  }

 private:
  // Borrowed, not owned: the control points must outlive this object.
  const Ctrl* ctrl_;
  int degree_;
  bool rational_;
  TPt3d ref_, off_;
  OffsetEvaluator eval_;
};

// Uses only the first and last samples. The handles are a third of the chord, so ends 9 apart get
// handles of length 3.
void Hermite(const SampleSet& s, Geom::Spline& result) {
  const size_t n = s.points.size();
  const TPt3d p0 = s.points[0], p1 = s.points[n - 1];
  const double d = (p1 - p0).length();
  const TPt3d q[4] = {p0, p0 + s.tangents[0] * (d / 3), p1 - s.tangents[n - 1] * (d / 3), p1};
  AppendCubicSegment(result, q, s.params[n - 1] - s.params[0]);
}

// One half (indices from..to of s) spread over the even slots, the odd slots refined.
bool Refine(const SampleSet& s, size_t from, size_t to, double offset, double scale,
            SampleSource& src, SampleSet& out) {
  const size_t m = to - from;
  const size_t n = 2 * m + 1;
  out.params.assign(n, 0);
  out.points.assign(n, TPt3d{});
  out.tangents.assign(n, TPt3d{});
  // Even slots must be filled first, because each odd slot takes the mean of its two neighbours.
  // Samples 0..2 of five become slots 0, 2 and 4 of a new five, so an odd count stays the same
  // from depth to depth.
  for (size_t i = 0; i <= m; ++i) {
    out.params[2 * i] = s.params[from + i];
    out.points[2 * i] = s.points[from + i];
    out.tangents[2 * i] = s.tangents[from + i];
  }
  for (size_t i = 1; i < n; i += 2) {
    out.params[i] = (out.params[i - 1] + out.params[i + 1]) / 2;
    if (!src.sample((out.params[i] + offset) * scale, out.points[i], out.tangents[i])) return false;
  }
  return true;
}

}  // namespace

OffsetFitState& OffsetFitGlobals() { return gState; }

void ResetOffsetFitState() {
  gState.lastX = {1, 0, 0};
  gState.guardPlanar = true;
  gState.guardAlong = true;
}

void OffsetFrame(int32_t kind, const TPt3d& tangent, const TPt3d& ref, TPt3d& x, TPt3d& y,
                 TPt3d& z) {
  switch (kind) {
    case kFrameFixed:
      x = {1, 0, 0};
      y = {0, 1, 0};
      z = {0, 0, 1};
      return;
    case kFramePlanar: {
      z = {tangent.x, tangent.y, 0};
      NormalizeTo(z, 1e-15);
      // The plan tangent turned a quarter to the left and scaled by ref.z. A vertical tangent or a
      // ref lying in plan makes it too short to normalise, and the last good axis takes over.
      x = TPt3d{-z.y, z.x, 0} * ref.z;
      if (NormalizeTo(x, kFrameTol)) {
        gState.lastX = x;
        y = Cross(z, x);
      } else {
        x = gState.lastX;
        y = Cross(z, x);
        NormalizeTo(y, 1e-15);
      }
      return;
    }
    case kFrameAlongTangent: {
      z = tangent;
      x = Cross(ref, tangent);
      if (NormalizeTo(x, kFrameTol)) {
        gState.lastX = x;
        y = Cross(z, x);
      } else {
        x = gState.lastX;
        y = Cross(z, x);
        NormalizeTo(y, 1e-15);
        // The borrowed X need not be square to the tangent, so Z is rebuilt from X and Y and may
        // differ from the tangent here.
        z = Cross(x, y);
      }
      return;
    }
    default: return;
  }
}

bool EvalFramePlanar(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                     const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent) {
  return EvalWithFrame(kFramePlanar, gState.guardPlanar, ctrl, degree, rational, ref, offset, t,
                       point, tangent);
}

bool EvalFrameAlong(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                    const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent) {
  return EvalWithFrame(kFrameAlongTangent, gState.guardAlong, ctrl, degree, rational, ref, offset,
                       t, point, tangent);
}

// A shift leaves directions alone, so the source tangent is returned as it is and neither ref nor
// gState plays a part.
bool EvalTranslate(const Ctrl* ctrl, int degree, bool rational, const TPt3d&,
                   const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent) {
  TPt3d p;
  if (!PointAndTangent(ctrl, degree, rational, t, p, tangent)) return false;
  point = p + offset;
  return true;
}

void FitSamples(const SampleSet& samples, double offset, double scale, bool closed, double tolSq,
                Geom::Spline& result, int depth, SampleSource& source) {
  const size_t n = samples.points.size();
  if (n < 2) return;
  const uint32_t now = TickCount();
  if (now >= gState.nextSpin) {
    SpinCursor(32);
    gState.nextSpin = now + kSpinTicks;
  }
  if (n >= 3 && FitOneCubic(int32_t(n), samples.params.data(), samples.points.data(),
                            samples.tangents[0], samples.tangents[n - 1], tolSq, closed, nullptr,
                            result))
    return;
  // Two samples have no inner one to split at, so they end here just as the depth limit does.
  if (depth >= kMaxFitDepth || n < 3) {
    Hermite(samples, result);
    return;
  }
  const size_t half = n / 2;
  SampleSet part;
  if (!Refine(samples, 0, half, offset, scale, source, part)) {
    Hermite(samples, result);
    return;
  }
  FitSamples(part, offset, scale, closed, tolSq, result, depth + 1, source);
  // The first half is already in result, so a failure here replaces only the samples from half on.
  // A failure in the first half replaces the whole range.
  if (!Refine(samples, half, n - 1, offset, scale, source, part)) {
    SampleSet rest;
    rest.params.assign(samples.params.begin() + long(half), samples.params.end());
    rest.points.assign(samples.points.begin() + long(half), samples.points.end());
    rest.tangents.assign(samples.tangents.begin() + long(half), samples.tangents.end());
    Hermite(rest, result);
    return;
  }
  FitSamples(part, offset, scale, closed, tolSq, result, depth + 1, source);
}

Geom::Spline& OffsetSpline(const Geom::Spline& source, const TPt3d& ref, const TPt3d& offset,
                           double tolerance, OffsetEvaluator eval, Geom::Spline& result) {
  const bool closed = source.closed();
  // result is cleared before source is copied, so the two must be different objects.
  result.reset();
  result.set_degree(3);
  result.set_spline_flags(closed ? Geom::kSplineClosed : 0);
  Geom::Spline src(source);
  src.make_own();
  if (!src.evaluable()) return result;
  // Only a closed curve of a single span has both sides of its seam in one fit; with more spans
  // the pieces are fitted as open ones.
  const bool closedFit = closed && src.k_count() < 3;
  const int d = src.degree();
  const double tolSq = tolerance * tolerance;
  for (int32_t j = 0; j + 1 < src.k_count(); ++j) {
    const Ctrl* ctrl = src.ctrls() + j * d;
    const double k0 = src.knot(j).value, k1 = src.knot(j + 1).value;
    SegmentSource seg(ctrl, d, src.rational(), ref, offset, eval);
    SampleSet s;
    bool ok = true;
    for (int k = 0; k <= 2 * d && ok; ++k) {
      TPt3d p, t;
      ok = eval(ctrl, d, src.rational(), ref, offset, double(k) / (2 * d), p, t);
      s.params.push_back(k0 + (k1 - k0) * k / (2 * d));
      s.points.push_back(p);
      s.tangents.push_back(t);
    }
    // Skipping a span of no knot width also protects the division by k1 - k0 below.
    if (!ok || k1 - k0 <= 0) continue;
    // Sample parameters are in knot units; offset and scale bring them back to [0, 1]. With knots
    // 2 and 4, parameter 3 becomes (3 - 2) * 0.5 = 0.5.
    FitSamples(s, -k0, 1.0 / (k1 - k0), closedFit, tolSq, result, 1, seg);
  }
  if (result.k_count() > 0) {
    result.set_knot_capacity(result.k_count());
    result.set_ctrl_capacity(result.c_count());
    result.calc_bbox();
  }
  return result;
}

Geom::Spline& OffsetSplineInPlane(const Geom::Spline& source, double distance, double tolerance,
                                  Geom::Spline& result) {
  // R x T points left of the travel: T = (1, 0, 0) gives X = (0, 1, 0). A negative distance goes
  // to the right.
  return OffsetSpline(source, {0, 0, 1}, {distance, 0, 0}, tolerance, EvalFrameAlong, result);
}

Geom::Spline& OffsetSplineWithRef(const Geom::Spline& source, const TPt3d& ref, double distance,
                                  double tolerance, Geom::Spline& result) {
  return OffsetSpline(source, ref, {distance, 0, 0}, tolerance, EvalFrameAlong, result);
}
