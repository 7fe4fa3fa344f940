// Loop sorting: seeds from the longest feature, grows each chain forwards and backwards through
// x-sorted endpoint lists, then joins open chains whose ends meet.
#include "toolpaths/nckernel/nc_loop_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "geometry/arc_measures.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

// Both markers are negative and a squared distance never is, so the pick loop in Search only has
// to test for a value of zero or more to pass over rejected and already tried entries alike.
constexpr double kNotCandidate = -999999.9;
constexpr double kTried = -99999.9;
constexpr double kNoCandidateDistance = 99999999999999.0;
constexpr int32_t kScratchMinimum = 50;
constexpr int32_t kEndpointMinimum = 500;

constexpr int32_t kSecDumpster = 5, kSecConnect = 6, kSecLConnect = 7, kSecMalloc = 8;

// One array serves both search directions and keeps its size between calls, so two searches must
// not run at the same time.
NC_SortScratch gScratch = {nullptr, 0, 0};

// The conversion points into the object itself, so the pointer lasts only as long as the P3. A
// temporary passed straight to a call lives until that call has returned.
struct P3 {
  double v[3];
  operator const double*() const { return v; }
};
P3 Pt(const TPt3d& p) { return {{p.x, p.y, p.z}}; }
P3 StartOf(const NC_Feature* f) { return Pt(NC_Feature_Start(f)); }
P3 EndOf(const NC_Feature* f) { return Pt(NC_Feature_End(f)); }

// Room for n values in the scratch array.
void ScratchHold(int32_t n, int32_t tag) {
  if (n < gScratch.capacity) return;
  // Growth at least doubles, so repeated small increases do not reallocate each time. From empty,
  // n = 3 gives 50 values; a later n = 60 gives max(100, 60, 50) = 100.
  const int32_t want = std::max({2 * gScratch.capacity, n, kScratchMinimum});
  void* block = gScratch.values ? NC_Realloc(gScratch.values, int32_t(sizeof(double)) * want, tag, NC_CurrentMemTable)
                                : NC_Malloc(int32_t(sizeof(double)) * want, tag, NC_CurrentMemTable);
  gScratch.values = static_cast<double*>(block);
  gScratch.capacity = want;
}

