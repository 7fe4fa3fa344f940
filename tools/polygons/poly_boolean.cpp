/*
 * Combines two polygon sets by labelling their edges and walking the kept ones. The operands are
 * reset and swept, and during the sweep AddPixelStubs hangs two stubs per vertex on the ring of
 * its pixel. SortCrossings puts those rings in angular order, and the labelling reads them, so
 * both operands must be sorted before either is labelled. CollectResult then applies the rule of
 * the operation, with holes added last. Labels and stub links live in the operands' own vertices,
 * so a run alters its operands.
 */
#include "tools/polygons/poly_boolean.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

PolyStub* const kStubInUse = reinterpret_cast<PolyStub*>(~uintptr_t(0));

uint32_t Label(const PolyVertex* v) { return v->flags & kEdgeLabelMask; }
void SetLabel(PolyVertex* v, uint32_t label) { v->flags = (v->flags & ~kEdgeLabelMask) | label; }
void SetContourLabel(PolyContour* c, uint32_t label) { c->flags = (c->flags & ~kContourLabelMask) | label; }
uint32_t ContourLabel(const PolyContour* c) { return c->flags & kContourLabelMask; }
bool OfA(const PolyVertex* v) { return (v->flags & kVertexOfA) != 0; }

// Both next links are read ahead, so f may relink or free the contour it is given.
template <class F>
void ForEachContour(PolySet set, F f) {
  if (!set) return;
  PolyArea* a = set;
  do {
    PolyArea* next = a->next;
    for (PolyContour* c = a->contours; c;) {
      PolyContour* n = c->next;
      f(c);
      c = n;
    }
    a = next;
  } while (a != set);
}

// The edge a stub stands for, by its start vertex: a vertex's outgoing edge for an N stub, its
// incoming edge for a P stub.
PolyVertex* StubEdge(const PolyStub* s) { return (s->flags & kStubP) ? s->vertex->prev : s->vertex; }
bool SameDirection(const PolyStub* a, const PolyStub* b) { return a->dx == b->dx && a->dy == b->dy; }

void ClearStubLink(PolyStub* s) {
  if (s->flags & kStubP)
    s->vertex->prevStub = nullptr;
  else
    s->vertex->nextStub = nullptr;
}

// A shared edge exists once in each operand. Taking one also takes its partner, or a union would
// walk the same boundary twice.
void MarkUsed(PolyVertex* edge) {
  edge->flags |= kVertexUsed;
  const uint32_t l = Label(edge);
  if ((l == kEdgeSharedSame || l == kEdgeSharedOpposite) && edge->nextStub && edge->nextStub->partner)
    edge->nextStub->partner->flags |= kVertexUsed;
}

// Edge rules by operation: whether the edge starting at v is kept, and the way it is walked
// (0 forward, 1 backward).
bool EdgeRule(int op, const PolyVertex* v, int* dir) {
  const uint32_t l = Label(v);
  *dir = 0;
  switch (op) {
    case kPolyUnion: return l == kEdgeOutside || l == kEdgeSharedSame;
    case kPolyIntersection: return l == kEdgeInside || l == kEdgeSharedSame;
    // A minus B is bounded by A's edges outside B and by B's edges inside A. The remainder lies to
    // the right of the latter, so they are walked backward.
    case kPolyDifference:
      if (OfA(v)) return l == kEdgeOutside || l == kEdgeSharedOpposite;
      *dir = 1;
      return l == kEdgeInside || l == kEdgeSharedOpposite;
    // Shared edges are left out: whether they run the same or opposite ways, the exclusive or has
    // the same value on both sides of them.
    case kPolyXor:
      if (l == kEdgeOutside) return true;
      *dir = 1;
      return l == kEdgeInside;
    default: return false;
  }
}

bool ContourRule(int op, const PolyContour* c, int* dir) {
  const uint32_t l = ContourLabel(c);
  *dir = 0;
  switch (op) {
    case kPolyUnion: return l == kContourOutside;
    case kPolyIntersection: return l == kContourInside;
    case kPolyDifference:
      // A contour carries no operand bit, so its head vertex answers for it.
      if (OfA(c->head)) return l == kContourOutside;
      *dir = 1;
      return l == kContourInside;
    case kPolyXor:
      if (l == kContourOutside) return true;
      *dir = 1;
      return l == kContourInside;
    default: return false;
  }
}

// Holes are parked, because AddContour needs the enclosing outer contour to be in the result
// already.
void RouteContour(PolyContour* c, PolySet* result, PolyContour** pending) {
  if (IsOuterContour(c)) {
    AddContour(result, c);
  } else {
    c->next = *pending;
    *pending = c;
  }
}

