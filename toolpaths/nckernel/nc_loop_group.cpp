// Loop groups: the slot array of one level's loops and the operations that visit every loop.
#include "toolpaths/nckernel/nc_loop_group.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "toolpaths/nckernel/nc_loop_reader.h"
#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

bool Live(const NC_Loop* l) { return l->removed == 0; }
bool LiveWithFeatures(const NC_Loop* l) { return l->removed == 0 && l->count > 0; }

// Grows the slot array to exactly n slots (never shrinks), initialising the new ones. The
// allocator moves the loop records bytewise, which their plain-pointer ownership allows.
void GrowSlots(NC_LoopGroup* g, int32_t n, int32_t tag) {
  if (n <= g->capacity) return;
  const int32_t bytes = int32_t(int64_t(n) * int64_t(sizeof(NC_Loop)));
  NC_Loop* old = g->loops;
  void* block = old ? NC_Realloc(old, bytes, tag, NC_CurrentMemTable) : NC_Malloc(bytes, tag, NC_CurrentMemTable);
  NC_Loop* slots = static_cast<NC_Loop*>(block);
  for (int32_t i = g->capacity; i < n; ++i) NC_Loop_Init(&slots[i]);
  g->loops = slots;
  g->capacity = n;
}

void DestroySlots(NC_LoopGroup* g) {
  for (int32_t i = 0; i < g->capacity; ++i) NC_Loop_Destroy(&g->loops[i]);
  if (g->loops) NC_Free(g->loops, NC_CurrentMemTable);
  g->loops = nullptr;
  g->capacity = 0;
  g->count = 0;
}

void Empty(NC_LoopGroup* g) {
  NC_Clear32(&g->box);
  g->reserved = 0;
  g->retried = 0;
  g->z = NC_LGroup_NoZ;
  g->count = 0;
}

double Diagonal(const NC_Box2& b) { return std::hypot(b.xmax - b.xmin, b.ymax - b.ymin); }

bool Inside(const NC_Box2& in, const NC_Box2& out, double t) {
  return in.xmin >= out.xmin - t && in.xmax <= out.xmax + t && in.ymin >= out.ymin - t && in.ymax <= out.ymax + t;
}

// The level's own settings, everything but its loops.
void CopySettings(NC_LoopGroup* group, const NC_LoopGroup* source) {
  group->z = source->z;
  group->reserved = source->reserved;
  group->retried = source->retried;
  group->box = source->box;
}

}  // namespace

NC_LoopGroup::NC_LoopGroup() { NC_LGroup_Init(this); }

NC_LoopGroup::NC_LoopGroup(const NC_LoopGroup& other) {
  NC_LGroup_Init(this);
  try {
    NC_LGroup_Assign(this, &other);
  } catch (...) {
    DestroySlots(this);
    throw;
  }
}

NC_LoopGroup& NC_LoopGroup::operator=(const NC_LoopGroup& other) {
  NC_LGroup_Assign(this, &other);
  return *this;
}

NC_LoopGroup::~NC_LoopGroup() { DestroySlots(this); }

void NC_LGroup_Init(NC_LoopGroup* group) {
  group->loops = nullptr;
  group->capacity = 0;
  Empty(group);
}

void NC_LGroup_Release(NC_LoopGroup* group) {
  DestroySlots(group);
  Empty(group);
}

void NC_LGroup_Reset(NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->capacity; ++i) NC_Loop_Reset(&group->loops[i]);
  Empty(group);
}

void NC_LGroup_Reset3(NC_LoopGroup* group, int32_t n) {
  NC_LGroup_Reset(group);
  GrowSlots(group, n, NC_Tag_LGroupReset3);
}

void NC_LGroup_GetMemory(NC_LoopGroup* group, int32_t n) {
  GrowSlots(group, n == 0 ? 20 : n + 20, NC_Tag_LGroupGetMemory);
}

