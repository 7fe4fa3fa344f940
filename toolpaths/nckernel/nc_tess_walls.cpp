// Wall offset facets of a tessellation: a crease segment along which a facet facing the cutter
// meets one facing away is split until its offset follows its chord.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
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

bool NC_Tess_CreaseSegs(const NC_Tess* t, int32_t L, int32_t M, std::vector<NC_CreaseSeg>& out) {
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
  // Half-edge L runs from cornerOther to cornerVertex; its twin M the other way.
  const double* P = pos(v->cornerOther[L]);
  const double* Q = pos(v->cornerVertex[L]);
  const double* nAP = nrm(v->cornerOther[L]);
  const double* nAQ = nrm(v->cornerVertex[L]);
  const double* nBQ = nrm(v->cornerOther[M]);
  const double* nBP = nrm(v->cornerVertex[M]);
  std::vector<NC_CreaseSeg> raw;
  NC_Tess_EdgeCrease(t, P, Q, nAP, nAQ, nBQ, nBP, raw);
  const size_t before = out.size();
  for (const NC_CreaseSeg& s : raw)
    if (FacesAway(s.nAStart, s.nAEnd) || FacesAway(s.nBStart, s.nBEnd))
      NC_Tess_CreaseSplit(s, t->tool, 0.1 * t->tol, out);
  return out.size() > before;
}
