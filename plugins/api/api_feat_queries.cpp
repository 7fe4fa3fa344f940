/*
 * Reads single facts out of a feature object for plug-ins and leaves the object as it is. The
 * calls test the feature first, then the outputs they cannot do without, then the element's kind,
 * and answer with one of four shared codes. Common elements are read through the element's own
 * methods, while the 5-axis block and the sync record are read at fixed byte offsets. Results are
 * copied into the caller's memory, whose size is not passed in, so several calls report a count or
 * length that the plug-in needs before it fetches the data. The new splines of qv_GetFeatCurveIJK
 * belong to the caller.
 */
#include "plugins/api/api_feat_queries.h"

#include <cmath>
#include <numbers>
#include <cstring>
#include <string>
#include <vector>

#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/plugin_path_calls.h"
#include "plugins/api/api_codes.h"
#include "services/custom_op_registries.h"

namespace {

// These numbers go back to plug-ins as the exports' results, so changing one changes the
// interface.
constexpr int32_t kOk = 0;
constexpr int32_t kNull = -1;
constexpr int32_t kBadArg = -2;
constexpr int32_t kWrongType = -3;

// Offsets in the element record that the interface fixes.
constexpr size_t kSyncIdAt = 42;
// Directly after the 8-byte id: 42 + 8 = 50.
constexpr size_t kSyncFlagAt = 50;
// The 5-axis block: start A, B, C, end A, B, C, the two unknown-axis masks, the work piece, the
// tool (16 bits) and the context flag.
constexpr size_t kAbcStartMaskAt = 48;
// The six angles are doubles and fill bytes 0 to 47, so the start mask lies at 48 to 51 and this
// one at 52 to 55. The work piece takes 56 to 59, the tool 60 and 61, the flag byte 62.
constexpr size_t kAbcEndMaskAt = 52;
constexpr size_t kAbcWorkPieceAt = 56;
constexpr size_t kAbcToolAt = 60;
constexpr size_t kAbcFlagAt = 62;
// The source type whose elements name their source by index alone.
constexpr int32_t kBareIndexSourceType = 4;

// Goes through the trFeature base before the byte cast, so the offsets count from the start of
// that record wherever it sits inside a CFeature.
const uint8_t* RecordBytes(const CFeature& f) { return reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)); }