void NC_LGroup_Reclaim(NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i) NC_Loop_Reclaim(&group->loops[i]);
  if (group->count >= group->capacity) return;
  if (group->count == 0) {
    DestroySlots(group);
    return;
  }
  // The slots given up are emptied first (a refused shrink then leaves them empty but valid).
  for (int32_t i = group->count; i < group->capacity; ++i) {
    NC_Loop_Destroy(&group->loops[i]);
    NC_Loop_Init(&group->loops[i]);
  }
  const int32_t bytes = int32_t(int64_t(group->count) * int64_t(sizeof(NC_Loop)));
  group->loops = static_cast<NC_Loop*>(NC_Realloc(group->loops, bytes, NC_Tag_LGroupReclaim, NC_CurrentMemTable));
  group->capacity = group->count;
}

void NC_LGroup_Assign(NC_LoopGroup* group, const NC_LoopGroup* source) {
  if (group == source) return;
  NC_LGroup_Reset3(group, source->count);
  CopySettings(group, source);
  for (int32_t i = 0; i < source->count; ++i) {
    NC_Loop_Assignment(&group->loops[i], &source->loops[i]);
    group->count = i + 1;
  }
  group->count = source->count;
}

void NC_LGroup_CopyLive(NC_LoopGroup* group, const NC_LoopGroup* source) {
  if (group == source) return;
  NC_LGroup_Reset3(group, source->count);
  CopySettings(group, source);
  int32_t k = 0;
  for (int32_t i = 0; i < source->count; ++i) {
    if (!Live(&source->loops[i])) continue;
    NC_Loop_Assignment(&group->loops[k], &source->loops[i]);
    group->count = ++k;
  }
}

void NC_LGroup_Move(NC_LoopGroup* group, NC_LoopGroup* source) {
  if (group == source) return;
  DestroySlots(group);
  CopySettings(group, source);
  group->loops = source->loops;
  group->count = source->count;
  group->capacity = source->capacity;
  source->loops = nullptr;
  source->count = source->capacity = 0;
}

void NC_LGroup_AddLoop(NC_LoopGroup* group, const NC_Loop* loop) {
  if (group->count >= group->capacity) NC_LGroup_GetMemory(group, group->count);
  NC_Loop_Assignment(&group->loops[group->count], loop);
  if (group->count == 0) {
    group->box = loop->box;
  } else {
    NC_Box2 b = loop->box;
    NC_Box2_Union(&group->box, &b);
  }
  ++group->count;
}

int32_t NC_LGroup_NewLoop(NC_LoopGroup* group, int32_t start) {
  for (int32_t i = std::max(start, 0); i < group->count; ++i) {
    NC_Loop* l = &group->loops[i];
    if (l->removed == 1 || l->count == 0) {
      NC_Loop_Reset(l);
      return i;
    }
  }
  if (group->count >= group->capacity) NC_LGroup_GetMemory(group, group->count);
  return group->count++;
}

void NC_LGroup_UpdateBox(NC_LoopGroup* group, NC_Box2* out) {
  NC_Box2 box{0, 0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < group->count; ++i) {
    NC_Loop* l = &group->loops[i];
    if (!LiveWithFeatures(l)) continue;
    NC_Box2 b;
    NC_Loop_ComputeBox(l, &b);
    if (!any) box = b;
    else NC_Box2_Union(&box, &b);
    any = true;
  }
  group->box = box;
  if (out) *out = box;
}

bool NC_LGroup_BoxOfLoops(NC_LoopGroup* group, NC_Box2* out) {
  NC_Box2 box{0, 0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < group->count; ++i) {
    const NC_Loop* l = &group->loops[i];
    if (!LiveWithFeatures(l)) continue;
    NC_Box2 b = l->box;
    if (!any) box = b;
    else NC_Box2_Union(&box, &b);
    any = true;
  }
  group->box = box;
  if (out) *out = box;
  return any;
}