// One of the two neighbour searches. Forward: candidates' starts near the current end; the
// mirror image backward.
bool Search(const NC_Loop* loop, int32_t mode, const NC_SortData* near, const NC_SortData* claim,
            const NC_Feature* current, double tol, double tol2, NC_Feature** found, double* gap, bool forward) {
  const P3 e = forward ? EndOf(current) : StartOf(current);   // the joint end
  const P3 s = forward ? StartOf(current) : EndOf(current);   // the other end
  int32_t first = -1, last = -1;
  // The list narrows the search by x alone; the full distance is checked for each entry below.
  if (!NC_SortData_FindNear(near, false, e.v[0], tol, &first, &last)) {
    *gap = NC_NoGap;
    return false;
  }
  const int32_t n = last - first + 1;
  ScratchHold(n, forward ? NC_Tag_GetNextFeatureF : NC_Tag_GetNextFeatureB);
  gScratch.count = n;
  // Read the pointer only after ScratchHold, because growing the array may move it.
  double* value = gScratch.values;
  int32_t candidates = 0;
  for (int32_t k = 0; k < n; ++k) {
    const NC_Feature* f = &loop->features[near->entries[first + k].id];
    value[k] = kNotCandidate;
    // A mark means the feature is already in a chain or was ruled out as too short, so it cannot
    // be offered again.
    if (f->mark || f == current) continue;
    const double d2 = NC_Dist2(mode, e, forward ? StartOf(f) : EndOf(f));
    if (d2 <= tol2) {
      value[k] = d2;
      ++candidates;
    }
  }
  // Candidates are tried nearest first, and each round retires one, so the loop ends after at most
  // as many rounds as there are candidates. On equal distances the earlier list entry wins.
  for (int32_t t = 0; t < candidates; ++t) {
    int32_t best = -1;
    for (int32_t k = 0; k < n; ++k)
      if (value[k] >= 0 && (best < 0 || value[k] < value[best])) best = k;
    if (best < 0) break;
    const double v = value[best];
    value[best] = kTried;
    NC_Feature* c = &loop->features[near->entries[first + best].id];
    // NC_TinyTol is a squared length, hence the root where a plain length is wanted. Without this
    // test a feature's own reversed twin, which starts exactly at the joint, would be picked and
    // the chain would run straight back.
    if (NC_Feature_SameOwnerReversed(c, mode, current, std::sqrt(NC_TinyTol))) continue;
    const P3 cFar = forward ? EndOf(c) : StartOf(c);    // c's end away from the joint
    const P3 cNear = forward ? StartOf(c) : EndOf(c);   // c's end at the joint
    // With the joint at x = 10, a candidate from 10.1 to 10.05 has v = 0.01 but its far end is at
    // 0.0025, so it is passed over.
    if (NC_Dist2(mode, e, cFar) < v) continue;  // c points the wrong way
    if (NC_Dist2(mode, s, cFar) < v) continue;  // c would rather sit at the other end
    bool claimed = false;
    int32_t cf = -1, cl = -1;
    // A rival must be nearer to cNear than the current feature is, and that gap is already within
    // tol, so a window of tol around cNear's x misses no rival.
    if (NC_SortData_FindNear(claim, false, cNear.v[0], tol, &cf, &cl)) {
      for (int32_t k = cf; k <= cl && !claimed; ++k) {
        const NC_Feature* g = &loop->features[claim->entries[k].id];
        if (g == c || g == current || g->mark) continue;
        // The candidate's own reversed duplicate meets it at both ends and claims nothing.
        if (NC_Feature_SameOwnerReversed(g, mode, c, std::sqrt(NC_TinyTol))) continue;
        // The comparison is strict, so a tie claims nothing. With a gap of 0.02 (v = 0.0004), a
        // rival 0.01 away (0.0001) takes the candidate, and the next nearest one is tried.
        if (NC_Dist2(mode, forward ? EndOf(g) : StartOf(g), cNear) < v) claimed = true;
      }
    }
    if (claimed) continue;
    *found = c;
    *gap = std::sqrt(v);
    return true;
  }
  return false;
}

// Seed order record: feature index and length, longest first.
#pragma pack(push, 1)
struct Seed {
  int32_t index;
  double length;
};
#pragma pack(pop)
// Packing drops the padding that would normally align the double: 4 + 8 = 12 bytes.
static_assert(sizeof(Seed) == 12);

// Equal lengths compare as 0, and qsort promises no order among those, so the choice of seed
// between equally long features is not fixed.
int LongerFirst(const void* a, const void* b) {
  const double la = static_cast<const Seed*>(a)->length, lb = static_cast<const Seed*>(b)->length;
  return la > lb ? -1 : (la < lb ? 1 : 0);
}
int KeyAscending(const void* a, const void* b) {
  const double xa = static_cast<const NC_ChainKey*>(a)->x, xb = static_cast<const NC_ChainKey*>(b)->x;
  return xa < xb ? -1 : (xa > xb ? 1 : 0);
}

// Everything one sort takes, given back however the sort ends.
struct SortWork {
  NC_SortData starts = {0, 0, nullptr}, ends = {0, 0, nullptr};
  NC_Feature** chain = nullptr;
  int32_t* chainEnd = nullptr;
  Seed* seeds = nullptr;
  NC_ChainKey* startKeys = nullptr;
  NC_ChainKey* endKeys = nullptr;
  int32_t* startPos = nullptr;
  int32_t* endPos = nullptr;
  NC_Feature** list = nullptr;
  int32_t* loopEnds = nullptr;
  // Set once list and loopEnds have been passed to the caller; from then on the destructor leaves
  // these two arrays alone.
  bool handedOut = false;
  NC_Loop* loop = nullptr;
  // Runs on early returns and on exceptions too, so SortLoop needs no cleanup of its own on those
  // paths.
  ~SortWork() {
    // No feature leaves the sort marked, however it ends.
    for (int32_t i = 0; loop && i < loop->count; ++i) loop->features[i].mark = 0;
    NC_SortData_Free(&starts);
    NC_SortData_Free(&ends);
    for (void* p : {static_cast<void*>(chain), static_cast<void*>(chainEnd), static_cast<void*>(seeds),
                    static_cast<void*>(startKeys), static_cast<void*>(endKeys), static_cast<void*>(startPos),
                    static_cast<void*>(endPos)})
      if (p) NC_Free(p, NC_CurrentMemTable);
    if (!handedOut) {
      if (list) NC_Free(list, NC_CurrentMemTable);
      if (loopEnds) NC_Free(loopEnds, NC_CurrentMemTable);
    }
    NC_Loop_ReleaseSortScratch();
  }
};

