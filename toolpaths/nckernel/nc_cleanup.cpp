// A level's raw loops cleaned into closed loops without crossings.
#include "toolpaths/nckernel/nc_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/nc_group_split.h"
#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

// The loop drawn when the switch is on (debug mode only).
void DumpIf(const char* keyword, const NC_Loop* loop) {
  if (NC_SwitchOn(keyword)) NC_Loop_Dump(loop);
}
void DrawIf(const char* keyword, const NC_LoopGroup* group) {
  if (NC_SwitchOn(keyword)) NC_LGroup_Draw(group);
}
// A marker at every crossing record (start and end markers left out).
void DrawCrossings(const NC_IntersectPoint* r, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (r[i].state != 0 && r[i].state != 2) NC_IntersectPoint_Draw(&r[i]);
}

constexpr int32_t kSectionSmooth = 11, kSectionRemoveSelfInt = 10, kSectionMerge = 25, kSectionOneGroup = 26,
                  kSectionInsertFeature = 27, kSectionIntBuckets = 28, kSectionIntFeature = 29,
                  kSectionGlobalParam = 30, kSectionRemoveLoops = 31;

int32_t gLastSelfIntCapacity = 0;

double Diagonal(const NC_Box2& b) { return std::hypot(b.xmax - b.xmin, b.ymax - b.ymin); }
// Vectors of the packed records are read through copies, never through a double pointer.
void Load2(const double* p, double out[2]) { std::memcpy(out, p, 2 * sizeof(double)); }
double DotXY(const double* a, const double* b) {
  double u[2], v[2];
  Load2(a, u), Load2(b, v);
  return u[0] * v[0] + u[1] * v[1];
}
double DistXY(const double* a, const double* b) {
  double u[2], v[2];
  Load2(a, u), Load2(b, v);
  return std::hypot(u[0] - v[0], u[1] - v[1]);
}
bool BoxesOverlap(const NC_Feature* a, const NC_Feature* b) {
  NC_Box2 p, q;
  std::memcpy(&p, &a->box, sizeof p);
  std::memcpy(&q, &b->box, sizeof q);
  return NC_Box2_Overlaps(&p, &q);
}

// The crossing array of one call: working capacity `cap`, room for two records more.
struct Records {
  NC_IntersectPoint* r = nullptr;
  int32_t count = 0;
  int32_t cap = 0;
  int32_t tag;
  Records(int32_t capacity, int32_t tag) : cap(capacity), tag(tag) {
    r = static_cast<NC_IntersectPoint*>(NC_Malloc(int32_t((cap + 2) * sizeof(NC_IntersectPoint)), tag, NC_CurrentMemTable));
    std::memset(static_cast<void*>(r), 0, size_t(cap + 2) * sizeof(NC_IntersectPoint));
  }
  ~Records() { NC_Free(r, NC_CurrentMemTable); }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  void Reserve(int32_t k) {
    if (count + k < cap) return;
    const int32_t next = cap + 20;
    r = static_cast<NC_IntersectPoint*>(NC_Realloc(r, int32_t((next + 2) * sizeof(NC_IntersectPoint)), tag, NC_CurrentMemTable));
    cap = next;
  }
  void Push(const NC_IntersectPoint& p) {
    r[count] = p;
    r[count].state = 1;
    ++count;
  }
};

struct Infos {
  NC_IntersectInfo* info = nullptr;
  int32_t n = 0;
  Infos(int32_t count, int32_t tag) : n(count) {
    info = static_cast<NC_IntersectInfo*>(NC_Malloc(int32_t(std::max(count, 1) * sizeof(NC_IntersectInfo)), tag, NC_CurrentMemTable));
    for (int32_t i = 0; i < n; ++i) NC_IntersectInfo_Clear(&info[i]);
  }
  ~Infos() {
    for (int32_t i = 0; i < n; ++i) NC_IntersectInfo_Free(&info[i]);
    NC_Free(info, NC_CurrentMemTable);
  }
  Infos(const Infos&) = delete;
  Infos& operator=(const Infos&) = delete;
};

struct Grid {
  NC_Dumpster g;
  Grid() { NC_Dumpster_Init(&g); }
  ~Grid() { NC_Dumpster_Release(&g); }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
};

void Marker(NC_IntersectPoint* m, const TPt3d& p, NC_Loop* loop, int32_t ia, int32_t ib, double da, double db,
            int32_t sideA, int32_t state) {
  NC_IntersectPoint_Init(m);
  m->point[0] = p.x, m->point[1] = p.y, m->point[2] = p.z;
  m->loop_a = m->loop_b = loop;
  m->index_a = ia, m->index_b = ib;
  m->dist_a = da, m->dist_b = db;
  m->side_a = sideA, m->side_b = 2;
  m->state = state;
  m->flag = 0;
}

}  // namespace

