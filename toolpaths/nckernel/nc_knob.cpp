/*
 * Builds the patch of surface that the cutter tip sweeps around one vertex, then slices it by
 * level, tests points against it and hands it out as facets. End points are collected first
 * through AddPoint, CloseGaps can add bridges between their loose ends, and ComputePoints turns
 * every collected tip into a fan, linked into one chain per end point. Two neighbouring fans of a
 * chain span a row of four-cornered cells, and slicing, point tests, export and mesh drawing walk
 * those cells. AddPoint clears the computed flag, so ComputePoints has to run after the last point
 * is added and before the chains are read.
 */
#include "toolpaths/nckernel/nc_knob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dist3(const double* a, const double* b) { return std::sqrt(NC_DistSq3d(a, b)); }
const double* Tip(const NC_EndPoint* e, int32_t i) { return e->tips + 3 * i; }
const double* Nor(const NC_EndPoint* e, int32_t i) { return e->normals + 3 * i; }

// The features appended since `from` get the knob's provenance.
void Mark(NC_Loop* loop, int32_t from, int32_t creator, int32_t kind, uint64_t a, uint64_t b, int32_t joint,
          const int32_t* fits) {
  // The caller supplies one fit for every feature appended since `from`. With from = 7 and two new
  // features, features 7 and 8 take fits[0] and fits[1].
  for (int32_t i = from; i < loop->count; ++i) {
    NC_Feature* f = loop->features + i;
    f->creator = creator;
    f->kind = kind;
    f->source_ref_a = a;
    f->source_ref_b = b;
    f->joint_attribute = joint;
    f->fit = fits[i - from];
  }
}

// Features record their source as an address, so such a reference has a meaning only as long as
// the knob or fan it names stays where it is.
uint64_t Ref(const void* p) { return reinterpret_cast<uint64_t>(p); }

// A knob without a chains array is left alone, so ComputePoints can call this before every build.
// The pointer is cleared because the readers take a null array to mean that there is no mesh.
void FreeChains(NC_Knob* k) {
  if (!k->chains) return;
  for (int32_t i = 0; i < k->count; ++i) NC_EndPoint_FreeChain(&k->chains[i]);
  NC_Free(k->chains, NC_CurrentMemTable);
  k->chains = nullptr;
}

// The crossing of the side p-q with the level: opposite sides, or one end at the level and the
// other on the side `other` (+1 above, -1 below).
bool SideCrossing(double z, const double* p, const double* q, const double* np, const double* nq, int other,
                  double* x, double* nx) {
  // A side lying wholly at the level gives no crossing. An end exactly at the level counts on one
  // chosen side, so a polyline passing through the level at a tip is counted once and not twice:
  // with other = +1 the side below the tip is refused and the side above it accepted.
  const double hp = p[2] - z, hq = q[2] - z;
  const bool crosses = (hp < 0 && hq > 0) || (hp > 0 && hq < 0) || (hp == 0 && hq * other > 0) ||
                       (hq == 0 && hp * other > 0);
  if (!crosses) return false;
  // Scaling both heights by the same factor leaves their ratio as it was and keeps the division
  // away from tiny sums. The loop ends because a crossing side has at least one height that is not
  // zero. Heights of 2 below and 6 above give u = 0.25.
  double m = std::fabs(hp), o = std::fabs(hq);
  while (m + o < NC_PointTol) m *= 100, o *= 100;
  const double u = m / (m + o);
  for (int i = 0; i < 3; ++i) {
    x[i] = p[i] + u * (q[i] - p[i]);
    nx[i] = np[i] + u * (nq[i] - np[i]);
  }
  // The level is written exactly, since interpolation could miss it by a rounding error and later
  // comparisons with z use equality.
  x[2] = z;
  return true;
}

