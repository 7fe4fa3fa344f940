#include "toolpaths/surfacepasses/engine/drop_cutter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

namespace SurfEngine {

namespace {

// An edge contact this close to an end of its segment (as a share of its plan length) is left
// to the end's vertex test, which gives the same contact without the rounding of the edge's
// frame; the height lost is of the order of the square of the share.
constexpr double kEdgeEndShare = 1e-9;
// A triangle whose normal is closer than this to horizontal has no facet contact: its edges and
// vertices carry it.
constexpr double kVerticalFacet = 1e-12;

// A vertex or an edge this far outside the rim still counts as under the footprint. A vertex
// that lies on the rim in exact arithmetic can come out a few units of rounding beyond it, and
// the edge tests leave a contact at an end of their segment to that end's vertex: lost at both,
// a flat cutter would drop past a vertex on its rim onto the rest of the triangle. Counting it
// moves the answer by no more than the slack times the slope.
double RimSlack(double R) { return 1e-9 * R; }

// The highest corner-centre height the cutter can take on the convex hull of the points v[0..n):
// the lift of a point q (its Z plus the cutter's lower surface above its tip at q's plan distance
// d, phi(d)) is concave in q, since phi is a concave, falling function of the distance and Z is
// linear across the hull. So the tangent of phi at one place q0 under the footprint bounds phi
// everywhere, and the bound is highest at a corner of the hull. The margin takes in the points
// counted just beyond the rim and the rounding of the contacts' own arithmetic.
// at, when given, is the place of the tangent (else the points' centre).
// ends, when given, holds the points' highest Z and a bound of their |x| + |y| (any larger
// numbers only widen the margin), worked out from the points otherwise.
double LiftBound(const DropTool& tool, double x, double y, const TPt3d* const* v, int n,
                 const double* at = nullptr, const double* ends = nullptr) {
  const double R = tool.radius, r = tool.cornerRadius, a = tool.FlatRadius();
  double qx = 0, qy = 0, top = -INFINITY, xy = std::abs(x) + std::abs(y);
  if (ends) {
    top = ends[0];
    xy = std::max(xy, ends[1]);
  } else {
    for (int i = 0; i < n; ++i) {
      qx += v[i]->x;
      qy += v[i]->y;
      top = std::max(top, v[i]->z);
      xy = std::max(xy, std::abs(v[i]->x) + std::abs(v[i]->y));
    }
  }
  const double margin0 = 1e-9 * (1 + std::abs(top) + R + xy);
  if (at) {
    qx = at[0] - x;
    qy = at[1] - y;
  } else {
    qx = qx / n - x;
    qy = qy / n - y;
  }
  double d0 = std::sqrt(qx * qx + qy * qy);
  if (r == 0 || !(d0 > a)) return top + r + margin0;
  // Keep the tangent off the rim, where the corner's slope grows without bound.
  const double dMax = a + 0.9 * r;
  if (d0 > dMax) {
    qx *= dMax / d0;
    qy *= dMax / d0;
    d0 = dMax;
  }
  const double k = d0 - a;
  const double phi = std::sqrt(r * r - k * k);
  const double slope = k / phi;  // -phi'(d0)
  const double ux = qx / d0, uy = qy / d0;
  double best = -INFINITY;
  for (int i = 0; i < n; ++i) {
    const double along = ux * (v[i]->x - x - qx) + uy * (v[i]->y - y - qy);
    best = std::max(best, v[i]->z + phi - slope * along);
  }
  return best + 4 * RimSlack(R) * (1 + slope) + margin0 * (1 + slope);
}

// The plan length of (u, v): the plain root where the squares can neither overflow nor lose
// their digits to underflow, std::hypot beyond (several times dearer, and within a unit of
// rounding of the root).
double PlanLength(double u, double v) {
  const double s = u * u + v * v;
  return s > 1e-290 && s < 1e290 ? std::sqrt(s) : std::hypot(u, v);
}

void Offer(DropContact& best, ContactKind kind, double height, const TPt3d& point,
           const TPt3d& normal, uint32_t tri) {
  if (best.HasContact()) {
    if (height < best.height) return;
    if (height == best.height &&
        (kind > best.kind || (kind == best.kind && tri >= best.triangle)))
      return;
  }
  best.kind = kind;
  best.height = height;
  best.point = point;
  best.normal = normal;
  best.triangle = tri;
}

void DropOnVertex(const TPt3d& p, const DropTool& tool, double x, double y, uint32_t tri,
                  DropContact& best) {
  const double dx = p.x - x, dy = p.y - y;
  const double d2 = dx * dx + dy * dy;
  const double R = tool.radius, r = tool.cornerRadius, a = tool.FlatRadius();
  const double reach = R + RimSlack(R);
  if (d2 > reach * reach) return;
  const double d = std::sqrt(d2);
  if (d <= a || r == 0) {
    Offer(best, ContactKind::kVertex, p.z + r, p, {0, 0, 1}, tri);
    return;
  }
  // Under the corner: the tube circle through the vertex, centred a out from the axis.
  const double t = std::min(d - a, r);
  const double dz = std::sqrt(std::max(0.0, r * r - t * t));
  TPt3d n{-dx / d * t / r, -dy / d * t / r, dz / r};
  Offer(best, ContactKind::kVertex, p.z + dz, p, n, tri);
}

// The edges (bit i for the edge from vertex i to the next) that can hold the triangle's highest
// contact; 0 when the contact with the triangle's plane falls inside the triangle, since no
// point of the triangle, all on that plane, can then lift the cutter higher.
//
// The height the cutter takes on a point of the plane is concave over the plane and highest at
// that contact P, so when P lies outside, the triangle's highest point lies on an edge that
// faces P: from any point of an edge with P clearly on its inner side the height rises towards
// P into the triangle. With a corner (r > 0) on a sloping plane P is a single point, and those
// edges are left to the others and the vertices; a flat cutter, a level plane or a P close to
// an edge's line keeps every edge.
unsigned DropOnFacet(const TPt3d& p0, const TPt3d& p1, const TPt3d& p2, const DropTool& tool,
                     double x, double y, uint32_t tri, DropContact& best) {
  TPt3d n = Cross(p1 - p0, p2 - p0);
  const double len = n.length();
  if (!(len > 0)) return 7;
  n *= 1.0 / len;
  if (n.z < 0) n = -n;
  if (n.z <= kVerticalFacet) return 7;
  const double r = tool.cornerRadius, a = tool.FlatRadius();
  // The cutter meets the plane at the ring point farthest down its slope, offset by r against
  // the normal; a level plane meets the flat bottom, tried at the axis.
  const double hxy = PlanLength(n.x, n.y);
  double cx = x, cy = y;
  if (hxy > 0) {
    cx -= a * n.x / hxy;
    cy -= a * n.y / hxy;
  }
  const double h = (Dot(n, p0) + r - n.x * cx - n.y * cy) / n.z;
  const TPt3d P{cx - r * n.x, cy - r * n.y, h - r * n.z};
  auto cross2 = [](const TPt3d& o, const TPt3d& u, const TPt3d& v) {
    return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
  };
  // Each edge's side is worked from its lower end (by x, then y), so the two triangles that share
  // an edge see bit-for-bit opposite values there and a point on it, the tool point of a point
  // cutter above all, is inside one of them: it cannot fall through the seam.
  auto side = [&](const TPt3d& u, const TPt3d& v) {
    const bool uFirst = u.x < v.x || (u.x == v.x && u.y <= v.y);
    return uFirst ? cross2(u, v, P) : -cross2(v, u, P);
  };
  const double area = cross2(p0, p1, p2);
  const double s0 = side(p0, p1), s1 = side(p1, p2), s2 = side(p2, p0);
  const bool inside = area > 0 ? (s0 >= 0 && s1 >= 0 && s2 >= 0) : (s0 <= 0 && s1 <= 0 && s2 <= 0);
  if (inside) {
    Offer(best, ContactKind::kFacet, h, P, n, tri);
    return 0;
  }
  if (!(r > 0) || !(hxy > 1e-9)) return 7;
  // Clearly inside: by more than a billionth of the triangle's and P's extent, squared.
  const double ext = std::max({std::abs(p1.x - p0.x), std::abs(p1.y - p0.y), std::abs(p2.x - p0.x),
                               std::abs(p2.y - p0.y), std::abs(P.x - p0.x), std::abs(P.y - p0.y)});
  const double tol = 1e-9 * ext * ext;
  const double sg = area > 0 ? 1.0 : -1.0;
  return (sg * s0 > tol ? 0u : 1u) | (sg * s1 > tol ? 0u : 2u) | (sg * s2 > tol ? 0u : 4u);
}

void DropOnEdge(const TPt3d& p0, const TPt3d& p1, const DropTool& tool, double x, double y,
                uint32_t tri, DropContact& best) {
  const double ex = p1.x - p0.x, ey = p1.y - p0.y;
  const double L = PlanLength(ex, ey);
  // A vertical edge is highest at its upper end: the vertex tests carry it.
  if (!(L > 1e-12 * (1 + std::abs(p0.x) + std::abs(p0.y)))) return;
  const double R = tool.radius, r = tool.cornerRadius, a = tool.FlatRadius();
  // No contact with the edge rises above its higher end plus the corner radius.
  if (best.HasContact() && std::max(p0.z, p1.z) + r < best.height) return;
  // Frame of the edge's line: s along its plan direction w, e across it, m its slope per plan
  // length.
  const double wx = ex / L, wy = ey / L, m = (p1.z - p0.z) / L;
  const double qx = x - p0.x, qy = y - p0.y;
  const double s0 = qx * wx + qy * wy;
  const double e0 = -qx * wy + qy * wx;
  const double slack = RimSlack(R);
  if (std::abs(e0) > R + slack) return;
  if (best.HasContact() && r > 0) {
    const TPt3d* ends[2] = {&p0, &p1};
    if (LiftBound(tool, x, y, ends, 2) < best.height) return;
    // Like the triangle's bound, for the edge alone: its top plus r, less the rise of the
    // cutter's lower surface at the edge's nearest plan distance from the axis. It spares the
    // torus's bisection on the edges that cannot win; the margin is the index's.
    const double near = s0 < 0 ? PlanLength(s0, e0) : s0 > L ? PlanLength(s0 - L, e0) : std::abs(e0);
    const double k = std::min(near - a, r);
    const double top = std::max(p0.z, p1.z);
    const double bound = top + r - (k > 0 ? r - std::sqrt(r * r - k * k) : 0.0) + 1e-9 * (1 + std::abs(top) + r);
    if (bound < best.height) return;
  }
  const double K = std::sqrt(1 + m * m);
  const double sMin = kEdgeEndShare * L, sMax = L - kEdgeEndShare * L;
  auto pointAt = [&](double s) { return TPt3d{p0.x + s * wx, p0.y + s * wy, p0.z + s * m}; };

  if (r == 0) {
    // Flat: the line runs under the footprint from s0 - half to s0 + half, and the segment
    // clipped to that is highest at its upper end: a rim crossing or, where the clip reaches
    // an end of the segment, that end. The end is offered as the vertex test offers it (the
    // same contact, so the edge's own rounding cannot lose it).
    const double half = std::sqrt(std::max(0.0, R * R - e0 * e0));
    if (s0 + half < -slack || s0 - half > L + slack) return;
    const double s = s0 + (m >= 0 ? half : -half);
    if (s <= sMin || s >= sMax) {
      const TPt3d& top = s >= sMax ? p1 : p0;
      const double dx = top.x - x, dy = top.y - y, reach = R + slack;
      if (dx * dx + dy * dy <= reach * reach) Offer(best, ContactKind::kVertex, top.z, top, {0, 0, 1}, tri);
      return;
    }
    TPt3d P = pointAt(s);
    // A point cutter touches at its own plan place, whatever the rounding of the edge's frame.
    if (R == 0) P.x = x, P.y = y;
    // The plane through the edge that holds the rim's tangent there.
    const TPt3d E{wx, wy, m};
    const TPt3d T{-(P.y - y), P.x - x, 0};
    TPt3d n = Cross(E, T);
    if (n.z < 0) n = -n;
    if (!n.normalize(1.0, 1e-300)) n = {0, 0, 1};
    Offer(best, ContactKind::kEdge, P.z, P, n, tri);
    return;
  }

  // A sphere of radius r centred over (s, e) on the line's frame, dropped onto the line.
  double sc = s0, e = e0;
  if (a > 0) {
    // Bull nose: the torus is the union of spheres of radius r on the ring of radius a. With
    // sigma = sin(phi) of the ring angle measured from w, the height of the sphere at ring
    // point phi is f(sigma) = |m| a sqrt(1 - sigma^2) + K sqrt(r^2 - (e0 + a sigma)^2) plus a
    // constant, once the cos sign is taken on the uphill side: concave, its derivative falling
    // from +inf to -inf across the bracket. Newton's steps on the derivative, kept inside a
    // bracket of its sign change (a halving wherever a step would leave it), find the top in a
    // handful of steps.
    double lo = std::max(-1.0, (-r - e0) / a), hi = std::min(1.0, (r - e0) / a);
    if (lo > hi) return;
    const double am = std::abs(m), A = am * a, Ka = K * a;
    // f' and f'' at sg, worked from c = cos and rho, the sphere's radius over the line; and f
    // itself.
    auto derivs = [&](double sg, double& d2, double& fv) {
      const double c = std::sqrt(std::max(0.0, 1 - sg * sg));
      const double ee = e0 + a * sg;
      const double rho = std::sqrt(std::max(0.0, r * r - ee * ee));
      fv = A * c + K * rho;
      double dv = 0;
      d2 = 0;
      if (am > 0) {
        dv -= c > 0 ? A * sg / c : (sg > 0 ? INFINITY : -INFINITY);
        d2 -= c > 0 ? A / (c * c * c) : INFINITY;
      }
      if (ee != 0) dv -= rho > 0 ? Ka * ee / rho : (ee > 0 ? INFINITY : -INFINITY);
      d2 -= rho > 0 ? Ka * a * r * r / (rho * rho * rho) : INFINITY;
      return dv;
    };
    // The level edge's top, sigma0 = -e0 / a, and sigma = 0 (the line's own top for the ring's
    // centre) bracket the top: f' at the one has the sign of -sigma0, at the other that of
    // sigma0, whenever they lie in the bracket.
    const double s0g = std::clamp(-e0 / a, lo, hi);
    if (s0g > 0) hi = s0g, lo = std::max(lo, std::min(0.0, hi));
    else if (s0g < 0) lo = s0g, hi = std::min(hi, std::max(0.0, lo));
    // The first step from sigma0, where the sphere term is level, is close to the top.
    double sg = s0g;
    // The height is p0.z + m s0 + f at the top; what the rounding of its parts can add.
    const double base = p0.z + m * s0;
    const double slackH = 1e-9 * (1 + std::abs(p0.z) + std::abs(m * s0) + A + K * r);
    for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
      double d2, fv;
      const double d1 = derivs(sg, d2, fv);
      if (d1 > 0) lo = sg;
      else if (d1 < 0) hi = sg;
      else break;
      // f is concave, so its tangent at sg lies above it across the bracket, which holds the
      // top: once that tangent cannot reach the contact found, neither can the edge. The steps
      // of the edges that go on are untouched.
      if (best.HasContact() && base + fv + (d1 > 0 ? d1 * (hi - sg) : d1 * (lo - sg)) + slackH < best.height) return;
      const double step = d1 / d2;
      // A step below the bisection's old resolution is the last: Newton's error after it is of
      // the order of its square.
      if (std::abs(step) <= 1e-15) {
        sg = std::clamp(sg - step, lo, hi);
        break;
      }
      const double next = sg - step;
      sg = next > lo && next < hi ? next : 0.5 * (lo + hi);
    }
    const double c = std::sqrt(std::max(0.0, 1 - sg * sg));
    sc = s0 + a * (m >= 0 ? c : -c);
    e = e0 + a * sg;
  }
  if (std::abs(e) > r) return;
  const double rho = std::sqrt(std::max(0.0, r * r - e * e));
  const double h = p0.z + m * sc + rho * K;
  const double s = sc + rho * m / K;
  // The height along the line is concave, so on the segment clipped to the footprint a top
  // beyond an end is that end's, which its vertex test gives.
  if (s <= sMin || s >= sMax) return;
  const TPt3d P = pointAt(s);
  const TPt3d centre{p0.x + sc * wx - e * wy, p0.y + sc * wy + e * wx, h};
  TPt3d n = centre - P;
  if (!n.normalize(1.0, 1e-300)) n = {0, 0, 1};
  Offer(best, ContactKind::kEdge, h, P, n, tri);
}

}  // namespace

