/*
 * Sweeps a cross-section point along a path spline and fits the resulting track with a cubic
 * spline. SweepAlongPath samples each path segment through SweepPointEval and hands the samples to
 * FitSamples, together with a source that can evaluate further points. SweepPointEval builds a
 * frame at the path point, from the rails or from the offset frame, blends the section points at
 * that parameter and adds the blended offset in that frame. Rails, corner angles and the tangent
 * guard live in one shared state, so rails and corners must be set before the sweep and left alone
 * until it ends.
 */
#include "pathdata/curves/curve_sweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "geometry/bezier.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_offset_fit.h"

namespace {

SweepState gSweep;
std::string (*gPartPath)() = nullptr;

constexpr double kKeywordPi = 3.1415926536;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Normalize(TPt3d& v) { return v.normalize(1.0, 1e-15); }

// Reads [blanks][sign]digits[.digits][(e|E)[sign]digits]; 0 when no digit starts it.
double ReadNumber(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    ++p;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return 0;
  // An exponent counts only when a digit follows it, so "2E)" reads as 2 and "1.5E+2)" as 150.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // Only the matched characters reach strtod, which keeps out forms such as hex or "inf". A value
  // too large for a double comes back infinite and is turned into 0.
  const std::string text(start, p);
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0;
}

TPt3d Lerp(const TPt3d& a, const TPt3d& b, double m) { return a * (1 - m) + b * m; }

// First k >= 1 with s <= params[k], clamped to the last interval.
int32_t SectionInterval(double s, int32_t n, const double* params) {
  // With parameters 0, 0.3, 0.6 and 1, s = 0.3 gives 1, s = 0.31 gives 2, and anything above 0.6
  // gives 3.
  int32_t k = 1;
  while (k < n - 1 && s > params[k]) ++k;
  return k;
}

// An interval of no width yields 0, its start. The result is not clamped, so s outside the
// interval extrapolates.
double IntervalPos(double s, double a, double b) {
  return std::fabs(b - a) > 1e-15 ? (s - a) / (b - a) : 0;
}

// The value at s of the cubic through the values at the section parameters; flat ends for
// blend kind 1.
TPt3d SectionSpline(const TPt3d* pts, const double* params, int32_t n, double s, bool flatEnds) {
  const double p0 = params[0], p1 = params[n - 1];
  if (!(p1 - p0 > 1e-15)) return pts[0];
  std::vector<double> u(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) u[size_t(i)] = (params[i] - p0) / (p1 - p0);
  Geom::Spline spl;
  if (!InterpolateCubic(n, pts, false, u.data(), spl) || spl.c_count() < 2) return pts[0];
  // Moving the second control point onto the first, and the last but one onto the last, makes the
  // derivative vanish at both ends, so the blend leaves and reaches the end sections without
  // slope.
  if (flatEnds) {
    spl.ctrl(1) = spl.ctrl(0);
    spl.ctrl(spl.c_count() - 2) = spl.ctrl(spl.c_count() - 1);
  }
  return spl.eval(std::clamp((s - p0) / (p1 - p0), 0.0, 1.0));
}

// The array holds the first rail's parameters from index 0 and the second rail's from
// kSweepMaxSections. Both are read before RailDistance checks for rails, so with more than two
// sections the second run must exist even when no rails are set.
double SectionRailDistance(int32_t i, const double* params) {
  return RailDistance(params[i], params[kSweepMaxSections + i]);
}

TPt3d EvalRail(int which, double s) { return gSweep.rails[which].eval(std::clamp(s, 0.0, 1.0)); }

// Binds one path segment to the fitter's sampling interface. It borrows the options, control
// points and section arrays, which must outlive the fit; local runs from 0 to 1 over the segment.
struct SweepSource : SampleSource {
  const SweepOptions* options;
  const Ctrl* ctrl;
  int degree;
  bool rational;
  TPt3d ref;
  int32_t sections;
  const TPt3d* points;
  const double* params;
  double s0, s1;
  bool sample(double local, TPt3d& p, TPt3d& t) override {
    return SweepPointEval(*options, ctrl, degree, rational, ref, sections, points, params, s0, s1,
                          local, p, t);
  }
};

}  // namespace

SweepState& SweepGlobals() { return gSweep; }

void ResetSweepState() {
  gSweep.rails[0].reset();
  gSweep.rails[1].reset();
  gSweep.haveRails = false;
  gSweep.cornerParams.clear();
  gSweep.cornerAngles.clear();
  gSweep.tangentGuard = true;
}

void SetSweepPartPathQuery(std::string (*query)()) { gPartPath = query; }
std::string SweepPartPath() { return gPartPath ? gPartPath() : std::string(); }

