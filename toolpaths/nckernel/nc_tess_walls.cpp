// Wall and seam offset facets of a tessellation. Where a facet facing the cutter meets one facing
// away (a crease segment, split until its offset follows its chord) or where a facet's own
// normals turn horizontal (its silhouette line), a vertical strip of the offset surface hangs
// down below the part; where two strips meet at a convex turn, a rounded chain of facets closes
// the corner. Inside a cone face, the gaps between the offset facets of neighbouring facets are
// filled.
#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <cstring>
#include <utility>
#include <vector>

#include "solids/selection/sel_code_cache.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_sort.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/solidsupport/kernel_draw.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

void MeanUnit(const double* a, const double* b, double* out) {
  double m[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  if (l > 1e-12)
    for (double& c : m) c /= l;
  else
    Copy3(m, a);
  Copy3(out, m);
}

bool FacesAway(const double* s, const double* e) { return s[2] < NC_SmallTol && e[2] < NC_SmallTol; }

// Halving stops here even when the offset still bends: a segment shorter than this cannot
// carry a visible wall error, and a pathological normal field cannot recurse without end.
constexpr int kMaxSplitDepth = 24;

void Split(const NC_CreaseSeg& s, const NC_Tool* tool, double limit, int depth, std::vector<NC_CreaseSeg>& out) {
  double mid[3], nAm[3], nBm[3];
  for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (s.start[k] + s.end[k]);
  MeanUnit(s.nAStart, s.nAEnd, nAm);
  MeanUnit(s.nBStart, s.nBEnd, nBm);
  const bool useA = FacesAway(s.nAStart, s.nAEnd);
  const double* ns = useA ? s.nAStart : s.nBStart;
  const double* ne = useA ? s.nAEnd : s.nBEnd;
  const double* nm = useA ? nAm : nBm;
  double os[3], oe[3], om[3], foot[3];
  tool->TipFromContact(s.start, ns, os);
  tool->TipFromContact(s.end, ne, oe);
  tool->TipFromContact(mid, nm, om);
  if (depth >= kMaxSplitDepth || NC_Line_Distance(0, om, os, oe, foot) <= limit) {
    out.push_back(s);
    return;
  }
  NC_CreaseSeg a = s, b = s;
  Copy3(a.end, mid), Copy3(a.nAEnd, nAm), Copy3(a.nBEnd, nBm);
  Copy3(b.start, mid), Copy3(b.nAStart, nAm), Copy3(b.nBStart, nBm);
  Split(a, tool, limit, depth + 1, out);
  Split(b, tool, limit, depth + 1, out);
}

}  // namespace

void NC_Tess_CreaseSplit(const NC_CreaseSeg& seg, const NC_Tool* tool, double limit, std::vector<NC_CreaseSeg>& out) {
  Split(seg, tool, limit, 0, out);
}


