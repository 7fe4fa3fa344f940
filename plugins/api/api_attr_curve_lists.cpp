/*
 * Answers plug-in calls that read user attributes and neutral curves, list live geometry, fit
 * curves and select by kind. A handle arrives as an untyped pointer, is cast to its internal type
 * and read through that type's accessors; a null handle gives -1 and a value or curve of another
 * kind -2. Curve positions leave through OutPoint and directions through OutVector, so both follow
 * the CS that is current at the moment of the call. The two fitting calls add a curve to the
 * current workgroup, and qv_GeoSelAll changes the selection.
 */
#include "plugins/api/api_attr_curve_lists.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/selection_walks.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/store/plugin_path_calls.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_geo_queries.h"
#include "plugins/api/api_selection.h"
#include "solids/bi/neutral.h"

namespace {

// These casts take the handle at its word: it must point to the named type, because nothing in a
// void pointer lets the calls below check it.
const Attribute* Att(const void* a) { return static_cast<const Attribute*>(a); }
const AttList* List(const void* l) { return static_cast<const AttList*>(l); }
const CUiCurve* Curve(const void* c) { return static_cast<const CUiCurve*>(c); }

// Bytes of an attribute's value by its type: the text's and the block's own lengths, 4 for an
// integer, 8 for a real, 24 for a point or a vector, 0 without a definition.
int32_t ValueSize(const Attribute* att) {
  switch (AttrTypeOf(att)) {
    case kAttrInt: return 4;
    case kAttrReal: return 8;
    case kAttrText: return AttrTextSize(att);
    case kAttrBinary: return AttrBinarySize(att);
    case kAttrPoint:
    case kAttrVector: return 24;
    default: return 0;
  }
}

// Neutral geometry lies in the modeller's units in the part's frame: positions come out in part
// units in the current CS, directions turned into it.
void OutPoint(const CBiPoint& p, double* out) {
  // The unit factor comes before the CS matrix, which works on part units. With a factor of 1000,
  // x = 0.05 first becomes 50 and is then moved into the CS. Without a matrix the point stays in
  // the part's frame.
  const double k = PartUnitsPerModellerUnit();
  TPt3d q{p.x * k, p.y * k, p.z * k};
  if (const trMatrix* m = GetCSInvMatrix(GetCurCS())) TransformPos(q, *m);
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
}
void OutVector(const CBiVector& v, double* out) {
  // A direction takes no unit factor, and it goes through TransformNorm rather than TransformPos
  // because the origin of the CS must not shift it.
  TPt3d q{v.x, v.y, v.z};
  if (const trMatrix* m = GetCSInvMatrix(GetCurCS())) TransformNorm(q, *m);
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
}

// Circles and ellipses share one curve type, and only a ratio of exactly 1.0 makes a circle. A
// ratio of 0.999 counts as an ellipse, so a conic answers to just one of the two calls built on
// this; null comes back for the other.
const CUiEllipse* Conic(const void* c, bool circle) {
  if (!c || Curve(c)->curve_type() != kUiEllipse) return nullptr;
  const auto* e = static_cast<const CUiEllipse*>(Curve(c));
  return (e->ratio == 1.0) == circle ? e : nullptr;
}

// The caller's array must have room for every live entity of the type, since neither its length
// nor the number written passes through here. A null array is accepted and still gives 0.
int32_t ListOfType(int32_t type, int32_t* ids) {
  if (ids) ListLiveGeoIds(type, ids);
  return 0;
}

// The creation of a fitted curve: the number of the slot it goes to, or the type alone when the
// fit failed and nothing was made.
int32_t AddFitted(bool fitted, const Geom::Spline& spline) {
  if (!fitted) return kGeoCurve;
  // The curve has to be in its slot before the window is refreshed, or the redraw would not show
  // it. Slot 7 gives the id 140 + kGeoCurve, the same packing qv_GetCurveConnectors uses for
  // joins.
  const int32_t slot = CreateCurve(GetCurWG(), spline);
  if (slot <= 0) return kGeoCurve;
  RefreshGeoWindow(false, nullptr);
  return slot * 20 + kGeoCurve;
}

// Point i is read from xyz[3 * i] onwards, so the array holds 3 * count values. The count must not
// be negative, as the size conversion would turn it into a huge number; both callers refuse counts
// below 2 first.
std::vector<TPt3d> Points(int32_t count, const double* xyz) {
  std::vector<TPt3d> pts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) pts[size_t(i)] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
  return pts;
}

}  // namespace

