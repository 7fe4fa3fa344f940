#include "display/cutpart/swept_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/cutpart/poly_pool.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_tests.h"
#include "services/alerts.h"

namespace {

constexpr double kTiny = 1e-15;
constexpr double kFlat = 1e-14;

TPt3d Vertex(const ProfileCell& p, size_t i) { return {p.points[i].x, p.points[i].y, p.points[i].z}; }

void WhatGives(const char* text) { OK_Alert("What gives?", text); }

}  // namespace

// ---- Silhouette and rings ---------------------------------------------------------------------

bool FindSweepSilhouette(const ProfileCell& profile, const CFeature& move, TPt3d& normal, int32_t pair[2],
                         uint8_t& side) {
  const TPt3d s = move.start(), e = move.end();
  const double dx = e.x - s.x, dy = e.y - s.y;
  const double L = std::hypot(dx, dy);
  if (L <= kTiny) return false;
  const TPt3d n{dy / L, -dx / L, 0};
  normal = n;
  const int32_t count = int32_t(profile.points.size());
  if (count < 2) return false;
  const int32_t m = count - 1;
  bool found = false;
  bool negative = false;
  for (int32_t k = m; k >= 1 && !found; --k) {
    TPt3d w = Vertex(profile, 0) - Vertex(profile, size_t(k));
    w.z = 0;
    const double len = std::hypot(w.x, w.y);
    if (len <= kTiny) continue;
    const double dn = (w.x * n.x + w.y * n.y) / len;
    if (std::fabs(dn) <= kFlat) continue;
    negative = dn < 0;
    found = true;
  }
  if (!found) return false;
  side = negative ? 1 : 0;
  int32_t recorded = 0;
  for (int32_t k = 0; k < m && recorded < 2; ++k) {
    const TPt3d a = Vertex(profile, size_t(k)), b = Vertex(profile, size_t(k) + 1);
    const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
    if (len <= kTiny) continue;
    const double en = (ex * n.x + ey * n.y) / len;
    if (std::fabs(en) <= kFlat) continue;
    if ((en < 0) != negative) {
      pair[recorded++] = k;
      negative = !negative;
    }
  }
  if (recorded < 2) pair[recorded++] = m;
  return recorded == 2;
}

int32_t BuildSweptRing(const ProfileCell& profile, const CFeature& move, const int32_t pair[2], uint8_t startSide,
                       double radialOffset) {
  const TPt3d ends[2] = {move.start(), move.end()};
  uint8_t side = startSide ? 1 : 0;
  int32_t head = -1, last = -1;
  auto add = [&](const CellVertex& v) {
    const TPt3d& P = ends[side];
    last = AddPolyVertex({v.x + P.x, v.y - radialOffset + P.y, 0}, last, false);
    if (head < 0) head = last;
  };
  for (size_t i = 0; i < profile.points.size(); ++i) {
    add(profile.points[i]);
    if (int32_t(i) == pair[0] || int32_t(i) == pair[1]) {
      side ^= 1;
      add(profile.points[i]);
    }
  }
  return head;
}

int32_t ProfileRing(const ProfileCell& profile) {
  int32_t head = -1, last = -1;
  for (const CellVertex& v : profile.points) {
    last = AddPolyVertex({v.x, v.y, 0}, last, false);
    if (head < 0) head = last;
  }
  return head;
}

int32_t BoxRing(const CBox3d& box) {
  const int32_t head = AddPolyVertex({box.min.z, 0, 0}, -1, true);
  int32_t v = AddPolyVertex({box.max.z, 0, 0}, head, true);
  v = AddPolyVertex({box.max.z, box.max.x, 0}, v, true);
  AddPolyVertex({box.min.z, box.max.x, 0}, v, true);
  return head;
}

// ---- Overlap with the stock -------------------------------------------------------------------

namespace {

// The piece entry, stock vertices f+1..m, exit, swept vertices i..g+1; returns the entry's vertex.
int32_t MakeOverlapPiece(int32_t a, int32_t c, int32_t f, int32_t m, int32_t g, int32_t i, const TPt3d& entry,
                         const TPt3d& exit) {
  const int32_t x = AddPolyVertex(exit, -1, false);
  const int32_t en = AddPolyVertex(entry, x, true);
  const int32_t na = PolyRingSize(a);
  const int32_t stockCount = ((m - f) % na + na) % na;
  for (int32_t k = 1; k <= stockCount; ++k) AddPolyVertex(PolyPoint(AdvancePolyRing(a, f + k)), x, false);
  const int32_t nb = PolyRingSize(c);
  const int32_t count = ((i - g) % nb + nb) % nb;
  for (int32_t k = 1; k <= count; ++k) AddPolyVertex(PolyPoint(AdvancePolyRing(c, g + k)), x, true);
  return en;
}

// Whether the stretch of a swept edge from p to q lies on the other side of the stock from the
// walk's side (inside or not); false when it is too short or lies along the stock's outline.
bool ChangesSide(const TPt3d& p, const TPt3d& q, CPolyReader& stock, const CBox3d& box, bool inside) {
  if (std::hypot(q.x - p.x, q.y - p.y) <= 1e-9) return false;
  bool on = false;
  const bool outside = PointOutsideLoop(TPt3d{(p.x + q.x) / 2, (p.y + q.y) / 2, 0}, stock, &box, on);
  return !on && outside == inside;
}

}  // namespace