namespace {

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
double DistXY(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }


// A combined selection code that is mixed keeps only its class bits.
int32_t Combined(int32_t a, int32_t b) {
  int32_t c = MergeSelCodes(a, b);
  if ((c & 3) == 2) c &= ~0xFF;
  return c;
}

// The crease segments of the edge with the facets whose normals are their A and B sides.
bool Segs(const NC_Tess* t, int32_t L, int32_t M, std::vector<NC_CreaseSeg>& out, int32_t* facetA,
          int32_t* facetB) {
  if (!NC_Tess_Usable(t) || !t->tool) return false;
  const NC_Facets* f = &t->facets;
  const SBiTessVertices* v = t->vertices;
  if (L < 0 || M < 0 || L >= v->cornerCount || M >= v->cornerCount) return false;
  const int32_t fl = f->cornerFacet[L], fm = f->cornerFacet[M];
  if (fl < 0 || fm < 0) return false;
  const int32_t ol = NC_FacetKind_Orientation(f->kinds[fl]), om = NC_FacetKind_Orientation(f->kinds[fm]);
  // Two facets both facing up, or both down, meet without a silhouette between them.
  if (ol == om && ol < 2) return false;
  int32_t flag = 0;
  if (!NC_Facets_EdgeSide(f, L, M, &flag)) return false;
  auto pos = [v](int32_t i) { return v->positions + 3 * i; };
  auto nrm = [v](int32_t i) { return v->normals + 3 * i; };
  // Flag 0: the crease runs along the twin. The two half-edges trade places, start with end and
  // A normals with B: reversing the direction alone, with the sides kept, would turn the sign of
  // (nA x nB).(Q - P) and read every convex edge as concave. Traded whole, the crease comes out
  // the same whichever of the two half-edges is handed in.
  if (flag == 0) std::swap(L, M);
  *facetA = f->cornerFacet[L];
  *facetB = f->cornerFacet[M];
  // Half-edge L runs from cornerOther to cornerVertex; its twin M the other way.
  const double* P = pos(v->cornerOther[L]);
  const double* Q = pos(v->cornerVertex[L]);
  const double* nAP = nrm(v->cornerOther[L]);
  const double* nAQ = nrm(v->cornerVertex[L]);
  const double* nBQ = nrm(v->cornerOther[M]);
  const double* nBP = nrm(v->cornerVertex[M]);
  std::vector<NC_CreaseSeg> raw;
  // A silhouette inside one smooth face is smooth at both ends and still needs its wall.
  NC_Tess_EdgeCrease(t, P, Q, nAP, nAQ, nBQ, nBP, raw, true);
  const size_t before = out.size();
  for (const NC_CreaseSeg& s : raw)
    if (FacesAway(s.nAStart, s.nAEnd) || FacesAway(s.nBStart, s.nBEnd))
      NC_Tess_CreaseSplit(s, t->tool, 0.1 * t->tol, out);
  return out.size() > before;
}

void DrawFeatures(const NC_Loop& loop, bool normals) {
  for (int32_t i = 0; i < loop.count; ++i) {
    const NC_Feature& g = loop.features[i];
    const TPt3d s = NC_Feature_Start(&g), e = NC_Feature_End(&g);
    const double a[3] = {s.x, s.y, s.z}, b[3] = {e.x, e.y, e.z};
    NC_DrawSegment(a, b, 0);
    if (!normals) continue;
    const TPt3d ns = NC_Feature_NormalStart(&g), ne = NC_Feature_NormalEnd(&g);
    const double as[3] = {a[0] + ns.x, a[1] + ns.y, a[2] + ns.z}, be[3] = {b[0] + ne.x, b[1] + ne.y, b[2] + ne.z};
    NC_DrawSegment(a, as, 1);
    NC_DrawSegment(b, be, 1);
  }
}

void Put(const TPt3d& p, double* out) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }

// Step 1: the wall features, one per kept crease segment and per silhouette line still due.
void CollectFeatures(const NC_Tess* t, NC_Loop* loop) {
  const NC_Facets* f = &t->facets;
  const SBiTessVertices* v = t->vertices;
  const int32_t n = NC_Facets_Count(f);
  std::vector<NC_CreaseSeg> segs;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t g = NC_Facets_FaceId(f, i);
    double ls[3], lns[3], le[3], lne[3];
    bool lineDue = NC_Facets_BorderSilhouette(f, i, ls, lns, le, lne) &&
                   (Dot3(lns, lne) < 0.999 || DistXY(ls, le) >= NC_SmallTol);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t L = 3 * i + k;
      const int32_t M = v->cornerTwin[L];
      if (M < L) continue;
      segs.clear();
      int32_t fa = -1, fb = -1;
      if (!Segs(t, L, M, segs, &fa, &fb)) continue;
      const int32_t opposite = fa == i ? fb : fa;
      for (const NC_CreaseSeg& s : segs) {
        auto flat = [](const double* q) { return std::fabs(q[2]) < NC_ZeroTol; };
        bool useB;
        if (flat(s.nAStart) && !flat(s.nBStart)) useB = false;
        else if (flat(s.nBStart) && !flat(s.nAStart)) useB = true;
        else if (flat(s.nAStart) && flat(s.nAEnd) && flat(s.nBStart) && flat(s.nBEnd))
          useB = Dot3(s.nBStart, s.nBEnd) > Dot3(s.nAStart, s.nAEnd);
        else {
          // The side of the facet reaching lower hangs the wall.
          const int32_t lowB = NC_Facets_MinZ(f, opposite) < NC_Facets_MinZ(f, i) ? opposite : i;
          useB = lowB == fb;
        }
        const double* ns = useB ? s.nBStart : s.nAStart;
        const double* ne = useB ? s.nBEnd : s.nAEnd;
        if (Dot3(ns, ne) >= 0.999 && DistXY(s.start, s.end) < NC_SmallTol) continue;
        const int32_t ga = NC_Facets_FaceId(f, fa), gb = NC_Facets_FaceId(f, fb);
        const int32_t ca = FaceSelCode(ga), cb = FaceSelCode(gb);
        const int32_t code = (ca & 3) == 1 ? ca : (cb & 3) == 1 ? cb : Combined(ca, cb);
        NC_Feature feat;
        NC_Feature_Init(&feat);
        NC_Feature_MakeLineSrc(&feat, s.start, s.end, ns, ne, code, NC_Unset);
        feat.grid_index = std::min(ga, gb);
        feat.facet_index = ga <= gb ? fa : fb;
        NC_Loop_Append(loop, &feat);
        NC_Feature_Destroy(&feat);
        if (lineDue && ((Dist3(ls, s.start) <= NC_ZeroTol && Dist3(le, s.end) <= NC_ZeroTol) ||
                        (Dist3(ls, s.end) <= NC_ZeroTol && Dist3(le, s.start) <= NC_ZeroTol)))
          lineDue = false;
      }
    }
    if (lineDue) {
      int32_t code = FaceSelCode(g);
      if ((code & 3) == 2) code &= ~0xFF;
      NC_Feature feat;
      NC_Feature_Init(&feat);
      NC_Feature_MakeLineSrc(&feat, ls, le, lns, lne, code, NC_Unset);
      feat.grid_index = g;
      feat.facet_index = i;
      NC_Loop_Append(loop, &feat);
      NC_Feature_Destroy(&feat);
    }
  }
}

