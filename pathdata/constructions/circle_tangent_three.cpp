#include "pathdata/constructions/circle_tangent_three.h"

#include <cmath>
#include <cstring>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "geometry/constructions/tangent_constructions.h"
#include "pathdata/elements/feature_locate.h"

namespace {

constexpr double kThresh = 5e-5;  // distance, sine and radius threshold

struct Circle {
  double x, y, r;
};
struct Line {
  double a, b, c;  // a x + b y + c: signed distance, positive to the left
  TPt3d p0, dir;
};

void Keep(std::vector<TangentCircle>& out, double x, double y, double r) {
  if (r > kThresh && std::isfinite(x) && std::isfinite(y) && std::isfinite(r)) out.push_back({x, y, r});
}

bool CircleThrough3(const Circle& a, const Circle& b, const Circle& c, double d,
                    std::vector<TangentCircle>& out) {
  double cx, cy, R;
  if (!CircleFrom3Points({a.x, a.y, 0}, {b.x, b.y, 0}, {c.x, c.y, 0}, cx, cy, R)) return false;
  // Kept whatever its size: the construction refuses a circle without radius itself.
  out.push_back({cx, cy, std::fabs(R + d)});
  return true;
}

// Three circles (points have radius 0) with the side signs s: (X - xi)^2 + (Y - yi)^2 = (r + si ri)^2.
// Every root that gives a radius above the threshold is kept: a root whose radius is negative
// belongs to another side combination, which is tried in its turn.
void SolveCCC(Circle c[3], const int s[3], std::vector<TangentCircle>& out) {
  int order[3] = {0, 1, 2};
  for (int i = 1; i < 3; ++i)
    if (c[order[i]].r < c[order[0]].r) std::swap(order[0], order[i]);
  const Circle& c1 = c[order[0]];
  const int s1 = s[order[0]];
  // rho = r + s1 r1; circle i then reads (rho + si ri')^2 with ri' = ri - s1 si r1.
  double A[2], B[2], C[2], K[2];
  for (int k = 0; k < 2; ++k) {
    const Circle& ci = c[order[k + 1]];
    const int si = s[order[k + 1]];
    const double ri = ci.r - s1 * si * c1.r;
    A[k] = 2 * (ci.x - c1.x);
    B[k] = 2 * (ci.y - c1.y);
    C[k] = 2 * si * ri;
    K[k] = ci.x * ci.x + ci.y * ci.y - c1.x * c1.x - c1.y * c1.y - ri * ri;
  }
  // Two linear equations in (X, Y, rho): their solutions form the line u0 + t w, w the cross
  // product of the rows. Solving along that line also covers centres in a row, where the plan
  // part of the system alone is singular.
  const TPt3d r0{A[0], B[0], C[0]}, r1{A[1], B[1], C[1]};
  TPt3d w = Cross(r0, r1);
  const double ww = Dot(w, w);
  if (ww < 1e-15) return;
  const double g00 = Dot(r0, r0), g01 = Dot(r0, r1), g11 = Dot(r1, r1);
  const double l0 = (K[0] * g11 - K[1] * g01) / ww, l1 = (K[1] * g00 - K[0] * g01) / ww;
  const TPt3d u0 = r0 * l0 + r1 * l1;
  w = w * (1 / std::sqrt(ww));
  const TPt3d p{u0.x - c1.x, u0.y - c1.y, u0.z};
  double t1, t2;
  if (!SolveQuadratic(w.x * w.x + w.y * w.y - w.z * w.z, 2 * (p.x * w.x + p.y * w.y - p.z * w.z),
                      p.x * p.x + p.y * p.y - p.z * p.z, t1, t2))
    return;
  for (double t : {t1, t2}) Keep(out, u0.x + t * w.x, u0.y + t * w.y, u0.z + t * w.z - s1 * c1.r);
}

// One line and two circles, the circles on the sides s1, s2; both sides of the line are tried.
void SolveLCC(const Line& L, const Circle& ca, const Circle& cb, int sa, int sb,
              std::vector<TangentCircle>& out) {
  // Frame of the line: u along it, v its signed distance.
  const TPt3d n{-L.dir.y, L.dir.x, 0};
  auto frame = [&](const Circle& c, double& u, double& v) {
    u = (c.x - L.p0.x) * L.dir.x + (c.y - L.p0.y) * L.dir.y;
    v = (c.x - L.p0.x) * n.x + (c.y - L.p0.y) * n.y;
  };
  double ua, va, ub, vb;
  frame(ca, ua, va);
  frame(cb, ub, vb);
  for (int side : {+1, -1}) {
    // Centre (U, side rho): (U - ui)^2 + (side rho - vi)^2 = (rho + si ri)^2, i.e.
    // U^2 - 2 ui U + ki = 2 rho Hi with Hi = side vi + si ri, ki = ui^2 + vi^2 - ri^2.
    const double Ha = side * va + sa * ca.r, Hb = side * vb + sb * cb.r;
    const double ka = ua * ua + va * va - ca.r * ca.r, kb = ub * ub + vb * vb - cb.r * cb.r;
    if (std::fabs(Ha) < kThresh && std::fabs(Hb) < kThresh) continue;
    double a, b, c;
    const bool pivotB = std::fabs(Ha) < kThresh;
    if (pivotB) {
      a = 1, b = -2 * ua, c = ka;
    } else if (std::fabs(Hb) < kThresh) {
      a = 1, b = -2 * ub, c = kb;
    } else {
      a = Hb - Ha, b = -2 * ua * Hb + 2 * ub * Ha, c = Hb * ka - Ha * kb;
    }
    double U1, U2;
    if (!SolveQuadratic(a, b, c, U1, U2)) continue;
    for (double U : {U1, U2}) {
      const double rho = pivotB ? (U * U - 2 * ub * U + kb) / (2 * Hb)
                                : (U * U - 2 * ua * U + ka) / (2 * Ha);
      const double v = side * rho;
      Keep(out, L.p0.x + U * L.dir.x + v * n.x, L.p0.y + U * L.dir.y + v * n.y, rho);
    }
  }
}

// Two lines and one circle: every bisector and both sides of the circle.
void SolveLLC(const Line& L1, const Line& L2, const Circle& cc, std::vector<TangentCircle>& out) {
  const double det = L1.a * L2.b - L2.a * L1.b;
  if (std::fabs(det) < kThresh) {
    // Parallel: the same line gives nothing; else the middle line at half the distance.
    const double h = std::fabs(L1.a * L2.p0.x + L1.b * L2.p0.y + L1.c) / 2;
    if (h < kThresh) return;
    const double sgn = (L1.a * L2.p0.x + L1.b * L2.p0.y + L1.c) > 0 ? 1 : -1;
    const TPt3d mid{L1.p0.x + sgn * h * L1.a, L1.p0.y + sgn * h * L1.b, 0};
    const double ds[2] = {cc.r + h, std::fabs(cc.r - h)};
    for (int k = 0; k < (cc.r < kThresh ? 1 : 2); ++k) {
      // Points of the middle line at distance d from the circle's centre.
      const double d = cc.r < kThresh ? h : ds[k];
      const double t0 = (cc.x - mid.x) * L1.dir.x + (cc.y - mid.y) * L1.dir.y;
      const TPt3d foot{mid.x + t0 * L1.dir.x, mid.y + t0 * L1.dir.y, 0};
      const double off = std::hypot(cc.x - foot.x, cc.y - foot.y);
      double q = d * d - off * off;
      if (q < -kThresh * kThresh) continue;
      const double w = q <= 0 ? 0 : std::sqrt(q);
      Keep(out, foot.x + w * L1.dir.x, foot.y + w * L1.dir.y, h);
      Keep(out, foot.x - w * L1.dir.x, foot.y - w * L1.dir.y, h);
    }
    return;
  }
  for (int s1 : {+1, -1})
    for (int s2 : {+1, -1})
      for (int sc : {+1, -1}) {
        if (cc.r < kThresh && sc < 0) continue;
        // a1 X + b1 Y + c1 = s1 rho and a2 X + b2 Y + c2 = s2 rho.
        const double x0 = (-L1.c * L2.b + L2.c * L1.b) / det, xr = (s1 * L2.b - s2 * L1.b) / det;
        const double y0 = (-L1.a * L2.c + L2.a * L1.c) / det, yr = (L1.a * s2 - L2.a * s1) / det;
        const double dx = x0 - cc.x, dy = y0 - cc.y;
        double r1, r2;
        if (!SolveQuadratic(xr * xr + yr * yr - 1, 2 * (xr * dx + yr * dy) - 2 * sc * cc.r,
                            dx * dx + dy * dy - cc.r * cc.r, r1, r2))
          continue;
        for (double rho : {r1, r2}) Keep(out, x0 + xr * rho, y0 + yr * rho, rho);
      }
}

bool ToLine(const trFeature& f, Line& L) {
  const trLineGeo g = FeatureLineGeo(f);
  if (!LineEquation(g, L.a, L.b, L.c)) return false;
  L.p0 = g.start;
  L.dir = {L.b, -L.a, 0};  // along the line from start to end
  return true;
}

}  // namespace

