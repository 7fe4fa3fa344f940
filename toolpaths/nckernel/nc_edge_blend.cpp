// Fan blending of edges, knob creation where edges meet, and the two queries on the finished
// bands (the point test and the triangle visit).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "solids/selection/sel_code_cache.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_knob.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dist3(const double* a, const double* b) { return std::sqrt(NC_DistSq3d(a, b)); }
// Tips and normals are packed as three doubles per entry, so i must stay below the end point's
// count.
const double* Tip(const NC_EndPoint* e, int32_t i) { return e->tips + 3 * i; }
const double* Nor(const NC_EndPoint* e, int32_t i) { return e->normals + 3 * i; }
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Needed after blending, because added tips can reach beyond the old range and box. It never
// shrinks them.
void Widen(NC_Edge* e, const NC_EndPoint* s) {
  e->zMin = std::min(e->zMin, s->zMin);
  e->zMax = std::max(e->zMax, s->zMax);
  NC_Box3_Union(&e->box, &s->box);
}

// The angular step that keeps a tip chord within tol of the arc of radius R.
double StepAngle(double R, double tol) { return R > NC_PointTol ? std::acos(1 - 0.9 * tol / R) : kPi / 4; }

// Asks for at least one element, so an empty edge list does not lead to a request for zero bytes.
// The contents are not initialised, and the caller has to free the block.
template <class T>
T* TakeArray(int32_t n) {
  return static_cast<T*>(NC_Malloc(int32_t(sizeof(T)) * std::max(n, 1), NC_Tag_EdgeCreateKnobs, NC_CurrentMemTable));
}

// The triangle's corners ordered so that its plane normal agrees with n (or points up when
// square to it); false for a degenerate triangle.
struct Corner {
  // Position and normal stay paired, so when Ordered swaps two corners the normals move along.
  // Both pointers refer to memory owned elsewhere.
  const double* p;
  const double* n;
};
bool Ordered(Corner c[3], const double* n) {
  double U[3], d;
  if (!NC_Plane_Normal(c[0].p, c[1].p, c[2].p, U, &d)) return false;
  const double k = Dot(U, n);
  // Swapping two corners reverses the winding. A plane normal of (0,0,-1) against n = (0,0,1)
  // gives k = -1, so the corners are swapped.
  if (!(k > NC_TinyTol || (std::fabs(k) < NC_TinyTol && U[2] > 0))) std::swap(c[1], c[2]);
  return true;
}

}  // namespace