template <class T>
T* Take(int64_t n) {
  // A count of zero still asks for one element, so the request is never for zero bytes.
  return static_cast<T*>(NC_Malloc(int32_t(std::max<int64_t>(1, n) * int64_t(sizeof(T))), NC_Tag_SortLoop,
                                   NC_CurrentMemTable));
}

// The closure distance is compared with squared distances as it stands (NC_TinyTol is already a
// squared length), so ends computed through different arcs still close.
bool Coincide(int32_t mode, const P3& a, const P3& b) { return NC_Dist2(mode, a, b) < NC_TinyTol; }

// Chains live one after another in the chain array; a joined-away chain keeps its end position
// minus the offset, so positions still follow from the chain before.
struct Chains {
  NC_Feature** at;
  int32_t* end;
  // Must be larger than any position in the chain array, so that subtracting it always gives a
  // negative number. With 8 features it is 800: end 7 is stored as -793, and Real turns that back
  // into 7.
  int32_t offset;
  int32_t count;
  int32_t mode;
  bool Gone(int32_t j) const { return end[j] < 0; }
  int32_t Real(int32_t v) const { return v < 0 ? v + offset : v; }
  // The start is not stored but follows from the end of the chain before, even a joined-away one.
  // An edit that moves one end therefore moves the start of the next chain as well.
  int32_t First(int32_t j) const { return j == 0 ? 0 : Real(end[j - 1]) + 1; }
  int32_t Last(int32_t j) const { return Real(end[j]); }
  P3 FirstStart(int32_t j) const { return StartOf(at[First(j)]); }
  P3 LastEnd(int32_t j) const { return EndOf(at[Last(j)]); }
  bool Closed(int32_t j) const { return Coincide(mode, FirstStart(j), LastEnd(j)); }
  bool Open(int32_t j) const { return !Gone(j) && !Closed(j); }
};

// The key array must stay sorted by x for the range lookups, so a retired key is not removed. It
// takes a neighbour's x, which keeps the order, and chain -1 tells the lookups to ignore it.
void Retire(NC_ChainKey* keys, int32_t n, int32_t k) {
  keys[k].chain = -1;
  if (k + 1 < n) keys[k].x = keys[k + 1].x;
  else if (k > 0) keys[k].x = keys[k - 1].x;
}

void SnapJoints(NC_Feature** list, int32_t first, int32_t last) {
  for (int32_t k = first; k < last; ++k) {
    NC_Feature* a = list[k];
    NC_Feature* b = list[k + 1];
    const bool la = NC_Feature_Type(a) == 1, lb = NC_Feature_Type(b) == 1;
    if (la && lb) {
      TPt3d m;
      MidPoint3d(m, NC_Feature_End(a), NC_Feature_Start(b));
      const P3 mp = Pt(m);
      NC_Feature_SetEnd(a, mp);
      NC_Feature_SetStart(b, mp);
    } else if (la) {
      NC_Feature_SetEnd(a, StartOf(b));
    } else if (lb) {
      NC_Feature_SetStart(b, EndOf(a));
    }
  }
}

void DumpSorted(NC_Feature** list, const int32_t* loopEnds, int32_t loops) {
  int32_t first = 0;
  for (int32_t k = 0; k < loops; ++k) {
    NC_Loop temp;
    NC_Loop_Init(&temp);
    // The temporary loop is released by an explicit call, so an exception from appending or
    // dumping has to pass through here to free it.
    try {
      for (int32_t i = first; i <= loopEnds[k]; ++i) NC_Loop_Append(&temp, list[i]);
      NC_Loop_Dump(&temp);
    } catch (...) {
      NC_Loop_Destroy(&temp);
      throw;
    }
    NC_Loop_Destroy(&temp);
    first = loopEnds[k] + 1;
  }
}

}  // namespace