bool StockOverlapPieces(int32_t stockRing, int32_t sweptRing, std::vector<int32_t>& pieces) {
  pieces.clear();
  if (stockRing < 0) return true;
  CPolyReader stock(stockRing, true);
  CBox3d stockBox;
  stock.bbox(stockBox);
  // The first swept vertex that lies clearly outside the stock.
  int32_t c = -1;
  int32_t v = sweptRing;
  do {
    bool on = false;
    if (PointOutsideLoop(PolyPoint(v), stock, &stockBox, on) && !on) {
      c = v;
      break;
    }
    v = PolyNext(v);
  } while (v != sweptRing);
  if (c < 0) return false;
  CPolyReader swept(c, true);
  bool on = false;
  const bool stockInside = !PointOutsideLoop(PolyPoint(stockRing), swept, on);
  if (on) return false;

  bool inside = false, skipped = false;
  TPt3d entryPt;
  int32_t f = 0, g = 0;
  CFeature edge;
  FeaturePair pair;
  for (swept.reset(); !swept.at_end(); swept.next()) {
    swept.current(edge);
    const int32_t k = swept.index();
    const bool closing = PolyNext(AdvancePolyRing(c, k)) == c;
    pair.clear_carried();
    pair.set_line_probe(edge.start(), edge.end());
    CollectLoopIntersections(stock, &stockBox, pair);
    std::vector<LoopHit> hits = pair.hits;
    if (closing && inside && hits.empty() && pair.end_hit.valid) hits.push_back(pair.end_hit.hit);
    for (size_t j = 0; j < hits.size(); ++j) {
      const LoopHit& h = hits[j];
      // A touch neither enters nor leaves, but where the sweep has run along the stock's outline
      // (a pass whose edge is the bar's surface) the end of that run is where it leaves the
      // material or comes onto it: the stretch of the edge after it says which.
      if (h.tangent && !(h.overlap && ChangesSide(h.pt(), j + 1 < hits.size() ? hits[j + 1].pt() : edge.end(),
                                                  stock, stockBox, inside)))
        continue;
      if (!inside) {
        entryPt = h.pt();
        f = h.index;
        g = k;
        inside = true;
      } else {
        inside = false;
        const int32_t m = h.index;
        if (m >= f || stockInside) pieces.push_back(MakeOverlapPiece(stockRing, c, f, m, g, k, entryPt, h.pt()));
        else skipped = true;
      }
    }
  }
  return !(pieces.empty() && skipped);
}

// ---- Point callbacks ----------------------------------------------------------------------------

int32_t ProfilePointAtMoveEnd(int32_t source, uint8_t side, TPt3d& out, void* context) {
  const auto* c = static_cast<const ProfilePointContext*>(context);
  const CellVertex& v = (*c->vertices)[size_t(source)];
  out = TPt3d{v.x, v.y - c->radialOffset, v.z};
  if (c->move) {
    const TPt3d p = side ? c->move->end() : c->move->start();
    out.x += p.x;
    out.y += p.y;
  }
  return source;
}

int32_t RevolvedPointAtSector(int32_t source, uint8_t side, TPt3d& out, void* context) {
  const auto* c = static_cast<const RevolvedPointContext*>(context);
  const int32_t n = source * 32 + *c->sector;
  out = c->points[n];
  const TPt3d* p = side ? c->end : c->start;
  if (p) out += *p;
  return n;
}

// ---- SweepOutline ------------------------------------------------------------------------------

void SweepOutline::AppendSource(int32_t source, int32_t tag, uint8_t side) {
  // Entries are only appended, so the next entry's index is the count of entries (the order's
  // length while the outline is being filled).
  const int32_t index = int32_t(entries.size());
  order.push_back(index);
  OutlineEntry e;
  e.kind = 1;
  e.tag = tag;
  e.source = source;
  e.side = side;
  entries.push_back(e);
}

void SweepOutline::InsertBetween(int32_t a, int32_t b, int32_t tag, double t) {
  OutlineEntry e;
  e.kind = 0;
  e.source = a;
  e.second = b;
  e.t = t;
  e.tag = tag != 0 ? tag : (a >= 0 && a < int32_t(entries.size()) ? entries[size_t(a)].tag : 0);
  const int32_t index = int32_t(entries.size());
  entries.push_back(e);
  const auto at = std::find(order.begin(), order.end(), a);
  char text[128];
  if (at == order.end()) {
    std::snprintf(text, sizeof text, "  Couldn't find vert %d.", a);
    WhatGives(text);
    return;
  }
  const auto after = (at + 1 == order.end()) ? order.begin() : at + 1;
  if (*after != b) {
    std::snprintf(text, sizeof text, "  Following vert %d, I found vert %d instead of vert %d.", a, *after, b);
    WhatGives(text);
    return;
  }
  order.insert(at + 1, index);
}

