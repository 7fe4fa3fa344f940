// Loops of offset features: the record and its growth, the appends (plain, built in place, joined
// to the previous feature), box upkeep, the per-loop grid, housekeeping, and the line probes on
// which the point-in-loop and loop-in-loop tests stand.
#include "toolpaths/nckernel/nc_loop.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/arc_measures.h"
#include "pathdata/readers/reader_copy.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/feature_intersect.h"
#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr uint32_t kNoIndex = 0x80000000u;  // the grid's no-index value, INT32_MIN

// A feature on the stack that releases its history list however the scope is left.
struct TempFeature {
  NC_Feature f;
  TempFeature() { NC_Feature_Init(&f); }
  ~TempFeature() { NC_Feature_Destroy(&f); }
  TempFeature(const TempFeature&) = delete;
  TempFeature& operator=(const TempFeature&) = delete;
};

double DistXY(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

bool Live(const NC_Loop* loop) { return loop && loop->removed != 1; }

// The buckets hold addresses of this loop's feature slots, so the grid belongs to the array it was
// built from.
void FreeGrid(NC_Loop* loop) {
  if (!loop->grid) return;
  NC_Dumpster_Release(loop->grid);
  delete loop->grid;
  loop->grid = nullptr;
}

// Grows the array to exactly n slots under the tag, initialising the new ones. The loop is
// unchanged when the allocator throws.
void GrowTo(NC_Loop* loop, int32_t n, int32_t tag) {
  // The array grows here and is not cut down; a smaller n leaves it alone.
  if (n <= loop->capacity) return;
  // The product is formed in 64 bits and then narrowed to the allocator's 32-bit size.
  const int32_t bytes = int32_t(int64_t(n) * int64_t(sizeof(NC_Feature)));
  void* block = loop->features ? NC_Realloc(loop->features, bytes, tag, NC_CurrentMemTable)
                               : NC_Malloc(bytes, tag, NC_CurrentMemTable);
  // The block may move, so pointers to features taken before this call are no longer valid
  // afterwards.
  loop->features = static_cast<NC_Feature*>(block);
  // Every slot up to capacity is kept initialised, not just those up to count. Assign, Destroy and
  // Reclaim depend on this, since they work on slots that may not have held a feature yet.
  for (int32_t i = loop->capacity; i < n; ++i) NC_Feature_Init(&loop->features[i]);
  loop->capacity = n;
}

TPt3d Start(const NC_Feature* f) { return NC_Feature_Start(f); }
TPt3d End(const NC_Feature* f) { return NC_Feature_End(f); }

}  // namespace

TPt3d* FeatureMidPoint(TPt3d* out, const trFeature& element) {
  CFeature g;
  g.assign_record(element);
  *out = ElementMidpoint(g);
  return out;
}

// ---- Record and building ----

void NC_Loop_Init(NC_Loop* loop) {
  // Earlier contents are overwritten and not released, so the record must be fresh or already
  // emptied.
  NC_Clear32(&loop->box);
  loop->removed = 0;
  loop->node = nullptr;
  loop->direction = 2;
  loop->features = nullptr;
  loop->count = 0;
  loop->capacity = 0;
  loop->grid = nullptr;
}

void NC_Loop_Destroy(NC_Loop* loop) {
  // The walk goes to capacity because slots past count can still own history lists, for example
  // after Reset has set count to zero.
  for (int32_t i = 0; i < loop->capacity; ++i) NC_Feature_Destroy(&loop->features[i]);
  if (loop->features) NC_Free(loop->features, NC_CurrentMemTable);
  loop->features = nullptr;
  loop->count = loop->capacity = 0;
  FreeGrid(loop);
  loop->node = nullptr;
}

static NC_Loop* AssignTagged(NC_Loop* target, const NC_Loop* source, int32_t tag) {
  if (target == source) return target;
  // Everything that can fail comes first, so a failure leaves the target as it was.
  NC_Dumpster* grid = nullptr;
  if (source->grid) {
    grid = new NC_Dumpster;
    NC_Dumpster_Init(grid, kNoIndex);
    try {
      NC_Dumpster_set(grid, source->grid);
    } catch (...) {
      delete grid;
      throw;
    }
  }
  try {
    GrowTo(target, source->count, tag);
  } catch (...) {
    if (grid) {
      NC_Dumpster_Release(grid);
      delete grid;
    }
    throw;
  }
  target->box = source->box;
  target->removed = source->removed;
  target->node = source->node;
  target->direction = source->direction;
  // Existing slots are overwritten in place and count is set once all are filled. Slots beyond the
  // source's count keep what they held until they are reused or destroyed.
  target->count = 0;
  for (int32_t i = 0; i < source->count; ++i) NC_Feature_Assign(&target->features[i], &source->features[i]);
  target->count = source->count;
  FreeGrid(target);
  target->grid = grid;
  return target;
}

// The target is treated as raw memory and initialised first; anything it owned would be lost. For
// a loop already in use, Assignment is the right call.
void NC_Loop_Copy(NC_Loop* loop, const NC_Loop* source) {
  NC_Loop_Init(loop);
  AssignTagged(loop, source, NC_Tag_LoopCopy);
}

// The target must be initialised, because its block is reused when it is large enough.
NC_Loop* NC_Loop_Assignment(NC_Loop* target, const NC_Loop* source) {
  return AssignTagged(target, source, NC_Tag_LoopAssignment);
}

void NC_Loop_GetMemory(NC_Loop* loop, int32_t n) {
  if (n == 0) {
    // A fresh block of 100 slots; the old one (if any) is given back with its lists.
    void* block = NC_Malloc(int32_t(100 * sizeof(NC_Feature)), NC_Tag_LoopGetMemory, NC_CurrentMemTable);
    NC_Feature* fresh = static_cast<NC_Feature*>(block);
    // The new block is complete before the old one is given up, so a refused allocation leaves the
    // loop as it was. Note that n = 0 discards all features, while a positive n keeps them.
    for (int32_t i = 0; i < 100; ++i) NC_Feature_Init(&fresh[i]);
    for (int32_t i = 0; i < loop->capacity; ++i) NC_Feature_Destroy(&loop->features[i]);
    if (loop->features) NC_Free(loop->features, NC_CurrentMemTable);
    loop->features = fresh;
    loop->capacity = 100;
    loop->count = 0;
    return;
  }
  if (n < 0) return;
  // The request is padded by 200 slots, so n = 200 gives room for 400.
  GrowTo(loop, n + 200, NC_Tag_LoopGetMemory);
}

