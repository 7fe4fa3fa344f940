/*
 * Works through the edges column by column from left to right. SnapSweep takes the events of one x
 * off a heap, applies each to a bottom-to-top list of active edges, then bends the edges that meet
 * that column. Edges are tested for a crossing only when they become neighbours in the list, and a
 * crossing found goes onto the heap, so it can still join the column in progress. InitSweepState
 * must run first, and the edge array must stay in place during the sweep, because events and list
 * links point into it.
 */
#include "tools/polygons/snap_sweep.h"

#include <algorithm>
#include <cstdlib>

namespace {

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Positive when b turns counter-clockwise from a, zero when they are parallel. It reads both ends,
// so the sentinel, whose ends are null, must not get here.
int64_t EdgeCross(const SweepEdge* a, const SweepEdge* b) {
  const PolyGridPoint a0 = a->left->point.g, a1 = a->right->point.g, b0 = b->left->point.g, b1 = b->right->point.g;
  return Cross(int64_t(a1.x) - a0.x, int64_t(a1.y) - a0.y, int64_t(b1.x) - b0.x, int64_t(b1.y) - b0.y);
}

// (xn / d, yn / d) against a grid point in (x, then y) order: -1, 0, +1.
int CompareFraction(int64_t xn, int64_t yn, int64_t d, PolyGridPoint p) {
  const int64_t px = int64_t(p.x) * d, py = int64_t(p.y) * d;
  if (xn != px) return xn < px ? -1 : 1;
  if (yn != py) return yn < py ? -1 : 1;
  return 0;
}

// The heap keeps its smallest event first.
bool HeapLater(const SweepEvent& a, const SweepEvent& b) { return CompareSweepEvents(b, a); }

void PushEvent(SweepState* s, const SweepEvent& e) {
  s->heap.push_back(e);
  std::push_heap(s->heap.begin(), s->heap.end(), HeapLater);
}

SweepEvent PopEvent(SweepState* s) {
  std::pop_heap(s->heap.begin(), s->heap.end(), HeapLater);
  SweepEvent e = s->heap.back();
  s->heap.pop_back();
  return e;
}

void Unlink(SweepEdge* e) {
  e->down->up = e->up;
  e->up->down = e->down;
}

void InsertBelow(SweepEdge* e, SweepEdge* above) {
  e->up = above;
  e->down = above->down;
  above->down->up = e;
  above->down = e;
}

}  // namespace

void InitSweepState(SweepState* s, SweepPixelCallback callback, void* data) {
  s->callback = callback;
  s->data = data;
  s->heap.clear();
  s->sentinel = SweepEdge{};
  // An empty list is the sentinel linked to itself, which spares Unlink and InsertBelow any null
  // checks. The links hold the state's own address, so the state must not be copied or moved
  // afterwards.
  s->sentinel.up = s->sentinel.down = &s->sentinel;
  s->counter = 0;
}

int32_t RoundQuotient(int64_t n, int64_t d, int32_t* side) {
  // Division truncates towards zero, so a negative remainder is first shifted to the floor. For -7
  // / 2, q = -3 and r = -1 become -4 and 1; the half then rounds up to -3 with side -1.
  int64_t q = n / d, r = n % d;
  if (r < 0) {
    --q;
    r += d;
  }
  int32_t sd = 0;
  if (r != 0) {
    if (2 * r >= d) {
      ++q;
      sd = -1;
    } else {
      sd = 1;
    }
  }
  if (side) *side = sd;
  return int32_t(q);
}

bool CompareSweepEvents(const SweepEvent& a, const SweepEvent& b) {
  if (a.x != b.x) return a.x < b.x;
  const int32_t ka = SweepEventKind(a), kb = SweepEventKind(b);
  // Rounded crossings still sort by their true place: one at x = 1.8 (2, side -1) comes before an
  // end at x = 2, and one at 2.3 (2, side +1) after it.
  const int32_t axs = ka == kSweepCrossing ? SweepEventXSide(a) : 0, bxs = kb == kSweepCrossing ? SweepEventXSide(b) : 0;
  if (axs != bxs) return axs < bxs;
  if (a.y != b.y) return a.y < b.y;
  const int32_t ays = ka == kSweepCrossing ? SweepEventYSide(a) : 0, bys = kb == kSweepCrossing ? SweepEventYSide(b) : 0;
  if (ays != bys) return ays < bys;
  if (ka != kb) return ka < kb;
  return a.seq < b.seq;
}

