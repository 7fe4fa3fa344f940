#include "pathdata/curves/curve_conics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pathdata/curves/curve_nearest.h"
#include "pathdata/curves/curve_util.h"
#include "services/alerts.h"

using Geom::Spline;

namespace {

constexpr double kEnd = 1e-7;

void SetSize(Spline& s, int degree, uint32_t flags, int knots, int ctrl) {
  s.reset();
  s.set_degree(degree);
  s.set_spline_flags(flags);
  s.resize_knots(knots);
  s.resize_ctrl(ctrl);
}

TPt3d Rot(const TPt3d& p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y, 0};
}

// Polar angle in [0, 2 pi).
double Polar(const TPt3d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0) a += 2 * M_PI;
  return a >= 2 * M_PI ? 0 : a;
}

// Acute angle of v from the x axis, [0, pi/2].
double Acute(const TPt3d& v) { return std::atan2(std::fabs(v.y), std::fabs(v.x)); }

void SwapXY(Spline& s) {
  for (int i = 0; i < s.c_count(); ++i) std::swap(s.ctrl(i).x, s.ctrl(i).y);
  s.calc_bbox();
}

// Cuts the first (fromEnd false) or last quadratic piece at the parameter of p; returns the
// parameter measured from the cut end, 0 when nothing was cut. The parameter is the piece's
// nearest point to p, searched over the whole piece: a Newton walk from a guess does not reach it
// on long rational pieces.
double TrimPiece(Spline& s, int piece, const TPt3d& p, bool fromEnd) {
  const int n = s.degree();
  Ctrl* seg = s.ctrls() + piece * n;
  if (fromEnd) std::reverse(seg, seg + n + 1);
  double t = 0;
  TPt3d on;
  BezierNearestParam(seg, n + 1, n, s.rational(), true, p, t, on);
  const bool cut = t > kEnd && BezierSplitRight(seg, n + 1, t, n, s.rational());
  if (fromEnd) std::reverse(seg, seg + n + 1);
  return cut ? t : 0;
}

// Inner control points of a cubic piece of angle theta lie (4/3) tan(theta / 4) along the end
// tangents (radius 1); the same share of the piece's rise puts them on the helix's tangents.
double HandleShare(double theta) { return theta > 0 ? (4.0 / 3.0) * std::tan(theta / 4) / theta : 1.0 / 3.0; }

// How far one cubic piece of angle theta strays from the circle (radius r) or helix (rise per
// radian c) it stands for: the radial error and the height error against the helix at the same
// angle, sampled along the piece. The radial error grows as r theta^6.
double PieceDeviation(double r, double theta, double c) {
  const double half = theta / 2;
  const double k = (4.0 / 3.0) * std::cos(half) / (1 + std::cos(half));
  const TPt3d P{r, 0, 0}, P2{r * std::cos(theta), r * std::sin(theta), 0};
  const TPt3d T = P + TPt3d{0, r, 0} * std::tan(half);
  const TPt3d pts[4] = {P, P * (1 - k) + T * k, P2 * (1 - k) + T * k, P2};
  const double h = HandleShare(theta) * c * theta;
  const double z[4] = {0, h, c * theta - h, c * theta};
  double worst = 0;
  for (int i = 1; i < 64; ++i) {
    const double t = i / 64.0, s = 1 - t;
    const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    TPt3d q;
    double qz = 0;
    for (int j = 0; j < 4; ++j) q = q + pts[j] * b[j], qz += z[j] * b[j];
    const double radial = std::hypot(q.x, q.y) - r;
    const double height = qz - c * std::atan2(q.y, q.x);
    worst = std::max(worst, std::hypot(radial, height));
  }
  return worst;
}

}  // namespace

trCircleGeo& UnitCircleRecord(double radius, trCircleGeo& out) {
  out = trCircleGeo{};
  out.start = out.end = {radius, 0, 0};
  out.radius = radius;
  out.centre = {0, 0, 0};
  out.direction = 1;
  return out;
}

trCircleGeo& ArcRecordFromArc(const Geom::Arc3D& arc, trCircleGeo& out) {
  const double r = arc.radius(), a = arc.angle() * M_PI / 180;
  UnitCircleRecord(r, out);
  out.end = {r * std::cos(a), r * std::sin(a), arc.dstep()};
  if (arc.angle() < 0) out.direction = 0;
  return out;
}

