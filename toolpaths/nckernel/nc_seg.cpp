// Reconnecting the surviving pieces of a loop into closed loops.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr int32_t kSectionBuildTree = 34, kSectionTraverseTree = 35;

// Squared distance in XY, with Z left out. The limits it is compared with are squared too, such as
// x * x.
double Gap2(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1];
  return dx * dx + dy * dy;
}

bool SingleLine(const NC_Seg* s) {
  return s->first == s->last && NC_Feature_Type(&s->loop->features[s->first]) == 1;
}

// The link lists of a call, given back on every way out.
struct Links {
  NC_SegLinks* prev = nullptr;
  NC_SegLinks* next = nullptr;
  // Stays 0 until both arrays are zeroed, so if the second NC_Malloc throws, the destructor frees
  // the first array without reading list pointers from raw memory.
  int32_t n = 0;
  ~Links() {
    for (NC_SegLinks* a : {prev, next}) {
      if (!a) continue;
      for (int32_t i = 0; i < n; ++i) {
        NC_Free(a[i].items, NC_CurrentMemTable);
        NC_Free(a[i].dist2, NC_CurrentMemTable);
      }
      NC_Free(a, NC_CurrentMemTable);
    }
  }
};

struct FeatureCopy {
  NC_Feature f;
  explicit FeatureCopy(const NC_Feature* src) { NC_Feature_CopyConstruct(&f, src); }
  ~FeatureCopy() { NC_Feature_Destroy(&f); }
  FeatureCopy(const FeatureCopy&) = delete;
  FeatureCopy& operator=(const FeatureCopy&) = delete;
};

struct LoopHolder {
  NC_Loop loop;
  LoopHolder() { NC_Loop_Init(&loop); }
  ~LoopHolder() { NC_Loop_Destroy(&loop); }
};

int CompareKeys(const void* a, const void* b) {
  const double x = static_cast<const NC_SegKey*>(a)->x, y = static_cast<const NC_SegKey*>(b)->x;
  return x > y ? 1 : x < y ? -1 : 0;
}

void Append(NC_Loop* out, const NC_Feature* f, bool join, double x) {
  if (join)
    NC_Loop_AppendJoined(out, f, x);
  else
    NC_Loop_Append(out, f);
}

}  // namespace

NC_SegmentDrawFlags& NC_SegmentDrawing() {
  static NC_SegmentDrawFlags flags;
  return flags;
}

void NC_LGroup_AddConnect(NC_SegLinks* list, NC_Seg* piece, double h) {
  if (list->count >= list->capacity) {
    const int32_t cap = list->capacity == 0 ? 2 : list->capacity + 5;
    auto* items = static_cast<NC_Seg**>(
        NC_Realloc(list->items, int32_t(cap * sizeof(NC_Seg*)), NC_Tag_LGroupAddConnect, NC_CurrentMemTable));
    // Stored before the second NC_Realloc, which may throw: the old block is gone by then and
    // Links has to free the new one. capacity rises only once both arrays have grown (0, 2, 7,
    // 12).
    list->items = items;
    auto* d = static_cast<double*>(
        NC_Realloc(list->dist2, int32_t(cap * sizeof(double)), NC_Tag_LGroupAddConnect, NC_CurrentMemTable));
    list->dist2 = d;
    list->capacity = cap;
  }
  list->items[list->count] = piece;
  list->dist2[list->count] = h;
  ++list->count;
}

