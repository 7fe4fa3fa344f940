// The older silhouette rule: the silhouette of a tessellation as edges. Features come from the
// tessellation edges between a facet facing up and one facing down, and from inside border
// facets; chained, they become kind-3 edges, with junction edges where two chains meet with
// different normals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "solids/selection/sel_code_cache.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_sort.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }
double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(const double* a, const double* b, double* out) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  Copy3(out, c);
}
double Len3(const double* a) { return std::sqrt(Dot3(a, a)); }
void Put(const TPt3d& p, double* out) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }

const double* Pos(const NC_Facets* f, int32_t v) { return f->vertices->positions + 3 * v; }
const double* Nrm(const NC_Facets* f, int32_t v) { return f->vertices->normals + 3 * v; }

// Concave seen along D: both ends' facet normals turn against it.
bool Concave(const double* D, const double* N0, const double* M1, const double* N1, const double* M0) {
  double c0[3], c1[3];
  Cross3(N0, M1, c0);
  Cross3(N1, M0, c1);
  return Dot3(D, c0) < 0 && Dot3(D, c1) < 0;
}

bool Horizontal2(const double* a, const double* b) { return a[2] == 0 && b[2] == 0; }

// The z of the third vertex normal of facet h: the vertex matching neither edge end (the start
// is the one nearest the start normal, the third of the other two the one farther from the end
// normal).
double ThirdZ(const NC_Facets* f, int32_t h, const double* start, const double* end) {
  const double* n[3];
  NC_Facets_Normals(f, h, n);
  int32_t s = 0;
  for (int32_t k = 1; k < 3; ++k)
    if (Dot3(n[k], start) > Dot3(n[s], start)) s = k;
  const int32_t a = (s + 1) % 3, b = (s + 2) % 3;
  return (Dot3(n[a], end) < Dot3(n[b], end) ? n[a] : n[b])[2];
}

}  // namespace