bool CrossEdges(PolyGridPoint p1, PolyGridPoint p2, PolyGridPoint p3, PolyGridPoint p4, int64_t* xn, int64_t* yn,
                int64_t* d) {
  int64_t D = (int64_t(p1.x) - p2.x) * (int64_t(p3.y) - p4.y) - (int64_t(p1.y) - p2.y) * (int64_t(p3.x) - p4.x);
  if (D == 0) return false;
  const int64_t N = (int64_t(p3.x) - p4.x) * (int64_t(p3.y) - p1.y) - (int64_t(p3.y) - p4.y) * (int64_t(p3.x) - p1.x);
  // The crossing lies N / D of the way from p1 to p2. For (0,0)-(4,4) and (0,3)-(4,1), D = -24, N
  // = -12 and X = Y = -48, which the sign flip turns into 48 / 24 = 2. On the grid X and Y stay
  // below 2^62.
  int64_t X = int64_t(p1.x) * D - (int64_t(p1.x) - p2.x) * N;
  int64_t Y = int64_t(p1.y) * D - (int64_t(p1.y) - p2.y) * N;
  if (D < 0) {
    D = -D;
    X = -X;
    Y = -Y;
  }
  *xn = X;
  *yn = Y;
  *d = D;
  return CompareFraction(X, Y, D, p1) > 0 && CompareFraction(X, Y, D, p3) > 0 &&
         CompareFraction(X, Y, D, p2) < 0 && CompareFraction(X, Y, D, p4) < 0;
}

bool IsEdgeAbove(const SweepEdge* p, const SweepEdge* q) {
  const PolyGridPoint ql = q->left->point.g, qr = q->right->point.g, pl = p->left->point.g;
  // A vertical q has no side to test by slope, so p counts as above only from q's top end upwards.
  if (ql.x == qr.x) return pl.y >= qr.y;
  const int64_t c = Cross(int64_t(qr.x) - ql.x, int64_t(qr.y) - ql.y, int64_t(pl.x) - ql.x, int64_t(pl.y) - ql.y);
  if (c != 0) return c > 0;
  // p starts on q's line, so the steeper edge is the upper one; a collinear p counts as not above.
  return EdgeCross(q, p) > 0;
}

void AddCrossingEvent(SweepState* s, SweepEdge* lower, SweepEdge* upper) {
  if (lower == upper || lower == &s->sentinel || upper == &s->sentinel) return;
  // Neighbours that are parallel or spread apart to the right cannot meet ahead. This also keeps a
  // pair just swapped from queuing its crossing again.
  if (EdgeCross(lower, upper) >= 0) return;
  int64_t xn, yn, d;
  if (!CrossEdges(lower->left->point.g, lower->right->point.g, upper->left->point.g, upper->right->point.g, &xn, &yn,
                  &d))
    return;
  SweepEvent e{};
  int32_t xs = 0, ys = 0;
  e.seq = s->counter++;
  e.x = RoundQuotient(xn, d, &xs);
  e.y = RoundQuotient(yn, d, &ys);
  e.flags = SweepEventFlags(kSweepCrossing, xs, ys);
  e.edge = lower;
  e.other = upper;
  PushEvent(s, e);
}

void PushEdgeEvents(SweepState* s, SweepEdge* edges, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    SweepEdge* e = &edges[i];
    const PolyGridPoint l = e->left->point.g, r = e->right->point.g;
    PushEvent(s, SweepEvent{s->counter, l.x, l.y, kSweepStart, e, nullptr});
    PushEvent(s, SweepEvent{s->counter + 1, r.x, r.y, kSweepEnd, e, nullptr});
    s->counter += 2;
  }
}

void ProcessSweepEvent(SweepState* s, const SweepEvent& ev) {
  SweepEdge* e = ev.edge;
  switch (SweepEventKind(ev)) {
    case kSweepEnd: {
      // Removing e makes these two neighbours for the first time since e lay between them, so they
      // need a test.
      SweepEdge* below = e->down;
      SweepEdge* above = e->up;
      Unlink(e);
      AddCrossingEvent(s, below, above);
      break;
    }
    case kSweepCrossing: {
      SweepEdge* o = ev.other;
      // A pair can be queued more than once if it separates and meets again; the first event swaps
      // it, after which e->up is no longer o.
      if (e->up != o) break;  // no longer neighbours: a stale repeat
      Unlink(o);
      InsertBelow(o, e);
      AddCrossingEvent(s, o->down, o);
      AddCrossingEvent(s, e, e->up);
      break;
    }
    default: {
      // Climbs from the lowest edge to the first one e is not above. Reaching the sentinel makes e
      // the highest.
      SweepEdge* at = s->sentinel.up;
      while (at != &s->sentinel && IsEdgeAbove(e, at)) at = at->up;
      InsertBelow(e, at);
      AddCrossingEvent(s, e, e->up);
      AddCrossingEvent(s, e->down, e);
      break;
    }
  }
}