bool DropMesh::IsValid() const {
  if (indices.size() % 3 != 0 || faces.size() != indices.size() / 3) return false;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  return true;
}

void DropOnTriangle(const DropMesh& mesh, uint32_t tri, const DropTool& tool, double x, double y,
                    DropContact& best) {
  const TPt3d& p0 = mesh.vertices[mesh.indices[3 * size_t(tri)]];
  const TPt3d& p1 = mesh.vertices[mesh.indices[3 * size_t(tri) + 1]];
  const TPt3d& p2 = mesh.vertices[mesh.indices[3 * size_t(tri) + 2]];
  const double R = tool.radius + RimSlack(tool.radius);
  if (std::max({p0.x, p1.x, p2.x}) < x - R || std::min({p0.x, p1.x, p2.x}) > x + R ||
      std::max({p0.y, p1.y, p2.y}) < y - R || std::min({p0.y, p1.y, p2.y}) > y + R)
    return;
  // No contact with this triangle can rise above its highest point plus the corner radius.
  if (best.HasContact() && std::max({p0.z, p1.z, p2.z}) + tool.cornerRadius < best.height) return;
  // A contact inside the facet is the triangle's highest: its edges and vertices, below the
  // cutter resting on the plane, could match it only by rounding, and the facet wins a tie.
  const unsigned edges = DropOnFacet(p0, p1, p2, tool, x, y, tri, best);
  if (edges == 0) return;
  DropOnVertex(p0, tool, x, y, tri, best);
  DropOnVertex(p1, tool, x, y, tri, best);
  DropOnVertex(p2, tool, x, y, tri, best);
  if (edges & 1) DropOnEdge(p0, p1, tool, x, y, tri, best);
  if (edges & 2) DropOnEdge(p1, p2, tool, x, y, tri, best);
  if (edges & 4) DropOnEdge(p2, p0, tool, x, y, tri, best);
}

