// Building path features: the qv_PathAdd functions append one feature (or a shape, or a portion
// of another path) to a path handle; the qv_SetFeat functions turn a plug-in's feature object
// into a feature of a given type. What is stored reads back through the path queries.
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/path/api_path.h"

namespace {

// Reads three doubles without a null test, so callers check their pointers first.
TPt3d PointOf(const double* p) { return {p[0], p[1], p[2]}; }

// A feature as every builder starts it: no attribute fields, no reference, then the type.
CFeature EmptyFeature(int32_t type) {
  CFeature f;
  f.init_attributes();
  f.set_type(type);
  return f;
}

// The full circle is recognised by the pointer, not by the coordinates: a null end, or the same
// address as the start, stores the start as the end too. Any nonzero ccw becomes direction 1.
void FillArc(CFeature& f, const double* start, const double* end, const double* centre, double radius, int32_t ccw) {
  const TPt3d s = PointOf(start);
  f.set_start(s);
  f.set_end(end && end != start ? PointOf(end) : s);
  SetArcGeometry(f, PointOf(centre), radius, ccw != 0 ? 1 : 0);
}

void FillLineIJK(CFeature& f, const double* start, const double* startAxis, const double* end, const double* endAxis) {
  f.set_start(PointOf(start));
  f.set_end(PointOf(end));
  f.set_start_ijk(PointOf(startAxis));
  f.set_end_ijk(PointOf(endAxis));
}

void FillDwell(CFeature& f, int32_t revolutions, double amount) {
  f.set_start({0, 0, 0});
  // Only the low byte of the mode is kept, so 0 and 1 are stored as they are.
  f.u.std_feat.feat_type.adwell.mode = uint8_t(revolutions);
  f.u.std_feat.feat_type.adwell.amount = amount;
}

// False (f untouched) for a null name or a negative length, or a length without data.
bool FillCustom(CFeature& f, const char* name, const double* pair2, double value1, double value2, int32_t length,
                const void* data) {
  // All refusals come before the first write. A length of 0 is accepted with or without data and
  // attaches none.
  if (!name || length < 0 || (length > 0 && !data)) return false;
  MakeMarkerFeature(name, f);  // the name cut to 31 characters
  CustomFeat& m = f.u.custom_feat;
  // Without a pair, t0 and t1 keep what MakeMarkerFeature left in them.
  if (pair2) {
    m.t0 = pair2[0];
    m.t1 = pair2[1];
  }
  m.value = value1;
  m.unit_length = value2;
  if (length > 0) f.set_marker_data(length, data);
  return true;
}

// A null point is skipped, and its slot keeps what it held. A caller that wants zeros there must
// clear the slots beforehand, as qv_PathAddPartMove does.
void FillPartMove(CFeature& f, int32_t first, int32_t second, const double* p1, const double* p2, const double* p3) {
  PartMoveFeat& m = f.u.part_move;
  m.a = first;
  m.b = second;
  const double* in[3] = {p1, p2, p3};
  for (int k = 0; k < 3; ++k)
    if (in[k]) std::memcpy(m.p[k], in[k], sizeof m.p[k]);
}

// The spline of the arrays in the store's form; false (nothing made) for arrays that do not
// describe a curve.
bool CurveFromArrays(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* mults,
                     const double* knots, const double* points, CFeature& f) {
  if (!mults || !knots || !points) return false;
  Geom::Spline s;
  SplineFromCurveData(degree, knotCount, pointCount, mults, knots, points, true, s);
  // A spline without knots means that the conversion rejected the arrays.
  if (s.k_count() == 0) return false;
  CFeature made;
  made.init_attributes();
  made.set_geom(s);
  // The type is checked after set_geom, and only a kFeatSpline is handed out. Since the work is
  // done in a separate feature, f changes on success alone.
  if (made.type != kFeatSpline) return false;
  f = std::move(made);
  return true;
}

// A position along a path: the integer part names the feature, the fraction the parameter.
CPathPos PositionOf(double v) {
  // 2.25 becomes feature 2 at parameter 0.25, and 3.0 becomes feature 3 at 0, the start of that
  // feature and not the end of the one before.
  const double k = std::floor(v);
  return CPathPos{int32_t(k), v - k};
}

}  // namespace

