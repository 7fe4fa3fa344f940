/*
 * Answers plug-in evaluation calls: each export checks its raw handles and numbers, turns them
 * into the program's types and passes them to the program's own evaluators. Feature objects and
 * iterator flows go through EvalApiFeature, path and selected-shape elements through
 * EvalPathElement, and geometry numbers through EvaluableGeo and the curve parameter conversion.
 * Evaluated values land in local points and Put3 copies them out afterwards, a null array meaning
 * that the output is not wanted. The chain conversion also switches the current operation CS while
 * it runs and puts it back on the way out.
 */
#include "plugins/api/api_eval.h"

#include "geometry/coord_systems.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "machine/progitr/drill_expand.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/api_regions.h"
#include "plugins/api/api_shapes.h"
#include "plugins/host/feature_eval.h"

namespace {

// Callers send every output through here untested: a null array marks one that was not requested,
// and its local point, which the evaluator did not fill, is then not read.
void Put3(double* out, const TPt3d& p) {
  if (!out) return;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Element i of the path evaluated at t into point or tangent (one of them null): -1 for an index
// outside the elements, -2 when the element does not evaluate. The element is read into a local
// element whose custom data goes with it.
int32_t EvalPathElement(CPath* path, int32_t i, double t, double* point3, double* tangent3) {
  // The index must pass before get() is called. A path of 3 elements accepts 0 to 2; an index of 3
  // and a null path both give -1, as does a read that fails.
  if (!path || i < 0 || i >= path->count()) return -1;
  CFeature f;
  if (!path->get(i, f)) return -1;
  TPt3d p, v;
  // A failed evaluation returns before the copies, so the caller's array keeps what it held.
  if (!f.eval(t, point3 ? &p : nullptr, tangent3 ? &v : nullptr)) return -2;
  Put3(point3, p);
  Put3(tangent3, v);
  return 0;
}

// The entity a geometry number names when it is a point, line, circle or curve of the current
// workgroup.
bool EvaluableGeo(int32_t geometry, GeoRef& ref) {
  // The sign is tested before unpacking, so a negative number leaves ref as it was. For other
  // numbers ref is filled even when the answer is false.
  if (geometry < 0) return false;
  ref = UnpackGeoId(geometry);
  if (ref.type != kGeoPoint && ref.type != kGeoLine && ref.type != kGeoCircle && ref.type != kGeoCurve) return false;
  return IsValidGeo(ref);
}

// Narrows without a check, so CSArgOk has to pass first: 65537 would otherwise turn into CS 1.
// Only -1 is replaced by the current CS; 0 goes through as 0.
int16_t CSArg(int32_t cs) { return cs == -1 ? GetCurCS() : int16_t(cs); }

bool CSArgOk(int32_t cs) { return cs >= INT16_MIN && cs <= INT16_MAX; }

// The program's 16-bit operation number; 0 (never generated) outside its range.
int16_t OpArg(int32_t op) { return op >= INT16_MIN && op <= INT16_MAX ? int16_t(op) : int16_t(0); }

}  // namespace

extern "C" {

// ---- Feature objects --------------------------------------------------------------------------

int32_t qv_EvalFeat2(void* feature, double t, double* point3, double* toolAxis3, double* refAxis3) {
  if (!feature) return -1;
  TPt3d p, a, r;
  // Null addresses tell the evaluator which results to leave out. On failure none of the three
  // arrays is written.
  if (!EvalApiFeature(*static_cast<const API_Feature*>(feature), t, point3 ? &p : nullptr,
                      toolAxis3 ? &a : nullptr, refAxis3 ? &r : nullptr))
    return -2;
  Put3(point3, p);
  Put3(toolAxis3, a);
  Put3(refAxis3, r);
  return 0;
}

int32_t qv_EvalFeat(void* feature, double t, double* point3, double* toolAxis3) {
  return qv_EvalFeat2(feature, t, point3, toolAxis3, nullptr);
}
int32_t qv_EvalFeatPoint(void* feature, double t, double* point3) {
  return qv_EvalFeat2(feature, t, point3, nullptr, nullptr);
}
int32_t qv_EvalFeatTlAxis(void* feature, double t, double* toolAxis3) {
  return qv_EvalFeat2(feature, t, nullptr, toolAxis3, nullptr);
}
int32_t qv_EvalFeatTlHAxis(void* feature, double t, double* refAxis3) {
  return qv_EvalFeat2(feature, t, nullptr, nullptr, refAxis3);
}

// Asks the element itself for its tangent, where the point and the axes are evaluated from the
// whole feature object.
int32_t qv_EvalFeatTangent(void* feature, double t, double* tangent3) {
  if (!feature) return -1;
  if (!tangent3) return -2;
  TPt3d v;
  if (!static_cast<const API_Feature*>(feature)->feat.tangent_at(t, v)) return -3;
  Put3(tangent3, v);
  return 0;
}

// ---- Program iterator -------------------------------------------------------------------------

int32_t qv_EvalProgItrFeat(void* itr, int32_t flow, double t, double* point3, double* toolAxis3) {
  if (!itr) return -1;
  API_Feature f;
  // Covers both a flow without a feature and an element that does not evaluate; the plug-in sees
  // -2 for either.
  int32_t result = -2;
  if (GetFlowFeature(static_cast<const ProgItr*>(itr), flow, f)) {
    TPt3d p, a;
    if (EvalApiFeature(f, t, point3 ? &p : nullptr, toolAxis3 ? &a : nullptr, nullptr)) {
      Put3(point3, p);
      Put3(toolAxis3, a);
      result = 0;
    }
  }
  // Both outcomes come through here, so the flow's feature is released whether or not it
  // evaluated. An early return above would skip this.
  FreeApiFeature(f);
  return result;
}

int32_t qv_EvalProgItrPoint(void* itr, int32_t flow, double t, double* point3) {
  return qv_EvalProgItrFeat(itr, flow, t, point3, nullptr);
}
int32_t qv_EvalProgItrTlAxis(void* itr, int32_t flow, double t, double* toolAxis3) {
  return qv_EvalProgItrFeat(itr, flow, t, nullptr, toolAxis3);
}

// ---- Stored paths and selected shapes ---------------------------------------------------------

int32_t qv_EvalPathPoint(void* path, int32_t i, double t, double* point3) {
  // EvalPathElement takes a null point as "not wanted" and would report success without a result,
  // so the missing array is refused here.
  if (!point3) return -1;
  return EvalPathElement(static_cast<CPath*>(path), i, t, point3, nullptr);
}

int32_t qv_EvalPathTangent(void* path, int32_t i, double t, double* tangent3) {
  if (!tangent3) return -1;
  return EvalPathElement(static_cast<CPath*>(path), i, t, nullptr, tangent3);
}

int32_t qv_EvalSelShapePoint(int32_t shape, int32_t i, int32_t /*reserved*/, double t, double* point3) {
  if (!point3) return -1;
  // Folds the -2 of an element that does not evaluate into -1. A null path from the selection is
  // caught inside EvalPathElement.
  return EvalPathElement(SelectedShapePath(shape), i, t, point3, nullptr) == 0 ? 0 : -1;
}

int32_t qv_EvalSelShapeTangent(int32_t shape, int32_t i, int32_t /*reserved*/, double t, double* tangent3) {
  CPath* path = SelectedShapePath(shape);
  // Repeats the checks of EvalPathElement because the array is zeroed next: a bad index must leave
  // it untouched, while an element that does not evaluate leaves a zero vector and -1.
  if (!tangent3 || !path || i < 0 || i >= path->count()) return -1;
  Put3(tangent3, TPt3d{0, 0, 0});
  return EvalPathElement(path, i, t, nullptr, tangent3) == 0 ? 0 : -1;
}

// ---- Part geometry ----------------------------------------------------------------------------

int32_t qv_EvalGeoPoint(int32_t geometry, int32_t cs, double t, double* point3) {
  GeoRef ref;
  if (!point3 || !EvaluableGeo(geometry, ref) || !CSArgOk(cs)) return -1;
  // A point has no parameter, so t is ignored and the CS number goes on as the plug-in gave it.
  if (ref.type == kGeoPoint) return qv_GetGeoPoint(geometry, cs, point3);
  TPt3d p;
  // The plug-in's t is converted to the entity's own curve parameter before the evaluator sees it.
  if (!EvalGeoPointAt(ref, NormalizedToCurveParam(t, ref), CSArg(cs), p)) return -1;
  Put3(point3, p);
  return 0;
}

int32_t qv_EvalGeoTangent(int32_t geometry, int32_t cs, double t, double* tangent3) {
  GeoRef ref;
  // EvaluableGeo fills ref, so it has to stand before the type test in this chain. Points are
  // refused because they have no direction.
  if (!tangent3 || !EvaluableGeo(geometry, ref) || ref.type == kGeoPoint || !CSArgOk(cs)) return -1;
  TPt3d v;
  EvalGeoTangentAt(v, ref, NormalizedToCurveParam(t, ref), CSArg(cs));
  Put3(tangent3, v);
  return 0;
}

// ---- Geometry chains --------------------------------------------------------------------------

int32_t qv_GeoShapeToPath(const void* descriptor48, int32_t cs, void** path) {
  if (!path) return -1;
  *path = nullptr;
  // The range is tested before the number is narrowed for IsValidCS. Here 0 stands for the current
  // CS, unlike CSArg, where -1 does; negative numbers within 16 bits go on unchecked.
  if (cs > 0 && (cs > INT16_MAX || !IsValidCS(int16_t(cs)))) return -2;
  if (cs < INT16_MIN) return -2;
  const auto* given = static_cast<const ApiShapeToPathOptions*>(descriptor48);
  // The version is tested before the other options are used. A null record skips the test.
  if (given && given->version > 1) return -3;
  ApiShapeToPathOptions options;
  ShapeToPathOptionsOrDefault(given, options);
  if (options.startId < 0 || options.endId < 0 || !IsValidGeo(UnpackGeoId(options.startId)) ||
      !IsValidGeo(UnpackGeoId(options.endId)))
    return -4;
  const int16_t target = cs == 0 ? GetCurCS() : int16_t(cs);
  // The traversal reads the record's points in the operation CS: it is the target for the call
  // (a machine CS is handed through as it is).
  const uint16_t opCS = GetCurOpCS();
  // Shared state from here on: each return below has to put opCS back, failures included. A target
  // of 0 or less leaves the operation CS as it is.
  if (target > 0) SetCurOpCS(uint16_t(target));
  trShapeRec rec;
  if (!GeoShapeEndsToPathShape(options, target, rec)) {
    SetCurOpCS(opCS);
    return -4;
  }
  auto* p = new CPath;
  if (!p->open(2, -1)) {
    delete p;
    SetCurOpCS(opCS);
    return -4;
  }
  ShapeToPath(*p, rec, target);
  // Restored only after the conversion, which still runs under the target CS. The caller's pointer
  // is set last, so a failure leaves it null; on success the new path is the caller's.
  SetCurOpCS(opCS);
  *path = p;
  return 0;
}

// ---- Drill expansion --------------------------------------------------------------------------

int32_t qv_ExpandMDrillPath(void* path, void* outPath, int32_t flag, int32_t op) {
  // The casts pick the program's overload; with void pointers the call would come back to this
  // function. OpArg turns 70000 into 0 instead of cutting it to operation 4464.
  return qv_ExpandMDrillPath(static_cast<CPath*>(path), static_cast<CPath*>(outPath), flag, OpArg(op));
}

int32_t qv_ExpandMDrillPos(int32_t op, void* positionRecord72) {
  // The cast record pointer selects the program's overload here too.
  return qv_ExpandMDrillPos(OpArg(op), static_cast<MDrillPos*>(positionRecord72));
}

}  // extern "C"