// Adds one point per step until the edge ahead is already used. An edge is named by its start
// vertex, so the edge ahead is v when walking forward and v->prev when walking backward.
void WalkResultContour(PolyVertex* start, PolyContour** contour, int op, int direction) {
  PolyVertex* v = start;
  int dir = direction;
  PolyVertex* edge = dir == 0 ? v : v->prev;
  for (;;) {
    AppendVertex(contour, v->point.g);
    MarkUsed(edge);
    v = dir == 0 ? v->next : v->prev;
    PolyStub* s = dir == 0 ? v->prevStub : v->nextStub;
    if (s && (s->flags & kStubSorted)) {
      // The search runs clockwise from the arrival edge, the side on which the interior lies, so
      // where pieces touch at a pixel the walk stays with its own piece. If no stub qualifies, it
      // goes on along the same contour.
      for (PolyStub* t = s->prev; t != s; t = t->prev) {
        // A stub in the arrival direction would lead straight back over the edge just walked.
        if (SameDirection(t, s)) continue;
        int d = 0;
        const bool isP = (t->flags & kStubP) != 0;
        // A stub leaves the pixel forward along an outgoing edge, backward along an incoming one.
        if (EdgeRule(op, isP ? t->vertex->prev : t->vertex, &d) && d == (isP ? 1 : 0)) {
          v = t->vertex;
          dir = d;
          break;
        }
      }
    }
    edge = dir == 0 ? v : v->prev;
    if (edge->flags & kVertexUsed) break;
  }
}

void FreeContourList(PolyContour* c) {
  while (c) {
    PolyContour* n = c->next;
    FreeContour(&c);
    c = n;
  }
}

void UpdateCounts(PolySet set) {
  ForEachContour(set, [](PolyContour* c) {
    uint32_t n = 0;
    PolyVertex* v = c->head;
    do {
      ++n;
      v = v->next;
    } while (v != c->head);
    c->count = n;
  });
}

}  // namespace

// Clearing the low eight bits also drops used marks of an earlier run. The stub links must be
// nulled, because AddPixelStubs skips a vertex that has a prevStub and CopyPolySet leaves vertex
// pointers in that field.
void ResetBooleanLabels(PolySet set, bool isA) {
  ForEachContour(set, [isA](PolyContour* c) {
    c->flags = (c->flags & ~0xFFu) | kContourUndecided;
    PolyVertex* v = c->head;
    do {
      v->flags = (v->flags & ~0xFFu) | kEdgeUndecided | (isA ? kVertexOfA : 0);
      v->prevStub = v->nextStub = nullptr;
      v = v->next;
    } while (v != c->head);
  });
}

// Writes one edge per vertex and advances *at, so a second set can follow the first in the same
// array. The left end has the smaller x, or the smaller y on a tie: for an edge from (3,5) to
// (3,2) the left end is (3,2) and forward is 0.
void BuildSweepEdges(PolySet set, SweepEdge* edges, uint32_t* at) {
  ForEachContour(set, [&](PolyContour* c) {
    PolyVertex* v = c->head;
    do {
      const PolyGridPoint p = v->point.g, q = v->next->point.g;
      const bool fwd = p.x < q.x || (p.x == q.x && p.y < q.y);
      SweepEdge& e = edges[(*at)++];
      e.left = fwd ? v : v->next;
      e.right = fwd ? v->next : v;
      e.up = e.down = nullptr;
      e.forward = fwd ? 1 : 0;
      v = v->next;
    } while (v != c->head);
  });
}

PolyStub* TakePolyStub(PolyStubPool* pool) {
  if (!pool->free) {
    auto* b = static_cast<PolyStubBlock*>(std::calloc(1, sizeof(PolyStubBlock)));
    if (!b) throw PolyError{kPolyErrMemory};
    b->prev = pool->blocks;
    pool->blocks = b;
    // Filling from the back makes the chain hand out the stubs in array order.
    for (int i = 15; i >= 0; --i) {
      b->stubs[i].poolLink = pool->free;
      pool->free = &b->stubs[i];
    }
  }
  PolyStub* s = pool->free;
  pool->free = s->poolLink;
  *s = PolyStub{};
  s->poolLink = kStubInUse;
  return s;
}

void ReleasePolyStubPool(PolyStubPool* pool) {
  while (PolyStubBlock* b = pool->blocks) {
    pool->blocks = b->prev;
    std::free(b);
  }
  pool->free = nullptr;
}