// A kind-5 facet hanging from the offset segment from a to b (the lower corner under b).
void HangFacet(NC_Tess* t, const double* a, const double* na, const double* b, const double* nb, double floor,
               int32_t code, int32_t face, int32_t facet) {
  const double low[3] = {b[0], b[1], floor};
  OffsetFacet o;
  OffsetFacet_Init(&o);
  OffsetFacet_SetWithNormals(&o, low, b, a, nb, nb, na, 0, 5, code, face, facet);
  t->offsetFacets.push_back(o);
}

struct Joint {
  NC_Feature* t;  // ends where p starts
  NC_Feature* p;
};

// Step 4: the rounded chain of facets about the common point of a convex joint.
void CornerFacets(NC_Tess* t, const Joint& j, double floor) {
  const NC_Tool* tool = t->tool;
  const TPt3d te = NC_Feature_End(j.t), ps = NC_Feature_Start(j.p);
  const double P[3] = {te.x, te.y, te.z}, Ps[3] = {ps.x, ps.y, ps.z};
  if (Dist3(P, Ps) > NC_ZeroTol) return;
  double nt[3], np[3], c[3];
  Put(NC_Feature_NormalEnd(j.t), nt);
  Put(NC_Feature_NormalStart(j.p), np);
  Cross3(nt, np, c);
  if (c[2] < 0) return;  // a concave turn: the walls cross there, nothing is open
  double o1[3], o2[3];
  tool->TipFromContact(P, nt, o1);
  tool->TipFromContact(P, np, o2);
  if (Dist3(o1, o2) < 0.05 * t->tol) return;
  const int32_t code = Combined(j.t->attribute, j.p->attribute);
  double bis[3] = {nt[0] + np[0], nt[1] + np[1], nt[2] + np[2]};
  if (!NC_Vec_NormalizeChecked(bis, bis)) {
    double td[3], pd[3];
    Put(NC_Feature_EndDir(j.t), td);
    Put(NC_Feature_StartDir(j.p), pd);
    for (int k = 0; k < 3; ++k) bis[k] = 0.5 * (pd[k] - td[k]);
    if (!NC_Vec_NormalizeChecked(bis, bis)) Copy3(bis, nt);
  }
  double axis[3];
  if (!NC_Vec_NormalizeChecked(c, axis)) {
    double td[3], pd[3];
    Put(NC_Feature_EndDir(j.t), td);
    Put(NC_Feature_StartDir(j.p), pd);
    Cross3(td, pd, axis);
    if (!NC_Vec_NormalizeChecked(axis, axis)) axis[0] = 0, axis[1] = 0, axis[2] = 1;
  }
  NC_EndPoint e;
  NC_EndPoint_Init(&e);
  NC_EndPoint_set2(&e, P, o1, nt, o2, np, code);
  const double F = tool->Reach();
  double a = 0.5;
  int32_t steps = 2;
  if (F > NC_PointTol) {
    a = std::acos(std::max(-1.0, 1 - 0.9 * t->tol / F));
    steps = std::max(2, int32_t(NC_EndPoint_TotalTurn(&e) / a + 0.5));
  }
  NC_EndPoint_Blend2(&e, axis, bis, steps, *tool);
  NC_EndPoint_Blend_3(&e, a, t->tol, *tool);
  const int32_t face = j.t->grid_index, facet = j.t->facet_index;
  for (int32_t i = 0; i + 1 < e.count; ++i)
    HangFacet(t, e.tips + 3 * i, e.normals + 3 * i, e.tips + 3 * (i + 1), e.normals + 3 * (i + 1), floor, code,
              face, facet);
  NC_EndPoint_Clear(&e);
}

