/*
 * Creates, clears, copies and swaps the path handles plug-ins hold, and converts references and
 * matrices between the interface's plain values and internal types. New handles come from one
 * allocator, so each starts as an opened path. The copying calls fill the new path before handing
 * it out.
 */
#include "plugins/api/path/api_path.h"

#include <utility>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathestock/stock_definition.h"

namespace {

// The reference type whose features name their source by index alone.
constexpr int32_t kBareIndexRefType = 4;

}  // namespace

CPath* NewApiPath() {
  auto* p = new CPath;
  if (!p->open(2, -1)) {
    delete p;
    return nullptr;
  }
  return p;
}

// Reads into a local first, so f keeps its old value when the read fails.
bool ReadApiPathFeat(CPath* path, int32_t i, CFeature& f) {
  if (!path || i < 0 || i >= path->count()) return false;
  CFeature read;
  if (!path->get(i, read)) return false;
  f = std::move(read);
  return true;
}

int32_t ApiRefFromGeoRef(const GeoRef& r) {
  // Slot 3 of type 2 gives 62, which GeoRefFromApiRef splits back; a bare index carries no type.
  return r.type == kBareIndexRefType ? r.slot : r.type + 20 * r.slot;
}

GeoRef GeoRefFromApiRef(int32_t value) {
  if (value < 0) return kNoGeoRef;
  return GeoRef{value / 20, value % 20};
}

trMatrix ApiMatrix(const double* m12, bool classify) {
  trMatrix m;
  // This class stands when classify is false.
  m.cls = 7;
  // Row-major, four values per row: row 1, column 3 is m12[7].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = m12[4 * r + c];
  if (classify) ClassifyMatrix(m);
  return m;
}

extern "C" {

int32_t qv_PathCreate(QvPathHandle* out) {
  if (!out) return -1;
  *out = NewApiPath();
  return 0;
}

int32_t qv_PathClear(QvPathHandle path) {
  if (!path) return -1;
  path->clear();
  return 0;
}

int32_t qv_PathCopy(QvPathHandle source, QvPathHandle* out) {
  if (!source || !out) return -1;
  CPath* p = NewApiPath();
  if (!p) return -1;
  // An empty source has no last index; its copy stays empty.
  if (source->count() > 0) source->copy_to(*p, 0, source->count() - 1);
  *out = p;
  return 0;
}

int32_t qv_PathSwap(QvPathHandle a, QvPathHandle b) {
  if (!a || !b) return -1;
  // The handles exchange their storage share and open flag: each then holds the other's path.
  std::swap(*a, *b);
  return 0;
}

int32_t qv_GetStockPath(int32_t op, int32_t workPiece, int32_t flag, QvPathHandle* out) {
  if (!out) return -1;
  *out = nullptr;
  CPathRgn region;
  trMatrix m;
  if (!GetLatheExtStockRegion(int16_t(op), workPiece, flag != 0 ? 1 : 0, region, nullptr, m) ||
      region.shape_count() == 0)
    return -1;
  const CPathShape& first = region.shapes().front();
  CPath* p = NewApiPath();
  if (!p) return -1;
  // Only the first shape is copied; an empty range yields an empty path.
  if (first.last >= first.first) region.path()->copy_to(*p, first.first, first.last);
  *out = p;
  return 0;
}

}  // extern "C"
