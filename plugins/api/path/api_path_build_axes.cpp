// The feature-object setters of the multi-axis elements: five-axis lines with their ABC block,
// tool-axis arcs, spirals and curves, axis moves and axis states, axis synchronisation and node
// positions. What they store reads back through the feature queries (qv_GetFeat...).
#include <cstring>
#include <string_view>

#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

TPt3d PointOf(const double* p) { return {p[0], p[1], p[2]}; }

// The ABC block's fields: the two angle triples, the two unknown-axes masks and the context.
constexpr size_t kAbcStart = 0, kAbcEnd = 24, kStartMask = 48, kEndMask = 52, kWorkPiece = 56, kTool = 60,
                 kFlag = 62;

bool IsAbcType(int32_t t) { return t == kFeatLineABC || t == kFeatRapidABC; }

// The ABC block of the object's element; null unless it is a five-axis line with a whole block.
uint8_t* AbcBlock(API_Feature* feature) {
  CFeature& f = feature->feat;
  if (!IsAbcType(f.type) || !f.has_custom() || f.custom_length() < kXYZABCBlockSize) return nullptr;
  return f.custom();
}

uint32_t GetMask(const uint8_t* b, size_t at) {
  uint32_t m;
  std::memcpy(&m, b + at, sizeof m);
  return m;
}
void PutMask(uint8_t* b, size_t at, uint32_t m) { std::memcpy(b + at, &m, sizeof m); }

// Setting a bit leaves the others alone; clearing one also drops every bit above the six axes.
uint32_t WithAxisBit(uint32_t mask, int32_t bit, int32_t unknown) {
  return unknown != 0 ? mask | (1u << bit) : mask & ~(1u << bit) & 0x3Fu;
}

int32_t SetAbcMaskBit(API_Feature* feature, int32_t index, int32_t unknown, int32_t firstBit, size_t at) {
  if (!feature) return -1;
  if (index < 0 || index > 2) return -2;  // before the type: a bad index is a bad index on any element
  uint8_t* b = AbcBlock(feature);
  if (!b) return -3;
  PutMask(b, at, WithAxisBit(GetMask(b, at), firstBit + index, unknown));
  return 0;
}

int32_t SetAbcMask(API_Feature* feature, int32_t mask, size_t at) {
  if (!feature) return -1;
  uint8_t* b = AbcBlock(feature);
  if (!b) return -3;
  PutMask(b, at, uint32_t(mask));
  return 0;
}

// The object replaced by a fresh one holding `made`: attribute fields -1, no reference, and the
// plug-in context of a new object.
void ReplaceObject(API_Feature* feature, CFeature&& made) {
  API_Feature fresh;
  fresh.feat = std::move(made);
  SwapApiFeature(*feature, fresh);
  FreeApiFeature(fresh);
}

// The element's own setters start from a cleared element: the in-place setters give the object's
// attributes and reference back.
void KeepMarks(const CFeature& from, CFeature& to) {
  to.u.std_feat.attr = from.u.std_feat.attr;
  to.u.std_feat.attr_kind = from.u.std_feat.attr_kind;
  to.u.std_feat.ref = from.u.std_feat.ref;
  to.u.std_feat.generated = from.u.std_feat.generated;
}

CFeature FreshFeature() {
  CFeature f;
  f.init_attributes();
  return f;
}

// A 64-byte short axis entry: name at 0, a relative flag at 32, the position at 40 and two
// values at 48 and 56; it belongs to no machine node.
AxisMoveEntry ShortAxisEntry(const uint8_t* rec) {
  const char* name = reinterpret_cast<const char*>(rec);
  AxisMoveValue e{std::string_view(name, strnlen(name, 31))};
  int32_t relative;
  std::memcpy(&relative, rec + 32, sizeof relative);
  e.kind = relative != 0 ? 1 : 0;
  std::memcpy(&e.value, rec + 40, sizeof e.value);
  e.ivals[0] = 10;
  e.ivals[1] = -1;
  e.ivals[2] = 0;
  std::memcpy(e.extra, rec + 48, sizeof e.extra);
  return e;
}

}  // namespace