// Does not accept null; the callers test optional outputs first.
void PutPoint(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

template <class T>
T ReadAt(const uint8_t* p) {
  // Copies bytes because the fields need not be aligned for their type; the sync id at offset 42
  // is not on an 8-byte boundary.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// At most 255 characters and a NUL, however long the source text is.
void PutText(char* out, const char* text, size_t length) {
  // The buffer must have room for the full text size whatever the text: a name of 300 characters
  // is cut to 255 and the NUL goes to index 255.
  if (length >= kApiFeatTextSize) length = kApiFeatTextSize - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The 5-axis block of a LINE or RAPID XYZABC element, or null (any other kind, or a block too
// short for its fields).
const uint8_t* AbcBlock(const API_Feature* f) {
  const CFeature& e = f->feat;
  // The kind is tested before the block, since another kind's custom data need not have this
  // layout. The length test below lets the callers read the fixed offsets without checks of their
  // own.
  if (e.type != kFeatLineABC && e.type != kFeatRapidABC) return nullptr;
  if (!e.has_custom() || e.custom_length() < kXYZABCBlockSize) return nullptr;
  return e.custom();
}

int32_t AbcMaskBit(const API_Feature* feat, size_t maskAt, int32_t bit, int32_t* unknown) {
  if (!feat) return kNull;
  const uint8_t* b = AbcBlock(feat);
  if (!b) return kWrongType;
  const uint32_t mask = ReadAt<uint32_t>(b + maskAt);
  // The bit number is taken modulo 32, because a shift by 32 or more is undefined: 33 reads bit 1.
  // Bits 0 to 2 are the linear axes and 3 to 5 the rotary ones, so a mask of 5 marks linear axes 0
  // and 2.
  if (unknown) *unknown = (mask >> (uint32_t(bit) & 31u)) & 1u;
  return kOk;
}

int32_t AbcMask(const API_Feature* feat, size_t maskAt, int32_t* mask) {
  if (!feat) return kNull;
  // The mask is this call's one result, so null is an error; AbcMaskBit accepts a null output and
  // then just tells whether the element has the block.
  if (!mask) return kBadArg;
  const uint8_t* b = AbcBlock(feat);
  if (!b) return kWrongType;
  *mask = ReadAt<int32_t>(b + maskAt);
  return kOk;
}

// The direction angle of the XY part of v in degrees, in [0, 360).
double PlanAngle(const TPt3d& v) {
  double a = std::atan2(v.y, v.x) * 180.0 / std::numbers::pi;
  // atan2 gives -180 to 180, so straight down, -90, becomes 270.
  if (a < 0) a += 360.0;
  // A tiny negative angle such as -1e-20 rounds to exactly 360 after the addition; this brings it
  // to 0 and keeps the range half open.
  if (a >= 360.0) a -= 360.0;
  return a;
}

// Makes a new feature object with the context of the given one and the curve as its geometry. The
// caller owns it and frees it as any feature object.
API_Feature* NewSplineFeature(const API_Feature& context, const Geom::Spline& curve) {
  const Geom::Spline s(curve);  // a plain spline, whatever kind curve is
  auto* out = new API_Feature;
  // The copy comes first because it brings the old geometry along; done after set_geom it would
  // overwrite the spline.
  CopyApiFeature(*out, context);
  out->feat.set_geom(s);
  return out;
}

}  // namespace

extern "C" {

// ---- Type, name, measure ----

int32_t qv_GetFeatType(const API_Feature* feat, int32_t* type) {
  if (!feat) return kNull;
  if (!type) return kBadArg;
  // A negative code means that the interface has no number for this type; the output is then left
  // alone.
  const int32_t code = ElemTypeToApi(feat->feat.type);
  if (code < 0) return kWrongType;
  *type = code;
  return kOk;
}

int32_t qv_GetFeatName(const API_Feature* feat, char* name256) {
  if (!feat) return kNull;
  if (!name256) return kBadArg;
  size_t n = 0;
  // The length comes back in n, so PutText does not look for a NUL in the text.
  const char* text = FeatureTypeNameText(feat->feat, n);
  PutText(name256, text, n);
  return kOk;
}

int32_t qv_GetFeatLength(const API_Feature* feat, double* length) {
  if (!feat) return kNull;
  if (!length) return kBadArg;
  *length = feat->feat.length();
  return kOk;
}

// Makes no check of its own that the point lies on the element, so a point off it is not reported
// as an error.
int32_t qv_GetFeatParam(const API_Feature* feat, const double* point3, double* t) {
  if (!feat) return kNull;
  if (!point3 || !t) return kBadArg;
  *t = feat->feat.param(TPt3d{point3[0], point3[1], point3[2]});
  return kOk;
}

int32_t qv_GetFeatAtt(const API_Feature* feat, int32_t n, int32_t* value) {
  if (!feat) return kNull;
  if (!value) return kBadArg;
  // The element's own rule counts a DWELL among the moves; the interface's motion elements do
  // not include it.
  const int32_t t = feat->feat.type;
  // Other kinds give the value -1 together with kOk, so a plug-in has to look at the value and not
  // at the result code.
  const bool fields = IsPositionalElemKind(t) || t == kFeatAxisMove || t == kFeatSetNodePos;
  *value = fields ? feat->feat.nibble(n) : -1;
  return kOk;
}

// ---- End points and circles ----

int32_t qv_GetFeatEnds(const API_Feature* feat, double* start3, double* end3) {
  if (!feat) return kNull;
  // Tested even when both outputs are null, so such a call tells whether the element has end
  // points.
  if (!IsPositionalElemKind(feat->feat.type)) return kWrongType;
  if (start3) PutPoint(start3, feat->feat.start());
  if (end3) PutPoint(end3, feat->feat.end());
  return kOk;
}

int32_t qv_GetFeatSP(const API_Feature* feat, double* start3) { return qv_GetFeatEnds(feat, start3, nullptr); }
int32_t qv_GetFeatEP(const API_Feature* feat, double* end3) { return qv_GetFeatEnds(feat, nullptr, end3); }

int32_t qv_GetFeatCircle(const API_Feature* feat, double* centre3, double* radius, int32_t* ccw) {
  if (!feat) return kNull;
  if (!IsCircleKind(feat->feat.type)) return kWrongType;
  const FeatCircle& c = feat->feat.u.std_feat.feat_type.acircle;
  if (centre3) PutPoint(centre3, FeatureCentre(feat->feat));
  if (radius) *radius = c.radius;
  if (ccw) *ccw = c.direction == 1 ? 1 : 0;
  return kOk;
}

int32_t qv_GetFeatArcAngles(const API_Feature* feat, double* startAngle, double* endAngle) {
  if (!feat) return kNull;
  if (!startAngle || !endAngle) return kBadArg;
  if (!IsCircleKind(feat->feat.type)) return kWrongType;
  const TPt3d c = FeatureCentre(feat->feat);
  const double a0 = PlanAngle(feat->feat.start() - c);
  double a1 = PlanAngle(feat->feat.end() - c);
  // The end angle is moved by a full turn where needed, so that end minus start is the signed
  // sweep. With a nonzero direction, 350 to 10 becomes 350 to 370, a sweep of 20; equal angles
  // become a full turn of 360.
  if (feat->feat.u.std_feat.feat_type.acircle.direction != 0) {
    if (a0 >= a1) a1 += 360.0;
  } else if (a1 >= a0) {
    // The other direction sweeps downwards: 10 to 350 becomes 10 to -10, a sweep of -20, and equal
    // angles give -360.
    a1 -= 360.0;
  }
  *startAngle = a0;
  *endAngle = a1;
  return kOk;
}

// ---- Analytic geometry ----

int32_t qv_GetFeatArc3D(const API_Feature* feat, void* arc88) {
  if (!feat) return kNull;
  if (!arc88) return kBadArg;
  Geom::Arc3D a;
  if (!feat->feat.get_arc(a)) return kWrongType;
  // Copies the whole plain record, so the buffer must have room for all of it. An element without
  // an arc returns above and leaves the buffer untouched.
  std::memcpy(arc88, &a.data(), sizeof(Geom::Arc3D_POD));
  return kOk;
}

int32_t qv_GetFeatSpiral(const API_Feature* feat, void* spiral128) {
  if (!feat) return kNull;
  if (!spiral128) return kBadArg;
  Geom::Spiral s;
  if (!feat->feat.get_spiral(s)) return kWrongType;
  std::memcpy(spiral128, &s.data(), sizeof(Geom::Spiral_POD));
  return kOk;
}

int32_t qv_GetFeatCurve(const API_Feature* feat, int32_t* order, int32_t* knotCount, int32_t* pointCount) {
  if (!feat) return kNull;
  if (!order || !knotCount || !pointCount) return kBadArg;
  Geom::SplineHeader h;
  // Reads the head alone. The plug-in sizes its arrays for qv_GetFeatCurveData from it: one
  // multiplicity and one value per knot, four doubles per control point.
  if (!feat->feat.spline_header(h)) return kWrongType;
  *order = h.degree;
  *knotCount = h.knot_count;
  *pointCount = h.ctrl_count;
  return kOk;
}

int32_t qv_GetFeatCurveData(const API_Feature* feat, int32_t* mults, double* knots, double* points4) {
  if (!feat) return kNull;
  const CFeature& e = feat->feat;
  Geom::Spline s;
  if (!e.get_spline(s)) return kWrongType;
  // The arrays were sized from the head: the head must describe the element's block exactly (a
  // SPLINE XYZIJK block holds the tip curve after it), or the copy would not be what the plug-in
  // was told to expect.
  const size_t used = Geom::SplineBlockSize(s);
  // A SPLINE block must match the computed size exactly; other kinds may hold more after the
  // curve, but not less.
  if (e.type == kFeatSpline ? used != size_t(e.custom_length()) : used > size_t(e.custom_length()))
    return kWrongType;
  // The curve at the front can be sound while the tip curve is not, so the pair has to unpack as a
  // whole too.
  if (e.type == kFeatSplineIJK) {
    Geom::SplineIJK both;
    if (!e.get_spline_ijk(both)) return kWrongType;
  }
  const int32_t nk = s.k_count();
  for (int32_t i = 0; i < nk; ++i) {
    // The stored form leaves out the outermost knot of the full vector at either end.
    const int32_t extra = (i == 0 ? 1 : 0) + (i == nk - 1 ? 1 : 0);
    // The multiplicity is stored as a floating number and rounded here. A stored 3 at either end
    // is reported as 4, inner knots keep theirs, and a lone knot, being both ends, gets 2 more.
    if (mults) mults[i] = int32_t(std::lround(s.knot(i).mult)) + extra;
    if (knots) knots[i] = s.knot(i).value;
  }
  // Four doubles per point, so point 2 starts at index 8. The coordinates go out as stored,
  // without a division by the weight w.
  if (points4)
    for (int32_t i = 0; i < s.c_count(); ++i) {
      const Ctrl& c = s.ctrl(i);
      points4[4 * i] = c.x;
      points4[4 * i + 1] = c.y;
      points4[4 * i + 2] = c.z;
      points4[4 * i + 3] = c.w;
    }
  return kOk;
}

int32_t qv_GetFeatCurveIJK(const API_Feature* feat, API_Feature** posFeat, API_Feature** axisFeat) {
  if (!feat) return kNull;
  Geom::SplineIJK s;
  // Converts into a local pair, so the plug-in's own element keeps its form.
  if (!feat->feat.to_spline_ijk(s, false)) return kWrongType;
  // The pair is a spline itself: its path curve alone makes the SPLINE element.
  if (posFeat) *posFeat = NewSplineFeature(*feat, static_cast<const Geom::Spline&>(s));
  // Both outputs are optional, and each one requested is a separate object that the caller has to
  // free.
  if (axisFeat) *axisFeat = NewSplineFeature(*feat, s.tip());
  return kOk;
}

int32_t qv_GetFeatSliceParams(const API_Feature* feat, const double* point3, const double* normal3,
                              int32_t* count, double* params, int32_t maxCount) {
  if (!feat) return kNull;
  if (!point3 || !normal3) return kBadArg;
  if (count) *count = 0;
  std::vector<ParamPoint> hits;
  feat->feat.slice_params(TPt3d{point3[0], point3[1], point3[2]}, TPt3d{normal3[0], normal3[1], normal3[2]}, hits);
  // Reports all hits, even those that do not fit: with 5 hits and a maxCount of 3, count is 5 and
  // 3 parameters are written. A first call with null params therefore gives the size needed.
  if (count) *count = int32_t(hits.size());
  if (params)
    for (int32_t i = 0; i < int32_t(hits.size()) && i < maxCount; ++i) params[i] = hits[size_t(i)].t;
  return kOk;
}

// ---- Markers ----

int32_t qv_GetFeatCustom(const API_Feature* feat, char* name256, double* pair2, double* value1,
                         double* value2, int32_t* length) {
  if (!feat) return kNull;
  const CFeature& e = feat->feat;
  if (e.type != kFeatMarker) return kWrongType;
  const CustomFeat& m = e.u.custom_feat;
  if (name256) {
    size_t n = 0;
    const char* text = FeatureTypeNameText(e, n);  // the marker's name, as the element reads it
    PutText(name256, text, n);
  }
  if (pair2) {
    pair2[0] = m.t0;
    pair2[1] = m.t1;
  }
  if (value1) *value1 = m.value;
  if (value2) *value2 = m.unit_length;
  // Passing null asks for the length alone; it is the room that qv_GetFeatCustomData needs in its
  // buffer.
  if (length) *length = e.marker_data(nullptr);
  return kOk;
}

int32_t qv_GetFeatCustomData(const API_Feature* feat, void* buffer) {
  if (!feat) return kNull;
  if (!buffer) return kBadArg;
  const CFeature& e = feat->feat;
  if (e.type != kFeatMarker) return kWrongType;
  const uint8_t* data = nullptr;
  const int32_t length = e.marker_data(&data);
  // The length the element records must be the block it holds: a length without a block (or a
  // negative one) is a damaged element, and nothing is copied from it.
  if (length != e.custom_length()) return kWrongType;
  // A marker without data is a success with nothing copied, and memcpy is not called with a
  // pointer that may be null.
  if (length > 0) std::memcpy(buffer, data, size_t(length));
  return kOk;
}

int32_t qv_GetFeatCustomFieldData(const API_Feature* feat, const char* field, void* buffer) {
  if (!feat) return kNull;
  if (!buffer) return kBadArg;
  // No buffer size is passed in, so the plug-in has to make room for the field beforehand;
  // qv_GetFeatCustomFieldInfo gives its length.
  return feat->feat.marker_field_data(field, buffer) ? kOk : kWrongType;
}

int32_t qv_GetFeatCustomFieldInfo(const API_Feature* feat, const char* field, int32_t* type,
                                  int32_t* offset, int32_t* length) {
  if (!feat) return kNull;
  return feat->feat.marker_field_info(field, type, offset, length) ? kOk : kWrongType;
}

int32_t qv_GetCustomDataDescFieldCount(const char* name, int32_t* count) {
  // The registry's result code goes back to the plug-in unchanged.
  return CustomDataDescriptors::FieldCount(name, count);
}

int32_t qv_GetCustomDataDescField(const char* name, int32_t i, char* fieldName256, int32_t* type,
                                  int32_t* offset, int32_t* hasLength) {
  std::string fieldName;
  // The name is received in a string of any length and cut by PutText; after a failure the
  // caller's name buffer is not written.
  const int32_t rc = CustomDataDescriptors::FieldAt(name, i, &fieldName, type, offset, hasLength);
  if (rc == kOk && fieldName256) PutText(fieldName256, fieldName.c_str(), fieldName.size());
  return rc;
}

// ---- 5-axis elements ----

int32_t qv_GetFeatABCEnds(const API_Feature* feat, double* startAbc3, double* endAbc3) {
  if (!feat) return kNull;
  const uint8_t* b = AbcBlock(feat);
  if (!b) return kWrongType;
  // The start angles lie at bytes 0, 8 and 16 and the end angles at 24, 32 and 40.
  for (int i = 0; i < 3; ++i) {
    if (startAbc3) startAbc3[i] = ReadAt<double>(b + 8 * i);
    if (endAbc3) endAbc3[i] = ReadAt<double>(b + 24 + 8 * i);
  }
  return kOk;
}

int32_t qv_GetFeatABCContext(const API_Feature* feat, int32_t* tool, int32_t* workPiece, int32_t* flag) {
  if (!feat) return kNull;
  const uint8_t* b = AbcBlock(feat);
  if (!b) return kWrongType;
  // Stored in 16 bits and widened with its sign.
  if (tool) *tool = ReadAt<int16_t>(b + kAbcToolAt);
  if (workPiece) *workPiece = ReadAt<int32_t>(b + kAbcWorkPieceAt);
  if (flag) *flag = b[kAbcFlagAt];
  return kOk;
}

int32_t qv_GetFeatABCStartUnknownAxes(const API_Feature* feat, int32_t* mask) {
  return AbcMask(feat, kAbcStartMaskAt, mask);
}
int32_t qv_GetFeatABCEndUnknownAxes(const API_Feature* feat, int32_t* mask) {
  return AbcMask(feat, kAbcEndMaskAt, mask);
}

int32_t qv_GetFeatABCLinAxisStartUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown) {
  return AbcMaskBit(feat, kAbcStartMaskAt, axis, unknown);
}
int32_t qv_GetFeatABCRotAxisStartUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown) {
  // Rotary axis 0 is bit 3 of the same mask. The addition is unsigned so that a huge axis number
  // wraps instead of overflowing a signed integer.
  return AbcMaskBit(feat, kAbcStartMaskAt, int32_t(uint32_t(axis) + 3u), unknown);
}

int32_t qv_GetFeatABCLinAxisEndUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown) {
  if (!feat) return kNull;
  // Without the range test, axis 3 would read bit 3, which belongs to the first rotary axis.
  if (axis < 0 || axis > 2) return kBadArg;
  return AbcMaskBit(feat, kAbcEndMaskAt, axis, unknown);
}
int32_t qv_GetFeatABCRotAxisEndUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown) {
  if (!feat) return kNull;
  // Keeps the bit within 3 to 5; axis 3 would read bit 6, past the rotary axes.
  if (axis < 0 || axis > 2) return kBadArg;
  return AbcMaskBit(feat, kAbcEndMaskAt, axis + 3, unknown);
}