NC_SortScratch& NC_Loop_SortScratch() { return gScratch; }

// Resetting the record to null and zero makes a second call harmless and lets the next search
// allocate afresh.
void NC_Loop_ReleaseSortScratch() {
  if (gScratch.values) NC_Free(gScratch.values, NC_CurrentMemTable);
  gScratch = {nullptr, 0, 0};
}

bool NC_Loop_GetNextFeature_F(const NC_Loop* loop, int32_t mode, const NC_SortData* startList,
                              const NC_SortData* endList, const NC_Feature* current, double tol, double tol2,
                              NC_Feature** next, double* gap) {
  return Search(loop, mode, startList, endList, current, tol, tol2, next, gap, true);
}

bool NC_Loop_GetNextFeature_B(const NC_Loop* loop, int32_t mode, const NC_SortData* startList,
                              const NC_SortData* endList, const NC_Feature* current, double tol, double tol2,
                              NC_Feature** previous, double* gap) {
  // The two lists swap roles: candidates are sought among the ends, and rivals for them among the
  // starts.
  return Search(loop, mode, endList, startList, current, tol, tol2, previous, gap, false);
}

// Frees only the two arrays. The features that list points to are not owned here.
NC_SortedChains::~NC_SortedChains() {
  NC_Free(list, NC_CurrentMemTable);
  NC_Free(ends, NC_CurrentMemTable);
}