extern "C" {

// ---- Appending to a path ----

int32_t qv_PathAddPoint(QvPathHandle path, const double* point3) {
  if (!path || !point3) return -1;
  CFeature f = EmptyFeature(kFeatPoint);
  f.set_start(PointOf(point3));
  // The point is held in the start, and the end is put at the origin; qv_SetFeatPoint instead
  // stores the point in both.
  f.set_end({0, 0, 0});
  path->append(f);
  return 0;
}

int32_t qv_PathAddLine(QvPathHandle path, const double* start3, const double* end3, int32_t kind) {
  if (!path || !start3 || !end3) return -1;
  return AppendPathLine(*path, PointOf(start3), PointOf(end3), kind);
}

int32_t qv_PathAddLineIJK(QvPathHandle path, const double* start3, const double* startAxis3, const double* end3,
                          const double* endAxis3, int32_t kind) {
  if (!path || !start3 || !startAxis3 || !end3 || !endAxis3) return -1;
  // Any nonzero kind gives kFeatLineIJK here.
  CFeature f = EmptyFeature(kind != 0 ? kFeatLineIJK : kFeatRapidIJK);
  FillLineIJK(f, start3, startAxis3, end3, endAxis3);
  path->append(f);
  return 0;
}

int32_t qv_PathAddArc(QvPathHandle path, const double* start3, const double* end3, const double* centre3,
                      double radius, int32_t ccw) {
  // The end may be null, which asks for a full circle, so only the start and the centre are
  // required.
  if (!path || !start3 || !centre3) return -1;
  CFeature f = EmptyFeature(kFeatCircle);
  FillArc(f, start3, end3, centre3, radius, ccw);
  if (end3 && end3 != start3) {
    // Ends given apart that meet within twice the tolerance make no arc: a full circle is asked
    // for with a null end.
    const TPt3d d = PointOf(end3) - PointOf(start3);
    // Squares are compared to avoid a root. With a tolerance of 0.001 the limit is 0.000004, so
    // ends 0.0015 apart (0.00000225) become a line. Equal coordinates at two different addresses
    // also end here, as a line of zero length. The feature is begun anew, so nothing of the arc
    // remains in it.
    if (4 * xAccuracy * xAccuracy >= d.x * d.x + d.y * d.y + d.z * d.z) {
      f = EmptyFeature(kFeatLine);
      f.set_start(PointOf(start3));
      f.set_end(PointOf(end3));
    }
  }
  path->append(f);
  return 0;
}

int32_t qv_PathAddCurve(QvPathHandle path, int32_t degree, int32_t knotCount, int32_t pointCount,
                        const int32_t* mults, const double* knots, const double* points4) {
  if (!path) return -1;
  CFeature f;
  // Arrays that make no curve append nothing, and the path stays as it was.
  if (!CurveFromArrays(degree, knotCount, pointCount, mults, knots, points4, f)) return -1;
  path->append(f);
  return 0;
}

int32_t qv_PathAddCTool(QvPathHandle path, int32_t code, const double* position3, const qv_CToolValue* value) {
  if (!path) return -1;
  CFeature f;
  f.init_attributes();
  // A missing position is taken as the origin.
  const TPt3d p = position3 ? PointOf(position3) : TPt3d{0, 0, 0};
  try {
    // The conversion reports a bad code or value by exception. It is turned into a return code
    // here, before the append, so the path is unchanged on failure and this exception does not
    // cross the C interface.
    CToolFeatureFromApi(code, &p, value, f);
  } catch (const BadConversionException&) {
    return -1;
  }
  path->append(f);
  return 0;
}

int32_t qv_PathAddDwell(QvPathHandle path, int32_t revolutions, double amount) {
  if (!path) return -1;
  CFeature f = EmptyFeature(kFeatDwell);
  FillDwell(f, revolutions, amount);
  path->append(f);
  return 0;
}

int32_t qv_PathAddCustom(QvPathHandle path, const char* name, const double* pair2, double value1, double value2,
                         int32_t length, const void* data) {
  if (!path) return -1;
  CFeature f;
  f.init_attributes();
  if (!FillCustom(f, name, pair2, value1, value2, length, data)) return -1;
  path->append(f);
  return 0;
}

int32_t qv_PathAddPartMove(QvPathHandle path, int32_t first, int32_t second, const double* p1, const double* p2,
                           const double* p3) {
  if (!path) return -1;
  CFeature f = EmptyFeature(kFeatPartMove);
  // FillPartMove skips null points, so the slots are zeroed first and an omitted point is stored
  // as zeros.
  std::memset(f.u.part_move.p, 0, sizeof f.u.part_move.p);
  FillPartMove(f, first, second, p1, p2, p3);
  path->append(f);
  return 0;
}

int32_t qv_PathAddFeat(QvPathHandle path, const API_Feature* feature) {
  if (!path) return -1;
  if (!feature) return -2;
  // The feature is appended with the attributes and reference its object carries, unlike the
  // builders that start from an empty feature.
  path->append(feature->feat);
  return 0;
}

int32_t qv_PathAddShape(QvPathHandle path, int32_t count, const double* points3, double z) {
  if (!path || !points3) return -1;
  // A negative count gives an empty vector; converted to size_t directly it would ask for an
  // enormous one. The points lie flat in the input, three doubles each, so point i starts at 3 *
  // i. The count itself is passed on as given.
  std::vector<ShapePoint> points(size_t(count > 0 ? count : 0));
  for (size_t i = 0; i < points.size(); ++i) points[i] = {points3[3 * i], points3[3 * i + 1], points3[3 * i + 2]};
  return AppendBulgeShape(*path, count, points.data(), z);
}

int32_t qv_PathAddPathPortion(QvPathHandle dest, QvPathHandle source, double a, double b) {
  if (!dest) return -1;
  if (!source) return -2;
  const int32_t n = source->count();
  // Positions run from 0 to n, where n is the end of the last feature. The test is written as a
  // negated condition so that a NaN in either place is refused.
  if (!(a >= 0 && a <= b && b <= double(n))) return -3;  // NaN fails too
  // Equal positions enclose nothing, which is a success with no features appended. Past this line
  // b is greater than 0, so stepping the end back by one feature below cannot give a negative
  // index.
  if (n == 0 || b == a) return 0;
  CPathPos from = PositionOf(a);
  // With four features, a = 1.5 and b = 3.0 give from = {1, 0.5} and to = {3, 0}, which then
  // becomes {2, 1.0}. In the same way b = 4 becomes the end of feature 3, the last one, instead of
  // an index past the path.
  CPathPos to = PositionOf(b);
  // An end at the start of a feature ends the previous one whole.
  if (to.parameter == 0) to = CPathPos{to.index - 1, 1.0};
  if (from.index >= n) from = CPathPos{n - 1, 1.0};
  CPathReader reader(source, 0, n - 1);
  const std::shared_ptr<CRandomReader> span = MakeReaderSpan(reader, from, to, false);
  // No span is treated as an empty portion, not as an error.
  if (!span) return 0;
  // The features are gathered first: the destination may be the source itself.
  std::vector<CFeature> read;
  CFeature f;
  for (span->reset(); !span->at_end(); span->next()) read.push_back(span->current(f));
  for (const CFeature& e : read) dest->append(e);
  return 0;
}

// ---- Setting a feature object ----

int32_t qv_SetFeatPoint(API_Feature* feature, const double* point3) {
  if (!feature) return -1;
  if (!point3) return -2;
  CFeature& f = feature->feat;
  f.set_type(kFeatPoint);
  f.set_start(PointOf(point3));
  // Both ends hold the point, so no end from the object's former type stays behind.
  f.set_end(PointOf(point3));
  return 0;
}

int32_t qv_SetFeatLine(API_Feature* feature, const double* start3, const double* end3, int32_t kind) {
  if (!feature) return -1;
  if (!start3 || !end3) return -2;
  CFeature& f = feature->feat;
  // 0 is a rapid and 2 a thread; every other value gives a plain line.
  f.set_type(kind == 0 ? kFeatRapid : kind == 2 ? kFeatThread : kFeatLine);
  f.set_start(PointOf(start3));
  f.set_end(PointOf(end3));
  return 0;
}

int32_t qv_SetFeatLineIJK(API_Feature* feature, const double* start3, const double* startAxis3, const double* end3,
                          const double* endAxis3, int32_t kind) {
  if (!feature) return -1;
  if (!start3 || !startAxis3 || !end3 || !endAxis3) return -2;
  // Only 1 gives kFeatLineIJK. A kind of 2 is a rapid here, while qv_PathAddLineIJK makes it a
  // kFeatLineIJK.
  feature->feat.set_type(kind == 1 ? kFeatLineIJK : kFeatRapidIJK);
  FillLineIJK(feature->feat, start3, startAxis3, end3, endAxis3);
  return 0;
}

// The common body of the circle and the arc thread, which differ only in type. Ends that nearly
// meet stay an arc here; the replacement by a line belongs to qv_PathAddArc.
static int32_t SetFeatArcOfType(API_Feature* feature, int32_t type, const double* start3, const double* end3,
                                const double* centre3, double radius, int32_t ccw) {
  if (!feature) return -1;
  if (!start3 || !centre3) return -2;
  feature->feat.set_type(type);
  FillArc(feature->feat, start3, end3, centre3, radius, ccw);
  return 0;
}

int32_t qv_SetFeatCircle(API_Feature* feature, const double* start3, const double* end3, const double* centre3,
                         double radius, int32_t ccw) {
  return SetFeatArcOfType(feature, kFeatCircle, start3, end3, centre3, radius, ccw);
}

int32_t qv_SetFeatArcThread(API_Feature* feature, const double* start3, const double* end3, const double* centre3,
                            double radius, int32_t ccw) {
  return SetFeatArcOfType(feature, kFeatArcThread, start3, end3, centre3, radius, ccw);
}

int32_t qv_SetFeatArc3D(API_Feature* feature, const void* arc88) {
  if (!feature) return -1;
  if (!arc88) return -2;
  Geom::Arc3D_POD d;
  // The block is copied bytewise, so the caller's pointer needs no particular alignment, but it
  // must have sizeof d readable bytes.
  std::memcpy(&d, arc88, sizeof d);
  feature->feat.set_geom(Geom::Arc3D(d));
  return 0;
}

int32_t qv_SetFeatSpiral(API_Feature* feature, const void* spiral128) {
  if (!feature) return -1;
  if (!spiral128) return -2;
  Geom::Spiral_POD d;
  // As for the 3D arc, a bytewise copy that reads sizeof d bytes from the caller.
  std::memcpy(&d, spiral128, sizeof d);
  feature->feat.set_geom(Geom::Spiral(d));
  return 0;
}

int32_t qv_SetFeatCurve(API_Feature* feature, int32_t degree, int32_t knotCount, int32_t pointCount,
                        const int32_t* mults, const double* knots, const double* points4) {
  if (!feature) return -1;
  CFeature made;
  // The curve is built apart from the object, so arrays that are refused leave the object
  // untouched.
  if (!CurveFromArrays(degree, knotCount, pointCount, mults, knots, points4, made)) return -2;
  // The attributes and the reference stay the object's own.
  CFeature& f = feature->feat;
  // These fields are carried over before the move, because the move replaces the whole feature and
  // the object's own values would be gone afterwards.
  made.u.std_feat.attr = f.u.std_feat.attr;
  made.u.std_feat.attr_kind = f.u.std_feat.attr_kind;
  made.u.std_feat.ref = f.u.std_feat.ref;
  made.u.std_feat.generated = f.u.std_feat.generated;
  f = std::move(made);
  return 0;
}

int32_t qv_SetFeatCTool(API_Feature* feature, int32_t code, const double* position3, const qv_CToolValue* value) {
  if (!feature) return -1;
  const TPt3d p = position3 ? PointOf(position3) : TPt3d{0, 0, 0};
  // The conversion works on a copy that already holds the object's attributes and reference, and
  // the copy replaces the object only when no exception was thrown.
  CFeature made(feature->feat);
  try {
    CToolFeatureFromApi(code, &p, value, made);
  } catch (const BadConversionException&) {
    return -2;  // the object is left as it was
  }
  feature->feat = std::move(made);
  return 0;
}

int32_t qv_SetFeatSync(API_Feature* feature, qv_SyncID id, int32_t flag) {
  if (!feature) return -1;
  // The value starts zeroed, so whatever is not set here reaches the conversion as 0.
  qv_CToolValue v{};
  v.ints[0] = id.first;
  v.ints[1] = id.second;
  const TPt3d origin{0, 0, 0};
  CToolFeatureFromApi(9, &origin, &v, feature->feat);
  // After the two halves: the flag's low byte, a zero byte and -1.0.
  uint8_t* rec = reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&feature->feat));
  // These bytes are written after the conversion, which fills the same record. The offsets count
  // from the trFeature base, which is why the pointer is cast to that type before it is read as
  // bytes.
  rec[50] = uint8_t(flag);
  rec[51] = 0;
  const double minusOne = -1.0;
  // Offset 52 is not a multiple of 8, so the double is copied bytewise instead of being stored
  // through a double pointer.
  std::memcpy(rec + 52, &minusOne, sizeof minusOne);
  return 0;
}