extern "C" {

int32_t qv_GetAttListCount(void* list, int32_t* count) {
  if (!list) return -1;
  if (count) *count = GetAttListCount(List(list));
  return 0;
}

// The caller sizes both arrays from qv_GetAttListCount. They are filled in the same order, so
// attributes[i] belongs to definitions[i].
int32_t qv_GetAttListAtts(void* list, void** attributes, int32_t* definitions) {
  if (!list) return -1;
  const int32_t n = GetAttListCount(List(list));
  // Reading into local arrays first lets the caller leave out either output. A count of 0 or less
  // makes them empty and nothing is written.
  std::vector<Attribute*> atts(size_t(n > 0 ? n : 0));
  std::vector<int32_t> defs(atts.size());
  GetAttListAtts(List(list), atts.data(), defs.data());
  for (size_t i = 0; i < atts.size(); ++i) {
    if (attributes) attributes[i] = atts[i];
    if (definitions) definitions[i] = defs[i];
  }
  return 0;
}

int32_t qv_GetAttribute(void* list, int32_t definition, void** attribute) {
  // Cleared before the checks, so that no stale pointer remains. A definition number outside the
  // part's range is not an error: the answer is 0 with a null attribute.
  if (attribute) *attribute = nullptr;
  if (!list) return -1;
  if (attribute && definition >= 0 && definition < GetPartAttDefCount())
    *attribute = FindAttrDef(static_cast<AttList*>(list), definition);
  return 0;
}

int32_t qv_GetAttributeDef(void* attribute, int32_t* definition) {
  if (!attribute) return -1;
  if (definition) *definition = AttrDefNumber(Att(attribute));
  return 0;
}

int32_t qv_GetAttributeName(void* attribute, char* name) {
  if (!attribute) return -1;
  if (name) {
    // An attribute of type 0 gives the empty string without its name being asked for. The caller's
    // buffer must hold kAttrNameSize characters; a longer name is cut to leave room for the NUL.
    const char* n = AttrTypeOf(Att(attribute)) == 0 ? "" : AttrName(Att(attribute));
    std::snprintf(name, kAttrNameSize, "%s", n ? n : "");
  }
  return 0;
}

int32_t qv_GetAttributeType(void* attribute, int32_t* type) {
  if (!attribute) return -1;
  if (type) *type = AttrTypeOf(Att(attribute));
  return 0;
}

int32_t qv_GetAttributeInt(void* attribute, int32_t* value) {
  if (!attribute) return -1;
  // The value is read into a local first, so the caller's variable keeps its content when the
  // attribute has another type and -2 is returned. The real and point calls do the same.
  int32_t v = 0;
  if (!GetAttrInt(Att(attribute), &v)) return -2;
  if (value) *value = v;
  return 0;
}

int32_t qv_GetAttributeDouble(void* attribute, double* value) {
  if (!attribute) return -1;
  double v = 0;
  if (!GetAttrReal(Att(attribute), &v)) return -2;
  if (value) *value = v;
  return 0;
}

int32_t qv_GetAttributePoint(void* attribute, double* point) {
  if (!attribute) return -1;
  double v[3];
  if (!GetAttrPoint(Att(attribute), v)) return -2;
  if (point) std::memcpy(point, v, sizeof v);
  return 0;
}

int32_t qv_GetAttributeText(void* attribute, char* text) {
  if (!attribute) return -1;
  const int32_t n = AttrTextSize(Att(attribute));
  if (n < 0) return -2;
  // The buffer needs one byte more than qv_GetAttributeTextSize reports: for a size of 5 it must
  // hold 6, the last for the NUL.
  if (text) GetAttrText(Att(attribute), text, size_t(n) + 1);
  return 0;
}

int32_t qv_GetAttributeBinary(void* attribute, void* buffer) {
  if (!attribute) return -1;
  const int32_t n = AttrBinarySize(Att(attribute));
  if (n < 0) return -2;
  // A block gets no terminator, so the reported size is exactly what the buffer needs. An empty
  // block writes nothing and still gives 0.
  if (buffer && n > 0) GetAttrBinary(Att(attribute), buffer, size_t(n));
  return 0;
}

// Answers for attributes of other types as well, not just text: 4 for an integer, 24 for a point.
// The binary size call is therefore the same function.
int32_t qv_GetAttributeTextSize(void* attribute, int32_t* size) {
  if (!attribute) return -1;
  if (size) *size = ValueSize(Att(attribute));
  return 0;
}

int32_t qv_GetAttributeBinarySize(void* attribute, int32_t* size) {
  return qv_GetAttributeTextSize(attribute, size);
}

int32_t qv_GetAttribTransformCallBack(const char* name, void** callback) {
  if (callback) *callback = name ? reinterpret_cast<void*>(GetAttribTransformCallBack(name)) : nullptr;
  return 0;
}

int32_t qv_GetCurveType(void* curve, int32_t* type) {
  if (!curve) return -1;
  int32_t t;
  // The number tells the plug-in which reader accepts the curve: 0 line, 1 circle, 2 ellipse, 3
  // B-spline. The ratio test must stay the same as in Conic, or a curve reported as a circle would
  // be refused by qv_GetCurveCircle.
  switch (Curve(curve)->curve_type()) {
    case kUiLine: t = 0; break;
    case kUiEllipse: t = static_cast<const CUiEllipse*>(Curve(curve))->ratio == 1.0 ? 1 : 2; break;
    case kUiBCurve: t = 3; break;
    default: return -2;
  }
  if (type) *type = t;
  return 0;
}

int32_t qv_GetCurveLine(void* curve, double* point, double* direction) {
  if (!curve) return -1;
  if (Curve(curve)->curve_type() != kUiLine) return -2;
  const auto* l = static_cast<const CUiLine*>(Curve(curve));
  if (point) OutPoint(l->origin, point);
  if (direction) OutVector(l->vector, direction);
  return 0;
}

int32_t qv_GetCurveCircle(void* curve, double* radius, double* centre, double* normal, double* majorAxis) {
  if (!curve) return -1;
  const CUiEllipse* e = Conic(curve, true);
  if (!e) return -2;
  if (radius) *radius = e->major_radius * PartUnitsPerModellerUnit();
  if (centre) OutPoint(e->centre, centre);
  if (normal) OutVector(e->normal, normal);
  if (majorAxis) OutVector(e->x_axis, majorAxis);
  return 0;
}

int32_t qv_GetCurveEllipse(void* curve, double* majorRadius, double* minorRadius, double* centre, double* normal,
                           double* majorAxis) {
  if (!curve) return -1;
  const CUiEllipse* e = Conic(curve, false);
  if (!e) return -2;
  const double k = PartUnitsPerModellerUnit();
  if (majorRadius) *majorRadius = e->major_radius * k;
  // The minor radius is derived from the ratio: a major radius of 10 with a ratio of 0.4 gives 4,
  // before the unit factor.
  if (minorRadius) *minorRadius = e->major_radius * e->ratio * k;
  if (centre) OutPoint(e->centre, centre);
  if (normal) OutVector(e->normal, normal);
  if (majorAxis) OutVector(e->x_axis, majorAxis);
  return 0;
}

int32_t qv_GetCurveBSpline(void* curve, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  if (!curve) return -1;
  if (Curve(curve)->curve_type() != kUiBCurve) return -2;
  // All three outputs are required here. They size the arrays for qv_GetCurveBSplineData:
  // knotCount multiplicities and knots, and four doubles for each of pointCount points.
  if (!degree || !knotCount || !pointCount) return -3;
  const auto* b = static_cast<const CUiBCurve*>(Curve(curve));
  *degree = b->degree;
  *knotCount = b->knot_count;
  *pointCount = b->vertex_count;
  return 0;
}

int32_t qv_GetCurveBSplineData(void* curve, int32_t* multiplicities, double* knots, double* points) {
  if (!curve) return -1;
  if (Curve(curve)->curve_type() != kUiBCurve) return -2;
  const auto* b = static_cast<const CUiBCurve*>(Curve(curve));
  // Only what the curve's own arrays hold is read.
  if (!b->fault().empty()) return -3;
  for (int32_t i = 0; i < b->knot_count; ++i) {
    if (multiplicities) multiplicities[i] = b->knot_mults[size_t(i)];
    if (knots) knots[i] = b->knot_values[size_t(i)];
  }
  if (!points) return 0;
  const int32_t dim = b->dimension;
  // A point takes four output values, x, y, z and a weight, so point 2 starts at points[8].
  // Coordinates the curve does not store become 0, and the weight is 1 unless the dimension is 4,
  // where the fourth stored value is passed on.
  for (int32_t i = 0; i < b->vertex_count; ++i) {
    const double* v = &b->vertices[size_t(i) * size_t(dim)];
    CBiPoint p;
    p.x = dim > 0 ? v[0] : 0;
    p.y = dim > 1 ? v[1] : 0;
    p.z = dim > 2 ? v[2] : 0;
    double* out = points + 4 * i;
    OutPoint(p, out);
    out[3] = dim == 4 ? v[3] : 1.0;
  }
  return 0;
}

int32_t qv_GetCircleList(int32_t* ids) { return ListOfType(kGeoCircle, ids); }
int32_t qv_GetCurveList(int32_t* ids) { return ListOfType(kGeoCurve, ids); }

int32_t qv_GetCurveConnectors(int32_t id, int32_t* start, int32_t* end, double* startParam, double* endParam) {
  // Both joins are set to -1 before any check, so they are defined on failure too; the two
  // parameters are left untouched then.
  if (start) *start = -1;
  if (end) *end = -1;
  const GeoRef ref = UnpackGeoId(id);
  if (ref.slot <= 0 || !IsValidGeo(ref)) return -1;
  if (ref.type != kGeoCurve) return -2;
  trCurve rec;
  if (!GetCurveRecord(ref.slot, rec)) return -1;
  // A join is packed into one id as slot * 20 + type: slot 12 with type 2 gives 242.
  if (start) *start = rec.join1.slot * 20 + rec.join1.type;
  if (end) *end = rec.join2.slot * 20 + rec.join2.type;
  if (startParam) *startParam = rec.t0;
  if (endParam) *endParam = rec.t1;
  return 0;
}

int32_t qv_FitCurve(int32_t count, const double* points, double fit, int32_t closed, int32_t endCondition) {
  if (count < 2 || !points) return kGeoCurve;
  // Only 1 to 3 choose a method of their own: 1 becomes 0, while 2 and 3 stay as they are. Any
  // other number, 0 included, falls back to method 1.
  const int32_t method = endCondition == 1 ? 0 : endCondition == 2 ? 2 : endCondition == 3 ? 3 : 1;
  const std::vector<TPt3d> pts = Points(count, points);
  Geom::Spline spline;
  const bool ok = MakeInterpSpline(count, pts.data(), 0, nullptr, method, closed != 0, fit, spline);
  return AddFitted(ok, spline);
}

// Differs from qv_FitCurve in that the caller supplies the parameters, so there is no end
// condition to choose.
int32_t qv_FitCurve2(int32_t count, const double* points, const double* params, double fit, int32_t closed) {
  if (count < 2 || !points || !params) return kGeoCurve;
  const std::vector<TPt3d> pts = Points(count, points);
  Geom::Spline spline;
  const bool ok = MakeInterpSplineWithParams(count, pts.data(), 0, nullptr, params, closed != 0, fit, spline);
  return AddFitted(ok, spline);
}

int32_t qv_GetBulgeToCR(const double* point1, const double* point2, double bulge, double* centre, double* radius) {
  if (!point1 || !point2) return -1;
  TPt3d c{};
  double r = 0;
  // Only x and y are used, with z taken as 0, and the centre gets two values. When no arc can be
  // made the outputs stay untouched.
  if (!BulgeToArcCenter({point1[0], point1[1], 0}, {point2[0], point2[1], 0}, bulge, &c, &r)) return -1;
  if (centre) {
    centre[0] = c.x;
    centre[1] = c.y;
  }
  if (radius) *radius = r;
  return 0;
}

int32_t qv_GeoSelAll(int32_t kind, int32_t redraw) {
  int32_t type = -1;
  if (kind != 0 && ElemTypeFromApi(kind, true, &type) != 0) return -1;
  bool draw = redraw != 0;
  if (kind == 0) {
    // Only the text selection after this loop carries the caller's redraw wish, so the types
    // before it do not ask for one each. The flag starts as false for each type, whatever the
    // previous call did with it.
    for (const int32_t t : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve, kGeoHole, kGeoDimension}) {
      bool quiet = false;
      SelectAllGeoOfType(t, quiet);
    }
    SelectAllGeoOfType(kGeoText, draw);
  } else {
    // A solid kind can pass the table above, so it is turned away here, before anything is
    // selected.
    if (type == kGeoSolid) return -1;
    SelectAllGeoOfType(type, draw);
  }
  // Runs last because it works from the finished selection, and its result becomes the answer of
  // the whole call.
  return qv_UpdateProcessesFromSelection();
}

}  // extern "C"
