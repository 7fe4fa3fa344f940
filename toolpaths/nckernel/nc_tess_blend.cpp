// Crease edges of a tessellation: along every convex model edge the tessellation edges give
// crease segments, which join into one edge per run of a model edge; the edges are blended and
// knobs made where they meet.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/nckernel/nc_knob.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr int32_t NC_Tag_TessBlend = 28;

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }
double Dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void Push(std::vector<NC_CreaseSeg>& out, const double* s, const double* nAs, const double* nBs, const double* e,
          const double* nAe, const double* nBe) {
  if (Dist(s, e) < NC_SmallTol) return;
  NC_CreaseSeg c{};
  c.index = 0;
  c.key = 0;
  Copy3(c.start, s), Copy3(c.end, e);
  Copy3(c.nAStart, nAs), Copy3(c.nBStart, nBs), Copy3(c.nAEnd, nAe), Copy3(c.nBEnd, nBe);
  out.push_back(c);
}

// The end's normals by its turn class: 2 (concave seen from A) swaps them, 0 (smooth) takes the
// more upward one for both.
void ByClass(int32_t cls, double* a, double* b) {
  if (cls == 2) {
    double t[3];
    Copy3(t, a), Copy3(a, b), Copy3(b, t);
  } else if (cls == 0) {
    if (b[2] > a[2]) Copy3(a, b);
    else Copy3(b, a);
  }
}

}  // namespace

bool NC_Tess_EdgeCrease(const NC_Tess*, const double* P, const double* Q, const double* nAP0, const double* nAQ0,
                        const double* nBQ0, const double* nBP0, std::vector<NC_CreaseSeg>& out, bool smooth) {
  const int32_t atP = NC_Dir_TurnSide(P, Q, nAP0, nBP0, NC_ZeroTolAbs);
  const int32_t atQ = NC_Dir_TurnSide(Q, P, nBQ0, nAQ0, NC_ZeroTolAbs);
  if (atP == 3 || atQ == 3) return false;
  if (atP == 2 && atQ == 2) return false;
  if ((atP == 2 && atQ == 0) || (atP == 0 && atQ == 2)) return false;
  // Smooth at both ends: the faces meet without a crease, unless the caller follows a
  // silhouette, where a smooth surface turns from facing up to facing down.
  if (atP == 0 && atQ == 0 && !smooth) return false;
  double nAP[3], nBP[3], nAQ[3], nBQ[3];
  Copy3(nAP, nAP0), Copy3(nBP, nBP0), Copy3(nAQ, nAQ0), Copy3(nBQ, nBQ0);
  ByClass(atP, nAP, nBP);
  ByClass(atQ, nAQ, nBQ);
  for (double* n : {nAP, nBP, nAQ, nBQ})
    if (std::fabs(n[2]) < NC_ZeroTol) n[2] = 0;
  const size_t before = out.size();
  if (nAP[2] >= 0 && nBP[2] >= 0 && nAQ[2] >= 0 && nBQ[2] >= 0) {
    Push(out, P, nAP, nBP, Q, nAQ, nBQ);
    return out.size() > before;
  }
  if (nAP[2] < 0 && nBP[2] < 0 && nAQ[2] < 0 && nBQ[2] < 0) return false;
  // Mixed: the part along which both sides face up.
  double a[3], na[3], ma[3], b[3], nb[3], mb[3];
  if (!NC_Segment_UpperPart2(P, nAP, nBP, Q, nAQ, nBQ, NC_ZeroTol, a, na, ma, b, nb, mb)) return false;
  const bool pAtClip = Dist(P, a) < NC_SmallTol, qAtClip = Dist(Q, b) < NC_SmallTol;
  auto level = [](double* n1, double* n2, bool alsoClip, double* c1, double* c2) {
    if (!(n1[2] * n2[2] < 0)) return;
    double h[3];
    if (!NC_Normal_Horizontal(n1, n2, h)) return;
    if (alsoClip) {
      if (c1[2] < 0) Copy3(c1, h);
      if (c2[2] < 0) Copy3(c2, h);
    }
    Copy3(n1[2] < 0 ? n1 : n2, h);
  };
  // Which ends face up is read before the levelling, which would lift a downward normal to the
  // horizontal and so keep the part beyond the clip that faces down.
  const bool pUp = nAP[2] >= 0 && nBP[2] >= 0, qUp = nAQ[2] >= 0 && nBQ[2] >= 0;
  level(nAP, nBP, pAtClip, na, ma);
  level(nAQ, nBQ, qAtClip, nb, mb);
  if (pUp) {
    if (pAtClip) Push(out, P, nAP, nBP, b, nb, mb);
    else Push(out, P, nAP, nBP, a, na, ma);
  }
  if (!pAtClip) Push(out, a, na, ma, b, nb, mb);
  if (qUp && !qAtClip) Push(out, b, nb, mb, Q, nAQ, nBQ);
  return out.size() > before;
}