bool NC_Facets_SilEdge(const NC_Facets* f, double floorZ, int32_t c, NC_Loop* loop, std::vector<bool>& visited) {
  const SBiTessVertices* v = f->vertices;
  if (c < 0 || c >= v->cornerCount) return false;
  const int32_t t = v->cornerTwin[c];
  if (t < 0 || t >= v->cornerCount || visited[size_t(c)] || visited[size_t(t)]) return false;
  const int32_t A = f->cornerFacet[c], B = f->cornerFacet[t];
  if (A < 0 || B < 0) return false;
  const int32_t oA = NC_FacetKind_Orientation(f->kinds[A]), oB = NC_FacetKind_Orientation(f->kinds[B]);
  if (oA == oB && oA < 2) return false;
  double P0[3], P1[3], N0[3], N1[3], M0[3], M1[3];
  Copy3(P0, Pos(f, v->cornerOther[c]));
  Copy3(P1, Pos(f, v->cornerVertex[c]));
  if (P0[2] < floorZ && P1[2] < floorZ) return false;
  Copy3(N0, Nrm(f, v->cornerOther[c]));
  Copy3(N1, Nrm(f, v->cornerVertex[c]));
  Copy3(M0, Nrm(f, v->cornerOther[t]));   // B's normal at P1
  Copy3(M1, Nrm(f, v->cornerVertex[t]));  // B's normal at P0
  const int32_t dA = NC_Facets_FaceId(f, A), dB = NC_Facets_FaceId(f, B);
  const int32_t attribute = dA == dB ? FaceSelCode(dA) : FacePairSelCode(dA, dB);
  const double D[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  if (Concave(D, N0, M1, N1, M0)) return false;
  // Trimming to the part where the two facets face opposite vertical sides.
  const bool aSigns = N0[2] * N1[2] < 0, bSigns = M0[2] * M1[2] < 0;
  const bool aSteady = (N0[2] >= 0 && N1[2] >= 0) || (N0[2] <= 0 && N1[2] <= 0);
  const bool bSteady = (M0[2] >= 0 && M1[2] >= 0) || (M0[2] <= 0 && M1[2] <= 0);
  if ((aSigns && bSteady) || (bSigns && aSteady)) {
    const bool fIsA = aSigns && bSteady;
    // F's edge in its own direction: A runs P0 -> P1, B runs P1 -> P0.
    double* fs = fIsA ? P0 : P1;
    double* fe = fIsA ? P1 : P0;
    double* fns = fIsA ? N0 : M0;
    double* fne = fIsA ? N1 : M1;
    double* gAtFs = fIsA ? M1 : N1;  // G's normal at F's start point
    double* gAtFe = fIsA ? M0 : N0;
    double X[3], hX[3];
    if (NC_Silhouette_OnEdge(fs, fns, fe, fne, X, hX)) {
      const double len = std::sqrt((fe[0] - fs[0]) * (fe[0] - fs[0]) + (fe[1] - fs[1]) * (fe[1] - fs[1]) +
                                   (fe[2] - fs[2]) * (fe[2] - fs[2]));
      const double u = len > 0 ? std::sqrt((X[0] - fs[0]) * (X[0] - fs[0]) + (X[1] - fs[1]) * (X[1] - fs[1]) +
                                           (X[2] - fs[2]) * (X[2] - fs[2])) / len
                               : 0;
      double gX[3];
      for (int k = 0; k < 3; ++k) gX[k] = (1 - u) * gAtFs[k] + u * gAtFe[k];
      NC_Vec_Normalize(gX, gX);
      const bool gSomeUp = gAtFs[2] >= 0 || gAtFe[2] >= 0, gAllDown = gAtFs[2] < 0 && gAtFe[2] < 0;
      const bool fStartsUp = fns[2] > 0 || fne[2] < 0;
      const bool replaceStart = (fStartsUp && gSomeUp) || (!fStartsUp && gAllDown);
      if (replaceStart) Copy3(fs, X), Copy3(fns, hX), Copy3(gAtFs, gX);
      else Copy3(fe, X), Copy3(fne, hX), Copy3(gAtFe, gX);
      if (Concave(D, N0, M1, N1, M0)) return false;
    }
  }
  // The zero rule: a facet lying along the silhouette with both edge normals horizontal.
  bool E = false;
  const bool hA = Horizontal2(N0, N1), hB = Horizontal2(M0, M1);
  auto third = [&](int32_t h, const double* s, const double* e, int32_t otherOrientation) {
    const double z = ThirdZ(f, h, s, e);
    return (otherOrientation == 0 && z < 0) || (otherOrientation == 1 && z >= 0);
  };
  if (hA && hB) {
    E = third(B, M0, M1, oA);
  } else if (hA || hB) {
    const double* o0 = hA ? M0 : N0;
    const double* o1 = hA ? M1 : N1;
    if ((o0[2] < 0 && o1[2] < 0) || (o0[2] < 0 && o1[2] == 0) || (o0[2] == 0 && o1[2] < 0)) E = true;
    else E = hA ? third(A, N0, N1, oB) : third(B, M0, M1, oA);
  }
  visited[size_t(c)] = true;
  visited[size_t(t)] = true;
  if (!(M1[2] * N0[2] < 0 || M0[2] * N1[2] < 0 || E)) return false;
  // End normals: the more upward of the two facets' normals at each end.
  double Du[3];
  NC_Vec_Normalize(D, Du);
  auto settle = [&](double* n, const double* m) {
    if (std::fabs(m[2] - n[2]) < NC_PointTol) {
      if (std::fabs(Dot3(Du, n)) > std::fabs(Dot3(Du, m))) n[0] = m[0], n[1] = m[1];
      n[2] = std::max(n[2], m[2]);
    } else if (m[2] - n[2] >= NC_PointTol) {
      Copy3(n, m);
    }
    NC_Vec_Normalize(n, n);
  };
  settle(N0, M1);
  settle(N1, M0);
  // Direction: the silhouette runs with the material on its left seen from above.
  const double *a[3], *b[3];
  NC_Facets_Positions(f, A, a);
  NC_Facets_Positions(f, B, b);
  double pA[3] = {0, 0, 1}, pB[3] = {0, 0, 1}, off = 0;
  NC_Plane_Normal(a[0], a[1], a[2], pA, &off);
  NC_Plane_Normal(b[0], b[1], b[2], pB, &off);
  double V[3];
  if (pA[2] >= pB[2]) Cross3(pA, pB, V);
  else Cross3(pB, pA, V);
  bool forward;
  if (Len3(V) < NC_PointTolAbs) {
    double w[3];
    Cross3(D, pA, w);
    forward = w[2] < 0;
  } else {
    forward = Dot3(D, V) >= 0;
  }
  if (pA[2] < 0 && pB[2] < 0) {
    if (N0[2] >= 0) Cross3(N0, D, V);
    else if (N1[2] >= 0) Cross3(N1, D, V);
    forward = V[2] >= 0;
  }
  if (forward) NC_Loop_AddLineSrc(loop, P0, P1, N0, N1, attribute, NC_Unset);
  else NC_Loop_AddLineSrc(loop, P1, P0, N1, N0, attribute, NC_Unset);
  NC_Feature& g = loop->features[loop->count - 1];
  g.grid_index = std::min(dA, dB);
  g.owner_id = std::max(dA, dB);
  return true;
}

bool NC_Facets_SilEdges(const NC_Facets* f, double floorZ, int32_t i, NC_Loop* loop, std::vector<bool>& visited) {
  bool any = false;
  for (int32_t k = 0; k < 3; ++k)
    if (NC_Facets_SilEdge(f, floorZ, 3 * i + k, loop, visited)) any = true;
  return any;
}

namespace {

// The side normal of a silhouette feature: square to it in XY, or for a vertical piece the
// horizontal part of the normal that turns with it.
void SideNormal(const double* s, const double* e, double* ns, double* ne, double* p) {
  const double D[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
  if (std::hypot(D[0], D[1]) <= NC_ZeroTol) {
    double Du[3], c[3];
    NC_Vec_Normalize(D, Du);
    Cross3(ns, ne, c);
    if (Dot3(c, Du) < 0) Copy3(ns, ne);
    else Copy3(ne, ns);
    p[0] = ns[0], p[1] = ns[1], p[2] = 0;
  } else {
    const double h = std::hypot(D[0], D[1]);
    p[0] = D[1] / h, p[1] = -D[0] / h, p[2] = 0;
  }
  NC_Vec_Normalize(p, p);
}

bool SameSource(const NC_Feature* a, const NC_Feature* b) {
  return a->owner_id == b->owner_id && a->grid_index == b->grid_index;
}

NC_Edge* NewEdge() {
  auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), NC_Tag_FacetsComputeSil, NC_CurrentMemTable));
  NC_Edge_Init(e);
  return e;
}

