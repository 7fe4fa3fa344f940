// The move a flow of a program iterator runs, read by plug-ins: the element's type and geometry
// in the layouts of the path queries, its attributes and custom fields, the step's range on it,
// the element after it and the feed. Each query copies the flow's element afresh; nothing is kept.
#include <cmath>
#include <cstring>
#include <new>

#include "document/op_info.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/position_machine.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/plugin_path_calls.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/progitr/api_prog_itr.h"

using qvprogitr::ItrOf;

namespace {

void PutPoint(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// The flow's current element: -1 null handle, -2 none (or the flow is not a flow).
int32_t Current(void* handle, int32_t flow, CFeature& out) {
  // GetFlowFeat tests and copies in one call, so the caller has its own element. It is meaningful
  // only when the code is 0.
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  return itr->GetFlowFeat(flow, out) ? 0 : -2;
}

// The flow's record for the queries that do not ask for a current element; a number outside
// the machine's flows is refused.
int32_t Record(void* handle, int32_t flow, const FlowInfo*& out) {
  // Unlike Current, this succeeds for a flow that is waiting or has no element. The record stays
  // the iterator's own, so callers read it at once and do not keep the pointer.
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  out = itr->flow_info(flow);
  return out ? 0 : -2;
}

// The flow stands on an element: active, not waiting, with an element.
const FlowInfo* OnElement(ProgItr& itr, int32_t flow) {
  // The element is fetched only as the test and then dropped; what counts is the flow's record, or
  // null when the flow has no current element.
  CFeature f;
  return itr.GetFlowFeat(flow, f) ? itr.flow_info(flow) : nullptr;
}

// Both kinds keep their radius and direction in acircle, which is why the arc queries can read it
// after this test.
bool IsArc(int32_t t) { return t == kFeatCircle || t == kFeatArcThread; }
bool IsSplineKind(int32_t t) { return t == kFeatSpline || t == kFeatSplineIJK; }

// Measures in the XY plane; z is ignored. atan2 gives -180 to 180 degrees, and removing whole
// turns lifts negative angles: for -90, floor(-0.25) is -1, so 360 is added and 270 comes out. A
// tiny negative angle can round to 360 itself.
double AngleDeg(const TPt3d& p, const TPt3d& c) {
  const double a = std::atan2(p.y - c.y, p.x - c.x) * deg_con;
  return a - std::floor(a / 360.0) * 360.0;
}

// The coordinate system the flow's element is given in: its operation's first, else the one the
// flow's work piece stands in.
int32_t ElementCS(const FlowInfo& f) {
  // 0 means no system here, so a zero from the operation passes the question on to the work
  // piece's list, of which only the first entry is used.
  if (int16_t cs = FlowFeatureCS(f)) return cs;
  return f.OpCSList && !f.OpCSList->empty() ? f.OpCSList->front() : 0;
}

// A feature object of an element of the flow with the flow's context.
API_Feature* MakeObject(const FlowInfo& f, const CFeature& element) {
  // Each call makes a new object that nothing here keeps or frees. It is null when memory runs
  // out, and the queries that hand it out still return 0, so receivers must test the pointer too.
  auto* o = new (std::nothrow) API_Feature();
  if (!o) return nullptr;
  o->feat = element;
  o->context = f.CurOp.id.op;
  o->context_flag = 1;  // instance 1
  if (int32_t cs = ElementCS(f)) o->cs = std::make_shared<int16_t>(int16_t(cs));
  o->polar[0] = f.FeatPolar;
  o->polar[1] = 0;
  o->wrap = f.FeatWrapped;
  o->wrap_value = f.WrapDepth;
  return o;
}

int32_t CustomOf(void* itr, int32_t flow, char* name32, double* pair2, double* value1, double* value2,
                   int32_t* length) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (f.type != kFeatMarker) return -3;
  WriteApiMarkerData(f, name32, pair2, value1, value2, length);
  return 0;
}

// Either output may be null; with both null the call just tells whether the flow stands on a
// dwell.
int32_t DwellOf(void* itr, int32_t flow, int32_t* revolutions, double* amount) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (f.type != kFeatDwell) return -3;
  const FeatDwell& d = f.u.std_feat.feat_type.adwell;
  if (revolutions) *revolutions = d.mode;
  if (amount) *amount = d.amount;
  return 0;
}