// The text must already be in upper case, and the keyword includes its opening bracket. A missing
// keyword leaves value untouched, so callers preset their default; a keyword without a number
// after it sets 0.
bool SweepKeywordValue(const std::string& upperText, const char* keyword, double& value) {
  const size_t at = upperText.find(keyword);
  if (at == std::string::npos) return false;
  value = ReadNumber(upperText.c_str() + at + std::strlen(keyword));
  return true;
}

void SetSweepRails(const Geom::Spline* rails) {
  if (rails == nullptr) {
    gSweep.rails[0].reset();
    gSweep.rails[1].reset();
    gSweep.haveRails = false;
    return;
  }
  gSweep.rails[0] = rails[0];
  gSweep.rails[1] = rails[1];
  gSweep.rails[0].make_own();
  gSweep.rails[1].make_own();
  // Both rails must be usable; with only one, the sweep falls back to the offset frame.
  gSweep.haveRails = gSweep.rails[0].evaluable() && gSweep.rails[1].evaluable();
}

double RailDistance(double a, double b) {
  if (!gSweep.haveRails) return 0;
  return (EvalRail(1, b) - EvalRail(0, a)).length();
}

// Fills a table of parameters and signed turn angles, with zero entries for both path ends. Joint
// j is control point j * d: a cubic with 3 knots has 7 control points, its joint is number 3 and
// the neighbours 2 and 4 give the directions. A path too short for this layout leaves the table
// empty, and MitreCorner then changes nothing.
void PathCornerAngles(const Geom::Spline& path) {
  FreePathCorners();
  const int32_t k = path.k_count();
  const int d = path.degree();
  if (k < 2 || d < 1 || path.c_count() < d * (k - 1) + 1) return;
  gSweep.cornerParams.push_back(path.knot(0).value);
  gSweep.cornerAngles.push_back(0);
  for (int32_t j = 1; j + 1 < k; ++j) {
    const TPt3d c{path.ctrl(j * d).x, path.ctrl(j * d).y, path.ctrl(j * d).z};
    TPt3d in = c - TPt3d{path.ctrl(j * d - 1).x, path.ctrl(j * d - 1).y, path.ctrl(j * d - 1).z};
    TPt3d out = TPt3d{path.ctrl(j * d + 1).x, path.ctrl(j * d + 1).y, path.ctrl(j * d + 1).z} - c;
    if (!Normalize(in)) in = {1, 0, 0};
    if (!Normalize(out)) out = {1, 0, 0};
    const double dot = Dot(in, out);
    // A cosine of 0.99 is about 8 degrees; smaller turns count as smooth and get no entry. Seen in
    // XY, right turns are stored as positive angles and left turns as negative ones.
    if (dot < 0.99) {
      const double a = std::acos(std::clamp(dot, -1.0, 1.0));
      const double cz = in.x * out.y - in.y * out.x;
      gSweep.cornerParams.push_back(path.knot(j).value);
      gSweep.cornerAngles.push_back(cz < 0 ? a : -a);
    }
  }
  gSweep.cornerParams.push_back(path.knot(k - 1).value);
  gSweep.cornerAngles.push_back(0);
}

void FreePathCorners() {
  gSweep.cornerParams.clear();
  gSweep.cornerAngles.clear();
}

void MitreCorner(double s, int direction, TPt3d& x, TPt3d& z) {
  const std::vector<double>& ps = gSweep.cornerParams;
  const std::vector<double>& as = gSweep.cornerAngles;
  for (size_t c = 0; c + 1 < ps.size(); ++c) {
    // The slack moves both ends alike, so that a corner parameter belongs to the interval after
    // it going forward and to the one before it going backward.
    const bool inside = direction > 0 ? (s >= ps[c] - 1e-12 && s < ps[c + 1] - 1e-12)
                                      : (s > ps[c] + 1e-12 && s <= ps[c + 1] + 1e-12);
    if (!inside) continue;
    if (as[c] == 0 && as[c + 1] == 0) return;
    // The tangent of the half angle is interpolated between the corners at both ends of the
    // interval. A right turn of 90 degrees at the end gives 1 there, which turns x and z by 45
    // degrees and lengthens them by the square root of 2, as a mitre needs. Both new axes must be
    // computed from the old pair before either is assigned.
    const double t0 = std::tan(-as[c] / 2), t1 = std::tan(as[c + 1] / 2);
    const double tphi = t0 + (t1 - t0) * IntervalPos(s, ps[c], ps[c + 1]);
    const TPt3d nx = x + z * tphi, nz = z - x * tphi;
    x = nx;
    z = nz;
    return;
  }
}

