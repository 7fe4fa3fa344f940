#include "solids/modeller/edge_chain_select.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "solids/modeller/edge_select.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

int32_t gChainMode = 0;

double Dot(const CBiVector& a, const CBiVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Vertex points as the modeller keeps its facet points: single floats, equal within 1e-6.
bool FacetPointsEqual(const CBiPoint& a, const CBiPoint& b) {
  auto same = [](double p, double q) { return std::fabs(double(float(p)) - double(float(q))) <= 1e-6; };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// The edges (and, in the boundary walk, the vertices) chained so far in one call, searched
// linearly: a chain visits each entity once, and the lists stay short beside the modeller's
// own queries at every step.
class VisitedList {
 public:
  void Mark(UBiEntity e) {
    if (ids_.size() == ids_.capacity()) ids_.reserve(ids_.size() + 16);
    ids_.push_back(e);
  }
  bool Has(UBiEntity e) const { return std::find(ids_.begin(), ids_.end(), e) != ids_.end(); }

 private:
  std::vector<UBiEntity> ids_;
};

struct ChainCall {
  int32_t solid;
  bool toggle, redraw;
  int16_t cs;
  VisitedList visited;
};

// The far vertex index of n reached through vertex v; -1 when n has no two vertices.
int FarVertex(const CBiEdge& n, const CBiVertex& v) {
  if (n.n_vertices() < 2) return -1;
  return n.vertex_n(0).entity() == v.entity() ? 1 : 0;
}

struct Candidate {
  CBiEdge edge;
  CBiVector n[2], t;
};

// The smooth step's choice at vertex v (point p) of edge e; an invalid edge ends the walk.
CBiEdge SmoothNext(ChainCall& call, const CBiEdge& e, const CBiVertex& v, const CBiPoint& p) {
  std::vector<Candidate> cands;
  const int count = v.n_edges();
  for (int i = 0; i < count; ++i) {
    const CBiEdge c = v.edge_n(i);
    if (!c.is() || c.is_boundary() || call.visited.Has(c.entity())) continue;
    if (cands.size() == cands.capacity()) cands.reserve(cands.size() + 16);
    cands.push_back(Candidate{c, {EdgeFaceNormalAtPoint(c, p, 0), EdgeFaceNormalAtPoint(c, p, 1)},
                              EdgeTangentAtPoint(c, p)});
  }
  if (cands.empty()) return CBiEdge();
  const CBiVector n0 = EdgeFaceNormalAtPoint(e, p, 0), n1 = EdgeFaceNormalAtPoint(e, p, 1);
  const CBiVector t = EdgeTangentAtPoint(e, p);
  int c = -1, b = 0, d = -1, f = 0, tc = -1;
  double bestC = -1, bestD = -1, bestT = 0.9;
  for (size_t i = 0; i < cands.size(); ++i) {
    for (int k = 0; k < 2; ++k) {
      const double a = Dot(cands[i].n[k], n0), g = Dot(cands[i].n[k], n1);
      if (a > bestC) bestC = a, c = int(i), b = k + 1;
      if (g > bestD) bestD = g, d = int(i), f = k + 1;
    }
    const double a = std::fabs(Dot(t, cands[i].t));
    if (a > bestT) bestT = a, tc = int(i);
  }
  if (c < 0 || d < 0) return CBiEdge();
  if (c == d && b != f) return cands[size_t(c)].edge;
  // The other face of each best match tells which continues the surfaces better.
  const double s1 = Dot(n1, cands[size_t(c)].n[b == 1 ? 1 : 0]);
  const double s2 = Dot(n0, cands[size_t(d)].n[f == 1 ? 1 : 0]);
  if (std::fabs(s1 - s2) < 0.1) return tc >= 0 ? cands[size_t(tc)].edge : CBiEdge();
  return cands[size_t(s1 > s2 ? c : d)].edge;
}

// The flat step's choice; *closed when the flattest edge was chained already.
CBiEdge FlatNext(ChainCall& call, const CBiEdge& e, const CBiVertex& v, const CBiPoint& p, bool* closed) {
  *closed = false;
  const CBiVector t = EdgeTangentAtPoint(e, p);
  CBiEdge best;
  double bestH = 0, bestDot = 0;
  const int count = v.n_edges();
  for (int i = 0; i < count; ++i) {
    const CBiEdge c = v.edge_n(i);
    if (!c.is() || c.entity() == e.entity()) continue;
    const double h = EdgeHeightInCS(c, call.cs);
    const double dot = Dot(EdgeTangentAtPoint(c, p), t);
    const bool take = !best.is() || (std::fabs(h - bestH) <= 5e-5 ? dot > bestDot : h < bestH);
    if (take) best = c, bestH = h, bestDot = dot;
  }
  if (best.is() && call.visited.Has(best.entity())) {
    *closed = true;
    return CBiEdge();
  }
  return best;
}

// One direction of the smooth or flat walk from vertex `at` of e; true when it came back to
// the closing point (the chain is closed).
bool Walk(ChainCall& call, CBiEdge e, int at, const CBiPoint& closing) {
  const bool flat = gChainMode != 0;
  for (;;) {
    const CBiVertex v = e.vertex_n(at);
    if (!v.is()) return false;
    const CBiPoint p = v.point();
    if (FacetPointsEqual(p, closing)) return true;
    bool closed = false;
    const CBiEdge n = flat ? FlatNext(call, e, v, p, &closed) : SmoothNext(call, e, v, p);
    if (!n.is()) return closed;
    call.visited.Mark(n.entity());
    SelectSolidEdge(call.solid, n.entity(), call.toggle, call.redraw);
    at = FarVertex(n, v);
    if (at < 0) return false;
    e = n;
  }
}

// The boundary loop through `first`, depth first: each selected edge is walked on at once, as
// a recursion would, with frames of our own in place of the call stack. Only the vertices are
// marked; the edge a frame walks from is never taken again at its own vertices.
void BoundaryWalk(ChainCall& call, const CBiEdge& first) {
  struct Frame {
    CBiEdge edge;
    int vertex = -1;  // the vertex being looked at, -1 before the first
    int next = 0;     // the next edge at it to look at
  };
  std::vector<Frame> stack{Frame{first}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.vertex < 0 || f.next >= CBiVertex(f.edge.vertex_n(f.vertex)).n_edges()) {
      // On to the next unvisited vertex of the frame's edge.
      const int nv = f.edge.n_vertices();
      int i = f.vertex + 1;
      while (i < nv && call.visited.Has(f.edge.vertex_n(i).entity())) ++i;
      if (i >= nv) {
        stack.pop_back();
        continue;
      }
      f.vertex = i;
      f.next = 0;
      call.visited.Mark(f.edge.vertex_n(i).entity());
      continue;
    }
    const CBiEdge c = f.edge.vertex_n(f.vertex).edge_n(f.next++);
    if (!c.is() || !c.is_boundary() || c.entity() == f.edge.entity() || call.visited.Has(c.entity())) continue;
    SelectSolidEdge(call.solid, c.entity(), call.toggle, call.redraw);
    stack.push_back(Frame{c});  // f is not used past this point
  }
}

}  // namespace

