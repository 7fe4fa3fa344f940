/*
 * Gives plug-ins indexed access to the paths of the selected shapes. Each call first resolves the
 * shape number with SelectedShapePath, and the element calls then copy one element into a local
 * CFeature through Element, so the getters cannot alter the path. Output pointers may be null, in
 * which case the value is skipped and the status still tells whether the element exists and has
 * the right type. Reversal and installation of a list are the two calls that change the shared
 * list.
 */
#include "plugins/api/geom/shape_list_api.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_regions.h"

namespace {

// Element `element` of shape `shape`; false for either outside the list.
bool Element(int32_t shape, int32_t element, CFeature& f) {
  CPath* p = SelectedShapePath(shape);
  if (!p || element < 0 || element >= p->count()) return false;
  return p->get(element, f);
}

void Put(double* out, const TPt3d& p) {
  if (!out) return;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

}  // namespace

double ShapeArcAngle(double x, double y, double cx, double cy, double r) {
  // A zero radius counts as ratio 1. Rounding can push the ratio just past 1 or -1, where acos
  // would give NaN, so both ends are set by hand.
  const double q = r != 0 ? (x - cx) / r : 1;
  const double a = q >= 1 ? 0 : q <= -1 ? 180 : std::acos(q) * 180 / M_PI;
  // The cosine cannot tell above from below: about (0, 0) with radius 10, (0, -10) gives 90 first
  // and 270 here.
  return y < cy ? 360 - a : a;
}

int32_t qv_GetNumSelShape(int32_t* count) {
  if (count) *count = SelectedShapeCount();
  return 0;
}

int32_t qv_GetSelShapeNumFeat(int32_t shape, int32_t* count) {
  CPath* p = SelectedShapePath(shape);
  if (!p) return -1;
  if (count) *count = p->count();
  return 0;
}

int32_t qv_GetSelShapePath(int32_t shape, void** path) {
  CPath* p = SelectedShapePath(shape);
  if (!p) return -1;
  if (path) *path = p;
  return 0;
}

int32_t qv_GetSelShapePoint(int32_t shape, int32_t element, double* pt3) {
  CFeature f;
  if (!Element(shape, element, f) || f.type != kFeatPoint) return -1;
  Put(pt3, f.start());
  return 0;
}

int32_t qv_GetSelShapeLine(int32_t shape, int32_t element, double* start3, double* end3) {
  CFeature f;
  if (!Element(shape, element, f) || (f.type != kFeatLine && f.type != kFeatRapid)) return -1;
  Put(start3, f.start());
  Put(end3, f.end());
  return 0;
}

int32_t qv_GetSelShapeCircle(int32_t shape, int32_t element, double* centre3, double* radius) {
  CFeature f;
  if (!Element(shape, element, f) || f.type != kFeatCircle) return -1;
  Put(centre3, FeatureCentre(f));
  if (radius) *radius = f.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t qv_GetSelShapeArcEnds(int32_t shape, int32_t element, double* start3, double* end3, int32_t* ccw) {
  CFeature f;
  if (!Element(shape, element, f) || f.type != kFeatCircle) return -1;
  Put(start3, f.start());
  Put(end3, f.end());
  if (ccw) *ccw = f.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetSelShapeArcAngles(int32_t shape, int32_t element, double* startAngle, double* endAngle) {
  CFeature f;
  if (!Element(shape, element, f) || f.type != kFeatCircle) return -1;
  const TPt3d c = FeatureCentre(f);
  const double r = f.u.std_feat.feat_type.acircle.radius;
  const TPt3d s = f.start(), e = f.end();
  const double a0 = ShapeArcAngle(s.x, s.y, c.x, c.y, r);
  double a1 = ShapeArcAngle(e.x, e.y, c.x, c.y, r);
  // The end lies on the arc's side of the start: above it counter-clockwise, below clockwise.
  if (f.u.std_feat.feat_type.acircle.direction != 0) {
    // Counter-clockwise from 350 to 10 gives an end of 370, a sweep of 20; equal angles become a
    // full turn of 360.
    if (a1 <= a0) a1 += 360;
  } else if (a1 >= a0) {
    // Clockwise from 10 to 350 gives an end of -10, again a sweep of 20.
    a1 -= 360;
  }
  if (startAngle) *startAngle = a0;
  if (endAngle) *endAngle = a1;
  return 0;
}

int32_t qv_GetSelShapeFeatLen(int32_t shape, int32_t element, double* length) {
  CFeature f;
  if (!Element(shape, element, f)) return -1;
  if (length) *length = f.length();
  return 0;
}

int32_t qv_GetSelShapeFeatType(int32_t shape, int32_t element, int32_t* type) {
  CFeature f;
  if (!Element(shape, element, f)) return -1;
  return ToApiFeatType(f.type, type);
}

int32_t qv_IsSelShapeCW(int32_t shape) {
  if (!SelectedShapePath(shape)) return -1;
  const SelectedShapesList& l = GetSelectedShapesList();
  // The flag is the lowest bit of the shape's depth, so odd depths read 1; a shape without a depth
  // entry reads 0.
  return size_t(shape) < l.depth.size() ? (l.depth[size_t(shape)] & 1) : 0;
}

int32_t qv_ReverseSelShape(int32_t shape) {
  CPath* p = SelectedShapePath(shape);
  if (!p) return -1;
  p->reverse();
  // The clockwise flag is read from the list and not from the path, so the list has to hear of the
  // reversal too.
  NoteSelectedShapeReversed(shape);
  return 0;
}

int32_t qv_SetShapesList(int32_t count, void** paths) {
  // A null array installs a list of zero shapes, whatever count says.
  InstallBorrowedShapesList(paths ? count : 0, reinterpret_cast<CPath* const*>(paths));
  return 0;
}