// Finds the largest turn in any fan of the edge and derives one step count from it, so that
// neighbouring fans are divided alike. Fans are then filled one by one, and NC_Edge_BlendFans
// evens out the counts that still differ.
void NC_Edge_Blend(NC_Edge* edges, const NC_Tool& tool, double tol) {
  for (NC_Edge* e = edges; e; e = e->next) {
    double A = 0;
    for (const NC_EndPoint* s = e->head; s; s = s->next) {
      if (s->count < 2) continue;
      int32_t i;
      A = std::max(A, std::max(NC_EndPoint_MaxNormalTurn(s, &i), NC_EndPoint_MaxTipTurn(s, &i)));
    }
    const double R = tool.Reach();
    const double theta = StepAngle(R, tol);
    double steps = 2;
    if (R > NC_PointTol) steps = std::max(2.0, A / theta + 0.5);
    // Rounds most fractions up. R = 5 and tol = 0.01 give theta of about 0.06; a turn of 0.5 then
    // gives steps = 8.83 and n = 9.
    const int32_t n = int32_t(steps + 0.99);
    NC_EndPoint* prev = nullptr;
    for (NC_EndPoint* s = e->head; s; prev = s, s = s->next) {
      // A fan whose end tips lie within half the tolerance needs no filling here and keeps its
      // count until the closing pass.
      if (s->count >= 2 && Dist3(Tip(s, 0), Tip(s, s->count - 1)) > tol / 2) {
        double D[3] = {0, 0, 0};
        // The local edge direction is taken towards the next end point, or from the previous one
        // at the tail. It stays zero for a lone end point and is nearly zero for fans turned in
        // place, which then take the branch without a direction.
        if (s->next) NC_Vec_Sub(s->next->point, s->point, D);
        else if (prev) NC_Vec_Sub(s->point, prev->point, D);
        if (std::sqrt(Dot(D, D)) >= NC_ZeroTol) {
          const double* F = Nor(s, 0);
          const double* L = Nor(s, s->count - 1);
          double X[3];
          // Opposite normals have no usable cross product, so the edge direction serves as the
          // turning axis.
          if (Dot(F, L) < -NC_CosTolFine) std::memcpy(X, D, sizeof X);
          else NC_Vec_Cross(F, L, X);
          // Points the axis along the edge, so that fans along the chain use a consistent sense.
          if (Dot(X, D) < 0) X[0] = -X[0], X[1] = -X[1], X[2] = -X[2];
          double Y[3], Z[3];
          // Builds a frame on F: Y is F after a quarter turn about X, and Z is the axis made
          // square to F. With F = (1,0,0) and X = (0,0,1), Y is (0,1,0) and Z is (0,0,1).
          NC_Vec_Cross(X, F, Y);
          NC_Vec_Normalize(Y, Y);
          NC_Vec_Cross(F, Y, Z);
          NC_Vec_Normalize(Z, Z);
          NC_Vec_SnapTol(Y, NC_ZeroTolAbs, NC_CosTolFine);
          NC_Vec_SnapTol(Z, NC_ZeroTolAbs, NC_CosTolFine);
          NC_EndPoint_Blend2(s, Z, Y, n, tool);
        } else {
          NC_EndPoint_Blend_2(s, n, tool);
        }
        NC_EndPoint_Blend_3(s, theta, tol, tool);
      }
      Widen(e, s);
    }
  }
  // Has to come last, since the largest count is known only when each fan has been filled.
  NC_Edge_BlendFans(edges, tool);
}

void NC_Edge_BlendFans(NC_Edge* edges, const NC_Tool& tool) {
  for (NC_Edge* e = edges; e; e = e->next) {
    // Bands join tip i of one end point to tip i of the next, up to the smaller count. Equal
    // counts keep tips from being left out of the surface.
    int32_t m = 0;
    for (const NC_EndPoint* s = e->head; s; s = s->next) m = std::max(m, s->count);
    for (NC_EndPoint* s = e->head; s; s = s->next)
      if (NC_EndPoint_Blend(s, m, tool)) Widen(e, s);
  }
}