// ---- Machine motion elements ----

int32_t qv_GetFeatAxisMove(const API_Feature* feat, double* value, int32_t* count) {
  if (!feat) return kNull;
  AxisMoveList list;
  if (!feat->feat.unpack_custom(list)) return kWrongType;
  if (value) std::memcpy(value, list.context, sizeof list.context);
  // The number of records that qv_GetFeatAxisMoveData2 will write; the plug-in sizes its array
  // from it.
  if (count) *count = int32_t(list.entries.size());
  return kOk;
}

int32_t qv_GetFeatAxisMoveData2(const API_Feature* feat, qv_AxisMoveRec2* records) {
  if (!feat) return kNull;
  if (!records) return kBadArg;
  AxisMoveList list;
  if (!feat->feat.unpack_custom(list)) return kWrongType;
  // Writes every entry with no limit passed in, so the array must hold the whole count.
  for (size_t i = 0; i < list.entries.size(); ++i) records[i] = AxisMoveToApi(list.entries[i]);
  return kOk;
}

int32_t qv_GetFeatAxisSynch(const API_Feature* feat, int32_t* kind, char* text1_256, char* text2_256) {
  if (!feat) return kNull;
  AxisSynchRec rec;
  if (!feat->feat.axis_synch(rec)) return kWrongType;
  // A stored kind outside 0 to 2 is reported as 3, so the plug-in sees four values at most.
  if (kind) *kind = rec.kind >= 0 && rec.kind <= 2 ? rec.kind : 3;
  // The search for the NUL stops at the end of the field, so a name that fills it completely is
  // not read past.
  if (text1_256) PutText(text1_256, rec.name, strnlen(rec.name, sizeof rec.name));
  if (text2_256) PutText(text2_256, rec.name2, strnlen(rec.name2, sizeof rec.name2));
  return kOk;
}

