/*
 * Stores polygon vertices in one array and links them into rings by index, reusing freed records.
 * AddPolyVertex takes the record at freeHint, links it and moves the hint up to the next free one;
 * FreePolyRing lowers the hint again, so it stays the lowest free index. The ring functions follow
 * the links until they return to the vertex they began with. CPolyReader makes the same round but
 * presents each edge as a line feature.
 */
#include "display/cutpart/poly_pool.h"

#include <algorithm>
#include <cmath>

#include "display/view/view_matrices.h"
#include "pathdata/elements/feature.h"

namespace {

PolyVertexPool gPool;

using Rec = PolyVertexPool::PolyVertex;

// Guards the calls that tolerate any index; PolyNext, PolyPrev and PolyPoint index the array
// directly and need a valid one.
bool InUse(int32_t v) { return v >= 0 && v < int32_t(gPool.records.size()) && !gPool.records[v].free; }

}  // namespace

PolyVertexPool& GetPolyVertexPool() { return gPool; }

void ClearPolyVertexPool() {
  gPool.records.clear();
  gPool.records.shrink_to_fit();
  gPool.freeHint = 0;
}

const Rec& PolyVertexAt(int32_t v) { return gPool.records[size_t(v)]; }
TPt3d PolyPoint(int32_t v) {
  const Rec& r = PolyVertexAt(v);
  return {r.x, r.y, r.z};
}
int32_t PolyNext(int32_t v) { return PolyVertexAt(v).next; }
int32_t PolyPrev(int32_t v) { return PolyVertexAt(v).prev; }

int32_t PolyRingSize(int32_t v) {
  if (!InUse(v)) return 0;
  int32_t n = 0, w = v;
  do {
    ++n;
    w = gPool.records[w].next;
  } while (w != v);
  return n;
}

int32_t AddPolyVertex(const TPt3d& p, int32_t neighbour, bool after) {
  std::vector<Rec>& a = gPool.records;
  // The hint equals the length only when nothing is free, so one free record is appended and then
  // taken like a reused one.
  if (gPool.freeHint >= int32_t(a.size())) {
    // Growth by half of the capacity keeps the number of moves of the array logarithmic.
    if (a.size() == a.capacity()) a.reserve(std::max(a.capacity() + a.capacity() / 2, a.size() + 1));
    a.push_back(Rec{1, -1, -1, 0, 0, 0});
    gPool.freeHint = int32_t(a.size()) - 1;
  }
  const int32_t v = gPool.freeHint;
  // Bound after the possible growth, which would have left an earlier reference dangling.
  Rec& r = a[v];
  r.free = 0;
  r.x = p.x;
  r.y = p.y;
  r.z = p.z;
  if (neighbour < 0) {
    r.prev = r.next = v;
  } else if (after) {
    // Adding 2 after 0 in the ring 0, 1 gives 0, 2, 1. In a one-vertex ring old is the neighbour
    // itself, and both of its links end up at v.
    const int32_t old = a[neighbour].next;
    r.prev = neighbour;
    r.next = old;
    a[neighbour].next = v;
    a[old].prev = v;
  } else {
    const int32_t old = a[neighbour].prev;
    r.next = neighbour;
    r.prev = old;
    a[neighbour].prev = v;
    a[old].next = v;
  }
  // The search can start above v because v was the lowest free record.
  int32_t h = v + 1;
  while (h < int32_t(a.size()) && !a[h].free) ++h;
  gPool.freeHint = h;
  return v;
}

void FreePolyRing(int32_t v) {
  std::vector<Rec>& a = gPool.records;
  // Each record is unlinked as it is freed, so the last one points to itself; following that link
  // finds it free and ends the loop.
  while (InUse(v)) {
    Rec& r = a[v];
    const int32_t p = r.prev, n = r.next;
    r.free = 1;
    a[p].next = n;
    a[n].prev = p;
    if (v < gPool.freeHint) gPool.freeHint = v;
    v = n;
  }
}

void PolyRingYRange(int32_t v, double& low, double& high) {
  low = high = PolyVertexAt(v).y;
  for (int32_t w = PolyNext(v); w != v; w = PolyNext(w)) {
    const double y = PolyVertexAt(w).y;
    if (y > high) high = y;
    else if (y < low) low = y;
  }
}

void PolyRingsYRange(const std::vector<int32_t>& heads, double& low, double& high) {
  PolyRingYRange(heads.front(), low, high);
  for (size_t i = 1; i < heads.size(); ++i) {
    double l, h;
    PolyRingYRange(heads[i], l, h);
    high = std::max(high, h);
    low = std::min(low, l);
  }
  const double pixel = 1.0 / ViewScale();
  high += pixel;
  low -= pixel;
}

int32_t AdvancePolyRing(int32_t v, int32_t count) {
  for (int32_t k = 0; k < count; ++k) v = PolyNext(v);
  return v;
}

void RotatePolyRing(int32_t v, double sine, double cosine) {
  int32_t w = v;
  do {
    Rec& r = gPool.records[w];
    const double x = r.x, y = r.y;
    r.x = x * cosine - y * sine;
    r.y = x * sine + y * cosine;
    w = r.next;
  } while (w != v);
}

// ---- CPolyReader -----------------------------------------------------------------------------

CPolyReader::CPolyReader(int32_t start, bool forward) : forward_(forward), start_(start) { reset(); }

int32_t CPolyReader::Link(int32_t v) const { return forward_ ? PolyNext(v) : PolyPrev(v); }

void CPolyReader::reset() {
  current_ = start_;
  following_ = Link(start_);
  index_ = 0;
  atEnd_ = following_ == start_;
}

void CPolyReader::next() {
  current_ = following_;
  following_ = Link(current_);
  // Back at the start, the reader stands on the first edge again with atEnd_ set, and only reset
  // clears that.
  if (current_ == start_) {
    index_ = 0;
    atEnd_ = true;
  } else {
    ++index_;
  }
}

CFeature& CPolyReader::current(CFeature& f) {
  f.set_type(kFeatLine);
  f.init_attributes();
  const TPt3d a = PolyPoint(current_), b = PolyPoint(following_);
  f.set_start(a);
  f.set_end(b);
  if (std::fabs(a.x - b.x) <= 1e-15 && std::fabs(a.y - b.y) <= 1e-15 && std::fabs(a.z - b.z) <= 1e-15)
    f.u.std_feat.corner = 0;
  return f;
}