// Sweep callback with the pool as data. Inserting before the head of the circular ring appends at
// its tail. A vertex that already has stubs is skipped, so a repeated call cannot enter it twice.
void AddPixelStubs(PolyStub** ringHead, PolyVertex* vertex, void* data) {
  if (vertex->prevStub) return;
  auto* pool = static_cast<PolyStubPool*>(data);
  PolyStub* p = TakePolyStub(pool);
  PolyStub* n = TakePolyStub(pool);
  p->flags = kStubP;
  p->vertex = n->vertex = vertex;
  for (PolyStub* s : {p, n}) {
    if (!*ringHead) {
      s->next = s->prev = s;
      *ringHead = s;
    } else {
      PolyStub* h = *ringHead;
      s->prev = h->prev;
      s->next = h;
      h->prev->next = s;
      h->prev = s;
    }
  }
  vertex->prevStub = p;
  vertex->nextStub = n;
}

// Orders counter-clockwise from the positive x axis, by quadrant and then by an exact cross
// product. For (1,0) and (1,1) c is 0*1 - 1*1 = -1, so (1,0) comes first. On equal directions the
// second operand's stub precedes that of A.
bool CompareStubAngles(const PolyStub* a, const PolyStub* b) {
  auto quadrant = [](const PolyStub* s) {
    if (s->dx > 0 && s->dy >= 0) return 0;
    if (s->dx <= 0 && s->dy > 0) return 1;
    if (s->dx < 0 && s->dy <= 0) return 2;
    return 3;
  };
  const int qa = quadrant(a), qb = quadrant(b);
  if (qa != qb) return qa < qb;
  const int64_t c = int64_t(a->dy) * b->dx - int64_t(b->dy) * a->dx;
  if (c != 0) return c < 0;
  return !(a->flags & kStubOfA) && (b->flags & kStubOfA);
}

// Takes a null-terminated list and sets only next; the prev links are stale until the caller
// closes the ring again.
PolyStub* SortStubList(PolyStub* list) {
  std::vector<PolyStub*> v;
  for (PolyStub* s = list; s; s = s->next) v.push_back(s);
  std::stable_sort(v.begin(), v.end(), CompareStubAngles);
  for (size_t i = 0; i < v.size(); ++i) v[i]->next = i + 1 < v.size() ? v[i + 1] : nullptr;
  return v.empty() ? nullptr : v.front();
}

// Handles a pixel once, through whichever vertex reaches it first. With three or more stubs left
// it becomes a sorted ring; otherwise the links are cleared and later steps see an ordinary
// vertex.
void SortCrossings(PolySet operand) {
  ForEachContour(operand, [](PolyContour* c) {
    PolyVertex* v = c->head;
    do {
      PolyStub* first = v->prevStub ? v->prevStub : v->nextStub;
      if (!first) {
        v = v->next;
        continue;
      }
      if (v->prevStub && v->nextStub && first->next == v->nextStub && v->nextStub->next == first) {
        v->prevStub = v->nextStub = nullptr;  // only its own two stubs: no crossing here
        v = v->next;
        continue;
      }
      // The visit that sorted this pixel marked only its own contour, so this one still needs its
      // label.
      if (first->flags & kStubSorted) {
        SetContourLabel(c, kContourCrossed);
        v = v->next;
        continue;
      }
      std::vector<PolyStub*> ring;
      PolyStub* s = first;
      do {
        ring.push_back(s);
        s = s->next;
      } while (s != first);
      for (PolyStub* t : ring) {
        const PolyVertex* end = (t->flags & kStubP) ? t->vertex->prev : t->vertex->next;
        t->dx = end->point.g.x - v->point.g.x;
        t->dy = end->point.g.y - v->point.g.y;
        t->flags = (t->flags & ~kStubOfA) | (OfA(t->vertex) ? kStubOfA : 0);
      }
      for (size_t i = 0; i < ring.size(); ++i) ring[i]->next = i + 1 < ring.size() ? ring[i + 1] : nullptr;
      PolyStub* list = SortStubList(ring.front());
      std::vector<PolyStub*> kept;
      for (PolyStub* t = list; t;) {
        PolyStub* u = t->next;
        // Equal directions are neighbours after sorting. They cancel in pairs: of three coincident
        // edges, two are dropped and the third stays.
        if (u && SameDirection(t, u) && (t->flags & kStubOfA) == (u->flags & kStubOfA)) {
          // Two edges of one operand on top of each other at this pixel: neither bounds it.
          SetContourLabel(c, kContourCrossed);
          SetLabel(StubEdge(t), kEdgeDropped);
          SetLabel(StubEdge(u), kEdgeDropped);
          ClearStubLink(t);
          ClearStubLink(u);
          t = u->next;
          continue;
        }
        kept.push_back(t);
        t = u;
      }
      if (kept.size() >= 3) {
        SetContourLabel(c, kContourCrossed);
        for (size_t i = 0; i < kept.size(); ++i) {
          kept[i]->flags |= kStubSorted;
          kept[i]->next = kept[(i + 1) % kept.size()];
          kept[(i + 1) % kept.size()]->prev = kept[i];
        }
      } else {
        for (PolyStub* t : kept) ClearStubLink(t);
      }
      v = v->next;
    } while (v != c->head);
  });
}

