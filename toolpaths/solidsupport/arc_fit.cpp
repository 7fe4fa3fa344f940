/*
 * Fits a circle in the XY plane to the stored samples. FitArcToSamples solves an algebraic circle,
 * refines its centre step by step, then fills result_ and measures it with ArcFitSweep and
 * ArcFitDeviation, which both read result_. The result is written before the last checks, so it
 * counts only when 0 is returned.
 */
#include "toolpaths/solidsupport/arc_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// The distance sums of the geometric fit at one centre, on the mean-centred samples.
struct CentreSums {
  double sd = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0, e = 0;
};

// False when a sample lies on the centre (no direction to it).
bool SumsAt(const std::vector<double>& u, const std::vector<double>& v, double uc, double vc,
            CentreSums& s) {
  s = {};
  const size_t n = u.size();
  std::vector<double> d(n);
  for (size_t i = 0; i < n; ++i) {
    const double dx = uc - u[i], dy = vc - v[i];
    d[i] = std::hypot(dx, dy);
    if (d[i] == 0) return false;
    const double d3 = d[i] * d[i] * d[i];
    s.sd += d[i];
    s.a1 += dy / d[i];
    s.a2 += dx / d[i];
    s.b1 += dx * dy / d3;
    s.b2 += dx * dx / d3;
    s.b3 += dy * dy / d3;
  }
  const double r = s.sd / static_cast<double>(n);
  // The error being minimised: the squared differences between the sample distances and their
  // mean, which serves as the radius.
  for (double di : d) s.e += (r - di) * (r - di);
  return true;
}

// The in-plane radial vector of p about centre for the normal n; false when it is zero.
bool RadialDir(const TPt3d& p, const TPt3d& centre, const TPt3d& n, TPt3d& dir, double& len) {
  TPt3d w = p - centre;
  // Takes away the part of w along n, which must have unit length for this to leave the in-plane
  // part.
  w = w - n * Dot(n, w);
  len = Length(w);
  if (len == 0) return false;
  dir = w * (1.0 / len);
  return true;
}

// The angle lies between minus and plus pi and is positive counterclockwise about n: from (1,0,0)
// to (0,1,0) about (0,0,1) it is pi/2.
double SignedAngle(const TPt3d& prev, const TPt3d& cur, const TPt3d& n) {
  return std::atan2(Dot(n, Cross(prev, cur)), Dot(prev, cur));
}

}  // namespace