void NC_Loop_Append(NC_Loop* loop, const NC_Feature* feature) {
  // A full loop asks for twice its count, and GetMemory adds 200: capacity goes from 0 to 100,
  // then 400, then 1000. Growing can move the array, so the feature passed in must not be one of
  // this loop's own unless there is room already.
  if (loop->count >= loop->capacity) {
    if (loop->count == 0 && loop->capacity == 0)
      NC_Loop_GetMemory(loop, 0);
    else
      NC_Loop_GetMemory(loop, 2 * loop->count);
  }
  NC_Feature_Assign(&loop->features[loop->count], feature);
  // The first feature replaces the box, so whatever was left in an emptied loop's box has no
  // effect. Later appends can widen it but not shrink it.
  if (loop->count == 0)
    loop->box = feature->box;
  else
    NC_Box2_Union(&loop->box, &feature->box);
  loop->count += 1;
}

void NC_Loop_AddArc(NC_Loop* loop, const double* centre, double r, const double* p1, const double* p2, int32_t sense,
                    const double* n1, const double* n2, int32_t attribute, int32_t owner) {
  // The feature is built on the stack and copied in by Append. If growing the loop throws, the
  // temporary still releases its history list; the three adders below work the same way.
  TempFeature t;
  NC_Feature_MakeArc(&t.f, centre, r, p1, p2, sense, n1, n2, attribute, owner);
  NC_Loop_Append(loop, &t.f);
}

void NC_Loop_AddArcAt(NC_Loop* loop, const double* centre, double r, const double* p1, const double* p2,
                      int32_t sense, int32_t attribute, int32_t owner) {
  TempFeature t;
  NC_Feature_MakeArcAt(&t.f, centre, r, p1, p2, sense, attribute, owner);
  NC_Loop_Append(loop, &t.f);
}

void NC_Loop_AddLineSrc(NC_Loop* loop, const double* start, const double* end, const double* n1, const double* n2,
                        int32_t attribute, int32_t owner) {
  TempFeature t;
  NC_Feature_MakeLineSrc(&t.f, start, end, n1, n2, attribute, owner);
  NC_Loop_Append(loop, &t.f);
}

void NC_Loop_AddLine(NC_Loop* loop, const double* start, const double* end, int32_t attribute, int32_t owner) {
  TempFeature t;
  NC_Feature_MakeLine(&t.f, start, end, attribute, owner);
  NC_Loop_Append(loop, &t.f);
}

double NC_Loop_AppendJoined(NC_Loop* loop, const NC_Feature* feature, double x) {
  TempFeature s;
  // The join works on a copy, so the caller's feature stays as it was even when it is flattened or
  // trimmed.
  NC_Feature_Assign(&s.f, feature);
  if (NC_Feature_IsArc(&s.f) && !NC_Feature_IsVerticalKind(&s.f)) {
    const TPt3d a = Start(&s.f), b = End(&s.f);
    TPt3d chord{}, mid{};
    MidPoint3d(chord, a, b);
    FeatureMidPoint(&mid, s.f.geom);
    // An arc whose middle lies closer than a tenth of x to the middle of its chord is replaced by
    // the chord. With x = 0.01 a bulge of 0.0005 is flattened and one of 0.002 is kept.
    if (DistXY(&chord.x, &mid.x) < 0.1 * x) {
      NC_Feature_SetLine(&s.f, &a.x, &b.x);
      s.f.fit = NC_Fit_Approx;
      NC_Feature_AddHistory(&s.f, 35);
    }
  }
  if (loop->count == 0) {
    NC_Loop_Append(loop, &s.f);
    return 0;
  }
  NC_Feature* last = &loop->features[loop->count - 1];
  const TPt3d le = End(last), ss = Start(&s.f);
  // The gap is measured in the plane before anything is trimmed, and this is the value returned,
  // whatever the join then does about it.
  const double gap = DistXY(&le.x, &ss.x);
  TempFeature l2, s2, bridge;
  const int32_t r = NC_Feature_JoinBridge(last, &s.f, x, &l2.f, &s2.f, &bridge.f);
  // This writes through `last`, so it has to run before the appends, which may move the array.
  auto moveLastEnd = [&] {
    const TPt3d e = End(&l2.f);
    NC_Feature_SetEnd(last, &e.x);
    NC_Feature_AddHistory(last, 35);
  };
  // In cases 1 and 2 the previous feature's end moves and the trimmed feature follows. Case 3
  // leaves the previous feature alone. Case 4 moves its end and puts a bridge in between. Any
  // other result appends the feature with the gap still open. Pieces no longer than NC_SmallTol
  // are dropped in cases 3 and 4.
  switch (r) {
    case 1:
    case 2:
      moveLastEnd();
      NC_Loop_Append(loop, &s2.f);
      break;
    case 3:
      if (s2.f.length > NC_SmallTol) NC_Loop_Append(loop, &s2.f);
      break;
    case 4:
      moveLastEnd();
      if (bridge.f.length > NC_SmallTol) NC_Loop_Append(loop, &bridge.f);
      if (s2.f.length > NC_SmallTol) NC_Loop_Append(loop, &s2.f);
      break;
    default:
      NC_Loop_Append(loop, &s.f);
      break;
  }
  return gap;
}

void NC_Loop_ComputeBox(NC_Loop* loop, NC_Box2* out) {
  // The box is rebuilt from scratch, which can shrink it, unlike the union done by Append. An
  // empty loop keeps and reports the box it had.
  if (loop->count > 0) {
    loop->box = loop->features[0].box;
    for (int32_t i = 1; i < loop->count; ++i) NC_Box2_Union(&loop->box, &loop->features[i].box);
  }
  if (out) *out = loop->box;
}