// Collects the head and tail of each edge, groups those at one position and turns each group into
// a knob. A nulled slot means that end is finished, so no end point is added to two knobs.
int32_t NC_Edge_CreateKnobs(NC_Edge* edges, NC_Knob** knobs, const NC_Tool& tool, double tol, double mergeDist) {
  *knobs = nullptr;
  int32_t e = 0;
  for (const NC_Edge* x = edges; x; x = x->next) ++e;
  NC_EndPoint** points = TakeArray<NC_EndPoint*>(2 * e);
  int32_t* ids = nullptr;
  NC_Knob* pending = nullptr;  // the knob being filled, not yet in the output
  // Holds references to the locals, so it sees blocks taken after its own construction. If taking
  // ids throws, points is still released.
  struct Guard {
    NC_EndPoint**& points;
    int32_t*& ids;
    NC_Knob*& pending;
    ~Guard() {
      if (points) NC_Free(points, NC_CurrentMemTable);
      if (ids) NC_Free(ids, NC_CurrentMemTable);
      if (pending) NC_Knob_FreeList(&pending);
    }
  } guard{points, ids, pending};
  ids = TakeArray<int32_t>(2 * e);
  int32_t k = 0;
  for (NC_Edge* x = edges; x; x = x->next) {
    points[k] = x->head, ids[k++] = x->id;
    points[k] = x->tail, ids[k++] = x->id;
  }
  // Places a fan's outer tips at a chosen position. Measuring two fans from the same position
  // leaves only the difference in their normals.
  auto tipsAt = [&](const double* p, const NC_EndPoint* s, double* first, double* last) {
    tool.TipFromContact(p, Nor(s, 0), first);
    tool.TipFromContact(p, Nor(s, s->count - 1), last);
  };
  for (int32_t i = 0; i < 2 * e; ++i) {
    NC_EndPoint* s = points[i];
    if (!s || s->count < 1) {
      points[i] = nullptr;
      continue;
    }
    double a[3], b[3];
    tipsAt(s->point, s, a, b);
    // A fan whose outer tips nearly coincide has no width to contribute, so it takes no part in
    // the grouping.
    if (Dist3(a, b) < mergeDist) points[i] = nullptr;
  }
  {
    for (int32_t i = 0; i < 2 * e; ++i) {
      NC_EndPoint* s = points[i];
      if (!s) continue;
      pending = static_cast<NC_Knob*>(NC_Malloc(int32_t(sizeof(NC_Knob)), NC_Tag_EdgeCreateKnobs, NC_CurrentMemTable));
      NC_Knob_Init(pending, -1);
      NC_Knob_AddPoint(pending, s);
      int32_t lastId = ids[i];
      double A[3], B[3];
      tipsAt(s->point, s, A, B);
      for (int32_t j = i + 1; j < 2 * e; ++j) {
        NC_EndPoint* o = points[j];
        if (!o || Dist3(o->point, s->point) >= NC_ZeroTol) continue;
        double C[3], D[3];
        tipsAt(s->point, o, C, D);
        const bool same = Dist3(A, C) < mergeDist && Dist3(B, D) < mergeDist;
        const bool reversed = Dist3(A, D) < mergeDist && Dist3(B, C) < mergeDist;
        // A fan with the same outer tips as the starting one, in either order, adds no new side.
        // Its slot is kept, so it may still start a group later.
        if (same || reversed) continue;
        NC_Knob_AddPoint(pending, o);
        points[j] = nullptr;
        lastId = ids[j];
      }
      points[i] = nullptr;
      // One fan, or a group with hardly any extent in plan, makes no knob. The ends it gathered
      // stay used up.
      if (pending->count < 2 || NC_Box3_DiagonalXY(&pending->box3) < mergeDist) {
        NC_Knob_FreeList(&pending);
        continue;
      }
      NC_Knob_CloseGaps(pending, tool, tol, mergeDist);
      NC_Knob_ComputePoints(pending, tool);
      // Only the starting edge and the last one joined enter the id; edges joined in between do
      // not.
      int32_t id = MergeSelCodes(EdgeSelCode(ids[i]), EdgeSelCode(lastId));
      // Clears the whole low byte when the two lowest bits are 2, so 0x1202 becomes 0x1200.
      if ((id & 3) == 2) id &= ~0xFF;
      pending->id = id;
      NC_Knob* done = pending;
      // Cleared before linking, so that the guard does not free a knob the output list owns.
      pending = nullptr;
      if (!*knobs) *knobs = done;
      else NC_Knob_InsertAfter(*knobs, done);
    }
  }
  // A refused block leaves the knobs made so far in the caller's list, and the one being filled
  // is given back by the guard.
  return 0;
}