namespace {

struct Item {
  int32_t index, key;
};

// One crease edge per run of a model edge's key: segments join in vector order, in either
// direction, while any attaches.
NC_Edge* ChainSegs(std::vector<NC_CreaseSeg>& segs, const NC_Tool& tool) {
  NC_Edge* head = nullptr;
  for (size_t s = 0; s < segs.size(); ++s) {
    if (segs[s].index == -1) continue;
    NC_CreaseSeg& g = segs[s];
    g.index = -1;
    auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), NC_Tag_TessBlend, NC_CurrentMemTable));
    NC_Edge_Init(e);
    try {
      NC_Edge_Constructor_2(e, NC_EdgeCrease, g.start, g.nAStart, g.nBStart, g.end, g.nAEnd, g.nBEnd, tool, g.key);
    } catch (...) {
      NC_Free(e, NC_CurrentMemTable);
      NC_Edge_FreeList(&head);
      throw;
    }
    if (!head) head = e;
    else NC_Edge_InsertAfter(head, e);
    // The run of this key; segments may come in any order and either direction.
    bool attached = true;
    while (attached) {
      attached = false;
      for (size_t k = s + 1; k < segs.size() && segs[k].key == g.key; ++k) {
        NC_CreaseSeg& h = segs[k];
        if (h.index == -1) continue;
        if (NC_Edge_addSegment(e, NC_EdgeCrease, h.start, h.nAStart, h.nBStart, h.end, h.nAEnd, h.nBEnd, tool,
                               NC_ZeroTol, h.key) == 1 ||
            NC_Edge_addSegment(e, NC_EdgeCrease, h.end, h.nBEnd, h.nAEnd, h.start, h.nBStart, h.nAStart, tool,
                               NC_ZeroTol, h.key) == 1) {
          h.index = -1;
          attached = true;
        }
      }
    }
  }
  return head;
}

// The crease segments of every model edge's tessellation edges, each edge taken from one side
// (the twin is skipped when its item comes); `crease` makes those of half-edge c with twin d.
template <class Crease>
std::vector<NC_CreaseSeg> CollectSegs(const NC_Tess* t, Crease crease) {
  const SBiTessEdgeTable* table = t->edgeTable;
  const SBiTessVertices* v = t->vertices;
  std::vector<NC_CreaseSeg> segs;
  segs.reserve(size_t(table->count / 2 + 1));
  auto* items = static_cast<Item*>(NC_Malloc(int32_t(table->count * sizeof(Item)), NC_Tag_TessBlend, NC_CurrentMemTable));
  for (int32_t i = 0; i < table->count; ++i) items[i] = {i, table->keys[i]};
  std::stable_sort(items, items + table->count, [](const Item& a, const Item& b) { return a.key < b.key; });
  // Half-edges whose twin was already taken: kept apart from the tessellation's own tables.
  std::vector<bool> done(size_t(v->cornerCount), false);
  for (int32_t i = 0; i < table->count; ++i) {
    Item& it = items[i];
    const int32_t c = table->corners[it.index];
    if (c < 0 || c >= v->cornerCount || done[size_t(c)]) {
      it.index = -1;
      continue;
    }
    const int32_t d = v->cornerTwin[c];
    if (d < 0) {
      it.index = -1;
      continue;
    }
    const size_t before = segs.size();
    if (!crease(c, d, segs)) it.index = -1;
    for (size_t k = before; k < segs.size(); ++k) segs[k].index = it.index, segs[k].key = it.key;
    done[size_t(d)] = true;
  }
  NC_Free(items, NC_CurrentMemTable);
  return segs;
}

}  // namespace