bool SolveQuadratic(double a, double b, double c, double& x1, double& x2) {
  if (std::fabs(a) <= 1e-10) {
    if (std::fabs(b) <= 1e-10) return false;
    x1 = x2 = -c / b;
    return true;
  }
  double D = b * b - 4 * a * c;
  if (D < 0) {
    if (-D > 1e-10) return false;
    D = 0;
  }
  const double q = -(b + (b < 0 ? -1 : 1) * std::sqrt(D)) / 2;
  x1 = q / a;
  x2 = q != 0 ? c / q : x1;
  return true;
}

void DropDuplicateCandidates(std::vector<TangentCircle>& list, double t) {
  std::vector<TangentCircle> kept;
  for (const TangentCircle& c : list) {
    bool dup = false;
    for (const TangentCircle& k : kept)
      if (std::fabs(c.x - k.x) <= t && std::fabs(c.y - k.y) <= t && std::fabs(c.r - k.r) <= t) dup = true;
    if (!dup) kept.push_back(c);
  }
  list.swap(kept);
}

int CirclesTangentTo3(const trFeature& e1, const trFeature& e2, const trFeature& e3,
                      SolutionBlock& block, double tolerance) {
  EmptySolutionBlock(block);
  const trFeature* in[3] = {&e1, &e2, &e3};
  std::vector<Line> lines;
  std::vector<Circle> circles;
  for (const trFeature* f : in) {
    if (f->type == kFeatPoint) {
      circles.push_back({f->start().x, f->start().y, 0});
    } else if (f->type == kFeatCircle) {
      const trCircleGeo g = FeatureCircleGeo(*f);
      circles.push_back({g.centre.x, g.centre.y, std::fabs(g.radius)});
    } else if (f->type == kFeatLine) {
      Line L;
      if (!ToLine(*f, L)) return 0;
      lines.push_back(L);
    } else {
      return 0;
    }
  }
  std::vector<TangentCircle> found;
  if (lines.empty()) {
    Circle c[3] = {circles[0], circles[1], circles[2]};
    const bool allPoints = c[0].r == 0 && c[1].r == 0 && c[2].r == 0;
    if (allPoints) {
      CircleThrough3(c[0], c[1], c[2], 0, found);
    } else {
      const bool equal = std::fabs(c[0].r - c[1].r) <= xAccuracy && std::fabs(c[0].r - c[2].r) <= xAccuracy;
      for (int m = 0; m < 8; ++m) {
        const int s[3] = {(m & 4) ? 1 : -1, (m & 2) ? 1 : -1, (m & 1) ? 1 : -1};
        if (equal && (m == 0 || m == 7)) {
          // Equal radii: the all-same-side circles are the circle through the centres, grown or
          // shrunk by the radius; the reduced system has no unique solution there.
          CircleThrough3(c[0], c[1], c[2], m == 0 ? -c[0].r : c[0].r, found);
          continue;
        }
        SolveCCC(c, s, found);
      }
    }
  } else if (lines.size() == 1) {
    for (int sa : {-1, 1})
      for (int sb : {-1, 1}) {
        if ((circles[0].r == 0 && sa > 0) || (circles[1].r == 0 && sb > 0)) continue;
        SolveLCC(lines[0], circles[0], circles[1], sa, sb, found);
      }
  } else if (lines.size() == 2) {
    SolveLLC(lines[0], lines[1], circles[0], found);
  } else {
    SolutionBlock tmp;
    const int n = TangentCirclesThreeLines(FeatureLineGeo(e1), FeatureLineGeo(e2), FeatureLineGeo(e3), tmp);
    for (int i = 0; i < n; ++i) {
      TPt3d c;
      double r;
      int32_t dir;
      SolutionCircle(tmp, i, c, r, dir);
      Keep(found, c.x, c.y, r);
    }
  }
  DropDuplicateCandidates(found, tolerance);
  const double z = e1.start().z;
  int n = 0;
  for (const TangentCircle& c : found) {
    if (AddCandidateCircle(block, {c.x, c.y, z}, c.r, 0) < 0) break;
    ++n;
  }
  return n;
}