Spline& ArcToCubicSpline(const trCircleGeo& arc, Spline& out, bool fine) {
  out.reset();
  const double r = arc.radius;
  double zs = arc.start.z, ze = arc.end.z;
  const bool planar = std::fabs(zs - ze) <= xAccuracy;
  double thetaMax = M_PI / 12;
  if (!fine && planar && r > 0) {
    const double q = xAccuracy / r;
    thetaMax = q > 5e-6 ? M_PI / 4 : q > 2.5e-7 ? M_PI / 6 : M_PI / 12;
  }
  TPt3d S{arc.start.x - arc.centre.x, arc.start.y - arc.centre.y, 0};
  TPt3d E{arc.end.x - arc.centre.x, arc.end.y - arc.centre.y, 0};
  const bool clockwise = !ArcCounterClockwise(arc);
  if (clockwise) {
    std::swap(S, E);
    std::swap(zs, ze);
  }
  const bool full = std::fabs(S.x - E.x) <= xAccuracy && std::fabs(S.y - E.y) <= xAccuracy;
  int u = 0;
  double theta = thetaMax;
  if (full) {
    u = int(std::floor(2 * M_PI / thetaMax + 1e-9));
  } else {
    double sweep = Polar(E) - Polar(S);
    if (sweep <= 0) sweep += 2 * M_PI;
    const double units = sweep / thetaMax;
    u = int(std::floor(units));
    if (units - u > 5e-5) ++u;
    u = std::max(u, 1);
    theta = sweep / u;
  }
  // The piece angle above keeps flat arcs of moderate radius within xAccuracy; large radii and
  // steep helices need more pieces. A piece may stray 0.9 xAccuracy, leaving room for rounding.
  {
    const double sweep = theta * u;
    const double c = sweep > 0 ? (ze - zs) / sweep : 0;
    while (u < 2048 && PieceDeviation(r, sweep / u, c) > 0.9 * xAccuracy) u += std::max(1, u / 8);
    theta = sweep / u;
  }
  const uint32_t flags =
      full && planar ? uint32_t(Geom::kSplineClosed | Geom::kSplinePeriodic) : 0u;
  SetSize(out, 3, flags, u + 1, 3 * u + 1);
  for (int i = 0; i <= u; ++i) out.knot(i) = {double(i) / u, 3};
  const double half = theta / 2;
  const double k = (4.0 / 3.0) * std::cos(half) / (1 + std::cos(half));
  // Heights: each piece rises by its share; its inner points sit on the helix's end tangents,
  // so that the height follows the angle, which the cubic does not sweep evenly.
  const double rise = (ze - zs) / u;
  const double share = HandleShare(theta);
  const double zOf[4] = {0, share, 1 - share, 1};
  for (int i = 0; i < u; ++i) {
    const TPt3d P = Rot(S, i * theta), P2 = Rot(S, (i + 1) * theta);
    const TPt3d T = P + TPt3d{-P.y, P.x, 0} * std::tan(half);
    const TPt3d pts[4] = {P, P * (1 - k) + T * k, P2 * (1 - k) + T * k, P2};
    for (int j = (i == 0 ? 0 : 1); j < 4; ++j) {
      const int idx = 3 * i + j;
      const double z = i + 1 == u && j == 3 ? ze : zs + rise * (i + zOf[j]);
      out.ctrl(idx) = {pts[j].x + arc.centre.x, pts[j].y + arc.centre.y, z, 1};
    }
  }
  if (clockwise) out.reverse();
  out.calc_bbox();
  return out;
}

Spline& OneArcToSpline(const Geom::Arc3D& arc, Spline& out, bool fine) {
  trCircleGeo rec;
  ArcRecordFromArc(arc, rec);
  ArcToCubicSpline(rec, out, fine);
  trMatrix m;
  const TPt3d x = arc.dir_at(0), cp = arc.cp();
  MatrixFromAxes(m, arc.axis(), &x, &cp);
  out.transform(m);
  // The ends are the arc's own, bit for bit, so that joined elements stay joined.
  if (out.c_count() > 0) {
    out.set_sp(arc.sp());
    out.set_ep(arc.ep());
  }
  return out;
}