int32_t qv_SetFeatDwell(API_Feature* feature, int32_t revolutions, double amount) {
  if (!feature) return -1;
  feature->feat.set_type(kFeatDwell);
  FillDwell(feature->feat, revolutions, amount);
  return 0;
}

int32_t qv_SetFeatCustom(API_Feature* feature, const char* name, const double* pair2, double value1, double value2,
                         int32_t length, const void* data) {
  if (!feature) return -1;
  CFeature made(feature->feat);
  // A null name, a negative length or a length without data gives -2, and the object is replaced
  // only after the copy has been filled.
  if (!FillCustom(made, name, pair2, value1, value2, length, data)) return -2;
  feature->feat = std::move(made);
  return 0;
}

int32_t qv_SetFeatPartMove(API_Feature* feature, int32_t first, int32_t second, const double* p1, const double* p2,
                           const double* p3) {
  if (!feature) return -1;
  feature->feat.set_type(kFeatPartMove);
  // Nothing is zeroed between set_type and this call, so a null point leaves its slot as set_type
  // left it.
  FillPartMove(feature->feat, first, second, p1, p2, p3);
  return 0;
}

int32_t qv_SetFeatAtt(API_Feature* feature, int32_t n, int32_t value) {
  if (!feature) return -1;
  // The field number is not checked: its shift, 4n, is taken modulo 32.
  SetAttrFieldAlone(feature->feat, uint32_t(n) & 7u, value);
  return 0;
}

int32_t qv_SetFeatRef(API_Feature* feature, int32_t ref, int32_t side) {
  if (!feature) return -1;
  // 47 becomes index 2 and type 7. The empty reference reads 11 + 20 x -1 = -9, and -9, like every
  // negative value, writes it back.
  feature->feat.u.std_feat.ref = GeoRefFromApiRef(ref);
  // Only the low byte of side is stored.
  feature->feat.u.std_feat.generated = uint8_t(side & 0xFF);
  return 0;
}

}  // extern "C"
