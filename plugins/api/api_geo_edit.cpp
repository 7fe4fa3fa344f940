#include "plugins/api/api_geo_edit.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "exchange/text/engraving.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/georef.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "services/res_access.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "plugins/api/api_geo_queries.h"
#include "plugins/api/api_selection.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/api_shapes.h"

namespace {

GeoEditApiHooks gHooks;

bool PartOpen() { return rPart.open != 0 && refnums.docRefNum > 0; }

// An entity of the current workgroup that exists and is not deleted.
bool Live(const GeoRef& ref) { return ref.slot > 0 && IsValidGeo(ref); }

// The editing functions' checks: -1 for a number that is not above 0, of another type or out of
// its list's range, -2 for a deleted entity, else 0.
int32_t EditCheck(int32_t id, int32_t type, GeoRef& ref) {
  if (id <= 0) return -1;
  ref = UnpackGeoId(id);
  if (ref.type != type || ref.slot <= 0 || !IsGeoRefInRange(ref, false)) return -1;
  return IsValidGeo(ref) ? 0 : -2;
}

// The end of an edit: the entity now lives in the current CS, its list is saved with the part,
// and the window is redrawn only for a redraw flag of exactly 1.
void FinishEdit(const GeoRef& ref, int32_t redraw) {
  MarkWGListChanged(GetCurWG(), ref.type);
  if (redraw == 1) RefreshGeoWindow(false, nullptr);
}

void Put3(double* out, const double* in) { std::memcpy(out, in, 3 * sizeof(double)); }

// The curve functions' checks: -1 for a number naming no entity, -2 for one that is no curve.
int32_t CurveCheck(int32_t id, GeoRef& ref) {
  ref = UnpackGeoId(id);
  if (!Live(ref)) return -1;
  return ref.type == kGeoCurve ? 0 : -2;
}

}  // namespace

void SetGeoEditApiHooks(const GeoEditApiHooks& hooks) { gHooks = hooks; }
const GeoEditApiHooks& GetGeoEditApiHooks() { return gHooks; }

extern "C" {

int32_t qv_CreatePoint(const double* point, int32_t draw) {
  if (!PartOpen()) return -1;
  if (!point) return kGeoPoint;
  trPoint rec{};
  rec.x = point[0];
  rec.y = point[1];
  rec.z = point[2];
  rec.kind = 0;
  rec.ref1 = rec.ref2 = kNoGeoRef;
  return CreatePoint(GetCurWG(), rec, false, draw != 0) * 20 + kGeoPoint;
}

int32_t qv_CreateLineEx(const double* start, const double* end, int32_t orient, int32_t draw) {
  if (!PartOpen()) return -1;
  if (!start || !end) return kGeoLine;
  trLine rec{};
  Put3(rec.start, start);
  Put3(rec.end, end);
  rec.feed = 1;
  rec.kind = 16;
  rec.join1 = rec.join2 = kNoGeoRef;
  return CreateLine(GetCurWG(), rec, orient != 0, draw != 0) * 20 + kGeoLine;
}

int32_t qv_CreateLine(const double* start, const double* end, int32_t draw) {
  return qv_CreateLineEx(start, end, 1, draw);
}

int32_t qv_CreateCircle(const double* centre, double radius, int32_t draw) {
  if (!PartOpen()) return -1;
  if (!centre) return kGeoCircle;
  trCircle rec{};
  rec.radius = radius;
  Put3(rec.centre, centre);
  rec.dir = 1;
  rec.kind = 20;
  rec.join1 = rec.join2 = kNoGeoRef;
  return CreateCircle(GetCurWG(), rec, draw != 0) * 20 + kGeoCircle;
}

int32_t qv_CreateCurve(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                       const double* knots, const double* points) {
  if (!PartOpen()) return -1;
  if (!CurveDataFits(degree, knotCount, pointCount, multiplicities, knots, points)) return kGeoCurve;
  Geom::Spline spline;
  SplineFromCurveData(degree, knotCount, pointCount, multiplicities, knots, points, true, spline);
  const int32_t slot = CreateCurve(GetCurWG(), spline);
  if (slot > 0) RefreshGeoWindow(false, nullptr);
  return slot * 20 + kGeoCurve;
}

int32_t qv_CreatePolyLine(int32_t count, const double* points) {
  if (count < 2 || !points) return -1;
  CPath path;
  if (!path.open(2, -1)) return 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const double* a = points + 3 * i;
    CFeature f;
    path.append(MakeBulgeFeature({a[0], a[1], a[2]}, {a[3], a[4], a[5]}, 0.0, f));
  }
  const double* first = points;
  const double* last = points + 3 * (count - 1);
  MakeGeoOptions o;
  o.closeChain = std::fabs(first[0] - last[0]) <= xAccuracy && std::fabs(first[1] - last[1]) <= xAccuracy &&
                         std::fabs(first[2] - last[2]) <= xAccuracy
                     ? 1
                     : 0;
  o.draw = 1;
  o.jointTol = 2e-4 * UnitTolerance();
  CPathReader reader(&path);
  reader.make_geometry(o);
  return 0;
}