int32_t PartMoveOf(void* itr, int32_t flow, int32_t* first, int32_t* second, double* p1, double* p2, double* p3) {
  // The one output that must be given is tested before the element is fetched. The handle is
  // looked at here as well, so that a null handle still gives -1 and not -2.
  if (!first) return ItrOf(itr) ? -2 : -1;
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (f.type != kFeatPartMove) return -3;
  const PartMoveFeat& m = f.u.part_move;
  *first = m.a;
  if (second) *second = m.b;
  double* out[3] = {p1, p2, p3};
  // Each of the three blocks is optional and copied at its full stored size, so a buffer that is
  // given must hold all of m.p[k].
  for (int k = 0; k < 3; ++k)
    if (out[k]) std::memcpy(out[k], m.p[k], sizeof m.p[k]);
  return 0;
}

}  // namespace

extern "C" {

// ---- Element queries ----

int32_t qv_GetProgItrFeatType(void* itr, int32_t flow, int32_t* type) {
  // Many queries below keep this order: handle, element, pointers, kind. So -2 can mean no current
  // element or a null output, while -3 tells of an element the query does not serve.
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!type) return -2;
  int32_t code = 0;
  // A type without a plug-in code gives -3, and the output is not written.
  if (ToApiFeatType(f.type, &code) != 0) return -3;
  *type = code;
  return 0;
}

int32_t qv_GetProgItrFeatName(void* itr, int32_t flow, char* name32) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!name32) return -2;
  size_t n = 0;
  const char* text = FeatureTypeNameText(f, n);
  PutApiName32(name32, text, n);
  return 0;
}

int32_t qv_GetProgItrFeatPoint(void* itr, int32_t flow, double* point3) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!point3) return -2;
  if (f.type != kFeatPoint) return -3;
  PutPoint(point3, f.start());
  return 0;
}

int32_t qv_GetProgItrFeatLine(void* itr, int32_t flow, double* start3, double* end3) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!start3 || !end3) return -2;
  const int32_t t = f.type;
  // The tool-axis kinds are accepted and give just their end points. The ABC kinds are refused
  // here and have a query of their own.
  if (t != kFeatLine && t != kFeatRapid && t != kFeatThread && t != kFeatLineIJK && t != kFeatRapidIJK) return -3;
  PutPoint(start3, f.start());
  PutPoint(end3, f.end());
  return 0;
}

int32_t qv_GetProgItrFeatLineIJK(void* itr, int32_t flow, double* start3, double* startAxis3, double* end3,
                                 double* endAxis3) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!start3 || !startAxis3 || !end3 || !endAxis3) return -2;
  if (f.type != kFeatLineIJK && f.type != kFeatRapidIJK) return -3;
  PutPoint(start3, f.start());
  PutPoint(startAxis3, f.start_ijk());
  PutPoint(end3, f.end());
  PutPoint(endAxis3, f.end_ijk());
  return 0;
}

int32_t qv_GetProgItrFeatLineABC(void* itr, int32_t flow, double* start3, double* startABC3, double* end3,
                                 double* endABC3) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!start3 || !startABC3 || !end3 || !endABC3) return -2;
  if (f.type != kFeatLineABC && f.type != kFeatRapidABC) return -3;
  PutPoint(start3, f.start());
  // abc_at takes the place along the element, 0 at its start and 1 at its end. The angles go out
  // as it gives them; qv_GetProgFeatLineABC scales them.
  PutPoint(startABC3, f.abc_at(0.0));
  PutPoint(end3, f.end());
  PutPoint(endABC3, f.abc_at(1.0));
  return 0;
}

int32_t qv_GetProgItrFeatArcEnds(void* itr, int32_t flow, double* start3, double* end3, int32_t* ccw) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!start3 || !end3 || !ccw) return -2;
  if (!IsArc(f.type)) return -3;
  PutPoint(start3, f.start());
  PutPoint(end3, f.end());
  *ccw = f.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