extern "C" {

int32_t qv_SetFeatLineABC(API_Feature* feature, const double* start3, const double* startAbc3, const double* end3,
                          const double* endAbc3, int32_t tool, int32_t workPiece, int32_t flag, int32_t kind) {
  if (!feature) return -1;
  if (!start3 || !startAbc3 || !end3 || !endAbc3) return -2;
  CFeature& f = feature->feat;
  f.set_type(kind == 1 ? kFeatLineABC : kFeatRapidABC);
  f.set_start(PointOf(start3));
  f.set_end(PointOf(end3));
  uint8_t* b = AbcBlock(feature);
  if (!b) return -2;
  std::memcpy(b + kAbcStart, startAbc3, 3 * sizeof(double));
  std::memcpy(b + kAbcEnd, endAbc3, 3 * sizeof(double));
  std::memcpy(b + kWorkPiece, &workPiece, sizeof workPiece);
  const int16_t tool16 = int16_t(tool);
  std::memcpy(b + kTool, &tool16, sizeof tool16);
  b[kFlag] = flag != 0 ? 1 : 0;
  return 0;
}

int32_t qv_SetFeatABCEnds(API_Feature* feature, const double* startAbc3, const double* endAbc3) {
  if (!feature) return -1;
  uint8_t* b = AbcBlock(feature);
  if (!b) return -3;
  if (startAbc3) std::memcpy(b + kAbcStart, startAbc3, 3 * sizeof(double));
  if (endAbc3) std::memcpy(b + kAbcEnd, endAbc3, 3 * sizeof(double));
  return 0;
}

int32_t qv_SetFeatABCStartUnknownAxes(API_Feature* feature, int32_t mask) {
  return SetAbcMask(feature, mask, kStartMask);
}
int32_t qv_SetFeatABCEndUnknownAxes(API_Feature* feature, int32_t mask) { return SetAbcMask(feature, mask, kEndMask); }
int32_t qv_SetFeatABCLinAxisStartUnknown(API_Feature* feature, int32_t axis, int32_t unknown) {
  return SetAbcMaskBit(feature, axis, unknown, 0, kStartMask);
}
int32_t qv_SetFeatABCLinAxisEndUnknown(API_Feature* feature, int32_t axis, int32_t unknown) {
  return SetAbcMaskBit(feature, axis, unknown, 0, kEndMask);
}
int32_t qv_SetFeatABCRotAxisStartUnknown(API_Feature* feature, int32_t axis, int32_t unknown) {
  return SetAbcMaskBit(feature, axis, unknown, 3, kStartMask);
}
int32_t qv_SetFeatABCRotAxisEndUnknown(API_Feature* feature, int32_t axis, int32_t unknown) {
  return SetAbcMaskBit(feature, axis, unknown, 3, kEndMask);
}

int32_t qv_SetFeatArcIJK(API_Feature* feature, const void* arc88, const double* startAxis3, const double* endAxis3) {
  if (!feature) return -1;
  if (!arc88 || !startAxis3 || !endAxis3) return -2;
  Geom::ArcIJK_POD d;
  std::memcpy(&d.arc, arc88, sizeof d.arc);
  d.start_ijk = PointOf(startAxis3);
  d.end_ijk = PointOf(endAxis3);
  feature->feat.set_geom(Geom::ArcIJK(d));
  return 0;
}

int32_t qv_SetFeatSpiralIJK(API_Feature* feature, const void* spiral128, const double* startAxis3,
                            const double* endAxis3) {
  if (!feature) return -1;
  if (!spiral128 || !startAxis3 || !endAxis3) return -2;
  Geom::Spiral_POD d;
  std::memcpy(&d, spiral128, sizeof d);
  feature->feat.set_geom(Geom::SpiralIJK(d, PointOf(startAxis3), PointOf(endAxis3)));
  return 0;
}

int32_t qv_SetFeatCurveIJK(API_Feature* feature, const API_Feature* tipFeature, const API_Feature* axisFeature) {
  if (!feature) return -1;
  if (!tipFeature || !axisFeature) return -2;
  Geom::Spline tip, axis;
  if (!tipFeature->feat.to_spline(tip, false)) return -3;
  if (!axisFeature->feat.to_spline(axis, false)) return -4;
  feature->feat.set_geom(Geom::SplineIJK(tip, axis));
  return 0;
}

int32_t qv_SetFeatAxisMove(API_Feature* feature, double value, int32_t count, const void* entries64) {
  if (!feature) return -1;
  if (count <= 0 || !entries64) return -2;
  AxisMoveValueList list;
  list.SetReal(value);
  const uint8_t* rec = static_cast<const uint8_t*>(entries64);
  for (int32_t i = 0; i < count; ++i) list.entries.push_back(ShortAxisEntry(rec + 64 * size_t(i)));
  CFeature made = FreshFeature();
  if (!made.set_axis_move_list(kFeatAxisMove, list)) return -2;
  ReplaceObject(feature, std::move(made));
  return 0;
}

int32_t qv_SetFeatAxisMove2(API_Feature* feature, double value, int32_t count, const qv_AxisMoveRec2* entries) {
  if (!feature) return -1;
  if (count <= 0 || !entries) return -2;
  AxisMoveValueList list;
  list.SetReal(value);
  AxisMovesFromApi(count, entries, list);
  CFeature made = FreshFeature();
  if (!made.set_axis_move_list(kFeatAxisMove, list)) return -2;
  ReplaceObject(feature, std::move(made));
  return 0;
}

int32_t qv_SetFeatInitAxisState(API_Feature* feature, int32_t count, const qv_AxisMoveRec2* entries) {
  if (!feature) return -1;
  if (count <= 0 || !entries) return -2;
  AxisMoveValueList list;
  AxisMovesFromApi(count, entries, list);
  // Set in place: the object's attributes and reference stay.
  CFeature made(feature->feat);
  if (!made.set_axis_move_list(kFeatInitAxisState, list)) return -2;
  KeepMarks(feature->feat, made);
  feature->feat = std::move(made);
  return 0;
}

int32_t qv_SetFeatAxisSynch(API_Feature* feature, int32_t kind, const char* first, const char* second) {
  if (!feature) return -1;
  if (!first) return -2;
  AxisSynchRec r;
  r.kind = kind >= 0 && kind <= 2 ? kind : 3;
  if (r.kind != 3 && !second) return -3;
  std::strncpy(r.name, first, sizeof r.name - 1);
  if (r.kind != 3) std::strncpy(r.name2, second, sizeof r.name2 - 1);
  CFeature made = FreshFeature();
  if (!made.set_axis_synch(r)) return -2;
  ReplaceObject(feature, std::move(made));
  return 0;
}

int32_t qv_SetFeatSetNodePos(API_Feature* feature, const qv_kNodePos* pos) {
  if (!feature) return -1;
  if (!pos) return -2;
  uint8_t rec[kNodePosRecSize];
  NodePosFromApi(*pos, rec);
  CFeature made = FreshFeature();
  if (!made.set_node_pos(kFeatSetNodePos, rec)) return -2;
  ReplaceObject(feature, std::move(made));
  return 0;
}

int32_t qv_SetFeatInitNodePos(API_Feature* feature, const qv_kNodePos* pos) {
  if (!feature) return -1;
  if (!pos) return -2;
  uint8_t rec[kNodePosRecSize];
  NodePosFromApi(*pos, rec);
  CFeature made(feature->feat);
  if (!made.set_node_pos(kFeatInitNodePos, rec)) return -2;
  KeepMarks(feature->feat, made);
  feature->feat = std::move(made);
  return 0;
}

}  // extern "C"