// The cell's two triangles with their normals, oriented to agree with the normal at r[k].
struct Tri {
  // The pointers lead into the tip and normal arrays of the fans, so a Tri can be used only while
  // the knob's chains exist.
  const double *a, *b, *c, *na, *nb, *nc;
};
// Both triangles share the diagonal from r[k] to s[k + 1]. The caller keeps k + 1 below the tip
// count of both fans; the winding is settled afterwards by Orient.
void CellTriangles(const NC_EndPoint* r, const NC_EndPoint* s, int32_t k, Tri out[2]) {
  out[0] = {Tip(r, k), Tip(s, k), Tip(s, k + 1), Nor(r, k), Nor(s, k), Nor(s, k + 1)};
  out[1] = {Tip(r, k), Tip(s, k + 1), Tip(r, k + 1), Nor(r, k), Nor(s, k + 1), Nor(r, k + 1)};
}
// False for a degenerate triangle; otherwise the triangle turned to face the reference normal.
bool Orient(Tri* t, const double* reference) {
  double n[3], d;
  if (!NC_Plane_Normal(t->a, t->b, t->c, n, &d)) return false;
  if (n[0] * reference[0] + n[1] * reference[1] + n[2] * reference[2] < 0) {
    // Two corners change places to flip the winding, and their normals go with them so that every
    // corner keeps its own normal.
    std::swap(t->b, t->c);
    std::swap(t->nb, t->nc);
  }
  return true;
}


// Visits the triangles of one knob's mesh that face the way of their cell's normal, cell by cell
// along every chain. Stops at the first visit that returns false; true when it ran to the end.
template <class Visit>
bool ForEachFacingTriangle(const NC_Knob* k, Visit visit) {
  for (int32_t i = 0; i < k->count; ++i)
    for (const NC_EndPoint* r = k->chains[i]; r && r->next; r = r->next) {
      const NC_EndPoint* s = r->next;
      // Neighbouring fans may differ in their number of tips; cells are formed as far as the
      // shorter one reaches.
      const int32_t m = std::min(r->count, s->count);
      for (int32_t c = 0; c + 1 < m; ++c) {
        Tri t[2];
        CellTriangles(r, s, c, t);
        for (Tri& tri : t) {
          // Fans of one chain run towards the same offset point, so a cell near it can collapse to
          // a single triangle. The degenerate half is passed over without ending the walk.
          if (!Orient(&tri, Nor(r, c))) continue;
          if (!visit(tri)) return false;
        }
      }
    }
  return true;
}

}  // namespace

// Nothing is released here: pointers are simply overwritten, so the record must be fresh or have
// had its blocks freed. The link to the next knob is lost as well, which is why ResetList saves it
// first.
void NC_Knob_Init(NC_Knob* k, int32_t id) {
  k->count = 0;
  k->id = id;
  for (int i = 0; i < 3; ++i) k->centre[i] = k->offset_point[i] = k->normal[i] = 0;
  k->computed = 0;
  k->first = k->last = nullptr;
  k->chains = nullptr;
  k->zmin = k->zmax = 0;
  NC_Box3_Clear(&k->box3);
  k->next = nullptr;
}

void NC_Knob_Clear(NC_Knob* k) { NC_Knob_Init(k, -999); }

// The whole record is copied bit for bit, including the collected list and the next link. Both
// knobs then name the same blocks, and only one of them may free them.
void NC_Knob_Copy(NC_Knob* target, const NC_Knob* source) { *target = *source; }

int32_t NC_Knob_AddPoint(NC_Knob* k, const NC_EndPoint* e) {
  auto* c = static_cast<NC_EndPoint*>(NC_Malloc(int32_t(sizeof(NC_EndPoint)), NC_Tag_KnobAddPoint, NC_CurrentMemTable));
  NC_EndPoint_Reset(c);
  try {
    // The new record is not linked yet, so when copying fails it is enough to free the block and
    // pass the exception on; the knob is unchanged.
    NC_EndPoint_Assignment(c, e);
  } catch (...) {
    NC_Free(c, NC_CurrentMemTable);
    throw;
  }
  // Insertion is at the front, so `last` is set by the first insertion alone and then stays.
  // ExactArc uses first, its successor and last to reach three end points.
  c->next = k->first;
  if (!k->first) k->last = c;
  k->first = c;
  // The first box is copied and not united, which keeps the cleared box left by Init out of the
  // result.
  if (k->count == 0) k->box3 = c->box;
  else NC_Box3_Union(&k->box3, &c->box);
  ++k->count;
  k->computed = 0;
  return 0;
}