// The difference of the two angles carries both the sense and the size of the turn, so the end may
// lie outside 0 to 360. Counter-clockwise from 300 to 30 gives 300 and 390; clockwise from 30 to
// 300 gives 30 and -60.
int32_t qv_GetProgItrFeatArcAngles(void* itr, int32_t flow, double* startAngle, double* endAngle) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!startAngle || !endAngle) return -2;
  if (!IsArc(f.type)) return -3;
  const TPt3d c = FeatureCentre(f), s = f.start(), e = f.end();
  const int32_t dir = f.u.std_feat.feat_type.acircle.direction;
  // Rounding matters for full circles. Clockwise with a start of 0 and an end that rounds to 360,
  // the turn step brings the end to 0; the test on coinciding ends then takes off another 360 and
  // gives 0 and -360. Its limit of 180 keeps a circle already a full turn apart from being turned
  // twice.
  const double a0 = AngleDeg(s, c);
  double a1 = AngleDeg(e, c);
  // Any non-zero direction turns counter-clockwise here.
  if (dir != 0 && a0 >= a1)
    a1 += 360.0;
  else if (dir == 0 && a1 >= a0)
    a1 -= 360.0;
  // Ends that coincide make a full circle, whichever way rounding put the two angles.
  if (std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy && std::fabs(a1 - a0) < 180.0)
    a1 += dir == 1 ? 360.0 : -360.0;
  *startAngle = a0;
  *endAngle = a1;
  return 0;
}

int32_t qv_GetProgItrFeatCircle(void* itr, int32_t flow, double* centre3, double* radius) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!centre3 || !radius) return -2;
  if (!IsArc(f.type)) return -3;
  PutPoint(centre3, FeatureCentre(f));
  *radius = f.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t qv_GetProgItrFeatCurve(void* itr, int32_t flow, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!degree || !knotCount || !pointCount) return -2;
  if (!IsSplineKind(f.type) || !f.has_custom()) return -3;
  // The counts come from the header alone, without building the spline. A caller needs them to
  // size its buffers for qv_GetProgItrFeatCurveData, which is given no lengths.
  Geom::SplineHeader h;
  if (!f.spline_header(h)) return -3;
  *degree = int32_t(int16_t(h.degree));
  *knotCount = h.knot_count;
  *pointCount = h.ctrl_count;
  return 0;
}

int32_t qv_GetProgItrFeatCurveData(void* itr, int32_t flow, int32_t* mults, double* knots, double* points4) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!mults || !knots || !points4) return -2;
  if (!IsSplineKind(f.type)) return -3;
  Geom::Spline s;
  if (!f.get_spline(s)) return -3;
  WriteApiSplineData(s, mults, knots, points4);
  return 0;
}

int32_t qv_GetProgItrFeatDwell(void* itr, int32_t flow, int32_t* revolutions, double* amount) {
  return DwellOf(itr, flow, revolutions, amount);
}

int32_t qv_GetProgItrFeatCustom(void* itr, int32_t flow, char* name32, double* pair2, double* value1,
                                double* value2, int32_t* length) {
  return CustomOf(itr, flow, name32, pair2, value1, value2, length);
}

int32_t qv_GetProgItrFeatCustomFieldData(void* itr, int32_t flow, const char* field, void* buffer) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!field || !buffer) return -2;
  if (f.type != kFeatMarker || !f.has_custom()) return -3;
  // No buffer size is passed, so the caller should get the field's size from
  // qv_GetProgItrFeatCustomFieldInfo first. An unknown field has the same code as an element of
  // another kind.
  return f.marker_field_data(field, buffer) ? 0 : -3;
}

int32_t qv_GetProgItrFeatCustomFieldInfo(void* itr, int32_t flow, const char* field, int32_t* type,
                                         int32_t* offset, int32_t* size) {
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!field) return -2;
  if (f.type != kFeatMarker || !f.has_custom()) return -3;
  // Filled as locals first, so a failed lookup leaves the outputs untouched; each output may be
  // null.
  int32_t t = 0, o = 0, s = 0;
  if (!f.marker_field_info(field, &t, &o, &s)) return -3;
  if (type) *type = t;
  if (offset) *offset = o;
  if (size) *size = s;
  return 0;
}

int32_t qv_GetProgItrFeatPartMove(void* itr, int32_t flow, int32_t* first, int32_t* second, double* p1,
                                  double* p2, double* p3) {
  return PartMoveOf(itr, flow, first, second, p1, p2, p3);
}

int32_t qv_GetProgItrFeatAtt(void* itr, int32_t flow, uint32_t n, int32_t* value) {
  // Tested ahead of the handle, so a bad number gives -3 even with a null handle. n is unsigned: a
  // negative number arrives as a very large one and is refused too.
  if (n > 7) return -3;
  CFeature f;
  if (int32_t rc = Current(itr, flow, f)) return rc;
  if (!value) return -2;
  *value = f.nibble(int(n));
  return 0;
}