int32_t qv_GetFeatSync(const API_Feature* feat, int64_t* syncId, uint8_t* flag) {
  if (!feat) return kNull;
  const CFeature& e = feat->feat;
  // The id and the flag are picked out of the raw record by offset, so both the type and the code
  // are settled before the bytes are read.
  if (e.type != kFeatCTool || e.u.ctool.code != 9) return kWrongType;
  const uint8_t* r = RecordBytes(e);
  if (syncId) *syncId = ReadAt<int64_t>(r + kSyncIdAt);
  if (flag) *flag = r[kSyncFlagAt];
  return kOk;
}

int32_t qv_GetFeatCTool(const API_Feature* feat, int32_t* subKind, double* position3, qv_CToolValue* data) {
  if (!feat) return kNull;
  if (feat->feat.type != kFeatCTool) return kWrongType;
  // The conversion can throw, and the exception must not leave through the C interface into a
  // plug-in; it becomes a result code here.
  try {
    TPt3d p;
    CToolDataToApi(feat->feat, subKind, position3 ? &p : nullptr, data);
    // Copied after the conversion, so a throw leaves the caller's position as it was.
    if (position3) PutPoint(position3, p);
  } catch (const BadConversionException&) {
    return kBadArg;
  }
  return kOk;
}

int32_t qv_GetFeatDwell(const API_Feature* feat, int32_t* flag, double* time) {
  if (!feat) return kNull;
  if (feat->feat.type != kFeatDwell) return kWrongType;
  const FeatDwell& d = feat->feat.u.std_feat.feat_type.adwell;
  if (flag) *flag = d.mode;
  if (time) *time = d.amount;
  return kOk;
}

