// Loop repairs and the loop-level edits of the group passes: splitting, bridging, attribute
// transfer. Features are dropped by marking them deleted and compacting the loop.
#include "toolpaths/nckernel/nc_loop_repair.h"

#include <algorithm>
#include <cmath>

#include "geometry/arc_measures.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

constexpr int32_t kSecSquiggle = 12, kSecSpike = 13;

struct P3 {
  double v[3];
  operator const double*() const { return v; }
  operator double*() { return v; }
};
P3 Pt(const TPt3d& p) { return {{p.x, p.y, p.z}}; }
TPt3d T3(const double* p) { return TPt3d{p[0], p[1], p[2]}; }
P3 StartOf(const NC_Feature* f) { return Pt(NC_Feature_Start(f)); }
P3 EndOf(const NC_Feature* f) { return Pt(NC_Feature_End(f)); }
double DXY(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }
double Dot3(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool IsLine(const NC_Feature* f) { return NC_Feature_Type(f) == 1; }
bool Removed(const NC_Loop* l) { return l->removed == 1; }
P3 Mid(const double* a, const double* b) {
  TPt3d m;
  MidPoint3d(m, T3(a), T3(b));
  return Pt(m);
}

// Three initialised scratch features, released however the caller ends.
struct Scratch3 {
  NC_Feature f[3];
  Scratch3() {
    for (NC_Feature& g : f) NC_Feature_Init(&g);
  }
  ~Scratch3() {
    for (NC_Feature& g : f) NC_Feature_Destroy(&g);
  }
  Scratch3(const Scratch3&) = delete;
  Scratch3& operator=(const Scratch3&) = delete;
};

// A temporary loop released however the caller ends.
struct TempLoop {
  NC_Loop l;
  TempLoop() { NC_Loop_Init(&l); }
  ~TempLoop() { NC_Loop_Destroy(&l); }
  TempLoop(const TempLoop&) = delete;
  TempLoop& operator=(const TempLoop&) = delete;
};

void Replace(NC_Feature* target, const NC_Feature* source, int32_t history) {
  NC_Feature_Assign(target, source);
  NC_Feature_AddHistory(target, history);
  NC_Feature_UpdateBox(target);
}

// The feature becomes the LINE a-b made by the squiggle replacement.
void RebuildLine(NC_Feature* f, const double* a, const double* b) {
  NC_Feature_SetLine(f, a, b);
  f->creator = NC_Hist_Squiggle;
  f->kind = 0;
  f->fit = NC_Fit_Approx;
  f->joint_attribute = f->attribute;
}

}  // namespace

void NC_Loop_DropShort(NC_Loop* loop, double x) {
  if (Removed(loop)) return;
  bool dropped = false;
  for (int32_t i = 0; i < loop->count; ++i) {
    NC_Feature* f = &loop->features[i];
    if (f->length > x) continue;
    const P3 m = Mid(StartOf(f), EndOf(f));
    if (i > 0 && IsLine(&loop->features[i - 1])) {
      NC_Feature_SetEnd(&loop->features[i - 1], m);
      NC_Feature_AddHistory(&loop->features[i - 1], NC_Hist_DropShort);
    }
    if (i + 1 < loop->count && IsLine(&loop->features[i + 1])) {
      NC_Feature_SetStart(&loop->features[i + 1], m);
      NC_Feature_AddHistory(&loop->features[i + 1], NC_Hist_DropShort);
    }
    f->state = NC_State_Deleted;
    dropped = true;
  }
  if (dropped) NC_Loop_Compact(loop);
}