int32_t qv_GetProgItrFeat(void* handle, int32_t flow, API_Feature** out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  CFeature f;
  // No current element is -3 here, not the -2 of the geometry queries. Success also means that the
  // flow exists, which the dereference of flow_info below relies on.
  if (!itr->GetFlowFeat(flow, f)) return -3;
  *out = MakeObject(*itr->flow_info(flow), f);
  return 0;
}

int32_t qv_GetProgItrUntrimmedFeat(void* handle, int32_t flow, API_Feature** out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  // Needs only the flow's record, not a current element, so a waiting flow is answered as well.
  const FlowInfo* f = itr->flow_info(flow);
  if (!f) return -2;
  // The element as the flow's path holds it, before the step and the iterator cut it.
  CFeature element;
  CPath path = f->OpPath;
  // When the path is not open, PathIndex lies outside it or the read fails, the flow's own CurFeat
  // stands in, so the call does not fail for want of a path.
  if (!(path.is_open() && f->PathIndex >= 0 && f->PathIndex < path.count() && path.get(f->PathIndex, element)))
    element = f->CurFeat;
  *out = MakeObject(*f, element);
  return 0;
}

int32_t qv_ProgItrPeekNextFeature(void* handle, int32_t flow, API_Feature** out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  const FlowInfo* f = OnElement(*itr, flow);
  // The next element is offered only once the step reaches the end of the current one. StepEnd is
  // a fraction of the element: 0.5 gives -3, while 0.99999999 is within 1e-7 of 1 and passes.
  if (!f || std::fabs(f->StepEnd - 1.0) > 1e-7) return -3;
  CPath path = f->OpPath;
  // A PathIndex below 0 makes next less than 1 and is refused. On a path of 5 elements, PathIndex
  // 4 gives next 5 and so -3. The object joins the next element's geometry to the flow's present
  // polar, wrap and coordinate-system values.
  const int32_t next = f->PathIndex + 1;
  CFeature element;
  if (!path.is_open() || next < 1 || next >= path.count() || !path.get(next, element)) return -3;
  *out = MakeObject(*f, element);
  return 0;
}

// ---- Flow state at the move ----

int32_t qv_GetProgItrFeatIndex(void* itr, int32_t flow, int32_t* index) {
  // Hands out FeatIndex, which is a separate field from the PathIndex used here to read the path;
  // do not take one for the other.
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!index) return -2;
  *index = f->FeatIndex;
  return 0;
}

int32_t qv_GetProgItrFeatCount(void* itr, int32_t flow, int32_t* count) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!count) return -2;
  // A flow without an open path has 0 elements, which is not an error.
  CPath path = f->OpPath;
  *count = path.is_open() ? path.count() : 0;
  return 0;
}

int32_t qv_GetProgItrFeatParams(void* handle, int32_t flow, double* start, double* end) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  // Off an element, and for an unknown flow too, the range is 0 to 1 with code 0, the same answer
  // as for a step over a whole element. Either output may be null.
  const FlowInfo* f = OnElement(*itr, flow);
  if (start) *start = f ? f->StepStart : 0.0;
  if (end) *end = f ? f->StepEnd : 1.0;
  return 0;
}

int32_t qv_GetProgItrAtSegEnd(void* itr, int32_t flow, uint8_t* atEnd) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (atEnd) {
    CPath path = f->OpPath;
    // Both the last element and its end are needed: with 5 elements and PathIndex 4, a StepEnd of
    // 0.6 gives 0 and a StepEnd of 1 gives 1.
    const bool last = path.is_open() && f->PathIndex >= path.count() - 1;
    *atEnd = last && std::fabs(f->StepEnd - 1.0) <= 1e-7 ? 1 : 0;
  }
  return 0;
}

int32_t qv_GetProgItrFeatState(void* handle, int32_t flow, int32_t* state) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!state) return -2;
  // Off an element the state is 0 without asking for a kind. A kind outside 0 to 12 is not passed
  // on; it gives -1, the same code as a null handle.
  const int32_t kind = OnElement(*itr, flow) ? itr->GetFlowPosKind(flow) : 0;
  if (kind < 0 || kind > 12) return -1;
  *state = kind;
  return 0;
}

