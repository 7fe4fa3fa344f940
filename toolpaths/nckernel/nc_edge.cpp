/*
 * Builds, extends, thins out and draws edges, which are linked records that each own a chain of
 * end points with a z range and a box around it. An end point is created complete before it is
 * linked, so an allocation that throws leaves the existing chain usable. Crease segments may join
 * at either end of a chain, while silhouette pieces are appended at the tail in the order they are
 * passed. Head, tail, count, range and box are separate fields, and each editing routine has to
 * keep them in step. Simplifying and dropping come after building, and they work in place on a
 * whole list.
 */
#include "toolpaths/nckernel/nc_edge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

bool On(int32_t n) { return IsDebugSwitchOn(GetDebugSwitches(), n) != 0; }

double Dist3(const double* a, const double* b) { return std::sqrt(NC_DistSq3d(a, b)); }

// A chain record taken under tag and set up; given back when the set-up is refused.
NC_EndPoint* NewEndPoint(int32_t tag, const double* p, const double* na, const double* nb, const NC_Tool& tool,
                         int32_t id) {
  auto* e = static_cast<NC_EndPoint*>(NC_Malloc(int32_t(sizeof(NC_EndPoint)), tag, NC_CurrentMemTable));
  NC_EndPoint_Init(e);
  try {
    NC_EndPoint_Setup(e, p, na, nb, tool, id);
  } catch (...) {
    NC_Free(e, NC_CurrentMemTable);
    throw;
  }
  return e;
}

// Cuts the link first, because the chain free would otherwise release the end points that follow
// as well.
void FreeOne(NC_EndPoint* e) {
  e->next = nullptr;
  NC_EndPoint_FreeChain(&e);
}

// The edge's range and box grow with the end point's.
void GrowBy(NC_Edge* e, const NC_EndPoint* p) {
  // Only ever widens. Taking an end point out of the chain later leaves the range and box as large
  // as they were.
  e->zMin = std::min(e->zMin, p->zMin);
  e->zMax = std::max(e->zMax, p->zMax);
  NC_Box3_Union(&e->box, &p->box);
}
// Replaces the range instead of widening it. A fresh edge has zMin = zMax = 0, so growing it by a
// point at height 5 would give 0..5 instead of 5..5.
void StartWith(NC_Edge* e, const NC_EndPoint* p) {
  e->zMin = p->zMin;
  e->zMax = p->zMax;
  e->box = p->box;
}

// Needs a record that was initialised before, since its old next and chain are read and released.
// If the second end point cannot be made, the first is given back and the edge stays empty, with
// kind and edgeId already set.
void Construct(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0, const double* p1,
               const double* nA1, const double* nB1, const NC_Tool& tool, int32_t edgeId, int32_t pointId) {
  // Nulls e->next, so the reset below touches this one record and not a list.
  NC_Edge_FreeList(&e->next);
  NC_Edge_ResetList(e);
  e->kind = kind;
  e->id = edgeId;
  NC_EndPoint* a = NewEndPoint(NC_Tag_EdgeConstructor, p0, nA0, nB0, tool, pointId);
  NC_EndPoint* b;
  try {
    b = NewEndPoint(NC_Tag_EdgeConstructor, p1, nA1, nB1, tool, pointId);
  } catch (...) {
    FreeOne(a);
    throw;
  }
  e->zMin = std::min(a->zMin, b->zMin);
  e->zMax = std::max(a->zMax, b->zMax);
  e->box = a->box;
  NC_Box3_Union(&e->box, &b->box);
  NC_EndPoint_AddPoint(a, b);
  e->head = a;
  e->tail = b;
  e->endCount = 2;
  e->next = nullptr;
}

}  // namespace

// ---- Record and list ----