DropContact Drop(const DropMesh& mesh, const DropTool& tool, double x, double y) {
  DropContact best;
  if (!tool.IsValid() || !mesh.IsValid()) return best;
  const size_t n = mesh.TriangleCount();
  for (size_t t = 0; t < n; ++t) DropOnTriangle(mesh, uint32_t(t), tool, x, y, best);
  return best;
}

namespace {

// The buckets hold about this many triangles each on an even mesh: fewer make more buckets to
// rank per query, more make more triangles to look at in each bucket opened.
constexpr double kTrianglesPerBucket = 8;

// How far below the cutter's lower surface at its axis the surface at plan distance d lies: 0
// under the flat bottom, then down the corner.
double Rise(double d, double a, double r) {
  const double k = std::min(d - a, r);
  return k > 0 ? r - std::sqrt(r * r - k * k) : 0.0;
}

}  // namespace

DropIndex::DropIndex(const DropMesh& mesh, double cellSize) : mesh_(&mesh) {
  if (!mesh.IsValid()) return;
  valid_ = true;
  const size_t n = mesh.TriangleCount();
  triBoxes_.resize(n);
  for (size_t t = 0; t < n; ++t) {
    const TPt3d& p0 = mesh.vertices[mesh.indices[3 * t]];
    const TPt3d& p1 = mesh.vertices[mesh.indices[3 * t + 1]];
    const TPt3d& p2 = mesh.vertices[mesh.indices[3 * t + 2]];
    TriBox& b = triBoxes_[t];
    b.minX = std::min({p0.x, p1.x, p2.x});
    b.minY = std::min({p0.y, p1.y, p2.y});
    b.maxX = std::max({p0.x, p1.x, p2.x});
    b.maxY = std::max({p0.y, p1.y, p2.y});
    b.maxZ = std::max({p0.z, p1.z, p2.z});
    b.zPad = b.maxZ + 1e-9 * (1 + std::abs(b.maxZ));
    b.planeOk = false;
    TPt3d nn = Cross(p1 - p0, p2 - p0);
    if (nn.z < 0) nn = -nn;
    const double len = nn.length();
    // Planes steeper than about 89.9 degrees are left to the box's bound alone.
    if (len > 0 && std::isfinite(len) && nn.z > 1e-3 * len) {
      b.gx = nn.x / nn.z;
      b.gy = nn.y / nn.z;
      b.g = std::hypot(b.gx, b.gy);
      b.sec = std::sqrt(1 + b.g * b.g);
      b.c0 = p0.z + b.gx * p0.x + b.gy * p0.y;
      b.dev = 0;
      for (const TPt3d* p : {&p0, &p1, &p2})
        b.dev = std::max(b.dev, std::abs(p->z - (b.c0 - b.gx * p->x - b.gy * p->y)));
      b.planeOk = std::isfinite(b.c0) && std::isfinite(b.dev);
      b.pad = 4 * b.dev + 1e-9 * (1 + std::abs(b.maxZ) + std::abs(b.c0));
      b.gsum = std::abs(b.gx) + std::abs(b.gy);
    }
    box_.AddPoint(p0).AddPoint(p1).AddPoint(p2);
  }
  if (n == 0) return;
  const double w = box_.max.x - box_.min.x, h = box_.max.y - box_.min.y;
  cell_ = cellSize;
  if (!(cell_ > 0)) {
    // About two triangles per cell on an even mesh.
    cell_ = std::sqrt(std::max(w * h, 0.0) * 2.0 / double(n));
    if (!(cell_ > 0)) cell_ = std::max({w, h, 1.0});
  }
  bucket_ = cellSize > 0 ? cellSize : cell_ * std::sqrt(kTrianglesPerBucket / 2);
  // Keep the grid to a few million buckets whatever size was asked.
  cell_ = std::max({cell_, w / 2048.0, h / 2048.0});
  bucket_ = std::max({bucket_, w / 2048.0, h / 2048.0});
  nx_ = int(w / bucket_) + 1;
  ny_ = int(h / bucket_) + 1;
  auto cellX = [&](double v) { return std::clamp(int((v - box_.min.x) / bucket_), 0, nx_ - 1); };
  auto cellY = [&](double v) { return std::clamp(int((v - box_.min.y) / bucket_), 0, ny_ - 1); };
  const size_t cells = size_t(nx_) * ny_;
  // A triangle no wider than a bucket goes to the one bucket that holds its box's centre, so a
  // bucket lists its own triangles only and its box stays close to its cell; a query takes such
  // triangles in by widening its footprint by the widest of them. A larger triangle goes to
  // every bucket its box meets.
  auto cellRange = [&](const TriBox& b, int& x0, int& x1, int& y0, int& y1) {
    if (b.maxX - b.minX <= bucket_ && b.maxY - b.minY <= bucket_) {
      x0 = x1 = cellX(0.5 * (b.minX + b.maxX));
      y0 = y1 = cellY(0.5 * (b.minY + b.maxY));
    } else {
      x0 = cellX(b.minX), x1 = cellX(b.maxX), y0 = cellY(b.minY), y1 = cellY(b.maxY);
    }
  };
  cellStart_.assign(cells + 1, 0);
  overhang_ = 0;
  for (const TriBox& b : triBoxes_) {
    if (b.maxX - b.minX <= bucket_ && b.maxY - b.minY <= bucket_)
      overhang_ = std::max({overhang_, b.maxX - b.minX, b.maxY - b.minY});
  }
  overhang_ += 1e-9 * bucket_;
  sharedCount_ = 0;
  for (TriBox& b : triBoxes_) {
    int x0, x1, y0, y1;
    cellRange(b, x0, x1, y0, y1);
    b.shared = x0 == x1 && y0 == y1 ? kOneBucket : sharedCount_++;
    for (int iy = y0; iy <= y1; ++iy)
      for (int ix = x0; ix <= x1; ++ix) ++cellStart_[size_t(iy) * nx_ + ix + 1];
  }
  for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  cellTris_.resize(cellStart_.back());
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  buckets_.assign(cells, {INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY, -INFINITY, 0, 0, -INFINITY, 0, 1});
  for (size_t t = 0; t < n; ++t) {
    const TriBox& b = triBoxes_[t];
    int x0, x1, y0, y1;
    cellRange(b, x0, x1, y0, y1);
    for (int iy = y0; iy <= y1; ++iy)
      for (int ix = x0; ix <= x1; ++ix) {
        const size_t c = size_t(iy) * nx_ + ix;
        cellTris_[fill[c]++] = uint32_t(t);
        Bucket& k = buckets_[c];
        k.minX = std::min(k.minX, b.minX);
        k.minY = std::min(k.minY, b.minY);
        k.maxX = std::max(k.maxX, b.maxX);
        k.maxY = std::max(k.maxY, b.maxY);
        k.maxZ = std::max(k.maxZ, b.maxZ);
      }
  }
  for (size_t c = 0; c < cells; ++c) {
    Bucket& k = buckets_[c];
    double gx = 0, gy = 0;
    int planes = 0;
    for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
      const TriBox& b = triBoxes_[cellTris_[i]];
      if (!b.planeOk) continue;
      gx -= b.gx;
      gy -= b.gy;
      ++planes;
    }
    k.gx = planes > 0 ? gx / planes : 0;
    k.gy = planes > 0 ? gy / planes : 0;
    for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i)
      for (int j = 0; j < 3; ++j) {
        const TPt3d& p = mesh.vertices[mesh.indices[3 * size_t(cellTris_[i]) + j]];
        k.top = std::max(k.top, p.z - k.gx * p.x - k.gy * p.y);
      }
    if (!std::isfinite(k.top)) k.gx = k.gy = 0, k.top = k.maxZ;
    k.g = std::hypot(k.gx, k.gy);
    k.sec = std::sqrt(1 + k.g * k.g);
    k.zPad = k.maxZ + 1e-9 * (1 + std::abs(k.maxZ));
  }
  // Highest first inside each bucket, so a query leaves a bucket at its first triangle too low.
  for (size_t c = 0; c < cells; ++c)
    std::sort(cellTris_.begin() + cellStart_[c], cellTris_.begin() + cellStart_[c + 1],
              [&](uint32_t p, uint32_t q) {
                return triBoxes_[p].maxZ > triBoxes_[q].maxZ || (triBoxes_[p].maxZ == triBoxes_[q].maxZ && p < q);
              });
}