int32_t NC_Knob_ComputePoints(NC_Knob* k0, const NC_Tool& tool) {
  // The head's flag speaks for the whole list: either every knob holding end points is rebuilt or
  // none is.
  if (!k0 || k0->computed) return 0;
  for (NC_Knob* k = k0; k; k = k->next) {
    if (!k->first) continue;
    FreeChains(k);  // a computation cut short by a refused block starts again
    std::memcpy(k->centre, k->first->point, sizeof k->centre);
    double sum[3] = {0, 0, 0}, b = 2;
    for (const NC_EndPoint* e = k->first; e; e = e->next) {
      double m[3];
      NC_EndPoint_MeanNormal(e, m);
      for (int i = 0; i < 3; ++i) sum[i] += m[i];
      // The fan resolution follows the end point with the most tips, with a floor of 2 and the
      // fraction cut off: 9 tips give 5 steps, 4 tips give 2.5 and so 2.
      b = std::max(b, e->count * 0.5 + 0.5);
    }
    NC_Vec_Normalize(sum, k->normal);
    const int32_t steps = int32_t(b);
    tool.TipFromContact(k->centre, k->normal, k->offset_point);
    k->chains = static_cast<NC_EndPoint**>(
        NC_Malloc(int32_t(sizeof(NC_EndPoint*)) * k->count, NC_Tag_KnobComputePoints, NC_CurrentMemTable));
    // Every entry is nulled before the first fan is allocated, so that a build broken off halfway
    // leaves no stray pointers for FreeChains to follow.
    for (int32_t i = 0; i < k->count; ++i) k->chains[i] = nullptr;
    bool firstOne = true;
    int32_t i = 0;
    for (const NC_EndPoint* e = k->first; e && i < k->count; e = e->next, ++i) {
      NC_EndPoint* tail = nullptr;
      // Chain i has one fan for each tip of collected end point i, in tip order, so a fan and its
      // successor stand on adjacent tips. An end point with a single tip yields one fan and
      // therefore no cells.
      for (int32_t j = 0; j < e->count; ++j) {
        auto* c = static_cast<NC_EndPoint*>(
            NC_Malloc(int32_t(sizeof(NC_EndPoint)), NC_Tag_KnobComputePoints, NC_CurrentMemTable));
        NC_EndPoint_Reset(c);
        // Linked before it is filled, so the knob gives it back whatever happens next.
        if (tail) tail->next = c;
        else k->chains[i] = c;
        tail = c;
        NC_EndPoint_set2(c, k->centre, Tip(e, j), Nor(e, j), k->offset_point, k->normal, NC_EndPointNoId);
        NC_EndPoint_Blend_2(c, steps, tool);
        // The first fan replaces the extents and the others widen them. Until now box3 covered the
        // collected end points; from here on it covers the fans.
        if (firstOne) {
          k->zmin = c->zMin, k->zmax = c->zMax, k->box3 = c->box;
          firstOne = false;
        } else {
          k->zmin = std::min(k->zmin, c->zMin), k->zmax = std::max(k->zmax, c->zMax);
          NC_Box3_Union(&k->box3, &c->box);
        }
      }
    }
    k->computed = 1;
  }
  return 0;
}

