#include "toolpaths/solidsupport/kernel_buckets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolpaths/nckernel/feature_join.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

// Grows a list of pointers or indices to capacity entries; on failure the old list stays.
template <class T>
T* GrowList(T* list, int32_t capacity, int32_t tag) {
  const int32_t bytes = capacity * int32_t(sizeof(T));
  void* block = list ? NC_Realloc(list, bytes, tag, NC_CurrentMemTable) : NC_Malloc(bytes, tag, NC_CurrentMemTable);
  return static_cast<T*>(block);
}

template <class T>
T* CopyList(const T* from, int32_t capacity, int32_t count, int32_t tag) {
  if (!from || capacity <= 0) return nullptr;
  T* list = static_cast<T*>(NC_Malloc(capacity * int32_t(sizeof(T)), tag, NC_CurrentMemTable));
  if (count > 0) std::memcpy(list, from, size_t(count) * sizeof(T));
  return list;
}

template <class T>
void FreeList(T*& list) {
  if (list) NC_Free(list, NC_CurrentMemTable);
  list = nullptr;
}

void AppendFeature(NC_Bucket* b, NC_Feature* f, int32_t tag) {
  if (b->featureCount >= b->featureCapacity) {
    const int32_t capacity = b->featureCount + kBucketFeatureStep;
    b->features = GrowList(b->features, capacity, tag);
    b->featureCapacity = capacity;
  }
  b->features[b->featureCount++] = f;
}

template <class T>
void AppendItem(NC_Bucket* b, T*& list, T item, int32_t first) {
  if (b->itemCount >= b->itemCapacity) {
    const int32_t capacity = b->itemCapacity > 0 ? 2 * b->itemCapacity : first;
    list = GrowList(list, capacity, NC_Tag_BucketInsertPoint);
    b->itemCapacity = capacity;
  }
  list[b->itemCount++] = item;
}

// A copy of the end: features sit unaligned in the packed loop arrays, so their coordinates are
// never read through a pointer into the record.
struct EndPoint {
  double v[3];
  operator const double*() const { return v; }
};
EndPoint EndOf(const NC_Feature* f, int32_t which) {
  EndPoint p;
  std::memcpy(p.v, which == 0 ? f->geom.u.std_feat.start : f->geom.u.std_feat.end, sizeof p.v);
  return p;
}

int CompareByXmaxDescending(const void* a, const void* b) {
  const double x = (*static_cast<NC_Feature* const*>(a))->box.xmax;
  const double y = (*static_cast<NC_Feature* const*>(b))->box.xmax;
  return x < y ? 1 : (x > y ? -1 : 0);
}

}  // namespace

void NC_Bucket_Init(NC_Bucket* b) {
  b->featureCount = b->featureCapacity = 0;
  b->features = nullptr;
  b->itemCount = b->itemCapacity = 0;
  b->domes = nullptr;
  b->facets = nullptr;
}

void NC_Bucket_Clear(NC_Bucket* b) {
  NC_Clear32(&b->box);
  NC_Bucket_Init(b);
}

void NC_Bucket_Release(NC_Bucket* b) {
  FreeList(b->features);
  FreeList(b->domes);
  FreeList(b->facets);
  NC_Bucket_Init(b);
}

void NC_Bucket_Set(NC_Bucket* b, const double* p, const double* q) {
  NC_Bucket_Release(b);
  NC_Box2_FromPoints(&b->box, p, q);
}

void NC_Bucket_Copy(NC_Bucket* b, const NC_Bucket* other) {
  if (b == other) return;
  NC_Feature** features =
      CopyList(other->features, other->featureCapacity, other->featureCount, NC_Tag_BucketInsertFeature);
  NC_Dome** domes = nullptr;
  OffsetFacet** facets = nullptr;
  try {
    domes = CopyList(other->domes, other->itemCapacity, other->itemCount, NC_Tag_BucketInsertPoint);
    facets = CopyList(other->facets, other->itemCapacity, other->itemCount, NC_Tag_BucketInsertPoint);
  } catch (...) {
    FreeList(features);
    FreeList(domes);
    throw;
  }
  NC_Bucket_Release(b);
  b->box = other->box;
  b->featureCount = features ? other->featureCount : 0;
  b->featureCapacity = features ? other->featureCapacity : 0;
  b->features = features;
  b->itemCount = (domes || facets) ? other->itemCount : 0;
  b->itemCapacity = (domes || facets) ? other->itemCapacity : 0;
  b->domes = domes;
  b->facets = facets;
}

void NC_Bucket_AppendDome(NC_Bucket* b, NC_Dome* dome) { AppendItem(b, b->domes, dome, kBucketFirstDomes); }

void NC_Bucket_AppendFacet(NC_Bucket* b, OffsetFacet* facet) {
  AppendItem(b, b->facets, facet, kBucketFirstFacets);
}

bool NC_Bucket_InsertPoint(NC_Bucket* b, NC_Dome* dome) {
  if (!NC_Dome_TouchesBox(dome, &b->box, 0)) return false;
  NC_Bucket_AppendDome(b, dome);
  return true;
}

bool NC_Bucket_InsertPoint_2(NC_Bucket* b, OffsetFacet* facet) {
  if (!OffsetFacet_OverlapsBox(facet, &b->box, 0)) return false;
  NC_Bucket_AppendFacet(b, facet);
  return true;
}