int CircleTangentThree(const trFeature& e1, const trFeature& e2, const trFeature& e3,
                       SolutionBlock& block) {
  return CirclesTangentTo3(e1, e2, e3, block, xAccuracy);
}

int32_t qvi_CalcBEMTipRad(double halfWidth, double angleDeg, double height, double* radius) {
  const double t = height * std::tan(angleDeg * M_PI / 180.0);
  auto line = [](const TPt3d& a, const TPt3d& b) {
    trFeature f;
    std::memset(&f, 0, sizeof f);
    f.type = kFeatLine;
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  const trFeature left = line({-halfWidth, height, 0}, {t - halfWidth, 0, 0});
  const trFeature right = line({halfWidth, height, 0}, {halfWidth - t, 0, 0});
  trFeature tip;
  std::memset(&tip, 0, sizeof tip);
  tip.type = kFeatPoint;
  SolutionBlock block;
  if (CirclesTangentTo3(left, right, tip, block, xAccuracy) <= 0) return -1;
  for (int i = 0; i < block.circleCount; ++i) {
    TPt3d c;
    double r = 0;
    int32_t dir = 0;
    SolutionCircle(block, i, c, r, dir);
    if (c.y > 0 && c.y <= height) {
      if (radius) *radius = r;
      return 0;
    }
  }
  return -2;
}