// Works in two stages: first the loose tip ends are listed, the first tips in pass 0 and the last
// tips in pass 1, then each is paired with the nearest later one that is still free. An end with
// no partner left gets no bridge.
bool NC_Knob_CloseGaps(NC_Knob* k, const NC_Tool& tool, double t, double g) {
  if (k->count < 2) return false;
  struct End {
    const double* tip;
    const double* normal;
    bool paired;
  };
  std::vector<End> ends;
  for (int pass = 0; pass < 2; ++pass)
    for (const NC_EndPoint* c = k->first; c; c = c->next) {
      if (c->count < 1) continue;
      const double* mine = pass == 0 ? Tip(c, 0) : Tip(c, c->count - 1);
      double nearest = 99999;
      bool other = false;
      for (const NC_EndPoint* o = k->first; o; o = o->next) {
        // An end point is not measured against itself, and one without tips cannot serve as a
        // neighbour. When no neighbour remains, the end is not listed at all.
        if (o == c || o->count < 1) continue;
        other = true;
        nearest = std::min(nearest, std::min(Dist3(mine, Tip(o, 0)), Dist3(mine, Tip(o, o->count - 1))));
      }
      if (other && nearest > g)
        ends.push_back({mine, pass == 0 ? Nor(c, 0) : Nor(c, c->count - 1), false});
    }
  if (ends.empty()) return false;
  // The bridges are kept in a list that grows with them: every pair of ends gets its bridge.
  std::vector<NC_EndPoint> bridges;
  struct Owner {
    std::vector<NC_EndPoint>& list;
    ~Owner() {
      for (NC_EndPoint& d : list) NC_EndPoint_FreePoints(&d);
    }
  } owner{bridges};
  // Every bridge uses up two ends, so this capacity is enough and the pointer d taken below stays
  // valid.
  bridges.reserve(ends.size() / 2 + 1);
  const double R = tool.Reach();
  // This is the angle at which a circle of radius R drops 0.9 t away from its tangent: R = 5 and t
  // = 0.05 give acos(0.991), about 0.134 rad. A tool with next to no reach takes a fixed eighth of
  // a turn.
  const double step = R > NC_PointTol ? std::acos(1 - 0.9 * t / R) : kPi / 4;
  for (size_t u = 0; u < ends.size(); ++u) {
    if (ends[u].paired) continue;
    ends[u].paired = true;
    double best = 999999;
    size_t h = ends.size();
    for (size_t v = u + 1; v < ends.size(); ++v) {
      if (ends[v].paired) continue;
      const double d = Dist3(ends[u].tip, ends[v].tip);
      if (d < best) best = d, h = v;
    }
    if (h == ends.size()) continue;
    ends[h].paired = true;
    bridges.emplace_back();
    NC_EndPoint* d = &bridges.back();
    NC_EndPoint_Init(d);
    NC_EndPoint_set2(d, k->first->point, ends[u].tip, ends[u].normal, ends[h].tip, ends[h].normal, k->first->id);
    double C = 2;
    // A quarter turn between the normals at a step of 0.134 gives about 11.7 + 0.5 = 12.2, and
    // adding 0.99 before the cast below makes that 13.
    if (R > NC_PointTol) C = std::max(2.0, NC_Vec_Angle(ends[u].normal, ends[h].normal) / step + 0.5);
    double axis[3], unit[3];
    NC_Vec_Cross(ends[u].normal, ends[h].normal, axis);
    // Parallel or opposite normals have no common perpendicular to turn about, so the first blend
    // is left out for them and the second does the work alone.
    if (NC_Vec_NormalizeChecked(axis, unit)) {
      const double mean[3] = {ends[u].normal[0] + ends[h].normal[0], ends[u].normal[1] + ends[h].normal[1],
                              ends[u].normal[2] + ends[h].normal[2]};
      double m[3];
      NC_Vec_Normalize(mean, m);
      NC_EndPoint_Blend2(d, unit, m, int32_t(C + 0.99), tool);
    }
    NC_EndPoint_Blend_3(d, step, t, tool);
  }
  // The bridges are added after all pairing is done. Adding one earlier would change k->first,
  // from which every bridge takes its point and id.
  for (NC_EndPoint& d : bridges) NC_Knob_AddPoint(k, &d);
  return true;
}