int32_t NC_LGroup_LargestLoop(const NC_LoopGroup* group, NC_Box2* out) {
  int32_t best = -1;
  double d = -1;
  for (int32_t i = 0; i < group->count; ++i) {
    const NC_Loop* l = &group->loops[i];
    if (!LiveWithFeatures(l)) continue;
    const NC_Box2 b = l->box;
    if (Diagonal(b) > d) {
      d = Diagonal(b);
      best = i;
      if (out) *out = b;
    }
  }
  return best;
}

bool NC_LGroup_LoopsInBox(const NC_LoopGroup* group, int32_t first, int32_t last, const NC_Loop* loop, double tol,
                          int32_t* indices, int32_t* n) {
  *n = 0;
  const int32_t lo = std::max(first, 0), hi = std::min(last, group->count - 1);
  for (int32_t i = lo; i <= hi; ++i) {
    const NC_Loop* l = &group->loops[i];
    if (!Live(l)) continue;
    if (NC_Box2_OverlapsTol(&l->box, &loop->box, tol)) indices[(*n)++] = i;
  }
  return *n > 0;
}

int32_t NC_LGroup_LiveCount(const NC_LoopGroup* group) {
  int32_t n = 0;
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) ++n;
  return n;
}

int32_t NC_LGroup_FeatureCount(const NC_LoopGroup* group) {
  int32_t n = 0;
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) n += group->loops[i].count;
  return n;
}

double NC_LGroup_Length(const NC_LoopGroup* group) {
  double s = 0;
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) s += NC_Loop_TotalLength(&group->loops[i]);
  return s;
}

bool NC_LGroup_BoxInBox(const NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i) {
    if (!Live(&group->loops[i])) continue;
    const NC_Box2 a = group->loops[i].box;
    for (int32_t j = i + 1; j < group->count; ++j) {
      if (!Live(&group->loops[j])) continue;
      const NC_Box2 b = group->loops[j].box;
      if (Inside(a, b, NC_PointTol) || Inside(b, a, NC_PointTol)) return true;
    }
  }
  return false;
}

bool NC_LGroup_HasNesting(const NC_LoopGroup* group) {
  return NC_LGroup_LiveCount(group) > 1 && NC_LGroup_BoxInBox(group);
}

bool NC_LGroup_FirstZ(const NC_LoopGroup* group, double* z) {
  for (int32_t i = 0; i < group->count; ++i) {
    const NC_Loop* l = &group->loops[i];
    if (!Live(l)) continue;
    if (l->count == 0) return false;
    *z = NC_Feature_Start(&l->features[0]).z;
    return true;
  }
  return false;
}

void NC_LGroup_SetZ(NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i) NC_Loop_SetZ(&group->loops[i], group->z);
}

void NC_LGroup_SetDirections(NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_SetDirection(&group->loops[i]);
}

void NC_LGroup_Simplify(NC_LoopGroup* group, double a, double b) {
  bool changed = false;
  for (int32_t i = 0; i < group->count; ++i) {
    NC_Loop* l = &group->loops[i];
    if (!Live(l)) continue;
    if (NC_Loop_FitLines(l, 0, a, b, false)) changed = true;
    if (NC_Loop_FitArcs(l, 0, 5, a, b, false)) changed = true;
  }
  if (changed) NC_LGroup_UpdateBox(group, nullptr);
}

void NC_LGroup_Draw(const NC_LoopGroup* group) {
  const bool all = NC_SwitchOn("BOOP");
  for (int32_t i = 0; i < group->count; ++i)
    if (all || Live(&group->loops[i])) NC_Loop_Dump(&group->loops[i]);
}

void NC_LGroup_MarkJoints(const NC_LoopGroup* group, double x) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_MarkJoints(&group->loops[i], x);
}