void NC_Loop_SortLoop(NC_Loop* loop, int32_t mode, double tol, NC_Feature*** featureList, int32_t** loopEnds,
                      int32_t* loopCount) {
  *featureList = nullptr;
  *loopEnds = nullptr;
  *loopCount = 0;
  // The outputs are cleared before this test, so an empty loop yields null arrays and a count of
  // zero.
  if (loop->count <= 0) return;
  if (NC_SwitchOn("PRESORT")) NC_Loop_Dump(loop);
  SortWork w;
  w.loop = loop;
  const double tol2 = tol * tol;
  {
    NC_ScopedTimer t(kSecDumpster);
    // Features of practically no length are marked so that they enter neither the endpoint lists
    // nor the seeds; a chain step onto one would lead nowhere.
    for (int32_t i = 0; i < loop->count; ++i)
      if (loop->features[i].length < NC_ZeroTol) loop->features[i].mark = 1;
    if (mode == 2 && !NC_SwitchOn("SHOW4_H")) NC_Loop_MergeLines(loop, 0.1 * tol);
    NC_Loop_ReleaseSortScratch();
    // Read after the merge, which may change the number of features; the lists below store indices
    // that must match the merged loop.
    const int32_t n = loop->count;
    NC_SortData_Reserve(&w.starts, std::max(n, kEndpointMinimum));
    NC_SortData_Reserve(&w.ends, std::max(n, kEndpointMinimum));
    for (int32_t i = 0; i < n; ++i) {
      const NC_Feature* f = &loop->features[i];
      if (f->mark) continue;
      NC_SortData_Push(&w.starts, i, i, NC_Feature_Start(f).x);
      NC_SortData_Push(&w.ends, i, i, NC_Feature_End(f).x);
    }
    // The lookup by x range relies on ascending order, so both lists are sorted before the first
    // search.
    NC_SortData_Sort(&w.starts, false);
    NC_SortData_Sort(&w.ends, false);
  }
  const int32_t n = loop->count;
  NC_Feature* const features = loop->features;
  std::optional<NC_ScopedTimer> connect;
  connect.emplace(kSecConnect);
  {
    NC_ScopedTimer t(kSecMalloc);
    w.chain = Take<NC_Feature*>(2 * int64_t(n));
    w.chainEnd = Take<int32_t>(2 * int64_t(n));
  }
  w.seeds = Take<Seed>(n);
  for (int32_t i = 0; i < n; ++i) w.seeds[i] = {i, features[i].length};
  // Starting from the longest feature lets the long ones choose their neighbours before short ones
  // can.
  std::qsort(w.seeds, size_t(n), sizeof(Seed), LongerFirst);

  int32_t chains = 0, used = 0;
  for (int32_t k = 0; k < n; ++k) {
    NC_Feature* seed = &features[w.seeds[k].index];
    if (seed->mark || seed->in_walk) continue;
    seed->mark = 1;
    const int32_t s = used;
    int32_t len = 1;
    w.chain[s] = seed;
    const P3 seedStart = StartOf(seed);
    bool closed = false;
    for (;;) {
      NC_Feature* last = w.chain[s + len - 1];
      // Tested before looking for a neighbour, so a single feature that ends where it starts, such
      // as a full circle, becomes a closed chain of its own.
      if (Coincide(mode, EndOf(last), seedStart)) {
        closed = true;
        break;
      }
      NC_Feature* next = nullptr;
      double gap = 0;
      if (!NC_Loop_GetNextFeature_F(loop, mode, &w.starts, &w.ends, last, tol, tol2, &next, &gap)) break;
      // Marking at once keeps the feature out of later searches. Each feature thus enters at most
      // one chain, which also bounds the growth loops.
      next->mark = 1;
      w.chain[s + len++] = next;
    }
    // Backward growth starts only if forward growth ran out of neighbours before closing. Each new
    // head may close the chain, so that is tested again every round.
    while (!closed) {
      NC_Feature* head = w.chain[s];
      if (Coincide(mode, StartOf(head), EndOf(w.chain[s + len - 1]))) break;
      NC_Feature* prev = nullptr;
      double gap = 0;
      if (!NC_Loop_GetNextFeature_B(loop, mode, &w.starts, &w.ends, head, tol, tol2, &prev, &gap)) break;
      prev->mark = 1;
      // The growing chain is the last one in the array, so shifting it up by one overwrites no
      // other chain.
      std::memmove(&w.chain[s + 1], &w.chain[s], sizeof(NC_Feature*) * size_t(len));
      w.chain[s] = prev;
      ++len;
    }
    // Ends are inclusive: chains of 3 and 2 features give 2 and 4.
    w.chainEnd[chains++] = s + len - 1;
    used = s + len;
  }
  NC_Free(w.seeds, NC_CurrentMemTable);
  // Cleared so that the destructor does not free the block a second time.
  w.seeds = nullptr;
  for (int32_t i = 0; i < n; ++i) features[i].mark = 0;
  if (chains == 0) return;

  // The list holds pointers into the loop's own feature array, so it is valid only while that
  // array stays in place.
  w.list = Take<NC_Feature*>(2 * int64_t(n));
  w.loopEnds = Take<int32_t>(2 * int64_t(chains));
  // A lone chain has no partner, so it is handed out as grown, before the joining and the snapping
  // of joints.
  if (chains == 1) {
    std::memcpy(w.list, w.chain, sizeof(NC_Feature*) * size_t(used));
    w.loopEnds[0] = used - 1;
    *featureList = w.list;
    *loopEnds = w.loopEnds;
    *loopCount = 1;
    w.handedOut = true;
    return;
  }
  // Ends the connect timing here, so the joining stage is counted only under its own section.
  connect.reset();
  if (NC_SwitchOn("SHOW2_I")) {
    int32_t first = 0;
    for (int32_t j = 0; j < chains; ++j) {
      for (int32_t i = first; i <= w.chainEnd[j]; ++i) {
        NC_Feature_Draw(w.chain[i]);
        if (i == first) NC_Feature_DrawArrow(w.chain[i]);
      }
      first = w.chainEnd[j] + 1;
    }
  }
  NC_ScopedTimer lconnect(kSecLConnect);
  Chains c{w.chain, w.chainEnd, 100 * n, chains, mode};
  w.startKeys = Take<NC_ChainKey>(chains);
  w.endKeys = Take<NC_ChainKey>(chains);
  w.startPos = Take<int32_t>(chains);
  w.endPos = Take<int32_t>(chains);
  for (int32_t j = 0; j < chains; ++j) {
    w.startKeys[j] = {j, c.FirstStart(j).v[0]};
    w.endKeys[j] = {j, c.LastEnd(j).v[0]};
  }
  std::qsort(w.startKeys, size_t(chains), sizeof(NC_ChainKey), KeyAscending);
  std::qsort(w.endKeys, size_t(chains), sizeof(NC_ChainKey), KeyAscending);
  // Records where each chain's key landed, so a join can find it without a search. If the sorted
  // start keys name chains 2, 0, 1, then startPos[2] = 0, startPos[0] = 1 and startPos[1] = 2.
  for (int32_t k = 0; k < chains; ++k) {
    w.startPos[w.startKeys[k].chain] = k;
    w.endPos[w.endKeys[k].chain] = k;
  }
  bool again = true;
  while (again) {
    again = false;
    for (int32_t j = 0; j < chains; ++j) {
      if (c.Gone(j) || c.Closed(j)) continue;
      const P3 jEnd = c.LastEnd(j);
      int32_t kf = -1, kl = -1;
      if (!NC_ChainKey_FindRange(w.startKeys, chains, jEnd.v[0], tol, &kf, &kl)) continue;
      int32_t best = -1;
      double bestD = kNoCandidateDistance;
      for (int32_t k = kf; k <= kl; ++k) {
        const int32_t other = w.startKeys[k].chain;
        if (other < 0 || other == j || !c.Open(other)) continue;
        const double d = NC_Dist2(mode, jEnd, c.FirstStart(other));
        if (d < bestD) {
          bestD = d;
          best = other;
        }
      }
      // The range lookup only compared x. With tol 0.1, an end at (10, 0) and a start at (10.05,
      // 3) share a window, but the squared distance of 9.0025 is far above 0.01.
      if (best < 0 || bestD > tol2) continue;
      const P3 bStart = c.FirstStart(best);
      bool reject = false;
      if (NC_ChainKey_FindRange(w.endKeys, chains, bStart.v[0], tol, &kf, &kl))
        for (int32_t k = kf; k <= kl && !reject; ++k) {
          const int32_t other = w.endKeys[k].chain;
          if (other < 0 || other == best || !c.Open(other)) continue;
          // Chain j is itself in this range, but its distance equals bestD, so the strict
          // comparison keeps it from blocking its own join.
          if (NC_Dist2(mode, c.LastEnd(other), bStart) < bestD) reject = true;
        }
      if (!reject && NC_Dist2(mode, c.FirstStart(j), c.LastEnd(best)) <= bestD) reject = true;
      if (reject) {
        again = false;
        continue;
      }
      // Join: the features of the pair end up as j's followed by best's, under the lower number.
      const int32_t lo = std::min(j, best), hi = std::max(j, best);
      if (j < best) {
        const int32_t from = c.Last(j) + 1, mid = c.First(best), to = c.Last(best) + 1;
        const int32_t moved = to - mid;
        // Brings best's features up directly behind j's and pushes the chains between them back.
        // With ends 2, 4, 7, j = 0 and best = 2, positions 5 to 7 move to 3 to 5, and the chain in
        // between moves to 6 and 7.
        std::rotate(w.chain + from, w.chain + mid, w.chain + to);
        // Each end from the lower chain up to the one before the higher moves by the number of
        // features moved. In that example 2, 4 become 5, 7; retired ends in between shift too and
        // stay negative.
        for (int32_t k = lo; k < hi; ++k) w.chainEnd[k] += moved;
        // The higher chain keeps its number but is now empty: its real end equals that of the
        // chain before it, so the start of the following chain still comes out right.
        w.chainEnd[hi] -= c.offset;
        Retire(w.endKeys, chains, w.endPos[j]);
        // The joined chain ends where best ended, so j takes over best's end key. The two keys at
        // the joint, j's end and best's start, are retired.
        w.endPos[j] = w.endPos[best];
        w.endKeys[w.endPos[j]].chain = j;
        Retire(w.startKeys, chains, w.startPos[best]);
      } else {
        // Here best has the lower number, yet j's features must still come first because j's end
        // meets best's start. The rotation puts them ahead, and the result lives on as best.
        const int32_t from = c.First(best), mid = c.First(j), to = c.Last(j) + 1;
        const int32_t moved = to - mid;
        std::rotate(w.chain + from, w.chain + mid, w.chain + to);
        for (int32_t k = lo; k < hi; ++k) w.chainEnd[k] += moved;
        w.chainEnd[hi] -= c.offset;
        Retire(w.startKeys, chains, w.startPos[best]);
        Retire(w.endKeys, chains, w.endPos[j]);
        // The joined chain now starts where j started, while best's own end key remains correct.
        w.startPos[best] = w.startPos[j];
        w.startKeys[w.startPos[best]].chain = best;
      }
      again = true;
    }
  }
  int32_t out = 0, loops = 0;
  for (int32_t j = 0; j < chains; ++j) {
    // Joined-away chains are skipped, so the output is contiguous and its ends are numbered
    // afresh.
    if (c.Gone(j)) continue;
    for (int32_t i = c.First(j); i <= c.Last(j); ++i) w.list[out++] = w.chain[i];
    w.loopEnds[loops++] = out - 1;
  }
  int32_t first = 0;
  for (int32_t k = 0; k < loops; ++k) {
    // Done only once the final order is known, since the neighbours decide where an end goes. The
    // list points at the loop's features, so this changes the loop itself.
    SnapJoints(w.list, first, w.loopEnds[k]);
    first = w.loopEnds[k] + 1;
  }
  if (NC_SwitchOn("POSTSORT")) DumpSorted(w.list, w.loopEnds, loops);
  *featureList = w.list;
  *loopEnds = w.loopEnds;
  *loopCount = loops;
  w.handedOut = true;
}

