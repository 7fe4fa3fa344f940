#include "pathdata/regions/geo_plugin_queries.h"

#include <algorithm>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"

namespace {

// The selection read by qv_GetNextGeoSel: a copy taken at the reset, so that a chain trace that
// changes the selection flags cannot disturb the walk.
std::vector<GeoRef> g_selection;
size_t g_cursor = 0;

bool IsChainType(int32_t type) {
  return type == kGeoPoint || type == kGeoLine || type == kGeoCircle || type == kGeoCurve;
}

// The entity of a code; false when the code names nothing of the current workgroup.
bool EntityOf(int32_t code, GeoRef& out) {
  if (code < 0) return false;
  out = UnpackGeoId(code);
  return IsValidGeo(out);
}

int32_t CodeOf(const GeoRef& ref) {
  if (ref.slot <= 0 || !IsChainType(ref.type) || !IsValidGeo(ref)) return -1;
  return PackGeoId(ref);
}

void PutPt(double* v, const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// The shape record the traversal walks for a chain from first (entered at entry) to last (left
// at exit); points in the current operation CS.
bool MakeShapeRec(const GeoRef& first, double entry, const GeoRef& last, double exit,
                  bool reversed, trShapeRec& r) {
  const int16_t op = int16_t(GetCurOpCS());
  TPt3d s, e;
  if (!EvalGeoPointAt(first, entry, op, s) || !EvalGeoPointAt(last, exit, op, e)) return false;
  r = EmptyShapeRec();
  r.firstGeo = first;
  r.lastGeo = last;
  // The join at the far end of the first entity in the direction of travel.
  r.nextGeo = GetGeoConnect(first, reversed ? 1 : 2);
  if (r.nextGeo.slot <= 0 || !IsValidGeo(r.nextGeo)) r.nextGeo = kNoGeoRef;
  PutPt(r.startPt, s);
  PutPt(r.endPt, e);
  r.startParam = r.markStartParam = entry;
  r.endParam = r.markEndParam = exit;
  if (first.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(first.slot, false, c)) return false;
    const int32_t dir = int32_t(c.dir) == 1 ? 1 : 0;
    r.direction = reversed ? 1 - dir : dir;
  } else {
    r.direction = reversed ? 1 : 0;
  }
  r.forward = first.type == kGeoLine && !reversed ? 1 : 0;
  std::fill(std::begin(r.paramsValid), std::end(r.paramsValid), uint8_t{1});
  r.markCode = 2;
  return true;
}

}  // namespace

void qv_ResetGeoSelMode(int32_t kind) {
  GetGeoSelectList().CollectOfMode(kind, g_selection);
  g_cursor = 0;
}

void SetGeoSelSnapshot(std::vector<GeoRef> refs) {
  g_selection = std::move(refs);
  g_cursor = 0;
}

int32_t qv_GetNextGeoSel(int32_t* code) {
  while (g_cursor < g_selection.size()) {
    const GeoRef ref = g_selection[g_cursor++];
    if (ref.slot <= 0) continue;
    if (code) *code = PackGeoId(ref);
    return 0;
  }
  return -1;
}

int32_t qv_GetGeoConnect(int32_t code, int32_t* start, int32_t* end) {
  GeoRef ref;
  if (!EntityOf(code, ref)) return -1;
  if (!IsChainType(ref.type)) return -2;
  const int32_t s = CodeOf(GetGeoConnect(ref, 1));
  const int32_t e = CodeOf(GetGeoConnect(ref, 2));
  if (start) *start = s;
  if (end) *end = e;
  return 0;
}

int32_t qv_GetGeoType(int32_t code, int32_t* type) {
  // The interface's numbering of geometry types is its numbering of element types.
  int32_t t = -1;
  if (ToApiFeatType(UnpackGeoId(code).type, &t) != 0) return -1;
  if (type) *type = t;
  return 0;
}

int32_t qv_GetGeoLength(int32_t code, double* length) {
  GeoRef ref;
  if (!EntityOf(code, ref)) return -1;
  if (ref.type != kGeoLine && ref.type != kGeoCircle && ref.type != kGeoCurve) return -1;
  double sum = 0;
  trShapeRec r;
  if (MakeShapeRec(ref, 0.0, ref, 1.0, false, r)) {
    // The entity alone: the traversal ends on it whatever it is joined to.
    r.endsOnFirst = 1;
    CPath path;
    if (path.open(2, -1)) {
      ShapeToPath(path, r, int16_t(GetCurOpCS()));
      CFeature f;
      for (int32_t i = 0; i < path.count(); ++i)
        if (path.get(i, f)) sum += ShapeFeatureLength(f);
    }
  }
  if (length) *length = sum;
  return 0;
}

int32_t qv_GeoShapeToPath(const QvGeoShape* shape, int32_t cs, QvPathHandle* handle) {
  if (handle) *handle = nullptr;
  if (!shape || !handle) return -4;
  if (cs != 0 && (cs < 0 || cs > 32767 || !IsValidCS(int16_t(cs)))) return -2;
  if (shape->kind != 1) return -3;
  GeoRef first, last;
  if (!EntityOf(shape->first, first) || !EntityOf(shape->last, last)) return -4;
  const auto drawable = [](const GeoRef& g) {
    return g.type == kGeoLine || g.type == kGeoCircle || g.type == kGeoCurve;
  };
  if (!drawable(first) || !drawable(last)) return -4;
  trShapeRec r;
  if (!MakeShapeRec(first, shape->entry, last, shape->exit, shape->reversed != 0, r)) return -4;
  auto* path = new CPath;
  if (!path->open(2, -1)) {
    delete path;
    return -4;
  }
  ShapeToPath(*path, r, cs == 0 ? GetCurCS() : int16_t(cs));
  *handle = path;
  return 0;
}

int32_t qv_PathDelete(QvPathHandle handle) {
  if (!handle) return 0;
  handle->close();
  delete handle;
  return 0;
}
