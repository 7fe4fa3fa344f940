#include "toolpaths/adv3d/adv3d_chains.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"

namespace {

// A join walk never takes more steps than the workgroup has entities; the bound only stops a
// damaged join cycle that does not lead back to where the walk began.
constexpr int32_t kMaxChainSteps = 1 << 22;

struct Joins {
  int32_t start = -1;
  int32_t end = -1;
};

bool Conn(int32_t code, Joins& j) {
  if (code < 0) return false;
  return qv_GetGeoConnect(code, &j.start, &j.end) == 0;
}

bool IsPoint(int32_t code) {
  int32_t type = 0;
  return qv_GetGeoType(code, &type) == 0 && type == 1;
}

// The neighbour of a node that is not `from` (its start unless that is `from`).
int32_t Other(const Joins& j, int32_t from) { return j.start == from ? j.end : j.start; }

double LengthOf(int32_t code) {
  double len = 0;
  return qv_GetGeoLength(code, &len) == 0 ? len : 0.0;
}

}  // namespace

double WalkChain(int32_t b, int32_t g, int32_t* lastEntity, int32_t* lastPoint) {
  double sum = 0;
  int32_t entity = g, point = b;
  for (int32_t step = 0; step < kMaxChainSteps && point >= 0; ++step) {
    Joins j;
    if (!Conn(point, j)) break;
    if (j.start == j.end || (j.end < 0 && j.start == entity)) break;
    const int32_t next = j.start < 0 ? j.end : (j.start == entity ? j.end : j.start);
    if (next < 0) break;
    Joins n;
    if (!Conn(next, n)) break;
    sum += LengthOf(next);
    entity = next;
    const int32_t far = Other(n, point);
    if (far < 0 || far == b) break;
    point = far;
  }
  if (lastEntity) *lastEntity = entity;
  if (lastPoint) *lastPoint = point;
  return sum;
}

int32_t FindChainEnd(int32_t* entity) {
  Joins j;
  if (!entity || !Conn(*entity, j)) return -1;
  int32_t e1 = *entity, p1 = -1, e2 = *entity, p2 = -1;
  double l1 = 0, l2 = 0;
  if (IsPoint(*entity)) {
    l1 = WalkChain(*entity, j.end, &e1, &p1);
    l2 = WalkChain(*entity, j.start, &e2, &p2);
  } else {
    if (j.start >= 0) l1 = WalkChain(j.start, *entity, &e1, &p1);
    if (j.end >= 0) l2 = WalkChain(j.end, *entity, &e2, &p2);
  }
  if (l2 < l1) {
    *entity = e2;
    return p2;
  }
  *entity = e1;
  return p1;
}

bool IsConnectable(int32_t entity) {
  Joins j;
  return Conn(entity, j);
}

namespace {

// Where the walk of SeekChainEnd stopped on an open chain: the entity at the end and its
// neighbour on the outer side (-1, or a point that leads nowhere else).
int32_t g_outer = -1;

}  // namespace

int32_t SeekChainEnd(int32_t* traced, int32_t start, bool* closed) {
  *closed = false;
  g_outer = -1;
  const int32_t t = *traced;
  Joins s;
  if (!Conn(start, s) || s.start == s.end) return start;
  // The walk runs over nodes (entities and their joining points alike) away from the traced
  // entity, until it comes back to it or reaches an open end.
  int32_t prev = t, node = start, lastEntity = IsPoint(t) ? -1 : t;
  if (start == t) {
    // From a point: towards its start neighbour.
    prev = s.end;
    if (prev < 0) prev = t;
  }
  for (int32_t step = 0; step < kMaxChainSteps; ++step) {
    Joins j;
    if (!Conn(node, j)) break;
    if (node != start && j.start == j.end && j.start >= 0) {
      // An entity joined at both ends to the same node: the shorter way decides the end.
      return FindChainEnd(traced);
    }
    if (!IsPoint(node)) lastEntity = node;
    const int32_t next = (node == start && start == t) ? j.start : Other(j, prev);
    if (next < 0) {
      if (IsPoint(node)) {
        g_outer = node;
        return lastEntity >= 0 ? lastEntity : node;
      }
      g_outer = -1;
      return node;
    }
    if (next == t || (start == t && next == start)) {
      *closed = true;
      return start;
    }
    prev = node;
    node = next;
  }
  return lastEntity >= 0 ? lastEntity : start;
}