bool NC_Loop_RemoveSpikes(NC_Loop* loop, int32_t a, int32_t b, double x, bool recompute_box) {
  if (Removed(loop)) return false;
  a = std::max(a, 0);
  b = std::min(b, loop->count - 1);
  if (b - a + 1 < 2) return false;
  NC_ScopedTimer section(kSecSpike);
  bool changed = false;
  NC_Feature* F = loop->features;
  if (a == 0 && b == loop->count - 1 && IsLine(&F[0]) && IsLine(&F[b]) &&
      (NC_Loop_IsClosed(loop, NC_ZeroTol) || loop->count == 2)) {
    NC_Feature* first = &F[0];
    NC_Feature* last = &F[b];
    const bool shortFirst = first->length < x, shortLast = last->length < x;
    if (Dot3(NC_Feature_StartDir(first), NC_Feature_EndDir(last)) < -0.6 && (shortFirst || shortLast)) {
      if (shortFirst && shortLast && loop->count == 2) {
        NC_Loop_Remove(loop);
        return true;
      }
      if (NC_Loop_IsClosed(loop, NC_ZeroTol)) {
        NC_Feature_SetStart(first, StartOf(last));
        NC_Feature_AddHistory(first, NC_Hist_Spike);
        loop->count -= 1;
        b -= 1;
        changed = true;
      } else {
        if (shortFirst) {
          NC_Feature_Assign(first, last);
          NC_Feature_AddHistory(first, NC_Hist_Spike);
        }
        loop->count -= 1;
        if (recompute_box) NC_Loop_ComputeBox(loop, &loop->box);
        return true;
      }
    }
  }
  for (int32_t i = a + 1; i <= b; ++i) {
    if (F[i].state == NC_State_Deleted) continue;
    int32_t gi = i - 1;
    while (gi >= a && F[gi].state == NC_State_Deleted) --gi;
    if (gi < a) break;
    NC_Feature* g = &F[gi];
    NC_Feature* fi = &F[i];
    if (!IsLine(g) || !IsLine(fi) || g->attribute != fi->attribute) continue;
    const double u = Dot3(NC_Feature_EndDir(g), NC_Feature_StartDir(fi));
    if (!(u < -0.6 || u > 0.9999)) continue;
    const bool longBoth = g->length >= x && fi->length >= x;
    const bool retrace =
        NC_Segments_Touch(StartOf(g), EndOf(g), StartOf(fi), EndOf(fi), 0.001 * NC_ZeroTol);
    if (longBoth && u <= 0.999999 && !retrace && (u >= -0.95 || (g->length >= 2 * x && fi->length >= 2 * x)))
      continue;
    changed = true;
    int32_t j = gi - 1;
    while (j >= a && F[j].state == NC_State_Deleted) --j;
    if (u < 0 && gi > a && i != loop->count - 1 && j >= a) {
      Scratch3 s;
      const int32_t r = NC_Feature_JoinGap(&F[j], &F[i + 1], x, &s.f[0], &s.f[1], &s.f[2]);
      if (r >= 0 && r <= 3) {
        Replace(&F[j], &s.f[0], NC_Hist_Spike);
        Replace(&F[i + 1], &s.f[1], NC_Hist_Spike);
        g->state = NC_State_Deleted;
        fi->state = NC_State_Deleted;
        continue;
      }
      if (r == 4) {
        Replace(fi, &s.f[2], NC_Hist_Spike);
        g->state = NC_State_Deleted;
        continue;
      }
    }
    NC_Feature_SetStart(fi, StartOf(g));
    fi->attribute = MergeSelCodes(g->attribute, fi->attribute);
    NC_Feature_AddHistory(fi, NC_Hist_Spike);
    g->state = NC_State_Deleted;
    if (NC_SwitchOn("SBOX")) NC_Feature_DrawMarker(StartOf(fi));
  }
  NC_Loop_Compact(loop);
  if (NC_Loop_FixZigZags(loop, x)) changed = true;
  if (recompute_box) NC_Loop_ComputeBox(loop, &loop->box);
  return changed;
}

bool NC_Loop_RemoveAllSpikes(NC_Loop* loop, double x, bool recompute_box) {
  if (Removed(loop)) return false;
  return NC_Loop_RemoveSpikes(loop, 0, loop->count - 1, x, recompute_box);
}

