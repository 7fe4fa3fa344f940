// Regions and region containers for plug-ins: containers of their own, the loops of a region read
// one by one as path handles, boxes, direction and depth, splines, reversal and transforms,
// offsets, the point test, intersection and union, and the split of a region at an axis plane
// into the path of its cut side. The region objects themselves (create, copy, fill, delete) are
// in plugins/api/api_regions.cpp.
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/path/api_path.h"
#include "plugins/api/qv_plugin.h"

namespace {

CPathRgn* Rgn(void* region) { return static_cast<CPathRgn*>(region); }

bool LoopIndexOk(CPathRgn& r, int32_t i) { return i >= 0 && i < r.shape_count(); }

void PutBox(const CBox3d& b, double* out4) {
  out4[0] = b.min.x;
  out4[1] = b.min.y;
  out4[2] = b.max.x;
  out4[3] = b.max.y;
}

// A new region of its own path holding the boolean of a and b.
int32_t RegionBoolean(void* a, void* b, void** out, bool unite) {
  if (!a) return -1;
  if (!b) return -2;
  if (!out) return -3;
  CPathRgn& ra = *Rgn(a);
  CPathRgn& rb = *Rgn(b);
  if (ra.has_splines() || rb.has_splines()) return -4;
  // Made with direction 1 at depth 0; the boolean then gives it the direction and depth of the
  // operand it builds on.
  auto result = std::make_unique<CPathRgn>(1, 0.0);
  RgnBoolStatus status;
  if (unite)
    RgnUnion(status, ra, rb, *result, PluginRgnBoolOptions(true));
  else
    RgnIntersect(status, ra, rb, *result, PluginRgnBoolOptions(false));
  *out = result.release();
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_NewRegionContainer(void** out) {
  if (!out) return -1;
  CRgnContainer* c = nullptr;
  // Mode 1 with the temporary flag: a new path of its own with an empty region table.
  OpenRgnPath(&c, 2, -1, 1, true);
  *out = c;
  return 0;
}

int32_t qv_GetRegionNumLoops(void* region, int32_t* count) {
  if (!region || !count) return -1;
  *count = Rgn(region)->shape_count();
  return 0;
}

int32_t qv_GetRegionLoop(void* region, int32_t index, QvPathHandle* out) {
  if (!region || !out) return -1;
  CPathRgn& r = *Rgn(region);
  if (!LoopIndexOk(r, index)) return -2;
  CPath* p = NewApiPath();
  if (!p) return -1;
  CPathShapeReader reader(r, index);
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) p->append(reader.current(f));
  *out = p;
  return 0;
}

int32_t qv_GetRegionLoopOuter(void* region, int32_t index, int32_t* outer) {
  if (!region || !outer) return -1;
  CPathRgn& r = *Rgn(region);
  if (!LoopIndexOk(r, index)) return -2;
  *outer = r.shapes()[size_t(index)].outer != 0 ? 1 : 0;
  return 0;
}

int32_t qv_GetRegionLoopBBox(void* region, int32_t index, double* box4) {
  if (!region || !box4) return -1;
  CPathRgn& r = *Rgn(region);
  if (!LoopIndexOk(r, index)) return -2;
  PutBox(r.shapes()[size_t(index)].bbox(r.path()), box4);
  return 0;
}

int32_t qv_GetRegionBBox(void* region, double* box4) {
  if (!region || !box4) return -1;
  PutBox(Rgn(region)->bbox(), box4);
  return 0;
}

int32_t qv_GetRegionDirection(void* region, int32_t* direction) {
  if (!region || !direction) return -1;
  *direction = Rgn(region)->direction() == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetRegionDepth(void* region, double* depth) {
  if (!region) return -1;
  if (!depth) return -2;
  *depth = Rgn(region)->z();
  return 0;
}

int32_t qv_SetRegionDepth(void* region, double depth) {
  if (!region) return -1;
  // Only the depth value: the loops keep their features and boxes (set_z would move the
  // features too). The loops are copied unchanged into a region at the new depth, which then
  // takes the old region's place.
  CPathRgn& r = *Rgn(region);
  const bool hadBox = r.box_valid();
  const CBox3d box = hadBox ? r.bbox() : CBox3d{};
  CPathRgn moved(r.direction(), depth);
  moved.append_region(r);
  if (hadBox) moved.set_bbox(box);
  r.swap(moved);
  return 0;
}

int32_t qv_RegionHasSplines(void* region, int32_t* has) {
  if (!region || !has) return -1;
  *has = Rgn(region)->has_splines() ? 1 : 0;
  return 0;
}

int32_t qv_SegmentRegionSplines(void* region) {
  if (!region) return -1;
  // At the geometric tolerance: a tolerance of 0 cuts a curve into its bare chord.
  Rgn(region)->segment_splines(xAccuracy);
  return 0;
}

int32_t qv_ReverseRegion(void* region) {
  if (!region) return -1;
  Rgn(region)->reverse(false);
  return 0;
}

int32_t qv_TransformRegion(void* region, const double* matrix12) {
  if (!region || !matrix12) return -1;
  Rgn(region)->transform(ApiMatrix(matrix12));
  return 0;
}

int32_t qv_OffsetRegion(void* region, double distance) {
  if (!region) return -1;
  CPathRgn& r = *Rgn(region);
  if (r.has_splines()) return -3;
  const CIndexIncStamper stamper(0);
  r.offset(distance, 0, nullptr, &stamper);
  return 0;
}

int32_t qv_PointInRegion(void* region, const double* point3, int32_t* inside) {
  if (!region || !point3 || !inside) return -1;
  *inside = 0;
  CPathRgn& r = *Rgn(region);
  if (r.has_splines()) return -3;
  bool onLoop = false;
  *inside = r.contains_point(TPt3d{point3[0], point3[1], point3[2]}, &onLoop) ? 1 : 0;
  return onLoop ? -2 : 0;
}

int32_t qv_IntersectRegions(void* a, void* b, void** out) { return RegionBoolean(a, b, out, false); }

int32_t qv_UnionRegions(void* a, void* b, void** out) { return RegionBoolean(a, b, out, true); }

int32_t qv_SplitRegion(void* region, int32_t axis, QvPathHandle* out) {
  if (!region || !out || (axis != 0 && axis != 1)) return -1;
  CPathRgn& r = *Rgn(region);
  CPathRgn high, low;
  // The cut edges carry bit 0 of attribute field 0, which is what finds them below.
  SplitRgnByPlane(r, axis, 0.0, 1, high, low);
  if (low.shape_count() == 0) return -1;
  std::vector<CFeature> loop;
  {
    CPathShapeReader reader(low, 0);
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) loop.push_back(reader.current(f));
  }
  const size_t n = loop.size();
  size_t cut = 0;
  while (cut < n && !FeatureIsMarked(loop[cut], false)) ++cut;
  if (cut == n) return -2;
  // From the first cut feature on, round the loop: past the cut features, then everything up to
  // the next cut feature.
  size_t k = 0;
  while (k < n && FeatureIsMarked(loop[(cut + k) % n], false)) ++k;
  CPath* p = NewApiPath();
  if (!p) return -1;
  for (; k < n && !FeatureIsMarked(loop[(cut + k) % n], false); ++k) p->append(loop[(cut + k) % n]);
  *out = p;
  return 0;
}

}  // extern "C"
