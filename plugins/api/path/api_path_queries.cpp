// The whole-path and feature queries of path handles: each reads feature i afresh into its own
// element, takes its values in the interface's layouts and drops it; nothing is cached.
#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/path/api_path.h"

namespace {

// Writes three doubles without a null test, so callers with an optional output check the pointer
// before the call.
void PutPoint(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Both spline kinds pass; the curve queries refuse every other feature type with -1.
bool IsApiSplineKind(int32_t type) { return type == kFeatSpline || type == kFeatSplineIJK; }

}  // namespace

extern "C" {

// ---- Whole path ----

int32_t qv_GetPathNumFeat(QvPathHandle path, int32_t* count) {
  if (!path || !count) return -1;
  return PathFeatCount(*path, count);
}

int32_t qv_GetPathBBox(QvPathHandle path, double* box6) {
  if (!path || !box6) return -1;
  CBox3d box;
  // The empty-path test has to come first: with a count of 0 the last index would be -1. On either
  // failure box6 is left unwritten.
  if (path->count() == 0 || !path->bbox(box, 0, path->count() - 1)) return -1;
  // The box keeps its largest corner first; plug-ins get the smallest first.
  box6[0] = box.min.x;
  box6[1] = box.min.y;
  box6[2] = box.min.z;
  box6[3] = box.max.x;
  box6[4] = box.max.y;
  box6[5] = box.max.z;
  return 0;
}

int32_t qv_GetPathDirection(QvPathHandle path, int32_t* ccw) {
  if (!path || !ccw || path->count() == 0) return -1;
  // The range is inclusive, so a path of 4 features is read from 0 to 3; the count test above
  // keeps the last index from becoming -1.
  CPathReader reader(path, 0, path->count() - 1);
  CSegReader segments(reader, xAccuracy, 1);
  int direction = 0;
  // When no direction can be told, the answer is -2 and ccw keeps its old value. Otherwise only a
  // direction of exactly 1 is reported as 1, and any other value as 0.
  if (!segments.is_clockwise(direction)) return -2;
  *ccw = direction == 1 ? 1 : 0;
  return 0;
}

// Searches inward from each end for the first motion feature, skipping features that cannot be
// read or do not move. With motion only at features 1 to 3 of 5, the start is taken from feature 1
// at parameter 0 and the end from feature 3 at parameter 1. Either output may be null, and its
// search is then skipped. A path without motion answers -3 when the start is wanted, and -4 when
// only the end is.
int32_t qv_GetPathEndPts(QvPathHandle path, double* start3, double* end3) {
  if (!path) return -1;
  const int32_t n = path->count();
  if (n == 0) return -2;
  CFeature f;
  if (start3) {
    int32_t i = 0;
    while (i < n && !(path->get(i, f) && IsMotionFeature(f))) ++i;
    if (i == n) return -3;
    PutPoint(start3, f.point_at(0));
  }
  if (end3) {
    int32_t i = n - 1;
    while (i >= 0 && !(path->get(i, f) && IsMotionFeature(f))) --i;
    // The downward search passes index 0 and stops at -1 when nothing moves; the bounds test
    // stands before the read in the loop, so -1 is never read.
    if (i < 0) return -4;
    PutPoint(end3, f.point_at(1));
  }
  return 0;
}

// ---- One feature ----

int32_t qv_GetPathFeat(QvPathHandle path, int32_t i, API_Feature** out) {
  if (!path) return -1;
  if (!out) return -2;
  CFeature f;
  // The feature is read before the API object is created, so a bad index leaves nothing to
  // release.
  if (!ReadApiPathFeat(path, i, f)) return -3;
  API_Feature* made = nullptr;
  if (qv_CreateEmptyFeat(&made) != 0 || !made) return -1;
  // The local feature is given up to the new object, which goes out only now that it is filled; on
  // every earlier return the caller's pointer is unchanged.
  made->feat = std::move(f);
  *out = made;
  return 0;
}

int32_t qv_GetPathFeatType(QvPathHandle path, int32_t i, int32_t* type) {
  if (!path || !type) return -1;
  return PathFeatApiType(*path, i, type);
}

int32_t qv_GetPathFeatName(QvPathHandle path, int32_t i, char* name32) {
  CFeature f;
  if (!name32 || !ReadApiPathFeat(path, i, f)) return -1;
  // The name travels with its length, so the copy into the caller's buffer is told how much text
  // there is.
  size_t n = 0;
  const char* text = FeatureTypeNameText(f, n);
  PutApiName32(name32, text, n);
  return 0;
}

// The length is zeroed before the read, so a failed read leaves 0 in the output, unlike the point
// and line queries, which leave theirs alone.
int32_t qv_GetPathFeatLen(QvPathHandle path, int32_t i, double* length) {
  if (!length) return -1;
  *length = 0;
  CFeature f;
  if (!ReadApiPathFeat(path, i, f)) return -1;
  *length = f.length();
  return 0;
}

int32_t qv_GetPathPoint(QvPathHandle path, int32_t i, double* point3) {
  CFeature f;
  if (!point3 || !ReadApiPathFeat(path, i, f) || f.type != kFeatPoint) return -1;
  PutPoint(point3, f.start());
  return 0;
}

int32_t qv_GetPathLine(QvPathHandle path, int32_t i, double* start3, double* end3) {
  if (!path || !start3 || !end3) return -1;
  TPt3d s, e;
  // The ends arrive in locals first; a feature refused here leaves both caller arrays unwritten.
  if (PathLineEnds(*path, i, &s, &e) != 0) return -1;
  PutPoint(start3, s);
  PutPoint(end3, e);
  return 0;
}

int32_t qv_GetPathLineIJK(QvPathHandle path, int32_t i, double* start3, double* startAxis3, double* end3,
                          double* endAxis3) {
  CFeature f;
  if (!start3 || !startAxis3 || !end3 || !endAxis3) return -1;
  // Only the two kinds with an axis at each end are accepted; any other line type gives -1,
  // although qv_GetPathLine may still serve it.
  if (!ReadApiPathFeat(path, i, f) || (f.type != kFeatLineIJK && f.type != kFeatRapidIJK)) return -1;
  PutPoint(start3, f.start());
  PutPoint(startAxis3, f.start_ijk());
  PutPoint(end3, f.end());
  PutPoint(endAxis3, f.end_ijk());
  return 0;
}

int32_t qv_GetPathArcEnds(QvPathHandle path, int32_t i, double* start3, double* end3, int32_t* ccw) {
  if (!path || !start3 || !end3 || !ccw) return -1;
  TPt3d s, e;
  int32_t d = 0;
  if (PathArcEnds(*path, i, &s, &e, &d) != 0) return -1;
  PutPoint(start3, s);
  PutPoint(end3, e);
  *ccw = d;
  return 0;
}

int32_t qv_GetPathArcAngles(QvPathHandle path, int32_t i, double* startAngle, double* endAngle) {
  if (!path || !startAngle || !endAngle) return -1;
  return PathArcAngles(*path, i, startAngle, endAngle);
}

int32_t qv_GetPathCircle(QvPathHandle path, int32_t i, double* centre3, double* radius) {
  if (!path || !centre3 || !radius) return -1;
  TPt3d c;
  // The radius pointer is handed straight to the helper, while the centre passes through a local
  // and is written only on success.
  if (PathArcCircle(*path, i, &c, radius) != 0) return -1;
  PutPoint(centre3, c);
  return 0;
}

// Reads just the spline's header. A plug-in calls this first to learn the counts, then sizes its
// arrays for qv_GetPathCurveData.
int32_t qv_GetPathCurve(QvPathHandle path, int32_t i, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  CFeature f;
  if (!degree || !knotCount || !pointCount) return -1;
  if (!ReadApiPathFeat(path, i, f) || !IsApiSplineKind(f.type) || !f.has_custom()) return -1;
  Geom::SplineHeader h;
  // Below, the degree is cut to its low 16 bits and read as signed: 3 stays 3, while 0xFFFF would
  // go out as -1. The two counts are passed on without that step.
  if (!f.spline_header(h)) return -1;
  *degree = int32_t(int16_t(h.degree));
  *knotCount = h.knot_count;
  *pointCount = h.ctrl_count;
  return 0;
}

// No array sizes are passed in, so the caller's three arrays must already be large enough for the
// counts reported by qv_GetPathCurve.
int32_t qv_GetPathCurveData(QvPathHandle path, int32_t i, int32_t* mults, double* knots, double* points4) {
  CFeature f;
  if (!mults || !knots || !points4) return -1;
  if (!ReadApiPathFeat(path, i, f) || !IsApiSplineKind(f.type)) return -1;
  Geom::Spline s;
  if (!f.get_spline(s)) return -1;
  WriteApiSplineData(s, mults, knots, points4);
  return 0;
}

int32_t qv_GetPathCTool(QvPathHandle path, int32_t i, int32_t* code, double* position3, qv_CToolValue* value) {
  if (!path) return -1;
  CFeature f;
  if (!ReadApiPathFeat(path, i, f)) return -2;
  if (f.type != kFeatCTool) return -3;
  // The conversion reads into locals first: a refused record leaves every output as it was.
  int32_t c = 0;
  TPt3d p;
  qv_CToolValue v;
  // The local starts as a copy of the caller's structure, so whatever the conversion does not set
  // goes back unchanged in the copy at the end.
  if (value) std::memcpy(&v, value, sizeof v);
  // A refused conversion is turned into -4 here, so that this exception does not leave through the
  // C interface.
  try {
    CToolDataToApi(f, &c, &p, value ? &v : nullptr);
  } catch (const BadConversionException&) {
    return -4;
  }
  // Each output is optional and is stored only after the whole conversion has succeeded.
  if (code) *code = c;
  if (position3) PutPoint(position3, p);
  if (value) std::memcpy(value, &v, sizeof v);
  return 0;
}

int32_t qv_GetPathFeatDwell(QvPathHandle path, int32_t i, int32_t* revolutions, double* amount) {
  CFeature f;
  if (!ReadApiPathFeat(path, i, f) || f.type != kFeatDwell) return -1;
  const FeatDwell& d = f.u.std_feat.feat_type.adwell;
  if (revolutions) *revolutions = d.mode;
  if (amount) *amount = d.amount;
  return 0;
}

int32_t qv_GetPathFeatCustom(QvPathHandle path, int32_t i, char* name32, double* pair2, double* value1,
                             double* value2, int32_t* length) {
  CFeature f;
  if (!ReadApiPathFeat(path, i, f) || f.type != kFeatMarker) return -1;
  WriteApiMarkerData(f, name32, pair2, value1, value2, length);
  return 0;
}

// The call has no buffer length, so the buffer must hold the whole field;
// qv_GetPathFeatCustomFieldInfo gives its size beforehand.
int32_t qv_GetPathFeatCustomFieldData(QvPathHandle path, int32_t i, const char* field, void* buffer) {
  CFeature f;
  if (!field || !buffer || !ReadApiPathFeat(path, i, f) || f.type != kFeatMarker || !f.has_custom()) return -1;
  // A field that does not lie wholly inside the block is refused and nothing is copied.
  return f.marker_field_data(field, buffer) ? 0 : -1;
}

int32_t qv_GetPathFeatCustomFieldInfo(QvPathHandle path, int32_t i, const char* field, int32_t* type,
                                      int32_t* offset, int32_t* size) {
  CFeature f;
  if (!field || !ReadApiPathFeat(path, i, f) || f.type != kFeatMarker || !f.has_custom()) return -1;
  // Locals serve as targets because the caller may pass null for any of the three, and a field
  // that is not found must leave them all unwritten.
  int32_t t = 0, o = 0, s = 0;
  if (!f.marker_field_info(field, &t, &o, &s)) return -1;
  if (type) *type = t;
  if (offset) *offset = o;
  if (size) *size = s;
  return 0;
}

int32_t qv_GetPathFeatPartMove(QvPathHandle path, int32_t i, int32_t* first, int32_t* second, double* p1,
                               double* p2, double* p3) {
  CFeature f;
  if (!ReadApiPathFeat(path, i, f) || f.type != kFeatPartMove) return -1;
  const PartMoveFeat& m = f.u.part_move;
  if (first) *first = m.a;
  if (second) *second = m.b;
  // Gathering the three pointers lets one loop copy them, with a null one skipped independently of
  // the others.
  double* out[3] = {p1, p2, p3};
  for (int k = 0; k < 3; ++k)
    if (out[k]) std::memcpy(out[k], m.p[k], sizeof m.p[k]);
  return 0;
}

int32_t qv_GetPathFeatAtt(QvPathHandle path, int32_t i, uint32_t n, int32_t* value) {
  // The number is unsigned, so one test covers both ends of 0 to 7: a plug-in's -1 arrives as
  // 4294967295 and is refused.
  if (n > 7 || !value) return -1;
  if (!path) return -1;
  return PathFeatAttField(*path, i, int32_t(n), value);
}

int32_t qv_SetPathFeatAtt(QvPathHandle path, int32_t i, uint32_t n, int32_t value) {
  if (n > 7 || !path) return -1;
  return SetPathFeatAttField(*path, i, int32_t(n), value);
}

int32_t qv_GetPathFeatRef(QvPathHandle path, int32_t i, int32_t* ref, int32_t* side) {
  CFeature f;
  if (!ref || !side || !ReadApiPathFeat(path, i, f)) return -1;
  // An unreadable feature gives -1, and a readable one of a kind that is not a move element gives
  // -2, so the caller can tell them apart.
  if (!IsMoveElemKind(f.type)) return -2;
  *ref = ApiRefFromGeoRef(f.u.std_feat.ref);
  *side = f.u.std_feat.generated;
  return 0;
}

int32_t qv_SetPathFeatRef(QvPathHandle path, int32_t i, int32_t ref, int32_t side) {
  CFeature f;
  if (!ReadApiPathFeat(path, i, f)) return -1;
  f.u.std_feat.ref = GeoRefFromApiRef(ref);
  // Only the low byte of the side is kept: 257 is stored as 1 and -1 as 255.
  f.u.std_feat.generated = uint8_t(side & 0xFF);
  // The edits so far are in the local feature; this puts it back into the path at the same index.
  path->put(i, f);
  return 0;
}

}  // extern "C"