Spline& Arc3DToSpline(const Geom::Arc3D& arc, Spline& out, bool fine) {
  const double sweep = std::fabs(arc.angle());
  if (sweep <= 360) return OneArcToSpline(arc, out, fine);
  // Beyond what an arc can mean the turns would not end (360 less leaves a sweep of 1e300 as
  // it is): no spline form.
  if (!(sweep <= Geom::Arc::kMaxSweep)) {
    out.reset();
    return out;
  }
  Geom::Arc3D first(arc);
  first.trim(360 / sweep, nullptr, true);
  Spline turn;
  OneArcToSpline(first, turn, fine);
  out = turn;
  double c = sweep - 360;
  const bool rising = std::fabs(arc.dstep()) > xAccuracy;
  while (c >= 360) {
    if (rising) turn.translate(turn.ep() - turn.sp());
    out.append(turn);
    c -= 360;
  }
  if (arc.radius() * c * M_PI / 180 > 2 * xAccuracy) {
    Geom::Arc3D rest(arc);
    rest.trim((sweep - c) / sweep, nullptr, false);
    Spline tail;
    OneArcToSpline(rest, tail, fine);
    tail.remap_knots(0, c / 360);
    out.append(tail);
  }
  if (out.c_count() > 0) {
    out.set_sp(arc.sp());
    out.set_ep(arc.ep());
  }
  out.calc_bbox();
  return out;
}

Spline& LineSpline(const TPt3d& a, const TPt3d& b, Spline& out) {
  SetSize(out, 1, 0, 2, 2);
  out.knot(0) = {0, 1};
  out.knot(1) = {1, 1};
  out.ctrl(0) = {a.x, a.y, a.z, 1};
  out.ctrl(1) = {b.x, b.y, b.z, 1};
  out.calc_bbox();
  return out;
}

Spline& EllipseArcSpline(double a, double b, const TPt3d& start, const TPt3d& end, Spline& out) {
  const TPt3d origin{0, 0, 0};
  const double z = start.z;
  const bool full = std::fabs(start.x - end.x) <= xAccuracy &&
                    std::fabs(start.y - end.y) <= xAccuracy && std::fabs(start.z - end.z) <= xAccuracy;
  int e = 1, h = 4;
  if (!full) {
    e = QuadrantOf(start, origin);
    bool onAxis = false;
    h = QuadrantOf(end, origin, &onAxis);
    if (onAxis) h = h == 1 ? 4 : h - 1;
    // An end in the start's quadrant but behind the start goes round once more.
    auto angle = [&](const TPt3d& p) { return Polar(TPt3d{p.x / a, p.y / b, 0}); };
    double sweep = angle(end) - angle(start);
    if (sweep <= 0) sweep += 2 * M_PI;
    if (h < e || (h == e && sweep > M_PI)) h += 4;
  }
  const int pieces = h - e + 1;
  SetSize(out, 2, full ? 11u : 1u, pieces + 1, 2 * pieces + 1);
  const TPt3d on[4] = {{a, 0, 0}, {0, b, 0}, {-a, 0, 0}, {0, -b, 0}};
  const TPt3d corner[4] = {{a, b, 0}, {-a, b, 0}, {-a, -b, 0}, {a, -b, 0}};
  for (int j = 0; j <= pieces; ++j) out.knot(j) = {double(j), 2};
  for (int j = 0; j < pieces; ++j) {
    const int q = (e - 1 + j) % 4;
    out.ctrl(2 * j) = {on[q].x, on[q].y, z, 1};
    out.ctrl(2 * j + 1) = {corner[q].x, corner[q].y, z, M_SQRT1_2};
    out.ctrl(2 * j + 2) = {on[(q + 1) % 4].x, on[(q + 1) % 4].y, z, 1};
  }
  if (!full) {
    const int qs = (e - 1) % 4;
    const double as = Acute(start) / (M_PI / 2);
    double guess = qs == 1 || qs == 3 ? 1 - as : as;
    if (guess > kEnd) out.knot(0).value = TrimPiece(out, 0, start, false);
    const int qe = (e - 1 + pieces - 1) % 4;
    const double ae = Acute(end) / (M_PI / 2);
    guess = qe == 0 || qe == 2 ? 1 - ae : ae;
    if (guess > kEnd) {
      const double t = TrimPiece(out, pieces - 1, end, true);
      out.knot(pieces).value = out.knot(pieces - 1).value + 1 - t;
    }
  }
  out.calc_bbox();
  return out;
}

