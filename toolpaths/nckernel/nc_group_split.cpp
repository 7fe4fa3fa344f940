// Loop splitting at touching ends and the containment merge of loops that run along others.
#include "toolpaths/nckernel/nc_group_split.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr int32_t kSecSplitLoops = 38, kSecSplit = 39, kSecSelf = 40, kSecOthers = 41, kSecInsert = 42,
                  kSecContainment = 43;

bool LiveWithFeatures(const NC_Loop* l) { return l->removed == 0 && l->count > 0; }

int Ascending(const void* a, const void* b) {
  const double x = static_cast<const NC_SpanKey*>(a)->value, y = static_cast<const NC_SpanKey*>(b)->value;
  return x < y ? -1 : (x > y ? 1 : 0);
}
int Descending(const void* a, const void* b) { return Ascending(b, a); }

// The two sweep arrays over every slot of the group, given back however the pass ends.
struct Sweep {
  NC_SpanKey* lo = nullptr;
  NC_SpanKey* hi = nullptr;
  int32_t n = 0;
  Sweep() = default;
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;
  ~Sweep() {
    if (lo) NC_Free(lo, NC_CurrentMemTable);
    if (hi) NC_Free(hi, NC_CurrentMemTable);
  }
  void Build(const NC_LoopGroup* g, double t, int32_t tag) {
    n = g->count;
    const int32_t bytes = int32_t(std::max<int64_t>(1, n) * int64_t(sizeof(NC_SpanKey)));
    lo = static_cast<NC_SpanKey*>(NC_Malloc(bytes, tag, NC_CurrentMemTable));
    hi = static_cast<NC_SpanKey*>(NC_Malloc(bytes, tag, NC_CurrentMemTable));
    for (int32_t j = 0; j < n; ++j) lo[j] = {j, j, g->loops[j].box.xmin - t};
    std::qsort(lo, size_t(n), sizeof(NC_SpanKey), Ascending);
    for (int32_t k = 0; k < n; ++k) hi[k] = {lo[k].loop, k, g->loops[lo[k].loop].box.xmax + t};
    std::qsort(hi, size_t(n), sizeof(NC_SpanKey), Descending);
  }
  // The slots whose widened x extent overlaps loop i's, in hi order.
  std::vector<int32_t> Candidates(const NC_Loop* loop) const {
    std::vector<int32_t> out;
    int32_t L = -1, H = -1;
    if (!NC_LGroup_SpanLo(lo, n, loop->box.xmax, &L) || !NC_LGroup_SpanHi(hi, n, loop->box.xmin, &H)) return out;
    for (int32_t k = 0; k <= H; ++k)
      if (hi[k].rank <= L) out.push_back(hi[k].loop);
    return out;
  }
};

double DXY(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool InBoxWidened(const NC_Box2& b, const TPt3d& p, double x) {
  return b.xmin - x <= p.x && p.x <= b.xmax + x && b.ymin - x <= p.y && p.y <= b.ymax + x;
}

double Diagonal(const NC_Box2& b) { return std::hypot(b.xmax - b.xmin, b.ymax - b.ymin); }

// Loop keeper takes loop gone: its ends are extended to gone's ends where it starts or ends
// there, gone's attributes are carried over, and gone is removed.
void Absorb(NC_Loop* keeper, NC_Loop* gone, const std::vector<int32_t>& indices, const std::vector<TPt3d>& points,
            double t) {
  for (const TPt3d& p : {NC_Loop_FirstStart(gone), NC_Loop_LastEnd(gone)}) {
    const double q[3] = {p.x, p.y, p.z};
    if (NC_Loop_StartsAt(keeper, 2, q, t) || NC_Loop_EndsAt(keeper, 2, q, t)) NC_Loop_ExtendTo(keeper, q, NC_ZeroTol);
  }
  NC_Loop_TransferAttributes(keeper, gone, indices, points, t);
  NC_Loop_Remove(gone);
}

}  // namespace