bool NC_Loop_ChainNext(int32_t mode, NC_Dumpster* forward, NC_Dumpster* backward, NC_Feature* feature, double tol,
                       NC_Feature** found, double* gap) {
  std::vector<NC_Feature*> flagged = {feature}, passed;
  // Raised on the feature and on each candidate examined, and lowered again for all of them before
  // returning, so no flag is left behind by the walk.
  feature->in_walk = 1;
  const P3 fEnd = EndOf(feature), fStart = StartOf(feature);
  const int32_t dims = mode == 2 ? 2 : 3;
  bool ok = false;
  // Gives up after 50 candidates, which bounds the work in crowded places; found and gap are then
  // left as they were.
  for (int32_t attempt = 0; attempt < 50 && !ok; ++attempt) {
    NC_Feature* c = nullptr;
    int32_t bucket = -1;
    double d = 0;
    if (!NC_Dumpster_FindNearest(forward, dims, 0, fEnd, tol, &bucket, &c, &d) || !c) break;
    c->in_walk = 1;
    flagged.push_back(c);
    const P3 cEnd = EndOf(c);
    // The same tests as in Search, but on plain lengths: d is a distance, so the squared values
    // are rooted before comparing.
    if (NC_Feature_SameOwnerReversed(c, mode, feature, std::sqrt(NC_TinyTol)) ||
        std::sqrt(NC_Dist2(mode, cEnd, fEnd)) < d || std::sqrt(NC_Dist2(mode, cEnd, fStart)) < d) {
      passed.push_back(c);
      continue;
    }
    // The features passed over may still claim c's start from behind.
    for (NC_Feature* p : passed) p->in_walk = 0;
    NC_Feature* g = nullptr;
    double back = 0;
    // A rival counts only if it is strictly nearer to c's start than feature is. With d = 0.02, a
    // rival at 0.01 sends c to the passed list and the next nearest is tried.
    const bool claimed = NC_Dumpster_FindNearest(backward, dims, 1, StartOf(c), tol, &bucket, &g, &back) && g &&
                         back < d;
    // Raised again so that the next forward lookup does not return to candidates already turned
    // down.
    for (NC_Feature* p : passed) p->in_walk = 1;
    if (!claimed) {
      *found = c;
      *gap = d;
      ok = true;
    } else {
      passed.push_back(c);
    }
  }
  for (NC_Feature* f : flagged) f->in_walk = 0;
  return ok;
}

void NC_Chains_Draw(const NC_SortedChains& chains, bool arrowAll) {
  // The next chain's start is taken from ends[j] before j advances; the other way round it would
  // skip a chain.
  for (int32_t j = 0, from = 0; j < chains.count; from = chains.ends[j] + 1, ++j)
    for (int32_t q = from; q <= chains.ends[j]; ++q) {
      const NC_Feature* f = chains.list[q];
      if (!f) continue;
      NC_Feature_Draw(f);
      if (q == from || arrowAll) NC_Feature_DrawArrow(f);
    }
}