// The next link of n is overwritten, so n must be a single knob and not the head of a list.
void NC_Knob_InsertAfter(NC_Knob* k, NC_Knob* n) {
  n->next = k->next;
  k->next = n;
}

void NC_Knob_FreeList(NC_Knob** head) {
  NC_Knob* k = *head;
  *head = nullptr;
  while (k) {
    NC_Knob* next = k->next;
    FreeChains(k);
    NC_EndPoint_FreeChain(&k->first);
    NC_Free(k, NC_CurrentMemTable);
    k = next;
  }
}

void NC_Knob_ResetList(NC_Knob* k0) {
  // The collected records go with their arrays: once the knob forgets them nobody else could.
  for (NC_Knob* k = k0; k; k = k->next) {
    // Init clears the link, so it is saved here and put back to keep the list whole.
    NC_Knob* next = k->next;
    FreeChains(k);
    NC_EndPoint_FreeChain(&k->first);
    NC_Knob_Init(k, -999);
    k->next = next;
  }
}

int32_t NC_Knob_CellZCut(double z, const double* p0, const double* p1, const double* p2, const double* p3,
                         const double* n0, const double* n1, const double* n2, const double* n3, double* a, double* b,
                         double* na, double* nb) {
  // A cell lying flat in the level has no single cutting line and gives none.
  if (p0[2] == z && p1[2] == z && p2[2] == z && p3[2] == z) return 0;
  const double* sides[4][4] = {{p0, p1, n0, n1}, {p0, p2, n0, n2}, {p1, p3, n1, n3}, {p2, p3, n2, n3}};
  int found = 0;
  // The four sides form the rim of the cell, with p0 and p3 at opposite corners. The search stops
  // at two crossings, so a saddle cell with four gives one segment.
  for (auto& s : sides) {
    if (found == 2) break;
    if (SideCrossing(z, s[0], s[1], s[2], s[3], +1, found == 0 ? a : b, found == 0 ? na : nb)) ++found;
  }
  if (found < 2) return 0;
  if (std::sqrt(NC_DistSq2d(a, b)) < NC_TinyTol) return 0;
  const double v[3] = {(n0[0] + n1[0] + n2[0] + n3[0]) / 4, (n0[1] + n1[1] + n2[1] + n3[1]) / 4,
                       (n0[2] + n1[2] + n2[2] + n3[2]) / 4};
  // The segment is turned so that the mean normal lies to the right of its direction: with a
  // normal along +x it runs towards +y. The normals are swapped together with the points.
  if (v[0] * (b[1] - a[1]) - v[1] * (b[0] - a[0]) < 0) {
    for (int i = 0; i < 3; ++i) std::swap(a[i], b[i]), std::swap(na[i], nb[i]);
  }
  return 1;
}