void NC_Loop_GetBox(const NC_Loop* loop, NC_Box2* out) { *out = loop->box; }

bool NC_Loop_StartsAt(const NC_Loop* loop, int32_t dims, const double* p, double x) {
  return loop->count > 0 && NC_Feature_StartNear(&loop->features[0], dims, p, x);
}

bool NC_Loop_EndsAt(const NC_Loop* loop, int32_t dims, const double* p, double x) {
  return loop->count > 0 && NC_Feature_EndNear(&loop->features[loop->count - 1], dims, p, x);
}

void NC_Loop_RangeBox(const NC_Loop* loop, NC_Box2* out, int32_t a, int32_t b) {
  // The indices may come in either order and the upper one is clipped: 7 and 3 on a loop of six
  // features cover 3 to 5. A lower index outside the loop gives the cleared box.
  const int32_t lo = std::min(a, b), hi = std::min(std::max(a, b), loop->count - 1);
  NC_Clear32(out);
  if (lo < 0 || lo >= loop->count) return;
  *out = loop->features[lo].box;
  for (int32_t i = lo + 1; i <= hi; ++i) NC_Box2_Union(out, &loop->features[i].box);
}

double NC_Loop_MeasureSpan(const NC_Loop* loop, int32_t a, const double* p, int32_t b, const double* q, NC_Box2* box,
                           int32_t* longest, double* longest_length) {
  NC_Clear32(box);
  *longest = a;
  *longest_length = 0;
  if (loop->count <= 0) return 0;
  // Indices outside the loop are moved to its nearest end. The span runs forward from a to b and
  // does not wrap past the last feature.
  const int32_t e = std::clamp(a, 0, loop->count - 1), d = std::clamp(b, 0, loop->count - 1);
  *longest = e;
  const NC_Feature* fe = &loop->features[e];
  const NC_Feature* fd = &loop->features[d];
  const TPt3d feEnd = End(fe), fdStart = Start(fd);
  const bool pAtEnd = DistXY(p, &feEnd.x) < NC_PointTol;
  const bool qAtStart = DistXY(q, &fdStart.x) < NC_PointTol;
  // When both points lie on one feature, a single copy trimmed at both ends gives length and box.
  if (e == d) {
    TempFeature t;
    NC_Feature_Assign(&t.f, fe);
    NC_Feature_SetStart(&t.f, p);
    NC_Feature_SetEnd(&t.f, q);
    *box = t.f.box;
    *longest_length = t.f.length;
    return t.f.length;
  }
  double sum = 0;
  // A start point at the end of its feature contributes no length, just its own position to the
  // box. Otherwise a trimmed copy supplies the partial length.
  if (pAtEnd) {
    NC_Box2_AroundPoint(box, p);
  } else {
    TempFeature t;
    NC_Feature_Assign(&t.f, fe);
    NC_Feature_SetStart(&t.f, p);
    *box = t.f.box;
    sum = t.f.length;
  }
  *longest_length = sum;
  // The features in between count in full. For three lines of length 10, with p 4 along the first
  // and q 3 along the last, the sum is 6 + 10 + 3 = 19 and the longest is the middle one. On equal
  // lengths the earlier feature stays the longest.
  for (int32_t i = e + 1; i < d; ++i) {
    const NC_Feature* f = &loop->features[i];
    sum += f->length;
    NC_Box2_Union(box, &f->box);
    if (f->length > *longest_length) {
      *longest_length = f->length;
      *longest = i;
    }
  }
  if (!qAtStart) {
    TempFeature t;
    NC_Feature_Assign(&t.f, fd);
    NC_Feature_SetEnd(&t.f, q);
    NC_Box2_Union(box, &t.f.box);
    sum += t.f.length;
    if (t.f.length > *longest_length) {
      *longest_length = t.f.length;
      *longest = d;
    }
  }
  return sum;
}

void NC_Loop_SetZ(NC_Loop* loop, double z) {
  for (int32_t i = 0; i < loop->count; ++i) NC_Feature_SetZ(&loop->features[i], z);
}

void NC_Loop_BuildGrid(NC_Loop* loop, double cell) {
  // The buckets are filled with pointers to the features as they stand now, and LineIntersect
  // turns them back into indices by subtraction. The layout comes from the loop's box, which
  // therefore has to cover all features.
  if (loop->grid) {
    NC_Dumpster_Clear(loop->grid, kNoIndex);
  } else {
    loop->grid = new NC_Dumpster;
    NC_Dumpster_Init(loop->grid, kNoIndex);
  }
  const double lo[3] = {loop->box.xmin, loop->box.ymin, 0}, hi[3] = {loop->box.xmax, loop->box.ymax, 0};
  NC_Dumpster_Layout(loop->grid, lo, hi, loop->count, cell, kNoIndex);
  for (int32_t i = 0; i < loop->count; ++i) NC_Dumpster_InsertFeature(loop->grid, &loop->features[i]);
}

// ---- Housekeeping ----

void NC_Loop_InitEmpty(NC_Loop* loop) { NC_Loop_Init(loop); }

void NC_Loop_Reset(NC_Loop* loop) {
  // The feature block stays with its slots and their history lists, ready for reuse; the grid is
  // dropped.
  loop->direction = 2;
  loop->node = nullptr;
  loop->removed = 0;
  loop->count = 0;
  NC_Clear32(&loop->box);
  FreeGrid(loop);
}

void NC_Loop_Reset3(NC_Loop* loop, int32_t n) {
  NC_Loop_Reset(loop);
  // Guarantees at least n slots; a block that is already larger is kept.
  GrowTo(loop, n, NC_Tag_LoopReset3);
}