bool NC_Loop_FixZigZags(NC_Loop* loop, double x) {
  if (Removed(loop) || loop->count < 3) return false;
  bool changed = false;
  for (int32_t m = 1; m + 1 < loop->count; ++m) {
    NC_Feature* p = &loop->features[m - 1];
    NC_Feature* f = &loop->features[m];
    NC_Feature* q = &loop->features[m + 1];
    if (NC_Feature_IsArc(f) || f->length > x) continue;
    if (Dot3(NC_Feature_EndDir(p), NC_Feature_StartDir(f)) > -0.6) continue;
    if (Dot3(NC_Feature_EndDir(f), NC_Feature_StartDir(q)) > -0.6) continue;
    P3 A, B;
    if (!NC_Feature_Project(p, StartOf(q), A) || !NC_Feature_Project(q, EndOf(p), B)) continue;
    NC_Feature_SetEnd(p, A);
    NC_Feature_SetStart(q, B);
    NC_Feature_SetStart(f, A);
    NC_Feature_SetEnd(f, B);
    for (NC_Feature* h : {p, f, q}) NC_Feature_AddHistory(h, NC_Hist_ZigZag);
    changed = true;
  }
  return changed;
}

void NC_Loop_RemoveSquiggles(NC_Loop* loop, int32_t mode, int32_t n, double x, bool recompute_box) {
  if (Removed(loop) || loop->count == 0) return;
  NC_ScopedTimer section(kSecSquiggle);
  if (loop->count <= n) {
    if (NC_Loop_FindKink(loop, mode, 0, x) == loop->count - 1) NC_Loop_Remove(loop);
    return;
  }
  bool changed = false;
  int32_t s = 0;
  while (s <= loop->count - n) {
    const int32_t h = NC_Loop_FindKink(loop, mode, s, x);
    const int32_t last = loop->count - 1;
    if (s == 0 && h == last) {
      NC_Loop_Remove(loop);
      return;
    }
    if (h - s + 1 < n) {
      ++s;
      continue;
    }
    changed = true;
    NC_Box2 box;
    NC_Loop_RangeBox(loop, &box, s, h);
    if (NC_SwitchOn("SPBOX")) NC_Box2_Draw(&box);
    if (NC_SwitchOn("SQUIGGLE"))
      for (int32_t k = s; k <= h; ++k) NC_Feature_Draw(&loop->features[k]);
    P3 P = {{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, NC_Feature_Start(&loop->features[0]).z}};
    NC_Feature* F = loop->features;
    if (s > 0 && h < last) {
      NC_Feature* prev = &F[s - 1];
      NC_Feature* next = &F[h + 1];
      const bool lp = IsLine(prev), ln = IsLine(next);
      const bool ap = NC_Feature_IsArc(prev), an = NC_Feature_IsArc(next);
      if (lp && ln) {
        NC_Feature_SetEnd(prev, P);
        NC_Feature_SetStart(next, P);
        NC_Feature_AddHistory(prev, NC_Hist_Squiggle);
        NC_Feature_AddHistory(next, NC_Hist_Squiggle);
        NC_Loop_RemoveRange(loop, s, h);
      } else if (lp && an) {
        NC_Feature_SetEnd(prev, P);
        NC_Feature_AddHistory(prev, NC_Hist_Squiggle);
        RebuildLine(&F[h], P, StartOf(next));
        NC_Loop_RemoveRange(loop, s, h - 1);
      } else if (ap && ln) {
        RebuildLine(&F[s], EndOf(prev), P);
        NC_Feature_SetStart(next, P);
        NC_Feature_AddHistory(next, NC_Hist_Squiggle);
        NC_Loop_RemoveRange(loop, s + 1, h);
      } else if (ap && an) {
        RebuildLine(&F[s], EndOf(prev), StartOf(next));
        NC_Loop_RemoveRange(loop, s + 1, h);
      } else {
        ++s;
      }
      continue;
    }
    if (s == 0) {
      const P3 end = EndOf(&F[h]);
      double far = DXY(P, end);
      for (int32_t k = 0; k <= h; ++k) {
        const P3 q = StartOf(&F[k]);
        if (DXY(q, end) > far) {
          far = DXY(q, end);
          P = q;
        }
      }
      NC_Feature* next = &F[h + 1];
      if (IsLine(next)) {
        NC_Feature_SetStart(next, P);
        NC_Feature_AddHistory(next, NC_Hist_Squiggle);
        NC_Loop_RemoveRange(loop, 0, h);
      } else {
        RebuildLine(&F[h], P, StartOf(next));
        NC_Loop_RemoveRange(loop, 0, h - 1);
      }
      s = 0;
      continue;
    }
    // The run reaches the last feature.
    const P3 start = StartOf(&F[s]);
    double far = DXY(P, start);
    for (int32_t k = s; k <= h; ++k) {
      const P3 q = EndOf(&F[k]);
      if (DXY(q, start) > far) {
        far = DXY(q, start);
        P = q;
      }
    }
    NC_Feature* prev = &F[s - 1];
    if (IsLine(prev)) {
      NC_Feature_SetEnd(prev, P);
      NC_Feature_AddHistory(prev, NC_Hist_Squiggle);
      NC_Loop_RemoveRange(loop, s, h);
    } else {
      RebuildLine(&F[s], EndOf(prev), P);
      NC_Loop_RemoveRange(loop, s + 1, h);
    }
    ++s;
  }
  if (loop->count > 2) {
    if (NC_Loop_FindKink(loop, mode, loop->count - 3, x / 2) == loop->count - 1) {
      loop->count -= 3;
      changed = true;
    }
    const int32_t l = NC_Loop_FindKink(loop, mode, 0, x / 2);
    if (l > 0) {
      NC_Loop_RemoveRange(loop, 0, l);
      if (recompute_box) NC_Loop_ComputeBox(loop, &loop->box);
      return;
    }
  }
  if (changed && recompute_box) NC_Loop_ComputeBox(loop, &loop->box);
}