// Links the end of each piece to the starts near it, entering each link on both sides (q.next and
// s.prev). A search over the starts sorted by x narrows the field before the XY gap is tested. It
// catches every start in reach only while b is at most a * a, which the 2 * x and 4 * x * x of
// NC_LGroup_ConnectSeg just meet.
void NC_LGroup_BuildTree(NC_Seg* pieces, int32_t n, double a, double b) {
  if (n <= 0) return;
  auto* keys = static_cast<NC_SegKey*>(NC_Malloc(int32_t(n * sizeof(NC_SegKey)), NC_Tag_LGroupBuildTree, NC_CurrentMemTable));
  struct Free {
    void* p;
    ~Free() { NC_Free(p, NC_CurrentMemTable); }
  } guard{keys};
  for (int32_t i = 0; i < n; ++i) keys[i] = {i, pieces[i].start[0]};
  std::qsort(keys, size_t(n), sizeof(NC_SegKey), CompareKeys);
  for (int32_t j = 0; j < n; ++j) {
    NC_Seg& q = pieces[j];
    const double v = q.end[0];
    if (v < keys[0].x - a || v > keys[n - 1].x + a) continue;
    // Keys within a of v lie side by side, but the search stops at the first one it meets, so the
    // run is then widened both ways. With a = 1, v = 10 and keys 8, 9.2, 10.4, 11.5, mid = 1 hits
    // 9.2 and to moves on to 10.4.
    int32_t lo = 0, hi = n - 1, hit = -1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      if (std::fabs(keys[mid].x - v) <= a) {
        hit = mid;
        break;
      }
      if (keys[mid].x < v) lo = mid + 1;
      else hi = mid - 1;
    }
    if (hit < 0) continue;
    int32_t from = hit, to = hit;
    while (from > 0 && std::fabs(keys[from - 1].x - v) <= a) --from;
    while (to + 1 < n && std::fabs(keys[to + 1].x - v) <= a) ++to;
    for (int32_t k = from; k <= to; ++k) {
      const int32_t i = keys[k].piece;
      NC_Seg& s = pieces[i];
      if (i == j && !(s.length > a)) continue;
      const double h = Gap2(q.end, s.start);
      // A piece whose end is as near as its start is not linked, as it would be entered from the
      // wrong side. A self-link skips this test, because the distance to its own end is 0.
      if (h <= b && (i == j || h < Gap2(q.end, s.end))) {
        NC_LGroup_AddConnect(q.next, &s, h);
        NC_LGroup_AddConnect(s.prev, &q, h);
      }
    }
  }
}

// Drops (state -1) pieces without a live successor or a live predecessor, in at most five passes.
// An open chain of seven loses 1 and 7, then 2 and 6, 3 and 5, and last 4; one of eleven keeps its
// middle piece. A piece linked to itself is its own live neighbour and stays.
void NC_LGroup_PruneSegs(NC_Seg* pieces, int32_t n) {
  auto live = [](const NC_SegLinks* l) {
    for (int32_t k = 0; k < l->count; ++k)
      if (l->items[k]->state != -1) return true;
    return false;
  };
  std::vector<int32_t> dead;
  for (int pass = 0; pass < 5; ++pass) {
    // A pass judges every piece against the state the pass started from, so a dead-end branch
    // loses one piece per pass from its open end.
    dead.clear();
    for (int32_t i = 0; i < n; ++i)
      if (pieces[i].state != -1 && (!live(pieces[i].next) || !live(pieces[i].prev))) dead.push_back(i);
    if (dead.empty()) break;
    for (int32_t i : dead) pieces[i].state = -1;
  }
}

