// The level cut of crease and silhouette edges: the bands their tips sweep, and the vertical
// panels under silhouettes, cut by horizontal planes into loop features.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

// The low 16 bits are zero, so a masked id byte can be added below without a carry into the upper
// half.
constexpr int32_t kEdgeAttributeBase = 0x1EAF0000;

bool On(int32_t n) { return IsDebugSwitchOn(GetDebugSwitches(), n) != 0; }
double XY(const double* a, const double* b) { return std::sqrt(NC_DistSq2d(a, b)); }
double Dist3(const double* a, const double* b) { return std::sqrt(NC_DistSq3d(a, b)); }
void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

struct Corner {
  // h is the corner's height over the cutting plane, negative below it. The cut tests only the
  // sign and ratio of these heights.
  double p[3], n[3], h;
};

// The scratch lists of one call: segment starts, ends and ids, grown as the fans need.
struct Scratch {
  double* starts = nullptr;
  double* ends = nullptr;
  int32_t* ids = nullptr;
  int32_t capacity = 0;
  ~Scratch() {
    for (void* b : {static_cast<void*>(starts), static_cast<void*>(ends), static_cast<void*>(ids)})
      if (b) NC_Free(b, NC_CurrentMemTable);
  }
  // Grows only, and is called while the lists hold no segments still needed. The capacity is
  // raised last: if one of the three requests throws, the old capacity still describes lists that
  // are at least that long, and the destructor frees whatever each pointer holds.
  void Reserve(int32_t n) {
    if (n <= capacity) return;
    const int32_t points = n * 3 * int32_t(sizeof(double));
    starts = static_cast<double*>(NC_Realloc(starts, points, NC_Tag_EdgeZCut, NC_CurrentMemTable));
    ends = static_cast<double*>(NC_Realloc(ends, points, NC_Tag_EdgeZCut, NC_CurrentMemTable));
    ids = static_cast<int32_t*>(NC_Realloc(ids, n * int32_t(sizeof(int32_t)), NC_Tag_EdgeZCut, NC_CurrentMemTable));
    capacity = n;
  }
};

// Stamps the feature added last, so it must follow its Add call directly, before anything else is
// appended to the loop. The edge and the end point are kept as plain addresses; the feature does
// not own them.
void Provenance(NC_Loop* loop, const NC_Edge* e, const NC_EndPoint* t, int32_t id, int32_t kind, int32_t fit) {
  NC_Feature* f = loop->features + loop->count - 1;
  f->creator = 24;
  f->source_ref_a = reinterpret_cast<uint64_t>(e);
  f->source_ref_b = reinterpret_cast<uint64_t>(t);
  f->joint_attribute = id;
  f->kind = kind;
  f->fit = fit;
}

// C + r * unit(p - C) in XY, at C's height.
void OnCircle(const double* C, double r, const double* p, double* out) {
  // With C at (1, 2), r = 10 and p at (4, 6), d is (3, 4), the unit vector (0.6, 0.8) and the
  // result (7, 10).
  double d[3] = {p[0] - C[0], p[1] - C[1], 0}, u[3];
  NC_Vec_NormalizeXY(d, u);
  out[0] = C[0] + r * u[0];
  out[1] = C[1] + r * u[1];
  out[2] = C[2];
}

}  // namespace