namespace {

// The common body of the two gap closings: lengthLimit bounds the end features that may be
// redrawn and is the join tolerance; shortFails says whether the loop is too short to close.
bool CloseGapWith(NC_Loop* loop, double largest, double lengthLimit, bool twoLimits, bool recompute) {
  if (Removed(loop) || loop->count == 0) return false;
  NC_Feature* F = loop->features;
  if (loop->count == 1 && IsLine(&F[0])) return false;
  auto box = [&] {
    if (recompute) NC_Loop_ComputeBox(loop, &loop->box);
  };
  const P3 s0 = StartOf(&F[0]), e1 = EndOf(&F[loop->count - 1]);
  const double gap = DXY(s0, e1);
  if (gap < NC_TinyTol) return true;
  if (gap > largest) return false;
  if (gap > NC_ZeroTol) {
    const double total = NC_Loop_TotalLength(loop);
    if (!twoLimits ? total < lengthLimit : lengthLimit > total + gap) return false;
  }
  NC_Feature* first = &F[0];
  NC_Feature* last = &F[loop->count - 1];
  if (last->length < lengthLimit && DXY(StartOf(last), s0) < gap) {
    NC_Feature_SetLine(last, StartOf(last), s0);
    NC_Feature_AddHistory(last, NC_Hist_CloseGap);
    box();
    return true;
  }
  if (first->length < lengthLimit && DXY(EndOf(first), e1) < gap) {
    NC_Feature_SetLine(first, e1, EndOf(first));
    NC_Feature_AddHistory(first, NC_Hist_CloseGap);
    box();
    return true;
  }
  if (loop->count == 1) {
    Scratch3 s;
    NC_Feature_MakeLine(&s.f[0], e1, s0, first->attribute, first->owner_id);
    s.f[0].creator = NC_Hist_CloseGap;
    s.f[0].fit = NC_Fit_Exact;
    s.f[0].joint_attribute = first->attribute;
    if (s.f[0].length > NC_ZeroTol) NC_Loop_Append(loop, &s.f[0]);
    box();
    return true;
  }
  Scratch3 s;
  const int32_t r = NC_Feature_JoinGap(last, first, lengthLimit, &s.f[0], &s.f[1], &s.f[2]);
  if (r < 1 || r == 5) return false;
  NC_Feature_Assign(last, &s.f[0]);
  NC_Feature_Assign(first, &s.f[1]);
  if (last->length < NC_ZeroTol) last->state = NC_State_Deleted;
  if (first->length < NC_ZeroTol) first->state = NC_State_Deleted;
  NC_Loop_Compact(loop);
  if (loop->count == 0) {
    box();
    return false;
  }
  if (r == 4 && s.f[2].length > NC_ZeroTol) NC_Loop_Append(loop, &s.f[2]);
  box();
  return true;
}

}  // namespace

bool NC_Loop_CloseGap(NC_Loop* loop, double x, bool recompute_box) {
  return CloseGapWith(loop, x, x, false, recompute_box);
}

