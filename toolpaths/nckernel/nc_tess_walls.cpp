// Wall offset facets of a tessellation: a crease segment along which a facet facing the cutter
// meets one facing away is split until its offset follows its chord.
#include <cmath>
#include <cstring>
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