void NC_Loop_Reclaim(NC_Loop* loop) {
  if (!loop->features || loop->count >= loop->capacity) return;
  // The slots given up hold initialised features whose lists are ours to release first.
  for (int32_t i = loop->count; i < loop->capacity; ++i) NC_Feature_Destroy(&loop->features[i]);
  // With nothing to keep the block is freed outright, and the loop returns to having no array, the
  // state from which Append starts again.
  if (loop->count == 0) {
    NC_Free(loop->features, NC_CurrentMemTable);
    loop->features = nullptr;
    loop->capacity = 0;
    return;
  }
  const int32_t old = loop->capacity;
  loop->capacity = loop->count;
  try {
    loop->features = static_cast<NC_Feature*>(NC_Realloc(
        loop->features, int32_t(int64_t(loop->count) * int64_t(sizeof(NC_Feature))), NC_Tag_LoopReclaim,
        NC_CurrentMemTable));
  } catch (...) {
    // The old block stays; its tail slots are empty again and still count.
    for (int32_t i = loop->count; i < old; ++i) NC_Feature_Init(&loop->features[i]);
    loop->capacity = old;
    throw;
  }
}

void NC_Loop_Release(NC_Loop* loop) {
  // Unlike Destroy, this ends in Init, so box, removed flag and direction are reset too and the
  // loop can be filled again at once.
  for (int32_t i = 0; i < loop->capacity; ++i) NC_Feature_Destroy(&loop->features[i]);
  if (loop->features) NC_Free(loop->features, NC_CurrentMemTable);
  FreeGrid(loop);
  NC_Loop_Init(loop);
}

void NC_Loop_Remove(NC_Loop* loop) {
  // The loop is merely flagged: its features stay readable and its memory stays allocated until
  // Release or Destroy.
  loop->removed = 1;
  FreeGrid(loop);
}

void NC_Loop_Compact(NC_Loop* loop) {
  int32_t kept = 0;
  // Live features move down in order over the deleted ones: live, deleted, live becomes two
  // features, with the third now in slot 1. The box is not refitted; ComputeBox does that.
  for (int32_t i = 0; i < loop->count; ++i) {
    if (loop->features[i].state == NC_State_Deleted) continue;
    if (kept != i) NC_Feature_Assign(&loop->features[kept], &loop->features[i]);
    ++kept;
  }
  loop->count = kept;
}

void NC_Loop_RemoveRange(NC_Loop* loop, int32_t a, int32_t b) {
  // Both ends are included and may come in either order; a range reaching outside the loop removes
  // nothing. Taking 2 to 4 out of ten features moves 5 to 9 down to 2 to 6 and leaves seven.
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo < 0 || hi >= loop->count) return;
  const int32_t n = hi - lo + 1;
  for (int32_t i = hi + 1; i < loop->count; ++i) NC_Feature_Assign(&loop->features[i - n], &loop->features[i]);
  loop->count -= n;
}

void NC_Loop_Reverse(NC_Loop* loop) {
  // Swapping whole records moves each history list with its feature.
  const int32_t n = loop->count;
  // Both the order and the direction of every feature must turn, or neighbouring ends would no
  // longer meet. With five features the pairs 0 and 4, 1 and 3 are exchanged and feature 2 turns
  // in place.
  for (int32_t i = 0; i < n / 2; ++i) {
    std::swap(loop->features[i], loop->features[n - 1 - i]);
    NC_Feature_Reverse(&loop->features[i]);
    NC_Feature_Reverse(&loop->features[n - 1 - i]);
  }
  if (n % 2 == 1) NC_Feature_Reverse(&loop->features[n / 2]);
}

bool NC_Loop_StartAtLongest(NC_Loop* loop) {
  // Rotates the loop by appending the leading features at the tail and then removing them from the
  // front. With the longest at index 2 of five, 0 1 2 3 4 becomes 2 3 4 0 1. Returns false when
  // there is no unmarked feature to start at.
  const int32_t k = NC_Loop_LongestFeature(loop);
  if (k < 0) return false;
  if (k > 0) {
    // Room first, so the appends below never read from a moved array.
    if (loop->count + k > loop->capacity) GrowTo(loop, loop->count + k, NC_Tag_LoopGetMemory);
    for (int32_t i = 0; i < k; ++i) NC_Loop_Append(loop, &loop->features[i]);
    NC_Loop_RemoveRange(loop, 0, k - 1);
  }
  return true;
}

void NC_Loop_SetFeature(NC_Loop* loop, int32_t index, const NC_Feature* feature) {
  // An index outside the loop is ignored without notice, and the loop's box is not updated for the
  // new feature.
  if (index >= 0 && index < loop->count) NC_Feature_Assign(&loop->features[index], feature);
}

int32_t NC_Loop_LongestFeature(const NC_Loop* loop) {
  int32_t best = -1;
  double len = 0;
  for (int32_t i = 0; i < loop->count; ++i) {
    const NC_Feature* f = &loop->features[i];
    // Features that are marked or already in a walk do not compete. If none is left the result is
    // -1; on equal lengths the lowest index wins.
    if (f->mark || f->in_walk) continue;
    if (best < 0 || f->length > len) {
      best = i;
      len = f->length;
    }
  }
  return best;
}

int32_t NC_Loop_NextLonger(const NC_Loop* loop, int32_t i, double* length) {
  // Returns the first feature longer than *length, looking forward from i + 1 and then backward
  // from i - 1; failing that, the longest of those seen. With lengths 5, 8, 3, 9, starting at 0
  // with 5 gives index 1, not 3. Starting at 3 with 9 finds nothing longer and also gives 1, and
  // *length drops to 8.
  int32_t best = -1;
  double bestLen = 0;
  auto visit = [&](int32_t k) {
    const NC_Feature* f = &loop->features[k];
    if (f->mark || f->in_walk) return false;
    if (f->length > *length) {
      best = k;
      bestLen = f->length;
      return true;
    }
    if (best < 0 || f->length > bestLen) {
      best = k;
      bestLen = f->length;
    }
    return false;
  };
  for (int32_t k = std::max(i + 1, 0); k < loop->count; ++k)
    if (visit(k)) {
      *length = bestLen;
      return best;
    }
  for (int32_t k = std::min(i - 1, loop->count - 1); k >= 0; --k)
    if (visit(k)) {
      *length = bestLen;
      return best;
    }
  if (best >= 0) *length = bestLen;
  return best;
}

