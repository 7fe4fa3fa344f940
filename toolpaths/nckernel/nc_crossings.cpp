// Which stretches of a loop survive its crossings, and the pieces they make.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

NC_Tess* NC_CurrentTess = nullptr;

namespace {

constexpr int32_t kSectionCreateSegs = 32, kSectionConnectSegs = 33, kSectionToolInterfere = 24;

int CompareCrossKeys(const void* a, const void* b) {
  // Never 0: equal positions end in no defined order.
  return static_cast<const NC_CrossKey*>(a)->position >= static_cast<const NC_CrossKey*>(b)->position ? 1 : -1;
}

int CompareSegLength(const void* a, const void* b) {
  return static_cast<const NC_Seg*>(b)->length >= static_cast<const NC_Seg*>(a)->length ? 1 : -1;
}

int32_t& Code(NC_IntersectPoint* r, uint8_t side) { return side ? r->side_a : r->side_b; }

NC_CrossKey* BuildKeys(NC_IntersectPoint* records, int32_t n, int32_t* count) {
  auto* keys = static_cast<NC_CrossKey*>(NC_Malloc(int32_t(std::max(n, 1) * 2 * sizeof(NC_CrossKey)), NC_Tag_LGroupRemoveLoops, NC_CurrentMemTable));
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (records[i].flag != 0) continue;
    keys[m++] = {i, 1, records[i].dist_a};
    keys[m++] = {i, 0, records[i].dist_b};
  }
  std::qsort(keys, size_t(m), sizeof(NC_CrossKey), CompareCrossKeys);
  *count = m;
  return keys;
}

void Neg(const double* p, double* out) {
  double v[3];
  std::memcpy(v, p, sizeof v);
  out[0] = -v[0], out[1] = -v[1], out[2] = -v[2];
}

// Our path leaves tangent to the other path (turn class 1: back along its arrival, 2: along its
// leaving direction): which side the two features curve to decides.
int32_t TangentCode(const NC_Loop* loop, int32_t f1, int32_t f2, int32_t t, bool invert, const double* pp,
                    const double* pd) {
  double point[2], dir[2];
  std::memcpy(point, pp, sizeof point), std::memcpy(dir, pd, sizeof dir);
  if (f1 < 0 || f2 < 0 || f1 >= loop->count || f2 >= loop->count) return 1;
  const NC_Feature* a = &loop->features[f1];
  const NC_Feature* b = &loop->features[f2];
  const bool arcA = NC_Feature_IsArc(a), arcB = NC_Feature_IsArc(b);
  if (!arcA && !arcB) return 1;
  if (!arcA) return NC_Feature_Sense(b) == 1 ? 1 : 2;
  if (!arcB) {
    int32_t s = NC_Feature_Sense(a);
    if (invert) s = s == 1 ? 0 : 1;
    if (s == 1) return t == 2 ? 2 : 1;
    if (s == 0) return t == 1 ? 2 : 1;
    return 1;
  }
  const TPt3d ca = NC_Feature_Centre(a), cb = NC_Feature_Centre(b);
  const double sa = dir[0] * (ca.y - point[1]) - dir[1] * (ca.x - point[0]);
  const double sb = dir[0] * (cb.y - point[1]) - dir[1] * (cb.x - point[0]);
  const int32_t senseB = NC_Feature_Sense(b);
  if (sa * sb >= 0) {
    if (NC_Feature_Radius(b) < NC_Feature_Radius(a)) return senseB != 0 ? 1 : 2;
    return senseB != 0 ? 2 : 1;
  }
  return senseB == 1 ? 1 : 2;
}

}  // namespace

int32_t NC_LGroup_TurnClass(const double* pa, const double* pb, const double* pc) {
  // The directions may sit unaligned in packed records: read through copies.
  double a[2], b[2], c[2];
  std::memcpy(a, pa, sizeof a), std::memcpy(b, pb, sizeof b), std::memcpy(c, pc, sizeof c);
  if (a[0] * b[0] + a[1] * b[1] < -NC_CosTol) return 0;
  const double eps = NC_PointTolAbs;
  const double tb = std::atan2(b[1], b[0]);
  double tr = std::atan2(-a[1], -a[0]), tc = std::atan2(c[1], c[0]);
  for (int round = 0; round < 2; ++round) {
    if (std::fabs(tc - tb) < eps) return 2;
    if (std::fabs(tc - tr) < eps) return 1;
    if (round == 0) {
      if (tr < tb + eps) tr += 2 * M_PI;
      if (tc < tb + eps) tc += 2 * M_PI;
    }
  }
  return tc < tr - eps ? 3 : 4;
}