Spline& HyperbolaSplineX(double a, double b, const TPt3d& start, const TPt3d& end,
                         const TPt3d& centre, Spline& out) {
  SetSize(out, 2, 1, 2, 3);
  out.knot(0) = {0, 2};
  out.knot(1) = {1, 2};
  const bool farIsEnd = std::fabs(end.y - centre.y) > std::fabs(start.y - centre.y);
  const TPt3d& far = farIsEnd ? end : start;
  const TPt3d& near = farIsEnd ? start : end;
  const double e = std::fabs(far.y - centre.y), g = far.x, h = std::fabs(g - centre.x);
  const double farSign = far.y - centre.y >= 0 ? 1 : -1;
  // The symmetric arc keeps the far point as its end (far is the end) or its start.
  TPt3d p0{g, centre.y - farSign * e, start.z}, p2{g, centre.y + farSign * e, start.z};
  if (!farIsEnd) std::swap(p0, p2);
  const double branch = g >= centre.x ? 1 : -1;
  const double dx = a * std::sqrt(std::fabs(h * h - a * a)), dy = b * h;
  // Slopes: outward from the vertex on each half of the branch.
  auto dir = [&](const TPt3d& p) {
    const double up = p.y >= centre.y ? 1 : -1;
    return TPt3d{branch * dx, up * dy, 0};
  };
  const trLineGeo l0{p0, p0 + dir(p0)}, l2{p2, p2 + dir(p2)};
  TPt3d d;
  if (!(e > 0) || !LineLineIntersectPt(l0, l2, xAccuracy, d)) {
    OK_Alert("Bad hyperbola", "", "");
    out.reset();  // the caller skips the entity
    return out;
  }
  const double v = centre.x + branch * a;
  const double w1 = (g - v) / (v - d.x);
  out.ctrl(0) = {p0.x, p0.y, start.z, 1};
  out.ctrl(1) = {d.x, d.y, start.z, w1};
  out.ctrl(2) = {p2.x, p2.y, start.z, 1};
  if (!farIsEnd) {
    // The near point is the end: the piece is searched from its last control point.
    const double t = TrimPiece(out, 0, near, true);
    if (t > 0) out.knot(1).value = 1 - t;
  } else {
    const double t = TrimPiece(out, 0, near, false);
    if (t > 0) out.knot(0).value = t;
  }
  out.calc_bbox();
  return out;
}

Spline& HyperbolaSplineY(double a, double b, const TPt3d& start, const TPt3d& end,
                         const TPt3d& centre, Spline& out) {
  const TPt3d s{start.y, start.x, start.z}, e{end.y, end.x, end.z}, c{centre.y, centre.x, centre.z};
  HyperbolaSplineX(a, b, s, e, c, out);
  SwapXY(out);
  return out;
}

Spline& ParabolaSplineY(double k, const TPt3d& start, const TPt3d& end, Spline& out) {
  out.reset();
  if (std::fabs(end.x - start.x) <= xAccuracy) return out;  // no arc: the caller skips it
  SetSize(out, 2, 0, 2, 3);
  out.knot(0) = {0, 2};
  out.knot(1) = {1, 2};
  const double X = std::max(std::fabs(start.x), std::fabs(end.x));
  const double x0 = end.x > start.x ? -X : X, x2 = -x0;
  const double z = start.z;
  out.ctrl(0) = {x0, k * X * X, z, 1};
  out.ctrl(1) = {0, -k * X * X, z, 1};
  out.ctrl(2) = {x2, k * X * X, z, 1};
  // x is linear in the Bezier parameter: the near end's parameter is its share of the span.
  const bool startIsFar = std::fabs(start.x) >= std::fabs(end.x);
  if (!startIsFar) {
    const double t = (start.x - x0) / (x2 - x0);
    if (t > kEnd && BezierSplitRight(out.ctrls(), 3, t, 2, false)) out.knot(0).value = t;
  } else {
    const double t = (x2 - end.x) / (x2 - x0);
    if (t > kEnd) {
      std::reverse(out.ctrls(), out.ctrls() + 3);
      if (BezierSplitRight(out.ctrls(), 3, t, 2, false)) out.knot(1).value = 1 - t;
      std::reverse(out.ctrls(), out.ctrls() + 3);
    }
  }
  out.calc_bbox();
  return out;
}

Spline& ParabolaSplineX(double k, const TPt3d& start, const TPt3d& end, Spline& out) {
  const TPt3d s{start.y, start.x, start.z}, e{end.y, end.x, end.z};
  ParabolaSplineY(k, s, e, out);
  SwapXY(out);
  return out;
}