// Picks the piece that goes on from cur: of the linked ones still free, the one bearing furthest
// to the right of cur's end direction. Candidates with a squared gap of at most d2 come before all
// others. Null when none is left or when cur itself wins.
NC_Seg* NC_LGroup_NextSeg(NC_Seg* cur, double d2) {
  const NC_SegLinks* l = cur->next;
  if (!l || l->count == 0) return nullptr;
  const NC_Feature* last = &cur->loop->features[cur->last];
  struct Candidate {
    NC_Seg* seg;
    double gap;
    std::unique_ptr<FeatureCopy> f;
  };
  std::vector<Candidate> cands;
  const double tiny2 = NC_TinyTol * NC_TinyTol;
  for (int32_t k = 0; k < l->count; ++k) {
    NC_Seg* s = l->items[k];
    // State 1 marks a piece the walk has already taken. cur is let through so that it can compete;
    // if it wins, the null below sends the caller to its search for the smallest gap.
    if (s->state == -1 || (s->state == 1 && s != cur)) continue;
    const NC_Feature* first = &s->loop->features[s->first];
    if (l->dist2[k] <= tiny2 && NC_Feature_SameOwnerReversed(first, 2, last, NC_TinyTol)) continue;
    auto f = std::make_unique<FeatureCopy>(first);
    NC_Feature_SetStart(&f->f, s->start);
    if (s->first == s->last) NC_Feature_SetEnd(&f->f, s->end);
    cands.push_back({s, l->dist2[k], std::move(f)});
  }
  // One probe distance for all candidates, so that their sideways offsets compare. It ends no
  // greater than the length of any of them: lengths 10 and 4 give 5, then 2, while 10 and 6 leave
  // it at 5, since 6 is not below 5.
  double e = 999999999999999.0;
  for (const Candidate& c : cands) {
    const double len = NC_Feature_GetLength(&c.f->f);
    if (len < e) e = len / 2;
  }
  NC_Seg *bestNear = nullptr, *bestFar = nullptr;
  double mNear = 0, mFar = 0;
  for (const Candidate& c : cands) {
    const TPt3d P = NC_Feature_PointAt(&c.f->f, e);
    const double* E = cur->end;
    const double* t = cur->end_dir;
    // In the plane this is the offset of P to the left of direction t, negative to the right. With
    // t = (1, 0, 0) it is P.y - E[1], so a candidate at -2 beats one at 3.
    const double m = (P.x - E[0]) * -t[1] + (P.y - E[1]) * t[0] + (P.z - E[2]) * t[2];
    if (c.gap <= d2) {
      if (!bestNear || m < mNear) bestNear = c.seg, mNear = m;
    } else if (!bestFar || m < mFar) {
      bestFar = c.seg, mFar = m;
    }
  }
  NC_Seg* r = bestNear ? bestNear : bestFar;
  return r == cur ? nullptr : r;
}

void NC_Seg_Extract(const NC_Seg* p, NC_Loop* out, bool join, double x) {
  const NC_Feature* F = p->loop->features;
  NC_Feature a, b, c, d;
  NC_Feature_Init(&a), NC_Feature_Init(&b), NC_Feature_Init(&c), NC_Feature_Init(&d);
  struct Done {
    NC_Feature* f[4];
    ~Done() {
      for (NC_Feature* x : f) NC_Feature_Destroy(x);
    }
  } done{{&a, &b, &c, &d}};
  // The part of f from s on (inside or at its start) and, when e is given, up to e.
  auto from = [&](const NC_Feature* f, const double* s, NC_Feature* part) -> const NC_Feature* {
    // a takes the half that is thrown away, so both helpers can share it. On the other results f
    // is used uncut.
    const int32_t r = NC_Feature_Split(f, s, &a, part);
    return r == 0 || r == 2 ? part : f;
  };
  auto upto = [&](const NC_Feature* f, const double* e, NC_Feature* part) -> const NC_Feature* {
    const int32_t r = NC_Feature_Split(f, e, part, &a);
    return r == 0 || r == 3 ? part : f;
  };
  if (p->first == p->last) {
    const NC_Feature* f = &F[p->first];
    const TPt3d fs = NC_Feature_Start(f), fe = NC_Feature_End(f);
    // Start and end are one point here, and as cut points they could not tell a full turn from an
    // empty one, so the circle goes in whole.
    const bool fullCircle = NC_Feature_IsArc(f) && std::hypot(fs.x - fe.x, fs.y - fe.y) <= NC_ZeroTol &&
                            std::sqrt(Gap2(p->start, p->end)) <= NC_ZeroTol;
    if (fullCircle) {
      Append(out, f, join, x);
      return;
    }
    const NC_Feature* head = from(f, p->start, &b);
    Append(out, upto(head, p->end, &c), join, x);
    return;
  }
  Append(out, from(&F[p->first], p->start, &b), join, x);
  for (int32_t i = p->first + 1; i < p->last; ++i) Append(out, &F[i], join, x);
  Append(out, upto(&F[p->last], p->end, &d), join, x);
}