// The junction edge at point x between two chain ends: one end point turning from the outer
// feature's normals to the inner's.
NC_Edge* Junction(const NC_Feature* outer, const NC_Feature* inner, const double* x, double g, double chordTol,
                  double floor, const NC_Tool& tool) {
  double ua[3], ub[3], va[3], vb[3];
  Put(NC_Feature_NormalStart(outer), ua);
  Put(NC_Feature_NormalStart(inner), ub);
  Put(NC_Feature_NormalEnd(outer), va);
  Put(NC_Feature_NormalEnd(inner), vb);
  auto order = [](double* o, double* i) {
    if (!(o[0] * i[1] - o[1] * i[0] >= 0)) {
      double t[3];
      Copy3(t, o), Copy3(o, i), Copy3(i, t);
    }
  };
  order(ua, ub);
  order(va, vb);
  const int32_t attribute = MergeSelCodes(outer->attribute, inner->attribute);
  NC_Edge* e = NewEdge();
  NC_Edge_Constructor_2(e, NC_EdgeSilhouette, x, ua, va, x, ua, va, tool, attribute);
  NC_Edge_AddSilPoint(e, x, ub, vb, x, ub, vb, g, chordTol, tool, false, attribute);
  e->zMin = floor;
  return e;
}

}  // namespace