// Field must be a member of FlowInfo. Its flag counts only while the flow stands on an element;
// otherwise, and for an unknown flow, the output is 0 with code 0.
#define KV_FLOW_FLAG(Name, Field)                                          \
  int32_t qv_GetProgItr##Name(void* handle, int32_t flow, int32_t* out) { \
    ProgItr* itr = ItrOf(handle);                                          \
    if (!itr) return -1;                                                   \
    if (!out) return -2;                                                   \
    const FlowInfo* f = OnElement(*itr, flow);                             \
    *out = f && f->Field ? 1 : 0;                                          \
    return 0;                                                              \
  }
KV_FLOW_FLAG(FeatCanned, FeatCanned)
KV_FLOW_FLAG(FeatToEdge, FeatToEdge)
KV_FLOW_FLAG(FeatWrapped, FeatWrapped)
#undef KV_FLOW_FLAG

int32_t qv_GetProgItrFeatStartWrapDepth(void* itr, int32_t flow, double* depth) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!depth) return -2;
  *depth = f->WrapDepth;
  return 0;
}

int32_t qv_GetProgItrFeatEndWrapDepth(void* itr, int32_t flow, double* depth) {
  // The flow keeps a single wrap depth, so the start and the end give the same value.
  return qv_GetProgItrFeatStartWrapDepth(itr, flow, depth);
}

int32_t qv_GetProgItrFeatPolar(void* handle, int32_t flow, int32_t* polar, int32_t* second) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(handle, flow, f)) return rc;
  // Record has already refused a null handle, so ItrOf can be dereferenced here. Without a current
  // element the flag reads 0, though the call succeeds.
  if (polar) *polar = OnElement(*ItrOf(handle), flow) && f->FeatPolar ? 1 : 0;
  // The flow keeps one polar flag: the second is never set.
  if (second) *second = 0;
  return 0;
}

int32_t qv_GetProgItrFeatCS(void* handle, int32_t flow, int32_t* cs) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!cs) return -2;
  // A result of 0 stands both for no current element and for no known coordinate system.
  const FlowInfo* f = OnElement(*itr, flow);
  *cs = f ? ElementCS(*f) : 0;
  return 0;
}

int32_t qv_GetProgItrFeatWasRapid(void* itr, int32_t flow, uint8_t* wasRapid) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!wasRapid) return -2;
  *wasRapid = f->FeatWasRapid ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrFeedPerRev(void* itr, int32_t flow, uint8_t* perRev) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!perRev) return -2;
  *perRev = f->FeedPerRev ? 1 : 0;
  return 0;
}

// Gives the step's feed as stored, whether per minute or per revolution; qv_GetProgItrFeedPerRev
// tells which. qv_GetProgItrFeedRate is the query that converts.
int32_t qv_GetProgItrFeedRateEx(void* itr, int32_t flow, double* feed) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(itr, flow, f)) return rc;
  if (!feed) return -2;
  *feed = f->StepFeed;
  return 0;
}

int32_t qv_GetProgItrFeedRate(void* handle, int32_t flow, double* feed) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = Record(handle, flow, f)) return rc;
  if (!feed) return -2;
  // A milling feed of 0.1 per revolution with the group's spindle at 2000 RPM becomes 200. For
  // operations of another machine type the per-revolution number goes out unchanged.
  double v = f->StepFeed;
  const int16_t op = f->CurOp.id.op;
  // Between operations the feed is the link's own; on a milling operation a feed per revolution
  // turns with its turret group's spindle.
  if (f->FeatState != 2 && op > 0 && GetOpMachineType(op) == 0 && f->FeedPerRev) {
    // A turret group without a state makes the feed 0 instead of failing the call.
    const TGState* g = ItrOf(handle)->tg_state(f->CurTG);
    v *= g ? g->RPM : 0.0;
  }
  *feed = v;
  return 0;
}

// ---- Flow 1 and the second names ----