NC_SplitList::~NC_SplitList() {
  if (points) NC_Free(points, NC_CurrentMemTable);
}

bool NC_LGroup_SpanLo(const NC_SpanKey* lo, int32_t count, double v, int32_t* out) {
  if (count < 1 || v < lo[0].value) return false;
  int32_t a = 0, b = count - 1;
  while (a < b) {
    const int32_t m = (a + b + 1) / 2;
    if (lo[m].value <= v) a = m;
    else b = m - 1;
  }
  *out = a;
  return true;
}

bool NC_LGroup_SpanHi(const NC_SpanKey* hi, int32_t count, double v, int32_t* out) {
  if (count < 1 || v > hi[0].value) return false;
  int32_t a = 0, b = count - 1;
  while (a < b) {
    const int32_t m = (a + b + 1) / 2;
    if (hi[m].value >= v) a = m;
    else b = m - 1;
  }
  *out = a;
  return true;
}

namespace {

void InsertSplitTagged(NC_SplitList* list, const NC_Loop* loop, int32_t f, const double* p, int32_t tag) {
  NC_ScopedTimer section(kSecInsert);
  if (list->count >= list->capacity) {
    const int32_t want = std::max(3, 2 * list->capacity);
    const int32_t bytes = want * int32_t(sizeof(NC_SplitPoint));
    void* block = list->points ? NC_Realloc(list->points, bytes, tag, NC_CurrentMemTable)
                               : NC_Malloc(bytes, tag, NC_CurrentMemTable);
    list->points = static_cast<NC_SplitPoint*>(block);
    list->capacity = want;
  }
  const NC_Feature* feature = &loop->features[f];
  const double d = NC_Feature_DistanceAlong(feature, p);
  int32_t i = 0;
  for (; i < list->count; ++i) {
    const NC_SplitPoint& e = list->points[i];
    if (e.feature < f) break;
    if (e.feature > f) continue;
    const double q[3] = {e.point[0], e.point[1], e.point[2]};
    const double c = NC_Feature_DistanceAlong(feature, q);
    if (std::fabs(c - d) < NC_ZeroTol) return;
    if (c < d) break;
  }
  for (int32_t k = list->count; k > i; --k) list->points[k] = list->points[k - 1];
  list->points[i] = NC_SplitPoint{f, {p[0], p[1], p[2]}};
  ++list->count;
}

// A slot taken for a tail whose cut failed is given back when it is the last one.
void GiveBack(NC_LoopGroup* group, int32_t slot) {
  if (slot == group->count - 1 && group->loops[slot].count == 0) group->count -= 1;
}

// Cuts loop i at the list's points in order, each tail into a new slot (a slot whose cut fails
// stays empty and free); true when any cut was made.
bool ApplySplits(NC_LoopGroup* group, int32_t i, NC_SplitList* list) {
  bool any = false;
  for (int32_t k = 0; k < list->count; ++k) {
    const int32_t slot = NC_LGroup_NewLoop(group, group->count);
    double tol = NC_PointTol;
    const NC_SplitPoint& sp = list->points[k];
    const double p[3] = {sp.point[0], sp.point[1], sp.point[2]};
    if (NC_Loop_SplitAtPoint(&group->loops[i], sp.feature, p, tol, &group->loops[slot])) any = true;
    else GiveBack(group, slot);
  }
  list->count = 0;
  return any;
}

}  // namespace

void NC_LGroup_InsertSplit(NC_SplitList* list, const NC_Loop* loop, int32_t f, const double* p) {
  InsertSplitTagged(list, loop, f, p, NC_Tag_LGroupInsertSplit);
}