int32_t qv_GetFeatPartMove(const API_Feature* feat, int32_t* a, int32_t* b, double* p1, double* p2, double* p3) {
  if (!feat) return kNull;
  if (feat->feat.type != kFeatPartMove) return kWrongType;
  const PartMoveFeat& m = feat->feat.u.part_move;
  if (a) *a = m.a;
  if (b) *b = m.b;
  double* out[3] = {p1, p2, p3};
  for (int i = 0; i < 3; ++i)
    if (out[i]) std::memcpy(out[i], m.p[i], sizeof m.p[i]);
  // Each of the three points was optional by itself; a call with all outputs null just tests the
  // kind.
  return kOk;
}

int32_t qv_GetFeatSetNodePos(const API_Feature* feat, qv_kNodePos* pos) {
  if (!feat) return kNull;
  const CFeature& e = feat->feat;
  // Only SET NODE POS carries the block the record is read from; a block too short for the
  // record is a damaged element.
  if (e.type != kFeatSetNodePos || !e.has_custom() || e.custom_length() < kNodePosRecSize) return kWrongType;
  // The length test above guarantees that the block holds a whole record for this read.
  if (pos) *pos = NodePosToApi(e.custom());
  return kOk;
}

// ---- Context of the element ----

int32_t qv_GetFeatCS(const API_Feature* feat, int32_t* cs) {
  if (!feat) return kNull;
  if (!cs) return kBadArg;
  if (!feat->cs) {
    *cs = 0;
    return kWrongType;
  }
  *cs = *feat->cs;
  // CS 0 is reported like a missing CS: the output is 0 and the result is not kOk.
  return *cs == 0 ? kWrongType : kOk;
}