void NC_LGroup_ClassifyCrossings(NC_IntersectPoint* records, int32_t n, NC_CrossKey** keysOut, int32_t* keyCount) {
  int32_t m = 0;
  NC_CrossKey* keys = BuildKeys(records, n, &m);
  struct Guard {
    NC_CrossKey** k;
    ~Guard() {
      if (*k) NC_Free(*k, NC_CurrentMemTable);
    }
  } guard{&keys};
  if (n == 2) {
    NC_IntersectPoint& s = records[0].state == 0 ? records[0] : records[1];
    s.side_a = 1;
    s.side_b = 2;
    *keysOut = keys, *keyCount = m;
    keys = nullptr;
    return;
  }
  const NC_Loop* loop = n > 0 ? records[0].loop_a : nullptr;
  for (int32_t k = 0; k < m; ++k) {
    if (keys[k].side != 1) continue;
    NC_IntersectPoint& r = records[keys[k].record];
    if (r.state == 2 || r.flag != 0) continue;
    double ourOut[3], othIn[3], othOut[3];
    int32_t f1, othInIdx, othOutIdx;
    const NC_IntersectPoint* g = &r;
    const bool start = r.state == 0;
    if (!start) {
      std::memcpy(ourOut, r.out_a, sizeof ourOut);
      std::memcpy(othIn, r.in_b, sizeof othIn);
      std::memcpy(othOut, r.out_b, sizeof othOut);
      f1 = r.out_index_a, othInIdx = r.in_index_b, othOutIdx = r.out_index_b;
    } else {
      int32_t k2 = -1;
      for (int32_t q = k + 1; q < m; ++q) {
        const NC_IntersectPoint& r2 = records[keys[q].record];
        if (keys[q].record == keys[k].record || r2.flag != 0 || r2.state == 0) continue;
        if (!(keys[q].position > keys[k].position + NC_ZeroTol)) continue;
        if (keys[q].position >= keys[k].position + NC_PointTol || r2.index_a < r.index_a) {
          k2 = q;
          break;
        }
      }
      if (k2 < 0) {
        r.flag = 2;
        continue;
      }
      const NC_IntersectPoint& r2 = records[keys[k2].record];
      if (r2.state == 2) {
        r.side_a = 1;
        r.side_b = 2;
        continue;
      }
      g = &r2;
      // Seen from the crossing back towards the loop start: our directions reversed.
      if (keys[k2].side == 1) {
        Neg(r2.in_a, ourOut);
        std::memcpy(othIn, r2.in_b, sizeof othIn);
        std::memcpy(othOut, r2.out_b, sizeof othOut);
        f1 = r2.in_index_a, othInIdx = r2.in_index_b, othOutIdx = r2.out_index_b;
      } else {
        Neg(r2.in_b, ourOut);
        std::memcpy(othIn, r2.in_a, sizeof othIn);
        std::memcpy(othOut, r2.out_a, sizeof othOut);
        f1 = r2.in_index_b, othInIdx = r2.in_index_a, othOutIdx = r2.out_index_a;
      }
    }
    const NC_Loop* L = loop ? loop : r.loop_a;
    const int32_t t = NC_LGroup_TurnClass(othIn, othOut, ourOut);
    if (t == 0) r.flag = 2;
    else if (t == 3) r.side_a = 2;
    else if (t == 4) r.side_a = 1;
    else r.side_a = TangentCode(L, f1, t == 1 ? othInIdx : othOutIdx, t, start, g->point, ourOut);
    if (start) {
      r.side_b = 2;
    } else if (r.flag == 0) {
      const int32_t u = NC_LGroup_TurnClass(r.in_a, r.out_a, r.out_b);
      if (u == 0) r.flag = 2;
      else if (u == 3) r.side_b = 2;
      else if (u == 4) r.side_b = 1;
      else r.side_b = TangentCode(L, r.out_index_b, u == 1 ? r.in_index_a : r.out_index_a, u, false, r.point, r.out_a);
    }
  }
  NC_Free(keys, NC_CurrentMemTable);
  keys = BuildKeys(records, n, &m);
  for (int32_t k = 0; k < m; ++k) {
    NC_IntersectPoint* r = &records[keys[k].record];
    for (int32_t q = k + 1; q < m && keys[q].position - keys[k].position < NC_ZeroTol; ++q) {
      if (std::fabs(keys[q].position - keys[k].position) >= NC_ZeroTol) continue;
      NC_IntersectPoint* r2 = &records[keys[q].record];
      if (Code(r2, keys[q].side) == 2) Code(r, keys[k].side) = 2;
      if (r2->state == 2) r->state = 2;
      Code(r2, keys[q].side) = 4;
    }
  }
  *keysOut = keys, *keyCount = m;
  keys = nullptr;
}

