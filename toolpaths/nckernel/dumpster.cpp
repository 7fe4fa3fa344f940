#include "toolpaths/nckernel/dumpster.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr int32_t kProfileDumpsterFind = 9;

// The cell of a coordinate along one axis: towards zero, 0 when the cells are narrower than the
// margin, clamped to the axis.
int32_t CellOf(double x, double origin, double size, double margin, int32_t cells) {
  int32_t i = 0;
  if (size > 0 && !(size < margin)) {
    const double q = (x - origin - margin) / size;
    i = q >= double(cells) ? cells - 1 : (q <= -1.0 ? 0 : int32_t(q));
  }
  return std::clamp(i, 0, std::max(cells - 1, 0));
}

// The bucket box (i, j): its cell widened by the margin.
NC_Box2 BucketBox(const NC_Dumpster* g, int32_t i, int32_t j) {
  return {g->min[0] + i * g->dx - g->margin, g->min[1] + j * g->dy - g->margin,
          g->min[0] + (i + 1) * g->dx + g->margin, g->min[1] + (j + 1) * g->dy + g->margin};
}

// The point lies in the bucket box shrunk by s on every side.
bool DeepInside(const NC_Box2& box, const double* p, double s) {
  return p[0] >= box.xmin + s && p[0] <= box.xmax - s && p[1] >= box.ymin + s && p[1] <= box.ymax - s;
}

NC_Bucket* NewBuckets(int32_t n) {
  auto* b = static_cast<NC_Bucket*>(NC_Malloc(n * int32_t(sizeof(NC_Bucket)), NC_Tag_DumpsterSet, NC_CurrentMemTable));
  for (int32_t k = 0; k < n; ++k) {
    NC_Clear32(&b[k].box);
    NC_Bucket_Init(&b[k]);
  }
  return b;
}

void FreeBuckets(NC_Dumpster* g) {
  if (g->buckets) {
    for (int32_t k = 0; k < g->count; ++k) NC_Bucket_Release(&g->buckets[k]);
    NC_Free(g->buckets, NC_CurrentMemTable);
  }
  g->buckets = nullptr;
  g->count = 0;
}

// The cell range of an item's box, grown by one cell at a corner that does not lie well inside
// its own bucket.
NC_CellRange InsertRange(const NC_Dumpster* g, const NC_Box2& box) {
  NC_CellRange r = NC_Dumpster_CellRange(g, &box);
  const double lo[2] = {box.xmin, box.ymin}, hi[2] = {box.xmax, box.ymax};
  if (!DeepInside(BucketBox(g, r.i0, r.j0), lo, 2.5 * g->margin)) {
    r.i0 = std::max(r.i0 - 1, 0);
    r.j0 = std::max(r.j0 - 1, 0);
  }
  if (!DeepInside(BucketBox(g, r.i1, r.j1), hi, 2.5 * g->margin)) {
    r.i1 = std::min(r.i1 + 1, g->nx - 1);
    r.j1 = std::min(r.j1 + 1, g->ny - 1);
  }
  return r;
}

// Enters an item by its XY box. An item no bucket accepts (its box missing the grid's extent)
// still goes into the buckets of its clamped cell range, so that searches near it meet it.
template <class Offer, class Force>
bool InsertByBox(NC_Dumpster* g, const NC_Box2& box, Offer offer, Force force) {
  if (g->count < 1 || !g->buckets) return false;
  if (g->count == 1) return offer(&g->buckets[0]);
  const NC_CellRange r = InsertRange(g, box);
  bool taken = false;
  for (int32_t i = r.i0; i <= r.i1; ++i)
    for (int32_t j = r.j0; j <= r.j1; ++j)
      if (offer(&g->buckets[NC_Dumpster_CellIndex(g, i, j)])) taken = true;
  if (taken) return true;
  for (int32_t k = 0; k < g->count; ++k)
    if (offer(&g->buckets[k])) taken = true;
  if (taken) return true;
  force(r);
  return true;
}

NC_Box2 XYOf(const NC_Box3& b) { return {b.xmin, b.ymin, b.xmax, b.ymax}; }

