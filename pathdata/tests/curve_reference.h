#pragma once
// Independent references for the curve library's property tests: splines in Bezier form
// evaluated in long double by de Casteljau on weighted points, random splines from a seeded
// generator, and nearest points by dense sampling with a golden-section polish.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

namespace curveref {

struct LPt {
  long double x = 0, y = 0, z = 0;
};

inline long double Dist(const LPt& a, const TPt3d& b) {
  const long double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Point of one Bezier segment at local u, in long double.
inline LPt SegPoint(const Ctrl* c, int degree, bool rational, long double u) {
  long double h[32][4];
  for (int i = 0; i <= degree; ++i) {
    const long double w = rational ? c[i].w : 1.0L;
    h[i][0] = c[i].x * w, h[i][1] = c[i].y * w, h[i][2] = c[i].z * w, h[i][3] = w;
  }
  for (int r = 1; r <= degree; ++r)
    for (int i = 0; i <= degree - r; ++i)
      for (int k = 0; k < 4; ++k) h[i][k] = (1 - u) * h[i][k] + u * h[i + 1][k];
  return {h[0][0] / h[0][3], h[0][1] / h[0][3], h[0][2] / h[0][3]};
}

// Span and local parameter of a normalised parameter (knots of a spline in Bezier form).
inline int SpanOf(const Geom::Spline& s, long double t, long double& u) {
  const int spans = s.k_count() - 1;
  const long double k0 = s.knot(0).value, k1 = s.knot(spans).value;
  const long double v = k0 + t * (k1 - k0);
  int j = 0;
  while (j + 1 < spans && v > s.knot(j + 1).value) ++j;
  const long double a = s.knot(j).value, b = s.knot(j + 1).value;
  u = b > a ? (v - a) / (b - a) : 0;
  return j;
}

inline LPt Point(const Geom::Spline& s, long double t) {
  long double u = 0;
  const int j = SpanOf(s, t, u);
  return SegPoint(s.ctrls() + j * s.degree(), s.degree(), s.rational(), u);
}

inline TPt3d ToPt(const LPt& p) { return {double(p.x), double(p.y), double(p.z)}; }

// Nearest point of one segment to p: samples, then a golden section around the best one.
inline long double SegNearest(const Ctrl* c, int degree, bool rational, const TPt3d& p,
                              long double& u, int samples = 2000) {
  long double best = 1e300L;
  int bi = 0;
  for (int i = 0; i <= samples; ++i) {
    const long double d = Dist(SegPoint(c, degree, rational, (long double)i / samples), p);
    if (d < best) best = d, bi = i;
  }
  long double a = std::max(0, bi - 1) / (long double)samples;
  long double b = std::min(samples, bi + 1) / (long double)samples;
  const long double g = (std::sqrt(5.0L) - 1) / 2;
  for (int it = 0; it < 90; ++it) {
    const long double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (Dist(SegPoint(c, degree, rational, x1), p) < Dist(SegPoint(c, degree, rational, x2), p))
      b = x2;
    else
      a = x1;
  }
  u = (a + b) / 2;
  return std::min(best, Dist(SegPoint(c, degree, rational, u), p));
}

// Distance from p to the whole spline.
inline long double NearestDist(const Geom::Spline& s, const TPt3d& p, int samples = 2000) {
  long double best = 1e300L;
  for (int j = 0; j + 1 < s.k_count(); ++j) {
    long double u = 0;
    best = std::min(best, SegNearest(s.ctrls() + j * s.degree(), s.degree(), s.rational(), p, u,
                                     samples));
  }
  return best;
}

// A random spline in Bezier form: control points in [-5, 5] (z 0 unless spatial), weights in
// [0.25, 2] when rational, knots 0, 1, ..., and joints either tangent-continuous (the point after
// a joint mirrors the one before it) or free, which usually makes a corner.
inline Geom::Spline RandomSpline(std::mt19937& rng, int degree, int spans, bool rational,
                                 bool smooth, bool spatial = false) {
  std::uniform_real_distribution<double> c(-5, 5), w(0.25, 2);
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
  for (int j = 0; j <= spans; ++j) knots.push_back({double(j), double(degree)});
  for (int i = 0; i <= degree * spans; ++i) {
    Ctrl k{c(rng), c(rng), spatial ? c(rng) : 0.0, rational ? w(rng) : 1.0};
    if (rational && i % degree == 0) k.w = 1;
    ctrl.push_back(k);
  }
  if (smooth)
    for (int j = 1; j < spans; ++j) {
      const Ctrl& m = ctrl[j * degree];
      Ctrl& after = ctrl[j * degree + 1];
      const Ctrl& before = ctrl[j * degree - 1];
      after.x = 2 * m.x - before.x, after.y = 2 * m.y - before.y, after.z = 2 * m.z - before.z;
      after.w = before.w;
    }
  return curvetest::Make(degree, knots, ctrl, rational);
}

}  // namespace curveref

namespace curveref {

// Largest distance of the spline between normalised t0 and t1 from the chord segment a-b,
// sampled in long double.
inline double ChordStray(const Geom::Spline& s, double t0, double t1, const TPt3d& a,
                         const TPt3d& b, int samples = 64) {
  long double worst = 0;
  const long double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const long double len2 = dx * dx + dy * dy + dz * dz;
  for (int i = 0; i <= samples; ++i) {
    const LPt p = Point(s, t0 + (long double)(t1 - t0) * i / samples);
    long double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0;
    u = std::clamp(u, 0.0L, 1.0L);
    const long double ex = a.x + u * dx - p.x, ey = a.y + u * dy - p.y, ez = a.z + u * dz - p.z;
    worst = std::max(worst, std::sqrt(ex * ex + ey * ey + ez * ez));
  }
  return double(worst);
}

}  // namespace curveref
