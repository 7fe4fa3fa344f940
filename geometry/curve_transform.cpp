/*
 * Both edits load a curve's stored spline into a local copy, change control points there, write
 * the copy back and only then mark the workgroup's curve list as changed, so a failure before the
 * write leaves the stored curve as it was.
 */
#include "geometry/curve_transform.h"

#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"

namespace {

// The type is tested first because GetCurveRecord takes a bare slot number.
bool LiveCurve(const GeoRef& curve, trCurve& rec) {
  return curve.type == kGeoCurve && IsValidGeo(curve) && GetCurveRecord(curve.slot, rec);
}

}  // namespace

bool TransformCurve(const GeoRef& curve, const trMatrix& m) {
  trCurve rec;
  if (!LiveCurve(curve, rec)) return false;
  const int16_t wg = GetCurWG();
  StoredSpline s;
  if (!LoadCurveData(wg, curve.slot, s) || s.ctrl.empty()) return false;
  for (Ctrl& c : s.ctrl) {
    TPt3d p{c.x, c.y, c.z};
    TransformPos(p, m);
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
  }
  if (!OverwriteCurveData(wg, curve.slot, s)) return false;
  MarkWGListChanged(wg, kGeoCurve);
  return true;
}

bool FitCurveToEndPoints(const GeoRef& curve) {
  trCurve rec;
  if (!LiveCurve(curve, rec)) return false;
  if ((rec.flags & kCurveClosed) != 0 || rec.t0 != 0 || rec.t1 != 1) return false;
  double a[3], b[3];
  if (!GetConnectedPointInCS(curve, 1, rec.cs, a) || !GetConnectedPointInCS(curve, 2, rec.cs, b)) return false;
  const int16_t wg = GetCurWG();
  StoredSpline s;
  // With a single control point, front and back would be the same element and the second end would
  // overwrite the first.
  if (!LoadCurveData(wg, curve.slot, s) || s.ctrl.size() < 2) return false;
  Ctrl& first = s.ctrl.front();
  Ctrl& last = s.ctrl.back();
  first.x = a[0], first.y = a[1], first.z = a[2];
  last.x = b[0], last.y = b[1], last.z = b[2];
  if (!OverwriteCurveData(wg, curve.slot, s)) return false;
  MarkWGListChanged(wg, kGeoCurve);
  return true;
}