namespace {

// The piece as a loop of its own, dumped: its first feature from its start, its last up to its
// end, an end feature shorter than 0.001 left out.
void DumpPiece(const NC_Seg& s) {
  NC_Loop piece;
  NC_Loop_Init(&piece);
  for (int32_t i = s.first; i <= s.last; ++i) {
    NC_Feature f;
    NC_Feature_CopyConstruct(&f, &s.loop->features[i]);
    if (i == s.first) NC_Feature_SetStart(&f, s.start);
    if (i == s.last) NC_Feature_SetEnd(&f, s.end);
    if (!((i == s.first || i == s.last) && NC_Feature_GetLength(&f) < 0.001)) NC_Loop_Append(&piece, &f);
    NC_Feature_Destroy(&f);
  }
  NC_Loop_Dump(&piece);
  NC_Loop_Destroy(&piece);
}

}  // namespace

void NC_LGroup_RemoveLoops(int32_t mode, const NC_Tool* cutter, NC_Facets* facets, double x, NC_Loop* loop,
                           NC_IntersectPoint* records, int32_t n, NC_LoopGroup* target) {
  NC_CrossKey* keys = nullptr;
  NC_Seg* pieces = nullptr;
  struct Guard {
    NC_CrossKey** k;
    NC_Seg** p;
    ~Guard() {
      if (*k) NC_Free(*k, NC_CurrentMemTable);
      if (*p) NC_Free(*p, NC_CurrentMemTable);
    }
  } guard{&keys, &pieces};
  int32_t m = 0, count = 0;
  {
    NC_ScopedTimer timer(kSectionCreateSegs);
    NC_LGroup_ClassifyCrossings(records, n, &keys, &m);
    pieces = static_cast<NC_Seg*>(NC_Malloc(int32_t(std::max(3 * n, 1) * sizeof(NC_Seg)), NC_Tag_LGroupRemoveLoops, NC_CurrentMemTable));
    for (int32_t k = 0; k < m; ++k) {
      NC_IntersectPoint& r = records[keys[k].record];
      if (Code(&r, keys[k].side) != 1) continue;
      int32_t k2 = k + 1;
      while (k2 < m && Code(&records[keys[k2].record], keys[k2].side) == 4) ++k2;
      if (k2 >= m || count >= 3 * n) continue;
      const NC_IntersectPoint& r2 = records[keys[k2].record];
      NC_Seg& s = pieces[count];
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      s.loop = loop;
      std::memcpy(s.start, r.point, sizeof s.start);
      std::memcpy(s.end, r2.point, sizeof s.end);
      s.first = keys[k].side ? r.index_a : r.index_b;
      s.last = keys[k2].side ? r2.index_a : r2.index_b;
      if (s.first < 0 || s.last < 0 || s.first >= loop->count || s.last >= loop->count) continue;
      NC_Box2 box;
      int32_t longest = s.first;
      double longestLength = 0;
      s.length = NC_Loop_MeasureSpan(loop, s.first, s.start, s.last, s.end, &box, &longest, &longestLength);
      const bool showPiece = mode == 1 && NC_SwitchOn("SHOW3_H");
      if (showPiece) DumpPiece(s);
      if (mode == 1 && facets && NC_CurrentTess) {
        NC_ScopedTimer t(kSectionToolInterfere);
        NC_Feature f;
        NC_Feature_CopyConstruct(&f, &loop->features[longest]);
        if (longest == s.first) NC_Feature_SetStart(&f, s.start);
        if (longest == s.last) NC_Feature_SetEnd(&f, s.end);
        TPt3d mid;
        FeatureMidPoint(&mid, f.geom);
        NC_Feature_Destroy(&f);
        const double p[3] = {mid.x, mid.y, mid.z};
        uint8_t flag = 0;
        // "SHOW4_A" tries the cutter's own gouge test over the facets' dome grid instead.
        if (cutter && NC_SwitchOn("SHOW4_A"))
          cutter->MarkGougesInGrid(p, 1, &facets->domeGrid, 1.1 * x, &flag);
        else
          NC_Tess_TestPoints(NC_CurrentTess, p, 1, 1.05 * x, &flag);
        if (showPiece) NC_DrawMarker(p, 0.05 * NC_UnitScale, flag ? 0 : 2);
        if (flag) continue;
      }
      const TPt3d d = NC_Feature_TangentAt(&loop->features[s.last], s.end);
      s.end_dir[0] = d.x, s.end_dir[1] = d.y, s.end_dir[2] = d.z;
      s.end_code = r2.state;
      s.state = 0;
      ++count;
    }
    if (mode == 1) std::qsort(pieces, size_t(count), sizeof(NC_Seg), CompareSegLength);
  }
  NC_ScopedTimer timer(kSectionConnectSegs);
  NC_LGroup_ConnectSeg(mode, pieces, count, cutter, x, target);
}