void NC_LGroup_DrawSegs(int32_t mode, const NC_Seg* pieces, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (mode == 1 && pieces[i].state == -1) continue;
    LoopHolder h;
    NC_Seg_Extract(&pieces[i], &h.loop, false, 0);
    NC_Loop_Dump(&h.loop);
  }
}

// Joins chain[0] to chain[k - 1] into one loop, cleans it and copies it into target. False means
// the loop was dropped and target got no slot. Mode 1 adds tests of size, gap and shape; mode 0
// drops a loop only when it is empty or the cleaning marks it removed.
bool NC_LGroup_MakeLoop(NC_Seg** chain, int32_t k, int32_t mode, const NC_Tool*, double x, NC_LoopGroup* target) {
  LoopHolder h;
  NC_Loop* L = &h.loop;
  for (int32_t i = 0; i < k; ++i) NC_Seg_Extract(chain[i], L, true, x);
  if (L->count == 0) return false;
  if (mode == 1 && NC_SwitchOn("SHOW3_B")) {
    NC_Feature_DrawArrow(&L->features[0]);
    for (int32_t i = 0; i < L->count; ++i) NC_Feature_Draw(&L->features[i]);
  }
  const double a = 2 * x;
  NC_Loop_ComputeBox(L, nullptr);
  auto width = [&] { return L->box.xmax - L->box.xmin; };
  auto height = [&] { return L->box.ymax - L->box.ymin; };
  auto diagonal = [&] { return std::hypot(width(), height()); };
  if (mode == 1) {
    if (NC_SwitchOn("SHOW2_T")) NC_Loop_Dump(L);
    const bool oneLine = L->count == 1 && NC_Feature_Type(&L->features[0]) == 1;
    const bool twoLines = L->count == 2 && NC_Feature_Type(&L->features[0]) == 1 && NC_Feature_Type(&L->features[1]) == 1;
    if (oneLine || twoLines || width() < a || height() < a) return false;
    if (NC_SwitchOn("SHOW2_U")) NC_Loop_Dump(L);
  }
  NC_Loop_RemoveSquiggles(L, 0, 5, a, false);
  if (!L->removed) {
    if (NC_SegmentDrawing().loops) NC_Loop_Dump(L);
    NC_Loop_RemoveAllSpikes(L, x, true);
  }
  if (L->removed) return false;
  if (mode == 1) {
    if (NC_SwitchOn("SHOW2_V")) NC_Loop_Dump(L);
    if (diagonal() < a) return false;
    if (!NC_Loop_CloseGap2(L, x, 10 * x, true)) return false;
    if (diagonal() < a || width() < a || height() < a) return false;
    if (NC_Loop_IsDegenerate(L, 1, 5 * x)) return false;
    if (NC_SwitchOn("SHOW2_W")) NC_Loop_Dump(L);
  }
  const int32_t slot = NC_LGroup_NewLoop(target, 0);
  NC_Loop_Assignment(&target->loops[slot], L);
  return true;
}