int32_t GetEdgeChainMode() { return gChainMode; }
void SetEdgeChainMode(int32_t mode) { gChainMode = mode != 0 ? 1 : 0; }

CBiVector EdgeTangentAtPoint(const CBiEdge& edge, const CBiPoint& p) {
  double t = 0;
  CBiVector d;
  if (!edge.param(p, &t) || !edge.eval(t, nullptr, 1, &d)) return CBiVector();
  const double len = std::sqrt(Dot(d, d));
  return len < 1e-15 ? d : d * (1 / len);
}

CBiVector EdgeFaceNormalAtPoint(const CBiEdge& edge, const CBiPoint& p, int face) {
  const CBiFace f = edge.face_n(face);
  double u = 0, v = 0;
  CBiUnitVector n;
  if (!f.is() || !f.params(p, &u, &v) || !f.normal(u, v, &n)) return CBiVector();
  return CBiVector(n.x, n.y, n.z);
}

double EdgeHeightInCS(const CBiEdge& edge, int16_t cs) {
  CBox3d box;
  GetEntityBox(edge, cs, GetCurCS(), box);
  if (box.IsEmpty()) GetEdgePreciseBox(edge, cs, GetCurCS(), box);
  return box.IsEmpty() ? 0 : box.max.z - box.min.z;
}

void SelectEdgeChain(UBiEntity edgeTag, int32_t solid, bool toggle, bool redraw) {
  const CBiEdge e(edgeTag);
  if (!e.is()) return;
  const SolidRec* rec = GetSolidRecPtr(solid);
  ChainCall call{solid, toggle, redraw, rec ? rec->cs : int16_t(0), {}};
  call.visited.Mark(e.entity());
  if (e.is_boundary()) {
    BoundaryWalk(call, e);
    return;
  }
  if (e.n_vertices() < 2) return;
  const CBiPoint p0 = e.vertex_n(0).point(), p1 = e.vertex_n(1).point();
  if (!Walk(call, e, 0, p1)) Walk(call, e, 1, p0);
}