// Every refusal comes before the first append, so on false the loop is unchanged and ZCut can go
// on to slice the cells instead.
bool NC_Knob_ExactArc(NC_Knob* k, double z, double b, NC_Loop* loop) {
  if (k->count != 3 || !k->first || !k->first->next) return false;
  NC_EndPoint* three[3] = {k->first, k->first->next, k->last};
  // Looks for the wall among the three: an end point whose first and last normals are both
  // horizontal. The other two, e1 and e2, supply the ends of the arc.
  int w = -1;
  for (int i = 0; i < 3 && w < 0; ++i) {
    const NC_EndPoint* e = three[i];
    if (e->count >= 1 && std::fabs(Nor(e, 0)[2]) < 0.001 && std::fabs(Nor(e, e->count - 1)[2]) < 0.001) w = i;
  }
  if (w < 0) return false;
  const NC_EndPoint* W = three[w];
  const double* wf = Nor(W, 0);
  const double* wl = Nor(W, W->count - 1);
  if (wf[0] * wl[0] + wf[1] * wl[1] + wf[2] * wl[2] < -NC_CosTolFine) return false;
  const NC_EndPoint* e1 = three[w == 0 ? 1 : 0];
  const NC_EndPoint* e2 = three[w == 2 ? 1 : 2];
  // A tip at the level counts once, on the side that comes down to it. A fan's end tip has no
  // side beyond it, so one lying at the level with its neighbour above counts on its own side:
  // that is the level of the wall's top, where the fan leaves the wall normal.
  auto crossing = [&](const NC_EndPoint* e, double* p, double* n) {
    int found = 0;
    for (int32_t i = 0; i + 1 < e->count; ++i) {
      const double* a = Tip(e, i);
      const double* c = Tip(e, i + 1);
      const bool endAtLevel = (i == 0 && a[2] == z && c[2] > z) || (i + 2 == e->count && c[2] == z && a[2] > z);
      double x[3], nx[3];
      if (!SideCrossing(z, a, c, Nor(e, i), Nor(e, i + 1), endAtLevel ? +1 : -1, x, nx)) continue;
      // A fan that meets the level twice does not define one arc end, so the exact form is given
      // up.
      if (++found > 1) return false;
      std::memcpy(p, x, sizeof x);
      NC_Vec_Normalize(nx, n);
    }
    return found == 1;
  };
  double P1[3], P2[3], N1[3], N2[3];
  if (!crossing(e1, P1, N1) || !crossing(e2, P2, N2)) return false;
  const double C[3] = {k->centre[0], k->centre[1], z};
  // The arcs below are added with sense 1, so the ends are ordered counter-clockwise about the
  // centre.
  if ((P1[0] - C[0]) * (P2[1] - C[1]) - (P1[1] - C[1]) * (P2[0] - C[0]) < 0) {
    for (int i = 0; i < 3; ++i) std::swap(P1[i], P2[i]), std::swap(N1[i], N2[i]);
  }
  const double L1 = Dist3(P1, C), L2 = Dist3(P2, C);
  const int32_t from = loop->count;
  const int32_t id = k->id;
  std::vector<int32_t> fits;
  // Ends that coincide, or that lie on the centre, define no arc; a straight piece marked as
  // approximate stands in.
  if (std::sqrt(NC_DistSq2d(P1, P2)) < NC_PointTol || L1 < NC_PointTol || L2 < NC_PointTol) {
    NC_Loop_AddLineSrc(loop, P1, P2, N1, N2, id, -200);
    fits = {NC_Fit_Approx};
  } else {
    // The farther end sets the radius. If the nearer one misses that circle by more than d, the
    // arc stops on the circle and a short tail line leads to it. With b = 0.1, d is 0.001, so
    // distances of 5 and 4.99 need a tail, while 5 and 4.9995 give one arc.
    const double r = std::max(L1, L2), d = 0.01 * b, tol = NC_PointTol;
    auto onCircle = [&](const double* p, double* q) {
      double u[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]}, v[3];
      NC_Vec_Normalize(u, v);
      for (int i = 0; i < 3; ++i) q[i] = C[i] + r * v[i];
    };
    double Q[3];
    if (L2 <= L1) {
      onCircle(P2, Q);
      if (std::sqrt(NC_DistSq2d(Q, P2)) > d) {
        double u[3], v[3] = {P2[0] - C[0], P2[1] - C[1], P2[2] - C[2]};
        NC_Vec_Normalize(v, u);
        // The arc's end is taken a hair before the radius through P2; in the mirrored branch its
        // start lies a hair after the radius through P1. In both cases the arc comes out slightly
        // shorter.
        const double moved[3] = {P2[0] + tol * u[1], P2[1] - tol * u[0], P2[2] + tol * u[2]};
        double Qm[3];
        onCircle(moved, Qm);
        NC_Loop_AddArc(loop, C, r, P1, Qm, 1, N1, N2, id, -200);
        NC_Loop_AddLineSrc(loop, Qm, P2, N2, N2, id, -200);
        fits = {NC_Fit_Exact, NC_Fit_Tail};
      } else {
        NC_Loop_AddArc(loop, C, r, P1, P2, 1, N1, N2, id, -200);
        fits = {NC_Fit_Exact};
      }
    } else {
      onCircle(P1, Q);
      if (std::sqrt(NC_DistSq2d(Q, P1)) > d) {
        double u[3], v[3] = {P1[0] - C[0], P1[1] - C[1], P1[2] - C[2]};
        NC_Vec_Normalize(v, u);
        const double moved[3] = {P1[0] - tol * u[1], P1[1] + tol * u[0], P1[2]};
        double Qm[3];
        onCircle(moved, Qm);
        NC_Loop_AddLineSrc(loop, P1, Qm, N1, N1, id, -200);
        NC_Loop_AddArc(loop, C, r, Qm, P2, 1, N1, N2, id, -200);
        fits = {NC_Fit_Tail, NC_Fit_Exact};
      } else {
        NC_Loop_AddArc(loop, C, r, P1, P2, 1, N1, N2, id, -200);
        fits = {NC_Fit_Exact};
      }
    }
  }
  // The fits were listed in the order of the appends, one per feature, as Mark expects.
  Mark(loop, from, 26, NC_Kind_VKnob, Ref(k), Ref(k), id, fits.data());
  return true;
}