// Two P or two N stubs mean that the edges run the same way, one of each that they run opposite
// ways. Both edges are labelled at once, so the pass over the other operand finds them decided.
void MarkSharedEdges(PolyStub* s, PolyStub* t) {
  PolyVertex* es = StubEdge(s);
  PolyVertex* et = StubEdge(t);
  const uint32_t label = ((s->flags ^ t->flags) & kStubP) ? kEdgeSharedOpposite : kEdgeSharedSame;
  SetLabel(es, label);
  SetLabel(et, label);
  if (es->nextStub) es->nextStub->partner = et;
  if (et->nextStub) et->nextStub->partner = es;
}

// Labels an edge from the stub at its start or, failing that, at its end. The nearest stubs of the
// other operand, q counter-clockwise and p clockwise, bound the sector the edge runs in.
void LabelCrossedContour(PolyContour* contour, PolySet y) {
  PolyVertex* v = contour->head;
  do {
    if (Label(v) == kEdgeUndecided) {
      PolyStub* s = v->nextStub ? v->nextStub : v->next->prevStub;
      PolyStub *q = nullptr, *p = nullptr;
      if (s && s->next != s) {
        const int32_t mine = s->flags & kStubOfA;
        for (PolyStub* t = s->next; t != s && !q; t = t->next)
          if ((t->flags & kStubOfA) != mine) q = t;
        for (PolyStub* t = s->prev; t != s && !p; t = t->prev)
          if ((t->flags & kStubOfA) != mine) p = t;
      }
      if (!q) {
        // With no crossing here the previous edge's label still holds. Dropped (4) and undecided
        // (5) exceed the limit and lead to the point test.
        const uint32_t before = Label(v->prev);
        if (before <= kEdgeSharedOpposite)
          SetLabel(v, before);
        else
          SetLabel(v, PointInPolySet(v->point.g, y) ? kEdgeInside : kEdgeOutside);
      } else if (SameDirection(s, q)) {
        // The second operand's stub sorts first, so its edges find a coincident twin at q, while
        // edges of A find theirs at p.
        MarkSharedEdges(s, q);
      } else if (SameDirection(s, p)) {
        MarkSharedEdges(s, p);
      } else {
        // The interior lies to the left of an edge, so an outgoing edge at p and an incoming one
        // at q enclose this sector. If q is set, p is too, since both loops search the same ring.
        SetLabel(v, (q->flags & kStubP) && !(p->flags & kStubP) ? kEdgeInside : kEdgeOutside);
      }
    }
    v = v->next;
  } while (v != contour->head);
}

// A contour without crossings lies wholly on one side of the other operand, so one containment
// test settles it and its edge labels are not needed.
void LabelContours(PolySet x, PolySet y) {
  ForEachContour(x, [y](PolyContour* c) {
    if (ContourLabel(c) == kContourCrossed)
      LabelCrossedContour(c, y);
    else
      SetContourLabel(c, ContourInPolySet(c, y) ? kContourInside : kContourOutside);
  });
}

// A crossed contour can yield several pieces, one from each kept edge that is still unused. The
// function owns c until RouteContour has taken it; a piece that PrepareContour rejects is freed.
void CollectContour(PolyContour* contour, PolySet* result, PolyContour** pending, int op) {
  int dir = 0;
  if (ContourLabel(contour) == kContourCrossed) {
    PolyVertex* v = contour->head;
    do {
      if (!(v->flags & kVertexUsed) && EdgeRule(op, v, &dir)) {
        PolyContour* c = nullptr;
        try {
          // A backward walk starts at the edge's end, so that its first step covers this edge.
          WalkResultContour(dir == 0 ? v : v->next, &c, op, dir);
          if (PrepareContour(c)) {
            RouteContour(c, result, pending);
            c = nullptr;
          }
        } catch (...) {
          FreeContour(&c);
          throw;
        }
        FreeContour(&c);
      }
      v = v->next;
    } while (v != contour->head);
    return;
  }
  if (!ContourRule(op, contour, &dir)) return;
  // No cross links here: they would overwrite prevStub in the operand.
  PolyContour* c = CopyContour(contour, false);
  try {
    if (PrepareContour(c)) {
      // The reversal flips the orientation bit that PrepareContour has just set, so an outer
      // contour of B inside A becomes a hole of A minus B.
      if (dir) ReverseContour(c);
      RouteContour(c, result, pending);
      c = nullptr;
    }
  } catch (...) {
    FreeContour(&c);
    throw;
  }
  FreeContour(&c);
}