// Links the pieces, then walks from each unused one through NC_LGroup_NextSeg until the chain
// closes, and hands the closed stretch to NC_LGroup_MakeLoop. The prev and next set in the pieces
// point into links and hold only during this call.
void NC_LGroup_ConnectSeg(int32_t mode, NC_Seg* pieces, int32_t n, const NC_Tool* cutter, double x,
                          NC_LoopGroup* target) {
  if (n <= 0) return;
  if (NC_SegmentDrawing().pieces && !NC_SwitchOn("SHOW2_M")) NC_LGroup_DrawSegs(0, pieces, n);
  if (mode == 1 && NC_SwitchOn("SHOW3_E")) NC_LGroup_DrawSegs(1, pieces, n);
  Links links;
  links.prev = static_cast<NC_SegLinks*>(NC_Malloc(int32_t(n * sizeof(NC_SegLinks)), NC_Tag_LGroupConnectSeg, NC_CurrentMemTable));
  std::memset(static_cast<void*>(links.prev), 0, size_t(n) * sizeof(NC_SegLinks));
  links.next = static_cast<NC_SegLinks*>(NC_Malloc(int32_t(n * sizeof(NC_SegLinks)), NC_Tag_LGroupConnectSeg, NC_CurrentMemTable));
  std::memset(static_cast<void*>(links.next), 0, size_t(n) * sizeof(NC_SegLinks));
  links.n = n;
  for (int32_t i = 0; i < n; ++i) pieces[i].prev = &links.prev[i], pieces[i].next = &links.next[i];
  if (mode == 1 && NC_SwitchOn("SHOW3_F")) NC_LGroup_DrawSegs(1, pieces, n);
  {
    NC_ScopedTimer timer(kSectionBuildTree);
    // Links reach 2 * x, twice the gap the walk prefers: NC_LGroup_NextSeg takes one wider than x
    // only when no nearer candidate is left.
    NC_LGroup_BuildTree(pieces, n, 2 * x, 4 * x * x);
    if (mode == 1) NC_LGroup_PruneSegs(pieces, n);
  }
  if (mode == 1 && NC_SwitchOn("SHOW2_X")) NC_LGroup_DrawSegs(1, pieces, n);
  NC_ScopedTimer timer(kSectionTraverseTree);
  std::vector<NC_Seg*> chain;
  const double x2 = x * x;
  auto emit = [&](size_t from, size_t to) {
    NC_LGroup_MakeLoop(chain.data() + from, int32_t(to - from + 1), mode, cutter, x, target);
  };
  for (int32_t i = 0; i < n; ++i) {
    NC_Seg* s = &pieces[i];
    if (s->state == -1) continue;
    chain.assign(1, s);
    if (mode == 0 && s->end_code == 2) {
      emit(0, 0);
    } else {
      for (;;) {
        NC_Seg* nx = NC_LGroup_NextSeg(chain.back(), x2);
        if (nx) {
          // Taken pieces are not offered again, so the walk ends after at most n picks. chain[0]
          // is not marked at the start, which lets the walk come back to it and close.
          nx->state = 1;
          if (nx == chain[0]) {
            emit(0, chain.size() - 1);
            break;
          }
          chain.push_back(nx);
          const size_t pos = chain.size() - 1;
          if (mode == 0 && nx->end_code == 2) {
            emit(0, pos);
            break;
          }
          bool done = false;
          // The new end may touch the start of an earlier member and close a loop without the
          // lead-in. In a chain s, A, B, C with C ending where A starts, k = 1 matches and A to C
          // are emitted.
          for (size_t k = 1; k <= pos; ++k) {
            if (k == pos && !(nx->length >= 2 * x)) continue;
            // Two single lines in a row that meet again run out and back and enclose nothing.
            if (k + 1 == pos && SingleLine(chain[k]) && SingleLine(nx)) continue;
            if (std::fabs(chain[k]->start[0] - nx->end[0]) < NC_TinyTol &&
                std::fabs(chain[k]->start[1] - nx->end[1]) < NC_TinyTol) {
              emit(k, pos);
              done = true;
              break;
            }
          }
          if (done) break;
          continue;
        }
        // No successor: close over the smallest gap back onto a member.
        double best = 99999999.0;
        size_t from = 0, to = 0;
        bool found = false;
        const size_t last = chain.size() - 1;
        for (size_t k = 0; k <= last; ++k) {
          if (k == last && !(chain[last]->length >= 2 * x)) continue;
          const double g = Gap2(chain[last]->end, chain[k]->start);
          if (g < best) best = g, from = k, to = last, found = true;
        }
        for (size_t j = last + 1; j-- > 0;) {
          if (j == 0 && !(chain[0]->length >= 2 * x)) continue;
          const double g = Gap2(chain[j]->end, chain[0]->start);
          if (g < best) best = g, from = 0, to = j, found = true;
        }
        if (found && best <= x2) emit(from, to);
        break;
      }
    }
    // The whole chain is used up, with the members outside the emitted stretch and those of a loop
    // that NC_LGroup_MakeLoop dropped, so no later walk takes them again.
    for (NC_Seg* m : chain) m->state = -1;
  }
}