double NC_Loop_TotalLength(const NC_Loop* loop) {
  double s = 0;
  for (int32_t i = 0; i < loop->count; ++i) s += loop->features[i].length;
  return s;
}

bool NC_Loop_LengthAtLeast(const NC_Loop* loop, double x) {
  // An empty loop has length zero, so only a bound of zero or less is met. Otherwise the sum stops
  // as soon as the bound is reached.
  if (loop->count == 0) return x <= 0;
  double s = 0;
  for (int32_t i = 0; i < loop->count; ++i) {
    s += loop->features[i].length;
    if (s >= x) return true;
  }
  return false;
}

// The edges are included, so a point exactly x outside the box still passes.
static bool InBoxWidened(const NC_Box2& b, const double* p, double x) {
  return b.xmin - x <= p[0] && p[0] <= b.xmax + x && b.ymin - x <= p[1] && p[1] <= b.ymax + x;
}

bool NC_Loop_NearestFeature(const NC_Loop* loop, int32_t a, int32_t b, const double* p, double t, int32_t* index,
                            double* foot, double* distance) {
  NC_ScopedTimer section(44);  // "Loop_MinDist"
  // The box margin c starts at t and shrinks to the best distance found, so later features are
  // mostly dismissed by their boxes. A distance equal to t does not count, and when nothing is
  // found the outputs are left untouched.
  double best = 999999999999.0, c = t;
  bool found = false;
  for (int32_t k = std::max(a, 0); k <= b && k < loop->count; ++k) {
    const NC_Feature* f = &loop->features[k];
    if (!InBoxWidened(f->box, p, c)) continue;
    double q[3];
    double d;
    {
      NC_ScopedTimer inner(45);  // "Loop_MinDist_Feat"
      d = NC_Feature_DistanceTo(f, p, q);
    }
    if (d < best && d < t) {
      best = d;
      *index = k;
      foot[0] = q[0], foot[1] = q[1], foot[2] = q[2];
      *distance = d;
      c = d;
      found = true;
    }
  }
  return found;
}

bool NC_Loop_IsShortConnector(const NC_Loop* loop, int32_t i, double r) {
  if (i < 0 || i >= loop->count) return false;
  const NC_Feature* fi = &loop->features[i];
  if (NC_Feature_IsArc(fi)) return false;
  // A negative r selects another test: the line must be of the vertical kind, and it qualifies at
  // once as a tail or else by sharing its surface with a neighbouring arc.
  if (r < 0) {
    if (!NC_Feature_IsVerticalKind(fi)) return false;
    if (fi->fit == NC_Fit_Tail) return true;
  }
  auto decide = [&](const NC_Feature* g) {
    if (r < 0) return NC_Feature_SameSurface(fi, g);
    // For r of zero or more the line must be short against the arc: with r = 0.1, a line of 0.4
    // beside an arc of 5 has ratio 0.08 and qualifies. The length check guards the division.
    return g->length > NC_ZeroTol && r > fi->length / g->length;
  };
  // The neighbours are the nearest features not deleted, found by wrapping round the ends of the
  // loop. When i is the sole one left, the search comes back to i, which does not count as its own
  // neighbour.
  int32_t next = -1;
  for (int32_t k = i + 1; k < loop->count && next < 0; ++k)
    if (loop->features[k].state != NC_State_Deleted) next = k;
  for (int32_t k = 0; k < loop->count && next < 0; ++k)
    if (loop->features[k].state != NC_State_Deleted) next = k;
  if (next >= 0 && next != i && NC_Feature_IsArc(&loop->features[next]) && decide(&loop->features[next]))
    return true;
  int32_t prev = -1;
  for (int32_t k = i - 1; k >= 0 && prev < 0; --k)
    if (loop->features[k].state != NC_State_Deleted) prev = k;
  for (int32_t k = loop->count - 1; k >= 0 && prev < 0; --k)
    if (loop->features[k].state != NC_State_Deleted) prev = k;
  if (prev == i || prev < 0) return false;
  if (NC_Feature_IsArc(&loop->features[prev])) return decide(&loop->features[prev]);
  return false;
}

bool NC_DistanceOutsideBand(const double* p, const double* q, double d, int32_t mode, double upper, double lower) {
  // e is positive when the points are closer than d. Mode 1 exchanges the two limits. With d = 5,
  // a distance of 4.9, upper = 0.05 and lower = 0.2, e is 0.1: outside in mode 0, inside in mode
  // 1. Any other mode reports inside.
  const double e = d - DistXY(p, q);
  if (mode == 0) return e > upper || e < -lower;
  if (mode == 1) return e > lower || e < -upper;
  return false;
}

// This and the three accessors that follow read a first or last feature without looking at count,
// so the loop must not be empty.
TPt3d NC_Loop_FirstStart(const NC_Loop* loop) { return Start(&loop->features[0]); }
TPt3d NC_Loop_FirstStartDir(const NC_Loop* loop) { return NC_Feature_StartDir(&loop->features[0]); }
TPt3d NC_Loop_LastEnd(const NC_Loop* loop) { return End(&loop->features[loop->count - 1]); }
TPt3d NC_Loop_LastEndDir(const NC_Loop* loop) { return NC_Feature_EndDir(&loop->features[loop->count - 1]); }
int64_t NC_Loop_MemorySize(const NC_Loop* loop) {
  // Counts the record and all slots up to capacity, but neither the grid nor the history lists.
  return int64_t(loop->capacity) * int64_t(sizeof(NC_Feature)) + int64_t(sizeof(NC_Loop));
}
bool NC_Loop_IsRemoved(const NC_Loop* loop) { return loop->removed == 1; }

// ---- Queries used by containment ----