// Compares the chord between the outermost tips of t and its successor with the chord between
// their surface points. A negative dot product means the tips run against the edge, so a panel
// hung from them would face backwards. If either chord is shorter than tol, or an end point has no
// tips, no direction can be judged and the answer is false.
bool NC_EndPoint_PanelReversed(const NC_EndPoint* t, double tol) {
  const NC_EndPoint* w = t->next;
  if (!w || Dist3(t->point, w->point) < tol || t->count < 1 || w->count < 1) return false;
  const double* a = t->tips + 3 * (t->count - 1);
  const double* b = w->tips + 3 * (w->count - 1);
  const double c[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double d[3] = {w->point[0] - t->point[0], w->point[1] - t->point[1], w->point[2] - t->point[2]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) >= tol && c[0] * d[0] + c[1] * d[1] + c[2] * d[2] < 0;
}

// Walks the left, top and right sides of the panel in that order and takes the first two that meet
// the plane. With both top corners at 5, the floor at 0 and z = 2, the left and right sides are
// cut. With tl at 5 and tr at 1, the left side is cut at 2 and the top three quarters of the way
// along, and the right side is not asked. Returns 1 with both points set, -1 when fewer than two
// sides are met.
int32_t NC_Edge_CutPanel(double z, const double* tl, const double* bl, const double* br, const double* tr, double* p1,
                         double* p2, double* n1, double* n2) {
  // The panel has no blended normals of its own, so the segment cutter is fed straight-up ones and
  // its normal output goes to scratch. The caller orients the panel's segment from the fan's last
  // normal instead.
  const double up[3] = {0, 0, 1};
  Copy3(n1, up);
  Copy3(n2, up);
  double scratch[3];
  const bool left = NC_Segment_AtZ(bl, tl, up, up, z, p1, scratch);
  // The top cut fills whichever end is still open: p2 after a left cut, otherwise p1, which leaves
  // p2 for the right side.
  const bool top = NC_Segment_AtZ(tl, tr, up, up, z, left ? p2 : p1, scratch);
  if (!left && !top) return -1;
  if (left && top) return 1;
  return NC_Segment_AtZ(tr, br, up, up, z, p2, scratch) ? 1 : -1;
}

// Cuts the four-cornered patch between fan steps l and l + 1 of two neighbouring end points.
// Returns 0 when the plane leaves no usable segment, 1 for a segment from P1 to P2 with its
// blended normals, and -1 for a segment whose contact lines cross. Both fans must hold entry l +
// 1.
int32_t NC_Edge_CutPatch(const NC_Tool& tool, double z, double tol, const NC_EndPoint* t, const NC_EndPoint* w,
                         int32_t l, double* P1, double* P2, double* N1, double* N2) {
  Corner c[4];  // a0, a1, b0, b1
  const NC_EndPoint* src[4] = {t, t, w, w};
  const int32_t at[4] = {l, l + 1, l, l + 1};
  for (int i = 0; i < 4; ++i) {
    Copy3(c[i].p, src[i]->tips + 3 * at[i]);
    Copy3(c[i].n, src[i]->normals + 3 * at[i]);
    c[i].h = c[i].p[2] - z;
  }
  const double* pt = t->point;
  const double* pw = w->point;
  const double e = NC_ZeroTol * 0.001;
  // A patch lying wholly in the plane has no single cut line, so it gives none.
  if (c[0].h == 0 && c[1].h == 0 && c[2].h == 0 && c[3].h == 0) return 0;
  const int sides[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  int changes = 0;
  // Sign changes around a ring come in pairs, so more than two means all four: heights +, -, -, +
  // for a0, a1, b0, b1. Exchanging a0 and b0 gives -, -, +, +, which only the two sides between
  // the end points cross.
  for (auto& s : sides) changes += c[s[0]].h * c[s[1]].h < 0;
  if (changes > 2) {  // a twisted patch: a0 and b0 change places, their contact points stay
    std::swap(c[0].p, c[2].p);
    std::swap(c[0].n, c[2].n);
    std::swap(c[0].h, c[2].h);
  }
  // The contact point for each end of each side, in the order of the sides table. Along one fan it
  // stays the same; between the fans it moves from pt to pw.
  const double* contacts[4][2] = {{pt, pt}, {pt, pw}, {pt, pw}, {pw, pw}};
  int found = 0;
  double B1[3] = {0, 0, 0}, B2[3] = {0, 0, 0};
  bool done = false;
  auto interpolate = [&](const Corner& p, const Corner& q, const double* cp, const double* cq, double* X, double* N,
                         double* B) {
    // Heights -1 and 3 give s = 1 / 4, a quarter of the way from p to q. Scaling both by 100 keeps
    // that ratio while lifting tiny heights clear of the tolerance; two zero heights skip the loop
    // and give s = 0.
    double m = std::fabs(p.h), o = std::fabs(q.h);
    while (m + o < NC_PointTol && m + o > 0) m *= 100, o *= 100;
    const double s = m + o > 0 ? m / (m + o) : 0;
    for (int i = 0; i < 3; ++i) {
      X[i] = p.p[i] + s * (q.p[i] - p.p[i]);
      N[i] = (1 - s) * p.n[i] + s * q.n[i];
    }
    // Set outright, so rounding in the blend cannot lift the point off the plane.
    X[2] = z;
    // Coinciding tips leave no length to measure a fraction along, so the tool works the contact
    // point back from the tip and normal.
    if (Dist3(p.p, q.p) < NC_ZeroTol) {
      tool.ContactFromTip(X, N, B);
      return;
    }
    double num = Dist3(X, p.p), den = Dist3(q.p, p.p);
    while (den < NC_PointTol && den > 0) num *= 100, den *= 100;
    const double s2 = den > 0 ? num / den : 0;
    for (int i = 0; i < 3; ++i) B[i] = cp[i] + s2 * (cq[i] - cp[i]);
  };
  for (int k = 0; k < 4 && !done; ++k) {
    const Corner& p = c[sides[k][0]];
    const Corner& q = c[sides[k][1]];
    const double* cp = contacts[k][0];
    const double* cq = contacts[k][1];
    // A corner exactly on the plane counts as below it: heights 0 and 2 cross, 0 and -2 do not.
    // This half-open rule keeps the number of crossed sides even and stops a patch that only
    // touches the plane from beneath giving a segment.
    const bool crossed = (p.h < 0 && 0 < q.h) || (p.h > 0 && 0 > q.h) || (p.h == 0 && 0 < q.h) || (p.h > 0 && q.h == 0);
    if (!crossed) continue;
    // Both ends are practically on the plane, where a ratio of heights would be noise. A side with
    // length in plan is taken whole as the segment; a shorter one can only supply a single end.
    if (std::fabs(p.h) < e && std::fabs(q.h) < e) {
      if (XY(p.p, q.p) > e) {
        Copy3(P1, p.p), Copy3(N1, p.n), Copy3(B1, cp);
        Copy3(P2, q.p), Copy3(N2, q.n), Copy3(B2, cq);
        P1[2] = P2[2] = z;
        found = 2;
        done = true;
        break;
      }
      if (found == 1) {
        if (XY(P1, p.p) < e) continue;
        Copy3(P2, q.p), Copy3(N2, q.n), Copy3(B2, cq);
        P2[2] = z;
        found = 2;
        done = true;
        break;
      }
      Copy3(P1, p.p), Copy3(N1, p.n), Copy3(B1, cp);
      P1[2] = z;
      found = 1;
    }
    double X[3], N[3], B[3];
    interpolate(p, q, cp, cq, X, N, B);
    if (found == 0) {
      Copy3(P1, X), Copy3(N1, N), Copy3(B1, B);
      found = 1;
    } else {
      Copy3(P2, X), Copy3(N2, N), Copy3(B2, B);
      // A second crossing at the same place as the first, as near a shared corner, does not finish
      // the search. found stays 1 and a later side may overwrite P2.
      if (XY(P1, P2) > e) {
        found = 2;
        done = true;
      }
    }
  }
  if (found < 2) return 0;
  if (XY(P1, P2) < NC_TinyTol) return 0;
  // Crossing lines from contact point to tip mean the band folds over itself between the two ends.
  // End points that coincide in plan share one contact position, so the test is not applied to
  // them.
  int32_t result = XY(pt, pw) < NC_PointTol || !NC_Segment_Crosses2(B1, P1, B2, P2, 0) ? 1 : -1;
  // Contacts closer than tol are too near for the crossing to count, and the segment is kept.
  if (XY(B1, B2) < tol) result = 1;
  // Orientation: the surface normal's horizontal part to the right of travel.
  double Va[3], Vb[3];
  NC_Vec_Cross(c[0].n, c[1].n, Va);
  NC_Vec_Cross(c[2].n, c[3].n, Vb);
  // Of the two fans' turning axes, the one with the larger vertical part is compared with the
  // travel from pt to pw. The sign picks the winding of both triangles below, so their normals
  // face the same way.
  const double* V = std::fabs(Va[2]) > std::fabs(Vb[2]) ? Va : Vb;
  const double D[3] = {pw[0] - pt[0], pw[1] - pt[1], pw[2] - pt[2]};
  const bool forward = V[0] * D[0] + V[1] * D[1] + V[2] * D[2] >= 0;
  const double *u0 = c[0].p, *u1 = forward ? c[3].p : c[2].p, *u2 = forward ? c[2].p : c[3].p;
  const double *w0 = c[0].p, *w1 = forward ? c[1].p : c[3].p, *w2 = forward ? c[3].p : c[1].p;
  double U[3], W[3], d0, d1;
  const bool hasU = NC_Plane_Normal(u0, u1, u2, U, &d0), hasW = NC_Plane_Normal(w0, w1, w2, W, &d1);
  double Fp[3];
  for (int i = 0; i < 3; ++i) {
    // The patch is split along the diagonal a0 to b1, and the two triangle normals are averaged
    // while they agree. If they oppose each other, or neither triangle has a plane, the blended
    // normals at the cut ends are used.
    if (hasU && hasW) Fp[i] = U[0] * W[0] + U[1] * W[1] + U[2] * W[2] >= 0 ? (U[i] + W[i]) / 2 : (N1[i] + N2[i]) / 2;
    else if (hasU) Fp[i] = U[i];
    else if (hasW) Fp[i] = W[i];
    else Fp[i] = (N1[i] + N2[i]) / 2;
  }
  double F[3];
  for (int i = 0; i < 3; ++i) F[i] = (Fp[i] + N1[i] + N2[i]) / 3;
  const double dx = P2[0] - P1[0], dy = P2[1] - P1[1];
  // (dy, -dx) points to the right of travel. With F = (1, 0) and travel (0, 1) the value is 1 and
  // the order stays; travel (0, -1) gives -1, and ends and normals are exchanged together.
  if (F[0] * dy - F[1] * dx < 0) {
    for (int i = 0; i < 3; ++i) std::swap(P1[i], P2[i]), std::swap(N1[i], N2[i]);
  }
  return result;
}

// For each level and edge, neighbouring end points are taken in pairs. The patches between their
// fans, and for silhouettes the panel below, are cut into scratch segments, which are then added
// to the loop as one arc with tails or as single lines. New features are appended after those
// already in the loop.
void NC_Edge_ZCut(const NC_Edge* edges, const NC_Tool& tool, int32_t levelCount, const double* levels, double tol,
                  NC_Loop* loop) {
  if (!edges) return;
  const double r = tool.Reach();
  const bool lineSwitch = On(kSwitchLine);
  const double floor = edges->zMin;
  Scratch s;
  for (int32_t li = 0; li < levelCount; ++li) {
    const double z = levels[li];
    for (const NC_Edge* e = edges; e; e = e->next) {
      if (e->endCount < 2 || e->kind == 2 || !e->head || z < e->zMin || z > e->zMax) continue;
      s.Reserve(e->head->count + 1);
      // Marks where this edge's features begin at this level, so the arc fitting at the end leaves
      // earlier ones alone.
      const int32_t c0 = loop->count;
      int32_t pairs = 0;
      for (const NC_EndPoint* t = e->head; t && t->next && pairs < e->endCount - 1; t = t->next, ++pairs) {
        const NC_EndPoint* w = t->next;
        const bool silhouette = e->kind == NC_EdgeSilhouette;
        if (!(z <= t->zMax || z <= w->zMax)) continue;
        // A plane below both tip ranges misses the band, but on a silhouette it may still meet the
        // panel hanging under the tips, so silhouettes go on.
        if (!silhouette && !(t->zMin <= z || w->zMin <= z)) continue;
        const double* P = t->point;
        const double* Q = w->point;
        // End points above one another in plan: their tips turn around one vertical line, so the
        // cut should follow a circle about it.
        const bool vertical = !silhouette && XY(P, Q) < NC_PointTol;
        const bool horizontal = std::fabs(P[2] - Q[2]) < NC_ZeroTol;
        // Room for every patch of the pair and one panel. The lists may move here, so pointers
        // into them are taken only afterwards.
        s.Reserve(std::max(t->count, w->count) + 1);
        int32_t n = 0;
        // Patches join entries of equal index, so fans of 5 and 4 entries give 3 patches and the
        // fifth entry is not used.
        const int32_t steps = std::min(t->count, w->count);
        for (int32_t l = 0; l + 1 < steps; ++l) {
          double p1[3], p2[3], n1[3], n2[3];
          const int32_t res = NC_Edge_CutPatch(tool, z, tol, t, w, l, p1, p2, n1, n2);
          if (res == 1) {
            Copy3(s.starts + 3 * n, p1);
            Copy3(s.ends + 3 * n, p2);
            s.ids[n++] = t->id;
          } else if (res == -1 && vertical) {
            n = 0;
            break;
          }
        }
        if (silhouette && t->count > 0 && w->count > 0 && !NC_EndPoint_PanelReversed(t, NC_PointTol)) {
          const double* tl = t->tips + 3 * (t->count - 1);
          const double* tr = w->tips + 3 * (w->count - 1);
          const double bl[3] = {tl[0], tl[1], floor}, br[3] = {tr[0], tr[1], floor};
          double p1[3], p2[3], n1[3], n2[3];
          if (NC_Edge_CutPanel(z, tl, bl, br, tr, p1, p2, n1, n2) == 1) {
            double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}, u[3];
            NC_Vec_Normalize(d, u);
            const double* N = t->normals + 3 * (t->count - 1);
            // Same rule as for the patches: the normal's horizontal part lies to the right of
            // travel, otherwise the ends are exchanged.
            const bool keep = N[0] * u[1] - N[1] * u[0] > 0;
            Copy3(s.starts + 3 * n, keep ? p1 : p2);
            Copy3(s.ends + 3 * n, keep ? p2 : p1);
            // An id with the bit of value 4 set keeps only bits 3 to 7 on top of the base: 0x2C
            // becomes 0x1EAF0028. Other ids pass unchanged.
            s.ids[n++] = (t->id & 4) ? kEdgeAttributeBase + (t->id & 0xF8) : t->id;
          }
        }
        if (n == 0) continue;
        bool sameIds = true;
        for (int32_t i = 1; i < n; ++i) sameIds = sameIds && s.ids[i] == s.ids[0];
        // Three or more segments with one id around a vertical edge are replaced by a true arc.
        // Mixed ids stay as lines, since one arc can carry only one id.
        if (n >= 3 && vertical && sameIds && !lineSwitch) {
          // The turn is read from the longest segment, where the sign of the cross product suffers
          // least from rounding.
          int32_t longest = 0;
          double best = -1;
          for (int32_t i = 0; i < n; ++i) {
            const double len = XY(s.starts + 3 * i, s.ends + 3 * i);
            if (len > best) best = len, longest = i;
          }
          const double* st = s.starts + 3 * longest;
          const double* en = s.ends + 3 * longest;
          const double a[2] = {st[0] - P[0], st[1] - P[1]}, b[2] = {en[0] - P[0], en[1] - P[1]};
          const bool ccw = a[0] * b[1] - a[1] * b[0] >= 0;
          // Tells how the segments are chained. Stored a to b, b to c, c to d, d2 is the distance
          // from b to b, zero, so the list runs forwards; when d1 is the smaller, it runs
          // backwards.
          const double d1 = XY(s.starts, s.ends + 3), d2 = XY(s.starts + 3, s.ends);
          auto S_ = [&](int32_t i) { return s.starts + 3 * i; };
          auto E_ = [&](int32_t i) { return s.ends + 3 * i; };
          const double *S, *E, *M1, *M2;
          // The four cases all make S to E run counterclockwise about P. M1 and M2 are the inner
          // neighbours of S and E. For a forward counterclockwise list a to d, S = a, M1 = b, M2 =
          // c and E = d.
          if (ccw && d1 <= d2) S = S_(n - 1), E = E_(0), M1 = S_(n - 2), M2 = E_(1);
          else if (ccw) S = S_(0), E = E_(n - 1), M1 = S_(1), M2 = E_(n - 2);
          else if (d1 <= d2) S = E_(0), E = S_(n - 1), M1 = E_(1), M2 = S_(n - 2);
          else S = E_(n - 1), E = S_(0), M1 = E_(n - 2), M2 = S_(1);
          const double C[3] = {P[0], P[1], z};
          double A[3], B[3];
          OnCircle(C, r, S, A);
          OnCircle(C, r, E, B);
          const int32_t id = s.ids[0];
          const double small = NC_PointTol / 100;
          double Sz[3] = {S[0], S[1], z}, Ez[3] = {E[0], E[1], z};
          // S is off the reach circle, so the first segment is not part of the arc. It becomes a
          // straight tail from S to M1's place on the circle, and the arc starts there. The far
          // end is treated alike.
          if (XY(A, S) > small) {
            OnCircle(C, r, M1, A);
            NC_Loop_AddLine(loop, Sz, A, id, -100);
            Provenance(loop, e, t, id, NC_Kind_VEdge, NC_Fit_Tail);
            if (On(kSwitchShow4E)) {
              double m[3];
              NC_Point_Mid(m, Sz, A);
              NC_DrawMarker(m, NC_UnitScale * 0.05, 2);
            }
          }
          if (XY(B, E) > small) {
            OnCircle(C, r, M2, B);
            NC_Loop_AddLine(loop, B, Ez, id, -100);
            Provenance(loop, e, t, id, NC_Kind_VEdge, NC_Fit_Tail);
            if (On(kSwitchShow4E)) {
              double m[3];
              NC_Point_Mid(m, B, Ez);
              NC_DrawMarker(m, NC_UnitScale * 0.05, 2);
            }
          }
          // Added after the tails because either of them may have moved A or B.
          NC_Loop_AddArcAt(loop, C, r, A, B, 1, id, -100);
          Provenance(loop, e, t, id, NC_Kind_VEdge, NC_Fit_Exact);
          continue;
        }
        for (int32_t i = 0; i < n; ++i) {
          NC_Loop_AddLine(loop, s.starts + 3 * i, s.ends + 3 * i, s.ids[i], -1);
          if (vertical) Provenance(loop, e, t, s.ids[i], NC_Kind_VEdge, n < 3 ? NC_Fit_Tail : NC_Fit_Approx);
          else Provenance(loop, e, t, s.ids[i], horizontal ? NC_Kind_HEdge : NC_Kind_Edge, NC_Fit_Approx);
        }
      }
      // Runs once all pairs of the edge are in. Only a connected run is offered for fitting, and
      // the box is recomputed only when the fit reports success.
      if (loop->count > c0 && !lineSwitch && NC_Loop_IsConnected(loop, c0, NC_ZeroTol)) {
        if (NC_Loop_FitArcs(loop, c0, 5, tol * 0.01, tol * 0.1, false)) NC_Loop_ComputeBox(loop, nullptr);
      }
    }
  }
}