// Maps blend position g to an eased weight. With f = 0.5, gp equals g; p = 0 gives q = 1 and a
// straight blend, while p = 0.2 gives q = 2, so g = 0.25 yields 0.125. TANPOS( moves the middle: f
// = 0.3 takes g = 0.5 to gp = 0.7. The outer branches continue the curve beyond 0 and 1 and keep
// the base of pow from going negative.
double SweepEase(double g, double easePower, const std::string& upperPath) {
  double f = 0.5, p = easePower;
  SweepKeywordValue(upperPath, "TANPOS(", f);
  SweepKeywordValue(upperPath, "TANGENT(", p);
  const double gp = g <= 0.5 ? (1 - f) * 2 * g : (g - 0.5) * 2 * f + (1 - f);
  const double q = 5 * p + 1;
  if (gp > 1) return 1 + 0.5 * std::pow(2 * gp - 2, q);
  if (gp > 0.5) return 1 - 0.5 * std::pow(2 - 2 * gp, q);
  if (gp >= 0) return 0.5 * std::pow(2 * gp, q);
  return -0.5 * std::pow(-2 * gp, q);
}

bool SweepPointEval(const SweepOptions& o, const Ctrl* ctrl, int degree, bool rational,
                    const TPt3d& ref, int32_t n, const TPt3d* pts, const double* params, double s0,
                    double s1, double t, TPt3d& point, TPt3d& tangent) {
  if (n < 1 || ctrl == nullptr) return false;
  TPt3d d[2];
  if (!BezierDerivs(ctrl, degree + 1, degree, rational, t, 1, d, 2, true)) return false;
  const TPt3d p = d[0];
  TPt3d tan = d[1];
  // Where the derivative vanishes, the direction comes from BezierPointTangent instead, and from
  // the X axis if that has no length either.
  if (!Normalize(tan)) {
    TPt3d q;
    BezierPointTangent(q, degree, ctrl, degree + 1, t, rational, &tan, true);
    if (!Normalize(tan)) tan = {1, 0, 0};
  }
  const double s = s0 + (s1 - s0) * t;
  TPt3d x, y, z;
  double h = 0;
  const bool rails = o.railsMode != 0 && gSweep.haveRails;
  if (rails) {
    // The rails may be matched at different parameters. If the first interval ends at 0.4 on one
    // rail and 0.6 on the other, s = 0.2 pairs with s2 = 0.3. With one or two sections both rails
    // use s.
    double s2 = s;
    if (n > 2) {
      const int32_t k = SectionInterval(s, n, params);
      const double w = IntervalPos(s, params[k - 1], params[k]);
      s2 = params[kSweepMaxSections + k - 1] +
           (params[kSweepMaxSections + k] - params[kSweepMaxSections + k - 1]) * w;
    }
    x = EvalRail(1, s2) - EvalRail(0, s);
    Normalize(x);
    y = Cross(x, tan);
    Normalize(y);
    z = Cross(y, x);
    h = RailDistance(s, s2);
  } else {
    OffsetFrame(o.frameKind, tan, ref, x, y, z);
    // A joint belongs to two segments. The first half of a segment looks forward and the second
    // half backward, so each segment takes the mitre from its own side of the joint.
    if (o.mitreCorners) MitreCorner(s, t < 0.5 ? 1 : -1, x, z);
  }
  const std::string path = Upper(SweepPartPath());
  if (path.find("SWEEP") != std::string::npos && path.find("ROT") != std::string::npos) {
    double a = 0, sc = 1;
    if (SweepKeywordValue(path, "ANGLE(", a)) a *= kKeywordPi / 180;
    SweepKeywordValue(path, "SCALE(", sc);
    // Scale and twist grow linearly with s: SCALE(3) and ANGLE(90) at s = 0.5 give a factor of 2
    // and a turn of 45 degrees about z.
    const double f = (sc - 1) * s + 1;
    const double c = std::cos(a * s), sn = std::sin(a * s);
    const TPt3d nx = (x * c + y * sn) * f, ny = (y * c - x * sn) * f;
    x = nx;
    y = ny;
    z = z * f;
  }
  TPt3d local;
  double l = 0;
  if (n == 1) {
    local = pts[0];
    l = RailDistance(0, 0);
  } else if (n == 2) {
    const double m = (o.sectionBlend == 1 && o.blendKind != 0) ? SweepEase(s, o.easePower, path) : s;
    local = Lerp(pts[0], pts[1], m);
    l = RailDistance(0, 0) * (1 - m) + RailDistance(1, 1) * m;
  } else {
    const int32_t k = SectionInterval(s, n, params);
    double w = IntervalPos(s, params[k - 1], params[k]);
    const double l0 = SectionRailDistance(k - 1, params), l1 = SectionRailDistance(k, params);
    if (o.sectionBlend == 1 && o.blendKind == 2) {
      w = SweepEase(w, o.easePower, path);
      local = Lerp(pts[k - 1], pts[k], w);
      l = l0 * (1 - w) + l1 * w;
    } else if (o.sectionBlend == 1) {
      local = SectionSpline(pts, params, n, s, o.blendKind == 1);
      if (rails) {
        // The rail distances travel in the z of dummy points, so that they pass through the same
        // spline blend as the section points.
        std::vector<TPt3d> ds(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) ds[size_t(i)] = {0, 0, SectionRailDistance(i, params)};
        l = SectionSpline(ds.data(), params, n, s, o.blendKind == 1).z;
      }
    } else {
      local = Lerp(pts[k - 1], pts[k], w);
      l = l0 * (1 - w) + l1 * w;
    }
  }
  // The offset is scaled by the actual rail distance over the blended one: 12 against 10 gives
  // 1.2, on x alone in mode 2 and on the whole offset in mode 3. A blended distance near zero
  // skips the division.
  if (rails && std::fabs(l) >= 1e-15) {
    if (o.railsMode == 2) local.x *= h / l;
    else if (o.railsMode == 3) local *= h / l;
  }
  point = p + x * local.x + y * local.y + z * local.z;
  tangent = tan;
  // The swept curve's tangent is the chord between points 0.001 to either side, one-sided at the
  // segment ends. The guard is lowered so that the two inner calls return without doing the same
  // again, and must be raised afterwards, or later points would report the path's tangent.
  if (gSweep.tangentGuard) {
    gSweep.tangentGuard = false;
    const double ta = std::max(0.0, t - 0.001), tb = std::min(1.0, t + 0.001);
    TPt3d pa, pb, unused;
    const bool ok = SweepPointEval(o, ctrl, degree, rational, ref, n, pts, params, s0, s1, ta, pa,
                                   unused) &&
                    SweepPointEval(o, ctrl, degree, rational, ref, n, pts, params, s0, s1, tb, pb,
                                   unused);
    gSweep.tangentGuard = true;
    TPt3d diff = pb - pa;
    tangent = (ok && Normalize(diff)) ? diff : TPt3d{1, 0, 0};
  }
  return true;
}