void CollectResult(PolySet a, PolySet b, PolySet* result, int op) {
  SortCrossings(a);
  SortCrossings(b);
  LabelContours(a, b);
  LabelContours(b, a);
  PolyContour* pending = nullptr;
  try {
    for (PolySet s : {a, b}) ForEachContour(s, [&](PolyContour* c) { CollectContour(c, result, &pending, op); });
    while (pending) {
      // Taken off the list first, so that the outer handler does not free it a second time.
      PolyContour* h = pending;
      pending = h->next;
      h->next = nullptr;
      try {
        AddContour(result, h);
      } catch (...) {
        FreeContour(&h);
        throw;
      }
    }
  } catch (...) {
    FreeContourList(pending);
    FreePolySet(result);
    throw;
  }
}

int RunPolyBoolean(PolySet a, PolySet b, PolySet* result, int op) {
  *result = nullptr;
  if (!PolySetOnGrid(a) || !PolySetOnGrid(b)) return kPolyErrInvalid;
  PolyStubPool pool{};
  SweepEdge* edges = nullptr;
  SweepState state;
  int code = 0;
  try {
    ResetBooleanLabels(a, true);
    ResetBooleanLabels(b, false);
    const uint32_t n = CountPolySetVertices(a) + CountPolySetVertices(b);
    // calloc of zero elements may return null, which would be taken for lack of memory.
    edges = static_cast<SweepEdge*>(std::calloc(n ? n : 1, sizeof(SweepEdge)));
    if (!edges) throw PolyError{kPolyErrMemory};
    uint32_t at = 0;
    BuildSweepEdges(a, edges, &at);
    BuildSweepEdges(b, edges, &at);
    InitSweepState(&state, AddPixelStubs, &pool);
    SnapSweep(&state, edges, n);
    // The swap releases the heap's memory before the result is built; clear() would keep the
    // capacity.
    std::vector<SweepEvent>().swap(state.heap);
    CollectResult(a, b, result, op);
  } catch (const PolyError& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    code = kPolyErrMemory;
  }
  // Counts are taken anew from the rings after the sweep, on failure too.
  UpdateCounts(a);
  UpdateCounts(b);
  ReleasePolyStubPool(&pool);
  std::free(edges);
  if (code) FreePolySet(result);
  return code;
}

// If both operands are present they are worked on in place and stay with the caller. If one is
// empty, the other is either moved into the result, which nulls the caller's pointer, or left
// alone with a null result and code 0.
int PolySetBoolean(PolySet* a, PolySet* b, PolySet* result, int op) {
  *result = nullptr;
  // Off the grid the exact products overflow: refuse before anything changes.
  if (!PolySetOnGrid(*a) || !PolySetOnGrid(*b)) return kPolyErrInvalid;
  if (*a && *b) return RunPolyBoolean(*a, *b, result, op);
  if (!*b) {
    if (*a && (op == kPolyUnion || op == kPolyDifference || op == kPolyXor)) {
      *result = *a;
      *a = nullptr;
    }
    return 0;
  }
  if (op == kPolyUnion || op == kPolyXor) {
    *result = *b;
    *b = nullptr;
  }
  return 0;
}

// Works on copies, and copies an operand only if it can reach the result: an intersection with an
// empty set copies nothing. A copy that was moved into the result is null when the frees run.
int PolySetBooleanCopy(PolySet a, PolySet b, PolySet* result, int op) {
  *result = nullptr;
  if (!PolySetOnGrid(a) || !PolySetOnGrid(b)) return kPolyErrInvalid;
  PolySet ca = nullptr, cb = nullptr;
  int code = 0;
  try {
    const bool useA = a && (b || op == kPolyUnion || op == kPolyDifference || op == kPolyXor);
    const bool useB = b && (a || op == kPolyUnion || op == kPolyXor);
    if (useA) ca = CopyPolySet(a);
    if (useB) cb = CopyPolySet(b);
    code = PolySetBoolean(&ca, &cb, result, op);
  } catch (const PolyError& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    code = kPolyErrMemory;
  }
  FreePolySet(&ca);
  FreePolySet(&cb);
  return code;
}