int32_t qv_CreateShape(int32_t count, const double* points) {
  CPath path;
  if (!path.open(2, -1)) return 0;
  ShapeFromBulgePoints(points, count, 0.0, path);
  return PathToGeometry(path, 1e-12, true);
}

int32_t qv_CreateShape3d(int32_t count, const double* points) {
  CPath path;
  if (!path.open(2, -1)) return 0;
  ShapeFromBulgePoints3d(points, count, path);
  return PathToGeometry(path, 1e-12, true);
}

int32_t qv_EditPoint(int32_t id, const double* position, int32_t redraw) {
  GeoRef ref;
  if (const int32_t r = EditCheck(id, kGeoPoint, ref)) return r;
  if (!position) return -1;
  trPoint rec;
  if (!GetPointRecord(ref.slot, false, rec)) return -1;
  rec.x = position[0];
  rec.y = position[1];
  rec.z = position[2];
  rec.cs = GetCurCS();
  PutPointRecord(ref.slot, false, rec);
  FinishEdit(ref, redraw);
  return 0;
}

int32_t qv_EditLine(int32_t id, const double* start, const double* end, int32_t redraw) {
  GeoRef ref;
  if (const int32_t r = EditCheck(id, kGeoLine, ref)) return r;
  if (!start || !end) return -1;
  trLine rec;
  if (!GetLineRecord(ref.slot, false, rec)) return -1;
  Put3(rec.start, start);
  Put3(rec.end, end);
  rec.cs = GetCurCS();
  PutLineRecord(ref.slot, false, rec);
  FinishEdit(ref, redraw);
  return 0;
}

int32_t qv_EditCircle(int32_t id, const double* centre, double radius, int32_t redraw) {
  GeoRef ref;
  if (const int32_t r = EditCheck(id, kGeoCircle, ref)) return r;
  if (!centre) return -1;
  trCircle rec;
  if (!GetCircleRecord(ref.slot, false, rec)) return -1;
  Put3(rec.centre, centre);
  rec.radius = radius;
  rec.cs = GetCurCS();
  PutCircleRecord(ref.slot, false, rec);
  FinishEdit(ref, redraw);
  return 0;
}

int32_t qv_EditCurve(int32_t id, int32_t degree, int32_t knotCount, int32_t pointCount,
                     const int32_t* multiplicities, const double* knots, const double* points, int32_t redraw) {
  GeoRef ref;
  if (const int32_t r = EditCheck(id, kGeoCurve, ref)) return r;
  // Arrays that cannot be a spline would leave the curve without data: refused like a bad number.
  if (!CurveDataFits(degree, knotCount, pointCount, multiplicities, knots, points)) return -1;
  Geom::Spline spline;
  SplineFromCurveData(degree, knotCount, pointCount, multiplicities, knots, points, true, spline);
  const int16_t wg = GetCurWG();
  if (!ReplaceCurveSpline(wg, ref.slot, spline)) return -1;
  SetGeoCS(ref, GetCurCS());
  SetCurveParamRange(wg, ref.slot, 0.0, 1.0);
  FinishEdit(ref, redraw);
  return 0;
}