// The result is emptied before the path is copied, so the two must be different splines.
Geom::Spline& SweepAlongPath(const SweepOptions& o, int32_t sections, const Geom::Spline& path,
                             Geom::Spline& result, const TPt3d& ref, const TPt3d* pts,
                             const double* params) {
  const bool closed = path.closed();
  result.reset();
  result.set_degree(3);
  result.set_spline_flags(closed ? Geom::kSplineClosed : 0);
  Geom::Spline src(path);
  src.make_own();
  if (!src.evaluable() || sections < 1) return result;
  const bool closedFit = closed && src.k_count() < 3;
  const int d = src.degree();
  const double tolSq = o.tolerance * o.tolerance;
  for (int32_t j = 0; j + 1 < src.k_count(); ++j) {
    SweepSource seg;
    seg.options = &o;
    seg.ctrl = src.ctrls() + j * d;
    seg.degree = d;
    seg.rational = src.rational();
    seg.ref = ref;
    seg.sections = sections;
    seg.points = pts;
    seg.params = params;
    seg.s0 = src.knot(j).value;
    seg.s1 = src.knot(j + 1).value;
    // An empty knot span is skipped, which also keeps the reciprocal passed to FitSamples finite.
    if (!(seg.s1 - seg.s0 > 0)) continue;
    SampleSet s;
    // A cubic segment gets m = 8, that is 9 evenly spaced samples including both ends.
    const int m = 2 * d + 2;
    bool ok = true;
    for (int k = 0; k <= m && ok; ++k) {
      TPt3d p, t;
      ok = seg.sample(double(k) / m, p, t);
      s.params.push_back(seg.s0 + (seg.s1 - seg.s0) * k / m);
      s.points.push_back(p);
      s.tangents.push_back(t);
    }
    if (!ok) continue;
    // The samples carry path parameters, while the source expects local ones; the shift and factor
    // link them. For a segment from 0.25 to 0.75, parameter 0.5 becomes (0.5 - 0.25) * 2 = 0.5.
    FitSamples(s, -seg.s0, 1.0 / (seg.s1 - seg.s0), closedFit, tolSq, result, 1, seg);
  }
  if (result.k_count() > 0) {
    result.set_knot_capacity(result.k_count());
    result.set_ctrl_capacity(result.c_count());
    result.calc_bbox();
  }
  return result;
}