void NC_Edge_Init(NC_Edge* e) {
  // Overwrites head and next without freeing anything. A record that already owns a chain has to
  // go through NC_Edge_ResetList instead.
  e->kind = NC_EdgeCrease;
  e->endCount = 0;
  e->id = NC_EdgeNoId;
  e->zMin = e->zMax = 0;
  NC_Box3_Clear(&e->box);
  e->head = e->tail = nullptr;
  e->next = nullptr;
}

// Overwrites other->next, so other must be a single edge and not the start of a longer list.
int32_t NC_Edge_InsertAfter(NC_Edge* e, NC_Edge* other) {
  other->next = e->next;
  e->next = other;
  return 1;
}

// Walks to the last edge, so the cost grows with the length of e's list. A null list changes
// nothing, and a list that is already part of e's would close a loop.
int32_t NC_Edge_AppendList(NC_Edge* e, NC_Edge* list) {
  if (!list) return 1;
  while (e->next) e = e->next;
  e->next = list;
  return 1;
}

void NC_Edge_FreeList(NC_Edge** cursor) {
  NC_Edge* e = *cursor;
  *cursor = nullptr;
  while (e) {
    // Read before the record is freed, as the link lives inside it.
    NC_Edge* next = e->next;
    NC_EndPoint_FreeChain(&e->head);
    NC_Free(e, NC_CurrentMemTable);
    e = next;
  }
}

void NC_Edge_ResetList(NC_Edge* e) {
  // The chain records belong to the edge as much as their arrays: once the edge forgets its
  // head nobody could give them back, so they go with the arrays.
  for (; e; e = e->next) {
    // NC_Edge_Init clears the link, so it is saved here and put back for the loop step to follow.
    NC_Edge* next = e->next;
    NC_EndPoint_FreeChain(&e->head);
    NC_Edge_Init(e);
    e->next = next;
  }
}

// ---- Building ----

void NC_Edge_Constructor(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                         const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool, int32_t id) {
  Construct(e, kind, p0, nA0, nB0, p1, nA1, nB1, tool, id, NC_EndPointNoId);
}

void NC_Edge_Constructor_2(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                           const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool,
                           int32_t id) {
  Construct(e, kind, p0, nA0, nB0, p1, nA1, nB1, tool, id, id);
}

// Compares both ends of the segment with both ends of the chain and joins at the closest pair
// within tol. With tol 0.01, a chain from (0,0,0) to (10,0,0) and p0 at (10,0,0.005), v is
// 0.000025, below t2 = 0.0001, so p1 is appended at the tail. The test is strict, so tol 0 joins
// nothing.
int32_t NC_Edge_addSegment(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                           const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool, double tol,
                           int32_t id) {
  // An empty edge takes the segment whole, without a distance test, and adopts its kind. When
  // joining an existing chain, kind is ignored.
  if (e->endCount == 0 || !e->head) {
    NC_EndPoint* a = NewEndPoint(NC_Tag_EdgeAddSegment, p0, nA0, nB0, tool, id);
    NC_EndPoint* b;
    try {
      b = NewEndPoint(NC_Tag_EdgeAddSegment, p1, nA1, nB1, tool, id);
    } catch (...) {
      FreeOne(a);
      throw;
    }
    StartWith(e, a);
    GrowBy(e, b);
    NC_EndPoint_AddPoint(a, b);
    e->head = a;
    e->tail = b;
    e->endCount = 2;
    e->kind = kind;
    return 1;
  }
  const double* H = e->head->point;
  const double* T = e->tail->point;
  const double h = NC_DistSq3d(H, p0), v = NC_DistSq3d(T, p0), m = NC_DistSq3d(H, p1), g = NC_DistSq3d(T, p1);
  const double t2 = tol * tol, least = std::min(std::min(h, v), std::min(m, g));
  bool atHead;
  const double *p, *na, *nb;
  // p0 meets the head, so the segment runs against the chain. Its two normals are swapped to keep
  // each side of the fan on the same side along the chain; the tail-to-p1 case below swaps for the
  // same reason.
  if (h < t2 && h <= least) {
    atHead = true, p = p1, na = nB1, nb = nA1;
  } else if (v < t2 && v <= least) {
    atHead = false, p = p1, na = nA1, nb = nB1;
  } else if (m < t2 && m <= least) {
    atHead = true, p = p0, na = nA0, nb = nB0;
  } else if (g < t2 && g <= least) {
    atHead = false, p = p0, na = nB0, nb = nA0;
  } else {
    return 0;
  }
  NC_EndPoint* n = NewEndPoint(NC_Tag_EdgeAddSegment2, p, na, nb, tool, id);
  if (atHead) {
    // The new head carries id itself, because the new piece starts there. The old head still names
    // the piece after it.
    n->next = e->head;
    e->head = n;
  } else {
    // The new piece starts at the old tail, so the old tail has to take its id.
    e->tail->id = id;
    NC_EndPoint_AddPoint(e->tail, n);
    e->tail = n;
  }
  GrowBy(e, n);
  ++e->endCount;
  return 1;
}