void NC_LGroup_SplitPoint(NC_LoopGroup* group, double x) {
  const int32_t n = group->count;
  NC_SplitList list;
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    if (!LiveWithFeatures(&group->loops[i])) continue;
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || !LiveWithFeatures(&group->loops[j])) continue;
      const NC_Loop* other = &group->loops[j];
      for (const TPt3d& p : {NC_Loop_FirstStart(other), NC_Loop_LastEnd(other)}) {
        const NC_Loop* loop = &group->loops[i];
        const double q[3] = {p.x, p.y, p.z};
        if (NC_Box2_PointDistance(&loop->box, q) > x) continue;
        int32_t k = -1;
        double foot[3], d = 0;
        if (NC_Loop_NearestFeature(loop, 0, loop->count - 1, q, x, &k, foot, &d))
          InsertSplitTagged(&list, loop, k, foot, NC_Tag_LGroupSplitPoint);
      }
    }
    if (ApplySplits(group, i, &list)) any = true;
  }
  if (any) NC_LGroup_UpdateBox(group, nullptr);
}

void NC_LGroup_SplitIntPoint(NC_LoopGroup* group, double x) {
  const int32_t n = group->count;
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    const NC_Loop* loop = &group->loops[i];
    if (loop->removed != 0 || loop->count < 2) continue;
    std::vector<int32_t> cuts;
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || !LiveWithFeatures(&group->loops[j])) continue;
      for (const TPt3d& p : {NC_Loop_FirstStart(&group->loops[j]), NC_Loop_LastEnd(&group->loops[j])}) {
        const double q[3] = {p.x, p.y, p.z};
        const int32_t k = NC_Loop_NearestStart(&group->loops[i], 2, q, x);
        if (k > 0 && std::find(cuts.begin(), cuts.end(), k) == cuts.end()) cuts.push_back(k);
      }
    }
    std::sort(cuts.rbegin(), cuts.rend());
    for (int32_t k : cuts) {
      const int32_t slot = NC_LGroup_NewLoop(group, group->count);
      if (NC_Loop_SplitAtIndex(&group->loops[i], k, &group->loops[slot])) any = true;
      else GiveBack(group, slot);
    }
  }
  if (any) NC_LGroup_UpdateBox(group, nullptr);
}

bool NC_LGroup_SplitAtTouch(NC_LoopGroup* group, int32_t i, int32_t j, double x) {
  if (i < 0 || j < 0 || i >= group->count || j >= group->count || i == j) return false;
  NC_Loop* a = &group->loops[i];
  NC_Loop* b = &group->loops[j];
  if (!LiveWithFeatures(a) || !LiveWithFeatures(b)) return false;
  const TPt3d bs = NC_Loop_FirstStart(b), ae = NC_Loop_LastEnd(a);
  const double s[3] = {bs.x, bs.y, bs.z}, e[3] = {ae.x, ae.y, ae.z};
  int32_t fa = -1, fb = -1;
  double P[3], Q[3], d = 0;
  if (!NC_Loop_NearestFeature(a, 0, a->count - 1, s, x, &fa, P, &d)) return false;
  if (!NC_Loop_NearestFeature(b, 0, b->count - 1, e, x, &fb, Q, &d)) return false;
  // b's features up to Q run along a.
  int32_t f1, f2;
  double p1[3], p2[3];
  for (int32_t k = 0; k <= fb; ++k) {
    NC_Feature piece;
    NC_Feature_Init(&piece);
    NC_Feature_Assign(&piece, &b->features[k]);
    if (k == fb) NC_Feature_SetEnd(&piece, Q);
    const bool along =
        piece.length <= NC_ZeroTol || NC_Loop_MatchFeature(a, &piece, x, &f1, p1, &f2, p2, false);
    NC_Feature_Destroy(&piece);
    if (!along) return false;
  }
  const TPt3d as = NC_Loop_FirstStart(a), be = NC_Loop_LastEnd(b);
  auto near = [](const double* p, const TPt3d& q) { return std::hypot(p[0] - q.x, p[1] - q.y) < NC_ZeroTol; };
  if (near(P, as) || near(P, ae) || near(Q, bs) || near(Q, be)) return false;
  const int32_t sa = NC_LGroup_NewLoop(group, group->count);
  double tol = NC_PointTol;
  const bool okA = NC_Loop_SplitAtPoint(&group->loops[i], fa, P, tol, &group->loops[sa]);
  if (!okA) GiveBack(group, sa);
  const int32_t sb = NC_LGroup_NewLoop(group, group->count);
  const bool okB = NC_Loop_SplitAtPoint(&group->loops[j], fb, Q, tol, &group->loops[sb]);
  if (!okB) GiveBack(group, sb);
  NC_LGroup_UpdateBox(group, nullptr);
  return okA && okB;
}