void NC_Facets_ComputeSil(NC_Facets* f, NC_Edge** out) {
  *out = nullptr;
  if (!f->vertices || !f->triangles || !f->tool || NC_Facets_Count(f) == 0) return;
  const NC_Tool& tool = *f->tool;
  NC_Loop loop;
  NC_Loop_Init(&loop);
  const double reach = tool.Reach();
  const double floor = std::min(f->floorZ, f->box.zmin) - 2 * reach;
  std::vector<bool> visited(size_t(f->vertices->cornerCount), false);
  const bool negatives = f->negativeCount > f->positiveCount;
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    const int32_t o = NC_FacetKind_Orientation(f->kinds[i]);
    if (o == 2) {
      const bool a = NC_Facets_SilEdges(f, floor, i, &loop, visited);
      const bool b = NC_Facets_SilSegment(f, floor, i, &loop);
      if (a && b && loop.count >= 2 &&
          NC_Feature_Coincident(&loop.features[loop.count - 2], 3, &loop.features[loop.count - 1], NC_TinyTol))
        NC_Loop_RemoveRange(&loop, loop.count - 1, loop.count - 1);
    } else if (o == (negatives ? 1 : 0)) {
      NC_Facets_SilEdges(f, floor, i, &loop, visited);
    }
  }
  if (NC_SwitchOn("SHOW_Y")) NC_Loop_Dump(&loop);
  NC_Feature** list = nullptr;
  int32_t* ends = nullptr;
  int32_t chains = 0;
  NC_Loop_SortLoop(&loop, 3, f->chordTol, &list, &ends, &chains);
  if (NC_SwitchOn("SHOW_Z")) NC_Loop_Dump(&loop);
  const double g = reach > 0 ? std::min(0.5, 2 * std::acos(std::clamp(1 - f->chordTol / reach, -1.0, 1.0))) : 0.5;
  NC_Edge* head = nullptr;
  NC_Edge* tail = nullptr;
  auto append = [&](NC_Edge* e) {
    if (!head) head = e;
    else tail->next = e;
    tail = e;
  };
  for (int32_t c = 0, first = 0; c < chains; first = ends[c] + 1, ++c) {
    NC_Edge* e = nullptr;
    for (int32_t j = first; j <= ends[c]; ++j) {
      const NC_Feature* h = list[j];
      double s[3], en[3], ns[3], ne[3], p[3];
      Put(NC_Feature_Start(h), s);
      Put(NC_Feature_End(h), en);
      Put(NC_Feature_NormalStart(h), ns);
      Put(NC_Feature_NormalEnd(h), ne);
      SideNormal(s, en, ns, ne, p);
      if (j == first) {
        e = NewEdge();
        NC_Edge_Constructor_2(e, NC_EdgeSilhouette, s, ns, p, en, ne, p, tool, h->attribute);
        e->zMin = floor;
        append(e);
      } else {
        NC_Edge_AddSilPoint(e, s, ns, p, en, ne, p, g, f->chordTol, tool, SameSource(list[j - 1], h), h->attribute);
      }
      if (j == ends[c] && e->head && e->tail && e->head != e->tail) {
        const NC_EndPoint* a = e->head;
        const NC_EndPoint* z = e->tail;
        const double d = std::sqrt((a->point[0] - z->point[0]) * (a->point[0] - z->point[0]) +
                                   (a->point[1] - z->point[1]) * (a->point[1] - z->point[1]) +
                                   (a->point[2] - z->point[2]) * (a->point[2] - z->point[2]));
        if (d <= 2 * f->chordTol && a->count > 0) {
          double n0[3], n1[3], zp[3], ap[3];
          Copy3(n0, a->normals), Copy3(n1, a->normals + 3 * (a->count - 1));
          Copy3(zp, z->point), Copy3(ap, a->point);
          NC_Edge_AddSilPoint(e, zp, n0, n1, ap, n0, n1, g, f->chordTol, tool, SameSource(list[first], h),
                              h->attribute);
        }
      }
    }
  }
  // Junctions: chains starting (or ending) at one point with different normals.
  for (int32_t k = 0, fk = 0; k < chains; fk = ends[k] + 1, ++k) {
    for (int32_t j = k + 1, fj = ends[k] + 1; j < chains; fj = ends[j] + 1, ++j) {
      const NC_Feature* ok = list[fk];
      const NC_Feature* oj = list[fj];
      for (const bool atStart : {true, false}) {
        const NC_Feature* a = atStart ? ok : list[ends[k]];
        const NC_Feature* b = atStart ? oj : list[ends[j]];
        double pa[3], pb[3], ua[3], ub[3], va[3], vb[3];
        Put(atStart ? NC_Feature_Start(a) : NC_Feature_End(a), pa);
        Put(atStart ? NC_Feature_Start(b) : NC_Feature_End(b), pb);
        const double d = std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                                   (pa[2] - pb[2]) * (pa[2] - pb[2]));
        if (d > NC_ZeroTol) continue;
        Put(NC_Feature_NormalStart(a), ua);
        Put(NC_Feature_NormalStart(b), ub);
        Put(NC_Feature_NormalEnd(a), va);
        Put(NC_Feature_NormalEnd(b), vb);
        if (std::fabs(Dot3(ua, ub)) < NC_CosTolFine || std::fabs(Dot3(va, vb)) < NC_CosTolFine)
          append(Junction(a, b, pa, g, f->chordTol, floor, tool));
      }
    }
  }
  if (NC_SwitchOn("SHOW_V") && head) NC_Edge_DrawChains(head);
  if (NC_SwitchOn("SHOW_W") && head) NC_Edge_DrawFans(head);
  if (NC_SwitchOn("SHOW_X") && head) NC_Edge_DrawPanels(head);
  if (list) NC_Free(list, NC_CurrentMemTable);
  if (ends) NC_Free(ends, NC_CurrentMemTable);
  NC_Loop_Destroy(&loop);
  *out = head;
  if (head) NC_Edge_Simplify(head, NC_ZeroTol);
}