// The feature's start (which 0) or end, copied out: the packed record holds it unaligned.
std::array<double, 3> EndOf(const NC_Feature* f, int32_t which) {
  const TPt3d p = which == 0 ? NC_Feature_Start(f) : NC_Feature_End(f);
  return {p.x, p.y, p.z};
}

}  // namespace

void NC_Dumpster_Init(NC_Dumpster* g, uint32_t mode) {
  g->nx = g->ny = 0;
  g->dx = g->dy = 0;
  g->count = 0;
  g->buckets = nullptr;
  g->margin = 0;
  g->mode = mode;
}

void NC_Dumpster_Release(NC_Dumpster* g) { FreeBuckets(g); }

void NC_Dumpster_Clear(NC_Dumpster* g, uint32_t mode) {
  FreeBuckets(g);
  NC_Dumpster_Init(g, mode);
}

void NC_Dumpster_set(NC_Dumpster* g, const NC_Dumpster* other) {
  if (g == other) return;
  NC_Bucket* buckets = nullptr;
  if (other->buckets && other->count > 0) {
    buckets = NewBuckets(other->count);
    try {
      for (int32_t k = 0; k < other->count; ++k) NC_Bucket_Copy(&buckets[k], &other->buckets[k]);
    } catch (...) {
      for (int32_t k = 0; k < other->count; ++k) NC_Bucket_Release(&buckets[k]);
      NC_Free(buckets, NC_CurrentMemTable);
      throw;
    }
  }
  FreeBuckets(g);
  std::memcpy(g->min, other->min, sizeof g->min);
  std::memcpy(g->max, other->max, sizeof g->max);
  g->nx = other->nx;
  g->ny = other->ny;
  g->dx = other->dx;
  g->dy = other->dy;
  g->count = buckets ? other->count : 0;
  g->buckets = buckets;
  g->margin = other->margin;
  g->mode = other->mode;
}

void NC_Dumpster_Assign(NC_Dumpster* g, const NC_Dumpster* other) {
  if (g == other) return;
  NC_Dumpster_Clear(g, kDumpsterMode);
  NC_Dumpster_set(g, other);
}

void NC_Dumpster_set_2(NC_Dumpster* g, int32_t nx, int32_t ny, const double* min, const double* max, double margin,
                       uint32_t mode) {
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  if (!g->buckets || g->count != nx * ny) {
    NC_Bucket* buckets = NewBuckets(nx * ny);
    FreeBuckets(g);
    g->buckets = buckets;
  }
  std::memcpy(g->min, min, sizeof g->min);
  std::memcpy(g->max, max, sizeof g->max);
  g->nx = nx;
  g->ny = ny;
  g->dx = (max[0] - min[0]) / nx;
  g->dy = (max[1] - min[1]) / ny;
  g->margin = margin;
  g->count = nx * ny;
  g->mode = mode;
  for (int32_t i = 0; i < nx; ++i)
    for (int32_t j = 0; j < ny; ++j) {
      const NC_Box2 box = BucketBox(g, i, j);
      const double p[3] = {box.xmin, box.ymin, 0}, q[3] = {box.xmax, box.ymax, 0};
      NC_Bucket_Set(&g->buckets[i * ny + j], p, q);
    }
}

void NC_Dumpster_Layout(NC_Dumpster* g, const double* min, const double* max, int32_t items, double margin,
                        uint32_t mode) {
  const int32_t k = int32_t(int64_t(items) * 5 / 10);
  const double w = max[0] - min[0], h = max[1] - min[1];
  int32_t nx = 1, ny = 1;
  if (k < 2 || (w < 5 * margin && h < 5 * margin)) {
    nx = ny = 1;
  } else if (h < margin) {
    nx = k;
  } else if (w < margin) {
    ny = k;
  } else {
    nx = int32_t(std::sqrt(k * w / h)) + 1;
    ny = k / nx + 1;
  }
  NC_Dumpster_set_2(g, nx, ny, min, max, margin, mode);
}

int32_t NC_Dumpster_Column(const NC_Dumpster* g, double x) { return CellOf(x, g->min[0], g->dx, g->margin, g->nx); }
int32_t NC_Dumpster_Row(const NC_Dumpster* g, double y) { return CellOf(y, g->min[1], g->dy, g->margin, g->ny); }