// Step 3: the joint pairs of the features, face by face.
void Joints(NC_Tess* t, NC_Loop* all, double floor) {
  const int32_t n = all->count;
  if (n < 2) {
    return;
  }
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [all](int32_t a, int32_t b) { return all->features[a].grid_index < all->features[b].grid_index; });
  NC_Box2 box;
  NC_Loop_ComputeBox(all, &box);
  const double lo[3] = {box.xmin, box.ymin, 0}, hi[3] = {box.xmax, box.ymax, 0};
  NC_Dumpster starts, ends;
  NC_Dumpster_Init(&starts);
  NC_Dumpster_Init(&ends);
  NC_Dumpster_Layout(&starts, lo, hi, n, 2 * t->tol, kDumpsterMode);
  NC_Dumpster_Layout(&ends, lo, hi, n, 2 * t->tol, kDumpsterMode);
  std::deque<NC_Loop> runs;
  std::vector<NC_Feature**> lists;
  std::vector<int32_t*> endsLists;
  std::vector<std::vector<NC_Feature*>> chains;
  std::vector<Joint> joints;
  auto turns = [](const NC_Feature* a, const NC_Feature* b) {
    const TPt3d ta = NC_Feature_EndDir(a), tb = NC_Feature_StartDir(b);
    const TPt3d na = NC_Feature_NormalEnd(a), nb = NC_Feature_NormalStart(b);
    return ta.x * tb.x + ta.y * tb.y + ta.z * tb.z < 0.9 || na.x * nb.x + na.y * nb.y + na.z * nb.z < 0.999999999;
  };
  for (int32_t r = 0; r < n;) {
    int32_t e = r;
    const int32_t face = all->features[order[size_t(r)]].grid_index;
    while (e < n && all->features[order[size_t(e)]].grid_index == face) ++e;
    NC_Loop& run = runs.emplace_back();
    NC_Loop_Init(&run);
    NC_Loop_GetMemory(&run, e - r + 1);
    for (int32_t k = r; k < e; ++k) NC_Loop_Append(&run, &all->features[order[size_t(k)]]);
    NC_Feature** list = nullptr;
    int32_t* chainEnds = nullptr;
    int32_t chainCount = 0;
    NC_Loop_SortLoop(&run, 3, NC_ZeroTol, &list, &chainEnds, &chainCount);
    lists.push_back(list);
    endsLists.push_back(chainEnds);
    for (int32_t c = 0, first = 0; c < chainCount; first = chainEnds[c] + 1, ++c) {
      std::vector<NC_Feature*>& chain = chains.emplace_back(list + first, list + chainEnds[c] + 1);
      for (size_t k = 0; k + 1 < chain.size(); ++k)
        if (turns(chain[k], chain[k + 1])) joints.push_back({chain[k], chain[k + 1]});
      // A closed chain turns at its seam as well.
      if (chain.size() > 1) {
        const TPt3d a = NC_Feature_End(chain.back()), b = NC_Feature_Start(chain.front());
        const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        if (Dist3(pa, pb) <= NC_ZeroTol && turns(chain.back(), chain.front()))
          joints.push_back({chain.back(), chain.front()});
      }
      for (NC_Feature* g : chain) {
        NC_Dumpster_InsertFeatureEnd(&starts, 0, g);
        NC_Dumpster_InsertFeatureEnd(&ends, 1, g);
      }
    }
    r = e;
  }
  // Chain ends meeting the ends of chains of other faces.
  std::set<std::pair<const NC_Feature*, const NC_Feature*>> seen;
  for (const Joint& j : joints) seen.insert({j.t, j.p});
  for (const std::vector<NC_Feature*>& chain : chains) {
    for (NC_Feature* g : chain) g->in_walk = 1;
    NC_Feature* found = nullptr;
    int32_t bucket = 0;
    double d = 0;
    const TPt3d last = NC_Feature_End(chain.back()), first = NC_Feature_Start(chain.front());
    const double pl[3] = {last.x, last.y, last.z}, pf[3] = {first.x, first.y, first.z};
    if (NC_Dumpster_FindNearest(&starts, 3, 0, pl, NC_SmallTol, &bucket, &found, &d) &&
        seen.insert({chain.back(), found}).second)
      joints.push_back({chain.back(), found});
    if (NC_Dumpster_FindNearest(&ends, 3, 1, pf, NC_SmallTol, &bucket, &found, &d) &&
        seen.insert({found, chain.front()}).second)
      joints.push_back({found, chain.front()});
    for (NC_Feature* g : chain) g->in_walk = 0;
  }
  for (const Joint& j : joints) CornerFacets(t, j, floor);
  NC_Dumpster_Release(&starts);
  NC_Dumpster_Release(&ends);
  for (NC_Feature** l : lists)
    if (l) NC_Free(l, NC_CurrentMemTable);
  for (int32_t* l : endsLists)
    if (l) NC_Free(l, NC_CurrentMemTable);
  for (NC_Loop& run : runs) NC_Loop_Destroy(&run);
}

}  // namespace