void SweepOutline::DeleteRange(int32_t a, int32_t b) {
  const auto pa = std::find(order.begin(), order.end(), a);
  const auto pb = std::find(order.begin(), order.end(), b);
  if (pa == order.end() || pb == order.end()) {
    OK_Alert("Can't find an index to delete.");
    return;
  }
  const size_t ia = size_t(pa - order.begin()), ib = size_t(pb - order.begin());
  if (ia <= ib) {
    order.erase(order.begin() + ptrdiff_t(ia), order.begin() + ptrdiff_t(ib) + 1);
  } else {
    order.erase(order.begin() + ptrdiff_t(ia), order.end());
    order.erase(order.begin(), order.begin() + ptrdiff_t(ib) + 1);
  }
}

void SweepOutline::FillFromRing(int32_t head, const int32_t* pair, uint8_t side) {
  int32_t i = 0;
  bool joined = false;
  int32_t v = head;
  do {
    int32_t tag = 0;
    if (pair && !joined && (i == pair[0] || i == pair[1])) {
      joined = true;
      tag = side ? kTagJoinEnd : kTagJoinStart;
    } else {
      joined = false;
    }
    AppendSource(i, tag, side);
    if (joined) side ^= 1;
    else ++i;
    v = PolyPrev(v);
  } while (v != head);
}

int32_t SweepOutline::Evaluate(int32_t entry, TPt3d& point, int32_t& tag) {
  OutlineEntry& e = entries[size_t(entry)];
  if (!e.evaluated) {
    if (e.kind == 1) {
      TPt3d p;
      const int32_t r = callback ? callback(e.source, e.side, p, context) : 0;
      OutlineEntry& again = entries[size_t(entry)];
      again.point = p;
      again.result = r;
    } else {
      TPt3d p0, p1;
      int32_t t0, t1;
      const int32_t r = Evaluate(e.source, p0, t0);
      Evaluate(entries[size_t(entry)].second, p1, t1);
      OutlineEntry& again = entries[size_t(entry)];
      again.point = p0 + (p1 - p0) * again.t;
      again.result = r;
    }
    entries[size_t(entry)].evaluated = 1;
  }
  const OutlineEntry& done = entries[size_t(entry)];
  point = done.point;
  tag = done.tag;
  return done.result;
}

void SweepOutline::ClearEvaluated() {
  for (OutlineEntry& e : entries) e.evaluated = 0;
}

int32_t SweepOutline::FindCrossings(bool keep, int32_t prev[2], int32_t next[2], double t[2], const trMatrix* m) {
  const size_t n = order.size();
  if (n == 0) return 0;
  int32_t found = 0;
  double xs[2] = {0, 0};
  int firstSign = 0, sign = 0;
  int32_t pEntry = -1;
  double py = 0, px = 0;
  for (size_t k = 0; k <= n && found < 2; ++k) {
    const int32_t entry = order[k % n];
    TPt3d p;
    int32_t tag;
    Evaluate(entry, p, tag);
    if (m) TransformPos2d(p, *m);
    int s = p.y > 0 ? 1 : (p.y < 0 ? -1 : 0);
    if (s == 0) s = (k == n) ? firstSign : sign;
    if (s != 0 && firstSign == 0) firstSign = s;
    if (pEntry >= 0 && sign != 0 && s != 0 && s != sign && std::fabs(py - p.y) * 16 > xAccuracy) {
      prev[found] = pEntry;
      next[found] = entry;
      t[found] = py / (py - p.y);
      xs[found] = px + t[found] * (p.x - px);
      ++found;
    }
    if (s != 0) sign = s;
    pEntry = entry;
    py = p.y;
    px = p.x;
  }
  if (found != 2) return 0;
  const bool swap = keep ? xs[0] < xs[1] : xs[0] > xs[1];
  if (swap) {
    std::swap(prev[0], prev[1]);
    std::swap(next[0], next[1]);
    std::swap(t[0], t[1]);
  }
  return 2;
}

void SweepOutline::SpliceCrossings(const int32_t prev[2], const int32_t next[2], const double t[2], int32_t tag) {
  if (prev[0] == prev[1]) return;
  InsertBetween(prev[0], next[0], tag, t[0]);
  InsertBetween(prev[1], next[1], 0, t[1]);
  DeleteRange(next[0], prev[1]);
  if (std::fabs(t[0]) <= 5e-5) DeleteRange(prev[0], prev[0]);
}
