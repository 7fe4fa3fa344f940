#include "pathdata/convex/convex_polys_api.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/convex/convex_split.h"
#include "platform/vecmat.h"

struct PolyList {
  std::vector<std::vector<TPt3d>> polys;
};

namespace {

constexpr double kTurnTol = 0.1 * M_PI / 180.0;
constexpr double kCollinear = 1e-15;

double DistTol() { return 0.02 * UnitTolerance(); }

TPt3d Pt(const double* p, int32_t i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }
TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Len(const TPt3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
TPt3d Scale(const TPt3d& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

// The polygon's reference normal: the first clear turn from the first edge that has a length.
struct Reference {
  bool apart = false;  // some point lies apart from point 0
  bool found = false;  // a normal was found
  TPt3d d1{1, 0, 0};
  TPt3d n{0, 0, 1};
  TPt3d edge{0, 0, 0};  // the edge direction that gave n
  int32_t at = 0;       // its index
};

Reference FindReference(int32_t count, const double* p) {
  Reference r;
  const double tol = DistTol();
  const TPt3d p0 = Pt(p, 0);
  int32_t i = 1;
  for (; i < count; ++i) {
    const TPt3d d = Sub(Pt(p, i), p0);
    if (Len(d) > tol) {
      r.apart = true;
      r.d1 = Scale(d, 1 / Len(d));
      break;
    }
  }
  if (!r.apart) return r;
  for (int32_t j = i + 1; j < count; ++j) {
    const TPt3d e = Sub(Pt(p, j), Pt(p, j - 1));
    const double l = Len(e);
    if (l <= tol) continue;
    const TPt3d u = Scale(e, 1 / l);
    const TPt3d n = Cross(r.d1, u);
    if (Len(n) > kTurnTol) {
      r.found = true;
      r.n = Scale(n, 1 / Len(n));
      r.edge = u;
      r.at = j;
      return r;
    }
  }
  return r;
}

// The bends of the closed outline about n: false when an edge runs straight back along the one
// before it; else the sum of the signed turns (radians) in *total. Edges without a length have
// no direction and are passed over.
bool TurnSum(int32_t count, const double* p, const TPt3d& n, double* total) {
  std::vector<TPt3d> dirs;
  for (int32_t i = 0; i < count; ++i) {
    const TPt3d e = Sub(Pt(p, (i + 1) % count), Pt(p, i));
    const double l = Len(e);
    if (l > DistTol()) dirs.push_back(Scale(e, 1 / l));
  }
  *total = 0;
  for (size_t i = 0; i < dirs.size(); ++i) {
    const TPt3d& a = dirs[i];
    const TPt3d& b = dirs[(i + 1) % dirs.size()];
    const double turn = std::atan2(Dot(Cross(a, b), n), Dot(a, b));
    if (std::fabs(turn) > M_PI - kTurnTol) return false;
    *total += turn;
  }
  return true;
}

}  // namespace

int32_t qv_IsPolyConvex(int32_t count, const double* points) {
  if (count < 4 || !points) return 1;
  const Reference r = FindReference(count, points);
  if (!r.apart || !r.found) return 1;
  TPt3d prev = r.edge;
  for (int32_t i = r.at; i < count; ++i) {
    const TPt3d cur = i == count - 1 ? r.d1 : Sub(Pt(points, i + 1), Pt(points, i));
    const TPt3d c = Cross(prev, cur);
    const double l = Len(c);
    if (l > kCollinear) {
      if (Dot(Scale(c, 1 / l), r.n) < 0) return 0;
      prev = cur;
    }
  }
  // Turns that all bend one way still make a star when they wind round more than once, and a
  // reversal has no bend at all: both are caught here.
  double total = 0;
  if (!TurnSum(count, points, r.n, &total)) return 0;
  return std::fabs(std::fabs(total) - 2 * M_PI) <= kTurnTol ? 1 : 0;
}


int32_t qv_MakeConvexPolys(int32_t count, const double* points, int32_t reserved, PolyList** out) {
  if (out) *out = nullptr;
  if (reserved != 0) return -3;
  if (!out || !points || count < 2) return -1;
  const Reference r = FindReference(count, points);
  if (!r.apart || !r.found) return -1;
  trMatrix toWorld;
  MatrixFromAxes(toWorld, r.n, nullptr, nullptr);
  trMatrix toPlane = toWorld;
  InvertMatrix(toPlane);
  // The closed list's repeated last point is dropped; the polygon runs in the plane's frame.
  Polygon poly;
  for (int32_t i = 0; i < count; ++i) {
    TPt3d q = Pt(points, i);
    TransformPos(q, toPlane);
    if (!poly.empty()) {
      const PolyVertex& last = poly.back();
      if (std::hypot(q.x - last.x, q.y - last.y) <= DistTol()) continue;
    }
    PolyVertex v;
    v.x = q.x;
    v.y = q.y;
    v.z = q.z;
    poly.push_back(v);
  }
  while (poly.size() > 1 &&
         std::hypot(poly.back().x - poly.front().x, poly.back().y - poly.front().y) <= DistTol())
    poly.pop_back();
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const PolyVertex& a = poly[i];
    const PolyVertex& b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  // The split wants a counter-clockwise polygon; the pieces go back the input's way round.
  const bool reversed = area < 0;
  if (reversed) std::reverse(poly.begin(), poly.end());
  std::vector<Polygon> pieces;
  SplitPolygonConvex(poly, pieces);
  auto* list = new PolyList;
  for (const Polygon& piece : pieces) {
    std::vector<TPt3d> pts;
    for (const PolyVertex& v : piece) {
      TPt3d q{v.x, v.y, v.z};
      TransformPos(q, toWorld);
      pts.push_back(q);
    }
    if (reversed) std::reverse(pts.begin(), pts.end());
    list->polys.push_back(std::move(pts));
  }
  *out = list;
  return 0;
}

int32_t qv_GetPolyListCount(const PolyList* list, int32_t* count) {
  if (!list) return -1;
  if (count) *count = int32_t(list->polys.size());
  return 0;
}

int32_t qv_GetPolyNumVerts(const PolyList* list, int32_t index, int32_t* count) {
  if (!list) return -1;
  if (index < 0 || index >= int32_t(list->polys.size())) return -2;
  if (count) *count = int32_t(list->polys[size_t(index)].size());
  return 0;
}

int32_t qv_GetPolyVerts(const PolyList* list, int32_t index, double* points, int32_t reserved) {
  if (!list) return -1;
  if (index < 0 || index >= int32_t(list->polys.size())) return -2;
  if (reserved != 0) return -3;
  if (!points) return 0;
  const std::vector<TPt3d>& poly = list->polys[size_t(index)];
  for (size_t i = 0; i < poly.size(); ++i) {
    points[3 * i] = poly[i].x;
    points[3 * i + 1] = poly[i].y;
    points[3 * i + 2] = poly[i].z;
  }
  return 0;
}

void DeletePolyList(PolyList* list) { delete list; }