bool NC_Loop_CloseGap2(NC_Loop* loop, double x, double y, bool recompute_box) {
  return CloseGapWith(loop, y, x, true, recompute_box);
}

bool NC_Loop_TrimEndOverlap(NC_Loop* loop, double x) {
  if (Removed(loop) || loop->count < 2) return false;
  const int32_t last = loop->count - 1;
  const P3 s0 = StartOf(&loop->features[0]), e1 = EndOf(&loop->features[last]);
  if (DXY(s0, e1) < NC_TinyTol) return false;
  int32_t f = -1, g = -1;
  P3 A, B;
  double d = 0;
  if (!NC_Loop_NearestFeature(loop, 1, last, s0, x, &f, A, &d)) return false;
  if (!NC_Loop_NearestFeature(loop, 0, last - 1, e1, x, &g, B, &d)) return false;
  if (!(f > g || (f == g && NC_Feature_DistanceAlong(&loop->features[f], A) >=
                                NC_Feature_DistanceAlong(&loop->features[g], B))))
    return false;
  TempLoop head, tail;
  for (int32_t i = 0; i <= g; ++i) NC_Loop_Append(&head.l, &loop->features[i]);
  NC_Feature_SetEnd(&head.l.features[head.l.count - 1], B);
  for (int32_t i = f; i <= last; ++i) NC_Loop_Append(&tail.l, &loop->features[i]);
  NC_Feature_SetStart(&tail.l.features[0], A);
  NC_Loop_ComputeBox(&head.l, &head.l.box);
  NC_Loop_ComputeBox(&tail.l, &tail.l.box);
  std::vector<int32_t> indices;
  std::vector<TPt3d> points;
  if (!NC_Loop_MapOnto(&head.l, &tail.l, x, &indices, &points, true)) return false;
  if (f + 1 <= last) NC_Loop_RemoveRange(loop, f + 1, last);
  NC_Feature_SetEnd(&loop->features[f], A);
  NC_Loop_ComputeBox(loop, &loop->box);
  return true;
}

// ---- Splitting, bridging and attribute transfer ----

bool NC_Loop_SplitAtIndex(NC_Loop* a, int32_t s, NC_Loop* b) {
  if (Removed(a) || s <= 0 || s >= a->count) return false;
  NC_Loop_Reset3(b, a->count - s);
  for (int32_t i = s; i < a->count; ++i) NC_Loop_Append(b, &a->features[i]);
  NC_Loop_RemoveRange(a, s, a->count - 1);
  return true;
}

bool NC_Loop_SplitAtPoint(NC_Loop* a, int32_t index, const double* p, double& tol, NC_Loop* b) {
  if (Removed(a) || index < 0 || index >= a->count) return false;
  const NC_Feature* f = &a->features[index];
  if (NC_Feature_StartNear(f, 2, p, tol)) return NC_Loop_SplitAtIndex(a, index, b);
  if (NC_Feature_EndNear(f, 2, p, tol)) return NC_Loop_SplitAtIndex(a, index + 1, b);
  NC_Loop_Reset3(b, a->count - index);
  for (int32_t i = index; i < a->count; ++i) NC_Loop_Append(b, &a->features[i]);
  NC_Feature_SetStart(&b->features[0], p);
  NC_Feature_AddHistory(&b->features[0], NC_Hist_Split);
  NC_Loop_ComputeBox(b, &b->box);
  if (index + 1 < a->count) NC_Loop_RemoveRange(a, index + 1, a->count - 1);
  NC_Feature_SetEnd(&a->features[index], p);
  NC_Feature_AddHistory(&a->features[index], NC_Hist_Split);
  return true;
}