int32_t NC_Knob_ZCut(NC_Knob* k0, const NC_Tool& /*tool*/, int32_t n, const double* levels, double b, NC_Loop* loop) {
  for (int32_t l = 0; l < n; ++l) {
    const double z = levels[l];
    for (NC_Knob* k = k0; k; k = k->next) {
      if (k->count <= 0 || z < k->zmin || z > k->zmax) continue;
      // The exact arc replaces the whole slice of this knob at this level, so the cells are cut
      // only when it is refused.
      if (NC_Knob_ExactArc(k, z, b, loop)) continue;
      if (!k->chains) continue;
      for (int32_t i = 0; i < k->count; ++i)
        for (const NC_EndPoint* r = k->chains[i]; r && r->next; r = r->next) {
          const NC_EndPoint* s = r->next;
          // The comparisons are strict, so fans that just touch the level are still looked at.
          if ((r->zMax < z && s->zMax < z) || (r->zMin > z && s->zMin > z)) continue;
          const int32_t m = std::min(r->count, s->count);
          for (int32_t c = 1; c < m; ++c) {
            double A[3], B[3], NA[3], NB[3];
            if (!NC_Knob_CellZCut(z, Tip(r, c - 1), Tip(s, c - 1), Tip(r, c), Tip(s, c), Nor(r, c - 1),
                                  Nor(s, c - 1), Nor(r, c), Nor(s, c), A, B, NA, NB))
              continue;
            const int32_t from = loop->count;
            NC_Loop_AddLineSrc(loop, A, B, NA, NB, k->id, -999);
            const int32_t fit = NC_Fit_Approx;
            Mark(loop, from, 25, NC_Kind_Knob, Ref(k), Ref(r), k->id, &fit);
          }
        }
    }
  }
  return 0;
}

bool NC_Knob_AllSet(const uint8_t* flags, int32_t n) {
  // An empty set counts as all set; TestPoints returns before that case can arise.
  for (int32_t i = 0; i < n; ++i)
    if (!flags[i]) return false;
  return true;
}