namespace {

// The own-end cuts of loop i, the farther along the loop first.
void SplitOwn(NC_LoopGroup* group, int32_t i, double x, bool nearest) {
  const NC_Loop* loop = &group->loops[i];
  const TPt3d s = NC_Loop_FirstStart(loop), e = NC_Loop_LastEnd(loop);
  const double sp[3] = {s.x, s.y, s.z}, ep[3] = {e.x, e.y, e.z};
  int32_t fe = -1, fs = -1;
  double pe[3], ps[3], d = 0;
  bool be, bs;
  if (nearest) {
    be = NC_Loop_NearestFeature(loop, 0, loop->count - 2, ep, x, &fe, pe, &d);
    bs = NC_Loop_NearestFeature(loop, 1, loop->count - 1, sp, x, &fs, ps, &d);
  } else {
    be = NC_Loop_FindNear(loop, 0, loop->count - 2, ep, x, &fe, pe) <= x && fe >= 0;
    bs = NC_Loop_FindNear(loop, loop->count - 1, 1, sp, x, &fs, ps) <= x && fs >= 0;
    if (be && bs && std::hypot(pe[0] - ps[0], pe[1] - ps[1]) < NC_PointTol) bs = false;
  }
  struct Cut {
    int32_t f;
    double p[3];
  };
  std::vector<Cut> cuts;
  if (be) cuts.push_back({fe, {pe[0], pe[1], pe[2]}});
  if (bs) cuts.push_back({fs, {ps[0], ps[1], ps[2]}});
  auto along = [&](const Cut& c) {
    return std::make_pair(c.f, NC_Feature_DistanceAlong(&group->loops[i].features[c.f], c.p));
  };
  std::sort(cuts.begin(), cuts.end(), [&](const Cut& a, const Cut& b) { return along(a) > along(b); });
  for (const Cut& c : cuts) {
    const int32_t slot = NC_LGroup_NewLoop(group, group->count);
    double tol = NC_PointTol;
    if (!NC_Loop_SplitAtPoint(&group->loops[i], c.f, c.p, tol, &group->loops[slot])) GiveBack(group, slot);
  }
}

}  // namespace

void NC_LGroup_SplitOwnEnds(NC_LoopGroup* group, double x) {
  const int32_t n = group->count;
  for (int32_t i = 0; i < n; ++i)
    if (group->loops[i].removed == 0 && group->loops[i].count >= 2) SplitOwn(group, i, x, false);
  NC_LGroup_UpdateBox(group, nullptr);
}

void NC_LGroup_SplitOwnEnds2(NC_LoopGroup* group, double x) {
  const int32_t n = group->count;
  for (int32_t i = 0; i < n; ++i)
    if (group->loops[i].removed == 0 && group->loops[i].count >= 2) SplitOwn(group, i, x, true);
  NC_LGroup_UpdateBox(group, nullptr);
}