int32_t NC_LGroup_LastSelfIntCapacity() { return gLastSelfIntCapacity; }

void NC_LGroup_GlobalPositions(NC_IntersectPoint* records, int32_t count, const NC_Loop* scratch) {
  const int32_t n = scratch->count;
  std::vector<uint8_t> starts(size_t(n), 0);
  for (int32_t i = 0; i < count; ++i)
    if (records[i].state == 0 && records[i].index_a >= 0 && records[i].index_a < n) starts[size_t(records[i].index_a)] = 1;
  std::vector<double> pos(size_t(n), 0);
  double total = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (starts[size_t(i)]) total += 5;  // a gap of 5 before every loop
    pos[size_t(i)] = total;
    total += NC_Feature_GetLength(&scratch->features[i]);
  }
  for (int32_t i = 0; i < count; ++i) {
    NC_IntersectPoint& r = records[i];
    if (r.index_a >= 0 && r.index_a < n) r.dist_a += pos[size_t(r.index_a)];
    if (r.index_b >= 0 && r.index_b < n) r.dist_b += pos[size_t(r.index_b)];
    // Seen from its B side a loop start sorts after every other position.
    if (r.state == 0) r.dist_b = 2 * total;
  }
}

void NC_LGroup_RemSelfInt(NC_LoopGroup*, NC_Loop* loop, const NC_Tool* cutter, double x, NC_LoopGroup* target) {
  if (loop->removed || loop->count == 0) return;
  bool closed;
  {
    NC_ScopedTimer timer(kSectionSmooth);
    bool live = false;
    for (int32_t i = 0; i < loop->count && !live; ++i) live = loop->features[i].state == NC_State_Live;
    if (!live) return;
    if (loop->count == 1) {
      NC_LGroup_AddLoop(target, loop);
      return;
    }
    // The smoothing's stages, each shown under its own switch: as given, after the arc fit,
    // after the line fit, after the gap closing, after the zigzags and spikes, after the squiggles.
    DumpIf("SHOW_D", loop);
    const bool a = NC_Loop_FitArcs(loop, 0, 5, 0.01 * x, 0.1 * x, false);
    DumpIf("SHOW_G", loop);
    const bool b = NC_Loop_FitLines(loop, 0, 0.01 * x, 0.1 * x, false);
    if (a || b) NC_Loop_ComputeBox(loop, nullptr);
    DumpIf("SHOW_H", loop);
    closed = NC_Loop_CloseGap(loop, 2 * x, false);
    DumpIf("SHOW_I", loop);
    if (loop->count == 0) return;
  }
  if (closed) NC_Loop_FixZigZags(loop, x);
  NC_Loop_RemoveAllSpikes(loop, x, false);
  DumpIf("SHOW_J", loop);
  if (closed) NC_Loop_RemoveSquiggles(loop, 1, 3, x, false);
  DumpIf("SHOW_Q", loop);
  const int32_t n = loop->count;
  if (n == 0 || loop->removed) return;
  NC_Loop_ComputeBox(loop, nullptr);

  Records rec(20, NC_Tag_LGroupRemSelfInt);
  rec.count = 2;
  Infos infos(n, NC_Tag_LGroupRemSelfInt);
  for (int32_t i = 0; i < n; ++i) NC_IntersectInfo_Init(&infos.info[i], 0);
  Grid grid;
  const double lo[3] = {loop->box.xmin, loop->box.ymin, 0}, hi[3] = {loop->box.xmax, loop->box.ymax, 0};
  NC_Dumpster_Layout(&grid.g, lo, hi, n, x, kDumpsterMode);
  NC_Feature* F = loop->features;
  for (int32_t i = 0; i < n; ++i) {
    F[i].grid_index = i;
    NC_Dumpster_InsertFeature(&grid.g, &F[i]);
  }
  NC_IntersectPoint R1, R2;
  for (int32_t bi = 0; bi < grid.g.count; ++bi) {
    const NC_Bucket& bucket = grid.g.buckets[bi];
    for (int32_t pi = 0; pi < bucket.featureCount; ++pi)
      for (int32_t qi = pi + 1; qi < bucket.featureCount; ++qi) {
        int32_t a = bucket.features[pi]->grid_index, b = bucket.features[qi]->grid_index;
        if (a > b) std::swap(a, b);
        if (a == b) continue;
        const NC_Feature *A = &F[a], *B = &F[b];
        if (b == a + 1 && NC_Feature_Type(A) == 1 && NC_Feature_Type(B) == 1) continue;
        const bool seam = a == 0 && b == n - 1 && closed;
        if (b == a + 1 || seam) {
          const double P = b == a + 1 ? DotXY(A->end_dir, B->start_dir) : DotXY(B->end_dir, A->start_dir);
          const bool gentle = DotXY(A->start_dir, A->end_dir) > 0.707 && DotXY(B->start_dir, B->end_dir) > 0.707;
          if (P > 0.9 || (P > 0.707 && gentle)) continue;
        }
        if (!BoxesOverlap(A, B) || !NC_IntersectInfo_Insert(&infos.info[a], b)) continue;
        const int32_t prevA = a > 0 ? a - 1 : (closed ? n - 1 : a);
        const int32_t nextB = b < n - 1 ? b + 1 : (closed ? 0 : b);
        NC_IntersectPoint_Init(&R1), NC_IntersectPoint_Init(&R2);
        int32_t k = NC_Feature_Intersect(A, loop, a, prevA, a + 1, B, loop, b, b - 1, nextB, 0, 0, 0, 0, &R1, &R2);
        if (k == 0) continue;
        if (a == 0 && b == n - 1) {
          const bool d1 = R1.pos_a == 2 && R1.pos_b == 3, d2 = k == 2 && R2.pos_a == 2 && R2.pos_b == 3;
          if (d1 && (k == 1 || d2)) continue;
          if (d1) R1 = R2, k = 1;
          else if (d2) k = 1;
        }
        if (b == a + 1 && R1.pos_a == 2 && rec.count > 2 && rec.r[rec.count - 1].pos_a == 3) {
          if (k == 1) continue;
          R1 = R2, k = 1;
        }
        rec.Reserve(k);
        rec.Push(R1);
        if (k == 2 && DistXY(R2.point, R1.point) >= NC_ZeroTol) rec.Push(R2);
      }
  }
  gLastSelfIntCapacity = rec.cap;
  // Positions along the loop from its first feature's start.
  std::vector<double> before(size_t(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) before[size_t(i) + 1] = before[size_t(i)] + NC_Feature_GetLength(&F[i]);
  const double L = before[size_t(n)];
  int32_t kept = 2;
  for (int32_t i = 2; i < rec.count; ++i) {
    NC_IntersectPoint& r = rec.r[i];
    if (r.index_a >= 0 && r.index_a < n) r.dist_a += before[size_t(r.index_a)];
    if (r.index_b >= 0 && r.index_b < n) r.dist_b += before[size_t(r.index_b)];
    const double d = std::fabs(r.dist_b - r.dist_a);
    if (d > 100 * NC_TinyTol && !(d < NC_ZeroTol && r.pos_a == 3 && r.pos_b == 2)) rec.r[kept++] = r;
  }
  rec.count = kept;
  Marker(&rec.r[0], NC_Feature_Start(&F[0]), loop, 0, n - 1, 0, 2 * L, 0, 0);
  Marker(&rec.r[1], NC_Feature_End(&F[n - 1]), loop, n - 1, n - 1, L, L, 2, 2);
  if (NC_SwitchOn("SHOW2_J")) DrawCrossings(rec.r, rec.count);
  NC_ScopedTimer timer(kSectionRemoveLoops);
  NC_LGroup_RemoveLoops(0, cutter, nullptr, x, loop, rec.r, rec.count, target);
}

void NC_LGroup_CleanUp(NC_LoopGroup* group, const NC_Tool* cutter, NC_Facets* facets, double x, NC_LoopGroup* out,
                       NC_Loop* scratch, NC_LoopGroup* final_group) {
  // The segment-drawing flags are raised only while the crossings between loops are removed.
  struct LowerFlags {
    LowerFlags() { NC_SegmentDrawing() = NC_SegmentDrawFlags{}; }
    ~LowerFlags() { NC_SegmentDrawing() = NC_SegmentDrawFlags{}; }
  } lowerFlags;
  {
    NC_ScopedTimer timer(kSectionMerge);
    NC_LGroup_Reset(out);
    NC_Loop_Reset(scratch);
    DrawIf("SHOW_A", group);
    for (int32_t i = 0; i < group->count; ++i) NC_Loop_FitLines(&group->loops[i], 0, NC_ZeroTol, NC_ZeroTol, false);
    for (int32_t i = 0; i < group->count; ++i) NC_Loop_DropShort(&group->loops[i], NC_ZeroTol);
    for (int32_t i = 0; i < group->count; ++i)
      if (!group->loops[i].removed) NC_Loop_RemoveAllSpikes(&group->loops[i], x, false);
    DrawIf("SHOW_B", group);
    for (int32_t i = 0; i < group->count; ++i) NC_Loop_RemoveSquiggles(&group->loops[i], 0, 5, 2 * x, false);
    DrawIf("SHOW_C", group);
    NC_LGroup_UpdateBox(group, nullptr);
    for (int32_t i = 0; i < group->count; ++i) {
      NC_Loop* l = &group->loops[i];
      if (!l->removed && Diagonal(l->box) < x) NC_Loop_Remove(l);
    }
    DrawIf("SHOW_F", group);
    NC_LGroup_FindContainment(group, 0.5 * x, 1);
    DrawIf("SHOW_L", group);
    for (int32_t i = 0; i < group->count; ++i) NC_Loop_CloseGap(&group->loops[i], 0.001 * x, false);
    NC_LGroup_SplitLoops(group, 2, x);
    DrawIf("SHOW2_K", group);
    {
      NC_ScopedTimer t(kSectionRemoveSelfInt);
      for (int32_t i = 0; i < group->count; ++i) NC_LGroup_RemSelfInt(group, &group->loops[i], cutter, x, out);
      NC_LGroup_UpdateBox(out, nullptr);
    }
    DrawIf("SHOW_K", out);
    NC_LGroup_SplitLoops(out, 1, x);
    DrawIf("SHOW4_K", out);
    NC_LGroup_FindContainment(out, 0.3 * x, 1);
    DrawIf("SHOW_M", out);
  }

  int32_t n = 0;
  for (int32_t i = 0; i < out->count; ++i) n += out->loops[i].count;
  Infos infos(n, NC_Tag_LGroupCleanUp);
  for (int32_t i = 0; i < n; ++i) NC_IntersectInfo_Init(&infos.info[i], -1);
  Records rec(2 * out->count + 20, NC_Tag_LGroupCleanUp);
  {
    NC_ScopedTimer timer(kSectionOneGroup);
    int32_t g = 0;
    for (int32_t s = 0; s < out->count; ++s) {
      const NC_Loop* l = &out->loops[s];
      if (l->removed || l->count == 0) continue;
      const int32_t first = g, last = g + l->count - 1;
      for (int32_t j = 0; j < l->count; ++j, ++g) {
        NC_IntersectInfo_Set(&infos.info[g], s, first, last);
        NC_Loop_Append(scratch, &l->features[j]);
        if (j == 0) {
          rec.Reserve(1);
          Marker(&rec.r[rec.count++], NC_Feature_Start(&l->features[0]), scratch, g, g, 0, 0, 0, 0);
        }
        if (j == l->count - 1) {
          rec.Reserve(1);
          const double len = NC_Feature_GetLength(&l->features[j]);
          Marker(&rec.r[rec.count++], NC_Feature_End(&l->features[j]), scratch, g, g, len, len, 2, 2);
        }
      }
    }
    n = g;
  }
  if (n == 0) return;
  NC_Loop_ComputeBox(scratch, nullptr);
  Grid grid;
  const double lo[3] = {scratch->box.xmin, scratch->box.ymin, 0}, hi[3] = {scratch->box.xmax, scratch->box.ymax, 0};
  NC_Dumpster_Layout(&grid.g, lo, hi, n, x, kDumpsterMode);
  NC_Feature* F = scratch->features;
  {
    NC_ScopedTimer timer(kSectionInsertFeature);
    for (int32_t i = 0; i < n; ++i) {
      F[i].grid_index = i;
      NC_Dumpster_InsertFeature(&grid.g, &F[i]);
    }
  }
  auto isOpen = [&](int32_t u) {
    const NC_IntersectInfo& in = infos.info[u];
    const TPt3d s = NC_Feature_Start(&F[in.first_index]), e = NC_Feature_End(&F[in.last_index]);
    return std::hypot(s.x - e.x, s.y - e.y) > x;
  };
  {
    NC_ScopedTimer timer(kSectionIntBuckets);
    NC_IntersectPoint R1, R2;
    for (int32_t bi = 0; bi < grid.g.count; ++bi) {
      const NC_Bucket& bucket = grid.g.buckets[bi];
      for (int32_t pi = 0; pi < bucket.featureCount; ++pi)
        for (int32_t qi = pi + 1; qi < bucket.featureCount; ++qi) {
          const NC_Feature* p = bucket.features[pi];
          const NC_Feature* q = bucket.features[qi];
          const int32_t u = p->grid_index, w = q->grid_index;
          const NC_IntersectInfo &iu = infos.info[u], &iw = infos.info[w];
          if (iu.loop_id == iw.loop_id) continue;
          if (!BoxesOverlap(p, q)) continue;
          if (!NC_IntersectInfo_Insert(&infos.info[std::min(u, w)], std::max(u, w))) continue;
          const bool openU = isOpen(u), openW = isOpen(w);
          const int32_t prevU = u > iu.first_index ? u - 1 : (openU ? u : iu.last_index);
          const int32_t nextU = u < iu.last_index ? u + 1 : (openU ? u : iu.first_index);
          const int32_t prevW = w > iw.first_index ? w - 1 : (openW ? w : iw.last_index);
          const int32_t nextW = w < iw.last_index ? w + 1 : (openW ? w : iw.first_index);
          const bool uFirst = u == iu.first_index, uLast = u == iu.last_index;
          const bool wFirst = w == iw.first_index, wLast = w == iw.last_index;
          double taS = openU && uFirst ? NC_ZeroTol : 0, taE = openU && uLast ? NC_ZeroTol : 0;
          double tbS = openW && wFirst ? NC_ZeroTol : 0, tbE = openW && wLast ? NC_ZeroTol : 0;
          if (openU && (uFirst || uLast)) tbS = tbE = NC_ZeroTol;
          if (openW && (wFirst || wLast)) taS = taE = NC_ZeroTol;
          NC_IntersectPoint_Init(&R1), NC_IntersectPoint_Init(&R2);
          int32_t k;
          {
            NC_ScopedTimer t(kSectionIntFeature);
            k = NC_Feature_Intersect(p, scratch, u, prevU, nextU, q, scratch, w, prevW, nextW, taS, taE, tbS, tbE, &R1, &R2);
          }
          if (k == 0) continue;
          if (NC_SwitchOn("SHOW_U")) {
            NC_IntersectPoint_Draw(&R1);
            if (k == 2) NC_IntersectPoint_Draw(&R2);
          }
          auto cusp = [](const NC_IntersectPoint& r) {
            return DotXY(r.out_a, r.in_a) < -NC_CosTol || DotXY(r.out_b, r.in_b) < -NC_CosTol;
          };
          if (k == 2 && cusp(R2)) k = 1;
          if (cusp(R1)) {
            if (k == 1) continue;
            R1 = R2, k = 1;
          }
          auto isEnd = [](int32_t c) { return c == 2 || c == 3; };
          int32_t O = R1.pos_a, P = R1.pos_b, Q = k == 2 ? R2.pos_a : 4, R = k == 2 ? R2.pos_b : 4;
          // Drops the second record, or the first (the second moving into its place).
          auto dropSecond = [&] { --k, Q = R = 4; };
          auto dropFirst = [&] {
            if (k == 2) R1 = R2, O = Q, P = R;
            --k, Q = R = 4;
          };
          auto seam = [&](bool aSide, int32_t code) {
            if (aSide) {
              if (k == 2 && Q == code && isEnd(R)) dropSecond();
              if (k > 0 && O == code && isEnd(P)) dropFirst();
            } else {
              if (k == 2 && R == code && isEnd(Q)) dropSecond();
              if (k > 0 && P == code && isEnd(O)) dropFirst();
            }
          };
          if (uFirst) seam(true, 2);
          if (k > 0 && uLast) seam(true, 3);
          if (k > 0 && wFirst) seam(false, 2);
          if (k > 0 && wLast) seam(false, 3);
          if (k <= 0) continue;
          rec.Reserve(k);
          rec.Push(R1);
          if (k == 2 && DistXY(R2.point, R1.point) >= NC_ZeroTol) rec.Push(R2);
        }
    }
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < rec.count; ++i)
    if (rec.r[i].flag != 2) rec.r[kept++] = rec.r[i];
  rec.count = kept;
  {
    NC_ScopedTimer timer(kSectionGlobalParam);
    NC_LGroup_GlobalPositions(rec.r, rec.count, scratch);
  }
  if (NC_SwitchOn("SHOW_T")) {
    NC_Loop_Dump(scratch);
    DrawCrossings(rec.r, rec.count);
  }
  NC_SegmentDrawing() = NC_SegmentDrawFlags{NC_SwitchOn("SEGMENT2"), NC_SwitchOn("SEGMENT3")};
  DumpIf("SHOW_R", scratch);
  {
    NC_ScopedTimer timer(kSectionRemoveLoops);
    NC_LGroup_RemoveLoops(1, cutter, facets, x, scratch, rec.r, rec.count, final_group);
  }
  DrawIf("SHOW_S", final_group);
  NC_LGroup_UpdateBox(final_group, nullptr);
  NC_LGroup_FindContainment(final_group, x, 0);
}