int32_t qv_CurveElevateDegree(int32_t id, int32_t degree) {
  GeoRef ref;
  if (const int32_t r = CurveCheck(id, ref)) return r;
  const int16_t wg = GetCurWG();
  Geom::Spline spline;
  if (!LoadCurveSpline(wg, ref.slot, spline)) return 0;
  if (degree > spline.degree() && spline.elevate_degree(degree)) {
    ReplaceCurveSpline(wg, ref.slot, spline);
    MarkWGListChanged(wg, kGeoCurve);
  }
  return 0;
}

int32_t qv_CurveInsertKnot(int32_t id, double t, double tolerance) {
  GeoRef ref;
  if (const int32_t r = CurveCheck(id, ref)) return r;
  const int16_t wg = GetCurWG();
  Geom::Spline spline;
  if (!LoadCurveSpline(wg, ref.slot, spline)) return 0;
  spline.insert_knot(t, tolerance);
  spline.ToBezier();
  ReplaceCurveSpline(wg, ref.slot, spline);
  SetCurveParamRange(wg, ref.slot, 0.0, 1.0);
  MarkWGListChanged(wg, kGeoCurve);
  return 0;
}

int32_t qv_CurveReInterpolate(int32_t id, int32_t count, const double* points, int32_t closed, int32_t type) {
  GeoRef ref;
  if (const int32_t r = CurveCheck(id, ref)) return r;
  if (!gHooks.interpolateCurve) return -3;
  const GeoRef temp = UnpackGeoId(gHooks.interpolateCurve(count, points, closed, type));
  if (temp.type != kGeoCurve || !Live(temp)) return -3;
  const int16_t wg = GetCurWG();
  Geom::Spline spline;
  const bool read = LoadCurveSpline(wg, temp.slot, spline);
  DeleteGeo(temp, false, false, true);
  if (!read) return -3;
  ReplaceCurveSpline(wg, ref.slot, spline);
  SetCurveParamRange(wg, ref.slot, 0.0, 1.0);
  MarkWGListChanged(wg, kGeoCurve);
  return 0;
}

int32_t qv_CurveParam(int32_t id, const double* point, double* param, int32_t tolerance) {
  if (param) *param = 0;
  GeoRef ref;
  if (const int32_t r = CurveCheck(id, ref)) return r;
  if (!point || !param) return -3;
  int32_t degree = 0, knotCount = 0, pointCount = 0;
  if (qv_GetGeoCurve(id, &degree, &knotCount, &pointCount) != 0 || knotCount <= 0 || pointCount <= 0) return -3;
  int32_t ownCS = 0;
  if (qv_GetGeoCS(id, &ownCS) != 0) return -3;
  std::vector<int32_t> mult(static_cast<size_t>(knotCount));
  std::vector<double> knots(static_cast<size_t>(knotCount)), ctrl(static_cast<size_t>(pointCount) * 4);
  if (qv_GetGeoCurveData(id, 0, mult.data(), knots.data(), ctrl.data()) != 0) return -4;
  // The control points on the screen, from the curve's own CS through the part's frame.
  const trMatrix* toPart = GetCSMatrix(int16_t(ownCS));
  for (int32_t i = 0; i < pointCount; ++i) {
    double* c = &ctrl[size_t(i) * 4];
    TPt3d p{c[0], c[1], c[2]};
    if (toPart) TransformPos(p, *toPart);
    WorldToView(&p);
    c[0] = p.x;
    c[1] = p.y;
    c[2] = p.z;
  }
  if (!gHooks.setFeatCurve) return -5;
  API_Feature feature;
  if (gHooks.setFeatCurve(&feature, degree, knotCount, pointCount, mult.data(), knots.data(), ctrl.data()) != 0)
    return -6;
  const TPt3d target{point[0], point[1], 0.0};
  const double t = feature.feat.param(target);
  TPt3d onCurve{};
  const bool evaluated = feature.feat.eval(t, &onCurve, nullptr);
  FreeApiFeature(feature);
  if (!evaluated) return -6;
  const double tol = double(tolerance);
  if (std::fabs(onCurve.x - point[0]) > tol || std::fabs(onCurve.y - point[1]) > tol) return -7;
  *param = t;
  return 0;
}