bool NC_Tess_CreaseSegs(const NC_Tess* t, int32_t L, int32_t M, std::vector<NC_CreaseSeg>& out) {
  int32_t fa = -1, fb = -1;
  return Segs(t, L, M, out, &fa, &fb);
}

double NC_Tess_WallFloor(const NC_Tess* t) {
  const double reach = t->tool ? t->tool->Reach() : 0;
  return std::min(t->facets.box.zmin, t->facets.floorZ) - 2 * reach - t->tol;
}

void NC_Tess_BuildWalls(NC_Tess* t) {
  if (!NC_Tess_Usable(t) || !t->tool || NC_Facets_Count(&t->facets) == 0) return;
  NC_Loop all;
  NC_Loop_Init(&all);
  CollectFeatures(t, &all);
  // "SHOW4_B" draws the wall features, "SHOW4_BB" with their normals.
  if (NC_SwitchOn("SHOW4_B") || NC_SwitchOn("SHOW4_BB")) DrawFeatures(all, NC_SwitchOn("SHOW4_BB"));
  const double floor = NC_Tess_WallFloor(t);
  const size_t before = t->offsetFacets.size();
  for (int32_t i = 0; i < all.count; ++i) {
    const NC_Feature& g = all.features[i];
    double s[3], e[3], ns[3], ne[3], os[3], oe[3];
    Put(NC_Feature_Start(&g), s);
    Put(NC_Feature_End(&g), e);
    Put(NC_Feature_NormalStart(&g), ns);
    Put(NC_Feature_NormalEnd(&g), ne);
    t->tool->TipFromContact(s, ns, os);
    t->tool->TipFromContact(e, ne, oe);
    HangFacet(t, os, ns, oe, ne, floor, g.attribute, g.grid_index, g.facet_index);
  }
  Joints(t, &all, floor);
  if (NC_SwitchOn("SHOW4_C"))
    for (size_t i = before; i < t->offsetFacets.size(); ++i) OffsetFacet_DebugDraw(&t->offsetFacets[i]);
  NC_Loop_Destroy(&all);
}