double NC_Loop_FindNear(const NC_Loop* loop, int32_t from, int32_t to, const double* p, double x, int32_t* index,
                        double* foot) {
  *index = -1;
  // Walks from `from` to `to` in either direction. An interval reaching outside the loop finds
  // nothing.
  const bool down = to < from;
  if (down ? (to < 0 || from >= loop->count) : (from < 0 || to >= loop->count)) return NC_FindNearNone;
  const int32_t step = down ? -1 : 1;
  for (int32_t k = from;; k += step) {
    const NC_Feature* f = &loop->features[k];
    if (InBoxWidened(f->box, p, x)) {
      double q[3];
      const double d = NC_Feature_DistanceTo(f, p, q);
      // The first feature within x ends the search, even if a later one is nearer. The direction
      // of the walk thus decides which of several candidates is reported.
      if (d <= x) {
        *index = k;
        foot[0] = q[0], foot[1] = q[1], foot[2] = q[2];
        return d;
      }
    }
    if (k == to) break;
  }
  return NC_FindNearNone;
}

static bool AllFoundOn(const NC_Loop* a, const NC_Loop* b, double x) {
  int32_t k;
  double foot[3];
  // Starts alone would let an arc and a line between the same two points pass as equal, so
  // midpoints are tested too. The end of the last feature is checked separately, as no following
  // start covers it on an open loop.
  for (int32_t i = 0; i < a->count; ++i) {
    const TPt3d s = Start(&a->features[i]);
    if (NC_Loop_FindNear(b, 0, b->count - 1, &s.x, x, &k, foot) > x) return false;
    TPt3d m{};
    FeatureMidPoint(&m, a->features[i].geom);
    if (NC_Loop_FindNear(b, 0, b->count - 1, &m.x, x, &k, foot) > x) return false;
  }
  const TPt3d e = End(&a->features[a->count - 1]);
  return NC_Loop_FindNear(b, 0, b->count - 1, &e.x, x, &k, foot) <= x;
}

bool NC_Loop_SameAs(const NC_Loop* a, const NC_Loop* b, double x) {
  if (!a || !b || a->count == 0 || b->count == 0) return false;
  // Cheap comparisons come first: boxes, then total lengths, which may differ by 3 percent of the
  // longer. Lengths of 100 and 96 are told apart here without sampling.
  if (!NC_Box2_OverlapsTol(&a->box, &b->box, x) || !NC_Box2_CornersMatch(&a->box, &b->box, 2 * x)) return false;
  const double l1 = NC_Loop_TotalLength(a), l2 = NC_Loop_TotalLength(b), l = std::max(l1, l2);
  if (l > 0 && std::fabs(l1 - l2) / l > 0.03) return false;
  // Both directions are needed, since a short loop can lie entirely on part of a longer one.
  return AllFoundOn(a, b, x) && AllFoundOn(b, a, x);
}

// ---- Line probes and containment ----

namespace {

void PushHit(NC_LineHit** hits, int32_t* count, int32_t* capacity, const NC_LineHit& h) {
  // Capacity starts at 10 and doubles. The block may move, which is why the caller's own pointer
  // is passed in and updated; the caller frees it.
  if (*count >= *capacity) {
    const int32_t want = *capacity > 0 ? 2 * *capacity : 10;
    const int32_t bytes = int32_t(int64_t(want) * int64_t(sizeof(NC_LineHit)));
    void* block = *hits ? NC_Realloc(*hits, bytes, NC_Tag_LoopLineIntersect, NC_CurrentMemTable)
                        : NC_Malloc(bytes, NC_Tag_LoopLineIntersect, NC_CurrentMemTable);
    *hits = static_cast<NC_LineHit*>(block);
    *capacity = want;
  }
  (*hits)[(*count)++] = h;
}

// A line prepared for crossing tests: u is its direction in the plane, n the perpendicular to the
// left, d0 and e the offsets of p1 along them. From (2, 0) to (10, 0), u is (1, 0), d0 is 2 and e
// is 0.
struct Probe {
  TempFeature line;
  double u[3]{}, n[3]{};
  double d0 = 0, e = 0;
  NC_Box2 box{};
  Probe(const double* p1, const double* p2) {
    NC_Feature_MakeLine(&line.f, p1, p2, NC_Unset, NC_Unset);
    double v[3];
    NC_Vec_Sub(p2, p1, v);
    NC_Vec_NormalizeXY(v, u);
    u[2] = 0;
    d0 = u[0] * p1[0] + u[1] * p1[1];
    n[0] = -u[1], n[1] = u[0], n[2] = 0;
    e = n[0] * p1[0] + n[1] * p1[1];
    NC_Box2_FromPoints(&box, p1, p2);
  }
  void Cross(NC_Loop* loop, int32_t k, NC_LineHit** hits, int32_t* count, int32_t* capacity) {
    NC_IntersectPoint r[2];
    NC_IntersectPoint_Init(&r[0]);
    NC_IntersectPoint_Init(&r[1]);
    const int32_t m = NC_Feature_Intersect(&line.f, nullptr, -1, -1, -1, &loop->features[k], loop, k, -1, -1, 0, 0,
                                           0, 0, &r[0], &r[1]);
    for (int32_t j = 0; j < m && j < 2; ++j) {
      const double* q = r[j].point;
      // Until FinishHits runs, z holds the distance from p1 along the line and not a height; on
      // the line above, a crossing at x = 7 is stored with 5.
      PushHit(hits, count, capacity, NC_LineHit{q[0], q[1], u[0] * q[0] + u[1] * q[1] - d0});
    }
  }
};

// Sorts the hits appended from `first` on by their distance along, collapses those closer than
// NC_ZeroTol and gives them the loop's level.
void FinishHits(const NC_Loop* loop, NC_LineHit* hits, int32_t first, int32_t* count) {
  // Hits before `first` belong to earlier calls and are not touched.
  if (*count <= first) return;
  std::sort(hits + first, hits + *count, [](const NC_LineHit& a, const NC_LineHit& b) { return a.z < b.z; });
  int32_t kept = first + 1;
  for (int32_t i = first + 1; i < *count; ++i) {
    // A line through the joint of two features hits both, yet crosses the loop once. Distances 3,
    // 3 and 8 therefore become 3 and 8; without this the odd and even test in PointInside would go
    // wrong.
    if (std::fabs(hits[i].z - hits[kept - 1].z) < NC_ZeroTol) continue;
    hits[kept++] = hits[i];
  }
  const double z = loop->count > 0 ? Start(&loop->features[0]).z : 0;
  // The distances have done their work and are replaced by the height of the loop's first start
  // point.
  for (int32_t i = first; i < kept; ++i) hits[i].z = z;
  *count = kept;
}

}  // namespace