int32_t qv_ConnectFeats(int32_t first, int32_t second, int32_t point) {
  const GeoRef a = UnpackGeoId(first), b = UnpackGeoId(second), p = UnpackGeoId(point);
  if (!Live(a)) return -1;
  if (!Live(b)) return -2;
  if (p.type != kGeoPoint || !Live(p)) return -3;
  if (!JoinEntitiesAtPoint(a, b, p, false)) return -4;
  return 0;
}

int32_t qv_DeleteGeo(int32_t id) {
  const GeoRef ref = UnpackGeoId(id);
  if (!Live(ref)) return -1;
  DeleteGeo(ref, false, false, true);
  return 0;
}

int32_t qv_DupSelFeats(int32_t source, int32_t target) {
  if (source < INT16_MIN || source > INT16_MAX) return -1;
  if (target < INT16_MIN || target > INT16_MAX) return -2;
  return DupSelectedFeatures(int16_t(source), int16_t(target));
}

int32_t qv_DeleteWG(int32_t wg) {
  if (!PartOpen()) return -1;
  const WGRec* r = GetWGRec(int16_t(wg));
  if (wg < 1 || !r || !r->inUse || WGNumberToIndex(int16_t(wg)) == 0) return -2;
  // The last workgroup of the part stays.
  if (GetWGListCount() <= 1) return 0;
  if (GetCurWG() == wg) {
    const int16_t index = WGNumberToIndex(int16_t(wg));
    SetCurWG(GetWGListEntry(index == 1 ? 2 : 1));
  }
  DeleteWorkgroup(int16_t(wg));
  return 0;
}

int32_t qv_DeleteCS(int32_t cs) {
  if (!PartOpen()) return -1;
  if (cs < 0 || cs >= GetCSCount() || !IsValidCS(int16_t(cs))) return -2;
  const int16_t previous = GetCurCS();
  if (!SetCurCS(int16_t(cs), true)) return -3;
  if (gHooks.deleteCurrentCS) gHooks.deleteCurrentCS();
  if (previous != cs && IsValidCS(previous)) SetCurCS(previous, true);
  return 0;
}

int32_t qv_DeleteWithUndo(int32_t kind) {
  if (kind < 0 || kind > 6) return -1;
  if (!gHooks.deleteWithUndo) return -1;
  return gHooks.deleteWithUndo(kind);
}

int32_t qv_ClearGeoSel(int32_t notify) {
  GetGeoSelectList().Clear(notify != 0);
  return qv_UpdateProcessesFromSelection();
}

int32_t qv_ClearGeoSelEx(int32_t type, int32_t redraw) {
  CSelectList& sel = GetGeoSelectList();
  sel.RemoveAllOfKind(type, redraw != 0);
  if (type == 3) {
    if (const auto drop = GetSelectListDrawHooks().discardShapeList) drop(redraw != 0);
  }
  return 0;
}

int32_t qv_EngraveText(const char* text) {
  if (!text || text[0] == 0 || std::strlen(text) > 255) return -1;
  // An open engraving dialog keeps its own copy of the defaults: it gives them back first.
  if (gHooks.closeEngravingDialog) gHooks.closeEngravingDialog();
  return EngraveTextFromPlugin(text);
}

}  // extern "C"