bool TraceChain(int32_t entity, Adv3DPendingSet& pending, QvGeoShape& shape) {
  const auto it = pending.find(entity);
  if (it == pending.end()) return false;
  pending.erase(it);
  Joins tj;
  if (!Conn(entity, tj)) return false;
  const bool point = IsPoint(entity);
  int32_t start = entity;
  if (!point) {
    if ((tj.start < 0 && tj.end < 0) || tj.start == tj.end) {
      shape.first = shape.last = entity;
      shape.entry = 0.0;
      shape.exit = 1.0;
      shape.reversed = 0;
      return true;
    }
    start = tj.start >= 0 ? tj.start : tj.end;
  }

  int32_t traced = entity;
  bool closed = false;
  const int32_t e = SeekChainEnd(&traced, start, &closed);
  const int32_t outer = g_outer;
  if (e < 0) return false;
  if (e != traced) pending.erase(e);
  Joins ej;
  if (!Conn(e, ej)) return false;

  int32_t f = -1, p = -1;
  if (closed && e != traced) {
    f = ej.start == traced ? ej.start : ej.end;
    p = e;
  } else if (closed) {
    const auto a = pending.find(ej.start), b = pending.find(ej.end);
    if (a != pending.end() && b != pending.end())
      f = a->second <= b->second ? ej.start : ej.end;
    else if (a != pending.end())
      f = ej.start;
    else
      f = ej.end;
    pending.erase(f);
    p = e;
  } else if (IsPoint(e)) {
    if (ej.start < 0 || ej.end < 0) return false;
    f = ej.start;
    pending.erase(f);
    p = e;
  } else {
    f = e;
    p = outer;  // the open side: the chain is run away from it
  }

  Joins fj;
  if (!Conn(f, fj)) return false;
  if (closed && (fj.start < 0 || fj.end < 0)) return false;
  shape.first = f;
  int32_t n;
  if (fj.end == p) {
    shape.entry = 1.0;
    shape.reversed = 1;
    n = fj.start;
  } else {
    shape.entry = 0.0;
    shape.reversed = 0;
    n = fj.end;
  }

  int32_t current = f;
  for (int32_t step = 0; step < kMaxChainSteps && n >= 0 && !(closed && n == e); ++step) {
    pending.erase(n);
    Joins nj;
    if (!Conn(n, nj)) return false;
    if (nj.start == current && nj.end == current) break;
    const int32_t u = Other(nj, current);
    if (u < 0) break;
    pending.erase(u);
    Joins uj;
    if (!Conn(u, uj)) return false;
    const int32_t prevN = n;
    current = u;
    n = Other(uj, prevN);
  }
  Joins cj;
  if (!Conn(current, cj)) return false;
  shape.last = current;
  shape.exit = cj.end == n ? 1.0 : 0.0;
  return true;
}

bool ChainToPath(int32_t entity, Adv3DPendingSet& pending, int32_t cs, CPath& path) {
  QvGeoShape shape{1, -1, 0.0, -1, 0.0, 0};
  if (!TraceChain(entity, pending, shape)) return false;
  QvPathHandle handle = nullptr;
  if (qv_GeoShapeToPath(&shape, cs, &handle) != 0 || !handle) return false;
  path = *handle;  // the path's state now lives on in the caller's share
  qv_PathDelete(handle);
  return true;
}

void CollectSelectionChains(int32_t kind, int32_t cs, std::vector<CPath>& paths) {
  paths.clear();
  qv_ResetGeoSelMode(kind);
  std::vector<int32_t> codes;
  for (int32_t code; qv_GetNextGeoSel(&code) == 0;) codes.push_back(code);
  if (codes.empty()) return;
  Adv3DPendingSet pending;
  for (size_t i = 0; i < codes.size(); ++i) pending[codes[i]] = int32_t(i);
  for (int32_t code : codes) {
    CPath path;
    if (!ChainToPath(code, pending, cs, path)) continue;
    if (!path.has_no_moves(false)) paths.push_back(path);
  }
}

bool IsClosedPath(CPath& path) {
  TPt3d a, b;
  int32_t ia = 0, ib = 0;
  if (!path.first_point(&a, &ia) || !path.last_point(&b, &ib)) return false;
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

bool KeepClosedPaths(std::vector<CPath>& paths) {
  std::vector<CPath> kept;
  for (CPath& p : paths)
    if (IsClosedPath(p)) kept.push_back(p);
  paths.swap(kept);
  return !paths.empty();
}