// Makes no distance check and leaves the edge's kind and id alone. On an empty edge the result is
// a single end point, which is no piece yet; the next call completes it.
void NC_Edge_addSeg_SIL(NC_Edge* e, const double* p, const double* nA, const double* nB, const NC_Tool& tool,
                        int32_t id) {
  NC_EndPoint* n = NewEndPoint(NC_Tag_EdgeAddSegSil, p, nA, nB, tool, id);
  if (!e->tail) {
    e->head = e->tail = n;
    StartWith(e, n);
    e->endCount = 1;
    return;
  }
  e->tail->id = id;
  NC_EndPoint_AddPoint(e->tail, n);
  e->tail = n;
  GrowBy(e, n);
  ++e->endCount;
}

namespace {

// Wraps the three numbers so that the helpers can return a vector by value, which a plain array
// does not allow.
struct W {
  double v[3];
};
W Unit(const double* a) {
  W o;
  NC_Vec_Normalize(a, o.v);
  return o;
}
W Mean(const double* a, const double* b) {
  const double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  return Unit(m);
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Settles the joint at P first, then appends Q. P is not compared with the tail's position, so
// pieces must be passed in order along the silhouette. At the joint the tail is kept, averaged
// with the new normals, fanned out in steps or followed by a second end point at P, depending on
// how far and which way the normals turn.
void NC_Edge_AddSilPoint(NC_Edge* e, const double* p, const double* nA, const double* nB, const double* q,
                         const double* qA, const double* qB, double angleTol, double chordTol, const NC_Tool& tool,
                         bool merge, int32_t id) {
  NC_EndPoint* T = e->tail;
  if (!T || T->count < 1) {
    NC_Edge_addSeg_SIL(e, p, nA, nB, tool, id);
    NC_Edge_addSeg_SIL(e, q, qA, qB, tool, id);
    return;
  }
  double t0[3], tL[3];
  // Copied out because moveTail sets this same record up again.
  std::memcpy(t0, T->normals, sizeof t0);
  std::memcpy(tL, T->normals + 3 * (T->count - 1), sizeof tL);
  // Merged before anything is appended, since NC_Edge_addSeg_SIL overwrites the old tail's id.
  const int32_t c = MergeSelCodes(T->id, id);
  // Sets the tail up again at P with normals halfway between old and new. The chain gains no end
  // point, so endCount stays.
  auto moveTail = [&] {
    const W a = Mean(t0, nA), b = Mean(tL, nB);
    NC_EndPoint_Setup(T, p, a.v, b.v, tool, id);
    GrowBy(e, T);
  };
  // Cosines serve as the test, so the normals are expected to have unit length. When both sides
  // agree, nothing is added at P.
  const bool firstSame = Dot(t0, nA) >= NC_CosTol, lastSame = Dot(tL, nB) >= NC_CosTol;
  if (!(firstSame && lastSame)) {
    const double alpha = NC_Vec_Angle(t0, nA), beta = NC_Vec_Angle(tL, nB);
    const double gamma = std::max(alpha, beta);
    if (gamma <= angleTol) {
      moveTail();
    } else {
      double ca[3], cb[3];
      NC_Vec_Cross(t0, nA, ca);
      NC_Vec_Cross(tL, nB, cb);
      // A positive z in the cross product is a counterclockwise turn seen from above: (1,0,0) to
      // (0,1,0) gives (0,0,1). Such a turn on either side, or any real turn of the first normal,
      // is filled with intermediate fans.
      if (ca[2] > 0 || cb[2] > 0 || Dot(t0, nA) < NC_CosTol) {
        double steps = 2;
        const double R = tool.Reach();
        // Smaller chord tolerances or longer reaches give more fans. With R = 5 and chordTol =
        // 0.01 the step is about 0.06 rad, so gamma = 0.5 gives steps = 8.83 and k = 9 end points
        // with eight turns between them. The minimum of 2 also keeps the divisor k - 1 above zero.
        if (R > NC_PointTol) steps = std::max(2.0, gamma / std::acos(1 - 0.9 * chordTol / R) + 0.5);
        const int32_t k = int32_t(steps + 0.5);
        const W a = Unit(ca), b = Unit(cb);
        for (int32_t i = 0; i < k; ++i) {
          if (i == 0) {
            // The first and last fans use the given normals unrotated, so no rounding enters where
            // the turn meets its neighbours.
            NC_Edge_addSeg_SIL(e, p, t0, tL, tool, k == 1 ? id : c);
          } else if (i == k - 1) {
            NC_Edge_addSeg_SIL(e, p, nA, nB, tool, id);
          } else {
            double ra[3], rb[3];
            // Both sides cover the same fraction of their own angle and so arrive together. With k
            // = 9 and i = 4 each has made half its turn.
            NC_Vec_Rotate(ra, a.v, t0, alpha * i / (k - 1));
            NC_Vec_Rotate(rb, b.v, tL, beta * i / (k - 1));
            const W ua = Unit(ra), ub = Unit(rb);
            NC_Edge_addSeg_SIL(e, p, ua.v, ub.v, tool, c);
          }
        }
      } else if (cb[2] == 0 || merge || beta <= angleTol) {
        // Only the last normal turns here, and not counterclockwise. It is averaged away when the
        // turn axis is level, the caller asks for merging or the angle is small; otherwise a
        // second end point at P keeps the jump.
        moveTail();
      } else {
        NC_Edge_addSeg_SIL(e, p, nA, nB, tool, id);
      }
    }
  }
  // Read again, because the branches above may have appended end points and T need not be the tail
  // any more.
  NC_EndPoint* tail = e->tail;
  double fa[3], fb[3];
  NC_Vec_Cross(tail->normals, qA, fa);
  NC_Vec_Cross(tail->normals + 3 * (tail->count - 1), qB, fb);
  // Q on top of the tail is left out unless one of its normals turns counterclockwise, in which
  // case the fan there still has to change.
  if (Dist3(tail->point, q) < NC_ZeroTol && fa[2] <= 0 && fb[2] <= 0) return;
  NC_Edge_addSeg_SIL(e, q, qA, qB, tool, id);
}

// Looks at three neighbours at a time, so head and tail are never dropped and both pointers stay
// valid. Five points 0 to 4 on a straight line become 0, 2, 4 in one call.
void NC_Edge_Simplify(NC_Edge* edges, double tol) {
  for (NC_Edge* e = edges; e; e = e->next) {
    if (!e->head || e->endCount < 2) continue;
    NC_EndPoint* r = e->head;
    while (r && r->next && r->next->next) {
      NC_EndPoint* s = r->next;
      NC_EndPoint* u = s->next;
      double d = 0, foot[3];
      const bool apart = Dist3(r->point, s->point) >= NC_ZeroTol && Dist3(s->point, u->point) >= NC_ZeroTol &&
                         Dist3(r->point, u->point) >= NC_ZeroTol;
      // Equal ids mean the pieces before and after s carry the same name, so none is lost by
      // joining them. Coincident points are kept, because fans turned in place share one position
      // and differ only in their normals.
      if (r->id == s->id && apart && NC_Segment_Near(r->point, u->point, s->point, 0, &d, foot) && d < tol) {
        if (On(kSwitchShow3Y)) {
          if (e->kind != NC_EdgeSilhouette && On(kSwitchEdge)) NC_DrawMarker(s->point, NC_UnitScale * 0.05, 0);
          if (e->kind == NC_EdgeSilhouette && On(kSwitchSilE)) NC_DrawMarker(s->point, NC_UnitScale * 0.05, 2);
        }
        r->next = u;
        FreeOne(s);
        --e->endCount;
        r = u;  // two neighbouring middle points are never both dropped in one pass
      } else {
        r = s;
      }
    }
  }
}

// An edge goes when all its fans are narrow, or when each piece pairs a narrow fan with a
// horizontal one. A fan without tips counts as narrow.
void NC_Edge_DropNarrow(NC_Edge* edges, double spanTol, double flatTol) {
  auto narrow = [&](const NC_EndPoint* p) {
    return p->count < 1 || Dist3(p->tips, p->tips + 3 * (p->count - 1)) < spanTol;
  };
  auto flat = [&](const NC_EndPoint* p) { return NC_EndPoint_IsHorizontal(p, flatTol); };
  for (NC_Edge* e = edges; e; e = e->next) {
    if (!e->head) continue;
    bool allNarrow = true, pairsDead = true;
    for (const NC_EndPoint* p = e->head; p; p = p->next) {
      allNarrow = allNarrow && narrow(p);
      if (p->next) {
        const NC_EndPoint* s = p->next;
        pairsDead = pairsDead && ((narrow(p) && flat(s)) || (narrow(s) && flat(p)));
      }
    }
    // A lone end point has no piece to judge, and the flag would otherwise still be true from its
    // start value.
    if (!e->head->next) pairsDead = false;
    if (!allNarrow && !pairsDead) continue;
    if (On(kSwitchShow4J)) NC_Edge_DrawOne(e, allNarrow ? 0 : 2, 0);
    // The record stays in the list with its old range and box, so code walking the list must
    // expect a null head. NC_Edge_addSegment can start it afresh.
    NC_EndPoint_FreeChain(&e->head);
    e->tail = nullptr;
    e->endCount = 0;
  }
}

// ---- Field access ----

int32_t NC_Edge_Kind(const NC_Edge* e) { return e->kind; }
void NC_Edge_SetKind(NC_Edge* e, int32_t kind) { e->kind = kind; }
int32_t NC_Edge_EndCount(const NC_Edge* e) { return e->endCount; }
// Sets the number alone. Code that links or unlinks end points by hand must keep count, head and
// tail matching the chain, since the building and drawing routines rely on them.
void NC_Edge_SetEndCount(NC_Edge* e, int32_t n) { e->endCount = n; }
void NC_Edge_DecEndCount(NC_Edge* e) { --e->endCount; }
int32_t NC_Edge_Id(const NC_Edge* e) { return e->id; }
void NC_Edge_SetId(NC_Edge* e, int32_t id) { e->id = id; }
double NC_Edge_ZMin(const NC_Edge* e) { return e->zMin; }
void NC_Edge_SetZMin(NC_Edge* e, double z) { e->zMin = z; }
double NC_Edge_ZMax(const NC_Edge* e) { return e->zMax; }
void NC_Edge_SetZMax(NC_Edge* e, double z) { e->zMax = z; }
NC_EndPoint* NC_Edge_Head(const NC_Edge* e) { return e->head; }
// Frees nothing; the previous chain remains the caller's concern.
void NC_Edge_SetHead(NC_Edge* e, NC_EndPoint* p) { e->head = p; }
NC_EndPoint* NC_Edge_Tail(const NC_Edge* e) { return e->tail; }
void NC_Edge_SetTail(NC_Edge* e, NC_EndPoint* p) { e->tail = p; }
NC_Edge* NC_Edge_Next(const NC_Edge* e) { return e->next; }
void NC_Edge_SetNext(NC_Edge* e, NC_Edge* n) { e->next = n; }
NC_Box3 NC_Edge_Box(const NC_Edge* e) { return e->box; }

// Searches from the head instead of reading p->next, so an end point of another chain gives null.
NC_EndPoint* NC_Edge_After(const NC_Edge* e, const NC_EndPoint* p) {
  for (NC_EndPoint* s = e->head; s; s = s->next)
    if (s == p) return s->next;
  return nullptr;
}

// The chain has no back links, so the predecessor is found by a walk from the head.
NC_EndPoint* NC_Edge_Before(const NC_Edge* e, const NC_EndPoint* p) {
  for (NC_EndPoint* s = e->head; s && s->next; s = s->next)
    if (s->next == p) return s;
  return nullptr;
}

// ---- Debug drawing ----

void NC_Edge_DrawChains(const NC_Edge* edges) {
  for (const NC_Edge* e = edges; e; e = e->next) {
    if (e->endCount < 2) continue;
    bool first = true;
    for (const NC_EndPoint* p = e->head; p && p->next; p = p->next) {
      NC_DrawSegment(p->point, p->next->point, 1);
      if (On(kSwitchArrowAll) || (first && On(kSwitchArrow))) NC_DrawArrow(p->point, p->next->point);
      first = false;
    }
  }
}

void NC_Edge_DrawFans(const NC_Edge* edges) {
  for (const NC_Edge* e = edges; e; e = e->next) {
    const int32_t colour = e->kind == NC_EdgeCrease || e->kind == NC_EdgeSilhouette ? 0 : 2;
    for (const NC_EndPoint* p = e->head; p; p = p->next) {
      NC_EndPoint_Draw(p, colour);
      if (!p->next) continue;
      // Fans may have different counts before blending; tips beyond the shorter one are left
      // unconnected.
      const int32_t n = std::min(p->count, p->next->count);
      for (int32_t i = 0; i < n; ++i) {
        NC_DrawSegment(p->tips + 3 * i, p->next->tips + 3 * i, colour);
        if (On(kSwitchArrowAll)) NC_DrawArrow(p->tips + 3 * i, p->next->tips + 3 * i);
      }
    }
  }
}

void NC_Edge_DrawPanels(const NC_Edge* edges) {
  if (!edges) return;
  // The first edge's zMin is the bottom for the whole list, so the result depends on which edge
  // the walk starts from.
  const double floor = edges->zMin;
  for (const NC_Edge* e = edges; e; e = e->next)
    for (const NC_EndPoint* p = e->head; p && p->next; p = p->next) {
      if (p->count < 1 || p->next->count < 1) continue;
      const double* tl = p->tips + 3 * (p->count - 1);
      const double* tr = p->next->tips + 3 * (p->next->count - 1);
      const double bl[3] = {tl[0], tl[1], floor}, br[3] = {tr[0], tr[1], floor};
      NC_DrawTriangle(tl, bl, br, 2);
      NC_DrawTriangle(tl, br, tr, 2);
    }
}

// Mode 0 draws the chain alone, 1 adds the fans, and 2 adds rays along the first and last normals.
void NC_Edge_DrawOne(const NC_Edge* e, int32_t mode, int32_t colour) {
  for (const NC_EndPoint* p = e->head; p; p = p->next) {
    if (p->next) NC_DrawSegment(p->point, p->next->point, colour);
    if (mode == 1) NC_EndPoint_Draw(p, colour);
    if (mode == 2 && p->count > 0) {
      NC_DrawRay(p->point, p->normals, colour, 0.5);
      NC_DrawRay(p->point, p->normals + 3 * (p->count - 1), colour, 0.5);
    }
  }
}
