/*
 * Builds and frees the set of plane paths that a surfacing run fills: a growable array of owned
 * pointers beside the path their elements go into. A plane path starts at the path's present end,
 * so it has to be made before its elements are appended, and it joins the set only through
 * AppendPass.
 */
#include "toolpaths/surfacepasses/plane_paths.h"

#include <algorithm>
#include <cstdlib>

namespace {
void DeletePass(VSPlanePath* p) {
  if (!p) return;
  if (p->run) {
    p->run->close();
    delete p->run;
  }
  delete p;
}
}  // namespace

VSPathSet* InitVSPathSet(VSPathSet* set, int16_t tool, double tolerance, int32_t reserve) {
  set->path = CPath();
  set->path.open(2, -1);
  set->passes = nullptr;
  set->count = 0;
  set->capacity = 0;
  set->growth = 16;
  set->tool = tool;
  set->tolerance = tolerance;
  set->reserved = 0;
  if (reserve > 0) ResizePassArray(set, reserve, true), set->count = 0;
  return set;
}

void FreeVSPathSet(VSPathSet* set) {
  for (int32_t i = 0; i < set->count; ++i) DeletePass(set->passes[i]);
  std::free(set->passes);
  set->passes = nullptr;
  set->count = set->capacity = 0;
  if (set->path.is_open()) set->path.close();
}

bool ResizePassArray(VSPathSet* set, int32_t n, bool exact) {
  if (n < 0) return false;
  if (n > set->capacity || (exact && n != set->capacity && n > set->count)) {
    int32_t cap = n;
    if (!exact) {
      // The doubling starts at 32 for a growth of 16, so the first append gives 32 slots and n =
      // 40 gives 64.
      cap = std::max(set->growth, 1) * 2;
      while (cap < n) cap *= 2;
    }
    void* grown = std::realloc(set->passes, size_t(cap) * sizeof(VSPlanePath*));
    // On failure realloc leaves the old block alone, so the set stays as it was.
    if (!grown) return false;
    set->passes = static_cast<VSPlanePath**>(grown);
    set->capacity = cap;
  }
  for (int32_t i = set->count; i < n; ++i) set->passes[i] = nullptr;
  set->count = n;
  return true;
}

bool AppendPass(VSPathSet* set, int32_t at, VSPlanePath* pass) {
  const int32_t old = set->count;
  if (!ResizePassArray(set, old + 1, false)) return false;
  at = std::clamp(at, 0, old);
  // Shifting down from the new last slot moves each pointer before its own slot is overwritten.
  for (int32_t i = old; i > at; --i) set->passes[i] = set->passes[i - 1];
  set->passes[at] = pass;
  return true;
}

void ReversePassOrder(VSPathSet* set) {
  if (set->passes) std::reverse(set->passes, set->passes + set->count);
}

VSPlanePath* NewVSPlanePath(VSPathSet* set, int32_t curveFlag, int16_t tool, double tolerance) {
  auto* p = new VSPlanePath;
  p->set = set;
  p->first = set->path.count();
  p->tool = tool;
  p->tolerance = tolerance;
  if (curveFlag) {
    p->run = new CPath;
    p->run->open(2, -1);
  }
  return p;
}