void NC_Tess_Blend_2(NC_Tess* t) {
  t->creases = nullptr;
  t->knobs = nullptr;
  if (!NC_Tess_Usable(t) || !t->edgeTable || t->edgeTable->count <= 0 || !t->tool) return;
  const SBiTessVertices* v = t->vertices;
  std::vector<NC_CreaseSeg> segs = CollectSegs(t, [t, v](int32_t c, int32_t d, std::vector<NC_CreaseSeg>& out) {
    const double* P = v->positions + 3 * v->cornerOther[c];
    const double* Q = v->positions + 3 * v->cornerVertex[c];
    const double* nAP = v->normals + 3 * v->cornerOther[c];
    const double* nAQ = v->normals + 3 * v->cornerVertex[c];
    const double* nBQ = v->normals + 3 * v->cornerOther[d];
    const double* nBP = v->normals + 3 * v->cornerVertex[d];
    return NC_Tess_EdgeCrease(t, P, Q, nAP, nAQ, nBQ, nBP, out);
  });
  const NC_Tool& tool = *t->tool;
  NC_Edge* head = ChainSegs(segs, tool);
  if (head) {
    NC_Edge_Blend(head, tool, t->tol);
    NC_Edge_CreateKnobs(head, &t->knobs, tool, t->tol, 0.05 * t->tol);
    for (NC_Edge* e = head; e; e = e->next) {
      int32_t code = EdgeSelCode(e->id);
      if ((code & 3) == 2) code &= ~0xFF;
      e->id = code;
      for (NC_EndPoint* p = e->head; p; p = p->next) p->id = code;
    }
    NC_Edge_DropNarrow(head, NC_ZeroTol, 0.0001);
  }
  t->creases = head;
}

// The older rule runs after the vertex offset: the edge ends are first taken back from the tips
// to the surface. Each end is classed by its pair of facet normals; a crease is made where the
// faces meet convex at both ends, or convex at one and smooth at the other, with no normal
// facing down (the older rule has no clipping at the silhouette). A smooth end takes the more
// upward normal for both sides.
void NC_Tess_Blend(NC_Tess* t) {
  t->creases = nullptr;
  t->knobs = nullptr;
  if (!NC_Tess_Usable(t) || !t->edgeTable || t->edgeTable->count <= 0 || !t->tool) return;
  const SBiTessVertices* v = t->vertices;
  const NC_Tool& tool = *t->tool;
  std::vector<NC_CreaseSeg> segs =
      CollectSegs(t, [v, &tool](int32_t c, int32_t d, std::vector<NC_CreaseSeg>& out) {
        const int32_t pv = v->cornerOther[c], qv = v->cornerVertex[c];
        double nAP[3], nAQ[3], nBQ[3], nBP[3], P[3], Q[3];
        Copy3(nAP, v->normals + 3 * pv), Copy3(nAQ, v->normals + 3 * qv);
        Copy3(nBQ, v->normals + 3 * v->cornerOther[d]), Copy3(nBP, v->normals + 3 * v->cornerVertex[d]);
        tool.ContactFromTip(v->positions + 3 * pv, nAP, P);
        tool.ContactFromTip(v->positions + 3 * qv, nAQ, Q);
        const int32_t atP = NC_Facets_NormalPairKind(P, Q, nAP, nBP);
        const int32_t atQ = NC_Facets_NormalPairKind(Q, P, nBQ, nAQ);
        if (atP == 1 || atQ == 1 || atP == 3 || atQ == 3 || (atP == 0 && atQ == 0)) return false;
        if (atP == 0) ByClass(0, nAP, nBP);
        if (atQ == 0) ByClass(0, nAQ, nBQ);
        const size_t before = out.size();
        Push(out, P, nAP, nBP, Q, nAQ, nBQ);
        return out.size() > before;
      });
  NC_Edge* head = ChainSegs(segs, tool);
  if (head) {
    NC_Edge_Blend(head, tool, t->tol);
    NC_Edge_CreateKnobs(head, &t->knobs, tool, t->tol, t->tol);
    for (NC_Edge* e = head; e; e = e->next) {
      const int32_t code = EdgeSelCode(e->id);
      e->id = code;
      for (NC_EndPoint* p = e->head; p; p = p->next) p->id = code;
    }
    NC_Edge_Simplify(head, NC_ZeroTol);
  }
  t->creases = head;
}