bool NC_Knob_TestPoints(NC_Knob* k0, const double* points, int32_t n, double x, uint8_t* flags) {
  if (n <= 0) return false;
  NC_ScopedTimer timer(kProfileKnobTestPoints);
  NC_Box2 box{points[0], points[1], points[0], points[1]};
  for (int32_t i = 1; i < n; ++i) NC_Box2_AddPoint(&box, points + 3 * i);
  const NC_Box2 wide{box.xmin - x, box.ymin - x, box.xmax + x, box.ymax + x};
  bool any = false;
  for (NC_Knob* k = k0; k; k = k->next) {
    if (k->count == 0 || !k->chains) continue;
    // The level of the first point stands for all of them. With zmax = 12 and x = 0.5, points
    // above 11.5 skip this knob.
    if (points[2] > k->zmax - x) continue;
    if (!NC_Box2_OverlapsBox3(&wide, &k->box3, 0)) continue;
    // The visitor returns false to stop once every flag is set, so a walk that was cut short means
    // that all points are settled. Flags are not cleared here and carry over from knob to knob.
    const bool allSet = !ForEachFacingTriangle(k, [&](const Tri& tri) {
      OffsetFacet f;
      OffsetFacet_SetOffset(&f, tri.a, tri.b, tri.c, tri.na, tri.nb, tri.nc, -x, 0, 3, k->id, kFacetNoId,
                            kFacetNoId);
      if (!OffsetFacet_TestPoints(&f, points, n, x, flags)) return true;
      any = true;
      return !NC_Knob_AllSet(flags, n);
    });
    if (allSet) return true;
  }
  return any;
}

void NC_Knob_ExportFacets(const NC_Knob* k0, NC_FacetVisitor& consumer) {
  for (const NC_Knob* k = k0; k; k = k->next) {
    if (!k->chains) continue;
    ForEachFacingTriangle(k, [&](const Tri& tri) {
      // The facet lives on the stack for one visit, so a consumer that wants to keep it has to
      // copy it.
      OffsetFacet f;
      OffsetFacet_Set(&f, tri.a, tri.b, tri.c, 0, 3, k->id, kFacetNoId, kFacetNoId);
      consumer.Visit(f);
      return true;
    });
  }
}

void NC_Knob_DrawMesh(const NC_Knob* k, int32_t colour) {
  if (!k->chains) return;
  for (int32_t i = 0; i < k->count; ++i)
    for (const NC_EndPoint* r = k->chains[i]; r && r->next; r = r->next) {
      const NC_EndPoint* s = r->next;
      for (int32_t c = 0; c + 1 < std::min(r->count, s->count); ++c) {
        NC_DrawSegment(Tip(r, c), Tip(r, c + 1), colour);
        NC_DrawSegment(Tip(s, c), Tip(s, c + 1), colour);
        NC_DrawSegment(Tip(r, c), Tip(s, c), colour);
        NC_DrawSegment(Tip(r, c + 1), Tip(s, c + 1), colour);
      }
    }
}

void NC_Knob_DrawMeshes(const NC_Knob* k0) {
  for (const NC_Knob* k = k0; k; k = k->next) {
    if (!k->chains) continue;
    for (int32_t i = 0; i < k->count; ++i)
      for (const NC_EndPoint* r = k->chains[i]; r && r->next; r = r->next) {
        const NC_EndPoint* s = r->next;
        for (int32_t c = 0; c + 1 < std::min(r->count, s->count); ++c) {
          // Edges along a fan are drawn in colour 0 and edges across to the next fan in colour 2.
          NC_DrawSegment(Tip(r, c), Tip(r, c + 1), 0);
          NC_DrawSegment(Tip(s, c), Tip(s, c + 1), 0);
          NC_DrawSegment(Tip(r, c), Tip(s, c), 2);
          NC_DrawSegment(Tip(r, c + 1), Tip(s, c + 1), 2);
        }
      }
  }
}

void NC_Knob_DrawChains(const NC_Knob* k0) {
  for (const NC_Knob* k = k0; k; k = k->next) {
    for (const NC_EndPoint* e = k->first; e; e = e->next) NC_EndPoint_Draw(e, 1);
    if (!k->chains) continue;
    for (int32_t i = 0; i < k->count; ++i) {
      const NC_EndPoint* c = k->chains[i];
      if (!c) continue;
      // Of each chain the first and the last fan are drawn; in a chain of one they are the same
      // fan.
      NC_EndPoint_Draw(c, 1);
      while (c->next) c = c->next;
      NC_EndPoint_Draw(c, 1);
    }
  }
}