NC_CellRange NC_Dumpster_CellRange(const NC_Dumpster* g, const NC_Box2* box) {
  return {NC_Dumpster_Column(g, box->xmin), NC_Dumpster_Row(g, box->ymin), NC_Dumpster_Column(g, box->xmax),
          NC_Dumpster_Row(g, box->ymax)};
}

int32_t NC_Dumpster_CellIndex(const NC_Dumpster* g, int32_t i, int32_t j) {
  return std::clamp(i * g->ny + j, 0, std::max(g->count - 1, 0));
}

NC_Bucket* NC_Dumpster_BucketAt(const NC_Dumpster* g, const double* point) {
  if (!g->buckets) return nullptr;
  const int32_t c = NC_Dumpster_CellIndex(g, NC_Dumpster_Column(g, point[0]), NC_Dumpster_Row(g, point[1]));
  return &g->buckets[c > 0 ? c : 0];
}

template <class Append>
void ForceIntoRange(NC_Dumpster* g, const NC_CellRange& r, Append append) {
  for (int32_t i = r.i0; i <= r.i1; ++i)
    for (int32_t j = r.j0; j <= r.j1; ++j) append(&g->buckets[NC_Dumpster_CellIndex(g, i, j)]);
}

bool NC_Dumpster_InsertDome(NC_Dumpster* g, NC_Dome* dome) {
  return InsertByBox(
      g, XYOf(dome->box), [dome](NC_Bucket* b) { return NC_Bucket_InsertPoint(b, dome); },
      [g, dome](const NC_CellRange& r) {
        ForceIntoRange(g, r, [dome](NC_Bucket* b) { NC_Bucket_AppendDome(b, dome); });
      });
}

bool NC_Dumpster_InsertFacet(NC_Dumpster* g, OffsetFacet* facet) {
  return InsertByBox(
      g, XYOf(facet->box), [facet](NC_Bucket* b) { return NC_Bucket_InsertPoint_2(b, facet); },
      [g, facet](const NC_CellRange& r) {
        ForceIntoRange(g, r, [facet](NC_Bucket* b) { NC_Bucket_AppendFacet(b, facet); });
      });
}

bool NC_Dumpster_InsertFeature(NC_Dumpster* g, NC_Feature* feature) {
  if (g->count == 1 && g->buckets) return NC_Bucket_InsertFeature(&g->buckets[0], true, feature);
  return InsertByBox(
      g, feature->box, [feature](NC_Bucket* b) { return NC_Bucket_InsertFeature(b, false, feature); },
      [g, feature](const NC_CellRange&) {
        for (int32_t k = 0; k < g->count; ++k) NC_Bucket_InsertFeature(&g->buckets[k], true, feature);
      });
}

bool NC_Dumpster_InsertFeatureEnd(NC_Dumpster* g, int32_t which, NC_Feature* feature) {
  if (g->count < 1 || !g->buckets) return false;
  if (g->count == 1) return NC_Bucket_InsertPoint_3(&g->buckets[0], which, feature);
  const std::array<double, 3> end = EndOf(feature, which);
  const double* p = end.data();
  const int32_t i = NC_Dumpster_Column(g, p[0]), j = NC_Dumpster_Row(g, p[1]);
  const int32_t c = NC_Dumpster_CellIndex(g, i, j);
  if (DeepInside(BucketBox(g, c / g->ny, c % g->ny), p, 2.5 * g->margin))
    return NC_Bucket_InsertPoint_3(&g->buckets[c], which, feature);
  bool taken = false;
  for (const int32_t v : {c, c - g->ny, c + g->ny})
    for (const int32_t w : {v, v + 1, v - 1})
      if (w >= 0 && w < g->count && NC_Bucket_InsertPoint_3(&g->buckets[w], which, feature)) taken = true;
  return taken;
}

