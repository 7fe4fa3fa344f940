// The toolpaths of the part's operations for plug-ins: the stored paths read into path handles
// and replaced from them, the elements of the main toolpath read by index, and the attribute
// bits of a toolpath.
#include <cmath>
#include <cstring>

#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/path/api_path.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathe/run_time.h"

namespace {

// The operation event sent when an operation's toolpath changed.
constexpr int32_t kOpPathChangedEvent = 5;

bool HasToolpath(int32_t op) { return op >= 1 && op <= 16000 && GetOpStatus(int16_t(op)) == 2; }

bool IsMillOp(int16_t op) { return GetOpMachineType(op) == 0; }

// The stored kind of a path type: 0 and the kind; 1 when the operation cannot have one of that
// type (type 1 of a milling, type 2 of a lathe operation); -1 for a type outside 0 to 10.
int32_t KindOfType(int16_t op, int32_t type, int32_t& kind) {
  static const int32_t kFixed[] = {-1, -1, -1, 6, 7, 8, 10, 11, 12, 4, 14};
  if (type < 0 || type > 10) return -1;
  const bool millKind3 = IsMillOp(op) && GetMOpType(op) == 3;
  switch (type) {
    case 0: kind = millKind3 ? 3 : 0; return 0;
    case 1:
      if (IsMillOp(op)) return 1;
      kind = 3;
      return 0;
    case 2:
      if (!IsMillOp(op)) return 1;
      kind = millKind3 ? 0 : 3;
      return 0;
    default: kind = kFixed[type]; return 0;
  }
}

// A new handle holding a copy of the stored path (kind, the operation's slot); null when that
// path does not exist.
CPath* CopyStoredPath(int16_t op, int32_t kind) {
  CPath stored;
  OpenStoredPathIfAny(stored, GetOpDataIndex(op), kind);
  if (!stored.is_open()) return nullptr;
  CPath* copy = NewApiPath();
  if (copy && stored.count() > 0) stored.copy_to(*copy, 0, stored.count() - 1);
  stored.close();
  return copy;
}

// The toolpath (kind 0) read into a temporary path for the element queries; false when the
// operation has none.
bool OpenMainPath(int32_t op, CPath& path) {
  if (!HasToolpath(op)) return false;
  OpenStoredPathIfAny(path, GetOpDataIndex(int16_t(op)), 0);
  return path.is_open();
}

bool OpFeature(int32_t op, int32_t i, CFeature& f) {
  CPath path;
  if (!OpenMainPath(op, path)) return false;
  const bool ok = ReadApiPathFeat(&path, i, f);
  path.close();
  return ok;
}

void PutPoint(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Degrees of (x - cx) / r by its arc cosine, 360 minus it below the centre: a point straight below
// the centre on the +X side reads 360.
double OpArcAngle(const TPt3d& p, const TPt3d& c, double r) {
  const double k = (p.x - c.x) / r;
  double a = k <= -1 ? 180.0 : k >= 1 ? 0.0 : std::acos(k) * 180.0 / M_PI;
  if (p.y - c.y < 0) a = 360.0 - a;
  return a;
}

// Replaces the stored path (kind, slot) by the handle's elements and tells the operation's
// listeners.
void ReplaceStoredPath(int16_t op, int32_t kind, CPath& source, int32_t headerType) {
  const int16_t slot = GetOpDataIndex(op);
  if (StoredPathExists(int16_t(kind), slot)) DeleteStoredPath(int16_t(kind), slot);
  CPath stored;
  if (stored.open_ex(kind, slot, false, 1, headerType)) {
    stored.clear();
    if (source.count() > 0) source.copy_to(stored, 0, source.count() - 1);
    stored.close();
  }
  ClearOpPathAttrCache(op);
  ReportOpChanged(op);
  OpCallEventCallbacks(kOpPathChangedEvent, op, 0, nullptr);
}

}  // namespace

extern "C" {

// ---- Whole paths ----

int32_t qv_GetOpNumFeat(int32_t op, int32_t* count) {
  CPath path;
  if (!count || !OpenMainPath(op, path)) return -1;
  *count = path.count();
  path.close();
  return 0;
}

int32_t qv_GetOpPath(int32_t op, QvPathHandle* out) {
  if (!out || !HasToolpath(op)) return -1;
  CPath* copy = CopyStoredPath(int16_t(op), 0);
  if (!copy) copy = NewApiPath();  // a complete operation whose path is not stored: empty
  *out = copy;
  return copy ? 0 : -1;
}

int32_t qv_GetOpPathEx(int32_t op, int32_t type, QvPathHandle* out) {
  if (!out) return -1;
  *out = nullptr;
  if (type < 0 || type > 10) return -1;
  // An operation that does not exist has no path of any type.
  if (op < 1 || op > 16000 || GetOpStatus(int16_t(op)) == 0) return -1;
  int32_t kind = 0;
  const int32_t rc = KindOfType(int16_t(op), type, kind);
  if (rc != 0) return rc;
  CPath* copy = CopyStoredPath(int16_t(op), kind);
  if (!copy) return 1;
  *out = copy;
  return 0;
}

int32_t qv_GetOpPathEndPts(int32_t op, double* start3, double* end3) {
  CPath path;
  if (!OpenMainPath(op, path)) return -1;
  CPath* copy = NewApiPath();
  if (!copy) return -1;
  if (path.count() > 0) path.copy_to(*copy, 0, path.count() - 1);
  path.close();
  const int32_t rc = qv_GetPathEndPts(copy, start3, end3);
  qv_PathDelete(copy);
  return rc;
}

int32_t qv_GetOpPathAttr(int32_t op, int32_t bit, int32_t* has) {
  if (!has || !HasToolpath(op)) return -1;
  // One bit at a time: a combination (or any other value) has none.
  const bool single = bit == 1 || bit == 2 || bit == 4 || bit == 16 || bit == 32;
  *has = single && OpPathHasAttr(int16_t(op), bit) ? 1 : 0;
  return 0;
}

int32_t qv_SetOpPath(int32_t op, QvPathHandle path) {
  if (!path || !HasToolpath(op)) return -1;
  ReplaceStoredPath(int16_t(op), 0, *path, 1);
  return 0;
}

int32_t qv_SetOpPathEx(int32_t op, int32_t type, QvPathHandle path) {
  if (type < 0 || type > 10) return -2;
  if (!path || !HasToolpath(op)) return -1;
  int32_t kind = 0;
  if (KindOfType(int16_t(op), type, kind) != 0) return -1;
  ReplaceStoredPath(int16_t(op), kind, *path, path->type());
  return 0;
}

// ---- Elements of the toolpath ----

int32_t qv_GetOpFeatType(int32_t op, int32_t i, int32_t* type) {
  CFeature f;
  if (!type || !OpFeature(op, i, f)) return -1;
  return ToApiFeatType(f.type, type);
}

int32_t qv_GetOpPoint(int32_t op, int32_t i, double* point3) {
  CFeature f;
  if (!point3 || !OpFeature(op, i, f) || f.type != kFeatPoint) return -1;
  PutPoint(point3, f.start());
  return 0;
}

int32_t qv_GetOpLine(int32_t op, int32_t i, double* start3, double* end3) {
  CFeature f;
  if (!start3 || !end3 || !OpFeature(op, i, f) || (f.type != kFeatLine && f.type != kFeatRapid)) return -1;
  PutPoint(start3, f.start());
  PutPoint(end3, f.end());
  return 0;
}

int32_t qv_GetOpLineIJK(int32_t op, int32_t i, double* start3, double* end3, double* startAxis3, double* endAxis3) {
  CFeature f;
  if (!start3 || !end3 || !startAxis3 || !endAxis3) return -1;
  if (!OpFeature(op, i, f) || (f.type != kFeatLineIJK && f.type != kFeatRapidIJK)) return -1;
  PutPoint(start3, f.start());
  PutPoint(end3, f.end());
  PutPoint(startAxis3, f.start_ijk());
  PutPoint(endAxis3, f.end_ijk());
  return 0;
}

int32_t qv_GetOpArcEnds(int32_t op, int32_t i, double* start3, double* end3, int32_t* ccw) {
  CFeature f;
  if (!start3 || !end3 || !ccw || !OpFeature(op, i, f) || !IsCircleKind(f.type)) return -1;
  PutPoint(start3, f.start());
  PutPoint(end3, f.end());
  *ccw = f.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetOpArcAngles(int32_t op, int32_t i, double* startAngle, double* endAngle) {
  CFeature f;
  if (!startAngle || !endAngle || !OpFeature(op, i, f) || !IsCircleKind(f.type)) return -1;
  const FeatCircle& arc = f.u.std_feat.feat_type.acircle;
  const TPt3d c = FeatureCentre(f);
  const double s = OpArcAngle(f.start(), c, arc.radius);
  double e = OpArcAngle(f.end(), c, arc.radius);
  if (arc.direction != 0) {
    if (s >= e) e += 360.0;
  } else if (e >= s) {
    e -= 360.0;
  }
  *startAngle = s;
  *endAngle = e;
  return 0;
}

int32_t qv_GetOpCircle(int32_t op, int32_t i, double* centre3, double* radius) {
  CFeature f;
  if (!centre3 || !radius || !OpFeature(op, i, f) || !IsCircleKind(f.type)) return -1;
  PutPoint(centre3, FeatureCentre(f));
  *radius = f.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t qv_GetOpCTool(int32_t op, int32_t i, int32_t* code, double* position3) {
  CFeature f;
  if (!code || !OpFeature(op, i, f) || f.type != kFeatCTool) return -1;
  *code = f.u.ctool.code;
  if (position3) std::memcpy(position3, f.u.ctool.operand, sizeof f.u.ctool.operand);
  return 0;
}

int32_t qv_GetOpCurve(int32_t op, int32_t i, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  CPath path;
  if (!OpenMainPath(op, path)) return -1;
  const int32_t rc = qv_GetPathCurve(&path, i, degree, knotCount, pointCount);
  path.close();
  return rc;
}

int32_t qv_GetOpCurveData(int32_t op, int32_t i, int32_t* mults, double* knots, double* points4) {
  CPath path;
  if (!OpenMainPath(op, path)) return -1;
  const int32_t rc = qv_GetPathCurveData(&path, i, mults, knots, points4);
  path.close();
  return rc;
}

}  // extern "C"

// ---- Run times, one value each ----

extern "C" {

int32_t qv_GetOpStartTime(const RunTimeCalc* info, int32_t op, double* seconds) {
  return qv_GetOpRunTimeInfo(info, op, seconds, nullptr, nullptr, nullptr);
}

int32_t qv_GetOpEndTime(const RunTimeCalc* info, int32_t op, double* seconds) {
  return qv_GetOpRunTimeInfo(info, op, nullptr, seconds, nullptr, nullptr);
}

int32_t qv_GetOpFeedLength(const RunTimeCalc* info, int32_t op, double* length) {
  return qv_GetOpRunTimeInfo(info, op, nullptr, nullptr, length, nullptr);
}

int32_t qv_GetOpRapidLength(const RunTimeCalc* info, int32_t op, double* length) {
  return qv_GetOpRunTimeInfo(info, op, nullptr, nullptr, nullptr, length);
}

}  // extern "C"