bool NC_LGroup_MergeLoops(NC_LoopGroup* group, int32_t mode, double x) {
  bool any = false;
  const int64_t n = group->count;
  const int64_t budget = n * n * n;
  int64_t tests = 0;
  for (bool pass = true; pass && tests < budget;) {
    pass = false;
    for (int32_t j = 0; j < group->count && tests < budget; ++j)
      for (int32_t l = 0; l < group->count && tests < budget; ++l) {
        if (j == l) continue;
        NC_Loop* a = &group->loops[j];
        NC_Loop* b = &group->loops[l];
        if (!Live(a) || !Live(b) || NC_Loop_IsClosed(a, x) || NC_Loop_IsClosed(b, x)) continue;
        ++tests;
        bool changed;
        if (mode == 1) {
          changed = NC_Loop_BridgeAlong(a, b, x);
          if (changed) NC_Loop_Remove(b);
        } else {
          changed = NC_Loop_CutOverlap(a, b, x);
        }
        if (changed) pass = any = true;
      }
  }
  for (int32_t i = 0; i < group->count; ++i)
    if (NC_Loop_TrimEndOverlap(&group->loops[i], x)) any = true;
  if (any) NC_LGroup_UpdateBox(group, nullptr);
  return any;
}

void NC_LGroup_JoinOpenLoops(NC_LoopGroup* group, double a, double b) {
  auto openLive = [&](int32_t k) {
    const NC_Loop* l = &group->loops[k];
    return Live(l) && l->count > 0 && !NC_Loop_IsClosed(l, NC_ZeroTol);
  };
  for (int32_t i = 0; i < group->count; ++i) {
    NC_Loop* l = &group->loops[i];
    if (!Live(l) || l->count != 1 || NC_Feature_Type(&l->features[0]) != 1 || l->features[0].length > b) continue;
    const TPt3d s = NC_Feature_Start(&l->features[0]), e = NC_Feature_End(&l->features[0]);
    int32_t hasStart = -1;
    double ds = 0;
    for (int32_t k = 0; k < group->count && hasStart < 0; ++k) {
      if (k == i || !openLive(k)) continue;
      const TPt3d f = NC_Loop_FirstStart(&group->loops[k]);
      ds = std::hypot(s.x - f.x, s.y - f.y);
      if (ds < a) hasStart = k;
    }
    if (hasStart < 0) continue;
    bool hasEnd = false;
    for (int32_t k = 0; k < group->count && !hasEnd; ++k) {
      if (k == i || k == hasStart || !openLive(k)) continue;
      const TPt3d t = NC_Loop_LastEnd(&group->loops[k]);
      if (std::hypot(e.x - t.x, e.y - t.y) < a) hasEnd = true;
    }
    if (!hasEnd) continue;
    const TPt3d f = NC_Loop_FirstStart(&group->loops[hasStart]);
    if (ds < std::hypot(e.x - f.x, e.y - f.y)) NC_Loop_Reverse(l);
  }
}

void NC_LGroup_DropShort(NC_LoopGroup* group, double x) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_DropShort(&group->loops[i], x);
}

void NC_LGroup_RemoveGouging(NC_LoopGroup* group, NC_GougeTest test, void* context) {
  if (!test) return;
  for (int32_t i = 0; i < group->count; ++i) {
    NC_Loop* l = &group->loops[i];
    if (l->count == 0) continue;
    TPt3d m{};
    FeatureMidPoint(&m, l->features[l->count / 2].geom);
    const double p[3] = {m.x, m.y, m.z};
    if (test(context, p)) NC_Loop_Remove(l);
  }
}

void NC_LGroup_ShowIfTouching(const NC_LoopGroup* group, int32_t end, int32_t dims, const double* p, double x) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_ShowIfTouching(&group->loops[i], end, dims, p, x);
}

void NC_LGroup_ShowBoxes(const NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_ShowBox(&group->loops[i]);
}

void NC_LGroup_MakeGeometry(const NC_LoopGroup* group) {
  for (int32_t i = 0; i < group->count; ++i)
    if (Live(&group->loops[i])) NC_Loop_MakeGeometry(&group->loops[i]);
}