bool NC_Dumpster_FindNearest(const NC_Dumpster* g, int32_t dims, int32_t which, const double* point, double dist,
                             int32_t* bucket, NC_Feature** feature, double* distance) {
  NC_ScopedTimer timer(kProfileDumpsterFind);
  if (g->count < 1 || !g->buckets) return false;
  if (g->count == 1) {
    if (!NC_Bucket_FindNearest(&g->buckets[0], dims, which, point, dist, feature, distance)) return false;
    *bucket = 0;
    return true;
  }
  const int32_t c = NC_Dumpster_CellIndex(g, NC_Dumpster_Column(g, point[0]), NC_Dumpster_Row(g, point[1]));
  for (const int32_t v : {c, c - g->ny, c + g->ny}) {
    if (v < 0 || v >= g->count) continue;
    for (const int32_t w : {v, v + 1, v - 1}) {
      if (w < 0 || w >= g->count) continue;
      if (NC_Bucket_FindNearest(&g->buckets[w], dims, which, point, dist, feature, distance)) {
        *bucket = w;
        return true;
      }
    }
  }
  return false;
}

// ---- The vertex grid ----

namespace {

// The smallest count of cells along the long axis for which the cells, about cubic, number at
// least t: the integer layout is tested with the continuous one, so a flat or thin tessellation
// (a zero extent) still ends.
int32_t LongAxisCells(double ratio, double a, double b, double t) {
  for (int32_t i = 0;; ++i) {
    const double cells = double(std::max(i, 1)) * std::max(std::floor(i * a), 1.0) * std::max(std::floor(i * b), 1.0);
    if (double(i) * i * i * ratio >= t || (i > 0 && cells >= t)) return std::max(i, 1);
  }
}

NC_Box3 CellBox(const NC_DumpsterVertex* g, int32_t x, int32_t y, int32_t z) {
  return {g->box.xmin + x * g->dx - g->margin,       g->box.ymin + y * g->dy - g->margin,
          g->box.zmin + z * g->dz - g->margin,       g->box.xmin + (x + 1) * g->dx + g->margin,
          g->box.ymin + (y + 1) * g->dy + g->margin, g->box.zmin + (z + 1) * g->dz + g->margin};
}

bool InBox3(const NC_Box3& b, const double* p, double s) {
  return p[0] >= b.xmin + s && p[0] <= b.xmax - s && p[1] >= b.ymin + s && p[1] <= b.ymax - s &&
         p[2] >= b.zmin + s && p[2] <= b.zmax - s;
}

void FreeCells(NC_DumpsterVertex* g) {
  if (g->cells) {
    for (int32_t k = 0; k < g->count; ++k) NC_BucketVertex_Release(&g->cells[k]);
    NC_Free(g->cells, NC_CurrentMemTable);
  }
  g->cells = nullptr;
  g->count = 0;
}

}  // namespace

void NC_DumpsterVertex_Init(NC_DumpsterVertex* g) { std::memset(g, 0, sizeof(NC_DumpsterVertex)); }

void NC_DumpsterVertex_Release(NC_DumpsterVertex* g) { FreeCells(g); }

int32_t NC_DumpsterVertex_CellOf(const NC_DumpsterVertex* g, const double* p) {
  const int32_t x = CellOf(p[0], g->box.xmin, g->dx, g->margin, g->nx);
  const int32_t y = CellOf(p[1], g->box.ymin, g->dy, g->margin, g->ny);
  const int32_t z = CellOf(p[2], g->box.zmin, g->dz, g->margin, g->nz);
  return std::clamp(y + g->ny * (x + g->nx * z), 0, std::max(g->count - 1, 0));
}