bool NC_Bucket_InsertFeature(NC_Bucket* b, bool force, NC_Feature* feature) {
  if (!force && !NC_Feature_TouchesBox(feature, &b->box, NC_PointTol)) return false;
  AppendFeature(b, feature, NC_Tag_BucketInsertFeature);
  return true;
}

bool NC_Bucket_InsertPoint_3(NC_Bucket* b, int32_t which, NC_Feature* feature) {
  if (!NC_Box2_ContainsPoint(&b->box, EndOf(feature, which))) return false;
  AppendFeature(b, feature, NC_Tag_BucketInsertPoint);
  return true;
}

bool NC_Bucket_FindNearest(const NC_Bucket* b, int32_t dims, int32_t which, const double* point, double dist,
                           NC_Feature** feature, double* distance) {
  if (b->featureCount < 1 || !NC_Box2_ContainsPoint(&b->box, point)) return false;
  double best = kBucketNoDistance;
  NC_Feature* found = nullptr;
  const double reach = dist * dist;
  for (int32_t i = 0; i < b->featureCount; ++i) {
    NC_Feature* f = b->features[i];
    if (f->mark || f->in_walk) continue;
    const EndPoint e = EndOf(f, which);
    const double dx = e[0] - point[0], dy = e[1] - point[1], dz = dims == 2 ? 0 : e[2] - point[2];
    const double m = dx * dx + dy * dy + dz * dz;
    if (m < reach && m < best) {
      best = m;
      found = f;
      if (m == 0) break;
    }
  }
  if (!found) {
    *distance = kBucketNoDistance;
    return false;
  }
  *feature = found;
  *distance = std::sqrt(best);
  return true;
}

void NC_Bucket_SortFeatures(NC_Bucket* b, int32_t mode) {
  if (mode != 1 || b->featureCount < 2) return;
  std::qsort(b->features, size_t(b->featureCount), sizeof(NC_Feature*), CompareByXmaxDescending);
}

void NC_BucketVertex_Init(NC_BucketVertex* v) {
  v->count = v->capacity = 0;
  v->indices = nullptr;
  v->points = nullptr;
  v->vectors = nullptr;
}

void NC_BucketVertex_Clear(NC_BucketVertex* v) {
  NC_Box3_Clear(&v->box);
  NC_BucketVertex_Init(v);
}

void NC_BucketVertex_Release(NC_BucketVertex* v) {
  FreeList(v->indices);
  v->count = v->capacity = 0;
}

void NC_BucketVertex_Set(NC_BucketVertex* v, const double* points, double* vectors, const double* lower,
                         const double* upper) {
  NC_BucketVertex_Release(v);
  NC_Box3_FromPoints(&v->box, lower, upper);
  v->points = points;
  v->vectors = vectors;
}

void NC_BucketVertex_Copy(NC_BucketVertex* v, const NC_BucketVertex* other) {
  if (v == other) return;
  int32_t* indices = CopyList(other->indices, other->capacity, other->count, NC_Tag_BucketVertexInsert);
  NC_BucketVertex_Release(v);
  v->box = other->box;
  v->count = indices ? other->count : 0;
  v->capacity = indices ? other->capacity : 0;
  v->indices = indices;
  v->points = other->points;
  v->vectors = other->vectors;
}

bool NC_BucketVertex_Contains(const NC_BucketVertex* v, const double* p) {
  const double t = NC_PointTol;
  return p[0] >= v->box.xmin - t && p[0] <= v->box.xmax + t && p[1] >= v->box.ymin - t &&
         p[1] <= v->box.ymax + t && p[2] >= v->box.zmin - t && p[2] <= v->box.zmax + t;
}

bool NC_BucketVertex_Insert(NC_BucketVertex* v, int32_t index) {
  if (index < 0 || !v->points || !NC_BucketVertex_Contains(v, v->points + 3 * int64_t(index))) return false;
  if (v->count >= v->capacity) {
    const int32_t capacity = v->count + kBucketVertexStep;
    v->indices = GrowList(v->indices, capacity, NC_Tag_BucketVertexInsert);
    v->capacity = capacity;
  }
  v->indices[v->count++] = index;
  return true;
}

bool NC_BucketVertex_HasVertex(const NC_BucketVertex* v, int32_t index) {
  for (int32_t i = 0; i < v->count; ++i)
    if (v->indices[i] == index) return true;
  return false;
}

bool NC_BucketVertex_Update(NC_BucketVertex* v, const double* point, const double* vector, const double* newVector,
                            double dist, double minDot) {
  if (!NC_BucketVertex_Contains(v, point)) return false;
  bool any = false;
  for (int32_t i = 0; i < v->count; ++i) {
    const int64_t k = 3 * int64_t(v->indices[i]);
    double* w = v->vectors + k;
    const double* p = v->points + k;
    const double dot = w[0] * vector[0] + w[1] * vector[1] + w[2] * vector[2];
    const double dx = p[0] - point[0], dy = p[1] - point[1], dz = p[2] - point[2];
    if (dot > minDot && dx * dx + dy * dy + dz * dz < dist * dist) {
      std::memcpy(w, newVector, 3 * sizeof(double));
      any = true;
    }
  }
  return any;
}