// Narrows the work in stages, by edge box, then by the box of each piece, then by single
// triangles. Flags are not cleared here, so they add up over calls, and the return value tells
// whether this call set one.
bool NC_Edge_TestPoints(const NC_Edge* edges, const double* points, int32_t count, double dist, uint8_t* flags) {
  if (count <= 0) return false;
  NC_ScopedTimer timer(kProfileEdgeTestPoints);
  NC_Box2 B{points[0], points[1], points[0], points[1]};
  for (int32_t i = 1; i < count; ++i) NC_Box2_AddPoint(&B, points + 3 * i);
  const NC_Box2 wide{B.xmin - dist, B.ymin - dist, B.xmax + dist, B.ymax + dist};
  bool any = false;
  for (const NC_Edge* e = edges; e; e = e->next) {
    if (e->endCount < 2 || !e->head) continue;
    // The height test uses the first point alone, so it suits points lying at one level. With zMax
    // = 10 and dist = 2, an edge is skipped for a point at z = 9.
    if (e->zMax - dist < points[2] || !NC_Box2_OverlapsBox3(&wide, &e->box, 0)) continue;
    for (const NC_EndPoint* t = e->head; t && t->next; t = t->next) {
      const NC_EndPoint* w = t->next;
      NC_Box3 both = t->box;
      NC_Box3_Union(&both, &w->box);
      if (!NC_Box2_OverlapsBox3(&wide, &both, 0)) continue;
      const int32_t m = std::min(t->count, w->count);
      for (int32_t i = 0; i + 1 < m; ++i) {
        const double* ns[4] = {Nor(t, i), Nor(t, i + 1), Nor(w, i), Nor(w, i + 1)};
        bool vertical = true;
        for (const double* n : ns) vertical = vertical && std::fabs(n[2]) < NC_ZeroTolAbs;
        // A patch whose four normals are all level is a vertical wall and is not tested.
        if (vertical) continue;
        // Each patch is split along the diagonal from t's tip i + 1 to w's tip i, and both
        // triangles share those corners.
        Corner tri[2][3] = {{{Tip(t, i), Nor(t, i)}, {Tip(t, i + 1), Nor(t, i + 1)}, {Tip(w, i), Nor(w, i)}},
                            {{Tip(t, i + 1), Nor(t, i + 1)}, {Tip(w, i + 1), Nor(w, i + 1)}, {Tip(w, i), Nor(w, i)}}};
        for (auto& c : tri) {
          if (!Ordered(c, Nor(t, i + 1))) continue;
          OffsetFacet f;
          OffsetFacet_SetOffset(&f, c[0].p, c[1].p, c[2].p, c[0].n, c[1].n, c[2].n, -dist, 3, 8, kFacetNoId,
                                kFacetNoId, kFacetNoId);
          if (OffsetFacet_TestPoints(&f, points, count, dist, flags)) {
            any = true;
            // Once all the points are flagged, further triangles cannot change the result.
            if (NC_Knob_AllSet(flags, count)) return true;
          }
        }
      }
    }
  }
  return any;
}

void NC_Edge_Visit(const NC_Edge* edges, NC_FacetVisitor& visitor) {
  if (!edges) return;
  // Silhouette panels of the whole list end at this height, taken from the first edge.
  const double floor = edges->zMin;
  for (const NC_Edge* e = edges; e; e = e->next) {
    if (e->endCount < 2 || !e->head) continue;
    for (const NC_EndPoint* t = e->head; t && t->next; t = t->next) {
      const NC_EndPoint* w = t->next;
      const int32_t m = std::min(t->count, w->count);
      for (int32_t i = 0; i + 1 < m; ++i) {
        Corner tri[2][3] = {{{Tip(t, i), Nor(t, i)}, {Tip(t, i + 1), Nor(t, i + 1)}, {Tip(w, i), Nor(w, i)}},
                            {{Tip(t, i + 1), Nor(t, i + 1)}, {Tip(w, i + 1), Nor(w, i + 1)}, {Tip(w, i), Nor(w, i)}}};
        for (auto& c : tri) {
          // Triangles without area are left out, for instance where two neighbouring fans share
          // tips.
          if (!Ordered(c, Nor(t, i + 1))) continue;
          OffsetFacet f;
          OffsetFacet_Set(&f, c[0].p, c[1].p, c[2].p, 0, 2, e->id, kFacetNoId, kFacetNoId);
          // The facet is a local, so a visitor that wants to keep it must copy it.
          visitor.Visit(f);
        }
      }
      // Only silhouettes get a panel, a vertical wall from the last tips down to floor.
      if (e->kind != NC_EdgeSilhouette || t->count < 1 || w->count < 1) continue;
      const double* tl = Tip(t, t->count - 1);
      const double* tr = Tip(w, w->count - 1);
      const double bl[3] = {tl[0], tl[1], floor}, br[3] = {tr[0], tr[1], floor};
      const double* up = Nor(t, t->count - 1);
      // The wall is split along the diagonal from tl to br. If tl already lies at floor, it
      // coincides with bl and the first triangle drops out as degenerate.
      Corner panel[2][3] = {{{tl, up}, {bl, up}, {br, up}}, {{tl, up}, {br, up}, {tr, up}}};
      for (auto& c : panel) {
        if (!Ordered(c, up)) continue;
        OffsetFacet f;
        OffsetFacet_Set(&f, c[0].p, c[1].p, c[2].p, 0, 4, e->id, kFacetNoId, kFacetNoId);
        visitor.Visit(f);
      }
    }
  }
}