namespace {

bool InBoxWidened(const NC_Box2& b, const double* p, double x) {
  return b.xmin - x <= p[0] && p[0] <= b.xmax + x && b.ymin - x <= p[1] && p[1] <= b.ymax + x;
}

// B's features before i, and the part of feature i that ends at q, lie along A.
bool HeadLiesAlong(const NC_Loop* a, const NC_Loop* b, int32_t i, const double* q, double x) {
  int32_t f1, f2;
  double p1[3], p2[3];
  for (int32_t k = 0; k < i; ++k)
    if (!NC_Loop_MatchFeature(a, &b->features[k], x, &f1, p1, &f2, p2, true)) return false;
  Scratch3 s;
  NC_Feature_Assign(&s.f[0], &b->features[i]);
  NC_Feature_SetEnd(&s.f[0], q);
  if (s.f[0].length <= NC_ZeroTol) return true;
  return NC_Loop_MatchFeature(a, &s.f[0], x, &f1, p1, &f2, p2, true);
}

void OverlapDrawing(const double* p, const double* q, const NC_Feature* bridge) {
  if (!NC_SwitchOn("OVERLAP")) return;
  NC_Feature_Draw(bridge);
  NC_Feature_DrawBox(bridge);
  (void)p;
  (void)q;
}

}  // namespace

bool NC_Loop_BridgeAlong(NC_Loop* a, const NC_Loop* b, double x) {
  if (Removed(a) || a->count == 0 || b->count == 0) return false;
  const P3 S = StartOf(&b->features[0]);
  if (!InBoxWidened(a->box, S, x)) return false;
  int32_t h = -1, i = -1;
  P3 P, Q;
  double d = 0;
  if (!NC_Loop_NearestFeature(a, 0, a->count - 1, S, x, &h, P, &d)) return false;
  const P3 E = EndOf(&a->features[a->count - 1]);
  if (!InBoxWidened(b->box, E, x)) return false;
  if (!NC_Loop_NearestFeature(b, 0, b->count - 1, E, x, &i, Q, &d)) return false;
  if (!HeadLiesAlong(a, b, i, Q, x)) return false;
  Scratch3 s;
  NC_Feature_MakeLine(&s.f[0], P, Q, b->features[0].attribute, b->features[0].owner_id);
  OverlapDrawing(P, Q, &s.f[0]);
  NC_Feature_SetEnd(&a->features[h], P);
  if (h + 1 < a->count) NC_Loop_RemoveRange(a, h + 1, a->count - 1);
  NC_Loop_Append(a, &s.f[0]);
  const int32_t firstOfB = a->count;
  for (int32_t k = i; k < b->count; ++k) NC_Loop_Append(a, &b->features[k]);
  NC_Feature_SetStart(&a->features[firstOfB], Q);
  NC_Loop_ComputeBox(a, &a->box);
  return true;
}

bool NC_Loop_CutOverlap(NC_Loop* a, NC_Loop* b, double x) {
  if (Removed(a) || a->count == 0 || b->count == 0) return false;
  const P3 S = StartOf(&b->features[0]);
  if (!InBoxWidened(a->box, S, x)) return false;
  int32_t o = -1, e = -1;
  P3 P, Q;
  double d = 0;
  if (!NC_Loop_NearestFeature(a, 0, a->count - 1, S, x, &o, P, &d)) return false;
  const P3 E = EndOf(&a->features[a->count - 1]);
  if (NC_Box2_PointDistance(&b->box, E) > x) return false;
  if (!NC_Loop_NearestFeature(b, 0, b->count - 1, E, x, &e, Q, &d)) return false;
  if (!HeadLiesAlong(a, b, e, Q, x)) return false;
  const P3 a0 = StartOf(&a->features[0]), b0 = StartOf(&b->features[0]), b1 = EndOf(&b->features[b->count - 1]);
  const bool pInside = DXY(P, a0) >= NC_ZeroTol && DXY(P, E) >= NC_ZeroTol;
  const bool qInside = DXY(Q, b0) >= NC_ZeroTol && DXY(Q, b1) >= NC_ZeroTol;
  if (!pInside && !qInside) return false;
  TempLoop t;
  for (int32_t k = o; k < a->count; ++k) NC_Loop_Append(&t.l, &a->features[k]);
  NC_Feature_SetStart(&t.l.features[0], P);
  NC_Loop_ComputeBox(&t.l, &t.l.box);
  NC_Feature_SetEnd(&a->features[o], P);
  if (o + 1 < a->count) NC_Loop_RemoveRange(a, o + 1, a->count - 1);
  Scratch3 s;
  NC_Feature_MakeLine(&s.f[0], P, Q, b->features[0].attribute, b->features[0].owner_id);
  OverlapDrawing(P, Q, &s.f[0]);
  int32_t f1, f2;
  double p1[3], p2[3];
  if (NC_Loop_MatchFeature(&t.l, &s.f[0], x, &f1, p1, &f2, p2, true)) {
    NC_Loop_Append(a, &s.f[0]);
    NC_Loop_ComputeBox(a, &a->box);
    if (e > 0) NC_Loop_RemoveRange(b, 0, e - 1);
    NC_Feature_SetStart(&b->features[0], Q);
    NC_Loop_ComputeBox(b, &b->box);
  } else {
    NC_Loop_ComputeBox(a, &a->box);
  }
  return DXY(P, Q) > NC_ZeroTol;
}