int32_t qv_GetProgFeatType(void* itr, int32_t* type) { return qv_GetProgItrFeatType(itr, 1, type); }
// The short names fix the flow at 1 and keep the return codes of the queries they call.
int32_t qv_GetProgFeatPoint(void* itr, double* point3) { return qv_GetProgItrFeatPoint(itr, 1, point3); }
int32_t qv_GetProgFeatLine(void* itr, double* start3, double* end3) {
  return qv_GetProgItrFeatLine(itr, 1, start3, end3);
}
int32_t qv_GetProgFeatLineIJK(void* itr, double* start3, double* startAxis3, double* end3, double* endAxis3) {
  return qv_GetProgItrFeatLineIJK(itr, 1, start3, startAxis3, end3, endAxis3);
}
int32_t qv_GetProgFeatLineABC(void* itr, double* start3, double* startABC3, double* end3, double* endABC3) {
  const int32_t rc = qv_GetProgItrFeatLineABC(itr, 1, start3, startABC3, end3, endABC3);
  // The angles are scaled to radians here, so 180 becomes about 3.14159. This waits for success,
  // because after a failure the arrays may be null or unwritten.
  if (rc == 0) {
    for (int k = 0; k < 3; ++k) {
      startABC3[k] *= rad_con;
      endABC3[k] *= rad_con;
    }
  }
  return rc;
}
int32_t qv_GetProgFeatArcEnds(void* itr, double* start3, double* end3, int32_t* ccw) {
  return qv_GetProgItrFeatArcEnds(itr, 1, start3, end3, ccw);
}
int32_t qv_GetProgFeatArcAngles(void* itr, double* startAngle, double* endAngle) {
  return qv_GetProgItrFeatArcAngles(itr, 1, startAngle, endAngle);
}
int32_t qv_GetProgFeatCircle(void* itr, double* centre3, double* radius) {
  return qv_GetProgItrFeatCircle(itr, 1, centre3, radius);
}
int32_t qv_GetProgFeatCurve(void* itr, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  return qv_GetProgItrFeatCurve(itr, 1, degree, knotCount, pointCount);
}
int32_t qv_GetProgFeatCurveData(void* itr, int32_t* mults, double* knots, double* points4) {
  return qv_GetProgItrFeatCurveData(itr, 1, mults, knots, points4);
}
int32_t qv_GetProgFeatIndex(void* itr, int32_t* index) { return qv_GetProgItrFeatIndex(itr, 1, index); }
int32_t qv_GetProgFeatCount(void* itr, int32_t* count) { return qv_GetProgItrFeatCount(itr, 1, count); }
int32_t qv_GetProgFeatParams(void* itr, double* start, double* end) {
  return qv_GetProgItrFeatParams(itr, 1, start, end);
}
int32_t qv_GetProgFeatCanned(void* itr, int32_t* canned) { return qv_GetProgItrFeatCanned(itr, 1, canned); }
int32_t qv_GetProgFeatToEdge(void* itr, int32_t* toEdge) { return qv_GetProgItrFeatToEdge(itr, 1, toEdge); }
int32_t qv_GetProgFeatWrapped(void* itr, int32_t* wrapped) { return qv_GetProgItrFeatWrapped(itr, 1, wrapped); }
int32_t qv_GetProgFeatStartWrapDepth(void* itr, double* depth) {
  return qv_GetProgItrFeatStartWrapDepth(itr, 1, depth);
}
int32_t qv_GetProgFeatEndWrapDepth(void* itr, double* depth) { return qv_GetProgItrFeatEndWrapDepth(itr, 1, depth); }
int32_t qv_GetProgFeatCS(void* itr, int32_t* cs) { return qv_GetProgItrFeatCS(itr, 1, cs); }
int32_t qv_GetProgFeedRate(void* itr, double* feed) { return qv_GetProgItrFeedRate(itr, 1, feed); }
int32_t qv_GetProgState(void* itr, int32_t* state) { return qv_GetProgItrFeatState(itr, 1, state); }
// This name and the next two still take a flow number. They share their helpers with the
// qv_GetProgItrFeat forms, so a change to a helper reaches both names.
int32_t qv_GetProgTGFeatCustom(void* itr, int32_t flow, char* name32, double* pair2, double* value1,
                               double* value2, int32_t* length) {
  return CustomOf(itr, flow, name32, pair2, value1, value2, length);
}
int32_t qv_GetProgTGFeatDwell(void* itr, int32_t flow, int32_t* revolutions, double* amount) {
  return DwellOf(itr, flow, revolutions, amount);
}
int32_t qv_GetProgTGFeatPartMove(void* itr, int32_t flow, int32_t* first, int32_t* second, double* p1,
                                 double* p2, double* p3) {
  return PartMoveOf(itr, flow, first, second, p1, p2, p3);
}

}  // extern "C"