int32_t ArcFitter::FitArcToSamples(double tolerance) {
  const size_t count = samples_.size();
  if (count < 3) return -1;
  const double n = static_cast<double>(count);
  TPt3d m{0, 0, 0};
  for (const TPt3d& p : samples_) m = m + p;
  m = m * (1.0 / n);
  std::vector<double> u(count), v(count);
  double su = 0, sv = 0, suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suuv = 0, suvv = 0;
  for (size_t i = 0; i < count; ++i) {
    u[i] = samples_[i].x - m.x;
    v[i] = samples_[i].y - m.y;
    su += u[i];
    sv += v[i];
    suu += u[i] * u[i];
    svv += v[i] * v[i];
    suv += u[i] * v[i];
    suuu += u[i] * u[i] * u[i];
    svvv += v[i] * v[i] * v[i];
    suuv += u[i] * u[i] * v[i];
    suvv += u[i] * v[i] * v[i];
  }
  // The algebraic circle.
  const double P = 2 * (sv * sv - n * svv), Q = 2 * (su * su - n * suu),
               R = 2 * (sv * su - n * suv);
  const double D = P * Q - R * R;
  // D vanishes for samples on a line: (0,0), (1,0), (2,0) give P and R of 0, so no circle is
  // returned.
  if (D == 0 || std::fabs(D) <= 1e-16) return -1;
  const double C1 = (svv + suu) * sv - (svvv + suuv) * n;
  const double C2 = (svv + suu) * su - (suuu + suvv) * n;
  const double uc0 = (P * C2 - C1 * R) / D, vc0 = (C1 * Q - C2 * R) / D;
  CentreSums s;
  if (!SumsAt(u, v, uc0, vc0, s)) return -1;
  const double r0 = s.sd / n, e0 = s.e;

  // Geometric refinement; it is given up for the algebraic circle when it keeps doing worse.
  const double M = n * n;
  double uc = uc0, vc = vc0, r = r0;
  int k = 0, iterations = 0;
  double step = 0;
  do {
    // One Newton step on s.e as a function of the centre. gu and gv are its gradient and a22, a11,
    // a12 its second derivatives, all divided by 2n; a22 belongs to u and a11 to v.
    const double a11 = 1 - (s.a1 * s.a1 + s.b2 * s.sd) / M;
    const double a22 = 1 - (s.a2 * s.a2 + s.b3 * s.sd) / M;
    const double a12 = (s.b1 * s.sd - s.a1 * s.a2) / M;
    const double det = a11 * a22 - a12 * a12;
    const double gu = uc - su / n - s.a2 * s.sd / M;
    const double gv = vc - sv / n - s.a1 * s.sd / M;
    double du = 0, dv = 0;
    // With det exactly 0 the step stays 0, which ends the loop at the present centre.
    if (det != 0) {
      if (std::fabs(det) <= 1e-16) return -1;
      du = (a11 * gu - a12 * gv) / det;
      dv = (a22 * gv - a12 * gu) / det;
    }
    uc -= du;
    vc -= dv;
    if (!SumsAt(u, v, uc, vc, s)) return -1;
    r = s.sd / n;
    // Counts refinements in a row whose error lies above the algebraic circle's; one that does not
    // resets it.
    k = s.e > e0 ? k + 1 : 0;
    step = std::hypot(du, dv);
    ++iterations;
  } while (step > 1e-10 && iterations <= 100 && k < 4);
  // Three or more in a row reject the fit. One or two at the end of the loop bring back the
  // algebraic circle.
  if (k >= 3) return -1;
  if (k > 0) {
    uc = uc0;
    vc = vc0;
    r = r0;
  }

  result_.centre = {m.x + uc, m.y + vc, m.z};
  result_.normal = {0, 0, 1};
  result_.radius = r;
  double len = 0;
  // Sets startDir, from which ArcFitSweep begins, so it has to come before the sweep.
  if (!RadialDir(samples_.front(), result_.centre, result_.normal, result_.startDir, len))
    return -1;
  result_.sweep = ArcFitSweep();
  if (ArcFitDeviation() > tolerance || r < 0.001 || r > 1000) return -1;
  return 0;
}

// Adding the angles between neighbours lets the sweep pass half a turn: samples at 0, 90, 180 and
// 270 degrees give 3/2 pi. Neighbours must be less than half a turn apart.
double ArcFitter::ArcFitSweep() const {
  if (samples_.size() < 2) return 0;
  const TPt3d& n = result_.normal;
  TPt3d prev = result_.startDir;
  double sweep = 0;
  for (size_t i = 1; i < samples_.size(); ++i) {
    TPt3d cur;
    double len = 0;
    if (!RadialDir(samples_[i], result_.centre, n, cur, len)) continue;
    sweep += SignedAngle(prev, cur, n);
    prev = cur;
  }
  return sweep;
}

double ArcFitter::ArcFitDeviation() const {
  if (samples_.empty()) return 0;
  const TPt3d& n = result_.normal;
  const TPt3d& c = result_.centre;
  const double r = result_.radius;
  TPt3d prev;
  double dPrev = 0;
  RadialDir(samples_.front(), c, n, prev, dPrev);
  double w = std::fabs(r - dPrev);
  for (size_t i = 1; i < samples_.size(); ++i) {
    const TPt3d& p = samples_[i];
    w = std::max(w, std::fabs(Dot(n, p - c)));
    TPt3d cur;
    double d = 0;
    const bool hasDir = RadialDir(p, c, n, cur, d);
    w = std::max(w, std::fabs(r - d));
    if (hasDir) {
      // The gap between the circle and the middle of the chord from the previous sample.
      const double phi = SignedAngle(prev, cur, n);
      // Widely spaced samples count as deviation even when they lie on the circle: at radius 1 and
      // 90 degrees apart the gap is 1 - cos 45, about 0.29.
      w = std::max(w, r - std::cos(phi / 2) * std::min(dPrev, d));
      prev = cur;
    }
    dPrev = d;
  }
  return w;
}