bool NC_Loop_LineIntersect(NC_Loop* loop, const double* p1, const double* p2, double tol, NC_LineHit** hits,
                           int32_t* count, int32_t* capacity) {
  Probe probe(p1, p2);
  const int32_t first = *count;
  if (loop->count > 0) {
    // A grid already there is used as it stands; tol sets the cell size just when one has to be
    // built here.
    if (!loop->grid) NC_Loop_BuildGrid(loop, tol);
    const NC_Dumpster* g = loop->grid;
    if (g->buckets && g->count > 0) {
      const NC_CellRange range = NC_Dumpster_CellRange(g, &probe.box);
      for (int32_t i = range.i0; i <= range.i1; ++i)
        for (int32_t j = range.j0; j <= range.j1; ++j) {
          const NC_Bucket* cell = &g->buckets[NC_Dumpster_CellIndex(g, i, j)];
          // Cells, and then single features, are dismissed by their boxes before the exact
          // intersection. A feature listed in several cells can be hit repeatedly, and FinishHits
          // merges the repeats.
          if (cell->featureCount <= 0 || !NC_Box2_CrossesLine(&cell->box, probe.n, probe.e, tol)) continue;
          for (int32_t f = 0; f < cell->featureCount; ++f) {
            NC_Feature* feature = cell->features[f];
            NC_Box2 fb;
            NC_Box2_CopyOfFeatureBox(feature, &fb);
            if (!NC_Box2_CrossesLine(&fb, probe.n, probe.e, tol)) continue;
            probe.Cross(loop, int32_t(feature - loop->features), hits, count, capacity);
          }
        }
    }
  }
  FinishHits(loop, *hits, first, count);
  return true;
}

bool NC_Loop_LineIntersect_2(NC_Loop* loop, const double* p1, const double* p2, double tol, NC_LineHit** hits,
                             int32_t* count, int32_t* capacity) {
  // Gives its result without a grid by testing every feature's box in turn, so it neither builds
  // nor reads one.
  Probe probe(p1, p2);
  const int32_t first = *count;
  for (int32_t k = 0; k < loop->count; ++k) {
    NC_Box2 fb;
    NC_Box2_CopyOfFeatureBox(&loop->features[k], &fb);
    if (!NC_Box2_CrossesLine(&fb, probe.n, probe.e, tol)) continue;
    probe.Cross(loop, k, hits, count, capacity);
  }
  FinishHits(loop, *hits, first, count);
  return true;
}

bool NC_Loop_PointInside(NC_Loop* loop, const double* p, double tol) {
  // A point outside the widened box is outside the loop, which spares most points the ray.
  if (!InBoxWidened(loop->box, p, tol)) return false;
  const double cx = 0.5 * (loop->box.xmin + loop->box.xmax), cy = 0.5 * (loop->box.ymin + loop->box.ymax);
  double v[3];
  // The ray heads away from the box centre through the quadrant the point is in, so it tends to
  // leave the loop early. Its uneven slope keeps it off lines parallel to the axes or at 45
  // degrees, along which crossings could not be counted.
  if (p[0] >= cx && p[1] >= cy)
    v[0] = 123.123, v[1] = 456.456;
  else if (p[0] >= cx)
    v[0] = 456.456, v[1] = -123.123;
  else if (p[1] <= cy)
    v[0] = -123.123, v[1] = -456.456;
  else
    v[0] = -456.456, v[1] = 123.123;
  v[2] = 0;
  const double len = std::hypot(v[0], v[1]);
  const double diag = std::hypot(loop->box.xmax - loop->box.xmin, loop->box.ymax - loop->box.ymin);
  // A thousand box diagonals put the far end well outside the loop, so the number of crossings
  // settles the answer.
  const double reach = 1000 * diag;
  const double q[3] = {p[0] + v[0] / len * reach, p[1] + v[1] / len * reach, 0};
  NC_LineHit* hits = nullptr;
  int32_t count = 0, capacity = 0;
  try {
    NC_Loop_LineIntersect(loop, p, q, tol, &hits, &count, &capacity);
  } catch (...) {
    if (hits) NC_Free(hits, NC_CurrentMemTable);
    throw;
  }
  if (hits) NC_Free(hits, NC_CurrentMemTable);
  // An odd number of crossings means inside: from the middle of a square the ray leaves once,
  // while from the notch of an L it meets the outline twice or not at all.
  return count % 2 == 1;
}