DropContact DropIndex::Drop(const DropTool& tool, double x, double y) const {
  DropContact best;
  if (triBoxes_.empty() || !tool.IsValid()) return best;
  // The footprint's box takes in the vertices just beyond its rim that the vertex test counts.
  const double slack = RimSlack(tool.radius);
  const double R = tool.radius + slack;
  const double fx0 = x - R, fx1 = x + R, fy0 = y - R, fy1 = y + R;
  if (fx1 < box_.min.x || fx0 > box_.max.x || fy1 < box_.min.y || fy0 > box_.max.y) return best;
  // Nothing farther in plan than this from the axis can touch the cutter: the rim, its slack and
  // room for the rounding of the distance.
  const double reach = tool.radius + 2 * slack;
  const double reach2 = reach * reach;
  auto cellX = [&](double v) { return std::clamp(int((v - box_.min.x) / bucket_), 0, nx_ - 1); };
  auto cellY = [&](double v) { return std::clamp(int((v - box_.min.y) / bucket_), 0, ny_ - 1); };
  // Widened by the most a triangle kept in the bucket of its centre reaches past that centre.
  const int ix0 = cellX(fx0 - overhang_), ix1 = cellX(fx1 + overhang_);
  const int iy0 = cellY(fy0 - overhang_), iy1 = cellY(fy1 + overhang_);
  const double a = tool.FlatRadius(), r = tool.cornerRadius;
  // The plan distance from the axis to a box, squared (0 inside it).
  auto dist2 = [&](double minX, double minY, double maxX, double maxY) {
    const double ddx = std::max(std::max(minX - x, x - maxX), 0.0);
    const double ddy = std::max(std::max(minY - y, y - maxY), 0.0);
    return ddx * ddx + ddy * ddy;
  };
  // The highest corner-centre height a box could give: its top plus the corner radius, less the
  // rise of the cutter's lower surface at the box's nearest plan distance. The margin keeps the
  // rounding of a contact's own arithmetic from ever passing its bound, so the index drops
  // exactly what the brute force does.
  const double a2 = a * a;
  const double rPad = r + 1e-9 * r;
  auto boxBound = [&](double zPad, double d2) {
    const double top = zPad + rPad;
    return d2 <= a2 ? top : top - Rise(std::sqrt(d2), a, r);
  };
  // The cutter dropped onto a triangle's whole plane sits at least as high as on the triangle.
  // The margin takes in the vertices off the plane, those just beyond the rim and the rounding.
  const double xy = std::abs(x) + std::abs(y);
  auto planeBound = [&](const TriBox& b) {
    if (!b.planeOk) return double(INFINITY);
    const double hp = b.c0 - b.gx * x - b.gy * y + r * b.sec + a * b.g;
    return hp + b.pad + 4 * slack * b.g + 1e-9 * (std::abs(hp) + b.gsum * xy + tool.radius * b.sec);
  };
  // The corner's bound over a bucket, as the triangles' over their vertices: the vertices lie
  // under the bucket's plane, and the plane plus the tangent of the corner is highest at a
  // corner of the box.
  auto bucketLift = [&](const Bucket& k) {
    // The tangent is taken where the cutter would rest on the bucket's plane, brought into the
    // box: the bound is tightest near the top it bounds (any place gives a bound).
    double ox = 0, oy = 0;
    const double g2 = k.gx * k.gx + k.gy * k.gy;
    if (g2 > 0 && std::isfinite(g2)) {
      const double g = std::sqrt(g2), reachAt = (a + r * g / std::sqrt(1 + g2)) / g;
      ox = k.gx * reachAt;
      oy = k.gy * reachAt;
    }
    double qx = std::clamp(x + ox, k.minX, k.maxX) - x, qy = std::clamp(y + oy, k.minY, k.maxY) - y;
    double d0 = std::sqrt(qx * qx + qy * qy), phi = r, slope = 0, ux = 0, uy = 0;
    if (d0 > a) {
      const double dMax = a + 0.9 * r;
      if (d0 > dMax) {
        qx *= dMax / d0;
        qy *= dMax / d0;
        d0 = dMax;
      }
      const double kk = d0 - a;
      phi = std::sqrt(r * r - kk * kk);
      slope = kk / phi;
      ux = qx / d0;
      uy = qy / d0;
    }
    const double cx = k.gx - slope * ux, cy = k.gy - slope * uy;
    const double X = cx > 0 ? k.maxX : k.minX, Y = cy > 0 ? k.maxY : k.minY;
    const double lift = k.top + k.gx * X + k.gy * Y + phi - slope * (ux * (X - x - qx) + uy * (Y - y - qy));
    const double xyc = xy + std::abs(X) + std::abs(Y);
    const double margin = (4 * slack + 1e-9 * (1 + std::abs(k.maxZ) + tool.radius + xyc)) * (1 + slope) +
                          1e-9 * (std::abs(k.top) + (std::abs(k.gx) + std::abs(k.gy)) * xyc);
    return lift + margin;
  };
  // Best first over buckets and triangles together: a bucket opened puts its triangles in the
  // queue by their own bounds, and the search ends when the highest bound left cannot beat the
  // contact found. A bucket is queued by its box's bound alone and given the corner's tighter
  // one only when it reaches the top, so the buckets that the first contacts rule out never
  // cost it.
  enum : uint8_t { kTriangle, kBucketByBox, kBucket };
  struct Entry {
    double bound;
    uint32_t id;
    uint8_t what;
    bool operator<(const Entry& o) const { return bound < o.bound; }
  };
  thread_local std::vector<Entry> queue;
  queue.clear();
  // The triangle this thread's last drop through this index rested on, tested first: next to
  // the last point the contact is usually on it or close below, and every bound under it rules
  // its bucket or triangle out before it is queued. Any triangle gives a true contact, so this
  // cannot change the answer. An index built where another stood may take over its hint: the
  // number is checked against this mesh.
  thread_local const DropIndex* hintIndex = nullptr;
  thread_local uint32_t hint = 0;
  if (hintIndex == this && hint < triBoxes_.size()) {
    const TriBox& b = triBoxes_[hint];
    if (!(b.maxX < fx0 || b.minX > fx1 || b.maxY < fy0 || b.minY > fy1) &&
        dist2(b.minX, b.minY, b.maxX, b.maxY) <= reach2)
      DropOnTriangle(*mesh_, hint, tool, x, y, best);
  }
  // The height to beat: a bound below it rules its bucket or triangle out.
  double toBeat = best.HasContact() ? best.height : -INFINITY;
  for (int iy = iy0; iy <= iy1; ++iy)
    for (int ix = ix0; ix <= ix1; ++ix) {
      const size_t c = size_t(iy) * nx_ + ix;
      if (cellStart_[c] == cellStart_[c + 1]) continue;
      const Bucket& k = buckets_[c];
      // Nothing in it rises above its top plus the corner radius.
      if (k.zPad + rPad < toBeat) continue;
      const double d2 = dist2(k.minX, k.minY, k.maxX, k.maxY);
      if (d2 > reach2) continue;
      // The cutter resting on the bucket's plane, above all its vertices, sits at least as high
      // as on any of its triangles. That bound takes no root, so it comes before the box's.
      const double hp = k.gx * x + k.gy * y + k.top + r * k.sec + a * k.g;
      double bound = hp + 4 * slack * k.g +
                     1e-9 * (1 + std::abs(hp) + std::abs(k.top) + (std::abs(k.gx) + std::abs(k.gy)) * xy +
                             tool.radius * k.sec);
      if (bound < toBeat) continue;
      bound = std::min(bound, boxBound(k.zPad, d2));
      if (bound < toBeat) continue;
      queue.push_back({bound, uint32_t(c), r > 0 ? kBucketByBox : kBucket});
    }
  std::make_heap(queue.begin(), queue.end());
  // A triangle in several buckets is queued once per query. Only those need marking, so the
  // marks are as many as they are (mostly a few), not one per triangle: a thread that starts
  // dropping (every worker of DropMany) does not clear a mark for each triangle of the mesh.
  thread_local std::vector<uint32_t> seen;
  thread_local uint32_t epoch = 0;
  if (seen.size() < sharedCount_) seen.resize(sharedCount_, 0);
  if (++epoch == 0) {
    std::fill(seen.begin(), seen.end(), 0);
    epoch = 1;
  }
  while (!queue.empty()) {
    const Entry e = queue.front();
    if (e.bound < toBeat) break;
    std::pop_heap(queue.begin(), queue.end());
    queue.pop_back();
    if (e.what == kBucketByBox) {
      const double bound = std::min(e.bound, bucketLift(buckets_[e.id]));
      if (bound < toBeat) continue;
      if (!queue.empty() && bound < queue.front().bound) {
        queue.push_back({bound, e.id, kBucket});
        std::push_heap(queue.begin(), queue.end());
        continue;
      }
    }
    if (e.what != kTriangle) {
      // Until a contact is found nothing can be ruled out, and every bucket's bound lies above
      // its triangles', so the buckets would all be opened and all their triangles queued before
      // the first test. The highest triangle of the first bucket opened is tested at once
      // instead: its contact, near the top, rules most of the rest out before they are bounded.
      // It stays in the queue; testing it twice offers the same contact twice, which changes
      // nothing.
      const bool seeding = !best.HasContact();
      double seedBound = -INFINITY;
      uint32_t seed = 0;
      for (uint32_t k = cellStart_[e.id]; k < cellStart_[e.id + 1]; ++k) {
        const uint32_t t = cellTris_[k];
        const TriBox& b = triBoxes_[t];
        // The rest of the bucket is no higher.
        if (b.zPad + rPad < toBeat) break;
        if (b.shared != kOneBucket) {
          if (seen[b.shared] == epoch) continue;
          seen[b.shared] = epoch;
        }
        if (b.maxX < fx0 || b.minX > fx1 || b.maxY < fy0 || b.minY > fy1) continue;
        const double d2 = dist2(b.minX, b.minY, b.maxX, b.maxY);
        if (d2 > reach2) continue;
        // Cheapest first: the plane's bound takes no root.
        double bound = planeBound(b);
        if (bound < toBeat) continue;
        bound = std::min(bound, boxBound(b.zPad, d2));
        if (bound < toBeat) continue;
        if (r > 0) {
          // The tight bound of the corner, worth its cost: it both drops triangles and ranks
          // the rest close to their contacts, so the first contacts found are high ones.
          const TPt3d* v[3] = {&mesh_->vertices[mesh_->indices[3 * size_t(t)]],
                               &mesh_->vertices[mesh_->indices[3 * size_t(t) + 1]],
                               &mesh_->vertices[mesh_->indices[3 * size_t(t) + 2]]};
          // Tangent where the cutter rests on the triangle's plane, brought into its box.
          double at[2] = {x, y};
          if (b.planeOk && b.g > 0) {
            const double reachAt = (a + r * b.g / b.sec) / b.g;
            at[0] = x - b.gx * reachAt;
            at[1] = y - b.gy * reachAt;
          }
          at[0] = std::clamp(at[0], b.minX, b.maxX);
          at[1] = std::clamp(at[1], b.minY, b.maxY);
          const double ends[2] = {b.maxZ, std::max(std::abs(b.minX), std::abs(b.maxX)) +
                                               std::max(std::abs(b.minY), std::abs(b.maxY))};
          bound = std::min(bound, LiftBound(tool, x, y, v, 3, at, ends));
          if (bound < toBeat) continue;
        }
        queue.push_back({bound, t, kTriangle});
        std::push_heap(queue.begin(), queue.end());
        if (seeding && bound > seedBound) seedBound = bound, seed = t;
      }
      if (seeding && seedBound > -INFINITY) {
        DropOnTriangle(*mesh_, seed, tool, x, y, best);
        if (best.HasContact()) toBeat = best.height;
      }
      continue;
    }
    DropOnTriangle(*mesh_, e.id, tool, x, y, best);
    if (best.HasContact()) toBeat = best.height;
  }
  if (best.HasContact()) hintIndex = this, hint = best.triangle;
  return best;
}

void DropIndex::DropMany(const DropTool& tool, const std::vector<std::pair<double, double>>& points,
                         std::vector<DropContact>& out, unsigned threads) const {
  out.assign(points.size(), DropContact{});
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Points are handed out in chunks from a shared counter, so a thread slowed by another
  // program on its core takes fewer. The chunks shrink as the points run out (down to 16 at the
  // end), so no thread is left alone finishing a long chunk while the others wait at the join;
  // large ones before that keep the counter quiet.
  const size_t n = points.size(), maxChunk = 256, minChunk = 16;
  std::vector<size_t> starts;
  for (size_t at = 0; at < n;) {
    starts.push_back(at);
    at += std::clamp((n - at) / (2 * size_t(threads)), minChunk, maxChunk);
  }
  const size_t chunks = starts.size();
  starts.push_back(n);
  threads = unsigned(std::min<size_t>(threads, chunks));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      const size_t end = std::min(n, starts[c + 1]);
      for (size_t i = starts[c]; i < end; ++i) out[i] = Drop(tool, points[i].first, points[i].second);
    }
  };
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace SurfEngine