bool NC_LGroup_SplitLoops(NC_LoopGroup* group, int32_t mode, double x) {
  NC_ScopedTimer section(kSecSplitLoops);
  const int32_t n = group->count;
  Sweep sweep;
  if (mode > 0 && n >= 2) sweep.Build(group, x, NC_Tag_LGroupSplitLoops);
  std::vector<TPt3d> S(static_cast<size_t>(n)), E(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    if (LiveWithFeatures(&group->loops[j])) {
      S[size_t(j)] = NC_Loop_FirstStart(&group->loops[j]);
      E[size_t(j)] = NC_Loop_LastEnd(&group->loops[j]);
    }
  bool found = false, split = false;
  NC_SplitList list;
  int32_t slot = n;
  for (int32_t i = 0; i < n; ++i) {
    NC_Loop* loop = &group->loops[i];
    if (!LiveWithFeatures(loop) || Diagonal(loop->box) <= x) continue;
    if (mode != 1 && DXY(S[size_t(i)], E[size_t(i)]) >= 0.5 * x) {
      NC_ScopedTimer self(kSecSelf);
      int32_t k = -1;
      double foot[3];
      const double e[3] = {E[size_t(i)].x, E[size_t(i)].y, E[size_t(i)].z};
      if (NC_Loop_FindNear(loop, 0, loop->count - 2, e, x, &k, foot) <= x && k >= 0)
        NC_LGroup_InsertSplit(&list, loop, k, foot);
      const double s[3] = {S[size_t(i)].x, S[size_t(i)].y, S[size_t(i)].z};
      if (NC_Loop_FindNear(loop, loop->count - 1, 1, s, x, &k, foot) <= x && k >= 0)
        NC_LGroup_InsertSplit(&list, loop, k, foot);
    }
    if (mode != 0 && n != 1) {
      {
        NC_ScopedTimer others(kSecOthers);
        for (int32_t F : sweep.Candidates(loop)) {
          if (F == i || !LiveWithFeatures(&group->loops[F])) continue;
          for (const TPt3d& p : {S[size_t(F)], E[size_t(F)]}) {
            if (!InBoxWidened(loop->box, p, x)) continue;
            const double q[3] = {p.x, p.y, p.z};
            int32_t k = -1;
            double foot[3], d = 0;
            if (NC_Loop_NearestFeature(loop, 0, loop->count - 1, q, x, &k, foot, &d)) {
              NC_LGroup_InsertSplit(&list, loop, k, foot);
              found = true;
            }
          }
        }
      }
      NC_ScopedTimer splitting(kSecSplit);
      for (int32_t k = 0; k < list.count; ++k) {
        slot = NC_LGroup_NewLoop(group, slot);
        // Taking a slot may have moved the loop array.
        loop = &group->loops[i];
        double tol = NC_PointTol;
        const NC_SplitPoint& sp = list.points[k];
        const double p[3] = {sp.point[0], sp.point[1], sp.point[2]};
        if (NC_Loop_SplitAtPoint(loop, sp.feature, p, tol, &group->loops[slot])) split = true;
      }
      list.count = 0;
    }
  }
  if (found || split) NC_LGroup_UpdateBox(group, nullptr);
  return found || split;
}

void NC_LGroup_FindContainment(NC_LoopGroup* group, double t, int32_t mode) {
  NC_ScopedTimer section(kSecContainment);
  const int32_t n = group->count;
  if (n <= 1) return;
  Sweep sweep;
  sweep.Build(group, t, NC_Tag_LGroupFindContainment);
  std::vector<int32_t> indices;
  std::vector<TPt3d> points;
  for (int32_t i = 0; i + 1 < n; ++i) {
    NC_Loop* a = &group->loops[i];
    if (!LiveWithFeatures(a)) continue;
    for (int32_t e : sweep.Candidates(a)) {
      if (e <= i) continue;
      NC_Loop* b = &group->loops[e];
      if (!LiveWithFeatures(b)) continue;
      const NC_Box2 ba = a->box, bb = b->box;
      if (ba.ymin - t > bb.ymax || bb.ymin > ba.ymax + t) continue;
      if (NC_Loop_MapOnto(a, b, t, &indices, &points, mode == 1)) {
        Absorb(a, b, indices, points, t);
      } else if (NC_Loop_MapOnto(b, a, t, &indices, &points, mode == 1)) {
        Absorb(b, a, indices, points, t);
      }
    }
  }
}