void NC_DumpsterVertex_Build(NC_DumpsterVertex* g, const double* points, double* vectors, int32_t n, double margin) {
  NC_Box3 box;
  NC_Box3_Reset(&box);
  if (n > 0) NC_Box3_SetPoint(&box, points);
  for (int32_t k = 1; k < n; ++k) NC_Box3_AddPoint(&box, points + 3 * int64_t(k));
  const double w = box.xmax - box.xmin, h = box.ymax - box.ymin, d = box.zmax - box.zmin;
  const int32_t t = n / 75;
  int32_t nx = 1, ny = 1, nz = 1;
  if (t == 0 || n < 1 || (w < 5 * margin && h < 5 * margin && d < 5 * margin)) {
    nx = ny = nz = 1;
  } else if (w > std::max(d, h)) {
    nx = LongAxisCells(d * h / (w * w), h / w, d / w, t);
    nz = std::max(int32_t(nx * d / w), 1);
    ny = std::max(int32_t(nx * h / w), 1);
  } else if (h > std::max(d, w)) {
    ny = LongAxisCells(d * w / (h * h), w / h, d / h, t);
    nx = std::max(int32_t(ny * w / h), 1);
    nz = std::max(int32_t(ny * d / h), 1);
  } else {
    nz = LongAxisCells(h * w / (d * d), w / d, h / d, t);
    nx = std::max(int32_t(nz * w / d), 1);
    ny = std::max(int32_t(nz * h / d), 1);
  }
  const int32_t count = nx * ny * nz;
  if (!g->cells || g->count != count) {
    auto* cells = static_cast<NC_BucketVertex*>(
        NC_Malloc(count * int32_t(sizeof(NC_BucketVertex)), NC_Tag_DumpsterVertexBuild, NC_CurrentMemTable));
    for (int32_t k = 0; k < count; ++k) {
      NC_Box3_Clear(&cells[k].box);
      NC_BucketVertex_Init(&cells[k]);
    }
    FreeCells(g);
    g->cells = cells;
  }
  g->box = box;
  g->nx = nx;
  g->ny = ny;
  g->nz = nz;
  g->dx = w / nx;
  g->dy = h / ny;
  g->dz = d / nz;
  g->count = count;
  g->margin = margin;
  g->points = points;
  g->vectors = vectors;
  for (int32_t z = 0; z < nz; ++z)
    for (int32_t x = 0; x < nx; ++x)
      for (int32_t y = 0; y < ny; ++y) {
        const NC_Box3 c = CellBox(g, x, y, z);
        const double lo[3] = {c.xmin, c.ymin, c.zmin}, hi[3] = {c.xmax, c.ymax, c.zmax};
        NC_BucketVertex_Set(&g->cells[y + ny * (x + nx * z)], points, vectors, lo, hi);
      }
  for (int32_t j = 0; j < n; ++j) {
    const double* p = points + 3 * int64_t(j);
    const int32_t x = CellOf(p[0], box.xmin, g->dx, margin, nx);
    const int32_t y = CellOf(p[1], box.ymin, g->dy, margin, ny);
    const int32_t z = CellOf(p[2], box.zmin, g->dz, margin, nz);
    const int32_t c = std::clamp(y + ny * (x + nx * z), 0, count - 1);
    if (InBox3(g->cells[c].box, p, 2.5 * margin) && NC_BucketVertex_Insert(&g->cells[c], j)) continue;
    for (int32_t zz = std::max(z - 1, 0); zz <= std::min(z + 1, nz - 1); ++zz)
      for (int32_t xx = std::max(x - 1, 0); xx <= std::min(x + 1, nx - 1); ++xx)
        for (int32_t yy = std::max(y - 1, 0); yy <= std::min(y + 1, ny - 1); ++yy) {
          NC_BucketVertex* cell = &g->cells[yy + ny * (xx + nx * zz)];
          if (InBox3(cell->box, p, 0)) NC_BucketVertex_Insert(cell, j);
        }
  }
}

bool NC_DumpsterVertex_Update(NC_DumpsterVertex* g, const double* point, const double* vector,
                              const double* newVector, double dist, double minDot) {
  if (!g->cells || g->count < 1) return false;
  const int32_t c = NC_DumpsterVertex_CellOf(g, point);
  if (NC_BucketVertex_Update(&g->cells[c], point, vector, newVector, dist, minDot)) return true;
  for (int32_t k = 0; k < g->count; ++k)
    if (k != c && NC_BucketVertex_Update(&g->cells[k], point, vector, newVector, dist, minDot)) return true;
  return false;
}

void NC_DrawPointMarker(const double* point, double length) {
  NC_Feature f;
  NC_Feature_Init(&f);
  const double end[3] = {point[0] + length, point[1], point[2]};
  NC_Feature_MakeLine(&f, point, end, NC_Unset, NC_Unset);
  NC_Feature_Draw(&f);
  NC_Feature_Destroy(&f);
}