namespace {

// One kind-7 facet over the triangle a, b, c of a gap, turned to face the way the surface
// normals there do; the same moved by d into the facets' own offset facets.
void SeamFacet(NC_Tess* t, const double* a, const double* b, const double* c, const double* na, const double* nb,
               const double* nc, const double* mean, double d, int32_t code, int32_t face, int32_t facet) {
  OffsetFacet o;
  OffsetFacet_Init(&o);
  OffsetFacet_SetWithNormals(&o, a, b, c, na, nb, nc, 0, 7, code, face, facet);
  const bool swap = Dot3(o.planeNormal, mean) < 0;
  if (swap) OffsetFacet_SetWithNormals(&o, a, c, b, na, nc, nb, 0, 7, code, face, facet);
  t->offsetFacets.push_back(o);
  OffsetFacet m;
  OffsetFacet_Init(&m);
  if (swap) OffsetFacet_SetOffset(&m, a, c, b, na, nc, nb, d, 0, 7, code, face, facet);
  else OffsetFacet_SetOffset(&m, a, b, c, na, nb, nc, d, 0, 7, code, face, facet);
  NC_Facets_AddOffsetFacet(&t->facets, m);
}

bool Excluded(NC_FacetKind k) { return k == 2 || k == 5 || k == 8; }
bool Negative(NC_FacetKind k) { return NC_FacetKind_Orientation(k) == 1; }

}  // namespace

void NC_Tess_ConeSeams(NC_Tess* t, double zeroTol, double d) {
  if (!NC_Tess_Usable(t)) return;
  NC_Facets* f = &t->facets;
  const SBiTessVertices* v = t->vertices;
  const int32_t n = NC_Facets_Count(f);
  auto pos = [v](int32_t i) { return v->positions + 3 * i; };
  auto nrm = [v](int32_t i) { return v->normals + 3 * i; };
  for (int32_t r = 0; r < n;) {
    const int32_t face = NC_Facets_FaceId(f, r);
    int32_t e = r;
    while (e < n && NC_Facets_FaceId(f, e) == face) ++e;
    const int32_t first = r;
    r = e;
    if (NC_Facets_FaceClass(f, first) != 1) continue;
    const int32_t code = FaceSelCode(face);
    for (int32_t i = first; i < e; ++i) {
      if (Negative(f->kinds[i])) continue;
      bool concave = false;
      for (int32_t k = 0; k < 3 && !concave; ++k) {
        const int32_t L = 3 * i + k, M = v->cornerTwin[L];
        if (M < 0 || M >= v->cornerCount) continue;
        const int32_t j = f->cornerFacet[M];
        if (j < 0 || NC_Facets_FaceId(f, j) != face) continue;
        const bool outer = !Negative(f->kinds[j]);
        if (outer && M < L) continue;  // handled from the other side
        if (Excluded(f->kinds[i]) && Excluded(f->kinds[j])) continue;
        // A's copies of the edge ends P, Q and B's.
        const int32_t aP = v->cornerOther[L], aQ = v->cornerVertex[L];
        const int32_t bP = v->cornerVertex[M], bQ = v->cornerOther[M];
        if (i == first) {
          // Offset facets of a concave face overlap instead of opening: nothing to fill.
          double cP[3], cQ[3];
          Cross3(nrm(aP), nrm(bP), cP);
          Cross3(nrm(aQ), nrm(bQ), cQ);
          const double D[3] = {pos(aQ)[0] - pos(aP)[0], pos(aQ)[1] - pos(aP)[1], pos(aQ)[2] - pos(aP)[2]};
          if (!(std::sqrt(Dot3(cP, cP)) < 1e-9 && std::sqrt(Dot3(cQ, cQ)) < 1e-9) && Dot3(cP, D) < 0 && Dot3(cQ, D) < 0)
            concave = true;
          if (concave) break;
        }
        const bool openP = Dist3(pos(aP), pos(bP)) > zeroTol, openQ = Dist3(pos(aQ), pos(bQ)) > zeroTol;
        if (!openP && !openQ) continue;
        double mean[3];
        for (int c = 0; c < 3; ++c) mean[c] = nrm(aP)[c] + nrm(aQ)[c] + nrm(bP)[c] + nrm(bQ)[c];
        // The gap between the two copies of the edge: one triangle where it closes at an end,
        // two over the strip where it is open at both.
        if (openQ)
          SeamFacet(t, pos(aP), pos(aQ), pos(bQ), nrm(aP), nrm(aQ), nrm(bQ), mean, d, code, face, i);
        if (openP)
          SeamFacet(t, pos(aP), pos(bQ), pos(bP), nrm(aP), nrm(bQ), nrm(bP), mean, d, code, face, i);
      }
      if (concave) break;
    }
  }
}