void SnapVertexAtPixel(SweepState* s, SweepEdge* e, SweepPixel* pixel, int32_t x) {
  const PolyGridPoint p{x, pixel->y};
  PolyVertex* v;
  if (PolyPointsEqual(e->left->point.g, p)) {
    v = e->left;
  } else if (PolyPointsEqual(e->right->point.g, p)) {
    v = e->right;
  } else {
    v = NewPolyVertex(p);
    v->flags = e->left->flags;
    PolyVertex* r = e->right;
    // Pixels arrive in order from left to right, so each new vertex goes next to the right end,
    // beyond those inserted earlier. In a ring running the other way that place is after r, not
    // before it.
    if (e->forward) {
      v->prev = r->prev;
      v->next = r;
      r->prev->next = v;
      r->prev = v;
    } else {
      v->next = r->next;
      v->prev = r;
      r->next->prev = v;
      r->next = v;
    }
  }
  s->callback(&pixel->ring, v, s->data);
}

void SnapEdgeInColumn(SweepState* s, SweepEdge* e, int32_t x, std::vector<SweepPixel>& pixels) {
  const PolyGridPoint L = e->left->point.g, R = e->right->point.g;
  if (x < L.x || x > R.x) return;  // a column met again out of order lies off this edge
  const int64_t dx2 = 2 * (int64_t(R.x) - L.x);
  // yIn and yOut are the rows where the edge enters and leaves the column, at x - 1/2 and x + 1/2,
  // doubled to stay integral. For (0,0)-(2,6) at x = 1 they are 6/4, rounded to 2, and 18/4,
  // rounded to 5. A vertical edge takes both from its ends, so dx2 = 0 never divides.
  const int32_t yIn = x == L.x ? L.y
                               : RoundQuotient(int64_t(L.y) * dx2 + (int64_t(R.y) - L.y) * (2 * (int64_t(x) - L.x) - 1),
                                               dx2, nullptr);
  const int32_t yOut = x == R.x ? R.y
                                : RoundQuotient(int64_t(L.y) * dx2 + (int64_t(R.y) - L.y) * (2 * (int64_t(x) - L.x) + 1),
                                                dx2, nullptr);
  auto lower = [&](int32_t y) {
    return std::lower_bound(pixels.begin(), pixels.end(), y, [](const SweepPixel& p, int32_t v) { return p.y < v; });
  };
  if (yOut < yIn) {
    // Falling: from the highest pixel down, which is the order from L to R.
    auto first = lower(yOut);
    auto it = std::upper_bound(pixels.begin(), pixels.end(), yIn, [](int32_t v, const SweepPixel& p) { return v < p.y; });
    while (it != first) {
      --it;
      SnapVertexAtPixel(s, e, &*it, x);
    }
  } else {
    for (auto it = lower(yIn); it != pixels.end() && it->y <= yOut; ++it) SnapVertexAtPixel(s, e, &*it, x);
  }
}

void SnapColumn(SweepState* s, const std::vector<SweepEvent>& batch, const std::vector<SweepEdge*>& snapshot) {
  const int32_t x = batch.front().x;
  // The callback receives addresses of ring heads inside this vector, so they are valid only until
  // the column is done.
  std::vector<SweepPixel> pixels;
  pixels.reserve(batch.size());
  for (const SweepEvent& e : batch) pixels.push_back({e.y, nullptr});
  std::sort(pixels.begin(), pixels.end(), [](const SweepPixel& a, const SweepPixel& b) { return a.y < b.y; });
  pixels.erase(std::unique(pixels.begin(), pixels.end(), [](const SweepPixel& a, const SweepPixel& b) { return a.y == b.y; }),
               pixels.end());
  // Edges active before the column and edges starting in it are disjoint, so each is snapped once.
  for (SweepEdge* e : snapshot) SnapEdgeInColumn(s, e, x, pixels);
  for (const SweepEvent& e : batch)
    if (SweepEventKind(e) == kSweepStart) SnapEdgeInColumn(s, e.edge, x, pixels);
}

void SnapSweep(SweepState* s, SweepEdge* edges, uint32_t count) {
  PushEdgeEvents(s, edges, count);
  std::vector<SweepEdge*> snapshot;
  std::vector<SweepEvent> batch;
  while (!s->heap.empty()) {
    // Taken before the batch runs, since end events drop edges that still have to be snapped in
    // this column.
    snapshot.clear();
    for (SweepEdge* e = s->sentinel.up; e != &s->sentinel; e = e->up) snapshot.push_back(e);
    batch.clear();
    do {
      batch.push_back(PopEvent(s));
      ProcessSweepEvent(s, batch.back());
    } while (!s->heap.empty() && s->heap.front().x == batch.front().x);
    SnapColumn(s, batch, snapshot);
  }
}