bool NC_Loop_InsidePoint(NC_Loop* loop, double x, double* point) {
  const int32_t c = NC_Loop_LongestFeature(loop);
  if (c < 0) return false;
  // The line through the middle of the longest feature extends this far to both sides, so it
  // passes right through the loop.
  const double d = 100 * std::hypot(loop->box.xmax - loop->box.xmin, loop->box.ymax - loop->box.ymin);
  TPt3d m{}, t{};
  NC_Feature_EvalAt(&loop->features[c], 0.5, &m, &t);
  const double tl = std::hypot(t.x, t.y);
  if (tl > 0) t.x /= tl, t.y /= tl;
  const double bx = loop->direction == 1 ? -t.y : t.y, by = loop->direction == 1 ? t.x : -t.x;
  NC_LineHit* hits = nullptr;
  int32_t count = 0, capacity = 0;
  bool found = false;
  try {
    // The line is tilted one degree further off the perpendicular at each try until it crosses an
    // even number of times. An odd count means that it grazed the outline somewhere and its hits
    // cannot be paired.
    for (int32_t i = 1; i <= 10; ++i) {
      const double a = i * 3.14159265358979323846 / 180.0;
      const double ux = bx * std::cos(a) - by * std::sin(a), uy = bx * std::sin(a) + by * std::cos(a);
      const double p1[3] = {m.x - d * ux, m.y - d * uy, m.z}, p2[3] = {m.x + d * ux, m.y + d * uy, m.z};
      // Resetting count reuses the hits block from the previous try.
      count = 0;
      NC_Loop_LineIntersect(loop, p1, p2, x, &hits, &count, &capacity);
      if (count % 2 == 0) break;
    }
  } catch (...) {
    if (hits) NC_Free(hits, NC_CurrentMemTable);
    throw;
  }
  if (count >= 2) {
    int32_t best = 0;
    double bestLen = -1;
    // Sorted hits pair up as entry and exit, and the midpoint of the widest pair is taken to stay
    // far from the outline. Distances 0, 4, 6 and 16 give the pairs 0 to 4 and 6 to 16, so the
    // point lies at 11.
    for (int32_t k = 0; k + 1 < count; k += 2) {
      const double l = std::hypot(hits[k + 1].x - hits[k].x, hits[k + 1].y - hits[k].y);
      if (l > bestLen) bestLen = l, best = k;
    }
    const TPt3d a{hits[best].x, hits[best].y, hits[best].z}, b{hits[best + 1].x, hits[best + 1].y, hits[best + 1].z};
    TPt3d mid{};
    MidPoint3d(mid, a, b);
    point[0] = mid.x, point[1] = mid.y, point[2] = mid.z;
    found = true;
  } else {
    // Without a pair the middle of the longest feature is handed back. It lies on the outline, and
    // the false result tells the caller so.
    point[0] = m.x, point[1] = m.y, point[2] = m.z;
  }
  if (hits) NC_Free(hits, NC_CurrentMemTable);
  return found;
}

int32_t NC_Loop_CompareBySamples(NC_Loop* a, NC_Loop* b, double tol) {
  // The result is -1 when a lies inside b, 0 when b lies inside a, 2 when they are apart and 3
  // when the samples disagree or either loop is empty.
  if (a->count == 0 || b->count == 0) return 3;
  auto common = [tol](NC_Loop* from, NC_Loop* in, bool* answer) {
    for (int32_t i = 0; i < from->count; ++i) {
      const TPt3d s = Start(&from->features[i]);
      const bool v = NC_Loop_PointInside(in, &s.x, tol);
      if (i == 0)
        *answer = v;
      else if (v != *answer)
        return false;
    }
    return true;
  };
  bool ina = false, inb = false;
  // The start points of one loop must all give the same answer, otherwise the outlines cross. The
  // midpoints below then have to confirm it, which catches an arc bulging over the other outline
  // between two starts.
  if (!common(a, b, &ina) || !common(b, a, &inb)) return 3;
  auto mids = [tol](NC_Loop* from, NC_Loop* in, bool want) {
    for (int32_t i = 0; i < from->count; ++i) {
      TPt3d m{};
      FeatureMidPoint(&m, from->features[i].geom);
      if (NC_Loop_PointInside(in, &m.x, tol) != want) return false;
    }
    return true;
  };
  if (!mids(a, b, ina) || !mids(b, a, inb)) return 3;
  if (ina && !inb) return -1;
  if (!ina && inb) return 0;
  if (!ina && !inb) return 2;
  return 3;
}

int32_t NC_Loop_Containment(NC_Loop* a, NC_Loop* b, double tol) {
  // The result uses the codes of CompareBySamples for a against b, with 1 added for loops that
  // coincide. A missing b counts as enclosing a.
  if (!b) return -1;
  if (!NC_Box2_OverlapsTol(&a->box, &b->box, tol)) return 2;
  if (NC_Loop_SameAs(a, b, 2 * tol)) return 1;
  // The loop with more features becomes s. Results found for s and t must therefore be turned back
  // to a and b before returning.
  NC_Loop* s = a->count > b->count ? a : b;
  NC_Loop* t = s == a ? b : a;
  double ps[3], pt[3];
  NC_Loop_InsidePoint(s, tol, ps);
  NC_Loop_InsidePoint(t, tol, pt);
  const bool p = NC_Loop_PointInside(t, ps, tol);
  const bool q = NC_Loop_PointInside(s, pt, tol);
  // Neither interior point in the other loop says apart only for loops that do not cross; the
  // samples of every feature decide that, so two crossing loops are never called apart here.
  if (!p && !q) return NC_Loop_CompareBySamples(s, t, tol) == 2 ? 2 : 3;
  auto diag = [](const NC_Loop* l) { return std::hypot(l->box.xmax - l->box.xmin, l->box.ymax - l->box.ymin); };
  // From here on at least one interior point lies in the other loop. r is the loop with the larger
  // box diagonal, the one that could enclose the other.
  NC_Loop* r = diag(t) > diag(s) ? t : s;
  NC_Loop* u = r == s ? t : s;
  NC_Box2 shrunk;
  NC_Box2_Inset(&r->box, &shrunk, 0.2);
  // If the smaller loop's box fits into the inset box of the larger, and its four corners lie
  // inside the larger loop, containment is settled without sampling every feature.
  if (NC_Box2_Contains(&shrunk, &u->box, 0)) {
    TPt3d corners[4];
    NC_Box2_Corners(&u->box, corners);
    bool all = true;
    for (const TPt3d& c : corners) all = all && NC_Loop_PointInside(r, &c.x, 0);
    if (all) return u == a ? -1 : 0;
  }
  const int32_t m = NC_Loop_CompareBySamples(s, t, tol);
  if (m == 0) return s == a ? 0 : -1;
  if (m == -1) return s == a ? -1 : 0;
  // The samples say apart although an interior point was found in the other loop. That is accepted
  // when both points agree and reported as undecided when just one of them does.
  if (m == 2) return p == q ? 2 : 3;
  return 3;
}