int32_t qv_GetFeatPolar(const API_Feature* feat, int32_t* a, int32_t* b) {
  if (!feat) return kNull;
  if (a) *a = feat->polar[0];
  if (b) *b = feat->polar[1];
  return kOk;
}

int32_t qv_GetFeatWrapped(const API_Feature* feat, int32_t* wrapped, double* value1, double* value2) {
  if (!feat) return kNull;
  // Without wrapping the value is reported as 0, whatever the object still holds. Both outputs get
  // the same number.
  const double v = feat->wrap ? feat->wrap_value : 0.0;
  if (wrapped) *wrapped = feat->wrap;
  if (value1) *value1 = v;
  if (value2) *value2 = v;
  return kOk;
}

int32_t qv_GetFeatRef(const API_Feature* feat, int32_t* geometry, int32_t* flag) {
  if (!feat) return kNull;
  const CFeature& e = feat->feat;
  if (!IsPositionalElemKind(e.type)) return kBadArg;
  const GeoRef& ref = e.u.std_feat.ref;
  // Packs slot and type into one number: slot 7 with type 3 gives 7 * 20 + 3 = 143. The bare-index
  // type gives the slot alone, here 7.
  if (geometry) *geometry = ref.type == kBareIndexSourceType ? ref.slot : ref.slot * 20 + ref.type;
  if (flag) *flag = e.u.std_feat.generated;
  return kOk;
}

}  // extern "C"