bool NC_Loop_TransferAttributes(NC_Loop* a, const NC_Loop* b, std::vector<int32_t> indices, std::vector<TPt3d> points,
                                double x) {
  if (Removed(a) || a->count == 0 || indices.empty() || indices.size() != points.size() ||
      b->count != int32_t(indices.size()) - 1)
    return false;
  const int32_t F = a->features[0].attribute;
  if (NC_Loop_AttributeRunEnd(a, 0, F) == a->count - 1 && (b->count == 0 || NC_Loop_AttributeRunEnd(b, 0, F) == b->count - 1))
    return true;
  const size_t n = indices.size();
  auto along = [&](size_t k) {
    const double p[3] = {points[k].x, points[k].y, points[k].z};
    return NC_Feature_DistanceAlong(&a->features[indices[k]], p);
  };
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t k = 0; k + 1 < n; ++k)
      if (indices[k] > indices[k + 1] || (indices[k] == indices[k + 1] && along(k) > along(k + 1))) {
        std::swap(indices[k], indices[k + 1]);
        std::swap(points[k], points[k + 1]);
        moved = true;
      }
  }
  for (int32_t& i : indices) i = std::clamp(i, 0, a->count - 1);
  TempLoop list;
  for (int32_t i = 0; i <= indices[0]; ++i) NC_Loop_Append(&list.l, &a->features[i]);
  int32_t cur = indices[0];
  Scratch3 s;
  // Splits the last feature of the list at p; the part on the given side of p takes attribute c.
  auto splitLast = [&](const TPt3d& pt, int32_t c, bool second, int32_t keep) {
    NC_Feature* last = &list.l.features[list.l.count - 1];
    const double p[3] = {pt.x, pt.y, pt.z};
    const int32_t code = NC_Feature_SplitAt(last, p, &s.f[0], &s.f[1], x);
    if (code == (second ? 0 : 1)) {
      last->attribute = c;
    } else if (code == 2) {
      s.f[0].attribute = second ? keep : c;
      s.f[1].attribute = second ? c : keep;
      NC_Feature_Assign(last, &s.f[0]);
      NC_Loop_Append(&list.l, &s.f[1]);
    }
  };
  int32_t f = 0;
  while (f < b->count) {
    const int32_t g = b->features[f].attribute;
    const int32_t r = NC_Loop_AttributeRunEnd(b, f, g) + 1;
    const int32_t j = indices[size_t(f)], e = indices[size_t(r)];
    const int32_t o = a->features[j].attribute;
    if (g != o) splitLast(points[size_t(f)], MergeSelCodes(g, o), true, list.l.features[list.l.count - 1].attribute);
    for (int32_t k = j + 1; k < e; ++k) {
      NC_Loop_Append(&list.l, &a->features[k]);
      NC_Feature* added = &list.l.features[list.l.count - 1];
      added->attribute = MergeSelCodes(g, added->attribute);
    }
    if (e != cur && e > j) NC_Loop_Append(&list.l, &a->features[e]);
    const int32_t t = a->features[e].attribute;
    if (g != t) splitLast(points[size_t(r)], MergeSelCodes(g, t), false, t);
    cur = e;
    f = r;
  }
  for (int32_t i = indices[n - 1] + 1; i < a->count; ++i) NC_Loop_Append(&list.l, &a->features[i]);
  NC_Loop_Reset3(a, list.l.count);
  for (int32_t i = 0; i < list.l.count; ++i) NC_Loop_Append(a, &list.l.features[i]);
  return true;
}
